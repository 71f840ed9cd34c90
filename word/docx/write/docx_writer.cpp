/*
 * Turns a document model into the ordered parts of a docx package and zips them. build_parts
 * writes the body first, because that pass fills the shared DocxWriteContext with the header,
 * footer, note and media references later stages read. Headers, glossary, comments and notes
 * follow, then styles, numbering, settings and media, while a PartList and the relationship sets
 * grow alongside. Content types and relationships are serialised last, once nothing more can be
 * added to them. What can't be written goes into a WriteReport; only a deferred error, a duplicate
 * part name or a zip failure makes the write fail.
 */
#include "docx/write/docx_writer.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <fmt/format.h>
#include <set>
#include <span>

#include "base/ascii.h"
#include "base/utf.h"
#include "docx/bibliography/bibliography.h"
#include "docx/custom_properties.h"
#include "docx/drawing/watermark.h"
#include "docx/glossary_fingerprint.h"
#include "docx/package.h"
#include "docx/record_ops.h"
#include "docx/styles/effective.h"
#include "docx/styles/table_style_props.h"
#include "docx/styles/table_styles.h"
#include "docx/values.h"
#include "docx/write/drawing_story.h"
#include "docx/write/embed.h"
#include "docx/write/fragment_check.h"
#include "docx/write/kept_parts_writer.h"
#include "docx/write/prop_writers.h"
#include "docx/write/settings_writer.h"
#include "docx/write/story.h"
#include "docx/write/theme_writer.h"
#include "docx/xml_write.h"
#include "word/doc/fields.h"
#include "word/doc/numbering.h"
#include "word/doc/spans.h"

namespace tressel::docx {

// One line per entry, in entry order. Kind "list level", story "numbering" and reason "levels past
// the ninth" give "docx: list level in numbering left out: levels past the ninth".
std::vector<std::string> WriteReport::warnings() const {
    std::vector<std::string> out;
    out.reserve(entries.size());
    for (const auto& e : entries) out.push_back(fmt::format("docx: {} in {} left out: {}", e.kind, e.story, e.reason));
    return out;
}

namespace {

// The result starts with the XML declaration, so it has to be the beginning of a part's text, and
// the caller appends the matching end tag. Every namespace is declared here on the root, which
// lets markup written deeper in the part use the prefixes without declaring them again.
std::string root_start_tag(std::string_view name) {
    std::string out = xml_declaration();
    out.push_back('<');
    out.append(name);
    for (const auto& a : root_namespace_attrs()) append_attr(out, a.name, a.value);
    out.push_back('>');
    return out;
}

std::string ct(std::string_view suffix) { return std::string(kWordContentTypePrefix) + std::string(suffix); }

// This text names the story in the report, as the kind's name followed by the id.
std::string story_label(doc::StoryKind kind, uint32_t id) { return fmt::format("{} {}", doc::enum_name(kind), id); }

// An id without a story gives one shared empty list, so a header, note or comment that names a
// missing story still gets its own element. The result is a reference: it stays valid only while
// the document's parts are left alone.
const doc::BlockList& story_or_empty(const doc::WordDocument& d, uint32_t id) {
    static const doc::BlockList kEmpty;
    const auto it = d.parts.find(id);
    return it == d.parts.end() ? kEmpty : it->second.blocks;
}

// ---- Styles -----------------------------------------------------------------

std::string_view written_style_name(const std::string& name, std::string& scratch) {
    // Built-in names whose written form is all lower case. The comparison uses the lowered input,
    // so "Footnote Text" and "FOOTNOTE TEXT" both come out as "footnote text".
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 19> kBuiltin = {{
        {"caption", "caption"},
        {"header", "header"},
        {"footer", "footer"},
        {"footnote text", "footnote text"},
        {"footnote reference", "footnote reference"},
        {"endnote text", "endnote text"},
        {"endnote reference", "endnote reference"},
        {"annotation text", "annotation text"},
        {"annotation reference", "annotation reference"},
        {"annotation subject", "annotation subject"},
        {"table of figures", "table of figures"},
        {"normal indent", "normal indent"},
        {"line number", "line number"},
        {"page number", "page number"},
        {"index heading", "index heading"},
        {"envelope address", "envelope address"},
        {"envelope return", "envelope return"},
        {"toa heading", "toa heading"},
        {"table of authorities", "table of authorities"},
    }};
    const std::string lower = ascii_lower_text(name);
    for (const auto& [display, written] : kBuiltin)
        if (lower == display) return written;
    // The numbered families match with exact case and exactly one digit: "Heading 1" becomes
    // "heading 1" and "TOC 3" becomes "toc 3". "Heading 10" is one character too long and keeps
    // its spelling.
    for (std::string_view prefix : {"Heading ", "TOC ", "Index "}) {
        if (name.size() == prefix.size() + 1 && name.starts_with(prefix) && name.back() >= '0' && name.back() <= '9') {
            // The returned view points into scratch here, so the caller's scratch string must
            // outlive its use of the result. On the other paths it points into the static table or
            // into the name passed in.
            scratch = ascii_lower_text(prefix) + name.back();
            return scratch;
        }
    }
    return name;
}

// The accepted w:type values of a building block; write_xml_value_list drops whatever is not
// listed, without a report entry.
constexpr std::array<std::string_view, 7> kBuildingBlockTypes = {"none",    "normal",  "autoExp", "toolbar",
                                                                   "speller", "formFld", "bbPlcHdr"};
constexpr std::array<std::string_view, 3> kBuildingBlockBehaviors = {"content", "p", "pg"};

// One wrapper holding an empty item element for each value in the
// vocabulary; nothing when no value is.
void write_xml_value_list(std::string& out, std::string_view wrapper, std::string_view item,
                          const std::vector<std::string>& values, std::span<const std::string_view> vocabulary) {
    // The wrapper is opened at the first accepted value rather than up front, so a list with only
    // unknown values leaves no empty wrapper behind. Repeated values are written as often as they
    // occur.
    bool open = false;
    for (const auto& v : values) {
        if (std::find(vocabulary.begin(), vocabulary.end(), v) == vocabulary.end()) continue;
        if (!open) {
            out.push_back('<');
            out.append(wrapper);
            out.push_back('>');
            open = true;
        }
        write_val_element(out, item, v);
    }
    if (!open) return;
    out.append("</");
    out.append(wrapper);
    out.push_back('>');
}

// Indexed by the numeric value of TableStyleCondition, so the order here must follow that
// enumeration. The order in which conditions are written comes from kConditionsInFlagOrder and is
// a separate matter.
constexpr std::array<std::string_view, 13> kConditionNames = {
    "wholeTable", "firstRow", "lastRow", "firstCol", "lastCol", "band1Vert", "band2Vert",
    "band1Horz",  "band2Horz", "neCell", "nwCell", "seCell", "swCell"};

}  // namespace

namespace {

// The parts the writer names itself (lower case).
constexpr std::string_view kWriterPartNames[] = {
    "[content_types].xml", "_rels/.rels", "word/document.xml", "word/_rels/document.xml.rels",
    "word/styles.xml", "word/numbering.xml", "word/footnotes.xml", "word/endnotes.xml", "word/comments.xml",
    "word/commentsextended.xml", "word/commentsids.xml", "word/commentsextensible.xml", "word/vbaproject.bin",
    "docprops/core.xml", "docprops/app.xml", "docprops/custom.xml", "word/theme/theme1.xml", "word/settings.xml"};
// The names the glossary takes when none of them is in use; it takes the
// next free number otherwise.
constexpr std::string_view kFirstGlossaryPartNames[] = {"word/glossary1.xml", "word/glossarystyles1.xml",
                                                        "word/glossarynumbering1.xml"};

}  // namespace

// The comparison is exact against lower-case tables, so the name must be lowered before the call.
// build_parts hands this test to report_unwritten_kept_parts.
bool is_writer_part_name(std::string_view n) {
    if (std::find(std::begin(kWriterPartNames), std::end(kWriterPartNames), n) != std::end(kWriterPartNames)) return true;
    if (std::find(std::begin(kFirstGlossaryPartNames), std::end(kFirstGlossaryPartNames), n) !=
        std::end(kFirstGlossaryPartNames))
        return true;
    for (std::string_view base : {"word/header", "word/footer"}) {
        if (!n.starts_with(base) || !n.ends_with(".xml")) continue;
        // The 4 is the length of ".xml". "word/header12.xml" leaves "12" and matches;
        // "word/header.xml" leaves nothing and doesn't. The subtraction can't wrap, since neither
        // base contains a dot and so prefix and suffix can't overlap.
        const auto digits = n.substr(base.size(), n.size() - base.size() - 4);
        if (!digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return true;
    }
    return false;
}

// Compares the glossary's fingerprint now with the one stored in the side data under
// kGlossaryReadKey. The answer decides in build_parts whether the glossary is written anew or left
// to its kept parts.
bool glossary_changed_since_read(const doc::WordDocument& d) {
    const std::string now = glossary_fingerprint(d.glossary);
    if (const auto it = d.side_data.find(std::string(kGlossaryReadKey)); it != d.side_data.end()) {
        // A stored entry with a null payload counts as an empty fingerprint text instead of being
        // dereferenced.
        const std::string_view read = it->second ? std::string_view(reinterpret_cast<const char*>(it->second->data()),
                                                                    it->second->size())
                                                 : std::string_view();
        return now != read;
    }
    // With no stored fingerprint the reference is an empty glossary, so a document built in memory
    // counts as changed as soon as it has a building block.
    return now != glossary_fingerprint({});
}

// Called for the main styles part and again for the glossary's copy of it. Property problems
// gather in issues and reach the report only at the end, so the glossary call passes null and the
// same problems aren't listed twice.
std::string write_styles_part(const doc::WordDocument& d, WriteReport* report) {
    PropIssues issues;
    const auto& sheet = d.styles;
    std::string out = root_start_tag("w:styles");
    out.append("<w:docDefaults><w:rPrDefault><w:rPr>");
    // With implicit_defaults set, the run defaults are worked out by default_run_props; otherwise
    // the sheet's own default_run is written as it stands.
    write_run_properties(out, sheet.implicit_defaults ? default_run_props(sheet) : sheet.default_run, &issues);
    out.append("</w:rPr></w:rPrDefault>");
    const doc::ParaProps para_defaults = default_para_props(sheet);
    // The paragraph defaults are left out only when the sheet neither flags them as present nor
    // has any that differ from an empty ParaProps.
    if (sheet.has_para_default || !(para_defaults == doc::ParaProps{})) {
        out.append("<w:pPrDefault><w:pPr>");
        write_paragraph_properties(out, para_defaults, false, nullptr, &issues);
        out.append("</w:pPr></w:pPrDefault>");
    }
    out.append("</w:docDefaults>");
    if (sheet.latent_styles_xml && !sheet.latent_styles_xml->empty()) {
        // The latent styles are kept as raw XML and copied unchanged, so they are first checked to
        // be a w:latentStyles fragment. A refused fragment is reported and dropped, and the rest
        // of the part goes on without it.
        if (auto why = check_kept_fragment(*sheet.latent_styles_xml, FragmentKind::Named, "w:latentStyles")) {
            if (report) report->add("latent styles", "styles", *why);
        } else {
            out.append(*sheet.latent_styles_xml);
        }
    }
    // A first pass over all styles records which kinds already have a flagged default. The
    // fallback by id below needs the complete answer, because a flagged style may come later in
    // the sheet than the one with the usual id.
    bool has_default[4] = {false, false, false, false};
    for (const auto& s : sheet.styles())
        if (s.is_default && static_cast<size_t>(s.kind) < 4) has_default[static_cast<size_t>(s.kind)] = true;
    // Both tables are indexed by the style kind, in the order paragraph, character, table,
    // numbering.
    static constexpr std::array<std::string_view, 4> kKindNames = {"paragraph", "character", "table", "numbering"};
    static constexpr std::array<std::string_view, 4> kDefaultIds = {"Normal", "DefaultParagraphFont", "TableNormal",
                                                                    "NoList"};
    for (const auto& s : sheet.styles()) {
        size_t k = static_cast<size_t>(s.kind);
        // A kind beyond the tables is written as a paragraph style and noted, which keeps the
        // array lookups below in range.
        if (k >= 4) {
            issues.add("style kind outside its table");
            k = 0;
        }
        out.append("<w:style");
        append_attr(out, "w:type", kKindNames[k]);
        append_attr(out, "w:styleId", s.id);
        // A style with the usual id becomes the default only when no style of its kind is flagged.
        // An unflagged "Normal" gets w:default in a sheet with no default paragraph style, but not
        // when another paragraph style carries the flag, so the fallback never adds a second
        // default.
        if (s.is_default || (s.id == kDefaultIds[k] && !has_default[k])) out.append(" w:default=\"1\"");
        if (!s.built_in) out.append(" w:customStyle=\"1\"");
        out.push_back('>');
        // Declared outside the call because written_style_name may return a view into it.
        std::string scratch;
        // A style without a name is written under its id. The children from here on keep the fixed
        // sequence the WordprocessingML schema gives for w:style, from name through basedOn, next
        // and link to the properties, so a new element has to go in at its schema place.
        write_val_element(out, "w:name", written_style_name(s.name.empty() ? s.id : s.name, scratch));
        if (s.based_on) write_val_element(out, "w:basedOn", *s.based_on);
        if (s.next) write_val_element(out, "w:next", *s.next);
        if (s.link) write_val_element(out, "w:link", *s.link);
        if (s.ui_priority) write_val_element_int(out, "w:uiPriority", *s.ui_priority);
        // Hidden styles also get w:unhideWhenUsed, so Word shows them again once something uses
        // them.
        if (s.semi_hidden) out.append("<w:semiHidden/><w:unhideWhenUsed/>");
        if (s.q_format) out.append("<w:qFormat/>");
        if (s.locked) out.append("<w:locked/>");
        // Character styles carry no paragraph properties, so what the model holds for one is not
        // written; numbering styles are treated the same way for run properties below.
        if (s.kind != StyleKind::CharacterStyle && !(s.para.get() == doc::ParaProps{})) {
            out.append("<w:pPr>");
            write_paragraph_properties(out, s.para.get(), false, nullptr, &issues);
            out.append("</w:pPr>");
        }
        // Only formatting counts for deciding whether w:rPr is needed, though the full run
        // properties are what gets written.
        if (s.kind != StyleKind::NumberingStyle && !doc::char_props_is_default(char_props_formatting_only(s.run.get()))) {
            out.append("<w:rPr>");
            write_run_properties(out, s.run.get(), &issues);
            out.append("</w:rPr>");
        }
        // A table style at the root of its table styles (based on none, on
        // another kind or on "TableNormal") writes the band sizes its chain
        // gives it; one based on another table style only its own.
        std::optional<uint32_t> chain_row_band, chain_col_band;
        if (s.kind == StyleKind::TableStyle) {
            const WordStyle* base = s.based_on ? sheet.find(*s.based_on) : nullptr;
            if (!base || base->kind != StyleKind::TableStyle || base->id == "TableNormal")
                if (const auto resolved = resolve_table_style(sheet, s.id)) {
                    // Only the band sizes are taken from the resolved chain; the other table
                    // properties written below are the style's own.
                    chain_row_band = resolved->table.row_band_size;
                    chain_col_band = resolved->table.col_band_size;
                }
        }
        // A style with no table record of its own still enters when its chain gives a band size.
        // The shared empty record then stands in, so that the code below needs no null checks.
        if (s.table || chain_row_band || chain_col_band) {
            static const TableStyleProps kNoTableProps;
            const auto& t = s.table ? *s.table : kNoTableProps;
            // The style's own band size wins; the one from the chain fills in only when it has
            // none.
            const auto row_band = t.row_band_size ? t.row_band_size : chain_row_band;
            const auto col_band = t.col_band_size ? t.col_band_size : chain_col_band;
            // Each wrapper element is opened only when something goes into it, so this condition
            // must name every property written inside w:tblPr.
            if (row_band || col_band || t.cell_spacing || t.whole_table_borders || t.cell_margins) {
                out.append("<w:tblPr>");
                // Band sizes are capped at 1000 rows or columns, so a value of 5000 is written as
                // 1000.
                if (row_band) write_val_element_int(out, "w:tblStyleRowBandSize", std::min<uint32_t>(*row_band, 1000));
                if (col_band) write_val_element_int(out, "w:tblStyleColBandSize", std::min<uint32_t>(*col_band, 1000));
                if (t.cell_spacing) write_table_cell_spacing(out, *t.cell_spacing);
                if (t.whole_table_borders) {
                    // Works on a copy because w:tblBorders has no place for diagonal lines. They
                    // are taken out here and written to the cell borders in w:tcPr further down.
                    doc::Borders sides = *t.whole_table_borders;
                    sides.diagonal_down.reset();
                    sides.diagonal_up.reset();
                    write_borders(out, "w:tblBorders", sides, std::string_view("w:insideH"), &issues);
                }
                if (t.cell_margins) write_cell_margins(out, "w:tblCellMar", *t.cell_margins, std::nullopt);
                out.append("</w:tblPr>");
            }
            if (t.row_cell_spacing) {
                out.append("<w:trPr>");
                write_table_cell_spacing(out, *t.row_cell_spacing);
                out.append("</w:trPr>");
            }
            const bool diagonals =
                t.whole_table_borders && (t.whole_table_borders->diagonal_down || t.whole_table_borders->diagonal_up);
            if (t.fit_text || diagonals) {
                out.append("<w:tcPr>");
                if (diagonals) {
                    // Holds the diagonals alone: the outer and inner lines have already gone into
                    // w:tblBorders and would otherwise be written twice.
                    doc::Borders only;
                    only.diagonal_down = t.whole_table_borders->diagonal_down;
                    only.diagonal_up = t.whole_table_borders->diagonal_up;
                    write_borders(out, "w:tcBorders", only, std::nullopt, &issues);
                }
                if (t.fit_text) out.append(*t.fit_text ? "<w:tcFitText w:val=\"1\"/>" : "<w:tcFitText w:val=\"0\"/>");
                out.append("</w:tcPr>");
            }
            // One w:tblStylePr for each condition that sets something, in flag order.
            for (const TableStyleCondition condition : kConditionsInFlagOrder) {
                const auto cond = table_style_condition(t, condition);
                const bool whole = condition == TableStyleCondition::WholeTable;
                // Whole-table borders are not repeated here, because the style's own w:tblPr and
                // w:tcPr already carry them.
                const bool borders = cond.borders && !whole;
                const bool tc = borders || cond.shading || cond.shading_binding || cond.fit_text || cond.valign;
                const bool run = !doc::char_props_is_default(char_props_formatting_only(cond.run_props));
                // Has to cover each property written below; one missing from this test would be
                // lost whenever it is the only thing a condition sets.
                if (!cond.align && !run && !cond.cell_spacing && !cond.row_cell_spacing && !tc) continue;
                out.append("<w:tblStylePr");
                append_attr(out, "w:type", kConditionNames[static_cast<size_t>(condition)]);
                out.push_back('>');
                if (cond.align) {
                    out.append("<w:pPr>");
                    // A ParaProps holding only the alignment lets the ordinary paragraph writer
                    // produce the element.
                    doc::ParaProps pp;
                    pp.align = cond.align;
                    write_paragraph_properties(out, pp, false, nullptr, &issues);
                    out.append("</w:pPr>");
                }
                if (run) {
                    out.append("<w:rPr>");
                    write_run_properties(out, cond.run_props, &issues);
                    out.append("</w:rPr>");
                }
                if (cond.cell_spacing) {
                    out.append("<w:tblPr>");
                    write_table_cell_spacing(out, *cond.cell_spacing);
                    out.append("</w:tblPr>");
                }
                if (cond.row_cell_spacing) {
                    out.append("<w:trPr>");
                    write_table_cell_spacing(out, *cond.row_cell_spacing);
                    out.append("</w:trPr>");
                }
                if (tc) {
                    out.append("<w:tcPr>");
                    if (borders) write_borders(out, "w:tcBorders", *cond.borders, std::string_view("w:insideH"), &issues);
                    write_shading(out, cond.shading, cond.shading_binding);
                    if (cond.fit_text) out.append(*cond.fit_text ? "<w:tcFitText w:val=\"1\"/>" : "<w:tcFitText w:val=\"0\"/>");
                    if (cond.valign) write_val_element(out, "w:vAlign", checked_enum_name(*cond.valign, &issues, "cell alignment"));
                    out.append("</w:tcPr>");
                }
                out.append("</w:tblStylePr>");
            }
        }
        out.append("</w:style>");
    }
    out.append("</w:styles>");
    // The notes were collected over the whole part, so they are passed on in one go. Without a
    // report they are discarded.
    if (report)
        for (const auto& t : issues.texts) report->add("property value", "styles", t + "; the first value was written");
    return out;
}

// The picture bullet ids the numbering part holds; a level that names
// another keeps its text alone.
struct PictureBullets {
    // Ids whose w:numPicBullet element really went into the part. It must be complete before the
    // first level is written, since levels look their bullet up here.
    std::set<uint32_t> written;
    // Set when a level named a missing bullet. Being a flag, it leads to one report entry however
    // many levels are affected.
    bool dropped = false;
};

// Writes a level of an abstract list as well as the full definition inside a level override. The
// level number comes from the caller, because an override may sit on a different level from the
// one its record names. Children follow the schema's order for w:lvl.
void write_list_level(std::string& out, uint32_t ilvl, const doc::ListLevel& l, PropIssues* issues,
                      PictureBullets& bullets) {
    out.append("<w:lvl");
    append_attr_int(out, "w:ilvl", ilvl);
    out.push_back('>');
    write_val_element_int(out, "w:start", l.start);
    write_val_element(out, "w:numFmt", checked_enum_name(l.fmt, issues, "number format"));
    // A level that never restarts is written as 0. An explicit restart level counts only from 1 to
    // 9; anything else leaves the element out, which means the usual restart after a higher level.
    if (!l.restart) write_val_element_int(out, "w:lvlRestart", 0);
    else if (l.restart_level && *l.restart_level >= 1 && *l.restart_level <= 9)
        write_val_element_int(out, "w:lvlRestart", *l.restart_level);
    if (l.para_style) write_val_element(out, "w:pStyle", *l.para_style);
    if (l.is_legal) out.append("<w:isLgl/>");
    // Only a space or nothing is spelled out. A tab is what the format assumes when w:suff is
    // absent, so other values write no element.
    if (l.suffix == doc::ListSuffix::Space) write_val_element(out, "w:suff", "space");
    else if (l.suffix == doc::ListSuffix::Nothing) write_val_element(out, "w:suff", "nothing");
    write_val_element(out, "w:lvlText", l.text);
    // A reference to a bullet absent from the part would dangle, so it is left out and the level
    // keeps the w:lvlText already written.
    if (l.pic_bullet_id) {
        if (bullets.written.contains(*l.pic_bullet_id)) write_val_element_int(out, "w:lvlPicBulletId", *l.pic_bullet_id);
        else bullets.dropped = true;
    }
    static constexpr std::array<std::string_view, 5> kJc = {"left", "center", "right", "both", "distribute"};
    const size_t jc = static_cast<size_t>(l.justification);
    // An alignment beyond the table is noted and written as "left", the first entry.
    if (jc >= kJc.size() && issues) issues->add("level alignment outside its table");
    write_val_element(out, "w:lvlJc", jc < kJc.size() ? kJc[jc] : kJc[0]);
    out.append("<w:pPr>");
    // An infinite or NaN tab position is skipped, as it has no meaningful place on the ruler; the
    // others are limited to the range -1584 to 1584.
    if (l.tab_pos && std::isfinite(*l.tab_pos)) {
        out.append("<w:tabs><w:tab w:val=\"num\"");
        append_attr_int(out, "w:pos", twips(*l.tab_pos, -1584, 1584));
        out.append("/></w:tabs>");
    }
    out.append("<w:ind");
    append_attr_int(out, "w:left", twips(l.indent_left));
    // The sign of the hanging value picks the attribute: 18 is written as w:hanging, -18 as
    // w:firstLine with the value negated to 18. NaN fails every comparison, so it is tested by
    // name to keep it on the w:hanging branch.
    if (std::isnan(l.hanging) || l.hanging >= 0) append_attr_int(out, "w:hanging", twips(l.hanging, 0, 14400));
    else append_attr_int(out, "w:firstLine", twips(-l.hanging, 0, 14400));
    out.append("/></w:pPr>");
    write_run_properties_if_set(out, l.run_props, issues);
    out.append("</w:lvl>");
}

// The order is picture bullets, abstract lists, then list instances. The schema asks for it, and
// the levels depend on it too, because they check their bullet ids against those already written.
// Without ctx or rels no picture bullets are written, and each level that names one falls back to
// its text.
std::string write_numbering_part(const doc::WordDocument& d, WriteReport* report, DocxWriteContext* ctx,
                                 RelationshipSet* rels) {
    PropIssues issues;
    PictureBullets bullets;
    std::string out = root_start_tag("w:numbering");
    if (ctx && rels)
        for (const auto& [id, kept] : d.numbering.pic_bullets) {
            auto e = write_embedded_object(*ctx, *kept, *rels, nullptr, "picture bullet");
            // A bullet that couldn't be written, or whose root is some other element, is skipped;
            // its id then stays out of bullets.written.
            if (!e || e->name != "w:numPicBullet") continue;
            XmlAttributeList attrs;
            // The id inside the kept markup is replaced by the model's key for the bullet, since
            // that is the number the levels refer to. Any existing id attribute is removed first,
            // as an element can't hold the same attribute twice.
            for (auto& a : e->attributes)
                if (a.name != "w:numPicBulletId") attrs.push_back(std::move(a));
            attrs.push_back({"w:numPicBulletId", std::to_string(id)});
            e->attributes = std::move(attrs);
            write_xml_element(*e, out);
            bullets.written.insert(id);
        }
    std::set<std::string, std::less<>> nsids;
    for (const auto& a : d.numbering.abstract_nums) {
        out.append("<w:abstractNum");
        append_attr_int(out, "w:abstractNumId", a.id);
        out.push_back('>');
        // When two abstract lists share an nsid, the first keeps it and later ones are written
        // without, so each value appears once in the part.
        if (a.nsid && nsids.insert(*a.nsid).second) write_val_element(out, "w:nsid", *a.nsid);
        // Without a stored type the level count decides: none or one level gives "singleLevel",
        // two or more "multilevel".
        if (a.multi_level_type) write_val_element(out, "w:multiLevelType", *a.multi_level_type);
        else write_val_element(out, "w:multiLevelType", a.levels.size() < 2 ? "singleLevel" : "multilevel");
        if (a.tmpl) write_val_element(out, "w:tmpl", *a.tmpl);
        if (a.name) write_val_element(out, "w:name", *a.name);
        // The format knows nine levels, 0 to 8. Further ones are not written, and the report gets
        // one entry for the list rather than one per level.
        for (size_t i = 0; i < a.levels.size() && i < 9; ++i) write_list_level(out, static_cast<uint32_t>(i), a.levels[i], &issues, bullets);
        if (a.levels.size() > 9 && report) report->add("list level", "numbering", "levels past the ninth");
        out.append("</w:abstractNum>");
    }
    for (const auto& n : d.numbering.nums) {
        out.append("<w:num");
        append_attr_int(out, "w:numId", n.id);
        out.push_back('>');
        write_val_element_int(out, "w:abstractNumId", n.abstract_id);
        // Start values and definitions are separate lists in the model but share one w:lvlOverride
        // per level in the file, so they are gathered level by level.
        for (uint8_t lv = 0; lv <= 8; ++lv) {
            // Levels past the last count as level 8. With start overrides for levels 8 and 11,
            // both map to 8 and the one listed first is written.
            auto level_of = [](uint8_t v) { return std::min<uint8_t>(v, 8); };
            const doc::StartOverride* start = nullptr;
            const doc::LevelOverride* level = nullptr;
            for (const auto& s : n.start_overrides)
                if (level_of(s.level) == lv) {
                    start = &s;
                    break;
                }
            for (const auto& l : n.level_overrides)
                if (level_of(l.level) == lv) {
                    level = &l;
                    break;
                }
            // Levels with no override of either kind write nothing and keep what the abstract list
            // defines.
            if (!start && !level) continue;
            out.append("<w:lvlOverride");
            append_attr_int(out, "w:ilvl", lv);
            out.push_back('>');
            // The start value comes before the level definition, in schema order, and both may be
            // present at once.
            if (start) write_val_element_int(out, "w:startOverride", start->start);
            if (level) write_list_level(out, lv, level->definition, &issues, bullets);
            out.append("</w:lvlOverride>");
        }
        out.append("</w:num>");
    }
    out.append("</w:numbering>");
    if (report) {
        for (const auto& t : issues.texts) report->add("property value", "numbering", t + "; the first value was written");
        if (bullets.dropped)
            report->add("picture bullet", "numbering",
                        "a list level names a picture bullet the package does not hold; its text bullet is written");
    }
    return out;
}

namespace {

// The core, application and custom properties, and the bibliography item,
// all related from the package.
void write_package_properties(const doc::WordDocument& d, RelationshipSet& package_rels, PartList& list) {
    // Adds both relationships and parts, so it has to run before package_rels and the content
    // types are serialised. With personal information removed, the creator, last editor, manager
    // and company are left out.
    const bool anonymous = d.settings.remove_personal_information;
    package_rels.add(rel_type::kCoreProperties, "docProps/core.xml");
    package_rels.add(rel_type::kExtendedProperties, "docProps/app.xml");
    const auto& c = d.core;
    std::string core = xml_declaration();
    core.append("<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
                "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
                "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">");
    // Empty text writes no element at all. The anonymous case relies on this: passing an empty
    // view for the creator makes the element disappear.
    auto text_element = [](std::string& out, std::string_view name, std::string_view text) {
        if (text.empty()) return;
        out.push_back('<');
        out.append(name);
        out.push_back('>');
        append_escaped_xml(out, text);
        out.append("</");
        out.append(name);
        out.push_back('>');
    };
    text_element(core, "dc:title", c.title);
    text_element(core, "dc:subject", c.subject);
    text_element(core, "dc:creator", anonymous ? std::string_view() : std::string_view(c.creator));
    text_element(core, "cp:keywords", c.keywords);
    text_element(core, "dc:description", c.description);
    text_element(core, "cp:lastModifiedBy", anonymous ? std::string_view() : std::string_view(c.last_modified_by));
    text_element(core, "cp:category", c.category);
    // A revision of 0 is treated as not set.
    if (c.revision != 0) text_element(core, "cp:revision", std::to_string(c.revision));
    // Dates are written as the model spells them, only escaped; an empty one is skipped.
    for (const auto& [name, date] : {std::pair{"dcterms:created", &c.created}, std::pair{"dcterms:modified", &c.modified}}) {
        if (date->empty()) continue;
        fmt::format_to(std::back_inserter(core), "<{} xsi:type=\"dcterms:W3CDTF\">", name);
        append_escaped_xml(core, *date);
        fmt::format_to(std::back_inserter(core), "</{}>", name);
    }
    core.append("</cp:coreProperties>");
    list.add_part("docProps/core.xml", std::move(core), "application/vnd.openxmlformats-package.core-properties+xml",
                  RelationshipSet{});

    std::string app = xml_declaration();
    app.append("<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
               "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
               "<Application>MIRN WORD</Application>");
    // The counts are worked out from the document being written, not carried over from the file it
    // was read from.
    fmt::format_to(std::back_inserter(app), "<Words>{}</Words><Paragraphs>{}</Paragraphs><DocSecurity>0</DocSecurity>",
                   doc::story_word_count(d, doc::StoryId::body()), doc::count_body_paragraphs(d));
    // Kept application properties are lines of a name, a tab and a value:
    // "Template<tab>Normal.dotm" gives a Template element holding "Normal.dotm". The bytes are
    // turned into valid UTF-8 first, because they go into the XML as text.
    if (const auto it = d.side_data.find("tressel:app.kept"); it != d.side_data.end() && it->second) {
        const std::string kept = drel::base::utf8_lossy(
            std::string_view(reinterpret_cast<const char*>(it->second->data()), it->second->size()));
        // The name on a kept line becomes an element name unescaped, so only these eight are
        // accepted.
        static constexpr std::array<std::string_view, 8> kKeys = {"Template",  "Manager",       "Company",   "HyperlinkBase",
                                                                  "ScaleCrop", "LinksUpToDate", "SharedDoc", "HyperlinksChanged"};
        size_t start = 0;
        // At most eight lines are looked at, and lines that get skipped count towards the eight.
        // The last one may lack its line feed, and a carriage return before a line feed is
        // removed.
        for (int line_no = 0; line_no < 8 && start < kept.size(); ++line_no) {
            size_t end = kept.find('\n', start);
            if (end == std::string::npos) end = kept.size();
            std::string_view line(kept.data() + start, end - start);
            start = end + 1;
            if (line.ends_with('\r')) line.remove_suffix(1);
            const size_t tab = line.find('\t');
            if (tab == std::string_view::npos) continue;
            const std::string_view key = line.substr(0, tab);
            if (std::find(kKeys.begin(), kKeys.end(), key) == kKeys.end()) continue;
            if (anonymous && (key == "Manager" || key == "Company")) continue;
            text_element(app, key, line.substr(tab + 1));
        }
    }
    app.append("</Properties>");
    list.add_part("docProps/app.xml", std::move(app), "application/vnd.openxmlformats-officedocument.extended-properties+xml",
                  RelationshipSet{});

    // The custom properties part and its relationship are added together, so a document without
    // such properties has neither.
    if (!d.custom_properties.empty()) {
        package_rels.add(rel_type::kCustomProperties, "docProps/custom.xml");
        list.add_part("docProps/custom.xml", write_custom_properties(d.custom_properties),
                      "application/vnd.openxmlformats-officedocument.custom-properties+xml", RelationshipSet{});
    }
    // The bibliography item, also for a style without sources: the chosen
    // style stays with the document.
    if (!d.bibliography_sources.empty() || d.bibliography_style) {
        package_rels.add(rel_type::kCustomXml, "customXml/item1.xml");
        RelationshipSet item_rels;
        // The target is relative to the customXml folder of item1.xml, which owns this
        // relationship.
        item_rels.add(rel_type::kCustomXmlProps, "itemProps1.xml");
        list.add_part("customXml/item1.xml", write_bibliography_part(d.bibliography_sources, d.bibliography_style),
                      "application/vnd.openxmlformats-officedocument.customXml+xml", item_rels);
        list.add_part("customXml/itemProps1.xml", write_bibliography_item_props(),
                      "application/vnd.openxmlformats-officedocument.customXmlProperties+xml", RelationshipSet{});
    }
}

// A kept durable id as 8 upper-case hexadecimal digits, when it is usable:
// 1 to 8 hexadecimal digits (one leading '+' allowed) naming 1 to 0x7FFFFFFE.
std::optional<std::string> usable_durable_id(std::string_view id) {
    // "+1a" comes out as "0000001A", while "0", "7FFFFFFF", an empty text and anything with nine
    // digits are refused.
    if (id.starts_with('+')) id.remove_prefix(1);
    if (id.empty() || id.size() > 8) return std::nullopt;
    uint64_t v = 0;
    for (const char ch : id) {
        int digit = -1;
        if (ch >= '0' && ch <= '9') digit = ch - '0';
        else if (ch >= 'a' && ch <= 'f') digit = ch - 'a' + 10;
        else if (ch >= 'A' && ch <= 'F') digit = ch - 'A' + 10;
        if (digit < 0) return std::nullopt;
        v = v * 16 + static_cast<uint64_t>(digit);
    }
    // With at most eight digits the value always fits the 64-bit accumulator, so the range can be
    // tested once at the end.
    if (v < 1 || v > 0x7FFFFFFEu) return std::nullopt;
    return fmt::format("{:08X}", v);
}

// The comments part and its three extension parts: paragraph ids with the
// done state and replies, durable ids, and durable ids with UTC dates.
void write_comment_parts(const doc::WordDocument& d, std::string comments_text, RelationshipSet& comment_rels,
                         const std::vector<std::pair<uint32_t, std::string>>& paragraph_ids, RelationshipSet& main_rels,
                         PartList& list) {
    main_rels.add(rel_type::kComments, "comments.xml");
    list.add_part("word/comments.xml", std::move(comments_text), ct("comments+xml"), comment_rels);
    // Finds the paragraph id build_parts gave to a comment; null when the comment's story is
    // missing or has no paragraph.
    auto para_of = [&](uint32_t id) -> const std::string* {
        for (const auto& [cid, pid] : paragraph_ids)
            if (cid == id) return &pid;
        return nullptr;
    };
    std::string ex = xml_declaration();
    ex.append("<w15:commentsEx xmlns:w15=\"http://schemas.microsoft.com/office/word/2012/wordml\" "
              "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">");
    for (const auto& [id, c] : d.comments) {
        // This part is keyed by paragraph id, so a comment without one can't have an entry, and
        // its done state isn't written.
        const std::string* pid = para_of(id);
        if (!pid) continue;
        ex.append("<w15:commentEx");
        append_attr(ex, "w15:paraId", *pid);
        // A reply whose parent has no paragraph id is written without the parent link and so
        // stands as a comment of its own.
        if (c.parent)
            if (const std::string* parent = para_of(*c.parent)) append_attr(ex, "w15:paraIdParent", *parent);
        append_attr(ex, "w15:done", c.done ? "1" : "0");
        ex.append("/>");
    }
    ex.append("</w15:commentsEx>");
    main_rels.add(rel_type::kCommentsExtended, "commentsExtended.xml");
    list.add_part("word/commentsExtended.xml", std::move(ex), ct("commentsExtended+xml"), RelationshipSet{});
    // Without any paragraph id the two durable-id parts would be empty, so neither they nor their
    // relationships are made.
    if (paragraph_ids.empty()) return;
    // given holds the durable ids handed out so far in this write; stored holds the ids the
    // comments bring with them, as spelled there. Generated ids are checked against both, so that
    // an early comment doesn't take an id a later one may keep.
    std::set<std::string, std::less<>> given;
    std::set<std::string, std::less<>> stored;
    for (const auto& [id, c] : d.comments)
        if (c.durable_id) stored.insert(*c.durable_id);
    // Raised before use, so the first generated id is 10000001. The counter runs on across
    // comments instead of starting again for each.
    uint32_t counter = 0x10000000u;
    std::string ids = xml_declaration();
    std::string cex = xml_declaration();
    ids.append("<w16cid:commentsIds xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
               "xmlns:w16cid=\"http://schemas.microsoft.com/office/word/2016/wordml/cid\" mc:Ignorable=\"w16cid\">");
    cex.append("<w16cex:commentsExtensible xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
               "xmlns:w16cex=\"http://schemas.microsoft.com/office/word/2018/wordml/cex\" mc:Ignorable=\"w16cex\">");
    for (const auto& [id, pid] : paragraph_ids) {
        const auto it = d.comments.find(id);
        if (it == d.comments.end()) continue;
        const doc::WordComment& c = it->second;
        std::optional<std::string> durable;
        // A comment keeps its own durable id when that is usable and not yet given. Of two
        // comments with the same id the first keeps it and the second gets a generated one.
        if (c.durable_id)
            if (auto kept = usable_durable_id(*c.durable_id); kept && !given.contains(*kept)) durable = std::move(kept);
        // Ends at the first unused candidate. The counter stops at its maximum instead of wrapping
        // round, and there the candidate is taken even if in use, so the loop can't run for ever.
        while (!durable) {
            if (counter < UINT32_MAX) ++counter;
            std::string candidate = fmt::format("{:08X}", counter);
            if (!given.contains(candidate) && !stored.contains(candidate)) durable = std::move(candidate);
            else if (counter == UINT32_MAX) durable = std::move(candidate);  // every id taken: reuse the last
        }
        given.insert(*durable);
        // The stored UTC date comes first. Otherwise the plain date serves, but only when it ends
        // in 'Z' and so already states UTC; a local time is left out rather than passed off as
        // UTC.
        std::optional<std::string> utc;
        if (!d.settings.remove_date_and_time) {
            if (c.date_utc) utc = *c.date_utc;
            else if (!c.date.empty() && c.date.ends_with('Z')) utc = c.date;
        }
        // The same durable id goes into both parts, and that ties a comment's paragraph id to its
        // UTC date.
        fmt::format_to(std::back_inserter(ids), "<w16cid:commentId w16cid:paraId=\"{}\" w16cid:durableId=\"{}\"/>", pid,
                       *durable);
        cex.append("<w16cex:commentExtensible");
        append_attr(cex, "w16cex:durableId", *durable);
        if (utc) append_attr(cex, "w16cex:dateUtc", *utc);
        cex.append("/>");
    }
    ids.append("</w16cid:commentsIds>");
    cex.append("</w16cex:commentsExtensible>");
    main_rels.add(rel_type::kCommentsIds, "commentsIds.xml");
    list.add_part("word/commentsIds.xml", std::move(ids), ct("commentsIds+xml"), RelationshipSet{});
    main_rels.add(rel_type::kCommentsExtensible, "commentsExtensible.xml");
    list.add_part("word/commentsExtensible.xml", std::move(cex), ct("commentsExtensible+xml"), RelationshipSet{});
}

// The page background: its colour, and its picture as the fill of a VML
// background when the picture's bytes are in the media store.
void write_page_background(DocxWriteContext& ctx, std::string& out, RelationshipSet& rels) {
    const doc::DocumentSettings& s = ctx.document->settings;
    const doc::BackgroundPicture* picture = nullptr;
    // A picture counts only when it has both an assigned part name and an entry in the media
    // store, because the relationship below needs the name and the media part needs the bytes.
    if (const auto& p = s.background_picture)
        if (ctx.media_names.contains(p->media) && ctx.document->media.contains(p->media)) picture = &*p;
    if (!picture && !s.background_color) return;
    out.append("<w:background");
    if (s.background_color) append_attr(out, "w:color", rgb_hex(*s.background_color));
    out.push_back('>');
    if (picture) {
        const std::string id = rels.add(rel_type::kImage, "media/" + ctx.media_names.at(picture->media));
        // Marking the picture as used is what makes write_media_parts add its bytes later; without
        // it the relationship would point at a part that isn't in the package.
        ctx.used_media.insert(picture->media);
        out.append("<v:background id=\"_x0000_s1025\" o:bwmode=\"white\"><v:fill");
        append_attr(out, "r:id", id);
        if (!picture->fill_type.empty()) append_attr(out, "type", picture->fill_type);
        if (!picture->title.empty()) append_attr(out, "o:title", picture->title);
        out.append("/></v:background>");
    } else if (s.background_picture) {
        ctx.left_out("page background picture", "its picture is not in the media store");
    }
    out.append("</w:background>");
}

// The media parts of the items something written uses, with a default
// content type for each extension.
void write_media_parts(const DocxWriteContext& ctx, PartList& list) {
    // Reads used_media, so it must run after the stories are written. Items nothing used, and
    // those without bytes, get no part.
    for (const auto& [key, name] : ctx.media_names) {
        const auto it = ctx.document->media.find(key);
        if (!ctx.used_media.contains(key) || it == ctx.document->media.end() || !it->second) continue;
        const size_t dot = name.rfind('.');
        // A name without an extension is registered as "bin". Extensions are lowered, so "PNG" and
        // "png" share one default content type.
        const std::string ext = dot == std::string::npos ? std::string("bin") : ascii_lower_text(name.substr(dot + 1));
        list.defaults[ext] = std::string(media_content_type(name));
        list.parts.push_back({"word/media/" + name, std::string(it->second->begin(), it->second->end())});
    }
}

// The ordered part list; with a stream, the main document's text goes to it
// as it is written, and its part holds only the text written last.
std::expected<std::vector<PackagePart>, DocxError> build_parts(const doc::WordDocument& caller_doc,
                                                               DocxPackageKind kind, WriteReport& report,
                                                               PartStream* stream) {
    // Unpaired complex-field markers would damage the file: a copy without them.
    std::optional<doc::WordDocument> fixed;
    // dp points at the caller's document or at the copy. The copy is declared out here because d
    // refers to it until the function ends, and the caller's document itself is never changed.
    const doc::WordDocument* dp = &caller_doc;
    if (doc::has_unmatched_field_markers(caller_doc)) {
        fixed = caller_doc;
        const size_t n = doc::remove_unmatched_field_markers(*fixed);
        report.add("field marker", "document", fmt::format("{} unpaired field markers", n));
        dp = &*fixed;
    }
    const doc::WordDocument& d = *dp;

    // Shared by all the writing below: it collects references, used names and media, and parts to
    // be added later. The order of the stages matters because later ones read what earlier ones
    // put in.
    DocxWriteContext ctx;
    ctx.document = &d;
    ctx.report = &report;
    ctx.comment_reference_style = "CommentReference";
    for (const auto& s : d.styles.styles())
        if (s.kind == StyleKind::CharacterStyle && drel::base::ascii_iequals(s.name, "annotation reference")) {
            // The first character style whose name matches, whatever its case, supplies the id;
            // "CommentReference" remains when there is none.
            ctx.comment_reference_style = s.id;
            break;
        }

    // Kept parts, drawing ids and the names the writer keeps for itself.
    init_kept_part_state(ctx);
    // Reserved before anything is written, so that part names allocated later steer clear of them.
    // They are held in lower case, because package part names are compared without regard to case.
    for (const auto name : kWriterPartNames) ctx.used_part_names.insert(std::string(name));
    ctx.kept_drawing_ids = kept_drawing_ids(d);
    ctx.textbox_links = build_textbox_links(d);

    // Comment paragraph ids: the last paragraph of each comment's story.
    std::vector<std::pair<uint32_t, std::string>> comment_paragraph_ids;
    {
        uint32_t n = 0;
        for (const auto& [id, c] : d.comments) {
            // The number advances for every comment, also for one that ends up without a
            // paragraph, so an id depends only on the comment's position: the third comment gets
            // 10000003.
            const std::string pid = fmt::format("{:08X}", 0x10000001u + n++);
            const auto it = d.parts.find(c.story);
            if (it == d.parts.end()) continue;
            // Searched from the end, past empty block pointers and blocks that aren't paragraphs.
            // A story that ends in a table gives the last top-level paragraph before it.
            for (auto b = it->second.blocks.rbegin(); b != it->second.blocks.rend(); ++b) {
                if (!*b) continue;
                if (const auto* p = std::get_if<doc::Paragraph>(&(*b)->v)) {
                    // Keyed by the paragraph's address, so the document must not be copied or
                    // changed between here and the writing of the comments.
                    ctx.paragraph_ids[p] = pid;
                    comment_paragraph_ids.emplace_back(id, pid);
                    break;
                }
            }
        }
    }

    ctx.media_names = assign_media_names(d.media);
    // Every item reserves its name, used or not, since which ones are used isn't known until the
    // stories have been written.
    for (const auto& [key, name] : ctx.media_names) ctx.used_part_names.insert(ascii_lower_text("word/media/" + name));
    // The watermark header takes the largest id no story has.
    while (ctx.watermark_header > 0 && d.parts.contains(ctx.watermark_header)) --ctx.watermark_header;

    PartList list;
    RelationshipSet main_rels;
    // Main document.
    ctx.story = "body";
    std::string document = root_start_tag("w:document");
    // From here the body text may leave the string while it is being built, so document need not
    // hold the whole part afterwards.
    ctx.stream = stream;
    ctx.streamed_text = &document;
    write_page_background(ctx, document, main_rels);
    document.append("<w:body>");
    write_blocks(ctx, document, d.body, main_rels, true, 0);
    // The last section's properties close the body. Headers and footers named there or inside the
    // blocks are what the next loop writes out.
    write_sect_pr(ctx, document, d.final_section, main_rels);
    document.append("</w:body></w:document>");
    // The stream belongs to the main document alone. Both pointers are cleared before another
    // story is written, so that its text stays in its own string.
    ctx.stream = nullptr;
    ctx.streamed_text = nullptr;

    // Headers and footers.
    for (size_t i = 0; i < ctx.header_footer_parts.size(); ++i) {
        // Copied rather than referenced, and the size is read afresh on each turn, so the loop
        // holds up if the list grows while a story is being written.
        const auto entry = ctx.header_footer_parts[i];
        RelationshipSet rels;
        ctx.story = story_label(entry.footer ? doc::StoryKind::Footer : doc::StoryKind::Header, entry.story);
        std::string text = root_start_tag(entry.footer ? "w:ftr" : "w:hdr");
        // Every header draws the watermark, numbered by the header's place among the parts.
        if (!entry.footer && d.settings.watermark)
            ctx.pending_watermark_markup = write_text_watermark(*d.settings.watermark, i + 1, d.final_section.page_w,
                                                                d.final_section.page_h);
        write_blocks(ctx, text, story_or_empty(d, entry.story), rels, false, 0);
        // Cleared after every part, so markup that a header's story didn't use can't turn up in
        // the next one.
        ctx.pending_watermark_markup.reset();
        text.append(entry.footer ? "</w:ftr>" : "</w:hdr>");
        list.add_part("word/" + entry.file_name, std::move(text), ct(entry.footer ? "footer+xml" : "header+xml"), rels);
    }

    // The glossary: its building blocks, with the document's styles and
    // numbering. A glossary unchanged since it was read goes back as it was
    // kept, when it was; one emptied is dropped.
    const bool glossary_changed = glossary_changed_since_read(d);
    // The glossary is written anew when it changed, or when it has entries but no kept copy to put
    // back. An emptied glossary also sets the flag, but the test for entries below then keeps a
    // new one from being written.
    if (glossary_changed || (!d.glossary.empty() && !kept_glossary_available(ctx))) ctx.glossary_replaced = true;
    if (ctx.glossary_replaced && !d.glossary.empty()) {
        // The three names are asked for in one call because they belong together: the glossary,
        // its styles and its numbering.
        const auto names = allocate_numbered_part_names(ctx, {"word/glossary", "word/glossaryStyles", "word/glossaryNumbering"},
                                                        ".xml");
        // Relationship targets are relative to the word folder, so "word/glossary1.xml" becomes
        // "glossary1.xml".
        const auto target = [](const std::string& name) {
            return name.starts_with("word/") ? name.substr(5) : name;
        };
        RelationshipSet rels;
        std::string text = root_start_tag("w:glossaryDocument");
        text.append("<w:docParts>");
        for (size_t i = 0; i < d.glossary.size(); ++i) {
            const doc::BuildingBlock& b = d.glossary[i];
            ctx.story = fmt::format("glossary entry {}", i + 1);
            text.append("<w:docPart><w:docPartPr>");
            write_val_element(text, "w:name", b.name);
            if (!b.style.empty()) write_val_element(text, "w:style", b.style);
            text.append("<w:category>");
            // A block without a category or gallery gets "General" and "docParts", so both
            // elements are always filled.
            write_val_element(text, "w:name", b.category.empty() ? std::string_view("General") : std::string_view(b.category));
            write_val_element(text, "w:gallery", b.gallery.empty() ? std::string_view("docParts") : std::string_view(b.gallery));
            text.append("</w:category>");
            write_xml_value_list(text, "w:types", "w:type", b.types, kBuildingBlockTypes);
            write_xml_value_list(text, "w:behaviors", "w:behavior", b.behaviors, kBuildingBlockBehaviors);
            if (!b.description.empty()) write_val_element(text, "w:description", b.description);
            if (!b.guid.empty()) write_val_element(text, "w:guid", b.guid);
            text.append("</w:docPartPr><w:docPartBody>");
            // A body without blocks gets one empty paragraph, since the entry's body needs some
            // content.
            if (b.blocks.empty()) text.append("<w:p/>");
            else write_blocks(ctx, text, b.blocks, rels, false, 0);
            text.append("</w:docPartBody></w:docPart>");
        }
        text.append("</w:docParts></w:glossaryDocument>");
        rels.add(rel_type::kStyles, target(names[1]));
        const bool numbering =
            !d.numbering.abstract_nums.empty() || !d.numbering.nums.empty() || !d.numbering.pic_bullets.empty();
        if (numbering) rels.add(rel_type::kNumbering, target(names[2]));
        main_rels.add(rel_type::kGlossaryDocument, target(names[0]));
        list.add_part(names[0], std::move(text),
                      "application/vnd.openxmlformats-officedocument.wordprocessingml.document.glossary+xml", rels);
        // Null instead of the report: the same styles and numbering are written again for the main
        // document, and any problems are reported there.
        list.add_part(names[1], write_styles_part(d, nullptr), ct("styles+xml"), RelationshipSet{});
        if (numbering) {
            RelationshipSet numbering_rels;
            // Built in a statement of its own, because writing the part is what fills
            // numbering_rels; the set must be complete when it is handed to add_part.
            std::string part = write_numbering_part(d, nullptr, &ctx, &numbering_rels);
            list.add_part(names[2], std::move(part), ct("numbering+xml"), numbering_rels);
        }
    }

    // Comments first, so that notes they refer to are collected; then the
    // notes of both kinds in rounds until neither list grows.
    RelationshipSet comment_rels;
    // Held back until the notes are done, and turned into a part by write_comment_parts after
    // them.
    std::string comments_text;
    const auto& settings = d.settings;
    if (!d.comments.empty()) {
        comments_text = root_start_tag("w:comments");
        for (const auto& [id, c] : d.comments) {
            ctx.story = fmt::format("comment {}", id);
            comments_text.append("<w:comment");
            append_attr_int(comments_text, "w:id", id);
            // Removing personal information replaces any name with "Author" and the initials with
            // "A"; otherwise a nameless comment is written as "Unknown".
            append_attr(comments_text, "w:author",
                        settings.remove_personal_information ? std::string_view("Author")
                        : c.author.empty()                   ? std::string_view("Unknown")
                                                             : std::string_view(c.author));
            if (!c.date.empty() && !settings.remove_date_and_time) append_attr(comments_text, "w:date", c.date);
            if (settings.remove_personal_information) comments_text.append(" w:initials=\"A\"");
            else if (!c.initials.empty()) append_attr(comments_text, "w:initials", c.initials);
            comments_text.push_back('>');
            write_blocks(ctx, comments_text, story_or_empty(d, c.story), comment_rels, false, 0);
            comments_text.append("</w:comment>");
        }
        comments_text.append("</w:comments>");
    }
    struct NoteText {
        std::string specials;  // the separators and the continuation notice
        // Runs parallel to the context's reference list for the kind: notes[p] is the text for
        // refs[p]. Its size therefore also tells how far the writing has come.
        std::vector<std::string> notes;
        // Separators and ordinary notes end up in one part, so they share one relationship set.
        RelationshipSet rels;
        bool part = false;     // the package has a part for the kind
    } foot, end;
    // The special notes first: the document's own, or the default separator
    // and continuation separator (a continuation notice only when set).
    for (auto kind : {doc::NoteKind::Footnote, doc::NoteKind::Endnote}) {
        const bool fn = kind == doc::NoteKind::Footnote;
        auto& texts = fn ? foot : end;
        const doc::SpecialNotes& specials = fn ? d.footnote_specials : d.endnote_specials;
        const std::string_view element = fn ? "w:footnote" : "w:endnote";
        // A document with its own separators keeps the part even when no note is referred to.
        texts.part = specials.separator || specials.continuation_separator || specials.continuation_notice;
        const std::tuple<const std::optional<doc::BlockList>*, std::string_view, std::string_view, std::string_view>
            rows[] = {{&specials.separator, "separator", "-1", "w:separator"},
                      {&specials.continuation_separator, "continuationSeparator", "0", "w:continuationSeparator"},
                      {&specials.continuation_notice, "continuationNotice", "1", ""}};
        // A separator the document lacks is written in its default form, while the notice has no
        // default and is skipped. One that is present but has no blocks becomes an empty
        // paragraph.
        for (const auto& [blocks, type, id, mark] : rows) {
            if (!*blocks && mark.empty()) continue;
            fmt::format_to(std::back_inserter(texts.specials), "<{} w:type=\"{}\" w:id=\"{}\">", element, type, id);
            if (!*blocks) {
                fmt::format_to(std::back_inserter(texts.specials),
                               "<w:p><w:pPr><w:spacing w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/></w:pPr>"
                               "<w:r><{}/></w:r></w:p>",
                               mark);
            } else if ((*blocks)->empty()) {
                texts.specials.append("<w:p/>");
            } else {
                ctx.story = fmt::format("{} {}", fn ? "footnote" : "endnote", type);
                write_blocks(ctx, texts.specials, **blocks, texts.rels, false, 0);
            }
            fmt::format_to(std::back_inserter(texts.specials), "</{}>", element);
        }
    }
    // A note can refer to further notes of either kind. Say the body has footnote A, A refers to
    // endnote B, and B to footnote C. The first round starts with one reference, writes A and B
    // and ends with three. The second writes C, finds the count still at three and stops.
    for (;;) {
        const size_t before = ctx.footnote_refs.size() + ctx.endnote_refs.size();
        for (auto kind : {doc::NoteKind::Footnote, doc::NoteKind::Endnote}) {
            auto& texts = kind == doc::NoteKind::Footnote ? foot : end;
            auto& refs = kind == doc::NoteKind::Footnote ? ctx.footnote_refs : ctx.endnote_refs;
            const std::string_view element = kind == doc::NoteKind::Footnote ? "w:footnote" : "w:endnote";
            // Starts after the notes already written, so each reference is written once, and
            // rereads the size so that references added by the note itself are picked up in the
            // same pass.
            for (size_t p = texts.notes.size(); p < refs.size(); ++p) {
                // Copied out because writing the note may grow refs and move its storage.
                const uint32_t id = refs[p];
                ctx.story = story_label(kind == doc::NoteKind::Footnote ? doc::StoryKind::Footnote : doc::StoryKind::Endnote, id);
                std::string t = "<";
                t.append(element);
                // The id comes from the note's place in the reference order, not from the story's
                // id in the model.
                append_attr_int(t, "w:id", note_number_at(d, kind, p));
                t.push_back('>');
                // The mark and the current note are state that write_blocks reads from the
                // context. Both are cleared afterwards so they can't leak into the next story.
                ctx.pending_note_mark = kind == doc::NoteKind::Footnote ? "w:footnoteRef" : "w:endnoteRef";
                ctx.current_note = std::make_pair(kind, id);
                write_blocks(ctx, t, story_or_empty(d, id), texts.rels, false, 0);
                ctx.current_note.reset();
                ctx.pending_note_mark.reset();
                t.append("</");
                t.append(element);
                t.push_back('>');
                texts.notes.push_back(std::move(t));
            }
        }
        if (ctx.footnote_refs.size() + ctx.endnote_refs.size() == before) break;
    }
    for (auto kind : {doc::NoteKind::Footnote, doc::NoteKind::Endnote}) {
        auto& texts = kind == doc::NoteKind::Footnote ? foot : end;
        // Decided only now, when the rounds are over. The settings part is told the same answer
        // further down.
        texts.part = texts.part || !texts.notes.empty();
        if (!texts.part) continue;
        const bool fn = kind == doc::NoteKind::Footnote;
        std::string t = root_start_tag(fn ? "w:footnotes" : "w:endnotes");
        // The special notes go in front, followed by the ordinary ones in reference order.
        t.append(texts.specials);
        for (const auto& n : texts.notes) t.append(n);
        t.append(fn ? "</w:footnotes>" : "</w:endnotes>");
        main_rels.add(fn ? rel_type::kFootnotes : rel_type::kEndnotes, fn ? "footnotes.xml" : "endnotes.xml");
        list.add_part(fn ? "word/footnotes.xml" : "word/endnotes.xml", std::move(t),
                      ct(fn ? "footnotes+xml" : "endnotes+xml"), texts.rels);
    }
    if (!d.comments.empty()) write_comment_parts(d, comments_text, comment_rels, comment_paragraph_ids, main_rels, list);

    // Styles and numbering.
    const auto& sheet = d.styles;
    // The part is left out only when there is nothing to say: no styles, no defaults and no latent
    // styles.
    const bool styles_empty = sheet.styles().empty() && doc::char_props_is_default(sheet.default_run) &&
                              sheet.default_para == doc::ParaProps{} && !sheet.has_para_default &&
                              !sheet.latent_styles_xml;
    if (!styles_empty) {
        main_rels.add(rel_type::kStyles, "styles.xml");
        list.add_part("word/styles.xml", write_styles_part(d, &report), ct("styles+xml"), RelationshipSet{});
    }
    if (!d.numbering.abstract_nums.empty() || !d.numbering.nums.empty() || !d.numbering.pic_bullets.empty()) {
        main_rels.add(rel_type::kNumbering, "numbering.xml");
        RelationshipSet numbering_rels;
        // Separate from the add_part call for the same reason as in the glossary: the
        // relationships exist only after the part has been written.
        std::string part = write_numbering_part(d, &report, &ctx, &numbering_rels);
        list.add_part("word/numbering.xml", std::move(part), ct("numbering+xml"), numbering_rels);
    }
    // Stories nothing refers to have no place in the package.
    for (const auto& [id, part] : d.parts) {
        // Stays true for story kinds the switch doesn't name, so those are never reported as lost.
        bool placed = true;
        switch (part.kind) {
            case doc::StoryKind::Header:
            case doc::StoryKind::Footer:
                placed = std::any_of(ctx.header_footer_parts.begin(), ctx.header_footer_parts.end(),
                                     [&, id = id](const HeaderFooterPart& e) { return e.story == id; });
                break;
            // Notes count as placed when the context gave them a number, which is why this check
            // comes after the note rounds.
            case doc::StoryKind::Footnote: placed = ctx.footnote_numbers.contains(id); break;
            case doc::StoryKind::Endnote: placed = ctx.endnote_numbers.contains(id); break;
            case doc::StoryKind::Comment:
                placed = std::any_of(d.comments.begin(), d.comments.end(),
                                     [id = id](const auto& c) { return c.second.story == id; });
                break;
            case doc::StoryKind::TextBox: {
                // Its shape writes it, or reports itself left out; a box later
                // in a chain is written with the head, and one of a glossary
                // that goes back as it was read is written with it. Any other
                // box that no shape wrote is lost.
                const auto link = ctx.textbox_links.find(id);
                placed = ctx.nested_stories.entered.contains(id) ||
                         (link != ctx.textbox_links.end() && link->second.seq != 0) ||
                         (!ctx.glossary_replaced && !d.glossary.empty());
                break;
            }
        }
        if (!placed) report.add("story", story_label(part.kind, id), "nothing in the document refers to it");
    }
    {
        RelationshipSet settings_rels;
        main_rels.add(rel_type::kSettings, "settings.xml");
        // Needs to know whether the footnote and endnote parts exist, so it can't be written
        // before the notes are settled. The settings part itself is always present.
        std::string settings = write_settings_part(d, SettingsNotes{foot.part, end.part}, settings_rels);
        list.add_part("word/settings.xml", std::move(settings), ct("settings+xml"), settings_rels);
    }
    if (theme_part_needed(d)) {
        main_rels.add(rel_type::kTheme, "theme/theme1.xml");
        list.add_part("word/theme/theme1.xml", write_theme_part(d), "application/vnd.openxmlformats-officedocument.theme+xml",
                      RelationshipSet{});
    }
    write_kept_font_table(ctx, main_rels);
    write_media_parts(ctx, list);
    RelationshipSet package_rels;
    // The letter selects the owner of the kept roots: 'D' goes with the main document's
    // relationships and 'P' with the package's.
    write_kept_custom_xml_roots(ctx, 'D', main_rels);
    write_kept_custom_xml_roots(ctx, 'P', package_rels);
    write_kept_unmodelled_roots(ctx, 'D', main_rels);
    write_kept_unmodelled_roots(ctx, 'P', package_rels);
    // A chart or 3D model that could not be written fails the whole write.
    if (ctx.deferred_error) return std::unexpected(*ctx.deferred_error);
    // Parts that stories asked for while being written wait in the context until here, and each
    // brings its own content type and relationships.
    for (auto& p : ctx.pending_parts) list.add_part(std::move(p.name), std::move(p.bytes), p.content_type, p.rels);
    ctx.pending_parts.clear();
    write_kept_vba_project(ctx, kind, main_rels, list);
    // Runs after the kept parts have had their chance to be written; the name test tells it which
    // names belong to the writer itself.
    report_unwritten_kept_parts(ctx, &is_writer_part_name);

    // Main document and package parts at the head of the list.
    std::vector<PackagePart> parts;
    // Room for the four parts put at the head: content types, package relationships, the main
    // document and its relationships.
    parts.reserve(list.parts.size() + 4);
    package_rels.add(rel_type::kOfficeDocument, "word/document.xml");
    // Comes before the content types and package relationships are serialised just below, as it
    // adds to both.
    write_package_properties(d, package_rels, list);
    list.overrides.insert(list.overrides.begin(), {"/word/document.xml", std::string(main_document_content_type(kind))});
    // From this point on list and package_rels must not gain anything, since a part added later
    // would have no content type or relationship in the package.
    parts.push_back({"[Content_Types].xml", list.content_types_xml()});
    parts.push_back({"_rels/.rels", package_rels.write()});
    // With a stream this holds only the text not yet sent, so the caller has to finish the stream
    // to get the whole part.
    parts.push_back({"word/document.xml", std::move(document)});
    parts.push_back({"word/_rels/document.xml.rels", main_rels.write()});
    for (auto& p : list.parts) parts.push_back(std::move(p));
    // Two names that differ only in case count as the same part in a package, so such a pair fails
    // the write instead of giving an ambiguous file.
    if (const auto dup = first_case_duplicate(parts))
        return std::unexpected(DocxError::zip_invalid("two parts named " + *dup));
    return parts;
}

}  // namespace

// Works without a stream, so the main document's part holds its full text.
std::expected<std::vector<PackagePart>, DocxError> build_docx_parts(const doc::WordDocument& doc,
                                                                    DocxPackageKind kind, WriteReport& report) {
    return build_parts(doc, kind, report, nullptr);
}

std::expected<DocxWriteResult, DocxError> write_docx_with_report(const doc::WordDocument& d, DocxPackageKind kind) {
    DocxWriteResult result;
    // The main document is compressed while it is written: a long document's
    // markup is many times its text, and held whole it would be the largest
    // thing in memory.
    const PackageWriteOptions options;
    PartStream stream(options.level);
    auto parts = build_parts(d, kind, result.report, &stream);
    if (!parts) return std::unexpected(parts.error());
    // The zip entries refer to bytes held elsewhere: the compressed document here and the other
    // texts in parts. Both must stay alive and unchanged until write_zip_package has returned.
    std::vector<uint8_t> document;
    std::vector<PackageEntry> entries;
    entries.reserve(parts->size());
    for (auto& p : *parts) {
        if (p.name == "word/document.xml") {
            // The tail left in the part is fed to the stream first; only then can the compression
            // be finished. The checksum and the uncompressed size go along because the zip writer
            // gets this entry already compressed.
            stream.take(p.bytes);
            document = stream.deflate.finish();
            entries.push_back({p.name, document, std::pair{stream.crc, stream.size}});
            continue;
        }
        // No precomputed checksum or size: these bytes are still plain and are left for the zip
        // writer to process.
        entries.push_back({p.name, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(p.bytes.data()), p.bytes.size()),
                           std::nullopt});
    }
    auto bytes = write_zip_package(entries, options);
    if (!bytes) return std::unexpected(bytes.error());
    result.bytes = std::move(*bytes);
    return result;
}

// Drops the report, so a caller who needs to know what was left out should use
// write_docx_with_report.
std::expected<std::vector<uint8_t>, DocxError> write_docx(const doc::WordDocument& d, DocxPackageKind kind) {
    auto r = write_docx_with_report(d, kind);
    if (!r) return std::unexpected(r.error());
    return std::move(r->bytes);
}

}  // namespace tressel::docx

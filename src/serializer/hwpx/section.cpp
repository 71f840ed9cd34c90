// Section parts: the section properties of the first paragraph (page,
// margins, notes, page border fills, start numbers, master pages, columns)
// around the section's paragraphs.
//
// The part is built in one pass in the order of the default section
// document; every value the section does not set keeps the default text.
#include "serializer/hwpx/section.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "serializer/hwpx/caption.h"
#include "serializer/hwpx/context.h"
#include "serializer/hwpx/header_lists.h"
#include "serializer/hwpx/namespaces.h"
#include "serializer/hwpx/xml.h"
#include "serializer/hwpx/paragraph.h"
#include "serializer/hwpx/rdf.h"
#include "serializer/hwpx/support.h"
#include "serializer/section_controls.h"

namespace drel::serializer::hwpx {
namespace {

// The root start tag with its fourteen namespace declarations.
const std::string& sec_start_tag() {
    // Built once, at the first call, and kept for the life of the program; later calls hand out
    // the same string by reference.
    static const std::string tag = [] {
        // Declarations come out in this order. The list must keep hs, since the root element
        // itself uses that prefix, and hp, which the constants below use for their elements.
        static constexpr std::string_view kPrefixes[] = {"ha",  "hp", "hp10", "hs",         "hc",   "hh",    "hhs",
                                                         "hm",  "hpf", "dc",  "opf", "ooxmlchart", "epub", "config"};
        std::string t = "<hs:sec";
        for (auto p : kPrefixes) fmt::format_to(std::back_inserter(t), " xmlns:{}=\"{}\"", p, namespace_uri(p));
        t += '>';
        return t;
    }();
    return tag;
}
// Left open: both builders below add the runs and line segments and then write the paragraph's end
// tag themselves. write_section_xml takes it only when there is no first paragraph to describe.
constexpr std::string_view kDefaultParaStart =
    R"(<hp:p id="3121190098" paraPrIDRef="0" styleIDRef="0" pageBreak="0" columnBreak="0" merged="0">)";
constexpr std::string_view kGrid = R"(<hp:grid lineGrid="0" charGrid="0" wonggojiFormat="0"/>)";
constexpr std::string_view kLineNumberShape =
    R"(<hp:lineNumberShape restartType="0" countBy="0" distance="0" startNumber="0"/>)";
// The width less both side margins, 59528 - 8504 - 8504 = 42520, is the horzsize of
// kDefaultLineSeg, so a change to one of them calls for a change to the other.
constexpr std::string_view kDefaultPage =
    R"(<hp:pagePr landscape="WIDELY" width="59528" height="84186" gutterType="LEFT_ONLY"><hp:margin header="4252" footer="4252" gutter="0" left="8504" right="8504" top="5668" bottom="4252"/></hp:pagePr>)";
// The raw string needs its own delimiter x: the suffix character puts a closing parenthesis right
// before a quote, which would end a plain raw string there.
constexpr std::string_view kDefaultFootNote =
    R"x(<hp:footNotePr><hp:autoNumFormat type="DIGIT" userChar="" prefixChar="" suffixChar=")" supscript="0"/><hp:noteLine length="-1" type="SOLID" width="0.12 mm" color="#000000"/><hp:noteSpacing betweenNotes="283" belowLine="567" aboveLine="850"/><hp:numbering type="CONTINUOUS" newNum="1"/><hp:placement place="EACH_COLUMN" beneathText="0"/></hp:footNotePr>)x";
constexpr std::string_view kDefaultEndNote =
    R"x(<hp:endNotePr><hp:autoNumFormat type="DIGIT" userChar="" prefixChar="" suffixChar=")" supscript="0"/><hp:noteLine length="14692344" type="SOLID" width="0.12 mm" color="#000000"/><hp:noteSpacing betweenNotes="0" belowLine="567" aboveLine="850"/><hp:numbering type="CONTINUOUS" newNum="1"/><hp:placement place="END_OF_DOCUMENT" beneathText="0"/></hp:endNotePr>)x";
constexpr std::string_view kDefaultColumns =
    R"(<hp:ctrl><hp:colPr id="" type="NEWSPAPER" layout="LEFT" colCount="1" sameSz="1" sameGap="0"/></hp:ctrl>)";
constexpr std::string_view kDefaultRun = R"(<hp:run charPrIDRef="0"><hp:t/></hp:run>)";
constexpr std::string_view kDefaultLineSeg =
    R"(<hp:lineseg textpos="0" vertpos="0" vertsize="1000" textheight="1000" baseline="850" spacing="600" horzpos="0" horzsize="42520" flags="393216"/>)";
// The order in which the three page borders are written. The branch of write_section_xml that
// writes the model's own borders spells out the same order by hand, so the two must be kept alike.
constexpr std::string_view kPageBorderTypes[] = {"BOTH", "EVEN", "ODD"};

std::string default_page_border(std::string_view type) {
    return fmt::format(
        R"(<hp:pageBorderFill type="{}" borderFillIDRef="1" textBorder="PAPER" headerInside="0" footerInside="0" fillArea="PAPER"><hp:offset left="1417" right="1417" top="1417" bottom="1417"/></hp:pageBorderFill>)",
        type);
}

// The code is an index into twelve words, 0 to 11; from 12 upwards the line is written as SOLID.
std::string_view note_line_type(uint8_t t) {
    static constexpr std::string_view k[] = {"NONE",     "SOLID",  "DASH",        "DOT",        "DASH_DOT",
                                             "DASH_DOT_DOT", "LONG_DASH", "CIRCLE", "DOUBLE_SLIM", "SLIM_THICK",
                                             "THICK_SLIM", "SLIM_THICK_SLIM"};
    return t < std::size(k) ? k[t] : "SOLID";
}

// An all-zero shape counts as not set. Each field that append_note_pr writes has to be tested
// here: a field left out would be lost when it is the only one set, because the default text would
// replace the shape.
bool note_shape_is_zero(const model::NoteShape& n) {
    return n.user_symbol == 0 && n.prefix_char == 0 && n.suffix_char == 0 && n.attr == 0 &&
           n.separator_length == 0 && n.separator_color == 0 && n.start_number == 0 &&
           n.separator_margin_top == 0 && n.separator_margin_bottom == 0 && n.note_spacing == 0 &&
           n.numbering == 0 && n.placement == 0 && n.number_format == 0 && n.separator_line_type == 0 &&
           n.separator_line_width == 0;
}

// Writes the default note text for an unset shape and the shape's own values otherwise. `endnote`
// chooses both the default and the set of placement words, so it has to agree with `name`.
void append_note_pr(std::string& out, std::string_view name, const model::NoteShape& n, bool endnote) {
    if (note_shape_is_zero(n)) {
        out += endnote ? kDefaultEndNote : kDefaultFootNote;
        return;
    }
    static constexpr std::string_view kNumbering[] = {"CONTINUOUS", "ON_SECTION", "ON_PAGE"};
    static constexpr std::string_view kFootPlace[] = {"EACH_COLUMN", "MERGED_COLUMN", "RIGHT_MOST_COLUMN"};
    // Endnotes know two places: 1 is the end of the section and every other value the end of the
    // document. Footnotes index their three words, and 3 or more falls back to EACH_COLUMN.
    const std::string_view place = endnote ? (n.placement == 1 ? "END_OF_SECTION" : "END_OF_DOCUMENT")
                                           : (n.placement < 3 ? kFootPlace[n.placement] : kFootPlace[0]);
    // The placeholders are numbered because {0} is used twice, for the start and the end tag; a
    // new argument in the middle shifts all later numbers. The casts write lengths and spacings as
    // signed numbers, as the default footnote does with its line length of -1. Bits 12 and 13 of
    // attr are the superscript and beneath-text flags, so 0x2000 sets only the latter.
    fmt::format_to(std::back_inserter(out),
                   "<hp:{0}><hp:autoNumFormat type=\"{1}\" userChar=\"{2}\" prefixChar=\"{3}\" suffixChar=\"{4}\" "
                   "supscript=\"{5}\"/><hp:noteLine length=\"{6}\" type=\"{7}\" width=\"{8} mm\" color=\"{9}\"/>"
                   "<hp:noteSpacing betweenNotes=\"{10}\" belowLine=\"{11}\" aboveLine=\"{12}\"/>"
                   "<hp:numbering type=\"{13}\" newNum=\"{14}\"/><hp:placement place=\"{15}\" beneathText=\"{16}\"/>"
                   "</hp:{0}>",
                   name, note_number_format_text(n.number_format), format_char_code(n.user_symbol),
                   format_char_code(n.prefix_char), format_char_code(n.suffix_char), (n.attr >> 12) & 1,
                   int32_t(n.separator_length), note_line_type(n.separator_line_type),
                   line_width_mm(n.separator_line_width), rgb_hex(n.separator_color), int16_t(n.note_spacing),
                   int16_t(n.separator_margin_bottom), int16_t(n.separator_margin_top),
                   n.numbering < 3 ? kNumbering[n.numbering] : kNumbering[0], n.start_number, place,
                   (n.attr >> 13) & 1);
}

// As with the notes, all zero means not set, but write_section_xml also looks at the extra page
// borders and at fill 1 before it settles for the defaults.
bool page_border_is_zero(const model::PageBorderFill& b) {
    return b.attr == 0 && b.offset_left == 0 && b.offset_right == 0 && b.offset_top == 0 && b.offset_bottom == 0 &&
           b.border_fill_id == 0;
}

// Whether border fill `id` (1-based) of the document draws anything: a
// border line or a fill. The default page borders name fill 1, which is
// right only where fill 1 draws nothing (as in the format's own packages).
bool border_fill_draws(const model::HwpDocument& doc, uint16_t id) {
    // Id 0 names no fill and must be turned away before the subtraction below, which would
    // otherwise index far outside the list. An id past the end draws nothing either.
    if (id == 0 || id > doc.doc_info.border_fills.size()) return false;
    const model::BorderFill& f = doc.doc_info.border_fills[id - 1];
    const bool line = std::any_of(f.borders.begin(), f.borders.end(),
                                  [](const model::BorderLine& l) { return l.line_type != 0; });
    return line || f.fill.fill_type != model::FillType::None;
}

// Bit 0 of attr chooses PAPER over CONTENT, bits 1 and 2 take in the header and the footer, and
// bits 3 and 4 choose the fill area, with bit 3 winning. So attr 1 gives PAPER, 0, 0 and PAPER,
// the words of the default border, while 0x18 gives the area PAGE.
void append_page_border(std::string& out, std::string_view type, const model::PageBorderFill& b) {
    fmt::format_to(std::back_inserter(out),
                   "<hp:pageBorderFill type=\"{}\" borderFillIDRef=\"{}\" textBorder=\"{}\" headerInside=\"{}\" "
                   "footerInside=\"{}\" fillArea=\"{}\"><hp:offset left=\"{}\" right=\"{}\" top=\"{}\" "
                   "bottom=\"{}\"/></hp:pageBorderFill>",
                   type, b.border_fill_id, (b.attr & 1) ? "PAPER" : "CONTENT", (b.attr >> 1) & 1, (b.attr >> 2) & 1,
                   (b.attr & 8) ? "PAGE" : (b.attr & 16) ? "BORDER" : "PAPER", int16_t(b.offset_left),
                   int16_t(b.offset_right), int16_t(b.offset_top), int16_t(b.offset_bottom));
}

// The width left for text between the margins, with the gutter counted on the left. For a page
// 59528 wide with margins of 8504 and no gutter it is 51024 - 8504 = 42520. Margins that leave no
// room give 0, never a negative width.
int32_t section_text_width(const model::PageDef& pd) {
    // A landscape page keeps its upright width and height, so its lines run along the stored
    // height.
    const int64_t paper = pd.landscape ? pd.height : pd.width;
    const int64_t right = std::clamp<int64_t>(paper - int64_t(pd.margin_right), 0, INT32_MAX);
    // The sum is taken in 64 bits and then capped, so that huge margins cannot wrap round to a
    // small left edge.
    const int64_t left = std::min<int64_t>(
        std::min<uint64_t>(uint64_t(pd.margin_left) + pd.margin_gutter, std::numeric_limits<uint32_t>::max()),
        INT32_MAX);
    const int64_t w = right - left;
    return w > 0 ? int32_t(w) : 0;
}

bool page_is_zero(const model::PageDef& p) {
    return p.width == 0 && p.height == 0 && p.margin_left == 0 && p.margin_right == 0 && p.margin_top == 0 &&
           p.margin_bottom == 0 && p.margin_header == 0 && p.margin_footer == 0 && p.margin_gutter == 0 &&
           p.attr == 0 && p.binding == model::BindingType::SingleSided && !p.landscape;
}

// Width and height go out as stored, in landscape too; only the landscape word tells the reader to
// turn the page. Either the landscape flag or bit 0 of attr is enough for it. An unset page is
// replaced as a whole by the default page.
void append_page(std::string& out, const model::PageDef& p) {
    if (page_is_zero(p)) {
        out += kDefaultPage;
        return;
    }
    static constexpr std::string_view kGutter[] = {"LEFT_ONLY", "LEFT_RIGHT", "TOP_BOTTOM"};
    fmt::format_to(std::back_inserter(out),
                   "<hp:pagePr landscape=\"{}\" width=\"{}\" height=\"{}\" gutterType=\"{}\"><hp:margin header=\"{}\" "
                   "footer=\"{}\" gutter=\"{}\" left=\"{}\" right=\"{}\" top=\"{}\" bottom=\"{}\"/></hp:pagePr>",
                   (p.landscape || (p.attr & 1)) ? "NARROWLY" : "WIDELY", p.width, p.height,
                   size_t(p.binding) < 3 ? kGutter[size_t(p.binding)] : kGutter[0], p.margin_header, p.margin_footer,
                   p.margin_gutter, p.margin_left, p.margin_right, p.margin_top, p.margin_bottom);
}

}  // namespace

// The complete default part, put together once. The view points into a static string and stays
// valid after the call. Its pieces stand in the same order as those in write_section_xml, so an
// element added or moved in one belongs in the other as well.
std::string_view default_section_xml() {
    static const std::string text = [] {
        std::string s;
        s += kXmlDeclaration;
        s += sec_start_tag();
        s += kDefaultParaStart;
        // This run stays open past the section properties: the column definition below belongs to
        // the same run, which is closed after it.
        s += R"(<hp:run charPrIDRef="0"><hp:secPr id="" textDirection="HORIZONTAL" spaceColumns="1134" tabStop="8000" outlineShapeIDRef="1" memoShapeIDRef="0" textVerticalWidthHead="0" masterPageCnt="0">)";
        s += kGrid;
        s += R"(<hp:startNum pageStartsOn="BOTH" page="0" pic="0" tbl="0" equation="0"/>)";
        s += R"(<hp:visibility hideFirstHeader="0" hideFirstFooter="0" hideFirstMasterPage="0" border="SHOW_ALL" fill="SHOW_ALL" hideFirstPageNum="0" hideFirstEmptyLine="0" showLineNumber="0"/>)";
        s += kLineNumberShape;
        s += kDefaultPage;
        s += kDefaultFootNote;
        s += kDefaultEndNote;
        for (auto t : kPageBorderTypes) s += default_page_border(t);
        s += "</hp:secPr>";
        s += kDefaultColumns;
        s += "</hp:run>";
        s += kDefaultRun;
        s += "<hp:linesegarray>";
        s += kDefaultLineSeg;
        s += "</hp:linesegarray></hp:p></hs:sec>";
        return s;
    }();
    return text;
}

// The first paragraph's content is written into strings before any output, because the section
// properties have to be placed between its start tag and its text. The remaining paragraphs are
// then appended one by one. `ctx` carries the id counter on from section to section, so the
// sections of a document must share one context and be written in order.
std::expected<std::string, SerializeError> write_section_xml(const model::Section& section,
                                                             const model::HwpDocument& doc, size_t index,
                                                             HwpxWriteContext& ctx) {
    const model::SectionDef& def = section.section_def;
    const model::PageDef& pd = def.page_def;
    // The section's values go into the context before the first paragraph is written, so that
    // whatever reads them there finds this section's and not those of the one before.
    ctx.text_width = section_text_width(pd);
    ctx.outline_numbering_id = def.outline_numbering_id;
    // Borrowed pointers into `section`, usable only while it lives and replaced by the next call.
    ctx.footnote_shape = &def.footnote_shape;
    ctx.endnote_shape = &def.endnote_shape;
    ctx.current_section = index;
    // A tracked change left open by the previous section must not reach into this one.
    ctx.open_track_change.reset();

    // The first paragraph, with its section and column definitions.
    const std::optional<model::HwpParagraph> ensured = ensure_section_controls(section);
    // Points either into the replacement copy or into the section itself. `ensured` therefore has
    // to live to the end of the function. Null means there is no paragraph at all, and the default
    // paragraph is written instead.
    const model::HwpParagraph* first = ensured ? &*ensured : section.paragraphs.empty() ? nullptr
                                                                                         : &section.paragraphs.front();
    uint32_t first_id = 0;
    ParagraphParts first_parts;
    uint32_t next_v = 0;
    if (first) {
        ctx.current_paragraph = 0;
        // Taken before the content is written, so the paragraph's id is lower than any the content
        // draws from the same counter.
        first_id = ctx.next_paragraph_id++;
        // Both flags hold for the first paragraph only and are cleared right after it, before the
        // loop over the others.
        ctx.first_para_run_flag = true;
        ctx.first_para_column_flag = true;
        first_parts = write_paragraph_parts_xml(*first, 0, ctx);
        next_v = first_parts.next_vertical;
    }
    ctx.first_para_run_flag = false;
    ctx.first_para_column_flag = false;

    std::string out;
    // Only an estimate to save reallocations: ten paragraphs and 2000 bytes of first runs reserve
    // 4096 + 2000 + 5120 = 11216 bytes.
    out.reserve(4096 + first_parts.runs.size() + section.paragraphs.size() * 512);
    out += kXmlDeclaration;
    out += sec_start_tag();
    if (first) out += paragraph_start_tag(*first, first_id, first->para_shape_id, first->style_id);
    else out += kDefaultParaStart;

    uint32_t sec_run_char = 0;
    if (first && !first->char_shapes.empty()) {
        sec_run_char = first->char_shapes.front().char_shape_id;
        // An empty set means that no definitions are known, and the id is kept unchecked.
        // Otherwise an undefined id becomes 0: with 0 to 5 defined, 7 is written as 0. The id
        // finally written is the one recorded as used.
        if (!ctx.defined_char_pr_ids.empty()) {
            if (!ctx.defined_char_pr_ids.contains(sec_run_char)) sec_run_char = 0;
            ctx.used_char_pr_ids.insert(sec_run_char);
        }
    }
    // Master pages are numbered through the whole document, so the count starts after those of all
    // earlier sections. With 2, 0 and 1 master pages in three sections, the third starts at 2.
    size_t master_start = 0;
    for (size_t i = 0; i < index && i < doc.sections.size(); ++i)
        master_start += doc.sections[i].section_def.master_pages.size();
    const size_t master_count = def.master_pages.size();

    // Three bits from bit 16 hold the text direction; only the value 1 is vertical, all others are
    // written as horizontal.
    const bool vertical = ((def.attr >> 16) & 7) == 1;
    fmt::format_to(std::back_inserter(out),
                   "<hp:run charPrIDRef=\"{}\"><hp:secPr id=\"\" textDirection=\"{}\" spaceColumns=\"{}\" "
                   "tabStop=\"{}\" outlineShapeIDRef=\"{}\" memoShapeIDRef=\"0\" textVerticalWidthHead=\"0\" "
                   "masterPageCnt=\"{}\">",
                   sec_run_char, vertical ? "VERTICAL" : "HORIZONTAL", int16_t(def.column_gap),
                   def.default_tab_stop == 0 ? 8000 : def.default_tab_stop,
                   def.outline_numbering_id, master_count);
    out += kGrid;
    fmt::format_to(std::back_inserter(out),
                   "<hp:startNum pageStartsOn=\"{}\" page=\"{}\" pic=\"{}\" tbl=\"{}\" equation=\"{}\"/>",
                   def.page_starts_on == 1 ? "ODD" : def.page_starts_on == 2 ? "EVEN" : "BOTH",
                   def.page_start_number, def.picture_start_number, def.table_start_number,
                   def.equation_start_number);
    // The flags are turned into int because fmt would print a bool as true or false where the
    // attributes need 1 or 0.
    fmt::format_to(std::back_inserter(out),
                   "<hp:visibility hideFirstHeader=\"{}\" hideFirstFooter=\"{}\" hideFirstMasterPage=\"{}\" "
                   "border=\"{}\" fill=\"{}\" hideFirstPageNum=\"0\" hideFirstEmptyLine=\"{}\" showLineNumber=\"0\"/>",
                   int(def.hide_header), int(def.hide_footer), int(def.hide_master_page),
                   def.hide_border ? "HIDE_ALL" : "SHOW_ALL", def.hide_fill ? "HIDE_ALL" : "SHOW_ALL",
                   int(def.hide_empty_line));
    out += kLineNumberShape;
    append_page(out, pd);
    append_note_pr(out, "footNotePr", def.footnote_shape, false);
    append_note_pr(out, "endNotePr", def.endnote_shape, true);
    // A section without page borders keeps the defaults, unless fill 1 would
    // draw one around its pages: then it is written as it is, naming no fill.
    if (!page_border_is_zero(def.page_border_fill) || !def.extra_page_border_fills.empty() ||
        border_fill_draws(doc, 1)) {
        // A missing extra border repeats the main one. With a single extra, EVEN takes it and ODD
        // falls back to the main border; extras beyond the second are not written.
        const auto& extra = def.extra_page_border_fills;
        append_page_border(out, "BOTH", def.page_border_fill);
        append_page_border(out, "EVEN", extra.size() >= 1 ? extra[0] : def.page_border_fill);
        append_page_border(out, "ODD", extra.size() >= 2 ? extra[1] : def.page_border_fill);
    } else {
        for (auto t : kPageBorderTypes) out += default_page_border(t);
    }
    std::vector<std::string> master_ids;
    for (size_t k = master_start; k < master_start + master_count; ++k)
        master_ids.push_back(master_page_id(k));
    master_page_refs_text(out, master_ids);
    out += "</hp:secPr>";

    // Only the first column definition of the first paragraph is written here, inside the
    // section-properties run; without one, the single default column is used.
    const model::ColumnDef* first_col = nullptr;
    if (first)
        for (const auto& c : first->controls)
            if (const auto* cd = c.column_def()) {
                first_col = cd;
                break;
            }
    if (first_col) out += write_column_properties_xml(*first_col, uint32_t(ctx.text_width));
    else out += kDefaultColumns;
    // When the first run holds the definitions and text alike, its text stays
    // in the section-properties run, as it was read.
    bool continues = false;
    if (first && !first->char_shapes.empty() && !first_run_is_section_run(*first)) {
        // The match is on the exact text of the start tag. Once it is cut off, the paragraph's
        // first run continues the open section run, and its own end tag closes both. A run with
        // another character shape or a differently spelled tag does not match and stays a run of
        // its own.
        const std::string open = fmt::format("<hp:run charPrIDRef=\"{}\">", sec_run_char);
        if (first_parts.runs.starts_with(open)) {
            first_parts.runs.erase(0, open.size());
            continues = true;
        }
    }
    // Exactly one end tag may close the section run: this one, or the one left in the first
    // paragraph's runs when they continue it.
    if (!continues) out += "</hp:run>";

    if (first) {
        out += first_parts.runs;
        out += "<hp:linesegarray>";
        out += first_parts.line_segs;
    } else {
        out += kDefaultRun;
        out += "<hp:linesegarray>";
        out += kDefaultLineSeg;
    }
    out += "</hp:linesegarray></hp:p>";

    // Index 0 was written above. Each paragraph starts at the vertical position where the one
    // before ended, so the loop cannot be reordered or split.
    for (size_t i = 1; i < section.paragraphs.size(); ++i) {
        const auto& para = section.paragraphs[i];
        ctx.current_paragraph = i;
        const uint32_t id = ctx.next_paragraph_id++;
        ParagraphParts parts = write_paragraph_parts_xml(para, next_v, ctx);
        out += paragraph_start_tag(para, id, para.para_shape_id, para.style_id);
        out += parts.runs;
        out += "<hp:linesegarray>";
        out += parts.line_segs;
        out += "</hp:linesegarray></hp:p>";
        next_v = parts.next_vertical;
    }
    out += "</hs:sec>";
    // Cleared so that later use of the context does not take the finished section and paragraph
    // for the current ones.
    ctx.current_section.reset();
    ctx.current_paragraph.reset();
    return out;
}

}  // namespace drel::serializer::hwpx

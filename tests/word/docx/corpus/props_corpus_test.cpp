// The property readers over the DOCX corpus: every paragraph, run, table,
// row, cell, section and note property element of every XML part reads with
// its values in range; the direct formatting of body paragraphs and runs and
// the page setup of sections agree with python-docx; known files give their
// columns, header references, merges and table looks.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "word/doc/drawing_values.h"

#include "docx/package.h"
#include "docx/read/props/paragraph_props.h"
#include "docx/read/props/run_props.h"
#include "docx/read/props/section_props.h"
#include "docx/read/props/table_props.h"
#include "docx/xml.h"
#include "support/docx_corpus.h"
#include "support/theme_context_fixture.h"

namespace tressel::docx {
namespace {

namespace fs = std::filesystem;

const fs::path kScripts = fs::path(DREL_SOURCE_DIR) / "tests" / "word" / "docx" / "corpus";

using testing::each_element;

// An absent property passes; a present one must lie within the bounds, both included. For the
// range 1 to 1638, no value and 12 pass, while 0.5 fails. NaN fails too, since every comparison
// with it is false.
bool in(const std::optional<float>& v, float lo, float hi) { return !v || (*v >= lo && *v <= hi); }
// An absent language passes, but one that is present must have 1 to 63 characters, so an empty
// attribute may not come through as a value.
bool lang_ok(const std::optional<std::string>& v) { return !v || (!v->empty() && v->size() <= 63); }

// Shared by w:rPr elements and paragraph marks. It checks ranges and unset fields, not the values
// themselves; those are compared with python-docx in a later test.
void check_run(const doc::CharProps& p, const std::string& where) {
    EXPECT_TRUE(in(p.size, 1, 1638) && in(p.size_cs, 1, 1638)) << where;
    EXPECT_TRUE(in(p.kern, 0, 1638) && in(p.position, -1584, 1584) && in(p.spacing, -1584, 1584)) << where;
    EXPECT_TRUE(in(p.scale, 1, 600)) << where;
    EXPECT_TRUE(lang_ok(p.lang) && lang_ok(p.lang_ea) && lang_ok(p.lang_bidi)) << where;
    // Reading a property element must leave these fields unset. A reader that starts to fill one
    // of them has to change this check as well.
    EXPECT_FALSE(p.fmt_change || p.ins || p.del || p.link || p.link_target_frame || p.sym_font) << where;
    // Text effects read are already within their ranges.
    if (p.text_effects) EXPECT_TRUE(doc::sanitize_text_effects(*p.text_effects) == *p.text_effects) << where;
}

void check_paragraph(const ParagraphPropsRead& r, const std::string& where) {
    const doc::ParaProps& p = r.para;
    EXPECT_TRUE(in(p.space_before, 0, 14400) && in(p.space_after, 0, 14400)) << where;
    if (p.line_spacing) {
        // The rule decides the unit of the value: a factor for Multiple, a length otherwise. A
        // value of 0 is therefore accepted as a length but refused as a factor, where the least is
        // 0.06.
        const bool multiple = p.line_spacing->rule == doc::LineSpacing::Rule::Multiple;
        EXPECT_TRUE(p.line_spacing->value >= (multiple ? 0.06f : 0.0f) &&
                    p.line_spacing->value <= (multiple ? 132.0f : 14400.0f))
            << where;
    }
    EXPECT_TRUE(!p.outline_level || *p.outline_level <= 9) << where;
    // Levels count from 0, so 8 is the ninth and last one.
    EXPECT_TRUE(!p.numbering || p.numbering->level <= 8) << where;
    EXPECT_TRUE(!p.tabs || p.tabs->size() <= 64) << where;
    EXPECT_TRUE(!p.drop_cap || (*p.drop_cap >= 1 && *p.drop_cap <= 10)) << where;
    EXPECT_TRUE(in(p.drop_cap_distance, 0, 1584)) << where;
    if (p.frame) {
        EXPECT_TRUE(in(p.frame->w, 0, 1584) && in(p.frame->h, 0, 1584)) << where;
        // A frame's position may be negative, unlike its width and height.
        EXPECT_TRUE(in(p.frame->x, -1584, 1584) && in(p.frame->y, -1584, 1584)) << where;
    }
    EXPECT_FALSE(p.fmt_change || p.num_change || p.drop_cap_font) << where;
    // The properties of the paragraph mark come back with those of the paragraph and obey the same
    // limits as those of a run.
    check_run(r.mark, where);
}

class PropsCorpus : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::is_directory(testing::docx_corpus_dir()))
            GTEST_SKIP() << "no DOCX corpus at " << testing::docx_corpus_dir();
    }
};

void check_table(const doc::TableProps& t, const std::string& where) {
    // Zero is not a legal width here: the reader must report it as absent. The same holds for the
    // percentage below.
    EXPECT_TRUE(!t.width || *t.width > 0) << where;
    EXPECT_TRUE(!t.width_pct || (*t.width_pct > 0 && *t.width_pct <= 1000)) << where;
    // The mask has four bits, and the full value 15 must not appear. A mask of 7, with three bits
    // set, passes.
    EXPECT_TRUE(!t.cell_margins_mask || *t.cell_margins_mask < 15) << where;
    EXPECT_FALSE(t.fmt_change) << where;
}

void check_section(const SectionPropsRead& r, const std::string& where) {
    const doc::SectionProps& s = r.props;
    EXPECT_TRUE(s.page_w >= 36 && s.page_h >= 36) << where;
    // The bound is the longer side of the page for all seven distances, so on a page of 612 by 792
    // a left margin of 700 still passes.
    for (float m : {s.margin_top, s.margin_bottom, s.margin_left, s.margin_right, s.header, s.footer, s.gutter})
        EXPECT_TRUE(m >= 0 && m <= std::max(s.page_w, s.page_h)) << where;
    EXPECT_TRUE(s.columns.count >= 1 && s.columns.count <= 45) << where;
    // The reader hands header and footer references over in refs, by relationship id, and must
    // leave the header and footer sets themselves empty.
    EXPECT_TRUE(s.headers == doc::HeaderSet{} && s.footers == doc::HeaderSet{} && !s.fmt_change) << where;
    // Fails only when both are empty; a reference with just an id or just a type is accepted.
    for (const HeaderFooterRef& ref : r.refs) EXPECT_FALSE(ref.rel_id.empty() && ref.type.empty()) << where;
}

TEST_F(PropsCorpus, EveryPropertyElementReads) {
    size_t files = 0, paragraphs = 0, runs = 0, tables = 0, rows = 0, cells = 0, sections = 0, notes = 0;
    for (const fs::path& file : testing::docx_corpus_files()) {
        auto zip = testing::open_docx(file);
        ASSERT_TRUE(zip) << file;
        ++files;
        // Built once per file, because the theme belongs to the document and is needed by the run,
        // paragraph, table and cell readers below.
        const ThemeContext ctx = testing::context_of(*zip);
        for (size_t i = 0; i < zip->entry_count(); ++i) {
            const std::string name = zip->entry_name(i);
            if (!name.ends_with(".xml")) continue;
            auto text = zip->read_string(i);
            // When the entry cannot be read, root gets a default value only to have the right
            // type; the test of text on the next line skips the entry before it is used. An entry
            // that is not readable XML is skipped as well.
            auto root = text ? read_xml_limited(*text) : std::expected<XmlElement, DocxError>{};
            if (!text || !root) continue;
            const std::string where = file.stem().string() + " " + name;
            // Visits nested elements too, so the w:rPr inside a w:pPr is checked twice: as the
            // paragraph's mark and again as an element of its own.
            each_element(*root, [&](const XmlElement& e) {
                if (e.name == "w:pPr") {
                    ++paragraphs;
                    check_paragraph(read_paragraph_properties(ctx, e), where);
                } else if (e.name == "w:rPr") {
                    ++runs;
                    check_run(read_run_properties(ctx, e), where);
                } else if (e.name == "w:tblPr" || e.name == "w:tblPrEx") {
                    ++tables;
                    check_table(read_table_properties(ctx, e), where);
                } else if (e.name == "w:trPr") {
                    ++rows;
                    const doc::RowProps r = read_row_properties(e);
                    // The table exceptions of a row sit in a separate w:tblPrEx, which is read in
                    // the branch above, so reading w:trPr alone must leave them unset.
                    EXPECT_TRUE(r.grid_before <= 63 && r.grid_after <= 63 && !r.exceptions && !r.fmt_change) << where;
                } else if (e.name == "w:tcPr") {
                    ++cells;
                    const doc::CellProps c = read_cell_properties(ctx, e).props;
                    // A cell without a span must read as 1, not 0.
                    EXPECT_TRUE(c.span >= 1 && c.span <= 63 && !c.fmt_change) << where;
                } else if (e.name == "w:sectPr") {
                    ++sections;
                    check_section(read_section_properties(e), where);
                } else if (e.name == "w:footnotePr" || e.name == "w:endnotePr") {
                    ++notes;
                    const doc::NoteProps n = read_note_properties(e, true);
                    EXPECT_TRUE(!n.num_start || (*n.num_start >= 1 && *n.num_start <= 32767)) << where;
                }
            });
        }
    }
    std::printf("%zu files: %zu w:pPr, %zu w:rPr, %zu w:tblPr and w:tblPrEx, %zu w:trPr, %zu w:tcPr, %zu w:sectPr, "
                "%zu note property elements read\n",
                files, paragraphs, runs, tables, rows, cells, sections, notes);
    // The file count is exact so that a shrunken corpus shows. The counts below only need to be
    // above zero, which proves that each of those readers was run at least once. Rows and cells
    // are printed but not required.
    EXPECT_EQ(files, 35u);
    EXPECT_GT(paragraphs, 0u);
    EXPECT_GT(runs, 0u);
    EXPECT_GT(tables, 0u);
    EXPECT_GT(sections, 0u);
    EXPECT_GT(notes, 0u);
}

// An empty field between two tabs is kept, but an empty field at the end of a line is not: "a,
// tab, tab, b" gives three fields, "a, tab" gives one. The tests rely on exact field counts, so
// the script has to write a mark such as "-" for a missing value.
std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream s(line);
    for (std::string f; std::getline(s, f, '\t');) out.push_back(f);
    return out;
}

// The listing of the python-docx script for the corpus, by file.
std::map<std::string, std::vector<std::vector<std::string>>> python_docx_listing(std::string_view what) {
    int status = 0;
    const std::string cmd = "/usr/bin/python3 '" + (kScripts / "python_docx_props.py").string() + "' " +
                            std::string(what) + " '" + testing::docx_corpus_dir().string() + "'";
    const std::string listing = testing::command_output(cmd, status);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one. The callers still go on with whatever was printed.
    EXPECT_EQ(status, 0) << cmd;
    std::map<std::string, std::vector<std::vector<std::string>>> by_file;
    std::stringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        auto f = split(line);
        // The key is taken from f[0] before push_back moves the row away.
        if (f.size() >= 2) by_file[f[0]].push_back(std::move(f));
    }
    return by_file;
}


// Writes a value the way the script's listing does, with "-" for an absent one. 12 becomes
// "12.0000"; the exact number of decimals does not matter, since same() compares numbers by value.
std::string pt(const std::optional<float>& v) {
    if (!v) return "-";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4f", static_cast<double>(*v));
    return buf;
}

// Equal text matches at once, which covers names and two absent values. "-" against "0" is a
// difference, because an unset property is not the same as a zero one. Numbers match within 0.01:
// "21.2500" and "21.25" agree.
bool same(const std::string& ours, const std::string& theirs) {
    if (ours == theirs) return true;
    if (ours == "-" || theirs == "-" || theirs == "?") return false;
    char* end = nullptr;
    const double a = std::strtod(ours.c_str(), &end);
    // Text left after the number means that this is not a number, as with a font name, and unequal
    // names are then a real difference.
    if (*end) return false;
    const double b = std::strtod(theirs.c_str(), &end);
    if (*end) return false;
    // Lengths in the files come in twentieths of a point, so one unit is 0.05. The tolerance hides
    // rounding but not a value that is off by a single unit.
    return std::fabs(a - b) <= 0.01;
}

// Three states, since an explicit "off" overrides a style while an absent flag leaves it in force;
// folding them together would hide a wrong reading.
std::string flag(const std::optional<bool>& v) { return !v ? "-" : *v ? "1" : "0"; }

// The names must be those the script prints, because same() compares them as text.
std::string align_name(const std::optional<doc::Justification>& j) {
    if (!j) return "-";
    switch (*j) {
    case doc::Justification::Left: return "left";
    case doc::Justification::Center: return "center";
    case doc::Justification::Right: return "right";
    case doc::Justification::Justify: return "justify";
    case doc::Justification::Distribute: return "distribute";
    }
    return "?";
}

// The main document part's `w:body`.
std::optional<XmlElement> body_of(const fs::path& file, std::string& main_part) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto parts = open_package(bytes);
    if (!parts) return std::nullopt;
    // An empty source name asks for the relationships of the package itself, where the main
    // document is named.
    for (const Relationship& r : read_relationships(*parts, "")) {
        // Only the end of the type is compared, because the transitional and strict forms of the
        // format use different prefixes for the same relationship.
        if (!r.rel_type.ends_with("/officeDocument")) continue;
        main_part = r.target;
        auto root = read_part_xml(*parts, r.target);
        // Two failures are told apart by the reader: an error, and a result that holds no element.
        // Either one ends the search.
        if (!root || !*root) return std::nullopt;
        if (const XmlElement* body = xml_find_child(**root, "w:body")) return *body;
    }
    return std::nullopt;
}

// Why our reading of an element differs from python-docx's; empty when unexplained.
std::string reason(std::string_view field, const XmlElement* props, const std::string& theirs) {
    if (theirs == "?") return "python-docx cannot read the value";
    const XmlElement* ind = props ? xml_find_child(*props, "w:ind") : nullptr;
    // For w:start="720" without w:left, our side gives 36 points. Once w:left is present this
    // excuse no longer holds and the difference counts.
    if (field == "left" && ind && !xml_attr(*ind, "w:left") && xml_attr(*ind, "w:start"))
        return "w:start read as the start indent";
    if (field == "right" && ind && !xml_attr(*ind, "w:right") && xml_attr(*ind, "w:end"))
        return "w:end read as the end indent";
    const XmlElement* fonts = props ? xml_find_child(*props, "w:rFonts") : nullptr;
    if (field == "font" && fonts && xml_attr(*fonts, "w:asciiTheme")) return "theme font resolved";
    return "";
}

TEST_F(PropsCorpus, DirectFormattingAgreesWithPythonDocx) {
    const auto by_file = python_docx_listing("paragraphs");
    size_t files = 0, skipped = 0, paragraphs = 0, runs = 0, values = 0, explained = 0, unexplained = 0;
    std::map<std::string, std::pair<size_t, std::string>> reasons;  // reason -> count, first example
    for (const auto& [stem, rows] : by_file) {
        // A file that python-docx cannot open has a row with SKIP and the cause in place of
        // values. It is counted and printed, not treated as a failure.
        if (rows.front()[1] == "SKIP") {
            ++skipped;
            std::printf("%s: python-docx does not open it (%s)\n", stem.c_str(), rows.front()[2].c_str());
            continue;
        }
        ++files;
        const fs::path file = testing::docx_corpus_dir() / (stem + ".docx");
        auto zip = testing::open_docx(file);
        ASSERT_TRUE(zip);
        const ThemeContext ctx = testing::context_of(*zip);
        std::string main_part;
        const auto body = body_of(file, main_part);
        ASSERT_TRUE(body) << stem;
        // The listing names paragraphs by their position among the direct children of the body, so
        // paragraphs inside tables must not be collected here; one extra entry would shift all
        // later indices.
        std::vector<const XmlElement*> ps;
        for (const XmlNode& n : body->children)
            if (const XmlElement* c = n.element(); c && c->name == "w:p") ps.push_back(c);
        auto compare = [&](const std::string& where, std::string_view field, const XmlElement* props,
                           const std::string& ours, const std::string& theirs) {
            ++values;
            if (same(ours, theirs)) return;
            const std::string why = reason(field, props, theirs);
            if (!why.empty()) {
                ++explained;
                // Binds to the stored entry, which starts with a count of 0. The example is
                // therefore filled in by the first difference of its kind and kept from then on.
                auto& [count, example] = reasons[why];
                if (count++ == 0)
                    example = stem + " " + where + " " + std::string(field) + ": ours " + ours + ", python-docx " + theirs;
                return;
            }
            ++unexplained;
            std::printf("%s %s %.*s: ours %s, python-docx %s\n", stem.c_str(), where.c_str(),
                        static_cast<int>(field.size()), field.data(), ours.c_str(), theirs.c_str());
        };
        for (const auto& row : rows) {
            const size_t pi = std::stoul(row[2]);
            // Guards the index from the script, so that a disagreement about the number of
            // paragraphs fails here instead of reading past the end.
            ASSERT_LT(pi, ps.size()) << stem;
            const XmlElement& p = *ps[pi];
            if (row[1] == "P") {
                // File, row kind and paragraph index, then six values: nine fields, with the
                // values in 3 to 8.
                ASSERT_EQ(row.size(), 9u);
                ++paragraphs;
                const XmlElement* ppr = xml_find_child(p, "w:pPr");
                // Without a w:pPr each property stays unset and prints as "-", which must match
                // what python-docx reports for a paragraph without direct formatting.
                const doc::ParaProps pp = ppr ? read_paragraph_properties(ctx, *ppr).para : doc::ParaProps{};
                const std::string where = "paragraph " + row[2];
                compare(where, "space_before", ppr, pt(pp.space_before), row[3]);
                compare(where, "space_after", ppr, pt(pp.space_after), row[4]);
                compare(where, "left", ppr, pt(pp.indent_left), row[5]);
                compare(where, "right", ppr, pt(pp.indent_right), row[6]);
                compare(where, "first_line", ppr, pt(pp.indent_first), row[7]);
                compare(where, "alignment", ppr, align_name(pp.align), row[8]);
            } else if (row[1] == "R") {
                // File, row kind, paragraph index and run index, then four values: eight fields,
                // with the values in 4 to 7.
                ASSERT_EQ(row.size(), 8u);
                ++runs;
                // Runs are counted among the direct children of the paragraph, as in the listing.
                // A run inside a hyperlink element has no index here.
                std::vector<const XmlElement*> rs;
                for (const XmlNode& n : p.children)
                    if (const XmlElement* c = n.element(); c && c->name == "w:r") rs.push_back(c);
                const size_t ri = std::stoul(row[3]);
                ASSERT_LT(ri, rs.size()) << stem << " paragraph " << pi;
                const XmlElement* rpr = xml_find_child(*rs[ri], "w:rPr");
                const doc::CharProps rp = rpr ? read_run_properties(ctx, *rpr) : doc::CharProps{};
                const std::string where = "paragraph " + row[2] + " run " + row[3];
                compare(where, "bold", rpr, flag(rp.bold), row[4]);
                compare(where, "italic", rpr, flag(rp.italic), row[5]);
                compare(where, "size", rpr, pt(rp.size), row[6]);
                // An absent font becomes "-" like the other absent values. A font given through
                // the theme is resolved by our reader, and reason() accounts for the difference
                // that results.
                compare(where, "font", rpr, rp.font.value_or("-"), row[7]);
            }
        }
    }
    std::printf("%zu files compared (%zu not opened by python-docx): %zu paragraphs, %zu runs, %zu values; "
                "%zu differences explained, %zu unexplained\n",
                files, skipped, paragraphs, runs, values, explained, unexplained);
    for (const auto& [why, seen] : reasons)
        std::printf("  %zu differences: %s (first: %s)\n", seen.first, why.c_str(), seen.second.c_str());
    // Guards against an empty listing or one with nothing but skipped files, where no difference
    // could turn up.
    EXPECT_GT(files, 0u);
    EXPECT_EQ(unexplained, 0u);
}

// The section property elements of the main document's body in order: those
// of paragraphs and the body's own.
std::vector<const XmlElement*> body_sections(const XmlElement& body) {
    std::vector<const XmlElement*> out;
    for (const XmlNode& n : body.children) {
        const XmlElement* c = n.element();
        if (!c) continue;
        if (c->name == "w:sectPr") out.push_back(c);
        if (c->name != "w:p") continue;
        if (const XmlElement* ppr = xml_find_child(*c, "w:pPr"))
            if (const XmlElement* sect = xml_find_child(*ppr, "w:sectPr")) out.push_back(sect);
    }
    return out;
}

// Returns values rather than pointers, since the body is dropped at the end of the call. On
// failure the list is empty, and the callers' check of its size stops them before they index it.
std::vector<SectionPropsRead> sections_of(const std::string& stem) {
    std::string main_part;
    const auto body = body_of(testing::docx_corpus_dir() / (stem + ".docx"), main_part);
    EXPECT_TRUE(body) << stem;
    std::vector<SectionPropsRead> out;
    if (body)
        for (const XmlElement* s : body_sections(*body)) out.push_back(read_section_properties(*s));
    return out;
}

TEST_F(PropsCorpus, ColumnsOfEightSections) {
    const auto sections = sections_of("oxmlsdk__columns-8sections");
    ASSERT_EQ(sections.size(), 8u);
    // Column counts in section order. The sections with one column alternate with the others, so a
    // reader that mixed up neighbouring sections would fail.
    const uint32_t counts[] = {3, 1, 2, 1, 2, 1, 2, 1};
    size_t unequal = 0;
    for (size_t i = 0; i < 8; ++i) {
        const doc::Columns& c = sections[i].props.columns;
        EXPECT_EQ(c.count, counts[i]) << i;
        // 425 twentieths of a point are 21.25, which a float holds exactly, so plain equality is
        // enough.
        EXPECT_EQ(c.space, 21.25f) << i;
        // The widths are listed only for columns of unequal size; an empty list means equal
        // columns.
        if (c.widths.empty()) continue;
        ++unequal;
        ASSERT_EQ(c.widths.size(), 2u) << i;
        for (const auto& [w, space] : c.widths) EXPECT_GT(w, 0.0f) << i;
        // Only the gap after the first column is checked. The second column is the last one, with
        // nothing after it to separate.
        EXPECT_EQ(c.widths[0].second, 21.25f) << i;
    }
    EXPECT_EQ(unequal, 2u);
    // 5399 twentieths are 269.95 points, which has no exact float form, hence the tolerance. The
    // same goes for 2487, or 124.35, below.
    EXPECT_NEAR(sections[4].props.columns.widths[0].first, 5399 / 20.0f, 1e-3);
    EXPECT_NEAR(sections[6].props.columns.widths[0].first, 2487 / 20.0f, 1e-3);
}

TEST_F(PropsCorpus, HeaderReferencesOfFiveSections) {
    std::string main_part;
    const auto body = body_of(testing::docx_corpus_dir() / "pandoc__five-sections-headers-footers.docx", main_part);
    ASSERT_TRUE(body);
    const auto sections = body_sections(*body);
    ASSERT_EQ(sections.size(), 5u);
    size_t refs = 0;
    for (const XmlElement* s : sections) {
        // The expected list is built straight from the XML, in element order, so the comparison
        // also fails if the reader drops, repeats or reorders a reference.
        std::vector<HeaderFooterRef> want;
        for (const XmlNode& n : s->children) {
            const XmlElement* c = n.element();
            if (!c || (c->name != "w:headerReference" && c->name != "w:footerReference")) continue;
            // A reference without a type counts as "default", and one without an id keeps an empty
            // id. The last member tells a footer from a header.
            want.push_back({std::string(xml_attr(*c, "w:type").value_or("default")),
                            std::string(xml_attr(*c, "r:id").value_or("")), c->name == "w:footerReference"});
        }
        refs += want.size();
        EXPECT_EQ(read_section_properties(*s).refs, want);
    }
    std::printf("5 sections with %zu header and footer references\n", refs);
    EXPECT_GT(refs, 0u);
}

TEST_F(PropsCorpus, MergesAndTableLooks) {
    std::string main_part;
    auto body = body_of(testing::docx_corpus_dir() / "pandoc__table_header_rowspan.docx", main_part);
    ASSERT_TRUE(body);
    // A context without a theme will do, since only merges, spans and table looks are checked
    // here.
    const ThemeContext ctx;
    size_t restart = 0, cont = 0, span3 = 0, other_spans = 0;
    each_element(*body, [&](const XmlElement& e) {
        if (e.name != "w:tcPr") return;
        const doc::CellProps c = read_cell_properties(ctx, e).props;
        // Each comparison adds 0 or 1. The exact totals below thus catch a merge that is read as
        // the wrong kind as well as one that is missed.
        restart += c.vmerge == doc::VMerge::Restart;
        cont += c.vmerge == doc::VMerge::Continue;
        span3 += c.span == 3;
        other_spans += c.span != 1 && c.span != 3;
    });
    EXPECT_EQ(restart, 5u);
    EXPECT_EQ(cont, 5u);
    EXPECT_EQ(span3, 1u);
    // Together with the single span of 3 this says that every other cell with properties reads as
    // a span of 1.
    EXPECT_EQ(other_spans, 0u);

    body = body_of(testing::docx_corpus_dir() / "pydocx__table-styles.docx", main_part);
    ASSERT_TRUE(body);
    size_t tables = 0;
    each_element(*body, [&](const XmlElement& e) {
        if (e.name != "w:tblPr") return;
        ++tables;
        const doc::TableLook look = read_table_properties(ctx, e).look;
        // Holds for every table of this file: the header row, first column and row bands are on
        // and the other three flags are off, so a reader that swapped two flags of opposite value
        // would fail.
        EXPECT_TRUE(look.header_row && look.first_column && look.banded_rows);
        EXPECT_FALSE(look.banded_columns || look.total_row || look.last_column);
    });
    EXPECT_GT(tables, 0u);
}

// The names have to match the script's output for section starts, as they are compared as text.
std::string start_name(doc::SectionStart s) {
    switch (s) {
    case doc::SectionStart::NextPage: return "nextPage";
    case doc::SectionStart::Continuous: return "continuous";
    case doc::SectionStart::EvenPage: return "evenPage";
    case doc::SectionStart::OddPage: return "oddPage";
    case doc::SectionStart::NextColumn: return "nextColumn";
    }
    return "?";
}

TEST_F(PropsCorpus, PageSetupAgreesWithPythonDocx) {
    const auto by_file = python_docx_listing("sections");
    size_t files = 0, sections = 0, values = 0, unexplained = 0, no_value = 0;
    std::map<std::string, size_t> reasons;
    for (const auto& [stem, rows] : by_file) {
        if (rows.front()[1] == "SKIP") continue;
        ++files;
        std::string main_part;
        const auto body = body_of(testing::docx_corpus_dir() / (stem + ".docx"), main_part);
        ASSERT_TRUE(body) << stem;
        const auto elements = body_sections(*body);
        // Rows and elements are paired by position alone, so the counts must agree first; a
        // section missed on one side would otherwise compare the wrong pairs.
        ASSERT_EQ(elements.size(), rows.size()) << stem;
        for (size_t i = 0; i < rows.size(); ++i) {
            const auto& row = rows[i];
            // Three leading fields and eleven values. The value k is therefore at 3 + k, and the
            // last one, for k = 10, at 13.
            ASSERT_EQ(row.size(), 14u) << stem;
            ++sections;
            const XmlElement& e = *elements[i];
            const doc::SectionProps p = read_section_properties(e).props;
            const XmlElement* size = xml_find_child(e, "w:pgSz");
            // This list, the field names below and the script's columns must keep the same order.
            // Adding a value means extending all three, the loop bound and the field count above.
            const std::string ours[] = {pt(p.page_w),        pt(p.page_h),        p.landscape ? "landscape" : "portrait",
                                        pt(p.margin_top),    pt(p.margin_bottom), pt(p.margin_left),
                                        pt(p.margin_right),  pt(p.header),        pt(p.footer),
                                        pt(p.gutter),        start_name(p.start)};
            static constexpr const char* kFields[] = {"width", "height", "orientation", "top",    "bottom", "left",
                                                      "right", "header", "footer",      "gutter", "start"};
            for (size_t k = 0; k < 11; ++k) {
                const std::string& theirs = row[3 + k];
                // Our section properties hold a value for each field, defaults included, so there
                // is nothing to compare when python-docx gives none. In the paragraph test, by
                // contrast, an absent value on one side is a difference.
                if (theirs == "-") {
                    ++no_value;
                    continue;
                }
                ++values;
                if (same(ours[k], theirs)) continue;
                std::string why;
                // Field 2 is the orientation. A page of 792 by 612 without w:orient reads as
                // landscape here, while python-docx goes by the attribute. With the attribute
                // present, a difference is not excused.
                if (k == 2 && size && !xml_attr(*size, "w:orient")) why = "no w:orient: orientation from the page shape";
                if (!why.empty()) {
                    ++reasons[why];
                    continue;
                }
                ++unexplained;
                std::printf("%s section %zu %s: ours %s, python-docx %s\n", stem.c_str(), i, kFields[k],
                            ours[k].c_str(), theirs.c_str());
            }
        }
    }
    std::printf("%zu files, %zu sections, %zu values compared (%zu not given by python-docx), %zu unexplained\n",
                files, sections, values, no_value, unexplained);
    for (const auto& [why, count] : reasons) std::printf("  %zu differences: %s\n", count, why.c_str());
    EXPECT_GT(sections, 0u);
    EXPECT_EQ(unexplained, 0u);

    // python-docx gives no page values for an empty w:sectPr; ours gives the defaults.
    const auto empty = sections_of("pandoc__omml-equations");
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].props, default_section_properties());
    // Pins the defaults to US Letter, 8.5 by 11 inches at 72 points each. The comparison above
    // would still pass if the reader and the default function changed together.
    EXPECT_EQ(empty[0].props.page_w, 612.0f);
    EXPECT_EQ(empty[0].props.page_h, 792.0f);
}

}  // namespace
}  // namespace tressel::docx

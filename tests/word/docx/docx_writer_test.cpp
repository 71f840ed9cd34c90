/*
 * Builds small documents in the model, has the DOCX writer turn them into package parts and
 * compares the markup with the text expected. Property tests call one property writer on a string;
 * tests of whole documents go through parts_of, which checks that the parts are well formed and
 * hands them on by name, and then search the body or a part. Round trips use write_docx and
 * read_docx. What the writer drops or replaces comes back in a WriteReport, which tests on damaged
 * input check beside the markup. No document is shared between tests, but later steps of a test
 * often go on with the document that earlier steps changed, so their order matters.
 */
#include "docx/write/docx_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "docx/glossary_fingerprint.h"
#include "docx/package.h"
#include "docx/read/reader.h"
#include "docx/write/fragment_check.h"
#include "docx/write/prop_writers.h"
#include "docx/write/story.h"
#include "docx/xml.h"
#include "platform/xml_reader.h"
#include "platform/xml_wellformed.h"
#include "word/doc/paragraph.h"

namespace tressel::docx {
namespace {

using doc::CharProps;
using doc::InlineObject;

// U+FFFC in UTF-8. Run lengths are counted in bytes, so each placeholder takes three of them in a
// run.
constexpr std::string_view kObj = "\xEF\xBF\xBC";

// A paragraph of one run over `text`, whose U+FFFC stand for `objects` in order.
doc::Paragraph para(std::string text, std::vector<InlineObject> objects = {}, CharProps props = {}) {
    // An empty text gets no run, since a run of length 0 would cover nothing. The number of
    // objects is not compared with the number of placeholders, which lets a test build a paragraph
    // where the two disagree.
    doc::Paragraph p = doc::new_paragraph();
    p.text = std::move(text);
    if (!p.text.empty()) p.runs.push_back({p.text.size(), props});
    p.objects = std::move(objects);
    return p;
}

doc::BlockList blocks_of(std::vector<doc::Paragraph> ps) {
    doc::BlockList out;
    for (auto& p : ps) out.push_back(doc::make_block(std::move(p)));
    return out;
}

// Well formed and namespace-correct, as a strict reader sees it.
bool well_formed(std::string_view text) {
    if (!drel::platform::xml_check_well_formed(text)) return false;
    // The reader is run to the end of the text because an error such as an unbound prefix shows
    // only at the event that meets it; stopping earlier would accept a fault further down. At the
    // end every element must be closed, hence the depth of 0.
    drel::platform::XmlNsReader reader(text, drel::platform::XmlNsProfile::Strict);
    for (;;) {
        auto ev = reader.next();
        if (!ev) return false;
        if (ev->kind == drel::platform::XmlEventKind::Eof) return reader.depth() == 0;
    }
}

// A failed write is recorded here and gives an empty map, so a later at() throws instead of
// reading nonsense. The map sorts the parts and holds one entry per name; a test about part order
// or about duplicate names therefore has to look at the vector or the package itself.
std::map<std::string, std::string> parts_of(const doc::WordDocument& d, WriteReport* report = nullptr) {
    WriteReport local;
    auto parts = build_docx_parts(d, DocxPackageKind::Document, report ? *report : local);
    EXPECT_TRUE(parts.has_value());
    std::map<std::string, std::string> out;
    if (parts)
        for (const auto& p : *parts) {
            // Media parts hold image bytes, not XML, so they are exempt from the check.
            if (!p.name.starts_with("word/media/")) EXPECT_TRUE(well_formed(p.bytes)) << p.name;
            out[p.name] = p.bytes;
        }
    return out;
}

// Returns what stands between the body tag, eight characters long, and the first section
// properties after it. When a paragraph carries a section of its own the slice would end there, so
// tests with several sections search the whole document part instead.
std::string body_of(const std::map<std::string, std::string>& parts) {
    const auto& doc = parts.at("word/document.xml");
    const auto a = doc.find("<w:body>");
    const auto b = doc.find("<w:sectPr>", a);
    return doc.substr(a + 8, b - a - 8);
}

// The search moves on by one character, so overlapping matches count too. A needle is matched as
// plain text: ending it in a space or a quote keeps a longer element name or value from being
// counted with it.
size_t count(std::string_view hay, std::string_view needle) {
    size_t n = 0;
    for (size_t at = hay.find(needle); at != std::string_view::npos; at = hay.find(needle, at + 1)) ++n;
    return n;
}

bool report_has(const WriteReport& r, std::string_view kind) {
    return std::any_of(r.entries.begin(), r.entries.end(), [&](const auto& e) { return e.kind == kind; });
}

// ---- Property writers ---------------------------------------------------------------

struct RunCase {
    const char* name;
    // Applied to default properties, so the expected text, compared as a whole, also proves that
    // properties the case leaves alone write nothing.
    std::function<void(CharProps&)> set;
    std::string expected;
};

TEST(DocxWriterProps, RunPropertiesAreWrittenInSchemaOrderWithClampedMeasures) {
    // Sizes and positions are written in half points and round away from zero: 10.25 gives 20.5
    // and so 21, and 3.25 gives 6.5 and so 7. Size stays between 2 and 3276, and a size that is
    // not a number takes the minimum. Spacing is in twentieths of a point: -2000 would be -40000
    // and stops at -31680. Scale is kept within 1 to 600, and a negative kern becomes 0.
    const std::vector<RunCase> cases = {
        {"nothing", [](CharProps&) {}, ""},
        {"bold off", [](CharProps& c) { c.bold = false; }, "<w:b w:val=\"0\"/>"},
        {"bold and complex bold", [](CharProps& c) { c.bold_cs = true; c.bold = true; }, "<w:b/><w:bCs/>"},
        {"tiny size", [](CharProps& c) { c.size = 0.3f; }, "<w:sz w:val=\"2\"/>"},
        {"huge size", [](CharProps& c) { c.size = 2000; }, "<w:sz w:val=\"3276\"/>"},
        {"NaN size", [](CharProps& c) { c.size = std::nanf(""); }, "<w:sz w:val=\"2\"/>"},
        {"half rounds away", [](CharProps& c) { c.size = 10.25f; }, "<w:sz w:val=\"21\"/>"},
        {"spacing clamp", [](CharProps& c) { c.spacing = -2000; }, "<w:spacing w:val=\"-31680\"/>"},
        {"position", [](CharProps& c) { c.position = 3.25f; }, "<w:position w:val=\"7\"/>"},
        {"negative kern", [](CharProps& c) { c.kern = -5; }, "<w:kern w:val=\"0\"/>"},
        {"scale low", [](CharProps& c) { c.scale = 0; }, "<w:w w:val=\"1\"/>"},
        {"scale high", [](CharProps& c) { c.scale = 1000; }, "<w:w w:val=\"600\"/>"},
        {"highlight none", [](CharProps& c) { c.highlight = doc::Highlight::None; }, "<w:highlight w:val=\"none\"/>"},
        {"highlight gray25", [](CharProps& c) { c.highlight = doc::Highlight::Gray25; }, "<w:highlight w:val=\"lightGray\"/>"},
        {"underline colour alone", [](CharProps& c) { c.underline_color = doc::Rgb{1, 2, 255}; }, "<w:u w:color=\"0102FF\"/>"},
        {"wavy double", [](CharProps& c) { c.underline = doc::UnderlineStyle::DoubleWave; }, "<w:u w:val=\"wavyDouble\"/>"},
        {"empty east asian layout", [](CharProps& c) { c.east_asian_layout = doc::EastAsianLayout{}; }, "<w:eastAsianLayout/>"},
        {"font stands in for hAnsi", [](CharProps& c) { c.font = "Arial"; }, "<w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\"/>"},
        {"hint after hAnsi", [](CharProps& c) { c.font_hint = "eastAsia"; c.font = "A"; },
         "<w:rFonts w:ascii=\"A\" w:hAnsi=\"A\" w:hint=\"eastAsia\"/>"},
        {"unknown hint dropped", [](CharProps& c) { c.font_hint = "auto"; }, ""},
        {"colour auto", [](CharProps& c) { c.color = doc::Color{doc::AutoColor{}}; }, "<w:color w:val=\"auto\"/>"},
        {"language triple", [](CharProps& c) { c.lang_bidi = "ar-SA"; c.lang = "en-US"; },
         "<w:lang w:val=\"en-US\" w:bidi=\"ar-SA\"/>"},
        {"stylistic set 12", [](CharProps& c) {
             doc::OpenTypeFeatures o;
             // The optional has to be filled before it is dereferenced. Its array counts from 0
             // while the written ids count from 1, so index 11 comes out as set 12.
             o.stylistic_sets.emplace();
             (*o.stylistic_sets)[11] = true;
             c.open_type = o;
         }, "<w14:stylisticSets><w14:styleSet w14:id=\"12\" w14:val=\"1\"/></w14:stylisticSets>"},
    };
    for (const auto& c : cases) {
        CharProps p;
        // Some cases set their properties in the reverse of the written order, such as the complex
        // bold before the bold. The output order must come from the writer and not from the
        // assignments.
        c.set(p);
        std::string out;
        write_run_properties(out, p);
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

TEST(DocxWriterProps, FontBindingIsKeptOnlyWhileTheFontIsUnchanged) {
    CharProps p;
    p.font = "Calibri";
    doc::FontBinding b;
    // The binding keeps the font attributes as they were read, together with the font they stood
    // for. While that font equals the run's font the attributes go back unchanged, theme reference
    // included.
    b.attributes = {{"w:ascii", "Calibri"}, {"w:asciiTheme", "minorHAnsi"}};
    b.latin = "Calibri";
    p.font_binding = b;
    std::string out;
    write_run_properties(out, p);
    EXPECT_EQ(out, "<w:rFonts w:ascii=\"Calibri\" w:asciiTheme=\"minorHAnsi\"/>");
    // The font no longer matches the binding's latin name, so the theme attribute has to go: it
    // would go on naming the theme's font instead of Arial. No hAnsi copy appears here, unlike for
    // a run that has no binding.
    p.font = "Arial";
    out.clear();
    write_run_properties(out, p);
    EXPECT_EQ(out, "<w:rFonts w:ascii=\"Arial\"/>");
}

struct ParaCase {
    const char* name;
    std::function<void(doc::ParaProps&)> set;
    // Tells the writer that the paragraph is the frame holding the dropped letter. With false the
    // drop cap properties write nothing, as the case that is not a head shows.
    bool drop_head;
    std::string expected;
};

TEST(DocxWriterProps, ParagraphPropertiesCases) {
    // Distances are in twentieths of a point, so a drop cap distance of 2 gives 40, and a distance
    // of 0 leaves the attribute out. Drop cap lines stop at 10, list levels at 8 and outline
    // levels at 9. Multiple line spacing counts 240 to the line: 1.15 gives 276, and 0 is raised
    // to 14. Exact spacing loses its sign, so -12 gives 240, whereas a negative space before
    // becomes 0.
    const std::vector<ParaCase> cases = {
        {"nothing", [](doc::ParaProps&) {}, false, ""},
        {"drop cap head", [](doc::ParaProps& p) { p.drop_cap = 3; p.drop_cap_distance = 2; }, true,
         "<w:framePr w:dropCap=\"drop\" w:lines=\"3\" w:hSpace=\"40\" w:wrap=\"around\" w:vAnchor=\"text\" w:hAnchor=\"text\"/>"},
        {"drop cap capped", [](doc::ParaProps& p) { p.drop_cap = 12; p.drop_cap_distance = 0; }, true,
         "<w:framePr w:dropCap=\"drop\" w:lines=\"10\" w:wrap=\"around\" w:vAnchor=\"text\" w:hAnchor=\"text\"/>"},
        {"drop cap not a head", [](doc::ParaProps& p) { p.drop_cap = 3; }, false, ""},
        {"empty frame", [](doc::ParaProps& p) { p.frame = doc::TextFrame{}; }, false, "<w:framePr/>"},
        {"level capped", [](doc::ParaProps& p) { p.numbering = doc::NumRef{4, 11}; }, false,
         "<w:numPr><w:ilvl w:val=\"8\"/><w:numId w:val=\"4\"/></w:numPr>"},
        {"decimal dot tab", [](doc::ParaProps& p) {
             // Tab positions may be negative, and -1.5 points comes out as -30.
             p.tabs = std::vector<doc::TabStop>{{-1.5f, doc::TabAlign::Decimal, doc::TabLeader::Dot}};
         }, false, "<w:tabs><w:tab w:val=\"decimal\" w:leader=\"dot\" w:pos=\"-30\"/></w:tabs>"},
        {"negative before", [](doc::ParaProps& p) { p.space_before = -6; }, false, "<w:spacing w:before=\"0\"/>"},
        {"multiple 1.15", [](doc::ParaProps& p) { p.line_spacing = doc::LineSpacing{doc::LineSpacing::Rule::Multiple, 1.15f}; },
         false, "<w:spacing w:line=\"276\" w:lineRule=\"auto\"/>"},
        {"exactly negative", [](doc::ParaProps& p) { p.line_spacing = doc::LineSpacing{doc::LineSpacing::Rule::Exactly, -12}; },
         false, "<w:spacing w:line=\"240\" w:lineRule=\"exact\"/>"},
        {"multiple zero", [](doc::ParaProps& p) { p.line_spacing = doc::LineSpacing{doc::LineSpacing::Rule::Multiple, 0}; },
         false, "<w:spacing w:line=\"14\" w:lineRule=\"auto\"/>"},
        {"hanging", [](doc::ParaProps& p) { p.indent_first = -18; p.indent_first_chars = -2; }, false,
         "<w:ind w:hangingChars=\"200\" w:hanging=\"360\"/>"},
        {"justify", [](doc::ParaProps& p) { p.align = doc::Justification::Justify; }, false, "<w:jc w:val=\"both\"/>"},
        {"capital text alignment dropped", [](doc::ParaProps& p) { p.text_alignment = "Top"; }, false, ""},
        {"outline capped", [](doc::ParaProps& p) { p.outline_level = 12; }, false, "<w:outlineLvl w:val=\"9\"/>"},
        {"cnf order", [](doc::ParaProps& p) { p.conditional_style = {{"w:firstRow", "1"}, {"w:val", "100000000000"}, {"x", "1"}}; },
         false, "<w:cnfStyle w:val=\"100000000000\" w:firstRow=\"1\"/>"},
    };
    for (const auto& c : cases) {
        doc::ParaProps p;
        // A negative first-line indent is written as a hanging one without its sign: -18 points
        // gives 360, and -2 characters gives 200 hundredths. For the conditional style the value
        // comes first whatever the order in the model, and a name the writer does not know is left
        // out.
        c.set(p);
        std::string out;
        write_paragraph_properties(out, p, c.drop_head, nullptr);
        EXPECT_EQ(out, c.expected) << c.name;
    }
    std::string out;
    doc::ParaProps tabs;
    // Seventy tab stops go in and 64 are written. The space at the end of the needle keeps the
    // enclosing w:tabs element out of the count.
    tabs.tabs = std::vector<doc::TabStop>(70);
    write_paragraph_properties(out, tabs, false, nullptr);
    EXPECT_EQ(count(out, "<w:tab "), 64u);
}

TEST(DocxWriterProps, SectionBordersTablesAndCells) {
    doc::SectionProps s;
    // The page width of 10 points is raised to 720 twips, and the height of 20000 points would be
    // 400000 but stops at 288000.
    s.page_w = 10;
    s.page_h = 20000;
    // The top margin keeps its sign and becomes -400, while the negative left margin is written as
    // 0. The two must not share one clamp.
    s.margin_top = -20;
    s.margin_left = -5;
    std::string out;
    write_section_properties(out, s);
    EXPECT_EQ(out,
              "<w:type w:val=\"nextPage\"/><w:pgSz w:w=\"720\" w:h=\"288000\"/><w:pgMar w:top=\"-400\" w:right=\"0\" "
              "w:bottom=\"0\" w:left=\"0\" w:header=\"0\" w:footer=\"0\" w:gutter=\"0\"/><w:cols w:space=\"0\" w:num=\"1\"/>");
    s.columns.count = 2;
    // One width for two columns does not describe the layout, so the width is ignored and two
    // equal columns are written.
    s.columns.widths = {{100, 10}};
    out.clear();
    write_section_properties(out, s);
    EXPECT_NE(out.find("<w:cols w:space=\"0\" w:num=\"2\"/>"), std::string::npos);
    // Now there are as many widths as columns, so equal width is switched off and each column is
    // written with its own width and space, in twentieths of a point.
    s.columns.widths = {{100, 10}, {50, 0}};
    s.line_numbers = doc::LineNumbering{0, 1, 0, doc::LineNumberRestart::Page};
    out.clear();
    write_section_properties(out, s);
    EXPECT_NE(out.find("w:equalWidth=\"0\"><w:col w:w=\"2000\" w:space=\"200\"/><w:col w:w=\"1000\" w:space=\"0\"/></w:cols>"),
              std::string::npos);
    EXPECT_NE(out.find("<w:lnNumType w:countBy=\"1\" w:start=\"0\" w:restart=\"newPage\"/>"), std::string::npos);

    struct BorderCase {
        doc::Border b;
        std::string expected;
    };
    // Border widths are in eighths of a point: 0.5 gives 4, and 20 would be 160 but stops at 96.
    // The space stops at 31, and a missing colour is written as auto. The flag after the width
    // leaves the size attribute out altogether. None and Empty are different styles, written as
    // nil and none, so they must not be merged.
    const std::vector<BorderCase> borders = {
        {{doc::BorderStyle::Single, 0.5f, true, std::nullopt, 0}, "<w:top w:val=\"single\" w:space=\"0\" w:color=\"auto\"/>"},
        {{doc::BorderStyle::Single, 0.5f, false, std::nullopt, 0}, "<w:top w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>"},
        {{doc::BorderStyle::None, 20, false, doc::Rgb{255, 0, 0}, 40}, "<w:top w:val=\"nil\" w:sz=\"96\" w:space=\"31\" w:color=\"FF0000\"/>"},
        {{doc::BorderStyle::Empty, 1, false, std::nullopt, 0}, "<w:top w:val=\"none\" w:sz=\"8\" w:space=\"0\" w:color=\"auto\"/>"},
        {{doc::BorderStyle::ThreeDEmboss, 1, false, std::nullopt, 0}, "<w:top w:val=\"threeDEmboss\" w:sz=\"8\" w:space=\"0\" w:color=\"auto\"/>"},
    };
    for (const auto& c : borders) {
        out.clear();
        write_border(out, "w:top", c.b);
        EXPECT_EQ(out, c.expected);
    }

    // With no look options set the value is 0600, the sum of 0200 for no row bands and 0400 for no
    // column bands. The attributes that follow repeat the same bits one by one.
    doc::TableProps t;
    out.clear();
    write_table_properties(out, t);
    EXPECT_EQ(out, "<w:tblW w:w=\"0\" w:type=\"auto\"/><w:tblLook w:val=\"0600\" w:firstRow=\"0\" w:lastRow=\"0\" "
                   "w:firstColumn=\"0\" w:lastColumn=\"0\" w:noHBand=\"1\" w:noVBand=\"1\"/>");
    // Header row 0020, first column 0080 and no column bands 0400 add up to 04A0; banded rows take
    // the 0200 away.
    t.look.header_row = t.look.first_column = t.look.banded_rows = true;
    t.width = 100;
    // For a table the percentage wins over the width in points. Percentages are written in
    // fiftieths, so 2000 would give 100000 and stops at 50000.
    t.width_pct = 2000;
    out.clear();
    write_table_properties(out, t);
    EXPECT_NE(out.find("w:val=\"04A0\""), std::string::npos);
    EXPECT_NE(out.find("<w:tblW w:w=\"50000\" w:type=\"pct\"/>"), std::string::npos);

    doc::CellProps c;
    // A cell ranks its widths the other way round: while the width in points is set, the
    // percentage is not written. Only after the reset further down does 150 percent show, held at
    // 5000, which is 100 percent. The span of 100 is cut to 63.
    c.width = 10;
    c.width_pct = 150;
    c.span = 100;
    out.clear();
    write_cell_properties(out, c);
    EXPECT_EQ(out, "<w:tcW w:w=\"200\" w:type=\"dxa\"/><w:gridSpan w:val=\"63\"/>");
    c.width.reset();
    out.clear();
    write_cell_properties(out, c);
    EXPECT_NE(out.find("<w:tcW w:w=\"5000\" w:type=\"pct\"/>"), std::string::npos);

    doc::RowProps r;
    // A height rule without a height has nothing to apply to, so not even the empty row properties
    // element is written.
    r.height_rule = doc::HeightRule::Exact;
    out.clear();
    write_row_properties_element(out, r, nullptr);
    EXPECT_EQ(out, "");
    // The height loses its sign, -20 giving 400, instead of becoming 0. The justification of both
    // leaves no trace in the expected text.
    r.height = -20;
    r.justification = "both";
    out.clear();
    write_row_properties_element(out, r, nullptr);
    EXPECT_EQ(out, "<w:trPr><w:trHeight w:val=\"400\" w:hRule=\"exact\"/></w:trPr>");

    out.clear();
    // The last argument says which sides are set. With no side set the four margins are ignored,
    // but the element itself is still written.
    write_cell_margins(out, "w:tcMar", {1, 2, 3, 4}, uint8_t{0});
    EXPECT_EQ(out, "<w:tcMar></w:tcMar>");
    out.clear();
    write_table_cell_spacing(out, doc::CellSpacing{doc::CellSpacingNil{}});
    EXPECT_EQ(out, "<w:tblCellSpacing w:w=\"0\" w:type=\"nil\"/>");
}

TEST(DocxWriterProps, CodesPastTheirTableWriteTheFirstNameAndAreNoted) {
    PropIssues issues;
    std::string out;
    // Number 200 lies outside the enumerators, as a damaged model may hold. The writer must not
    // index its name table with it; it falls back to the first name, nil, and notes the value.
    doc::Border b{static_cast<doc::BorderStyle>(200), 1, false, std::nullopt, 0};
    write_border(out, "w:top", b, &issues);
    EXPECT_EQ(out, "<w:top w:val=\"nil\" w:sz=\"8\" w:space=\"0\" w:color=\"auto\"/>");
    doc::TableProps t;
    t.float_ = doc::TableFloat{};
    t.float_->h_rel = static_cast<doc::RelativeFrom>(99);
    t.float_->h_align = static_cast<doc::AnchorAlign>(77);
    doc::CellProps c;
    c.text_direction = static_cast<doc::TextDirection>(9);
    doc::RowProps r;
    r.height = 10;
    r.height_rule = static_cast<doc::HeightRule>(5);
    // The three writers append to the same string and to the same issue list, which still holds
    // the note from the border above.
    out.clear();
    write_table_properties(out, t, &issues);
    write_cell_properties(out, c, &issues);
    write_row_properties(out, r, &issues);
    EXPECT_NE(out.find("w:horzAnchor=\"text\""), std::string::npos);
    EXPECT_NE(out.find("w:tblpXSpec=\"left\""), std::string::npos);
    EXPECT_NE(out.find("<w:textDirection w:val=\"lrTb\"/>"), std::string::npos);
    EXPECT_NE(out.find("w:hRule=\"auto\""), std::string::npos);
    // One note comes from the border, two from the table's float, one from the cell's text
    // direction and one from the row's height rule, which makes five.
    EXPECT_EQ(issues.texts.size(), 5u);
}

// ---- Package ------------------------------------------------------------------------

TEST(DocxWriterPackage, RelationshipsContentTypesAndNames) {
    // Adding the same type and target again gives back the id already assigned. The external flag
    // is part of the comparison, so the third call gets an id of its own.
    RelationshipSet set;
    EXPECT_EQ(set.add("t", "a"), "rId1");
    EXPECT_EQ(set.add("t", "a"), "rId1");
    EXPECT_EQ(set.add("t", "a", true), "rId2");
    // rId2 is taken, so the call is refused and the set stays as it was, at two entries.
    EXPECT_FALSE(set.add_with_id("rId2", "t", "b"));
    EXPECT_EQ(set.entries().size(), 2u);

    // The type follows from what stands after the last dot, in any letter case. A name without a
    // dot, or with nothing after it, falls back to the general binary type.
    const std::vector<std::pair<std::string_view, std::string_view>> types = {
        {"A.JPG", "image/jpeg"}, {"x.y.png", "image/png"}, {"noext", "application/octet-stream"},
        {"dot.", "application/octet-stream"}, {"v.Emf", "image/x-emf"}};
    for (const auto& [name, type] : types) EXPECT_EQ(media_content_type(name), type) << name;

    EXPECT_EQ(rels_part_name_for("word/document.xml"), "word/_rels/document.xml.rels");
    EXPECT_EQ(rels_part_name_for("root.xml"), "_rels/root.xml.rels");

    PartList list;
    // The content types always declare xml themselves. A default of the same extension in the list
    // must not be written beside it, since an extension may be declared only once.
    list.defaults["xml"] = "x";
    list.defaults["png"] = "image/png";
    const auto ct = list.content_types_xml();
    EXPECT_EQ(count(ct, "Extension=\"xml\""), 1u);
    EXPECT_NE(ct.find("<Default Extension=\"png\" ContentType=\"image/png\"/>"), std::string::npos);
}

TEST(DocxWriterPackage, MinimalDocumentStartsWithTheFourFixedParts) {
    doc::WordDocument d = doc::new_word_document();
    // Without styles and without paragraph defaults there is no need for a styles part, which
    // brings the package down to the parts listed below. The test takes the vector straight from
    // build_docx_parts because parts_of would lose the order.
    d.styles = empty_style_sheet();
    d.styles.has_para_default = false;
    WriteReport report;
    auto parts = build_docx_parts(d, DocxPackageKind::Document, report);
    ASSERT_TRUE(parts);
    // The four fixed parts, settings and theme, then the two property parts every package has.
    ASSERT_EQ(parts->size(), 8u);
    EXPECT_EQ((*parts)[0].name, "[Content_Types].xml");
    EXPECT_EQ((*parts)[1].name, "_rels/.rels");
    EXPECT_EQ((*parts)[2].name, "word/document.xml");
    EXPECT_EQ((*parts)[3].name, "word/_rels/document.xml.rels");
    EXPECT_EQ((*parts)[4].name, "word/settings.xml");
    EXPECT_EQ((*parts)[5].name, "word/theme/theme1.xml");
    EXPECT_EQ((*parts)[6].name, "docProps/core.xml");
    EXPECT_EQ((*parts)[7].name, "docProps/app.xml");
    EXPECT_FALSE(report_has(report, "settings part"));
    EXPECT_FALSE(report_has(report, "theme part"));
    for (const auto& p : *parts) EXPECT_TRUE(well_formed(p.bytes)) << p.name;
}

TEST(DocxWriterPackage, KeptPartUnderAWriterNameGivesOneEntryAndIsReported) {
    doc::WordDocument d = doc::new_word_document();
    // Side data is kept under part names, and here one entry claims the name of a part that the
    // writer makes. The writer's own part wins, the package holds the name once, and the kept
    // bytes are reported as left out.
    d.side_data["word/styles.xml"] = std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>{'<', 'x', '/', '>'});
    d.side_data["word/Comments.xml"] = std::make_shared<const std::vector<uint8_t>>();
    auto r = write_docx_with_report(d);
    ASSERT_TRUE(r);
    auto opened = open_package(r->bytes);
    ASSERT_TRUE(opened);
    size_t styles = 0;
    for (const auto& [name, bytes] : *opened) styles += name == "word/styles.xml";
    EXPECT_EQ(styles, 1u);
    const auto& e = r->report.entries;
    EXPECT_TRUE(std::any_of(e.begin(), e.end(), [](const auto& x) {
        return x.kind == "kept part" && x.story == "word/styles.xml" && x.reason.find("itself") != std::string::npos;
    }));
    EXPECT_TRUE(is_writer_part_name("word/header12.xml"));
    // Part names are compared without regard to case, so the third name repeats the first. The
    // result is the later name, as it was spelled.
    EXPECT_EQ(first_case_duplicate({{"word/a.xml", ""}, {"word/b.xml", ""}, {"WORD/A.xml", ""}}), "WORD/A.xml");
    EXPECT_EQ(first_case_duplicate({{"word/a.xml", ""}, {"word/b.xml", ""}}), std::nullopt);
    // A header name counts as the writer's when a number follows the word; a letter in that place
    // makes it somebody else's part.
    EXPECT_FALSE(is_writer_part_name("word/headerx.xml"));
}

TEST(DocxWriterPackage, EqualModelsGiveEqualBytesAndTheCallersDocumentStays) {
    doc::WordDocument d = doc::new_word_document();
    doc::obj::FieldStart fs{"PAGE", false, false};
    d.body = blocks_of({para(std::string("a") + std::string(kObj) + "b", {InlineObject{fs}})});
    // Taken before the first write, so the comparison further down shows a change the writer might
    // make to the caller's document.
    const doc::WordDocument before = d;
    auto a = write_docx(d);
    // Writing from a separate copy makes equal bytes depend on the content alone, not on where the
    // model's objects happen to lie in memory.
    auto b = write_docx(doc::WordDocument(d));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
    EXPECT_TRUE(doc::block_lists_equal(before.body, d.body));
    // The unpaired field start is left out of the written copy only.
    WriteReport report;
    const auto parts = parts_of(d, &report);
    EXPECT_EQ(parts.at("word/document.xml").find("fldChar"), std::string::npos);
    EXPECT_TRUE(report_has(report, "field marker"));
}

// ---- Paragraphs -----------------------------------------------------------------------

TEST(DocxWriterParagraph, BreaksTabsSymbolsAndRunMerging) {
    doc::WordDocument d = doc::new_word_document();
    CharProps sym;
    sym.sym_font = "Wingdings";
    doc::Paragraph two_runs = para("xy");
    // Two neighbouring runs with equal properties, which the writer joins into one. The paragraph
    // called split has the same runs and differs in its recorded boundaries only.
    two_runs.runs = {{1, CharProps{}}, {1, CharProps{}}};
    doc::Paragraph split = two_runs;
    doc::SourceRunBoundaries srb;
    unsigned int n = 0;
    // The record of source runs carries a hash of the text it was made for, so the hash is
    // computed over the very text of the paragraph.
    EVP_Digest(split.text.data(), split.text.size(), srb.text_sha256.data(), &n, EVP_sha256(), nullptr);
    // Byte offset 1 lies between x and y. With this boundary the writer keeps the two runs apart
    // although their properties are equal.
    srb.offsets = {1};
    split.source_run_boundaries = srb;
    // The first paragraph expects a tab element, a line break and a page break between separate
    // text elements, all within one run. In the symbol font each character becomes a symbol of its
    // own with its code in hex, so A gives 0041 and B gives 0042.
    d.body = blocks_of({para("a\tb\nc\fd"), para("AB", {}, sym), two_runs, split});
    const auto body = body_of(parts_of(d));
    EXPECT_NE(body.find("<w:p><w:r><w:t xml:space=\"preserve\">a</w:t><w:tab/><w:t xml:space=\"preserve\">b</w:t><w:br/>"
                        "<w:t xml:space=\"preserve\">c</w:t><w:br w:type=\"page\"/><w:t xml:space=\"preserve\">d</w:t></w:r></w:p>"),
              std::string::npos);
    EXPECT_NE(body.find("<w:sym w:font=\"Wingdings\" w:char=\"0041\"/><w:sym w:font=\"Wingdings\" w:char=\"0042\"/>"),
              std::string::npos);
    EXPECT_NE(body.find("<w:p><w:r><w:t xml:space=\"preserve\">xy</w:t></w:r></w:p>"), std::string::npos);
    EXPECT_NE(body.find("<w:p><w:r><w:t xml:space=\"preserve\">x</w:t></w:r><w:r><w:t xml:space=\"preserve\">y</w:t></w:r></w:p>"),
              std::string::npos);
}

TEST(DocxWriterParagraph, HyperlinksRevisionsAndBidiSegments) {
    doc::WordDocument d = doc::new_word_document();
    // The letters a and b share an address but differ in bold. They must end up as two runs inside
    // one hyperlink element with one external relationship, not as two links.
    doc::Paragraph links = para("abcd");
    CharProps l1, l2, anchor;
    l1.link = l2.link = "https://example.com/";
    l2.bold = true;
    // A link that begins with a number sign points into the document. It is written as an anchor
    // and needs no relationship, so the count of external targets stays at one.
    anchor.link = "#mark";
    links.runs = {{1, l1}, {1, l2}, {2, anchor}};
    CharProps del;
    // Index 0 points into a revision list that is empty here, so the deletion is written with the
    // fallback author and without a date.
    del.del = 0;
    CharProps rtl_lang;
    rtl_lang.lang = "he";
    d.body = blocks_of({links, para("gone", {}, del), para("abc \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D")});
    auto parts = parts_of(d);
    const auto body = body_of(parts);
    EXPECT_EQ(count(body, "<w:hyperlink r:id="), 1u);
    EXPECT_NE(body.find("<w:hyperlink w:anchor=\"mark\" w:history=\"1\">"), std::string::npos);
    EXPECT_EQ(count(parts.at("word/_rels/document.xml.rels"), "TargetMode=\"External\""), 1u);
    EXPECT_NE(body.find("<w:del w:id=\"1\" w:author=\"Unknown\"><w:r><w:delText xml:space=\"preserve\">gone</w:delText></w:r></w:del>"),
              std::string::npos);
    // The mixed paragraph is one run in the model. Its Hebrew part must come out as a run marked
    // right to left, with a language taken from the script, since the run names none.
    EXPECT_NE(body.find("<w:rPr><w:rtl/><w:lang w:bidi=\"he-IL\"/></w:rPr>"), std::string::npos);
}

TEST(DocxWriterParagraph, FieldResultLineEndsAndTheOpaqueFallback) {
    std::string out;
    // A carriage return and line feed together make one break, and either of them alone makes one
    // too, which gives three breaks. The control character at the end has no place in XML and is
    // dropped.
    write_run_text(out, false, "a\tb\r\nc\rd\ne\x01");
    EXPECT_EQ(out, "<w:t xml:space=\"preserve\">a</w:t><w:tab/><w:t xml:space=\"preserve\">b</w:t><w:br/>"
                   "<w:t xml:space=\"preserve\">c</w:t><w:br/><w:t xml:space=\"preserve\">d</w:t><w:br/>"
                   "<w:t xml:space=\"preserve\">e</w:t>");

    doc::WordDocument d = doc::new_word_document();
    doc::obj::Field f{"QUOTE x", "one\r\ntwo"};
    // Kept markup goes into the body untouched, so it is checked first. The second piece is not
    // closed properly and the third uses a prefix nobody binds; either would spoil the whole part,
    // and so their fallback texts are written instead.
    doc::obj::Opaque good{"docx", "<w:r><w:t>kept</w:t></w:r>", "fallback"};
    doc::obj::Opaque broken{"docx", "<w:r><w:t>open</w:r>", "shown"};
    doc::obj::Opaque unbound{"docx", "<zz:r/>", "plain"};
    d.body = blocks_of({para(std::string(kObj) + std::string(kObj) + std::string(kObj) + std::string(kObj),
                             {InlineObject{f}, InlineObject{good}, InlineObject{broken}, InlineObject{unbound}})});
    WriteReport report;
    const auto body = body_of(parts_of(d, &report));
    // This break belongs to the field result, where the pair of line end characters must count
    // once.
    EXPECT_EQ(count(body, "<w:br/>"), 1u);
    EXPECT_NE(body.find("<w:r><w:t>kept</w:t></w:r>"), std::string::npos);
    EXPECT_NE(body.find(">shown</w:t>"), std::string::npos);
    EXPECT_NE(body.find(">plain</w:t>"), std::string::npos);
    // One entry for each of the two rejected pieces; the accepted one is not reported.
    EXPECT_EQ(std::count_if(report.entries.begin(), report.entries.end(), [](const auto& e) { return e.kind == "kept markup"; }), 2);
}

TEST(DocxWriterParagraph, TextCharactersReadBack) {
    // Every character XML can hold comes back as it was, the ones written as
    // elements (tab, breaks, hyphens) included; those XML cannot hold are
    // left out.
    const struct {
        const char* name;
        std::string c, back;
    } cases[] = {
        {"tab", "\t", "\t"},
        {"line break", "\n", "\n"},
        {"page break", "\f", "\f"},
        {"column break", "\x0E", "\x0E"},
        {"non-breaking hyphen", "\u2011", "\u2011"},
        {"soft hyphen", "\u00AD", "\u00AD"},
        {"DEL", "\x7F", "\x7F"},
        {"NEL", "\u0085", "\u0085"},
        {"line separator", "\u2028", "\u2028"},
        {"zero-width no-break space", "\uFEFF", "\uFEFF"},
        {"non-character", "\uFDD0", "\uFDD0"},
        {"astral", "\U0001F600", "\U0001F600"},
        {"less-than and ampersand", "<&>", "<&>"},
        {"leading and trailing spaces", "  ", "  "},
        {"vertical tab", "\x0B", ""},
        {"bell", "\x07", ""},
        {"U+FFFE", "\uFFFE", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc::WordDocument d = doc::new_word_document();
        // The character stands between two letters, so a lost one shows as ab and the neighbours
        // prove that nothing else was disturbed.
        d.body = blocks_of({para("a" + c.c + "b")});
        const auto bytes = write_docx(d);
        ASSERT_TRUE(bytes);
        const auto back = read_docx(*bytes);
        ASSERT_TRUE(back);
        ASSERT_EQ(back->body.size(), 1u);
        EXPECT_EQ(std::get<doc::Paragraph>(back->body[0]->v).text, "a" + c.back + "b");
    }
}

// The column break in the list is followed by a separate literal because a hex escape takes in all
// hex digits after it, and b is one of them.
TEST(DocxWriterParagraph, BreaksAndTabsInRubyAndFieldResultsReadBack) {
    // Ruby texts and field results are read as runs: every tab and break
    // they hold goes back as its element, so the text reads back the same.
    for (const std::string text : {"a\tb", "a\nb", "a\fb", "a\x0E" "b", "a\f\x0E\n\tb", "\fa", "a\x0E"}) {
        SCOPED_TRACE(testing::PrintToString(text));
        doc::WordDocument d = doc::new_word_document();
        doc::obj::Ruby ruby;
        ruby.base = text;
        // The prefix makes the upper text differ from the base, so a reader that swapped the two
        // would be noticed.
        ruby.ruby = "r" + text;
        doc::obj::Field field{"QUOTE x", text};
        d.body = blocks_of({para(std::string(kObj), {InlineObject{ruby}}), para(std::string(kObj), {InlineObject{field}})});
        const auto bytes = write_docx(d);
        ASSERT_TRUE(bytes);
        const auto back = read_docx(*bytes);
        ASSERT_TRUE(back);
        ASSERT_EQ(back->body.size(), 2u);
        const auto& p0 = std::get<doc::Paragraph>(back->body[0]->v);
        ASSERT_EQ(p0.objects.size(), 1u);
        const auto* r = std::get_if<doc::obj::Ruby>(&p0.objects[0].v);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->base, text);
        EXPECT_EQ(r->ruby, "r" + text);
        // The field comes back with its result as the paragraph's text.
        const auto& p1 = std::get<doc::Paragraph>(back->body[1]->v);
        EXPECT_NE(doc::paragraph_visible_text(p1).find(text), std::string::npos) << doc::paragraph_visible_text(p1);
    }
}

TEST(DocxWriterParagraph, KeptFragmentChecks) {
    struct Case {
        std::string_view xml;
        FragmentKind kind;
        std::string_view expected;
        bool ok;
    };
    const std::vector<Case> cases = {
        {"<w:rPr><w:b/></w:rPr>", FragmentKind::Named, "w:rPr", true},
        {"<w:rPr/><w:rPr/>", FragmentKind::Named, "w:rPr", false},
        {"<?xml version=\"1.0\"?><w:rPr/>", FragmentKind::Named, "w:rPr", false},
        {"<w:b/>", FragmentKind::Named, "w:rPr", false},
        {"<q:rPr/>", FragmentKind::Named, "w:rPr", false},
        {"<q:x xmlns:q=\"urn:q\"/>", FragmentKind::RunLevel, "", false},
        {"<w:r xmlns:q=\"urn:q\"><q:x/></w:r>", FragmentKind::RunLevel, "", true},
        {"<w:p/>", FragmentKind::RunLevel, "", false},
        {"<w:hyperlink r:id=\"rId4\"/>", FragmentKind::RunLevel, "", false},
        {"text<w:r/>", FragmentKind::RunLevel, "", false},
    };
    // The check returns an error or nothing, hence the negation. Named wants exactly one element
    // of the given name, without an XML declaration. Run level wants elements of the main
    // namespace that may stand in a paragraph: a foreign element passes inside a run but not at
    // the top, and a paragraph, bare text or an element naming a relationship id is refused.
    for (const auto& c : cases) EXPECT_EQ(!check_kept_fragment(c.xml, c.kind, c.expected), c.ok) << c.xml;
}

TEST(DocxWriterParagraph, ContentControlsBrokenKeptMarkupIsDroppedTheControlStays) {
    doc::WordDocument d = doc::new_word_document();
    doc::ContentControl c;
    c.tag = "t";
    // The run properties are never closed. Writing them would break the document part, so they are
    // left out while the control and its other settings stay.
    c.rpr_xml = "<w:rPr><w:b/>";
    // The pieces are checked one by one. The data binding goes before the checkbox and the colour
    // after it, because the order of the control's properties is fixed; the third piece is broken
    // and dropped.
    c.extra = {"<w:dataBinding w:xpath=\"/a\"/>", "<w15:color w:val=\"FF0000\"/>", "<w:r><w:r>"};
    c.end_pr_xml = "<w:sdtEndPr/>";
    c.id = -5;
    c.kind = doc::cc::CheckBox{};
    doc::obj::ControlStart start{c};
    d.body = blocks_of({para(std::string("a") + std::string(kObj) + "bc" + std::string(kObj),
                             {InlineObject{start}, InlineObject{doc::obj::ControlEnd{}}})});
    WriteReport report;
    const auto body = body_of(parts_of(d, &report));
    EXPECT_NE(body.find("<w:p><w:r><w:t xml:space=\"preserve\">a</w:t></w:r><w:sdt><w:sdtPr><w:tag w:val=\"t\"/>"
                        "<w:id w:val=\"-5\"/><w:dataBinding w:xpath=\"/a\"/><w14:checkbox>"),
              std::string::npos);
    EXPECT_NE(body.find("</w14:checkbox><w15:color w:val=\"FF0000\"/></w:sdtPr><w:sdtEndPr/><w:sdtContent>"), std::string::npos);
    EXPECT_NE(body.find("</w:sdtContent></w:sdt></w:p>"), std::string::npos);
    // The broken run properties and the broken third extra piece are reported, one entry each.
    EXPECT_EQ(std::count_if(report.entries.begin(), report.entries.end(),
                            [](const auto& e) { return e.kind.starts_with("content control"); }),
              2);

    // A whole-paragraph control with the block flag wraps the paragraph.
    c = {};
    // The flag takes effect because the control opens before the first character and closes after
    // the last. It then becomes a block around the paragraph, instead of a wrapper around runs
    // within it.
    c.block = true;
    d.body = blocks_of({para(std::string(kObj) + "abc" + std::string(kObj),
                             {InlineObject{doc::obj::ControlStart{c}}, InlineObject{doc::obj::ControlEnd{}}})});
    const auto wrapped = body_of(parts_of(d));
    EXPECT_TRUE(wrapped.starts_with("<w:sdt><w:sdtPr></w:sdtPr><w:sdtContent><w:p>")) << wrapped;
    EXPECT_NE(wrapped.find("</w:p></w:sdtContent></w:sdt>"), std::string::npos);
}

// ---- Notes, comments, sections -------------------------------------------------------

std::vector<std::string> attr_values(std::string_view text, std::string_view prefix) {
    std::vector<std::string> out;
    for (size_t at = text.find(prefix); at != std::string_view::npos; at = text.find(prefix, at + 1)) {
        const size_t start = at + prefix.size();
        out.emplace_back(text.substr(start, text.find('"', start) - start));
    }
    return out;
}

TEST(DocxWriterNotes, NotesReferredFromEndnotesAndCommentsAllExist) {
    doc::WordDocument d = doc::new_word_document();
    const doc::obj::NoteRef fn1{doc::NoteKind::Footnote, 0, ""};
    const auto f1 = doc::add_story_part(d, doc::StoryKind::Footnote, blocks_of({para("first footnote")}));
    // This footnote is named by the endnote alone and the next one by the comment alone. The
    // writer has to follow references into these stories too; looking only at the body would leave
    // both notes out of the part.
    const auto f2 = doc::add_story_part(d, doc::StoryKind::Footnote, blocks_of({para("from the endnote")}));
    const auto f3 = doc::add_story_part(d, doc::StoryKind::Footnote, blocks_of({para("from the comment")}));
    const auto e1 = doc::add_story_part(
        d, doc::StoryKind::Endnote,
        blocks_of({para("see" + std::string(kObj), {InlineObject{doc::obj::NoteRef{doc::NoteKind::Footnote, f2, ""}}})}));
    const auto c1 = doc::add_story_part(
        d, doc::StoryKind::Comment,
        blocks_of({para("note" + std::string(kObj), {InlineObject{doc::obj::NoteRef{doc::NoteKind::Footnote, f3, ""}}})}));
    (void)fn1;
    // Comment 7, whose text is the story c1.
    constexpr uint32_t kComment = 7;
    d.comments[kComment].story = c1;
    d.body = blocks_of({para(std::string(kObj) + "x" + std::string(kObj) + "y" + std::string(kObj) + std::string(kObj),
                             {InlineObject{doc::obj::NoteRef{doc::NoteKind::Footnote, f1, ""}},
                              InlineObject{doc::obj::NoteRef{doc::NoteKind::Endnote, e1, ""}},
                              InlineObject{doc::obj::CommentStart{kComment}}, InlineObject{doc::obj::CommentEnd{kComment}}})});
    auto parts = parts_of(d);
    // References can stand in any part, so the texts are joined before ids are collected. Every id
    // found must then have its note in the matching part.
    std::string all;
    for (const auto& [name, text] : parts) all += text;
    const auto& footnotes = parts.at("word/footnotes.xml");
    const auto& endnotes = parts.at("word/endnotes.xml");
    for (const auto& id : attr_values(all, "<w:footnoteReference w:id=\""))
        EXPECT_NE(footnotes.find("<w:footnote w:id=\"" + id + "\">"), std::string::npos) << id;
    for (const auto& id : attr_values(all, "<w:endnoteReference w:id=\""))
        EXPECT_NE(endnotes.find("<w:endnote w:id=\"" + id + "\">"), std::string::npos) << id;
    // One footnote reference each from the body, the endnote and the comment. Without this count
    // the loops above would pass even if no reference had been written.
    EXPECT_EQ(attr_values(all, "<w:footnoteReference w:id=\"").size(), 3u);
    EXPECT_NE(footnotes.find("<w:footnote w:type=\"separator\" w:id=\"-1\">"), std::string::npos);
    // The note's text has no mark of its own, so the writer puts a raised one in front. Numbers
    // start at 1 because -1 and 0 belong to the separators.
    EXPECT_NE(footnotes.find("<w:footnote w:id=\"1\"><w:p><w:r><w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr><w:footnoteRef/>"),
              std::string::npos);
    // Comment paragraphs get running ids from 10000001 in hex. The further comment parts name a
    // comment by this id, so it has to be the same in all of them.
    EXPECT_NE(parts.at("word/comments.xml").find("<w:p w14:paraId=\"10000001\" w14:textId=\"77777777\">"), std::string::npos);
    // The visible reference mark must follow directly after the end of the commented range, in a
    // run of its own.
    EXPECT_NE(body_of(parts).find("<w:commentRangeEnd w:id=\"" + std::to_string(kComment) +
                                  "\"/><w:r><w:rPr><w:rStyle w:val=\"CommentReference\"/></w:rPr>"),
              std::string::npos);
    for (const auto& name : {"word/commentsExtended.xml", "word/commentsIds.xml", "word/commentsExtensible.xml"})
        EXPECT_TRUE(parts.contains(name)) << name;
    for (const auto& [name, text] : parts) EXPECT_TRUE(well_formed(text)) << name;
}

TEST(DocxWriterNotes, HeadersFootersAndMissingStories) {
    doc::WordDocument d = doc::new_word_document();
    const auto h = doc::add_story_part(d, doc::StoryKind::Header, blocks_of({para("head")}));
    const auto f = doc::add_story_part(d, doc::StoryKind::Footer, blocks_of({para("foot")}));
    // This paragraph carries the properties of the first section, while the final section's
    // properties belong to the document. Both use the same header story, which must give one part
    // and one relationship but two references.
    doc::Paragraph first = para("one");
    doc::SectionProps s = d.final_section;
    s.headers.default_ = h;
    // No story has this number. The reference is left out and reported, since a reference without
    // a part would leave the package inconsistent.
    s.footers.first = 9999;  // no such story
    first.section = s;
    d.body = blocks_of({first, para("two")});
    d.final_section.headers.default_ = h;
    d.final_section.footers.default_ = f;
    WriteReport report;
    auto parts = parts_of(d, &report);
    EXPECT_TRUE(parts.contains("word/header1.xml"));
    EXPECT_TRUE(parts.contains("word/footer1.xml"));
    EXPECT_FALSE(parts.contains("word/header2.xml"));
    EXPECT_EQ(count(parts.at("word/_rels/document.xml.rels"), "header1.xml"), 1u);
    EXPECT_EQ(count(parts.at("word/document.xml"), "<w:headerReference w:type=\"default\""), 2u);
    EXPECT_TRUE(report_has(report, "footer reference"));
    EXPECT_FALSE(report_has(report, "story"));
    // A footnote story that nothing refers to. No footnotes part is made for it, and the report
    // names the story by kind and number so that the lost text can be found.
    const auto orphan = doc::add_story_part(d, doc::StoryKind::Footnote, blocks_of({para("never referred to")}));
    report = {};
    parts = parts_of(d, &report);
    EXPECT_FALSE(parts.contains("word/footnotes.xml"));
    EXPECT_TRUE(std::any_of(report.entries.begin(), report.entries.end(), [&](const auto& e) {
        return e.kind == "story" && e.story == "footnote " + std::to_string(orphan);
    }));
}

TEST(DocxWriterTables, GridNestingAndTheClosingParagraph) {
    doc::WordDocument d = doc::new_word_document();
    doc::Table t;
    doc::Row r;
    doc::Cell c = doc::new_empty_cell();
    // Neither the span of 0, the negative grid width nor the oversized skip before the row may
    // reach the file as it is.
    c.props.span = 0;
    r.cells = {c, c};
    // A skip of 1000 columns plus the cells would ask for a far wider grid than is allowed, so the
    // grid stops at 63 columns.
    r.props.grid_before = 1000;
    t.rows = {r, doc::Row{}};
    // Widths are in points: -5 becomes 0 and 100 becomes 2000. Columns for which the grid has no
    // width get 1440, as the third one shows. The row without cells added above is left out,
    // because a row must hold at least one cell.
    t.grid = {-5, 100};
    d.body = {doc::make_block(t)};
    const auto body = body_of(parts_of(d));
    EXPECT_EQ(count(body, "<w:gridCol "), 63u);
    EXPECT_NE(body.find("<w:gridCol w:w=\"0\"/><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"1440\"/>"), std::string::npos);
    EXPECT_EQ(count(body, "<w:tr>"), 1u);
    // A table may not be the last block of the body, so an empty paragraph is written after it.
    EXPECT_TRUE(body.ends_with("</w:tbl><w:p/>"));

    // Tables nested past the depth bound end in one empty paragraph.
    doc::BlockList inner = blocks_of({para("deep")});
    // Each turn puts the blocks so far into the only cell of a new table, which gives thirty
    // levels around the word deep. The depth limit lies below that, so the word is not written and
    // the loss is reported.
    for (int i = 0; i < 30; ++i) {
        doc::Table n;
        doc::Row nr;
        doc::Cell nc;
        nc.blocks = inner;
        nr.cells = {nc};
        n.rows = {nr};
        inner = {doc::make_block(n)};
    }
    d.body = inner;
    WriteReport report;
    const auto deep = body_of(parts_of(d, &report));
    EXPECT_EQ(deep.find("deep"), std::string::npos);
    EXPECT_TRUE(report_has(report, "nested content"));
    // The body is a fragment without a root, so it is wrapped in one that binds the w prefix
    // before the check. This shows that tables cut off at the depth limit are still closed in the
    // right order.
    EXPECT_TRUE(well_formed("<r xmlns:w=\"" + std::string(kWordMainNs) + "\">" + deep + "</r>"));
}

TEST(DocxWriterTables, DropCapSplitsOffTheFirstLetter) {
    doc::WordDocument d = doc::new_word_document();
    // One paragraph becomes two: the letter X alone in a frame, set in the drop cap's font, and
    // then abc as an ordinary paragraph without paragraph properties.
    doc::Paragraph p = para("Xabc");
    p.props.drop_cap = 1;
    p.props.drop_cap_font = "Serif";
    doc::Paragraph one = para("X");
    one.props.drop_cap = 1;
    d.body = blocks_of({p, one});
    const auto body = body_of(parts_of(d));
    EXPECT_NE(body.find("<w:framePr w:dropCap=\"drop\" w:lines=\"1\""), std::string::npos);
    EXPECT_NE(body.find("<w:rFonts w:ascii=\"Serif\" w:hAnsi=\"Serif\"/></w:rPr><w:t xml:space=\"preserve\">X</w:t>"),
              std::string::npos);
    EXPECT_NE(body.find("<w:p><w:r><w:t xml:space=\"preserve\">abc</w:t></w:r></w:p>"), std::string::npos);
    // A paragraph that is its letter alone is the drop cap's frame already
    // (as DOCX stores drop caps): written whole, it keeps its drop cap.
    EXPECT_EQ(count(body, "w:dropCap"), 2u);
    EXPECT_NE(body.find("<w:p><w:pPr><w:framePr w:dropCap=\"drop\" w:lines=\"1\" w:wrap=\"around\" w:vAnchor=\"text\" "
                        "w:hAnchor=\"text\"/></w:pPr><w:r><w:t xml:space=\"preserve\">X</w:t></w:r></w:p>"),
              std::string::npos);
    // A letter followed by a tab is written whole, without drop cap.
    doc::Paragraph tab = para("\tX");
    tab.props.drop_cap = 2;
    d.body = blocks_of({tab});
    EXPECT_EQ(count(body_of(parts_of(d)), "w:dropCap"), 0u);
}

TEST(DocxWriterStyles, StylesAndNumberingParts) {
    doc::WordDocument d = doc::new_word_document();
    // The kept markup must be a single element of the expected name. The element after it makes
    // the whole text unacceptable, so the latent styles are dropped together with it and the loss
    // is reported.
    d.styles.latent_styles_xml = "<w:latentStyles><w:lsdException w:name=\"x\"/></w:latentStyles><extra/>";
    WordStyle s;
    s.id = "H1";
    // The built-in heading names are stored in lower case in the file, so Heading 1 comes out as
    // heading 1.
    s.name = "Heading 1";
    s.kind = StyleKind::ParagraphStyle;
    d.styles.upsert(s);
    // A default level gives the number followed by a dot, with 36 points of indent written as 720
    // and 18 points of hanging written as 360.
    ASSERT_TRUE(doc::add_list_definition(d.numbering, std::string("list"), {doc::default_list_level()}));
    WriteReport report;
    auto parts = parts_of(d, &report);
    const auto& styles = parts.at("word/styles.xml");
    EXPECT_NE(styles.find("<w:name w:val=\"heading 1\"/>"), std::string::npos);
    EXPECT_EQ(styles.find("latentStyles"), std::string::npos);
    EXPECT_TRUE(report_has(report, "latent styles"));
    const auto& numbering = parts.at("word/numbering.xml");
    EXPECT_NE(numbering.find("<w:lvlText w:val=\"%1.\"/>"), std::string::npos);
    EXPECT_NE(numbering.find("<w:ind w:left=\"720\" w:hanging=\"360\"/>"), std::string::npos);
    for (const auto& [name, text] : parts) EXPECT_TRUE(well_formed(text)) << name;
}

TEST(DocxWriterStory, DrawingsAreReportedWithTheirStory) {
    doc::WordDocument d = doc::new_word_document();
    // The image has no media behind it, so it cannot be written. It stands in a header to show
    // that the report names the story in which the loss happened, not just the document.
    const auto h = doc::add_story_part(d, doc::StoryKind::Header,
                                       blocks_of({para(std::string(kObj), {InlineObject{doc::obj::Image{}}})}));
    d.final_section.headers.default_ = h;
    WriteReport report;
    parts_of(d, &report);
    const auto& e = report.entries;
    EXPECT_TRUE(std::any_of(e.begin(), e.end(), [&](const auto& x) {
        return x.kind == "picture" && x.story == "header " + std::to_string(h);
    }));
    EXPECT_FALSE(report.warnings().empty());
    EXPECT_TRUE(report.warnings().front().starts_with("docx: "));
}

}  // namespace
}  // namespace tressel::docx

namespace tressel::docx {
namespace {

TEST(DocxWriterProps, TextEffectsCases) {
    struct Case {
        const char* name;
        std::function<void(doc::TextEffects&)> set;
        std::string expected;
    };
    // Lengths are in EMU, 12700 to the point, so a glow of 5 gives 63500. Percentages are in
    // thousandths, 40 giving 40000, and the reflection's start alpha is what remains to 100, so 30
    // gives 70000. Angles are in 60000ths of a degree after being brought into a full turn: -90
    // becomes 270 and so 16200000. A glow of size 0 writes nothing.
    const std::vector<Case> cases = {
        {"nothing", [](doc::TextEffects&) {}, ""},
        {"glow", [](doc::TextEffects& e) { e.glow = doc::Glow{{1, 2, 3}, 5, 40}; },
         "<w14:glow w14:rad=\"63500\"><w14:srgbClr w14:val=\"010203\"><w14:alpha w14:val=\"40000\"/></w14:srgbClr></w14:glow>"},
        {"glow of size 0", [](doc::TextEffects& e) { e.glow = doc::Glow{{1, 2, 3}, 0, 0}; }, ""},
        {"shadow angle", [](doc::TextEffects& e) { e.shadow = doc::Shadow{{0, 0, 0}, 0, 0, 0, -90}; },
         "<w14:shadow w14:blurRad=\"0\" w14:dist=\"0\" w14:dir=\"16200000\" w14:sx=\"100000\" w14:sy=\"100000\" "
         "w14:kx=\"0\" w14:ky=\"0\" w14:algn=\"ctr\"><w14:srgbClr w14:val=\"000000\"/></w14:shadow>"},
        {"reflection", [](doc::TextEffects& e) { e.reflection = doc::Reflection{30, 50, 0, 0}; },
         "<w14:reflection w14:blurRad=\"0\" w14:stA=\"70000\" w14:stPos=\"0\" w14:endA=\"0\" w14:endPos=\"50000\" "
         "w14:dist=\"0\" w14:dir=\"5400000\" w14:fadeDir=\"5400000\" w14:sx=\"100000\" w14:sy=\"-100000\" w14:kx=\"0\" "
         "w14:ky=\"0\" w14:algn=\"bl\"/>"},
        {"outline without colour", [](doc::TextEffects& e) { e.outline = doc::TextOutline{std::nullopt, 1, 0}; },
         "<w14:textOutline w14:w=\"12700\" w14:cap=\"flat\" w14:cmpd=\"sng\" w14:algn=\"ctr\"><w14:noFill/>"
         "<w14:prstDash w14:val=\"solid\"/><w14:round/></w14:textOutline>"},
        {"no fill", [](doc::TextEffects& e) { e.fill = doc::TextFill{doc::TextFillNone{}}; },
         "<w14:textFill><w14:noFill/></w14:textFill>"},
    };
    for (const auto& c : cases) {
        doc::TextEffects e;
        c.set(e);
        CharProps p;
        p.text_effects = e;
        std::string out;
        write_run_properties(out, p);
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

}  // namespace
}  // namespace tressel::docx

namespace tressel::docx {
namespace {

TEST(DocxWriterTables, TableOfContentsFieldWrapsItsEntries) {
    // Leading spaces are skipped and letter case does not matter, but the word has to end after
    // its third letter, so TOCX is refused. The last case shows that an ideographic space and a
    // no-break space count as spaces as well.
    EXPECT_TRUE(is_toc_field("  toc \\o \"1-3\""));
    EXPECT_FALSE(is_toc_field("TOCX"));
    EXPECT_FALSE(is_toc_field(" "));
    EXPECT_TRUE(is_toc_field("\xE3\x80\x80Toc\xC2\xA0\\h"));
    doc::WordDocument d = doc::new_word_document();
    auto entry = [](std::string t) {
        doc::Paragraph p = para(std::move(t));
        p.props.style = "TOC1";
        return p;
    };
    // The result is empty, so the paragraphs that follow in a contents style are taken as the
    // field's result. That is what the style set by the entry helper is for.
    const doc::obj::Field toc{"TOC \\o", ""};
    d.body = blocks_of({para("Contents" + std::string(kObj), {InlineObject{toc}}), entry("one"), entry("two"), para("after")});
    const auto body = body_of(parts_of(d));
    const auto open = body.find("<w:sdt><w:sdtPr><w:docPartObj><w:docPartGallery w:val=\"Table of Contents\"/>");
    const auto begin = body.find("w:fldCharType=\"begin\"");
    const auto one = body.find(">one<");
    const auto end = body.find("w:fldCharType=\"end\"");
    const auto two = body.find(">two<");
    const auto close = body.find("</w:sdtContent></w:sdt>");
    const auto after = body.find(">after<");
    ASSERT_NE(open, std::string::npos);
    // The field must begin inside the control and ahead of the first entry, end after the last
    // entry, and close before the control does. The paragraph in ordinary style stays outside of
    // all this.
    EXPECT_LT(open, begin);
    EXPECT_LT(begin, one);
    EXPECT_LT(two, end);
    EXPECT_LT(end, close);
    EXPECT_LT(close, after);
    // A field has to begin once, although its result runs over several paragraphs.
    EXPECT_EQ(count(body, "w:fldCharType=\"begin\""), 1u);

    // A TOC field with a result is written where it stands, without a control.
    d.body = blocks_of({para(std::string(kObj), {InlineObject{doc::obj::Field{"TOC", "x"}}}), entry("one")});
    EXPECT_EQ(body_of(parts_of(d)).find("Table of Contents"), std::string::npos);
}

}  // namespace
}  // namespace tressel::docx

namespace tressel::docx {
namespace {

TEST(DocxWriterParagraph, MarkRevisionsAndPersonalInformation) {
    doc::WordDocument d = doc::new_word_document();
    d.settings.remove_personal_information = true;
    doc::Paragraph p = para("x");
    // The index belongs to the paragraph mark, not to the text, so the insertion is written into
    // the run properties inside the paragraph properties. The revision list is empty, and because
    // personal information is removed the author is Author, not Unknown.
    p.mark.ins = 3;
    CharProps both;
    // Text inserted and then deleted gets both wrappers, the insertion outside and the deletion
    // inside. Ids run on through the body: 1 for the mark above, then 2 and 3.
    both.ins = 1;
    both.del = 2;
    d.body = blocks_of({p, para("y", {}, both)});
    const auto body = body_of(parts_of(d));
    EXPECT_NE(body.find("<w:pPr><w:rPr><w:ins w:id=\"1\" w:author=\"Author\"/></w:rPr></w:pPr>"), std::string::npos);
    EXPECT_NE(body.find("<w:ins w:id=\"2\" w:author=\"Author\"><w:del w:id=\"3\" w:author=\"Author\"><w:r><w:delText "
                        "xml:space=\"preserve\">y</w:delText></w:r></w:del></w:ins>"),
              std::string::npos);
}

}  // namespace
}  // namespace tressel::docx

namespace tressel::docx {
namespace {

TEST(DocxWriterStyles, NumberingLevelsAndOverrides) {
    doc::WordDocument d = doc::new_word_document();
    doc::AbstractNum a;
    a.id = 7;
    a.nsid = "ABCD";
    // A list has nine levels at most, so the twelve set here are cut to nine when written.
    a.levels.assign(12, doc::default_list_level());
    // A negative hanging indent is the opposite of hanging, so -18 points becomes a first-line
    // indent of 360.
    a.levels[0].hanging = -18;
    // Not restarting at all is written as level 0. The next line names a level to restart after,
    // which is written as it is.
    a.levels[0].restart = false;
    a.levels[1].restart_level = 2;
    a.levels[2].tab_pos = 30;
    // Copied with its nsid, which has to be unique among the definitions. The second definition is
    // therefore written without one, and the count below is 1.
    doc::AbstractNum b = a;
    b.id = 8;
    b.levels.resize(1);
    d.numbering.abstract_nums = {a, b};
    doc::NumInstance n;
    n.id = 1;
    n.abstract_id = 7;
    // The pair is level 12 with start value 4. The level is brought down to 8, the last one there
    // is, and the start value is kept.
    n.start_overrides = {{12, 4}};
    doc::NumInstance plain;
    plain.id = 2;
    plain.abstract_id = 8;
    d.numbering.nums = {n, plain};
    const auto numbering = parts_of(d).at("word/numbering.xml");
    EXPECT_EQ(count(numbering, "<w:nsid "), 1u);
    EXPECT_NE(numbering.find("<w:multiLevelType w:val=\"multilevel\"/>"), std::string::npos);
    EXPECT_NE(numbering.find("<w:multiLevelType w:val=\"singleLevel\"/>"), std::string::npos);
    // Nine levels from the first definition and one from the second. The single level is also what
    // makes the second a singleLevel list.
    EXPECT_EQ(count(numbering, "<w:lvl "), 10u);
    EXPECT_NE(numbering.find("<w:lvlRestart w:val=\"0\"/>"), std::string::npos);
    EXPECT_NE(numbering.find("<w:lvlRestart w:val=\"2\"/>"), std::string::npos);
    EXPECT_NE(numbering.find("<w:ind w:left=\"720\" w:firstLine=\"360\"/>"), std::string::npos);
    EXPECT_NE(numbering.find("<w:tabs><w:tab w:val=\"num\" w:pos=\"600\"/></w:tabs>"), std::string::npos);
    EXPECT_NE(numbering.find("<w:lvlOverride w:ilvl=\"8\"><w:startOverride w:val=\"4\"/></w:lvlOverride>"),
              std::string::npos);
    EXPECT_NE(numbering.find("<w:num w:numId=\"2\"><w:abstractNumId w:val=\"8\"/></w:num>"), std::string::npos);
}

}  // namespace
}  // namespace tressel::docx

namespace tressel::docx {
namespace {

TEST(DocxWriterStyles, StyleNamesDefaultsAndTableStyleParts) {
    doc::WordDocument d = doc::new_word_document();
    d.styles = empty_style_sheet();
    auto add = [&](std::string id, std::string name, StyleKind kind, bool is_default = false) {
        WordStyle s;
        s.id = std::move(id);
        s.name = std::move(name);
        s.kind = kind;
        s.is_default = is_default;
        s.built_in = true;
        d.styles.append(s);
    };
    add("Normal", "Normal", StyleKind::ParagraphStyle);
    // The sheet names Body as the default paragraph style, so Normal must not be marked as default
    // in spite of its id; two defaults of one kind would contradict each other. The name also
    // shows that a built-in name is recognised in any letter case and written in lower case.
    add("Body", "CAPTION", StyleKind::ParagraphStyle, true);
    // Built-in headings end at 9, so this name keeps its capital.
    add("H10", "Heading 10", StyleKind::ParagraphStyle);
    // A style without a name is written under its id, since the name is what users see and it may
    // not be empty.
    add("Empty", "", StyleKind::CharacterStyle);
    WordStyle table;
    table.id = "Grid";
    table.kind = StyleKind::TableStyle;
    table.built_in = true;
    TableStyleProps t;
    // Band sizes are limited to 1000 on writing.
    t.row_band_size = 5000;
    t.whole_table_borders = doc::Borders{};
    t.whole_table_borders->top = doc::Border{doc::BorderStyle::Single, 1, false, std::nullopt, 0};
    // A diagonal runs through single cells. The table's own border list has no place for it, so it
    // goes into the cell properties, while the top border stays with the table.
    t.whole_table_borders->diagonal_down = doc::Border{doc::BorderStyle::Single, 1, false, std::nullopt, 0};
    t.first_row_shading = doc::Rgb{1, 1, 1};
    t.band1_horz_shading = doc::Rgb{2, 2, 2};
    table.table = t;
    d.styles.append(table);
    const auto styles = parts_of(d).at("word/styles.xml");
    EXPECT_NE(styles.find("w:styleId=\"Normal\"><w:name"), std::string::npos);  // another paragraph style is the default
    EXPECT_NE(styles.find("w:styleId=\"Body\" w:default=\"1\"><w:name w:val=\"caption\"/>"), std::string::npos);
    EXPECT_NE(styles.find("<w:name w:val=\"Heading 10\"/>"), std::string::npos);
    EXPECT_NE(styles.find("w:styleId=\"Empty\"><w:name w:val=\"Empty\"/>"), std::string::npos);
    EXPECT_NE(styles.find("<w:tblStyleRowBandSize w:val=\"1000\"/>"), std::string::npos);
    EXPECT_NE(styles.find("<w:tcPr><w:tcBorders><w:tl2br "), std::string::npos);
    EXPECT_EQ(styles.find("<w:tblBorders><w:top w:val=\"single\" w:sz=\"8\" w:space=\"0\" w:color=\"auto\"/><w:tl2br"),
              std::string::npos);
    // The conditional parts have a fixed order, in which the first row band comes before the first
    // row.
    EXPECT_LT(styles.find("w:type=\"band1Horz\""), styles.find("w:type=\"firstRow\""));
    EXPECT_TRUE(styles.find("<w:pPrDefault>") != std::string::npos);
}

}  // namespace
}  // namespace tressel::docx

namespace tressel::docx {
namespace {

TEST(DocxWriterStory, ModelsThatBreakTheirInvariantsStillGiveWellFormedParts) {
    doc::WordDocument d = doc::new_word_document();
    doc::Paragraph split_char = para("\xED\x95\x9C\xEA\xB8\x80");  // two Hangul syllables
    CharProps bold;
    bold.bold = true;
    // The text is six bytes long, three to a syllable. The lengths 1, 4 and 1 put the boundaries
    // at bytes 1 and 5, both inside a character. Cutting there would give invalid UTF-8, so the
    // writer has to move the boundaries to whole characters.
    split_char.runs = {{1, CharProps{}}, {4, bold}, {1, CharProps{}}};  // boundaries inside characters
    doc::Paragraph short_runs = para("abcdef");
    // The run covers two bytes of six. The rest must not be lost: the body is expected to hold the
    // text in one piece.
    short_runs.runs = {{2, CharProps{}}};  // runs covering less than the text
    doc::Paragraph long_runs = para("ab");
    long_runs.runs = {{200, bold}};
    // The literal is split because b would otherwise be read as another digit of the hex escape
    // before it. The first two bytes can never occur in UTF-8, and the last two are control
    // characters that XML cannot hold.
    doc::Paragraph bad_utf8 = para("a\xFF\xFE" "b\x01\x0B");
    doc::Paragraph placeholders = para(std::string(kObj) + std::string(kObj));  // no objects at all
    doc::Paragraph nan_props = para("x");
    nan_props.props.indent_left = std::nanf("");
    // An infinite space stops at the largest measure, 288000, while the indent that is not a
    // number becomes 0. Neither may reach the file as text such as nan or inf.
    nan_props.props.space_after = std::numeric_limits<float>::infinity();
    nan_props.props.align = static_cast<doc::Justification>(250);
    CharProps weird;
    // Minus infinity ends at the smallest size, 2. The next two lines set codes past their tables,
    // which are replaced by the first name, none in both cases.
    weird.size = -std::numeric_limits<float>::infinity();
    weird.highlight = static_cast<doc::Highlight>(99);
    weird.underline = static_cast<doc::UnderlineStyle>(99);
    nan_props.runs = {{1, weird}};
    d.body = blocks_of({split_char, short_runs, long_runs, bad_utf8, placeholders, nan_props});
    WriteReport report;
    const auto parts = parts_of(d, &report);  // every part checked by the strict reader
    const auto body = body_of(parts);
    EXPECT_NE(body.find("<w:t xml:space=\"preserve\">abcdef</w:t>"),
              std::string::npos);
    EXPECT_NE(body.find("<w:ind w:left=\"0\"/>"), std::string::npos);
    EXPECT_NE(body.find("<w:spacing w:after=\"288000\"/>"), std::string::npos);
    EXPECT_NE(body.find("<w:jc w:val=\"left\"/>"), std::string::npos);
    EXPECT_NE(body.find("<w:sz w:val=\"2\"/><w:highlight w:val=\"none\"/><w:u w:val=\"none\"/>"), std::string::npos);
    // The three entries are the alignment, the highlight and the underline. Measures that were
    // merely clamped are not reported under this kind.
    EXPECT_EQ(std::count_if(report.entries.begin(), report.entries.end(), [](const auto& e) { return e.kind == "property value"; }), 3);
}

}  // namespace
}  // namespace tressel::docx

namespace tressel::docx {
namespace {

TEST(DocxWriterTables, ControlsAroundTablesRowsAndCells) {
    doc::WordDocument d = doc::new_word_document();
    doc::ContentControl table_control;
    table_control.tag = "table";
    doc::ContentControl row_control;
    row_control.tag = "row";
    doc::ContentControl cell_control;
    cell_control.tag = "cell";
    doc::Table t;
    doc::Row r;
    doc::Cell c = doc::new_empty_cell();
    // Opening and closing controls are counted at the table, the row or the cell, so a control can
    // surround any of them. Each must wrap its own element completely, or the markup would no
    // longer nest.
    c.controls.open = {cell_control};
    c.controls.close = 3;  // more closings than openings: only the open one closes
    r.cells = {c, doc::new_empty_cell()};
    r.controls.open = {row_control};
    r.controls.close = 1;
    t.rows = {r};
    t.controls.open = {table_control};
    t.controls.close = 1;
    d.body = {doc::make_block(t), doc::make_block(para("after"))};
    const auto body = body_of(parts_of(d));
    EXPECT_EQ(count(body, "<w:sdt>"), 3u);
    // The cell asks for three closings, but it has opened one. Closing more would end the row's
    // and the table's controls too early, so openings and closings have to stay equal at three.
    EXPECT_EQ(count(body, "</w:sdt>"), 3u);
    EXPECT_TRUE(body.starts_with("<w:sdt><w:sdtPr><w:tag w:val=\"table\"/></w:sdtPr><w:sdtContent><w:tbl>")) << body;
    EXPECT_NE(body.find("</w:tblGrid><w:sdt><w:sdtPr><w:tag w:val=\"row\"/></w:sdtPr><w:sdtContent><w:tr>"), std::string::npos);
    EXPECT_NE(body.find("<w:sdt><w:sdtPr><w:tag w:val=\"cell\"/></w:sdtPr><w:sdtContent><w:tc>"), std::string::npos);
    EXPECT_NE(body.find("</w:tbl></w:sdtContent></w:sdt><w:p>"), std::string::npos);
}

}  // namespace
}  // namespace tressel::docx

namespace tressel::docx {
namespace {

// The struct takes the name of the move ahead of the kind. The helper puts it last so that plain
// revisions can leave it out.
doc::Revision revision(std::string author, std::string date, doc::RevisionKind kind,
                       std::optional<std::string> move = std::nullopt) {
    return doc::Revision{std::move(author), std::move(date), std::move(move), kind};
}

TEST(DocxWriterRevisions, AuthorsDatesKindsAndMoveRanges) {
    struct Case {
        const char* name;
        bool remove_personal, remove_dates;
        std::string expected;
    };
    // The two privacy settings work separately: one replaces the author and leaves the date, the
    // other leaves out the date and keeps the author.
    const Case cases[] = {
        {"as stored", false, false,
         "<w:ins w:id=\"1\" w:author=\"Kim\" w:date=\"2024-05-07T10:00:00Z\"><w:r><w:t xml:space=\"preserve\">a</w:t></w:r></w:ins>"},
        {"no personal information", true, false,
         "<w:ins w:id=\"1\" w:author=\"Author\" w:date=\"2024-05-07T10:00:00Z\"><w:r>"},
        {"no dates", false, true, "<w:ins w:id=\"1\" w:author=\"Kim\"><w:r>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc::WordDocument d = doc::new_word_document();
        d.revisions = {revision("Kim", "2024-05-07T10:00:00Z", doc::RevisionKind::Insertion)};
        d.settings.remove_personal_information = c.remove_personal;
        d.settings.remove_date_and_time = c.remove_dates;
        CharProps ins;
        // An index into the document's revision list, not an id of the file. The ids in the markup
        // are handed out by the writer, starting at 1.
        ins.ins = 0;
        d.body = blocks_of({para("a", {}, ins)});
        EXPECT_NE(body_of(parts_of(d)).find(c.expected), std::string::npos) << body_of(parts_of(d));
    }

    // An empty author and an index past the list write the fallback author
    // and no date; a formatting revision wraps nothing.
    doc::WordDocument d = doc::new_word_document();
    d.revisions = {revision("", "2024-01-01T00:00:00Z", doc::RevisionKind::Deletion),
                   revision("Lee", "", doc::RevisionKind::Formatting)};
    CharProps empty_author, unknown, formatting;
    empty_author.del = 0;
    // Index 9 lies past the list of two. The insertion is still marked, so the text does not
    // silently become accepted.
    unknown.ins = 9;
    formatting.ins = 1;
    d.body = blocks_of({para("b", {}, empty_author), para("c", {}, unknown), para("d", {}, formatting)});
    const auto body = body_of(parts_of(d));
    EXPECT_NE(body.find("<w:del w:id=\"1\" w:author=\"Unknown\" w:date=\"2024-01-01T00:00:00Z\"><w:r><w:delText"),
              std::string::npos);
    EXPECT_NE(body.find("<w:ins w:id=\"2\" w:author=\"Unknown\"><w:r>"), std::string::npos);
    EXPECT_NE(body.find("<w:p><w:r><w:t xml:space=\"preserve\">d</w:t></w:r></w:p>"), std::string::npos);

    // A move: both sides wrapped in move elements inside their named ranges;
    // a range the next paragraph's mark continues stays open into it, and
    // its end reuses the id of its start.
    doc::WordDocument m = doc::new_word_document();
    // The shared name ties the two halves together. A deletion with a move name is where the text
    // came from, and an insertion with it is where the text went.
    m.revisions = {revision("Kim", "", doc::RevisionKind::Deletion, "move1"),
                   revision("Kim", "", doc::RevisionKind::Insertion, "move1")};
    CharProps from, to;
    from.del = 0;
    to.ins = 1;
    doc::Paragraph first = para("moved", {}, from);
    // The deleted paragraph mark joins the first paragraph to the next one, so the moved text runs
    // on and the range must not be closed between them.
    first.mark.del = 0;
    doc::Paragraph second = para("on", {}, from);
    m.body = blocks_of({first, second, para("here", {}, to)});
    const auto moved = body_of(parts_of(m));
    EXPECT_EQ(count(moved, "<w:moveFromRangeStart"), 1u);
    // Ids are handed out in order of writing: 1 for the paragraph mark, 2 for the range and 3 for
    // the run. The second paragraph's run takes 4, and the destination's range and run take 5 and
    // 6.
    EXPECT_NE(moved.find("<w:moveFromRangeStart w:id=\"2\" w:name=\"move1\" w:author=\"Kim\"/><w:moveFrom w:id=\"3\" "
                         "w:author=\"Kim\"><w:r><w:t xml:space=\"preserve\">moved</w:t></w:r></w:moveFrom>"),
              std::string::npos)
        << moved;
    EXPECT_NE(moved.find("<w:moveFromRangeEnd w:id=\"2\"/></w:p>"), std::string::npos);
    EXPECT_LT(moved.find("<w:moveFromRangeEnd"), moved.find("<w:moveToRangeStart"));
    EXPECT_NE(moved.find("<w:moveTo w:id=\"6\" w:author=\"Kim\"><w:r><w:t xml:space=\"preserve\">here</w:t></w:r></w:moveTo>"
                         "<w:moveToRangeEnd w:id=\"5\"/></w:p>"),
              std::string::npos);
    // Moved text keeps the ordinary text element at its source. The element for deleted text
    // belongs to plain deletions.
    EXPECT_EQ(moved.find("<w:delText"), std::string::npos);
}

TEST(DocxWriterComments, DataRepliesAndDurableIds) {
    doc::WordDocument d = doc::new_word_document();
    struct Given {
        uint32_t id;
        std::string author, initials, date;
        std::optional<std::string> durable, utc;
        std::optional<uint32_t> parent;
        bool done;
    };
    // Durable ids are read as hex, in either case and with an optional plus sign, and must be
    // above 0 and below 80000000. Written ids have eight capital digits, so 1a2b becomes 00001A2B
    // and +00FF becomes 000000FF.
    const Given given[] = {
        {3, "Kim", "K", "2024-05-07T10:00:00Z", "1a2b", std::nullopt, std::nullopt, false},
        {5, "", "", "2024-05-08T10:00:00", "+00FF", "2024-05-08T01:00:00Z", 3, true},
        {8, "Lee", "", "", "1A2B", std::nullopt, std::nullopt, false},   // the same kept id again
        {9, "Min", "", "", "0", std::nullopt, std::nullopt, false},      // zero: replaced
        {11, "Min", "", "", "80000000", std::nullopt, std::nullopt, false},  // too large: replaced
        {12, "Min", "", "", std::nullopt, std::nullopt, 40, false},      // a parent without comment
    };
    for (const auto& g : given) {
        doc::WordComment c;
        c.author = g.author;
        c.initials = g.initials;
        c.date = g.date;
        c.durable_id = g.durable;
        c.date_utc = g.utc;
        c.parent = g.parent;
        c.done = g.done;
        // Comment text is a story like a note or a header. The comment only holds the story's
        // number, so the story has to be added first.
        c.story = doc::add_story_part(d, doc::StoryKind::Comment, blocks_of({para("comment " + std::to_string(g.id))}));
        d.comments[g.id] = c;
    }
    // A kept id another comment holds is not given to a comment without one.
    d.comments[8].durable_id = "10000001";
    auto parts = parts_of(d);
    const auto& comments = parts.at("word/comments.xml");
    EXPECT_NE(comments.find("<w:comment w:id=\"3\" w:author=\"Kim\" w:date=\"2024-05-07T10:00:00Z\" w:initials=\"K\">"),
              std::string::npos);
    EXPECT_NE(comments.find("<w:comment w:id=\"5\" w:author=\"Unknown\" w:date=\"2024-05-08T10:00:00\">"), std::string::npos);
    const auto& ex = parts.at("word/commentsExtended.xml");
    EXPECT_NE(ex.find("<w15:commentEx w15:paraId=\"10000001\" w15:done=\"0\"/>"), std::string::npos);
    // The reply names its parent by the paragraph id of comment 3, not by the comment number. The
    // comment whose parent 40 does not exist is written as a plain comment without a parent.
    EXPECT_NE(ex.find("<w15:commentEx w15:paraId=\"10000002\" w15:paraIdParent=\"10000001\" w15:done=\"1\"/>"),
              std::string::npos);
    EXPECT_NE(ex.find("<w15:commentEx w15:paraId=\"10000006\" w15:done=\"0\"/>"), std::string::npos);
    const auto& ids = parts.at("word/commentsIds.xml");
    // Paragraph ids follow the comments in order of their numbers. Comments 9, 11 and 12 have a
    // zero id, one too large and none, so they get the next free values: 10000002, 10000003 and
    // 10000004.
    for (const auto& [para_id, durable] : std::vector<std::pair<std::string, std::string>>{
             {"10000001", "00001A2B"}, {"10000002", "000000FF"}, {"10000003", "10000001"},
             {"10000004", "10000002"}, {"10000005", "10000003"}, {"10000006", "10000004"}})
        EXPECT_NE(ids.find("<w16cid:commentId w16cid:paraId=\"" + para_id + "\" w16cid:durableId=\"" + durable + "\"/>"),
                  std::string::npos)
            << para_id;
    const auto& cex = parts.at("word/commentsExtensible.xml");
    // The date of comment 3 ends in Z, so it serves as the UTC date as well. Comment 5 has a local
    // date and uses the UTC date kept with it, and a comment without a date is listed without one.
    EXPECT_NE(cex.find("<w16cex:commentExtensible w16cex:durableId=\"00001A2B\" w16cex:dateUtc=\"2024-05-07T10:00:00Z\"/>"),
              std::string::npos);
    EXPECT_NE(cex.find("<w16cex:commentExtensible w16cex:durableId=\"000000FF\" w16cex:dateUtc=\"2024-05-08T01:00:00Z\"/>"),
              std::string::npos);
    EXPECT_NE(cex.find("<w16cex:commentExtensible w16cex:durableId=\"10000001\"/>"), std::string::npos);

    // Without personal information and dates.
    d.settings.remove_personal_information = d.settings.remove_date_and_time = true;
    parts = parts_of(d);
    EXPECT_EQ(count(parts.at("word/comments.xml"), "w:author=\"Author\" w:initials=\"A\">"), 6u);
    EXPECT_EQ(parts.at("word/comments.xml").find("w:date="), std::string::npos);
    EXPECT_EQ(parts.at("word/commentsExtensible.xml").find("dateUtc"), std::string::npos);

    // No comments: none of the four parts.
    d.comments.clear();
    parts = parts_of(d);
    for (const auto& name : {"word/comments.xml", "word/commentsExtended.xml", "word/commentsIds.xml"})
        EXPECT_FALSE(parts.contains(name)) << name;
}

TEST(DocxWriterNotes, HeaderAndFooterReferencesInStoryOrder) {
    doc::WordDocument d = doc::new_word_document();
    const auto even = doc::add_story_part(d, doc::StoryKind::Header, blocks_of({para("even")}));
    const auto foot = doc::add_story_part(d, doc::StoryKind::Footer, blocks_of({para("foot")}));
    const auto head = doc::add_story_part(d, doc::StoryKind::Header, blocks_of({para("head")}));
    // The slots are filled in an order that differs from the order in which the stories were
    // added. References and part numbers must follow the stories: even is header1 and head is
    // header2.
    d.final_section.headers.default_ = head;
    d.final_section.headers.even = even;
    d.final_section.footers.first = foot;
    const auto parts = parts_of(d);
    const auto& main = parts.at("word/document.xml");
    const auto a = main.find("<w:headerReference w:type=\"even\"");
    const auto b = main.find("<w:footerReference w:type=\"first\"");
    const auto c = main.find("<w:headerReference w:type=\"default\"");
    // A failed search gives the largest possible position, which would satisfy the comparisons
    // below if it stood on the right. The last position is therefore checked on its own.
    ASSERT_NE(c, std::string::npos);
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_NE(parts.at("word/header1.xml").find(">even<"), std::string::npos);
    EXPECT_NE(parts.at("word/header2.xml").find(">head<"), std::string::npos);
}

TEST(DocxWriterGlossary, BuildingBlocksWithTheirOwnStylesAndNumbering) {
    doc::WordDocument d = doc::new_word_document();
    doc::BuildingBlock b;
    b.name = "Cover";
    b.style = "Title";
    // One of the two types is known and stays. The unknown type is dropped, and so is the only
    // behaviour, which leaves no behaviours element at all.
    b.types = {"bbPlcHdr", "unknownType"};
    b.behaviors = {"nothing"};
    b.description = "A cover";
    b.guid = "{00000000-0000-0000-0000-000000000001}";
    b.blocks = blocks_of({para("cover text")});
    // A building block with nothing set. Its body must still hold one paragraph, since an empty
    // body is not allowed to stand without any.
    doc::BuildingBlock empty;
    d.glossary = {b, empty};
    auto parts = parts_of(d);
    ASSERT_TRUE(parts.contains("word/glossary1.xml"));
    const auto& g = parts.at("word/glossary1.xml");
    EXPECT_NE(g.find("<w:docPartPr><w:name w:val=\"Cover\"/><w:style w:val=\"Title\"/><w:category><w:name w:val=\"General\"/>"
                     "<w:gallery w:val=\"docParts\"/></w:category><w:types><w:type w:val=\"bbPlcHdr\"/></w:types>"
                     "<w:description w:val=\"A cover\"/><w:guid w:val=\"{00000000-0000-0000-0000-000000000001}\"/>"
                     "</w:docPartPr><w:docPartBody><w:p><w:r><w:t xml:space=\"preserve\">cover text</w:t>"),
              std::string::npos)
        << g;
    EXPECT_EQ(g.find("w:behaviors"), std::string::npos);
    EXPECT_NE(g.find("<w:docPartBody><w:p/></w:docPartBody>"), std::string::npos);
    EXPECT_NE(parts.at("word/_rels/document.xml.rels").find("Target=\"glossary1.xml\""), std::string::npos);
    // The glossary is a document of its own within the package, with its own relationships and its
    // own copy of the styles. Ids from the main document's relationships mean nothing there.
    EXPECT_NE(parts.at("word/_rels/glossary1.xml.rels").find("Target=\"glossaryStyles1.xml\""), std::string::npos);
    EXPECT_TRUE(parts.contains("word/glossaryStyles1.xml"));
    EXPECT_FALSE(parts.contains("word/glossaryNumbering1.xml"));
    EXPECT_NE(parts.at("[Content_Types].xml").find("document.glossary+xml"), std::string::npos);
    // The glossary's numbering part depends on the document's numbering: it was absent while there
    // were no lists and appears together with its relationship as soon as one is added.
    ASSERT_TRUE(doc::add_list_definition(d.numbering, std::string("list"), {doc::default_list_level()}));
    parts = parts_of(d);
    EXPECT_TRUE(parts.contains("word/glossaryNumbering1.xml"));
    EXPECT_NE(parts.at("word/_rels/glossary1.xml.rels").find("Target=\"glossaryNumbering1.xml\""), std::string::npos);
}

// The writer compares the glossary with the one read through the JSON form
// of its blocks; codes past their tables must not stop that.
TEST(DocxWriterGlossary, BlocksHoldingCodesPastTheirTablesStillWrite) {
    doc::WordDocument d = doc::new_word_document();
    doc::Paragraph p = para("cover text");
    // Neither 183 nor the 184 used below is a known alignment. The test asks that such codes
    // neither stop the write nor look the same to the fingerprint; if both fell back to one name,
    // a change from one to the other would go unnoticed.
    p.props.align = static_cast<doc::Justification>(183);
    doc::BuildingBlock b;
    b.name = "Cover";
    b.blocks = blocks_of({p});
    d.glossary = {b};
    auto parts = parts_of(d);
    ASSERT_TRUE(parts.contains("word/glossary1.xml"));
    // Copying the list may leave its blocks shared with the original. The block is made separate
    // before the change, or the change would show in both glossaries and their fingerprints could
    // not differ.
    auto other = d.glossary;
    std::get<doc::Paragraph>(doc::make_unique_block(other[0].blocks[0]).v).props.align =
        static_cast<doc::Justification>(184);
    EXPECT_NE(glossary_fingerprint(other), glossary_fingerprint(d.glossary));
}

TEST(DocxWriterParagraph, RangeMarksAheadOfTheControlsThatOpenAParagraph) {
    doc::WordDocument d = doc::new_word_document();
    doc::ContentControl c;
    c.block = true;
    c.id = 7;
    // The bookmark comes first, so the block control does not stand at the very start of the
    // paragraph. The bookmark has to be written ahead of the control and must not be repeated
    // inside the wrapped paragraph.
    doc::Paragraph p = para(std::string(kObj) + std::string(kObj) + "text" + std::string(kObj),
                            {InlineObject{doc::obj::BookmarkStart{"mark"}}, InlineObject{doc::obj::ControlStart{c}},
                             InlineObject{doc::obj::ControlEnd{}}});
    d.body = blocks_of({p});
    const auto body = body_of(parts_of(d));
    EXPECT_EQ(count(body, "<w:bookmarkStart"), 1u);
    EXPECT_LT(body.find("<w:bookmarkStart w:id=\"0\" w:name=\"mark\"/>"), body.find("<w:sdt>")) << body;
}

}  // namespace
}  // namespace tressel::docx

namespace tressel::docx {
namespace {

TEST(DocxWriterPackage, CoreApplicationCustomPropertiesAndTheBibliographyItem) {
    doc::WordDocument d = doc::new_word_document();
    auto parts = parts_of(d);
    // No metadata: the empty core part and the four application fields.
    EXPECT_NE(parts.at("docProps/core.xml").find("xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"></cp:coreProperties>"),
              std::string::npos);
    EXPECT_NE(parts.at("docProps/app.xml").find("<Application>MIRN WORD</Application><Words>0</Words><Paragraphs>1</Paragraphs>"
                                                "<DocSecurity>0</DocSecurity></Properties>"),
              std::string::npos);
    EXPECT_FALSE(parts.contains("docProps/custom.xml"));
    EXPECT_FALSE(parts.contains("customXml/item1.xml"));
    EXPECT_NE(parts.at("_rels/.rels").find("Target=\"docProps/core.xml\""), std::string::npos);

    d.core.title = "T & co";
    d.core.creator = "Kim";
    d.core.last_modified_by = "Lee";
    d.core.revision = 12;
    d.core.created = "2024-05-01T10:00:00Z";
    // Dates are handed through as text without being checked, so even this value is expected
    // unchanged.
    d.core.modified = "not a date";
    d.custom_properties.push_back({"Client", "lpwstr", "ACME"});
    // Kept application properties are lines of a name, a tab and a value. Company and Template are
    // written after the modelled fields; Other is not among the names written, and a line without
    // a tab is skipped.
    const std::string kept = "Company\tACME\nTemplate\tNormal.dotm\nOther\tx\nno tab\n";
    d.side_data["tressel:app.kept"] = std::make_shared<const std::vector<uint8_t>>(kept.begin(), kept.end());
    // The spaces around the name are trimmed. In the file name the inner space goes too, which
    // gives Chicago16, while the style name keeps it.
    d.bibliography_style = " Chicago 16 ";
    d.body = blocks_of({para("two words")});
    parts = parts_of(d);
    const auto& core = parts.at("docProps/core.xml");
    EXPECT_NE(core.find("<dc:title>T &amp; co</dc:title><dc:creator>Kim</dc:creator><cp:lastModifiedBy>Lee</cp:lastModifiedBy>"
                        "<cp:revision>12</cp:revision><dcterms:created xsi:type=\"dcterms:W3CDTF\">2024-05-01T10:00:00Z"
                        "</dcterms:created><dcterms:modified xsi:type=\"dcterms:W3CDTF\">not a date</dcterms:modified>"),
              std::string::npos)
        << core;
    EXPECT_NE(parts.at("docProps/app.xml").find("<Words>2</Words><Paragraphs>1</Paragraphs><DocSecurity>0</DocSecurity>"
                                                "<Company>ACME</Company><Template>Normal.dotm</Template></Properties>"),
              std::string::npos);
    EXPECT_TRUE(parts.contains("docProps/custom.xml"));
    // A style without sources still gives the item.
    ASSERT_TRUE(parts.contains("customXml/item1.xml"));
    EXPECT_NE(parts.at("customXml/item1.xml").find("SelectedStyle=\"\\Chicago16.XSL\" StyleName=\"Chicago 16\""),
              std::string::npos);
    EXPECT_NE(parts.at("customXml/_rels/item1.xml.rels").find("Target=\"itemProps1.xml\""), std::string::npos);
    EXPECT_TRUE(parts.contains("customXml/itemProps1.xml"));
    for (const auto& target : {"docProps/custom.xml", "customXml/item1.xml"})
        EXPECT_NE(parts.at("_rels/.rels").find(std::string("Target=\"") + target + "\""), std::string::npos) << target;

    // Without personal information: no creator, no last editor, no Company.
    d.settings.remove_personal_information = true;
    parts = parts_of(d);
    EXPECT_EQ(parts.at("docProps/core.xml").find("dc:creator"), std::string::npos);
    EXPECT_EQ(parts.at("docProps/core.xml").find("lastModifiedBy"), std::string::npos);
    EXPECT_EQ(parts.at("docProps/app.xml").find("Company"), std::string::npos);
    EXPECT_NE(parts.at("docProps/app.xml").find("<Template>Normal.dotm</Template>"), std::string::npos);
}

// ---- Page decoration --------------------------------------------------------------

std::shared_ptr<const std::vector<uint8_t>> bytes_of(std::string_view text) {
    return std::make_shared<const std::vector<uint8_t>>(text.begin(), text.end());
}

TEST(DocxWriterPackage, MediaNames) {
    const std::string png = "\x89PNG\r\n\x1A\n....";
    const struct {
        std::vector<std::pair<std::string, std::string>> media;  // key, bytes
        std::map<std::string, std::string> names;
    } cases[] = {
        // A key read from a package is its part name: the name is its last
        // segment, so a name stays the same from one round trip to the next.
        {{{"word/media/image1.png", png}}, {{"word/media/image1.png", "image1.png"}}},
        // Equal in ASCII case: "_2", "_3" before the last '.', each keeping its own case.
        {{{"PIC.png", png}, {"Pic.png", png}, {"pic.png", png}},
         {{"PIC.png", "PIC.png"}, {"Pic.png", "Pic_2.png"}, {"pic.png", "pic_3.png"}}},
        // No extension, one no media type has, a cleaned key that is empty or starts with '.'.
        {{{"scan", png}, {"photo.xyz", "GIF89a.."}, {"///", "BM"}, {".hidden.png", png}, {"x.dat", "<svg/>"}},
         {{"scan", "scan.png"}, {"photo.xyz", "photo.gif"}, {"///", "image.bmp"}, {".hidden.png", "image.png"},
          {"x.dat", "x.svg"}}},
        {{{std::string(100, 'a') + ".png", png}}, {{std::string(100, 'a') + ".png", std::string(80, 'a') + ".png"}}},
    };
    for (const auto& c : cases) {
        // The map hands out its keys in byte order, capitals first. That decides which of several
        // names equal but for case keeps its plain form, here PIC.png, and makes the numbering the
        // same on each run.
        std::map<std::string, std::shared_ptr<const std::vector<uint8_t>>> media;
        for (const auto& [key, bytes] : c.media) media[key] = bytes_of(bytes);
        // An extension that fits a known media type is kept. Otherwise the content decides: scan
        // becomes scan.png, and photo.xyz becomes photo.gif by its first bytes. A key that leaves
        // no usable stem is called image, and a stem of 100 letters is cut to 80 before the
        // extension.
        EXPECT_EQ(assign_media_names(media), c.names) << c.media.front().first;
    }
    EXPECT_EQ(sniff_media_extension({}), "bin");
    const uint8_t jpeg[] = {0xFF, 0xD8, 0xFF, 0xE0}, tiff[] = {'M', 'M', 0, '*'}, wmf[] = {0xD7, 0xCD, 0xC6, 0x9A};
    EXPECT_EQ(sniff_media_extension(jpeg), "jpeg");
    EXPECT_EQ(sniff_media_extension(tiff), "tiff");
    EXPECT_EQ(sniff_media_extension(wmf), "wmf");
    std::vector<uint8_t> emf(44, 0);
    // The mark of an EMF file stands at offset 40, so 44 bytes are the shortest buffer that can
    // hold it. A check that read further would go past the end here.
    std::memcpy(emf.data() + 40, " EMF", 4);
    EXPECT_EQ(sniff_media_extension(emf), "emf");
}

TEST(DocxWriterPackage, PageBackgroundColourAndPicture) {
    doc::WordDocument d = doc::new_word_document();
    d.settings.background_color = doc::Rgb{0x12, 0xAB, 0xEF};
    auto parts = parts_of(d);
    const std::string& main = parts.at("word/document.xml");
    EXPECT_NE(main.find("<w:background w:color=\"12ABEF\"></w:background><w:body>"), std::string::npos);
    EXPECT_NE(parts.at("word/settings.xml").find("<w:displayBackgroundShape/>"), std::string::npos);

    d.media["word/media/paper.png"] = bytes_of("\x89PNG\r\n\x1A\nrest");
    // The same bytes under a second key, to show that media is chosen by reference and not by
    // content.
    d.media["word/media/unused.png"] = bytes_of("\x89PNG\r\n\x1A\nrest");
    d.settings.background_picture = doc::BackgroundPicture{"word/media/paper.png", "frame", "paper & ink"};
    parts = parts_of(d);
    EXPECT_NE(parts.at("word/document.xml")
                  .find("<w:background w:color=\"12ABEF\"><v:background id=\"_x0000_s1025\" o:bwmode=\"white\">"
                        "<v:fill r:id=\"rId1\" type=\"frame\" o:title=\"paper &amp; ink\"/></v:background></w:background>"),
              std::string::npos);
    EXPECT_NE(parts.at("word/_rels/document.xml.rels").find("Target=\"media/paper.png\""), std::string::npos);
    ASSERT_TRUE(parts.contains("word/media/paper.png"));
    EXPECT_EQ(parts.at("word/media/paper.png"), "\x89PNG\r\n\x1A\nrest");
    EXPECT_FALSE(parts.contains("word/media/unused.png"));  // nothing refers to it
    EXPECT_NE(parts.at("[Content_Types].xml").find("<Default Extension=\"png\" ContentType=\"image/png\"/>"),
              std::string::npos);

    // A picture without bytes is left out; the colour stays.
    d.settings.background_picture->media = "word/media/gone.png";
    WriteReport report;
    parts = parts_of(d, &report);
    EXPECT_NE(parts.at("word/document.xml").find("<w:background w:color=\"12ABEF\"></w:background>"), std::string::npos);
    // The colour goes while the picture is still named but has no bytes. The document then has
    // nothing to draw, yet the setting stays on because it follows the model; only when the
    // picture is removed as well does it disappear.
    d.settings.background_color.reset();
    parts = parts_of(d, &report);
    EXPECT_EQ(parts.at("word/document.xml").find("<w:background"), std::string::npos);
    // The picture is named still: the background is shown.
    EXPECT_NE(parts.at("word/settings.xml").find("<w:displayBackgroundShape/>"), std::string::npos);
    d.settings.background_picture.reset();
    parts = parts_of(d, &report);
    EXPECT_EQ(parts.at("word/settings.xml").find("displayBackgroundShape"), std::string::npos);
}

// The watermark goes into the first top-level paragraph of every header,
// numbered by the header's place among the header and footer parts; a
// section without any header gets the watermark's own header.
TEST(DocxWriterNotes, TextWatermarkInEveryHeader) {
    doc::WordDocument d = doc::new_word_document();
    d.settings.watermark = doc::TextWatermark{};
    d.settings.watermark->text = "CONFIDENTIAL";
    {
        auto parts = parts_of(d);
        ASSERT_TRUE(parts.contains("word/header1.xml"));
        const std::string& h = parts.at("word/header1.xml");
        EXPECT_NE(h.find("<w:p><w:r><w:rPr><w:noProof/></w:rPr><w:pict>"), std::string::npos);
        EXPECT_NE(h.find("id=\"PowerPlusWaterMarkObject1\""), std::string::npos);
        EXPECT_NE(h.find("string=\"CONFIDENTIAL\""), std::string::npos);
        EXPECT_EQ(count(parts.at("word/document.xml"), "<w:headerReference w:type=\"default\""), 1u);
    }
    const auto h1 = doc::add_story_part(d, doc::StoryKind::Header, blocks_of({para("one"), para("two")}));
    const auto f1 = doc::add_story_part(d, doc::StoryKind::Footer, blocks_of({para("foot")}));
    // A header story without blocks. The watermark needs a paragraph to stand in, so the writer
    // must supply one here.
    const auto h2 = doc::add_story_part(d, doc::StoryKind::Header, {});
    doc::Paragraph first = para("section one");
    doc::SectionProps s = d.final_section;
    s.headers.default_ = h1;
    s.footers.default_ = f1;
    first.section = s;
    d.body = blocks_of({first, para("end")});
    // The final section has just a first-page header of its own, and its default slot carries over
    // from the section before it. Nothing is missing, so no extra header may be added for the
    // watermark.
    d.final_section.headers.first = h2;
    d.final_section.title_page = true;
    auto parts = parts_of(d);
    const std::string& one = parts.at("word/header1.xml");
    // After the paragraph properties, before the text; only in the first paragraph.
    EXPECT_EQ(count(one, "PowerPlusWaterMarkObject"), 1u);
    EXPECT_LT(one.find("PowerPlusWaterMarkObject1\""), one.find(">one<"));
    EXPECT_EQ(count(parts.at("word/footer1.xml"), "PowerPlusWaterMarkObject"), 0u);
    // The header parts go header, footer, header: the second header is the third part.
    EXPECT_NE(parts.at("word/header2.xml").find("PowerPlusWaterMarkObject3\""), std::string::npos);
    EXPECT_FALSE(parts.contains("word/header3.xml"));  // every slot has a header of its own
    // Without a text nothing is drawn and no header is made for it.
    d.settings.watermark->text = "   ";
    d.final_section.headers.first.reset();
    parts = parts_of(d);
    EXPECT_EQ(count(parts.at("word/header1.xml"), "PowerPlusWaterMarkObject"), 0u);
    EXPECT_FALSE(parts.contains("word/header2.xml"));
}

}  // namespace
}  // namespace tressel::docx

namespace tressel::docx {
namespace {

TEST(DocxWriterTheme, SchemesNamesAndThePartLeftOutForAPackageWithoutTheme) {
    doc::WordDocument d = doc::new_word_document();
    auto parts = parts_of(d);
    ASSERT_TRUE(parts.contains("word/theme/theme1.xml"));
    EXPECT_NE(parts.at("word/_rels/document.xml.rels").find("Target=\"theme/theme1.xml\""), std::string::npos);
    const auto& theme = parts.at("word/theme/theme1.xml");
    EXPECT_EQ(count(theme, "name=\"MIRN Meridian\""), 4u);
    EXPECT_NE(theme.find("<a:majorFont><a:latin typeface=\"Aptos Display\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/>"
                         "</a:majorFont><a:minorFont><a:latin typeface=\"Aptos\"/>"),
              std::string::npos)
        << theme;
    EXPECT_EQ(theme.find("<a:font "), std::string::npos);
    EXPECT_EQ(count(theme, "<a:effectStyle><a:effectLst/></a:effectStyle>"), 3u);
    EXPECT_NE(theme.find("<a:accent1><a:srgbClr val=\"156082\"/></a:accent1>"), std::string::npos);

    // Read from a package without a theme and unchanged: no part, no relationship.
    d.settings.theme_missing = true;
    parts = parts_of(d);
    EXPECT_FALSE(parts.contains("word/theme/theme1.xml"));
    EXPECT_EQ(parts.at("word/_rels/document.xml.rels").find("theme"), std::string::npos);
    // The package had no theme, but the effects now differ from the default. Leaving the part out
    // would lose that change, so it is written in spite of the flag.
    d.settings.theme_effects = doc::ThemeEffects::Soft;
    EXPECT_TRUE(parts_of(d).contains("word/theme/theme1.xml"));

    // Three colours, the rest from the built-in scheme; scripts in tag order; presets.
    d.settings.theme_colors = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    // Given in reverse of the order of their tags, to show that the writer sorts them.
    d.settings.major_fonts.scripts = {{"Jpan", "MS Mincho"}, {"Hang", "Batang"}};
    d.settings.theme_effects = doc::ThemeEffects::Glow;
    auto glow = parts_of(d).at("word/theme/theme1.xml");
    EXPECT_NE(glow.find("<a:dk2><a:srgbClr val=\"070809\"/></a:dk2><a:lt2><a:srgbClr val=\"E8E8E8\"/>"), std::string::npos);
    EXPECT_LT(glow.find("script=\"Hang\""), glow.find("script=\"Jpan\""));
    EXPECT_NE(glow.find("<a:fmtScheme name=\"MIRN Effects: Glow\">"), std::string::npos);
    EXPECT_NE(glow.find("<a:glow rad=\"63500\"><a:srgbClr val=\"0F4761\"><a:alpha val=\"35000\"/></a:srgbClr></a:glow>"),
              std::string::npos)
        << glow;
    // Three colours are there already, so the new one fills positions 4 to 14. A scheme has twelve
    // slots, which leaves nine uses, and the two beyond are ignored.
    d.settings.theme_colors.resize(14, doc::Rgb{0xAB, 0xCD, 0xEF});
    d.settings.theme_effects = doc::ThemeEffects::Strong;
    const auto strong = parts_of(d).at("word/theme/theme1.xml");
    EXPECT_EQ(count(strong, "<a:srgbClr val=\"ABCDEF\"/>"), 9u);  // slots 4 to 12 only
    EXPECT_NE(strong.find("<a:outerShdw blurRad=\"38100\" dist=\"50800\" dir=\"2700000\" algn=\"tl\" rotWithShape=\"0\">"
                          "<a:srgbClr val=\"000000\"><a:alpha val=\"52000\"/></a:srgbClr></a:outerShdw>"),
              std::string::npos)
        << strong;
}

}  // namespace
}  // namespace tressel::docx

namespace tressel::docx {
namespace {

// Gives what stands inside the root element, so the expected texts need not repeat the namespace
// declarations. The last closing tag is searched from the end of the part.
std::string settings_body(const doc::WordDocument& d) {
    const auto parts = parts_of(d);
    const auto& s = parts.at("word/settings.xml");
    const auto a = s.find('>', s.find("<w:settings")) + 1;
    return s.substr(a, s.rfind("</w:settings>") - a);
}

TEST(DocxWriterSettings, ModelledSettingsClampedAndMergedIntoTheKeptPart) {
    doc::WordDocument d = doc::new_word_document();
    // A new document writes no more than this, and the comparison is exact, so a setting added to
    // the defaults will show here first. The note properties are empty because the document has no
    // notes parts.
    EXPECT_EQ(settings_body(d),
              "<w:zoom w:percent=\"100\"/><w:defaultTabStop w:val=\"720\"/><w:characterSpacingControl w:val=\"doNotCompress\"/><w:footnotePr>"
              "</w:footnotePr><w:endnotePr></w:endnotePr><w:compat><w:compatSetting w:name=\"compatibilityMode\" "
              "w:uri=\"http://schemas.microsoft.com/office/word\" w:val=\"15\"/></w:compat>");
    struct Case {
        const char* name;
        std::function<void(doc::DocumentSettings&)> set;
        std::string expected;
    };
    // Zoom is held between 10 and 500, also where the kind of zoom makes the number secondary.
    // Lengths are in twentieths of a point within limits: a tab stop of 0 becomes 20 and one of
    // 5000 stops at 31680, a grid of 0.1 points is raised to 10, and a math indent that is not a
    // number becomes 1440. The compatibility mode ends up between 11 and 15, and the hyphen limit
    // stops at 32767.
    const Case cases[] = {
        {"zoom below the range", [](auto& s) { s.zoom_kind = doc::ZoomKind::PercentOnly, s.zoom_percent = 5; },
         "<w:zoom w:percent=\"10\"/>"},
        {"zoom above the range", [](auto& s) { s.zoom_kind = doc::ZoomKind::PercentOnly, s.zoom_percent = 900; },
         "<w:zoom w:percent=\"500\"/>"},
        {"zoom to the page", [](auto& s) { s.zoom_kind = doc::ZoomKind::FullPage, s.zoom_percent = 0; },
         "<w:zoom w:val=\"fullPage\" w:percent=\"10\"/>"},
        {"zoom to the window", [](auto& s) { s.zoom_kind = doc::ZoomKind::BestFit, s.zoom_percent = 90; },
         "<w:zoom w:val=\"bestFit\" w:percent=\"90\"/>"},
        {"zoom to the text", [](auto& s) { s.zoom_kind = doc::ZoomKind::TextFit, s.zoom_percent = 150; },
         "<w:zoom w:val=\"textFit\" w:percent=\"150\"/>"},
        {"compatibility flags off", [](auto& s) { s.balance_single_byte_double_byte_width = s.do_not_wrap_text_with_punct = false; },
         "<w:compat><w:balanceSingleByteDoubleByteWidth w:val=\"0\"/><w:doNotWrapTextWithPunct w:val=\"0\"/>"
         "<w:compatSetting"},
        {"compatibility flags on", [](auto& s) { s.balance_single_byte_double_byte_width = s.do_not_wrap_text_with_punct = true; },
         "<w:compat><w:balanceSingleByteDoubleByteWidth w:val=\"1\"/><w:doNotWrapTextWithPunct w:val=\"1\"/>"
         "<w:compatSetting"},
        {"pictures compressed by choice", [](auto& s) { s.do_not_auto_compress_pictures = false; },
         "</w:compat><w:doNotAutoCompressPictures w:val=\"0\"/>"},
        {"math settings", [](auto& s) { s.math = doc::MathSettings{doc::MathBrkBin::Repeat, doc::MathBrkBinSub::PlusMinus, 36, false}; },
         "</w:compat><m:mathPr><m:brkBin m:val=\"repeat\"/><m:brkBinSub m:val=\"+-\"/><m:wrapIndent m:val=\"720\"/>"
         "</m:mathPr>"},
        {"math wrapped right", [](auto& s) { s.math = doc::MathSettings{.wrap_right = true}; },
         "<m:mathPr><m:brkBin m:val=\"before\"/><m:brkBinSub m:val=\"--\"/><m:wrapRight/></m:mathPr>"},
        {"math indent not a number", [](auto& s) { s.math = doc::MathSettings{.wrap_indent = std::nanf("")}; },
         "<m:wrapIndent m:val=\"1440\"/>"},
        {"tab stop of 0", [](auto& s) { s.default_tab_stop = 0; }, "<w:defaultTabStop w:val=\"20\"/>"},
        {"tab stop of 5000", [](auto& s) { s.default_tab_stop = 5000; }, "<w:defaultTabStop w:val=\"31680\"/>"},
        {"hyphenation zone", [](auto& s) { s.hyphenation_zone = 18.5f; }, "<w:hyphenationZone w:val=\"370\"/>"},
        {"drawing grid", [](auto& s) { s.drawing_grid_horizontal_spacing = 0.1f; },
         "<w:drawingGridHorizontalSpacing w:val=\"10\"/>"},
        {"compatibility mode 0", [](auto& s) { s.compatibility_mode = 0; }, "w:val=\"11\"/></w:compat>"},
        {"compatibility mode 99", [](auto& s) { s.compatibility_mode = 99; }, "w:val=\"15\"/></w:compat>"},
        {"hyphen limit", [](auto& s) { s.consecutive_hyphen_limit = 70000; }, "<w:consecutiveHyphenLimit w:val=\"32767\"/>"},
        {"moves and capitals", [](auto& s) { s.track_moves = false, s.hyphenate_caps = false; },
         "<w:doNotTrackMoves/><w:defaultTabStop w:val=\"720\"/><w:doNotHyphenateCaps/>"},
        {"flags in order", [](auto& s) { s.remove_personal_information = s.mirror_margins = s.track_revisions = true; },
         "<w:removePersonalInformation/><w:mirrorMargins/><w:trackRevisions/>"},
        {"changes shown accepted", [](auto& s) { s.show_insertions_and_deletions = false, s.track_revisions = true; },
         "<w:revisionView w:insDel=\"0\"/><w:trackRevisions/>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new document, so settings do not add up from one case to the
        // next and the document used after the loop still has its defaults.
        doc::WordDocument x = doc::new_word_document();
        c.set(x.settings);
        EXPECT_NE(settings_body(x).find(c.expected), std::string::npos) << settings_body(x);
    }
    EXPECT_EQ(settings_body(d).find("hyphenationZone"), std::string::npos);  // 18 points is the default

    // An attached template: trimmed, an external relationship; spaces alone write none.
    d.settings.attached_template = "   ";
    EXPECT_EQ(settings_body(d).find("attachedTemplate"), std::string::npos);
    d.settings.attached_template = " C:\\Templates\\Report.dotx ";
    auto parts = parts_of(d);
    // The settings part has its own relationships, counted from 1, so the id does not depend on
    // those of the main document. The template is marked external because it is not in the
    // package.
    EXPECT_NE(parts.at("word/settings.xml").find("<w:attachedTemplate r:id=\"rId1\"/>"), std::string::npos);
    EXPECT_NE(parts.at("word/_rels/settings.xml.rels").find("Target=\"C:\\Templates\\Report.dotx\" TargetMode=\"External\""),
              std::string::npos);

    // Footnotes in the package: their separators are named in the properties.
    const auto note = doc::add_story_part(d, doc::StoryKind::Footnote, blocks_of({para("note")}));
    d.body = blocks_of({para("x" + std::string(kObj), {InlineObject{doc::obj::NoteRef{doc::NoteKind::Footnote, note, ""}}})});
    EXPECT_NE(settings_body(d).find("<w:footnotePr><w:footnote w:id=\"-1\"/><w:footnote w:id=\"0\"/></w:footnotePr>"
                                    "<w:endnotePr></w:endnotePr>"),
              std::string::npos);
    {
        // The continuation notice takes id 1; an endnote part made for its
        // special notes alone names them too.
        doc::WordDocument n = d;
        n.footnote_specials.continuation_notice = blocks_of({para("continued")});
        n.endnote_specials.separator = blocks_of({para("---")});
        EXPECT_NE(settings_body(n).find("<w:footnotePr><w:footnote w:id=\"-1\"/><w:footnote w:id=\"0\"/>"
                                        "<w:footnote w:id=\"1\"/></w:footnotePr><w:endnotePr><w:endnote w:id=\"-1\"/>"
                                        "<w:endnote w:id=\"0\"/></w:endnotePr>"),
                  std::string::npos)
            << settings_body(n);
    }

    // A document holding media asks that its pictures stay as they are,
    // unless it says otherwise; one without media says nothing.
    EXPECT_EQ(settings_body(d).find("doNotAutoCompressPictures"), std::string::npos);
    {
        doc::WordDocument m = d;
        // The pictures need not be referred to or be valid: the writer goes by the document
        // holding any media. Eight zero bytes are enough to bring the setting in.
        m.media["word/media/image1.png"] = std::make_shared<const std::vector<uint8_t>>(8, uint8_t{0});
        EXPECT_NE(settings_body(m).find("<w:doNotAutoCompressPictures w:val=\"1\"/>"), std::string::npos);
        m.settings.do_not_auto_compress_pictures = false;
        EXPECT_NE(settings_body(m).find("<w:doNotAutoCompressPictures w:val=\"0\"/>"), std::string::npos);
    }

    // Kept settings the model does not describe survive; modelled ones are the model's.
    const std::string kept =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:settings "
        "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:zoom w:percent=\"120\"/>"
        "<w:defaultTabStop w:val=\"1\"/><w:rsids><w:rsidRoot w:val=\"00AB12CD\"/></w:rsids></w:settings>";
    // The original settings part, kept from reading. The writer goes through it and replaces what
    // the model describes, so the tab stop of 1 gives way to 720, while the revision ids are
    // unknown to the model and must survive.
    d.side_data["tressel:settings.orig"] = std::make_shared<const std::vector<uint8_t>>(kept.begin(), kept.end());
    const auto merged = settings_body(d);
    EXPECT_NE(merged.find("<w:rsids><w:rsidRoot w:val=\"00AB12CD\"/></w:rsids>"), std::string::npos) << merged;
    // (The kept root binds neither m nor r: taken elements declare both.)
    EXPECT_NE(merged.find("r:id=\"rId1\"/><w:defaultTabStop xmlns:m="), std::string::npos) << merged;
    EXPECT_NE(merged.find(" w:val=\"720\"/><w:characterSpacingControl"), std::string::npos) << merged;
    // Were the old tab stop still there, it would stand directly before the revision ids, as in
    // the kept text.
    EXPECT_EQ(merged.find("w:val=\"1\"/><w:rsids"), std::string::npos);
}

}  // namespace
}  // namespace tressel::docx

namespace tressel::docx {
namespace {

// ---- Glossary, special notes, table-style bands, enclosed characters -------

doc::BuildingBlock building_block(std::string name, std::string text) {
    doc::BuildingBlock b;
    b.name = std::move(name);
    b.blocks = blocks_of({para(std::move(text))});
    return b;
}

// A document with a glossary written and read back: the reader's
// fingerprint and kept glossary part are in it.
doc::WordDocument read_with_glossary() {
    doc::WordDocument d = doc::new_word_document();
    d.glossary = {building_block("Cover", "cover text")};
    const auto bytes = write_docx(d);
    EXPECT_TRUE(bytes);
    auto read = read_docx(*bytes);
    EXPECT_TRUE(read);
    // A failed read gives a new document instead of a moved-from or missing one. The caller then
    // stops at its check of the glossary's size.
    return read ? std::move(*read) : doc::new_word_document();
}

TEST(DocxWriterGlossary, UnchangedCopiedChangedRewrittenEmptiedDropped) {
    const doc::WordDocument read = read_with_glossary();
    ASSERT_EQ(read.glossary.size(), 1u);
    ASSERT_TRUE(read.side_data.contains(std::string(kGlossaryReadKey)));
    ASSERT_TRUE(read.side_data.contains("word/glossary1.xml"));
    EXPECT_FALSE(glossary_changed_since_read(read));

    // Unchanged and kept: the kept part goes back as it was (marked here so
    // that a rewrite would show).
    doc::WordDocument kept = read;
    std::string marked(read.side_data.at("word/glossary1.xml")->begin(), read.side_data.at("word/glossary1.xml")->end());
    // Both words have five letters, and the model still says Cover. The marked word can therefore
    // appear in the output only if the kept bytes were copied, and the fingerprint of the model is
    // not affected.
    marked.replace(marked.find("Cover"), 5, "Kept!");
    kept.side_data["word/glossary1.xml"] = std::make_shared<const std::vector<uint8_t>>(marked.begin(), marked.end());
    auto parts = parts_of(kept);
    ASSERT_TRUE(parts.contains("word/glossary1.xml"));
    EXPECT_NE(parts.at("word/glossary1.xml").find("Kept!"), std::string::npos);
    EXPECT_EQ(count(parts.at("word/_rels/document.xml.rels"), "glossaryDocument"), 1u);

    // Changed: written from the model, the kept root left out.
    doc::WordDocument changed = kept;
    // The name alone is changed, which must be enough to alter the fingerprint. From here on the
    // kept part is out of date; copying it would bring back the old name.
    changed.glossary[0].name = "Changed";
    EXPECT_TRUE(glossary_changed_since_read(changed));
    parts = parts_of(changed);
    ASSERT_TRUE(parts.contains("word/glossary1.xml"));
    EXPECT_NE(parts.at("word/glossary1.xml").find("<w:name w:val=\"Changed\"/>"), std::string::npos);
    EXPECT_EQ(parts.at("word/glossary1.xml").find("Kept!"), std::string::npos);
    // One relationship, because the kept one is dropped together with the part it led to. Two
    // would give the document two glossaries.
    EXPECT_EQ(count(parts.at("word/_rels/document.xml.rels"), "glossaryDocument"), 1u);

    // Emptied: no glossary at all.
    doc::WordDocument emptied = kept;
    emptied.glossary.clear();
    EXPECT_TRUE(glossary_changed_since_read(emptied));
    parts = parts_of(emptied);
    for (const auto& [name, text] : parts) EXPECT_EQ(name.find("glossary"), std::string::npos) << name;
    EXPECT_EQ(parts.at("word/_rels/document.xml.rels").find("glossaryDocument"), std::string::npos);

    // Unchanged without kept roots: written from the model.
    doc::WordDocument unkept = kept;
    // The kept part's bytes remain, but nothing ties them to the main document any more. The
    // writer must fall back to the model and not leave the glossary out, so the name Cover is
    // expected instead of the marked one.
    unkept.side_data.erase("tressel:unmodelled.roots");
    parts = parts_of(unkept);
    ASSERT_TRUE(parts.contains("word/glossary1.xml"));
    EXPECT_NE(parts.at("word/glossary1.xml").find("<w:name w:val=\"Cover\"/>"), std::string::npos);

    // Never read: a glossary is new when it is not empty.
    doc::WordDocument fresh = doc::new_word_document();
    EXPECT_FALSE(glossary_changed_since_read(fresh));
    fresh.glossary = {building_block("New", "new text")};
    EXPECT_TRUE(glossary_changed_since_read(fresh));
}

// Gives an empty string when there is no footnotes part, so the tests report a failed search
// rather than an exception.
std::string footnotes_of(const doc::WordDocument& d) {
    const auto parts = parts_of(d);
    const auto it = parts.find("word/footnotes.xml");
    return it == parts.end() ? std::string() : it->second;
}

// Makes n footnotes and one paragraph that refers to them in order, with an x after each mark.
// Text and references are built in the same loop because the placeholders are matched to the
// objects by position.
doc::WordDocument with_footnotes(size_t n) {
    doc::WordDocument d = doc::new_word_document();
    std::string text;
    std::vector<InlineObject> refs;
    for (size_t i = 0; i < n; ++i) {
        const auto id = doc::add_story_part(d, doc::StoryKind::Footnote, blocks_of({para("note " + std::to_string(i))}));
        text += std::string(kObj) + "x";
        refs.push_back(InlineObject{doc::obj::NoteRef{doc::NoteKind::Footnote, id, ""}});
    }
    d.body = blocks_of({para(text, refs)});
    return d;
}

TEST(DocxWriterNotes, SpecialNotesAndTheContinuationNotice) {
    const std::string kDefaultSeparator =
        "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:pPr><w:spacing w:after=\"0\" w:line=\"240\" "
        "w:lineRule=\"auto\"/></w:pPr><w:r><w:separator/></w:r></w:p></w:footnote>";
    const std::string kDefaultContinuation =
        "<w:footnote w:type=\"continuationSeparator\" w:id=\"0\"><w:p><w:pPr><w:spacing w:after=\"0\" w:line=\"240\" "
        "w:lineRule=\"auto\"/></w:pPr><w:r><w:continuationSeparator/></w:r></w:p></w:footnote>";
    {
        // One reference, no special notes: the two defaults, then note 1.
        const std::string f = footnotes_of(with_footnotes(1));
        EXPECT_NE(f.find(kDefaultSeparator + kDefaultContinuation + "<w:footnote w:id=\"1\">"), std::string::npos) << f;
        EXPECT_EQ(f.find("continuationNotice"), std::string::npos);
    }
    {
        // The document's continuation notice takes id 1: the notes and their
        // references move up by one.
        doc::WordDocument d = with_footnotes(3);
        d.footnote_specials.continuation_notice = blocks_of({para("continued on the next page")});
        const auto parts = parts_of(d);
        const std::string& f = parts.at("word/footnotes.xml");
        EXPECT_NE(f.find(kDefaultContinuation + "<w:footnote w:type=\"continuationNotice\" w:id=\"1\"><w:p>"),
                  std::string::npos)
            << f;
        EXPECT_NE(f.find("continued on the next page"), std::string::npos);
        for (const char* id : {"2", "3", "4"}) {
            EXPECT_NE(f.find(std::string("<w:footnote w:id=\"") + id + "\">"), std::string::npos) << id;
            EXPECT_NE(body_of(parts).find(std::string("<w:footnoteReference w:id=\"") + id + "\"/>"), std::string::npos)
                << id;
        }
        // Id 1 now belongs to the notice. An ordinary note with the same id would make the
        // reference ambiguous, so none may be left there.
        EXPECT_EQ(f.find("<w:footnote w:id=\"1\">"), std::string::npos);
    }
    {
        // The document's own separator with its text; a set but empty
        // continuation separator is one empty paragraph.
        doc::WordDocument d = with_footnotes(1);
        d.footnote_specials.separator = blocks_of({para("~~~")});
        // An empty list is not the same as no list. With no list the default separator line is
        // written; an empty one means that the document wants nothing shown, and only the
        // paragraph that a note must have remains.
        d.footnote_specials.continuation_separator = doc::BlockList{};
        const std::string f = footnotes_of(d);
        EXPECT_NE(f.find("<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:t xml:space=\"preserve\">~~~</w:t>"),
                  std::string::npos)
            << f;
        EXPECT_NE(f.find("<w:footnote w:type=\"continuationSeparator\" w:id=\"0\"><w:p/></w:footnote>"), std::string::npos);
    }
    {
        // Only endnote special notes: an endnotes part, no footnotes part.
        doc::WordDocument d = doc::new_word_document();
        // No endnote is referred to. The part is made for the sake of the document's own
        // separator, and the continuation separator that was not set is added in its default form.
        d.endnote_specials.separator = blocks_of({para("---")});
        const auto parts = parts_of(d);
        EXPECT_FALSE(parts.contains("word/footnotes.xml"));
        ASSERT_TRUE(parts.contains("word/endnotes.xml"));
        EXPECT_NE(parts.at("word/endnotes.xml").find("<w:endnote w:type=\"separator\" w:id=\"-1\"><w:p>"), std::string::npos);
        EXPECT_NE(parts.at("word/endnotes.xml").find("<w:endnote w:type=\"continuationSeparator\" w:id=\"0\">"),
                  std::string::npos);
        EXPECT_NE(parts.at("word/_rels/document.xml.rels").find("Target=\"endnotes.xml\""), std::string::npos);
    }
}

TEST(DocxWriterStory, ANoteOwnMarkIsRaisedUnlessStyledOrAligned) {
    struct Case {
        const char* name;
        CharProps props;
        bool raised;
    };
    CharProps styled;
    styled.style = "FootnoteReference";
    CharProps lowered;
    lowered.vert_align = doc::RunVertAlign::Subscript;
    const Case cases[] = {{"plain", {}, true}, {"styled", styled, false}, {"aligned", lowered, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc::WordDocument d = doc::new_word_document();
        // The note's text refers to the note itself, so the number is needed before the text can
        // be built. The story is added empty and filled in the next step.
        const auto id = doc::add_story_part(d, doc::StoryKind::Footnote, {});
        d.parts[id].blocks = blocks_of({para(std::string(kObj) + " text",
                                             {InlineObject{doc::obj::NoteRef{doc::NoteKind::Footnote, id, ""}}}, c.props)});
        d.body = blocks_of({para("x" + std::string(kObj), {InlineObject{doc::obj::NoteRef{doc::NoteKind::Footnote, id, ""}}})});
        const std::string f = footnotes_of(d);
        const size_t mark = f.find("<w:footnoteRef/>");
        ASSERT_NE(mark, std::string::npos) << f;
        // Cuts out the run that holds the mark, from its opening tag up to the mark, so that
        // raised text elsewhere in the part cannot decide the result. A style or an alignment on
        // the mark counts as a choice already made, and the writer adds nothing to it.
        const size_t run = f.rfind("<w:r>", mark);
        const std::string mark_run = f.substr(run, mark - run);
        EXPECT_EQ(mark_run.find("<w:vertAlign w:val=\"superscript\"/>") != std::string::npos, c.raised) << mark_run;
    }
}

TEST(DocxWriterStyles, TableStyleBandSizesThroughTheChain) {
    doc::WordDocument d = doc::new_word_document();
    d.styles = empty_style_sheet();
    auto add_table_style = [&](std::string id, std::optional<std::string> based_on, std::optional<uint32_t> rows,
                               std::optional<uint32_t> cols) {
        WordStyle s;
        s.id = std::move(id);
        s.kind = StyleKind::TableStyle;
        s.built_in = true;
        s.based_on = std::move(based_on);
        // The table properties are set only if a size is given. Otherwise the style has none at
        // all, which is how the styles that take their bands from the chain are built.
        if (rows || cols) {
            TableStyleProps t;
            t.row_band_size = rows;
            t.col_band_size = cols;
            s.table = t;
        }
        d.styles.append(s);
    };
    // Sizes are written out for styles based directly on this one. OnNormal gets 2 and 3 from it,
    // and OwnRows takes the columns from it but keeps its own rows, cut from 5000 to 1000. A style
    // one step further away gets nothing.
    add_table_style("TableNormal", std::nullopt, 2, 3);
    add_table_style("OnNormal", "TableNormal", std::nullopt, std::nullopt);  // the chain's bands
    add_table_style("OnOnNormal", "OnNormal", std::nullopt, std::nullopt);   // its own: none
    add_table_style("OwnRows", "TableNormal", 5000, std::nullopt);           // its own rows, the chain's columns
    const std::string styles = parts_of(d).at("word/styles.xml");
    auto style_text = [&](std::string_view id) {
        // Cuts one style out of the part, from its id to its closing tag, because the other styles
        // have band sizes of their own that a search over the whole part would find.
        const size_t at = styles.find("w:styleId=\"" + std::string(id) + "\"");
        return styles.substr(at, styles.find("</w:style>", at) - at);
    };
    EXPECT_NE(style_text("OnNormal").find("<w:tblPr><w:tblStyleRowBandSize w:val=\"2\"/><w:tblStyleColBandSize w:val=\"3\"/>"
                                          "</w:tblPr>"),
              std::string::npos)
        << style_text("OnNormal");
    EXPECT_EQ(style_text("OnOnNormal").find("BandSize"), std::string::npos) << style_text("OnOnNormal");
    EXPECT_NE(style_text("OwnRows").find("<w:tblStyleRowBandSize w:val=\"1000\"/><w:tblStyleColBandSize w:val=\"3\"/>"),
              std::string::npos)
        << style_text("OwnRows");
}

TEST(DocxWriterStory, EnclosedCharactersAsSixRuns) {
    struct Case {
        const char* name;
        const char* instr;
        bool locked, dirty;
        std::vector<std::string> runs;  // the instruction runs' properties and texts, after the begin run
    };
    // A 10-point run: the circle's text is 7 points raised 1 point; the
    // square's glyph 15 points lowered 2 points.
    const Case cases[] = {
        {"circle", "eq \\o\\ac(\u25CB,1)", false, false,
         {"<w:r><w:rPr><w:sz w:val=\"20\"/></w:rPr><w:instrText xml:space=\"preserve\"> eq \\o\\ac(\u25CB</w:instrText></w:r>",
          "<w:r><w:rPr><w:sz w:val=\"20\"/></w:rPr><w:instrText xml:space=\"preserve\">,</w:instrText></w:r>",
          "<w:r><w:rPr><w:position w:val=\"2\"/><w:sz w:val=\"14\"/></w:rPr><w:instrText xml:space=\"preserve\">1</w:instrText></w:r>",
          "<w:r><w:rPr><w:sz w:val=\"20\"/></w:rPr><w:instrText xml:space=\"preserve\">)</w:instrText></w:r>"}},
        {"square, locked and dirty", "eq \\o\\ac(\u25A1,A) \\* enlarge", true, true,
         {"<w:r><w:rPr><w:position w:val=\"-4\"/><w:sz w:val=\"30\"/></w:rPr><w:instrText xml:space=\"preserve\"> eq \\o\\ac(\u25A1</w:instrText></w:r>",
          "<w:r><w:rPr><w:sz w:val=\"20\"/></w:rPr><w:instrText xml:space=\"preserve\">,</w:instrText></w:r>",
          "<w:r><w:rPr><w:sz w:val=\"20\"/></w:rPr><w:instrText xml:space=\"preserve\">A</w:instrText></w:r>",
          "<w:r><w:rPr><w:sz w:val=\"20\"/></w:rPr><w:instrText xml:space=\"preserve\">)</w:instrText></w:r>"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc::WordDocument d = doc::new_word_document();
        CharProps ten;
        ten.size = 10;
        doc::obj::Field field;
        field.instr = c.instr;
        // An enclosed character is drawn from its instruction alone. The result is therefore not
        // written, and neither is the separator that would come before it.
        field.result = "ignored";
        field.locked = c.locked;
        field.dirty = c.dirty;
        d.body = blocks_of({para(std::string(kObj), {InlineObject{field}}, ten)});
        const std::string body = body_of(parts_of(d));
        // The begin run, four instruction runs and the end run have to follow each other without a
        // gap, so they are joined and searched as one text. The lock is written on the begin mark,
        // while the dirty flag is left out. The switch after the closing bracket in the second
        // case is not written either.
        std::string expected = c.locked ? "<w:r><w:rPr><w:sz w:val=\"20\"/></w:rPr><w:fldChar w:fldCharType=\"begin\" "
                                          "w:fldLock=\"1\"/></w:r>"
                                        : "<w:r><w:rPr><w:sz w:val=\"20\"/></w:rPr><w:fldChar w:fldCharType=\"begin\"/></w:r>";
        for (const auto& r : c.runs) expected += r;
        expected += "<w:r><w:rPr><w:sz w:val=\"20\"/></w:rPr><w:fldChar w:fldCharType=\"end\"/></w:r>";
        EXPECT_NE(body.find(expected), std::string::npos) << body;
        EXPECT_EQ(body.find("w:dirty"), std::string::npos);
        EXPECT_EQ(body.find("separate"), std::string::npos);
        EXPECT_EQ(body.find("ignored"), std::string::npos);
    }
}

}  // namespace
}  // namespace tressel::docx

namespace tressel::docx {
namespace {

// A paragraph of `words` words whose formats alternate word by word: one run
// per word, as long text converted with widened spaces has.
doc::Paragraph alternating_paragraph(size_t words) {
    doc::Paragraph p = doc::new_paragraph();
    CharProps plain, bold;
    plain.size = 10;
    bold.size = 10;
    bold.bold = true;
    for (size_t i = 0; i < words; ++i) {
        // Every third word holds an ampersand, so escaping makes the written text longer than the
        // model's. Run lengths are taken from the word before escaping, because they count bytes
        // of the model's text.
        const std::string word = i % 3 == 2 ? "x&y " : "word ";
        p.text += word;
        // The formats alternate, so no two neighbouring runs are equal and the writer cannot join
        // them: there are as many runs as words.
        p.runs.push_back({word.size(), i % 2 ? bold : plain});
    }
    return p;
}

// Compares addresses, not values: two runs count as one entry only if they share the same
// properties object. The pointers are good for as long as the paragraph lives, and the caller only
// counts them.
std::set<const CharProps*> distinct_props(const doc::Paragraph& p) {
    std::set<const CharProps*> seen;
    for (const auto& r : p.runs) seen.insert(&r.props.get());
    return seen;
}

// The main document is compressed while it is written; the package is the
// one the whole parts give, byte for byte, in the body and in table cells.
TEST(DocxWriterPackage, AMainDocumentCompressedAsItIsWrittenIsThePackageOfTheWholeParts) {
    doc::WordDocument d = doc::new_word_document();
    doc::Table t;
    t.grid = {200.0f};
    doc::Row row;
    doc::Cell cell;
    // The long paragraph in a cell shows that text inside a table is handed on in pieces just as
    // text in the body is.
    cell.blocks = blocks_of({alternating_paragraph(12000)});
    row.cells.push_back(std::move(cell));
    t.rows.push_back(std::move(row));
    d.body = blocks_of({alternating_paragraph(30000), para("between")});
    d.body.push_back(doc::make_block(std::move(t)));
    for (int i = 0; i < 3000; ++i) d.body.push_back(doc::make_block(para("paragraph " + std::to_string(i))));

    WriteReport report;
    const auto parts = build_docx_parts(d, DocxPackageKind::Document, report);
    ASSERT_TRUE(parts);
    std::vector<PackageEntry> entries;
    size_t document_size = 0;
    for (const auto& p : *parts) {
        if (p.name == "word/document.xml") document_size = p.bytes.size();
        // The entry only points at the bytes of the part and does not own them, so the parts must
        // stay alive and unchanged until the package has been written.
        entries.push_back({p.name, std::span(reinterpret_cast<const uint8_t*>(p.bytes.data()), p.bytes.size())});
    }
    // More than 3 MiB of markup. A small document might be compressed in one go, and the test
    // would then say nothing about the joins between pieces.
    EXPECT_GT(document_size, 3u << 20);  // handed on in several pieces
    const auto whole = write_zip_package(entries);
    ASSERT_TRUE(whole);
    const auto written = write_docx(d);
    ASSERT_TRUE(written);
    // Compared inside a truth check, so a failure does not print two whole packages.
    EXPECT_TRUE(*written == *whole);

    // Read back, runs of equal properties among their neighbours share them.
    const auto back = read_docx(*written);
    ASSERT_TRUE(back);
    const auto& first = std::get<doc::Paragraph>(back->body.at(0)->v);
    EXPECT_EQ(first.runs.size(), 30000u);
    // Thirty thousand runs need just two property objects, the plain and the bold one. Without
    // sharing, a long text of this kind would hold one object per run.
    EXPECT_EQ(distinct_props(first).size(), 2u);
}

}  // namespace
}  // namespace tressel::docx

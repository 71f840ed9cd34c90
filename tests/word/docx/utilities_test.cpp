/*
 * Table-driven checks of the small helpers that turn document XML and stored properties into
 * points, names, kept attributes and child lists. The tests build input with fragment() or a doc
 * struct, call a helper and compare whole results, so the order of the output counts as well as
 * its content. Several helpers are step readers that hand out one item per call and end with an
 * empty result or a null pointer; the tests drain those into a vector before comparing. Oversized
 * inputs pin the caps on how much is read.
 */
#include "docx/read/props/utilities.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docx/math/omml.h"
#include "docx/namespaces.h"
#include "docx/read/props/borders.h"
#include "docx/write/settings_merge.h"
#include "support/xml_fragment.h"

namespace tressel::docx {
namespace {

using testing::fragment;

// Insets are in EMU, 12700 to the point, and come back clamped to 0..1584 pt: 91440 / 12700 = 7.2,
// and 20116800 / 12700 = 1584 is the last value before the cap takes hold. A body without an inset
// gets 7.2 pt for the first and third entry and 3.6 pt for the other two.
TEST(ReaderUtilities, TextBoxInsets) {
    struct Case {
        std::optional<std::array<int32_t, 4>> emu;
        std::array<float, 4> want;
    };
    const Case cases[] = {
        {std::nullopt, {7.2f, 3.6f, 7.2f, 3.6f}},
        {std::array<int32_t, 4>{91440, 45720, 91440, 45720}, {7.2f, 3.6f, 7.2f, 3.6f}},
        {std::array<int32_t, 4>{20116800, 20116801, INT32_MAX, 0}, {1584, 1584, 1584, 0}},
        // A negative inset leaves no margin rather than the largest one.
        {std::array<int32_t, 4>{-1, -914400, INT32_MIN, 12700}, {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        doc::TextBody body;
        if (c.emu) {
            std::array<uint32_t, 4> stored{};
            // The field is unsigned, so -1 is stored as 4294967295. The helper has to read the
            // bits as signed again, or that value would clamp to 1584 instead of 0.
            for (size_t i = 0; i < 4; ++i) stored[i] = static_cast<uint32_t>((*c.emu)[i]);
            body.inset = stored;
        }
        const std::array<float, 4> got = text_box_insets_pt(body);
        for (size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(got[i], c.want[i]) << i;
    }
}

TEST(ReaderUtilities, RomanFontNames) {
    const std::string long_name(300, 'n');
    // Two entries pass. The family text is matched exactly, so "Roman" fails, and the first
    // w:family decides, which rules out "Twice". An empty name and a 300-character name are
    // dropped as well. "Georgia" shows that the family need not be the first child.
    const XmlElement fonts = fragment(
        "<w:fonts><w:font w:name=\"Times New Roman\"><w:family w:val=\"roman\"/></w:font>"
        "<w:font w:name=\"Upper\"><w:family w:val=\"Roman\"/></w:font>"
        "<w:font w:name=\"" + long_name + "\"><w:family w:val=\"roman\"/></w:font>"
        "<w:font w:name=\"\"><w:family w:val=\"roman\"/></w:font>"
        "<w:font w:name=\"Arial\"><w:family w:val=\"swiss\"/></w:font>"
        "<w:font w:name=\"Plain\"/>"
        "<w:font w:name=\"Twice\"><w:family w:val=\"swiss\"/><w:family w:val=\"roman\"/></w:font>"
        "<w:other w:name=\"Not a font\"><w:family w:val=\"roman\"/></w:other>"
        "<w:font w:name=\"Georgia\"><w:panose1 w:val=\"0\"/><w:family w:val=\"roman\"/></w:font></w:fonts>");
    EXPECT_EQ(roman_font_names(fonts), (std::vector<std::string>{"Times New Roman", "Georgia"}));

    std::string many = "<w:fonts>";
    // The same name is used throughout because repeats are not merged: 2100 equal entries still
    // fill the list up to its cap of 2000.
    for (int i = 0; i < 2100; ++i) many += "<w:font w:name=\"F\"><w:family w:val=\"roman\"/></w:font>";
    EXPECT_EQ(roman_font_names(fragment(many + "</w:fonts>")).size(), 2000u);
}

TEST(ReaderUtilities, FillStyleElements) {
    EXPECT_TRUE(collect_fill_style_elements(nullptr).empty());
    const XmlElement list = fragment(
        "<a:fillStyleLst> <a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>text<a:gradFill rotWithShape=\"1\"/>"
        "</a:fillStyleLst>");
    const auto got = collect_fill_style_elements(&list);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0]->name, "a:solidFill");
    // The blank after the opening tag is child 0 of the list, so the first fill sits at
    // children[1]. The result skips such text nodes, which is why its indexes differ from those of
    // the children.
    EXPECT_EQ(*got[0], *list.children[1].element());
    EXPECT_EQ(xml_attr(*got[1], "rotWithShape"), "1");

    std::string many = "<a:bgFillStyleLst>";
    for (int i = 0; i < 1005; ++i) many += "<a:noFill/>";
    const XmlElement big = fragment(many + "</a:bgFillStyleLst>");
    // Elements past the cap are cut off quietly: 1005 go in and 999 come out.
    EXPECT_EQ(collect_fill_style_elements(&big).size(), 999u);
}

std::vector<std::string> kept(std::string_view style) {
    std::vector<std::string> out;
    // The flag comes from the whole style before the walk starts, because it decides the fate of
    // declarations such as margin-left wherever they stand in relation to position.
    auto step = kept_style_declarations(style, style_has_absolute_position(style));
    while (auto d = step.next()) out.emplace_back(*d);
    return out;
}

TEST(ReaderUtilities, KeptStyleDeclarations) {
    struct Case {
        std::string style;
        std::vector<std::string> want;
    };
    // Width is dropped with or without absolute position, while margin-left goes only with it, so
    // the second case keeps the margin and the relative case keeps top and left. Kept text is
    // trimmed at its ends but otherwise unchanged, inner blanks and letter case included. Blank
    // pieces between semicolons yield nothing, yet a word without a colon is kept.
    const Case cases[] = {
        {"position:absolute;margin-left:10pt;width:100pt ;z-index:2",
         {"position:absolute", "z-index:2"}},
        {"margin-left:10pt;width:100pt ;z-index:2", {"margin-left:10pt", "z-index:2"}},
        {" Position : ABSOLUTE ; TOP:1pt;Left:2pt;margin-top:3pt;Height:4pt;flip:x;rotation:90;;mso-x:y",
         {"Position : ABSOLUTE", "mso-x:y"}},
        {"position:relative;top:1pt;left:2pt", {"position:relative", "top:1pt", "left:2pt"}},
        {"", {}},
        {" ; ;", {}},
        {"visibility", {"visibility"}},
    };
    for (const Case& c : cases) EXPECT_EQ(kept(c.style), c.want) << c.style;
    // The whole value has to match; starting with "absolute" is not enough.
    EXPECT_FALSE(style_has_absolute_position("position:absolutely"));
}

TEST(ReaderUtilities, KeptShadingAttributes) {
    doc::ShadingBinding b;
    b.attributes = {{"w:themeFillTint", "99"}, {"w:fill", std::string(65, 'A')}, {"w:val", "clear"},
                    {"w:color", "auto"}, {"w:themeFill", "accent1"}, {"w:other", "x"}};
    using Pairs = std::vector<std::pair<std::string_view, std::string_view>>;
    // The result has a fixed order of its own, whatever the order of the initialiser above. The
    // unknown w:other is dropped, and so is w:fill because its value has 65 characters.
    EXPECT_EQ(kept_shading_attributes(b), (Pairs{{"w:val", "clear"}, {"w:color", "auto"},
                                                 {"w:themeFill", "accent1"}, {"w:themeFillTint", "99"}}));
    b.attributes["w:fill"] = std::string(64, 'A');
    // 64 characters is the longest value kept, so w:fill now joins the other four.
    EXPECT_EQ(kept_shading_attributes(b).size(), 5u);
    EXPECT_TRUE(kept_shading_attributes(doc::ShadingBinding{}).empty());
}

TEST(ReaderUtilities, AllowedValueLists) {
    static constexpr std::string_view kTypes[] = {"none", "normal", "autoExp", "toolbar", "speller", "formFld",
                                                  "bbPlcHdr"};
    struct Case {
        std::vector<std::string> values;
        std::string want;
    };
    // Values that pass keep their order and their repeats. When none passes, the wrapper element
    // is left out too, so the output stays empty instead of holding an empty w:types.
    const Case cases[] = {
        {{"normal", "outsider", "toolbar"}, "<w:types><w:type w:val=\"normal\"/><w:type w:val=\"toolbar\"/></w:types>"},
        {{"outsider"}, ""},
        {{}, ""},
        {{"Normal"}, ""},
        {{"speller", "speller"}, "<w:types><w:type w:val=\"speller\"/><w:type w:val=\"speller\"/></w:types>"},
    };
    for (const Case& c : cases) {
        std::string out;
        write_allowed_value_list(out, "w:types", "w:type", c.values, kTypes);
        EXPECT_EQ(out, c.want);
    }
    std::string out;
    const std::vector<std::string> values{"p"};
    // An empty allowed list admits nothing; it does not mean "no restriction".
    write_allowed_value_list(out, "w:behaviors", "w:behavior", values, {});
    EXPECT_EQ(out, "");
}

TEST(ReaderUtilities, NamespaceDeclarations) {
    using Decls = std::vector<std::pair<std::string, std::string>>;
    const std::string w(kWordMainNs);
    for (const char* p : {"w", "m", "r"}) EXPECT_TRUE(needs_namespace_declaration(p, Decls{})) << p;
    EXPECT_TRUE(needs_namespace_declaration("w", Decls{{"w", "urn:elsewhere"}}));
    // Prefix and URI are compared as a pair. One right pair anywhere in the list is enough, even
    // after the same prefix was bound to another URI.
    EXPECT_FALSE(needs_namespace_declaration("w", Decls{{"w", "urn:elsewhere"}, {"w", w}}));
    EXPECT_TRUE(needs_namespace_declaration("m", Decls{{"w", w}}));
    EXPECT_TRUE(needs_namespace_declaration("w", Decls{{"W", w}}));
    // A prefix the helper does not know gives false whether declared or not, so callers get true
    // only for prefixes it can supply.
    EXPECT_FALSE(needs_namespace_declaration("zz", Decls{}));
    EXPECT_FALSE(needs_namespace_declaration("zz", Decls{{"zz", "urn:zz"}}));
}

TEST(ReaderUtilities, NameListPersons) {
    // Elements are matched by local name with letter case: plain Person and x:Person count,
    // b:Persons and b:namelist do not. A person has to be a direct child of a NameList that is
    // itself a direct child of the author, which excludes the one under b:Other and the one named
    // "direct". Both lists are walked, giving A, B, C.
    const XmlElement author = fragment(
        "<b:Author xmlns:b=\"urn:bib\"> <b:NameList><b:Person><b:Last>A</b:Last></b:Person>text"
        "<b:Persons/><Person><b:Last>B</b:Last></Person><b:Other><b:Person/></b:Other></b:NameList>"
        "<b:Person><b:Last>direct</b:Last></b:Person>"
        "<NameList><x:Person xmlns:x=\"urn:x\"><b:Last>C</b:Last></x:Person></NameList><b:namelist><b:Person/></b:namelist>"
        "</b:Author>");
    std::vector<std::string> got;
    auto step = name_list_persons(author);
    while (const XmlElement* p = step.next()) got.push_back(xml_text_content(*p));
    EXPECT_EQ(got, (std::vector<std::string>{"A", "B", "C"}));
    const XmlElement none = fragment("<b:Author xmlns:b=\"urn:bib\"><b:Person/></b:Author>");
    EXPECT_EQ(name_list_persons(none).next(), nullptr);
}

TEST(ReaderUtilities, MatrixRows) {
    const std::string m = "xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\"";
    std::string rows;
    for (int r = 0; r < 1005; ++r) rows += "<m:mr><m:e><m:r><m:t>x</m:t></m:r></m:e></m:mr>";
    std::string cells;
    for (int c = 0; c < 70; ++c) cells += "<m:e/>";
    // The matrix holds 1007 rows: an empty one, one with 70 cells, then 1005 with a single cell.
    // m:mPr is not a row and m:other is not a cell.
    const XmlElement matrix =
        fragment("<m:m " + m + "><m:mPr/><m:mr/><m:mr>" + cells + "<m:other/></m:mr>" + rows + "</m:m>");
    MatrixRowReader step(matrix, 0);
    std::vector<size_t> widths;
    while (auto row = read_matrix_row(step)) widths.push_back(row->size());
    // Rows stop at 1000 and cells at 64 per row, while an empty row still counts as a row of width
    // 0.
    ASSERT_EQ(widths.size(), 1000u);
    EXPECT_EQ(widths[0], 0u);
    EXPECT_EQ(widths[1], 64u);
    EXPECT_EQ(widths[2], 1u);

    // Past the depth bound a cell is there but empty.
    MatrixRowReader deep(matrix, kOmmlMaxDepth);
    (void)deep.next();
    (void)deep.next();
    // The third row is the first whose cell has content, hence the two skipped calls. The shallow
    // reader below reads the same cell at depth 0 and finds it filled, so the emptiness here comes
    // from the depth and not from the input.
    const auto row = deep.next();
    ASSERT_TRUE(row && row->size() == 1u);
    EXPECT_TRUE((*row)[0].empty());
    MatrixRowReader shallow(matrix, 0);
    (void)shallow.next();
    (void)shallow.next();
    EXPECT_FALSE((*shallow.next())[0].empty());
}

}  // namespace
}  // namespace tressel::docx

/*
 * Checks how a w:sectPr element becomes page geometry, columns, numbering, flags and header
 * references. Each test wraps a small XML body through section(), reads it and compares the
 * resulting values, in points where they are lengths. Bare numbers in the XML are twentieths of a
 * point, so 1440 is 72 points. The recurring rule is that bad input never fails the read: it is
 * clamped into range or replaced by a default. Children are read in document order, which matters
 * for margins.
 */
#include "docx/read/props/section_props.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/xml_fragment.h"

namespace tressel::docx {
namespace {

using testing::fragment;

// Supplies the w:sectPr wrapper, so callers pass child elements only; an empty string gives an
// element with no children.
SectionPropsRead section(const std::string& inner) {
    return read_section_properties(fragment("<w:sectPr>" + inner + "</w:sectPr>"));
}

TEST(SectionProps, Defaults) {
    const auto s = section("");
    EXPECT_TRUE(s.refs.empty());
    const doc::SectionProps& p = s.props;
    EXPECT_EQ(p, default_section_properties());
    EXPECT_EQ(p.page_w, 612.0f);
    EXPECT_EQ(p.page_h, 792.0f);
    EXPECT_FALSE(p.landscape);
    EXPECT_EQ(p.margin_top, 72.0f);
    EXPECT_EQ(p.margin_right, 72.0f);
    EXPECT_EQ(p.header, 36.0f);
    EXPECT_EQ(p.footer, 36.0f);
    EXPECT_EQ(p.gutter, 0.0f);
    // One column, a 36 point gap, no separator line and no individual widths.
    EXPECT_EQ(p.columns, (doc::Columns{1, 36.0f, false, {}}));
    EXPECT_EQ(p.start, doc::SectionStart::NextPage);
    EXPECT_FALSE(p.page_num_set);
    EXPECT_FALSE(p.doc_grid);
    EXPECT_TRUE(p.footnote_pr.empty() && p.endnote_pr.empty());
}

TEST(SectionProps, PageSizeAndMargins) {
    // 16838 / 20 = 841.9 and 11906 / 20 = 595.3. With no w:orient, a page wider than it is high
    // counts as landscape; an explicit orientation wins over the shape.
    auto p = section(R"(<w:pgSz w:w="16838" w:h="11906"/>)").props;
    EXPECT_NEAR(p.page_w, 841.9f, 1e-3);
    EXPECT_NEAR(p.page_h, 595.3f, 1e-3);
    EXPECT_TRUE(p.landscape);
    EXPECT_FALSE(section(R"(<w:pgSz w:w="16838" w:h="11906" w:orient="portrait"/>)").props.landscape);
    EXPECT_TRUE(section(R"(<w:pgSz w:orient="landscape"/>)").props.landscape);
    // 400 is only 20 points wide, too small to accept, so the width returns to the default just as
    // the unreadable height does.
    p = section(R"(<w:pgSz w:w="400" w:h="x"/>)").props;
    EXPECT_EQ(p.page_w, 612.0f);
    EXPECT_EQ(p.page_h, 792.0f);

    // The gutter of 500000 points is cut to 792, the longer side of the default page. A length
    // with a unit is converted too: 0.25in is 18 points.
    p = section(R"(<w:pgMar w:top="-1440" w:gutter="10000000" w:left="x" w:header="0.25in"/>)").props;
    EXPECT_EQ(p.margin_top, 72.0f);
    EXPECT_EQ(p.gutter, 792.0f);
    EXPECT_EQ(p.margin_left, 72.0f);
    EXPECT_EQ(p.header, 18.0f);
    // The cap is the page as known when the margins are read.
    p = section(R"(<w:pgMar w:gutter="10000000"/><w:pgSz w:w="20000" w:h="1000"/>)").props;
    // The size arrives after the margins, so the gutter keeps the cap taken from the default page
    // and is not cut again to the new 1000 point width.
    EXPECT_EQ(p.gutter, 792.0f);
    EXPECT_EQ(p.page_w, 1000.0f);
    // The page is 50 by 45 points and the cap is its longer side. Top comes down from 200 points,
    // and the unreadable bottom falls back to 72 before being cut to 50 as well.
    p = section(R"(<w:pgSz w:w="1000" w:h="900"/><w:pgMar w:top="4000" w:bottom="x"/>)").props;
    EXPECT_EQ(p.margin_top, 50.0f);
    EXPECT_EQ(p.margin_bottom, 50.0f);
}

// The count is held between 1 and 45, and a negative gap becomes 0. Separate w:col widths count
// only with equalWidth off; then their number replaces w:num, so three w:col children beat
// num="7". If there are none, w:num stands.
TEST(SectionProps, Columns) {
    const struct {
        const char* xml;
        doc::Columns expected;
    } cases[] = {
        {R"(<w:cols w:num="0"/>)", {1, 36.0f, false, {}}},
        {R"(<w:cols w:num="99" w:space="-20" w:sep="1"/>)", {45, 0.0f, true, {}}},
        {R"(<w:cols w:num="2" w:space="425" w:sep="off"/>)", {2, 21.25f, false, {}}},
        {R"(<w:cols w:num="7" w:equalWidth="0"><w:col w:w="2000" w:space="100"/><w:col w:w="-5"/><w:other/>)"
         R"(<w:col w:w="1000" w:space="x"/></w:cols>)",
         {3, 36.0f, false, {{100.0f, 5.0f}, {0.0f, 0.0f}, {50.0f, 0.0f}}}},
        {R"(<w:cols w:num="2"><w:col w:w="2000"/></w:cols>)", {2, 36.0f, false, {}}},
        {R"(<w:cols w:num="2" w:equalWidth="false"/>)", {2, 36.0f, false, {}}},
    };
    for (const auto& c : cases) EXPECT_EQ(section(c.xml).props.columns, c.expected) << c.xml;
    // Fifty columns are offered and the list stops at 45, the same limit as for w:num.
    std::string many = "<w:cols>";
    for (int i = 0; i < 50; ++i) many += "<w:col w:w=\"20\"/>";
    EXPECT_EQ(read_column_widths(fragment(many + "</w:cols>")).size(), 45u);
}

TEST(SectionProps, NumberingGridAndFlags) {
    auto p = section(R"(<w:lnNumType w:start="0" w:countBy="500" w:distance="-20" w:restart="newSection"/>)").props;
    // Stops the test before an empty optional would be dereferenced.
    ASSERT_TRUE(p.line_numbers);
    // The first field is the interval, cut from 500 to 100; the second is the start, raised from 0
    // to 1. The negative distance becomes 0.
    EXPECT_EQ(*p.line_numbers, (doc::LineNumbering{100, 1, 0.0f, doc::LineNumberRestart::Section}));
    p = section(R"(<w:lnNumType w:start="99999" w:distance="360"/>)").props;
    EXPECT_EQ(*p.line_numbers, (doc::LineNumbering{1, 32768, 18.0f, doc::LineNumberRestart::Page}));

    // A zero pitch counts as absent and gives the default of 18 points.
    EXPECT_EQ(section(R"(<w:docGrid w:linePitch="0"/>)").props.doc_grid->line_pitch, 18.0f);
    // The pitch would be 5000 points and is cut to 1584; the character space is likewise held at
    // its lower bound.
    p = section(R"(<w:docGrid w:type="linesAndChars" w:linePitch="100000" w:charSpace="-99999999"/>)").props;
    EXPECT_EQ(*p.doc_grid, (doc::DocGrid{doc::DocGridType::LinesAndChars, 1584.0f, -6488064}));
    // Grid type names are case-sensitive, so Lines is not recognised.
    EXPECT_EQ(section(R"(<w:docGrid w:type="Lines"/>)").props.doc_grid->kind, doc::DocGridType::Default);

    // Only the element without attributes sets page_num_set here; a format or a start leaves it
    // false.
    p = section("<w:pgNumType/>").props;
    EXPECT_TRUE(p.page_num_set);
    EXPECT_FALSE(p.page_num_start);
    p = section(R"(<w:pgNumType w:fmt="lowerRoman"/>)").props;
    EXPECT_FALSE(p.page_num_set);
    EXPECT_EQ(p.page_num_format, doc::NumFmt::LowerRoman);
    // A negative start becomes 0 and an unknown format becomes Decimal.
    p = section(R"(<w:pgNumType w:start="-5" w:fmt="bogus"/>)").props;
    EXPECT_EQ(p.page_num_start, 0u);
    EXPECT_EQ(p.page_num_format, doc::NumFmt::Decimal);
    EXPECT_FALSE(p.page_num_set);
    // Too large for 32 bits, so it saturates at 4294967295 instead of wrapping.
    EXPECT_EQ(section(R"(<w:pgNumType w:start="99999999999"/>)").props.page_num_start, 4294967295u);

    p = section(R"(<w:type w:val="evenPage"/><w:titlePg/><w:bidi w:val="1"/><w:formProt w:val="off"/>)"
                R"(<w:vAlign w:val="both"/><w:textDirection w:val="lrTb"/>)")
            .props;
    EXPECT_EQ(p.start, doc::SectionStart::EvenPage);
    EXPECT_TRUE(p.title_page);
    EXPECT_TRUE(p.rtl);
    EXPECT_EQ(p.form_prot, false);
    EXPECT_EQ(p.valign, doc::SectionVAlign::Justify);
    EXPECT_TRUE(p.text_direction_set);
    EXPECT_EQ(section(R"(<w:textDirection w:val="rl"/>)").props.text_direction, doc::TextDirection::Down);
    // The capital letter makes the value unknown, so the default start type remains.
    EXPECT_EQ(section(R"(<w:type w:val="Continuous"/>)").props.start, doc::SectionStart::NextPage);
    ASSERT_TRUE(section(R"(<w:pgBorders w:offsetFrom="page"><w:top w:val="single"/></w:pgBorders>)").props.page_borders);
}

// A reference without r:id is dropped, and one without a type counts as default. The flag in each
// entry is true for a footer. The header and footer sets stay empty: the reader records
// relationship ids and does not resolve them.
TEST(SectionProps, HeaderAndFooterReferences) {
    const auto s = section(R"(<w:headerReference w:type="even"/><w:headerReference r:id="rId7"/>)"
                           R"(<w:footerReference w:type="first" r:id="rId9"/><w:headerReference w:type="first" r:id="rId8"/>)");
    EXPECT_EQ(s.refs, (std::vector<HeaderFooterRef>{{"default", "rId7", false}, {"first", "rId9", true}, {"first", "rId8", false}}));
    EXPECT_EQ(s.props.headers, doc::HeaderSet{});
    EXPECT_EQ(s.props.footers, doc::HeaderSet{});
}

// The second w:pos does not displace beneathText. The start number is held between 1 and 32767, so
// 0 gives 1 and 40000 gives 32767. With false as second argument the number format is left out.
TEST(SectionProps, Notes) {
    const auto e = fragment(R"(<w:footnotePr><w:pos w:val="beneathText"/><w:pos w:val="docEnd"/><w:numFmt w:val="upperRoman"/>)"
                            R"(<w:numStart w:val="0"/><w:numRestart w:val="eachPage"/></w:footnotePr>)");
    auto n = read_note_properties(e, true);
    EXPECT_EQ(n.pos, doc::NotePosition::BeneathText);
    EXPECT_EQ(n.num_fmt, doc::NumFmt::UpperRoman);
    EXPECT_EQ(n.num_start, 1u);
    EXPECT_EQ(n.num_restart, doc::NoteNumRestart::EachPage);
    EXPECT_FALSE(read_note_properties(e, false).num_fmt);
    n = read_note_properties(fragment(R"(<w:endnotePr><w:numStart w:val="40000"/><w:numFmt w:val="x"/><w:pos/></w:endnotePr>)"), true);
    EXPECT_EQ(n.num_start, 32767u);
    EXPECT_EQ(n.num_fmt, doc::NumFmt::Decimal);
    EXPECT_FALSE(n.pos);
    EXPECT_TRUE(read_note_properties(fragment("<w:endnotePr/>"), true).empty());
    const auto s = section(R"(<w:endnotePr><w:numRestart w:val="eachSect"/></w:endnotePr>)");
    EXPECT_EQ(s.props.endnote_pr.num_restart, doc::NoteNumRestart::EachSect);
}

}  // namespace
}  // namespace tressel::docx

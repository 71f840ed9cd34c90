/*
 * Feeds small XML fragments to the readers of table, row and cell properties and compares the
 * resulting structs with literal values. The helpers table, row and cell wrap the inner XML in the
 * matching properties element, so a test states just the children it is about. Table and cell
 * reads share one constant context for style ids and theme colours, while row reads take none.
 * Many cases repeat an element or give it a bad value, because the readers must settle which of
 * the values wins and what a broken one leaves behind.
 */
#include "docx/read/props/table_props.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "docx/drawing/pos_align.h"
#include "support/xml_fragment.h"

namespace tressel::docx {
namespace {

using testing::fragment;

// Built once on first use and then shared, so tests must not depend on changing it. The id Grid
// maps to the different name Grid_1, which makes a skipped lookup visible.
const ThemeContext& ctx() {
    static const ThemeContext c = [] {
        ThemeContext t;
        t.style_ids = {{"Grid", "Grid_1"}};
        for (uint8_t i = 0; i < 12; ++i) t.theme_colors.push_back(doc::Rgb{uint8_t(i * 16), 0x40, 0x80});
        return t;
    }();
    return c;
}

doc::TableProps table(const std::string& inner) { return read_table_properties(ctx(), fragment("<w:tblPr>" + inner + "</w:tblPr>")); }
doc::RowProps row(const std::string& inner) { return read_row_properties(fragment("<w:trPr>" + inner + "</w:trPr>")); }
CellPropsRead cell(const std::string& inner) { return read_cell_properties(ctx(), fragment("<w:tcPr>" + inner + "</w:tcPr>")); }

TEST(TableProps, Defaults) {
    const auto t = table("");
    doc::TableProps want;
    // An absent w:tblLook still switches on three parts of the look, the same ones that the value
    // 04A0 gives in the Look test.
    want.look.header_row = want.look.banded_rows = want.look.first_column = true;
    EXPECT_EQ(t, want);
    EXPECT_EQ(row(""), doc::RowProps{});
    const auto c = cell("");
    EXPECT_EQ(c.props, doc::CellProps{});
    EXPECT_EQ(c.props.span, 1u);
    EXPECT_FALSE(c.continues_horizontal_merge);
}

TEST(TableProps, Widths) {
    // Plain numbers are twentieths of a point, or fiftieths of a percent for pct: 2880 / 20 = 144
    // and 5000 / 50 = 100. Results are capped at 14400 points and 1000 percent, so 60000 gives
    // 1000 and not 1200. Points and percent are separate fields, so a later dxa does not erase an
    // earlier pct. An auto width leaves the earlier one alone, but a negative one clears it.
    const struct {
        const char* xml;
        std::optional<float> width, pct;
    } cases[] = {
        {R"(<w:tblW w:type="pct" w:w="5000"/>)", {}, 100.0f},
        {R"(<w:tblW w:type="pct" w:w="50%"/>)", {}, 50.0f},
        {R"(<w:tblW w:type="pct" w:w="60000"/>)", {}, 1000.0f},
        {R"(<w:tblW w:type="pct" w:w="0"/>)", {}, {}},
        {R"(<w:tblW w:type="dxa" w:w="2880"/><w:tblW w:type="auto" w:w="0"/>)", 144.0f, {}},
        {R"(<w:tblW w:w="2880"/><w:tblW w:type="dxa" w:w="-5"/>)", {}, {}},
        {R"(<w:tblW w:type="other" w:w="99999999"/>)", 14400.0f, {}},
        {R"(<w:tblW w:type="pct" w:w="2500"/><w:tblW w:type="dxa" w:w="720"/>)", 36.0f, 50.0f},
    };
    for (const auto& c : cases) {
        const auto t = table(c.xml);
        EXPECT_EQ(t.width, c.width) << c.xml;
        EXPECT_EQ(t.width_pct, c.pct) << c.xml;
    }
    // Cells have a lower cap than tables: 6000 / 50 would be 120 percent and is cut to 100.
    EXPECT_EQ(cell(R"(<w:tcW w:type="pct" w:w="6000"/>)").props.width_pct, 100.0f);
    EXPECT_EQ(cell(R"(<w:tcW w:w="1440"/>)").props.width, 72.0f);
    // A later dxa element without a number clears the width, whereas the auto element in the next
    // check keeps it.
    EXPECT_FALSE(cell(R"(<w:tcW w:w="1440"/><w:tcW w:type="dxa"/>)").props.width);
    EXPECT_EQ(cell(R"(<w:tcW w:w="1440"/><w:tcW w:type="auto" w:w="0"/>)").props.width, 72.0f);

    using S = doc::CellSpacing;
    // For nil and auto the type alone decides, so an unreadable number does no harm there, but
    // with dxa it gives no result. A negative spacing becomes 0 instead of being dropped, and type
    // names are case-sensitive.
    const struct {
        const char* xml;
        std::optional<S> expected;
    } spacing[] = {
        {R"(<w:tblCellSpacing w:w="40"/>)", S{doc::CellSpacingPoints{2.0f}}},
        {R"(<w:tblCellSpacing w:type="dxa" w:w="-40"/>)", S{doc::CellSpacingPoints{0.0f}}},
        {R"(<w:tblCellSpacing w:type="pct" w:w="99999"/>)", S{doc::CellSpacingPercent{1000.0f}}},
        {R"(<w:tblCellSpacing w:type="nil"/>)", S{doc::CellSpacingNil{}}},
        {R"(<w:tblCellSpacing w:type="auto" w:w="x"/>)", S{doc::CellSpacingAuto{}}},
        {R"(<w:tblCellSpacing w:type="dxa" w:w="x"/>)", std::nullopt},
        {R"(<w:tblCellSpacing w:type="Dxa" w:w="40"/>)", std::nullopt},
    };
    for (const auto& c : spacing) EXPECT_EQ(read_table_width(fragment(c.xml)), c.expected) << c.xml;
}

TEST(TableProps, Look) {
    // The value is a hexadecimal bit set in which the two banding bits mean "no banding", so 0000
    // turns both kinds of bands on. 04A0 is 0400 + 0080 + 0020: no column bands, first column,
    // header row. Single attributes override the bits, as w:firstRow="0" does, but the capitalised
    // "False" does not switch column bands on. Text that is not hexadecimal, or needs more than 32
    // bits, falls back to the default look.
    const struct {
        const char* xml;
        doc::TableLook expected;  // header, total, banded rows, first col, last col, banded cols
    } cases[] = {
        {R"(<w:tblLook w:val="04A0"/>)", {true, false, true, true, false, false}},
        {R"(<w:tblLook/>)", {true, false, true, true, false, false}},
        {R"(<w:tblLook w:val="0000"/>)", {false, false, true, false, false, true}},
        {R"(<w:tblLook w:val="zz"/>)", {true, false, true, true, false, false}},
        {R"(<w:tblLook w:val="+07E0"/>)", {true, true, false, true, true, false}},
        {R"(<w:tblLook w:val="04A0" w:firstRow="0" w:noVBand="False" w:lastColumn="off"/>)",
         {false, false, true, true, false, false}},
        {R"(<w:tblLook w:val="100000000"/>)", {true, false, true, true, false, false}},
    };
    for (const auto& c : cases) EXPECT_EQ(table(c.xml).look, c.expected) << c.xml;
}

TEST(TableProps, FloatingAndOverlap) {
    // The overlap setting comes before the float element here and still lands in the float.
    // Without a float it goes to inline_overlap instead. The word "bottom" is accepted on the
    // horizontal axis and means End.
    auto t = table(R"(<w:tblOverlap w:val="never"/><w:tblpPr w:horzAnchor="page" w:tblpXSpec="bottom" w:tblpY="-99999999"/>)");
    ASSERT_TRUE(t.float_);
    EXPECT_FALSE(t.float_->overlap);
    EXPECT_EQ(t.float_->h_rel, doc::RelativeFrom::Page);
    EXPECT_EQ(t.float_->h_align, doc::AnchorAlign::End);
    EXPECT_EQ(t.float_->y, -14400.0f);  // lengths stop at 200 inches first
    EXPECT_FALSE(t.inline_overlap);
    t = table(R"(<w:tblOverlap w:val="never"/>)");
    EXPECT_FALSE(t.float_);
    EXPECT_EQ(t.inline_overlap, false);
    EXPECT_FALSE(table(R"(<w:tblOverlap w:val="Never"/>)").inline_overlap);

    // An empty w:tblpPr is enough to make the table float, with these anchors as the defaults.
    t = table("<w:tblpPr/>");
    ASSERT_TRUE(t.float_);
    doc::TableFloat want;
    want.h_rel = doc::RelativeFrom::Column;
    want.v_rel = doc::RelativeFrom::Margin;
    want.overlap = true;
    EXPECT_EQ(*t.float_, want);
    t = table(R"(<w:tblpPr w:vertAnchor="text" w:tblpYSpec="left" w:leftFromText="180" w:bottomFromText="99999"/>)");
    EXPECT_EQ(t.float_->v_rel, doc::RelativeFrom::Paragraph);
    EXPECT_EQ(t.float_->v_align, doc::AnchorAlign::Start);
    // The left distance comes first in this Quad and the bottom one last, unlike cell_margins,
    // which starts with the top. 180 / 20 gives 9 points, and distances stop at 1584.
    EXPECT_EQ(t.float_->dist, (doc::Quad{9.0f, 0.0f, 0.0f, 1584.0f}));
}

TEST(TableProps, MarginsStyleShadingAndTexts) {
    auto t = table(R"(<w:tblCellMar><w:top w:w="20" w:type="dxa"/><w:start w:w="40"/></w:tblCellMar>)");
    EXPECT_EQ(t.cell_margins, (doc::Quad{1.0f, 2.0f, 0.0f, 0.0f}));
    // The mask has a bit per side: top 1, left 2, bottom 4, right 8. Here top and start, which
    // counts as left, give 1 + 2 = 3.
    EXPECT_EQ(t.cell_margins_mask, 3);
    t = table(R"(<w:tblCellMar><w:top/><w:left/><w:bottom/><w:end/></w:tblCellMar>)");
    EXPECT_TRUE(t.cell_margins);
    // With all four sides named, the mask tests false instead of holding 15. A side counts by
    // being there, even without a width, as the bare w:right below shows.
    EXPECT_FALSE(t.cell_margins_mask);
    EXPECT_EQ(margin_side_mask(fragment("<w:tcMar><w:right/><w:insideH/></w:tcMar>")), (std::pair<bool, uint8_t>{true, 8}));

    t = table(R"(<w:tblStyle w:val="Grid"/><w:jc w:val="center"/><w:tblInd w:w="-108" w:type="pct"/><w:tblLayout w:type="fixed"/>)");
    EXPECT_EQ(t.style, "Grid_1");
    EXPECT_EQ(t.align, doc::Justification::Center);
    // The indent is read in twentieths of a point even though its type says pct: -108 / 20 = -5.4.
    EXPECT_EQ(t.indent, -5.4f);
    EXPECT_TRUE(t.fixed);
    // The last w:tblLayout wins, and without a type it resets the table to not fixed.
    EXPECT_FALSE(table(R"(<w:tblLayout w:type="fixed"/><w:tblLayout/>)").fixed);

    t = table(R"(<w:shd w:val="nil" w:fill="FF0000"/>)");
    EXPECT_TRUE(t.shading_nil);
    EXPECT_FALSE(t.shading);
    t = table(R"(<w:shd w:val="clear" w:fill="FF0000"/>)");
    EXPECT_FALSE(t.shading_nil);
    EXPECT_EQ(t.shading, (doc::Rgb{255, 0, 0}));

    std::string caption;
    for (int i = 0; i < 12'000; ++i) caption += i % 2 ? "a" : "\xea\xb0\x80";  // U+AC00
    t = table("<w:tblCaption w:val=\"" + caption + "\"/><w:tblDescription w:val=\"\"/>");
    ASSERT_TRUE(t.caption);
    // Two characters take 3 + 1 = 4 bytes, so 5'000 pairs are 10'000 characters: the limit counts
    // characters and never cuts one in half.
    EXPECT_EQ(*t.caption, caption.substr(0, 5'000 * 4));
    EXPECT_EQ(t.description, "");
    EXPECT_FALSE(table("<w:tblCaption w:val=\"x\"/><w:tblCaption/>").caption);
}

TEST(TableProps, Rows) {
    // A negative height is read by its size, so -400 gives 20 points. The height rule ignores
    // case, unlike the overlap keyword.
    auto r = row(R"(<w:trHeight w:val="-400" w:hRule="Exact"/><w:jc w:val="center"/><w:tblHeader/><w:cantSplit w:val="0"/>)");
    EXPECT_EQ(r.height, 20.0f);
    EXPECT_EQ(r.height_rule, doc::HeightRule::Exact);
    EXPECT_EQ(r.justification, "center");
    EXPECT_TRUE(r.header);
    EXPECT_FALSE(r.cant_split);
    r = row(R"(<w:trHeight w:val="x"/><w:jc w:val="both"/>)");
    EXPECT_FALSE(r.height);
    EXPECT_EQ(r.height_rule, doc::HeightRule::AtLeast);
    EXPECT_FALSE(r.justification);
    EXPECT_EQ(row(R"(<w:trHeight w:val="240" w:hRule="AUTO"/>)").height_rule, doc::HeightRule::Auto);

    // Grid counts are held between 0 and 63. The widths beside the row accept no percentages, and
    // the negative one below is dropped while 0 is kept as a real value.
    r = row(R"(<w:gridBefore w:val="-2"/><w:gridAfter w:val="1000"/><w:wBefore w:w="400000"/><w:wAfter w:w="400" w:type="pct"/>)");
    EXPECT_EQ(r.grid_before, 0u);
    EXPECT_EQ(r.grid_after, 63u);
    EXPECT_EQ(r.w_before, 14400.0f);
    EXPECT_FALSE(r.w_after);
    EXPECT_FALSE(row(R"(<w:wBefore w:w="400" w:type="pct"/>)").w_before);
    r = row(R"(<w:wBefore w:w="-20" w:type="dxa"/><w:wAfter w:w="0"/><w:cnfStyle w:oddHBand="1"/>)");
    EXPECT_FALSE(r.w_before);
    EXPECT_EQ(r.w_after, 0.0f);
    EXPECT_EQ(r.conditional_style, (doc::StringMap{{"w:oddHBand", "1"}}));
}

TEST(TableProps, Cells) {
    EXPECT_EQ(cell(R"(<w:gridSpan w:val="0"/>)").props.span, 1u);
    EXPECT_EQ(cell(R"(<w:gridSpan w:val="1000"/>)").props.span, 63u);
    // A repeated w:gridSpan without a value puts the span back to 1 instead of keeping the 3.
    EXPECT_EQ(cell(R"(<w:gridSpan w:val="3"/><w:gridSpan/>)").props.span, 1u);
    EXPECT_EQ(cell(R"(<w:vMerge w:val="restart"/>)").props.vmerge, doc::VMerge::Restart);
    EXPECT_EQ(cell(R"(<w:vMerge/>)").props.vmerge, doc::VMerge::Continue);
    EXPECT_TRUE(cell(R"(<w:hMerge/>)").continues_horizontal_merge);
    EXPECT_FALSE(cell(R"(<w:hMerge w:val="restart"/>)").continues_horizontal_merge);
    EXPECT_EQ(cell(R"(<w:vAlign w:val="bottom"/>)").props.valign, doc::CellVAlign::Bottom);
    EXPECT_EQ(cell(R"(<w:vAlign/>)").props.valign, doc::CellVAlign::Top);

    // The binding keeps the spelling of names such as "rl" that share a direction with another
    // name, so the difference is not lost. The set flag tells a written "lrTb" from the horizontal
    // default, and an unknown name leaves no trace in either field.
    const struct {
        const char* value;
        doc::TextDirection direction;
        std::optional<std::string> binding;
        bool set;
    } directions[] = {
        {"tbRl", doc::TextDirection::Down, {}, false},
        {"rl", doc::TextDirection::Down, "rl", false},
        {"lrTb", doc::TextDirection::Horizontal, {}, true},
        {"btLr", doc::TextDirection::Up, {}, false},
        {"lr", doc::TextDirection::Up, "lr", false},
        {"tbV", doc::TextDirection::Horizontal, "tbV", false},
        {"bogus", doc::TextDirection::Horizontal, {}, false},
    };
    for (const auto& d : directions) {
        const auto c = cell(std::string("<w:textDirection w:val=\"") + d.value + "\"/>").props;
        EXPECT_EQ(c.text_direction, d.direction) << d.value;
        EXPECT_EQ(c.text_direction_binding, d.binding) << d.value;
        EXPECT_EQ(c.text_direction_set, d.set) << d.value;
    }

    const auto c = cell(R"(<w:tcBorders><w:tl2br w:val="single"/></w:tcBorders><w:tcMar><w:bottom w:w="40"/></w:tcMar>)"
                        R"(<w:noWrap/><w:hideMark w:val="false"/><w:tcFitText w:val="0"/>)")
                       .props;
    ASSERT_TRUE(c.borders);
    EXPECT_TRUE(c.borders->diagonal_down);
    EXPECT_EQ(c.margins, (doc::Quad{0.0f, 0.0f, 2.0f, 0.0f}));
    EXPECT_EQ(c.margins_mask, 4);
    EXPECT_TRUE(c.no_wrap);
    EXPECT_FALSE(c.hide_mark);
    // A written 0 is kept as false, which differs from an absent element.
    EXPECT_EQ(c.fit_text, false);
}

TEST(TableProps, PlacementKeywords) {
    using A = doc::AnchorAlign;
    // Both axes share one keyword list, so left and top are the same Start. Matching is
    // case-sensitive, and unknown or empty text gives no alignment.
    const struct {
        const char* text;
        std::optional<A> expected;
    } cases[] = {{"left", A::Start},      {"top", A::Start},       {"center", A::Center}, {"right", A::End},
                 {"bottom", A::End},      {"inside", A::Inside},   {"outside", A::Outside},
                 {"Center", std::nullopt}, {"absolute", std::nullopt}, {"", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(parse_pos_align(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace tressel::docx

/*
 * Pins down the pieces of a page placed outside the text flow: column separator lines, the order
 * of page-level objects, the page number line and the overflow report. The geometry cases build a
 * bare page tree and compare exact coordinates or dumped text, so a change in placement, node
 * numbering or dump format fails here. The sorting cases use node ids as input positions to make
 * the order of ties visible.
 */
#include "renderer/layout/page_parts.h"

#include <gtest/gtest.h>

#include "renderer/layout/render_tree_dump.h"

namespace drel::layout {
namespace {

TEST(ColumnSeparators, LineSitsInTheMiddleOfTheGap) {
    RenderTree tree = make_page_tree(800, 1000, 0);
    // The gaps run from 350 to 370 and from 670 to 690, so the lines belong at x 360 and 680. They
    // span the columns' height, 100 to 900.
    std::vector<BoundingBox> cols = {{50, 100, 300, 800}, {370, 100, 300, 800}, {690, 100, 60, 800}};
    auto lines = build_column_separators(tree, cols, ColumnSeparator{2, 1, 0x0000FF});
    ASSERT_EQ(lines.size(), 2u);
    const auto* l = lines[0].as<LineNode>();
    ASSERT_NE(l, nullptr);
    EXPECT_DOUBLE_EQ(l->x1, 360.0);
    EXPECT_DOUBLE_EQ(l->x2, 360.0);
    EXPECT_DOUBLE_EQ(l->y1, 100.0);
    EXPECT_DOUBLE_EQ(l->y2, 900.0);
    EXPECT_EQ(l->style.dash, 1);
    // The box is the line widened by half its 0.5 px width on either side: 360 - 0.25 = 359.75.
    // The colour holds red in its low byte, so 0x0000FF prints as #ff0000.
    EXPECT_EQ(dump_render_node_line(lines[0]), "#1 Line [359.75 100 0.5 800] (360 100)-(360 900) w=0.5 color=#ff0000 dash=1");
    EXPECT_DOUBLE_EQ(lines[1].as<LineNode>()->x1, 680.0);
    // Right to left the same columns come rightmost first: the same lines.
    std::vector<BoundingBox> rtl(cols.rbegin(), cols.rend());
    auto mirrored = build_column_separators(tree, rtl, ColumnSeparator{2, 1, 0x0000FF});
    ASSERT_EQ(mirrored.size(), 2u);
    EXPECT_DOUBLE_EQ(mirrored[0].as<LineNode>()->x1, 680.0);
    EXPECT_DOUBLE_EQ(mirrored[1].as<LineNode>()->x1, 360.0);
}

TEST(ColumnSeparators, NoneForOneColumnOrTypeZero) {
    RenderTree tree = make_page_tree(800, 1000, 0);
    EXPECT_TRUE(build_column_separators(tree, {{0, 0, 10, 10}}, ColumnSeparator{1, 0, 0}).empty());
    EXPECT_TRUE(build_column_separators(tree, {{0, 0, 10, 10}, {20, 0, 10, 10}}, ColumnSeparator{0, 0, 0}).empty());
    // Drawing nothing must also take no node id, or the ids of nodes made later would shift.
    EXPECT_EQ(tree.next_id, 1u);
}

TEST(ColumnSeparators, WidthTableAndLargeIndices) {
    EXPECT_DOUBLE_EQ(border_index_width_px(0), 0.4);
    EXPECT_DOUBLE_EQ(border_index_width_px(15), 18.9);
    EXPECT_DOUBLE_EQ(border_index_width_px(16), 19.2);
    EXPECT_DOUBLE_EQ(border_index_width_px(20), 20.0);
    RenderTree tree = make_page_tree(800, 1000, 0);
    auto lines = build_column_separators(tree, {{0, 0, 10, 10}, {20, 0, 10, 10}}, ColumnSeparator{9, 0, 0});
    EXPECT_EQ(lines[0].as<LineNode>()->style.dash, 0);  // 6 and above draw solid
    EXPECT_DOUBLE_EQ(lines[0].as<LineNode>()->style.width, 0.5);  // 0.4 raised to the minimum
}

std::vector<PageLevelObject> objects_of(const std::vector<std::pair<uint8_t, int32_t>>& keys) {
    std::vector<PageLevelObject> out;
    uint32_t id = 0;
    for (auto [layer, z] : keys) {
        PageLevelObject o;
        // The id records the input position, so the tests can tell apart objects with equal keys.
        o.node.id = id++;
        o.layer = layer;
        o.z_order = z;
        out.push_back(std::move(o));
    }
    return out;
}

std::vector<uint32_t> ids_of(const std::vector<PageLevelObject>& v) {
    std::vector<uint32_t> out;
    for (const auto& o : v) out.push_back(o.node.id);
    return out;
}

TEST(PageLevelObjects, SortByLayerThenZOrderKeepingTies) {
    // Layer 0 comes first with z -3 and 9 (ids 4, 1), then layer 1 with -1 (id 2) and the tied
    // fives in input order (ids 0, 3).
    auto objs = objects_of({{1, 5}, {0, 9}, {1, -1}, {1, 5}, {0, -3}});
    sort_page_level_objects(objs);
    EXPECT_EQ(ids_of(objs), (std::vector<uint32_t>{4, 1, 2, 0, 3}));
}

TEST(PageLevelObjects, LongListsSortTheSameWay) {
    std::vector<std::pair<uint8_t, int32_t>> keys;
    // The keys repeat every 10 entries, so each occurs three times. A list this long matters
    // because an unstable sort may still happen to keep ties in a short one.
    for (int i = 0; i < 30; ++i) keys.push_back({static_cast<uint8_t>(i % 2), (i * 7) % 5});
    auto objs = objects_of(keys);
    sort_page_level_objects(objs);
    for (size_t i = 1; i < objs.size(); ++i) {
        const auto& a = objs[i - 1];
        const auto& b = objs[i];
        ASSERT_TRUE(a.layer < b.layer || (a.layer == b.layer && a.z_order < b.z_order) ||
                    (a.layer == b.layer && a.z_order == b.z_order && a.node.id < b.node.id));
    }
}

TEST(PageNumber, CentredInTheFooter) {
    RenderTree tree = make_page_tree(800, 1100, 0);
    // The 6 px text is centred at 100 + (600 - 6) / 2 = 397.
    RenderNode line = place_page_number(tree, 7, "7", 5, {100, 20, 600, 40}, {100, 1000, 600, 40});
    EXPECT_EQ(dump_render_node(line),
              "#1 TextLine [397 1013.33 6 12] sec=- para=- h=12 base=10\n"
              "  #2 TextRun [397 1023.33 6 10] sec=- para=- base=10 font=\"바탕\" size=10 para-end \"7\"\n");
}

TEST(PageNumber, OutsideAndInsideFollowOddAndEvenPages) {
    BoundingBox header{100, 20, 600, 40};
    BoundingBox footer{100, 1000, 600, 40};
    struct Case { uint8_t pos; uint32_t page; double x; };
    // Position 7 stands right on odd pages and left on even ones, 9 the reverse. The right edge
    // gives 100 + 600 - 6 = 694.
    const Case cases[] = {{7, 3, 694}, {7, 4, 100}, {9, 3, 100}, {9, 4, 694}, {12, 1, 397}, {1, 1, 100}, {6, 1, 694}};
    for (const auto& c : cases) {
        RenderTree tree = make_page_tree(800, 1100, 0);
        RenderNode line = place_page_number(tree, c.page, "7", c.pos, header, footer);
        EXPECT_DOUBLE_EQ(line.bbox.x, c.x) << int(c.pos) << " page " << c.page;
        const BoundingBox& area = is_top_page_number_position(c.pos) ? header : footer;
        // The baseline lies a third of the 10 px font size below the area's middle, and the line's
        // top is 10 px above that.
        EXPECT_NEAR(line.bbox.y, area.y + 20 + 10.0 / 3 - 10, 1e-9);
    }
}

TEST(Overflow, ReportLineHasOneDecimal) {
    // The page is the last field here but is printed first.
    LayoutOverflow o{"PartialTable", 1, 12, 1002.14, 1000.0, 2.14, 3};
    EXPECT_EQ(format_overflow_line(o),
              "LAYOUT_OVERFLOW: page=3, col=1, para=12, type=PartialTable, y=1002.1, bottom=1000.0, overflow=2.1px");
}

}  // namespace
}  // namespace drel::layout

// Border lines, edge grids, grid border lines and cell diagonals.
#include "renderer/layout/border_rendering.h"

#include <gtest/gtest.h>

#include "renderer/style_resolver.h"

namespace drel::shape {
namespace {

using layout::LineNode;

// Checks how border lines become line nodes, comparing coordinates, widths and dash values with
// numbers worked out by hand. Grid tests run in the order the code needs: make empty row and
// column edge grids, record each cell's four borders into them, compute column positions, then
// build nodes from both. Neighbouring cells write to the same edge slot, so the tests also fix
// which line survives there. Single lines and cell diagonals skip the grids and go straight to
// nodes.
model::BorderLine line(uint8_t type, uint8_t width = 0, uint32_t color = 0) {
    model::BorderLine b;
    b.line_type = type;
    b.width = width;
    b.color = color;
    return b;
}

// Needs a node that holds a LineNode, because the result of the cast is dereferenced directly.
const LineNode& L(const RenderNode& n) { return *n.as<LineNode>(); }

TEST(BorderRendering, WidthTable) {
    EXPECT_DOUBLE_EQ(border_width_px(0), 0.4);
    EXPECT_DOUBLE_EQ(border_width_px(15), 18.9);
    EXPECT_DOUBLE_EQ(border_width_px(16), 19.2);
    // An index far beyond the others still yields a width.
    EXPECT_DOUBLE_EQ(border_width_px(200), 20.0);
}

TEST(BorderRendering, ParallelStrokes) {
    RenderTree tree = layout::make_page_tree(100, 100, 0);
    auto d = build_border_line_nodes(tree, line(8), 0, 10, 100, 10);
    ASSERT_EQ(d.size(), 2u);
    // The strokes sit 1.05 either side of y = 10 and are 0.9 wide, so the pair covers 8.5 to 11.5,
    // 3 px in all.
    EXPECT_NEAR(L(d[0]).y1, 8.95, 1e-9);
    EXPECT_NEAR(L(d[1]).y1, 11.05, 1e-9);
    EXPECT_NEAR(L(d[0]).style.width, 0.9, 1e-9);
    auto t = build_border_line_nodes(tree, line(11), 5, 0, 5, 50);  // upright: offsets along x
    ASSERT_EQ(t.size(), 3u);
    EXPECT_NEAR(L(t[0]).x1, 5 - 1.7, 1e-9);
    EXPECT_NEAR(L(t[1]).style.width, 1.2, 1e-9);
    EXPECT_NEAR(L(t[2]).x1, 5 + 1.7, 1e-9);
    auto s = build_border_line_nodes(tree, line(9), 0, 0, 10, 0);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_NEAR(L(s[0]).y1, -0.9, 1e-9);
    EXPECT_NEAR(L(s[1]).style.width, 1.2, 1e-9);
    EXPECT_TRUE(build_border_line_nodes(tree, line(0), 0, 0, 1, 1).empty());
    auto dash = build_border_line_nodes(tree, line(6, 0), 0, 0, 10, 0);
    EXPECT_EQ(L(dash[0]).style.dash, 1);
}

TEST(BorderRendering, TwoByTwoGridGivesSixLines) {
    RenderTree tree = layout::make_page_tree(100, 100, 0);
    auto rows = make_row_edges(2, 2);
    auto cols = make_column_edges(2, 2);
    const std::array<model::BorderLine, 4> solid{line(1), line(1), line(1), line(1)};
    for (size_t r = 0; r < 2; ++r)
        for (size_t c = 0; c < 2; ++c) record_cell_borders(rows, cols, c, r, 1, 1, solid);
    auto pos = compute_row_column_positions({100, 50}, 2, 2, 0);
    ASSERT_TRUE(pos);
    auto nodes = build_table_border_nodes(tree, rows, cols, *pos, {0, 20, 40}, 10, 5);
    // Twelve recorded edge slots merge into three horizontal runs, which come first, and three
    // vertical ones. Column edges 0, 100, 150 shifted by 10 give x from 10 to 160.
    ASSERT_EQ(nodes.size(), 6u);
    EXPECT_DOUBLE_EQ(L(nodes[0]).x1, 10);
    EXPECT_DOUBLE_EQ(L(nodes[0]).x2, 160);
    EXPECT_DOUBLE_EQ(L(nodes[2]).y1, 45);
    EXPECT_DOUBLE_EQ(L(nodes[4]).x1, 110);
    EXPECT_DOUBLE_EQ(L(nodes[5]).y2, 45);
}

TEST(BorderRendering, SharedEdgeKeepsTheStrongerLine) {
    auto rows = make_row_edges(1, 2);
    auto cols = make_column_edges(1, 2);
    const model::BorderLine none{};
    // The first two borders are left and right: cell 0's second and cell 1's first both land in
    // cols[1][0].
    record_cell_borders(rows, cols, 0, 0, 1, 1, {none, line(1, 0, 1), none, none});
    record_cell_borders(rows, cols, 1, 0, 1, 1, {line(1, 1, 2), none, none, none});
    EXPECT_EQ(cols[1][0]->color, 2u);
    record_cell_borders(rows, cols, 1, 0, 1, 1, {line(8, 1, 3), none, none, none});
    EXPECT_EQ(cols[1][0]->line_type, 8);
    // Equal width but type 1 against the stored type 8: being recorded later is not enough to
    // replace it.
    record_cell_borders(rows, cols, 1, 0, 1, 1, {line(1, 1, 4), none, none, none});
    EXPECT_EQ(cols[1][0]->color, 3u);
    EXPECT_FALSE(cols[2][0]);  // type 0 leaves the slot empty
}

TEST(BorderRendering, GridRefusedAboveFourMillionSlots) {
    EXPECT_FALSE(compute_row_column_positions({}, 4001, 1000, 0));
    // Exactly 4000 x 1000 slots is still accepted, even with no widths given.
    EXPECT_TRUE(compute_row_column_positions({}, 4000, 1000, 0));
    auto p = compute_row_column_positions({100, 50}, 2, 3, 2);
    ASSERT_EQ(p->size(), 3u);
    // Spacing 2 goes between columns only: 0 + 100 + 2 = 102, then 102 + 50 = 152.
    EXPECT_EQ((*p)[2], (std::vector<double>{0, 102, 152}));
}

TEST(BorderRendering, GuidesOverEmptySlots) {
    RenderTree tree = layout::make_page_tree(100, 100, 0);
    auto rows = make_row_edges(1, 3);
    auto cols = make_column_edges(1, 3);
    // Only the middle cell has borders, so its slots interrupt the top and bottom guides and fill
    // columns 1 and 2.
    record_cell_borders(rows, cols, 1, 0, 1, 1, {line(1), line(1), line(1), line(1)});
    auto pos = compute_row_column_positions({10, 10, 10}, 3, 1, 0);
    auto guides = build_transparent_border_nodes(tree, rows, cols, *pos, {0, 10}, 0, 0);
    // top: two runs, bottom: two runs, columns 0 and 3 empty.
    ASSERT_EQ(guides.size(), 6u);
    EXPECT_EQ(L(guides[0]).style.color, 0x0000FFu);
    EXPECT_EQ(L(guides[0]).style.dash, 2);
}

TEST(BorderRendering, Diagonals) {
    RenderTree tree = layout::make_page_tree(100, 100, 0);
    text::ResolvedBorderFill f;
    f.attr = 2 << 2;
    f.diagonal = line(3);
    auto one = build_cell_diagonal_nodes(tree, f, 10, 20, 100, 40);
    ASSERT_EQ(one.size(), 1u);
    // The line starts at the cell's bottom edge, 20 + 40.
    EXPECT_DOUBLE_EQ(L(one[0]).y1, 60);
    EXPECT_EQ(L(one[0]).style.dash, 0);
    EXPECT_EQ(one[0].bbox, (layout::BoundingBox{10, 20, 100, 40}));
    // The two shifts fill separate bit fields, and the lines from both add up.
    f.attr = (7 << 2) | (2 << 5);
    EXPECT_EQ(build_cell_diagonal_nodes(tree, f, 0, 0, 10, 10).size(), 4u);
    // Type 0 suppresses the diagonals although the attr bits are still set.
    f.diagonal.line_type = 0;
    EXPECT_TRUE(build_cell_diagonal_nodes(tree, f, 0, 0, 10, 10).empty());
}

}  // namespace
}  // namespace drel::shape

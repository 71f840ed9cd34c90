// Border lines, shared table edges, transparent-border guides and cell
// diagonals, asserted through the render-tree dump of the nodes they build.
#include "renderer/layout/border_rendering/border_rendering.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "renderer/layout/render_tree_dump.h"
#include "renderer/style_resolver.h"

namespace drel::shape {
namespace {

// The width is an index into the stroke width table, not pixels: index 0 draws at 0.4 px. The
// colour keeps red in its lowest byte, so 0x0000FF is red and 0x000080 dumps as #800000.
model::BorderLine line(uint8_t type, uint8_t width = 0, uint32_t color = 0) {
    model::BorderLine l;
    l.line_type = type;
    l.width = width;
    l.color = color;
    return l;
}

// Ends every node's line with a newline, the last one too, so an expected string must end in "\n";
// no nodes give an empty string. The node ids are part of the text, which makes a comparison
// sensitive to order and numbering.
std::string dump(const std::vector<RenderNode>& nodes) {
    std::string out;
    for (const auto& n : nodes) out += layout::dump_render_node_line(n) + "\n";
    return out;
}

// Stroke widths and the offsets across the line, from the nodes.
struct Stroke {
    double offset;
    double width;
};
// Reads only y1, so it suits level lines, where the offset across the line is a difference in y.
// Each node must be a LineNode, as the pointer is used unchecked.
std::vector<Stroke> strokes_of(const std::vector<RenderNode>& nodes, double base_y) {
    std::vector<Stroke> out;
    for (const auto& n : nodes) {
        const auto* l = n.as<layout::LineNode>();
        out.push_back({l->y1 - base_y, l->style.width});
    }
    return out;
}

TEST(BorderWidth, TableAndClampedIndices) {
    // Index 16 still has a width of its own (19.2); 17 and 200 both give 20.0, so an index past
    // the table's end takes the widest stroke instead of reading beyond it.
    const struct {
        uint8_t index;
        double px;
    } cases[] = {{0, 0.4}, {3, 0.75}, {10, 3.8}, {15, 18.9}, {16, 19.2}, {17, 20.0}, {200, 20.0}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(border_width_px(c.index), c.px) << int(c.index);
}

TEST(BorderLineNodes, SingleLinesByType) {
    // Types 6 and 7 share the dashes of 2 and 3, while 12 to 17 come out as one solid stroke.
    // Every type here gives a single node, unlike 8 to 11, which split into several.
    const struct {
        uint8_t type;
        uint8_t dash;
    } cases[] = {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 1}, {7, 2}, {12, 0}, {13, 0},
                 {14, 0}, {15, 0}, {16, 0}, {17, 0}};
    for (const auto& c : cases) {
        RenderTree tree;
        auto nodes = build_border_line_nodes(tree, line(c.type, 0, 0x0000FF), 0, 10, 100, 10);
        ASSERT_EQ(nodes.size(), 1u) << int(c.type);
        const auto* l = nodes[0].as<layout::LineNode>();
        EXPECT_EQ(l->style.dash, c.dash) << int(c.type);
        EXPECT_DOUBLE_EQ(l->style.width, 0.4);
        EXPECT_EQ(l->style.double_line, 0);
        // A level line has no height of its own, so the box takes the stroke width for it,
        // starting at the line's y.
        EXPECT_EQ(nodes[0].bbox, (BoundingBox{0, 10, 100, 0.4}));
    }
}

TEST(BorderLineNodes, NoneDrawsNothingAndIdsFollowTheCounter) {
    RenderTree tree;
    tree.next_id = 7;
    // Type 0 draws nothing even with a width index set, and it takes no id: the next call still
    // starts at 7.
    EXPECT_TRUE(build_border_line_nodes(tree, line(0, 5), 0, 0, 10, 0).empty());
    auto nodes = build_border_line_nodes(tree, line(11), 0, 0, 10, 0);
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[0].id, 7u);
    EXPECT_EQ(nodes[2].id, 9u);
    // Three strokes used 7, 8 and 9, so the counter stands at the next free id.
    EXPECT_EQ(tree.next_id, 10u);
}

TEST(BorderLineNodes, DoubleAndTripleStrokes) {
    // At width index 0 the double types still span 3.0 px, not 0.4: for type 8, 1.05 + 0.9 / 2 =
    // 1.5 on either side. The triple type spans 4.0. At index 10 (3.8 px) the line's own width is
    // used: strokes of 0.3 * 3.8 = 1.14 at offsets of 0.35 * 3.8 = 1.33.
    const struct {
        uint8_t type;
        uint8_t width;
        std::vector<Stroke> expected;
    } cases[] = {
        {8, 0, {{-1.05, 0.9}, {1.05, 0.9}}},
        {9, 0, {{-0.9, 0.6}, {1.2, 1.2}}},
        {10, 0, {{-1.2, 1.2}, {0.9, 0.6}}},
        {11, 0, {{-1.7, 0.6}, {0.0, 1.2}, {1.7, 0.6}}},
        {8, 10, {{-1.33, 1.14}, {1.33, 1.14}}},
    };
    for (const auto& c : cases) {
        RenderTree tree;
        auto got = strokes_of(build_border_line_nodes(tree, line(c.type, c.width), 0, 10, 100, 10), 10);
        ASSERT_EQ(got.size(), c.expected.size()) << int(c.type);
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].offset, c.expected[i].offset, 1e-9) << int(c.type) << " stroke " << i;
            EXPECT_NEAR(got[i].width, c.expected[i].width, 1e-9) << int(c.type) << " stroke " << i;
        }
    }
}

TEST(BorderLineNodes, DoubleLineAcrossTheDump) {
    RenderTree tree;
    auto nodes = build_border_line_nodes(tree, line(8, 0, 0x00FF00), 0, 10, 100, 10);
    // The box's y is the stroke's centre line, 10 - 1.05 = 8.95, not its upper edge; only the
    // height comes from the stroke width.
    EXPECT_EQ(dump(nodes),
              "#0 Line [0 8.95 100 0.9] (0 8.95)-(100 8.95) w=0.9 color=#00ff00\n"
              "#1 Line [0 11.05 100 0.9] (0 11.05)-(100 11.05) w=0.9 color=#00ff00\n");
}

TEST(BorderLineNodes, UprightAndDiagonalLinesOffsetAlongX) {
    RenderTree tree;
    auto upright = build_border_line_nodes(tree, line(8), 50, 0, 50, 100);
    ASSERT_EQ(upright.size(), 2u);
    // An upright line's strokes part sideways, 50 - 1.05 and 50 + 1.05, and keep their y.
    EXPECT_NEAR(upright[0].as<layout::LineNode>()->x1, 48.95, 1e-9);
    EXPECT_NEAR(upright[1].as<layout::LineNode>()->x2, 51.05, 1e-9);
    EXPECT_EQ(upright[0].as<layout::LineNode>()->y1, 0.0);
    auto diagonal = build_border_line_nodes(tree, line(8), 0, 0, 10, 10);
    // A diagonal is shifted along x alone too, not at right angles to itself, so y1 stays 0.
    EXPECT_NEAR(diagonal[0].as<layout::LineNode>()->x1, -1.05, 1e-9);
    EXPECT_EQ(diagonal[0].as<layout::LineNode>()->y1, 0.0);
}

TEST(RowColumnPositions, NoSpacingAfterTheLastColumn) {
    const std::vector<double> widths{100, 50};
    // The column count comes before the row count. Spacing is added between columns only: 0, then
    // 100 + 2 = 102, then 102 + 50 = 152 with nothing after it. Each of the three rows gets the
    // same boundaries.
    auto rcp = compute_row_column_positions(widths, 2, 3, 2.0);
    ASSERT_TRUE(rcp);
    ASSERT_EQ(rcp->size(), 3u);
    for (const auto& row : *rcp) EXPECT_EQ(row, (std::vector<double>{0, 102, 152}));
}

TEST(RowColumnPositions, RefusesMoreThanFourMillionCells) {
    auto refused = compute_row_column_positions({}, 4'000'001, 1, 0.0);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().rows, 1u);
    EXPECT_EQ(refused.error().columns, 4'000'001u);
    // The product is 4,294,836,225, far over the limit; the refusal has to come before any list of
    // that size is allocated.
    EXPECT_FALSE(compute_row_column_positions({}, 65535, 65535, 0.0));
    // The limit counts cells, not boundaries: 4,000,000 cells in one row are accepted although
    // they need 4,000,001 boundaries. Columns with no width given still get a boundary.
    auto accepted = compute_row_column_positions({}, 4'000'000, 1, 0.0);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->front().size(), 4'000'001u);
}

// A table of equal cells (width 100, height 40 px) with the given borders.
struct Table {
    size_t rows, cols;
    // Both grids are indexed by boundary first: row_edges[boundary][column] and
    // column_edges[boundary][row]. The edge between the first two columns in the top row is
    // column_edges[1][0].
    EdgeGrid row_edges, column_edges;
    std::vector<std::vector<double>> rcp;
    std::vector<double> rp;

    // The positions have one entry more than there are rows or columns, since they are boundaries:
    // two rows give y 0, 40 and 80. The result is dereferenced unchecked, so the size must stay
    // under the cell limit.
    Table(size_t r, size_t c)
        : rows(r), cols(c), row_edges(make_row_edges(r, c)), column_edges(make_column_edges(r, c)) {
        std::vector<double> widths(c, 100.0);
        rcp = *compute_row_column_positions(widths, c, r, 0.0);
        for (size_t i = 0; i <= r; ++i) rp.push_back(40.0 * double(i));
    }
    // Takes the column before the row. The four borders go left, right, top, bottom, and each call
    // merges into what earlier cells left on a shared edge instead of replacing the grid.
    void cell(size_t c, size_t r, const model::BorderLine& all) {
        record_cell_borders(row_edges, column_edges, c, r, 1, 1, {all, all, all, all});
    }
    // Lays the table with its top left corner at (10, 20), so every expected coordinate is a table
    // position plus that origin. Ids come from the tree passed in; guides built on the same tree
    // afterwards continue the numbering.
    std::vector<RenderNode> borders(RenderTree& tree) {
        return build_table_border_nodes(tree, row_edges, column_edges, rcp, rp, 10, 20);
    }
    std::vector<RenderNode> guides(RenderTree& tree) {
        return build_transparent_border_nodes(tree, row_edges, column_edges, rcp, rp, 10, 20);
    }
};

TEST(TableBorders, RuledTwoByTwoGivesSixLines) {
    Table t(2, 2);
    for (size_t r = 0; r < 2; ++r)
        for (size_t c = 0; c < 2; ++c) t.cell(c, r, line(1));
    RenderTree tree;
    EXPECT_EQ(dump(t.borders(tree)),
              "#0 Line [10 20 200 0.4] (10 20)-(210 20) w=0.4 color=#000000\n"
              "#1 Line [10 60 200 0.4] (10 60)-(210 60) w=0.4 color=#000000\n"
              "#2 Line [10 100 200 0.4] (10 100)-(210 100) w=0.4 color=#000000\n"
              "#3 Line [10 20 0.4 80] (10 20)-(10 100) w=0.4 color=#000000\n"
              "#4 Line [110 20 0.4 80] (110 20)-(110 100) w=0.4 color=#000000\n"
              "#5 Line [210 20 0.4 80] (210 20)-(210 100) w=0.4 color=#000000\n");
    // A guide stands only where a slot is empty, and here every slot holds a line.
    EXPECT_TRUE(t.guides(tree).empty());
}

TEST(TableBorders, SharedEdgeShowsTheWiderLineInEitherOrder) {
    for (bool wide_first : {true, false}) {
        Table t(1, 2);
        const auto thin = line(1, 0, 0x0000FF), wide = line(1, 1, 0x00FF00);
        if (wide_first) {
            t.cell(0, 0, wide);
            t.cell(1, 0, thin);
        } else {
            t.cell(0, 0, thin);
            t.cell(1, 0, wide);
        }
        ASSERT_TRUE(t.column_edges[1][0]);
        // The higher width index stays in the slot whether it was recorded first or second.
        EXPECT_EQ(t.column_edges[1][0]->width, 1) << wide_first;
        RenderTree tree;
        auto nodes = t.borders(tree);
        // The upright lines come last, as left, middle, right, so the shared edge is the last node
        // but one however the level lines split.
        const auto* middle = nodes.at(nodes.size() - 2).as<layout::LineNode>();
        EXPECT_EQ(middle->x1, 110.0);
        EXPECT_EQ(middle->style.width, 0.5);
    }
}

// With equal widths the type decides, in either order: 8 beats 1 and 11 beats 8. When type and
// width are both equal, the line recorded first stays, as the red one does over the green. In the
// last case type 12 comes first and type 1 does not displace it.
TEST(TableBorders, TypePriorityOnEqualWidths) {
    const struct {
        model::BorderLine first, second;
        uint8_t winner_type;
        uint32_t winner_color;
    } cases[] = {
        {line(8), line(1), 8, 0},
        {line(1), line(8), 8, 0},
        {line(8), line(11), 11, 0},
        {line(11), line(8), 11, 0},
        {line(1, 0, 0x0000FF), line(1, 0, 0x00FF00), 1, 0x0000FF},
        {line(12), line(1), 12, 0},
    };
    for (const auto& c : cases) {
        EdgeGrid g_rows = make_row_edges(1, 2), g_cols = make_column_edges(1, 2);
        const auto none = line(0);
        // The first cell's right line and the second cell's left line fall on the same slot,
        // g_cols[1][0], and so compete there.
        record_cell_borders(g_rows, g_cols, 0, 0, 1, 1, {none, c.first, none, none});
        record_cell_borders(g_rows, g_cols, 1, 0, 1, 1, {c.second, none, none, none});
        ASSERT_TRUE(g_cols[1][0]);
        EXPECT_EQ(g_cols[1][0]->line_type, c.winner_type);
        EXPECT_EQ(g_cols[1][0]->color, c.winner_color);
    }
}

TEST(TableBorders, NoneLeavesTheEdgeToTheNeighbourOrEmpty) {
    const auto solid = line(1), none = line(0);
    EdgeGrid g_rows = make_row_edges(1, 2), g_cols = make_column_edges(1, 2);
    record_cell_borders(g_rows, g_cols, 0, 0, 1, 1, {solid, none, solid, solid});
    EXPECT_FALSE(g_cols[1][0]);  // type 0 leaves an empty slot empty
    record_cell_borders(g_rows, g_cols, 1, 0, 1, 1, {none, solid, solid, solid});
    EXPECT_FALSE(g_cols[1][0]);

    Table t(1, 2);
    // The grids were made for the same 1 x 2 shape as the table, so its row and column positions
    // still fit them.
    t.row_edges = g_rows;
    t.column_edges = g_cols;
    RenderTree tree;
    auto borders = t.borders(tree);
    EXPECT_EQ(borders.size(), 4u);  // top, bottom, left, right; nothing in the middle
    auto guides = t.guides(tree);
    // The id is 4 because the four borders already took 0 to 3 from the same tree. The guide runs
    // along the empty middle edge, x = 10 + 100, as a red line with dash 2.
    EXPECT_EQ(dump(guides), "#4 Line [110 20 0.4 40] (110 20)-(110 60) w=0.4 color=#ff0000 dash=2\n");
}

TEST(TableBorders, RowEdgeRunsSplitAtEmptySlotsAndJoinEqualOnes) {
    Table t(1, 3);
    const auto solid = line(1), none = line(0);
    // Only the first and third cells draw a top line.
    record_cell_borders(t.row_edges, t.column_edges, 0, 0, 1, 1, {none, none, solid, none});
    // The slot between the two stays empty and ends the run, so the second line starts afresh at
    // 10 + 200 instead of bridging the gap.
    record_cell_borders(t.row_edges, t.column_edges, 2, 0, 1, 1, {none, none, solid, none});
    RenderTree tree;
    EXPECT_EQ(dump(t.borders(tree)),
              "#0 Line [10 20 100 0.4] (10 20)-(110 20) w=0.4 color=#000000\n"
              "#1 Line [210 20 100 0.4] (210 20)-(310 20) w=0.4 color=#000000\n");

    Table u(1, 3);
    record_cell_borders(u.row_edges, u.column_edges, 0, 0, 3, 1, {none, none, solid, none});
    RenderTree tree2;
    EXPECT_EQ(dump(u.borders(tree2)), "#0 Line [10 20 300 0.4] (10 20)-(310 20) w=0.4 color=#000000\n");
}

TEST(TableBorders, ZeroSpansPutBothLinesOnOneEdge) {
    const auto red = line(1, 0, 0x0000FF), green = line(1, 1, 0x00FF00), none = line(0);
    EdgeGrid g_rows = make_row_edges(2, 2), g_cols = make_column_edges(2, 2);
    // With a column span of 0 the right line falls on boundary 1 + 0, the same as the left one. No
    // column is covered, so the top and bottom lines have no slot to go to.
    record_cell_borders(g_rows, g_cols, 1, 0, 0, 1, {red, green, red, red});
    EXPECT_EQ(g_cols[1][0]->color, 0x00FF00u);  // the right line merged after the left, wider
    EXPECT_FALSE(g_rows[0][1]);                       // no top or bottom line
    EdgeGrid h_rows = make_row_edges(2, 2), h_cols = make_column_edges(2, 2);
    // The same across rows: top and bottom both fall on row boundary 1, and the wider green line
    // wins.
    record_cell_borders(h_rows, h_cols, 0, 1, 1, 0, {none, none, red, green});
    EXPECT_EQ(h_rows[1][0]->color, 0x00FF00u);
    EXPECT_FALSE(h_cols[0][1]);
}

TEST(TableBorders, TablesWithoutRowsOrColumnsDrawNothing) {
    // A table that has cells but a row or column count of 0.
    for (auto [rows, cols] : {std::pair<size_t, size_t>{0, 2}, {2, 0}, {0, 0}}) {
        // A count of 0 leaves a grid with no slots in one or both directions, so recording a cell
        // must check the bounds before it writes.
        EdgeGrid g_rows = make_row_edges(rows, cols), g_cols = make_column_edges(rows, cols);
        record_cell_borders(g_rows, g_cols, 0, 0, 1, 1, {line(1), line(1), line(1), line(1)});
        auto rcp = compute_row_column_positions(std::vector<double>{10, 10}, cols, rows, 0.0);
        ASSERT_TRUE(rcp);
        std::vector<double> rp{0.0};
        RenderTree tree;
        EXPECT_TRUE(build_table_border_nodes(tree, g_rows, g_cols, *rcp, rp, 0, 0).empty());
        EXPECT_TRUE(build_transparent_border_nodes(tree, g_rows, g_cols, *rcp, rp, 0, 0).empty());
    }
    // Grids with lists but no boundary lists at all.
    EdgeGrid g_rows = make_row_edges(1, 1), g_cols = make_column_edges(1, 1);
    record_cell_borders(g_rows, g_cols, 0, 0, 1, 1, {line(1), line(1), line(1), line(1)});
    RenderTree tree;
    // The slots hold lines but there are no positions to place them at; the builder must give
    // nothing instead of reading past the empty lists.
    EXPECT_TRUE(build_table_border_nodes(tree, g_rows, g_cols, {}, {}, 0, 0).empty());
}

TEST(TableBorders, CellsOutsideTheGridAreIgnored) {
    Table t(1, 1);
    record_cell_borders(t.row_edges, t.column_edges, 5, 7, 65535, 65535, {line(1), line(1), line(1), line(1)});
    // A span running past the grid is cut at its last boundary and the far lines are still drawn
    // there: a 1 x 1 grid has four slots, and all four are filled.
    record_cell_borders(t.row_edges, t.column_edges, 0, 0, 65535, 65535, {line(1), line(1), line(1), line(1)});
    RenderTree tree;
    EXPECT_EQ(t.borders(tree).size(), 4u);
}

// Grids kept for the rows the cells reach draw what full grids draw: the
// same lines, in the same order, for cells side by side, spanning rows,
// spanning no row, running past the grid, far apart, and meeting with other
// lines on a shared edge; and they hold only the rows reached.
TEST(TableBorders, GridsOfTheReachedRowsDrawWhatFullGridsDraw) {
    struct Cell {
        size_t col, row, col_span, row_span;
        uint8_t type, width;
    };
    const struct Case {
        const char* name;
        size_t rows, cols;
        std::vector<Cell> cells;
        // A cell keeps its own row boundary and each one down to its bottom edge. Row 2 spanning 4
        // keeps 2 to 6, which is 5; a cell spanning no row keeps just one; cells in rows 0 and 998
        // keep 0, 1, 998 and 999, 4 out of 1001 boundaries.
        size_t kept;  // rows kept (the bottom edge counts as a row)
    } cases[] = {
        {"a full grid", 2, 2, {{0, 0, 1, 1, 1, 0}, {1, 0, 1, 1, 1, 0}, {0, 1, 1, 1, 1, 0}, {1, 1, 1, 1, 1, 0}}, 3},
        {"cells far apart", 1000, 1, {{0, 0, 1, 1, 1, 0}, {0, 998, 1, 1, 2, 3}}, 4},
        {"a cell spanning rows beside single ones",
         8,
         2,
         {{0, 2, 1, 4, 1, 5}, {1, 2, 1, 1, 1, 0}, {1, 3, 1, 1, 8, 0}, {1, 5, 1, 1, 1, 0}},
         5},
        {"a cell spanning no row", 5, 2, {{0, 3, 2, 0, 1, 0}, {1, 1, 1, 1, 3, 2}}, 3},
        {"spans past the grid", 10, 2, {{1, 7, 5, 9, 1, 0}, {0, 0, 1, 1, 1, 0}}, 6},
        {"wider lines win shared edges",
         6,
         1,
         {{0, 1, 1, 1, 1, 0}, {0, 2, 1, 1, 1, 6}, {0, 3, 1, 2, 11, 0}},
         5},
    };
    const std::vector<double> widths{100, 60};
    for (const Case& c : cases) {
        std::vector<double> xs = column_boundaries(widths, c.cols, 2.0);
        std::vector<double> ys;
        // Row heights are uneven (0.5, 13, 26, 39.5 and so on), so a kept row drawn at another
        // row's position changes the dump.
        for (size_t r = 0; r <= c.rows; ++r) ys.push_back(13.0 * double(r) + (r % 3 == 0 ? 0.5 : 0.0));
        EdgeGrid row_edges = make_row_edges(c.rows, c.cols), column_edges = make_column_edges(c.rows, c.cols);
        SparseEdgeGrids sparse(c.rows, c.cols);
        // The order matters: every cell is announced with reach, prepare then settles which rows
        // are kept, and only after that can lines be recorded into them.
        for (const Cell& k : c.cells) sparse.reach(k.row, k.row_span);
        sparse.prepare();
        for (const Cell& k : c.cells) {
            // The colour depends on the cell's row, so a line put into the wrong kept row shows up
            // as a different colour.
            const model::BorderLine l = line(k.type, k.width, 0x102030u * uint32_t(k.row + 1));
            record_cell_borders(row_edges, column_edges, k.col, k.row, k.col_span, k.row_span, {l, l, l, l});
            sparse.record(k.col, k.row, k.col_span, k.row_span, {l, l, l, l});
        }
        RenderTree full_tree, sparse_tree;
        const std::vector<std::vector<double>> rcp(c.rows, xs);
        const std::string full = dump(build_table_border_nodes(full_tree, row_edges, column_edges, rcp, ys, 10, 20));
        std::vector<double> kept_ys;
        // The positions go in the order of kept_rows, one for each kept row; the sparse grids do
        // not know the original y values.
        for (size_t r : sparse.kept_rows()) kept_ys.push_back(ys[r]);
        // Without this, two empty dumps would pass as equal.
        EXPECT_FALSE(full.empty()) << c.name;
        // Both trees start numbering afresh and the dump includes ids, so this compares the count
        // and order of the lines as well as their places.
        EXPECT_EQ(dump(sparse.build(sparse_tree, xs, kept_ys, 10, 20)), full) << c.name;
        EXPECT_EQ(sparse.kept_rows().size(), c.kept) << c.name;
    }
}

// The guides of grids kept for the rows reached and the rows standing in a
// band are those of full grids less the guides along the edges of the rows
// left out: the same column guides, each from and to where it runs in full
// grids, and the same guides of the rows kept, in the same order. A band
// over the whole table keeps every row and gives every guide; rows standing
// at the same y give their one guide once.
TEST(TableBorders, GuidesOfTheRowsKeptAreThoseOfFullGrids) {
    struct Cell {
        size_t col, row, col_span, row_span;
    };
    const struct Case {
        const char* name;
        size_t rows, cols;
        std::vector<Cell> cells;
        // Both ends count as inside. With 40 rows, the band from 100 to 200 takes in row 8 (y 104)
        // to row 15 (y 195.5).
        double lo, hi;  // the band, in row positions
        // With 6, rows 0 to 5 keep their own places and rows 6 to 50 all stand at 13 * 6 = 78.
        size_t collapse_from;  // rows from here on stand at its y (rows + 1: none)
    } cases[] = {
        {"a full grid, all shown", 2, 2, {{0, 0, 1, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}, {1, 1, 1, 1}}, -1e9, 1e9, 3},
        {"no cell, all shown", 6, 2, {}, -1e9, 1e9, 7},
        {"no cell, a band", 40, 2, {}, 100, 200, 41},
        {"cells far apart, a band between", 1000, 1, {{0, 0, 1, 1}, {0, 998, 1, 1}}, 3000, 3100, 1001},
        {"a band over a cell spanning rows", 30, 2, {{0, 10, 1, 4}, {1, 12, 1, 1}, {0, 25, 2, 1}}, 120, 170, 31},
        {"rows collapsed at a window's end", 50, 2, {{0, 3, 1, 1}, {1, 4, 1, 1}}, 0, 1e9, 6},
        {"a band above every cell", 50, 1, {{0, 40, 1, 2}}, 0, 60, 51},
    };
    // Splits a dump into lines and drops the leading id. The sparse grids skip some guides, so
    // their later ids are lower than those of the full grids and cannot be compared. Every dumped
    // line ends in a newline, so the search for one always succeeds.
    auto strip = [](const std::string& dumped) {
        std::vector<std::string> out;
        size_t at = 0;
        while (at < dumped.size()) {
            const size_t end = dumped.find('\n', at);
            const std::string l = dumped.substr(at, end - at);
            out.push_back(l.substr(l.find(' ') + 1));  // without the node id
            at = end + 1;
        }
        return out;
    };
    const std::vector<double> widths{100, 60};
    for (const Case& c : cases) {
        const std::vector<double> xs = column_boundaries(widths, c.cols, 2.0);
        std::vector<double> ys;
        for (size_t r = 0; r <= c.rows; ++r)
            ys.push_back(r < c.collapse_from ? 13.0 * double(r) + (r % 3 == 0 ? 0.5 : 0.0) : 13.0 * double(c.collapse_from));
        EdgeGrid row_edges = make_row_edges(c.rows, c.cols), column_edges = make_column_edges(c.rows, c.cols);
        SparseEdgeGrids sparse(c.rows, c.cols);
        for (const Cell& k : c.cells) sparse.reach(k.row, k.row_span);
        // Adds the band's rows to those the cells reached, which is why it must come before
        // prepare. Positions are asked for by original row index.
        sparse.keep_rows_within([&](size_t k) { return ys[k]; }, c.lo, c.hi);
        sparse.prepare();
        for (const Cell& k : c.cells) {
            const model::BorderLine l = line(1, 0);
            record_cell_borders(row_edges, column_edges, k.col, k.row, k.col_span, k.row_span, {l, l, l, l});
            sparse.record(k.col, k.row, k.col_span, k.row_span, {l, l, l, l});
        }
        const std::vector<size_t>& kept = sparse.kept_rows();
        // Every row standing in the band is kept, or one at its y is.
        for (size_t r = 0; r <= c.rows; ++r)
            if (ys[r] >= c.lo && ys[r] <= c.hi)
                EXPECT_TRUE(std::any_of(kept.begin(), kept.end(), [&](size_t k) { return ys[k] == ys[r]; }))
                    << c.name << " row " << r;
        RenderTree full_tree, sparse_tree;
        const std::vector<std::vector<double>> rcp(c.rows, xs);
        const auto full = strip(dump(build_transparent_border_nodes(full_tree, row_edges, column_edges, rcp, ys, 10, 20)));
        // Here the positions come from a callback on the original row index, unlike build, which
        // takes a list that runs parallel to the kept rows.
        const auto got = strip(dump(sparse.build_guides(sparse_tree, xs, [&](size_t k) { return ys[k]; }, 10, 20)));
        // The full grids' guides along the edges of the rows kept, then all
        // their column guides.
        std::vector<std::string> want;
        // Index into the full guides: row guides come first there, one for each unbroken run of
        // empty slots, so counting the runs in the same order finds the guide of each.
        size_t row_guides = 0;
        for (size_t r = 0; r <= c.rows; ++r) {
            const bool keep = std::find(kept.begin(), kept.end(), r) != kept.end();
            for (size_t j = 0; j < row_edges[r].size();) {
                // A slot with a line has no guide and ends the run before it.
                if (row_edges[r][j]) {
                    ++j;
                    continue;
                }
                size_t e = j;
                while (e < row_edges[r].size() && !row_edges[r][e]) ++e;
                if (keep) want.push_back(full[row_guides]);
                // Counted for rows left out as well; otherwise every later lookup would land on an
                // earlier row's guide.
                ++row_guides;
                j = e;
            }
        }
        // What remains after the row guides are the column guides, and all of them are wanted at
        // full length, even where they cross rows that were not kept.
        want.insert(want.end(), full.begin() + std::ptrdiff_t(row_guides), full.end());
        EXPECT_EQ(got, want) << c.name;
        // Holds only when the band covers the table and no rows share a y; collapsed rows give one
        // guide here but one each in full grids.
        if (c.lo < -1e8 && c.collapse_from > c.rows) EXPECT_EQ(got, full) << c.name;
        // In the other cases the saving itself is checked: with 40 rows, fewer than 24 may be
        // kept.
        if (c.hi - c.lo < 1e8 || c.collapse_from <= c.rows) EXPECT_LT(kept.size(), c.rows / 2 + 4) << c.name;
    }
}

TEST(TableBorders, GridsOfTheReachedRowsRefuseWhatFullGridsRefuse) {
    // This size is over the four million cell limit. The sparse grids report no error for it: they
    // keep no rows, ignore the record call and build nothing.
    SparseEdgeGrids sparse(65535, 65535);
    sparse.reach(0, 1);
    sparse.prepare();
    sparse.record(0, 0, 1, 1, {line(1), line(1), line(1), line(1)});
    RenderTree tree;
    EXPECT_TRUE(sparse.kept_rows().empty());
    EXPECT_TRUE(sparse.build(tree, {0, 10}, {}, 0, 0).empty());
}

text::ResolvedBorderFill diagonal_fill(uint8_t slash, uint8_t back, uint8_t type, uint8_t width = 0) {
    text::ResolvedBorderFill f;
    // The slash kind takes bits 2 to 4 and the backslash kind bits 5 to 7, so each must stay
    // within 0 to 7: a slash of 8 would set the lowest backslash bit. Slash 7 with backslash 2
    // gives 28 | 64 = 92.
    f.attr = static_cast<uint16_t>((slash << 2) | (back << 5));
    f.diagonal = line(type, width, 0x000080);
    return f;
}

TEST(CellDiagonals, SlashCentreLine) {
    RenderTree tree;
    auto nodes = build_cell_diagonal_nodes(tree, diagonal_fill(2, 0, 1), 10, 20, 100, 40);
    // The slash starts at the bottom left, y 20 + 40 = 60, and rises to the top right; the box is
    // still given from its top left corner.
    EXPECT_EQ(dump(nodes), "#0 Line [10 20 100 40] (10 60)-(110 20) w=0.4 color=#800000\n");
}

TEST(CellDiagonals, KindsAndOrder) {
    const BoundingBox box{0, 0, 100, 40};
    const struct {
        uint8_t slash, back;
        // Kinds 1, 4 and 5 draw just the corner-to-corner line, as 2 does. Kinds 3 and 6 draw two
        // lines from one corner to the middles of the sides opposite, such as (100, 20) and (50,
        // 40) in this 100 x 40 box; 7 draws the full diagonal and two such lines.
        std::vector<std::array<double, 4>> lines;
    } cases[] = {
        {1, 0, {{0, 40, 100, 0}}},
        {4, 0, {{0, 40, 100, 0}}},
        {5, 0, {{0, 40, 100, 0}}},
        {3, 0, {{0, 0, 100, 20}, {0, 0, 50, 40}}},
        {6, 0, {{0, 40, 50, 0}, {0, 40, 100, 20}}},
        {7, 2, {{0, 40, 100, 0}, {0, 40, 100, 20}, {0, 40, 50, 0}, {0, 0, 100, 40}}},
        {0, 3, {{100, 0, 0, 20}, {100, 0, 50, 40}}},
        {0, 6, {{100, 40, 50, 0}, {100, 40, 0, 20}}},
        {0, 7, {{0, 0, 100, 40}, {0, 0, 50, 40}, {0, 0, 100, 20}}},
    };
    for (const auto& c : cases) {
        RenderTree tree;
        auto nodes =
            build_cell_diagonal_nodes(tree, diagonal_fill(c.slash, c.back, 1), box.x, box.y, box.width, box.height);
        ASSERT_EQ(nodes.size(), c.lines.size()) << int(c.slash) << "/" << int(c.back);
        for (size_t i = 0; i < nodes.size(); ++i) {
            const auto* l = nodes[i].as<layout::LineNode>();
            // Compared position by position, so the order counts: slash lines precede backslash
            // lines, and the full diagonal comes first within kind 7.
            EXPECT_EQ((std::array<double, 4>{l->x1, l->y1, l->x2, l->y2}), c.lines[i])
                << int(c.slash) << "/" << int(c.back) << " line " << i;
        }
    }
}

TEST(CellDiagonals, DrawnSolidWhateverTheLineType) {
    // As a border, type 3 is dashed and type 8 is two strokes; as a diagonal each gives one solid
    // line, at the plain table width of 0.75 for index 3.
    for (uint8_t type : {3, 8}) {
        RenderTree tree;
        auto nodes = build_cell_diagonal_nodes(tree, diagonal_fill(2, 0, type, 3), 0, 0, 10, 10);
        ASSERT_EQ(nodes.size(), 1u);
        EXPECT_EQ(nodes[0].as<layout::LineNode>()->style.dash, 0);
        EXPECT_EQ(nodes[0].as<layout::LineNode>()->style.width, 0.75);
    }
}

TEST(CellDiagonals, NothingWithoutKindsOrLine) {
    RenderTree tree;
    // Either half alone is not enough: here every kind is set but the line has type 0, and below
    // there is a line but no kind.
    EXPECT_TRUE(build_cell_diagonal_nodes(tree, diagonal_fill(7, 7, 0), 0, 0, 10, 10).empty());
    EXPECT_TRUE(build_cell_diagonal_nodes(tree, diagonal_fill(0, 0, 1), 0, 0, 10, 10).empty());
}

TEST(CellDiagonals, ZeroWidthBoxKeepsTheStrokeWidth) {
    RenderTree tree;
    auto nodes = build_cell_diagonal_nodes(tree, diagonal_fill(2, 0, 1), 5, 0, 0, 30);
    ASSERT_EQ(nodes.size(), 1u);
    // The slash becomes upright in a box of no width, so the node's box takes the stroke width,
    // 0.4, and does not collapse to zero.
    EXPECT_EQ(nodes[0].bbox, (BoundingBox{5, 0, 0.4, 30}));
}

}  // namespace
}  // namespace drel::shape

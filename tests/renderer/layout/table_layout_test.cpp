// Table geometry, whole tables, split-table pieces with repeated header rows
// and cut rows, and table width lookups.

#include "renderer/layout/table_layout.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include <tuple>

#include "renderer/layout/object_hooks.h"
#include "renderer/layout/paragraph_layout/head_text.h"
#include "renderer/layout/shape_layout/shape_fixture.h"
#include "renderer/layout/table_layout_internal.h"
#include "renderer/layout/table_partial.h"
#include "renderer/height_measurer.h"

namespace drel::shape {
namespace {

using layout::RenderNodeKind;

using fixture::hu;

// The shape fixture's styles plus border fill 1: solid black lines on all four sides.
struct Env : fixture::Env {
    Env() {
        text::ResolvedBorderFill bf;
        for (auto& b : bf.borders) {
            b.line_type = 1;
            b.width = 1;
        }
        styles.border_fills.push_back(bf);
    }
};

// Lays a table out whole from the top of a 500 × 800 area at (50, 100), as
// the body's first paragraph's.
void layout_whole(Env& env, const model::HwpTable& t) {
    TableLayoutArgs a;
    a.area = BoundingBox{50, 100, 500, 800};
    a.y = 100;
    a.source = std::pair<uint64_t, uint64_t>{0, 0};
    layout_table(env.engine, env.tree, env.tree.root, t, env.styles, env.bins, a);
}

model::HwpParagraph text_paragraph(const std::string& text, int32_t height = 1000) {
    model::HwpParagraph p;
    p.text = text;
    model::LineSeg s;
    s.line_height = s.text_height = height;
    s.baseline_distance = height * 85 / 100;
    s.segment_width = 30000;
    p.line_segs.push_back(s);
    return p;
}

model::HwpCell cell(uint16_t row, uint16_t col, double w_px, double h_px, uint16_t row_span = 1,
                    uint16_t col_span = 1) {
    model::HwpCell c;
    c.row = row;
    c.col = col;
    c.row_span = row_span;
    c.col_span = col_span;
    c.width = static_cast<uint32_t>(hu(w_px));
    c.height = static_cast<uint32_t>(hu(h_px));
    c.border_fill_id = 1;
    c.paragraphs.push_back(text_paragraph(""));
    return c;
}

// rows × cols cells of w × h px each, no padding.
model::HwpTable grid(uint16_t rows, uint16_t cols, double w_px = 100, double h_px = 40) {
    model::HwpTable t;
    t.rows = rows;
    t.cols = cols;
    t.common.width = static_cast<uint32_t>(hu(w_px * cols));
    t.common.height = static_cast<uint32_t>(hu(h_px * rows));
    t.common.text_wrap = model::TextWrap::TopAndBottom;
    t.common.horz_rel_to = model::HorzRelTo::Column;
    t.common.vert_rel_to = model::VertRelTo::Para;
    for (uint16_t r = 0; r < rows; ++r)
        for (uint16_t c = 0; c < cols; ++c) t.cells.push_back(cell(r, c, w_px, h_px));
    return t;
}

std::vector<const layout::TableCellNode*> cells_of(const RenderNode& root) {
    std::vector<const layout::TableCellNode*> out;
    for (const auto* n : layout::find_render_nodes(root, RenderNodeKind::TableCell))
        out.push_back(n->as<layout::TableCellNode>());
    return out;
}

std::vector<uint16_t> drawn_rows(const RenderNode& root) {
    std::vector<uint16_t> rows;
    for (const auto* c : cells_of(root))
        if (c->col == 0) rows.push_back(c->row);
    return rows;
}

// ---- Geometry ----------------------------------------------------------------------

TEST(TableGeometry, ColumnsWithoutWidthsAre1800HwpunitEach) {
    Env env;
    model::HwpTable t = grid(1, 3);
    for (auto& c : t.cells) c.width = 0;
    const auto w = compute_table_column_widths(env.engine, t, 3);
    ASSERT_EQ(w.size(), 3u);
    for (double v : w) EXPECT_DOUBLE_EQ(v, 24.0);
}

TEST(TableGeometry, SpanningCellsFillWhatSingleCellsLeave) {
    Env env;
    // Column 0 is 100 px from a single cell; a cell over columns 0-1 needs 300 px.
    model::HwpTable t;
    t.rows = 2;
    t.cols = 2;
    t.cells.push_back(cell(0, 0, 100, 20));
    t.cells.push_back(cell(1, 0, 300, 20, 1, 2));
    auto w = compute_table_column_widths(env.engine, t, 2);
    ASSERT_EQ(w.size(), 2u);
    EXPECT_DOUBLE_EQ(w[0], 100.0);
    EXPECT_DOUBLE_EQ(w[1], 200.0);

    // Only spanning cells: the larger requirement, shared equally.
    model::HwpTable s;
    s.rows = 2;
    s.cols = 2;
    s.cells.push_back(cell(0, 0, 200, 20, 1, 2));
    s.cells.push_back(cell(1, 0, 240, 20, 1, 2));
    w = compute_table_column_widths(env.engine, s, 2);
    ASSERT_EQ(w.size(), 2u);
    EXPECT_DOUBLE_EQ(w[0], 120.0);
    EXPECT_DOUBLE_EQ(w[1], 120.0);
}

TEST(TableGeometry, RowsWithoutCellsAndUnmeasuredRowsAre400Hwpunit) {
    Env env;
    model::HwpTable t = grid(1, 1, 100, 40);
    t.rows = 3;
    auto h = compute_row_heights(env.engine, t, 3, nullptr, env.styles);
    ASSERT_EQ(h.size(), 3u);
    EXPECT_NEAR(h[1], 400.0 * 96 / 7200, 1e-9);
    EXPECT_NEAR(h[2], 400.0 * 96 / 7200, 1e-9);

    const std::vector<double> measured{30.0, 35.0};
    h = compute_row_heights(env.engine, t, 3, &measured, env.styles);
    ASSERT_EQ(h.size(), 3u);
    EXPECT_DOUBLE_EQ(h[0], 30.0);
    EXPECT_DOUBLE_EQ(h[1], 35.0);
    EXPECT_NEAR(h[2], 400.0 * 96 / 7200, 1e-9);
}

// Margins taller than the cell take half its height while its content fits
// that height; content taller than the height takes the whole margins, as
// the row measured for it holds them.
TEST(TableGeometry, MarginsTallerThanTheCellTakeHalfItsHeightWhileItsContentFits) {
    Env env;
    model::HwpTable t = grid(1, 1);
    model::HwpCell c = t.cells[0];
    c.height = 1000;
    c.has_margin = true;
    c.padding = {100, 200, 800, 800};
    struct Case {
        double content;  // HWPUNIT
        double top;
    };
    for (const Case k : {Case{0, 250}, Case{1000, 250}, Case{1001, 800}, Case{5800, 800}}) {
        SCOPED_TRACE(k.content);
        const CellPadding p = cell_padding(env.engine, c, t, env.engine.px(k.content));
        EXPECT_NEAR(p.top, env.engine.px(k.top), 1e-9);
        EXPECT_NEAR(p.bottom, env.engine.px(k.top), 1e-9);
        EXPECT_NEAR(p.left, env.engine.px(100), 1e-9);
        EXPECT_NEAR(p.right, env.engine.px(200), 1e-9);
    }
    c.height = 2000;
    EXPECT_NEAR(cell_padding(env.engine, c, t, env.engine.px(5800)).top, env.engine.px(800), 1e-9);
}

TEST(TableGeometry, VisibleRowRangeDropsSlivers) {
    const std::vector<double> rows{50.0, 50.0};
    SplitRowRange r = visible_row_range(rows, 0.0, 0.0, 95.0);
    EXPECT_EQ(r.start_row, 0u);
    EXPECT_EQ(r.end_row, 2u);
    EXPECT_DOUBLE_EQ(r.height_limit, 95.0);
    r = visible_row_range(rows, 0.0, 0.0, 55.0);
    EXPECT_EQ(r.start_row, 0u);
    EXPECT_EQ(r.end_row, 1u);
    EXPECT_DOUBLE_EQ(r.height_limit, 50.0);
}

// The window of rows the engine keeps measured (searched where the rows'
// bottoms go down the table) is the window of the same heights and spacing,
// for rows that do and rows that do not end below the one before.
TEST(TableGeometry, VisibleRowRangeOfKeptRowsIsThatOfTheirHeights) {
    const struct Window {
        double offset, available;
    } windows[] = {{0, 95},     {0, 0},     {0, 1e9},   {30, 70},   {39.9, 41},  {40, 40}, {41, 200},
                   {120, 9.5},  {150, 100}, {260, 200}, {1000, 50}, {-5, 60},    {10, std::nan("")}};
    for (const int16_t spacing : {int16_t(0), int16_t(300), int16_t(-5000)}) {
        Env env;
        model::HwpTable t = grid(7, 2);
        t.cell_spacing = spacing;
        const double heights_px[] = {40, 12, 75, 40, 5, 90, 33};
        for (auto& c : t.cells) c.height = static_cast<uint32_t>(hu(heights_px[c.row]));
        const auto& kept = measured_rows(env.engine, t, t.rows, env.styles);
        ASSERT_EQ(kept.heights, compute_row_heights(env.engine, t, t.rows, nullptr, env.styles));
        EXPECT_EQ(kept.bottoms_ascending, spacing >= 0) << spacing;
        for (const Window& w : windows) {
            const SplitRowRange want =
                visible_row_range(kept.heights, env.engine.px(spacing), w.offset, w.available);
            EXPECT_EQ(visible_row_range(kept, w.offset, w.available), want)
                << spacing << " " << w.offset << " " << w.available;
        }
    }
}

TEST(TableLookups, TableWidthsAddSpacingBetweenColumns) {
    Env env;
    model::HwpTable t;
    t.rows = 1;
    t.cols = 3;
    t.cell_spacing = 150;
    t.cells.push_back(cell(0, 0, 100, 20));
    t.cells.push_back(cell(0, 1, 120, 20));
    t.cells.push_back(cell(0, 2, 80, 20));
    model::HwpTable none;
    std::vector<const model::HwpTable*> tables{&t, &none};
    std::vector<double> out;
    collect_table_widths(env.engine, tables, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_DOUBLE_EQ(out[0], 304.0);
    EXPECT_DOUBLE_EQ(out[1], 0.0);
}

TEST(TableLookups, InlinePositionsAreFoundOnlyUnderTheirOwnPath) {
    RenderTree tree = layout::make_page_tree(800, 1000, 0);
    tree.inline_positions[layout::make_inline_position_key(0, 5, 2, CellPath{})] = layout::InlinePosition{10, 20};
    CellPath in_cell;
    in_cell.entries = std::vector<layout::CellPathEntry>{layout::CellPathEntry{1, 3, 0, 0}};
    in_cell.root_para_index = 5;
    EXPECT_TRUE(layout::find_inline_control_position(tree, 0, 5, 2, CellPath{}).has_value());
    EXPECT_FALSE(layout::find_inline_control_position(tree, 0, 5, 2, in_cell).has_value());
    tree.inline_positions[layout::make_inline_position_key(0, 5, 2, in_cell)] = layout::InlinePosition{30, 40};
    const auto found = layout::find_inline_control_position(tree, 0, 5, 2, in_cell);
    ASSERT_TRUE(found.has_value());
    EXPECT_DOUBLE_EQ(found->x, 30.0);
}

// ---- Whole tables --------------------------------------------------------------------

TEST(TableLayout, CellsLieOnTheGridWithTheirBorders) {
    Env env;
    const model::HwpTable t = grid(2, 2, 100, 40);
    TableLayoutArgs a;
    a.area = BoundingBox{50, 60, 400, 800};
    a.y = 60;
    a.source = std::pair<uint64_t, uint64_t>{0, 0};
    const double y = layout_table(env.engine, env.tree, env.tree.root, t, env.styles, env.bins, a);
    EXPECT_NEAR(y, 60 + 80, 1e-6);
    const auto tables = layout::find_render_nodes(env.tree.root, RenderNodeKind::Table);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_NEAR(tables[0]->bbox.x, 50, 1e-6);
    EXPECT_NEAR(tables[0]->bbox.width, 200, 1e-6);
    EXPECT_NEAR(tables[0]->bbox.height, 80, 1e-6);
    const auto cell_nodes = layout::find_render_nodes(env.tree.root, RenderNodeKind::TableCell);
    ASSERT_EQ(cell_nodes.size(), 4u);
    EXPECT_NEAR(cell_nodes[3]->bbox.x, 150, 1e-6);
    EXPECT_NEAR(cell_nodes[3]->bbox.y, 100, 1e-6);
    // Shared edges are drawn once: 3 horizontal and 3 vertical lines.
    EXPECT_EQ(layout::find_render_nodes(*tables[0], RenderNodeKind::Line).size(), 6u);
}

// A table in a cell that shows only a band of the page (300 to 400 px) lays
// out and draws the cells within a border line's reach of it, unchanged;
// the others are left out with their text. Lines of solid borders in the
// band are those of the whole table; with dashed borders every line is,
// since dashes count from the start of their run.
TEST(TableLayout, CellsOutOfSightOfTheShownBandAreLeftOut) {
    struct Drawn {
        std::vector<std::tuple<uint16_t, uint16_t, double, double>> cells;  // row, col, x, y
        std::vector<std::tuple<std::string, double, double>> texts;
        std::vector<std::tuple<double, double, double, double, uint8_t>> lines;
    };
    auto lay_out = [](uint8_t line_type, std::optional<std::pair<double, double>> band) {
        Env env;
        env.styles.border_fills[0].borders.fill(model::BorderLine{});
        for (auto& b : env.styles.border_fills[0].borders) {
            b.line_type = line_type;
            b.width = 1;
        }
        model::HwpTable t = grid(40, 2, 100, 40);
        for (auto& c : t.cells) {
            c.paragraphs[0] = text_paragraph("r" + std::to_string(c.row) + "c" + std::to_string(c.col));
            c.paragraphs[0].char_offsets = {0, 1, 2, 3, 4, 5};
            c.paragraphs[0].char_count = uint32_t(c.paragraphs[0].text.size() + 1);
        }
        TableLayoutArgs a;
        a.area = BoundingBox{50, 100, 400, 2000};
        a.y = 100;
        a.depth = 1;
        a.shown_band = band;
        layout_table(env.engine, env.tree, env.tree.root, t, env.styles, env.bins, a);
        Drawn d;
        for (const auto* n : layout::find_render_nodes(env.tree.root, RenderNodeKind::TableCell)) {
            const auto* c = n->as<layout::TableCellNode>();
            d.cells.emplace_back(c->row, c->col, n->bbox.x, n->bbox.y);
        }
        for (const auto* n : layout::find_render_nodes(env.tree.root, RenderNodeKind::TextRun))
            d.texts.emplace_back(n->as<layout::TextRunNode>()->text, n->bbox.x, n->bbox.y);
        for (const auto* n : layout::find_render_nodes(env.tree.root, RenderNodeKind::Line)) {
            const auto* l = n->as<layout::LineNode>();
            d.lines.emplace_back(l->x1, l->y1, l->x2, l->y2, l->style.dash);
        }
        return d;
    };
    const std::pair<double, double> band{300, 400};
    auto near_band = [&](double y0, double y1) { return y1 >= band.first - 24 && y0 <= band.second + 24; };
    for (const uint8_t type : {uint8_t(1), uint8_t(2)}) {
        const Drawn whole = lay_out(type, std::nullopt), shown = lay_out(type, band);
        // Rows 4 to 8 (from 260 to 460 px) reach the band.
        Drawn want;
        for (const auto& c : whole.cells)
            if (near_band(std::get<3>(c), std::get<3>(c) + 40)) want.cells.push_back(c);
        for (const auto& t : whole.texts)
            if (near_band(std::get<2>(t), std::get<2>(t) + 40)) want.texts.push_back(t);  // at its cell's top
        ASSERT_EQ(want.cells.size(), 10u);
        EXPECT_EQ(shown.cells, want.cells) << int(type);
        EXPECT_EQ(shown.texts.size(), 10u) << int(type);
        EXPECT_EQ(shown.texts, want.texts) << int(type);
        if (type == 2) {
            EXPECT_EQ(shown.lines, whole.lines);
            continue;
        }
        // Lines across the table in the band, and those down it covering the band.
        for (const auto& l : whole.lines) {
            const auto [x1, y1, x2, y2, dash] = l;
            const bool across_in_band = y1 == y2 && y1 >= band.first && y1 <= band.second;
            if (across_in_band) EXPECT_NE(std::find(shown.lines.begin(), shown.lines.end(), l), shown.lines.end());
        }
        size_t down = 0;
        for (const auto& [x1, y1, x2, y2, dash] : shown.lines)
            if (x1 == x2 && y1 <= band.first && y2 >= band.second) ++down;
        EXPECT_EQ(down, 3u);
        EXPECT_LT(shown.lines.size(), whole.lines.size());
    }
}

// A cell narrower than its paddings and a fifth of an inch: its line is
// 1440 HWPUNIT (19.2 px) wide from the content edge, as the stored segments
// of such cells give it; a wider cell's line fills the cell.
TEST(TableLayout, LinesOfNarrowCellsAreAtLeastAFifthOfAnInchWide) {
    for (const auto& [cell_px, line_px] : std::vector<std::pair<double, double>>{{20, 19.2}, {60, 46.4}}) {
        Env env;
        model::HwpTable t = grid(1, 1, cell_px, 40);
        t.padding = {510, 510, 0, 0};  // 6.8 px left and right
        t.cells[0].paragraphs = {text_paragraph("1")};
        TableLayoutArgs a;
        a.area = BoundingBox{50, 60, 400, 800};
        a.y = 60;
        a.source = std::pair<uint64_t, uint64_t>{0, 0};
        layout_table(env.engine, env.tree, env.tree.root, t, env.styles, env.bins, a);
        const auto lines = layout::find_render_nodes(env.tree.root, RenderNodeKind::TextLine);
        ASSERT_EQ(lines.size(), 1u) << cell_px;
        const auto* line = lines[0]->as<layout::TextLineNode>();
        ASSERT_TRUE(line->segment) << cell_px;
        EXPECT_NEAR(line->segment->width, line_px, 1e-6) << cell_px;
        EXPECT_NEAR(line->segment->x, 0.0, 1e-6) << cell_px;
        EXPECT_NEAR(lines[0]->bbox.x, 50 + 6.8, 1e-6) << cell_px;
    }
}

// A cell too narrow for its paragraph's margins sets the lines a fifth of an
// inch wide from its content edge; a hanging indent wider than the line is
// not applied, so the text stays in the cell.
TEST(TableLayout, LinesOfACellTooNarrowForTheirMarginsStartAtItsContentEdge) {
    Env env;
    text::ResolvedParaStyle ps;
    ps.margin_left = 4.66;
    ps.indent = -73.3;
    env.styles.para_styles.push_back(ps);
    model::HwpTable t = grid(1, 1, 36, 80);
    t.padding = {510, 510, 0, 0};  // 6.8 px left and right: 22.4 px inside
    model::HwpParagraph p = text_paragraph("AB");
    p.para_shape_id = uint16_t(env.styles.para_styles.size() - 1);
    p.char_offsets = {0, 1};
    p.line_segs.push_back(p.line_segs[0]);
    p.line_segs[1].text_start = 1;
    p.line_segs[1].vertical_pos = 1600;
    t.cells[0].paragraphs = {p};
    TableLayoutArgs a;
    a.area = BoundingBox{50, 60, 400, 800};
    a.y = 60;
    a.source = std::pair<uint64_t, uint64_t>{0, 0};
    layout_table(env.engine, env.tree, env.tree.root, t, env.styles, env.bins, a);
    const auto lines = layout::find_render_nodes(env.tree.root, RenderNodeKind::TextLine);
    ASSERT_EQ(lines.size(), 2u);
    for (const auto* n : lines) {
        const auto* line = n->as<layout::TextLineNode>();
        ASSERT_TRUE(line->segment);
        EXPECT_NEAR(line->segment->x, 0.0, 1e-6) << line->segment->line_index;
        EXPECT_NEAR(line->segment->width, 19.2, 1e-6) << line->segment->line_index;
        EXPECT_NEAR(n->bbox.x, 50 + 6.8, 1e-6) << line->segment->line_index;
        EXPECT_NEAR(n->bbox.width, 19.2, 1e-6) << line->segment->line_index;
    }
}

// A cell's first paragraph keeps its spacing before at the cell's top, as the
// stored layout sets its first line there; the content it centres counts it.
// Lines 1000 HWPUNIT (13.33 px) high, spacing 600 (8 px) between them; 10 px
// before each paragraph.
TEST(TableLayout, FirstParagraphOfACellKeepsItsSpacingBefore) {
    const double line = 1000.0 / 75, gap = 8.0;
    const std::vector<std::pair<model::VertAlign, double>> cases{
        {model::VertAlign::Top, 0.0},
        // Content: 10 + line + gap + 10 + line.
        {model::VertAlign::Center, (120 - (10 + line + gap + 10 + line)) / 2}};
    for (const auto& [align, shift] : cases) {
        Env env;
        text::ResolvedParaStyle ps;
        ps.spacing_before = 10;
        env.styles.para_styles.push_back(ps);
        model::HwpTable t = grid(1, 1, 200, 120);
        t.cells[0].vertical_align = align;
        model::HwpParagraph a = text_paragraph("A"), b = text_paragraph("B");
        a.line_segs[0].line_spacing = b.line_segs[0].line_spacing = 600;
        a.para_shape_id = b.para_shape_id = uint16_t(env.styles.para_styles.size() - 1);
        t.cells[0].paragraphs = {a, b};
        TableLayoutArgs args;
        args.area = BoundingBox{50, 60, 400, 800};
        args.y = 60;
        args.source = std::pair<uint64_t, uint64_t>{0, 0};
        layout_table(env.engine, env.tree, env.tree.root, t, env.styles, env.bins, args);
        const auto lines = layout::find_render_nodes(env.tree.root, RenderNodeKind::TextLine);
        ASSERT_EQ(lines.size(), 2u) << int(align);
        EXPECT_NEAR(lines[0]->bbox.y, 60 + shift + 10, 1e-6) << int(align);
        EXPECT_NEAR(lines[1]->bbox.y, 60 + shift + 10 + line + gap + 10, 1e-6) << int(align);
    }
}

TEST(TableLayout, CellsWithoutBorderFillAddNoEdges) {
    Env env;
    model::HwpTable t = grid(1, 2, 100, 40);
    t.cells[1].border_fill_id = 0;
    TableLayoutArgs a;
    a.area = BoundingBox{0, 0, 400, 800};
    layout_table(env.engine, env.tree, env.tree.root, t, env.styles, env.bins, a);
    // The first cell's four sides only.
    EXPECT_EQ(layout::find_render_nodes(env.tree.root, RenderNodeKind::Line).size(), 4u);
}

TEST(TableLayout, NestedTablesReturnTheirHeightWithOuterMargins) {
    Env env;
    model::HwpTable t = grid(1, 1, 100, 40);
    t.outer_margin = {0, 0, 150, 300};  // 2 px above, 4 px below
    TableLayoutArgs a;
    a.area = BoundingBox{0, 100, 400, 800};
    a.y = 100;
    // A paragraph-anchored table stands between its outer margins: the flow
    // goes on below 2 + 40 + 4 px.
    EXPECT_NEAR(layout_table(env.engine, env.tree, env.tree.root, t, env.styles, env.bins, a), 146, 1e-6);
    a.depth = 1;
    EXPECT_NEAR(layout_table(env.engine, env.tree, env.tree.root, t, env.styles, env.bins, a), 46, 1e-6);
}

// A paragraph-anchored top-and-bottom table keeps its top margin above it
// whether its offset from the paragraph or the flow (the bottom of an earlier
// table of the paragraph) decides where it starts.
TEST(TableLayout, ParagraphAnchoredTableKeepsItsTopMarginBelowTheFlow) {
    struct Case {
        double offset, top;
    } cases[] = {{10, 302}, {250, 352}};
    for (const Case& c : cases) {
        Env env;
        model::HwpTable t = grid(1, 1, 100, 40);
        t.outer_margin = {0, 0, 150, 300};  // 2 px above, 4 px below
        t.common.vertical_offset = static_cast<int32_t>(hu(c.offset));
        TableLayoutArgs a;
        a.area = BoundingBox{0, 100, 400, 800};
        a.para_y = 100;
        a.y = 300;
        EXPECT_NEAR(layout_table(env.engine, env.tree, env.tree.root, t, env.styles, env.bins, a), c.top + 44, 1e-6)
            << "offset " << c.offset;
        const auto tables = layout::find_render_nodes(env.tree.root, RenderNodeKind::Table);
        ASSERT_EQ(tables.size(), 1u);
        EXPECT_NEAR(tables[0]->bbox.y, c.top, 1e-6) << "offset " << c.offset;
    }
}

// A paragraph-anchored floating table is pulled up to end within the area;
// one taller than the area stays at its anchor (it cannot end within it).
TEST(TableLayout, ParagraphAnchoredTableTallerThanTheAreaStaysAtItsAnchor) {
    struct Case {
        uint16_t rows;
        double y, top;
    } cases[] = {{2, 300, 300}, {2, 860, 820}, {30, 300, 300}};
    for (const Case& c : cases) {
        Env env;
        model::HwpTable t = grid(c.rows, 1, 100, 40);
        t.common.text_wrap = model::TextWrap::InFrontOfText;
        TableLayoutArgs a;
        a.area = BoundingBox{0, 100, 400, 800};
        a.y = c.y;
        layout_table(env.engine, env.tree, env.tree.root, t, env.styles, env.bins, a);
        const auto tables = layout::find_render_nodes(env.tree.root, RenderNodeKind::Table);
        ASSERT_EQ(tables.size(), 1u);
        EXPECT_NEAR(tables[0]->bbox.y, c.top, 1e-6) << c.rows << " rows at " << c.y;
    }
}

// A table set in front of the text or behind it in a cell paragraph takes
// no room: the paragraph's line stands as without it, the next paragraph's
// line right below it, and the table 150 px right of the cell's text and
// 14 px below the paragraph's top, as its offsets put it. A table in the
// flow (top and bottom) stands below the line and the next paragraph below it.
TEST(TableLayout, TableOverOrUnderTheTextOfACellParagraphTakesNoRoom) {
    for (const auto wrap : {model::TextWrap::InFrontOfText, model::TextWrap::BehindText,
                            model::TextWrap::TopAndBottom}) {
        Env env;
        model::HwpTable t = grid(1, 1, 400, 200);
        auto& paras = t.cells[0].paragraphs;
        paras.clear();
        paras.push_back(text_paragraph("abc"));
        paras.push_back(text_paragraph("def"));
        paras[1].line_segs[0].vertical_pos = 1000;
        model::HwpTable inner = grid(1, 1, 100, 60);
        inner.common.text_wrap = wrap;
        inner.common.horz_rel_to = model::HorzRelTo::Para;
        inner.common.horizontal_offset = hu(150);
        inner.common.vertical_offset = hu(14);
        paras[0].controls.push_back(model::Control::make<model::ControlKind::Table>(std::move(inner)));
        TableLayoutArgs a;
        a.area = BoundingBox{0, 0, 800, 800};
        layout_table(env.engine, env.tree, env.tree.root, t, env.styles, env.bins, a);
        const auto tables = layout::find_render_nodes(env.tree.root, RenderNodeKind::Table);
        const auto lines = layout::find_render_nodes(env.tree.root, RenderNodeKind::TextLine);
        ASSERT_EQ(tables.size(), 2u);
        ASSERT_GE(lines.size(), 2u);
        const BoundingBox& box = tables.back()->bbox;
        double top = lines[0]->bbox.y, next = top;
        for (const auto* l : lines) {
            top = std::min(top, l->bbox.y);
            next = std::max(next, l->bbox.y);
        }
        if (wrap == model::TextWrap::TopAndBottom) {
            EXPECT_GE(next, box.y + box.height - 0.01);
            continue;
        }
        // One stored line step (1000 HWPUNIT) below the first.
        EXPECT_NEAR(next - top, 1000.0 * 96 / 7200, 1.0) << int(wrap);
        EXPECT_NEAR(box.x, layout::find_render_nodes(env.tree.root, RenderNodeKind::TableCell)[0]->bbox.x + 150, 0.01)
            << int(wrap);
        EXPECT_NEAR(box.y, top + 14, 0.01) << int(wrap);
    }
}

// A table set top and bottom from the top of its paragraph, the cell's only
// content, stands its offset below the paragraph's top, and the cell aligns
// the offset and the table together: a cell 300 px tall holding a table of
// 200 px 40 px down leaves 60 px to share out (100 px without the offset).
TEST(TableLayout, ATableInACellStandsItsOffsetBelowItsParagraph) {
    struct Case {
        model::VertAlign align;
        double offset, top;
    } cases[] = {{model::VertAlign::Top, 40, 40},    {model::VertAlign::Center, 40, 70},
                 {model::VertAlign::Bottom, 40, 100}, {model::VertAlign::Center, 0, 50},
                 {model::VertAlign::Bottom, 0, 100}};
    for (const Case& c : cases) {
        Env env;
        model::HwpTable t = grid(1, 1, 400, 300);
        t.cells[0].vertical_align = c.align;
        model::HwpTable inner = grid(1, 1, 100, 200);
        inner.common.vert_align = model::VertAlign::Top;
        inner.common.vertical_offset = static_cast<int32_t>(hu(c.offset));
        auto& p = t.cells[0].paragraphs[0];
        p.line_segs[0].line_height = p.line_segs[0].text_height = 1200;
        p.controls.push_back(model::Control::make<model::ControlKind::Table>(std::move(inner)));
        TableLayoutArgs a;
        a.area = BoundingBox{0, 100, 800, 800};
        a.y = 100;
        layout_table(env.engine, env.tree, env.tree.root, t, env.styles, env.bins, a);
        const auto tables = layout::find_render_nodes(env.tree.root, RenderNodeKind::Table);
        ASSERT_EQ(tables.size(), 2u);
        EXPECT_NEAR(tables.back()->bbox.y, 100 + c.top, 0.01) << int(c.align) << ", offset " << c.offset;
    }
}

// A picture or drawing object set in front of the text or behind it in a
// cell takes no room in the cell's content, for layout and for pagination
// alike; one in the flow (top and bottom) adds its height to the text's.
TEST(TableGeometry, ObjectsOverOrUnderTheTextOfACellTakeNoRoom) {
    struct Case {
        bool picture;
        model::TextWrap wrap;
        bool takes_room;
    };
    const Case cases[] = {{true, model::TextWrap::InFrontOfText, false},  {true, model::TextWrap::BehindText, false},
                          {true, model::TextWrap::TopAndBottom, true},    {false, model::TextWrap::InFrontOfText, false},
                          {false, model::TextWrap::BehindText, false},    {false, model::TextWrap::TopAndBottom, true}};
    for (const auto& c : cases) {
        Env env;
        std::vector<model::HwpParagraph> paras{text_paragraph("abc"), text_paragraph("def")};
        paras[1].line_segs[0].vertical_pos = 1000;
        model::CommonObjAttr common;
        common.text_wrap = c.wrap;
        common.vert_rel_to = model::VertRelTo::Para;
        common.width = static_cast<uint32_t>(hu(100));
        common.height = static_cast<uint32_t>(hu(60));
        if (c.picture) {
            model::Picture pic;
            pic.common = common;
            paras[0].controls.push_back(model::Control::make<model::ControlKind::Picture>(std::move(pic)));
        } else {
            model::RectangleShape r;
            r.common = common;
            paras[0].controls.push_back(model::Control::make<model::ControlKind::Shape>(model::ShapeObject{std::move(r)}));
        }
        const auto composed = compose_for_measure(paras);
        // Two lines of 1000 HWPUNIT without spacing.
        const double text = 2000.0 * 96 / 7200;
        const double want = c.takes_room ? text + 60 : text;
        EXPECT_NEAR(measure_cell_content_height(env.engine, composed, paras, env.styles), want, 0.01)
            << c.picture << " " << int(c.wrap);
        EXPECT_NEAR(text::measure_cell_controls(96, paras, env.styles, 0).stacked_height, c.takes_room ? 60.0 : 0.0,
                    0.01)
            << c.picture << " " << int(c.wrap);
    }
}

TEST(TableLayout, OuterTableTopIsRestoredAfterTheTable) {
    Env env;
    model::HwpTable inner = grid(1, 1, 50, 20);
    model::HwpTable t = grid(1, 1, 100, 40);
    t.cells[0].paragraphs[0].controls.push_back(model::Control::make<model::ControlKind::Table>(std::move(inner)));
    TableLayoutArgs a;
    a.area = BoundingBox{0, 100, 400, 800};
    a.y = 100;
    layout_table(env.engine, env.tree, env.tree.root, t, env.styles, env.bins, a);
    EXPECT_FALSE(env.engine.outer_table_y.has_value());
    EXPECT_EQ(layout::find_render_nodes(env.tree.root, RenderNodeKind::Table).size(), 2u);
}

// A column definition in a cell's first paragraph: two 95 px columns with a
// 10 px gap in a 200 px cell. Lines whose stored positions start again at
// the top go down the second column from the cell's top: four one-line
// paragraphs, or one paragraph of four lines running on into the column.
TEST(TableLayout, ColumnDefinitionInACellSplitsItsParagraphsIntoColumns) {
    auto line_seg = [](int32_t vpos, uint32_t text_start) {
        model::LineSeg seg;
        seg.text_start = text_start;
        seg.vertical_pos = vpos;
        seg.line_height = seg.text_height = 1000;
        seg.baseline_distance = 850;
        seg.segment_width = hu(95);
        return seg;
    };
    for (const bool one_paragraph : {false, true}) {
        Env env;
        model::HwpTable t = grid(1, 1, 200, 100);
        auto& paras = t.cells[0].paragraphs;
        paras.clear();
        if (one_paragraph) {
            paras.push_back(text_paragraph("abcd"));
            paras[0].line_segs.clear();
            for (uint32_t k = 0; k < 4; ++k) paras[0].line_segs.push_back(line_seg(int32_t(k % 2) * 1000, k));
        } else {
            for (int32_t k = 0; k < 4; ++k) {
                paras.push_back(text_paragraph("a"));
                paras.back().line_segs[0] = line_seg((k % 2) * 1000, 0);
            }
        }
        model::ColumnDef two;
        two.column_count = 2;
        two.same_width = true;
        two.spacing = uint16_t(hu(10));
        paras[0].controls.push_back(model::Control::make<model::ControlKind::ColumnDef>(two));
        TableLayoutArgs a;
        a.area = BoundingBox{0, 0, 400, 800};
        layout_table(env.engine, env.tree, env.tree.root, t, env.styles, env.bins, a);
        const auto lines = layout::find_render_nodes(env.tree.root, RenderNodeKind::TextLine);
        ASSERT_EQ(lines.size(), 4u) << one_paragraph;
        EXPECT_NEAR(lines[2]->bbox.x, lines[0]->bbox.x + 105, 0.01) << one_paragraph;
        EXPECT_NEAR(lines[2]->bbox.y, lines[0]->bbox.y, 0.01) << one_paragraph;
        EXPECT_NEAR(lines[3]->bbox.y, lines[1]->bbox.y, 0.01) << one_paragraph;
        EXPECT_GT(lines[1]->bbox.y, lines[0]->bbox.y) << one_paragraph;
        for (const auto* l : lines) EXPECT_LE(l->bbox.width, 95.01) << one_paragraph;
    }
}

// Lines we composed in a cell with two balanced columns (each paragraph's
// first line at 0, no stored place): five one-line paragraphs, three down the
// first column and two down the second from the cell's top; the row is as
// tall as the first column.
TEST(TableLayout, ComposedLinesOfACellFillBalancedColumnsByTheirHeights) {
    Env env;
    model::HwpTable t = grid(1, 1, 200, 10);
    auto& paras = t.cells[0].paragraphs;
    paras.clear();
    for (int k = 0; k < 5; ++k) {
        paras.push_back(text_paragraph("a"));
        auto& seg = paras.back().line_segs[0];
        seg.vertical_pos = 0;
        seg.line_height = seg.text_height = 1500;
        seg.baseline_distance = 1275;
        seg.segment_width = hu(95);
        paras.back().line_segs_reflowed = true;
    }
    model::ColumnDef two;
    two.column_count = 2;
    two.same_width = true;
    two.spacing = uint16_t(hu(10));
    two.column_type = 1;
    paras[0].controls.push_back(model::Control::make<model::ControlKind::ColumnDef>(two));
    TableLayoutArgs a;
    a.area = BoundingBox{0, 0, 400, 800};
    const text::MeasuredTable measured = text::measure_table(96, t, 0, 0, env.styles);
    a.measured_heights = &measured.row_heights;
    layout_table(env.engine, env.tree, env.tree.root, t, env.styles, env.bins, a);
    const auto lines = layout::find_render_nodes(env.tree.root, RenderNodeKind::TextLine);
    ASSERT_EQ(lines.size(), 5u);
    for (size_t k : {1u, 2u}) {
        EXPECT_NEAR(lines[k]->bbox.x, lines[0]->bbox.x, 0.01) << k;
        EXPECT_NEAR(lines[k]->bbox.y, lines[0]->bbox.y + 20.0 * double(k), 0.01) << k;
    }
    EXPECT_NEAR(lines[3]->bbox.x, lines[0]->bbox.x + 105, 0.01);
    EXPECT_NEAR(lines[3]->bbox.y, lines[0]->bbox.y, 0.01);
    EXPECT_NEAR(lines[4]->bbox.y, lines[1]->bbox.y, 0.01);
    const auto tables = layout::find_render_nodes(env.tree.root, RenderNodeKind::Table);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_NEAR(tables[0]->bbox.height, 60.0, 0.01);
}

// A cell centred or set at its foot holding composed lines in two balanced
// columns (three lines down the first, two down the second): it is aligned
// by its tallest column, as tall as the row counts it.
TEST(TableLayout, CellInColumnsIsAlignedByItsTallestColumn) {
    for (const auto align : {model::VertAlign::Center, model::VertAlign::Bottom}) {
        Env env;
        model::HwpTable t = grid(1, 1, 200, 160);
        t.cells[0].vertical_align = align;
        auto& paras = t.cells[0].paragraphs;
        paras.clear();
        for (int k = 0; k < 5; ++k) {
            paras.push_back(text_paragraph("a"));
            auto& seg = paras.back().line_segs[0];
            seg.vertical_pos = 0;
            seg.line_height = seg.text_height = 1500;
            seg.baseline_distance = 1275;
            seg.segment_width = hu(95);
            paras.back().line_segs_reflowed = true;
        }
        model::ColumnDef two;
        two.column_count = 2;
        two.same_width = true;
        two.spacing = uint16_t(hu(10));
        two.column_type = 1;
        paras[0].controls.push_back(model::Control::make<model::ControlKind::ColumnDef>(two));
        TableLayoutArgs a;
        a.area = BoundingBox{0, 0, 400, 800};
        layout_table(env.engine, env.tree, env.tree.root, t, env.styles, env.bins, a);
        const auto lines = layout::find_render_nodes(env.tree.root, RenderNodeKind::TextLine);
        const auto tables = layout::find_render_nodes(env.tree.root, RenderNodeKind::Table);
        ASSERT_EQ(lines.size(), 5u);
        ASSERT_EQ(tables.size(), 1u);
        const double above = lines[0]->bbox.y - tables[0]->bbox.y;
        const double below = tables[0]->bbox.y + tables[0]->bbox.height - (lines[0]->bbox.y + 60.0);
        if (align == model::VertAlign::Center)
            EXPECT_NEAR(above, below, 1.0);
        else
            EXPECT_LT(below, 10.0);
        EXPECT_GT(above, 40.0) << int(align);
    }
}

// An inline picture the line layout placed in a cell line is not drawn again.
TEST(TableLayout, InlinePictureInACellIsDrawnOnce) {
    Env env;
    model::HwpTable t = grid(1, 1, 200, 60);
    model::HwpParagraph& p = t.cells[0].paragraphs[0];
    p.text = "가나";
    p.char_offsets = {0, 9};  // the picture's slot before the second character
    p.char_shapes.push_back(model::CharShapeRef{0, 0});
    model::Picture pic;
    pic.common.treat_as_char = true;
    pic.common.width = static_cast<uint32_t>(hu(30));
    pic.common.height = static_cast<uint32_t>(hu(20));
    p.controls.push_back(model::Control::make<model::ControlKind::Picture>(pic));
    TableLayoutArgs a;
    a.area = BoundingBox{0, 0, 400, 800};
    a.source = std::pair<uint64_t, uint64_t>{0, 0};
    layout_table(env.engine, env.tree, env.tree.root, t, env.styles, env.bins, a);
    EXPECT_EQ(layout::find_render_nodes(env.tree.root, RenderNodeKind::Image).size(), 1u);
    size_t in_lines = 0;
    for (const auto* line : layout::find_render_nodes(env.tree.root, RenderNodeKind::TextLine))
        in_lines += layout::find_render_nodes(*line, RenderNodeKind::Image).size();
    EXPECT_EQ(in_lines, 1u);
}

// A one-line caption "캡션" of 10 px with a 3 px gap; 60 px wide beside its object.
model::Caption caption_of(model::CaptionDirection direction) {
    model::Caption c;
    c.direction = direction;
    c.gap = static_cast<int16_t>(hu(3));
    c.width = static_cast<uint32_t>(hu(60));
    model::HwpParagraph p = text_paragraph("캡션", 750);
    p.char_shapes.push_back(model::CharShapeRef{0, 0});
    c.paragraphs.push_back(std::move(p));
    return c;
}

const RenderNode* run_with_text(const RenderNode& root, const std::string& text) {
    for (const auto* n : layout::find_render_nodes(root, RenderNodeKind::TextRun))
        if (n->as<layout::TextRunNode>()->text == text) return n;
    return nullptr;
}

struct CaptionCase {
    model::CaptionDirection direction;
    double dx, dy;  // caption run's corner less the object's corner
};

// Above, below, left or right of the object, as a caption of a body table or picture stands.
const CaptionCase kCaptionCases[] = {
    {model::CaptionDirection::Top, 0, -13},
    {model::CaptionDirection::Bottom, 0, 0},  // dy: the object's height and the gap, added by the test
    {model::CaptionDirection::Left, -63, 0},
    {model::CaptionDirection::Right, 0, 0},  // dx: the object's width and the gap
};

// The caption run of a case, checked against the object's box: the object's
// own size and the 3 px gap give the offsets of a caption below or to the
// right. Returns the run, or null after a failure.
const RenderNode* expect_caption_beside(const Env& env, const BoundingBox& box, const CaptionCase& k, double right_dx,
                                        double bottom_dy) {
    const RenderNode* run = run_with_text(env.tree.root, "캡션");
    if (run == nullptr) {
        ADD_FAILURE() << "no caption run\n" << env.dump();
        return nullptr;
    }
    const double dx = k.direction == model::CaptionDirection::Right ? right_dx : k.dx;
    const double dy = k.direction == model::CaptionDirection::Bottom ? bottom_dy : k.dy;
    EXPECT_NEAR(run->bbox.x - box.x, dx, 0.01);
    EXPECT_NEAR(run->bbox.y - box.y, dy, 0.01);
    return run;
}

TEST(TableLayout, CaptionOfATableInACellStandsAsAtTopLevel) {
    for (const CaptionCase& k : kCaptionCases) {
        SCOPED_TRACE(static_cast<int>(k.direction));
        Env env;
        model::HwpTable inner = grid(1, 1, 50, 20);
        inner.caption = caption_of(k.direction);
        model::HwpTable t = grid(1, 1, 400, 200);
        t.cells[0].paragraphs[0].controls.push_back(model::Control::make<model::ControlKind::Table>(inner));
        TableLayoutArgs a;
        a.area = BoundingBox{0, 100, 600, 800};
        a.y = 100;
        a.source = std::pair<uint64_t, uint64_t>{0, 0};
        layout_table(env.engine, env.tree, env.tree.root, t, env.styles, env.bins, a);
        const auto tables = layout::find_render_nodes(env.tree.root, RenderNodeKind::Table);
        ASSERT_EQ(tables.size(), 2u);
        const BoundingBox box = tables[1]->bbox;
        const RenderNode* run = expect_caption_beside(env, box, k, 53, 23);
        ASSERT_NE(run, nullptr);
        // Room for it: a caption above stands inside the cell; one on the left keeps the table off the cell's edge.
        EXPECT_GE(run->bbox.y, 100 - 0.01);
        EXPECT_GE(run->bbox.x, -0.01);

        // A caption above or below adds to the height the table takes in its cell.
        a.depth = 1;
        const bool stacked =
            k.direction == model::CaptionDirection::Top || k.direction == model::CaptionDirection::Bottom;
        EXPECT_NEAR(layout_table(env.engine, env.tree, env.tree.root, inner, env.styles, env.bins, a),
                    stacked ? 33 : 20, 0.01);
        EXPECT_NEAR(nested_table_height(env.engine, inner, env.styles, 1), stacked ? 33 : 20, 0.01);
    }
}

// Pushed down to the flow, a paragraph-anchored table with a caption above
// it stands below that caption; the table's top margin lies above the
// caption, which keeps to the table, not under it.
TEST(TableLayout, ParagraphAnchoredTablePushedToTheFlowStandsBelowItsTopCaption) {
    Env env;
    model::HwpTable t = grid(1, 1, 100, 40);
    t.outer_margin = {0, 0, 150, 300};  // 2 px above, 4 px below
    t.common.vertical_offset = static_cast<int32_t>(hu(10));
    t.caption = caption_of(model::CaptionDirection::Top);  // 10 px and a 3 px gap
    TableLayoutArgs a;
    a.area = BoundingBox{0, 100, 400, 800};
    a.para_y = 100;
    a.y = 300;
    EXPECT_NEAR(layout_table(env.engine, env.tree, env.tree.root, t, env.styles, env.bins, a), 315 + 44, 1e-6);
    const auto tables = layout::find_render_nodes(env.tree.root, RenderNodeKind::Table);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_NEAR(tables[0]->bbox.y, 315, 1e-6);
    const RenderNode* run = run_with_text(env.tree.root, "캡션");
    ASSERT_NE(run, nullptr) << env.dump();
    EXPECT_NEAR(run->bbox.y, 302, 1e-6);
}

// A table placed by its offset (against its paragraph, the page or the paper)
// takes its caption along, on every side: the caption stands where it stands
// beside a table in the flow, and a caption above stands at the offset with
// the table below it.
TEST(TableLayout, CaptionOfATablePlacedByItsOffsetKeepsToTheTable) {
    struct Placement {
        const char* name;
        model::TextWrap wrap;
        model::VertRelTo rel;
        double offset;  // px
        double top;     // where the offset puts the caption and table together
    };
    // Area from y 100; the host paragraph starts at 100; the flow is at 130.
    const Placement placements[] = {
        {"paragraph", model::TextWrap::TopAndBottom, model::VertRelTo::Para, 60, 100 + 60 + 2},
        {"page", model::TextWrap::TopAndBottom, model::VertRelTo::Page, 200, 100 + 200},
        {"paper", model::TextWrap::TopAndBottom, model::VertRelTo::Paper, 400, 400 + 2},
        {"behind", model::TextWrap::BehindText, model::VertRelTo::Para, 60, 100 + 60 + 2},
        {"square", model::TextWrap::Square, model::VertRelTo::Para, 60, 100 + 60},
    };
    for (const Placement& pl : placements)
        for (const CaptionCase& k : kCaptionCases) {
            SCOPED_TRACE(std::string(pl.name) + " " + std::to_string(static_cast<int>(k.direction)));
            Env env;
            model::HwpTable t = grid(1, 1, 100, 40);
            t.outer_margin = {0, 0, 150, 300};  // 2 px above, 4 px below
            t.common.text_wrap = pl.wrap;
            t.common.vert_rel_to = pl.rel;
            t.common.vertical_offset = static_cast<int32_t>(hu(pl.offset));
            t.caption = caption_of(k.direction);  // 10 px and a 3 px gap
            TableLayoutArgs a;
            a.area = BoundingBox{0, 100, 400, 800};
            a.para_y = 100;
            a.y = 130;
            a.source = std::pair<uint64_t, uint64_t>{0, 0};
            layout_table(env.engine, env.tree, env.tree.root, t, env.styles, env.bins, a);
            const auto tables = layout::find_render_nodes(env.tree.root, RenderNodeKind::Table);
            ASSERT_EQ(tables.size(), 1u);
            const BoundingBox box = tables[0]->bbox;
            const RenderNode* run = expect_caption_beside(env, box, k, 103, 43);
            ASSERT_NE(run, nullptr);
            const bool above = k.direction == model::CaptionDirection::Top;
            EXPECT_NEAR(above ? run->bbox.y : box.y, pl.top, 0.01);
        }
}

TEST(TableLayout, CaptionOfAPictureInACellStandsAsAtTopLevel) {
    for (const bool inline_picture : {true, false})
        for (const CaptionCase& k : kCaptionCases) {
            SCOPED_TRACE(std::to_string(inline_picture) + " " + std::to_string(static_cast<int>(k.direction)));
            Env env;
            model::HwpTable t = grid(1, 1, 400, 200);
            model::HwpParagraph& p = t.cells[0].paragraphs[0];
            model::Picture pic;
            pic.common.treat_as_char = inline_picture;
            pic.common.text_wrap = model::TextWrap::TopAndBottom;
            pic.common.width = static_cast<uint32_t>(hu(50));
            pic.common.height = static_cast<uint32_t>(hu(20));
            pic.caption = caption_of(k.direction);
            if (inline_picture) {
                // The picture's slot in the line, before the paragraph's one character.
                p.text = "가";
                p.char_offsets = {8};
                p.char_shapes.push_back(model::CharShapeRef{0, 0});
            }
            p.controls.push_back(model::Control::make<model::ControlKind::Picture>(pic));
            TableLayoutArgs a;
            a.area = BoundingBox{0, 100, 600, 800};
            a.y = 100;
            a.source = std::pair<uint64_t, uint64_t>{0, 0};
            layout_table(env.engine, env.tree, env.tree.root, t, env.styles, env.bins, a);
            const auto images = layout::find_render_nodes(env.tree.root, RenderNodeKind::Image);
            ASSERT_EQ(images.size(), 1u);
            const BoundingBox box = images[0]->bbox;
            const RenderNode* run = expect_caption_beside(env, box, k, 53, 23);
            ASSERT_NE(run, nullptr);
            EXPECT_GE(run->bbox.y, 100 - 0.01);
        }
}

TEST(TableLayout, CaptionOfADrawingObjectInACellStandsAsAtTopLevel) {
    for (const CaptionCase& k : kCaptionCases) {
        SCOPED_TRACE(static_cast<int>(k.direction));
        Env env;
        model::HwpTable t = grid(1, 1, 400, 200);
        model::ShapeObject shape = fixture::rectangle(50, 20);
        shape.drawing()->caption = caption_of(k.direction);
        shape.common().text_wrap = model::TextWrap::TopAndBottom;
        shape.common().vert_rel_to = model::VertRelTo::Para;
        shape.common().horz_rel_to = model::HorzRelTo::Para;
        t.cells[0].paragraphs[0].controls.push_back(model::Control::make<model::ControlKind::Shape>(std::move(shape)));
        TableLayoutArgs a;
        a.area = BoundingBox{0, 100, 600, 800};
        a.y = 100;
        a.source = std::pair<uint64_t, uint64_t>{0, 0};
        layout_table(env.engine, env.tree, env.tree.root, t, env.styles, env.bins, a);
        const auto rects = layout::find_render_nodes(env.tree.root, RenderNodeKind::Rectangle);
        ASSERT_FALSE(rects.empty()) << env.dump();
        const BoundingBox box = rects.back()->bbox;
        const RenderNode* run = expect_caption_beside(env, box, k, 53, 23);
        ASSERT_NE(run, nullptr);
        EXPECT_GE(run->bbox.y, 100 - 0.01);
        EXPECT_GE(run->bbox.x, -0.01);
    }
}

// A cell of two paragraphs, each only an automatic number's slot: the page
// number and the page count, as page boxes in footers show them.
TEST(TableLayout, CellNumbersShowThePageAndThePageCount) {
    Env env;
    env.engine.current_page_number = 2;
    env.engine.total_page_count = 5;
    model::HwpTable t = grid(1, 1, 100, 60);
    t.cells[0].paragraphs.clear();
    for (const auto type : {model::NumberType::Page, model::NumberType::TotalPage}) {
        model::HwpParagraph p = text_paragraph(" ");
        p.char_offsets = {0};
        p.char_count = 9;
        p.char_shapes.push_back(model::CharShapeRef{0, 0});
        model::AutoNumber an;
        an.number_type = type;
        p.controls.push_back(model::Control::make<model::ControlKind::AutoNumber>(an));
        t.cells[0].paragraphs.push_back(std::move(p));
    }
    TableLayoutArgs a;
    a.area = BoundingBox{0, 0, 400, 800};
    a.source = std::pair<uint64_t, uint64_t>{0, 0};
    layout_table(env.engine, env.tree, env.tree.root, t, env.styles, env.bins, a);
    std::string texts;
    for (const auto* n : layout::find_render_nodes(env.tree.root, RenderNodeKind::TextRun))
        texts += n->as<layout::TextRunNode>()->text;
    EXPECT_EQ(texts, "25") << env.dump();
}

// Heads of numbered paragraphs in cells: an outline paragraph naming no
// numbering of its own counts in its section's outline numbering, as in the
// body; a section without one leaves it unnumbered. Numbered paragraphs
// count on across the cells of the document.
TEST(TableLayout, CellHeadsTakeTheSectionOutlineNumbering) {
    Env env;
    model::Numbering n;
    n.level_formats[0] = "^1.";
    n.level_formats[1] = "^1.^2.";
    env.styles.numberings.assign(2, n);
    text::ResolvedParaStyle outline;
    outline.head_type = drel::layout::kHeadOutline;
    env.styles.para_styles.push_back(outline);  // 1: outline level 1
    text::ResolvedParaStyle numbered;
    numbered.head_type = drel::layout::kHeadNumber;
    numbered.num_id = 2;
    numbered.level = 1;
    env.styles.para_styles.push_back(numbered);  // 2: level 2 of numbering 2
    for (const uint16_t outline_id : {uint16_t{1}, uint16_t{0}}) {
        std::vector<model::Section> sections(1);
        sections[0].section_def.outline_numbering_id = outline_id;
        model::HwpTable t = grid(1, 2, 100, 60);
        for (auto& c : t.cells) {
            c.paragraphs.assign(2, text_paragraph("x"));
            c.paragraphs[0].para_shape_id = 1;
            c.paragraphs[1].para_shape_id = 2;
        }
        sections[0].paragraphs.push_back(text_paragraph(""));
        sections[0].paragraphs[0].controls.push_back(model::Control::make<model::ControlKind::Table>(std::move(t)));
        layout::collect_cell_heads(env.engine, sections, env.styles);
        const auto& cells = sections[0].paragraphs[0].controls[0].table()->cells;
        auto head = [&](const model::HwpParagraph& p) -> std::string {
            auto it = env.engine.cell_heads.find(&p);
            return it == env.engine.cell_heads.end() ? "-" : it->second.text;
        };
        const std::string want0 = outline_id ? "1." : "-", want1 = outline_id ? "2." : "-";
        EXPECT_EQ(head(cells[0].paragraphs[0]), want0) << outline_id;
        EXPECT_EQ(head(cells[0].paragraphs[1]), "1.1.") << outline_id;
        EXPECT_EQ(head(cells[1].paragraphs[0]), want1) << outline_id;
        EXPECT_EQ(head(cells[1].paragraphs[1]), "1.2.") << outline_id;
        // Each cached text keeps the numbering it counts in.
        if (outline_id) EXPECT_EQ(env.engine.cell_heads.at(&cells[0].paragraphs[0]).numbering_id, outline_id);
        EXPECT_EQ(env.engine.cell_heads.at(&cells[0].paragraphs[1]).numbering_id, 2);
    }
}

// Sizes that only spans define, against the plain rule written out: a
// repeated span keeps its largest need where it was first listed; round by
// round, shortest spans first, a span leaving one entry at 0 fills it; then
// each span shares what it still needs over the entries left at 0.
TEST(TableLayout, SpanSizesFollowThePlainRule) {
    const auto plain = [](std::vector<SpanConstraint> list, std::vector<double> sizes) {
        std::vector<SpanConstraint> merged;
        for (const auto& c : list) {
            auto it = std::find_if(merged.begin(), merged.end(),
                                   [&](const SpanConstraint& m) { return m.first == c.first && m.span == c.span; });
            if (it != merged.end()) it->required = std::max(it->required, c.required);
            else merged.push_back(c);
        }
        std::stable_sort(merged.begin(), merged.end(),
                         [](const SpanConstraint& a, const SpanConstraint& b) { return a.span < b.span; });
        for (bool changed = true; changed;) {
            changed = false;
            for (const auto& c : merged) {
                double sum = 0.0;
                size_t empty = 0, at = 0;
                for (uint64_t k = c.first; k < c.first + c.span; ++k) {
                    sum += sizes[k];
                    if (sizes[k] == 0.0) ++empty, at = k;
                }
                if (empty == 1 && c.required > sum) sizes[at] = c.required - sum, changed = true;
            }
        }
        for (const auto& c : merged) {
            double sum = 0.0;
            size_t empty = 0;
            for (uint64_t k = c.first; k < c.first + c.span; ++k) sum += sizes[k], empty += sizes[k] == 0.0;
            if (empty == 0) continue;
            const double share = std::max(c.required - sum, 0.0) / double(empty);
            for (uint64_t k = c.first; k < c.first + c.span; ++k)
                if (sizes[k] == 0.0) sizes[k] = share;
        }
        return sizes;
    };
    uint64_t seed = 12345;
    const auto next = [&](uint64_t n) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return (seed >> 33) % n;
    };
    for (int trial = 0; trial < 400; ++trial) {
        const size_t n = 1 + next(8);
        std::vector<double> sizes(n, 0.0);
        for (auto& v : sizes)
            if (next(3) == 0) v = double(1 + next(40));
        std::vector<SpanConstraint> list;
        const size_t spans = next(10);
        for (size_t i = 0; i < spans; ++i) {
            const uint64_t first = next(n), span = 1 + next(n - first);
            add_constraint(list, first, span, double(next(120)));
        }
        const std::vector<double> want = plain(list, sizes);
        std::vector<double> got = sizes;
        resolve_constraints(list, got);
        EXPECT_EQ(got, want) << "trial " << trial;
    }
}

TEST(TableLayout, OversizedGridDrawsNothing) {
    Env env;
    model::HwpTable t = grid(1, 1);
    t.rows = 4000;
    t.cols = 1001;
    TableLayoutArgs a;
    a.area = BoundingBox{0, 100, 400, 800};
    a.y = 100;
    EXPECT_DOUBLE_EQ(layout_table(env.engine, env.tree, env.tree.root, t, env.styles, env.bins, a), 100.0);
    EXPECT_TRUE(env.tree.root.children.empty());
}

// ---- Split tables --------------------------------------------------------------------

struct SplitEnv : Env {
    std::vector<model::HwpParagraph> body;

    explicit SplitEnv(model::HwpTable t) {
        model::HwpParagraph p = text_paragraph("");
        p.controls.push_back(model::Control::make<model::ControlKind::Table>(std::move(t)));
        body.push_back(std::move(p));
    }
    double piece(uint64_t start, uint64_t end, bool continuation, double cut_top = 0, double cut_bottom = 0,
                 double y = 100, const text::MeasuredTable* measured = nullptr) {
        PartialTableArgs a;
        a.column_x = 50;
        a.column_width = 500;
        a.y = y;
        a.start_row = start;
        a.end_row = end;
        a.is_continuation = continuation;
        a.split_start_content_offset = cut_top;
        a.split_end_content_limit = cut_bottom;
        a.measured = measured;
        return layout_partial_table(engine, tree, tree.root, body, styles, bins, a);
    }
};

// A caption beside a body table, four lines of 10 px, is taller than the
// table's 20 px row: the table's paragraph, whole or its last piece, reaches
// down to the caption's foot; a piece that goes on does not (its column
// ends there), and above or below the table the caption adds its height
// and gap as ever.
TEST(TableLayout, ACaptionBesideATableTallerThanItReachesBelowIt) {
    const auto tall_caption = [](model::CaptionDirection direction) {
        model::Caption c = caption_of(direction);
        for (int k = 0; k < 3; ++k) c.paragraphs.push_back(c.paragraphs.front());
        return c;
    };
    struct Case {
        model::CaptionDirection direction;
        double whole, last, going_on;  // below y: the whole table, its last piece, a piece going on
    };
    const Case cases[] = {
        {model::CaptionDirection::Left, 40, 40, 20},
        {model::CaptionDirection::Right, 40, 40, 20},
        {model::CaptionDirection::Bottom, 63, 63, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.direction));
        {
            Env env;
            model::HwpTable t = grid(1, 1, 100, 20);
            t.caption = tall_caption(c.direction);
            TableLayoutArgs a;
            a.area = BoundingBox{0, 100, 600, 800};
            a.y = 100;
            a.source = std::pair<uint64_t, uint64_t>{0, 0};
            EXPECT_NEAR(layout_table(env.engine, env.tree, env.tree.root, t, env.styles, env.bins, a) - 100, c.whole,
                        0.01);
        }
        model::HwpTable t = grid(2, 1, 100, 20);
        t.caption = tall_caption(c.direction);
        {
            SplitEnv env(t);
            EXPECT_NEAR(env.piece(1, 2, true) - 100, c.last, 0.01);
        }
        {
            SplitEnv env(t);
            EXPECT_NEAR(env.piece(0, 1, false) - 100, c.going_on, 0.01);
        }
        // Nested in a cell, above a line of text: the cell's content holds
        // the caption, as the layout and pagination measure it, and the line
        // after the nested table stands below the caption's foot.
        {
            Env env;
            model::HwpTable nested = grid(1, 1, 100, 20);
            nested.caption = tall_caption(c.direction);
            model::HwpTable outer = grid(1, 1, 400, 10);
            auto& paras = outer.cells[0].paragraphs;
            paras[0].controls.push_back(model::Control::make<model::ControlKind::Table>(std::move(nested)));
            paras.push_back(text_paragraph("After"));
            const double line = 1000 * 96.0 / 7200.0;
            const auto composed = compose_cell_paragraphs(env.engine, paras, env.styles);
            EXPECT_NEAR(measure_cell_content_height(env.engine, composed, paras, env.styles), c.whole + line, 0.01);
            const text::MeasuredTable measured = text::measure_table(96, outer, 0, 0, env.styles);
            ASSERT_EQ(measured.row_heights.size(), 1u);
            EXPECT_NEAR(measured.row_heights[0], c.whole + line, 0.01);
            TableLayoutArgs a;
            a.area = BoundingBox{0, 100, 600, 800};
            a.y = 100;
            a.source = std::pair<uint64_t, uint64_t>{0, 0};
            EXPECT_NEAR(layout_table(env.engine, env.tree, env.tree.root, outer, env.styles, env.bins, a) - 100,
                        c.whole + line, 0.01);
            const RenderNode* after = run_with_text(env.tree.root, "After");
            ASSERT_TRUE(after);
            EXPECT_GE(after->bbox.y + 0.5, 100 + c.whole);
        }
    }
}

model::HwpTable header_table(bool header_cell) {
    model::HwpTable t = grid(4, 2, 100, 40);
    t.repeat_header = true;
    for (auto& c : t.cells)
        if (c.row == 0) c.is_header = header_cell;
    return t;
}

TEST(SplitTable, ContinuationRepeatsTheHeaderRow) {
    SplitEnv env(header_table(true));
    const double y = env.piece(2, 4, true);
    EXPECT_EQ(drawn_rows(env.tree.root), (std::vector<uint16_t>{0, 2, 3}));
    EXPECT_NEAR(y, 100 + 3 * 40, 1e-6);
    const auto cells = layout::find_render_nodes(env.tree.root, RenderNodeKind::TableCell);
    ASSERT_EQ(cells.size(), 6u);
    EXPECT_NEAR(cells[0]->bbox.height, 40, 1e-6);  // the header keeps its height
    EXPECT_NEAR(cells[2]->bbox.y, 140, 1e-6);      // row 2 follows the header
}

TEST(SplitTable, NoHeaderCellOrFirstPieceRepeatsNothing) {
    {
        SplitEnv env(header_table(false));
        env.piece(2, 4, true);
        EXPECT_EQ(drawn_rows(env.tree.root), (std::vector<uint16_t>{2, 3}));
    }
    {
        SplitEnv env(header_table(true));
        env.piece(0, 2, true);
        EXPECT_EQ(drawn_rows(env.tree.root), (std::vector<uint16_t>{0, 1}));
    }
}

TEST(SplitTable, RowCutAcrossPiecesIsClippedOnBoth) {
    model::HwpTable t = grid(2, 1, 100, 40);
    t.padding = {0, 0, 150, 150};  // 2 px top and bottom
    for (auto& c : t.cells) {
        c.paragraphs.clear();
        for (int i = 0; i < 4; ++i) c.paragraphs.push_back(text_paragraph("가", 1500));  // 20 px lines
        c.height = static_cast<uint32_t>(hu(84));
    }
    SplitEnv env(std::move(t));
    // First piece: rows 0 and 1, row 1 cut after 30 px of content.
    env.piece(0, 2, false, 0, 30);
    auto cells = layout::find_render_nodes(env.tree.root, RenderNodeKind::TableCell);
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_NEAR(cells[1]->bbox.height, 2 + 30 + 2, 1e-6);
    EXPECT_FALSE(cells[0]->as<layout::TableCellNode>()->clip);
    EXPECT_TRUE(cells[1]->as<layout::TableCellNode>()->clip);

    // Next piece: row 1 from 40 px of content on (two of four lines left).
    env.tree = layout::make_page_tree(800, 1000, 0);
    env.piece(1, 2, true, 40, 0);
    cells = layout::find_render_nodes(env.tree.root, RenderNodeKind::TableCell);
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_NEAR(cells[0]->bbox.height, 2 + 40 + 2, 1e-6);
    EXPECT_TRUE(cells[0]->as<layout::TableCellNode>()->clip);
}

// A one-row table cut after the first 20 px line of its cell; the rest of
// the cell holds a second line, a paragraph with a table of two 20 px rows
// and a last line: the continued piece is at least as tall as the 80 px
// pagination counts for them (here the 100 px left of the cell's declared
// 120 px), and every line it draws stands inside it.
TEST(SplitTable, ContinuedRowHoldingATableIsAsTallAsWhatItStillShows) {
    model::HwpTable t = grid(1, 1, 300, 120);
    auto line = [](int32_t vpos_px, int32_t height_px, uint32_t text_start) {
        model::LineSeg s;
        s.text_start = text_start;
        s.vertical_pos = hu(vpos_px);
        s.line_height = s.text_height = hu(height_px);
        s.baseline_distance = hu(height_px) * 85 / 100;
        s.segment_width = hu(300);
        return s;
    };
    auto& paras = t.cells[0].paragraphs;
    paras = {text_paragraph("가나"), text_paragraph(""), text_paragraph("다")};
    paras[0].line_segs = {line(0, 20, 0), line(20, 20, 1)};
    paras[1].line_segs = {line(40, 40, 0)};
    paras[1].controls.push_back(model::Control::make<model::ControlKind::Table>(grid(2, 1, 200, 20)));
    paras[2].line_segs = {line(80, 20, 0)};
    SplitEnv env(std::move(t));
    const text::MeasuredTable measured = text::measure_table(96, *env.body[0].controls[0].table(), 0, 0, env.styles);
    const double bottom = env.piece(0, 1, true, 20, 0, 100, &measured);
    EXPECT_NEAR(bottom, 200.0, 0.5);
    const auto tables = layout::find_render_nodes(env.tree.root, RenderNodeKind::Table);
    ASSERT_FALSE(tables.empty());
    const BoundingBox& box = tables[0]->bbox;
    for (const auto* l : layout::find_render_nodes(env.tree.root, RenderNodeKind::TextLine))
        EXPECT_LE(l->bbox.y + l->bbox.height, box.y + box.height + 0.5) << l->bbox.y;
}

// A one-row table whose cell the stored layout itself cut after two 20 px
// lines: its positions start again at 0 with the third line, then a table
// of two 20 px rows, then a line 10 px below the table. The piece that goes
// on from 40 px of content sets the third line at its top and the last line
// where the positions counted from that line put it (70 px below it), not
// where they would counted from the whole content's top.
TEST(SplitTable, StoredPositionsStartingAgainAtThePieceCountFromItsTop) {
    model::HwpTable t = grid(1, 1, 300, 140);
    auto& paras = t.cells[0].paragraphs;
    paras = {text_paragraph("가", 1500), text_paragraph("나", 1500), text_paragraph("다", 1500), text_paragraph(""),
             text_paragraph("라", 1500)};
    const int32_t vpos_px[] = {0, 20, 0, 20, 70};
    for (size_t i = 0; i < paras.size(); ++i) paras[i].line_segs[0].vertical_pos = hu(vpos_px[i]);
    paras[3].line_segs[0].line_height = hu(40);
    paras[3].controls.push_back(model::Control::make<model::ControlKind::Table>(grid(2, 1, 200, 20)));
    SplitEnv env(std::move(t));
    env.piece(0, 1, true, 40, 0);
    std::map<std::string, double> top;
    for (const auto* r : layout::find_render_nodes(env.tree.root, RenderNodeKind::TextRun))
        if (const auto* run = r->as<layout::TextRunNode>(); !run->text.empty()) top[run->text] = r->bbox.y;
    EXPECT_EQ(top.count("가") + top.count("나"), 0u);
    ASSERT_TRUE(top.count("다") && top.count("라"));
    EXPECT_NEAR(top["다"], 100.0, 0.5);
    EXPECT_NEAR(top["라"], 170.0, 0.5);
}

// A one-row table whose cell holds a table of one row with six 20 px lines,
// cut into three pieces of 50 px of content: the nested row goes on from
// where each piece ended, so every line is drawn once, in order (not again
// from the nested row's top), and a line cut by a piece's end is drawn whole
// at the top of the next.
TEST(SplitTable, NestedRowCutOverThreePiecesShowsEachLineOnce) {
    model::HwpTable inner = grid(1, 1, 200, 120);
    auto& lines = inner.cells[0].paragraphs;
    lines.clear();
    const std::vector<std::string> texts = {"가", "나", "다", "라", "마", "바"};
    for (const std::string& t : texts) lines.push_back(text_paragraph(t, 1500));  // 20 px lines
    model::HwpTable t = grid(1, 1, 300, 140);
    t.cells[0].paragraphs = {text_paragraph("")};
    t.cells[0].paragraphs[0].controls.push_back(model::Control::make<model::ControlKind::Table>(std::move(inner)));
    SplitEnv env(std::move(t));
    std::vector<std::string> drawn;
    std::vector<double> tops;
    for (const auto& [top, limit] : {std::pair{0.0, 50.0}, std::pair{50.0, 50.0}, std::pair{100.0, 0.0}}) {
        env.tree = layout::make_page_tree(800, 1000, 0);
        env.piece(0, 1, top > 0, top, limit);
        bool first = true;
        for (const auto* r : layout::find_render_nodes(env.tree.root, RenderNodeKind::TextRun)) {
            const auto* run = r->as<layout::TextRunNode>();
            if (run->text.empty()) continue;
            drawn.push_back(run->text);
            if (first) tops.push_back(r->bbox.y);
            first = false;
        }
    }
    EXPECT_EQ(drawn, texts);
    // Each piece begins with a line of its own at the piece's top (100 px).
    ASSERT_EQ(tops.size(), 3u);
    for (double y : tops) EXPECT_NEAR(y, 100.0, 1.0);
}

// The text runs a piece drew, in order, with their boxes.
std::vector<std::pair<std::string, BoundingBox>> texts_of(const RenderNode& root) {
    std::vector<std::pair<std::string, BoundingBox>> out;
    for (const auto* r : layout::find_render_nodes(root, RenderNodeKind::TextRun))
        if (const auto* run = r->as<layout::TextRunNode>(); !run->text.empty()) out.emplace_back(run->text, r->bbox);
    return out;
}

model::LineSeg stored_line(int32_t vpos_px, int32_t height_px) {
    model::LineSeg s;
    s.vertical_pos = hu(vpos_px);
    s.line_height = s.text_height = hu(height_px);
    s.baseline_distance = hu(height_px) * 85 / 100;
    s.segment_width = hu(300);
    return s;
}

// A one-row table whose cell holds a line "가", a paragraph with the text
// "옆" (a 20 px line) and a table of two 20 px rows (content 20 to 60 px)
// and a line "다", cut inside the nested table. The paragraph's text is drawn
// once over the two pieces, beside the nested table's part on that piece, at
// its top and as far from it as the whole table draws it: a block table
// right of the text, a table set at the start of the line left of it. A cut
// through the text line leaves it for the second piece.
TEST(SplitTable, TextOfAParagraphHoldingATableIsDrawnOnceBesideIt) {
    for (const auto& [treat_as_char, cut, piece_with_text] :
         {std::tuple{false, 45.0, 0}, std::tuple{true, 45.0, 0}, std::tuple{false, 30.0, 1},
          std::tuple{true, 30.0, 1}}) {
        model::HwpTable t = grid(1, 1, 300, 80);
        auto& paras = t.cells[0].paragraphs;
        paras = {text_paragraph("가", 1500), text_paragraph("옆", 1500), text_paragraph("다", 1500)};
        paras[1].line_segs = {stored_line(20, 20)};
        paras[2].line_segs = {stored_line(60, 20)};
        model::HwpTable inner = grid(2, 1, 100, 20);
        inner.common.treat_as_char = treat_as_char;
        paras[1].controls.push_back(model::Control::make<model::ControlKind::Table>(std::move(inner)));
        SplitEnv env(std::move(t));
        // Where the whole table puts the text against the nested table.
        double whole_dx = 0.0;
        {
            Env whole;
            TableLayoutArgs a;
            a.area = BoundingBox{0, 0, 800, 800};
            layout_table(whole.engine, whole.tree, whole.tree.root, *env.body[0].controls[0].table(), whole.styles,
                         whole.bins, a);
            const auto tables = layout::find_render_nodes(whole.tree.root, RenderNodeKind::Table);
            ASSERT_EQ(tables.size(), 2u);
            for (const auto& [text, box] : texts_of(whole.tree.root))
                if (text == "옆") {
                    whole_dx = box.x - tables[1]->bbox.x;
                    EXPECT_NEAR(box.y, tables[1]->bbox.y, 0.5) << treat_as_char;
                }
            EXPECT_NE(whole_dx, 0.0) << treat_as_char;
        }
        std::string drawn;
        std::vector<int> side_text_on;
        for (const auto& [top, limit] : {std::pair{0.0, cut}, std::pair{cut, 0.0}}) {
            env.tree = layout::make_page_tree(800, 1000, 0);
            env.piece(0, 1, top > 0, top, limit);
            const auto tables = layout::find_render_nodes(env.tree.root, RenderNodeKind::Table);
            ASSERT_EQ(tables.size(), 2u) << treat_as_char;
            const BoundingBox& nested = tables[1]->bbox;
            for (const auto& [text, box] : texts_of(env.tree.root)) {
                drawn += text;
                if (text != "옆") continue;
                side_text_on.push_back(top > 0 ? 1 : 0);
                EXPECT_NEAR(box.y, nested.y, 0.5) << treat_as_char << " " << cut;
                EXPECT_NEAR(box.x - nested.x, whole_dx, 0.5) << treat_as_char << " " << cut;
                if (treat_as_char) EXPECT_GE(box.x, nested.x + nested.width - 0.5) << cut;
                else EXPECT_LE(box.x + box.width, nested.x + 0.5) << cut;
            }
        }
        EXPECT_EQ(drawn, "가옆다") << treat_as_char << " " << cut;
        EXPECT_EQ(side_text_on, std::vector<int>{piece_with_text}) << treat_as_char << " " << cut;
    }
}

// A cell whose first paragraph "가" holds a table in front of the text or
// behind it, 60 px tall and 5 px below the paragraph's top, above the lines
// "나", "다", "라" (20 px each), cut after 50 px of content. The table takes
// no room: the first piece shows "가" and "나" one line apart with the table
// at "가"'s top, the next piece "다" and "라" from its top, in a row as tall
// as those two lines, without the table.
TEST(SplitTable, TableOverOrUnderTheTextOfACutCellTakesNoRoom) {
    for (const auto wrap : {model::TextWrap::InFrontOfText, model::TextWrap::BehindText}) {
        model::HwpTable t = grid(1, 1, 300, 80);
        auto& paras = t.cells[0].paragraphs;
        paras = {text_paragraph("가", 1500), text_paragraph("나", 1500), text_paragraph("다", 1500),
                 text_paragraph("라", 1500)};
        for (int k = 0; k < 4; ++k) paras[k].line_segs = {stored_line(20 * k, 20)};
        model::HwpTable over = grid(1, 1, 100, 60);
        over.common.text_wrap = wrap;
        over.common.vertical_offset = hu(5);
        paras[0].controls.push_back(model::Control::make<model::ControlKind::Table>(std::move(over)));
        SplitEnv env(std::move(t));

        env.piece(0, 1, false, 0, 50);
        auto texts = texts_of(env.tree.root);
        ASSERT_EQ(texts.size(), 2u) << int(wrap);
        EXPECT_EQ(texts[0].first, "가");
        EXPECT_EQ(texts[1].first, "나");
        EXPECT_NEAR(texts[1].second.y - texts[0].second.y, 20, 0.5) << int(wrap);
        auto tables = layout::find_render_nodes(env.tree.root, RenderNodeKind::Table);
        ASSERT_EQ(tables.size(), 2u) << int(wrap);
        EXPECT_NEAR(tables[1]->bbox.y, texts[0].second.y + 5, 0.5) << int(wrap);

        env.tree = layout::make_page_tree(800, 1000, 0);
        env.piece(0, 1, true, 50, 0);
        texts = texts_of(env.tree.root);
        ASSERT_EQ(texts.size(), 2u) << int(wrap);
        EXPECT_EQ(texts[0].first, "다");
        EXPECT_EQ(texts[1].first, "라");
        EXPECT_NEAR(texts[0].second.y, 100, 0.5) << int(wrap);
        EXPECT_EQ(layout::find_render_nodes(env.tree.root, RenderNodeKind::Table).size(), 1u) << int(wrap);
        const auto cells = layout::find_render_nodes(env.tree.root, RenderNodeKind::TableCell);
        ASSERT_EQ(cells.size(), 1u);
        EXPECT_NEAR(cells[0]->bbox.height, 40, 0.5) << int(wrap);
    }
}

// A cell paragraph holding two block tables of two 20 px rows each, one
// below the other (content 0 to 80 px), cut after 60 px: the first piece
// shows the first table and the first row of the second, the next piece the
// second table's last row, each row once.
TEST(SplitTable, SecondBlockTableOfAParagraphGoesOnBelowTheFirst) {
    auto nested = [](const std::string& first, const std::string& second) {
        model::HwpTable n = grid(2, 1, 100, 20);
        n.cells[0].paragraphs = {text_paragraph(first, 1500)};
        n.cells[1].paragraphs = {text_paragraph(second, 1500)};
        return n;
    };
    model::HwpTable t = grid(1, 1, 300, 80);
    auto& p = t.cells[0].paragraphs[0];
    p.controls.push_back(model::Control::make<model::ControlKind::Table>(nested("a1", "a2")));
    p.controls.push_back(model::Control::make<model::ControlKind::Table>(nested("b1", "b2")));
    SplitEnv env(std::move(t));
    std::vector<std::string> pieces;
    for (const auto& [top, limit] : {std::pair{0.0, 60.0}, std::pair{60.0, 0.0}}) {
        env.tree = layout::make_page_tree(800, 1000, 0);
        env.piece(0, 1, top > 0, top, limit);
        std::string drawn;
        for (const auto& [text, box] : texts_of(env.tree.root)) drawn += text;
        pieces.push_back(drawn);
    }
    EXPECT_EQ(pieces, (std::vector<std::string>{"a1a2b1", "b2"}));
}

TEST(SplitTable, RowSpanningCellStartsAtTheWindow) {
    model::HwpTable t;
    t.rows = 6;
    t.cols = 2;
    t.cell_spacing = 150;  // 2 px
    for (uint16_t r = 0; r < 6; ++r) t.cells.push_back(cell(r, 0, 100, 40));
    t.cells.push_back(cell(0, 1, 100, 40, 2));
    t.cells.push_back(cell(2, 1, 100, 40, 4));
    SplitEnv env(std::move(t));
    env.piece(4, 6, true);
    const auto cells = layout::find_render_nodes(env.tree.root, RenderNodeKind::TableCell);
    const RenderNode* spanning = nullptr;
    for (const auto* c : cells)
        if (c->as<layout::TableCellNode>()->row == 2) spanning = c;
    ASSERT_NE(spanning, nullptr);
    const auto tables = layout::find_render_nodes(env.tree.root, RenderNodeKind::Table);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_NEAR(spanning->bbox.y, tables[0]->bbox.y, 1e-6);
    EXPECT_NEAR(spanning->bbox.height, 40 + 2 + 40, 1e-6);
}

TEST(SplitTable, TreatAsCharPieceStandsAtTheParagraphMargin) {
    model::HwpTable t = grid(2, 1);
    t.common.treat_as_char = true;
    t.common.horz_align = model::HorzAlign::Right;
    SplitEnv env(std::move(t));
    PartialTableArgs a;
    a.column_x = 50;
    a.column_width = 500;
    a.y = 100;
    a.start_row = 0;
    a.end_row = 1;
    a.para_left = 12;
    layout_partial_table(env.engine, env.tree, env.tree.root, env.body, env.styles, env.bins, a);
    const auto tables = layout::find_render_nodes(env.tree.root, RenderNodeKind::Table);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_NEAR(tables[0]->bbox.x, 62, 1e-6);
}

// A cell paragraph holding two tables set in its line, of 100 × 40 and
// 60 × 20 px: documents make the line as tall as the taller table and its
// top and bottom outer margins, and set each table inside its four margins,
// the second after the first one's right margin. The whole table and a
// piece of it split over pages set them alike, where the paragraph's
// alignment puts the line's room; a negative margin counts as none.
TEST(SplitTable, TablesInACellLineStandInsideTheirOuterMarginsInWholeTablesAndPieces) {
    struct Case {
        model::Margins16 margins;  // left, right, top, bottom, HWPUNIT (75 is 1 px)
        uint8_t alignment;
        double first_x, first_y, second_x;
    };
    const Case cases[] = {
            {{300, 600, 150, 450}, kAlignLeft, 54, 102, 54 + 100 + 8 + 4},
            {{300, 600, 150, 450}, kAlignRight, 50 + 300 - 2 * (4 + 8) - 160 + 4, 102, 50 + 300 - 8 - 60},
            {{300, 600, 150, 450}, kAlignCenter, 50 + (300 - 24 - 160) / 2.0 + 4, 102,
             50 + (300 - 24 - 160) / 2.0 + 4 + 100 + 8 + 4},
            {{-300, 0, -150, 0}, kAlignLeft, 50, 100, 150},
    };
    for (const Case& c : cases) {
        model::HwpTable outer = grid(1, 1, 300, 120);
        auto& paragraph = outer.cells[0].paragraphs[0];
        auto& line = paragraph.line_segs[0];
        const int16_t top = std::max<int16_t>(c.margins[2], 0), bottom = std::max<int16_t>(c.margins[3], 0);
        line.line_height = line.text_height = hu(40) + top + bottom;
        line.baseline_distance = line.line_height * 85 / 100;
        line.segment_width = hu(300);
        for (double w : {100.0, 60.0}) {
            model::HwpTable in_line = grid(1, 1, w, w == 100.0 ? 40 : 20);
            in_line.common.treat_as_char = true;
            in_line.outer_margin = c.margins;
            paragraph.controls.push_back(model::Control::make<model::ControlKind::Table>(std::move(in_line)));
        }
        text::ResolvedParaStyle ps;
        ps.alignment = c.alignment;
        SplitEnv env(std::move(outer));
        env.styles.para_styles.push_back(ps);
        model::HwpTable* table = env.body[0].controls[0].table();
        table->cells[0].paragraphs[0].para_shape_id = static_cast<uint16_t>(env.styles.para_styles.size() - 1);

        auto nested = [&] {
            const auto tables = layout::find_render_nodes(env.tree.root, RenderNodeKind::Table);
            std::vector<BoundingBox> out;
            for (size_t k = 1; k < tables.size(); ++k) out.push_back(tables[k]->bbox);
            return out;
        };
        layout_whole(env, *table);
        const std::vector<BoundingBox> whole = nested();
        env.tree = layout::make_page_tree(800, 1000, 0);
        env.piece(0, 1, false, 0, 0);
        const std::vector<BoundingBox> piece = nested();

        ASSERT_EQ(whole.size(), 2u);
        ASSERT_EQ(piece.size(), 2u);
        EXPECT_NEAR(whole[0].x, c.first_x, 1e-6) << int(c.alignment);
        EXPECT_NEAR(whole[0].y, c.first_y, 1e-6) << int(c.alignment);
        EXPECT_NEAR(whole[1].x, c.second_x, 1e-6) << int(c.alignment);
        for (size_t k = 0; k < 2; ++k) {
            EXPECT_NEAR(piece[k].x, whole[k].x, 1e-6) << int(c.alignment) << " table " << k;
            EXPECT_NEAR(piece[k].y, whole[k].y, 1e-6) << int(c.alignment) << " table " << k;
        }
    }
}

// Text after a table set in a cell paragraph's line follows the table's
// right outer margin: a 100 px table with 4 px left and 8 px right margins
// at the start of the line, then "나".
TEST(TableLayout, TextAfterATableInACellLineFollowsItsRightMargin) {
    Env env;
    model::HwpTable outer = grid(1, 1, 300, 60);
    model::HwpParagraph& p = outer.cells[0].paragraphs[0];
    p.text = "나";
    p.char_offsets = {8};  // after the table's slot
    p.char_count = 10;
    p.char_shapes.push_back(model::CharShapeRef{0, 0});
    p.line_segs[0].line_height = p.line_segs[0].text_height = hu(40);
    model::HwpTable in_line = grid(1, 1, 100, 40);
    in_line.common.treat_as_char = true;
    in_line.outer_margin = {300, 600, 0, 0};
    p.controls.push_back(model::Control::make<model::ControlKind::Table>(std::move(in_line)));
    layout_whole(env, outer);
    const auto tables = layout::find_render_nodes(env.tree.root, RenderNodeKind::Table);
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_NEAR(tables[1]->bbox.x, 54, 1e-6);
    const RenderNode* run = run_with_text(env.tree.root, "나");
    ASSERT_NE(run, nullptr) << env.dump();
    EXPECT_NEAR(run->bbox.x, 54 + 100 + 8, 0.01);
}

// A 200 px table in a 500 px column at x 50, 10 px offset: from the near
// edge for left, from the far edge for right and outside, past the middle
// for centre. Set from the left (or the inside) the table also keeps its
// left outer margin beside that edge, a negative one counting as none.
// Whole tables and pieces of split ones stand alike.
TEST(TableLayout, HorizontalOffsetCountsFromTheEdgeTheTableIsAlignedTo) {
    struct Case {
        model::HorzAlign align;
        int16_t left_margin;  // HWPUNIT; 600 is 8 px
        double x;
    } cases[] = {{model::HorzAlign::Left, 0, 60},      {model::HorzAlign::Right, 0, 340},
                 {model::HorzAlign::Outside, 0, 340},  {model::HorzAlign::Center, 0, 210},
                 {model::HorzAlign::Left, 600, 68},    {model::HorzAlign::Inside, 600, 68},
                 {model::HorzAlign::Left, -600, 60},   {model::HorzAlign::Right, 600, 340},
                 {model::HorzAlign::Outside, 600, 340}, {model::HorzAlign::Center, 600, 210}};
    for (const Case& c : cases) {
        model::HwpTable t = grid(2, 2, 100, 40);
        t.common.horz_align = c.align;
        t.common.horizontal_offset = static_cast<int32_t>(hu(10));
        t.outer_margin = {c.left_margin, 300, 0, 0};
        {
            Env env;
            TableLayoutArgs a;
            a.area = BoundingBox{50, 100, 500, 800};
            a.y = 100;
            layout_table(env.engine, env.tree, env.tree.root, t, env.styles, env.bins, a);
            const auto tables = layout::find_render_nodes(env.tree.root, RenderNodeKind::Table);
            ASSERT_EQ(tables.size(), 1u);
            EXPECT_NEAR(tables[0]->bbox.x, c.x, 1e-6) << int(c.align) << " " << c.left_margin;
        }
        SplitEnv env(t);
        env.piece(0, 1, false);
        const auto tables = layout::find_render_nodes(env.tree.root, RenderNodeKind::Table);
        ASSERT_EQ(tables.size(), 1u);
        EXPECT_NEAR(tables[0]->bbox.x, c.x, 1e-6) << "piece " << int(c.align) << " " << c.left_margin;
    }
}

// A cell of three one-line paragraphs, each line 20 px with 10 px of line
// spacing, cut after 52 px of content: the second line fits without its
// spacing, so the first piece draws two lines and the next piece the third.
TEST(SplitTable, CutCellLineFitsWithoutItsLineSpacing) {
    model::HwpTable t = grid(1, 1, 300, 90);
    auto& paras = t.cells[0].paragraphs;
    paras.clear();
    for (int32_t k = 0; k < 3; ++k) {
        paras.push_back(text_paragraph("가", hu(20)));
        paras.back().line_segs[0].vertical_pos = hu(30 * k);
        paras.back().line_segs[0].line_spacing = hu(10);
    }
    struct Case {
        bool continuation;
        double cut_top, cut_bottom;
        size_t lines;
    } cases[] = {{false, 0, 52, 2}, {true, 52, 0, 1}, {false, 0, 49, 1}, {true, 49, 0, 2}};
    for (const Case& c : cases) {
        SplitEnv env(t);
        env.piece(0, 1, c.continuation, c.cut_top, c.cut_bottom);
        EXPECT_EQ(layout::find_render_nodes(env.tree.root, RenderNodeKind::TextLine).size(), c.lines)
            << c.cut_top << "/" << c.cut_bottom;
    }
}

// A paragraph-anchored top-and-bottom table keeps its top margin above every
// piece, the first as a continued one; its bottom margin below the last.
TEST(SplitTable, PiecesOfAParagraphAnchoredTableKeepItsTopMargin) {
    model::HwpTable t = grid(3, 1, 100, 40);
    t.common.vert_align = model::VertAlign::Top;
    t.outer_margin = {0, 0, 450, 300};  // 6 px above, 4 px below
    struct Case {
        uint64_t start, end;
        bool continuation;
        double bottom;
    } cases[] = {{0, 2, false, 106 + 80}, {2, 3, true, 106 + 40 + 4}};
    for (const Case& c : cases) {
        SplitEnv env(t);
        EXPECT_NEAR(env.piece(c.start, c.end, c.continuation), c.bottom, 1e-6) << c.start;
        const auto tables = layout::find_render_nodes(env.tree.root, RenderNodeKind::Table);
        ASSERT_EQ(tables.size(), 1u);
        EXPECT_NEAR(tables[0]->bbox.y, 106, 1e-6) << c.start;
    }
}

// A table set in its line like a character takes its outer margins left and
// right (8 and 4 px here) as part of its width: it stands inside them from the
// left, right or centre of the paragraph's room, whole and split alike.
TEST(TableLayout, TableSetAsACharacterStandsInsideItsOuterMargins) {
    const std::vector<std::pair<uint8_t, double>> cases{{kAlignLeft, 58 + 8},
                                                        {kAlignRight, 50 + 500 - 4 - 4 - 200},
                                                        {kAlignCenter, 58 + 8 + (500 - 8 - 4 - 8 - 4 - 200) / 2.0}};
    for (const auto& [alignment, x] : cases) {
        model::HwpTable t = grid(2, 2, 100, 40);
        t.common.treat_as_char = true;
        t.outer_margin = {600, 300, 0, 0};  // 8 px left, 4 px right
        Env env;
        TableLayoutArgs a;
        a.area = BoundingBox{50, 100, 500, 800};
        a.y = 100;
        a.alignment = alignment;
        a.margin_left = 8;
        a.margin_right = 4;
        layout_table(env.engine, env.tree, env.tree.root, t, env.styles, env.bins, a);
        const auto tables = layout::find_render_nodes(env.tree.root, RenderNodeKind::Table);
        ASSERT_EQ(tables.size(), 1u);
        EXPECT_NEAR(tables[0]->bbox.x, x, 1e-6) << int(alignment);
    }
    model::HwpTable t = grid(2, 2, 100, 40);
    t.common.treat_as_char = true;
    t.outer_margin = {600, 300, 0, 0};
    SplitEnv env(t);
    env.piece(0, 1, false);
    const auto tables = layout::find_render_nodes(env.tree.root, RenderNodeKind::Table);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_NEAR(tables[0]->bbox.x, 50 + 8, 1e-6) << "piece";
}

// A caption above or below that takes in the table's margins runs over the
// table's left and right outer margins (8 and 4 px) as well, whole or split;
// without that flag it keeps to the table's width.
TEST(TableLayout, CaptionTakingInTheMarginsRunsOverTheOuterMargins) {
    for (const auto direction : {model::CaptionDirection::Top, model::CaptionDirection::Bottom})
        for (const bool include_margin : {false, true}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(direction)) + (include_margin ? " with margins" : ""));
            model::HwpTable t = grid(1, 1, 100, 40);
            t.outer_margin = {600, 300, 0, 0};  // 8 px left, 4 px right
            t.caption = caption_of(direction);
            t.caption->include_margin = include_margin;
            const double dx = include_margin ? -8 : 0;
            const double width = include_margin ? 112 : 100;
            auto check = [&](const Env& env) {
                const auto tables = layout::find_render_nodes(env.tree.root, RenderNodeKind::Table);
                ASSERT_EQ(tables.size(), 1u);
                const RenderNode* run = run_with_text(env.tree.root, "캡션");
                ASSERT_NE(run, nullptr) << env.dump();
                EXPECT_NEAR(run->bbox.x - tables[0]->bbox.x, dx, 1e-6);
                for (const auto* line : layout::find_render_nodes(env.tree.root, RenderNodeKind::TextLine))
                    if (!layout::find_render_nodes(*line, RenderNodeKind::TextRun).empty() &&
                        run_with_text(*line, "캡션"))
                        EXPECT_NEAR(line->bbox.width, width, 1e-6);
            };
            {
                Env env;
                layout_whole(env, t);
                check(env);
            }
            SplitEnv env(t);
            env.piece(0, 1, false);
            check(env);
        }
}

// A body table set in its line like a character stands inside its room
// there, as one in a cell's line does: one left margin (8 px) in from the
// slot the line gives it and one top margin (6 px) below the line's top.
// Split, its first piece starts one top margin below the line's top and a
// piece that goes on starts at the column's top; each stands one left
// margin in.
TEST(TableLayout, BodyTableSetInALineStandsInsideItsRoomWholeOrSplit) {
    model::HwpTable t = grid(2, 2, 100, 40);
    t.common.treat_as_char = true;
    t.outer_margin = {600, 300, 450, 150};  // 8, 4, 6 and 2 px
    {
        Env env;
        TableLayoutArgs a;
        a.area = BoundingBox{50, 100, 500, 800};
        a.x = 70;
        a.y = 100;
        layout_table(env.engine, env.tree, env.tree.root, t, env.styles, env.bins, a);
        const auto tables = layout::find_render_nodes(env.tree.root, RenderNodeKind::Table);
        ASSERT_EQ(tables.size(), 1u);
        EXPECT_NEAR(tables[0]->bbox.x, 70 + 8, 1e-6) << "in a line";
        EXPECT_NEAR(tables[0]->bbox.y, 100 + 6, 1e-6) << "in a line";
    }
    struct Piece {
        uint64_t start, end;
        bool continuation;
        double y;
    };
    for (const Piece& c : {Piece{0, 1, false, 100 + 6}, Piece{1, 2, true, 100}}) {
        SplitEnv env(t);
        env.piece(c.start, c.end, c.continuation);
        const auto tables = layout::find_render_nodes(env.tree.root, RenderNodeKind::Table);
        ASSERT_EQ(tables.size(), 1u);
        EXPECT_NEAR(tables[0]->bbox.x, 50 + 8, 1e-6) << c.start;
        EXPECT_NEAR(tables[0]->bbox.y, c.y, 1e-6) << c.start;
    }
}

// A cell of a 20 px line, a paragraph holding a 100 x 20 px table set in its
// line, an empty paragraph whose fixed line spacing (12 px) is less than its
// 20 px line, and "아래": documents set "아래" 12 px below the empty line's
// top (52 px below the cell's top), its negative spacing taking back part of
// the line. The whole table and every piece showing the cell set it alike:
// a continued piece showing the whole cell, the first piece of a cut one, and
// one going on from 20 px of content.
TEST(SplitTable, NegativeSpacingAfterACellLineCountsWholeOrSplit) {
    model::HwpTable t = grid(1, 1, 300, 80);
    auto& paras = t.cells[0].paragraphs;
    paras = {text_paragraph("위", hu(20)), text_paragraph("", hu(20)), text_paragraph("", hu(20)),
             text_paragraph("아래", hu(20))};
    const int32_t vpos_px[] = {0, 20, 40, 52};
    for (size_t i = 0; i < paras.size(); ++i) paras[i].line_segs[0].vertical_pos = hu(vpos_px[i]);
    paras[2].line_segs[0].line_spacing = -hu(8);
    model::HwpTable in_line = grid(1, 1, 100, 20);
    in_line.common.treat_as_char = true;
    paras[1].controls.push_back(model::Control::make<model::ControlKind::Table>(std::move(in_line)));
    paras[1].char_count = 9;

    auto below_cell_top = [](const RenderNode& root) -> std::optional<double> {
        const auto cells = layout::find_render_nodes(root, RenderNodeKind::TableCell);
        if (cells.empty()) return std::nullopt;
        for (const auto* r : layout::find_render_nodes(root, RenderNodeKind::TextRun))
            if (r->as<layout::TextRunNode>()->text == "아래") return r->bbox.y - cells[0]->bbox.y;
        return std::nullopt;
    };
    {
        Env env;
        layout_whole(env, t);
        const auto at = below_cell_top(env.tree.root);
        ASSERT_TRUE(at);
        EXPECT_NEAR(*at, 52, 0.5) << "whole table";
    }
    struct Piece {
        bool continuation;
        double cut_top, cut_bottom, expected;
    };
    for (const Piece& c : {Piece{true, 0, 0, 52}, Piece{false, 0, 200, 52}, Piece{true, 20, 0, 32}}) {
        SplitEnv env(t);
        env.piece(0, 1, c.continuation, c.cut_top, c.cut_bottom);
        const auto at = below_cell_top(env.tree.root);
        ASSERT_TRUE(at) << c.cut_top << "/" << c.cut_bottom;
        EXPECT_NEAR(*at, c.expected, 0.5) << c.cut_top << "/" << c.cut_bottom;
    }
}

TEST(SplitTable, MissingTableDrawsNothing) {
    SplitEnv env(grid(2, 1));
    PartialTableArgs a;
    a.y = 77;
    a.control_index = 3;
    a.end_row = 2;
    EXPECT_DOUBLE_EQ(layout_partial_table(env.engine, env.tree, env.tree.root, env.body, env.styles, env.bins, a), 77);
    EXPECT_TRUE(env.tree.root.children.empty());
}


// A cell paragraph holding a page number shows it in the place its auto
// number left in the text, as headers do: the rest of a run that also holds
// other text stays, and a run of spaces that is not the number's place keeps
// its spaces. A marker character in a run (no place left for the number)
// still takes it.
TEST(CellPageNumbers, TheNumberFillsThePlaceItsAutoNumberLeft) {
    model::AutoNumber n;
    n.number_type = model::NumberType::Page;
    struct Case {
        std::string text;
        std::vector<uint32_t> offsets;  // code units; a gap of 8 is the number's place
        std::vector<uint32_t> shape_starts;
        const char* want;
    };
    const Case cases[] = {
        {"-  -", {0, 1, 9, 10}, {0}, "-7 -"},           // one run
        {"-  -", {0, 1, 9, 10}, {0, 1, 9, 10}, "-7 -"},  // a run for each character
        {" ", {0}, {0}, "7"},                           // the place alone
        {"-\x15-", {0, 1, 2}, {0}, "-7-"},               // a marker, no place left
    };
    for (const Case& c : cases) {
        model::HwpParagraph p;
        p.text = c.text;
        p.char_offsets = c.offsets;
        p.char_count = c.offsets.back() + (c.offsets.size() == 1 ? 9 : 2);
        for (uint32_t at : c.shape_starts) p.char_shapes.push_back({at, uint32_t(p.char_shapes.size() % 2)});
        model::LineSeg seg;
        seg.line_height = seg.text_height = 1000;
        seg.baseline_distance = 850;
        seg.segment_width = 40000;
        p.line_segs = {seg};
        p.controls.push_back(model::Control::make<model::ControlKind::AutoNumber>(n));
        std::vector<text::ComposedParagraph> composed{text::compose_paragraph(p)};
        const std::vector<model::HwpParagraph> paras{p};
        fill_cell_page_numbers(composed, paras, 7, 9);
        std::string got;
        for (const auto& line : composed[0].lines)
            for (const auto& run : line.runs) got += run.text;
        EXPECT_EQ(got, c.want) << c.text << " in " << c.shape_starts.size() << " runs";
    }
}

// The kept composition of a cell is what composing it gives, with and
// without head texts; asked again it is not composed again, and once the
// paragraphs change where they stand (their text, their stored lines, a
// long paragraph in its middle) it is composed anew.
TEST(KeptCellComposition, GivesWhatComposingGivesAndFollowsChanges) {
    Env env;
    std::vector<model::HwpParagraph> paras = {text_paragraph("first"), text_paragraph("second")};
    model::HwpParagraph& longer = paras[1];
    longer.text.clear();
    longer.line_segs.clear();
    for (int k = 0; k < 400; ++k) {
        model::LineSeg s;
        s.text_start = uint32_t(longer.text.size());
        s.vertical_pos = k * 1600;
        s.line_height = s.text_height = 1000;
        s.baseline_distance = 850;
        s.line_spacing = 600;
        s.segment_width = 30000;
        longer.line_segs.push_back(s);
        longer.text += "line " + std::to_string(k) + " ";
    }
    longer.char_count = uint32_t(longer.text.size() + 1);
    auto check = [&](const char* what) {
        for (const bool heads : {true, false}) {
            const auto& kept = kept_cell_composition(env.engine, paras, env.styles, heads);
            const auto fresh = heads ? compose_cell_paragraphs(env.engine, paras, env.styles) : compose_for_measure(paras);
            EXPECT_EQ(kept, fresh) << what << (heads ? " with heads" : " without");
        }
    };
    check("at first");
    const uint64_t made = env.engine.cell_compositions;
    EXPECT_EQ(made, 2u);
    check("asked again");
    EXPECT_EQ(env.engine.cell_compositions, made);
    paras[0].text = "FIRST";
    check("a short text changed");
    paras[1].line_segs[200].line_height = 3000;
    check("a stored line in the middle of a long paragraph changed");
    paras[1].text[paras[1].text.size() / 2] = 'X';
    check("a character in the middle of a long paragraph changed");
    EXPECT_EQ(env.engine.cell_compositions, made + 6);
    // A copied engine starts without them.
    const layout::LayoutEngine copy = env.engine;
    EXPECT_TRUE(copy.composed_cells.empty());
}

// The lines of a cut cell's window found with the sums of the kept lines'
// heights are those found going over every line from the cell's top, for
// windows starting anywhere (on a line's edge, inside a line, past the
// content) and of any height: paragraphs with spacing before and after,
// lines of uneven heights and spacings, a paragraph whose lines step back
// (a line spacing below its height: gone over line by line), a paragraph
// without lines. The paragraph heights kept are those counted line by line.
TEST(KeptCellComposition, LineSumsFindTheLinesGoingOverEveryLineFinds) {
    Env env;
    text::ResolvedParaStyle spaced;
    spaced.spacing_before = 7.0;
    spaced.spacing_after = 11.0;
    env.styles.para_styles.push_back(spaced);  // 1
    auto lines_paragraph = [](int count, int32_t height, int32_t spacing, int32_t step) {
        model::HwpParagraph p;
        for (int k = 0; k < count; ++k) {
            model::LineSeg s;
            s.text_start = uint32_t(p.text.size());
            s.vertical_pos = k * (height + spacing);
            s.line_height = s.text_height = height + (k % 3) * step;
            s.baseline_distance = s.line_height * 85 / 100;
            s.line_spacing = spacing + (k % 2) * step;
            s.segment_width = 30000;
            p.line_segs.push_back(s);
            p.text += "w" + std::to_string(k) + " ";
        }
        for (uint32_t i = 0; i < p.text.size(); ++i) p.char_offsets.push_back(i);
        p.char_count = uint32_t(p.text.size() + 1);
        return p;
    };
    struct Case {
        const char* name;
        std::vector<model::HwpParagraph> paragraphs;
    };
    std::vector<Case> cases;
    cases.push_back({"one long paragraph", {lines_paragraph(300, 1000, 600, 0)}});
    {
        std::vector<model::HwpParagraph> ps = {lines_paragraph(40, 900, 500, 150), lines_paragraph(1, 1200, 0, 0),
                                               lines_paragraph(25, 1000, 300, 200), lines_paragraph(60, 800, 400, 0)};
        ps[0].para_shape_id = 1;
        ps[2].para_shape_id = 1;
        cases.push_back({"paragraphs spaced before and after", std::move(ps)});
    }
    {
        std::vector<model::HwpParagraph> ps = {lines_paragraph(30, 1000, 600, 0), lines_paragraph(20, 1000, -1500, 0),
                                               model::HwpParagraph{}, lines_paragraph(30, 1000, 600, 100)};
        ps[3].para_shape_id = 1;
        cases.push_back({"lines stepping back and a paragraph without lines", std::move(ps)});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& composed = kept_cell_composition(env.engine, c.paragraphs, env.styles, false);
        const auto& sums = kept_cell_line_sums(env.engine, c.paragraphs, env.styles, false);
        ASSERT_EQ(sums.heights.size(), c.paragraphs.size());
        double total = 0.0;
        for (size_t i = 0; i < c.paragraphs.size(); ++i) {
            const text::ResolvedParaStyle* s = para_style(env.styles, c.paragraphs[i].para_shape_id);
            double h = s->spacing_before + (i + 1 < c.paragraphs.size() ? s->spacing_after : 0.0);
            const auto& lines = composed[i].lines;
            if (lines.empty()) h += env.engine.px(400);
            for (size_t k = 0; k < lines.size(); ++k) {
                // Each line as it is drawn (a line stored shorter than its
                // font is drawn the font's height).
                const CellLineRoom room = cell_line_room(env.engine, env.styles, s, lines[k]);
                h += room.height;
                if (!(i + 1 == c.paragraphs.size() && k + 1 == lines.size())) h += room.spacing;
            }
            EXPECT_EQ(sums.heights[i], h) << "paragraph " << i;
            total += h;
        }
        std::vector<double> starts;
        for (double at = 0.0; at < total + 40.0; at += 3.7) starts.push_back(at);
        for (size_t i = 0; i < sums.tops.size(); ++i) {
            double base = 0.0;
            for (size_t q = 0; q < i; ++q) base += sums.heights[q];
            for (const double top : sums.tops[i]) starts.insert(starts.end(), {base + top, base + top + 0.25});
        }
        size_t windows = 0;
        for (const double start : starts)
            for (const double height : {0.0, 13.0, 40.0, 400.0}) {
                const auto plain = cell_line_ranges(env.engine, c.paragraphs, composed, start, height, env.styles);
                const auto summed =
                    cell_line_ranges(env.engine, c.paragraphs, composed, start, height, env.styles, 0, &sums);
                ASSERT_EQ(summed, plain) << "window from " << start << " px, " << height << " px high";
                ++windows;
            }
        EXPECT_GT(windows, 400u);
    }
}

}  // namespace
}  // namespace drel::shape

#pragma once
// Border lines as Line nodes: single, dashed, double and triple strokes; the
// edge grids in which the cells of a table record their four sides (a shared
// edge keeps the stronger line); the grid's border and guide lines; and the
// diagonal lines of a cell's border fill.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "model/doc_info.h"
#include "renderer/layout/render_tree.h"

namespace drel::text {
struct ResolvedBorderFill;
}

namespace drel::shape {

using layout::RenderNode;
using layout::RenderTree;

// The px width of a border width index (0.1 mm … 5.0 mm, then index × 1.2
// clamped to 0.4 … 20).
double border_width_px(uint32_t width_index);

// The Line nodes of one border line from (x1, y1) to (x2, y2); empty for type 0.
std::vector<RenderNode> build_border_line_nodes(RenderTree& tree, const model::BorderLine& line, double x1, double y1,
                                                double x2, double y2);

struct StrokeSpec {
    double offset = 0.0;
    double width = 0.0;
};

// One solid Line node per stroke, moved across the line by its offset.
std::vector<RenderNode> build_parallel_stroke_nodes(RenderTree& tree, uint32_t color, double x1, double y1, double x2,
                                                    double y2, const std::vector<StrokeSpec>& strokes);

// One slot per cell side; an empty slot is not the same as a line of type 0.
using EdgeSlots = std::vector<std::optional<model::BorderLine>>;
using EdgeGrid = std::vector<EdgeSlots>;

// R + 1 row edges of C slots and C + 1 column edges of R slots, all empty.
EdgeGrid make_row_edges(size_t rows, size_t cols);
EdgeGrid make_column_edges(size_t rows, size_t cols);

// The largest grid whose positions are made.
inline constexpr uint64_t kMaxTableGridSlots = 4'000'000;

// Per row, the C + 1 column boundaries relative to the table's left edge; none
// when R × C exceeds kMaxTableGridSlots.
std::optional<std::vector<std::vector<double>>> compute_row_column_positions(const std::vector<double>& widths,
                                                                             size_t cols, size_t rows,
                                                                             double spacing);

// Merges a cell's left, right, top and bottom lines into the slots along its sides.
void record_cell_borders(EdgeGrid& row_edges, EdgeGrid& column_edges, size_t col, size_t row, size_t col_span,
                         size_t row_span, const std::array<model::BorderLine, 4>& borders);

// Border lines of the filled slots, neighbouring equal slots joined into one line.
std::vector<RenderNode> build_table_border_nodes(RenderTree& tree, const EdgeGrid& row_edges,
                                                 const EdgeGrid& column_edges,
                                                 const std::vector<std::vector<double>>& row_column_positions,
                                                 const std::vector<double>& row_positions, double x0, double y0);

// Thin red dotted guides over the slots that no cell filled.
std::vector<RenderNode> build_transparent_border_nodes(RenderTree& tree, const EdgeGrid& row_edges,
                                                       const EdgeGrid& column_edges,
                                                       const std::vector<std::vector<double>>& row_column_positions,
                                                       const std::vector<double>& row_positions, double x0, double y0);

// The diagonal lines of a border fill across the box (x, y, w, h).
std::vector<RenderNode> build_cell_diagonal_nodes(RenderTree& tree, const text::ResolvedBorderFill& fill, double x,
                                                  double y, double w, double h);

}  // namespace drel::shape

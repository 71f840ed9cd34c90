#pragma once
// Border lines as Line nodes: single, dashed, double and triple lines, the
// edge grids that resolve the shared edges of table cells, the transparent-
// border guides and cell diagonals.
//
// A table layout uses them in this order: compute_row_column_positions (a
// refusal means the table is not placed), make_row_edges and
// make_column_edges, record_cell_borders per cell in cell-list order, then
// build_table_border_nodes (and, with the engine's show_transparent_borders,
// build_transparent_border_nodes) after every cell node. Border widths come from a fixed table in px and do not
// follow the dpi; positions handed in are px.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "model/doc_info.h"
#include "renderer/layout/render_tree.h"

namespace drel::text {
struct ResolvedBorderFill;
}

namespace drel::shape {

using layout::BoundingBox;
using layout::RenderNode;
using layout::RenderTree;

// Drawn width in px of a border width index (0.1 mm … 5.0 mm for 0-15; a
// larger index gives index × 1.2 within 0.4 … 20).
double border_width_px(uint32_t width_index);

// Which of two equally wide lines wins a shared edge: the higher number.
int border_type_priority(uint8_t line_type);

// The Line nodes of one border line from (x1, y1) to (x2, y2): none for line
// type 0, two or three parallel solid strokes for the double and triple
// types, one (possibly dashed) line otherwise.
std::vector<RenderNode> build_border_line_nodes(RenderTree& tree, const model::BorderLine& line, double x1, double y1,
                                                double x2, double y2);

struct StrokeSpec {
    double offset = 0.0;  // across the line: along y for flat lines, along x otherwise
    double width = 0.0;
};

// One solid Line node per stroke, each moved across the line by its offset.
std::vector<RenderNode> build_parallel_stroke_nodes(RenderTree& tree, uint32_t color, double x1, double y1, double x2,
                                                    double y2, std::span<const StrokeSpec> strokes);

// Largest grid (rows × columns) that the border builders accept.
inline constexpr uint64_t kMaxTableGridSlots = 4'000'000;

// A table of `rows` × `columns` cells that the border builders refuse.
struct BorderGridRefused {
    uint64_t rows = 0;
    uint64_t columns = 0;
};

// For each row, the x of the column boundaries (columns + 1 values) relative
// to the table's left edge; every row gets the same list. Spacing goes
// between columns, not after the last one. A missing width counts 0.
std::expected<std::vector<std::vector<double>>, BorderGridRefused> compute_row_column_positions(
    const std::vector<double>& column_widths, size_t columns, size_t rows, double spacing);

// The x of the column boundaries (columns + 1 values) relative to the
// table's left edge, which every row of compute_row_column_positions repeats.
std::vector<double> column_boundaries(const std::vector<double>& column_widths, size_t columns, double spacing);

// One slot per cell side; empty until a cell records a line there (a slot
// holding a line of type 0 is not empty).
using EdgeSlot = std::optional<model::BorderLine>;
using EdgeSlots = std::vector<EdgeSlot>;
using EdgeGrid = std::vector<EdgeSlots>;

// rows + 1 row edges of `columns` slots / columns + 1 column edges of `rows`
// slots, every slot empty; an empty grid beyond kMaxTableGridSlots cells.
EdgeGrid make_row_edges(size_t rows, size_t columns);
EdgeGrid make_column_edges(size_t rows, size_t columns);

// Merges a cell's four lines (left, right, top, bottom) into the slots it
// touches; the wider line wins a shared slot, then the higher type priority,
// then the line recorded first.
void record_cell_borders(EdgeGrid& row_edges, EdgeGrid& column_edges, size_t column, size_t row, size_t column_span,
                         size_t row_span, const std::array<model::BorderLine, 4>& borders);

// The table's border lines: runs of equal neighbouring slots joined, row
// edges first, then column edges. `row_positions` holds the rows + 1 y values
// relative to the table's top; (x0, y0) is the table's top-left corner.
std::vector<RenderNode> build_table_border_nodes(RenderTree& tree, const EdgeGrid& row_edges,
                                                 const EdgeGrid& column_edges,
                                                 const std::vector<std::vector<double>>& row_column_positions,
                                                 const std::vector<double>& row_positions, double x0, double y0);

// Thin red dotted guides over the runs of slots that no cell border reached.
std::vector<RenderNode> build_transparent_border_nodes(RenderTree& tree, const EdgeGrid& row_edges,
                                                       const EdgeGrid& column_edges,
                                                       const std::vector<std::vector<double>>& row_column_positions,
                                                       const std::vector<double>& row_positions, double x0, double y0);

// The edge grids of a table kept for the rows its recorded cells reach
// only: each cell's rows and the edge below its last. A table of which few
// rows are laid out (the rows of a window of a long table, or cells far
// apart) costs what those rows hold and not what all its rows would; the
// lines built are those of full grids holding the same cells, in the same
// order. Every cell is reached before any is recorded.
class SparseEdgeGrids {
public:
    // A grid of `rows` × `columns` cells; beyond kMaxTableGridSlots cells it
    // stays empty, as make_row_edges leaves it.
    SparseEdgeGrids(size_t rows, size_t columns);

    // Keeps the rows of a cell (row, row_span), before prepare().
    void reach(size_t row, size_t row_span);
    // Makes the grids of the rows reached.
    void prepare();

    // record_cell_borders for a cell reached.
    void record(size_t column, size_t row, size_t column_span, size_t row_span,
                const std::array<model::BorderLine, 4>& borders);

    // build_table_border_nodes over the kept rows: `column_xs` the column
    // boundaries, `kept_row_positions` the y of each kept row.
    std::vector<RenderNode> build(RenderTree& tree, const std::vector<double>& column_xs,
                                  const std::vector<double>& kept_row_positions, double x0, double y0) const;

    // Where the guides of edges no cell reached are drawn too: keeps, besides
    // the rows reached, every row whose edge stands at `y_of(row)` within
    // [lo, hi] (rows 0 to rows), and of a run of such rows not reached that
    // stand at the same y, the first (they give the same guide). Before
    // prepare().
    void keep_rows_within(const std::function<double(size_t)>& y_of, double lo, double hi);

    // build_transparent_border_nodes over the kept rows: the guides of their
    // row edges, and those of the column edges over all the rows, a row not
    // kept counting as one no cell reached, so that each run begins and ends
    // where it does in full grids. `y_of(row)` is the y of any table row
    // (0 to rows) relative to y0.
    std::vector<RenderNode> build_guides(RenderTree& tree, const std::vector<double>& column_xs,
                                         const std::function<double(size_t)>& y_of, double x0, double y0) const;

    // The table rows kept, ascending (rows + 1 standing for the bottom edge).
    const std::vector<size_t>& kept_rows() const { return kept_; }

private:
    size_t index_of(size_t row) const;

    size_t rows_ = 0, columns_ = 0;
    bool refused_ = false;
    std::vector<size_t> kept_;
    EdgeGrid row_edges_, column_edges_;
};

// The diagonal lines of a cell's border fill across the cell box (x, y, w, h).
std::vector<RenderNode> build_cell_diagonal_nodes(RenderTree& tree, const text::ResolvedBorderFill& fill, double x,
                                                  double y, double w, double h);

}  // namespace drel::shape

/*
 * Turns border data into Line nodes in two stages: cells first merge their sides into grids of
 * edge slots, then builders walk each edge and join equal neighbours into long lines. Merging
 * settles shared edges, so the builders only read the finished grids and need every cell recorded
 * beforehand. The sparse variant keeps slots for selected rows, maps table rows to kept indices
 * and hands over to the same recording and building functions; its order is reach,
 * keep_rows_within if guides are wanted, prepare, record, then build or build_guides. Oversized
 * tables give empty grids, on which recording and building do nothing.
 */
#include "renderer/layout/border_rendering/border_rendering.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "renderer/style_resolver.h"

namespace drel::shape {

namespace {

// Compared against slot indices in the run loops. Slot 0 is a valid start, so zero could not mark
// the absence of a run.
constexpr size_t kNoRun = SIZE_MAX;  // no open run

// Indexed directly by the width index, so the order of the entries matters; border_width_px
// computes larger indices instead.
constexpr std::array<double, 16> kBorderWidths = {0.4, 0.5, 0.6, 0.75, 1.0, 1.1, 1.5, 1.9,
                                                  2.3, 2.6, 3.8, 5.7, 7.6, 11.3, 15.1, 18.9};

// Dash kind of the single-stroke line types: 1 dash, 2 dot, 3 dash-dot,
// 4 dash-dot-dot, 0 solid (solid, waves, 3D kinds and unknown values).
uint8_t border_dash(uint8_t line_type) {
    switch (line_type) {
        case 2:
        case 6: return 1;
        case 3:
        case 7: return 2;
        case 4: return 3;
        case 5: return 4;
        default: return 0;
    }
}

// The box comes from the caller because strokes and guides size theirs differently.
RenderNode line_node(RenderTree& tree, uint32_t color, double width, uint8_t dash, double x1, double y1, double x2,
                     double y2, const BoundingBox& box) {
    layout::LineNode l;
    l.style.color = color;
    l.style.width = width;
    l.style.dash = dash;
    l.x1 = x1;
    l.y1 = y1;
    l.x2 = x2;
    l.y2 = y2;
    return tree.make_node(std::move(l), box);
}

// The box of a stroke: its min corner, at least as wide and tall as the stroke.
BoundingBox stroke_box(double x1, double y1, double x2, double y2, double width) {
    // A horizontal or vertical line has no extent in one direction, so the stroke width stands in
    // for it. From (10, 5) to (110, 5) at width 2 the box is 100 wide and 2 tall, with its corner
    // at (10, 5).
    return BoundingBox{std::min(x1, x2), std::min(y1, y2), std::max(std::abs(x2 - x1), width),
                       std::max(std::abs(y2 - y1), width)};
}

// Decides whether two neighbouring slots can be drawn as one line. Every field that affects the
// drawing has to be compared here, or a run would swallow a slot that looks different.
bool same_line(const model::BorderLine& a, const model::BorderLine& b) {
    return a.color == b.color && a.width == b.width && a.line_type == b.line_type;
}

// A line of type 0 never enters a slot here, so a cell without a border on one side cannot erase
// its neighbour's line, and a slot reached by no visible line stays empty for the guides.
void merge_slot(EdgeSlot& slot, const model::BorderLine& n) {
    if (n.line_type == 0) return;
    if (!slot || slot->line_type == 0) {
        slot = n;
        return;
    }
    // Widths are compared as drawn, not by index: indices 17 and 18 both clamp to 20 px, so they
    // tie and the type decides.
    const double p = border_width_px(slot->width);
    const double q = border_width_px(n.width);
    if (std::abs(p - q) > 0.01) {
        if (q > p) slot = n;
        return;
    }
    // The strict comparison keeps the earlier line on a full tie, which makes the result depend on
    // the order in which cells are recorded.
    if (border_type_priority(n.line_type) > border_type_priority(slot->line_type)) slot = n;
}

// Covers the half-open range [from, to). The end is cut to the list, and a start at or past it
// merges nothing.
void merge_range(EdgeSlots& list, size_t from, size_t to, const model::BorderLine& line) {
    to = std::min(to, list.size());
    for (size_t i = from; i < to; ++i) merge_slot(list[i], line);
}

// Lets position lists be shorter than the grid: a missing entry gives the fallback instead of a
// read past the end.
double value_or(std::span<const double> v, size_t i, double fallback) { return i < v.size() ? v[i] : fallback; }

// A table with no row or column edges, or edges without slots, draws nothing
// (a table that has cells but a row or column count of 0 lands here).
bool grids_usable(const EdgeGrid& row_edges, const EdgeGrid& column_edges) {
    // Only the first edge is measured, which relies on all edges of a grid having the same length,
    // as make_row_edges and make_column_edges build them.
    return !row_edges.empty() && !column_edges.empty() && !row_edges.front().empty() && !column_edges.front().empty();
}

// The overflow test comes first, so a product that wraps around to a small number still counts as
// too large. Exactly kMaxTableGridSlots cells are accepted.
bool grid_too_large(size_t rows, size_t columns) {
    uint64_t cells = 0;
    return __builtin_mul_overflow(uint64_t{rows}, uint64_t{columns}, &cells) || cells > kMaxTableGridSlots;
}

// The boundary list that row edge k uses: the last row's for the bottom edge.
std::span<const double> row_edge_xs(std::span<const std::vector<double>> rcp, std::span<const double> row_positions,
                                    size_t k) {
    // There is one more row edge than there are rows, so the index is cut to the last row. With 3
    // rows, row_positions holds 4 values, lim is 2, and edge 3 uses the boundaries of row 2. The
    // list of rows must not be empty, since size() - 1 would wrap; both callers return early in
    // that case.
    const size_t l = row_positions.size();
    const size_t lim = l >= 2 ? l - 2 : 0;
    const size_t q = std::min({k, lim, rcp.size() - 1});
    return rcp[q];
}

// Looks up boundary k in the given row, since rows may hold different positions. A missing entry
// falls back to 0, the table's left edge.
double column_edge_x(std::span<const std::vector<double>> rcp, size_t row, size_t k) {
    if (row < rcp.size() && k < rcp[row].size()) return rcp[row][k];
    return 0.0;
}

void append(std::vector<RenderNode>& out, std::vector<RenderNode>&& more) {
    for (auto& n : more) out.push_back(std::move(n));
}

// The thickness of the box is fixed across the guide's direction, and along_row says which
// direction that is. The length is kept at least as large as the thickness, so a zero-length guide
// still has a box.
RenderNode guide_node(RenderTree& tree, double x1, double y1, double x2, double y2, bool along_row) {
    constexpr double kGuideWidth = 0.4;
    const BoundingBox box = along_row ? BoundingBox{std::min(x1, x2), y1, std::max(std::abs(x2 - x1), kGuideWidth),
                                                    kGuideWidth}
                                      : BoundingBox{x1, std::min(y1, y2), kGuideWidth,
                                                    std::max(std::abs(y2 - y1), kGuideWidth)};
    return line_node(tree, 0x0000FF, kGuideWidth, 2, x1, y1, x2, y2, box);
}

// Guides along a row edge at `y`: one for each run of its slots that no
// border fills, from the run's first column boundary to the one after it.
void row_guides(RenderTree& tree, const EdgeSlots& slots, std::span<const double> xs, double y, double x0,
                std::vector<RenderNode>& out) {
    size_t start = kNoRun;
    // Runs one step past the last slot so that a run reaching the end is closed by the same code
    // as one stopped by a filled slot. With slots empty, empty, filled, empty, the guides go from
    // boundary 0 to 2 and from 3 to 4.
    for (size_t j = 0; j <= slots.size(); ++j) {
        if (j < slots.size() && !slots[j]) {
            if (start == kNoRun) start = j;
            continue;
        }
        if (start == kNoRun) continue;
        const double xa = value_or(xs, start, 0.0) + x0;
        // Without an end boundary the guide collapses to zero length at its start instead of
        // running back to the table's left edge.
        const double xb = value_or(xs, j, value_or(xs, start, 0.0)) + x0;
        out.push_back(guide_node(tree, xa, y, xb, y, true));
        start = kNoRun;
    }
}

}  // namespace

double border_width_px(uint32_t width_index) {
    // The computed branch begins at index 16, which gives 19.2; from 17 on the result is held at
    // 20. The product is taken as a double, so a huge index cannot overflow.
    if (width_index < kBorderWidths.size()) return kBorderWidths[width_index];
    return std::min(std::max(static_cast<double>(width_index) * 1.2, 0.4), 20.0);
}

// Consulted by merge_slot only when the widths tie. The ranking does not follow the type numbers:
// 11 beats 8 to 10, which beat 12 and 13, and all the others share the lowest rank.
int border_type_priority(uint8_t line_type) {
    switch (line_type) {
        case 8:
        case 9:
        case 10: return 3;
        case 11: return 4;
        case 12:
        case 13: return 2;
        default: return 1;
    }
}

std::vector<RenderNode> build_parallel_stroke_nodes(RenderTree& tree, uint32_t color, double x1, double y1, double x2,
                                                    double y2, std::span<const StrokeSpec> strokes) {
    std::vector<RenderNode> out;
    out.reserve(strokes.size());
    // Offsets go along a single axis, which is exactly across the line when it is horizontal or
    // vertical. A line with equal extents, including one of zero length, counts as not flat and is
    // moved along x.
    const bool flat = std::abs(x2 - x1) > std::abs(y2 - y1);
    for (const StrokeSpec& s : strokes) {
        const double ax = flat ? x1 : x1 + s.offset, bx = flat ? x2 : x2 + s.offset;
        const double ay = flat ? y1 + s.offset : y1, by = flat ? y2 + s.offset : y2;
        out.push_back(line_node(tree, color, s.width, 0, ax, ay, bx, by, stroke_box(ax, ay, bx, by, s.width)));
    }
    return out;
}

std::vector<RenderNode> build_border_line_nodes(RenderTree& tree, const model::BorderLine& line, double x1, double y1,
                                                double x2, double y2) {
    if (line.line_type == 0) return {};
    const double w = border_width_px(line.width);
    switch (line.line_type) {
        case 8: {
            // The total is raised to at least 3 px so that two strokes and a gap remain
            // distinguishable. For w = 1, g is 3, each stroke is 0.9 wide and the gap 1.2, so the
            // centres lie 1.05 to either side of the line.
            const double g = std::max(w, 3.0);
            const double s = std::max(0.3 * g, 0.4);
            const double d = (std::max(0.4 * g, 1.0) + s) * 0.5;
            const std::array<StrokeSpec, 2> st{{{-d, s}, {d, s}}};
            return build_parallel_stroke_nodes(tree, line.color, x1, y1, x2, y2, st);
        }
        case 9:
        case 10: {
            // The two types differ only in which stroke comes first, towards smaller coordinates:
            // thin for 9, thick for 10. The gap, not the whole pair, is centred on the line. For g
            // = 3 the widths are 0.6 and 1.2 with a gap of 1.2, so type 9 puts its strokes at -0.9
            // and 1.2.
            const double g = std::max(w, 3.0);
            const double thin = std::max(0.2 * g, 0.4);
            const double thick = std::max(0.4 * g, 0.6);
            const double gap = std::max(0.4 * g, 1.0);
            const std::array<StrokeSpec, 2> st =
                line.line_type == 9
                    ? std::array<StrokeSpec, 2>{{{-(gap + thin) * 0.5, thin}, {(gap + thick) * 0.5, thick}}}
                    : std::array<StrokeSpec, 2>{{{-(gap + thick) * 0.5, thick}, {(gap + thin) * 0.5, thin}}};
            return build_parallel_stroke_nodes(tree, line.color, x1, y1, x2, y2, st);
        }
        case 11: {
            // The minimum total here is 4 px. For r = 4 the outer strokes are 0.6, the middle one
            // 1.2 and each gap is raised from 0.6 to 0.8, which puts the outer centres 1.7 from
            // the line and makes the whole exactly 4 wide.
            const double r = std::max(w, 4.0);
            const double outer = std::max(0.15 * r, 0.4);
            const double middle = std::max(0.3 * r, 0.6);
            const double gap = std::max(0.15 * r, 0.8);
            const double o = outer * 0.5 + middle * 0.5 + gap;
            const std::array<StrokeSpec, 3> st{{{-o, outer}, {0.0, middle}, {o, outer}}};
            return build_parallel_stroke_nodes(tree, line.color, x1, y1, x2, y2, st);
        }
        default: break;
    }
    // The remaining types are drawn as one stroke at the plain width, without the minimum totals
    // used above.
    std::vector<RenderNode> out;
    out.push_back(line_node(tree, line.color, w, border_dash(line.line_type), x1, y1, x2, y2,
                            stroke_box(x1, y1, x2, y2, w)));
    return out;
}

// Spacing is counted into the boundary that follows a column, so an inner boundary is where the
// next column starts. Widths 50 and 30 with spacing 2 give 0, 52 and 82.
std::vector<double> column_boundaries(const std::vector<double>& column_widths, size_t columns, double spacing) {
    std::vector<double> positions(columns + 1, 0.0);
    for (size_t j = 0; j < columns; ++j)
        positions[j + 1] = positions[j] + value_or(column_widths, j, 0.0) + (j + 1 < columns ? spacing : 0.0);
    return positions;
}

std::expected<std::vector<std::vector<double>>, BorderGridRefused> compute_row_column_positions(
    const std::vector<double>& column_widths, size_t columns, size_t rows, double spacing) {
    // Checked before anything is allocated, since the result holds a full boundary list for each
    // row.
    if (grid_too_large(rows, columns))
        return std::unexpected(BorderGridRefused{rows, columns});
    return std::vector<std::vector<double>>(rows, column_boundaries(column_widths, columns, spacing));
}

EdgeGrid make_row_edges(size_t rows, size_t columns) {
    // The empty grid is the signal for refusal: record_cell_borders and the node builders test for
    // it and do nothing.
    if (grid_too_large(rows, columns)) return {};
    return EdgeGrid(rows + 1, EdgeSlots(columns));
}

EdgeGrid make_column_edges(size_t rows, size_t columns) {
    // Uses the same limit as make_row_edges, so for one table size either both grids are made or
    // neither is.
    if (grid_too_large(rows, columns)) return {};
    return EdgeGrid(columns + 1, EdgeSlots(rows));
}

// A cell's bottom and the top of the cell below it land in the same row edge, and likewise right
// and left in a column edge; merge_slot then picks one line. In a table of 3 columns, a cell at
// column 1, row 0 spanning 2 columns and 1 row writes slots 1 and 2 of row edges 0 and 1, and slot
// 0 of column edges 1 and 3.
void record_cell_borders(EdgeGrid& row_edges, EdgeGrid& column_edges, size_t c, size_t r, size_t cs, size_t rs,
                         const std::array<model::BorderLine, 4>& borders) {
    if (row_edges.empty() || column_edges.empty()) return;
    const model::BorderLine &left = borders[0], &right = borders[1], &top = borders[2], &bottom = borders[3];
    const size_t h = row_edges.size(), v = column_edges.size();
    const size_t columns = row_edges.front().size(), rows = column_edges.front().size();
    // Spans are cut to the grid, so a cell reaching past the table puts its right or bottom line
    // on the table's outer edge.
    const size_t last = std::min(columns, c + cs);  // both at most 65535 + 65535: no overflow
    const size_t end = std::min(rows, r + rs);
    if (r < h && c < last) merge_range(row_edges[r], c, last, top);
    if (c < last && end < h) merge_range(row_edges[end], c, last, bottom);
    if (c < v && r < end) merge_range(column_edges[c], r, end, left);
    if (r < end && last < v) merge_range(column_edges[last], r, end, right);
}

std::vector<RenderNode> build_table_border_nodes(RenderTree& tree, const EdgeGrid& row_edges,
                                                 const EdgeGrid& column_edges,
                                                 const std::vector<std::vector<double>>& rcp,
                                                 const std::vector<double>& rp, double x0, double y0) {
    std::vector<RenderNode> out;
    // The check on rcp is also what row_edge_xs needs as its precondition.
    if (!grids_usable(row_edges, column_edges) || rcp.empty()) return out;

    // Slots A, A, B, empty give two lines: A from boundary 0 to 2 and B from 2 to 3.
    for (size_t k = 0; k < row_edges.size(); ++k) {
        const EdgeSlots& slots = row_edges[k];
        const double y = value_or(rp, k, 0.0) + y0;
        const std::span<const double> xs = row_edge_xs(rcp, rp, k);
        size_t start = kNoRun;
        model::BorderLine line;
        // Reads start and line of the open run and then closes it, so it must be called before
        // either is overwritten for the next run.
        auto emit = [&](double x_end) {
            const double xa = value_or(xs, start, 0.0) + x0;
            append(out, build_border_line_nodes(tree, line, xa, y, x_end, y));
            start = kNoRun;
        };
        for (size_t j = 0; j < slots.size(); ++j) {
            if (!slots[j]) {
                if (start != kNoRun) emit(value_or(xs, j, value_or(xs, start, 0.0)) + x0);
                continue;
            }
            if (start != kNoRun && same_line(*slots[j], line)) continue;
            // A different line begins at the same boundary where the previous one ends, so no gap
            // appears between them.
            if (start != kNoRun) emit(value_or(xs, j, value_or(xs, start, 0.0)) + x0);
            start = j;
            line = *slots[j];
        }
        // A run still open after the last slot has nothing to stop it inside the loop and is
        // closed here at the final boundary.
        if (start != kNoRun) emit(value_or(xs, slots.size(), value_or(xs, start, 0.0)) + x0);
    }

    for (size_t k = 0; k < column_edges.size(); ++k) {
        const EdgeSlots& slots = column_edges[k];
        size_t start = kNoRun;
        model::BorderLine line;
        double x = 0.0;
        auto emit = [&](double y_end) {
            append(out, build_border_line_nodes(tree, line, x, value_or(rp, start, 0.0) + y0, x, y_end));
            start = kNoRun;
        };
        // Rows may place the same column boundary at different x. A run therefore continues only
        // while the line is equal and x stays within 0.01 of the run's start; otherwise the
        // vertical line is split at the row where it shifts.
        for (size_t i = 0; i < slots.size(); ++i) {
            const double xi = column_edge_x(rcp, i, k) + x0;
            if (!slots[i]) {
                if (start != kNoRun) emit(value_or(rp, i, value_or(rp, start, 0.0)) + y0);
                continue;
            }
            if (start != kNoRun && same_line(*slots[i], line) && std::abs(xi - x) < 0.01) continue;
            if (start != kNoRun) emit(value_or(rp, i, value_or(rp, start, 0.0)) + y0);
            start = i;
            line = *slots[i];
            x = xi;
        }
        if (start != kNoRun) emit(value_or(rp, slots.size(), value_or(rp, start, 0.0)) + y0);
    }
    return out;
}

SparseEdgeGrids::SparseEdgeGrids(size_t rows, size_t columns)
    : rows_(rows), columns_(columns), refused_(grid_too_large(rows, columns)) {}

// Keeps the edge below the last row as well, because the bottom line is recorded there: row 3 with
// span 2 in a table of 10 keeps 3, 4 and 5. Cells may overlap in rows, as prepare removes
// duplicates. Calling this after prepare would put kept_ out of step with the grids.
void SparseEdgeGrids::reach(size_t row, size_t row_span) {
    if (refused_ || row >= rows_) return;
    // The span is cut to the row count before the addition, so a huge span cannot overflow the
    // sum.
    const size_t end = std::min(rows_, row + std::min(row_span, rows_));
    for (size_t r = row; r <= end; ++r) kept_.push_back(r);
}

void SparseEdgeGrids::prepare() {
    // The order matters twice: index_of does a binary search, and a position in kept_ is the slot
    // index in both grids. Duplicates would give one table row two slots.
    std::sort(kept_.begin(), kept_.end());
    kept_.erase(std::unique(kept_.begin(), kept_.end()), kept_.end());
    if (refused_ || kept_.empty()) return;
    // A kept row is a slot of the column edges; the bottom edge (rows_) is
    // kept as a row edge only and its slot stays empty.
    row_edges_ = EdgeGrid(kept_.size(), EdgeSlots(columns_));
    column_edges_ = EdgeGrid(columns_ + 1, EdgeSlots(kept_.size()));
}

// Gives the first kept row at or after the requested one, which need not be that row; record
// checks the match itself.
size_t SparseEdgeGrids::index_of(size_t row) const {
    return size_t(std::lower_bound(kept_.begin(), kept_.end(), row) - kept_.begin());
}

void SparseEdgeGrids::record(size_t column, size_t row, size_t column_span, size_t row_span,
                             const std::array<model::BorderLine, 4>& borders) {
    if (row_edges_.empty() || row >= rows_) return;
    // Every row from the cell's first to the edge below its last is kept, so
    // the cell covers as many kept slots as it spans rows.
    const size_t end = std::min(rows_, row + std::min(row_span, rows_));
    // From here on rows are kept indices. With 10, 11, 40, 41, 42 kept, a cell at row 40 spanning
    // 2 rows gets first = 2 and last = 4, and is recorded at row 2 with span 2.
    const size_t first = index_of(row), last = index_of(end);
    // Drops a cell whose first row or lower edge was not kept. Testing last is enough to make both
    // reads valid, since first is never greater than last.
    if (last >= kept_.size() || kept_[first] != row || kept_[last] != end) return;
    record_cell_borders(row_edges_, column_edges_, column, first, column_span, last - first, borders);
}

std::vector<RenderNode> SparseEdgeGrids::build(RenderTree& tree, const std::vector<double>& column_xs,
                                               const std::vector<double>& kept_row_positions, double x0,
                                               double y0) const {
    if (row_edges_.empty()) return {};
    // A column run ends at the first empty slot below it; the row below a
    // filled slot is always kept (it is in the cell or the edge below it),
    // so runs end where they end in the full grids, at the same y.
    const std::vector<std::vector<double>> xs(kept_.size(), column_xs);
    return build_table_border_nodes(tree, row_edges_, column_edges_, xs, kept_row_positions, x0, y0);
}

// Walks all row edges beside the sorted kept rows. With rows 0 to 4 at y 0, 20, 20, 20, 40, none
// of them reached and a window of 10 to 30, only row 1 is added.
void SparseEdgeGrids::keep_rows_within(const std::function<double(size_t)>& y_of, double lo, double hi) {
    if (refused_) return;
    std::sort(kept_.begin(), kept_.end());
    kept_.erase(std::unique(kept_.begin(), kept_.end()), kept_.end());
    // Additions are collected apart because kept_ is being walked by p. They are appended
    // unsorted, which is why prepare has to sort again.
    std::vector<size_t> more;
    size_t p = 0;
    bool run = false;
    double run_y = 0.0;
    for (size_t k = 0; k <= rows_; ++k) {
        while (p < kept_.size() && kept_[p] < k) ++p;
        if (p < kept_.size() && kept_[p] == k) {
            // A reached row ends the run: its edge may hold borders, so the next unreached row is
            // kept even at the same y.
            run = false;
            continue;
        }
        const double y = y_of(k);
        // Written as a negation so that a y that is not a number counts as outside the window.
        if (!(y >= lo && y <= hi)) {
            run = false;
            continue;
        }
        if (run && y == run_y) continue;
        more.push_back(k);
        run = true;
        run_y = y;
    }
    kept_.insert(kept_.end(), more.begin(), more.end());
}

std::vector<RenderNode> SparseEdgeGrids::build_guides(RenderTree& tree, const std::vector<double>& column_xs,
                                                      const std::function<double(size_t)>& y_of, double x0,
                                                      double y0) const {
    std::vector<RenderNode> out;
    if (refused_ || rows_ == 0) return out;
    auto x_at = [&](size_t k) { return k < column_xs.size() ? column_xs[k] : 0.0; };
    for (size_t idx = 0; idx < row_edges_.size(); ++idx) {
        const EdgeSlots& slots = row_edges_[idx];
        row_guides(tree, slots, column_xs, y_of(kept_[idx]) + y0, x0, out);
    }
    // Works in table row numbers, not kept indices, so guides can span rows that have no slots.
    // With 10 rows and a border on this edge at rows 3 and 4 only, the guides run from 0 to 3 and
    // from 5 to 10.
    for (size_t k = 0; k <= columns_; ++k) {
        const double x = x_at(k) + x0;
        size_t start = kNoRun, next = 0;
        auto emit = [&](size_t end) {
            out.push_back(guide_node(tree, x, y_of(start) + y0, x, y_of(end) + y0, false));
            start = kNoRun;
        };
        // Stops before the bottom edge, which may be kept but is not a row a column edge can pass
        // through.
        for (size_t idx = 0; idx < kept_.size() && kept_[idx] < rows_; ++idx) {
            const size_t r = kept_[idx];
            // The rows not kept before this one hold no line.
            if (r > next && start == kNoRun) start = next;
            // Without grids, each slot counts as not filled.
            const bool filled = idx < (column_edges_.empty() ? 0 : column_edges_[k].size()) && column_edges_[k][idx];
            if (filled) {
                if (start != kNoRun) emit(r);
            } else if (start == kNoRun) {
                start = r;
            }
            // Remembers the first row not yet accounted for; a larger row number on the next pass
            // reveals skipped rows.
            next = r + 1;
        }
        // Rows after the last kept one extend or open a run down to the table's bottom. If nothing
        // was kept, this yields one full-height guide per column boundary.
        if (next < rows_ && start == kNoRun) start = next;
        if (start != kNoRun) emit(rows_);
    }
    return out;
}

// The counterpart of build_table_border_nodes: the same edges and positions, but runs are made of
// empty slots, so borders and guides never cover the same stretch of an edge.
std::vector<RenderNode> build_transparent_border_nodes(RenderTree& tree, const EdgeGrid& row_edges,
                                                       const EdgeGrid& column_edges,
                                                       const std::vector<std::vector<double>>& rcp,
                                                       const std::vector<double>& rp, double x0, double y0) {
    std::vector<RenderNode> out;
    if (!grids_usable(row_edges, column_edges) || rcp.empty()) return out;

    for (size_t k = 0; k < row_edges.size(); ++k) {
        const EdgeSlots& slots = row_edges[k];
        row_guides(tree, slots, row_edge_xs(rcp, rp, k), value_or(rp, k, 0.0) + y0, x0, out);
    }

    for (size_t k = 0; k < column_edges.size(); ++k) {
        const EdgeSlots& slots = column_edges[k];
        size_t start = kNoRun;
        double x = 0.0;
        auto emit = [&](double y_end) {
            out.push_back(guide_node(tree, x, value_or(rp, start, 0.0) + y0, x, y_end, false));
            start = kNoRun;
        };
        for (size_t i = 0; i < slots.size(); ++i) {
            const double xi = column_edge_x(rcp, i, k) + x0;
            if (slots[i]) {
                if (start != kNoRun) emit(value_or(rp, i, value_or(rp, start, 0.0)) + y0);
                continue;
            }
            // All empty slots are alike, so only a shift in x can split a run of them.
            if (start != kNoRun && std::abs(xi - x) < 0.01) continue;
            if (start != kNoRun) emit(value_or(rp, i, value_or(rp, start, 0.0)) + y0);
            start = i;
            x = xi;
        }
        if (start != kNoRun) emit(value_or(rp, slots.size(), value_or(rp, start, 0.0)) + y0);
    }
    return out;
}

std::vector<RenderNode> build_cell_diagonal_nodes(RenderTree& tree, const text::ResolvedBorderFill& fill, double x,
                                                  double y, double w, double h) {
    const BoundingBox cell{x, y, w, h};
    std::vector<RenderNode> out;
    // Two independent three-bit fields choose the lines, and both may draw: an attr of 36 gives 1
    // in each, which makes a cross.
    const uint8_t slash = (fill.attr >> 2) & 7;
    const uint8_t back = (fill.attr >> 5) & 7;
    if ((slash == 0 && back == 0) || fill.diagonal.line_type == 0) return out;
    const double lw = border_width_px(fill.diagonal.width);
    const double left = cell.x, right = cell.x + cell.width, centre = cell.x + cell.width / 2;
    const double top = cell.y, bottom = cell.y + cell.height, middle = cell.y + cell.height / 2;
    auto add = [&](double x1, double y1, double x2, double y2) {
        // Diagonals are single solid strokes whatever the line type; the type only matters above,
        // where 0 suppresses them.
        out.push_back(line_node(tree, fill.diagonal.color, lw, 0, x1, y1, x2, y2, stroke_box(x1, y1, x2, y2, lw)));
    };
    // Value 3 fans out from the top-left corner to the middles of the far sides, 6 does so from
    // the bottom-left, and 7 adds the full diagonal to the lines of 6.
    switch (slash) {
        case 0: break;
        case 3:
            add(left, top, right, middle);
            add(left, top, centre, bottom);
            break;
        case 6:
            add(left, bottom, centre, top);
            add(left, bottom, right, middle);
            break;
        case 7:
            add(left, bottom, right, top);
            add(left, bottom, right, middle);
            add(left, bottom, centre, top);
            break;
        default: add(left, bottom, right, top); break;  // 1, 2, 4, 5
    }
    // Values 3 and 6 mirror those above from the right-hand corners, but 7 fans out from the
    // top-left corner, around the full diagonal that the default case draws alone.
    switch (back) {
        case 0: break;
        case 3:
            add(right, top, left, middle);
            add(right, top, centre, bottom);
            break;
        case 6:
            add(right, bottom, centre, top);
            add(right, bottom, left, middle);
            break;
        case 7:
            add(left, top, right, bottom);
            add(left, top, centre, bottom);
            add(left, top, right, middle);
            break;
        default: add(left, top, right, bottom); break;  // 1, 2, 4, 5
    }
    return out;
}

}  // namespace drel::shape

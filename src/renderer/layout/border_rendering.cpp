/*
 * Turns border descriptions into line nodes for single borders, whole tables and cell diagonals.
 * For a table, two edge grids are made first, then record_cell_borders folds each cell's four
 * sides into them, so neighbours that share an edge compete for one slot. Once the cells are
 * recorded, build_table_border_nodes draws runs of equal slots as single lines, and
 * build_transparent_border_nodes draws guides along the empty ones. Both read x positions per row,
 * in the form compute_row_column_positions returns, and y positions per row boundary.
 */
#include "renderer/layout/border_rendering.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "renderer/style_resolver.h"

namespace drel::shape {

using layout::BoundingBox;
using layout::LineNode;

namespace {

// Widths in pixels, indexed by a border's width value; border_width_px extends the range past the
// end.
constexpr std::array<double, 16> kBorderWidths{0.4, 0.5, 0.6, 0.75, 1.0, 1.1, 1.5, 1.9,
                                               2.3, 2.6, 3.8, 5.7, 7.6, 11.3, 15.1, 18.9};

// Decides whether neighbouring slots can be drawn as one line. Widths are compared as stored
// indices, not as pixels.
bool same_line(const model::BorderLine& a, const model::BorderLine& b) {
    return a.color == b.color && a.width == b.width && a.line_type == b.line_type;
}

// Types that share a code draw alike. Types 8 to 11 never get here from build_border_line_nodes,
// which splits them into parallel strokes first.
uint8_t dash_of(uint8_t type) {
    switch (type) {
        case 2:
        case 6: return 1;
        case 3:
        case 7: return 2;
        case 4: return 3;
        case 5: return 4;
        default: return 0;
    }
}

// Ranks types only to break a tie between lines of practically equal width; type 11 wins over all
// others.
int type_priority(uint8_t type) {
    if (type == 8 || type == 9 || type == 10) return 3;
    if (type == 11) return 4;
    if (type == 12 || type == 13) return 2;
    return 1;
}

// The wider line wins, then the higher type priority; on a full tie the line already there stays,
// so recording order matters only then. A line of type 0 is never stored, which leaves an
// untouched slot empty for the guides to find.
void merge_into(std::optional<model::BorderLine>& slot, const model::BorderLine& n) {
    if (n.line_type == 0) return;
    if (!slot || slot->line_type == 0) {
        slot = n;
        return;
    }
    const double p = border_width_px(slot->width), q = border_width_px(n.width);
    // Widths 0.5 and 0.6 differ by 0.1, so the wider wins whatever its type. At equal widths a
    // type 8 line replaces a type 1 line.
    if (std::abs(p - q) > 0.01) {
        if (q > p) slot = n;
        return;
    }
    if (type_priority(n.line_type) > type_priority(slot->line_type)) slot = n;
}

// The box is passed in because a level or upright line has no thickness of its own; callers widen
// it to the stroke width.
RenderNode line_node(RenderTree& tree, uint32_t color, double width, uint8_t dash, double x1, double y1, double x2,
                     double y2, const BoundingBox& box) {
    LineNode l;
    l.style.color = color;
    l.style.width = width;
    l.style.dash = dash;
    l.x1 = x1;
    l.y1 = y1;
    l.x2 = x2;
    l.y2 = y2;
    return tree.make_node(std::move(l), box);
}

void append(std::vector<RenderNode>& out, std::vector<RenderNode>&& more) {
    for (auto& n : more) out.push_back(std::move(n));
}

}  // namespace

// Indices past the table grow by 1.2 px each up to 20: index 16 gives 19.2, index 17 would give
// 20.4 and is cut to 20.
double border_width_px(uint32_t width_index) {
    if (width_index < kBorderWidths.size()) return kBorderWidths[width_index];
    return std::min(std::max(width_index * 1.2, 0.4), 20.0);
}

// Offsets run from the given line to the middle of each stroke. They shift down or up when the
// line is wider than tall, otherwise sideways, which includes a line of zero length.
std::vector<RenderNode> build_parallel_stroke_nodes(RenderTree& tree, uint32_t color, double x1, double y1, double x2,
                                                    double y2, const std::vector<StrokeSpec>& strokes) {
    std::vector<RenderNode> out;
    const bool wide = std::abs(x2 - x1) > std::abs(y2 - y1);
    for (const StrokeSpec& s : strokes) {
        double ax = x1, ay = y1, bx = x2, by = y2;
        if (wide) {
            ay += s.offset;
            by += s.offset;
        } else {
            ax += s.offset;
            bx += s.offset;
        }
        // A level line from (0, 10) to (100, 10) with width 1 gets a box 100 by 1 rather than one
        // of zero height.
        const BoundingBox box{std::min(ax, bx), std::min(ay, by), std::max(std::abs(bx - ax), s.width),
                              std::max(std::abs(by - ay), s.width)};
        out.push_back(line_node(tree, color, s.width, 0, ax, ay, bx, by, box));
    }
    return out;
}

// Type 0 yields no nodes, types 8 to 11 yield two or three parallel strokes, and the rest yield
// one stroke with a dash code.
std::vector<RenderNode> build_border_line_nodes(RenderTree& tree, const model::BorderLine& line, double x1, double y1,
                                                double x2, double y2) {
    std::vector<RenderNode> out;
    const uint8_t t = line.line_type;
    if (t == 0) return out;
    const double w = border_width_px(line.width);
    if (t >= 8 && t <= 11) {
        std::vector<StrokeSpec> strokes;
        if (t == 8) {
            // Thin borders are widened to 3 px so that both strokes and the gap stay visible. For
            // 3 px the strokes are 0.9 wide at offsets -1.05 and 1.05, which leaves a gap of 1.2
            // and fills 3 px in all.
            const double g = std::max(w, 3.0);
            const double s = std::max(0.3 * g, 0.4);
            const double d = (std::max(0.4 * g, 1.0) + s) * 0.5;
            strokes = {{-d, s}, {d, s}};
        } else if (t == 9 || t == 10) {
            // The gap, not the whole band, is centred on the edge. For 3 px the strokes are 0.6
            // and 1.2 with a gap of 1.2, so type 9 puts the thin one at -0.9 and the thick one at
            // 1.2; type 10 swaps the two sides.
            const double g = std::max(w, 3.0);
            const double thin = std::max(0.2 * g, 0.4);
            const double thick = std::max(0.4 * g, 0.6);
            const double gap = std::max(0.4 * g, 1.0);
            if (t == 9) strokes = {{-(gap + thin) * 0.5, thin}, {(gap + thick) * 0.5, thick}};
            else strokes = {{-(gap + thick) * 0.5, thick}, {(gap + thin) * 0.5, thin}};
        } else {
            // At the least width of 4 px the outer strokes are 0.6, the middle one 1.2 and each
            // gap 0.8, so the outer strokes sit 1.7 from the centre and the band is 4 px wide.
            const double r = std::max(w, 4.0);
            const double outer = std::max(0.15 * r, 0.4);
            const double middle = std::max(0.3 * r, 0.6);
            const double gap = std::max(0.15 * r, 0.8);
            const double o = outer * 0.5 + middle * 0.5 + gap;
            strokes = {{-o, outer}, {0.0, middle}, {o, outer}};
        }
        return build_parallel_stroke_nodes(tree, line.color, x1, y1, x2, y2, strokes);
    }
    const BoundingBox box{std::min(x1, x2), std::min(y1, y2), std::max(std::abs(x2 - x1), w),
                          std::max(std::abs(y2 - y1), w)};
    out.push_back(line_node(tree, line.color, w, dash_of(t), x1, y1, x2, y2, box));
    return out;
}

// Indexed by row boundary, then column. Two rows and three columns give 3 boundaries of 3 slots.
EdgeGrid make_row_edges(size_t rows, size_t cols) { return EdgeGrid(rows + 1, EdgeSlots(cols)); }
// Indexed by column boundary, then row, the other way round from the row edges. The same table
// gives 4 boundaries of 2 slots.
EdgeGrid make_column_edges(size_t rows, size_t cols) { return EdgeGrid(cols + 1, EdgeSlots(rows)); }

// Each row gets the same cols + 1 positions, from the left side of the first column to the right
// side of the last.
std::optional<std::vector<std::vector<double>>> compute_row_column_positions(const std::vector<double>& widths,
                                                                             size_t cols, size_t rows,
                                                                             double spacing) {
    // Dividing the limit avoids overflow in rows * cols, and the zero test must come first to keep
    // the division valid.
    if (rows != 0 && cols > kMaxTableGridSlots / rows) return std::nullopt;
    std::vector<double> positions(cols + 1, 0.0);
    for (size_t j = 0; j < cols; ++j) {
        const double w = j < widths.size() ? widths[j] : 0.0;
        // Spacing goes between columns but not after the last: widths 10 and 20 with spacing 2
        // give 0, 12, 32. A column without a width counts as 0.
        positions[j + 1] = positions[j] + w + (j + 1 < cols ? spacing : 0.0);
    }
    return std::vector<std::vector<double>>(rows, positions);
}

// Borders come in the order left, right, top, bottom. A cell at column 1, row 0, spanning two
// columns and one row, puts its top in row_edges[0][1..2], its bottom in row_edges[1][1..2], its
// left in column_edges[1][0] and its right in column_edges[3][0].
void record_cell_borders(EdgeGrid& row_edges, EdgeGrid& column_edges, size_t c, size_t r, size_t cs, size_t rs,
                         const std::array<model::BorderLine, 4>& borders) {
    if (row_edges.empty() || column_edges.empty()) return;
    const size_t H = row_edges.size(), V = column_edges.size();
    // The slot counts give the table's columns and rows, and spans reaching beyond them are
    // clipped to the table's far edge.
    const size_t C = row_edges[0].size(), R = column_edges[0].size();
    // Zero spans put both opposite sides on one edge (last == c, end == r).
    const size_t last = std::min(C, c + cs);
    const size_t end = std::min(R, r + rs);
    const auto& [left, right, top, bottom] = borders;
    if (r < H && c < last)
        for (size_t j = c; j < last; ++j) merge_into(row_edges[r][j], top);
    if (c < last && end < H)
        for (size_t j = c; j < last; ++j) merge_into(row_edges[end][j], bottom);
    if (c < V && r < end)
        for (size_t i = r; i < end; ++i) merge_into(column_edges[c][i], left);
    if (r < end && last < V)
        for (size_t i = r; i < end; ++i) merge_into(column_edges[last][i], right);
}

// Adjacent equal slots become one line, so slots A A B give A from boundary 0 to 2 and B from 2 to
// 3. Positions are relative to (x0, y0), and a missing one counts as 0.
std::vector<RenderNode> build_table_border_nodes(RenderTree& tree, const EdgeGrid& row_edges,
                                                 const EdgeGrid& column_edges,
                                                 const std::vector<std::vector<double>>& rcp,
                                                 const std::vector<double>& row_positions, double x0, double y0) {
    std::vector<RenderNode> out;
    const size_t L = row_positions.size(), N = rcp.size();
    // Row edges.
    for (size_t k = 0; k < row_edges.size(); ++k) {
        const double y = (k < L ? row_positions[k] : 0.0) + y0;
        if (N == 0) continue;
        // The bottom boundary has no row below it, so it borrows the x positions of the last row.
        // With two rows and three row positions, boundaries 0, 1, 2 use rows 0, 1, 1.
        const size_t q = std::min({k, L >= 2 ? L - 2 : size_t(0), N - 1});
        const auto& xs = rcp[q];
        auto xat = [&](size_t j) { return (j < xs.size() ? xs[j] : 0.0) + x0; };
        const auto& slots = row_edges[k];
        std::optional<size_t> s;
        model::BorderLine cur;
        for (size_t j = 0; j < slots.size(); ++j) {
            if (!slots[j]) {
                if (s) append(out, build_border_line_nodes(tree, cur, xat(*s), y, xat(j), y));
                s.reset();
            } else if (s && same_line(*slots[j], cur)) {
                continue;
            } else {
                // A different line ends the old run and starts the new one at the same boundary,
                // so the two meet without a gap.
                if (s) append(out, build_border_line_nodes(tree, cur, xat(*s), y, xat(j), y));
                s = j;
                cur = *slots[j];
            }
        }
        // A run that reaches the last slot has nothing after it to close it, so it is drawn here
        // up to the far boundary.
        if (s) {
            const size_t C = slots.size();
            const double xe = C < xs.size() ? xs[C] + x0 : xat(*s);
            append(out, build_border_line_nodes(tree, cur, xat(*s), y, xe, y));
        }
    }
    // Column edges.
    auto yat = [&](size_t i) { return (i < L ? row_positions[i] : 0.0) + y0; };
    for (size_t k = 0; k < column_edges.size(); ++k) {
        const auto& slots = column_edges[k];
        // The x of a column boundary is looked up per row, since rows may hold different
        // positions.
        auto x_of = [&](size_t i) { return (i < N && k < rcp[i].size() ? rcp[i][k] : 0.0) + x0; };
        std::optional<size_t> s;
        model::BorderLine cur;
        double cx = 0.0;
        for (size_t i = 0; i < slots.size(); ++i) {
            const double xi = x_of(i);
            if (!slots[i]) {
                if (s) append(out, build_border_line_nodes(tree, cur, cx, yat(*s), cx, yat(i)));
                s.reset();
            } else if (s && same_line(*slots[i], cur) && std::abs(xi - cx) < 0.01) {
                continue;
            } else {
                if (s) append(out, build_border_line_nodes(tree, cur, cx, yat(*s), cx, yat(i)));
                s = i;
                cur = *slots[i];
                // The run keeps the x of its first row. When a later row's x differs by 0.01 or
                // more, the run ends at that row's top and a new one starts at the new x.
                cx = xi;
            }
        }
        if (s) {
            const size_t R = slots.size();
            const double ye = R < L ? row_positions[R] + y0 : yat(*s);
            append(out, build_border_line_nodes(tree, cur, cx, yat(*s), cx, ye));
        }
    }
    return out;
}

// The counterpart of build_table_border_nodes: here an empty slot opens or extends a run and a
// filled one closes it. The grids must already hold the cells' borders, or guides would cover
// edges that get a real line.
std::vector<RenderNode> build_transparent_border_nodes(RenderTree& tree, const EdgeGrid& row_edges,
                                                       const EdgeGrid& column_edges,
                                                       const std::vector<std::vector<double>>& rcp,
                                                       const std::vector<double>& row_positions, double x0, double y0) {
    std::vector<RenderNode> out;
    constexpr double kGuide = 0.4;
    // The direction is passed in because a run of zero length does not show which side of the box
    // should be the thin one.
    auto guide = [&](double x1, double y1, double x2, double y2, bool along_row) {
        const BoundingBox box = along_row
                                    ? BoundingBox{std::min(x1, x2), y1, std::max(std::abs(x2 - x1), kGuide), kGuide}
                                    : BoundingBox{x1, std::min(y1, y2), kGuide, std::max(std::abs(y2 - y1), kGuide)};
        out.push_back(line_node(tree, 0x0000FF, kGuide, 2, x1, y1, x2, y2, box));
    };
    const size_t L = row_positions.size(), N = rcp.size();
    for (size_t k = 0; k < row_edges.size(); ++k) {
        const double y = (k < L ? row_positions[k] : 0.0) + y0;
        if (N == 0) continue;
        const size_t q = std::min({k, L >= 2 ? L - 2 : size_t(0), N - 1});
        const auto& xs = rcp[q];
        auto xat = [&](size_t j) { return (j < xs.size() ? xs[j] : 0.0) + x0; };
        const auto& slots = row_edges[k];
        std::optional<size_t> s;
        for (size_t j = 0; j < slots.size(); ++j) {
            if (!slots[j]) {
                if (!s) s = j;
            } else if (s) {
                guide(xat(*s), y, xat(j), y, true);
                s.reset();
            }
        }
        if (s) {
            const size_t C = slots.size();
            guide(xat(*s), y, C < xs.size() ? xs[C] + x0 : xat(*s), y, true);
        }
    }
    auto yat = [&](size_t i) { return (i < L ? row_positions[i] : 0.0) + y0; };
    for (size_t k = 0; k < column_edges.size(); ++k) {
        const auto& slots = column_edges[k];
        auto x_of = [&](size_t i) { return (i < N && k < rcp[i].size() ? rcp[i][k] : 0.0) + x0; };
        std::optional<size_t> s;
        double cx = 0.0;
        for (size_t i = 0; i < slots.size(); ++i) {
            const double xi = x_of(i);
            if (slots[i]) {
                if (s) guide(cx, yat(*s), cx, yat(i), false);
                s.reset();
            } else if (!s) {
                s = i;
                // As with real borders, a guide is split where the column boundary moves sideways
                // from one row to the next.
                cx = xi;
            } else if (std::abs(xi - cx) >= 0.01) {
                guide(cx, yat(*s), cx, yat(i), false);
                s = i;
                cx = xi;
            }
        }
        if (s) {
            const size_t R = slots.size();
            guide(cx, yat(*s), cx, R < L ? row_positions[R] + y0 : yat(*s), false);
        }
    }
    return out;
}

// Draws the two diagonal directions independently, so a cell can get both and have them cross. The
// line type only switches the diagonals on; each is one stroke with dash code 0.
std::vector<RenderNode> build_cell_diagonal_nodes(RenderTree& tree, const text::ResolvedBorderFill& fill, double x,
                                                  double y, double w, double h) {
    std::vector<RenderNode> out;
    // Each direction is a 3-bit field: attr 0x0C gives slash 3 and back 0, attr 0x20 gives slash 0
    // and back 1.
    const uint32_t slash = (fill.attr >> 2) & 7u, back = (fill.attr >> 5) & 7u;
    if ((slash == 0 && back == 0) || fill.diagonal.line_type == 0) return out;
    const double lw = border_width_px(fill.diagonal.width);
    const double l = x, r = x + w, c = x + w / 2, t = y, b = y + h, m = y + h / 2;
    auto add = [&](double x1, double y1, double x2, double y2) {
        const BoundingBox box{std::min(x1, x2), std::min(y1, y2), std::max(std::abs(x2 - x1), lw),
                              std::max(std::abs(y2 - y1), lw)};
        out.push_back(line_node(tree, fill.diagonal.color, lw, 0, x1, y1, x2, y2, box));
    };
    // Values 3 and 6 draw two lines from one left corner to the middles of the opposite sides,
    // without the full diagonal. Value 7 draws the full diagonal and both of those from the bottom
    // left, and other nonzero values draw the full diagonal alone.
    switch (slash) {
        case 0: break;
        case 3:
            add(l, t, r, m);
            add(l, t, c, b);
            break;
        case 6:
            add(l, b, c, t);
            add(l, b, r, m);
            break;
        case 7:
            add(l, b, r, t);
            add(l, b, r, m);
            add(l, b, c, t);
            break;
        default: add(l, b, r, t); break;
    }
    // Values 3 and 6 mirror the slash shapes left to right, but 7 mirrors its fan top to bottom,
    // so it starts at the top left.
    switch (back) {
        case 0: break;
        case 3:
            add(r, t, l, m);
            add(r, t, c, b);
            break;
        case 6:
            add(r, b, c, t);
            add(r, b, l, m);
            break;
        case 7:
            add(l, t, r, b);
            add(l, t, c, b);
            add(l, t, r, m);
            break;
        default: add(l, t, r, b); break;
    }
    return out;
}

}  // namespace drel::shape

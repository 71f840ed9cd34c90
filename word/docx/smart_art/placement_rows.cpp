// Grids, lists and processes.
#include <algorithm>
#include <cmath>

#include "docx/smart_art/placement.h"

namespace tressel::docx::placement {

namespace {

using L = doc::SmartArtLayout;

// The shape shows root `root` with its descendants as child lines.
void show_root(SmartArtShape& s, const doc::SmartArtSpec& spec, size_t root) {
    // `root` is an index into spec.items, not a position among the roots, so callers pass roots[j]
    // rather than j.
    s.item = root;
    s.lines = smartart_node_lines(spec.items, root, true);
}

// Division rounded up: 7 items in 3 columns give (7 + 2) / 3 = 3 rows. `cols` must not be zero.
size_t rows_for(size_t n, size_t cols) { return (n + cols - 1) / cols; }

}  // namespace

// Tries each column count from 1 to N and keeps the one that gives the widest cell, then centres
// the block vertically and each row horizontally. Cells keep a width to height ratio of 1.5. No
// roots gives an empty result, which also keeps the divisions below away from zero.
Shapes layout_smartart_grid(const doc::SmartArtSpec& spec, float W, float H) {
    const std::vector<size_t> roots = smartart_roots(spec.items);
    const size_t N = roots.size();
    if (N == 0) return {};
    // Cell width for `c` columns: 90% of a column, or 1.5 times 90% of a row height if that is
    // smaller. With W = 600, H = 400 and four roots, the scores for 1 to 4 columns are 135, 270,
    // 180 and 135, so two columns win.
    const auto score = [&](size_t c) {
        return std::min(W / static_cast<float>(c) * 0.9f, H / static_cast<float>(rows_for(N, c)) * 0.9f * 1.5f);
    };
    size_t c = 1;
    // The negated comparison lets a later count win a tie, so equal scores end with the larger
    // number of columns.
    for (size_t k = 2; k <= N; ++k)
        if (!(score(c) > score(k))) c = k;
    const size_t r = rows_for(N, c);
    const float cw = score(c);
    const float ch = cw / 1.5f;
    const float fr = static_cast<float>(r);
    // Gaps are a tenth of a cell, with one fewer gap than rows. A cell takes at most 0.9 of its
    // share and the step is 1.1 cells, so the block stays within 0.99 of the area.
    const float y0 = (H - (fr * ch + (fr - 1) * 0.1f * ch)) * 0.5f;
    Shapes out;
    out.reserve(N);
    for (size_t j = 0; j < N; ++j) {
        const size_t row = j / c, column = j % c;
        // Cells in this row. The last row holds what is left over: five roots in three columns
        // make two rows, the second with 5 - 3 = 2 cells, and x0 then centres those two instead of
        // aligning them with the row above.
        const float m = static_cast<float>(row + 1 < r ? c : N - (r - 1) * c);
        const float x0 = (W - (m * cw + (m - 1) * 0.1f * cw)) * 0.5f;
        SmartArtShape s = node_shape("rect", x0 + static_cast<float>(column) * 1.1f * cw,
                                     y0 + static_cast<float>(row) * 1.1f * ch, cw, ch, smartart_accent(spec.colors, j));
        show_root(s, spec, roots[j]);
        out.push_back(std::move(s));
    }
    return out;
}

namespace {

// Places the roots in square cells, using the smallest column count whose square reaches N: five
// roots give three columns and two rows. A short last row stays aligned to the left, unlike in
// layout_smartart_grid. Shape j belongs to root j, and layout_smartart_square_grid relies on that
// order when it recolours the cells.
Shapes square_grid(const doc::SmartArtSpec& spec, float W, float H) {
    const std::vector<size_t> roots = smartart_roots(spec.items);
    const size_t N = roots.size();
    if (N == 0) return {};
    size_t cols = 1;
    while (cols * cols < N) ++cols;
    const size_t rows = rows_for(N, cols);
    const float fc = static_cast<float>(cols), fr = static_cast<float>(rows);
    const float s = std::min(W / fc, H / fr);
    // The drawn square loses 4% of the cell side. Its position adds 2%, so the margin is equal on
    // both sides.
    const float d = s - 0.04f * s;
    const float tx = (W - fc * s) * 0.5f, ty = (H - fr * s) * 0.5f;
    Shapes out;
    out.reserve(N);
    for (size_t j = 0; j < N; ++j) {
        const float column = static_cast<float>(j % cols), row = static_cast<float>(j / cols);
        SmartArtShape n = node_shape("roundRect", column * s + tx + 0.02f * s, row * s + ty + 0.02f * s, d, d,
                                     smartart_accent(spec.colors, j));
        inset_text_rect(n, 0.1f, 0.1f, 0.8f, 0.8f);
        show_root(n, spec, roots[j]);
        out.push_back(std::move(n));
    }
    return out;
}

}  // namespace

Shapes layout_smartart_square_grid(const doc::SmartArtSpec& spec, float W, float H) {
    switch (spec.layout) {
        case L::TitledMatrix: {
            // The cells are laid out in 83% of the height and then moved down by the other 17%.
            // The title takes the top 12%, which leaves at least 5% between them.
            Shapes grid = square_grid(spec, W, 0.83f * H);
            for (SmartArtShape& s : grid) {
                // The text rectangle has its own absolute coordinates, so it must move together
                // with the shape.
                s.y += 0.17f * H;
                s.text_y += 0.17f * H;
            }
            SmartArtShape title = node_shape("roundRect", 0.08f * W, 0, 0.84f * W, 0.12f * H,
                                             smartart_accent(spec.colors, 0));
            title.text_x = 0.08f * W + 0.06f * (0.84f * W);
            title.text_y = 0.06f * (0.12f * H);
            title.text_width = 0.88f * (0.84f * W);
            title.text_height = 0.88f * (0.12f * H);
            // The title goes before the cells and is returned even when there are no roots. It
            // gets no item and no lines here, so indexes into `grid` no longer match root
            // positions after this insert.
            grid.insert(grid.begin(), std::move(title));
            return grid;
        }
        case L::GridMatrix: {
            Shapes grid = square_grid(spec, W, H);
            // k is the root position as well as the shape index, so the tint and the outline use
            // the same accent that square_grid chose for the cell.
            for (size_t k = 0; k < grid.size(); ++k) {
                const uint32_t a = smartart_accent(spec.colors, k);
                grid[k].preset = "rect";
                grid[k].fill = tinted(25000, a);
                grid[k].line = accent_color(a);
                grid[k].dark_text = true;
            }
            return grid;
        }
        case L::CycleMatrix: {
            Shapes grid = square_grid(spec, W, H);
            for (SmartArtShape& s : grid) {
                s.preset = "chevron";
                inset_text_rect(s, 0.52f, 0.36f, 0.32f, 0.28f);
            }
            return grid;
        }
        default:
            return square_grid(spec, W, H);
    }
}

// Lays the roots out in one row that fills W exactly, with gaps of 0.45 node widths. For W = 390
// and three roots, w = 100, g = 45 and the step p = 145, so the last node ends at 2 * 145 + 100 =
// 390.
Shapes process_row(const doc::SmartArtSpec& spec, float W, float H) {
    const std::vector<size_t> roots = smartart_roots(spec.items);
    const size_t n = roots.size();
    // At least 1, so that an empty list does not divide by zero below. Both loops then run zero
    // times and the result is empty.
    const float N = static_cast<float>(std::max<size_t>(n, 1));
    const float w = W / (N + (N - 1) * 0.45f);
    const float h = std::min(0.9f * H, 0.6f * w);
    const float g = 0.45f * w;
    const float p = w + g;
    Shapes out;
    if (n >= 2) {
        const float aL = 0.62f * g;
        const float aT = std::min(0.7f * g, 0.35f * h);
        // Arrow `a` is centred in the gap after node `a`, which starts at (a + 1) * p - g, and
        // takes the accent of that node. All arrows come before the nodes in the result.
        for (size_t a = 0; a + 1 < n; ++a)
            out.push_back(tinted_arrow(static_cast<float>(a + 1) * p - g + (g - aL) * 0.5f, H * 0.5f - aT * 0.5f, aL,
                                       aT, smartart_accent(spec.colors, a)));
    }
    for (size_t j = 0; j < n; ++j) {
        SmartArtShape s =
            node_shape("roundRect", static_cast<float>(j) * p, (H - h) * 0.5f, w, h, smartart_accent(spec.colors, j));
        show_root(s, spec, roots[j]);
        out.push_back(std::move(s));
    }
    return out;
}

// Gives each root one text box, side by side for HorizontalList and stacked for the other layouts.
// Bullets, numbers and accent bars are extra shapes pushed just before the box they belong to, so
// the result can hold more shapes than roots.
Shapes list_rows(const doc::SmartArtSpec& spec, float W, float H) {
    const std::vector<size_t> roots = smartart_roots(spec.items);
    const float N = static_cast<float>(std::max<size_t>(roots.size(), 1));
    const float cW = W / N, rH = H / N;
    // The dot starts at 0.03 W and is at most 0.13 W wide, so it ends by 0.16 W, clear of the text
    // box that starts at 0.2 W. The second limit keeps it inside a row when there are many.
    const float dot = std::min(0.13f * W, 0.68f * rH);
    Shapes out;
    for (size_t j = 0; j < roots.size(); ++j) {
        const uint32_t A = smartart_accent(spec.colors, j);
        const float fj = static_cast<float>(j);
        float x, y, w, h;
        if (spec.layout == L::HorizontalList) {
            x = fj * cW + 0.04f * cW, y = 0.2f * H, w = 0.92f * cW, h = 0.6f * H;
        } else {
            // The 5% of a row left above and below each box makes the spacing between neighbours
            // 10% of a row.
            x = 0.04f * W, y = fj * rH + 0.05f * rH, w = 0.92f * W, h = 0.9f * rH;
        }
        SmartArtShape s;
        switch (spec.layout) {
            case L::BulletList:
            case L::NumberedList: {
                SmartArtShape d = node_shape("ellipse", 0.03f * W, y + (h - dot) * 0.5f, dot, dot, A);
                if (spec.layout == L::NumberedList) {
                    // Only the numbered dot is tied to an item and given a line of text. Numbers
                    // count root positions from 1, so child items do not use up a number.
                    d.item = roots[j];
                    d.lines.push_back({std::to_string(j + 1), false});
                    d.transition = true;
                }
                out.push_back(std::move(d));
                s = node_shape("rect", 0.2f * W, y, 0.76f * W, h, A);
                s.fill = tinted(18000, A);
                s.line = no_color();
                s.dark_text = true;
                break;
            }
            case L::GroupedList:
                s = node_shape("round2SameRect", x, y, w, h, A);
                break;
            case L::AlternatingList:
                // Every second box moves right by 0.2 W. Its width is 0.92 * 0.78 = 0.7176 W, so a
                // shifted box ends at 0.9576 W and still fits.
                s = node_shape("roundRect", j % 2 == 1 ? x + 0.2f * W : x, y, w * 0.78f, h, A);
                break;
            case L::AccentList: {
                SmartArtShape bar = node_shape("rect", x, y, 0.025f * W, h, A);
                bar.text_x = x + 0.06f * (0.025f * W);
                bar.text_y = y + 0.06f * h;
                bar.text_width = 0.88f * (0.025f * W);
                bar.text_height = 0.88f * h;
                out.push_back(std::move(bar));
                s = node_shape("roundRect", x, y, w, h, A);
                s.fill = tinted(18000, A);
                s.line = no_color();
                s.dark_text = true;
                break;
            }
            case L::HexagonList:
                s = node_shape("hexagon", x + 0.1f * W, y, w - 0.2f * W, h, A);
                inset_text_rect(s, 0.18f, 0.18f, 0.64f, 0.64f);
                break;
            default:
                s = node_shape("roundRect", x, y, w, h, A);
                break;
        }
        show_root(s, spec, roots[j]);
        // This has to follow show_root, which replaces the lines. It marks the line of the root
        // too, not just those of its descendants.
        if (spec.layout == L::GroupedList)
            for (SmartArtTextLine& line : s.lines) line.child = true;
        out.push_back(std::move(s));
    }
    return out;
}

// Shared placement for the processes that run down, wind through rows or run across. Each pass
// works out the top left corner (s, r) of a node, joins its centre M to the previous one, and then
// styles and adds the node. Timeline replaces those joins with an axis, stems and dots.
Shapes process_family(const doc::SmartArtSpec& spec, float W, float H) {
    const L layout = spec.layout;
    const std::vector<size_t> roots = smartart_roots(spec.items);
    const size_t count = std::max<size_t>(roots.size(), 1);
    const float N = static_cast<float>(count);
    // BendingProcess uses a near-square grid: seven roots give ceil(2.65) = 3 columns and 3 rows.
    // The other layouts count one column for each root.
    const float fcols = layout == L::BendingProcess ? std::ceil(std::sqrt(N)) : N;
    const size_t cols = static_cast<size_t>(fcols);
    const size_t rows = rows_for(count, std::max<size_t>(cols, 1));
    const float frows = static_cast<float>(rows);
    float nw, nh;
    if (layout == L::VerticalProcess) {
        nw = 0.6f * W, nh = 0.74f * H / N;
    } else if (layout == L::BendingProcess) {
        nw = 0.72f * W / fcols, nh = 0.62f * H / frows;
    } else {
        nw = 0.84f * W / N, nh = 0.28f * H;
    }
    Shapes out;
    // Centre of the node before the current one. It is read only from the second pass on, after
    // the end of the first has set it.
    Point previous;
    for (size_t i = 0; i < roots.size(); ++i) {
        const float fi = static_cast<float>(i);
        const uint32_t A = smartart_accent(spec.colors, i);
        float s, r;
        if (layout == L::VerticalProcess) {
            s = (W - nw) * 0.5f;
            r = 0.13f * (H / N) + H * fi / N;
        } else if (layout == L::BendingProcess) {
            const size_t row = i / cols;
            size_t column = i % cols;
            // Odd rows run from right to left, so the path turns at the edge instead of jumping
            // back. With three columns, node 3 goes to column 2, straight below node 2.
            if (row % 2 == 1) column = cols - 1 - column;
            s = W * static_cast<float>(column) / fcols + (W / fcols - nw) * 0.5f;
            r = (H / frows - nh) * 0.5f + H * static_cast<float>(row) / frows;
        } else {
            s = W * fi / N + (W / N - nw) * 0.5f;
            // Runs from 0 at the first node to 1 at the last, and the max avoids 0 / 0 for a
            // single node. StepUpProcess moves the top from 0.66 H to 0.06 H and StepDownProcess
            // the other way. With a node height of 0.28 H, the lowest node ends at 0.94 H.
            const float a = fi / std::max(N - 1, 1.0f);
            if (layout == L::AlternatingProcess || layout == L::Timeline)
                r = i % 2 == 0 ? H * 0.08f : H * 0.64f;
            else if (layout == L::StepUpProcess)
                r = H * a * (-0.6f) + 0.66f * H;
            else if (layout == L::StepDownProcess)
                r = H * a * 0.6f + 0.06f * H;
            else
                r = (H - nh) * 0.5f;
        }
        const Point M{s + nw * 0.5f, r + nh * 0.5f};
        // Inserting at the front keeps the connectors ahead of the nodes in the list, the newest
        // first. The accent is that of the node the connector leaves.
        if (i >= 1 && layout != L::Timeline)
            out.insert(out.begin(), connector(previous, M, smartart_accent(spec.colors, i - 1)));
        if (layout == L::Timeline) {
            // The stem runs from the node centre to the axis at half height. Stem, dot and node
            // are added in that order, so the node follows its own stem.
            out.push_back(connector(M, {M.x, H * 0.5f}, A));
            const float t = std::min(0.04f * H, 0.13f * nw);
            const float t2 = 2 * t;
            SmartArtShape dot = node_shape("ellipse", M.x - t, H * 0.5f - t, t2, t2, A);
            dot.text_x = dot.x + 0.06f * t2;
            dot.text_y = dot.y + 0.06f * t2;
            dot.text_width = 0.88f * t2;
            dot.text_height = 0.88f * t2;
            out.push_back(std::move(dot));
        }
        const char* preset = layout == L::ChevronProcess   ? "chevron"
                             : layout == L::ArrowProcess    ? "rightArrow"
                             : layout == L::DetailedProcess ? "round2SameRect"
                                                            : "roundRect";
        SmartArtShape node = node_shape(preset, s, r, nw, nh, A);
        if (layout == L::ChevronProcess) {
            node.text_x = s + 0.18f * nw;
            node.text_y = r + 0.18f * nh;
            node.text_width = 0.64f * nw;
            node.text_height = 0.64f * nh;
        } else if (layout == L::ArrowProcess) {
            // The text keeps to the middle half of the height, which is the shaft of a rightArrow
            // with default adjustments, and stops short of the tip on the right.
            node.text_x = s;
            node.text_y = r + 0.25f * nh;
            node.text_width = nw - 0.25f * std::min(nw, nh);
            node.text_height = 0.5f * nh;
        } else if (layout == L::DetailedProcess) {
            node.fill = tinted(20000, A);
            node.line = accent_color(A);
            node.dark_text = true;
        }
        show_root(node, spec, roots[i]);
        out.push_back(std::move(node));
        previous = M;
    }
    // The axis is inserted last so that it becomes the first shape. With no roots it is the only
    // one.
    if (layout == L::Timeline)
        out.insert(out.begin(), connector({0, H * 0.5f}, {W, H * 0.5f}, smartart_accent(spec.colors, 0)));
    return out;
}

}  // namespace tressel::docx::placement

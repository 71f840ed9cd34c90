#include "renderer/layout/table_partial.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "base/utf.h"
#include "renderer/height_measurer.h"
#include "renderer/layout/border_rendering/border_rendering.h"
#include "renderer/layout/layout_context.h"
#include "renderer/layout/picture_footnote.h"
#include "renderer/layout/table_cell_content.h"
#include "renderer/layout/table_layout_internal.h"
#include "renderer/layout/text_measurement.h"

namespace drel::shape {

using model::TextWrap;

namespace {

bool holds_table(const model::HwpParagraph& p) {
    for (const auto& c : p.controls)
        if (c.table()) return true;
    return false;
}

bool holds_block_table(const model::HwpParagraph& p) {
    for (const auto& c : p.controls)
        if (const auto* t = c.table(); t && !t->common.treat_as_char && !over_text(*t)) return true;
    return false;
}

// Whether a paragraph of the list holds a table taking room in the cell.
bool any_flow_table(std::span<const model::HwpParagraph> paragraphs) {
    for (const auto& p : paragraphs)
        if (holds_flow_table(p)) return true;
    return false;
}

// Height of the visible lines of a cut cell's paragraphs: spacing before a
// paragraph shown from its start (not the first shown), the lines, spacing
// after a paragraph shown to its end (not the cell's last).
double window_content_height(const LayoutEngine& engine, std::span<const model::HwpParagraph> paragraphs,
                             std::span<const text::ComposedParagraph> composed,
                             const std::vector<std::pair<uint64_t, uint64_t>>& ranges,
                             const text::ResolvedStyleSet& styles, bool spacing_before_needs_earlier) {
    const size_t n = std::min({paragraphs.size(), composed.size(), ranges.size()});
    double sum = 0.0;
    bool seen = false;
    for (size_t i = 0; i < n; ++i) {
        const auto [start, end] = ranges[i];
        if (start >= end) continue;
        const text::ResolvedParaStyle* s = para_style(styles, paragraphs[i].para_shape_id);
        const auto& lines = composed[i].lines;
        const bool first_shown = !seen;
        seen = true;
        if (s && start == 0 && (!spacing_before_needs_earlier || !first_shown)) sum += s->spacing_before;
        for (uint64_t k = start; k < end && k < lines.size(); ++k) {
            const CellLineRoom room = cell_line_room(engine, styles, s, paragraphs[i], composed[i], k, i + 1 < n);
            sum += room.height;
            if (!(i + 1 == paragraphs.size() && k + 1 == lines.size())) sum += room.spacing;
        }
        if (s && end == lines.size() && i + 1 < paragraphs.size()) sum += s->spacing_after;
    }
    return sum;
}

// Content of a cell still to show after `offset` px were shown on earlier pieces.
double remaining_cell_content(LayoutEngine& engine, const model::HwpCell& cell, double offset,
                              const text::ResolvedStyleSet& styles) {
    if (!any_flow_table(cell.paragraphs)) {
        const auto& composed = kept_cell_composition(engine, cell.paragraphs, styles, false);
        const auto& sums = kept_cell_line_sums(engine, cell.paragraphs, styles, false);
        const auto ranges = cell_line_ranges(engine, cell.paragraphs, composed, offset, 0.0, styles, 0, &sums);
        return window_content_height(engine, cell.paragraphs, composed, ranges, styles, true);
    }
    double sum = 0.0;
    for (const auto& p : cell.paragraphs)
        for (const auto& c : p.controls) {
            const auto* t = c.table();
            if (!t || over_text(*t)) continue;
            const auto& measured = measured_rows(engine, *t, t->rows, styles, 1);
            const auto& rows = measured.heights;
            const double s = engine.px(t->cell_spacing);
            double full = measured.sum;
            if (!rows.empty()) full += double(rows.size() - 1) * s;
            const double margins = engine.px(t->outer_margin[2]) + engine.px(t->outer_margin[3]);
            full += margins;
            // A row the offset falls inside was cut: only what lies below
            // the offset is left of it.
            const SplitRowRange r = visible_row_range(measured, offset, full - offset);
            const double shown = r.start_row < measured.tops.size() ? std::max(offset - measured.tops[r.start_row], 0.0) : 0.0;
            sum += margins + std::max(r.height_limit - shown, 0.0);
        }
    bool after_table = false, all_from_now = false;
    for (const auto& p : cell.paragraphs) {
        if (holds_flow_table(p)) {
            after_table = true;
            continue;
        }
        if (!after_table || p.line_segs.empty()) continue;
        const int32_t v = p.line_segs.front().vertical_pos;
        if (all_from_now || v == 0 || engine.px(v) >= offset) {
            // The cell's last line ends the content without its spacing.
            const bool last_paragraph = &p == &cell.paragraphs.back();
            for (const auto& s : p.line_segs)
                sum += engine.px(double(s.line_height) +
                                 (last_paragraph && &s == &p.line_segs.back() ? 0 : s.line_spacing));
            if (v == 0) all_from_now = true;
        }
    }
    return sum;
}

// Where a cut cell holding tables goes on after `offset` px of its content
// were shown: a line of those tables the cut went through moves on whole, as
// pagination counted it.
const text::MeasuredCell* measured_cell(const text::MeasuredTable* measured, const model::HwpCell& cell) {
    const text::MeasuredCell* found = nullptr;
    if (measured)
        text::for_each_cell_of_row(*measured, cell.row, [&](const text::MeasuredCell& mc) {
            if (mc.row == cell.row && mc.col == cell.col) found = &mc;
            return found != nullptr;
        });
    return found;
}

double resumed_offset(const text::MeasuredTable* measured, const model::HwpCell& cell, double offset) {
    if (!(offset > 0.0)) return offset;
    const text::MeasuredCell* mc = measured_cell(measured, cell);
    return !mc || mc->nested_cuts.empty() ? offset : text::resume_nested_offset(*mc, offset);
}

}  // namespace

double layout_partial_table(LayoutEngine& engine, RenderTree& tree, RenderNode& parent,
                            std::span<const model::HwpParagraph> paragraphs, const text::ResolvedStyleSet& styles,
                            std::span<const model::BinDataContent> bin_data, const PartialTableArgs& a) {
    if (a.para_index >= paragraphs.size()) return a.y;
    const auto& host = paragraphs[a.para_index];
    if (a.control_index >= host.controls.size()) return a.y;
    const model::HwpTable* tp = host.controls[a.control_index].table();
    if (!tp || tp->cells.empty()) return a.y;
    const model::HwpTable& table = *tp;
    const auto& cm = table.common;
    const uint64_t R = table.rows, C = table.cols;

    double y = a.y;
    // A negative offset would lift the first piece above the flow (a whole
    // table is raised back to it as well).
    if (!a.is_continuation && !cm.treat_as_char && cm.text_wrap == TextWrap::TopAndBottom &&
        cm.vert_rel_to == model::VertRelTo::Para && cm.vertical_offset > 0)
        y += engine.px(cm.vertical_offset);
    // A paragraph-anchored table keeps its outer margins, as the whole table
    // does: documents put every piece one top margin below where it starts
    // (the first below its paragraph's top and offset, a continued one below
    // the column top) and the paragraph after the last piece one bottom
    // margin below it. Pagination cut the first piece to the room left below
    // that margin.
    const bool own_margins = !cm.treat_as_char && cm.text_wrap == TextWrap::TopAndBottom &&
                             cm.vert_rel_to == model::VertRelTo::Para && cm.vert_align == model::VertAlign::Top;
    const bool last_piece_of_table = a.end_row >= R && a.split_end_content_limit <= 0;
    const double margin_below = own_margins && last_piece_of_table ? engine.px(table.outer_margin[3]) : 0.0;
    if (own_margins) y += engine.px(std::max<int16_t>(table.outer_margin[2], 0));
    // A table set in its line like a character stands inside its room there:
    // its first piece one top margin below the line's top, every piece one
    // left margin in.
    const InLineTableRoom room = cm.treat_as_char ? in_line_table_room(engine, table) : InLineTableRoom{};
    if (!a.is_continuation && a.start_row == 0 && a.split_start_content_offset <= 0) y += room.top;
    if (R != 0 && C > kMaxTableGridSlots / R) return y;

    const double o = a.split_start_content_offset, limit = a.split_end_content_limit;
    // A document core keeps the table's column widths and its cells by row
    // for all the pieces: a piece goes over the cells of its rows.
    const LayoutEngine::TableCells* kept_cells = engine.owner_drops_kept ? &kept_table_cells(engine, table, C) : nullptr;
    const std::vector<double> widths =
        kept_cells ? kept_cells->column_widths : compute_table_column_widths(engine, table, C);
    // The indices of the cells whose first row is in [from, to), in their
    // order in the table (every cell without the kept order).
    auto cells_starting_in = [&](uint64_t from, uint64_t to) {
        std::vector<uint32_t> out;
        if (!kept_cells) {
            for (uint32_t ci = 0; ci < table.cells.size(); ++ci)
                if (table.cells[ci].row >= from && table.cells[ci].row < to) out.push_back(ci);
            return out;
        }
        const auto& order = kept_cells->by_row;
        auto row_of = [&](uint32_t ci) -> uint64_t { return table.cells[ci].row; };
        auto first = std::partition_point(order.begin(), order.end(), [&](uint32_t ci) { return row_of(ci) < from; });
        auto last = std::partition_point(first, order.end(), [&](uint32_t ci) { return row_of(ci) < to; });
        out.assign(first, last);
        return out;
    };
    // The rows' heights as measured, read in place (a long table cut over
    // many pages is not copied on each), the cut first and last rows
    // recomputed below.
    const std::vector<double>& base_heights =
        a.measured ? a.measured->row_heights : measured_rows(engine, table, R, styles, 0).heights;
    std::optional<std::pair<uint64_t, double>> first_cut, last_cut;
    // A row that ends a cell merged down from earlier pieces stands taller
    // where pagination found the rest of that cell needs it.
    std::vector<std::pair<uint64_t, double>> grows;  // row, px
    for (const text::MergedCellResume& m : a.merged)
        if (m.grow > 0.0 && m.row_span > 1) grows.emplace_back(uint64_t(m.row + m.row_span - 1), m.grow);
    auto grown = [&](uint64_t r) {
        double g = 0.0;
        for (const auto& [row, px] : grows)
            if (row == r) g += px;
        return g;
    };
    auto heights = [&](uint64_t r) {
        if (last_cut && last_cut->first == r) return last_cut->second;
        if (first_cut && first_cut->first == r) return first_cut->second + grown(r);
        return (r < base_heights.size() ? base_heights[r] : engine.px(400)) + grown(r);
    };
    const double s = engine.px(table.cell_spacing);

    // The padding of the cut first row's own cells, which the piece before
    // drew below what it showed of them.
    double pads = 0.0;
    if (o > 0 && a.start_row < R) {
        double best = 0.0, declared = 0.0;
        for (const uint32_t ci : cells_starting_in(a.start_row, a.start_row + 1)) {
            const model::HwpCell& cell = table.cells[ci];
            if (cell.row != a.start_row || cell.row_span != 1) continue;
            const double rest = remaining_cell_content(engine, cell, resumed_offset(a.measured, cell, o), styles);
            const CellPadding pad = cell_padding(engine, cell, table, rest);
            best = std::max(best, pad.top + rest + pad.bottom);
            pads = std::max(pads, pad.top + pad.bottom);
            declared = std::max(declared, engine.px(int32_t(cell.height)));
        }
        // Never shorter than what pagination counted for the rest of the
        // row: the lines of a cell holding a table would stand below it.
        if (a.measured && a.start_row < a.measured->row_heights.size())
            best = std::max(best, text::remaining_row_content_height(*a.measured, a.start_row, o, a.merged).first + pads);
        // What is left of the height the row's cells declare goes on with it:
        // the piece before showed `o` of the content and the padding.
        best = std::max(best, declared - o - pads);
        if (best > 0) first_cut = std::pair<uint64_t, double>{a.start_row, best};
    }
    if (limit > 0) {
        const uint64_t r = a.end_row == 0 ? 0 : a.end_row - 1;
        if (r < R) {
            double best = 0.0;
            for (const uint32_t ci : cells_starting_in(r, r + 1)) {
                const model::HwpCell& cell = table.cells[ci];
                if (cell.row != r || cell.row_span != 1) continue;
                const CellPadding pad = cell_padding(engine, cell, table, limit);
                best = std::max(best, pad.top + limit + pad.bottom);
            }
            if (best > 0) last_cut = std::pair<uint64_t, double>{r, best};
        }
    }

    // Every row has the same column boundaries.
    const std::vector<double> P = column_boundaries(widths, C, s);
    double W = 0.0;
    for (uint64_t j = 0; j < C; ++j) W += widths[j] + (j + 1 < C ? s : 0.0);
    if (R > 0) W = std::max(W, P.back());

    double x;
    if (cm.treat_as_char) {
        x = a.column_x + a.para_left + room.left;
    } else {
        double rx = a.column_x, rw = a.column_width;
        if (cm.horz_rel_to == model::HorzRelTo::Para) {
            rx = a.column_x + a.para_left;
            rw = a.column_width - a.para_left;
        } else if (cm.horz_rel_to == model::HorzRelTo::Paper) {
            rx = 0.0;
            rw = engine.current_page_width > 0 ? engine.current_page_width : std::max(a.column_width, W) + 2 * a.column_x;
        }
        x = table_x_in_reference(engine, table, rx, rw, W);
    }

    // Drawn rows and their tops.
    const uint64_t body_end = std::min(a.end_row, R);
    bool header_row0 = false;
    const std::vector<uint32_t> first_row_cells = cells_starting_in(0, 1);
    for (const uint32_t ci : first_row_cells)
        if (table.cells[ci].row == 0 && table.cells[ci].is_header) header_row0 = true;
    const bool repeat_header =
        a.is_continuation && a.start_row > 0 && table.repeat_header && header_row0 && !a.header_left_out;
    std::vector<uint64_t> drawn;
    if (repeat_header) drawn.push_back(0);
    for (uint64_t r = a.start_row; r < body_end; ++r) drawn.push_back(r);
    std::vector<double> tops(drawn.size() + 1, 0.0);
    {
        double sum = 0.0;
        for (size_t k = 0; k < drawn.size(); ++k) {
            tops[k] = sum;
            sum += heights(drawn[k]) + (k + 1 < drawn.size() ? s : 0.0);
        }
        tops[drawn.size()] = sum;
    }
    const double H = tops.back();
    EdgeGrid row_edges = make_row_edges(drawn.size(), C), column_edges = make_column_edges(drawn.size(), C);

    // Caption role.
    const bool first_piece = a.start_row == 0 && o == 0 && !a.is_continuation;
    const bool last_piece = a.end_row >= R && limit == 0;
    const model::Caption* caption = table.caption ? &*table.caption : nullptr;
    double ch = 0.0, gap = 0.0, cw = 0.0;
    bool draw_caption = false;
    if (caption) {
        const bool beside =
            caption->direction == model::CaptionDirection::Left || caption->direction == model::CaptionDirection::Right;
        // A caption beside the table stands on every piece, at the same distance.
        if (first_piece || last_piece || beside) {
            ch = measure_paragraph_list_height(engine, caption->paragraphs);
            gap = engine.px(caption->gap);
        }
        cw = engine.px(static_cast<double>(caption->width));
        switch (caption->direction) {
            case model::CaptionDirection::Top: draw_caption = first_piece; break;
            case model::CaptionDirection::Bottom: draw_caption = last_piece; break;
            default: draw_caption = true; break;
        }
    }
    const bool top_caption = draw_caption && caption->direction == model::CaptionDirection::Top;
    const bool bottom_caption = draw_caption && caption->direction == model::CaptionDirection::Bottom;
    // A caption that measures nothing adds no gap, so the flow agrees with the drawn table.
    const double cap_extra = ch + (ch > 0 ? gap : 0.0);
    const double table_y = y + (top_caption ? cap_extra : 0.0);
    if (caption && caption->direction == model::CaptionDirection::Left) x += cw + gap;

    layout::TableNode payload;
    payload.source = layout::SourceLocation{a.section_index, a.para_index, a.control_index};
    payload.rows = table.rows;
    payload.cols = table.cols;
    payload.border_fill_id = table.border_fill_id;
    RenderNode node = tree.make_node(payload, BoundingBox{x, table_y, W, H});
    build_fill_nodes(tree, node, border_fill_of(styles, table.border_fill_id), x, table_y, W, H, bin_data);
    const std::optional<double> saved_outer = engine.outer_table_y;
    if (!engine.outer_table_y) engine.outer_table_y = table_y;

    const uint64_t first_drawn_index = repeat_header ? 0 : a.start_row;
    const uint64_t cut_row = a.end_row == 0 ? 0 : a.end_row - 1;
    // The cells that can stand on the piece: those starting in its rows or
    // spanning into them, and the first row's for a repeated header.
    std::vector<uint32_t> laid_out;
    if (kept_cells) {
        const uint64_t reach = kept_cells->most_rows_spanned;
        laid_out = cells_starting_in(a.start_row >= reach ? a.start_row - reach + 1 : 0, body_end);
        if (repeat_header) laid_out.insert(laid_out.end(), first_row_cells.begin(), first_row_cells.end());
        std::sort(laid_out.begin(), laid_out.end());
        laid_out.erase(std::unique(laid_out.begin(), laid_out.end()), laid_out.end());
    } else {
        laid_out.resize(table.cells.size());
        for (uint32_t ci = 0; ci < laid_out.size(); ++ci) laid_out[ci] = ci;
    }
    // Where the cut first row's content ends on the piece (see below).
    std::optional<double> row_window_end;
    bool clipped_checked = false;
    for (const uint32_t ci : laid_out) {
        const model::HwpCell& cell = table.cells[ci];
        if (cell.row >= R || cell.col >= C) continue;
        const uint64_t last = uint64_t(cell.row) + cell.row_span;
        bool header_copy = false;
        if (repeat_header && cell.row == 0) {
            header_copy = last <= a.start_row;
        } else if (cell.row >= body_end || last <= first_drawn_index) {
            continue;
        }
        if (cell.row_span == 0) continue;
        std::optional<size_t> first_pos;
        for (size_t k = 0; k < drawn.size() && !first_pos; ++k)
            if (drawn[k] == cell.row) first_pos = k;
        for (size_t k = 0; k < drawn.size() && !first_pos; ++k)
            if (drawn[k] > cell.row && drawn[k] < last) first_pos = k;
        if (!first_pos) continue;
        size_t last_pos = *first_pos;
        double box_h = 0.0;
        size_t count = 0;
        for (size_t k = 0; k < drawn.size(); ++k) {
            if (drawn[k] < cell.row || drawn[k] >= last) continue;
            // A header copy spans only its own row entries at the top.
            if (header_copy && k > 0 && drawn[k] != 0) continue;
            box_h += heights(drawn[k]);
            ++count;
            last_pos = std::max(last_pos, k);
        }
        if (count > 1) box_h += double(count - 1) * s;
        if (!(box_h > 0)) continue;
        const double cx0 = P[cell.col], cx1 = P[std::min<uint64_t>(C, uint64_t(cell.col) + cell.col_span)];
        const BoundingBox box{x + cx0, table_y + tops[*first_pos], cx1 - cx0, box_h};
        bool cut_top = o > 0 && cell.row == a.start_row && !header_copy;
        bool cut_bottom = limit > 0 && cell.row == cut_row && !header_copy;
        std::optional<double> top_offset, bottom_limit;
        if (cut_top) top_offset = resumed_offset(a.measured, cell, o);
        if (cut_bottom) bottom_limit = limit;
        // A cell merged over rows on both sides of a cut shows the part of its
        // content that its rows on this piece hold: it goes on below what its
        // rows on earlier pieces showed, and stops where its rows here end.
        if (cell.row_span > 1 && !header_copy) {
            const CellPadding pad = cell_padding(engine, cell, table, styles, 0);
            if (cell.row < a.start_row) {
                const auto resume = std::find_if(a.merged.begin(), a.merged.end(), [&](const text::MergedCellResume& m) {
                    return m.row == cell.row && m.col == cell.col;
                });
                if (resume != a.merged.end()) {
                    // Pagination went on with it from where the pieces
                    // before, each one padding short, left it.
                    top_offset = resumed_offset(a.measured, cell, resume->from);
                } else {
                    double above = 0.0;
                    for (uint64_t r = cell.row; r < a.start_row && r < R; ++r) above += heights(r) + s;
                    // Cut inside the piece's first row, the piece before drew
                    // that row's padding as well as what it showed of it.
                    if (o > 0) above += o + pads;
                    top_offset = std::max(above - pad.top - pad.bottom, 0.0);
                }
                cut_top = true;
            }
            if (last > body_end || (limit > 0 && cell.row <= cut_row && cut_row < last)) {
                bottom_limit = std::max(box_h - pad.top - pad.bottom, 0.0);
                cut_bottom = true;
            }
        }

        // A row cut above and below the piece ends, for all the cells
        // starting in it, as far below the highest place one of them goes on
        // from as the piece shows, or where the lines taller than any piece
        // that it shows clipped end, when lower: the next piece goes on from
        // there. A cell going on lower shows that much less, so none shows
        // what the next piece shows again.
        if (o > 0 && limit > 0 && cut_row == a.start_row && cell.row == a.start_row && !header_copy && bottom_limit &&
            a.measured)
            if (const text::MeasuredCell* mc = measured_cell(a.measured, cell)) {
                const double own = text::resume_cell_offset(*mc, o);
                if (!row_window_end)
                    row_window_end = text::resume_row_offset(*a.measured, a.start_row, o) + limit;
                if (!clipped_checked) {
                    clipped_checked = true;
                    for (const uint32_t cj : cells_starting_in(a.start_row, a.start_row + 1)) {
                        const model::HwpCell& other = table.cells[cj];
                        if (other.row != a.start_row ||
                            std::find(a.clipped_line_cols.begin(), a.clipped_line_cols.end(), size_t(other.col)) ==
                                a.clipped_line_cols.end())
                            continue;
                        if (const text::MeasuredCell* om = measured_cell(a.measured, other))
                            row_window_end = std::max(*row_window_end, text::first_unshown_line_end(*om, o));
                    }
                }
                // Kept above 0, which would leave the window open below.
                if (std::isfinite(own)) bottom_limit = std::max(std::min(*row_window_end - own, *bottom_limit), 0.01);
            }

        RenderNode cell_node = tree.make_node(layout::table_cell_payload(cell, ci, cut_top || cut_bottom), box);
        const auto* fill = border_fill_of(styles, cell.border_fill_id);
        build_fill_nodes(tree, cell_node, fill, box.x, box.y, box.width, box.height, bin_data);
        SplitCellArgs sa;
        sa.box = box;
        sa.cut_top = top_offset;
        sa.cut_bottom = bottom_limit;
        sa.header_copy = header_copy;
        const bool cut_first_row = limit > 0 && cut_row == a.start_row && cell.row == a.start_row && cell.row_span == 1;
        const bool merged_going_on = cell.row_span > 1 && cut_bottom;
        sa.takes_taller_first_line = (cut_first_row || merged_going_on) && !header_copy &&
                                     std::find(a.clipped_line_cols.begin(), a.clipped_line_cols.end(),
                                               size_t(cell.col)) != a.clipped_line_cols.end();
        sa.cell_index = ci;
        sa.section_index = a.section_index;
        sa.para_index = a.para_index;
        sa.control_index = a.control_index;
        layout_split_cell_content(engine, tree, cell_node, cell, table, styles, bin_data, sa);
        if (fill)
            record_cell_borders(row_edges, column_edges, cell.col, *first_pos, cell.col_span,
                                last_pos - *first_pos + 1, fill->borders);
        node.children.push_back(std::move(cell_node));
    }
    engine.outer_table_y = saved_outer;

    // Every drawn row keeps the table's per-row column positions.
    const std::vector<std::vector<double>> drawn_positions(drawn.size(), P);
    for (auto& l : build_table_border_nodes(tree, row_edges, column_edges, drawn_positions, tops, x, table_y))
        node.children.push_back(std::move(l));
    if (engine.show_transparent_borders)
        for (auto& l : build_transparent_border_nodes(tree, row_edges, column_edges, drawn_positions, tops, x, table_y))
            node.children.push_back(std::move(l));
    parent.children.push_back(std::move(node));

    double host_spacing = 0.0;
    if (!host.line_segs.empty()) host_spacing = engine.px(host.line_segs.front().line_spacing);
    if (draw_caption) {
        CellPath path;
        path.entries.emplace();
        path.entries->push_back(layout::CellPathEntry{a.control_index, 0xFFFE, 0, 0});
        path.root_para_index = a.para_index;
        const uint8_t va = static_cast<uint8_t>(caption->vertical_align);
        const double free = std::max(H - ch, 0.0);
        const double offset = va == 1 ? free * 0.5 : va == 2 ? free : 0.0;
        auto [cx, width] = stacked_caption_span(engine, table, x, W);
        double cy = y;
        switch (caption->direction) {
            case model::CaptionDirection::Top: break;
            case model::CaptionDirection::Bottom: cy = table_y + H + host_spacing + gap; break;
            case model::CaptionDirection::Left:
                cx = x - cw - gap;
                cy = table_y + offset;
                width = cw;
                break;
            case model::CaptionDirection::Right:
                cx = x + W + gap;
                cy = table_y + offset;
                width = cw;
                break;
        }
        layout_paragraph_list(engine, tree, parent, caption->paragraphs, styles, cx, width, cy, path, a.section_index);
    }
    double extra = 0.0;
    if (top_caption) extra = cap_extra;
    else if (bottom_caption) extra = host_spacing + cap_extra;
    // The last piece goes down to the foot of a caption beside it that is
    // taller than the piece.
    else if (draw_caption && last_piece) extra = std::max(ch - H, 0.0);
    return y + H + extra + margin_below;
}

// ---- Cell content of a piece ----------------------------------------------------------

void layout_split_cell_content(LayoutEngine& engine, RenderTree& tree, RenderNode& cell_node, const model::HwpCell& cell,
                               const model::HwpTable& table, const text::ResolvedStyleSet& styles,
                               std::span<const model::BinDataContent> bin_data, const SplitCellArgs& a) {
    const CellPadding pad = cell_padding(engine, cell, table, a.box.height);
    const double inner_w = std::max(a.box.width - pad.left - pad.right, 0.0);
    const double inner_h = std::max(a.box.height - pad.top - pad.bottom, 0.0);
    const double text_x = a.box.x + pad.left;
    const std::span<const model::HwpParagraph> paragraphs = cell.paragraphs;

    CellPath base_path;
    base_path.entries.emplace();
    base_path.entries->push_back(layout::CellPathEntry{a.control_index, a.cell_index, 0, 0});
    base_path.root_para_index = a.para_index;
    // Composed once for all the pages the cell runs over; a copy takes this
    // page's numbers where the cell shows them.
    const std::vector<text::ComposedParagraph>& kept = kept_cell_composition(engine, paragraphs, styles, true);
    std::vector<text::ComposedParagraph> numbered;
    if (engine.current_page_number != 0 && cell_shows_page_numbers(paragraphs)) {
        numbered = kept;
        fill_cell_page_numbers(numbered, paragraphs, engine.current_page_number, engine.total_page_count);
    }
    const std::vector<text::ComposedParagraph>& composed = numbered.empty() ? kept : numbered;
    // The sums of the kept lines' heights stand for the numbered copy's too:
    // the numbers fill in text, not lines.
    const LayoutEngine::CellLineSums* sums = nullptr;
    if (a.cut_top || a.cut_bottom) sums = &kept_cell_line_sums(engine, paragraphs, styles, true);

    const bool cut = a.cut_top || a.cut_bottom;
    const double window_start = a.cut_top.value_or(0.0);
    std::vector<std::pair<uint64_t, uint64_t>> ranges;
    if (cut)
        ranges = cell_line_ranges(engine, paragraphs, composed, window_start, a.cut_bottom.value_or(0.0), styles, 0,
                                  sums, a.takes_taller_first_line);
    const size_t n = std::min(paragraphs.size(), composed.size());
    auto window = [&](size_t i) -> std::pair<uint64_t, uint64_t> {
        if (!cut) return {0, composed[i].lines.size()};
        return i < ranges.size() ? ranges[i] : std::pair<uint64_t, uint64_t>{0, 0};
    };

    double content_h;
    bool top_aligned = false;
    if (cut) {
        content_h = window_content_height(engine, paragraphs, composed, ranges, styles, false);
        for (size_t i = 0; i < n; ++i) {
            const auto [st, en] = window(i);
            if (st != 0 || en < composed[i].lines.size()) top_aligned = true;
        }
        if (any_flow_table(paragraphs)) top_aligned = true;
    } else {
        content_h = measure_cell_content_height(engine, composed, paragraphs, styles);
    }
    double text_top = a.box.y + pad.top;
    if (!top_aligned) {
        const double free = std::max(inner_h - content_h, 0.0);
        if (cell.vertical_align == model::VertAlign::Bottom) text_top += free;
        else if (cell.vertical_align == model::VertAlign::Center) text_top += free * 0.5;
    }

    if (cell.text_direction != 0) {
        layout_vertical_cell_text(engine, tree, cell_node, composed, paragraphs, styles,
                                  BoundingBox{text_x, a.box.y + pad.top, inner_w, inner_h},
                                  static_cast<uint8_t>(cell.vertical_align), cell.text_direction, a.section_index,
                                  std::pair<uint64_t, uint64_t>{a.para_index, a.control_index}, a.cell_index, nullptr);
        return;
    }

    const double lines_w = cell_text_width(engine, cell, table, styles, inner_w);
    size_t last_visible = n;
    for (size_t i = 0; i < n; ++i) {
        const auto [st, en] = window(i);
        if (st < en) last_visible = i;
    }
    const BoundingBox inner{text_x, text_top, lines_w, inner_h};
    double running = text_top;
    bool placed = false;
    double content_pos = 0.0;
    const bool has_window_end = a.cut_bottom.has_value();
    const double window_end = window_start + a.cut_bottom.value_or(0.0);

    // Whether a line from `top` (content coordinates) `h` px tall is shown on
    // this piece: it ends inside the window; one the window's start cuts was
    // left for this piece by the one before, which shows what fits it.
    auto line_shown = [&](double top, double h) {
        return !cut || (top + h > window_start + 0.5 && (!has_window_end || top + h <= window_end + 0.5));
    };

    // The paragraphs whose lines this piece draws all of: only their note
    // marks may be added below where the line layout set none.
    std::vector<bool> drawn_whole(n, !cut);
    for (size_t i = 0; i < n; ++i) {
        const auto& p = paragraphs[i];
        const auto& cp = composed[i];
        const auto [st, en] = window(i);
        const bool has_table = holds_flow_table(p);  // a table taking room: the paragraph goes whole
        const bool block_table = holds_block_table(p);
        const text::ResolvedParaStyle* ps = para_style(styles, p.para_shape_id);
        const double t_h = has_table ? flow_tables_height(engine, p, styles, 1) : 0.0;
        // The paragraph's share of the cell's content, counted as the line
        // windows count it (one holding tables at least the room stored for it).
        const double stored_room = has_table ? text::stored_table_paragraph_room(paragraphs, i, engine.dpi) : 0.0;
        auto own_height = [&] {
            if (sums && i < sums->heights.size()) return t_h > 0 ? std::max(sums->heights[i], t_h) : sums->heights[i];
            const double before = ps ? ps->spacing_before : 0.0;
            const double after = (ps && i + 1 < n) ? ps->spacing_after : 0.0;
            double h = before + after;
            if (cp.lines.empty()) h += engine.px(400);
            for (size_t k = 0; k < cp.lines.size(); ++k) {
                const CellLineRoom room = cell_line_room(engine, styles, ps, p, cp, k, i + 1 < n);
                h += room.height;
                if (!(i + 1 == n && k + 1 == cp.lines.size())) h += room.spacing;
            }
            return t_h > 0 ? std::max(h, t_h) : h;
        };
        auto full_height = [&] { return std::max(own_height(), stored_room); };
        // Whether the paragraph begins on this piece: what stands at its top
        // (a table over the text, the text beside a block table) is drawn here.
        const bool top_shown = !cut || (content_pos + 0.5 >= window_start &&
                                        (!has_window_end || content_pos < window_end));
        const bool begins_here = has_table || cp.lines.empty() ? top_shown : st == 0 && st < en;
        if (!has_table && st >= en && !(holds_table(p) && begins_here)) {
            if (cut) content_pos += full_height();
            continue;
        }
        if (has_table && a.cut_top && st >= en && content_pos + t_h <= window_start) {
            content_pos += full_height();
            continue;
        }
        CellPath path;
        path.root_para_index = base_path.root_para_index;
        path.entries = std::vector<layout::CellPathEntry>{layout::CellPathEntry{a.control_index, a.cell_index, i, 0}};
        const double para_top = running;
        // Tables in the paragraph's flow stand from its top, or from the
        // text top while nothing is placed in the cell.
        double table_y = placed ? para_top : text_top;
        const double inline_top = table_y;
        std::optional<double> cursor;  // where the next table set in the line goes
        double block_content = content_pos;  // where the next block table starts in the content
        const size_t lines_from = cell_node.children.size();
        bool last_line_here = false;  // the paragraph's last line is drawn on this piece
        // Where the paragraph's top stands on this piece: above the first
        // line it draws by the lines before it that earlier pieces drew.
        double origin = para_top;
        if (!block_table) {
            size_t from = st, to = en;
            double lines_y = running;
            if (has_table && cut) {
                // The lines beside the paragraph's tables are cut where they
                // stand in the content, as those of any other paragraph.
                const size_t m = cp.lines.size();
                double top = content_pos + (ps ? ps->spacing_before : 0.0);
                // Where the tables set in the paragraph's lines end below the
                // piece's top, when the window's start cuts through them: they
                // go on from the cut.
                const bool tables_cut = window_start > content_pos + 0.5 && window_start + 0.5 < content_pos + t_h;
                const double tables_end = content_pos + t_h - window_start;
                from = to = m;
                for (size_t k = 0; k < m; ++k) {
                    const CellLineRoom room = cell_line_room(engine, styles, ps, cp.lines[k]);
                    const double h = room.height;
                    const bool shown = line_shown(top, h);
                    if (shown && from == m) {
                        from = k;
                        // A line the window's start cuts goes on whole at the
                        // piece's top; one taller than the piece (a table set
                        // in it made it so) cannot: it goes on from where the
                        // earlier piece cut it, its top above the cell, so
                        // what follows stands below what it still shows. One
                        // reaching below the rest of the tables the start cuts
                        // in it goes on with them, its foot no lower than
                        // theirs, as the content after them follows them.
                        if (k > 0 || content_pos < window_start) {
                            const double off = top - std::max(content_pos, window_start);
                            double shift = std::max(off, 0.0);
                            if (h > inner_h + 0.5) shift = off;
                            else if (tables_cut && off < 0.0) shift = std::max(off, std::min(tables_end - h, 0.0));
                            lines_y = para_top + shift;
                        }
                    }
                    if (shown) to = k + 1;
                    else if (from < m) break;
                    top += h;
                    if (!(i + 1 == n && k + 1 == m)) top += room.spacing;
                }
            }
            if (from < to) {
                CellParagraphCall call{a.section_index, i, path, cut ? i == last_visible : i + 1 == n, &p, bin_data};
                if (from > 0) {
                    origin = lines_y - (ps ? ps->spacing_before : 0.0);
                    for (size_t k = 0; k < from; ++k) {
                        const CellLineRoom room = cell_line_room(engine, styles, ps, cp.lines[k]);
                        origin -= room.height + room.spacing;
                    }
                }
                running = lay_cell_paragraph_lines(engine, tree, cell_node, cp, styles, inner, lines_y, from, to, call);
                if (runs_have_visible_text(cp)) placed = true;
                last_line_here = to == cp.lines.size();
                if (from == 0 && last_line_here) drawn_whole[i] = true;
            }
        }
        const size_t lines_to = cell_node.children.size();
        // The text of a paragraph holding a block table goes as one line at
        // the table's top on the piece that shows that line, the first such
        // table standing right of it.
        double text_w = 0.0;
        if (block_table && line_shown(content_pos, cp.lines.empty() ? 12.0 : engine.px(cp.lines[0].line_height))) {
            text_w = draw_block_table_text(engine, tree, cell_node, cp, styles, path, text_x, table_y, a.section_index);
            if (text_w > 0) placed = true;
        }
        // Objects standing below the paragraph's lines count with its last
        // line in a cut cell's windows: they are drawn with the piece that
        // shows that line, below it; any other object set from the
        // paragraph with the piece the paragraph begins on.
        const bool with_last_line = text::objects_go_with_last_line(p, cp.lines.size(), i + 1 < n, styles, engine.dpi);
        const bool objects_here = with_last_line ? last_line_here : begins_here;
        const double objects_top = with_last_line ? origin : para_top;
        if (!a.header_copy) {
            double inline_w = 0.0;
            for (const auto& c : p.controls) {
                if (const auto* pic = c.picture(); pic && pic->common.treat_as_char)
                    inline_w += engine.px(double(pic->common.width));
                else if (const auto* sh = c.shape(); sh && sh->common().treat_as_char)
                    inline_w += engine.px(double(sh->common().width));
                else if (const auto* eq = c.equation())
                    inline_w += equation_size(engine, *eq).width;
            }
            const uint8_t align = ps ? ps->alignment : uint8_t{kAlignLeft};
            const double free = std::max(lines_w - inline_w, 0.0);
            double inline_x = text_x + (align == kAlignCenter || align == kAlignDistribute ? free * 0.5
                                        : align == kAlignRight                            ? free
                                                                                          : 0.0);
            for (size_t c = 0; c < p.controls.size(); ++c) {
                const auto& ctrl = p.controls[c];
                if (const auto* t = ctrl.table()) {
                    CellPath nested;
                    nested.root_para_index = path.root_para_index;
                    nested.entries = std::vector<layout::CellPathEntry>{
                        layout::CellPathEntry{a.control_index, a.cell_index, i, 0}, layout::CellPathEntry{c, 0, 0, 0}};
                    if (over_text(*t)) {
                        // It takes no room and goes with the paragraph's top.
                        if (!begins_here) continue;
                        lay_over_text_table(engine, tree, cell_node, *t, styles, bin_data,
                                            BoundingBox{text_x, para_top, lines_w,
                                                        std::max(text_top + inner_h - para_top, 0.0)},
                                            ps, nested, 1, a.section_index);
                        placed = true;
                        continue;
                    }
                    const double H = nested_table_height(engine, *t, styles, 1);
                    // One set in the line stands at the paragraph's top where
                    // the line leaves room for it (inside its outer margins),
                    // the next one beside it; a block table below what the
                    // paragraph placed before it.
                    double x0 = text_x, y0 = table_y, width = 0.0;
                    double t_top = content_pos;  // where it starts in the cell's content
                    if (t->common.treat_as_char) {
                        const double w = inline_table_width(engine, *t);
                        if (!cursor) cursor = InlineSlots(engine, p, cp, lines_w).line_start(0, ps, text_x);
                        x0 = *cursor;
                        y0 = inline_top;
                        width = w;
                        *cursor += w;
                    } else {
                        x0 += std::exchange(text_w, 0.0);
                        width = std::max(lines_w - (x0 - text_x), 0.0);
                        t_top = block_content;
                        block_content += H;
                    }
                    const auto& measured = measured_rows(engine, *t, t->rows, styles, 1);
                    const auto& rows = measured.heights;
                    const double sp = engine.px(t->cell_spacing);
                    std::optional<SplitRowRange> win;
                    double height = 0.0, shown_above = 0.0;
                    if (!cut) {
                        height = std::max(text_top + inner_h - y0, 0.0);
                        if (H > height + 0.5) win = visible_row_range(measured, 0.0, height);
                    } else {
                        if (a.cut_top && t_top + H <= window_start) continue;
                        if (has_window_end && window_end <= t_top) continue;
                        const double own = window_start > t_top ? std::min(window_start - t_top, H) : 0.0;
                        const double shown = std::max((has_window_end ? std::min(H, window_end - t_top) : H) - own, 0.0);
                        height = shown;
                        const SplitRowRange r = visible_row_range(measured, own, shown);
                        if (r.start_row > 0 || r.end_row < rows.size() || own > 0 || shown + 0.5 < H) win = r;
                        // The row the earlier piece cut goes on from where that
                        // piece ended, not from its top again.
                        double row_top = 0.0;
                        for (size_t k = 0; k < r.start_row && k < rows.size(); ++k) row_top += rows[k] + sp;
                        if (win && r.start_row < rows.size() && own > row_top) {
                            shown_above = own - row_top;
                            win->height_limit = shown;  // what this piece shows of it
                        }
                    }
                    TableLayoutArgs ta;
                    ta.section_index = a.section_index;
                    ta.area = BoundingBox{x0, y0, width, height};
                    ta.y = y0;
                    ta.depth = 1;
                    ta.alignment = align;
                    ta.cell_path = &nested;
                    ta.rows = win;
                    ta.shown_above = shown_above;
                    // A cut cell clips what it holds to its box.
                    if (cut) ta.shown_band = std::pair<double, double>{a.box.y, a.box.y + a.box.height};
                    const double bottom = y0 + layout_table(engine, tree, cell_node, *t, styles, bin_data, ta);
                    table_y = std::max(table_y, bottom);
                    running = std::max(running, bottom);
                    placed = true;
                } else if (const auto* pic = ctrl.picture()) {
                    const double w = engine.px(double(pic->common.width)), h = engine.px(double(pic->common.height));
                    if (pic->common.treat_as_char) {
                        if (!drawn_by_line_layout(cell_node, lines_from, lines_to, c))
                            layout_picture(engine, tree, cell_node, *pic, BoundingBox{inline_x, para_top, w, h},
                                           bin_data, kAlignLeft, std::nullopt, std::nullopt);
                        inline_x += w;
                    } else {
                        // It stands down from its paragraph's top: drawn
                        // once, with the piece named above.
                        if (!objects_here) continue;
                        const BoundingBox area{text_x, objects_top, lines_w,
                                               std::max(text_top + inner_h - objects_top, 0.0)};
                        if (pic->caption) {
                            // Its caption goes with it, as in a whole cell.
                            const BoundingBox at =
                                layout_picture(engine, tree, cell_node, *pic,
                                               area_beside_caption(engine, *pic->caption, area), bin_data, align,
                                               std::nullopt, std::nullopt);
                            layout_object_caption(engine, tree, cell_node, *pic->caption, at, styles,
                                                  extend_path(path, layout::CellPathEntry{c, 0xFFFE, 0, 0}),
                                                  a.section_index);
                        } else {
                            layout_picture(engine, tree, cell_node, *pic, area, bin_data, align, std::nullopt,
                                           std::nullopt);
                        }
                        if (pic->common.text_wrap != TextWrap::BehindText &&
                            pic->common.text_wrap != TextWrap::InFrontOfText)
                            running = std::max(running, objects_top + cell_flow_object_reach(engine, ctrl, pic->common, styles));
                    }
                    placed = true;
                } else if (const auto* sh = ctrl.shape()) {
                    const auto& scm = sh->common();
                    if (scm.treat_as_char) {
                        const double w = engine.px(double(scm.width));
                        layout_cell_shape(engine, tree, cell_node, *sh, BoundingBox{inline_x, para_top, w, inner_h},
                                          para_top, kAlignLeft, styles, bin_data, a.section_index, a.para_index, c,
                                          path);
                        inline_x += w;
                    } else {
                        // Set from its paragraph, it stands down from where
                        // the paragraph starts, as a picture does, and is
                        // drawn with the same piece.
                        if (!objects_here) continue;
                        const BoundingBox from =
                            scm.vert_rel_to == model::VertRelTo::Para
                                ? BoundingBox{text_x, objects_top, lines_w,
                                              std::max(text_top + inner_h - objects_top, 0.0)}
                                : inner;
                        layout_cell_shape(engine, tree, cell_node, *sh, from, running, align, styles, bin_data,
                                          a.section_index, a.para_index, c, path);
                        if (!over_text(scm))
                            running = std::max(running, objects_top + cell_flow_object_reach(engine, ctrl, scm, styles));
                    }
                    placed = true;
                } else if (const auto* eq = ctrl.equation()) {
                    const EquationSize size = equation_size(engine, *eq);
                    if (drawn_by_line_layout(cell_node, lines_from, lines_to, c)) {
                        inline_x += size.width;
                        continue;
                    }
                    CellEquationPlace place;
                    place.section_index = a.section_index;
                    place.para_index = a.para_index;
                    place.control_index = a.control_index;
                    place.cell_index = a.cell_index;
                    place.cell_para_index = i;
                    place.equation_control_index = c;
                    const double b = !p.line_segs.empty() ? engine.px(p.line_segs[0].baseline_distance)
                                                          : std::max(size.baseline, 0.85 * size.height);
                    const BoundingBox box{inline_x, para_top + std::max(b - size.baseline, 0.0), size.width,
                                          size.height};
                    cell_node.children.push_back(tree.make_node(cell_equation_payload(engine, *eq, place), box));
                    inline_x += size.width;
                    placed = true;
                }
            }
        }
        // A paragraph whose one line is the picture's or drawing object's it
        // sets top and bottom reaches down to the foot of the object's band,
        // as in a whole table, on the piece that draws the line: a cut cell's
        // windows count the line down to that foot.
        if (drawn_whole[i])
            if (const int64_t foot = text::own_line_object_foot(p, styles, engine.dpi); foot > 0)
                running = std::max(running, para_top + engine.px(double(foot)));
        if (holds_table(p) && i + 1 < n) {
            // What follows a paragraph holding a table stands no higher than
            // where pagination counted it: in a cut cell, the paragraph's
            // share of the content past the window's start (the windows and
            // the cut were measured so); in a whole one, the stored position
            // of the next paragraph, as in a table drawn whole (the rows
            // counted the stored lines).
            if (cut)
                running = std::max(running, text_top + content_pos + full_height() - window_start);
            else if (!paragraphs[i + 1].line_segs.empty())
                running = std::max(running, text_top + engine.px(paragraphs[i + 1].line_segs.front().vertical_pos));
        }
        // A last line spaced less than its height (a fixed spacing below its
        // font) takes the difference back from what follows, as in a whole
        // table: the line layout leaves a negative spacing out.
        if (last_line_here && !cp.lines.empty()) {
            const double last_spacing = engine.px(cp.lines.back().line_spacing);
            if (last_spacing < -0.01) running += last_spacing;
        }
        if (cut) content_pos += full_height();
    }
    for (size_t i = 0; i < n; ++i)
        if (drawn_whole[i]) add_note_reference_marks(tree, cell_node.children, paragraphs[i]);
}

}  // namespace drel::shape

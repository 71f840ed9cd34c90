// Whole-table layout and the content of its horizontal cells.

#include "renderer/layout/table_layout.h"

#include <algorithm>
#include <cmath>

#include "base/utf.h"
#include "platform/xml_writer.h"
#include "renderer/equation/layout.h"
#include "renderer/height_measurer.h"
#include "renderer/layout/border_rendering/border_rendering.h"
#include "renderer/layout/layout_context.h"
#include "renderer/layout/list_columns.h"
#include "renderer/layout/object_hooks.h"
#include "renderer/layout/picture_footnote.h"
#include "renderer/layout/table_cell_content.h"
#include "renderer/layout/table_layout_internal.h"
#include "renderer/layout/text_measurement.h"
#include "renderer/pua_oldhangul.h"

namespace drel::shape {

using model::TextWrap;

// ---- Shared helpers -----------------------------------------------------------------

double lay_cell_paragraph_lines(LayoutEngine& engine, RenderTree& tree, RenderNode& parent,
                                const text::ComposedParagraph& composed, const text::ResolvedStyleSet& styles,
                                const BoundingBox& area, double y, size_t first, size_t end,
                                const CellParagraphCall& call) {
    layout::ParagraphLayoutOptions opt;
    opt.section_index = call.section_index;
    opt.para_index = call.para_index;
    opt.cell_path = call.path;
    opt.last_para_of_cell = call.last_paragraph;
    opt.source = call.source;
    opt.bin_data = call.bin_data;
    // The cell's first paragraph keeps its spacing before at the cell's top,
    // where the stored layout sets its first line.
    opt.keep_spacing_at_top = call.para_index == 0;
    // A line in a cell is never narrower than 1440 HWPUNIT (a fifth of an
    // inch), however narrow the cell: the stored layout sets such lines
    // that wide from the cell's content edge.
    BoundingBox lines = area;
    const text::ResolvedParaStyle* ps = para_style(styles, composed.para_shape_id);
    const double margins = ps ? std::max(ps->margin_left, 0.0) + std::max(ps->margin_right, 0.0) : 0.0;
    lines.width = std::max(lines.width, engine.px(kMinCellLineWidth) + margins);
    // Margins that leave less than that: the lines start at the content edge.
    opt.min_line_width = engine.px(kMinCellLineWidth);
    opt.lines_from_left_edge = area.width - margins < opt.min_line_width;
    return layout::layout_paragraph(engine, tree, parent, composed, styles, lines, y, first, end, opt);
}

EquationSize equation_size(const LayoutEngine& engine, const model::Equation& eq) {
    const equation::EquationBox box = equation::layout_equation_control(eq, engine.dpi);
    return EquationSize{box.width, box.height, box.baseline};
}

layout::EquationNode cell_equation_payload(const LayoutEngine& engine, const model::Equation& eq,
                                           const CellEquationPlace& place) {
    layout::EquationNode n = layout::equation_render_node(eq, equation::layout_equation_control(eq, engine.dpi));
    n.source = layout::SourceLocation{place.section_index, place.para_index, place.control_index};
    n.cell_control_index = place.equation_control_index;
    n.cell_index = place.cell_index;
    n.cell_para_index = place.cell_para_index;
    return n;
}

CellPath cell_paragraph_path(const CellPath* given, std::optional<std::pair<uint64_t, uint64_t>> source,
                             uint64_t cell_index, uint64_t para_index, uint8_t text_direction) {
    CellPath path;
    if (given && given->entries && !given->entries->empty()) {
        path = *given;
        auto& last = path.entries->back();
        last.cell_index = cell_index;
        last.para_index = para_index;
        last.text_direction = text_direction;
    } else if (source) {
        path.entries.emplace();
        path.entries->push_back(layout::CellPathEntry{source->second, cell_index, para_index, text_direction});
        path.root_para_index = source->first;
    }
    return path;
}

bool drawn_by_line_layout(const RenderNode& parent, size_t from, size_t to, uint64_t control_index) {
    to = std::min(to, parent.children.size());
    for (size_t k = from; k < to; ++k) {
        for (const auto* n : layout::find_render_nodes(parent.children[k], layout::RenderNodeKind::Image))
            if (n->as<layout::ImageNode>()->source.control_index == control_index) return true;
        for (const auto* n : layout::find_render_nodes(parent.children[k], layout::RenderNodeKind::Equation))
            if (n->as<layout::EquationNode>()->source.control_index == control_index) return true;
    }
    return false;
}

CellPath extend_path(const CellPath& base, const layout::CellPathEntry& step) {
    std::vector<layout::CellPathEntry> entries;
    if (base.entries) {
        entries.reserve(base.entries->size() + 1);
        entries.assign(base.entries->begin(), base.entries->end());
    }
    entries.push_back(step);
    CellPath out;
    out.root_para_index = base.root_para_index;
    out.entries = std::move(entries);
    return out;
}

void fill_cell_page_numbers(std::span<text::ComposedParagraph> composed, std::span<const model::HwpParagraph> paragraphs,
                            uint32_t page_number, uint32_t total_pages) {
    if (page_number == 0) return;
    auto fill = [](std::string& t, const std::string& number, char marker) {
        bool blank = true;
        for (size_t pos = 0; pos < t.size();) {
            const char32_t c = base::decode_utf8(t, pos);
            if (!text::is_white_space(c)) blank = false;
        }
        if (blank) {
            t = number;
            return;
        }
        for (size_t at; (at = t.find(marker)) != std::string::npos;) t.replace(at, 1, number);
    };
    const std::string page = std::to_string(page_number), total = std::to_string(total_pages);
    const size_t n = std::min(composed.size(), paragraphs.size());
    for (size_t i = 0; i < n; ++i) {
        bool has_page_number = false, has_total = false;
        for (const auto& c : paragraphs[i].controls)
            if (const auto* an = c.auto_number()) {
                has_page_number = has_page_number || an->number_type == model::NumberType::Page;
                has_total = has_total || an->number_type == model::NumberType::TotalPage;
            }
        // A paragraph showing the page count (and not the page number) shows it
        // where the page number would stand.
        const bool show_total = !has_page_number && has_total && total_pages != 0;
        if (!has_page_number && !show_total) continue;
        // The places the auto numbers left in the text take their numbers
        // as they do in headers and text boxes; the rest of the run stays.
        if (text::fill_page_number_placeholders(composed[i].lines, paragraphs[i], page_number, total_pages)) continue;
        const std::string& number = show_total ? total : page;
        const char marker = show_total ? '\x16' : '\x15';
        for (auto& line : composed[i].lines)
            for (auto& run : line.runs) {
                fill(run.text, number, marker);
                if (run.display_text) fill(*run.display_text, number, marker);
            }
    }
}

bool runs_have_visible_text(const text::ComposedParagraph& cp) {
    for (const auto& line : cp.lines)
        for (const auto& r : line.runs) {
            const std::string& t = r.text;
            for (size_t pos = 0; pos < t.size();) {
                const char32_t c = base::decode_utf8(t, pos);
                if (!text::is_white_space(c)) return true;
            }
        }
    return false;
}

void lay_over_text_table(LayoutEngine& engine, RenderTree& tree, RenderNode& cell_node, const model::HwpTable& t,
                         const text::ResolvedStyleSet& styles, std::span<const model::BinDataContent> bin_data,
                         const BoundingBox& area, const text::ResolvedParaStyle* ps, const CellPath& path,
                         uint64_t depth, uint64_t section_index) {
    const model::CommonObjAttr& cm = t.common;
    double rx = area.x, rw = area.width;
    if (cm.horz_rel_to == model::HorzRelTo::Para && ps) {
        rx += ps->margin_left;
        rw = std::max(rw - ps->margin_left - ps->margin_right, 0.0);
    }
    const double w = engine.px(double(cm.width));
    const double ox = engine.px(double(cm.horizontal_offset));
    double x = rx + ox;
    switch (cm.horz_align) {
        case model::HorzAlign::Center: x = rx + (rw - w) * 0.5 + ox; break;
        case model::HorzAlign::Right:
        case model::HorzAlign::Outside: x = rx + rw - w - ox; break;
        default: break;
    }
    double y = area.y;
    if (cm.vert_rel_to == model::VertRelTo::Para && cm.vert_align == model::VertAlign::Top)
        y += engine.px(double(cm.vertical_offset));
    TableLayoutArgs a;
    a.section_index = section_index;
    a.area = area;
    a.y = y;
    a.x = x - ox;  // the table adds its offset to a given x
    a.depth = depth;
    a.cell_path = &path;
    layout_table(engine, tree, cell_node, t, styles, bin_data, a);
}

double draw_block_table_text(const LayoutEngine& engine, RenderTree& tree, RenderNode& cell_node,
                             const text::ComposedParagraph& cp, const text::ResolvedStyleSet& styles,
                             const CellPath& path, double x0, double y0, uint64_t section_index) {
    struct Piece {
        const text::ComposedRun* run;
        const std::string* text;
        text::TextStyle style;
        double width;
    };
    std::vector<Piece> pieces;
    double total = 0.0;
    for (const auto& line : cp.lines)
        for (const auto& r : line.runs) {
            const bool use_alt = r.display_text && r.text.find("\xF3\xB0\xA0\x9C") == std::string::npos;
            const std::string& t = use_alt ? *r.display_text : r.text;
            if (t.empty()) continue;
            text::TextStyle st = text::resolve_text_style(styles, r.char_shape_id, r.lang_slot);
            const double w = text::measure_text_width(t, st);
            pieces.push_back({&r, &t, std::move(st), w});
            total += w;
        }
    if (!(total > 0)) return 0.0;
    const double lh = cp.lines.empty() ? 12.0 : engine.px(cp.lines[0].line_height);
    RenderNode line = tree.make_node(layout::TextLineNode{std::nullopt, std::nullopt, lh, 0.85 * lh, std::nullopt},
                                     BoundingBox{x0, y0, total, lh});
    double x = x0;
    for (auto& pc : pieces) {
        layout::TextRunNode run;
        run.style = std::move(pc.style);
        run.section_index = section_index;
        run.text = *pc.text;
        run.cell_path = path;
        run.char_shape_id = pc.run->char_shape_id;
        run.para_shape_id = cp.para_shape_id;
        run.baseline = 0.85 * lh;
        line.children.push_back(tree.make_node(std::move(run), BoundingBox{x, y0, pc.width, lh}));
        x += pc.width;
    }
    cell_node.children.push_back(std::move(line));
    return total;
}

namespace {

double caption_height(const LayoutEngine& engine, const model::HwpTable& table) {
    if (!table.caption) return 0.0;
    return measure_paragraph_list_height(engine, table.caption->paragraphs);
}

double table_outer_width(const LayoutEngine& engine, const model::HwpTable& t) {
    std::vector<double> out;
    const model::HwpTable* list[1] = {&t};
    collect_table_widths(engine, list, out);
    return out.front();
}

}  // namespace

InlineSlots::InlineSlots(const LayoutEngine& engine, const model::HwpParagraph& p, const text::ComposedParagraph& cp,
                         double inner_w)
    : widths(std::max<size_t>(cp.lines.size(), 1), 0.0), inner_width(inner_w) {
    for (const auto& c : p.controls) {
        double w = 0.0;
        if (const auto* t = c.table(); t && t->common.treat_as_char) w = inline_table_width(engine, *t);
        else if (const auto* s = c.shape(); s && s->common().treat_as_char) w = engine.px(double(s->common().width));
        else if (const auto* pic = c.picture(); pic && pic->common.treat_as_char) w = engine.px(double(pic->common.width));
        else if (const auto* eq = c.equation()) w = equation_size(engine, *eq).width;
        else continue;
        if (cp.lines.size() < 2) {
            widths[0] += w;
            continue;
        }
        size_t k = 0;
        while (k < widths.size() && !(widths[k] == 0.0 || widths[k] + w <= inner_w + 0.5)) ++k;
        widths[std::min(k, widths.size() - 1)] += w;
    }
}

double InlineSlots::line_start(size_t k, const text::ResolvedParaStyle* ps, double content_x) const {
    const uint8_t align = ps ? ps->alignment : uint8_t{kAlignLeft};
    const double ml = ps ? ps->margin_left : 0.0, ind = ps ? ps->indent : 0.0;
    const double w = widths[std::min(k, widths.size() - 1)];
    const double free = std::max(inner_width - w, 0.0);
    if (align == kAlignCenter || align == kAlignDistribute) return content_x + free * 0.5;
    if (align == kAlignRight) return content_x + free;
    return content_x + ml + (k == 0 ? std::max(ind, 0.0) : std::max(-ind, 0.0));
}

InLineTableRoom in_line_table_room(const LayoutEngine& engine, const model::HwpTable& table) {
    const text::ir::InLineTableMargins m = text::ir::in_line_table_margins(table);
    return InLineTableRoom{engine.px(double(m.left)), engine.px(double(m.right)), engine.px(double(m.top)),
                           engine.px(double(m.bottom))};
}

double in_line_table_room_top(const LayoutEngine& engine, const model::HwpTable& table, double height,
                              double line_top, double baseline_y) {
    const InLineTableRoom room = in_line_table_room(engine, table);
    const double extent = room.top + height + room.bottom;
    return std::max(line_top, baseline_y - 0.85 * extent);
}

double inline_table_width(const LayoutEngine& engine, const model::HwpTable& t) {
    const InLineTableRoom room = in_line_table_room(engine, t);
    return room.left + table_outer_width(engine, t) + room.right;
}

double stacked_caption_extent(const LayoutEngine& engine, const model::HwpTable& table) {
    if (!table.caption || (table.caption->direction != model::CaptionDirection::Top &&
                           table.caption->direction != model::CaptionDirection::Bottom))
        return 0.0;
    const double h = caption_height(engine, table);
    return h > 0 ? h + engine.px(table.caption->gap) : 0.0;
}

namespace {

bool has_drawn_char(std::string_view text) {
    for (size_t pos = 0; pos < text.size();) {
        const char32_t c = base::decode_utf8(text, pos);
        if (c >= 0x20 && c != 0xFFFC) return true;
    }
    return false;
}

// The content of one horizontal cell: its paragraphs and the objects standing in them.
struct CellContent {
    LayoutEngine& engine;
    RenderTree& tree;
    RenderNode& cell_node;
    const text::ResolvedStyleSet& styles;
    std::span<const model::BinDataContent> bin_data;
    std::span<const model::HwpParagraph> paragraphs;
    std::span<const text::ComposedParagraph> composed;
    BoundingBox content;  // (content x, content y, inner width, inner height)
    double content_top = 0.0;
    double y_limit = 0.0;
    bool split = false;
    uint64_t section_index = 0;
    std::optional<std::pair<uint64_t, uint64_t>> source;
    uint64_t depth = 0;
    uint64_t cell_index = 0;
    const CellPath* cell_path = nullptr;
    size_t first_content_child = 0;  // children before it are the cell's background
    // Lines that end above `y_start` were shown on an earlier piece (a cut row
    // continued): they are not drawn again, and the first line drawn stands
    // no higher than `resume_y`.
    std::optional<double> y_start;
    double resume_y = 0.0;
    double pushed = 0.0;  // how far the lines drawn stand below their place
    // A split cell draws nothing after the first paragraph whose lines it
    // cuts: what follows goes on the next piece, after the lines left out.
    bool cut_reached = false;
    // Where the cell's content can show (its box within what clips it), for
    // the tables in it; none where they are drawn whole.
    std::optional<std::pair<double, double>> shown_band;

    void run() {
        double y = content_top;
        const size_t n = std::min(paragraphs.size(), composed.size());
        const std::optional<layout::ListColumns> columns =
            layout::list_columns(paragraphs.first(n), content, engine.dpi, styles);
        if (!columns) {
            for (size_t i = 0; i < n; ++i) y = paragraph(i, y, n);
            return;
        }
        // A column definition in the cell: from its paragraph on, each
        // paragraph goes down the column its first line stands in; the lines
        // of a text paragraph running on into the next column follow it
        // there.
        const BoundingBox whole = content;
        std::vector<double> column_y;
        const size_t last_column = columns->rects.size() - 1;
        auto use_column = [&](size_t c) {
            content.x = columns->rects[c].x;
            content.width = columns->rects[c].width;
        };
        for (size_t i = 0; i < n; ++i) {
            if (i < columns->first_para) {
                y = paragraph(i, y, n);
                continue;
            }
            if (i == columns->first_para) {
                column_y.assign(columns->rects.size(), y);
                layout::add_list_column_separators(tree, cell_node, *columns, y);
            }
            const size_t lines = composed[i].lines.size();
            const size_t c = std::min(columns->column_of(i, 0), last_column);
            const bool spans = lines > 1 && std::min(columns->column_of(i, lines - 1), last_column) != c;
            const auto& ctrls = paragraphs[i].controls;
            const bool objects =
                std::any_of(ctrls.begin(), ctrls.end(), [](const model::Control& k) { return !k.column_def(); });
            if (!spans || objects) {
                use_column(c);
                column_y[c] = paragraph(i, column_y[c], n);
                continue;
            }
            const CellPath path = cell_paragraph_path(cell_path, source, cell_index, i);
            const CellParagraphCall call{section_index, i, path, i + 1 == n, &paragraphs[i], bin_data};
            for (size_t a = 0; a < lines;) {
                const size_t col = std::min(columns->column_of(i, a), last_column);
                size_t b = a + 1;
                while (b < lines && std::min(columns->column_of(i, b), last_column) == col) ++b;
                use_column(col);
                column_y[col] = lay_cell_paragraph_lines(engine, tree, cell_node, composed[i], styles, content,
                                                         column_y[col], a, b, call);
                a = b;
            }
        }
        content = whole;
    }

    bool laid_out_anything() const { return cell_node.children.size() > first_content_child; }

    double paragraph(size_t i, double y, size_t n) {
        const model::HwpParagraph& p = paragraphs[i];
        const text::ComposedParagraph& cp = composed[i];
        const CellPath path = cell_paragraph_path(cell_path, source, cell_index, i);
        const double inner_w = content.width;

        const InlineSlots slots(engine, p, cp, inner_w);
        bool holds_block_table = false, holds_table = false;
        for (const auto& c : p.controls)
            if (const auto* t = c.table()) {
                holds_table = true;
                if (!t->common.treat_as_char && !over_text(*t)) holds_block_table = true;
            }

        if (split && cut_reached) return y;
        const double start_y = y;
        double bottom = y;
        CellParagraphCall call{section_index, i, path, i + 1 == n, &p, bin_data};
        const size_t lines_from = cell_node.children.size();
        if (!holds_block_table) {
            size_t lines = cp.lines.size(), from = 0;
            double from_y = y;
            if (split) {
                // Lines are chosen where they stand without the push below,
                // as the pieces before and after this one choose them.
                double yy = y - pushed;
                from_y = yy;
                size_t k = 0;
                const text::ResolvedParaStyle* line_style = para_style(styles, p.para_shape_id);
                for (; k < cp.lines.size(); ++k) {
                    const CellLineRoom room = cell_line_room(engine, styles, line_style, p, cp, k, i + 1 < n);
                    const double h = room.height;
                    if (yy + h > y_limit) break;
                    // Shown before: it ended above the piece's top (a line
                    // cut there was left for this piece).
                    if (y_start && yy + h <= *y_start + 0.5) {
                        from = k + 1;
                        from_y = yy + h + room.spacing;
                    }
                    yy += h + room.spacing;
                }
                lines = k;
                if (lines < cp.lines.size()) cut_reached = true;
                from_y += pushed;
                // A line the earlier piece left out starts at this one's top.
                if (y_start && from < lines && from_y < resume_y) {
                    pushed += resume_y - from_y;
                    from_y = resume_y;
                }
            }
            // The line of a paragraph holding nothing but several objects
            // set top and bottom from its top stands below their band.
            if (from == 0 && lines > 0)
                if (const int64_t over = text::objects_over_line_foot(p, styles, engine.dpi); over > 0)
                    from_y += engine.px(double(over));
            bottom = from < lines ? lay_cell_paragraph_lines(engine, tree, cell_node, cp, styles, content, from_y, from,
                                                             lines, call)
                                  : std::max(y, from_y);
        }
        const size_t lines_to = cell_node.children.size();
        auto line_drew = [&](size_t c) { return drawn_by_line_layout(cell_node, lines_from, lines_to, c); };

        const text::ResolvedParaStyle* ps = para_style(styles, p.para_shape_id);
        const uint8_t align = ps ? ps->alignment : uint8_t{kAlignLeft};
        auto line_start = [&](size_t k) { return slots.line_start(k, ps, content.x); };
        double cursor = line_start(0);
        double line_y = start_y;
        size_t current_line = 0, inline_seen = 0;
        const double remaining = std::max(content.height - (start_y - content_top), 0.0);
        const std::vector<size_t> positions = p.control_char_positions();

        // Text pieces of the first line around inline drawing objects that were not placed by the line layout.
        TextAround around{*this, p, cp, path, start_y, 0.0, {}};
        if (holds_block_table) around.prepare();
        bool text_line_drawn = false;

        auto move_to_inline_line = [&](size_t c) {
            const size_t pos = c < positions.size() ? positions[c] : 0;
            size_t line = current_line;
            bool found = false;
            for (size_t k = 0; k < cp.lines.size(); ++k)
                if (!cp.lines[k].runs.empty() && cp.lines[k].char_start <= pos) {
                    line = k;
                    found = true;
                }
            if (!found && p.line_segs.size() >= 2) line = std::min(p.line_segs.size() - 1, inline_seen);
            ++inline_seen;
            if (line > current_line) {
                current_line = line;
                cursor = line_start(line);
                if (line < p.line_segs.size() && !p.line_segs.empty())
                    line_y = start_y + engine.px(double(p.line_segs[line].vertical_pos) - p.line_segs[0].vertical_pos);
            }
        };

        for (size_t c = 0; c < p.controls.size(); ++c) {
            const model::Control& ctrl = p.controls[c];
            if (const auto* t = ctrl.table()) {
                if (depth + 1 > kMaxTableNesting) continue;
                const CellPath nested = extend_path(path, layout::CellPathEntry{c, 0, 0, 0});
                if (t->common.treat_as_char) {
                    const double w = inline_table_width(engine, *t);
                    if (!layout::find_inline_control_position(tree, section_index, i, c, path)) {
                        TableLayoutArgs a;
                        a.section_index = section_index;
                        a.area = BoundingBox{cursor, start_y, w, remaining};
                        a.y = start_y;
                        a.depth = depth + 1;
                        a.alignment = align;
                        a.cell_path = &nested;
                        a.x = cursor;
                        a.shown_band = shown_band;
                        bottom = std::max(bottom, start_y + layout_table(engine, tree, cell_node, *t, styles, bin_data, a));
                    }
                    cursor += w;
                    continue;
                }
                if (over_text(*t)) {
                    lay_over_text_table(engine, tree, cell_node, *t, styles, bin_data,
                                        BoundingBox{content.x, start_y, inner_w, remaining}, ps, nested, depth + 1,
                                        section_index);
                    continue;
                }
                // On a piece that goes on with the cell, what stands above the
                // table was shown before: it still takes its room.
                const double y0 = laid_out_anything() || (split && y_start) ? bottom : content_top;
                double text_w = 0.0;
                if (!text_line_drawn) {
                    text_w = draw_block_table_text(engine, tree, cell_node, cp, styles, path, content.x, y0,
                                                   section_index);
                    text_line_drawn = true;
                }
                TableLayoutArgs a;
                a.section_index = section_index;
                a.area = BoundingBox{content.x + text_w, y0, std::max(inner_w - text_w, 0.0),
                                     std::max(content.height - (y0 - content_top), 0.0)};
                a.y = y0;
                a.depth = depth + 1;
                a.alignment = align;
                a.cell_path = &nested;
                a.shown_band = shown_band;
                if (split && shown_band) {
                    // In a cell cut at a piece's top or foot the table shows
                    // the rows of its part inside the cell, as a table in the
                    // cut cell itself does: rows and lines the cut leaves out
                    // go whole on the other piece.
                    const double H = nested_table_height(engine, *t, styles, depth + 1);
                    const double own = std::max((y_start ? *y_start : shown_band->first) - y0, 0.0);
                    const double end = shown_band->second - y0;
                    if (own >= H) {
                        bottom = y0 + H;
                        continue;
                    }
                    if (end <= 0.0) {
                        cut_reached = true;
                        continue;
                    }
                    if (own > 0.0 || end + 0.5 < H) {
                        const auto& measured = measured_rows(engine, *t, t->rows, styles, depth + 1);
                        SplitRowRange r = visible_row_range(measured, own, std::min(end, H) - own);
                        const double row_top = r.start_row < measured.tops.size() ? measured.tops[r.start_row] : 0.0;
                        if (own > row_top) {
                            a.shown_above = own - row_top;
                            r.height_limit = std::min(end, H) - own;
                        }
                        a.rows = r;
                        a.y = y0 + own;
                        if (end + 0.5 < H) cut_reached = true;
                        bottom = a.y + layout_table(engine, tree, cell_node, *t, styles, bin_data, a);
                        continue;
                    }
                }
                bottom = y0 + layout_table(engine, tree, cell_node, *t, styles, bin_data, a);
            } else if (const auto* pic = ctrl.picture()) {
                const double w = engine.px(double(pic->common.width)), h = engine.px(double(pic->common.height));
                const model::Caption* caption = pic->caption ? &*pic->caption : nullptr;
                // Room for the caption first; the caption then goes beside the picture.
                auto place = [&](const BoundingBox& area, uint8_t alignment) {
                    if (!caption) return layout_picture(engine, tree, cell_node, *pic, area, bin_data, alignment,
                                                        std::nullopt, std::nullopt);
                    const BoundingBox at = layout_picture(engine, tree, cell_node, *pic,
                                                          area_beside_caption(engine, *caption, area), bin_data,
                                                          alignment, std::nullopt, std::nullopt);
                    const double below = layout_object_caption(engine, tree, cell_node, *caption, at, styles,
                                                                caption_path(path, c), section_index);
                    return BoundingBox{at.x, at.y, at.width, std::max(below - at.y, at.height)};
                };
                if (pic->common.treat_as_char) {
                    if (!layout::find_inline_control_position(tree, section_index, i, c, path) && !line_drew(c)) {
                        move_to_inline_line(c);
                        const BoundingBox at = place(BoundingBox{cursor, line_y, w, h}, kAlignLeft);
                        if (caption) bottom = std::max(bottom, at.y + at.height);
                    } else if (caption) {
                        bottom = std::max(bottom, caption_of_drawn_picture(*caption, lines_from, c, path));
                    }
                    cursor += w;
                } else {
                    const BoundingBox at = place(BoundingBox{content.x, start_y, inner_w, remaining}, align);
                    if (pic->common.text_wrap != TextWrap::BehindText && pic->common.text_wrap != TextWrap::InFrontOfText)
                        bottom = std::max({bottom, caption ? at.y + at.height : start_y + h,
                                           start_y + cell_flow_object_reach(engine, ctrl, pic->common, styles)});
                }
            } else if (const auto* s = ctrl.shape()) {
                const auto& cm = s->common();
                const double w = engine.px(double(cm.width)), h = engine.px(double(cm.height));
                if (cm.treat_as_char) {
                    if (auto pos = layout::find_inline_control_position(tree, section_index, i, c, path)) {
                        layout_cell_shape(engine, tree, cell_node, *s, BoundingBox{pos->x, pos->y, w, h}, pos->y,
                                          kAlignLeft, styles, bin_data, section_index, i, c, path);
                    } else {
                        move_to_inline_line(c);
                        if (holds_block_table) around.before(c < positions.size() ? positions[c] : 0, cursor);
                        layout_cell_shape(engine, tree, cell_node, *s, BoundingBox{cursor, line_y, w, h}, line_y,
                                          kAlignLeft, styles, bin_data, section_index, i, c, path);
                    }
                    cursor += w;
                } else {
                    // Set from its paragraph, it stands down from where the
                    // paragraph starts, as a picture does.
                    const BoundingBox from = cm.vert_rel_to == model::VertRelTo::Para
                                                 ? BoundingBox{content.x, start_y, inner_w, remaining}
                                                 : content;
                    layout_cell_shape(engine, tree, cell_node, *s, from, start_y, align, styles, bin_data,
                                      section_index, i, c, path);
                    // It keeps what follows below it, as a picture does.
                    if (!over_text(cm)) bottom = std::max(bottom, start_y + cell_flow_object_reach(engine, ctrl, cm, styles));
                }
            } else if (const auto* eq = ctrl.equation()) {
                const EquationSize size = equation_size(engine, *eq);
                if (has_drawn_char(p.text) || line_drew(c)) {
                    cursor += size.width;
                    continue;
                }
                CellEquationPlace place;
                place.section_index = section_index;
                if (source) {
                    place.para_index = source->first;
                    place.control_index = source->second;
                }
                place.cell_index = cell_index;
                place.cell_para_index = i;
                place.equation_control_index = c;
                const double b = !p.line_segs.empty() ? engine.px(p.line_segs[0].baseline_distance)
                                                      : std::max(size.baseline, 0.85 * size.height);
                const BoundingBox box{cursor, start_y + std::max(b - size.baseline, 0.0), size.width, size.height};
                cell_node.children.push_back(tree.make_node(cell_equation_payload(engine, *eq, place), box));
                bottom = std::max(bottom, box.y + box.height);
                cursor += size.width;
            }
        }
        if (holds_block_table) around.finish(cursor);
        // A paragraph whose one line is the picture's or drawing object's it
        // sets top and bottom reaches down to the foot of the object's band,
        // where the lines composed for the cell set the next paragraph.
        if (const int64_t foot = text::own_line_object_foot(p, styles, engine.dpi); foot > 0)
            bottom = std::max(bottom, start_y + engine.px(double(foot)));

        double next = bottom;
        if (holds_table && i + 1 < n && !paragraphs[i + 1].line_segs.empty())
            next = std::max(next, content_top + engine.px(paragraphs[i + 1].line_segs[0].vertical_pos));
        if (!cp.lines.empty()) {
            const double last_spacing = engine.px(cp.lines.back().line_spacing);
            if (last_spacing < -0.01) return next + last_spacing;
        }
        return next;
    }

    // The caption of a picture the line layout drew among the cell's nodes from
    // `from` on: below or beside it, or above it with the picture moved down.
    // The bottom of the two (the cell's top when the picture is not found).
    double caption_of_drawn_picture(const model::Caption& caption, size_t from, size_t control_index,
                                    const CellPath& path) {
        RenderNode* image = nullptr;
        for (size_t k = from; k < cell_node.children.size() && !image; ++k)
            layout::walk_render_nodes_mut(cell_node.children[k], [&](RenderNode& n) {
                if (const auto* img = n.as<layout::ImageNode>();
                    img && !image && img->source.control_index == control_index)
                    image = &n;
            });
        if (!image) return content_top;
        if (caption.direction == model::CaptionDirection::Top) {
            const CaptionRoom room = caption_room(engine, caption);
            image->bbox.y += room.height + room.gap;
        }
        const BoundingBox at = image->bbox;
        return layout_object_caption(engine, tree, cell_node, caption, at, styles, caption_path(path, control_index),
                                      section_index);
    }

    // The path of a caption list of an object in this cell paragraph.
    static CellPath caption_path(const CellPath& paragraph_path, size_t control_index) {
        return extend_path(paragraph_path, layout::CellPathEntry{control_index, 0xFFFE, 0, 0});
    }

    // The first composed line of a paragraph drawn in pieces around inline
    // drawing objects that the line layout did not place.
    struct TextAround {
        CellContent& cell;
        const model::HwpParagraph& p;
        const text::ComposedParagraph& cp;
        const CellPath& path;
        double start_y;
        double shape_height;
        std::u32string chars;
        size_t line_start = 0;
        size_t piece_start = 0;
        bool cut = false;
        bool ready = false;

        void prepare() {
            if (cp.lines.empty() || cp.lines[0].runs.empty()) return;
            for (const auto& r : cp.lines[0].runs) chars += base::utf8_to_utf32(r.text);
            line_start = piece_start = cp.lines[0].char_start;
            for (const auto& c : p.controls)
                if (const auto* s = c.shape(); s && s->common().treat_as_char) {
                    shape_height = cell.engine.px(double(s->common().height));
                    break;
                }
            ready = true;
        }

        void draw(size_t from, size_t to, double& cursor) {
            if (to <= from) return;
            const auto& first = cp.lines[0].runs[0];
            text::TextStyle st = text::resolve_text_style(cell.styles, first.char_shape_id, first.lang_slot);
            std::string t = base::utf32_to_utf8(std::u32string_view(chars).substr(from - line_start, to - from));
            if (auto conv = text::convert_pua_old_hangul(t)) t = std::move(*conv);
            const double w = text::measure_text_width(t, st);
            const double f = st.font_size > 0 ? st.font_size : 12.0;
            layout::TextRunNode run;
            run.style = std::move(st);
            run.section_index = cell.section_index;
            run.text = std::move(t);
            run.cell_path = path;
            run.char_shape_id = first.char_shape_id;
            run.para_shape_id = cp.para_shape_id;
            run.baseline = 0.85 * f;
            const BoundingBox box{cursor, start_y + std::max(shape_height - 1.2 * f, 0.0), w, 1.2 * f};
            cell.cell_node.children.push_back(cell.tree.make_node(std::move(run), box));
            cursor += w;
        }

        void before(size_t position, double& cursor) {
            if (!ready) return;
            const size_t end = line_start + chars.size();
            if (position < piece_start || position > end) return;
            draw(piece_start, position, cursor);
            piece_start = position;
            cut = true;
        }

        void finish(double cursor) {
            if (!ready || !cut) return;
            draw(piece_start, line_start + chars.size(), cursor);
        }
    };
};

}  // namespace

// ---- layout_table ---------------------------------------------------------------

double layout_table(LayoutEngine& engine, RenderTree& tree, RenderNode& parent, const model::HwpTable& table,
                    const text::ResolvedStyleSet& styles, std::span<const model::BinDataContent> bin_data,
                    const TableLayoutArgs& a) {
    const bool top_level = a.depth == 0;
    const double nothing = top_level ? a.y : 0.0;
    if (table.cells.empty() || a.depth > kMaxTableNesting) return nothing;
    const uint64_t R = table.rows, C = table.cols;
    if (R != 0 && C > kMaxTableGridSlots / R) return nothing;
    const auto& cm = table.common;
    const double s = engine.px(table.cell_spacing);

    const std::vector<double> widths = compute_table_column_widths(engine, table, C);
    std::vector<double> given;  // the heights pagination measured, when it gives them
    if (a.measured_heights) given = compute_row_heights(engine, table, R, a.measured_heights, styles, a.depth);
    std::vector<double> given_tops;
    const LayoutEngine::MeasuredRows* kept = a.measured_heights ? nullptr : &measured_rows(engine, table, R, styles, a.depth);
    if (!kept) {
        given_tops.assign(R + 1, 0.0);
        for (uint64_t k = 0; k < R; ++k) given_tops[k + 1] = given_tops[k] + given[k] + (k + 1 < R ? s : 0.0);
    }
    const std::vector<double>& heights = kept ? kept->heights : given;
    const std::vector<double>& tops = kept ? kept->tops : given_tops;
    std::vector<double> cx(C + 1, 0.0);
    for (uint64_t j = 0; j < C; ++j) cx[j + 1] = cx[j] + widths[j] + (j + 1 < C ? s : 0.0);
    uint64_t st = 0, en = R;
    // The top of row k (k = R: the bottom) below the table's top. In a window
    // the rows stand from its first row's top: the part of that row shown
    // before takes no room, and the rows from its end on stand at its
    // bottom, at most the window's height down. Only the rows asked for are
    // worked out: a window of a long table costs what it shows.
    double window_top = 0.0, above = 0.0, window_bottom = 0.0;
    auto shifted = [&](uint64_t k) {
        const double v = tops[k] - window_top;
        return k >= st + 1 && above > 0.0 ? std::max(v - above, 0.0) : v;
    };
    if (a.rows) {
        st = std::min<uint64_t>(R, a.rows->start_row);
        en = std::min<uint64_t>(R, a.rows->end_row);
        window_top = tops[st];
        above = a.shown_above > 0.0 && st < R ? std::min(a.shown_above, heights[st]) : 0.0;
        window_bottom = shifted(en);
        if (a.rows->height_limit > 0 && a.rows->height_limit < window_bottom) window_bottom = a.rows->height_limit;
    }
    auto row_y = [&](uint64_t k) {
        if (!a.rows) return tops[k];
        return k >= en ? window_bottom : shifted(k);
    };
    // Every row has the same column boundaries.
    const std::vector<double> P = column_boundaries(widths, C, s);
    const double W = std::max(cx[C], P.back());
    const double H = a.rows ? std::max(row_y(en), 0.0) : row_y(R);

    // Horizontal position.
    double x;
    auto share = [&](double free) {
        free = std::max(free, 0.0);
        if (a.alignment == kAlignCenter || a.alignment == kAlignDistribute) return free * 0.5;
        if (a.alignment == kAlignRight) return free;
        return 0.0;
    };
    // A table set in a line like a character stands inside its outer
    // margins where the line puts it, in a cell's line or the body's.
    const bool in_cell_line = !top_level && cm.treat_as_char;
    const InLineTableRoom room = cm.treat_as_char ? in_line_table_room(engine, table) : InLineTableRoom{};
    if (a.x) {
        x = *a.x + (cm.treat_as_char ? room.left : engine.px(cm.horizontal_offset));
    } else if (in_cell_line) {
        x = a.area.x + room.left;
    } else if (!top_level) {
        const double ml = engine.px(table.outer_margin[0]);
        const double free = std::max(a.area.width - ml, 0.0);
        double beside = 0.0;  // a caption to the left or right shares the cell's width with the table
        if (table.caption && !a.rows && (table.caption->direction == model::CaptionDirection::Left ||
                                         table.caption->direction == model::CaptionDirection::Right))
            beside = engine.px(static_cast<double>(table.caption->width)) + engine.px(table.caption->gap);
        x = a.area.x + ml + share(free - W - beside);
    } else if (cm.treat_as_char) {
        // Set in its line like a character, the table takes its outer
        // margins left and right as part of its width and stands inside them.
        x = a.area.x + a.margin_left + room.left +
            share(a.area.width - a.margin_left - a.margin_right - (room.left + W + room.right));
    } else {
        double rx = a.area.x, rw = a.area.width;
        if (cm.horz_rel_to == model::HorzRelTo::Para) {
            rx = a.area.x + a.margin_left;
            rw = a.area.width - a.margin_left;
        } else if (cm.horz_rel_to == model::HorzRelTo::Paper) {
            rx = 0.0;
            rw = engine.current_page_width > 0 ? engine.current_page_width
                                               : 2 * a.area.x + std::max(a.area.width, W);
        }
        x = table_x_in_reference(engine, table, rx, rw, W);
    }

    // Caption size. A table in a cell has its caption as a body table has,
    // unless only some of its rows show.
    const model::Caption* caption = table.caption && (top_level || !a.rows) ? &*table.caption : nullptr;
    const double ch = caption ? caption_height(engine, table) : 0.0;
    const double g = caption ? engine.px(caption->gap) : 0.0;
    const double cw = caption ? engine.px(static_cast<double>(caption->width)) : 0.0;
    const bool top_caption = caption && caption->direction == model::CaptionDirection::Top;
    // A caption that measures nothing takes no gap either, so the flow and the
    // drawn table agree.
    const double cap_extra = ch + (ch > 0 ? g : 0.0);
    if (caption && caption->direction == model::CaptionDirection::Left) x += cw + g;

    // Vertical position.
    double ty;
    const double base = a.para_y.value_or(a.y);
    const TextWrap wrap = cm.text_wrap;
    // A Square table anchored to the paper or the page stands where its offset
    // puts it, as a top-and-bottom table does; text goes beside it only where
    // the host paragraph's lines leave room.
    const bool page_square = !cm.treat_as_char && wrap == TextWrap::Square &&
                             (cm.vert_rel_to == model::VertRelTo::Paper || cm.vert_rel_to == model::VertRelTo::Page);
    if (a.x) {
        ty = a.y + room.top;
    } else if (!top_level) {
        // Shown whole in its cell, a table set top and bottom from its
        // paragraph's top stands its offset below it.
        const double offset = a.rows ? 0.0 : cell_flow_table_offset(engine, table);
        ty = a.y + offset + (in_cell_line ? room.top : engine.px(table.outer_margin[2])) +
             (top_caption ? cap_extra : 0.0);
    } else if (!cm.treat_as_char && wrap == TextWrap::Square && cm.vert_align == model::VertAlign::Top &&
               cm.vert_rel_to == model::VertRelTo::Para) {
        // The offset places the caption and the table as one block: a top
        // caption stands at the offset, the table below it.
        ty = base + engine.px(cm.vertical_offset) + (top_caption ? cap_extra : 0.0);
    } else if (cm.treat_as_char || (wrap == TextWrap::Square && !page_square) || wrap == TextWrap::Tight ||
               wrap == TextWrap::Through) {
        ty = a.y + (top_caption ? cap_extra : 0.0);
    } else {
        const bool para = cm.vert_rel_to == model::VertRelTo::Para;
        // A page-anchored table is placed against the body area; only a
        // paper-anchored one against the whole paper.
        const bool page = cm.vert_rel_to == model::VertRelTo::Page;
        const double rt = para ? base : page ? a.area.y : 0.0;
        const double rh = para   ? a.area.height - std::max(base - a.area.y, 0.0)
                          : page ? a.area.height
                                 : 2 * a.area.y + a.area.height;
        const double cap = top_caption ? cap_extra : 0.0;
        // Outer margins hold for paper- and paragraph-anchored tables alike:
        // documents place the next paragraph below top margin + table +
        // bottom margin, as pagination reserves them.
        const bool outer = cm.vert_rel_to == model::VertRelTo::Paper || para;
        const double mt = outer ? engine.px(table.outer_margin[2]) : 0.0;
        const double mb = outer ? engine.px(table.outer_margin[3]) : 0.0;
        const double oy = engine.px(cm.vertical_offset);
        switch (cm.vert_align) {
            case model::VertAlign::Center: ty = rt + oy + cap + (rh - H) * 0.5; break;
            case model::VertAlign::Bottom:
            case model::VertAlign::Outside: ty = rt + rh - H - oy + cap - mb; break;
            default: ty = rt + oy + cap + mt; break;
        }
        // A paragraph-anchored table is kept from running out below the area
        // where it can be; one taller than the area stays where it is anchored.
        // Pushed down to the flow (below an earlier table of its paragraph),
        // it keeps its top margin above it there too, and stands below its
        // top caption, which starts at the flow.
        if (para) {
            const bool top = cm.vert_align == model::VertAlign::Top || cm.vert_align == model::VertAlign::Inside;
            const double flow = a.y + cap + (top ? mt : 0.0);
            ty = H > a.area.height ? std::max(a.area.y, std::max(ty, flow))
                                   : std::min(std::max(a.area.y, std::max(ty, flow)), a.area.y + a.area.height - H);
        }
    }
    // A top caption goes with the table wherever its offset puts it; only a
    // table given its place in a text line keeps the caption at the line.
    const double top_caption_y = a.x ? a.y : ty - cap_extra;
    if (a.rows && !a.x) ty -= a.rows->y_offset;

    // The table node and its backgrounds.
    layout::TableNode payload;
    payload.source.section_index = a.section_index;
    if (a.source) {
        payload.source.para_index = a.source->first;
        payload.source.control_index = a.source->second;
    }
    payload.rows = table.rows;
    payload.cols = table.cols;
    payload.border_fill_id = table.border_fill_id;
    RenderNode node = tree.make_node(payload, BoundingBox{x, ty, W, H});
    build_fill_nodes(tree, node, border_fill_of(styles, table.border_fill_id), x, ty, W, H, bin_data);
    for (const auto& z : table.zones) {
        const auto* fill = border_fill_of(styles, z.border_fill_id);
        if (!fill || z.start_col >= C || z.start_row >= R) continue;
        const uint64_t c1 = std::min<uint64_t>(C, uint64_t(z.end_col) + 1);
        const uint64_t r1 = std::min<uint64_t>(R, uint64_t(z.end_row) + 1);
        build_fill_nodes(tree, node, fill, x + P[z.start_col], ty + row_y(z.start_row),
                         std::max(P[c1] - P[z.start_col], 0.0), std::max(row_y(r1) - row_y(z.start_row), 0.0),
                         bin_data);
    }

    const std::optional<double> saved_outer = engine.outer_table_y;
    if (!engine.outer_table_y) engine.outer_table_y = ty;

    auto laid_out = [&](const model::HwpCell& cell) {
        if (cell.col >= C || cell.row >= R) return false;
        const uint64_t row_end = std::min<uint64_t>(R, uint64_t(cell.row) + cell.row_span);
        return !a.rows || (cell.row < en && row_end > st);
    };
    // The borders are resolved over the rows of the cells laid out. Where
    // the guides of the edges no cell reached are drawn too, so are the rows
    // that stand where the table can show; a table drawn whole keeps every row.
    const bool guides = engine.show_transparent_borders;
    const bool full_grids = guides && !a.shown_band;
    SparseEdgeGrids edges(full_grids ? 0 : R, C);
    EdgeGrid row_edges, column_edges;
    if (full_grids) {
        row_edges = make_row_edges(R, C);
        column_edges = make_column_edges(R, C);
    }
    // A cell lying wholly out of the band where the table can show, farther
    // than any border line reaches, is neither drawn nor laid out; one with
    // a dashed side still gives its lines, whose dashes count from the start
    // of their run.
    constexpr double kBorderReach = 24.0;
    auto hidden = [&](const model::HwpCell& cell) {
        if (!a.shown_band) return false;
        const uint64_t row_end = std::min<uint64_t>(R, uint64_t(cell.row) + cell.row_span);
        return ty + row_y(row_end) < a.shown_band->first - kBorderReach ||
               ty + row_y(cell.row) > a.shown_band->second + kBorderReach;
    };
    auto dashed_side = [&](const model::HwpCell& cell) {
        const auto* fill = border_fill_of(styles, cell.border_fill_id);
        if (!fill) return false;
        for (const auto& b : fill->borders)
            if (b.line_type >= 2 && b.line_type <= 7) return true;
        return false;
    };
    if (!full_grids) {
        for (const auto& cell : table.cells)
            if (laid_out(cell) && (!hidden(cell) || dashed_side(cell))) edges.reach(cell.row, cell.row_span);
        // Farther out than a line reaches, a guide does not show.
        if (guides)
            edges.keep_rows_within([&](size_t k) { return ty + row_y(k); }, a.shown_band->first - kBorderReach,
                                   a.shown_band->second + kBorderReach);
        edges.prepare();
    }
    engine.table_grid_rows += full_grids ? R + 1 : edges.kept_rows().size();
    for (size_t ci = 0; ci < table.cells.size(); ++ci) {
        const model::HwpCell& cell = table.cells[ci];
        if (!laid_out(cell)) continue;
        if (hidden(cell)) {
            if (!dashed_side(cell)) continue;
            const auto& borders = border_fill_of(styles, cell.border_fill_id)->borders;
            if (full_grids)
                record_cell_borders(row_edges, column_edges, cell.col, cell.row, cell.col_span, cell.row_span, borders);
            else
                edges.record(cell.col, cell.row, cell.col_span, cell.row_span, borders);
            continue;
        }
        const uint64_t row_end = std::min<uint64_t>(R, uint64_t(cell.row) + cell.row_span);
        const double cx0 = P[cell.col];
        const double cx1 = P[std::min<uint64_t>(C, uint64_t(cell.col) + cell.col_span)];
        const double y0 = ty + row_y(cell.row);
        const double y1 = ty + row_y(row_end);
        const double yc = a.rows ? std::max(ty, y0) : y0;
        const double box_h = std::max(y1 - y0 - (yc - y0), 0.0);
        const BoundingBox box{x + cx0, yc, cx1 - cx0, box_h};

        RenderNode cell_node = tree.make_node(layout::table_cell_payload(cell, ci, true), box);
        const auto* fill = border_fill_of(styles, cell.border_fill_id);
        build_fill_nodes(tree, cell_node, fill, box.x, box.y, box.width, box.height, bin_data);

        // A table in a cut cell or a window of rows is laid out on every page
        // that shows part of it: its cells are composed once for all of them
        // (a copy takes this page's numbers where a cell shows them).
        std::vector<text::ComposedParagraph> own;
        const std::vector<text::ComposedParagraph>* kept = nullptr;
        if (a.rows || a.shown_band) kept = &kept_cell_composition(engine, cell.paragraphs, styles, true);
        if (!kept || (engine.current_page_number != 0 && cell_shows_page_numbers(cell.paragraphs))) {
            own = kept ? *kept : compose_cell_paragraphs(engine, cell.paragraphs, styles);
            fill_cell_page_numbers(own, cell.paragraphs, engine.current_page_number, engine.total_page_count);
            kept = nullptr;
        }
        const std::vector<text::ComposedParagraph>& composed = kept ? *kept : own;
        double content_h = measure_cell_content_height(engine, composed, cell.paragraphs, styles, a.depth);
        const CellPadding pad = cell_padding(engine, cell, table, y1 - y0);

        const double inner_w = std::max(box.width - pad.left - pad.right, 0.0);
        const double inner_h = std::max(box.height - pad.top - pad.bottom, 0.0);
        const double lines_w = cell_text_width(engine, cell, table, styles, inner_w);
        // Text in columns stands side by side: it is as tall as its tallest
        // column, as the row counts it, not as its lines one below another.
        if (const auto columns = layout::list_columns(
                cell.paragraphs, BoundingBox{box.x + pad.left, yc + pad.top, lines_w, inner_h}, engine.dpi, styles))
            content_h = text::columns_content_height(*columns, cell.paragraphs, engine.dpi, &styles);
        const double content_x = box.x + pad.left;
        double content_y = yc + pad.top;
        // A row cut on an earlier piece goes on from where that piece ended.
        const double above =
            a.rows && a.shown_above > 0.0 && cell.row == st && st < R ? std::min(a.shown_above, heights[st]) : 0.0;
        if (above > 0.0) content_y -= above;
        if (!a.rows) {
            const double free = std::max(inner_h - content_h, 0.0);
            if (cell.vertical_align == model::VertAlign::Center) content_y = y0 + pad.top + free * 0.5;
            else if (cell.vertical_align == model::VertAlign::Bottom) content_y = y0 + pad.top + free;
        }
        if (cell.text_direction != 0) {
            std::optional<std::pair<uint64_t, uint64_t>> owner = a.source;
            layout_vertical_cell_text(engine, tree, cell_node, composed, cell.paragraphs, styles,
                                      BoundingBox{content_x, yc + pad.top, inner_w, inner_h},
                                      static_cast<uint8_t>(cell.vertical_align), cell.text_direction, a.section_index,
                                      owner, ci, a.cell_path);
        } else {
            CellContent content{engine,
                                tree,
                                cell_node,
                                styles,
                                bin_data,
                                cell.paragraphs,
                                composed,
                                BoundingBox{content_x, content_y, lines_w, inner_h},
                                content_y,
                                yc + box.height + 0.5,
                                a.rows.has_value(),
                                a.section_index,
                                a.source,
                                a.depth,
                                ci,
                                a.cell_path,
                                cell_node.children.size(),
                                above > 0.0 ? std::optional<double>(yc) : std::nullopt,
                                yc + pad.top};
            // A cell clips its content to its box: in a window of a table, or
            // where the table shows only in part, the tables in the cell are
            // laid out for what can show of them.
            if (a.rows || a.shown_band) {
                double top = box.y, bottom = box.y + box.height;
                if (a.shown_band) {
                    top = std::max(top, a.shown_band->first);
                    bottom = std::min(bottom, a.shown_band->second);
                }
                content.shown_band = std::pair<double, double>{top, bottom};
            }
            content.run();
        }
        for (const auto& p : cell.paragraphs) add_note_reference_marks(tree, cell_node.children, p);
        if (fill && full_grids)
            record_cell_borders(row_edges, column_edges, cell.col, cell.row, cell.col_span, cell.row_span,
                                fill->borders);
        else if (fill)
            edges.record(cell.col, cell.row, cell.col_span, cell.row_span, fill->borders);
        node.children.push_back(std::move(cell_node));
        if (fill)
            for (auto& d : build_cell_diagonal_nodes(tree, *fill, box.x, box.y, box.width, box.height))
                node.children.push_back(std::move(d));
    }
    engine.outer_table_y = saved_outer;

    if (full_grids) {
        const std::vector<std::vector<double>> rcp(R, P);
        std::vector<double> ry(R + 1);
        for (uint64_t k = 0; k <= R; ++k) ry[k] = row_y(k);
        for (auto& l : build_table_border_nodes(tree, row_edges, column_edges, rcp, ry, x, ty))
            node.children.push_back(std::move(l));
        for (auto& l : build_transparent_border_nodes(tree, row_edges, column_edges, rcp, ry, x, ty))
            node.children.push_back(std::move(l));
    } else {
        std::vector<double> ys;
        ys.reserve(edges.kept_rows().size());
        for (size_t k : edges.kept_rows()) ys.push_back(row_y(k));
        for (auto& l : edges.build(tree, P, ys, x, ty)) node.children.push_back(std::move(l));
        if (guides)
            for (auto& l : edges.build_guides(tree, P, [&](size_t k) { return row_y(k); }, x, ty))
                node.children.push_back(std::move(l));
    }
    parent.children.push_back(std::move(node));

    if (caption) {
        CellPath path;
        if (!top_level && a.cell_path && a.cell_path->entries && !a.cell_path->entries->empty()) {
            // The caption list of a table in a cell: the table's own path, its cell slot marked as the caption's.
            path = *a.cell_path;
            path.entries->back().cell_index = 0xFFFE;
        } else if (a.source) {
            path.entries.emplace();
            path.entries->push_back(layout::CellPathEntry{a.source->second, 0xFFFE, 0, 0});
            path.root_para_index = a.source->first;
        }
        const double valign_free = std::max(H - ch, 0.0);
        const uint8_t va = static_cast<uint8_t>(caption->vertical_align);
        const double offset = va == 1 ? valign_free * 0.5 : va == 2 ? valign_free : 0.0;
        const auto [sx, sw] = stacked_caption_span(engine, table, x, W);
        switch (caption->direction) {
            case model::CaptionDirection::Top:
                layout_paragraph_list(engine, tree, parent, caption->paragraphs, styles, sx, sw, top_caption_y, path,
                                      a.section_index);
                break;
            case model::CaptionDirection::Bottom:
                layout_paragraph_list(engine, tree, parent, caption->paragraphs, styles, sx, sw, ty + H + g, path,
                                      a.section_index);
                break;
            case model::CaptionDirection::Left:
                layout_paragraph_list(engine, tree, parent, caption->paragraphs, styles, x - cw - g, cw, ty + offset,
                                      path, a.section_index);
                break;
            case model::CaptionDirection::Right:
                layout_paragraph_list(engine, tree, parent, caption->paragraphs, styles, x + W + g, cw, ty + offset,
                                      path, a.section_index);
                break;
        }
    }

    const bool vertical_caption = caption && (caption->direction == model::CaptionDirection::Top ||
                                              caption->direction == model::CaptionDirection::Bottom);
    const double cap2 = vertical_caption ? cap_extra : 0.0;
    // A caption beside the table that is taller than it reaches below it:
    // the table's paragraph goes down to the caption's foot.
    const double beside_below = caption && !vertical_caption ? std::max(ch - H, 0.0) : 0.0;
    if (in_cell_line) return std::max(room.top + H + room.bottom + cap2, 0.0);
    // A table nested in a cell, drawn whole, reaches down to such a caption's
    // foot as the cell's content counts it.
    if (!top_level)
        return std::max((a.rows ? 0.0 : cell_flow_table_offset(engine, table) + beside_below) + H +
                            engine.px(table.outer_margin[2]) + engine.px(table.outer_margin[3]) + cap2,
                        0.0);
    if (wrap == TextWrap::BehindText || wrap == TextWrap::InFrontOfText) return a.y;
    if ((wrap == TextWrap::TopAndBottom && !cm.treat_as_char) || page_square) {
        // ty already stands below a top caption; only a bottom caption adds to the table's bottom.
        double below = caption && caption->direction == model::CaptionDirection::Bottom ? cap2 : 0.0;
        if ((cm.vert_rel_to == model::VertRelTo::Para && cm.vert_align == model::VertAlign::Top) ||
            (page_square && cm.vert_rel_to == model::VertRelTo::Paper))
            below += engine.px(table.outer_margin[3]);
        return std::max(a.y, ty + H + beside_below + below);
    }
    return a.y + cap2 + H;
}

}  // namespace drel::shape

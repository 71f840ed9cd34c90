#include "renderer/layout/paragraph_layout/paragraph_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/utf.h"
#include "renderer/layout/layout_context.h"
#include "renderer/layout/text_measurement.h"

namespace drel::layout {

namespace {

constexpr uint8_t kAlignJustify = 0, kAlignRight = 2, kAlignCenter = 3, kAlignDistribute = 4;
constexpr uint8_t kSpacingPercent = 0, kSpacingSpaceOnly = 2;

double spacing_for_font(const text::ResolvedParaStyle* ps, double font) {
    if (!ps) return 0.0;
    double v = ps->line_spacing;
    double s;
    if (ps->line_spacing_type == kSpacingPercent) s = font * (v / 100.0 - 1.0);
    else if (ps->line_spacing_type == kSpacingSpaceOnly) s = v;
    else s = v - font;
    return s < 0 ? 0.0 : s;
}

double effective_size(const text::TextStyle& st) { return st.font_size > 0 ? st.font_size : 12.0; }

const std::string& run_text(const text::ComposedRun& r) { return r.display_text ? *r.display_text : r.text; }

}  // namespace

double layout_paragraph(LayoutEngine& engine, RenderTree& tree, RenderNode& parent,
                        const text::ComposedParagraph& composed, const text::ResolvedStyleSet& styles,
                        const BoundingBox& area, double y, size_t start_line, size_t end_line,
                        const ParagraphLayoutOptions& opt, std::span<const model::BinDataContent> /*bin_data*/) {
    const text::ResolvedParaStyle* ps = para_style_of(styles, composed.para_shape_id);
    const double margin_left = ps ? ps->margin_left : 0.0;
    const double margin_right = ps ? ps->margin_right : 0.0;
    const double indent = ps ? ps->indent : 0.0;
    const uint8_t alignment = ps ? ps->alignment : kAlignJustify;

    const double start_y = y;
    if (start_line == 0 && ps && ps->spacing_before > 0 && std::abs(y - area.y) >= 1.0) y += ps->spacing_before;
    const double border_top = (ps && ps->border_fill_id != 0) ? start_y : y;

    const size_t line_count = composed.lines.size();
    end_line = std::min(end_line, line_count);

    // Head text on the first line.
    std::optional<text::TextStyle> head_style;
    double head_width = 0.0;
    if (start_line == 0 && composed.numbering_text && !composed.numbering_text->empty()) {
        const text::ComposedRun* first = (!composed.lines.empty() && !composed.lines[0].runs.empty())
                                             ? &composed.lines[0].runs[0]
                                             : nullptr;
        head_style = first ? text::resolve_text_style(styles, first->char_shape_id, first->lang_slot)
                           : text::TextStyle{};
        head_width = text::measure_text_width(*composed.numbering_text, *head_style);
    }

    uint64_t char_offset = 0;
    if (start_line < line_count) char_offset = composed.lines[start_line].char_start;

    if (line_count == 0 && start_line == 0) {
        // The empty-paragraph line: one empty run at the paragraph's font size.
        double f = 0.0;
        if (opt.source) {
            if (auto id = char_shape_at(*opt.source, 0); id && *id < styles.char_styles.size())
                f = styles.char_styles[*id].font_size;
        } else if (!styles.char_styles.empty()) {
            f = styles.char_styles[0].font_size;
        }
        if (!(f > 0)) f = engine.px(1000);
        double spacing = ps ? spacing_for_font(ps, f) : engine.px(600);
        TextLineNode line_payload{opt.section_index, opt.para_index, f, 0.85 * f};
        RenderNode line = tree.make_node(line_payload, BoundingBox{area.x + margin_left, y, area.width - margin_left - margin_right, f});
        TextRunNode run;
        run.section_index = opt.section_index;
        run.para_index = opt.para_index;
        run.cell_path = opt.cell_path;
        run.baseline = 0.85 * f;
        run.para_shape_id = composed.para_shape_id;
        run.char_offset = 0;
        run.ends_paragraph = true;
        line.children.push_back(tree.make_node(std::move(run), BoundingBox{line.bbox.x, y, 0, f}));
        parent.children.push_back(std::move(line));
        y += f;
        if (!(opt.last_item_of_column || opt.last_para_of_cell)) y += spacing;
    }

    std::vector<text::TextStyle> run_styles;
    for (size_t k = start_line; k < end_line; ++k) {
        const text::ComposedLine& cl = composed.lines[k];
        size_t line_chars = 0;
        for (const auto& r : cl.runs) line_chars += base::char_count(r.text);

        if (opt.filter_segment_width && cl.segment_width > 0 &&
            std::abs(static_cast<int64_t>(cl.segment_width) - opt.expected_segment_width) >= 201) {
            char_offset += line_chars + (cl.has_line_break ? 1 : 0);
            continue;
        }

        run_styles.clear();
        double largest = 0.0;
        for (const auto& r : cl.runs) {
            run_styles.push_back(text::resolve_text_style(styles, r.char_shape_id, r.lang_slot));
            largest = std::max(largest, effective_size(run_styles.back()));
        }
        if (k == 0 && head_style) {
            double hs = effective_size(*head_style);
            if (head_style->superscript || head_style->subscript) hs *= 0.7;
            largest = std::max(largest, hs);
        }

        double line_height = engine.px(cl.line_height);
        double line_spacing = engine.px(cl.line_spacing);
        if (largest > 0 && largest > line_height + 8 * std::numeric_limits<double>::epsilon() * largest) {
            line_height = largest;
            line_spacing = spacing_for_font(ps, largest);
        }
        double baseline = engine.px(cl.baseline_distance);
        if (largest > 0) baseline = std::max(baseline, 0.8 * largest);

        double line_indent = 0.0;
        if (indent > 0 && k == 0) line_indent = indent;
        if (indent < 0 && k != 0) line_indent = -indent;
        const double line_x = area.x + margin_left + line_indent;
        const double line_w = area.width - margin_left - line_indent - margin_right;

        RenderNode line = tree.make_node(TextLineNode{opt.section_index, opt.para_index, line_height, baseline},
                                         BoundingBox{line_x, y, line_w, line_height});

        double extra = (k == start_line) ? opt.first_line_extra_x : 0.0;
        double text_w = 0.0;
        std::vector<double> widths;
        widths.reserve(cl.runs.size());
        for (size_t i = 0; i < cl.runs.size(); ++i) {
            widths.push_back(text::measure_text_width(run_text(cl.runs[i]), run_styles[i]));
            text_w += widths.back();
        }
        const double head_advance = (k == 0 && head_style) ? head_width : 0.0;
        const double avail = line_w - extra - head_advance;
        double x = line_x + extra;
        if (alignment == kAlignRight) x += std::max(avail - text_w, 0.0);
        else if (alignment == kAlignCenter || (alignment == kAlignDistribute && line_chars < 2))
            x += std::max(avail - text_w, 0.0) * 0.5;

        if (k == 0 && head_style) {
            TextRunNode head;
            head.style = *head_style;
            head.section_index = opt.section_index;
            head.para_index = opt.para_index;
            head.text = *composed.numbering_text;
            head.cell_path = opt.cell_path;
            head.baseline = baseline;
            head.para_shape_id = composed.para_shape_id;
            line.children.push_back(tree.make_node(std::move(head), BoundingBox{x, y, head_width, line_height}));
            x += head_width;
        }

        const bool last_line_of_para = (k + 1 == line_count);
        for (size_t i = 0; i < cl.runs.size(); ++i) {
            const auto& r = cl.runs[i];
            TextRunNode run;
            run.style = run_styles[i];
            run.section_index = opt.section_index;
            run.para_index = opt.para_index;
            run.text = run_text(r);
            run.cell_path = opt.cell_path;
            run.char_shape_id = r.char_shape_id;
            run.baseline = baseline;
            run.para_shape_id = composed.para_shape_id;
            run.char_offset = char_offset;
            if (r.char_shape_id < styles.char_styles.size())
                run.border_fill_id = styles.char_styles[r.char_shape_id].border_fill_id;
            if (r.char_overlap) {
                run.char_overlap = true;
                run.overlap_kind = r.char_overlap->border_type;
                run.overlap_size = static_cast<int8_t>(r.char_overlap->inner_char_size);
            }
            const bool last_run = (i + 1 == cl.runs.size());
            run.ends_paragraph = last_run && last_line_of_para;
            run.ends_with_line_break = last_run && cl.has_line_break;
            line.children.push_back(tree.make_node(std::move(run), BoundingBox{x, y, widths[i], line_height}));
            x += widths[i];
            char_offset += base::char_count(r.text);
        }
        if (cl.has_line_break) char_offset += 1;

        parent.children.push_back(std::move(line));
        y += line_height;
        const bool range_reaches_end = (end_line == line_count) && (k + 1 == end_line);
        if (line_spacing > 0 && !(range_reaches_end && (opt.last_para_of_cell || opt.last_item_of_column)))
            y += line_spacing;
    }

    if (end_line == line_count && ps) {
        if (ps->spacing_after > 0) y += ps->spacing_after;
        if (ps->border_fill_id != 0 && y > border_top)
            engine.paragraph_borders.push_back(
                ParagraphBorderSegment{area.x, border_top, area.width, ps->border_fill_id, y});
    }
    return y;
}

}  // namespace drel::layout

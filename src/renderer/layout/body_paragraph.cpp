/*
 * Places a range of lines of one body paragraph in a column and returns the y at which the next
 * item starts. A paragraph with a composed form goes through layout_paragraph, after two searches
 * over neighbouring paragraphs decide whether its lines were set beside an object and after page
 * numbers are filled into a copy. Without a composed form, lines are built straight from the
 * stored segments, or one line is made up when there are none. The searches compare the
 * vertical_pos of first line segments, so paragraphs without segments are passed over.
 */
#include "renderer/layout/body_paragraph.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "renderer/layout/paragraph_layout/paragraph_layout.h"
#include "renderer/layout/text_measurement.h"
#include "renderer/pagination/model_access.h"

namespace drel::layout {

// The nearest earlier paragraph with a square object settles the answer, and objects further back
// are not consulted. With top 1000, offset 200, height 3000, bottom margin 100 and no turned
// reach, the foot is at 4300: a start of 4299 gives true, 4300 gives false.
bool composed_beside_earlier_object(const SectionContext& ctx, size_t p) {
    const model::HwpParagraph* para = ctx.paragraph(p);
    if (!para || !para->line_segs_reflowed || para->line_segs.empty()) return false;
    const int64_t start = para->line_segs.front().vertical_pos;
    // Testing before the decrement keeps the unsigned index from wrapping, and p == 0 runs no
    // step.
    for (size_t q = p; q-- > 0;) {
        // The paragraphs back to the object's may keep lines of the file,
        // the object's own among them.
        const model::HwpParagraph& prev = ctx.paragraphs[q];
        if (prev.line_segs.empty()) continue;
        const int64_t top = prev.line_segs.front().vertical_pos;
        if (top > start) return false;  // the lines start over on a new page
        for (const model::Control& c : prev.controls)
            if (const model::CommonObjAttr* cm = text::ir::square_placed(c))
                // A turned object keeps the lines clear of all it draws.
                return start < top + int32_t(cm->vertical_offset) + int64_t(cm->height) + cm->margins[3] +
                                   text::ir::turned_reach(c).bottom;
    }
    return false;
}

// For a control that square_placed accepts, the horizontal reference alone decides. Other tables
// and drawings count only when they float with square wrap and are measured down from the page or
// paper.
bool holds_page_set_object(const model::HwpParagraph& q) {
    return std::any_of(q.controls.begin(), q.controls.end(), [](const model::Control& c) {
        if (const model::CommonObjAttr* cm = text::ir::square_placed(c))
            return cm->horz_rel_to == model::HorzRelTo::Page || cm->horz_rel_to == model::HorzRelTo::Paper;
        // Set square down from the top of the page or the paper: the
        // lines of its page were set beside it, its own among them.
        const model::CommonObjAttr* cm = c.table() ? &c.table()->common : text::ir::drawing_common(c);
        return cm && !cm->treat_as_char && cm->text_wrap == model::TextWrap::Square &&
               (cm->vert_rel_to == model::VertRelTo::Page || cm->vert_rel_to == model::VertRelTo::Paper);
    });
}

// Cheap checks come first: the paragraph's own objects, then the engine's flag for the page. Only
// then are neighbours searched, forward and then back.
bool composed_beside_page_object(const LayoutEngine& engine, const SectionContext& ctx, size_t p,
                                 const BoundingBox& column) {
    const model::HwpParagraph* para = ctx.paragraph(p);
    // The negated comparison also turns away a NaN width, and the width is a divisor below.
    if (!para || !para->line_segs_reflowed || para->line_segs.empty() || !(column.width > 0.0)) return false;
    // An own object counts here only if none of the paragraph's controls is square_placed;
    // otherwise the answer rests on the page flag and the neighbours.
    if (holds_page_set_object(*para) && !std::ranges::any_of(para->controls, [](const model::Control& c) {
            return text::ir::square_placed(c) != nullptr;
        }))
        return true;
    if (engine.page_holds_page_set_object) return true;
    // The page's columns, each as tall as this one.
    const double columns = std::max({1.0, std::round(engine.current_page_width / column.width), double(engine.zone_columns)});
    // Pixels become 1/7200 inch, the scale of vertical_pos, with one column height to spare. Two
    // columns of 960 px at 96 dpi give 3 * 960 * 75 = 216000.
    const double reach = (columns + 1.0) * column.height * 7200.0 / engine.dpi;
    const int64_t start = para->line_segs.front().vertical_pos;
    for (size_t q = p + 1; q < ctx.paragraphs.size(); ++q) {
        const model::HwpParagraph& next = ctx.paragraphs[q];
        // Unlike the walk in composed_beside_earlier_object, both searches here end at the first
        // paragraph whose lines were not reflowed.
        if (!next.line_segs_reflowed) break;
        if (next.line_segs.empty()) continue;
        const int64_t top = next.line_segs.front().vertical_pos;
        if (top < start || double(top - start) > reach) break;  // on another page
        if (holds_page_set_object(next)) return true;
    }
    for (size_t q = p; q-- > 0;) {
        const model::HwpParagraph& prev = ctx.paragraphs[q];
        if (!prev.line_segs_reflowed) break;
        if (prev.line_segs.empty()) continue;
        const int64_t top = prev.line_segs.front().vertical_pos;
        // Mirror of the forward test: going back, positions must not rise, and the distance must
        // stay within reach.
        if (top > start || double(start - top) > reach) break;
        if (holds_page_set_object(prev)) return true;
    }
    return false;
}

// The result may refer into `own`, so the caller must keep `own` alive as long as it uses the
// reference.
const text::ComposedParagraph& composed_for_page(const LayoutEngine& engine, const model::HwpParagraph* p,
                                                 const text::ComposedParagraph& composed,
                                                 std::optional<text::ComposedParagraph>& own) {
    if (!p || engine.current_page_number == 0) return composed;
    const bool shows_page = std::ranges::any_of(p->controls, [](const model::Control& c) {
        const model::AutoNumber* n = c.auto_number();
        return n && (n->number_type == model::NumberType::Page || n->number_type == model::NumberType::TotalPage);
    });
    if (!shows_page) return composed;
    own = composed;
    // When nothing was filled in, the copy is dropped, so `own` holds a value only if the returned
    // reference points to it.
    if (!text::fill_page_number_placeholders(own->lines, *p, engine.current_page_number, engine.total_page_count)) {
        own.reset();
        return composed;
    }
    return *own;
}

// The range is half open: start_line is laid out, end_line is not.
double layout_body_paragraph(LayoutEngine& engine, RenderTree& tree, RenderNode& parent, const SectionContext& ctx,
                             const BodyParagraphRequest& r) {
    if (r.composed) {
        ParagraphLayoutOptions opt;
        opt.section_index = ctx.section_index;
        opt.para_index = r.para_index;
        opt.last_item_of_column = r.last_item;
        opt.filter_segment_width = r.uneven;
        opt.expected_segment_width = r.column_width_hwpunit;
        opt.source = r.paragraph;
        opt.follow_stored_segments = r.follow_stored_segments;
        opt.composed_beside_earlier_object = composed_beside_earlier_object(ctx, r.para_index) ||
                                             composed_beside_page_object(engine, ctx, r.para_index, r.column);
        opt.keep_spacing_at_top = true;
        opt.keep_clear = r.keep_clear;
        opt.bin_data = ctx.bin_data;
        // Declared outside the call because layout_paragraph may be reading from it through the
        // returned reference.
        std::optional<text::ComposedParagraph> own;
        return layout_paragraph(engine, tree, parent, composed_for_page(engine, r.paragraph, *r.composed, own),
                                ctx.styles, r.column, r.y, r.start_line, r.end_line, opt);
    }
    if (!r.paragraph) return r.y;
    const model::HwpParagraph& p = *r.paragraph;
    const text::ResolvedParaStyle* ps = para_style_of(ctx.styles, p.para_shape_id);
    double y = r.y;
    // Body text keeps its spacing before at the top of a page or column too.
    if (r.start_line == 0 && ps && ps->spacing_before > 0) y += ps->spacing_before;

    // The run carries the paragraph's whole text in the style at its start, so a range must add it
    // to one line only or the text would repeat.
    auto make_run = [&](double baseline, const BoundingBox& box) {
        TextRunNode run;
        uint32_t id = char_shape_at(p, 0).value_or(0);
        run.style = text::resolve_text_style(ctx.styles, id, 0);
        run.section_index = ctx.section_index;
        run.para_index = r.para_index;
        run.text = p.text;
        run.baseline = baseline;
        run.para_shape_id = p.para_shape_id;
        return tree.make_node(std::move(run), box);
    };

    const size_t segs = p.line_segs.size();
    if (segs == 0) {
        uint32_t id = char_shape_at(p, 0).value_or(0);
        double h = id < ctx.styles.char_styles.size() ? ctx.styles.char_styles[id].font_size : 0.0;
        if (!(h > 0)) h = engine.px(1000);
        double extra;
        if (!ps) {
            extra = engine.px(600);
        } else {
            // For h = 10, type 0 with 160 percent gives a gap of 6, type 2 takes the spacing
            // itself as the gap, and other types treat it as the full line pitch, so 15 gives 5.
            switch (ps->line_spacing_type) {
                case 0: extra = (ps->line_spacing / 100.0 - 1.0) * h; break;
                case 2: extra = ps->line_spacing; break;
                default: extra = ps->line_spacing - h; break;
            }
            // Spacing tighter than the text, such as 80 percent, would pull the next item up into
            // this line.
            extra = std::max(extra, 0.0);
        }
        BoundingBox box{r.column.x, y, r.column.width, h};
        RenderNode line = tree.make_node(TextLineNode{ctx.section_index, r.para_index, h, 0.85 * h, std::nullopt}, box);
        if (!p.text.empty()) line.children.push_back(make_run(0.85 * h, box));
        parent.children.push_back(std::move(line));
        y += h;
        if (!r.last_item) y += extra;
    } else {
        const size_t end = std::min(r.end_line, segs);
        for (size_t i = r.start_line; i < end; ++i) {
            const auto& s = p.line_segs[i];
            const double g = engine.px(s.line_height);
            const double f = engine.px(s.baseline_distance);
            // The baseline lies at least 0.64 of the height down: height 20 with distance 10 gives
            // 12.8, with distance 17 gives 17. A height of zero or less uses the distance as it
            // is.
            double baseline = (0.8 * g <= 0) ? f : (std::isnan(f) ? 0.64 * g : std::max(0.64 * g, f));
            // Lines below the column stay in order; the body clip hides them.
            BoundingBox box{r.column.x, y, r.column.width, g};
            RenderNode line = tree.make_node(TextLineNode{ctx.section_index, r.para_index, g, baseline,
                                                          TextLineSegment{uint32_t(i), 0.0, r.column.width}}, box);
            if (i == r.start_line && !p.text.empty()) line.children.push_back(make_run(baseline, box));
            parent.children.push_back(std::move(line));
            y += g;
            // Spacing after a line is dropped only for the paragraph's final line at the column's
            // end; a range cut short keeps it.
            const bool last_seg = (i + 1 == segs) && r.end_line >= segs;
            if (!(last_seg && r.last_item)) y += engine.px(s.line_spacing);
        }
    }
    // The paragraph goes on elsewhere, so its spacing after is left to the range that reaches the
    // last line. With no segments this never returns.
    if (r.end_line < segs) return y;
    if (ps && ps->spacing_after > 0) y += ps->spacing_after;
    return y;
}

}  // namespace drel::layout

// Placement of drawing-object and floating-equation controls: size from the
// common attributes, position from the reference areas (or where paragraph
// layout put a treat-as-char object), room for the caption, then the shape.
#include <algorithm>

#include "renderer/composer.h"
#include "renderer/layout/paragraph_layout/paragraph_layout.h"
#include "renderer/layout/picture_footnote.h"
#include "renderer/layout/shape_layout/shape_internal.h"

namespace drel::shape {

namespace {

// Turns one control of a paragraph into nodes under the parent, in steps that feed one another. An
// equation leaves early for its own layout; for a drawing object the size is settled first, since
// the position is computed from it, and the room taken by a left or top caption then shifts the
// shape. The shape goes into the tree before its caption, whose place is reckoned from the shape's
// shifted corner. Caption height is measured before anything is drawn, because both the shift and
// the vertical alignment of the caption depend on it.
double relative(double reference, uint32_t hundredths) { return reference * hundredths / 10000.0; }

// Caption paragraphs one below the other from y in a column of x and width.
void layout_caption(LayoutEngine& engine, RenderTree& tree, RenderNode& parent, const model::Caption& caption,
                    const layout::SectionContext& section, size_t para_index, double x, double width, double y,
                    double height) {
    const BoundingBox area{x, y, width, height};
    for (const model::HwpParagraph& p : caption.paragraphs) {
        text::ComposedParagraph cp = text::compose_paragraph(p);
        // Page numbers and the caption number go into the composed text first, because
        // layout_paragraph works from cp and would otherwise lay out the unfilled text.
        text::fill_page_number_placeholders(cp.lines, p, engine.current_page_number, engine.total_page_count);
        insert_caption_number(cp, p);
        layout::ParagraphLayoutOptions opt;
        opt.section_index = section.section_index;
        // Every caption paragraph carries the index of the paragraph that holds the object, not
        // its own place in the caption.
        opt.para_index = para_index;
        opt.source = &p;
        opt.bin_data = section.bin_data;
        // The returned y is the top of the next paragraph, which is what stacks them.
        y = layout::layout_paragraph(engine, tree, parent, cp, section.styles, area, y, 0, cp.lines.size(), opt);
    }
}

}  // namespace

// Nesting starts from depth 0 with no outer group origin, so each control placed on the page has
// the whole nesting allowance to itself. The values are given by position and must follow the
// field order of ShapeContext.
ShapeContext make_shape_context(LayoutEngine& engine, RenderTree& tree, const layout::SectionContext& section) {
    return ShapeContext{engine, tree, section.styles, section.bin_data, section.section_index,
                        section.outline_numbering_id, 0, std::nullopt};
}

std::pair<double, double> shape_size_px(const LayoutEngine& engine, const model::CommonObjAttr& c,
                                        const BoundingBox& column, const BoundingBox& page,
                                        const BoundingBox& paper) {
    double w = 0.0, h = 0.0;
    // Relative sizes are shares of 10000: a width of 5000 against a 600 px column gives 300 px.
    // Column and Para both take the full column, without subtracting the paragraph's margins.
    switch (c.width_rel_to) {
        case model::SizeRelTo::Paper: w = relative(paper.width, c.width); break;
        case model::SizeRelTo::Page: w = relative(page.width, c.width); break;
        case model::SizeRelTo::Column:
        case model::SizeRelTo::Para: w = relative(column.width, c.width); break;
        case model::SizeRelTo::Absolute: w = engine.px(static_cast<int32_t>(c.width)); break;
    }
    switch (c.height_rel_to) {
        case model::SizeRelTo::Paper: h = relative(paper.height, c.height); break;
        case model::SizeRelTo::Page: h = relative(page.height, c.height); break;
        // A height relative to the column or paragraph is a share of the column,
        // as the width is.
        case model::SizeRelTo::Column:
        case model::SizeRelTo::Para: h = relative(column.height, c.height); break;
        case model::SizeRelTo::Absolute: h = engine.px(static_cast<int32_t>(c.height)); break;
    }
    return {w, h};
}

double caption_height_px(const LayoutEngine& engine, const model::Caption& caption) {
    double total = 0.0;
    for (const model::HwpParagraph& p : caption.paragraphs) {
        const text::ComposedParagraph cp = text::compose_paragraph(p);
        if (cp.lines.empty()) {
            total += engine.px(400);
            continue;
        }
        for (size_t i = 0; i < cp.lines.size(); ++i) {
            total += engine.px(cp.lines[i].line_height);
            if (i + 1 < cp.lines.size()) total += engine.px(cp.lines[i].line_spacing);
        }
    }
    return total;
}

void layout_shape_control(LayoutEngine& engine, RenderTree& tree, RenderNode& parent,
                          std::span<const model::HwpParagraph> paragraphs, size_t para_index, size_t control_index,
                          const layout::SectionContext& section, const BoundingBox& column, const BoundingBox& page,
                          const BoundingBox& paper, double para_y, uint8_t alignment,
                          const TextBoxContinuations& continuations) {
    if (para_index >= paragraphs.size()) return;
    layout_paragraph_shape(engine, tree, parent, paragraphs[para_index], para_index, control_index, section, column,
                           page, paper, para_y, alignment, continuations);
}

void layout_paragraph_shape(LayoutEngine& engine, RenderTree& tree, RenderNode& parent,
                            const model::HwpParagraph& para, size_t para_index, size_t control_index,
                            const layout::SectionContext& section, const BoundingBox& column, const BoundingBox& page,
                            const BoundingBox& paper, double para_y, uint8_t alignment,
                            const TextBoxContinuations& continuations) {
    if (control_index >= para.controls.size()) return;
    if (const auto* eq = para.controls[control_index].get_if<model::ControlKind::Equation>()) {
        ShapeContext ctx = make_shape_context(engine, tree, section);
        detail::layout_floating_equation(ctx, parent, para, para_index, control_index, *eq, column, para_y, alignment);
        return;
    }
    const model::ShapeObject* shape = para.controls[control_index].shape();
    if (!shape) return;

    const text::ResolvedParaStyle* ps = layout::para_style_of(section.styles, para.para_shape_id);
    const double margin_left = ps ? ps->margin_left : 0.0, margin_right = ps ? ps->margin_right : 0.0;
    // The height is what remains of the column below the paragraph's top: with a column at 100
    // that is 800 high and para_y 300, 600 is left. A paragraph starting above the column keeps
    // the full 800.
    const BoundingBox para_box{column.x + margin_left, para_y, column.width - margin_left - margin_right,
                               column.height - std::max(0.0, para_y - column.y)};

    const model::CommonObjAttr& common = shape->common();
    auto [w, h] = shape_size_px(engine, common, column, page, paper);
    const model::ShapeComponent& comp = shape->component();
    const double cw = engine.px(static_cast<double>(comp.cur_width));
    const double ch = engine.px(static_cast<double>(comp.cur_height));
    // The component's current size can only enlarge the box, each axis on its own: w 200 with cw
    // 240 becomes 240, while cw 150 leaves 200. This has to come before the position and caption
    // steps, which use w and h.
    if (cw > 0 && cw > w) w = cw;
    if (ch > 0 && ch > h) h = ch;

    double x = 0.0, y = 0.0;
    std::optional<layout::InlinePosition> recorded;
    // The empty cell path looks the object up at page level. When no position was recorded, a
    // treat-as-char object is positioned like a floating one.
    if (common.treat_as_char)
        recorded = layout::find_inline_control_position(tree, section.section_index, para_index, control_index,
                                                        CellPath{});
    if (recorded) {
        x = recorded->x;
        y = recorded->y;
    } else {
        std::tie(x, y) = layout::compute_object_position(engine, common, w, h, para_box, column, page, paper, para_y,
                                                         alignment);
    }

    const model::Caption* caption = shape->caption();
    double shift_x = 0.0, shift_y = 0.0, cap_h = 0.0, gap = 0.0;
    if (caption) {
        cap_h = caption_height_px(engine, *caption);
        gap = engine.px(caption->gap);
        // Only left and top captions move the shape, as right and bottom ones lie past its far
        // edge. With y 100, a top caption 20 high and a gap of 5, the caption keeps y 100 and the
        // shape starts at 125.
        if (caption->direction == model::CaptionDirection::Left) shift_x = engine.px(caption->width) + gap;
        if (caption->direction == model::CaptionDirection::Top) shift_y = cap_h + gap;
    }

    ShapeContext ctx = make_shape_context(engine, tree, section);
    const ShapeSource source{para_index, control_index, CellPath{}};
    layout_shape_object(ctx, parent, *shape, BoundingBox{x + shift_x, y + shift_y, w, h}, source, continuations);

    if (!caption) return;
    const double ox = x + shift_x, oy = y + shift_y;
    double cx = 0.0, cy = 0.0, cwidth = 0.0;
    switch (caption->direction) {
        case model::CaptionDirection::Top:
        case model::CaptionDirection::Bottom:
            cx = ox;
            cwidth = w;
            // A bottom caption leaves shift_y at 0, so a shape at 100 that is 50 high with a gap
            // of 5 puts it at 155.
            cy = caption->direction == model::CaptionDirection::Top ? y : oy + h + gap;
            break;
        case model::CaptionDirection::Left:
        case model::CaptionDirection::Right: {
            // Side captions have their own stored width, whereas those above or below take the
            // shape's.
            cwidth = engine.px(caption->width);
            cx = caption->direction == model::CaptionDirection::Left ? x : ox + w + gap;
            // Height left beside the caption: a shape 100 high and a caption of 40 leave 60, so
            // Center moves it down 30 and Bottom 60. A caption taller than the shape gets 0 and
            // starts level with the shape's top whatever its alignment.
            const double free = std::max(0.0, h - cap_h);
            cy = oy + (caption->vertical_align == model::VertAlign::Center   ? free / 2
                       : caption->vertical_align == model::VertAlign::Bottom ? free
                                                                             : 0.0);
            break;
        }
    }
    layout_caption(engine, tree, parent, *caption, section, para_index, cx, cwidth, cy, cap_h);
}

}  // namespace drel::shape

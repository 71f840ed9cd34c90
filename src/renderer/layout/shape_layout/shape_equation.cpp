// Equations placed by drawing-object layout: floating equations of a
// paragraph and equations standing in text boxes.
//
// Equations are sized and drawn as paragraph layout sizes and draws the
// equations of its lines.
#include <algorithm>

#include "renderer/equation/layout.h"
#include "renderer/layout/shape_layout/shape_internal.h"

namespace drel::shape {

detail::EquationLayout detail::layout_equation(const LayoutEngine& engine, const model::Equation& eq) {
    const equation::EquationBox ext = equation::layout_equation_control(eq, engine.dpi);
    EquationLayout e;
    e.width = ext.width;
    e.height = ext.height;
    e.baseline = ext.baseline;
    return e;
}

layout::EquationNode detail::equation_node(const ShapeContext& ctx, const model::Equation& eq,
                                           const layout::SourceLocation& source) {
    layout::EquationNode n = layout::equation_render_node(eq, equation::layout_equation_control(eq, ctx.engine.dpi));
    n.source = source;
    return n;
}

void detail::layout_floating_equation(ShapeContext& ctx, RenderNode& parent, const model::HwpParagraph& para,
                                      size_t para_index, size_t control_index, const model::Equation& eq,
                                      const BoundingBox& column, double para_y, uint8_t alignment) {
    if (layout::find_inline_control_position(ctx.tree, ctx.section_index, para_index, control_index, CellPath{}))
        return;
    const EquationLayout e = layout_equation(ctx.engine, eq);
    double x = column.x;
    const double free = std::max(0.0, column.width - e.width);
    if (alignment == 3 || alignment == 4) x += free / 2;
    else if (alignment == 2) x += free;
    const double line_base = para.line_segs.empty() ? std::max(e.baseline, 0.85 * e.height)
                                                    : ctx.engine.px(para.line_segs.front().baseline_distance);
    const double y = para_y + std::max(0.0, line_base - e.baseline);
    parent.children.push_back(ctx.tree.make_node(
        equation_node(ctx, eq, layout::SourceLocation{ctx.section_index, para_index, control_index}),
        BoundingBox{x, y, e.width, e.height}));
}

}  // namespace drel::shape

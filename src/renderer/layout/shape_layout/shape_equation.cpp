// Equations placed by drawing-object layout: floating equations of a
// paragraph and equations standing in text boxes.
//
// The equation engine is not part of the library yet: an equation takes its
// object size (or one font size when it has none) and draws its script as
// text on the baseline.
#include <algorithm>

#include <fmt/format.h>

#include "renderer/layout/shape_layout/shape_internal.h"

namespace drel::shape {

namespace {

void append_escaped(std::string& out, std::string_view s) {
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default:
                if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') out += c;
                break;
        }
    }
}

}  // namespace

detail::EquationLayout detail::layout_equation(const LayoutEngine& engine, const model::Equation& eq) {
    EquationLayout e;
    e.font_size = engine.px(eq.font_size > 0 ? static_cast<double>(eq.font_size) : 1000.0);
    // The laid-out box of the script: one line of its text.
    const double laid_height = e.font_size * 1.2;
    const double laid_ascent = e.font_size;
    const double laid_width = e.font_size * 0.5 * static_cast<double>(std::min<size_t>(eq.script.size(), 400));
    const auto common_w = static_cast<int32_t>(eq.common.width), common_h = static_cast<int32_t>(eq.common.height);
    e.width = common_w != 0 ? engine.px(common_w) : laid_width;
    // A negative height leaves nothing to clamp the baseline into: it counts as 0.
    e.height = std::max(0.0, common_h != 0 ? engine.px(common_h) : laid_height);
    if (eq.baseline >= 1 && eq.baseline <= 100) e.baseline = e.height * eq.baseline / 100.0;
    else if (eq.baseline > 100) e.baseline = engine.px(eq.baseline);
    else e.baseline = laid_ascent * e.height / std::max(laid_height, 0.001);
    e.baseline = std::clamp(e.baseline, 0.0, e.height);

    e.svg = fmt::format(R"~(<text x="0" y="{}" font-size="{}" fill="{}">)~", e.baseline, e.font_size,
                        layout::color_to_hex(eq.color));
    append_escaped(e.svg, eq.script);
    e.svg += "</text>";
    return e;
}

layout::EquationNode detail::equation_node(const ShapeContext&, const model::Equation& eq, const EquationLayout& e,
                                           const layout::SourceLocation& source) {
    layout::EquationNode n;
    n.source = source;
    n.svg = e.svg;
    n.color_text = layout::color_to_hex(eq.color);
    n.layout_width = e.width;
    n.layout_height = e.height;
    n.font_size = e.font_size;
    n.color = eq.color;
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
        equation_node(ctx, eq, e, layout::SourceLocation{ctx.section_index, para_index, control_index}),
        BoundingBox{x, y, e.width, e.height}));
}

}  // namespace drel::shape

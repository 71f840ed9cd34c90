#pragma once
// Pieces shared by the drawing-object layout files; not for other modules.

#include "renderer/layout/shape_layout/shape_layout.h"

namespace drel::shape::detail {

inline layout::SourceLocation source_location(const ShapeContext& ctx, const ShapeSource& source) {
    return layout::SourceLocation{ctx.section_index, source.para_index, source.control_index};
}

inline layout::ShapeTransform shape_transform(const model::ShapeComponent& c) {
    return layout::shape_component_transform(c);
}

// A Group node with the group's members (called by layout_shape_object).
void layout_group(ShapeContext& ctx, RenderNode& parent, const model::GroupShape& group, const BoundingBox& box,
                  const ShapeSource& source);

// Picture, chart and OLE objects in their settled box.
void layout_picture_object(ShapeContext& ctx, RenderNode& parent, const model::Picture& picture,
                           const BoundingBox& box);
void layout_chart_object(ShapeContext& ctx, RenderNode& parent, const model::ChartShape& chart, const BoundingBox& box,
                         const ShapeSource& source);
void layout_ole_object(ShapeContext& ctx, RenderNode& parent, const model::OleShape& ole, const BoundingBox& box);

// The text of an SVG image element drawing raster bytes into a box, with a
// data URI of the given MIME type.
std::string raster_image_fragment(std::span<const uint8_t> bytes, std::string_view mime, const BoundingBox& box);

// An equation's size (px) and its baseline from its top (px), within [0, height].
struct EquationLayout {
    double width = 0.0;
    double height = 0.0;
    double baseline = 0.0;
};
EquationLayout layout_equation(const LayoutEngine& engine, const model::Equation& equation);

// The Equation node payload of an equation, with its source location.
layout::EquationNode equation_node(const ShapeContext& ctx, const model::Equation& equation,
                                   const layout::SourceLocation& source);

// A floating equation of a paragraph, unless paragraph layout drew it in a line.
void layout_floating_equation(ShapeContext& ctx, RenderNode& parent, const model::HwpParagraph& para,
                              size_t para_index, size_t control_index, const model::Equation& equation,
                              const BoundingBox& column, double para_y, uint8_t alignment);

}  // namespace drel::shape::detail

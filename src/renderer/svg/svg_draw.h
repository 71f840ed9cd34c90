#pragma once
// The drawing operations of the SVG writer, one family per source file:
// shapes and paints (svg_shapes.cpp), text runs (svg_text.cpp), pictures
// (svg_image.cpp) and form controls (svg_form.cpp). Each appends to the
// renderer's output and registers the definitions it needs.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "renderer/layout/render_tree.h"
#include "renderer/svg/svg_renderer.h"

namespace drel::render {

// ---- shapes and paints ----

void draw_line(SvgRenderer& r, double x1, double y1, double x2, double y2, const layout::LineStyle& style);
void draw_rect(SvgRenderer& r, double x, double y, double width, double height, double corner_radius,
               const layout::ShapeStyle& style, const std::optional<layout::GradientFill>& gradient);
void draw_ellipse(SvgRenderer& r, double cx, double cy, double rx, double ry, const layout::ShapeStyle& style,
                  const std::optional<layout::GradientFill>& gradient);
void draw_path(SvgRenderer& r, const std::vector<layout::PathCommand>& commands, const layout::ShapeStyle& style,
               const std::optional<layout::GradientFill>& gradient);

// True when the transform needs a group (a NaN rotation counts as a rotation).
bool transform_needs_group(const layout::ShapeTransform& t);
// Writes the transform group's start tag when the transform does anything.
void open_transform_group(SvgRenderer& r, const layout::ShapeTransform& t, const layout::BoundingBox& box);

// The fill attribute text, beginning with a space.
std::string svg_fill_attr(SvgRenderer& r, const layout::ShapeStyle& style,
                          const std::optional<layout::GradientFill>& gradient);
// Registers one gradient definition and returns its id ("grad<n>").
std::string define_gradient(SvgRenderer& r, const layout::GradientFill& g);
// Registers an arrow-head marker once per page and returns its id. The id
// names everything that shapes the head: kind, end, colour, size index, the
// line width and the head length.
std::string define_arrow_marker(SvgRenderer& r, std::string_view color_text, double width, double length,
                                uint8_t kind, uint8_t size, bool at_start);

// ---- text runs ----

void draw_text_run(SvgRenderer& r, std::string_view text, double x, double baseline, const layout::TextRunNode& run);
void draw_char_overlap(SvgRenderer& r, std::string_view text, const layout::TextRunNode& run, uint8_t border,
                       int8_t inner_size, double x, double y, double width, double height);
void draw_decoration_line(SvgRenderer& r, double x1, double y1, double x2, double y2, std::string_view color,
                          uint8_t shape);

// ---- pictures ----

void draw_image(SvgRenderer& r, const layout::ImageNode& image, const layout::BoundingBox& box);
void draw_image_tiles(SvgRenderer& r, std::span<const uint8_t> bytes, std::string_view uri,
                      const layout::BoundingBox& box, bool tile_x, bool tile_y,
                      std::optional<std::pair<double, double>> natural_size, std::string_view filter);

// ---- form controls ----

void draw_form_object(SvgRenderer& r, const layout::FormObjectNode& form, const layout::BoundingBox& box);

}  // namespace drel::render

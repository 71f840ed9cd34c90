#pragma once
// Chart element formats drawn as items: the box of an element (fill, two-
// colour gradient in 48 strips, outline, and shadow, glow and soft edge as
// layers of translucent shapes), series lines with their shadow and glow,
// the placement of an element's items into its manual layout, and the chart
// area's own background. Everything is counted against the drawing's budget.

#include <optional>
#include <span>
#include <vector>

#include "docx/read/chart/primitives.h"
#include "docx/xml.h"
#include "word/doc/model.h"

namespace tressel::docx {

// An opacity of 0..1 in 100,000ths, rounded half away from zero (NaN is 0).
uint32_t chart_opacity(double a);

// The element's box over `rect`.
void draw_area_format(ChartItems& out, const doc::ChartAreaFormat& f, const doc::Quad& rect);

// A series line with its shadow and glow: `color` and `width` where the
// format gives no line colour or width.
void draw_formatted_line(ChartItems& out, std::vector<doc::PathSegment>&& segs, const doc::ChartAreaFormat& f,
                         doc::Rgb color, float width);

// The outline of the path moved by (dx, dy) and stroked `width` wide (round
// joins and caps, miter limit 4), as a filled path of that colour and opacity.
void push_stroke_outline(std::span<const doc::PathSegment> segs, double dx, double dy, float width, doc::Rgb color,
                         double opacity, ChartItems& out);

// Moves and scales the items into `target` (when given; their union of
// shapes, texts and pictures maps onto it) and gives the texts the format's
// font size and colour.
void place_element_items(std::span<doc::GraphicItem> items, const doc::ChartAreaFormat& f,
                         const std::optional<doc::Quad>& target);

// The smallest rectangle holding every shape, text and picture (paths take
// no part); none when there is none.
std::optional<doc::Quad> items_box(std::span<const doc::GraphicItem> items);

// A rectangle as one filled path.
void push_filled_rect(ChartItems& out, const doc::Quad& rect, doc::Rgb color, double opacity);

// The polygon cut to dot(p - centre, dir) - offset >= 0 (`keep_above`) or <= 0.
std::vector<doc::PointF> clip_polygon_half_plane(std::vector<doc::PointF>&& points, doc::PointF centre,
                                                 doc::PointF dir, float offset, bool keep_above);

// A move to the first point and a line to each further one.
std::vector<doc::PathSegment> points_to_segs(std::vector<doc::PointF>&& points);

// The chart area's box as the chart space's own `c:spPr` describes it:
// white without one.
void draw_chart_background(ChartItems& out, const XmlElement& chart_space, std::span<const doc::Rgb> theme_colors,
                           float width, float height);

}  // namespace tressel::docx

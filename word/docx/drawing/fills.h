#pragma once
// Shape fills: the normal form of a solid or gradient fill, a separate fill
// opacity folded into a fill, the opacity of a DrawingML solid fill, and the
// gradient stop and colour readers of the DrawingML, Word 2010 and VML
// vocabularies.
//
// A gradient is held by value inside its fill, so changing one fill's
// gradient never reaches another fill that was copied from it.

#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "docx/read/color_services.h"
#include "docx/xml.h"
#include "word/doc/model.h"

namespace tressel::docx {

inline constexpr size_t kMaxGradientStops = 10;

// Solid: transparency 0..100. Gradient: the first 10 stops clamped and
// sorted by position (stable); none left gives no fill, one a solid fill;
// a linear angle in [0, 360), focus and tile rectangles within +-1000.
std::optional<doc::ShapeFill> sanitize_fill(const doc::ShapeFill& fill);

// Every transparency t becomes 100 - a * (100 - t), `opacity` a clamped to
// 0..1 (not finite: 1).
doc::ShapeFill apply_fill_alpha(const doc::ShapeFill& fill, float opacity);

// The stops of `a:gsLst` in document order: at most `max` `a:gs` elements
// are looked at, one without a colour gives no stop; positions in percent.
// `placeholder` is what "phClr" stands for.
std::vector<doc::GradStop> read_gradient_stops(const XmlElement* gs_lst, size_t max,
                                               std::span<const doc::Rgb> theme_colors,
                                               const std::optional<DrawingColor>& placeholder);
// The same over `w14:gsLst` and `w14:gs`, colours by `read_w14_color`.
std::vector<doc::GradStop> read_w14_gradient_stops(const XmlElement* gs_lst, size_t max,
                                                   std::span<const doc::Rgb> theme_colors);
// The stops of a VML `colors` list "pos colour;pos colour;...": at most
// `max` pieces (empty ones too), each stop with the given transparency.
std::vector<doc::GradStop> read_vml_gradient_stops(std::optional<std::string_view> colors, size_t max,
                                                   float transparency);
// One piece "pos colour" of that list.
std::optional<doc::GradStop> parse_vml_gradient_stop(std::string_view piece, float transparency);

// The colour of the first `w14:srgbClr` or `w14:schemeClr` child of `e`,
// with its `w14:alpha` (a transparency), `w14:lumMod` and `w14:lumOff`.
std::optional<DrawingColor> read_w14_color(const XmlElement& e, std::span<const doc::Rgb> theme_colors);

// The `a:alpha` of the colour of the first `a:solidFill` of a
// shape-properties element as a fraction; 1 when any of it is missing.
float solid_fill_alpha(const XmlElement* sp_pr);

}  // namespace tressel::docx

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

// The `a:alpha` of the colour of the first `a:solidFill` of a
// shape-properties element as a fraction; 1 when any of it is missing.
float solid_fill_alpha(const XmlElement* sp_pr);

}  // namespace tressel::docx

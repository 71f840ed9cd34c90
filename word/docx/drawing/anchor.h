#pragma once
// The placement of a floating DrawingML object: one `wp:anchor` read into the
// word model's `Float`.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "docx/xml.h"
#include "word/doc/model.h"

namespace tressel::docx {

// Bounds of a wrap polygon: elements looked at, points kept, and the
// coordinate range (the frame spans 0..21600 on each axis).
inline constexpr size_t kWrapPolygonMaxElements = 1'025;
inline constexpr size_t kWrapPolygonMaxPoints = 1'024;
inline constexpr int32_t kWrapPolygonMaxCoord = 86'400;
// Distances from the text are held to 0..1,584 pt.
inline constexpr float kMaxWrapDistancePt = 1'584.0f;

// Reads the anchor's attributes (stacking order, locks, overlap, behind
// flag, distances, cell layout) and its wrap and position children; an
// `mc:AlternateContent` child is read through its `mc:Fallback` only. The
// fields the anchor's other children carry (locks, effect extent, transform,
// alternative text) are left at their defaults: `wrap` Square, both
// relative bases Column, everything else zero, empty or unset. Never fails.
doc::Float read_anchor_float(const XmlElement& anchor);

// The polygon of a `wp:wrapPolygon`: none for fewer than 3 points and for the
// unedited default frame polygon; the closing point dropped.
std::optional<doc::Shared<doc::WrapPolygon>> read_wrap_polygon(const XmlElement& polygon);

}  // namespace tressel::docx

#pragma once
// Border lines, border sets, shadings and cell margins: the small readers
// every property reader shares. None of them fails; missing or unreadable
// attributes take the defaults.

#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "docx/read/theme_context.h"
#include "docx/xml.h"
#include "word/doc/model.h"

namespace tressel::docx {

inline constexpr float kMaxBorderWidth = 12.0f;
inline constexpr float kMaxBorderSpace = 31.0f;
inline constexpr size_t kMaxShadingValueBytes = 64;

// The attributes a shading binding keeps, in their written order.
extern const std::array<std::string_view, 9> kShadingAttributeNames;

// One border element (`w:top`, `w:insideH`, `w:bdr`...): style (single
// when `w:val` is missing), width in eighths of a point (0.5 and implicit
// when `w:sz` is missing), colour (none for "auto"), space in points.
// Theme colours, frames and shadows of borders are not read.
doc::Border read_border(const XmlElement& e);
// A border set, its sides chosen by local name (start and end as left and
// right, between and insideH as between); diagonals only in `w:tcBorders`.
doc::Borders read_borders(const XmlElement& e);
// The theme binding of a `w:shd`; none for "nil" and for a clear shading
// without theme attributes whose colour says it all.
std::optional<doc::ShadingBinding> read_shading(const ThemeContext& ctx, const XmlElement& shd);
// The kept attributes of a binding that are written back with it: those of
// kShadingAttributeNames, in that order, with values of at most 64 bytes.
// The views point into the binding.
std::vector<std::pair<std::string_view, std::string_view>> kept_shading_attributes(const doc::ShadingBinding& b);
// Top, left (else start), bottom, right (else end): the first child of
// each name, `w:w` in twentieths of a point clamped to 0..1584; 0 when
// missing.
doc::Quad read_cell_margins(const XmlElement& e);

}  // namespace tressel::docx

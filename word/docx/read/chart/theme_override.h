#pragma once
// The colour scheme a chart is drawn with: the document theme's colours with
// those of the chart's own theme override part (reached through a
// relationship of the theme-override type) put in their place. Nothing is
// reported; whatever cannot be read leaves the colours as they were.

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "docx/package.h"
#include "word/doc/model.h"

namespace tressel::docx {

// Theme override parts above this size are not read.
inline constexpr size_t kChartOverrideMaxBytes = 1'048'576;

// The twelve scheme colours (dk1 .. folHlink) of the chart part `chart_part`.
std::array<doc::Rgb, 12> read_chart_theme_override(const PartMap& parts, std::string_view chart_part,
                                                   std::span<const doc::Rgb> base);

// The twelve colours: `base` (entry by entry, the built-in scheme past its
// end) with the colours of the override part's `a:clrScheme`.
std::array<doc::Rgb, 12> read_theme_override_colors(std::optional<std::string_view> bytes,
                                                    std::span<const doc::Rgb> base);

}  // namespace tressel::docx

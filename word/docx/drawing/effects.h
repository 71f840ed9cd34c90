#pragma once
// Shape effects (outer shadow, glow, soft edge) and line details (join,
// dash, cap, compound type) of DrawingML shapes, and the effects preset a
// theme's format scheme names.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "docx/xml.h"
#include "word/doc/model.h"

namespace tressel::docx {

// The first outer shadow, glow and soft edge of `a:effectLst`, normalised.
doc::ShapeEffects read_shape_effects(const XmlElement& effect_lst, std::span<const doc::Rgb> theme_colors);

// The transparency in percent that the `a:alpha` of an effect's colour
// element says (no colour element: 0; no alpha: opaque).
float read_effect_transparency(const XmlElement& effect);

// The join (round over bevel over miter, wherever they stand), dash, cap and
// compound type of `a:ln`; all absent without an element.
doc::ShapeLine read_shape_line(const XmlElement* ln);

// The theme effects preset of a format scheme name "MIRN Effects: <word>":
// plain 0, subtle 1, soft 2, strong 3, glow 4 (ASCII case free); 5 for no
// preset.
inline constexpr uint8_t kNoThemeEffectsPreset = 5;
uint8_t parse_theme_effects_preset(std::optional<std::string_view> scheme_name);

}  // namespace tressel::docx

#pragma once
// Text effects of runs in the Word 2010 namespace (`w14:glow`,
// `w14:shadow`, `w14:reflection`, `w14:textOutline`, `w14:textFill`), the
// w14 text fill, and the one colour that stands for a text fill.

#include <optional>
#include <span>

#include "docx/xml.h"
#include "word/doc/model.h"

namespace tressel::docx {

// Merges one `w:rPr` child into `effects`, replacing the member it names
// whole; true when the child was one of the five effects, false (and
// `effects` unchanged) for any other element.
bool read_w14_text_effects(const XmlElement& e, std::span<const doc::Rgb> theme_colors, doc::TextEffects& effects);

// The fill of `w14:noFill`, `w14:solidFill` or `w14:gradFill` (the element
// itself or its first child of these names); none without a usable fill.
// A gradient without `w14:lin` runs at 90 degrees; one stop stays a gradient.
std::optional<doc::TextFill> read_w14_text_fill(const XmlElement& e, std::span<const doc::Rgb> theme_colors);

// The colour of a solid fill, or of the middle stop (index n/2) of a gradient.
std::optional<doc::Rgb> text_fill_color(const doc::TextFill& fill);

}  // namespace tressel::docx

#pragma once
// Text effects of runs in the Word 2010 namespace (`w14:glow`,
// `w14:shadow`, `w14:reflection`, `w14:textOutline`, `w14:textFill`).

#include <span>

#include "docx/xml.h"
#include "word/doc/model.h"

namespace tressel::docx {

// Merges one `w:rPr` child into `effects`; true when the child was a text
// effect. Not read yet: every child is left alone and gives false.
bool read_w14_text_effects(const XmlElement& e, std::span<const doc::Rgb> theme_colors, doc::TextEffects& effects);

}  // namespace tressel::docx

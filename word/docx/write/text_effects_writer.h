#pragma once
// Text effects of a run (glow, shadow, reflection, outline, glyph fill) as
// the Word 2010 `w14` run properties, from a normalised copy of the record.

#include <string>

#include "word/doc/model.h"

namespace tressel::docx {

void write_text_effects(std::string& out, const doc::TextEffects& effects);
// `w14:srgbClr`, with `w14:alpha` when the transparency is above 0.
void write_w14_color(std::string& out, const doc::Rgb& color, float transparency);

}  // namespace tressel::docx

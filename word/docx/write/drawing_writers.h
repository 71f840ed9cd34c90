#pragma once
// DrawingML writers shared by the parts that draw: the effect list of a
// shape or a theme's effect style.

#include <string>

#include "word/doc/model.h"

namespace tressel::docx {

// `a:effectLst` with the glow, the outer shadow and the soft edge the
// effects keep once sanitised; nothing when none is left.
void write_effect_list(std::string& out, const doc::ShapeEffects& effects);

}  // namespace tressel::docx

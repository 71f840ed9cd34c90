#pragma once
// Laying one property record over another: the later record's set members
// win, an unset member leaves the base alone. Colours and shadings travel
// with their theme bindings, explicit fonts cancel theme-font slots, text
// effects and OpenType features merge member by member.

#include "word/doc/model.h"
#include "word/doc/model_ops.h"

namespace tressel::docx {

// The run's `fmt_change` is taken from the overlay like any other member,
// so an effective run keeps the change record of its own properties.
void overlay_char_props(doc::CharProps& base, const doc::CharProps& overlay);

// Tabs, borders, numbering and line spacing are replaced whole, the frame
// merged with its position and alignment of each axis as pairs;
// `conditional_style`, `num_change` and `fmt_change` are never taken. The
// word model's own overlay, under the name the style code uses.
inline void overlay_para_props(doc::ParaProps& base, const doc::ParaProps& overlay) {
    doc::para_props_overlay(base, overlay);
}

}  // namespace tressel::docx

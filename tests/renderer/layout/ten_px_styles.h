#pragma once
// A style set for column-flow fixtures: one character style whose family has
// no metrics, so Hangul letters at 10 px measure 10 px each, and one
// left-aligned paragraph style.

#include "renderer/style_resolver.h"

namespace drel::layout {

inline text::ResolvedStyleSet ten_px_styles() {
    text::ResolvedStyleSet s;
    text::ResolvedCharStyle cs;
    cs.font_size = 10.0;
    cs.font_family = "Missing Family";
    cs.font_families.fill("Missing Family");
    s.char_styles.push_back(cs);
    text::ResolvedParaStyle ps;
    ps.alignment = 1;  // left
    s.para_styles.push_back(ps);
    return s;
}

}  // namespace drel::layout

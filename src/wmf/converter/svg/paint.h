#pragma once
// Strokes, fills, text backgrounds and text styles of the metafile player:
// the SVG attributes and definitions that stand for a pen, a brush and a
// font.

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "wmf/converter/graphics_object.h"
#include "wmf/converter/svg/svg_node.h"

namespace drel::wmf {

struct SvgStroke {
    std::string line_cap = "butt";
    std::string dash_array = "none";
    std::string line_join = "miter";
    ColorRef color = 0;
    float opacity = 1.0f;
    int16_t width = 1;
    bool hidden = false;
};

SvgStroke svg_default_stroke();
SvgStroke stroke_from_pen(const Pen& pen);
SvgStroke stroke_from_brush(const Brush& brush);
// "stroke" "none" for a hidden stroke, else the six stroke attributes.
void apply_stroke(SvgNode& element, const SvgStroke& stroke);

// "#RRGGBB" in upper-case hexadecimal.
std::string color_text(ColorRef color);

// text_align_h 2 "end", 6 "middle", else "start"; text_align_v 2
// "text-bottom", 6 "central", else "auto".
const char* text_anchor_for(uint16_t text_align_h);
const char* dominant_baseline_for(uint16_t text_align_v);

// The paint of a brush: a colour text or "none", or a pattern element for
// the caller to give an id and keep among the definitions.
using SvgFill = std::variant<std::string, SvgNode>;

SvgFill fill_from_brush(const Brush& brush);
// The filter that puts a brush behind text.
SvgNode text_background_filter(const Brush& brush);
// "data:image/png;base64,..." of a picture the PNG encoder takes, else
// "data:image/bmp;base64,..." of the bytes as they are.
std::string image_data_url(std::span<const uint8_t> picture);

// The text style of a font at a text position: attributes set on the
// element, and the style declarations returned.
std::vector<std::string> wmf_text_style(const Font& font, SvgNode& element, int16_t x, int16_t y);

}  // namespace drel::wmf

#pragma once
// Helpers shared by the text drawing of the SVG writer.

#include <optional>
#include <string>
#include <string_view>

#include "renderer/text_style.h"

namespace drel::render::detail {

// The font size, 12 when it is not a positive finite number.
double effective_font_size(double font_size);

// font-family, font-size, and bold/italic attributes of a run.
std::string font_attributes(const text::TextStyle& style, std::string_view size_text);

}  // namespace drel::render::detail

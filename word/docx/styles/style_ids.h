#pragma once
// Style ids as the reader stores them.

#include <string>
#include <string_view>

#include "docx/read/theme_context.h"

namespace tressel::docx {

// The id under which a style written as `id` is stored: the context's
// mapped value when the map holds the id (an empty value included), the id
// itself otherwise.
std::string map_style_id(const ThemeContext& ctx, std::string_view id);

}  // namespace tressel::docx

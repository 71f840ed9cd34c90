/*
 * Looks a style id up in the theme context's map and returns a copy of the result.
 */
#include "docx/styles/style_ids.h"

namespace tressel::docx {

std::string map_style_id(const ThemeContext& ctx, std::string_view id) {
    if (ctx.style_ids.empty()) return std::string(id);
    const auto it = ctx.style_ids.find(std::string(id));
    return it != ctx.style_ids.end() ? it->second : std::string(id);
}

}  // namespace tressel::docx

#pragma once
// The font table patch: every font entry named "나눔명조" without an
// alternate name gets `w:altName` "Nanum Myeongjo", inserted in place so the
// rest of the part stays byte for byte.

#include <optional>
#include <string>
#include <string_view>

namespace tressel::docx {

inline constexpr size_t kFontTableMaxBytes = 8'388'608;
inline constexpr size_t kFontTableMaxFonts = 1'024;
inline constexpr size_t kFontTableMaxDepth = 256;

// The patched text; none when there is nothing to patch or the part cannot be
// read within the limits (the part is then kept unchanged).
std::optional<std::string> add_font_alt_names(std::string_view bytes);

}  // namespace tressel::docx

#pragma once
// Texts kept to their visible characters: control characters dropped, at
// most a given number of characters kept. Shared by the SmartArt
// description and the chart texts, so it lives in the word model library.

#include <cstddef>
#include <string>
#include <string_view>

namespace tressel::docx {

// True for the C0 and C1 control characters (U+0000-U+001F, U+007F-U+009F).
constexpr bool is_control_char(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

// At most `max_chars` characters of the text, control characters removed
// without being counted. Invalid UTF-8 bytes come out as U+FFFD.
std::string keep_visible_chars(std::string_view text, size_t max_chars);

}  // namespace tressel::docx

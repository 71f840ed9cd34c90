#pragma once
// Text clean-up shared by chart and diagram texts.

#include <cstddef>
#include <string>
#include <string_view>

namespace tressel::docx {

// The first `n` characters of the text that are not control characters
// (U+0000-U+001F and U+007F-U+009F are skipped and do not count). Invalid
// UTF-8 is read as U+FFFD.
std::string keep_visible_chars(std::string_view text, size_t n);

}  // namespace tressel::docx

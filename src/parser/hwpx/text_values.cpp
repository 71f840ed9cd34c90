/*
 * Splits UTF-8 text at Unicode white space by decoding one character at a time.
 */
#include "parser/hwpx/text_values.h"

#include "base/utf.h"

namespace drel::hwpx {

bool is_unicode_space(char32_t c) {
    return (c >= 0x9 && c <= 0xD) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::optional<std::string_view> first_word(std::string_view s) {
    size_t pos = 0, start = std::string_view::npos;
    while (pos < s.size()) {
        // Decoding advances pos, so the character's first byte is remembered; the word then ends
        // before the space, even a multi-byte one.
        size_t at = pos;
        char32_t c = base::decode_utf8(s, pos);
        bool space = is_unicode_space(c);
        if (start == std::string_view::npos) {
            if (!space) start = at;
        } else if (space) {
            return s.substr(start, at - start);
        }
    }
    if (start == std::string_view::npos) return std::nullopt;
    return s.substr(start);
}

}  // namespace drel::hwpx

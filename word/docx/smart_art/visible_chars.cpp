/*
 * Copies a text character by character, leaving out control characters, until the allowed number
 * is kept.
 */
#include "docx/smart_art/visible_chars.h"

#include "base/utf.h"

namespace tressel::docx {

std::string keep_visible_chars(std::string_view text, size_t max_chars) {
    std::string out;
    size_t kept = 0;
    for (size_t pos = 0; pos < text.size() && kept < max_chars;) {
        const size_t start = pos;
        const char32_t c = drel::base::decode_utf8(text, pos);
        if (is_control_char(c)) continue;
        // A single undecodable byte is replaced; a U+FFFD already in the text spans three bytes
        // and is copied.
        if (c == 0xFFFD && pos - start == 1 && static_cast<unsigned char>(text[start]) >= 0x80)
            drel::base::append_utf8(out, c);
        else
            out.append(text.substr(start, pos - start));
        ++kept;
    }
    return out;
}

}  // namespace tressel::docx

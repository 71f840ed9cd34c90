#include "docx/smart_art/visible_chars.h"

#include "base/utf.h"

namespace tressel::docx {

std::string keep_visible_chars(std::string_view text, size_t n) {
    std::string out;
    size_t pos = 0, kept = 0;
    while (pos < text.size() && kept < n) {
        const char32_t c = drel::base::decode_utf8(text, pos);
        if (c <= 0x1F || (c >= 0x7F && c <= 0x9F)) continue;
        drel::base::append_utf8(out, c);
        ++kept;
    }
    return out;
}

}  // namespace tressel::docx

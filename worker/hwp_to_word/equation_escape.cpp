/*
 * Turns plain UTF-8 text into equation script one code point at a time: a space becomes a tilde,
 * letters get braces, syntax signs get double quotes, and the rest passes unchanged.
 */
#include "worker/hwp_to_word/equation_escape.h"

#include <unicode/uchar.h>

#include "base/utf.h"

namespace mirn::hwp_to_word {

std::string escape_equation_char(char32_t c) {
    std::string out;
    if (c == U' ') return "~";
    const bool ascii_letter = (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
    // Digits are not alphabetic, so "a1" becomes "{a}1".
    if (ascii_letter || (c >= 0xAA && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC))) {
        out.push_back('{');
        drel::base::append_utf8(out, c);
        out.push_back('}');
        return out;
    }
    switch (c) {
        case U'{': case U'}': case U'_': case U'#': case U'&': case U'^': case U'\\': case U'~': case U'`':
            out.push_back('"');
            out.push_back(static_cast<char>(c));
            out.push_back('"');
            return out;
        default:
            drel::base::append_utf8(out, c);
            return out;
    }
}

std::string escape_equation_text(std::string_view text) {
    std::string out;
    // The decoder moves pos past each character it reads, which is what ends the loop.
    size_t pos = 0;
    while (pos < text.size()) out += escape_equation_char(drel::base::decode_utf8(text, pos));
    return out;
}

}  // namespace mirn::hwp_to_word

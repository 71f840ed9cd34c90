/*
 * Converts text between UTF-8, UTF-16 and UTF-32 and translates positions between them. The UTF-16
 * decoders all run through decode_units and differ only in the callback that handles a lone
 * surrogate; the byte versions first assemble units. Code that reads UTF-8 steps through it with
 * decode_utf8, which advances the position on bad input too, so the loops always end. Trimming,
 * splitting, counting and quoting are built on that same step, and therefore agree on where a
 * character starts.
 */
#include "base/utf.h"

namespace drel::base {
namespace {

inline bool is_high(uint16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool is_low(uint16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Calls on_lone with the output and the unit index for each unpaired surrogate. The callback may
// append a substitute; returning false stops the decoding and leaves the text so far in out.
template <typename OnLone>
bool decode_units(std::span<const uint16_t> units, std::string& out, OnLone on_lone) {
    out.reserve(out.size() + units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        uint16_t u = units[i];
        if (is_high(u) && i + 1 < units.size() && is_low(units[i + 1])) {
            // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // U+1F600.
            char32_t cp = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(units[i + 1]) - 0xDC00);
            append_utf8(out, cp);
            ++i;
        } else if (is_high(u) || is_low(u)) {
            if (!on_lone(out, i)) return false;
        } else {
            append_utf8(out, u);
        }
    }
    return true;
}

}  // namespace

// Full decoder behind the inline decode_utf8, which passes on whatever its short paths don't
// accept. Each failure moves pos by one byte only, so the following bytes are examined afresh: E0
// 80 80 yields three U+FFFD.
char32_t decode_utf8_sequence(std::string_view s, size_t& pos) {
    const auto b0 = static_cast<uint8_t>(s[pos]);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    size_t len;
    char32_t cp;
    char32_t min;
    // C0 and C1 could only start overlong forms of ASCII, so they fall through to the invalid
    // case, as do stray continuation bytes and leads above F4.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        ++pos;
        return 0xFFFD;
    }
    // Must come before the loop, which reads len - 1 bytes past pos without further checks.
    if (len > s.size() - pos) {
        ++pos;
        return 0xFFFD;
    }
    for (size_t i = 1; i < len; ++i) {
        const auto b = static_cast<uint8_t>(s[pos + i]);
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // min catches overlong forms: E0 80 AF decodes to 0x2F, below the 0x800 a three-byte form must
    // reach.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return 0xFFFD;
    }
    pos += len;
    return cp;
}

void append_utf8(std::string& out, char32_t cp) {
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::expected<std::string, Utf16Error> utf16_to_utf8_strict(std::span<const uint16_t> units) {
    std::string out;
    size_t bad = 0;
    bool ok = decode_units(units, out, [&](std::string&, size_t i) {
        bad = i;
        return false;
    });
    if (!ok) return std::unexpected(Utf16Error{bad});
    return out;
}

std::string utf16_to_utf8_lossy(std::span<const uint16_t> units) {
    std::string out;
    decode_units(units, out, [](std::string& o, size_t) {
        append_utf8(o, 0xFFFD);
        return true;
    });
    return out;
}

std::string utf16_to_utf8_drop_lone(std::span<const uint16_t> units) {
    std::string out;
    decode_units(units, out, [](std::string&, size_t) { return true; });
    return out;
}

std::vector<uint16_t> le_bytes_to_units(std::span<const uint8_t> bytes) {
    std::vector<uint16_t> units(bytes.size() / 2);
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return units;
}

std::expected<std::string, Utf16Error> utf16le_to_utf8_strict(std::span<const uint8_t> bytes) {
    auto u = le_bytes_to_units(bytes);
    return utf16_to_utf8_strict(u);
}
std::string utf16le_to_utf8_lossy(std::span<const uint8_t> bytes) {
    auto u = le_bytes_to_units(bytes);
    return utf16_to_utf8_lossy(u);
}
std::string utf16le_to_utf8_drop_lone(std::span<const uint8_t> bytes) {
    auto u = le_bytes_to_units(bytes);
    return utf16_to_utf8_drop_lone(u);
}

bool is_valid_utf8(std::string_view bytes) {
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t before = pos;
        // Invalid input decodes to U+FFFD advancing one byte; a literal
        // U+FFFD advances three.
        if (decode_utf8(bytes, pos) == 0xFFFD && pos - before == 1) return false;
    }
    return true;
}

std::string utf8_lossy(std::string_view bytes, bool* replaced) {
    if (replaced) *replaced = false;
    if (is_valid_utf8(bytes)) return std::string(bytes);
    std::string out;
    // Only a first guess: a bad byte grows to the three bytes of U+FFFD, so out may still
    // reallocate.
    out.reserve(bytes.size() + 8);
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t before = pos;
        char32_t cp = decode_utf8(bytes, pos);
        if (cp == 0xFFFD && pos - before == 1 && replaced) *replaced = true;
        append_utf8(out, cp);
    }
    return out;
}

std::u16string utf8_to_utf16(std::string_view s) {
    std::u16string out;
    // Enough for any input, since no sequence yields more units than it has bytes.
    out.reserve(s.size());
    size_t pos = 0;
    while (pos < s.size()) {
        char32_t cp = decode_utf8(s, pos);
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600, whose upper ten bits 0x3D give D83D and lower ten 0x200 give
            // DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::vector<uint8_t> utf8_to_utf16le(std::string_view s) {
    std::u16string u = utf8_to_utf16(s);
    std::vector<uint8_t> out;
    out.reserve(u.size() * 2);
    for (char16_t c : u) {
        out.push_back(static_cast<uint8_t>(c & 0xFF));
        out.push_back(static_cast<uint8_t>(c >> 8));
    }
    return out;
}

size_t utf16_length(std::string_view s) {
    size_t n = 0, pos = 0;
    while (pos < s.size()) n += utf16_units(decode_utf8(s, pos));
    return n;
}

std::string_view trim_unicode_white_space(std::string_view s) {
    size_t begin = 0;
    while (begin < s.size()) {
        size_t next = begin;
        if (!is_unicode_white_space(decode_utf8(s, next))) break;
        begin = next;
    }
    size_t end = s.size();
    while (end > begin) {
        // Step back to the first byte of the last code point.
        size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80 && end - start < 4) --start;
        size_t pos = start;
        char32_t c = decode_utf8(s, pos);
        // In a malformed tail the decoded character may end before end. Trimming stops there, so
        // stray bytes are kept.
        if (pos != end || !is_unicode_white_space(c)) break;
        end = start;
    }
    return s.substr(begin, end - begin);
}

// The views point into s, so its bytes must outlive the result. start is npos while between words,
// which keeps runs of white space from producing empty words.
std::vector<std::string_view> split_unicode_words(std::string_view s) {
    std::vector<std::string_view> words;
    size_t pos = 0, start = std::string_view::npos;
    while (pos < s.size()) {
        const size_t at = pos;
        const char32_t c = decode_utf8(s, pos);
        if (is_unicode_white_space(c)) {
            if (start != std::string_view::npos) words.push_back(s.substr(start, at - start));
            start = std::string_view::npos;
        } else if (start == std::string_view::npos) {
            start = at;
        }
    }
    // A word that reaches the end of the text has no white space after it to close it.
    if (start != std::string_view::npos) words.push_back(s.substr(start));
    return words;
}

size_t char_count(std::string_view s) {
    size_t n = 0, pos = 0;
    while (pos < s.size()) {
        decode_utf8(s, pos);
        ++n;
    }
    return n;
}

size_t utf8_offset_of_char(std::string_view s, size_t char_index) {
    size_t pos = 0;
    for (size_t i = 0; i < char_index && pos < s.size(); ++i) decode_utf8(s, pos);
    return pos;
}

// For "a", U+1F600, "b" and position 2, the count goes from 1 to 3 across the pair, so the result
// is byte 5, after the whole character.
size_t utf8_offset_of_utf16(std::string_view s, size_t u16_pos) {
    size_t pos = 0, u = 0;
    while (pos < s.size() && u < u16_pos) u += utf16_units(decode_utf8(s, pos));
    return pos;
}

// An offset inside a character counts that character in full: offset 1 in a three-byte Hangul
// syllable gives 1.
size_t utf16_offset_of_utf8(std::string_view s, size_t byte_offset) {
    if (byte_offset > s.size()) byte_offset = s.size();
    size_t pos = 0, u = 0;
    while (pos < byte_offset) u += utf16_units(decode_utf8(s, pos));
    return u;
}

std::u32string utf8_to_utf32(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t pos = 0;
    while (pos < s.size()) out.push_back(decode_utf8(s, pos));
    return out;
}

std::string utf32_to_utf8(std::u32string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t c : s) append_utf8(out, c);
    return out;
}

namespace {
bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Escapes only the quote passed in, which lets the string and character forms share this code. The
// named escapes are tried first, so the hex form is left for the remaining control characters.
void append_escaped(std::string& out, char32_t c, char quote) {
    switch (c) {
        case U'\\': out += "\\\\"; return;
        case U'\t': out += "\\t"; return;
        case U'\r': out += "\\r"; return;
        case U'\n': out += "\\n"; return;
        case U'\0': out += "\\0"; return;
        default: break;
    }
    if (c == static_cast<char32_t>(quote)) {
        out.push_back('\\');
        out.push_back(quote);
    } else if (is_control(c)) {
        static constexpr char kHex[] = "0123456789abcdef";
        char digits[8];
        int n = 0;
        uint32_t v = static_cast<uint32_t>(c);
        do {
            digits[n++] = kHex[v & 0xF];
            v >>= 4;
        } while (v != 0);
        out += "\\u{";
        while (n > 0) out.push_back(digits[--n]);
        out.push_back('}');
    } else {
        append_utf8(out, c);
    }
}
}  // namespace

std::string debug_quoted(std::string_view s) {
    std::string out = "\"";
    size_t pos = 0;
    while (pos < s.size()) append_escaped(out, decode_utf8(s, pos), '"');
    out.push_back('"');
    return out;
}

std::string debug_quoted_char(char32_t c) {
    std::string out = "'";
    append_escaped(out, c, '\'');
    out.push_back('\'');
    return out;
}

}  // namespace drel::base

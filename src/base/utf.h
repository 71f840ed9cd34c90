#pragma once
// UTF-16 and UTF-8 conversion and position arithmetic.
//
// The HWP formats store UTF-16LE text; the programs work in UTF-8. The readers
// need three decodings of the same units: strict (an invalid surrogate is an
// error), lossy (an invalid surrogate becomes U+FFFD) and dropping (a lone
// surrogate is left out).

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace drel::base {

// Where strict decoding found an invalid surrogate (index of the code unit).
struct Utf16Error {
    size_t unit_index = 0;
};

enum class Utf16Mode { Strict, Lossy, DropLone };

// Decodes UTF-16 code units. Strict fails on the first unpaired surrogate.
std::expected<std::string, Utf16Error> utf16_to_utf8_strict(std::span<const uint16_t> units);
std::string utf16_to_utf8_lossy(std::span<const uint16_t> units);
std::string utf16_to_utf8_drop_lone(std::span<const uint16_t> units);

// The same over little-endian bytes (an odd last byte is ignored).
std::vector<uint16_t> le_bytes_to_units(std::span<const uint8_t> bytes);
std::expected<std::string, Utf16Error> utf16le_to_utf8_strict(std::span<const uint8_t> bytes);
std::string utf16le_to_utf8_lossy(std::span<const uint8_t> bytes);
std::string utf16le_to_utf8_drop_lone(std::span<const uint8_t> bytes);

// UTF-8 to UTF-16 units / little-endian bytes. Input is assumed valid UTF-8;
// invalid sequences become U+FFFD.
std::u16string utf8_to_utf16(std::string_view s);
std::vector<uint8_t> utf8_to_utf16le(std::string_view s);

// Appends the UTF-8 form of a code point (surrogates and values above
// U+10FFFF become U+FFFD).
void append_utf8(std::string& out, char32_t cp);

// Decodes one code point at pos and advances pos. Invalid or truncated
// sequences yield U+FFFD and advance by one byte. pos must be < s.size().
// Inline for ASCII and the three-byte forms (Hangul, CJK): it runs once per
// character wherever text is composed or measured.
char32_t decode_utf8_sequence(std::string_view s, size_t& pos);
inline char32_t decode_utf8(std::string_view s, size_t& pos) {
    const auto b0 = static_cast<uint8_t>(s[pos]);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    if ((b0 & 0xF0) == 0xE0 && s.size() - pos >= 3) {
        const auto b1 = static_cast<uint8_t>(s[pos + 1]);
        const auto b2 = static_cast<uint8_t>(s[pos + 2]);
        if ((b1 & 0xC0) == 0x80 && (b2 & 0xC0) == 0x80) {
            const char32_t cp = (char32_t{b0 & 0x0Fu} << 12) | (char32_t{b1 & 0x3Fu} << 6) | char32_t{b2 & 0x3Fu};
            if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) {
                pos += 3;
                return cp;
            }
        }
    }
    return decode_utf8_sequence(s, pos);
}

// Converts arbitrary bytes to valid UTF-8, replacing every invalid sequence
// by U+FFFD. `replaced` (when given) is set to whether anything was replaced.
std::string utf8_lossy(std::string_view bytes, bool* replaced = nullptr);
bool is_valid_utf8(std::string_view bytes);

// Number of UTF-16 code units of a code point (1 or 2).
inline size_t utf16_units(char32_t cp) { return cp >= 0x10000 ? 2 : 1; }

// Number of UTF-16 code units of a UTF-8 text.
size_t utf16_length(std::string_view s);

// The Unicode White_Space property: U+0009-U+000D, U+0020, U+0085, U+00A0,
// U+1680, U+2000-U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
constexpr bool is_unicode_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}
// The text without the Unicode White_Space at either end.
std::string_view trim_unicode_white_space(std::string_view s);
// The words of a text: the runs between Unicode White_Space, in order.
std::vector<std::string_view> split_unicode_words(std::string_view s);
// Number of code points of a UTF-8 text.
size_t char_count(std::string_view s);
// Byte offset in s of the code point with the given index (s.size() when past the end).
size_t utf8_offset_of_char(std::string_view s, size_t char_index);
// Byte offset in s where the UTF-16 position u16_pos falls (rounded up to
// the next whole code point; s.size() when past the end).
size_t utf8_offset_of_utf16(std::string_view s, size_t u16_pos);
// UTF-16 position of a byte offset (the offset is clamped to the text).
size_t utf16_offset_of_utf8(std::string_view s, size_t byte_offset);

// Code points of a UTF-8 text.
std::u32string utf8_to_utf32(std::string_view s);
std::string utf32_to_utf8(std::u32string_view s);

// The text between double quotes with backslash escapes: \\ \" \t \r \n \0
// and \u{hex} for other control characters (C0, DEL and C1).
std::string debug_quoted(std::string_view s);
// One character between single quotes, escaped like debug_quoted except that
// a single quote is escaped and a double quote is not.
std::string debug_quoted_char(char32_t c);

}  // namespace drel::base

#pragma once
// Strings of metafile records: bytes in the character set of the font that
// draws them, decoded to UTF-8.

#include <cstdint>
#include <span>
#include <string>

#include "wmf/parser/error.h"

namespace drel::wmf {

// CharacterSet values with a code page of their own.
namespace charset {
inline constexpr uint8_t ANSI_CHARSET = 0;
inline constexpr uint8_t DEFAULT_CHARSET = 1;
inline constexpr uint8_t SYMBOL_CHARSET = 2;
inline constexpr uint8_t MAC_CHARSET = 77;
inline constexpr uint8_t SHIFTJIS_CHARSET = 128;
inline constexpr uint8_t HANGUL_CHARSET = 129;
inline constexpr uint8_t JOHAB_CHARSET = 130;
inline constexpr uint8_t GB2312_CHARSET = 134;
inline constexpr uint8_t CHINESEBIG5_CHARSET = 136;
inline constexpr uint8_t GREEK_CHARSET = 161;
inline constexpr uint8_t TURKISH_CHARSET = 162;
inline constexpr uint8_t VIETNAMESE_CHARSET = 163;
inline constexpr uint8_t HEBREW_CHARSET = 177;
inline constexpr uint8_t ARABIC_CHARSET = 178;
inline constexpr uint8_t BALTIC_CHARSET = 186;
inline constexpr uint8_t RUSSIAN_CHARSET = 204;
inline constexpr uint8_t THAI_CHARSET = 222;
inline constexpr uint8_t EASTEUROPE_CHARSET = 238;
inline constexpr uint8_t OEM_CHARSET = 255;
}  // namespace charset

// The Windows code page of a CharacterSet value; 1252 for every value
// without one of its own.
uint16_t charset_code_page(uint8_t character_set);

// Decodes record string bytes. SYMBOL_CHARSET maps through the Symbol font
// table (bytes without an entry are dropped). Every other set decodes in its
// code page, unless the bytes start with a byte-order mark (EF BB BF, FF FE
// or FE FF; never for a single byte), which selects UTF-8, UTF-16LE or
// UTF-16BE. Malformed or unmappable input fails with MismatchedField "Failed
// to decode string with specified charset"; no partial text is returned.
// U+0000 characters are removed from the result.
WmfResult<std::string> decode_metafile_string(std::span<const uint8_t> bytes, uint8_t character_set);

// The Symbol font characters of the bytes, as UTF-8; bytes without an entry
// are dropped.
std::string map_symbol_bytes(std::span<const uint8_t> bytes);

// The Symbol font character of a byte, or 0 when it has none.
char32_t symbol_char(uint8_t byte);

}  // namespace drel::wmf

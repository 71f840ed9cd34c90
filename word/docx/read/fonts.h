#pragma once
// The kept font table of a read document: its fonts with their substitutes,
// and the font files embedded in the package.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "word/doc/document.h"

namespace tressel::docx {

inline constexpr size_t kMaxEmbeddedFaces = 64;
inline constexpr size_t kMaxEmbeddedFontBytes = 134'217'728;  // 128 MiB in all

// Font name -> the name of its substitute (`w:altName`; empty when none),
// from the kept "word/fontTable.xml". Empty when nothing is kept or the part
// does not read.
std::map<std::string, std::string> read_font_table(const doc::WordDocument& doc);

// The names of the kept font table's fonts that use the Hangul character set
// (charset 81), at most 2,000, in font-table order.
std::vector<std::string> read_korean_charset_fonts(const doc::WordDocument& doc);

struct EmbeddedFontFace {
    std::string font_name;
    std::string style;  // "Regular", "Bold", "Italic" or "Bold Italic"
    std::vector<uint8_t> data;
    friend bool operator==(const EmbeddedFontFace&, const EmbeddedFontFace&) = default;
};

// The faces the kept font table embeds, in font-table order (regular, bold,
// italic, bold italic within a font), obfuscated files restored with their
// `w:fontKey`. A reference that does not resolve is passed over; reading
// stops before the 65th face or before the data would pass 128 MiB.
std::vector<EmbeddedFontFace> read_embedded_fonts(const doc::WordDocument& doc);

// The 16 key bytes of a font key "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}":
// the 32 hex digits read from the last pair to the first. None for any
// other text.
std::optional<std::array<uint8_t, 16>> parse_font_key(std::string_view key);
// Obfuscation is its own inverse: the first 32 bytes are XORed with the key
// bytes, twice over. Fonts shorter than 32 bytes are left as they are.
void xor_font_header(std::span<uint8_t> data, const std::array<uint8_t, 16>& key);

}  // namespace tressel::docx

#pragma once
// Characters of the symbol fonts (Symbol, Wingdings, Wingdings 2,
// Wingdings 3, Webdings) as the Unicode characters they show: a run in the
// font Symbol holding "a" shows an alpha.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tressel::docx {

// The character shown for each code 0x20 to 0xFF, in order; 0 for none.
using SymbolFontTable = std::array<char32_t, 224>;

// The font's table: the name trimmed and compared ignoring ASCII case with
// "symbol", "symbol (pcl6)", "wingdings", "wingdings 2", "wingdings 3" and
// "webdings"; none for any other font.
const SymbolFontTable* symbol_font_table(std::string_view font);

// The character a code shows in the font. Codes U+F020 to U+F0FF (the
// private-use form symbol characters are often stored in) count as 0x20 to
// 0xFF; other codes must lie in 0x20 to 0xFF and not be the soft hyphen.
std::optional<char32_t> map_symbol_char(std::string_view font, uint32_t code);

// The text with every character the font's table maps replaced; unchanged
// when the font is no symbol font.
std::string map_symbol_text(std::string_view font, std::string_view text);

// The character loop of `map_symbol_text`: appends the mapped text to `out`.
void map_symbol_font_chars(const SymbolFontTable& table, std::string_view text, std::string& out);

}  // namespace tressel::docx

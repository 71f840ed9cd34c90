/*
 * Turns character codes of symbol fonts into the Unicode characters they show, by table lookup. A
 * font name first selects a table, or none, and one lookup function then decides for both the
 * single-code path and the whole-text path whether a code is mapped. Inside this code 0 means "no
 * character"; callers get an empty optional or the original bytes instead. The tables are
 * constants, so nothing is shared that can change.
 */
#include "docx/math/symbol_fonts.h"

#include "base/utf.h"
#include "docx/values.h"

namespace tressel::docx {

namespace {

// Codes 0x20 to 0xFF of Symbol; rows 8x and 9x define nothing.
constexpr SymbolFontTable kSymbol = {
    // 2x
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B, 0x0028, 0x0029, 0x2217, 0x002B, 0x002C, 0x2212,
    0x002E, 0x002F,
    // 3x
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D,
    0x003E, 0x003F,
    // 4x
    0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C,
    0x039D, 0x039F,
    // 5x
    0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396, 0x005B, 0x2234, 0x005D,
    0x22A5, 0x005F,
    // 6x
    0, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3, 0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD,
    0x03BF,
    // 7x
    0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D,
    0x223C, 0,
    // 8x, 9x
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // Ax
    0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194, 0x2190, 0x2191,
    0x2192, 0x2193,
    // Bx
    0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022, 0x00F7, 0x2260, 0x2261, 0x2248, 0x2026, 0, 0,
    0x21B5,
    // Cx
    0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229, 0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286,
    0x2208, 0x2209,
    // Dx
    0x2220, 0x2207, 0, 0, 0, 0x220F, 0x221A, 0x22C5, 0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3,
    // Ex
    0x25CA, 0x2329, 0, 0, 0, 0x2211, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // Fx
    0, 0x232A, 0x222B, 0x2320, 0, 0x2321, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

#include "docx/math/dingbat_tables.inc"

// Folds only A to Z, byte by byte, so other bytes must match exactly. The length test comes first
// because the loop indexes both strings with one counter.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The table entry for a code, or 0 when the code is not mapped.
char32_t lookup(const SymbolFontTable& table, uint32_t code) {
    // Private-use codes drop to their low byte: U+F061 becomes 0x61, entry 0x41, which is alpha in
    // the Symbol table. The soft hyphen test sits in the other branch, so plain 0xAD is unmapped
    // while U+F0AD still reaches its entry, an up arrow in Symbol.
    if (code >= 0xF020 && code <= 0xF0FF)
        code -= 0xF000;
    else if (code < 0x20 || code > 0xFF || code == 0xAD)
        return 0;
    // The code is now 0x20 to 0xFF, so the index runs from 0 to 223 and fits the 224 entries.
    const char32_t c = table[code - 0x20];
    // Surrogates and values above U+10FFFF count as unmapped, since they have no valid UTF-8 form
    // to append.
    if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return c;
}

}  // namespace

// The result points at a constant table that lives as long as the program; callers must test for
// null before using it.
const SymbolFontTable* symbol_font_table(std::string_view font) {
    static constexpr std::pair<std::string_view, const SymbolFontTable*> kFonts[] = {
        {"symbol", &kSymbol},           {"symbol (pcl6)", &kSymbol},     {"wingdings", &kWingdings},
        {"wingdings 2", &kWingdings2}, {"wingdings 3", &kWingdings3}, {"webdings", &kWebdings}};
    const std::string_view name = trim_unicode_space(font);
    for (const auto& [n, table] : kFonts)
        if (equals_ignoring_ascii_case(name, n)) return table;
    return nullptr;
}

std::optional<char32_t> map_symbol_char(std::string_view font, uint32_t code) {
    const SymbolFontTable* table = symbol_font_table(font);
    if (!table) return std::nullopt;
    const char32_t c = lookup(*table, code);
    if (c == 0) return std::nullopt;
    return c;
}

void map_symbol_font_chars(const SymbolFontTable& table, std::string_view text, std::string& out) {
    for (size_t pos = 0; pos < text.size();) {
        const size_t start = pos;
        // Decoding moves `pos` past the character, and nothing else advances the loop.
        const char32_t c = drel::base::decode_utf8(text, pos);
        const char32_t mapped = lookup(table, c);
        if (mapped != 0)
            drel::base::append_utf8(out, mapped);
        else
            out.append(text.substr(start, pos - start));
    }
}

std::string map_symbol_text(std::string_view font, std::string_view text) {
    const SymbolFontTable* table = symbol_font_table(font);
    if (!table) return std::string(text);
    std::string out;
    // Only a first guess at the size: a one-byte "a" in Symbol becomes a two-byte alpha.
    out.reserve(text.size());
    map_symbol_font_chars(*table, text, out);
    return out;
}

}  // namespace tressel::docx

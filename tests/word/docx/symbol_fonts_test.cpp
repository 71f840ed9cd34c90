/*
 * Pins down how characters set in a symbol font translate to Unicode, going from font name to
 * table, then to single codes and whole texts. A table is indexed by code minus 0x20 and holds 0
 * where the font has no character; the character lookup gives no value for such a code, and the
 * text mapping leaves the character as it was. The last test checks the tables directly, with
 * sample rows first and then the undefined codes of each font.
 */
#include "docx/math/symbol_fonts.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace tressel::docx {
namespace {

TEST(SymbolFonts, FontNames) {
    // Case and surrounding spaces do not matter, and Symbol is also known with a "(PCL6)" suffix.
    for (const char* name : {"Symbol", " SYMBOL ", "symbol (PCL6)", "Wingdings", "WINGDINGS 2", "wingdings 3", "Webdings"})
        EXPECT_NE(symbol_font_table(name), nullptr) << name;
    // Near misses must not match: another suffix, a missing space before the digit, or a non-ASCII
    // letter.
    for (const char* name : {"Symbol MT", "wingdings2", "Arial", "", "Wïngdings"})
        EXPECT_EQ(symbol_font_table(name), nullptr) << name;
}

TEST(SymbolFonts, Characters) {
    struct Case {
        const char* font;
        uint32_t code;
        std::optional<char32_t> expected;
    };
    // A code counts either plainly, 0x20 to 0xFF, or moved into the private use area at 0xF020 to
    // 0xF0FF, so 0x61 and 0xF061 both give alpha. Symbol's 0xAD is the exception: plain, it is the
    // soft hyphen and gives nothing, while 0xF0AD gives the arrow. The codes 0x1F, 0x100 and
    // 0xF100 lie just outside the ranges.
    const Case cases[] = {
        {" SYMBOL ", 0x61, U'\u03B1'}, {"Symbol", 0xF061, U'\u03B1'}, {"Symbol", 0x60, std::nullopt},
        {"Symbol", 0xAD, std::nullopt}, {"Symbol", 0xF0AD, U'\u2191'}, {"Symbol", 0x100, std::nullopt},
        {"Symbol", 0xF100, std::nullopt}, {"Symbol", 0x1F, std::nullopt}, {"Symbol", 0xA0, U'\u20AC'},
        {"Wingdings", 0x21, U'\U0001F589'}, {"Webdings", 0x21, U'\U0001F577'}, {"Wingdings", 0xFF, std::nullopt},
        {"Wingdings", 0x7F, std::nullopt}, {"Arial", 0x61, std::nullopt}, {"Arial", 0xF061, std::nullopt},
        {"Wingdings 3", 0x7E, U'\U0001F781'}, {"Wingdings 2", 0xFA, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(map_symbol_char(c.font, c.code), c.expected) << c.font << " " << c.code;
}

TEST(SymbolFonts, Texts) {
    // The backquote is 0x60, which Symbol leaves undefined, so it passes through unchanged.
    EXPECT_EQ(map_symbol_text("Symbol", "a+b`"), "α+β`");
    EXPECT_EQ(map_symbol_text("Symbol", "\u00AD\uF0AD"), "\u00AD↑");
    // A font without a table changes nothing, not even private use characters.
    EXPECT_EQ(map_symbol_text("Arial", "a\uF061"), "a\uF061");
    EXPECT_EQ(map_symbol_text("Wingdings", "!J"), "🖉☺");
}

// The rows and ranges the fonts are known by, and the codes they leave
// undefined.
TEST(SymbolFonts, DingbatTables) {
    // A run of consecutive codes: chars[i] is expected for code first + i. A 0 marks an undefined
    // code, like the last entry of the Wingdings 3 row at 0x70, which stands for 0x7F.
    struct Row {
        const char* font;
        uint32_t first;
        std::vector<char32_t> chars;
    };
    const Row rows[] = {
        {"Wingdings", 0x20, {0x20, 0x1F589, 0x2702, 0x2701, 0x1F453, 0x1F56D, 0x1F56E, 0x1F56F, 0x1F57F, 0x2706,
                             0x1F582, 0x1F583, 0x1F4EA, 0x1F4EB, 0x1F4EC, 0x1F4ED}},
        {"Wingdings", 0x80, {0x1F10B, 0x2780, 0x2781, 0x2782, 0x2783, 0x2784, 0x2785, 0x2786, 0x2787, 0x2788, 0x2789,
                             0x1F10C, 0x278A, 0x278B, 0x278C, 0x278D}},
        {"Wingdings", 0xB0, {0x2BD0, 0x2316, 0x2BCE, 0x2BCF, 0x2BD1, 0x272A, 0x2730, 0x1F550, 0x1F551, 0x1F552,
                             0x1F553, 0x1F554, 0x1F555, 0x1F556, 0x1F557, 0x1F558}},
        {"Wingdings 2", 0x20, {0x20, 0x1F58A, 0x1F58B, 0x1F58C, 0x1F58D, 0x2704, 0x2700, 0x1F57E, 0x1F57D, 0x1F5C5,
                               0x1F5C6, 0x1F5C7, 0x1F5C8, 0x1F5C9, 0x1F5CA, 0x1F5CB}},
        {"Wingdings 2", 0x60, {0x1F67B, 0x1F666, 0x1F664, 0x1F665, 0x1F667, 0x1F65A, 0x1F658, 0x1F659, 0x1F65B,
                               0x24EA, 0x2460, 0x2461, 0x2462, 0x2463, 0x2464, 0x2465}},
        {"Wingdings 3", 0x20, {0x20, 0x2B60, 0x2B62, 0x2B61, 0x2B63, 0x2B66, 0x2B67, 0x2B69, 0x2B68, 0x2B70, 0x2B72,
                               0x2B71, 0x2B73, 0x2B76, 0x2B78, 0x2B7B}},
        {"Wingdings 3", 0x70, {0x25B2, 0x25BC, 0x25B3, 0x25BD, 0x25C0, 0x25B6, 0x25C1, 0x25B7, 0x25E3, 0x25E2,
                               0x25E4, 0x25E5, 0x1F780, 0x1F782, 0x1F781, 0}},
        {"Webdings", 0x20, {0x20, 0x1F577, 0x1F578, 0x1F572, 0x1F576, 0x1F3C6, 0x1F396, 0x1F587, 0x1F5E8, 0x1F5E9,
                            0x1F5F0, 0x1F5F1, 0x1F336, 0x1F397, 0x1F67E, 0x1F67C}},
        {"Webdings", 0xD0, {0x1F513, 0x1F5DD, 0x1F4E5, 0x1F4E4, 0x1F573, 0x1F323, 0x1F324, 0x1F325, 0x1F326, 0x2601,
                            0x1F328, 0x1F327, 0x1F329, 0x1F32A, 0x1F32C, 0x1F32B}},
    };
    for (const Row& r : rows)
        for (size_t i = 0; i < r.chars.size(); ++i) EXPECT_EQ((*symbol_font_table(r.font))[r.first - 0x20 + i], r.chars[i])
            << r.font << " " << std::hex << r.first + i;
    const SymbolFontTable& wd = *symbol_font_table("Wingdings");
    // Clock faces, 0xB7 to 0xC2, running on past the end of the sample row at 0xB0.
    for (uint32_t i = 0; i < 12; ++i) EXPECT_EQ(wd[0xB7 - 0x20 + i], 0x1F550 + i);
    // The twelve zodiac signs, 0x5E to 0x69.
    for (uint32_t i = 0; i < 12; ++i) EXPECT_EQ(wd[0x5E - 0x20 + i], 0x2648 + i);
    const SymbolFontTable& wd2 = *symbol_font_table("Wingdings 2");
    // Circled zero is checked apart from one to ten because its code point, U+24EA, does not
    // precede U+2460.
    EXPECT_EQ(wd2[0x69 - 0x20], 0x24EAu);
    for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(wd2[0x6A - 0x20 + i], 0x2460 + i);

    struct Unmapped {
        const char* font;
        std::set<uint32_t> codes;
    };
    // Adds a to b, both included, to a copy of the set, so calls can be nested to join several
    // ranges.
    const auto range = [](uint32_t a, uint32_t b, std::set<uint32_t> s) {
        for (uint32_t c = a; c <= b; ++c) s.insert(c);
        return s;
    };
    // Symbol's set joins 33, 11 and 10 codes from the ranges with 10 single ones, 64 in all. It
    // does not contain 0xAD, so the table has a character there and only the lookup holds back the
    // plain code.
    const Unmapped unmapped[] = {
        {"Symbol", range(0x7F, 0x9F, range(0xE6, 0xF0, range(0xF6, 0xFF, {0x60, 0xBD, 0xBE, 0xD2, 0xD3, 0xD4, 0xE2,
                                                                              0xE3, 0xE4, 0xF4}))),},
        {"Wingdings", {0x7F, 0xFF}},
        {"Wingdings 2", range(0xFA, 0xFF, {0x7F})},
        {"Wingdings 3", range(0xF1, 0xFF, {0x7F})},
        {"Webdings", {0x7F}},
    };
    for (const Unmapped& u : unmapped) {
        const SymbolFontTable& t = *symbol_font_table(u.font);
        EXPECT_EQ(t[0], U' ') << u.font;
        for (uint32_t code = 0x20; code <= 0xFF; ++code) {
            const char32_t c = t[code - 0x20];
            // Comparing both sides as booleans catches a gap that is not listed as well as a
            // listed code that has gained a character.
            EXPECT_EQ(c == 0, u.codes.contains(code)) << u.font << " " << std::hex << code;
            // A result in the private use area would still depend on the symbol font, so no entry
            // may lie there. Undefined entries are 0 and pass this check and the next.
            EXPECT_FALSE(c >= 0xE000 && c <= 0xF8FF) << u.font << " " << std::hex << code;
            EXPECT_LE(c, 0x1F8ADu) << u.font << " " << std::hex << code;
        }
    }
}

}  // namespace
}  // namespace tressel::docx

/*
 * Checks the text a number gets in each numbering style, first by style directly, then through
 * numeric codes. One test formats with a style, a second maps codes to styles and formats with the
 * result, and the third passes number, code and optional symbol in one call. Numbers outside a
 * style's range mostly come back as plain decimal digits, so a label stays readable.
 */
#include "renderer/number_formats.h"

#include <gtest/gtest.h>

namespace drel::text {
namespace {

using K = NumberFormatKind;

TEST(NumberFormats, Kinds) {
    struct Case {
        uint16_t n;
        K kind;
        const char* want;
    };
    // The rows sit on range edges: circled digits cover 1 to 20, Roman stops at 3999, Hangul
    // syllables at 14. Latin has no zero digit, so 0 gives empty text and 26 is Z, 27 AA; 703 =
    // 676 + 26 + 1 is AAA. Hangul numerals drop the leading one in 천 but keep it in 일만.
    const Case cases[] = {
        {0, K::Digit, "0"},
        {65535, K::Digit, "65535"},
        {1, K::CircledDigit, "①"},
        {20, K::CircledDigit, "⑳"},
        {21, K::CircledDigit, "21"},
        {0, K::CircledDigit, "0"},
        {1994, K::RomanUpper, "MCMXCIV"},
        {3999, K::RomanLower, "mmmcmxcix"},
        {4000, K::RomanUpper, "4000"},
        {0, K::RomanUpper, "0"},
        {0, K::LatinUpper, ""},
        {1, K::LatinUpper, "A"},
        {26, K::LatinUpper, "Z"},
        {27, K::LatinUpper, "AA"},
        {52, K::LatinUpper, "AZ"},
        {53, K::LatinUpper, "BA"},
        {702, K::LatinUpper, "ZZ"},
        {703, K::LatinUpper, "AAA"},
        {65535, K::LatinUpper, "CRXO"},
        {28, K::LatinLower, "ab"},
        {14, K::HangulSyllable, "하"},
        {15, K::HangulSyllable, "15"},
        {0, K::HangulSyllable, "0"},
        {0, K::HangulNumeral, "영"},
        {1, K::HangulNumeral, "일"},
        {11, K::HangulNumeral, "십일"},
        {105, K::HangulNumeral, "백오"},
        {1000, K::HangulNumeral, "천"},
        {10000, K::HangulNumeral, "일만"},
        {10001, K::HangulNumeral, "일만일"},
        {20000, K::HangulNumeral, "이만"},
        {12345, K::HangulNumeral, "일만이천삼백사십오"},
        {65535, K::HangulNumeral, "육만오천오백삼십오"},
        {0, K::HanjaNumeral, "零"},
        {10, K::HanjaNumeral, "十"},
        {12345, K::HanjaNumeral, "一萬二千三百四十五"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format_number(c.n, c.kind), c.want) << c.n << " kind " << int(c.kind);
}

TEST(NumberFormats, HwpCodes) {
    EXPECT_EQ(format_number(3, number_format_kind_from_hwp(8)), "다");
    EXPECT_EQ(format_number(3, number_format_kind_from_hwp(6)), "3");
    EXPECT_EQ(format_number(3, number_format_kind_from_hwp(13)), "三");
    EXPECT_EQ(format_number(3, number_format_kind_from_hwp(12)), "삼");
    EXPECT_EQ(number_format_kind_from_hwp(0), K::Digit);
    EXPECT_EQ(number_format_kind_from_hwp(1), K::CircledDigit);
    EXPECT_EQ(number_format_kind_from_hwp(14), K::Digit);
    EXPECT_EQ(number_format_kind_from_hwp(255), K::Digit);
}

TEST(NumberFormats, HwpNumberText) {
    struct Case {
        uint32_t n;
        uint32_t code;
        char32_t symbol;
        const char* want;
    };
    // 70000 exceeds 16 bits and must print in full; cut to uint16_t it would become 4464. The
    // symbol counts only with code 0x81, and a zero symbol falls back to digits.
    const Case cases[] = {
        {2, 2, 0, "II"},      {4, 3, 0, "iv"},  {3, 1, 0, "\u2462"}, {28, 4, 0, "AB"},
        {5, 0x81, U'*', "*"}, {5, 0x81, 0, "5"}, {70000, 2, 0, "70000"}, {9, 0, U'*', "9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format_hwp_number(c.n, c.code, c.symbol), c.want) << c.n << " code " << c.code;
}

}  // namespace
}  // namespace drel::text

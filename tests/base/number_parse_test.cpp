/*
 * Runs tables of texts through the double, float and unsigned parsers and checks the trimming of
 * Unicode white space. The parsers return an optional: malformed text gives nullopt, while a
 * well-formed float that is too large or too small still gives a value, infinity or a signed zero.
 * The integer parser has no such value to fall back on, so overflow there is nullopt.
 */
#include "base/number_parse.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "base/utf.h"

namespace drel::base {
namespace {

TEST(NumberParse, FloatOutOfRangeByMagnitude) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* text;
        double expected;
    };
    // Digits and exponent count together: 12345678901234567890123e300 is about 1.2e322 and
    // overflows although 1e300 fits, and 0.1e-330 is 1e-331, below the smallest subnormal.
    const Case cases[] = {
        {"1e400", inf},
        {"-1e400", -inf},
        {"1e-400", 0.0},
        {"-1e-400", -0.0},
        {"1000e-400", 0.0},
        // Too small without an exponent, too large with a negative one.
        {"0.000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "00000000000000000000000000000000000000000000000000001",
         0.0},
        {"1e+309", inf},
        {"123456789e-10", 0.0123456789},
        {"12345678901234567890123e300", inf},
        {"0.1e-330", 0.0},
    };
    for (const Case& c : cases) {
        auto v = parse_f64(c.text);
        ASSERT_TRUE(v.has_value()) << c.text;
        EXPECT_EQ(*v, c.expected) << c.text;
        // -0.0 == 0.0 is true, so the sign bit is needed to tell the result of -1e-400 from that
        // of 1e-400.
        EXPECT_EQ(std::signbit(*v), std::signbit(c.expected)) << c.text;
    }
}

TEST(NumberParse, FloatReadStraightFromText) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* text;
        std::optional<float> expected;
    };
    // 16777217 is 2^24 + 1, midway between two floats, and the tie goes to the even one, 16777216.
    const Case cases[] = {
        {"50800", 50800.0f},
        {"+2.5", 2.5f},
        {"1e39", inf},           // past the float range, inside the double range
        {"-1e39", -inf},
        {"1e-50", 0.0f},
        {"0.1", 0.1f},           // one rounding: the nearest float to 0.1
        {"16777217", 16777216.0f},
        {"", std::nullopt},
        {" 1", std::nullopt},
        {"1.2.3", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto v = parse_f32(c.text);
        ASSERT_EQ(v.has_value(), c.expected.has_value()) << c.text;
        if (v) EXPECT_EQ(*v, *c.expected) << c.text;
    }
    // NaN compares unequal to itself, so it cannot be a row of the table.
    EXPECT_TRUE(std::isnan(*parse_f32("NaN")));
}

TEST(NumberParse, UnsignedDecimal) {
    struct Case {
        const char* text;
        std::optional<uint64_t> expected;
    };
    // 18446744073709551616 is 2^64, one past UINT64_MAX, and must not wrap to 0.
    const Case cases[] = {
        {"0", 0},
        {"+17", 17},
        {"007", 7},
        {"18446744073709551615", UINT64_MAX},
        {"18446744073709551616", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"++1", std::nullopt},
        {"-0", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1.0", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_decimal_u64(c.text), c.expected) << c.text;
}

TEST(NumberParse, TrimUnicodeWhiteSpace) {
    EXPECT_EQ(trim_unicode_white_space(" \t1.5\n "), "1.5");
    EXPECT_EQ(trim_unicode_white_space("\u3000가\u00A0"), "가");
    EXPECT_EQ(trim_unicode_white_space("\u2028\u2029"), "");
    EXPECT_EQ(trim_unicode_white_space("a b"), "a b");
    // Invalid bytes are not white space and are kept.
    EXPECT_EQ(trim_unicode_white_space(" \x80 "), "\x80");
    // These are the first two bytes of U+3000 (E3 80 80); without the third they are no white
    // space and stay.
    EXPECT_EQ(trim_unicode_white_space("\xE3\x80"), "\xE3\x80");
}

}  // namespace
}  // namespace drel::base

/*
 * Checks number conversions at the limits of their types and the text forms of floating-point
 * values. Casts and saturating arithmetic clamp to the nearest limit of the target type, while the
 * checked operations return nullopt instead. Formatting comes in two forms, one with as many
 * decimals as the value needs and one with a given number of them. Both keep the sign of negative
 * zero and write large values without an exponent.
 */
#include "base/numeric.h"
#include "base/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace drel::base {
namespace {

TEST(Numeric, SaturatingCasts) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double in;
        int32_t i32;
        uint32_t u32;
    };
    // Fractions are cut toward zero: -1.9 gives -1 as int32_t, and 0 as uint32_t. NaN has no
    // nearest limit and gives 0.
    const Case cases[] = {
        {nan, 0, 0},
        {inf, INT32_MAX, UINT32_MAX},
        {-inf, INT32_MIN, 0},
        {2147483648.0, INT32_MAX, 2147483648u},  // 2^31
        {-2147483649.0, INT32_MIN, 0},
        {4294967296.0, INT32_MAX, UINT32_MAX},   // 2^32
        {1.9, 1, 1},
        {-1.9, -1, 0},
        {-0.0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(to_i32(c.in), c.i32) << c.in;
        EXPECT_EQ(to_u32(c.in), c.u32) << c.in;
    }
    EXPECT_EQ(saturating_cast<int16_t>(1e9), INT16_MAX);
    EXPECT_EQ(saturating_cast<uint8_t>(-3.0f), 0);
    // 2^63 is about 9.22e18, so 9.3e18 is just past the int64_t range.
    EXPECT_EQ(to_i64(9.3e18), INT64_MAX);
    // Ties round away from zero here, unlike the ties to even of format_fixed.
    EXPECT_EQ(round_i32(2.5), 3);
    EXPECT_EQ(round_i32(-2.5), -3);
}

TEST(Numeric, CheckedAndSaturatingArithmetic) {
    EXPECT_EQ(checked_add<int32_t>(INT32_MAX, 1), std::nullopt);
    EXPECT_EQ(checked_add<int32_t>(1, 2), 3);
    EXPECT_EQ(checked_mul<uint64_t>(1ull << 40, 1ull << 30), std::nullopt);
    EXPECT_EQ(checked_sub<uint32_t>(0, 1), std::nullopt);
    EXPECT_EQ(saturating_add<int32_t>(INT32_MAX, 5), INT32_MAX);
    EXPECT_EQ(saturating_add<int32_t>(INT32_MIN, -5), INT32_MIN);
    EXPECT_EQ(saturating_sub<uint32_t>(3, 5), 0u);
    // The product is -4.9e9, so the clamp follows its sign to INT32_MIN.
    EXPECT_EQ(saturating_mul<int32_t>(-70000, 70000), INT32_MIN);
    EXPECT_DOUBLE_EQ(hwpunit_to_px(7200, 96), 96.0);
}

TEST(NumberFormat, DefaultForm) {
    struct Case {
        double v;
        const char* text;
    };
    // 0.1 + 0.2 needs 17 significant digits to read back as the same double; 0.1 needs one.
    const Case cases[] = {
        {0.0, "0"},
        {-0.0, "-0"},
        {100.0, "100"},
        {-3.0, "-3"},
        {0.5, "0.5"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1e21, "1000000000000000000000"},
        {1e-7, "0.0000001"},
        {123.456, "123.456"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_f64(c.v), c.text) << c.text;
    // The extremes fit the buffer.
    EXPECT_EQ(format_f64(std::numeric_limits<double>::max()).size(), 309u);
    // About 4.9e-324 without an exponent has more than 300 zeros after the point, so the start is
    // compared for sign and form.
    EXPECT_EQ(format_f64(-std::numeric_limits<double>::denorm_min()).substr(0, 5), "-0.00");
    // Widened to double, 0.1f would print as 0.10000000149011612; the digits must be chosen at
    // float precision.
    EXPECT_EQ(format_f32(0.1f), "0.1");
}

TEST(NumberFormat, FixedForm) {
    struct Case {
        double v;
        int decimals;
        const char* text;
    };
    // -0.004 rounds to zero at two decimals but keeps its minus sign; NaN and infinity ignore the
    // decimals.
    const Case cases[] = {
        {2.675, 2, "2.67"},    // 2.675 is 2.67499999… in binary
        {0.125, 2, "0.12"},    // exact tie: to even
        {0.375, 2, "0.38"},    // exact tie: to even
        {2.5, 0, "2"},
        {3.5, 0, "4"},
        {0.1, 2, "0.10"},
        {1e21, 1, "1000000000000000000000.0"},
        {-0.0, 2, "-0.00"},
        {-0.004, 2, "-0.00"},
        {12.5, 1, "12.5"},
        {std::numeric_limits<double>::quiet_NaN(), 2, "NaN"},
        {-std::numeric_limits<double>::infinity(), 3, "-inf"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_fixed(c.v, c.decimals), c.text) << c.text;
}

}  // namespace
}  // namespace drel::base

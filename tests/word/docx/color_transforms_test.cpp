/*
 * Checks colour blending, the named colour transforms and the conversions between packed RGB and
 * HSL. Colours go in and come out as one packed integer, so they compare exactly, while HSL
 * fractions are compared within 1e-15. Tables pin single colours, and the last test sends all 2^24
 * packed colours through rgb_to_hsl and back, expecting each one unchanged. NaN, infinite and
 * out-of-range arguments have expectations of their own, because the result must still be a valid
 * packed colour.
 */
#include "docx/color_transforms.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include <gtest/gtest.h>

namespace tressel::docx {
namespace {

// Red sits in the low byte and blue in the third, so rgb(0x44, 0x72, 0xC4) is 0xC47244 and hex
// failure messages show blue first. Channels are not masked here: a value above 255 would spill
// into the next one.
constexpr uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }
constexpr uint32_t grey(uint32_t v) { return rgb(v, v, v); }
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr uint32_t kAccent = rgb(0x44, 0x72, 0xC4);

TEST(ColorTransforms, BlendWeightsAtTheEnds) {
    for (uint32_t c = 0; c < 256; ++c) {
        const uint32_t a = rgb(c, 255 - c, (c * 7) & 0xFF);
        const uint32_t b = rgb(255 - c, c, (c * 13) & 0xFF);
        // The weight belongs to the first colour. Finite weights outside 0 to 1 clamp to the
        // nearer end, but NaN and both infinities count as 1, so -inf gives a where -1.0 gives b.
        EXPECT_EQ(blend_srgb(a, b, 1.0), a) << c;
        EXPECT_EQ(blend_srgb(a, b, 0.0), b) << c;
        EXPECT_EQ(blend_srgb(a, b, kNaN), a) << c;
        EXPECT_EQ(blend_srgb(a, b, kInf), a) << c;
        EXPECT_EQ(blend_srgb(a, b, -kInf), a) << c;
        EXPECT_EQ(blend_srgb(a, b, 2.0), a) << c;
        EXPECT_EQ(blend_srgb(a, b, -1.0), b) << c;
    }
}

// The chained expectation at the end passes through a rounded colour: lumMod 0.2 turns kAccent
// into rgb(13, 23, 40), and lumOff 0.8 starts from that.
TEST(ColorTransforms, Cases) {
    struct Case {
        uint32_t color;
        std::string_view name;
        double value;
        uint32_t want;
    };
    // kAccent has a highest channel of 196 and a lowest of 68, so its lightness is (196 + 68) /
    // 510, and satMod 0 puts all three channels at the midpoint, 132. With lumMod 0.5, pure red
    // falls from lightness 0.5 to 0.25, its red channel lands on 127.5 and rounds to 128.
    const Case cases[] = {
        // Linear-light mixing: half black, half white is 188, not 128.
        {grey(0), "tint", 0.5, grey(188)},
        {grey(128), "shade", 0.5, grey(92)},
        {grey(255), "shade", 0.5, grey(188)},
        {kAccent, "tint", 1.0, kAccent},
        {kAccent, "tint", 0.0, grey(255)},
        {kAccent, "shade", 0.0, grey(0)},
        {rgb(255, 0, 0), "lumMod", 0.5, rgb(128, 0, 0)},
        {kAccent, "lumMod", 0.75, rgb(47, 85, 151)},
        {kAccent, "satMod", 0.0, grey(132)},
        {kAccent, "lumOff", 2.0, grey(255)},
        {rgb(1, 2, 3), "lumOff", 2.0, grey(255)},
        {kAccent, "lumMod", 0.0, grey(0)},
        {rgb(250, 20, 90), "lumMod", 0.0, grey(0)},
        {grey(77), "satMod", 3.0, grey(77)},
        {grey(77), "satMod", 0.0, grey(77)},
        {kAccent, "lumMod", 1.0, kAccent},
        {kAccent, "lumOff", 0.0, kAccent},
        // Names are exact; everything else leaves the colour alone.
        {kAccent, "alpha", 0.5, kAccent},
        {kAccent, "Tint", 0.5, kAccent},
        {kAccent, "lummod", 0.5, kAccent},
        {kAccent, "", 0.5, kAccent},
        {kAccent, "hueOff", 0.5, kAccent},
    };
    for (const Case& c : cases)
        EXPECT_EQ(apply_color_transform(c.color, c.name, c.value), c.want)
            << std::hex << c.color << " " << c.name << " " << c.value;

    // Transforms are applied one element at a time, each result rounded.
    EXPECT_EQ(apply_color_transform(apply_color_transform(kAccent, "lumMod", 0.2), "lumOff", 0.8), rgb(218, 227, 243));
}

TEST(ColorTransforms, NonFiniteValuesStayInRange) {
    for (std::string_view name : {"tint", "shade", "lumMod", "lumOff", "satMod"})
        for (double v : {kNaN, kInf, -kInf, 1e308, -1e308}) {
            const uint32_t got = apply_color_transform(kAccent, name, v);
            // A channel that left the range 0 to 255 could set bits above the third byte, so the
            // test is that the top byte is empty. Which colour comes out is left open.
            EXPECT_EQ(got >> 24, 0u) << name << " " << v;
        }
    EXPECT_EQ(hsl_to_rgb(kNaN, 0.5, 0.5) >> 24, 0u);
    EXPECT_EQ(hsl_to_rgb(0.5, 0.5, kNaN), grey(0));
    EXPECT_EQ(hsl_to_rgb(0.5, 0.0, kNaN), grey(0));
    EXPECT_EQ(hsl_to_rgb(0.5, 0.0, 7.0), grey(255));
    EXPECT_EQ(hsl_to_rgb(0.5, 0.0, -7.0), grey(0));
}

// (Values off the exact half-channel boundaries, where the two hues may
// round apart by the last bit.)
TEST(ColorTransforms, HueWrapsAround) {
    for (double s : {0.37, 1.0})
        for (double l : {0.23, 0.61, 0.8}) {
            // Hue is counted in turns, so 1.25 and 0.25 name the same angle, and -0.25 is three
            // quarters of a turn.
            EXPECT_EQ(hsl_to_rgb(1.25, s, l), hsl_to_rgb(0.25, s, l));
            EXPECT_EQ(hsl_to_rgb(-0.25, s, l), hsl_to_rgb(0.75, s, l));
            EXPECT_EQ(hsl_to_rgb(2.0, s, l), hsl_to_rgb(0.0, s, l));
        }
}

TEST(ColorTransforms, RgbToHsl) {
    struct Case {
        uint32_t color;
        double h, s, l;
    };
    // For magenta the red formula gives (0 - 255) / 255 = -1 sixth of a turn, and adding a full
    // turn makes it 5/6.
    const Case cases[] = {
        {rgb(255, 0, 0), 0.0, 1.0, 0.5},
        {rgb(0, 255, 0), 1.0 / 3.0, 1.0, 0.5},
        {rgb(0, 0, 255), 2.0 / 3.0, 1.0, 0.5},
        {rgb(255, 0, 255), 5.0 / 6.0, 1.0, 0.5},   // red formula, plus a full turn
        {rgb(255, 255, 0), 1.0 / 6.0, 1.0, 0.5},   // red and green tie: the red formula
        {rgb(0, 255, 255), 0.5, 1.0, 0.5},         // green and blue tie: the green formula
        {grey(0), 0.0, 0.0, 0.0},
        {grey(255), 0.0, 0.0, 1.0},
        {rgb(255, 128, 128), 0.0, 1.0, (255.0 + 128.0) / 510.0},
    };
    for (const Case& c : cases) {
        const Hsl got = rgb_to_hsl(c.color);
        EXPECT_NEAR(got.h, c.h, 1e-15) << std::hex << c.color;
        EXPECT_NEAR(got.s, c.s, 1e-15) << std::hex << c.color;
        EXPECT_NEAR(got.l, c.l, 1e-15) << std::hex << c.color;
    }
}

TEST(ColorTransforms, HslRoundTripsEveryColour) {
    uint32_t failures = 0;
    for (uint32_t c = 0; c < (1u << 24); ++c) {
        const Hsl hsl = rgb_to_hsl(c);
        // The mismatch is tested first, so failures counts bad colours only. It goes on counting
        // after the tenth, when the individual reports stop.
        if (hsl_to_rgb(hsl.h, hsl.s, hsl.l) != c && ++failures <= 10) ADD_FAILURE() << std::hex << c;
    }
    EXPECT_EQ(failures, 0u);
}

}  // namespace
}  // namespace tressel::docx

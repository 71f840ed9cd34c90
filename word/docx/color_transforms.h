#pragma once
// DrawingML colour transforms folded into plain RGB, and the HSL and
// linear-light arithmetic behind them.
//
// Colours are packed with red in bits 0-7, green in 8-15 and blue in 16-23.
// All arithmetic is in double precision; channels are rounded half away from
// zero and clamped to 0..255, and a NaN anywhere gives a 0 channel rather
// than reaching an integer conversion. Nothing here allocates or fails.

#include <cstdint>
#include <string_view>

namespace tressel::docx {

// Hue (fraction of a full turn, 0 red), saturation and lightness, each 0..1.
struct Hsl {
    double h = 0;
    double s = 0;
    double l = 0;
};

// One named transform ("tint", "shade", "lumMod", "lumOff", "satMod") with
// its value as a fraction (1.0 is 100 %). Every other name, compared byte
// for byte, leaves the colour unchanged.
uint32_t apply_color_transform(uint32_t color, std::string_view name, double value);

// On a tie the red formula wins over green, green over blue.
Hsl rgb_to_hsl(uint32_t color);
// Hue wraps around (1.25 is 0.25, -0.25 is 0.75).
uint32_t hsl_to_rgb(double h, double s, double l);
// Mixes in linear light: `weight` is the share of `a`; a non-finite weight
// counts as 1, others are clamped to 0..1.
uint32_t blend_srgb(uint32_t a, uint32_t b, double weight);
// The sRGB transfer function of a linear-light value 0..1 (not clamped).
double linear_to_srgb(double lin);

}  // namespace tressel::docx

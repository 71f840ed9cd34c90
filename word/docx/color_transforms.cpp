#include "docx/color_transforms.h"

#include <algorithm>
#include <cmath>

#include "base/numeric.h"

namespace tressel::docx {

namespace {

uint32_t channel_of(uint32_t color, int shift) { return (color >> shift) & 0xFF; }

// round(v × 255), halves away from zero, clamped to 0..255; NaN gives 0.
// The range is settled before any conversion, so only finite values in
// 0..255 are converted, by truncation with the half tested exactly.
uint32_t to_channel(double v) {
    const double x = v * 255.0;
    if (!(x > 0.0)) return 0;
    if (x >= 255.0) return 255;
    const int32_t whole = drel::base::to_i32(x);
    return static_cast<uint32_t>(x - whole >= 0.5 ? whole + 1 : whole);
}

uint32_t pack(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// The sRGB transfer function and its inverse. The ends are exact without
// the power function (0 maps to 0, 1 to 1), so they skip it.
double srgb_to_linear(uint32_t byte) {
    if (byte == 0) return 0.0;
    if (byte == 255) return 1.0;
    const double c = byte / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// fmod(t, 1): the remainder keeps the sign of t. Subtracting the integer
// part gives it exactly; huge, infinite and NaN values take fmod itself.
double frac(double t) {
    if (std::fabs(t) < 0x1p52) return t - static_cast<double>(static_cast<int64_t>(t));
    return std::fmod(t, 1.0);
}

double hue_channel(double p, double q, double t) {
    if (t < 0) t += 1.0;
    if (t < 1.0 / 6.0) return p + (q - p) * 6.0 * t;
    if (t < 1.0 / 2.0) return q;
    if (t < 2.0 / 3.0) return p + (q - p) * (2.0 / 3.0 - t) * 6.0;
    return p;
}

}  // namespace

double linear_to_srgb(double lin) {
    return lin <= 0.0031308 ? lin * 12.92 : 1.055 * std::pow(lin, 1.0 / 2.4) - 0.055;
}

Hsl rgb_to_hsl(uint32_t color) {
    const double r = channel_of(color, 0) / 255.0;
    const double g = channel_of(color, 8) / 255.0;
    const double b = channel_of(color, 16) / 255.0;
    const double mx = std::max({r, g, b});
    const double mn = std::min({r, g, b});
    Hsl out;
    out.l = (mx + mn) / 2.0;
    if (mx == mn) return out;
    const double d = mx - mn;
    out.s = out.l > 0.5 ? d / (2.0 - mx - mn) : d / (mx + mn);
    double h;
    if (r == mx)
        h = (g - b) / d + (g < b ? 6.0 : 0.0);
    else if (g == mx)
        h = (b - r) / d + 2.0;
    else
        h = (r - g) / d + 4.0;
    out.h = h / 6.0;
    return out;
}

uint32_t hsl_to_rgb(double h, double s, double l) {
    if (s == 0.0) {
        const uint32_t grey = to_channel(l);
        return pack(grey, grey, grey);
    }
    const double q = l < 0.5 ? l * (1.0 + s) : l + s - l * s;
    const double p = 2.0 * l - q;
    return pack(to_channel(hue_channel(p, q, frac(h + 1.0 / 3.0))), to_channel(hue_channel(p, q, frac(h))),
                to_channel(hue_channel(p, q, frac(h - 1.0 / 3.0))));
}

uint32_t blend_srgb(uint32_t a, uint32_t b, double weight) {
    const double w = std::isfinite(weight) ? clamp01(weight) : 1.0;
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double lin = w * srgb_to_linear(channel_of(a, shift)) + (1.0 - w) * srgb_to_linear(channel_of(b, shift));
        out |= to_channel(linear_to_srgb(lin)) << shift;
    }
    return out;
}

uint32_t apply_color_transform(uint32_t color, std::string_view name, double value) {
    if (name == "tint") return blend_srgb(color, 0xFFFFFF, value);
    if (name == "shade") return blend_srgb(color, 0x000000, value);
    if (name == "lumMod") {
        const Hsl c = rgb_to_hsl(color);
        return hsl_to_rgb(c.h, c.s, clamp01(c.l * value));
    }
    if (name == "lumOff") {
        const Hsl c = rgb_to_hsl(color);
        return hsl_to_rgb(c.h, c.s, clamp01(c.l + value));
    }
    if (name == "satMod") {
        const Hsl c = rgb_to_hsl(color);
        return hsl_to_rgb(c.h, clamp01(c.s * value), c.l);
    }
    return color;
}

}  // namespace tressel::docx

/*
 * Fills one DocumentSettings value with the starting theme and settings; fields it does not set
 * keep the initialisers of the struct.
 */
#include "word/doc/document_settings.h"

namespace tressel::doc {

namespace {

// Splits 0xRRGGBB by shifts, each cast keeping the low byte: 0x156082 gives 0x15, 0x60, 0x82.
constexpr Rgb rgb(uint32_t v) {
    return {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

// Listed in the slot order of `theme_colors`; too short a list would still compile, padded with
// black.
constexpr std::array<uint32_t, kThemeColorCount> kBuiltinThemeColors = {
    0x000000, 0xFFFFFF, 0x0E2841, 0xE8E8E8, 0x156082, 0xE97132,
    0x196B24, 0x0F9ED5, 0xA02B93, 0x4EA72E, 0x467886, 0x96607D};

}  // namespace

DocumentSettings default_theme() {
    DocumentSettings s;
    s.theme_name = "MIRN Meridian";
    s.major_latin = "Aptos Display";
    s.minor_latin = "Aptos";
    s.theme_colors.reserve(kThemeColorCount);
    for (uint32_t c : kBuiltinThemeColors) s.theme_colors.push_back(rgb(c));
    s.default_tab_stop = 36.0f;
    s.hyphenation_zone = 18.0f;
    s.consecutive_hyphen_limit = 0;
    s.drawing_grid_horizontal_spacing = 9.0f;
    s.drawing_grid_vertical_spacing = 9.0f;
    s.compatibility_mode = 15;
    s.track_moves = true;
    s.hyphenate_caps = true;
    return s;
}

}  // namespace tressel::doc

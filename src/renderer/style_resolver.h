#pragma once
// The document's DocInfo tables resolved for layout at one resolution:
// character styles with chosen families and pixel sizes, paragraph styles
// with pixel margins and tab stops, and pre-digested border fills.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/doc_info.h"
#include "renderer/text_style.h"

namespace drel::text {

inline constexpr size_t kLangSlots = 7;  // Hangul, Latin, Hanja, Japanese, other, symbol, user

struct ResolvedCharStyle {
    std::string font_family;  // the Hangul slot's family
    std::array<std::string, kLangSlots> font_families;
    std::array<std::shared_ptr<const EmbeddedFontFace>, kLangSlots> font_faces;
    // The width record of a slot's face where it is not the drawn family's
    // (an HFT face with widths of its own); empty otherwise.
    std::array<std::string, kLangSlots> metrics_families;
    std::array<double, kLangSlots> letter_spacings{};  // px
    std::array<double, kLangSlots> ratios{};           // 1.0 = 100 %
    std::array<double, kLangSlots> relative_sizes{};   // 1.0 = 100 %
    std::array<double, kLangSlots> baseline_offsets{};  // px below the baseline; negative raises
    double font_size = 0;                              // px
    double letter_spacing = 0;
    double ratio = 1.0;
    uint32_t text_color = 0;
    uint32_t underline_color = 0;
    uint32_t strikeout_color = 0;
    uint32_t shadow_color = 0;
    uint32_t shade_color = 0;
    uint16_t border_fill_id = 0;
    uint8_t use_font_space = 0;
    uint8_t use_kerning = 0;
    uint8_t bold = 0;
    uint8_t italic = 0;
    uint8_t strikeout = 0;
    uint8_t emboss = 0;
    uint8_t engrave = 0;
    uint8_t superscript = 0;
    uint8_t subscript = 0;
    uint8_t underline_type = 0;
    uint8_t underline_shape = 0;
    uint8_t strikeout_shape = 0;
    uint8_t outline_type = 0;
    uint8_t shadow_type = 0;
    int8_t shadow_offset_x = 0;
    int8_t shadow_offset_y = 0;
    uint8_t sym_mark = 0;
};

struct ResolvedParaStyle {
    std::vector<ResolvedTabStop> tab_stops;
    double line_spacing = 160;  // percent for Percent spacing, else px
    double margin_left = 0;
    double margin_right = 0;
    double indent = 0;  // negative = hanging
    double spacing_before = 0;
    double spacing_after = 0;
    double border_offset_left = 0;
    double border_offset_right = 0;
    double border_offset_top = 0;
    double border_offset_bottom = 0;
    double default_tab_width = 0;
    uint16_t num_id = 0;
    uint16_t border_fill_id = 0;
    uint8_t auto_tab_right = 0;
    uint8_t widow_orphan = 0;
    uint8_t keep_with_next = 0;
    uint8_t keep_lines = 0;
    uint8_t page_break_before = 0;
    uint8_t line_spacing_type = 0;  // 0 Percent, 1 Fixed, 2 SpaceOnly, 3 Minimum
    uint8_t head_type = 0;
    uint8_t alignment = 0;
    uint8_t level = 0;
    uint8_t break_latin_word = 0;  // 0-3
    uint8_t break_non_latin_word = 0;
    // How far (percent, 0-75) the spaces of a line may close up so that
    // the text after them still fits on it.
    uint8_t condense = 0;
    // Lines take their height from the face's ascent and descent.
    uint8_t font_line_height = 0;
};

struct ResolvedPattern {
    int32_t kind = 0;
    uint32_t color = 0;
    uint32_t background = 0;
};

struct ResolvedGradient {
    std::vector<uint32_t> colors;
    std::vector<double> stops;  // 0..1
    int16_t kind = 0;
    int16_t angle = 0;
    int16_t center_x = 0;
    int16_t center_y = 0;
};

struct ResolvedImageFill {
    uint16_t bin_id = 0;
    int8_t brightness = 0;
    int8_t contrast = 0;
    uint8_t effect = 0;
    model::ImageFillMode mode = model::ImageFillMode::TileAll;
};

struct ResolvedBorderFill {
    bool has_solid = false;
    uint32_t solid_color = 0;
    std::optional<ResolvedPattern> pattern;
    std::array<model::BorderLine, 4> borders{};  // left, right, top, bottom
    model::BorderLine diagonal;
    uint16_t attr = 0;
    std::optional<ResolvedGradient> gradient;
    std::optional<ResolvedImageFill> image;
};

struct ResolvedStyleSet {
    std::vector<ResolvedCharStyle> char_styles;
    std::vector<ResolvedParaStyle> para_styles;
    std::vector<ResolvedBorderFill> border_fills;
    std::vector<model::Numbering> numberings;
    std::vector<model::Bullet> bullets;
};

// Resolves every character shape, paragraph shape and border fill of the
// DocInfo at `dpi` pixels per inch. Never fails: dangling ids degrade.
ResolvedStyleSet resolve_styles(const model::DocInfo& doc_info, double dpi);

// Font-language slot of a character: 0 Hangul, 1 Latin, 2 Hanja, 3 Japanese,
// 5 symbol; everything else (spaces, punctuation, controls) 0.
uint8_t classify_char_language(char32_t c);

// True when the first entry of a CSS-like family list is one of the HY
// headline families.
bool is_headline_font_family(std::string_view family_list);

}  // namespace drel::text

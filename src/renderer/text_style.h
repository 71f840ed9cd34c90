#pragma once
// The style of one text run as measurement and drawing see it, with the small
// records it carries (tab stops, inline tab records, tab-leader segments).
// Plain records only: resolution from the style set and measurement live in
// style_resolver and layout/text_measurement.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace drel::text {

struct EmbeddedFontFace;  // a loaded document font; shared between styles

// One tab stop of a paragraph style.
struct ResolvedTabStop {
    double position = 0.0;  // px from the paragraph's left text edge
    uint8_t tab_type = 0;   // 0 left, 1 right, 2 centre, 3 decimal
    uint8_t leader = 0;     // fill kind, 0 none
};

// The extension data of one TAB control of a paragraph.
struct InlineTab {
    uint16_t width = 0;  // HWPUNIT
    uint8_t leader = 0;  // fill kind, 0 none
    uint16_t kind = 0;   // 1 right, 2 centre, anything else left
};

// A leader drawn across the span of one TAB.
struct TabLeaderSegment {
    double start_x = 0.0;
    double end_x = 0.0;
    uint8_t leader = 0;
};

struct TextStyle {
    std::string font_family;
    // The family whose width record measures the text when it is not
    // font_family's (an HFT face drawn by a substitute); empty otherwise.
    std::string metrics_family;
    std::shared_ptr<const EmbeddedFontFace> font_face;
    double font_size = 0.0;  // px; 0 or less means unset (measured as 12)
    double letter_spacing = 0.0;
    std::optional<double> space_letter_spacing;
    double ratio = 1.0;
    bool spacing_is_relative = false;
    // The language slot's relative size (glyphs are drawn at font_size times
    // this; the line keeps font_size) and its character offset: px the glyphs
    // sit below the line's baseline, negative raising them.
    double relative_size = 1.0;
    double baseline_offset = 0.0;

    uint32_t text_color = 0;
    uint32_t shadow_color = 0xB2B2B2;
    uint32_t underline_color = 0;
    uint32_t strikeout_color = 0;
    uint32_t shade_color = 0xFFFFFF;
    double shadow_offset_x = 0.0;
    double shadow_offset_y = 0.0;

    bool use_font_space = false;
    bool bold = false;
    bool italic = false;
    bool strikeout = false;
    bool emboss = false;
    bool engrave = false;
    bool superscript = false;
    bool subscript = false;

    uint8_t underline_type = 0;
    uint8_t underline_shape = 0;
    uint8_t strikeout_shape = 0;
    uint8_t outline_type = 0;
    uint8_t shadow_type = 0;
    uint8_t sym_mark = 0;

    // Layout inputs that a caller sets before measuring.
    std::vector<ResolvedTabStop> tab_stops;
    std::vector<InlineTab> inline_tabs;
    bool auto_tab_right = false;
    double default_tab_width = 0.0;
    double available_width = 0.0;
    double line_x_offset = 0.0;
    // What the following runs add to the text after this run's last TAB, up
    // to their first TAB: its width, and its width up to where a decimal stop
    // aligns the whole (0 when that point lies in this run).
    double tab_tail_width = 0.0;
    double tab_tail_decimal_width = 0.0;
    double extra_word_spacing = 0.0;
    double extra_char_spacing = 0.0;

    // Leaders of the run's TABs, for drawing; measurement neither fills nor reads it.
    std::vector<TabLeaderSegment> tab_leaders;
};

}  // namespace drel::text

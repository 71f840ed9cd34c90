#pragma once
// How much room a text takes in a drawing shape, without font metrics: a
// fixed fraction of an em per character class. On that measure, line
// wrapping (Unicode line breaking with the DrawingML switches) and the one
// font size that fits every shape of a SmartArt diagram.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "docx/smart_art/layout.h"
#include "word/doc/model.h"

namespace tressel::docx {

struct WrapRules {
    bool wrap = true;               // wrap at the box width (off: only mandatory breaks)
    bool ea_line_break = true;      // break next to wide (East Asian) characters
    bool latin_line_break = false;  // break inside Latin words and at every opportunity
};

inline constexpr size_t kWrapMaxLines = 50'000;

// Sum of the characters' em fractions (0 for zero-width characters, 1 for
// wide ones and @ M W m w % &, 0.55 for the rest) times the size.
float estimate_text_width(std::string_view text, float size);

// The width of text[start, end) under its styled spans (in text order):
// each span's overlap at the span's size plus its letter spacing per
// character, never below 0; with no spans, at the default size.
float span_text_width(std::string_view text, std::span<const doc::GraphicTextSpan> spans, float default_size,
                      size_t start, size_t end);

// The lines a box `box_width` points wide shows of the text, at most
// max_lines (and at most 50,000).
std::vector<std::string> wrap_text_lines(std::string_view text, float size, float box_width, size_t max_lines,
                                         const WrapRules& rules, std::span<const doc::GraphicTextSpan> spans);

// floor(0.8 s), limited to 6..24: the size of child lines.
float smartart_child_font_size(float size);

// The largest size from 24 down to 7 at which every shape's lines fit its
// text rectangle (6 when none does; 24 when there are no shapes).
float fit_smartart_font_size(std::span<const SmartArtShape> shapes);

}  // namespace tressel::docx

#pragma once
// Text measurement without a shaping engine: one advance per character from
// the run's embedded font, the built-in metrics database or the em rule,
// scaled by the width ratio, with letter spacing and tab handling.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "renderer/text_style.h"

namespace drel::text {

struct FontMetrics;

struct ResolvedStyleSet;

// The style of a run with character shape `char_shape_id` in font-language
// slot `slot`; the default style when the id has no resolved style. Layout
// inputs (tab stops, widths, offsets) are left for the caller to set.
TextStyle resolve_text_style(const ResolvedStyleSet& styles, uint32_t char_shape_id, size_t slot);

// Where a style's glyphs go, in px. The character box is the character size
// (12 when unset), 0.7 of it for super- and subscripts, whose baseline moves up
// by 0.3 or down by 0.15 of the character size. The glyphs are the box scaled by
// the relative size, their baseline a further character offset down.
struct GlyphPlacement {
    double box_size = 12;
    double box_shift = 0;  // box baseline below the line's baseline
    double size = 12;
    double shift = 0;      // glyph baseline below the line's baseline
};
GlyphPlacement glyph_placement(const TextStyle& style);

// The font-backed advance of one character in px (a multiple of 1/75 px), or
// nothing when neither the embedded face nor the metrics database knows it.
std::optional<double> glyph_advance(const TextStyle& style, char32_t c, double size);

// The metrics database's record a style measures by (its own widths, else
// its first family's), or null.
const FontMetrics* style_font_metrics(const TextStyle& style);

// Width of a run, with tab stops, auto right tab and default tab steps.
double measure_text_width(std::string_view text, const TextStyle& style);

// A note's mark in the body text (its number, drawn small after the text it
// follows): the size it is drawn at after text of `run_size` px, never under
// 7 px; the style it is measured and drawn in after a run of style `run`; and
// the room it takes in the line. Line breaking and the drawing of the line
// both measure the mark this way.
double note_mark_size(double run_size);
TextStyle note_mark_style(const TextStyle& run);
double note_mark_width(std::string_view mark_text, const TextStyle& run);

// The room a run of overlapped characters takes in its line: a square of the
// font size for each character, or one square for a private-use number.
double overlap_run_width(std::u32string_view chars, double font_size);

// The offset, in `text` from `from` up to the next TAB or line break, that a
// decimal stop aligns: its first '.', else the end of its first number
// (digits, commas between them), else the end of that stretch. In bytes of
// UTF-8 text or in code points.
size_t decimal_align_offset(std::string_view text, size_t from = 0);
size_t decimal_align_offset(std::u32string_view text, size_t from = 0);

// The first tab stop right of `abs_x` (px from the paragraph's left text
// edge), with its position held within `avail` when `avail` is positive.
struct TabStopHit {
    const ResolvedTabStop* stop = nullptr;
    double position = 0.0;
};
std::optional<TabStopHit> next_tab_stop(const std::vector<ResolvedTabStop>& stops, double abs_x, double avail);

// x after each character: one entry more than the text has characters, the
// first 0. Inline tabs of the style are used for the first TABs.
std::vector<double> compute_char_positions(std::string_view text, const TextStyle& style);

// Width with default tab steps only (no tab stops, no inline tabs).
double measure_text_extent(std::string_view text, const TextStyle& style);

// Where tab leaders are drawn, from the positions of compute_char_positions.
std::vector<TabLeaderSegment> tab_leader_segments(std::string_view text, const std::vector<double>& positions,
                                                  const TextStyle& style,
                                                  const std::vector<InlineTab>& inline_tabs);

// Cluster lengths per code point: the first code point of an old-Hangul jamo
// cluster (leading, vowel, optional trailing) gets its length 1-3, the others
// in it 0; every other code point 1.
std::vector<uint8_t> cluster_lengths(std::u32string_view chars);

// Each cluster's start character index and text.
std::vector<std::pair<size_t, std::string>> split_text_clusters(std::string_view text);

// True when DREL_DEBUG_TAB_POS asks for the right-tab trace on standard error.
bool debug_tab_positions_enabled();

}  // namespace drel::text

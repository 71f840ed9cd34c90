#pragma once
// Widths that paragraph layout and line reflow need beyond plain run
// measurement: the box of a paragraph's head (bullet or number) with the gap
// to the text and the hanging indent it imposes, text stretches measured
// character by character, and the widths of inline controls.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/paragraph.h"
#include "renderer/composer.h"
#include "renderer/style_resolver.h"
#include "renderer/text_style.h"

namespace drel::layout {

struct LayoutEngine;

// The measured head of a paragraph (px).
struct HeadMeasure {
    text::TextStyle style;  // the head text is drawn in this style
    std::string text;
    double text_width = 0.0;
    double text_x = 0.0;          // x of the text inside the head box
    double advance = 0.0;         // from the head box start to the paragraph text; never negative
    double hanging_indent = 0.0;  // `advance` when the head indents the following lines, else 0
};

// The head box of `text`: attr bits 0-1 alignment (0 left, 1 centre, 2 right),
// bit 2 the box is as wide as the text (else one font size), bit 3 auto
// indent, bit 4 `text_offset` in HWPUNIT (else percent of the font size).
HeadMeasure measure_paragraph_head(std::string text, text::TextStyle style, uint32_t attr, int16_t width_adjust,
                                   int16_t text_offset, double dpi);

// The bullet head of a bulleted para shape; nothing for other heads, image
// bullets and bullets without a character.
std::optional<HeadMeasure> measure_bullet_head(uint16_t para_shape_id, uint32_t default_char_shape_id,
                                               const text::ResolvedStyleSet& styles, double dpi);

// The number head of a numbered para shape (outline heads: below) with the
// given head text; without a text the head is measured empty unless its box
// follows the text width.
std::optional<HeadMeasure> measure_number_head(uint16_t para_shape_id, uint32_t default_char_shape_id,
                                               const text::ResolvedStyleSet& styles, double dpi,
                                               const std::optional<std::string>& head_text);

// The head of an outline para shape drawn with `head_text`, from its level of
// the paragraph's own numbering or, for one naming none, of
// `outline_numbering_id` (its section's): the box and the gap the level
// sets, measured as a number head is. Nothing without a text: an outline
// level with no number shows no head.
std::optional<HeadMeasure> measure_outline_head(uint16_t para_shape_id, uint16_t outline_numbering_id,
                                                uint32_t default_char_shape_id, const text::ResolvedStyleSet& styles,
                                                double dpi, const std::optional<std::string>& head_text);

// The char shape in effect at the paragraph's last character: a head whose
// own char shape names none is drawn in it.
uint32_t head_default_char_shape(const model::HwpParagraph& paragraph);

// The bullet head of the paragraph, else its number head without text, using
// the char shape in effect at its last character.
std::optional<HeadMeasure> measure_head_of_paragraph(const model::HwpParagraph& paragraph,
                                                     const text::ResolvedStyleSet& styles, double dpi);

// One width per character range [first, second) of the paragraph's
// characters, each character measured alone in the style of its own char
// shape and font language. `offsets` holds the UTF-16 position of every
// character; characters beyond it count as lying at the last position.
std::vector<double> measure_segment_widths(std::span<const std::pair<size_t, size_t>> ranges,
                                           std::u32string_view chars, const model::CharOffsets& offsets,
                                           std::span<const model::CharShapeRef> char_shapes,
                                           uint32_t default_char_shape_id, const text::ResolvedStyleSet& styles);

// An inline control of a composed paragraph with its width in px.
struct MeasuredInlineControl {
    uint64_t position = 0;  // as the composed entry gives it
    double width = 0.0;
    size_t control_index = 0;
};

// The widths of a composed paragraph's inline controls: laid-out equations,
// tables from their column widths and their left and right outer margins,
// everything else from the stored width.
std::vector<MeasuredInlineControl> measure_inline_controls(std::span<const text::InlineControl> controls,
                                                           const model::HwpParagraph* paragraph,
                                                           const LayoutEngine& engine);

// The width of a table from its columns (px), with the cell spacing between them.
double inline_table_width_px(const LayoutEngine& engine, const model::HwpTable& table);

}  // namespace drel::layout

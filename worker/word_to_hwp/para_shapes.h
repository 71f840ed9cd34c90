#pragma once
// Paragraph formatting as HWP records: the para shape of a paragraph's
// properties (with its tab definition, border fill and list head), the HWP
// style of a word paragraph style, and the empty paragraph HWP needs where
// the word document has none.

#include <cstdint>
#include <optional>
#include <string_view>

#include "worker/word_to_hwp/context.h"

namespace mirn::word_to_hwp {

// The smallest and the tallest character size (points) of a paragraph,
// and the height of the tallest drawing set in its lines (0 for none).
struct TextSizes {
    float smallest = 0.0f;
    float tallest = 0.0f;
    float tallest_object = 0.0f;
};

// The para shape id of a paragraph's direct properties, resolved against
// its style (and, inside a table cell, the table style's layer). `text`,
// where nothing but text and drawings set in the line stands in the
// paragraph, tells the sizes its lines are set at; `head_size` the size
// (points) of its last character, which a number whose level sets no run
// properties of its own is drawn at.
Result<uint16_t> convert_paragraph_properties_to_hwp(WordToHwpContext& ctx, const doc::ParaProps& props,
                                                     std::string_view source_id,
                                                     std::optional<TextSizes> text = std::nullopt,
                                                     std::optional<float> head_size = std::nullopt);
// The HWP style index of a word paragraph style id, made on first use with
// the style named as its next style.
Result<uint8_t> convert_style_to_hwp(WordToHwpContext& ctx, std::string_view style_id, std::string_view source_id);

struct StyleIndents {
    bool left = false;
    bool first = false;
};
// Whether the styles from the nearest one of the chain that carries list
// numbering down to `style_id` set the left indent and the first-line (or
// hanging) indent; both no when no style of the chain carries numbering.
StyleIndents style_numbering_indents(const tressel::docx::WordStyleSheet& sheet, std::string_view style_id);

}  // namespace mirn::word_to_hwp

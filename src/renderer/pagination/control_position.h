#pragma once
// Where a paragraph's controls stand in its text: every control takes an
// 8-unit slot in the UTF-16 position space of the stored paragraph text, in
// the gaps that `char_offsets` leaves between characters.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "model/paragraph.h"

namespace drel::text {

// For every control, the index of the character that follows its slot;
// controls after the last character get the character count.
std::vector<size_t> control_char_indices(const model::HwpParagraph& paragraph);

// Start of control `index`'s slot, or nothing when it cannot be placed.
std::optional<uint32_t> control_text_position(const model::HwpParagraph& paragraph, size_t index);

// Index of the line segment that holds control `index`: the last segment whose
// text_start is at most the control's position; nothing when the position is
// unknown or the paragraph has no segments.
std::optional<size_t> control_line_index(const model::HwpParagraph& paragraph, size_t index);

// The line segment a treat-as-char control stands on: control_line_index;
// in a paragraph without text, whose controls' slots follow one another (8
// units each), the last segment starting at or before the control's slot;
// otherwise `index` itself. The result may lie past the segment list.
size_t control_segment_index(const model::HwpParagraph& paragraph, size_t index);

inline constexpr size_t kNoLine = SIZE_MAX;

// For every control, the line segment (as control_segment_index) of a
// treat-as-char table that stands outside the text line (too wide to sit in
// it with the others); kNoLine for every other control. Several such tables
// on one line stand side by side. One pass over the paragraph.
std::vector<size_t> outside_table_lines(const model::HwpParagraph& paragraph);

}  // namespace drel::text

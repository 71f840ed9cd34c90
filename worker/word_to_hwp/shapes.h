#pragma once
// Drawing objects: convert_group_to_hwp (mappers.h) is the one entry for a
// drawing of the word document. Pictures go to the picture mapper, graphic
// frames to the chart and SmartArt mappers; preset shapes (with their
// outline, solid fill and text box) and groups are built here, each placed
// through the drawing anchor. What HWP cannot hold is refused with a
// blocked item under the object's own source id (a group member's is the
// group's id, "/g" and the member's index), and the conversion ends.
//
// A group's members are placed in page units, as HWP draws them: the scale
// from the word group's child coordinates to its size (times that of the
// groups around it) goes into each member's offset and current size; the
// container's original and current sizes are both the group's own.

#include <cstdint>

#include "worker/word_to_hwp/context.h"

namespace mirn::word_to_hwp {

// Drawings nest at most this deep (the depth a paragraph's objects start
// at included).
inline constexpr uint32_t kDrawingDepthLimit = 25;

// A drawing that text wraps around, unturned and with a line, as HWP is to
// hold it: the word processor keeps text off its shape grown by its line's
// reach (drawing_values.h), HWP off the object's box, so the box is made as
// large on each side set by an offset (an aligned axis stays), and the
// margins of its text boxes (its own or its members') gain as much, noted
// in the context for the text-box mapper. Other objects are returned as
// they are, and so is a drawing with a text box that has no margins of its
// own.
doc::InlineObject grown_past_outline(WordToHwpContext& ctx, const doc::InlineObject& object);

// The round ratio (0 to 255) of a rounded rectangle: the corner adjustment
// in 1/100,000 as a percentage, rounded; 16 without one.
uint8_t round_ratio_of(const std::optional<uint32_t>& corner);

// The fill opacity (0 transparent to 255 opaque) of a solid fill of the
// given transparency (percent, as the word document keeps it: 0 opaque to
// 100 clear) under an optional opacity in 1/100,000.
// "INVALID_FILL_ALPHA" for a transparency outside 0 to 100 or an opacity
// past 100,000.
Result<uint8_t> fill_opacity(float transparency, const std::optional<uint32_t>& fill_alpha);

}  // namespace mirn::word_to_hwp

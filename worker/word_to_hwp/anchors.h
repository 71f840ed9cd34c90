#pragma once
// The placement of every drawing object the conversion carries (shapes,
// groups, chart frames, pictures, SmartArt groups, form controls): the
// word placement record and the object's size become the placement
// attributes shared by all HWP objects, or the drawing is refused.
// Rotation and flips stay with the caller, which builds the object's shape
// component from the same record (new_shape_component).

#include <string_view>

#include "worker/word_to_hwp/context.h"

namespace mirn::word_to_hwp {

// The placement of an object of `width_pt` × `height_pt` under `placement`.
// Refused, with the blocked item under `source_id`: any placement property
// HWP does not carry (kind "property", "UNMAPPED_PROPERTY_" + its key; e.g.
// a locked anchor, locks, hidden, outside-cell), an alternative-text title
// or a decorative mark ("DRAWING_ACCESSIBILITY_MAPPING"), a rotation that
// is no whole number of degrees ("FRACTIONAL_ROTATION_MAPPING"), a wrap
// polygon ("WRAP_POLYGON_MAPPING"), a frame of reference other than column,
// margin, page or paragraph ("HORIZONTAL_ANCHOR_MAPPING",
// "VERTICAL_ANCHOR_MAPPING"), all of kind "drawing" but the first. Plain
// failures, with no item: "INVALID_DIMENSION" and "DIMENSION_RANGE" for a
// length HWP cannot hold (outer margins are signed 16-bit counts),
// "OBJECT_LIMIT" when instance ids are used up, "Z_ORDER_RANGE" for a
// z-order past the signed 32-bit range. Takes one instance id once the
// size and offsets are known; the id is not given back on a later failure.
// Word's horizontal offset names where the object itself stands; an object
// set from the left stands its left outer margin beyond HWP's offset, so
// that offset is Word's less the margin, unless `offset_is_object` is false
// (a form object, which stands at its offset).
Result<model::CommonObjAttr> convert_drawing_anchor_to_hwp(WordToHwpContext& ctx, float width_pt, float height_pt,
                                                           const doc::Float& placement, std::string_view source_id,
                                                           bool offset_is_object = true);

}  // namespace mirn::word_to_hwp

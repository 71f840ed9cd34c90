#pragma once
// Pictures and composite objects (charts, vector drawings) of the layout.
// The builders here are the entry points the paragraph runs and the block
// flow call.

#include <cstdint>

#include "smart_export/context.h"

namespace drel::smart_export {

// A picture block: the asset input "pictures"[block "id"] as an embedded
// PNG with its crop, size and placement. `positioned` is true for
// decorations; runs and flows override the placement afterwards.
Result<model::Picture> build_picture_object(SmartExportContext& context, const Json& block, bool positioned);

// The placement runs and flows give a picture: set like a character, top and
// bottom wrap, no offsets.
void place_picture_inline(model::CommonObjAttr& c);

// An object block ("chart", "vector" and their children) as one drawing
// object. Counts itself in `node_count`.
Result<model::ShapeObject> build_object_block(SmartExportContext& context, const Json& block, double origin_x,
                                              uint32_t flags, uint32_t depth);

}  // namespace drel::smart_export

#pragma once
// Drawings of HWP 3 pictures: a tree of vector objects in the picture's
// extra data, read into one drawing object.

#include <cstdint>
#include <utility>

#include "model/shape.h"
#include "parser/hwp3/paragraphs.h"
#include "parser/hwp3/records.h"

namespace drel::hwp3 {

// Sibling lists nested deeper than this fail.
inline constexpr int kMaxDrawingNesting = 256;
// The largest width or height whose HWPUNIT value fits 32 bits.
inline constexpr uint32_t kMaxDrawingExtent = 0x3FFFFFFF;

// Reads the drawing block at the cursor (over exactly the extra data): the
// root object, or a group of the root objects when there are several.
Result<model::ShapeObject> parse_hwp3_drawing(Cursor& c, ListContext& ctx);

}  // namespace drel::hwp3

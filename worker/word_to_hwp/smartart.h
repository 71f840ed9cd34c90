#pragma once
// SmartArt as native shapes: HWP has no SmartArt, so a diagram becomes one
// editable group of ordinary rectangles, ellipses, polygons, curves,
// pictures and text boxes laid out as the diagram's drawing shows them,
// stretched to the frame. The diagram's kept package parts count as
// carried once the group is built (diagram_parts.h).

#include <cstdint>
#include <string_view>

#include "worker/word_to_hwp/context.h"

namespace mirn::word_to_hwp {

inline constexpr size_t kSmartArtMemberLimit = 4'096;
inline constexpr size_t kDiagramPathPointLimit = 4'096;

// The diagram `graphic`, shown at `w` × `h` points under `placement`, as a
// container whose members sit at their drawing places (scaled by w and h
// over the frame size; line widths and font sizes by the mean of the two
// scales). Members have the source ids source_id + "/item" + n. Blocked
// (kind "diagram", `source_id`): "INVALID_SMARTART_MODEL",
// "INVALID_SMARTART_GEOMETRY", "SMARTART_NATIVE_ITEMS_MISSING",
// "SMARTART_NATIVE_TEXT_MAPPING", "SMARTART_TEXT_SPAN_MAPPING",
// "SMARTART_CURVE_NATIVE_WRITER_MAPPING"; members refused by the shape
// mapper carry their own items. Plain failures: "RESOURCE_LIMIT",
// "SMARTART_NATIVE_MODEL_MISSING", "INVALID_SMARTART_GEOMETRY",
// "INVALID_DIAGRAM_PATH", "INVALID_FILL_ALPHA", "SMARTART_TEXT_SPAN_MAPPING",
// "INVALID_DIMENSION" and the callees'. The diagram's own report item is
// "native-decomposed", "SMARTART_NATIVE_EDITABLE_GROUP".
Result<model::ShapeObject> convert_smartart_to_hwp(WordToHwpContext& ctx, const doc::Graphic& graphic, float w,
                                                   float h, const doc::Float& placement, std::string_view alt,
                                                   std::string_view source_id, uint32_t depth);

}  // namespace mirn::word_to_hwp

#pragma once
// The kept package parts of a SmartArt diagram that a rebuilt diagram
// carries: every part its own relationships reach, checked first.

#include <string_view>

#include "worker/word_to_hwp/context.h"

namespace mirn::word_to_hwp {

inline constexpr size_t kDiagramPartLimit = 512;
inline constexpr uint64_t kDiagramByteLimit = 52'428'800;

// Walks the diagram source's relationships (and theirs) through the kept
// parts, marks each part reached consumed, and the kept-parts manifest too
// once all it lists is. Blocked items (kind "diagram", `source_id`):
// "EXTERNAL_DIAGRAM_PART_MAPPING", "DIAGRAM_RELATED_PART_MAPPING". Plain
// failures: the manifest reader's and the XML check's codes,
// "INVALID_DIAGRAM_PART", "MISSING_DIAGRAM_PART_MANIFEST",
// "MISSING_DIAGRAM_PART", "DIAGRAM_PART_LIMIT".
Status consume_diagram_parts(WordToHwpContext& ctx, const doc::Embedded& source, std::string_view source_id);

// For a diagram without kept markup: writes the diagram alone into a
// one-frame document shown at `w` × `h` points and reads it back; each kept
// SmartArt part of the source (same content type, no relationships, not
// consumed yet) whose canonical form equals a part of that document counts
// as carried. Nothing to do without a manifest or without an unconsumed
// SmartArt part. Plain failures: "MISSING_NATIVE_DIAGRAM_PART", the
// manifest reader's, the canonical form's and "NATIVE_GRAPHIC_REBIND".
Status consume_rebuilt_diagram_parts(WordToHwpContext& ctx, const doc::Graphic& graphic, float w, float h);

}  // namespace mirn::word_to_hwp

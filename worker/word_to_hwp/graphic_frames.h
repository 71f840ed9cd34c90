#pragma once
// Graphic frames: a word graphic frame reaches HWP only as a chart. A
// chart the source kept as package parts travels unchanged with all its
// related parts; a chart held only as a spec is matched against the kept
// chart parts not used yet (through a one-frame document written and read
// back) and written fresh from the spec when none matches. Every other
// graphic is refused here (SmartArt has its own mapper, smartart.h).

#include <cstdint>
#include <string_view>

#include "worker/word_to_hwp/context.h"

namespace mirn::word_to_hwp {

inline constexpr std::string_view kChartRelationshipType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart";
inline constexpr std::string_view kChartContentType =
    "application/vnd.openxmlformats-officedocument.drawingml.chart+xml";
inline constexpr size_t kNativeChartPartLimit = 8'000'000;
// Chart objects take the BinData ids 60,001 to 65,535.
inline constexpr uint32_t kChartBinDataBase = 60'000;
inline constexpr uint32_t kChartNumberLimit = 5'535;

// The chart part a graphic frame carries as chart number `n`, and, when it
// is a kept part, its name.
struct GraphicChartPart {
    doc::SideBytes bytes;
    std::optional<std::string> kept_root;
};

// The chart part of a graphic frame (chart number `n`). Blocked, under
// `source_id`: "GRAPHIC_DECOMPOSITION_MAPPING" (kind "graphic": not a chart,
// or a frame holding SmartArt or a 3D model); kind "chart":
// "CHART_ROOT_RELATIONSHIP_MAPPING", "CHART_CONTENT_TYPE_MAPPING",
// "INVALID_CHART_XML", "INVALID_CHART_DATA" (the spec is not in the
// normalised form), "MISSING_NATIVE_CHART_DATA", and the packaging's.
// Plain failures: "MISSING_CHART_PART_MANIFEST", "MISSING_CHART_XML",
// "MISSING_NATIVE_CHART_PART", "NATIVE_GRAPHIC_REBIND", the manifest
// reader's and the XML checks'.
Result<GraphicChartPart> convert_graphic_to_hwp(WordToHwpContext& ctx, const doc::Graphic& graphic, uint32_t n,
                                                std::string_view source_id);

// The word document made by writing a one-frame document holding the
// graphic (shown at `w` × `h` points) and reading it back; its kept parts
// hold the parts the word library writes for it. "NATIVE_GRAPHIC_REBIND"
// when it cannot be built, written or read.
Result<doc::WordDocument> rebind_native_graphic(const doc::Graphic& graphic, float w, float h);

// The canonical form of a kept part of the source document, made once per
// part for the conversion (the check's and canonical form's codes).
Result<std::shared_ptr<const CanonicalXml>> canonical_kept_part(WordToHwpContext& ctx, std::string_view name,
                                                                const doc::SideBytes& bytes);
// The canonical form of any XML bytes.
Result<CanonicalXml> canonical_xml_of(const doc::SideBytes& bytes);

// A chart frame (a graphic frame of any kind but a diagram) as an HWP chart
// object: its chart part becomes a BinData item of the document (one item
// for a kept chart however many frames name it), placed by the frame's
// anchor with the frame's alternative text. A rotated or flipped frame is
// refused ("CHART_TRANSFORM_MAPPING", kind "chart"): the chart object has
// no transform of its own. "RESOURCE_LIMIT" and "CHART_LIMIT" past the
// chart ids.
Result<model::ShapeObject> convert_chart_frame_to_hwp(WordToHwpContext& ctx, const doc::obj::Graphic& frame,
                                                      std::string_view source_id);

}  // namespace mirn::word_to_hwp

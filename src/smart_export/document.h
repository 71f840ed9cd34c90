#pragma once
// The export as a whole: positioned pages, the document assembled page by
// page from the built-in blank document, and the checked HWPX package.

#include <cstdint>
#include <string_view>
#include <vector>

#include "model/common.h"
#include "smart_export/context.h"

namespace drel::smart_export {

inline constexpr size_t kMaxPages = 50;
inline constexpr size_t kMaxFonts = 16;
inline constexpr uint32_t kMaxPositionedDepth = 12;

// ---- Positioned pages ------------------------------------------------------------

// One page as its anchor paragraph holding every block's object, header and
// footer. May set the header and footer margins of `section`.
Result<std::vector<model::HwpParagraph>> build_positioned_page(SmartExportContext& context, const Json& page,
                                                               model::SectionDef& section);

// One positioned block appended to the anchor: a text box, a decomposed
// table's rectangles and cell blocks, or a native object moved to its place.
Status build_positioned_object(SmartExportContext& context, const Json& block, model::HwpParagraph& anchor,
                               uint32_t depth);

// Fixes an object to the paper at the block's x and y, in front of the text.
Status place_on_page(model::CommonObjAttr& common, const Json& block, int32_t z_order);

// The height (px) the block's runs of the given "vertical" need above or
// below the line; at most 32767 / 75.
double runs_vertical_extent(const Json& block, std::string_view vertical);

// ---- The export --------------------------------------------------------------------

// The layout as a document: one section per page, embedded fonts, the
// preview entries, composed; text boxes frozen when positioned.
Result<model::HwpDocument> build_smart_export_document(const Json& input);

// The document saved as HWPX, reopened and checked. Unless `auto_layout`,
// the reopened pages must be as many as the input's.
Result<model::Bytes> smart_export_hwpx(const Json& input, bool auto_layout);

// Standard input (at most 128 MiB) to standard output; nothing is written
// unless every check passed.
Status run_smart_export(bool auto_layout);

}  // namespace drel::smart_export

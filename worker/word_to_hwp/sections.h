#pragma once
// Section pieces shared by the section mapper and its tests.

#include <cstdint>
#include <expected>
#include <string>

#include "word/doc/model.h"
#include "worker/word_to_hwp/context.h"

namespace mirn::word_to_hwp {

// The HWP number shape of a note number format: decimal 0, upper and
// lower Roman 2 and 3, upper and lower letters 4 and 5; any other format
// fails with "NOTE_NUMBER_FORMAT_MAPPING".
std::expected<uint8_t, std::string> map_note_number_format(tressel::doc::NumFmt format);

// Whether the document's page background, if it has one, is one HWP holds
// as a page border fill: a plain colour, or a picture stretched over the
// page ("frame") or tiled ("tile") without a title, shown on screen.
// A theme colour, a fill without a picture and anything else the read did
// not hold are not, nor is a background the document does not show.
bool is_carried_page_background(const tressel::doc::DocumentSettings& settings);

// The page border fill that gives every section the document's page
// background over the whole paper, with a new border fill (no lines)
// whose solid fill is the colour or whose image fill is the picture; none
// when the document has no background. The caller has checked that the
// background is carried. Failures: "MISSING_IMAGE_ASSET",
// "INVALID_IMAGE_ASSET", the picture BinData codes, and the refusal
// "IMAGE_FORMAT_MAPPING" (kind "settings", source "document").
Result<std::optional<model::PageBorderFill>> convert_page_background_to_hwp(WordToHwpContext& ctx);

}  // namespace mirn::word_to_hwp

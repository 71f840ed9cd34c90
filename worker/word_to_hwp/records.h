#pragma once
// The DocInfo records the conversion makes. Char shapes, para shapes and tab
// definitions are shared by value: a record equal in every field to one
// already in the list gives that one's id (the first equal one), found
// through a hash index that follows the list as it grows (records appended
// elsewhere are indexed when next looked at). Border fills are never shared.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "worker/word_to_hwp/context.h"

namespace mirn::word_to_hwp {

bool same_char_shape(const model::CharShape& a, const model::CharShape& b);
bool same_para_shape(const model::ParaShape& a, const model::ParaShape& b);

// Char shape id (0-based); "RESOURCE_LIMIT" when a new one would pass the
// 32-bit range.
Result<uint32_t> intern_char_shape(WordToHwpContext& ctx, const model::CharShape& shape);
// Para shape id (0-based, below 65,536, else "RESOURCE_LIMIT").
Result<uint16_t> intern_para_shape(WordToHwpContext& ctx, const model::ParaShape& shape);
// The tab definition with these stops and no automatic tabs (0-based id,
// below 65,536).
Result<uint16_t> intern_tab_def(WordToHwpContext& ctx, const std::vector<model::TabItem>& tabs);
// Appends the border fill and gives its id (1-based; "RESOURCE_LIMIT" once
// 65,535 exist).
Result<uint16_t> append_border_fill(WordToHwpContext& ctx, const model::BorderFill& fill);

// The first face of the slot's list with this name that is bound to the
// embedded font `binding` (or to none when it is empty); none when there is
// no such face.
std::optional<size_t> find_font_face(WordToHwpContext& ctx, size_t slot, std::string_view name,
                                     std::optional<uint16_t> binding);
// Notes a face appended to the slot's list by the caller.
void note_font_face(WordToHwpContext& ctx, size_t slot);

}  // namespace mirn::word_to_hwp

#pragma once
// Word border sets and shading as HWP border fills: the four sides with
// their line type, width code (nearest of the 16 HWP widths) and colour,
// and a solid fill for a shading colour. Every call appends a new border
// fill, equal ones included: an owner's border fill is its own (the
// paragraph conversion shares one between neighbours bordered alike).

#include <optional>
#include <string_view>

#include "worker/word_to_hwp/context.h"

namespace mirn::word_to_hwp {

// The colour as the HWP model packs it: R + 256·G + 65536·B.
uint32_t hwp_color(const doc::Rgb& c);

// The id (from 1) of a new border fill with the sides of `borders` (between and
// inside borders are not used) with the shading as a solid fill. A
// diagonal border is refused ("DIAGONAL_BORDER_MAPPING"), as is a side
// style HWP has no line for ("BORDER_STYLE_MAPPING"); a width that is not
// finite or is negative fails with "INVALID_BORDER_WIDTH", and one more
// border fill than the 65,535 ids allow with "RESOURCE_LIMIT".
Result<uint16_t> convert_borders_to_hwp(WordToHwpContext& ctx, const std::optional<doc::Borders>& borders,
                                        const std::optional<doc::Rgb>& shading, std::string_view source_id);

// Whether one of the four sides draws a line (a style other than none).
bool has_border_line(const std::optional<doc::Borders>& borders);

}  // namespace mirn::word_to_hwp

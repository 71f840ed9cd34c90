#pragma once
// Word blocks as HWP paragraphs: a paragraph through the paragraph
// conversion, a table as one paragraph holding an HWP table with its grid,
// widths, margins, borders and shading (the table's own, its table style's
// and the style's conditional formats cell by cell), row heights, header
// rows, page breaking, spans and vertical merges. Everything else a table
// sets is refused.

#include <cstdint>
#include <string_view>

#include "worker/word_to_hwp/context.h"

namespace mirn::word_to_hwp {

Result<model::HwpParagraph> convert_table_to_hwp(WordToHwpContext& ctx, const doc::Table& table,
                                                 std::string_view source_id, uint32_t depth);

// Every border the source set has replaces the target's at its position.
void overlay_borders(doc::Borders& target, const doc::Borders& source);
// For a side whose mask bit is set (0 top, 1 left, 2 bottom, 3 right), the
// two values differ or either is not a number.
bool margins_differ(const doc::Quad& a, const doc::Quad& b, uint8_t mask);

}  // namespace mirn::word_to_hwp

#pragma once
// Vertical text of a table cell: one column per composed line, columns from
// right to left, characters top to bottom; brackets and dashes become their
// vertical presentation forms or are turned by 90 degrees.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "model/paragraph.h"
#include "renderer/composer.h"
#include "renderer/layout/layout_engine.h"
#include "renderer/layout/render_tree.h"
#include "renderer/style_resolver.h"

namespace drel::shape {

// Two nodes (a TextLine and its TextRun) per drawn character, appended to
// cell_node. text_direction 1 turns every non-CJK character; other non-zero
// values keep letters and digits upright. `owner` is (body paragraph, table
// control) when known.
void layout_vertical_cell_text(layout::LayoutEngine& engine, layout::RenderTree& tree, layout::RenderNode& cell_node,
                               std::span<const text::ComposedParagraph> composed,
                               std::span<const model::HwpParagraph> paragraphs, const text::ResolvedStyleSet& styles,
                               const layout::BoundingBox& area, uint8_t vertical_align, uint8_t text_direction,
                               uint64_t section_index, std::optional<std::pair<uint64_t, uint64_t>> owner,
                               uint64_t cell_index, const layout::CellPath* path);

// CJK characters stand upright in both vertical modes.
bool is_vertical_cjk(char32_t c);
// Brackets, dashes and signs that vertical text turns or replaces.
bool is_vertical_turned(char32_t c);

}  // namespace drel::shape

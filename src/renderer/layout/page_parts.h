#pragma once
// Small pieces of page layout that need nothing but the render tree: column
// separator lines, stacking of page-level objects, the page-number line and
// the overflow report.

#include <cstdint>
#include <string>
#include <vector>

#include "renderer/layout/layout_engine.h"
#include "renderer/layout/render_tree.h"

namespace drel::layout {

// An object laid out in a column but drawn at page level.
struct PageLevelObject {
    RenderNode node;
    uint8_t layer = 1;  // 0 behind the text, 1 otherwise
    int32_t z_order = 0;
};

// Stroke width in px of a border width index (indices 0-15 name 0.1 to 5 mm).
double border_index_width_px(uint32_t width_index);

struct ColumnSeparator {
    uint8_t line_type = 0;  // 0 none
    uint8_t width_index = 0;
    uint32_t color = 0;
};

// One Line node in the middle of the gap between each pair of neighbouring
// columns; none for fewer than two columns or a separator of type 0.
std::vector<RenderNode> build_column_separators(RenderTree& tree, const std::vector<BoundingBox>& columns,
                                                const ColumnSeparator& separator);

// Stable sort by layer, then z-order (insertion sort below 21 entries, a
// stable merge sort from there; both give the same order).
void sort_page_level_objects(std::vector<PageLevelObject>& objects);

// The page-number line: a TextLine holding one TextRun of `text`, placed by
// position code (1-3, 7, 9 in the header area; the others in the footer area).
RenderNode place_page_number(RenderTree& tree, uint32_t page_num, const std::string& text, uint8_t position,
                             const BoundingBox& header_area, const BoundingBox& footer_area);

// True for the page-number positions drawn at the top of the page.
bool is_top_page_number_position(uint8_t position);

// "LAYOUT_OVERFLOW: page=..." for one overflow record (no line end).
std::string format_overflow_line(const LayoutOverflow& overflow);

}  // namespace drel::layout

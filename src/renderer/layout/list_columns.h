#pragma once
// Columns inside a paragraph list of a text box or a table cell: a column
// definition in one of the list's paragraphs splits the list from that
// paragraph on into columns side by side within the box.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "model/paragraph.h"
#include "renderer/layout/page_parts.h"
#include "renderer/layout/render_tree.h"

namespace drel::layout {

struct ListColumns {
    // One rectangle per column inside the list's area.
    std::vector<BoundingBox> rects;
    // The paragraph holding the column definition; those before it run
    // across the whole area.
    size_t first_para = 0;
    // From first_para on: the column of every stored line, paragraph by
    // paragraph (one entry for a paragraph without stored lines).
    std::vector<std::vector<uint16_t>> line_column;
    // The rule drawn between the columns (line type 0: none).
    ColumnSeparator separator;

    // The column of line `line` of paragraph `para` (SIZE_MAX before
    // first_para).
    size_t column_of(size_t para, size_t line) const;
};

// Nothing when the list holds no column definition of two columns or more.
// The stored layout says where a column ends: a stored line standing higher
// than the one before it starts the next column, and so does a paragraph
// with a column break; the last column takes what remains.
std::optional<ListColumns> list_columns(std::span<const model::HwpParagraph> paras, const BoundingBox& area,
                                        double dpi);

// The rules between the columns, from `top` down to the bottom of the area,
// appended to `parent`.
void add_list_column_separators(RenderTree& tree, RenderNode& parent, const ListColumns& columns, double top);

}  // namespace drel::layout

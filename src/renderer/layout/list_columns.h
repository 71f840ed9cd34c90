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
#include "renderer/pagination/list_column_flow.h"

namespace drel::layout {

// Which column each line stands in (see text::list_column_flow), with the
// columns' rectangles and the rule between them.
struct ListColumns : text::ListColumnFlow {
    // One rectangle per column inside the list's area.
    std::vector<BoundingBox> rects;
    // The rule drawn between the columns (line type 0: none).
    ColumnSeparator separator;
};

// Nothing when the list holds no column definition of two columns or more.
// Normal columns of a list without stored positions fill down to the area's
// height.
std::optional<ListColumns> list_columns(std::span<const model::HwpParagraph> paras, const BoundingBox& area,
                                        double dpi, const text::ResolvedStyleSet& styles);

// The rules between the columns, from `top` down to the bottom of the area,
// appended to `parent`.
void add_list_column_separators(RenderTree& tree, RenderNode& parent, const ListColumns& columns, double top);

}  // namespace drel::layout

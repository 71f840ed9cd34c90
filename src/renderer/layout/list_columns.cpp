/*
 * Turns the column flow of a paragraph list into pixel rectangles and draws the rules between
 * them; the rectangles made by the first function are what the second one cuts and hands on.
 */
#include "renderer/layout/list_columns.h"

#include <algorithm>

#include "renderer/pagination/column_areas.h"

namespace drel::layout {

std::optional<ListColumns> list_columns(std::span<const model::HwpParagraph> paras, const BoundingBox& area,
                                        double dpi, const text::ResolvedStyleSet& styles) {
    std::optional<text::ListColumnFlow> flow = text::list_column_flow(paras, area.height, dpi, &styles);
    if (!flow) return std::nullopt;
    ListColumns out;
    // Fills the inherited part in one move; from here the definition is read from out, since flow
    // has been moved from.
    static_cast<text::ListColumnFlow&>(out) = std::move(*flow);
    out.separator = ColumnSeparator{out.def.separator_type, out.def.separator_width, out.def.separator_color};
    for (const text::Rect& r : text::column_rects(text::Rect{area.x, area.y, area.width, area.height}, out.def, dpi))
        out.rects.push_back(BoundingBox{r.x, r.y, std::max(r.width, 0.0), r.height});
    return out;
}

void add_list_column_separators(RenderTree& tree, RenderNode& parent, const ListColumns& columns, double top) {
    std::vector<BoundingBox> rects = columns.rects;
    for (BoundingBox& r : rects) {
        // The bottom stays put while the top moves down: y 100, height 50 and top 120 give y 120,
        // height 30; a top of 200 gives height 0.
        const double bottom = r.y + r.height;
        r.y = std::max(r.y, top);
        r.height = std::max(bottom - r.y, 0.0);
    }
    for (RenderNode& line : build_column_separators(tree, rects, columns.separator))
        parent.children.push_back(std::move(line));
}

}  // namespace drel::layout

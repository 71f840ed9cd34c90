#include "renderer/layout/list_columns.h"

#include <algorithm>

#include "model/control.h"
#include "renderer/pagination/column_areas.h"

namespace drel::layout {

size_t ListColumns::column_of(size_t para, size_t line) const {
    if (para < first_para || para - first_para >= line_column.size()) return SIZE_MAX;
    const auto& cols = line_column[para - first_para];
    if (cols.empty()) return 0;
    return cols[std::min(line, cols.size() - 1)];
}

std::optional<ListColumns> list_columns(std::span<const model::HwpParagraph> paras, const BoundingBox& area,
                                        double dpi) {
    const model::ColumnDef* def = nullptr;
    size_t first = 0;
    for (size_t i = 0; i < paras.size() && !def; ++i)
        for (const model::Control& c : paras[i].controls)
            if (const model::ColumnDef* cd = c.column_def()) {
                def = cd;
                first = i;
                break;
            }
    if (!def || def->column_count < 2) return std::nullopt;
    ListColumns out;
    out.first_para = first;
    out.separator = ColumnSeparator{def->separator_type, def->separator_width, def->separator_color};
    for (const core::Rect& r :
         core::column_rects(core::Rect{area.x, area.y, area.width, area.height}, *def, dpi))
        out.rects.push_back(BoundingBox{r.x, r.y, std::max(r.width, 0.0), r.height});
    const size_t n = out.rects.size();
    uint16_t column = 0;
    bool have_prev = false;
    int32_t prev = 0;
    for (size_t i = first; i < paras.size(); ++i) {
        const model::HwpParagraph& p = paras[i];
        if (p.break_type == 4 && i > first && column + 1u < n) {
            ++column;
            have_prev = false;
        }
        std::vector<uint16_t> cols;
        for (const model::LineSeg& s : p.line_segs) {
            if (have_prev && s.vertical_pos < prev && column + 1u < n) ++column;
            prev = s.vertical_pos;
            have_prev = true;
            cols.push_back(column);
        }
        if (cols.empty()) cols.push_back(column);
        out.line_column.push_back(std::move(cols));
    }
    return out;
}

void add_list_column_separators(RenderTree& tree, RenderNode& parent, const ListColumns& columns, double top) {
    std::vector<BoundingBox> rects = columns.rects;
    for (BoundingBox& r : rects) {
        const double bottom = r.y + r.height;
        r.y = std::max(r.y, top);
        r.height = std::max(bottom - r.y, 0.0);
    }
    for (RenderNode& line : build_column_separators(tree, rects, columns.separator))
        parent.children.push_back(std::move(line));
}

}  // namespace drel::layout

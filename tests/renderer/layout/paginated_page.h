#pragma once
// Paragraphs built in code, paginated on a plain page and laid out: for
// fixtures that check pagination and column layout together. At 96 dpi 75
// HWPUNIT are 1 px; the page has no margins, so the body starts at (0, 0).

#include <algorithm>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "renderer/layout/page_layout.h"
#include "renderer/layout/ten_px_styles.h"
#include "renderer/pagination/engine.h"
#include "renderer/pagination/section_measure.h"

namespace drel::layout {

struct Laid {
    text::PaginationResult pagination;
    std::vector<RenderTree> pages;
};

inline Laid paginate_and_lay(const std::vector<model::HwpParagraph>& paras, const model::ColumnDef& first,
                             uint32_t width = 48000, uint32_t height = 30000,
                             const text::ResolvedStyleSet& styles = ten_px_styles(),
                             const model::NoteShape* footnotes = nullptr, bool hide_empty_lines = false) {
    model::PageDef page;
    page.width = width;  // 640 px by 400 px by default, no margins
    page.height = height;
    std::vector<text::ComposedParagraph> composed;
    for (const auto& p : paras) composed.push_back(text::compose_paragraph(p));
    const text::MeasuredSection ms = text::measure_section(96.0, paras, composed, styles);
    auto r = text::paginate_section(96.0, paras, ms, page, first, 0, styles, hide_empty_lines, footnotes);
    EXPECT_TRUE(r.has_value());
    Laid out;
    if (!r) return out;
    out.pagination = *r;
    std::vector<model::Section> sections(1);
    sections[0].paragraphs = paras;
    if (footnotes) sections[0].section_def.footnote_shape = *footnotes;
    std::vector<text::PaginationResult> pagination{out.pagination};
    std::vector<std::vector<text::ComposedParagraph>> comp{composed};
    std::vector<text::MeasuredSection> measured{ms};
    const DocumentLayoutInputs in{sections, pagination, comp, measured, styles, {}, false, true, false,
                                  std::nullopt, nullptr, {}};
    LayoutEngine engine = create_layout_engine(96);
    for (uint32_t k = 0; k < out.pagination.pages.size(); ++k)
        if (auto t = build_page_tree(engine, in, k, false)) out.pages.push_back(std::move(*t));
    return out;
}

// (paragraph, x, y of the line box, width) of every body text line of a page.
inline std::vector<std::tuple<uint64_t, double, double, double>> body_lines(const RenderTree& tree) {
    std::vector<std::tuple<uint64_t, double, double, double>> out;
    for (const auto& body : tree.root.children) {
        if (!body.is(RenderNodeKind::Body)) continue;
        for (const auto& column : body.children)
            for (const auto& n : column.children)
                if (const auto* tl = n.as<TextLineNode>(); tl && tl->para_index)
                    out.emplace_back(*tl->para_index, n.bbox.x, n.bbox.y, n.bbox.width);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Vertical extent of a drawn box.
struct Box {
    double top, bottom;
};

// The text lines of paragraph `para` on page `page` of a layout.
inline std::vector<Box> line_boxes(const Laid& laid, size_t page, uint64_t para) {
    std::vector<Box> out;
    for (const auto* n : find_render_nodes(laid.pages.at(page).root, RenderNodeKind::TextLine))
        if (const auto* tl = n->as<TextLineNode>(); tl && tl->para_index == para)
            out.push_back({n->bbox.y, n->bbox.y + n->bbox.height});
    return out;
}

// The table cells drawn on page `page` of a layout.
inline std::vector<Box> cell_boxes(const Laid& laid, size_t page) {
    std::vector<Box> out;
    for (const auto* n : find_render_nodes(laid.pages.at(page).root, RenderNodeKind::TableCell))
        out.push_back({n->bbox.y, n->bbox.y + n->bbox.height});
    return out;
}

// `rows` rows of two cells, each `cell_width` wide and `row_height` tall,
// set into `t` (its other settings left to the caller).
inline model::Control two_cell_rows_table(model::HwpTable t, uint16_t rows, uint32_t cell_width,
                                          uint32_t row_height) {
    t.common.height = uint32_t(rows) * row_height;
    t.rows = rows;
    t.cols = 2;
    for (uint16_t r = 0; r < rows; ++r)
        for (uint16_t c = 0; c < 2; ++c) {
            model::HwpCell cell;
            cell.row = r;
            cell.col = c;
            cell.row_span = cell.col_span = 1;
            cell.width = cell_width;
            cell.height = row_height;
            t.cells.push_back(cell);
        }
    return model::Control::make<model::ControlKind::Table>(std::move(t));
}

}  // namespace drel::layout

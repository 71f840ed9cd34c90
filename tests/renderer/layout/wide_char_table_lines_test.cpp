// Paragraphs composed by drel that hold a table set as a character too wide
// to sit among their text: the table stands on a line of its own, and when
// it does not fit below the lines before it, those stay on their page while
// the table and the lines after it go on together to the next.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "renderer/composer/reflow.h"
#include "renderer/layout/paginated_page.h"
#include "renderer/layout/render_tree_dump.h"

namespace drel::layout {
namespace {

constexpr double kPx = 96.0 / 7200.0;
constexpr uint32_t kRow = 1500;  // 20 px

model::ColumnDef one_column() {
    model::ColumnDef d;
    d.column_count = 1;
    return d;
}

// `before` letters, a table slot, `after` letters.
model::HwpParagraph host_para(size_t before, size_t after) {
    model::HwpParagraph p;
    uint32_t pos = 0;
    for (size_t i = 0; i < before + after; ++i) {
        if (i == before) pos += 8;
        p.text += i < before ? "가" : "나";
        p.char_offsets.push_back(pos++);
    }
    p.char_count = pos + 1;
    p.char_shapes.push_back(model::CharShapeRef{0, 0});
    return p;
}

// A treat-as-char table of `rows` rows of two cells, `width` wide.
model::Control char_table(uint16_t rows, uint32_t width) {
    model::HwpTable t;
    t.common.treat_as_char = true;
    t.common.width = width;
    return two_cell_rows_table(std::move(t), rows, width / 2, kRow);
}

TEST(WideCharTableLines, LinesBeforeTheTableStayWhileTheTableAndTheLinesAfterItGoOn) {
    // Pages 640 by 400 px; 14 filler lines (16 px each) fill 224 px. The
    // host has 70 letters (two lines of 640 px), a table 46000 wide (too
    // wide to sit among text) of 10 rows (200 px) and "나나" written against
    // it: the table does not fit below the host's first two lines, which
    // stay on page 1; the table goes on to page 2 on a line of its own,
    // "나나" right below it. With `short_tail` the host's second line holds
    // only one letter before the table; it still stays behind.
    const text::ResolvedStyleSet styles = ten_px_styles();
    for (const bool short_tail : {false, true}) {
        std::vector<model::HwpParagraph> paras;
        for (int k = 0; k < 14; ++k) paras.push_back(host_para(3, 0));
        model::HwpParagraph host = host_para(short_tail ? 65 : 70, 2);
        host.controls.push_back(char_table(10, 46000));
        paras.push_back(std::move(host));
        paras.push_back(host_para(3, 0));
        for (auto& p : paras) text::reflow_paragraph(p, 640.0, styles, 96.0);
        text::restack_line_segs(paras, paras.size(), 0, styles, 96.0);
        const std::string at = "short tail " + std::to_string(short_tail);
        // Two lines of letters, the table's, and "나나".
        ASSERT_EQ(paras[14].line_segs.size(), 4u) << at;

        const Laid laid = paginate_and_lay(paras, one_column(), 48000, 30000, styles);
        ASSERT_EQ(laid.pages.size(), 2u) << at;
        const std::string dumps = at + "\n" + dump_render_tree(laid.pages[0]) + dump_render_tree(laid.pages[1]);
        EXPECT_EQ(line_boxes(laid, 0, 14).size(), 2u) << dumps;
        EXPECT_TRUE(cell_boxes(laid, 0).empty()) << dumps;

        const auto cells = cell_boxes(laid, 1);
        ASSERT_EQ(cells.size(), 20u) << dumps;
        EXPECT_NEAR(cells.front().top, 0.0, 0.5) << dumps;
        double table_bottom = 0.0;
        for (const Box& b : cells) table_bottom = std::max(table_bottom, b.bottom);
        EXPECT_NEAR(table_bottom, 10 * kRow * kPx, 0.5) << dumps;
        // The line after the table follows it closely, and the next
        // paragraph that line.
        const auto after = line_boxes(laid, 1, 14);
        ASSERT_EQ(after.size(), 1u) << dumps;
        EXPECT_GE(after[0].top, table_bottom - 0.5) << dumps;
        EXPECT_LT(after[0].top, table_bottom + 20.0) << dumps;
        const auto next = line_boxes(laid, 1, 15);
        ASSERT_EQ(next.size(), 1u) << dumps;
        EXPECT_GE(next[0].top, after[0].bottom - 0.5) << dumps;
        EXPECT_LT(next[0].top, after[0].bottom + 20.0) << dumps;
    }
}

TEST(WideCharTableLines, ATableTallerThanAPageMakesNoEmptyPage) {
    // The table of 25 rows (500 px) does not fit any page 400 px tall: it
    // is not cut, it stands on a page of its own running past its foot. The
    // host's lines before it stay on page 1, "나나" and the next paragraph
    // follow on page 3; no page is left empty.
    const text::ResolvedStyleSet styles = ten_px_styles();
    std::vector<model::HwpParagraph> paras;
    for (int k = 0; k < 4; ++k) paras.push_back(host_para(3, 0));
    model::HwpParagraph host = host_para(70, 2);
    host.controls.push_back(char_table(25, 46000));
    paras.push_back(std::move(host));
    paras.push_back(host_para(3, 0));
    for (auto& p : paras) text::reflow_paragraph(p, 640.0, styles, 96.0);
    text::restack_line_segs(paras, paras.size(), 0, styles, 96.0);

    const Laid laid = paginate_and_lay(paras, one_column(), 48000, 30000, styles);
    std::string dumps;
    for (const RenderTree& t : laid.pages) dumps += dump_render_tree(t);
    ASSERT_EQ(laid.pages.size(), 3u) << dumps;
    EXPECT_EQ(line_boxes(laid, 0, 4).size(), 2u) << dumps;
    EXPECT_TRUE(cell_boxes(laid, 0).empty()) << dumps;
    EXPECT_EQ(cell_boxes(laid, 1).size(), 50u) << dumps;
    EXPECT_TRUE(line_boxes(laid, 1, 4).empty()) << dumps;
    const auto after = line_boxes(laid, 2, 4);
    ASSERT_EQ(after.size(), 1u) << dumps;
    EXPECT_LT(after[0].top, 1.0) << dumps;
    EXPECT_EQ(line_boxes(laid, 2, 5).size(), 1u) << dumps;
}

}  // namespace
}  // namespace drel::layout

// The page dump text.

#include <gtest/gtest.h>

#include "document_core/page_dump.h"
#include "model/control.h"
#include "model/paragraph.h"
#include "model/shape.h"

namespace drel::core {
namespace {

using text::PageItem;

// Builds a page with one column for each inner list. {{}} gives one column without items and {}
// gives no column at all, which changes the lines dumped. The zone offset goes to each column.
text::PageContent page(uint32_t num, std::vector<std::vector<PageItem>> columns, double zone = 0) {
    text::PageContent p;
    p.page_num = num;
    p.areas.body_area = {56.7, 75.59, 680.31, 971.34};
    for (auto& items : columns) {
        text::ColumnContent c;
        c.items = std::move(items);
        c.zone_y_offset = zone;
        p.columns.push_back(std::move(c));
    }
    return p;
}

TEST(PageDump, EmptyDocumentAndMissingPage) {
    EXPECT_EQ(format_page_dump({}, 96, false, 0), "");
    text::PaginationResult r;
    r.pages.push_back(page(1, {{}}));
    const DumpSection s{&r, nullptr, {}};
    // Index 1 is one past the only page, and the dump is then empty text instead of an error.
    EXPECT_EQ(format_page_dump(std::span(&s, 1), 96, true, 1), "");
}

TEST(PageDump, SinglePageCountsAcrossSections) {
    text::PaginationResult a, b;
    a.pages = {page(1, {{}}), page(2, {{}})};
    b.pages = {page(1, {{}}), page(2, {{}}, 12.34), page(3, {{}})};
    const DumpSection sections[] = {{&a, nullptr, {}}, {&b, nullptr, {}}};
    // The index runs on across sections: the first holds pages 0 and 1, so 3 is the second page of
    // the next section. The heading counts from 1 and shows 4, while page_num stays the section's
    // own. Decimals are rounded to one place, 12.34 to 12.3.
    EXPECT_EQ(format_page_dump(sections, 96, true, 3),
              "\n=== 페이지 4 (global_idx=3, section=1, page_num=2) ===\n"
              "  body_area: x=56.7 y=75.6 w=680.3 h=971.3\n"
              "  단 0 (items=0, zone_y_offset=12.3)\n");
    // With the single-page flag off, the index does not limit the dump and all five pages appear.
    const std::string all = format_page_dump(sections, 96, false, 0);
    EXPECT_EQ(all.find("\n=== 페이지 1 "), 0u);
    EXPECT_NE(all.find("\n=== 페이지 5 (global_idx=4, section=1, page_num=3) ===\n"), std::string::npos);
    // An offset of 0 is left out of the column line.
    EXPECT_NE(all.find("  단 0 (items=0)\n"), std::string::npos);
}

TEST(PageDump, EndnoteLines) {
    text::PaginationResult r;
    // The second page has no columns, so its endnote lines follow the body area directly.
    r.pages = {page(1, {{}}), page(2, {})};
    r.endnotes = {{0, 3, {}, 1, 7}, {1, 0, {}, 0, 8}};
    r.pages[0].endnotes = text::PageEndnotes{40.0, true, {{0, 0, 0, 2}}};
    r.pages[1].endnotes = text::PageEndnotes{0.0, false, {{0, 0, 2, 3}, {1, 1, 0, 1}}};
    const DumpSection s{&r, nullptr, {}};
    const std::string dump = format_page_dump(std::span(&s, 1), 96, false, 0);
    EXPECT_NE(dump.find("  단 0 (items=0)\n"
                        "  미주 (top=40.0, 구분선)\n"
                        "    Endnote  note=0 (구역 0, 번호 7)  pi=0  lines=0..2\n"),
              std::string::npos)
        << dump;
    EXPECT_NE(dump.find("  body_area: x=56.7 y=75.6 w=680.3 h=971.3\n"
                        "  미주 (top=0.0)\n"
                        "    Endnote  note=0 (구역 0, 번호 7)  pi=0  lines=2..3\n"
                        "    Endnote  note=1 (구역 1, 번호 8)  pi=1  lines=0..1\n"),
              std::string::npos)
        << dump;
}

TEST(PageDump, ItemLines) {
    // One paragraph for each case: text, table, equation and picture.
    std::vector<model::HwpParagraph> paras(4, model::HwpParagraph::new_empty());
    paras[0].text = std::string(50, 'x');
    model::HwpTable table;
    table.rows = 3;
    table.cols = 4;
    table.common.width = 14173;
    table.common.height = 2835;
    table.common.text_wrap = model::TextWrap::TopAndBottom;
    paras[1].controls.push_back(model::Control::make<model::ControlKind::Table>(std::move(table)));
    paras[2].controls.push_back(model::Control::make<model::ControlKind::Equation>(model::Equation{}));
    model::Picture pic;
    pic.common.treat_as_char = true;
    paras[3].controls.push_back(model::Control::make<model::ControlKind::Picture>(std::move(pic)));

    // There are three heights but two spacings, and only pairs are summed: 10 + 1 + 20 + 2 = 33.
    // With 5 before and 6 after, the paragraph comes to 44.
    const std::vector<double> heights = {10, 20, 30};
    const std::vector<double> spacings = {1, 2};
    // Item lines need no pagination result, so it is null. The callback captures the two lists by
    // reference, so they have to outlive the section.
    DumpSection s{nullptr, &paras, [&](size_t p) -> std::optional<DumpMeasure> {
                      if (p != 0) return std::nullopt;
                      return DumpMeasure{5, 6, heights, spacings};
                  }};
    EXPECT_EQ(page_dump_item_line(PageItem::FullParagraph{0}, s, 96),
              "    FullParagraph  pi=0  h=44.0 (sb=5.0 lines=33.0 sa=6.0)  \"" + std::string(40, 'x') + "\"\n");
    // A paragraph without a measure loses the height part, and one without text shows a marker.
    // Index 9 lies past the list and gives empty quotes.
    EXPECT_EQ(page_dump_item_line(PageItem::FullParagraph{1}, s, 96), "    FullParagraph  pi=1    \"(빈)\"\n");
    EXPECT_EQ(page_dump_item_line(PageItem::FullParagraph{9}, s, 96), "    FullParagraph  pi=9    \"\"\n");
    EXPECT_EQ(page_dump_item_line(PageItem::PartialParagraph{0, 2, 5}, s, 96),
              "    PartialParagraph  pi=0  lines=2..5\n");
    // At 96 dpi a pixel is 7200 / 96 = 75 units: 14173 / 75 gives 189.0 and 2835 / 75 gives 37.8.
    EXPECT_EQ(page_dump_item_line(PageItem::Table{1, 0}, s, 96),
              "    Table          pi=1 ci=0  3x4  189.0x37.8px  wrap=TopAndBottom tac=false\n");
    // The control there is an equation, so the line keeps its indices and leaves the table details
    // blank.
    EXPECT_EQ(page_dump_item_line(PageItem::Table{2, 0}, s, 96), "    Table          pi=2 ci=0  \n");
    text::PageItem::PartialTable pt;
    pt.para_index = 1;
    pt.start_row = 1;
    pt.end_row = 3;
    pt.is_continuation = true;
    // The row range covers the part on this page, while 3x4 is still the size of the whole table.
    EXPECT_EQ(page_dump_item_line(pt, s, 96), "    PartialTable   pi=1 ci=0  rows=1..3  cont=true  3x4\n");
    EXPECT_EQ(page_dump_item_line(PageItem::Shape{2, 0}, s, 96), "    Shape          pi=2 ci=0  수식\n");
    EXPECT_EQ(page_dump_item_line(PageItem::Shape{3, 0}, s, 96), "    Shape          pi=3 ci=0  그림 tac=true\n");
    // A table reached through a shape item has no shape label, so the line ends after the indices.
    EXPECT_EQ(page_dump_item_line(PageItem::Shape{1, 0}, s, 96), "    Shape          pi=1 ci=0  \n");
}

}  // namespace
}  // namespace drel::core

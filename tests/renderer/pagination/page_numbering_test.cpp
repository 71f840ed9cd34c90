/*
 * Checks page numbers, page hides and the search for a page where old and new pagination agree
 * again, on hand-built pages that hold only item lists. Numbers and hides are tied to paragraph
 * indices, so which page gets them depends on where those paragraphs' items lie.
 */
#include "renderer/pagination/page_numbering.h"

#include <gtest/gtest.h>

#include "renderer/pagination/pagination_fixtures.h"

namespace drel::text {
namespace {

using namespace drel::testing::pg;

// Pages holding the given paragraph ranges, one column each.
std::vector<PageContent> pages_of(const std::vector<std::vector<PageItem>>& items) {
    std::vector<PageContent> pages;
    for (const auto& list : items) {
        PageContent p;
        // An empty list gives a page with no column at all, not one with an empty column.
        if (!list.empty()) {
            ColumnContent c;
            c.items = list;
            p.columns.push_back(c);
        }
        pages.push_back(p);
    }
    return pages;
}

TEST(RenumberSectionPages, NewNumberRestartsOnThePageOfItsParagraph) {
    auto pages = pages_of({{PageItem::FullParagraph{0}, PageItem::FullParagraph{1}},
                           {PageItem::FullParagraph{2}},
                           {PageItem::FullParagraph{3}}});
    // Counting starts at 1; paragraph 2 lies on the second page, which takes 7, and the third
    // counts on to 8. The page index stays the plain position, 2.
    renumber_section_pages(pages, std::nullopt, {}, {{2, 7}}, 1);
    EXPECT_EQ(pages[0].page_num, 1u);
    EXPECT_EQ(pages[1].page_num, 7u);
    EXPECT_EQ(pages[2].page_num, 8u);
    EXPECT_EQ(pages[2].page_index, 2u);
}

TEST(RenumberSectionPages, StoredNewNumberZeroCountsAsOne) {
    std::vector<model::HwpParagraph> paras{text_para(1), text_para(1)};
    paras[1].controls.push_back(new_number_control(0));
    auto pages = pages_of({{PageItem::FullParagraph{0}}, {PageItem::FullParagraph{1}}});
    // The first page takes the start number 4. The control in paragraph 1 restarts the second page
    // at 1, where plain counting would give 5.
    refresh_page_numbers(pages, paras, 0, 4);
    EXPECT_EQ(pages[0].page_num, 4u);
    EXPECT_EQ(pages[1].page_num, 1u);
}

TEST(RenumberSectionPages, PageHideAppliesWhereItsParagraphBegins) {
    model::PageHide hide;
    hide.hide_header = true;
    auto pages = pages_of({{PageItem::PartialParagraph{0, 0, 3}}, {PageItem::PartialParagraph{0, 3, 5}}});
    renumber_section_pages(pages, std::nullopt, {{0, hide}}, {}, 1);
    ASSERT_TRUE(pages[0].page_hide);
    EXPECT_TRUE(pages[0].page_hide->hide_header);
    EXPECT_FALSE(pages[1].page_hide);
}

TEST(RenumberSectionPages, PageHidesOnOnePageAllApply) {
    model::PageHide footer, number, header;
    footer.hide_footer = true;
    number.hide_page_number = true;
    header.hide_header = true;
    auto pages = pages_of({{PageItem::FullParagraph{0}, PageItem::FullParagraph{1}, PageItem::FullParagraph{2}},
                           {PageItem::FullParagraph{3}}});
    // Paragraphs 0 and 2 share the first page, so their flags are merged and the later hide must
    // not replace the earlier one. Paragraph 3's flag stays on its own page.
    renumber_section_pages(pages, std::nullopt, {{0, footer}, {2, number}, {3, header}}, {}, 1);
    ASSERT_TRUE(pages[0].page_hide);
    EXPECT_TRUE(pages[0].page_hide->hide_footer);
    EXPECT_TRUE(pages[0].page_hide->hide_page_number);
    EXPECT_FALSE(pages[0].page_hide->hide_header);
    ASSERT_TRUE(pages[1].page_hide);
    EXPECT_TRUE(pages[1].page_hide->hide_header);
    EXPECT_FALSE(pages[1].page_hide->hide_footer);
    EXPECT_FALSE(pages[1].page_hide->hide_page_number);
}

TEST(FindConvergedPage, OffsetZeroAnswersAtOnce) {
    // With no shift even empty page lists count as converged, at page 0.
    EXPECT_EQ(find_converged_page({}, {}, 0), std::make_pair(true, size_t(0)));
}

TEST(FindConvergedPage, MatchesShiftedParagraphs) {
    auto old_pages = pages_of({{PageItem::FullParagraph{0}}, {PageItem::FullParagraph{1}, PageItem::Table{2, 0}}});
    auto new_pages = pages_of({{PageItem::FullParagraph{0}, PageItem::FullParagraph{1}},
                               {PageItem::FullParagraph{2}, PageItem::Table{3, 0}}});
    // With one paragraph inserted, new page 1 holds paragraph 2 and table 3, which less 1 are old
    // page 1's paragraph 1 and table 2. Page 0 differs, as it now holds two items.
    EXPECT_EQ(find_converged_page(new_pages, old_pages, 1), std::make_pair(true, size_t(1)));
    // Shifted by 2 no page matches, and the index returned with false is 0.
    EXPECT_EQ(find_converged_page(new_pages, old_pages, 2), std::make_pair(false, size_t(0)));
}

}  // namespace
}  // namespace drel::text

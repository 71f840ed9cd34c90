#include "renderer/pagination/engine.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "renderer/pagination/pagination_fixtures.h"

namespace drel::text {
namespace {

using namespace drel::testing::pg;

PaginationResult paginate(const std::vector<model::HwpParagraph>& paras, const text::MeasuredSection& ms,
                          bool hide_empty = false, const model::PageDef& pd = page()) {
    auto r = paginate_section(kDpi, paras, ms, pd, one_column(), 0, styles(), hide_empty);
    EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().to_string());
    return r ? *r : PaginationResult{};
}

PaginationResult paginate(const std::vector<model::HwpParagraph>& paras) {
    return paginate(paras, measure(paras, styles()));
}

std::vector<PageItem> items_of(const PageContent& page) {
    std::vector<PageItem> out;
    for (const auto& c : page.columns) out.insert(out.end(), c.items.begin(), c.items.end());
    return out;
}

TEST(PaginateSection, EmptySectionGivesOnePageNumberedOne) {
    const PaginationResult r = paginate({});
    ASSERT_EQ(r.pages.size(), 1u);
    EXPECT_TRUE(r.pages[0].columns.empty());
    EXPECT_TRUE(r.pages[0].footnotes.empty());
    EXPECT_EQ(r.pages[0].page_index, 0u);
    EXPECT_EQ(r.pages[0].page_num, 1u);
}

TEST(PaginateSection, ParagraphsFillPagesInOrder) {
    std::vector<model::HwpParagraph> paras;
    for (int i = 0; i < 7; ++i) paras.push_back(text_para(1, (i % 5) * 20));
    const PaginationResult r = paginate(paras);
    ASSERT_EQ(r.pages.size(), 2u);
    EXPECT_EQ(items_of(r.pages[0]).size(), 5u);
    EXPECT_EQ(items_of(r.pages[1]).size(), 2u);
    EXPECT_EQ(items_of(r.pages[1])[0], PageItem(PageItem::FullParagraph{5}));
    EXPECT_EQ(r.pages[1].page_num, 2u);
}

TEST(PaginateSection, TallParagraphSplitsIntoPartialParagraphs) {
    std::vector<model::HwpParagraph> paras{text_para(12)};
    const PaginationResult r = paginate(paras);
    ASSERT_EQ(r.pages.size(), 3u);
    EXPECT_EQ(items_of(r.pages[0])[0], PageItem(PageItem::PartialParagraph{0, 0, 5}));
    EXPECT_EQ(items_of(r.pages[1])[0], PageItem(PageItem::PartialParagraph{0, 5, 10}));
    EXPECT_EQ(items_of(r.pages[2])[0], PageItem(PageItem::PartialParagraph{0, 10, 12}));
}

TEST(PaginateSection, LineTallerThanPageStillTakesOnePiece) {
    std::vector<model::HwpParagraph> paras{text_para(2)};
    text::MeasuredSection ms;
    ms.paragraphs.push_back(measured_lines(0, 2, 150.0));
    const PaginationResult r = paginate(paras, ms);
    ASSERT_EQ(r.pages.size(), 2u);
    EXPECT_EQ(items_of(r.pages[0])[0], PageItem(PageItem::PartialParagraph{0, 0, 1}));
    EXPECT_EQ(items_of(r.pages[1])[0], PageItem(PageItem::PartialParagraph{0, 1, 2}));
}

// A paragraph kept together goes whole to the next page where it would
// split; one taller than a page splits all the same.
TEST(PaginateSection, ParagraphKeptTogetherMovesWholeUnlessTallerThanAPage) {
    text::ResolvedStyleSet st = styles();
    st.para_styles.push_back(st.para_styles[0]);
    st.para_styles[1].keep_lines = true;
    const struct {
        uint16_t shape;
        size_t lines;
        PageItem first_on_page_one_of_para_one;
        size_t pages;
    } cases[] = {
        {0, 4, PageItem::PartialParagraph{1, 0, 2}, 2},
        {1, 4, PageItem::FullParagraph{0}, 2},
        {1, 12, PageItem::PartialParagraph{1, 0, 2}, 3},
    };
    for (const auto& c : cases) {
        std::vector<model::HwpParagraph> paras{text_para(3), text_para(c.lines, 60)};
        paras[1].para_shape_id = c.shape;
        auto r = paginate_section(kDpi, paras, measure(paras, st), page(), one_column(), 0, st, false);
        ASSERT_TRUE(r.has_value());
        ASSERT_EQ(r->pages.size(), c.pages) << c.shape << "/" << c.lines;
        EXPECT_EQ(items_of(r->pages[0]).back(), c.first_on_page_one_of_para_one) << c.shape << "/" << c.lines;
    }
}

// Widow and orphan control: a paragraph's last line does not stand alone
// at the top of a page, nor its first at the foot of one.
TEST(PaginateSection, WidowAndOrphanLinesGoOnWithTheirParagraph) {
    text::ResolvedStyleSet st = styles();
    st.para_styles.push_back(st.para_styles[0]);
    st.para_styles[1].widow_orphan = true;
    const struct {
        const char* what;
        uint16_t shape;
        size_t before, lines;
        PageItem last_on_page_one;
    } cases[] = {
        {"uncontrolled", 0, 2, 4, PageItem::PartialParagraph{1, 0, 3}},
        {"a widow", 1, 2, 4, PageItem::PartialParagraph{1, 0, 2}},
        {"an orphan", 1, 4, 3, PageItem::FullParagraph{0}},
        {"a widow leaving an orphan", 1, 3, 3, PageItem::FullParagraph{0}},
    };
    for (const auto& c : cases) {
        std::vector<model::HwpParagraph> paras{text_para(c.before), text_para(c.lines, int32_t(c.before) * 20)};
        paras[1].para_shape_id = c.shape;
        auto r = paginate_section(kDpi, paras, measure(paras, st), page(), one_column(), 0, st, false);
        ASSERT_TRUE(r.has_value());
        ASSERT_EQ(r->pages.size(), 2u) << c.what;
        EXPECT_EQ(items_of(r->pages[0]).back(), c.last_on_page_one) << c.what;
    }
}

TEST(PaginateSection, PageBreakBeforeFirstParagraphMakesNoEmptyPage) {
    std::vector<model::HwpParagraph> paras{text_para(1), text_para(1)};
    paras[0].break_type = 3;
    paras[1].break_type = 3;
    const PaginationResult r = paginate(paras);
    ASSERT_EQ(r.pages.size(), 2u);
    EXPECT_EQ(items_of(r.pages[0]).size(), 1u);
    EXPECT_EQ(items_of(r.pages[1])[0].para_index(), 1u);
}

TEST(PaginateSection, HideEmptyLinesHidesAtMostTwoPerPage) {
    std::vector<model::HwpParagraph> paras;
    for (int i = 0; i < 5; ++i) paras.push_back(text_para(1, i * 20));
    for (int i = 0; i < 3; ++i) paras.push_back(text_para(1, 0, ""));
    const PaginationResult r = paginate(paras, measure(paras, styles()), true);
    EXPECT_EQ(r.hidden_empty_paras, (std::set<size_t>{5, 6}));
    ASSERT_EQ(r.pages.size(), 2u);
    EXPECT_EQ(items_of(r.pages[1])[0], PageItem(PageItem::FullParagraph{7}));
}

TEST(PaginateSection, SplitTableRepeatsCutRowAsContinuation) {
    // Header row of one line, then a row of six lines: 150 px on 100 px pages.
    std::vector<model::HwpParagraph> paras{table_para(block_table({1, 6}, true, false))};
    const PaginationResult r = paginate(paras);
    ASSERT_EQ(r.pages.size(), 2u);
    const auto first = items_of(r.pages[0]);
    const auto second = items_of(r.pages[1]);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    const auto* a = first[0].get_if<PageItem::PartialTable>();
    const auto* b = second[0].get_if<PageItem::PartialTable>();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->start_row, 0u);
    EXPECT_EQ(a->end_row, 2u);
    EXPECT_FALSE(a->is_continuation);
    EXPECT_DOUBLE_EQ(a->split_end_content_limit, 80.0);
    EXPECT_EQ(b->start_row, 1u);
    EXPECT_EQ(b->end_row, 2u);
    EXPECT_TRUE(b->is_continuation);
    EXPECT_DOUBLE_EQ(b->split_start_content_offset, 80.0);
}

// Rows of 20 px: the continuation reserves room for the header row only when
// the table asks to repeat it and has header cells.
size_t rows_on_second_page(bool header_cells, bool repeat) {
    std::vector<model::HwpParagraph> paras{table_para(block_table({1, 1, 1, 1, 1, 1, 1, 1, 1}, header_cells, repeat))};
    const PaginationResult r = paginate(paras);
    EXPECT_GE(r.pages.size(), 2u);
    const auto second = items_of(r.pages[1]);
    const auto* p = second[0].get_if<PageItem::PartialTable>();
    EXPECT_TRUE(p && p->is_continuation);
    return p ? p->end_row - p->start_row : 0;
}

TEST(PaginateSection, RepeatedHeaderRowReservedOnlyWhenAsked) {
    EXPECT_EQ(rows_on_second_page(true, true), 4u);
    EXPECT_EQ(rows_on_second_page(true, false), 4u);  // 4 rows remain either way
    std::vector<model::HwpParagraph> paras{table_para(block_table(std::vector<size_t>(12, 1), true, true))};
    PaginationResult with = paginate(paras);
    std::vector<model::HwpParagraph> plain{table_para(block_table(std::vector<size_t>(12, 1), true, false))};
    PaginationResult without = paginate(plain);
    const auto with2 = items_of(with.pages[1]);
    const auto without2 = items_of(without.pages[1]);
    const auto* w = with2[0].get_if<PageItem::PartialTable>();
    const auto* wo = without2[0].get_if<PageItem::PartialTable>();
    ASSERT_TRUE(w && wo);
    EXPECT_EQ(w->end_row - w->start_row, 4u);   // 100 px less the 20 px header row
    EXPECT_EQ(wo->end_row - wo->start_row, 5u);  // the whole page
    std::vector<model::HwpParagraph> no_cells{table_para(block_table(std::vector<size_t>(12, 1), false, true))};
    PaginationResult nc = paginate(no_cells);
    const auto nc2 = items_of(nc.pages[1]);
    ASSERT_TRUE(nc2[0].get_if<PageItem::PartialTable>());
    EXPECT_EQ(nc2[0].get_if<PageItem::PartialTable>()->end_row - nc2[0].get_if<PageItem::PartialTable>()->start_row,
              5u);
}

TEST(PaginateSection, TableBelowTextLinesStartsAtItsOffsetFromTheParagraphTop) {
    // A table 25 px below the top of its paragraph, under the paragraph's
    // one text line: it ends at 85 px, so five more lines still fit a 200 px
    // page (counting the text line twice would end it at 105 px).
    model::HwpTable t = block_table({1, 1, 1});
    t.common.vertical_offset = 25 * kPx;
    model::HwpParagraph p = text_para(1, 0, "abc");
    p.controls.push_back(control<model::ControlKind::Table>(std::move(t)));
    std::vector<model::HwpParagraph> paras{p, text_para(5, 90)};
    const PaginationResult r = paginate(paras, measure(paras, styles()), false, page(200));
    ASSERT_EQ(r.pages.size(), 1u);
    const auto items = items_of(r.pages[0]);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0], PageItem(PageItem::PartialParagraph{0, 0, 1}));
    EXPECT_EQ(items[1], PageItem(PageItem::Table{0, 0}));
    EXPECT_EQ(items[2], PageItem(PageItem::FullParagraph{1}));
}

// Which page each paragraph's first item lands on.
std::vector<size_t> first_pages(const PaginationResult& r, size_t paras) {
    std::vector<size_t> out(paras, SIZE_MAX);
    for (size_t pg = 0; pg < r.pages.size(); ++pg)
        for (const PageItem& it : items_of(r.pages[pg]))
            if (it.para_index() < paras && out[it.para_index()] == SIZE_MAX) out[it.para_index()] = pg;
    return out;
}

// Keep with next, for lines drel composed: a paragraph (or a chain of them)
// that keeps with the next one goes on to the next page when the next one's
// start does not fit below it, unless the chain with that start would not
// fit on an empty page either. Stored lines keep their own page starts.
TEST(PaginateSection, KeepWithNextTakesTheChainOnWithTheNextParagraph) {
    text::ResolvedStyleSet st = styles();
    for (int k = 0; k < 2; ++k) st.para_styles.push_back(st.para_styles[0]);
    st.para_styles[1].keep_with_next = true;  // K: a heading
    st.para_styles[2].keep_lines = true;      // L: a paragraph kept together
    struct Para {
        uint16_t shape;
        size_t lines;
    };
    const struct {
        const char* what;
        bool composed;
        std::vector<Para> paras;
        std::vector<size_t> pages;  // the page each paragraph starts on
    } cases[] = {
        {"a heading at the foot", true, {{0, 1}, {0, 1}, {0, 1}, {0, 1}, {1, 1}, {0, 3}}, {0, 0, 0, 0, 1, 1}},
        {"a heading with room for one line", true, {{0, 1}, {0, 1}, {0, 1}, {1, 1}, {0, 3}}, {0, 0, 0, 0, 0}},
        {"a chain of three", true, {{0, 1}, {0, 1}, {1, 1}, {1, 1}, {1, 1}, {0, 2}}, {0, 0, 1, 1, 1, 1}},
        {"a chain longer than a page", true,
         {{0, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {0, 1}}, {0, 0, 0, 0, 0, 1, 1}},
        {"the next kept together", true, {{0, 1}, {0, 1}, {1, 1}, {2, 3}}, {0, 0, 1, 1}},
        {"the next split", true, {{0, 1}, {0, 1}, {1, 1}, {0, 3}}, {0, 0, 0, 0}},
        {"a heading at a page top", true, {{1, 1}, {2, 5}}, {0, 1}},
        {"a heading ending the section", true, {{0, 1}, {0, 1}, {0, 1}, {0, 1}, {1, 1}}, {0, 0, 0, 0, 0}},
        {"stored lines", false, {{0, 1}, {0, 1}, {0, 1}, {0, 1}, {1, 1}, {0, 3}}, {0, 0, 0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        std::vector<model::HwpParagraph> paras;
        int32_t y = 0;
        for (const Para& p : c.paras) {
            paras.push_back(text_para(p.lines, y % 100));
            paras.back().para_shape_id = p.shape;
            paras.back().line_segs_reflowed = c.composed;
            y += int32_t(p.lines) * 20;
        }
        auto r = paginate_section(kDpi, paras, measure(paras, st), page(), one_column(), 0, st, false);
        ASSERT_TRUE(r.has_value()) << c.what;
        EXPECT_EQ(first_pages(*r, paras.size()), c.pages) << c.what;
    }
}

// A heading that keeps with a block table after it goes on with the table's
// first row (with the row after a repeated header row), under the same limits
// as before a paragraph.
TEST(PaginateSection, KeepWithNextTakesTheHeadingOnWithTheTablesFirstRows) {
    text::ResolvedStyleSet st = styles();
    st.para_styles.push_back(st.para_styles[0]);
    st.para_styles[1].keep_with_next = true;  // K: a heading
    struct Para {
        uint16_t shape;
        size_t lines;             // a text paragraph's lines
        std::vector<size_t> rows;  // or a table's rows (lines of each)
        bool repeat = false;       // the table repeats its header row
    };
    const Para T{0, 1, {}}, K{1, 1, {}};
    const struct {
        const char* what;
        bool composed;
        std::vector<Para> paras;
        std::vector<size_t> pages;  // the page each paragraph starts on
    } cases[] = {
        {"a heading at the foot", true, {T, T, T, T, K, {0, 0, {1, 1, 1}}}, {0, 0, 0, 0, 1, 1}},
        {"room for the first row", true, {T, T, T, K, {0, 0, {1, 1, 1}}}, {0, 0, 0, 0, 0}},
        {"a repeated header row", true, {T, T, T, K, {0, 0, {1, 1, 1, 1}, true}}, {0, 0, 0, 1, 1}},
        {"a header row not repeated", true, {T, T, T, K, {0, 0, {1, 1, 1, 1}, false}}, {0, 0, 0, 0, 0}},
        {"a heading at a page top", true, {K, {0, 0, {1, 1, 1, 1, 1, 1}}}, {0, 0}},
        {"a first row taller than a page", true, {T, T, K, {0, 0, {6, 1}}}, {0, 0, 0, 0}},
        {"stored lines", false, {T, T, T, T, K, {0, 0, {1, 1, 1}}}, {0, 0, 0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        std::vector<model::HwpParagraph> paras;
        int32_t y = 0;
        for (const Para& p : c.paras) {
            if (p.rows.empty()) {
                paras.push_back(text_para(p.lines, y % 100));
                y += int32_t(p.lines) * 20;
            } else {
                paras.push_back(table_para(block_table(p.rows, true, p.repeat), y % 100));
                y += 20;
            }
            paras.back().para_shape_id = p.shape;
            paras.back().line_segs_reflowed = c.composed;
        }
        auto r = paginate_section(kDpi, paras, measure(paras, st), page(), one_column(), 0, st, false);
        ASSERT_TRUE(r.has_value()) << c.what;
        EXPECT_EQ(first_pages(*r, paras.size()), c.pages) << c.what;
    }
}

// A heading goes on with the start of the table after it whatever the way
// the table is set: a row that may be cut needs only its cells' first line
// (two where the cell's paragraph avoids a lone line), a row kept whole all
// of it, a table that does not split or is set as a character all of it, a
// table beside the text its first row. A chain that would not fit on an empty
// page with that start stays where it is. No row is lost on the way.
TEST(PaginateSection, KeepWithNextTakesTheHeadingOnWithTheStartOfAnyTable) {
    text::ResolvedStyleSet st = styles();
    for (int k = 0; k < 2; ++k) st.para_styles.push_back(st.para_styles[0]);
    st.para_styles[1].keep_with_next = true;  // K: a heading
    st.para_styles[2].widow_orphan = true;    // a cell paragraph avoiding a lone line
    enum class Set { Between, RowsWhole, Unsplit, AsChar, Beside };
    struct Para {
        bool heading = false;
        std::vector<size_t> rows;  // empty for a one-line text paragraph
        Set set = Set::Between;
        bool lone_lines_avoided = false;
    };
    const Para T{}, K{true};
    const struct {
        const char* what;
        std::vector<Para> paras;
        std::vector<size_t> pages;  // the page each paragraph starts on
    } cases[] = {
        {"a row cut after its first line", {T, T, K, {false, {4, 1}}}, {0, 0, 0, 0}},
        {"a cell avoiding a lone line, room for two", {T, K, {false, {4, 1}, Set::Between, true}}, {0, 0, 0}},
        {"a cell avoiding a lone line, room for one", {T, T, K, {false, {4, 1}, Set::Between, true}},
         {0, 0, 1, 1}},
        {"a row of one line", {T, T, T, K, {false, {1, 1}}}, {0, 0, 0, 0, 0}},
        {"a row kept whole", {T, T, K, {false, {3, 1}, Set::RowsWhole}}, {0, 0, 1, 1}},
        {"a table kept on one page", {T, T, K, {false, {1, 1, 1}, Set::Unsplit}}, {0, 0, 1, 1}},
        {"an unsplit table taller than a page", {T, T, K, {false, {2, 2, 2}, Set::Unsplit}}, {0, 0, 0, 0}},
        {"a table set as a character", {T, T, T, K, {false, {1, 1}, Set::AsChar}}, {0, 0, 0, 1, 1}},
        {"a character table with room", {T, T, K, {false, {1, 1}, Set::AsChar}}, {0, 0, 0, 0}},
        {"a character table taller than a page", {T, T, T, K, {false, {3, 3}, Set::AsChar}}, {0, 0, 0, 0, 1}},
        {"a table beside the text", {T, T, T, T, K, {false, {1, 1, 1}, Set::Beside}}, {0, 0, 0, 0, 1, 1}},
        {"a table beside the text with room", {T, T, T, K, {false, {1, 1, 1}, Set::Beside}}, {0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        std::vector<model::HwpParagraph> paras;
        int32_t y = 0;
        for (const Para& p : c.paras) {
            if (p.rows.empty()) {
                paras.push_back(text_para(1, y % 100));
            } else {
                model::HwpTable t = block_table(p.rows);
                if (p.set == Set::RowsWhole) t.page_break = model::TablePageBreak::CellBreak;
                if (p.set == Set::Unsplit) t.page_break = model::TablePageBreak::None;
                if (p.set == Set::AsChar) t.common.treat_as_char = true;
                if (p.set == Set::Beside) t.common.text_wrap = model::TextWrap::Square;
                if (p.lone_lines_avoided)
                    for (model::HwpCell& cell : t.cells) cell.paragraphs.front().para_shape_id = 2;
                paras.push_back(table_para(std::move(t), y % 100));
            }
            y += 20;
            paras.back().para_shape_id = p.heading ? 1 : 0;
            paras.back().line_segs_reflowed = true;
        }
        auto r = paginate_section(kDpi, paras, measure(paras, st), page(), one_column(), 0, st, false);
        ASSERT_TRUE(r.has_value()) << c.what;
        EXPECT_EQ(first_pages(*r, paras.size()), c.pages) << c.what;
        // Every row of the table shows, the last piece ending the table.
        const size_t ti = paras.size() - 1;
        const size_t rows = c.paras.back().rows.size();
        std::vector<bool> shown(rows, false);
        for (const PageContent& pg : r->pages)
            for (const PageItem& it : items_of(pg)) {
                if (it.para_index() != ti) continue;
                if (it.get_if<PageItem::Table>()) shown.assign(rows, true);
                if (const auto* pt = it.get_if<PageItem::PartialTable>())
                    for (size_t row = pt->start_row; row < pt->end_row && row < rows; ++row) shown[row] = true;
            }
        EXPECT_EQ(std::count(shown.begin(), shown.end(), true), ptrdiff_t(rows)) << c.what;
    }
}

TEST(PaginateSection, TableBetweenLinesTakesItsOuterMarginsNotTheLineSpacing) {
    // A 60 px table 25 px below its paragraph's top, with 2 px outer margins
    // above and below, in a paragraph whose line has 10 px of spacing: it
    // ends at 89 px, so a 20 px paragraph still fits a 110 px page (the
    // line's spacing after the table would end it at 95 px).
    model::HwpTable t = block_table({1, 1, 1});
    t.common.vertical_offset = 25 * kPx;
    t.outer_margin[2] = int16_t(2 * kPx);
    t.outer_margin[3] = int16_t(2 * kPx);
    model::HwpParagraph p = text_para(1, 0, "abc");
    p.line_segs[0].line_spacing = 10 * kPx;
    p.controls.push_back(control<model::ControlKind::Table>(std::move(t)));
    std::vector<model::HwpParagraph> paras{p, text_para(1, 89)};
    const PaginationResult r = paginate(paras, measure(paras, styles()), false, page(110));
    EXPECT_EQ(r.pages.size(), 1u);

    // A table alone in its paragraph: 40 px plus 3 px of margin above and
    // below leave no room for a third 20 px line on a 100 px page.
    model::HwpTable alone = block_table({1, 1});
    alone.outer_margin[2] = int16_t(3 * kPx);
    alone.outer_margin[3] = int16_t(3 * kPx);
    std::vector<model::HwpParagraph> stack{table_para(std::move(alone)), text_para(1, 46), text_para(1, 66),
                                           text_para(1, 0)};
    const PaginationResult s = paginate(stack);
    EXPECT_EQ(first_pages(s, 4), (std::vector<size_t>{0, 0, 0, 1}));
}

// Where a row is cut in the first piece of a table: 101 HWPUNIT above the
// room left, as the stored layouts of documents end that piece, so a line
// ending right at the page's end goes on to the next page.
constexpr double kCutAt40 = 40.0 - 101.0 * 96.0 / 7200.0;

TEST(PaginateSection, FirstRowTallerThanTheRoomLeftIsCutWhereTheTableStarts) {
    // 60 px of text, then a table of one 80 px row of four lines: the row
    // fits a page but not the 40 px left, so it is cut just above 40 px: one
    // line stays on page 1 and the rest of the row continues on page 2.
    std::vector<model::HwpParagraph> paras{text_para(3), table_para(block_table({4}), 60)};
    const PaginationResult r = paginate(paras);
    ASSERT_EQ(r.pages.size(), 2u);
    const auto first = items_of(r.pages[0]);
    const auto second = items_of(r.pages[1]);
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(first[1], PageItem(PageItem::PartialTable{1, 0, 0, 1, false, 0.0, kCutAt40}));
    EXPECT_EQ(second[0], PageItem(PageItem::PartialTable{1, 0, 0, 1, true, kCutAt40, 0.0}));
}

// A table at the top of its paragraph that does not fit the 20 px left on
// page 1 moves to page 2 whole. Where the paragraph's stored line goes on
// below the paragraph before it, the line stays on page 1 and the table takes
// the top of page 2; where it goes back up to stand under the table, the line
// goes with the table.
TEST(PaginateSection, TextOfAParagraphWhoseTableMovesOnStaysWhereItsStoredLineIs) {
    struct Case {
        const char* name;
        int32_t line_px;  // the table paragraph's stored line
        std::vector<PageItem> page1, page2;
        std::vector<size_t> left_behind;
    };
    const std::vector<Case> cases = {
        {"line below the previous paragraph", 80,
         {PageItem::FullParagraph{0}, PageItem::PartialParagraph{1, 0, 1}}, {PageItem::Table{1, 0}}, {1}},
        {"line under the table", 60, {PageItem::FullParagraph{0}},
         {PageItem::Table{1, 0}, PageItem::PartialParagraph{1, 0, 1}}, {}},
    };
    for (const Case& c : cases) {
        model::HwpTable t = block_table({3});
        t.page_break = model::TablePageBreak::None;
        t.common.height = uint32_t(60 * kPx);
        model::HwpParagraph host = table_para(std::move(t), c.line_px);
        host.text = "abc";
        host.char_offsets = {8, 9, 10};
        host.char_count = 12;
        const PaginationResult r = paginate({text_para(4), host});
        ASSERT_EQ(r.pages.size(), 2u) << c.name;
        EXPECT_EQ(items_of(r.pages[0]), c.page1) << c.name;
        EXPECT_EQ(items_of(r.pages[1]), c.page2) << c.name;
        EXPECT_EQ(r.lines_before_moved_tables, c.left_behind) << c.name;
    }
}

// The same for a paragraph holding nothing but the table, its one line the
// table's own (no width of its own): composed here, or stored going on below
// the paragraph above (as drel writes the line it kept), the line stays on
// page 1; stored at the top of the next page, it goes on with the table.
TEST(PaginateSection, LineOfAnEmptyParagraphWhoseTableMovesOnStaysWhereItsStoredLineIs) {
    struct Case {
        const char* name;
        int32_t line_px;  // the table paragraph's stored line
        bool composed;
        std::vector<PageItem> page1, page2;
    };
    const std::vector<Case> cases = {
        {"composed", 80, true, {PageItem::FullParagraph{0}, PageItem::PartialParagraph{1, 0, 1}}, {PageItem::Table{1, 0}}},
        {"stored below the previous paragraph", 80, false,
         {PageItem::FullParagraph{0}, PageItem::PartialParagraph{1, 0, 1}}, {PageItem::Table{1, 0}}},
        {"stored at the next page's top", 0, false, {PageItem::FullParagraph{0}}, {PageItem::Table{1, 0}}},
    };
    for (const Case& c : cases) {
        model::HwpTable t = block_table({3});
        t.page_break = model::TablePageBreak::None;
        t.common.height = uint32_t(60 * kPx);
        model::HwpParagraph host = table_para(std::move(t), c.line_px);
        host.line_segs_reflowed = c.composed;
        const PaginationResult r = paginate({text_para(4), host});
        ASSERT_EQ(r.pages.size(), 2u) << c.name;
        EXPECT_EQ(items_of(r.pages[0]), c.page1) << c.name;
        EXPECT_EQ(items_of(r.pages[1]), c.page2) << c.name;
    }
}

// A table anchored at the top of its paragraph that does not fit below
// where its paragraph stands goes on whole to the top of the next page; the
// paragraph's line and the paragraphs after it fill the room it left. On a
// 100 px page: a 60 px table that may not be cut after 60 px of text, and a
// 60 px table below a 20 px one of its paragraph after 40 px of text (not
// cut either, also when it may split anywhere and stands a little below the
// one above it). The paragraph's own line (60-80 px) and one more paragraph
// stay on page 1.
TEST(PaginateSection, AnchoredTableThatDoesNotFitGoesOnWholeAndTextFillsTheRoomLeft) {
    struct Case {
        const char* name;
        std::vector<model::HwpTable> tables;
        size_t moved;  // control index of the table that goes on
    };
    model::HwpTable whole = block_table({1, 1, 1});
    whole.page_break = model::TablePageBreak::None;
    model::HwpTable lower = block_table({3});
    lower.page_break = model::TablePageBreak::RowBreak;
    lower.common.vertical_offset = 56;
    const std::vector<Case> cases = {
        {"uncut table", {whole}, 0},
        {"below another table", {block_table({1}), block_table({1, 1, 1})}, 1},
        {"a little below another table", {block_table({1}), lower}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t before = c.moved == 0 ? 60 : 40;  // text above, so the paragraph's line starts at 60 px
        model::HwpParagraph host = text_para(1, 60, "abc");
        for (const model::HwpTable& t : c.tables) host.controls.push_back(control<model::ControlKind::Table>(t));
        std::vector<model::HwpParagraph> paras{text_para(size_t(before / 20)), host, text_para(1, 80),
                                               text_para(1, 60)};
        const PaginationResult r = paginate(paras);
        ASSERT_EQ(r.pages.size(), 2u);
        const auto first = items_of(r.pages[0]);
        const auto second = items_of(r.pages[1]);
        EXPECT_NE(std::find(first.begin(), first.end(), PageItem(PageItem::PartialParagraph{1, 0, 1})), first.end());
        EXPECT_NE(std::find(first.begin(), first.end(), PageItem(PageItem::FullParagraph{2})), first.end());
        ASSERT_EQ(second.size(), 2u);
        EXPECT_EQ(second[0], PageItem(PageItem::Table{1, c.moved}));
        EXPECT_EQ(second[1], PageItem(PageItem::FullParagraph{3}));
        EXPECT_EQ(r.lines_before_moved_tables, std::vector<size_t>{1});
    }
}

model::Control square_picture() {
    model::Picture pic;
    pic.common.treat_as_char = false;
    pic.common.text_wrap = model::TextWrap::Square;
    pic.common.vert_rel_to = model::VertRelTo::Para;
    pic.common.vert_align = model::VertAlign::Top;
    pic.common.height = 10 * kPx;
    return control<model::ControlKind::Picture>(std::move(pic));
}

TEST(PaginateSection, OnlyNarrowedLinesFlowAroundASquarePicture) {
    // The picture's paragraph keeps the full column width: the paragraphs
    // after it with the same full-width lines are ordinary text.
    std::vector<model::HwpParagraph> full{text_para(1, 0, "abc"), text_para(1, 30), text_para(1, 50)};
    full[0].controls.push_back(square_picture());
    const PaginationResult f = paginate(full);
    EXPECT_TRUE(f.wrap_around_paras.empty());
    EXPECT_EQ(first_pages(f, 3), (std::vector<size_t>{0, 0, 0}));

    // Lines narrowed to 300 px beside the picture: the next paragraph with
    // the same narrowed line flows around it.
    std::vector<model::HwpParagraph> narrow{text_para(1, 0, "abc"), text_para(1, 20), text_para(1, 40)};
    for (size_t i = 0; i < 2; ++i) narrow[i].line_segs[0].segment_width = 300 * kPx;
    narrow[0].controls.push_back(square_picture());
    const PaginationResult n = paginate(narrow);
    ASSERT_EQ(n.wrap_around_paras.size(), 1u);
    EXPECT_EQ(n.wrap_around_paras[0].para_index, 1u);
    EXPECT_EQ(n.wrap_around_paras[0].anchor_para_index, 0u);
}

// A picture set on the paper at the left edge, `top` px down, w x h px.
model::Control paper_picture(model::TextWrap wrap, int32_t top, int32_t w, int32_t h) {
    model::Picture pic;
    pic.common.text_wrap = wrap;
    pic.common.vert_rel_to = model::VertRelTo::Paper;
    pic.common.horz_rel_to = model::HorzRelTo::Paper;
    pic.common.vertical_offset = top * kPx;
    pic.common.width = w * kPx;
    pic.common.height = h * kPx;
    return control<model::ControlKind::Picture>(std::move(pic));
}

TEST(PaginateSection, LinesAboveASquarePaperPictureStayAboveIt) {
    // A full-width square-wrapped picture placed on the paper from 50 to
    // 130 px, below the first paragraph's line: the second line (20 to
    // 40 px) still stands above it, the third would reach into it and goes
    // below it (130 px), so five lines fit a 200 px page and the sixth does
    // not.
    std::vector<model::HwpParagraph> paras{text_para(1, 0, "abc")};
    paras[0].line_segs[0].segment_width = 479 * kPx;
    paras[0].controls.push_back(paper_picture(model::TextWrap::Square, 50, 500, 80));
    for (int32_t v : {20, 130, 150, 170, 0}) paras.push_back(text_para(1, v));
    const PaginationResult r = paginate(paras, measure(paras, styles()), false, page(200));
    EXPECT_EQ(first_pages(r, 6), (std::vector<size_t>{0, 0, 0, 0, 0, 1}));
}

TEST(PaginateSection, TableThatFitsWholeIsATableItem) {
    std::vector<model::HwpParagraph> paras{table_para(block_table({1, 1}))};
    const PaginationResult r = paginate(paras);
    ASSERT_EQ(r.pages.size(), 1u);
    EXPECT_EQ(items_of(r.pages[0])[0], PageItem(PageItem::Table{0, 0}));
}

TEST(PaginateSection, ParagraphOfAFloatingTableKeepsItsLine) {
    // A table behind or in front of the text takes no room: its paragraph's
    // own line stays in the flow (the next paragraph goes below it) and the
    // table comes as an object of that paragraph. A top-and-bottom table
    // takes the paragraph's place instead.
    for (const model::TextWrap wrap : {model::TextWrap::InFrontOfText, model::TextWrap::BehindText}) {
        model::HwpTable t = block_table({1, 1, 1});
        t.common.text_wrap = wrap;
        std::vector<model::HwpParagraph> paras{table_para(std::move(t)), text_para(1, 20)};
        const PaginationResult r = paginate(paras);
        ASSERT_EQ(r.pages.size(), 1u);
        EXPECT_EQ(items_of(r.pages[0]),
                  (std::vector<PageItem>{PageItem::FullParagraph{0}, PageItem::Shape{0, 0}, PageItem::FullParagraph{1}}))
            << int(wrap);
    }
    std::vector<model::HwpParagraph> paras{table_para(block_table({1})), text_para(1, 20)};
    const PaginationResult r = paginate(paras);
    EXPECT_EQ(items_of(r.pages[0]), (std::vector<PageItem>{PageItem::Table{0, 0}, PageItem::FullParagraph{1}}));
}

// A paragraph that holds nothing but a top-and-bottom table: the stored
// layout gives its line a width where the line stands below the table, and
// none where the table takes the line's place.
TEST(PaginateSection, TextlessTableParagraphKeepsAStoredLineBelowItsTable) {
    struct Case {
        int32_t width_px, vpos_px;
        bool line_below;
    } cases[] = {{480, 40, true}, {0, 0, false}, {480, 0, false}};
    for (const Case& c : cases) {
        model::HwpTable t = block_table({1, 1});
        t.common.height = uint32_t(40 * kPx);
        model::HwpParagraph host = table_para(std::move(t));
        host.line_segs[0] = seg(c.vpos_px, 20, 0, 0, c.width_px);
        std::vector<model::HwpParagraph> paras{host, text_para(1, 60)};
        const PaginationResult r = paginate(paras);
        ASSERT_EQ(r.pages.size(), 1u);
        std::vector<PageItem> want{PageItem::Table{0, 0}};
        if (c.line_below) want.push_back(PageItem::PartialParagraph{0, 0, 1});
        want.push_back(PageItem::FullParagraph{1});
        EXPECT_EQ(items_of(r.pages[0]), want) << c.width_px << " px wide at " << c.vpos_px;
    }
}

TEST(PaginateSection, HeaderDefinedOnPageThreeFirstShowsOnPageThree) {
    std::vector<model::HwpParagraph> paras;
    for (int i = 0; i < 20; ++i) paras.push_back(text_para(1, (i % 5) * 20));
    paras[11].controls.push_back(header_control());
    const PaginationResult r = paginate(paras);
    ASSERT_EQ(r.pages.size(), 4u);
    EXPECT_FALSE(r.pages[0].header);
    EXPECT_FALSE(r.pages[1].header);
    ASSERT_TRUE(r.pages[2].header);
    EXPECT_EQ(r.pages[2].header->para_index, 11u);
    EXPECT_EQ(r.pages[2].header->control_index, 0u);
    EXPECT_TRUE(r.pages[3].header);
}

TEST(PaginateSection, OddAndEvenHeadersFollowThePageNumber) {
    std::vector<model::HwpParagraph> paras;
    for (int i = 0; i < 20; ++i) paras.push_back(text_para(1, (i % 5) * 20));
    paras[0].controls.push_back(header_control(model::HeaderFooterApply::Odd));
    paras[0].controls.push_back(header_control(model::HeaderFooterApply::Even));
    // Page 3 (index 2) restarts its numbering at 5: pages are 1, 2, 5, 6.
    paras[10].controls.push_back(new_number_control(5));
    const PaginationResult r = paginate(paras);
    ASSERT_EQ(r.pages.size(), 4u);
    const uint32_t nums[] = {1, 2, 5, 6};
    const size_t ctrl[] = {0, 1, 0, 1};
    for (size_t p = 0; p < 4; ++p) {
        EXPECT_EQ(r.pages[p].page_num, nums[p]);
        ASSERT_TRUE(r.pages[p].header);
        EXPECT_EQ(r.pages[p].header->control_index, ctrl[p]) << "page " << p;
    }
}

TEST(PaginateSection, FootnotesSitOnThePageOfTheirReference) {
    // One-line 20 px paragraphs, some holding a 10 px footnote. Without a
    // note shape the notes of a page take 400 units of separator, their
    // lines and 3000 units of gap from the body: a paragraph that fits only
    // without its note goes on to the next page with it, and no page's body
    // runs into its notes' room.
    struct Case {
        int32_t body_px;
        size_t paras;
        std::vector<size_t> noted;
        std::vector<size_t> pages;               // of each paragraph
        std::vector<std::vector<uint16_t>> notes;  // numbers on each page
    };
    const Case cases[] = {
        {200, 8, {1, 5}, {0, 0, 0, 0, 0, 0, 1, 1}, {{1, 2}, {}}},
        // Paragraph 6 ends at 140 px: below the 134.67 px its note leaves.
        {200, 8, {1, 6}, {0, 0, 0, 0, 0, 0, 1, 1}, {{1}, {2}}},
        {100, 6, {0, 5}, {0, 0, 1, 1, 1, 2}, {{1}, {}, {2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.noted) + " on " + std::to_string(c.body_px) + " px");
        std::vector<model::HwpParagraph> paras;
        for (size_t i = 0; i < c.paras; ++i) paras.push_back(text_para(1, int32_t(i % 5) * 20));
        for (size_t n = 0; n < c.noted.size(); ++n)
            paras[c.noted[n]].controls.push_back(footnote_control(uint16_t(n + 1)));
        const PaginationResult r = paginate(paras, measure(paras, styles()), false, page(c.body_px));
        EXPECT_EQ(first_pages(r, c.paras), c.pages);
        ASSERT_EQ(r.pages.size(), c.notes.size());
        for (size_t pg = 0; pg < r.pages.size(); ++pg) {
            std::vector<uint16_t> numbers;
            for (const FootnoteRef& f : r.pages[pg].footnotes) numbers.push_back(f.number());
            EXPECT_EQ(numbers, c.notes[pg]) << "page " << pg;
            const double notes = numbers.empty() ? 0.0 : (400.0 + 3000.0) / kPx + 10.0 * double(numbers.size());
            EXPECT_LE(20.0 * double(items_of(r.pages[pg]).size()), c.body_px - notes + 0.5) << "page " << pg;
        }
    }
    // A note's reference names its paragraph and control.
    std::vector<model::HwpParagraph> one{text_para(1)};
    one[0].controls.push_back(footnote_control(1));
    const PaginationResult r = paginate(one);
    ASSERT_EQ(r.pages.size(), 1u);
    ASSERT_EQ(r.pages[0].footnotes.size(), 1u);
    EXPECT_EQ(r.pages[0].footnotes[0], FootnoteRef(FootnoteRef::Body{0, 0, 1}));
}

TEST(PaginateSection, FootnotesTakeTheRoomTheSectionsNoteShapeGives) {
    // Five 20 px lines and a 10 px footnote on a 100 px page. The note shape
    // keeps 4 px above and below the separator: with the rule that is 19 px,
    // so four lines stay on page 1. Without a shape the fixed separator and
    // gap leave room for two.
    model::NoteShape shape;
    shape.separator_margin_top = 4 * kPx;
    shape.separator_margin_bottom = 4 * kPx;
    shape.note_spacing = 3 * kPx;
    std::vector<model::HwpParagraph> paras;
    for (int i = 0; i < 5; ++i) paras.push_back(text_para(1, i * 20));
    paras[0].controls.push_back(footnote_control(1));
    const auto ms = measure(paras, styles());
    auto with_shape = paginate_section(kDpi, paras, ms, page(), one_column(), 0, styles(), false, &shape);
    ASSERT_TRUE(with_shape);
    EXPECT_EQ(first_pages(*with_shape, 5), (std::vector<size_t>{0, 0, 0, 0, 1}));
    EXPECT_EQ(first_pages(paginate(paras, ms), 5), (std::vector<size_t>{0, 0, 1, 1, 1}));

    // A second note adds its lines and the 3 px between the notes: 32 px.
    paras[1].controls.push_back(footnote_control(2));
    auto two = paginate_section(kDpi, paras, measure(paras, styles()), page(), one_column(), 0, styles(), false,
                                &shape);
    ASSERT_TRUE(two);
    EXPECT_EQ(first_pages(*two, 5), (std::vector<size_t>{0, 0, 0, 1, 1}));
}

TEST(PaginateSection, ColumnBreakMovesToNextColumn) {
    model::ColumnDef two;
    two.column_count = 2;
    two.same_width = true;
    std::vector<model::HwpParagraph> paras{text_para(1), text_para(1), text_para(1)};
    paras[1].break_type = 4;
    auto r = paginate_section(kDpi, paras, measure(paras, styles()), page(), two, 0, styles(), false);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->pages.size(), 1u);
    ASSERT_EQ(r->pages[0].columns.size(), 2u);
    EXPECT_EQ(r->pages[0].columns[1].column_index, 1u);
    EXPECT_EQ(r->pages[0].columns[1].items.size(), 2u);
}

TEST(PaginateSection, TableSplitInAMultiColumnSectionGoesOnInTheNextColumn) {
    // Eight 20 px rows in two columns of a 100 px page: five rows fill the
    // first column, the other three go on at the top of the second column of
    // the same page; the paragraph after the table follows them there.
    model::ColumnDef two;
    two.column_count = 2;
    two.same_width = true;
    std::vector<model::HwpParagraph> paras{table_para(block_table({1, 1, 1, 1, 1, 1, 1, 1})), text_para(1, 160)};
    auto r = paginate_section(kDpi, paras, measure(paras, styles()), page(), two, 0, styles(), false);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->pages.size(), 1u);
    ASSERT_EQ(r->pages[0].columns.size(), 2u);
    const auto& first = r->pages[0].columns[0].items;
    const auto& second = r->pages[0].columns[1].items;
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 2u);
    const auto* a = first[0].get_if<PageItem::PartialTable>();
    const auto* b = second[0].get_if<PageItem::PartialTable>();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(std::make_pair(a->start_row, a->end_row), std::make_pair(size_t{0}, size_t{5}));
    EXPECT_EQ(std::make_pair(b->start_row, b->end_row), std::make_pair(size_t{5}, size_t{8}));
    EXPECT_EQ(r->pages[0].columns[1].column_index, 1u);
    EXPECT_TRUE(second[1].get_if<PageItem::FullParagraph>());
}

TEST(PaginateSection, LaterColumnsStartBelowAnObjectAcrossTheBody) {
    // Two columns on a 100 px page; a 40 px table across the whole body at
    // the top of the page. The second column starts below it too, so it
    // holds three 20 px paragraphs, not five. Square-wrapped, the table's
    // paragraph line takes no room of its own and the first column holds
    // three more paragraphs; top-and-bottom, that line comes below the table
    // and two more fit. The paragraphs' lines are ours (composed, not
    // stored), so no stored column end moves them: the floor alone decides.
    for (const auto& [wrap, pages] : std::vector<std::pair<model::TextWrap, std::vector<size_t>>>{
             {model::TextWrap::Square, {0, 0, 0, 0, 0, 0, 0, 1, 1}},
             {model::TextWrap::TopAndBottom, {0, 0, 0, 0, 0, 0, 1, 1, 1}}}) {
        model::ColumnDef two;
        two.column_count = 2;
        two.same_width = true;
        model::HwpTable t = block_table({2});
        t.common.text_wrap = wrap;
        t.common.vert_rel_to = model::VertRelTo::Page;
        t.common.width = 480 * kPx;
        t.common.height = 40 * kPx;
        model::HwpParagraph host = text_para(1, 40);
        host.line_segs[0].segment_width = 240 * kPx;  // the text below does not flow beside the table
        host.controls.push_back(control<model::ControlKind::Table>(std::move(t)));
        std::vector<model::HwpParagraph> paras{host};
        for (int k = 0; k < 8; ++k) {
            paras.push_back(text_para(1, 60 + 20 * (k % 2)));
            paras.back().line_segs_reflowed = true;
        }
        auto r = paginate_section(kDpi, paras, measure(paras, styles()), page(), two, 0, styles(), false);
        ASSERT_TRUE(r);
        EXPECT_EQ(first_pages(*r, 9), pages) << int(wrap);
    }
}

TEST(PaginateSection, BalancedColumnsEndWithColumnsOfEqualHeight) {
    // Two balanced columns on a 100 px page. Five 20 px paragraphs: three in
    // the first column, two in the second. One paragraph of five lines: cut
    // after its third line. Plain columns keep everything in the first.
    using Cols = std::vector<std::vector<PageItem>>;
    const std::vector<model::HwpParagraph> five{text_para(1), text_para(1, 20), text_para(1, 40), text_para(1, 60),
                                                 text_para(1, 80)};
    const std::vector<model::HwpParagraph> one{text_para(5)};
    for (const auto& [paras, type, want] : std::vector<std::tuple<std::vector<model::HwpParagraph>, uint8_t, Cols>>{
             {five, 1, Cols{{PageItem::FullParagraph{0}, PageItem::FullParagraph{1}, PageItem::FullParagraph{2}},
                            {PageItem::FullParagraph{3}, PageItem::FullParagraph{4}}}},
             {one, 1, Cols{{PageItem::PartialParagraph{0, 0, 3}}, {PageItem::PartialParagraph{0, 3, 5}}}},
             {one, 0, Cols{{PageItem::FullParagraph{0}}}}}) {
        model::ColumnDef two;
        two.column_count = 2;
        two.same_width = true;
        two.column_type = type;
        auto r = paginate_section(kDpi, paras, measure(paras, styles()), page(), two, 0, styles(), false);
        ASSERT_TRUE(r);
        ASSERT_EQ(r->pages.size(), 1u);
        Cols got;
        for (const auto& col : r->pages[0].columns) got.push_back(col.items);
        EXPECT_EQ(got, want) << paras.size() << " paragraphs, type " << int(type);
        for (size_t c = 0; c < r->pages[0].columns.size(); ++c) EXPECT_EQ(r->pages[0].columns[c].column_index, c);
    }
}

TEST(PaginateSection, PageBreakInABalancedZoneBalancesThePageItEnds) {
    // Two balanced columns on a 100 px page; a page break before paragraph
    // 4 ends page 1 with four paragraphs, spread two and two; the three
    // after it end the zone on page 2, two and one.
    using Cols = std::vector<std::vector<PageItem>>;
    std::vector<model::HwpParagraph> paras;
    for (int k = 0; k < 7; ++k) paras.push_back(text_para(1, 20 * (k % 4)));
    paras[4].break_type = 3;
    auto r = paginate_section(kDpi, paras, measure(paras, styles()), page(), columns(2, 1), 0, styles(), false);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->pages.size(), 2u);
    const std::vector<Cols> want{
        Cols{{PageItem::FullParagraph{0}, PageItem::FullParagraph{1}}, {PageItem::FullParagraph{2}, PageItem::FullParagraph{3}}},
        Cols{{PageItem::FullParagraph{4}, PageItem::FullParagraph{5}}, {PageItem::FullParagraph{6}}}};
    for (size_t pg = 0; pg < 2; ++pg) {
        Cols got;
        for (const auto& col : r->pages[pg].columns) got.push_back(col.items);
        EXPECT_EQ(got, want[pg]) << "page " << pg;
    }
}

TEST(PaginateSection, ZonesOnOnePageStandOneBelowTheOther) {
    // A 200 px page: one-column zone (two 20 px paragraphs), a two-column
    // zone (two paragraphs in the first column, one after a column break in
    // the second), then a one-column zone again. The third zone starts 80 px
    // down, below the taller column of the second, with the stored
    // positions running on down the page; three of its paragraphs fit
    // below, the fourth goes to page 2.
    std::vector<model::HwpParagraph> paras{text_para(1, 0),  text_para(1, 20), text_para(1, 40),
                                           text_para(1, 60), text_para(1, 40), text_para(1, 80),
                                           text_para(1, 100), text_para(1, 120), text_para(1, 140),
                                           text_para(1, 160), text_para(1, 180)};
    paras[2].break_type = 2;
    paras[2].controls.push_back(control<model::ControlKind::ColumnDef>(columns(2)));
    paras[4].break_type = 4;
    paras[5].break_type = 2;
    paras[5].controls.push_back(control<model::ControlKind::ColumnDef>(columns(1)));
    const PaginationResult r = paginate(paras, measure(paras, styles()), false, page(200));
    ASSERT_EQ(r.pages.size(), 1u);
    std::vector<std::pair<uint16_t, double>> zones;
    for (const auto& col : r.pages[0].columns) zones.emplace_back(col.column_index, col.zone_y_offset);
    EXPECT_EQ(zones, (std::vector<std::pair<uint16_t, double>>{{0, 0.0}, {0, 40.0}, {1, 40.0}, {0, 80.0}}));
    // Five more lines than the page holds: the last two move on.
    paras.push_back(text_para(1, 200));
    paras.push_back(text_para(1, 220));
    const PaginationResult r2 = paginate(paras, measure(paras, styles()), false, page(200));
    EXPECT_EQ(first_pages(r2, 13), (std::vector<size_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1}));
}

TEST(PaginateSection, ZoneAfterLinesWeComposedStartsBelowTheirMeasuredHeight) {
    // Three 20 px paragraphs whose lines we composed (each first line at 0,
    // no stored place), then a two-column zone: it starts 60 px down, not
    // 20 px down where the last paragraph's own line ends.
    std::vector<model::HwpParagraph> paras;
    for (int k = 0; k < 5; ++k) {
        paras.push_back(text_para(1));
        paras.back().line_segs_reflowed = true;
    }
    paras[3].break_type = 2;
    paras[3].controls.push_back(control<model::ControlKind::ColumnDef>(columns(2)));
    const PaginationResult r = paginate(paras, measure(paras, styles()), false, page(200));
    ASSERT_EQ(r.pages.size(), 1u);
    ASSERT_EQ(r.pages[0].columns.size(), 2u);
    EXPECT_EQ(r.pages[0].columns[1].zone_y_offset, 60.0);
}

TEST(PaginateSection, ZoneAfterABalancedZoneStartsBelowItsTallerColumn) {
    // Five 20 px paragraphs balanced three and two over two columns; the
    // stored line before the break ends 40 px down the second column, the
    // first column 60 px down: the one-column zone after them starts at 60.
    std::vector<model::HwpParagraph> paras;
    for (int32_t v : {0, 20, 40, 0, 20, 60}) paras.push_back(text_para(1, v));
    paras[5].break_type = 2;
    paras[5].controls.push_back(control<model::ControlKind::ColumnDef>(columns(1)));
    auto r = paginate_section(kDpi, paras, measure(paras, styles()), page(200), columns(2, 1), 0, styles(), false);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->pages.size(), 1u);
    ASSERT_EQ(r->pages[0].columns.size(), 3u);
    EXPECT_EQ(r->pages[0].columns[0].items.size(), 3u);
    EXPECT_EQ(r->pages[0].columns[2].zone_y_offset, 60.0);
}

TEST(PaginateSection, ZoneAfterABalancedZoneStartsBelowAMiddleColumnThatCameOutTallest) {
    // Lines of 20, 20, 20, 20, 60 and 20 px that drel composed, balanced
    // over three columns: 60, 80 and 20 px (the 60 px line does not divide).
    // The one-column zone after them starts below the middle one.
    std::vector<model::HwpParagraph> paras;
    for (int32_t h : {20, 20, 20, 20, 60, 20, 20}) {
        paras.push_back(text_para(1));
        paras.back().line_segs[0] = seg(0, h);
        paras.back().line_segs_reflowed = true;
    }
    paras[6].break_type = 2;
    paras[6].controls.push_back(control<model::ControlKind::ColumnDef>(columns(1)));
    auto r = paginate_section(kDpi, paras, measure(paras, styles()), page(200), columns(3, 1), 0, styles(), false);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->pages.size(), 1u);
    ASSERT_EQ(r->pages[0].columns.size(), 4u);
    EXPECT_EQ(r->pages[0].columns[1].items,
              (std::vector<PageItem>{PageItem::FullParagraph{3}, PageItem::FullParagraph{4}}));
    EXPECT_EQ(r->pages[0].columns[3].zone_y_offset, 80.0);
}

TEST(PaginateSection, NormalColumnsEndedByANewDefinitionOnThePageAreEvenedOutWhereDrelComposedThem) {
    // Five 20 px paragraphs in two normal columns on a 200 px page, then a
    // paragraph: with a new column definition ending the zone, lines drel
    // composed are spread three and two and the next zone starts 60 px down.
    // Stored lines keep the columns their writer gave them (all in the
    // first), a column break keeps its columns, and a zone the section's
    // end closes is not spread.
    const struct {
        const char* what;
        bool reflowed;
        bool definition;
        bool column_break;  // before the second paragraph
        size_t first_column_items;
        double next_zone;  // top of the paragraph after the zone; -1 when it stays in the zone
    } cases[] = {
        {"composed, new definition", true, true, false, 3, 60.0},
        {"stored, new definition", false, true, false, 5, 100.0},
        {"composed, column break, new definition", true, true, true, 1, 80.0},
        {"composed, section end", true, false, false, 6, -1.0},
    };
    for (const auto& c : cases) {
        std::vector<model::HwpParagraph> paras;
        for (int32_t k = 0; k < 6; ++k) {
            paras.push_back(text_para(1, 20 * k));
            paras.back().line_segs_reflowed = c.reflowed;
        }
        if (c.column_break) paras[1].break_type = 4;
        if (c.definition) {
            paras[5].break_type = 2;
            paras[5].controls.push_back(control<model::ControlKind::ColumnDef>(columns(1)));
        }
        auto r = paginate_section(kDpi, paras, measure(paras, styles()), page(200), columns(2), 0, styles(), false);
        ASSERT_TRUE(r) << c.what;
        ASSERT_EQ(r->pages.size(), 1u) << c.what;
        const auto& cols = r->pages[0].columns;
        ASSERT_FALSE(cols.empty()) << c.what;
        EXPECT_EQ(cols[0].items.size(), c.first_column_items) << c.what;
        if (c.next_zone >= 0.0) EXPECT_EQ(cols.back().zone_y_offset, c.next_zone) << c.what;
    }
}

TEST(PaginateSection, NormalColumnsHoldingNotesSetBelowTheirColumnAreNotEvenedOut) {
    // The zone of NormalColumnsEndedByANewDefinition... with a footnote in
    // its second paragraph, the section setting each column's notes below
    // it: the note stays under the column of its mark, so the columns stay
    // as they were filled. With the notes below the whole body they are
    // spread.
    for (const auto& [placement, first_column_items] :
         std::vector<std::pair<uint8_t, size_t>>{{uint8_t{0}, size_t{5}}, {uint8_t{1}, size_t{3}}}) {
        std::vector<model::HwpParagraph> paras;
        for (int32_t k = 0; k < 6; ++k) {
            paras.push_back(text_para(1, 20 * k));
            paras.back().line_segs_reflowed = true;
        }
        paras[1].controls.push_back(footnote_control(1));
        paras[5].break_type = 2;
        paras[5].controls.push_back(control<model::ControlKind::ColumnDef>(columns(1)));
        model::NoteShape notes;
        notes.placement = placement;
        auto r = paginate_section(kDpi, paras, measure(paras, styles()), page(200), columns(2), 0, styles(), false,
                                  &notes);
        ASSERT_TRUE(r) << int(placement);
        ASSERT_EQ(r->pages.size(), 1u) << int(placement);
        ASSERT_FALSE(r->pages[0].columns.empty());
        EXPECT_EQ(r->pages[0].columns[0].items.size(), first_column_items) << int(placement);
    }
}

TEST(PaginateSection, ColumnsEndWhereTheStoredLayoutEndedThem) {
    // A one-line title, then a balanced three-column zone from 20 px down
    // whose second paragraph holds a 40 px top-and-bottom picture (its line
    // below it), then a one-column zone. The stored layout filled the
    // columns three, three and three, each going back up to the zone's top:
    // the columns end there (the picture does not keep the zone from being
    // spread, nor does it send all the text into the first column), and the
    // last zone starts below the tallest column, at 120 px. Plain columns
    // end there too.
    for (const uint8_t type : {uint8_t{1}, uint8_t{0}}) {
        std::vector<model::HwpParagraph> paras;
        for (int32_t v : {0, 20, 80, 100, 20, 40, 60, 20, 40, 60, 120}) paras.push_back(text_para(1, v));
        paras[1].break_type = 2;
        paras[1].controls.push_back(control<model::ControlKind::ColumnDef>(columns(3, type)));
        model::Picture pic;
        pic.common.text_wrap = model::TextWrap::TopAndBottom;
        pic.common.vert_rel_to = model::VertRelTo::Para;
        pic.common.height = 40 * kPx;
        paras[2].controls.push_back(control<model::ControlKind::Picture>(std::move(pic)));
        paras[2].char_offsets = {8, 9, 10, 11};
        paras[2].line_segs[0].vertical_pos = 80 * kPx;
        paras[10].break_type = 2;
        paras[10].controls.push_back(control<model::ControlKind::ColumnDef>(columns(1)));
        const PaginationResult r = paginate(paras, measure(paras, styles()), false, page(300));
        ASSERT_EQ(r.pages.size(), 1u) << int(type);
        std::vector<std::tuple<uint16_t, double, std::vector<size_t>>> got;
        for (const auto& col : r.pages[0].columns) {
            std::vector<size_t> ps;
            for (const auto& it : col.items)
                if (it.get_if<PageItem::FullParagraph>()) ps.push_back(it.para_index());
            got.emplace_back(col.column_index, col.zone_y_offset, ps);
        }
        const std::vector<std::tuple<uint16_t, double, std::vector<size_t>>> want{
            {0, 0.0, {0}}, {0, 20.0, {1, 2, 3}}, {1, 20.0, {4, 5, 6}}, {2, 20.0, {7, 8, 9}}, {0, 120.0, {10}}};
        EXPECT_EQ(got, want) << int(type);
    }
}

TEST(PaginateSection, ObjectGoesToThePageOfItsLine) {
    // Twelve 20 px lines on 100 px pages: lines 0-4 on page 1, 5-9 on page 2
    // and 10-11 on page 3. Objects standing in line 0 go with page 1 (after
    // the piece that holds their line) and one in line 6 with page 2, not
    // with the page where the paragraph ends; one in line 11 stays there.
    // This holds for treat-as-char objects and floating ones alike: a
    // picture set on the paper whose text runs around it on page 2 is
    // drawn on page 2.
    struct Case {
        const char* name;
        bool treat_as_char;
        model::TextWrap wrap;
    };
    const Case cases[] = {
        {"treat as char", true, model::TextWrap::TopAndBottom},
        {"square on the paper", false, model::TextWrap::Square},
        {"top and bottom on the paper", false, model::TextWrap::TopAndBottom},
        {"behind the text", false, model::TextWrap::BehindText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::HwpParagraph p = text_para(12, 0, "abcdefghijkl");
        // Slots 1-8 and 9-16 (line 0), 23-30 (line 6) and 36-43 (line 11)
        // hold the objects.
        p.char_offsets = {0, 17, 18, 19, 20, 21, 22, 31, 32, 33, 34, 35};
        for (uint32_t j = 1; j < 12; ++j) p.line_segs[j].text_start = p.char_offsets[j];
        p.char_count = 45;
        model::Picture pic;
        pic.common.treat_as_char = c.treat_as_char;
        pic.common.text_wrap = c.wrap;
        if (!c.treat_as_char) {
            pic.common.vert_rel_to = model::VertRelTo::Paper;
            pic.common.horz_rel_to = model::HorzRelTo::Paper;
            pic.common.vertical_offset = 40 * kPx;
            pic.common.width = 20 * kPx;
        }
        pic.common.height = 15 * kPx;
        model::RectangleShape r;
        r.common = pic.common;
        p.controls.push_back(control<model::ControlKind::Picture>(pic));
        p.controls.push_back(control<model::ControlKind::Shape>(model::ShapeObject{r}));
        p.controls.push_back(control<model::ControlKind::Picture>(pic));
        p.controls.push_back(control<model::ControlKind::Picture>(pic));
        const std::vector<model::HwpParagraph> paras{p};
        const PaginationResult res = paginate(paras, measure(paras, styles()));
        ASSERT_EQ(res.pages.size(), 3u);
        EXPECT_EQ(items_of(res.pages[0]), (std::vector<PageItem>{PageItem::PartialParagraph{0, 0, 5},
                                                                  PageItem::Shape{0, 0}, PageItem::Shape{0, 1}}));
        EXPECT_EQ(items_of(res.pages[1]),
                  (std::vector<PageItem>{PageItem::PartialParagraph{0, 5, 10}, PageItem::Shape{0, 2}}));
        EXPECT_EQ(items_of(res.pages[2]),
                  (std::vector<PageItem>{PageItem::PartialParagraph{0, 10, 12}, PageItem::Shape{0, 3}}));
    }
}

TEST(PaginateSection, LinesBesideASquarePictureTakeNoRoomBelowIt) {
    // Five 20 px lines narrowed to 300 px beside a Square picture 100 px
    // tall at its paragraph's top: the paragraph reaches 100 px down, not
    // 200, so the next paragraph still fits a 140 px page. Set top-and-
    // bottom instead, the lines go below the picture: 200 px, page 2.
    for (const auto& [wrap, pages] : std::vector<std::pair<model::TextWrap, std::vector<size_t>>>{
             {model::TextWrap::Square, {0, 0}}, {model::TextWrap::TopAndBottom, {0, 1}}}) {
        model::HwpParagraph host = text_para(5, 0, "abcde");
        if (wrap == model::TextWrap::Square)
            for (auto& seg : host.line_segs) {
                seg.column_start = 180 * kPx;
                seg.segment_width = 300 * kPx;
            }
        model::Picture pic;
        pic.common.text_wrap = wrap;
        pic.common.vert_rel_to = model::VertRelTo::Para;
        pic.common.vert_align = model::VertAlign::Top;
        pic.common.width = 170 * kPx;
        pic.common.height = 100 * kPx;
        host.controls.push_back(control<model::ControlKind::Picture>(std::move(pic)));
        const std::vector<model::HwpParagraph> paras{host, text_para(1, 100)};
        const PaginationResult r = paginate(paras, measure(paras, styles()), false, page(140));
        EXPECT_EQ(first_pages(r, 2), pages) << int(wrap);
    }
}

TEST(PaginateSection, APictureAloneInItsParagraphTakesItsCaptionWithIt) {
    // A paragraph holding nothing but a 40 px picture set top and bottom,
    // its one line under it, then three 20 px lines on 100 px pages. A
    // caption of one 20 px line above or below the picture (10 px apart)
    // stands with it as it is drawn: the paragraph reaches 70 px down and
    // the last two lines go to page 2. Beside the picture, or without one, the
    // caption adds nothing and all four fit page 1, unless it is taller than
    // the picture (three lines, 60 px): then the paragraph reaches its foot.
    struct Case {
        const char* what;
        std::optional<model::CaptionDirection> caption;
        std::vector<size_t> pages;
        size_t caption_lines = 1;
    };
    const Case cases[] = {
        {"no caption", std::nullopt, {0, 0, 0, 0}},
        {"caption below", model::CaptionDirection::Bottom, {0, 0, 1, 1}},
        {"caption above", model::CaptionDirection::Top, {0, 0, 1, 1}},
        {"caption beside", model::CaptionDirection::Right, {0, 0, 0, 0}},
        {"taller caption beside", model::CaptionDirection::Left, {0, 0, 0, 1}, 3},
    };
    for (const Case& c : cases) {
        model::HwpParagraph host = text_para(1, 0, "");
        host.line_segs[0].segment_width = 0;
        model::Picture pic;
        pic.common.text_wrap = model::TextWrap::TopAndBottom;
        pic.common.vert_rel_to = model::VertRelTo::Para;
        pic.common.vert_align = model::VertAlign::Top;
        pic.common.width = 100 * kPx;
        pic.common.height = 40 * kPx;
        if (c.caption) {
            model::Caption cap;
            cap.direction = *c.caption;
            cap.width = 100 * kPx;
            cap.gap = int16_t(10 * kPx);
            cap.paragraphs.push_back(text_para(c.caption_lines, 0, "cap"));
            pic.caption = std::move(cap);
        }
        host.controls.push_back(control<model::ControlKind::Picture>(std::move(pic)));
        const std::vector<model::HwpParagraph> paras{host, text_para(1, 40), text_para(1, 60), text_para(1, 80)};
        const PaginationResult r = paginate(paras);
        EXPECT_EQ(first_pages(r, paras.size()), c.pages) << c.what;
    }
}

TEST(PaginateSection, ComposedLinesGoBelowASquareBox) {
    // Five 20 px lines as wide as the column and a Square box 100 px tall
    // at their paragraph's top. Lines drel composed itself cannot run beside
    // the box and stand below it (200 px: the next paragraph goes to page 2
    // of 140 px pages, as the page layout sets them); the stored lines of a
    // file keep their place and the next paragraph fits page 1.
    for (const bool reflowed : {true, false}) {
        model::HwpParagraph host = text_para(5, 0, "abcde");
        host.line_segs_reflowed = reflowed;
        model::RectangleShape box;
        box.common.text_wrap = model::TextWrap::Square;
        box.common.vert_rel_to = model::VertRelTo::Para;
        box.common.vert_align = model::VertAlign::Top;
        box.common.width = 170 * kPx;
        box.common.height = 100 * kPx;
        host.controls.push_back(control<model::ControlKind::Shape>(model::ShapeObject{box}));
        const std::vector<model::HwpParagraph> paras{host, text_para(1, 100)};
        const PaginationResult r = paginate(paras, measure(paras, styles()), false, page(140));
        EXPECT_EQ(first_pages(r, 2), (std::vector<size_t>{0, reflowed ? size_t{1} : size_t{0}})) << reflowed;
    }
}

TEST(PaginateSection, ComposedLinesSetBesideASquareBoxRunBesideIt) {
    // The same five lines composed in the 300 px beside the box (right of
    // it, or left of a box at the column's right): they run beside it, the
    // paragraph reaches the box's foot (100 px) and the next paragraph
    // still fits page 1.
    for (const int32_t start : {180, 0}) {
        model::HwpParagraph host = text_para(5, 0, "abcde");
        host.line_segs_reflowed = true;
        for (auto& seg : host.line_segs) {
            seg.column_start = start * kPx;
            seg.segment_width = 300 * kPx;
        }
        model::RectangleShape box;
        box.common.text_wrap = model::TextWrap::Square;
        box.common.vert_rel_to = model::VertRelTo::Para;
        box.common.vert_align = model::VertAlign::Top;
        box.common.horz_align = start == 0 ? model::HorzAlign::Right : model::HorzAlign::Left;
        box.common.width = 170 * kPx;
        box.common.height = 100 * kPx;
        host.controls.push_back(control<model::ControlKind::Shape>(model::ShapeObject{box}));
        const std::vector<model::HwpParagraph> paras{host, text_para(1, 100)};
        const PaginationResult r = paginate(paras, measure(paras, styles()), false, page(140));
        EXPECT_EQ(first_pages(r, 2), (std::vector<size_t>{0, 0})) << start;
    }
}

TEST(PaginateSection, ComposedLineHoldingAnObjectThatWouldHangBelowTheFootGoesOn) {
    // 80 px of text, then a paragraph of two 20 px lines holding an object
    // 100 px tall set from its top: on a 140 px page the object would hang
    // below the foot. Lines drel composed go on to page 2 with the object;
    // the stored lines of a file keep their page. An object taller than a
    // page stays where its line is. A top-and-bottom object sends the
    // paragraph's lines below it: with them it must fit as well.
    struct Case {
        const char* name;
        bool picture;
        model::TextWrap wrap;
        bool reflowed;
        int32_t height_px;
        size_t host_page;
    };
    const Case cases[] = {
        {"square picture, lines composed beside it", true, model::TextWrap::Square, true, 100, 1},
        {"square box, lines composed beside it", false, model::TextWrap::Square, true, 100, 1},
        {"top-and-bottom picture, composed lines", true, model::TextWrap::TopAndBottom, true, 100, 1},
        {"top-and-bottom box, composed lines", false, model::TextWrap::TopAndBottom, true, 100, 1},
        {"square picture, stored lines", true, model::TextWrap::Square, false, 100, 0},
        {"top-and-bottom picture, stored lines", true, model::TextWrap::TopAndBottom, false, 100, 0},
        {"square picture taller than the page", true, model::TextWrap::Square, true, 150, 0},
        {"square picture that fits", true, model::TextWrap::Square, true, 60, 0},
        // Top and bottom, the lines go below the object and must fit too.
        {"top-and-bottom picture whose lines below it would pass the foot", true, model::TextWrap::TopAndBottom,
         true, 30, 1},
        {"top-and-bottom picture whose lines below it fit", true, model::TextWrap::TopAndBottom, true, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::HwpParagraph lead = text_para(4, 0);
        model::HwpParagraph host = text_para(2, 80, "ab");
        lead.line_segs_reflowed = host.line_segs_reflowed = c.reflowed;
        if (c.wrap == model::TextWrap::Square)
            for (auto& seg : host.line_segs) {
                seg.column_start = 180 * kPx;
                seg.segment_width = 300 * kPx;
            }
        model::CommonObjAttr cm;
        cm.text_wrap = c.wrap;
        cm.vert_rel_to = model::VertRelTo::Para;
        cm.vert_align = model::VertAlign::Top;
        cm.width = 170 * kPx;
        cm.height = uint32_t(c.height_px * kPx);
        if (c.picture) {
            model::Picture pic;
            pic.common = cm;
            host.controls.push_back(control<model::ControlKind::Picture>(std::move(pic)));
        } else {
            model::RectangleShape box;
            box.common = cm;
            host.controls.push_back(control<model::ControlKind::Shape>(model::ShapeObject{box}));
        }
        const std::vector<model::HwpParagraph> paras{lead, host};
        const PaginationResult r = paginate(paras, measure(paras, styles()), false, page(140));
        EXPECT_EQ(first_pages(r, 2), (std::vector<size_t>{0, c.host_page}));
    }
}

TEST(PaginateSection, StoredLinesStartingAPageBelowTheirObjectGoOnWithItAndTakeItsRoomOnce) {
    // A paragraph of two 20 px lines stored right below its own 40 px
    // top-and-bottom object (set at the paragraph's top, or 10 px down), the
    // stored layout starting a page with it (the paragraph above ends
    // lower), then a paragraph of one line. On a 120 px page the object and
    // its lines do not fit below three lines of text (room for the object
    // and one line only) nor below five: they go on together, and on the
    // new page they take the object's foot and two lines, so that the next
    // paragraph fits there too.
    for (const int32_t offset : {0, 10})
        for (const size_t lead_lines : {size_t{3}, size_t{5}}) {
            SCOPED_TRACE(::testing::Message() << "offset " << offset << ", " << lead_lines << " lines");
            model::HwpParagraph lead = text_para(lead_lines, 200);
            model::HwpParagraph host = text_para(2, 40 + offset, "ab");
            model::Picture pic;
            pic.common.text_wrap = model::TextWrap::TopAndBottom;
            pic.common.vert_rel_to = model::VertRelTo::Para;
            pic.common.vert_align = model::VertAlign::Top;
            pic.common.vertical_offset = offset * kPx;
            pic.common.width = 170 * kPx;
            pic.common.height = 40 * kPx;
            host.controls.push_back(control<model::ControlKind::Picture>(std::move(pic)));
            const std::vector<model::HwpParagraph> paras{lead, host, text_para(1, 80 + offset)};
            const PaginationResult r = paginate(paras, measure(paras, styles()), false, page(120));
            EXPECT_EQ(first_pages(r, 3), (std::vector<size_t>{0, 1, 1}));
            ASSERT_EQ(r.pages.size(), 2u);
            const std::vector<PageItem> second = items_of(r.pages[1]);
            EXPECT_NE(std::find(second.begin(), second.end(), PageItem(PageItem::FullParagraph{1})), second.end());
        }
}

TEST(PaginateSection, ASquarePictureOnThePageTakesNoRoomFromComposedLines) {
    // A Square picture 150 px tall placed on the page, anchored in a
    // paragraph drel composed: it stands at its place of the page and the
    // next line still fits the 140 px page. Stored lines keep the room the
    // flow gave such a picture so far.
    for (const bool reflowed : {true, false}) {
        model::HwpParagraph host = text_para(1, 0, "a");
        host.line_segs_reflowed = reflowed;
        model::Picture pic;
        pic.common.text_wrap = model::TextWrap::Square;
        pic.common.vert_rel_to = model::VertRelTo::Page;
        pic.common.horz_rel_to = model::HorzRelTo::Page;
        pic.common.vert_align = model::VertAlign::Top;
        pic.common.vertical_offset = 60 * kPx;
        pic.common.horizontal_offset = 300 * kPx;
        pic.common.width = 100 * kPx;
        pic.common.height = 150 * kPx;
        host.controls.push_back(control<model::ControlKind::Picture>(std::move(pic)));
        model::HwpParagraph next = text_para(1, 20);
        next.line_segs_reflowed = reflowed;
        const std::vector<model::HwpParagraph> paras{host, next};
        const PaginationResult r = paginate(paras, measure(paras, styles()), false, page(140));
        EXPECT_EQ(first_pages(r, 2), (std::vector<size_t>{0, reflowed ? size_t{0} : size_t{1}})) << reflowed;
    }
}

TEST(PaginateSection, ParallelColumnsRunOnInTheirOwnColumnAndStartRowsBelowTheDeepest) {
    // Two parallel columns on 100 px pages. The first column of the first
    // row holds six 20 px paragraphs: five on page 1, the sixth goes on in
    // the first column of page 2. A column break starts the second column
    // at the top of the row on page 1 (two paragraphs). The next column
    // break starts a new row below the deepest column, 20 px down page 2;
    // its second column starts there too, and a new zone below both.
    std::vector<model::HwpParagraph> paras;
    for (int k = 0; k < 6; ++k) paras.push_back(text_para(1, 20 * (k % 5)));
    for (int k = 0; k < 2; ++k) paras.push_back(text_para(1, 20 * k));
    for (int k = 0; k < 2; ++k) paras.push_back(text_para(1, 20 + 20 * k));
    paras.push_back(text_para(1, 20));
    paras.push_back(text_para(1, 40));
    paras[6].break_type = 4;
    paras[8].break_type = 4;
    paras[10].break_type = 4;
    // A one-column zone after them starts below the deeper column of the row.
    paras[11].break_type = 2;
    paras[11].controls.push_back(control<model::ControlKind::ColumnDef>(columns(1)));
    auto r = paginate_section(kDpi, paras, measure(paras, styles()), page(), columns(2, 2), 0, styles(), false);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->pages.size(), 2u);
    struct Col {
        uint16_t index;
        double top;
        std::vector<size_t> paras;
        bool operator==(const Col&) const = default;
    };
    std::vector<std::vector<Col>> got;
    for (const auto& pg : r->pages) {
        got.emplace_back();
        for (const auto& col : pg.columns) {
            Col c{col.column_index, col.zone_y_offset, {}};
            for (const auto& it : col.items) c.paras.push_back(it.para_index());
            got.back().push_back(c);
        }
    }
    const std::vector<std::vector<Col>> want{
        {Col{0, 0.0, {0, 1, 2, 3, 4}}, Col{1, 0.0, {6, 7}}},
        {Col{0, 0.0, {5}}, Col{0, 20.0, {8, 9}}, Col{1, 20.0, {10}}, Col{0, 60.0, {11}}}};
    ASSERT_EQ(got.size(), want.size());
    for (size_t pg = 0; pg < want.size(); ++pg) {
        ASSERT_EQ(got[pg].size(), want[pg].size()) << "page " << pg;
        for (size_t c = 0; c < want[pg].size(); ++c) {
            EXPECT_EQ(got[pg][c].index, want[pg][c].index) << "page " << pg << " column " << c;
            EXPECT_EQ(got[pg][c].top, want[pg][c].top) << "page " << pg << " column " << c;
            EXPECT_EQ(got[pg][c].paras, want[pg][c].paras) << "page " << pg << " column " << c;
        }
    }
}

TEST(PaginateSection, TextBesideASquareTableRunningPastItTakesItsStoredHeight) {
    // A 40 px Square table at the left of its paragraph; the paragraph's line
    // and five more paragraphs stand beside it in a 270 px segment, most of
    // them below its bottom (stored from 0 to 120 px). Five full-width
    // paragraphs follow: four fit the 200 px page, the fifth goes to page 2.
    model::HwpTable t = block_table({2});
    t.common.text_wrap = model::TextWrap::Square;
    t.common.width = 200 * kPx;
    t.common.height = 40 * kPx;
    std::vector<model::HwpParagraph> paras;
    for (int k = 0; k < 6; ++k) {
        model::HwpParagraph p = text_para(1, 20 * k);
        p.line_segs[0].column_start = 210 * kPx;
        p.line_segs[0].segment_width = 270 * kPx;
        paras.push_back(std::move(p));
    }
    paras[0].controls.push_back(control<model::ControlKind::Table>(std::move(t)));
    for (int k = 0; k < 5; ++k) paras.push_back(text_para(1, 120 + 20 * k));
    const PaginationResult r = paginate(paras, measure(paras, styles()), false, page(200));
    const std::vector<size_t> pages = first_pages(r, 11);
    EXPECT_EQ(std::vector<size_t>(pages.begin() + 6, pages.end()), (std::vector<size_t>{0, 0, 0, 0, 1}));
    EXPECT_EQ(r.wrap_around_paras.size(), 5u);  // drawn beside the table, no items of their own
}

TEST(PaginateSection, BlockTableBesideATreatAsCharTableKeepsItsHeight) {
    // A 60 px block table and a treat-as-char table of one 20 px row whose
    // stored line stands below the block table: the paragraph takes 80 px,
    // so only one more 20 px paragraph fits a 100 px page.
    model::HwpTable tac = block_table({1});
    tac.common.treat_as_char = true;
    model::HwpParagraph host;
    host.line_segs.push_back(seg(60));
    host.char_count = 17;
    host.controls.push_back(control<model::ControlKind::Table>(block_table({1, 1, 1})));
    host.controls.push_back(control<model::ControlKind::Table>(std::move(tac)));
    std::vector<model::HwpParagraph> paras{host, text_para(1, 80), text_para(1, 0), text_para(1, 20)};
    const PaginationResult r = paginate(paras);
    EXPECT_EQ(first_pages(r, 4), (std::vector<size_t>{0, 0, 1, 1}));
}

TEST(PaginateSection, NewColumnDoesNotFollowTheStoredBottomOfTheColumnBefore) {
    // Two 240 px columns. After a block table the first column holds three
    // lines and is full; the next 40 px table moves to the second column and
    // starts at its top there, not 100 px down where the first column's
    // stored lines ended (which would send it to a new page).
    model::ColumnDef two;
    two.column_count = 2;
    two.same_width = true;
    std::vector<model::HwpParagraph> paras{table_para(block_table({1, 1})), text_para(1, 40), text_para(1, 60),
                                           text_para(1, 80), table_para(block_table({1, 1})), text_para(1, 40)};
    for (auto& p : paras)
        for (auto& s : p.line_segs)
            if (s.segment_width > 0) s.segment_width = 240 * kPx;
    auto r = paginate_section(kDpi, paras, measure(paras, styles()), page(), two, 0, styles(), false);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->pages.size(), 1u);
    ASSERT_EQ(r->pages[0].columns.size(), 2u);
    const auto& second = r->pages[0].columns[1].items;
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0], PageItem(PageItem::Table{4, 0}));
    EXPECT_EQ(second[1], PageItem(PageItem::FullParagraph{5}));
}

// After a block table a column follows the stored bottom of the paragraph
// before. Stored lines start every column at its top; the lines drel
// composes run on from column to column, so in a column after the first
// they give no place in it.
TEST(PaginateSection, StoredBottomAfterATableInALaterColumnIsFollowedOnlyForStoredLines) {
    // Two 240 px columns on a 200 px page: a 20 px table and two lines, then
    // a column break and two lines; a 140 px paragraph after them fits in
    // the 160 px left unless the second line's place is followed 40 px
    // further down.
    const struct {
        const char* what;
        bool reflowed;
        int32_t second_line_px;  // the place of the second line in column 2
        size_t pages;
    } cases[] = {
        {"stored, one below the other", false, 20, 1},
        {"stored, with a gap", false, 60, 2},
        {"composed, running on from column 1", true, 80, 1},
    };
    for (const auto& c : cases) {
        model::HwpParagraph broken = text_para(1, c.reflowed ? 60 : 0);
        broken.break_type = 4;
        std::vector<model::HwpParagraph> paras{table_para(block_table({1})), text_para(2, 20), broken,
                                               text_para(1, c.second_line_px),
                                               text_para(7, c.second_line_px + 20)};
        for (auto& p : paras) {
            p.line_segs_reflowed = c.reflowed;
            for (auto& s : p.line_segs)
                if (s.segment_width > 0) s.segment_width = 240 * kPx;
        }
        auto r = paginate_section(kDpi, paras, measure(paras, styles()), page(200), columns(2), 0, styles(), false);
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(r->pages.size(), c.pages) << c.what;
    }
}

TEST(PaginateSection, StoredBottomInAZoneBelowAnotherCountsFromThePageTop) {
    // A 200 px page: a 20 px table and two lines, then a zone of two 240 px
    // columns from 60 px down whose three paragraphs (60 px, 60 px, 20 px)
    // fill its 140 px first column exactly, at the stored places counted
    // from the page's top.
    model::HwpParagraph zone = text_para(3, 60);
    zone.break_type = 2;
    zone.controls.push_back(control<model::ControlKind::ColumnDef>(columns(2)));
    std::vector<model::HwpParagraph> paras{table_para(block_table({1})), text_para(2, 20), zone, text_para(3, 120),
                                           text_para(1, 180)};
    for (size_t i = 2; i < paras.size(); ++i)
        for (auto& s : paras[i].line_segs) s.segment_width = 240 * kPx;
    const PaginationResult r = paginate(paras, measure(paras, styles()), false, page(200));
    ASSERT_EQ(r.pages.size(), 1u);
    ASSERT_EQ(r.pages[0].columns.size(), 2u);
    const ColumnContent& first = r.pages[0].columns[1];
    EXPECT_NEAR(first.zone_y_offset, 60.0, 0.01);
    EXPECT_EQ(first.items, (std::vector<PageItem>{PageItem::FullParagraph{2}, PageItem::FullParagraph{3},
                                                  PageItem::FullParagraph{4}}));
}

TEST(PaginateSection, ZoneWhoseFirstLineNoLongerFitsStartsANewPage) {
    // Four 20 px lines whose stored layout ends 85 px down (5 px of spacing
    // after the last): a new one-column zone there has 15 px left, less than
    // its 20 px first line, so it starts page 2. With 10 px of stored
    // spacing less the line fits and stays.
    for (const auto& [spacing_px, page] : std::vector<std::pair<int32_t, size_t>>{{5, 1}, {-5, 0}}) {
        std::vector<model::HwpParagraph> paras{text_para(4), text_para(1)};
        paras[0].line_segs.back().line_spacing = spacing_px * kPx;
        paras[1].break_type = 2;
        model::ColumnDef one;
        one.column_count = 1;
        paras[1].controls.push_back(control<model::ControlKind::ColumnDef>(one));
        const PaginationResult r = paginate(paras);
        EXPECT_EQ(first_pages(r, 2), (std::vector<size_t>{0, page})) << spacing_px;
    }
}

TEST(PaginateSection, ContinuedPiecesOfAParagraphTableKeepItsOuterMargins) {
    // Ten 20 px rows with 5 px outer margins on 100 px pages: every piece
    // leaves the bottom margin below it (the first takes four rows in 95 px;
    // the stored layout of documents cuts a table that far above the page
    // end), a continued piece also starts one top margin down (four rows in
    // 90 px), and the last piece (two rows) takes 40 px and both margins: 50
    // px, so a 50 px line still fits after it.
    model::HwpTable t = block_table({1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    t.outer_margin[2] = int16_t(5 * kPx);
    t.outer_margin[3] = int16_t(5 * kPx);
    model::HwpParagraph after = text_para(1);
    after.line_segs[0] = seg(0, 50);
    std::vector<model::HwpParagraph> paras{table_para(std::move(t)), after};
    const PaginationResult r = paginate(paras);
    ASSERT_EQ(r.pages.size(), 3u);
    EXPECT_EQ(items_of(r.pages[0])[0], PageItem(PageItem::PartialTable{0, 0, 0, 4, false, 0.0, 0.0}));
    EXPECT_EQ(items_of(r.pages[1])[0], PageItem(PageItem::PartialTable{0, 0, 4, 8, true, 0.0, 0.0}));
    EXPECT_EQ(items_of(r.pages[2])[0], PageItem(PageItem::PartialTable{0, 0, 8, 10, true, 0.0, 0.0}));
    EXPECT_EQ(first_pages(r, 2), (std::vector<size_t>{0, 2}));

    // A 51 px line does not: the last piece takes 40 px and both margins.
    std::vector<model::HwpParagraph> more{paras[0], text_para(1)};
    more[1].line_segs[0] = seg(0, 51);
    EXPECT_EQ(first_pages(paginate(more), 2), (std::vector<size_t>{0, 3}));
}

TEST(PaginateSection, APieceGoingOnInTheNextColumnKeepsTheMarginsOfOneOnTheNextPage) {
    // The table of ContinuedPiecesOfAParagraphTableKeepItsOuterMargins, in
    // one column and in two: a piece going on at the top of the next column
    // starts one top margin down as one going on at the top of the next page
    // does (stored layouts put the paragraph after such a piece one top
    // margin, its rows and one bottom margin below the column's top), so the
    // pieces take the same rows.
    const std::vector<std::pair<size_t, size_t>> rows{{0, 4}, {4, 8}, {8, 10}};
    for (const uint16_t n : {uint16_t(1), uint16_t(2)}) {
        model::HwpTable t = block_table({1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
        t.outer_margin[2] = int16_t(5 * kPx);
        t.outer_margin[3] = int16_t(5 * kPx);
        std::vector<model::HwpParagraph> paras{table_para(std::move(t))};
        auto r = paginate_section(kDpi, paras, measure(paras, styles()), page(), columns(n), 0, styles(), false);
        ASSERT_TRUE(r) << n;
        std::vector<std::pair<size_t, size_t>> pieces;
        std::vector<bool> continued;
        for (const PageContent& pg : r->pages)
            for (const ColumnContent& c : pg.columns)
                for (const PageItem& item : c.items)
                    if (const auto* piece = item.get_if<PageItem::PartialTable>()) {
                        pieces.emplace_back(piece->start_row, piece->end_row);
                        continued.push_back(piece->is_continuation);
                    }
        EXPECT_EQ(pieces, rows) << n << " columns";
        EXPECT_EQ(continued, (std::vector<bool>{false, true, true})) << n << " columns";
        EXPECT_EQ(r->pages.size(), n == 1 ? 3u : 2u);
    }
}

TEST(PaginateSection, ParagraphTableCarriedWholeToTheNextPageKeepsItsOuterMargins) {
    // Lines drel composed on 200 px pages: a 175 px line, then a paragraph
    // holding only a table of three 20 px rows with 5 px outer margins whose
    // first cell holds a footnote (so the table is not simply moved on whole:
    // it goes the way of a table cut by rows). No row starts in the room
    // left, so the table goes on whole to the next page, where it stands one
    // top margin below the page top and leaves one bottom margin: 70 px, as
    // a table moved on whole takes. With the note's room (its separator, its
    // 10 px and the gap above the notes) a 75 px line still fits after it
    // there; an 80 px one, which would fit if the margins were left out,
    // goes on to the next page.
    struct Case {
        int32_t line_px;
        std::vector<size_t> pages;
    };
    for (const Case& c : {Case{75, {0, 1, 1}}, Case{80, {0, 1, 2}}}) {
        model::HwpTable t = block_table({1, 1, 1});
        t.outer_margin[2] = int16_t(5 * kPx);
        t.outer_margin[3] = int16_t(5 * kPx);
        t.cells[0].paragraphs[0].controls.push_back(footnote_control(1));
        model::HwpParagraph before = text_para(1);
        before.line_segs[0] = seg(0, 175);
        model::HwpParagraph after = text_para(1);
        after.line_segs[0] = seg(0, c.line_px);
        std::vector<model::HwpParagraph> paras{before, table_para(std::move(t), 175), after};
        for (model::HwpParagraph& p : paras) p.line_segs_reflowed = true;
        const PaginationResult r = paginate(paras, measure(paras, styles()), false, page(200));
        ASSERT_GE(r.pages.size(), 2u) << c.line_px;
        const std::vector<PageItem> second = items_of(r.pages[1]);
        ASSERT_FALSE(second.empty()) << c.line_px;
        EXPECT_EQ(second[0], PageItem(PageItem::Table{1, 0})) << c.line_px;
        EXPECT_EQ(first_pages(r, 3), c.pages) << c.line_px;
    }
}

TEST(PaginateSection, FirstPieceOfAParagraphTableLeavesItsTopMargin) {
    // Ten 20 px rows on 100 px pages: the first piece stands one top margin
    // below the paragraph's top and leaves one bottom margin below it, so
    // with 12 px margins only three rows fit (76 px of room), with 5 px four.
    struct Case {
        int32_t margin_px;
        size_t rows;
    } cases[] = {{5, 4}, {12, 3}};
    for (const Case& c : cases) {
        model::HwpTable t = block_table({1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
        t.outer_margin[2] = int16_t(c.margin_px * kPx);
        t.outer_margin[3] = int16_t(c.margin_px * kPx);
        const PaginationResult r = paginate({table_para(std::move(t))});
        ASSERT_GE(r.pages.size(), 2u);
        const std::vector<PageItem> items = items_of(r.pages[0]);
        ASSERT_FALSE(items.empty()) << c.margin_px;
        const auto* first = items[0].get_if<PageItem::PartialTable>();
        ASSERT_TRUE(first) << c.margin_px;
        EXPECT_EQ(first->end_row, c.rows) << c.margin_px;
    }
}

TEST(PaginateSection, FloatingObjectsAfterASplitTableStayWithTheParagraphsStart) {
    // A paragraph holding a table of eight 20 px rows (split over two pages)
    // and then a picture set on the paper: the picture belongs to the page
    // the paragraph starts on, not to the page of the table's last piece.
    model::HwpParagraph host = table_para(block_table({1, 1, 1, 1, 1, 1, 1, 1}));
    host.controls.push_back(paper_picture(model::TextWrap::TopAndBottom, 10, 20, 20));
    std::vector<model::HwpParagraph> paras{host, text_para(1, 60)};
    const PaginationResult r = paginate(paras);
    ASSERT_EQ(r.pages.size(), 2u);
    const auto first = items_of(r.pages[0]);
    const auto second = items_of(r.pages[1]);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_TRUE(first[0].get_if<PageItem::PartialTable>());
    EXPECT_EQ(first[1], PageItem(PageItem::Shape{0, 1}));
    ASSERT_EQ(second.size(), 2u);
    EXPECT_TRUE(second[0].get_if<PageItem::PartialTable>());
    EXPECT_TRUE(second[1].get_if<PageItem::FullParagraph>());
}

TEST(PaginateSection, TreatAsCharTableTakesTheSpacingOfTheLineItStandsOn) {
    // A paragraph without text holding a column definition and then a
    // treat-as-char table of two 20 px rows; its one stored line has 30 px of
    // spacing. The table's line is that line (not the segment with the
    // table's control index, which does not exist), so the paragraph takes
    // 70 px and a 40 px line moves to page 2.
    model::HwpTable t = block_table({1, 1});
    t.common.treat_as_char = true;
    model::HwpParagraph host;
    host.line_segs.push_back(seg(0, 40, 30, 0, 200));  // narrower than the column: no stored-bottom rule
    host.char_count = 17;
    host.controls.push_back(control<model::ControlKind::ColumnDef>(model::ColumnDef{}));
    host.controls.push_back(control<model::ControlKind::Table>(std::move(t)));
    model::HwpParagraph next = text_para(1);
    next.line_segs[0] = seg(70, 40);
    std::vector<model::HwpParagraph> paras{host, next};
    EXPECT_EQ(first_pages(paginate(paras), 2), (std::vector<size_t>{0, 1}));
}

TEST(PaginateSection, TreatAsCharTableTakesItsRoomWithNoMarginBelowZero) {
    // A 40 px treat-as-char table, then one of 60 px with outer margins: its
    // line holds the table and both margins, none below zero, as layout
    // draws it. With a -10 px top margin it ends at 100 px: it fits a 100 px
    // page and goes on to the next from a 95 px one; a 5 px bottom margin
    // takes it to 105 px, a -5 px one leaves it at 100 px.
    struct Case {
        int32_t top_px, bottom_px, page_px;
        std::vector<size_t> pages;
    };
    for (const Case& c : {Case{-10, 0, 95, {0, 1}}, Case{-10, 0, 100, {0, 0}}, Case{0, 5, 100, {0, 1}},
                          Case{0, -5, 100, {0, 0}}}) {
        auto host = [](model::HwpTable t, int32_t vpos_px, int32_t height_px) {
            t.common.treat_as_char = true;
            model::HwpParagraph p;
            p.line_segs.push_back(seg(vpos_px, height_px, 0, 0, 200));
            p.char_count = 9;
            p.controls.push_back(control<model::ControlKind::Table>(std::move(t)));
            return p;
        };
        model::HwpTable framed = block_table({1, 1, 1});
        framed.outer_margin[2] = int16_t(c.top_px * kPx);
        framed.outer_margin[3] = int16_t(c.bottom_px * kPx);
        const int32_t line_px = 60 + std::max(c.top_px, 0) + std::max(c.bottom_px, 0);
        std::vector<model::HwpParagraph> paras{host(block_table({1, 1}), 0, 40), host(std::move(framed), 40, line_px)};
        const PaginationResult r = paginate(paras, measure(paras, styles()), false, page(c.page_px));
        EXPECT_EQ(first_pages(r, 2), c.pages) << c.top_px << " " << c.bottom_px << " " << c.page_px;
    }
}

TEST(PaginateSection, TreatAsCharTableMovesOnWithItsCaption) {
    // Three 20 px lines, then a paragraph holding only a treat-as-char table
    // of two 20 px rows: 40 px, just the room left on the 100 px page. A
    // caption of one 20 px line above or below it (5 px gap) stands in the
    // table's line too, so table and caption go on to page 2 together;
    // without one, or with one beside it, the table stays on page 1 (but for
    // a caption beside it of three lines, taller than the table: the line is
    // as tall as the caption).
    struct Case {
        std::optional<model::CaptionDirection> caption;
        size_t table_page;
        size_t caption_lines = 1;
    };
    for (const Case& c : {Case{std::nullopt, 0}, Case{model::CaptionDirection::Top, 1},
                          Case{model::CaptionDirection::Bottom, 1}, Case{model::CaptionDirection::Left, 0},
                          Case{model::CaptionDirection::Left, 1, 3}, Case{model::CaptionDirection::Right, 1, 3}}) {
        model::HwpTable t = block_table({1, 1});
        t.common.treat_as_char = true;
        if (c.caption) {
            model::Caption cap;
            cap.direction = *c.caption;
            cap.gap = int16_t(5 * kPx);
            cap.paragraphs.push_back(text_para(c.caption_lines));
            t.caption = std::move(cap);
        }
        model::HwpParagraph host;
        host.line_segs.push_back(seg(60, 40, 0, 0, 200));  // narrower than the column: no stored-bottom rule
        host.char_count = 9;
        host.controls.push_back(control<model::ControlKind::Table>(std::move(t)));
        const std::vector<model::HwpParagraph> paras{text_para(3), host};
        const PaginationResult r = paginate(paras);
        EXPECT_EQ(first_pages(r, 2), (std::vector<size_t>{0, c.table_page})) << (c.caption ? int(*c.caption) : -1);
        ASSERT_EQ(r.pages.size(), c.table_page + 1);
        const std::vector<PageItem> items = items_of(r.pages[c.table_page]);
        EXPECT_NE(std::find(items.begin(), items.end(), PageItem(PageItem::Table{1, 0})), items.end());
    }
}

TEST(PaginateSection, ABlockTablesCaptionAboveOrBelowItCountsAtTheFoot) {
    // On 100 px pages two 20 px lines, then a block table of two 20 px rows:
    // alone it fits (80 px); with a caption of one 20 px line above or below
    // it (5 px gap) it does not (105 px), and its last row goes on to page 2
    // (with the caption below it; the one above stays with the first row).
    // A caption beside it no taller than the table adds nothing.
    struct Case {
        std::optional<model::CaptionDirection> caption;
        size_t pages;
    };
    for (const Case& c : {Case{std::nullopt, 1}, Case{model::CaptionDirection::Top, 2},
                          Case{model::CaptionDirection::Bottom, 2}, Case{model::CaptionDirection::Right, 1}}) {
        model::HwpTable t = block_table({1, 1});
        if (c.caption) {
            model::Caption cap;
            cap.direction = *c.caption;
            cap.width = 100 * kPx;
            cap.gap = int16_t(5 * kPx);
            cap.paragraphs.push_back(text_para(1));
            t.caption = std::move(cap);
        }
        const std::vector<model::HwpParagraph> paras{text_para(2), table_para(std::move(t), 40)};
        const PaginationResult r = paginate(paras);
        ASSERT_EQ(r.pages.size(), c.pages) << (c.caption ? int(*c.caption) : -1);
        if (c.pages < 2) continue;
        bool rest = false;
        for (const PageItem& it : items_of(r.pages[1]))
            if (const auto* pt = it.get_if<PageItem::PartialTable>(); pt && pt->para_index == 1 && pt->start_row == 1)
                rest = true;
        EXPECT_TRUE(rest) << int(*c.caption);
    }
}

TEST(PaginateSection, ACaptionBesideABlockTableTallerThanItTakesTheRoomBelowIt) {
    // On 100 px pages a block table with a caption beside it of three 20 px
    // lines, the paragraphs after it of one line each. Whole (one 20 px row,
    // below a line of text) the table's paragraph reaches the caption's foot,
    // 60 px down, so the second line after it goes to page 2; a caption of
    // one line, no taller than the row, adds nothing. Cut (four rows below
    // two lines: the last row goes on alone to page 2) the last piece
    // stands beside the caption too, and of three lines after it the third
    // goes on to page 3.
    struct Case {
        const char* what;
        std::vector<size_t> rows;
        size_t lines_before, caption_lines, after;
        std::vector<size_t> pages;
    };
    const Case cases[] = {
        {"whole, taller caption", {1}, 1, 3, 2, {0, 0, 0, 1}},
        {"whole, caption as tall as the row", {1}, 1, 1, 2, {0, 0, 0, 0}},
        {"cut, taller caption", {1, 1, 1, 1}, 2, 3, 3, {0, 0, 1, 1, 2}},
        {"cut, caption as tall as the row", {1, 1, 1, 1}, 2, 1, 3, {0, 0, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        for (const auto side : {model::CaptionDirection::Left, model::CaptionDirection::Right}) {
            model::HwpTable t = block_table(c.rows);
            model::Caption cap;
            cap.direction = side;
            cap.width = 100 * kPx;
            cap.gap = int16_t(5 * kPx);
            cap.paragraphs.push_back(text_para(c.caption_lines));
            t.caption = std::move(cap);
            std::vector<model::HwpParagraph> paras{text_para(c.lines_before)};
            const int32_t top = int32_t(c.lines_before) * 20;
            paras.push_back(table_para(std::move(t), top));
            for (size_t k = 0; k < c.after; ++k) paras.push_back(text_para(1, top + 20 * int32_t(k + 1)));
            const PaginationResult r = paginate(paras);
            EXPECT_EQ(first_pages(r, paras.size()), c.pages) << c.what << " " << int(side);
        }
    }
}

TEST(PaginateSection, TreatAsCharTableOnALineOfItsOwnTakesThatLine) {
    // "a", then a treat-as-char table too wide for a line with text, then
    // "b": the stored layout sets "a" on line 0, the table alone on line 1
    // and "b" on line 2. The table takes its line's room: after it comes
    // line 2, not the table's line again. With "b" on the table's line
    // (it follows the table there), that line comes after the table.
    for (const bool text_on_table_line : {false, true}) {
        model::HwpTable t = block_table({1, 1});
        t.common.treat_as_char = true;
        for (auto& c : t.cells) c.width = 480 * kPx;
        model::HwpParagraph host;
        host.text = "ab";
        host.char_offsets = {0, 9};
        host.char_count = 11;
        host.line_segs = {seg(0, 20, 0, 0), seg(20, 40, 0, 1), seg(60, 20, 0, text_on_table_line ? 10 : 9)};
        host.controls.push_back(control<model::ControlKind::Table>(std::move(t)));
        const PaginationResult r = paginate({host});
        ASSERT_FALSE(r.pages.empty());
        const std::vector<PageItem> items = items_of(r.pages[0]);
        ASSERT_EQ(items.size(), 3u) << text_on_table_line;
        EXPECT_EQ(items[0], PageItem(PageItem::PartialParagraph{0, 0, 1}));
        EXPECT_EQ(items[1], PageItem(PageItem::Table{0, 0}));
        EXPECT_EQ(items[2], PageItem(PageItem::PartialParagraph{0, text_on_table_line ? 1u : 2u, 3}));
    }
}

TEST(PaginateSection, TreatAsCharTablesOfALineTakeTheCaptionItHoldsOnce) {
    // A 20 px line, then a paragraph of treat-as-char tables of two 20 px
    // rows, too wide for one line together: two 150 px ones side by side
    // on each of two lines, or a 400 px one on each line; then a 20 px
    // line. A caption of one 20 px line (5 px gap) above or below a table
    // stands in the table's line, which the stored layout makes that much
    // taller; one beside it leaves the line as tall as the table. The
    // caption is counted once, in its line, whichever table of the line
    // holds it: the lines fill the page exactly, every table stays on page
    // 1, and the last line goes on to page 2.
    using Dir = model::CaptionDirection;
    using Cap = std::optional<Dir>;
    const std::vector<std::vector<Cap>> cases[] = {
        {{Dir::Top, std::nullopt}, {std::nullopt, std::nullopt}},
        {{std::nullopt, Dir::Bottom}, {std::nullopt, std::nullopt}},
        {{Dir::Top, Dir::Bottom}, {Dir::Bottom, std::nullopt}},
        {{Dir::Left, Dir::Right}, {std::nullopt, Dir::Top}},
        {{Dir::Left, Dir::Top}, {Dir::Right, Dir::Left}},
        {{Dir::Top}, {std::nullopt}},
        {{std::nullopt}, {Dir::Bottom}},
        {{Dir::Bottom}, {Dir::Top}},
        {{Dir::Right}, {Dir::Bottom}},
    };
    auto tall = [](Cap d) { return d && (*d == Dir::Top || *d == Dir::Bottom) ? 25 : 0; };
    for (const auto& lines : cases) {
        ::testing::Message what;
        for (const auto& line : lines) {
            what << "|";
            for (const Cap& d : line) what << " " << (d ? int(*d) : -1);
        }
        SCOPED_TRACE(what);
        model::HwpParagraph host;
        int32_t y = 20;
        uint32_t start = 0;
        size_t tables = 0;
        for (const auto& line : lines) {
            int32_t h = 40;
            for (const Cap& d : line) {
                h = std::max(h, 40 + tall(d));
                model::HwpTable t = block_table({1, 1});
                t.common.treat_as_char = true;
                for (auto& cl : t.cells) cl.width = (line.size() > 1 ? 150 : 400) * kPx;
                if (d) {
                    model::Caption cap;
                    cap.direction = *d;
                    cap.gap = int16_t(5 * kPx);
                    cap.width = 100 * kPx;
                    cap.paragraphs.push_back(text_para(1));
                    t.caption = std::move(cap);
                }
                host.controls.push_back(control<model::ControlKind::Table>(std::move(t)));
                ++tables;
            }
            host.line_segs.push_back(seg(y, h, 0, start));
            start += uint32_t(8 * line.size());
            y += h;
        }
        host.char_count = start + 1;
        std::vector<model::HwpParagraph> paras{text_para(1), host, text_para(1, y)};
        const PaginationResult r = paginate(paras, measure(paras, styles()), false, page(y));
        EXPECT_EQ(first_pages(r, 3), (std::vector<size_t>{0, 0, 1}));
        ASSERT_FALSE(r.pages.empty());
        size_t placed = 0;
        for (const PageItem& it : items_of(r.pages[0]))
            if (it.get_if<PageItem::Table>()) ++placed;
        EXPECT_EQ(placed, tables);
    }
}

TEST(PaginateSection, TreatAsCharTablesSharingALineStandSideBySide) {
    // Four treat-as-char tables of two 20 px rows, 150 px wide: too wide for
    // one 480 px line together, so the stored layout sets two on each of two
    // 40 px lines. The paragraph takes 80 px, a 20 px line still fits the
    // 100 px page and the next one goes to page 2; every table stays on page 1.
    model::HwpParagraph host;
    host.line_segs.push_back(seg(0, 40, 0, 0));
    host.line_segs.push_back(seg(40, 40, 0, 16));
    host.char_count = 33;
    for (int k = 0; k < 4; ++k) {
        model::HwpTable t = block_table({1, 1});
        t.common.treat_as_char = true;
        for (auto& c : t.cells) c.width = 150 * kPx;
        host.controls.push_back(control<model::ControlKind::Table>(std::move(t)));
    }
    std::vector<model::HwpParagraph> paras{host, text_para(1, 80), text_para(1, 0)};
    const PaginationResult r = paginate(paras);
    EXPECT_EQ(first_pages(r, 3), (std::vector<size_t>{0, 0, 1}));
    ASSERT_FALSE(r.pages.empty());
    size_t tables = 0;
    for (const PageItem& it : items_of(r.pages[0]))
        if (it.get_if<PageItem::Table>()) ++tables;
    EXPECT_EQ(tables, 4u);
}

TEST(PaginateSection, SectionNeedingTooManyPagesStopsWithAnError) {
    // One table row holding 20,001 lines 60 px tall: one line on each
    // 100 px page, it would need 20,001 pages. (A single line taller than
    // the page is drawn on one piece, clipped, and takes no more.)
    model::HwpTable t = block_table({20'001});
    for (size_t j = 0; j < t.cells[0].paragraphs[0].line_segs.size(); ++j)
        t.cells[0].paragraphs[0].line_segs[j] = seg(int32_t(j) * 60, 60, 0, uint32_t(j));
    std::vector<model::HwpParagraph> paras{table_para(std::move(t))};
    auto r = paginate_section(kDpi, paras, measure(paras, styles()), page(), one_column(), 0, styles(), false);
    ASSERT_FALSE(r.has_value());
    EXPECT_TRUE(r.error().too_many_pages);
    EXPECT_EQ(r.error().to_string(), "쪽 수가 한도(20000쪽)를 넘습니다: 구역 0, 문단 0");
}

TEST(PaginateSection, NegativeOffsetGivesATableNoRoomAboveTheFlow) {
    // 60 px of text, then a table of one 80 px row of four lines whose offset
    // points 60 px above its paragraph: the table still starts at 60 px, so
    // the row is cut just above 40 px and goes on on page 2.
    model::HwpTable t = block_table({4});
    t.common.vertical_offset = -60 * kPx;
    std::vector<model::HwpParagraph> paras{text_para(3), table_para(std::move(t), 60)};
    const PaginationResult r = paginate(paras);
    ASSERT_EQ(r.pages.size(), 2u);
    const auto first = items_of(r.pages[0]);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[1], PageItem(PageItem::PartialTable{1, 0, 0, 1, false, 0.0, kCutAt40}));
}

TEST(PaginateSection, CutTableBelowItsOwnTextStandsItsOffsetBelowTheParagraphTop) {
    // 40 px of text, then a paragraph with a 20 px line and four 20 px table
    // rows 10 px below the paragraph's top: the table starts at 50 px (the
    // offset counts from the paragraph's top, the line does not push it
    // further), so two rows fit the 100 px page.
    model::HwpTable t = block_table({1, 1, 1, 1});
    t.common.vertical_offset = 10 * kPx;
    model::HwpParagraph host = text_para(1, 40, "abc");
    host.controls.push_back(control<model::ControlKind::Table>(std::move(t)));
    std::vector<model::HwpParagraph> paras{text_para(2), std::move(host)};
    const PaginationResult r = paginate(paras);
    ASSERT_GE(r.pages.size(), 2u);
    const auto first = items_of(r.pages[0]);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[1], PageItem(PageItem::PartialTable{1, 0, 0, 2, false, 0.0, 0.0}));
}

TEST(PaginateSection, ParagraphMovedToANewPageGivesThatPageItsStoredBase) {
    // Page 1 is full; paragraph 5 moves to page 2, where the stored layout
    // starts it at 0. Paragraph 6 holds only a table behind the text and
    // takes no room, but its stored line (20..40) does: paragraph 7 follows
    // it at 40, so paragraphs 7 to 9 fill page 2 and paragraph 10 starts
    // page 3.
    std::vector<model::HwpParagraph> paras;
    for (int i = 0; i < 5; ++i) paras.push_back(text_para(1, i * 20));
    paras.push_back(text_para(1, 0));
    model::HwpTable behind = block_table({1});
    behind.common.text_wrap = model::TextWrap::BehindText;
    model::HwpParagraph host = table_para(std::move(behind), 20);
    host.line_segs[0].segment_width = 480 * kPx;
    paras.push_back(std::move(host));
    for (int i = 0; i < 3; ++i) paras.push_back(text_para(1, 40 + i * 20));
    paras.push_back(text_para(1, 0));
    const PaginationResult r = paginate(paras);
    EXPECT_EQ(first_pages(r, 11), (std::vector<size_t>{0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2}));
}

TEST(PaginateSection, ContinuedRowTakesWhatItsCellStillShowsOrWhatIsLeftOfItsHeight) {
    // A one-row table whose cell holds four 20 px lines is cut after one
    // line just above 40 px at the bottom of page 1. On page 2 the row takes
    // what its cell still shows (60 px, as table layout draws them) or, when
    // the cell declares more, what is left of that height beyond the part
    // already shown (the stored layout of documents keeps it so): declared
    // 70 px, two 20 px paragraphs still fit below it; declared 100 px, one.
    for (const auto& [declared, below] : std::vector<std::pair<int32_t, size_t>>{{70, 2}, {100, 1}}) {
        model::HwpTable t = block_table({4});
        t.cells[0].height = declared * kPx;
        std::vector<model::HwpParagraph> paras{text_para(3), table_para(std::move(t), 60), text_para(1, 40),
                                               text_para(1, 60), text_para(1, 80)};
        const PaginationResult r = paginate(paras);
        ASSERT_GE(r.pages.size(), 2u) << declared;
        const auto second = items_of(r.pages[1]);
        ASSERT_EQ(second.size(), below + 1) << declared;
        EXPECT_EQ(second[0], PageItem(PageItem::PartialTable{1, 0, 0, 1, true, kCutAt40, 0.0})) << declared;
    }
}

// The pieces of a table on 100 px pages, by page.
std::vector<std::vector<PageItem>> table_pieces(const std::vector<model::HwpParagraph>& paras) {
    std::vector<std::vector<PageItem>> out;
    for (const auto& page : paginate(paras).pages) {
        out.emplace_back();
        for (const PageItem& it : items_of(page))
            if (it.get_if<PageItem::Table>() || it.get_if<PageItem::PartialTable>()) out.back().push_back(it);
    }
    return out;
}

TEST(PaginateSection, ATableSplitByCellsMovesARowThatDoesNotFitInsteadOfCuttingIt) {
    // Split between the lines of its cells, a row that does not fit the room
    // left is cut there; split by cells, it goes on whole to the next page,
    // unless it is taller than a page, or, below a header row repeated on
    // every later page, taller than the room the header leaves a page.
    using P = PageItem::PartialTable;
    using Pages = std::vector<std::vector<PageItem>>;
    struct Case {
        const char* name;
        model::TablePageBreak mode;
        std::vector<size_t> rows;  // lines of 20 px per row
        int32_t text_lines;        // lines of text above the table
        Pages want;
        bool repeated_header = false;  // row 0 a header row repeated on later pages
    };
    const auto row = model::TablePageBreak::RowBreak, cell = model::TablePageBreak::CellBreak;
    for (const Case& c : {
             Case{"first row cut where the table starts", row, {4}, 3, {{P{1, 0, 0, 1, false, 0.0, kCutAt40}},
                                                                       {P{1, 0, 0, 1, true, kCutAt40, 0.0}}}},
             Case{"first row moves on whole", cell, {4}, 3, {{}, {PageItem::Table{1, 0}}}},
             Case{"later row cut", row, {1, 1, 4}, 0, {{P{0, 0, 0, 3, false, 0.0, kCutAt40 + 20.0}},
                                                      {P{0, 0, 2, 3, true, kCutAt40 + 20.0, 0.0}}}},
             Case{"later row moves on whole", cell, {1, 1, 4}, 0, {{P{0, 0, 0, 2, false, 0.0, 0.0}},
                                                                  {P{0, 0, 2, 3, true, 0.0, 0.0}}}},
             Case{"row taller than a page cut anyway", cell, {7}, 0, {{P{0, 0, 0, 1, false, 0.0, 100.0}},
                                                                     {P{0, 0, 0, 1, true, 100.0, 0.0}}}},
             // A page's height, 20 px more than the header leaves a page:
             // cut where it stands, below the header on the first page.
             Case{"row taller than the room below the header cut anyway", cell, {1, 5}, 0,
                  {{P{0, 0, 0, 2, false, 0.0, 80.0}}, {P{0, 0, 1, 2, true, 80.0, 0.0}}}, true},
             Case{"row as tall as the room below the header moves on whole", cell, {1, 4}, 1,
                  {{P{1, 0, 0, 1, false, 0.0, 0.0}}, {P{1, 0, 1, 2, true, 0.0, 0.0}}}, true},
             Case{"row of a page's height under a header not repeated moves on whole", cell, {1, 5}, 0,
                  {{P{0, 0, 0, 1, false, 0.0, 0.0}}, {P{0, 0, 1, 2, true, 0.0, 0.0}}}},
         }) {
        model::HwpTable t = block_table(c.rows, c.repeated_header, c.repeated_header);
        t.page_break = c.mode;
        std::vector<model::HwpParagraph> paras;
        if (c.text_lines > 0) paras.push_back(text_para(size_t(c.text_lines)));
        paras.push_back(table_para(std::move(t), c.text_lines * 20));
        EXPECT_EQ(table_pieces(paras), c.want) << c.name;
    }
}

TEST(PaginateSection, FullWidthLinesPassANarrowSquarePictureAndGoBelowAWideOne) {
    // A Square picture on the paper from 60 to 90 px in the first of five
    // 20 px paragraphs whose lines span the 480 px column. 100 px wide, it
    // takes no room: all five fit page 1. 480 px wide, paragraph 3 would
    // reach into it and starts below it, so it and paragraph 4 go to page 2.
    for (const auto& [width, pages] : std::vector<std::pair<int32_t, std::vector<size_t>>>{
             {100, {0, 0, 0, 0, 0}}, {480, {0, 0, 0, 1, 1}}}) {
        model::Picture pic;
        pic.common.text_wrap = model::TextWrap::Square;
        pic.common.vertical_offset = 60 * kPx;
        pic.common.horizontal_offset = (480 - width) * kPx;
        pic.common.width = uint32_t(width * kPx);
        pic.common.height = 30 * kPx;
        std::vector<model::HwpParagraph> paras;
        for (int i = 0; i < 5; ++i) paras.push_back(text_para(1, i * 20));
        paras[0].controls.push_back(control<model::ControlKind::Picture>(std::move(pic)));
        const PaginationResult r = paginate(paras);
        EXPECT_EQ(first_pages(r, 5), pages) << width;
    }
}

TEST(PaginateSection, TreatAsCharTableAtAPageTopKeepsItsSpacingBefore) {
    // A paragraph holding only a treat-as-char table of three 20 px rows and
    // 10 px of spacing before, at the top of the page: the stored line stands
    // 10 px down, below the spacing, so the paragraph ends at 70 px and a
    // 35 px line no longer fits the 100 px page.
    model::HwpTable t = block_table({1, 1, 1});
    t.common.treat_as_char = true;
    model::HwpParagraph host;
    host.line_segs.push_back(seg(10, 60, 0, 0));
    host.char_count = 9;
    host.para_shape_id = 1;
    host.controls.push_back(control<model::ControlKind::Table>(std::move(t)));
    model::HwpParagraph next = text_para(1);
    next.line_segs[0] = seg(70, 35);
    std::vector<model::HwpParagraph> paras{host, next};
    text::ResolvedStyleSet st = styles();
    st.para_styles.push_back(st.para_styles[0]);
    st.para_styles[1].spacing_before = 10.0;
    EXPECT_EQ(first_pages(paginate(paras, measure(paras, st)), 2), (std::vector<size_t>{0, 1}));
}

TEST(PaginateSection, FirstLineGoesOnWhenItsSpacingBeforeLeavesItNoRoom) {
    // Four 20 px lines, then a paragraph of two 20 px lines: its first line
    // fits the 20 px left on the 100 px page, with 10 px of spacing before
    // it does not, and the paragraph goes on to page 2 whole (no line of it
    // below the page's foot).
    for (const double before : {0.0, 10.0}) {
        std::vector<model::HwpParagraph> paras{text_para(4), text_para(2, 80)};
        paras[1].para_shape_id = 1;
        text::ResolvedStyleSet st = styles();
        st.para_styles.push_back(st.para_styles[0]);
        st.para_styles[1].spacing_before = before;
        const PaginationResult r = paginate(paras, measure(paras, st));
        ASSERT_EQ(r.pages.size(), 2u) << before;
        const std::vector<PageItem> first = items_of(r.pages[0]);
        ASSERT_FALSE(first.empty());
        if (before > 0.0) {
            EXPECT_EQ(first.back(), PageItem(PageItem::FullParagraph{0}));
            EXPECT_EQ(items_of(r.pages[1]), (std::vector<PageItem>{PageItem(PageItem::FullParagraph{1})}));
        } else {
            EXPECT_EQ(first.back(), PageItem(PageItem::PartialParagraph{1, 0, 1}));
        }
    }
}

TEST(PaginateSection, ParagraphAtAPageTopKeepsItsSpacingBefore) {
    // Five 20 px lines with 10 px of spacing before, at the top of a 100 px
    // page (the previous page full, or after a page break): the spacing stays
    // above the first line, so only four lines fit and the fifth goes on.
    for (const bool page_break : {false, true}) {
        std::vector<model::HwpParagraph> paras{text_para(page_break ? 2 : 5), text_para(5, 10)};
        paras[1].para_shape_id = 1;
        if (page_break) paras[1].break_type = 3;
        text::ResolvedStyleSet st = styles();
        st.para_styles.push_back(st.para_styles[0]);
        st.para_styles[1].spacing_before = 10.0;
        const PaginationResult r = paginate(paras, measure(paras, st));
        ASSERT_EQ(r.pages.size(), 3u) << page_break;
        EXPECT_EQ(items_of(r.pages[1]), (std::vector<PageItem>{PageItem(PageItem::PartialParagraph{1, 0, 4})}))
            << page_break;
        EXPECT_EQ(items_of(r.pages[2]), (std::vector<PageItem>{PageItem(PageItem::PartialParagraph{1, 4, 5})}))
            << page_break;
    }
}

}  // namespace
}  // namespace drel::text

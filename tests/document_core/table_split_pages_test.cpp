// Tables cut across pages, through pagination and page layout, in documents
// built in code with stored line segments: every line of a cut cell is drawn
// once, on the page its stored segments give (the stored positions of a cell
// start again at the top of each page the cell reaches).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "document_core/document_core.h"
#include "document_core/document_loading.h"
#include "document_core/page_rendering.h"
#include "document_core/page_tree.h"
#include "renderer/layout/layout_context.h"
#include "renderer/layout/paragraph_layout/head_text.h"
#include "renderer/pagination/pagination_fixtures.h"

namespace drel::core {
namespace {

using namespace drel::testing::pg;

// Gives a paragraph the ASCII text, one position per character.
void set_text(model::HwpParagraph& p, std::string text) {
    p.text = std::move(text);
    p.char_offsets.clear();
    for (uint32_t i = 0; i < p.text.size(); ++i) p.char_offsets.push_back(i);
    p.char_count = uint32_t(p.text.size() + 1);
}

// A cell paragraph of `lines` 20 px lines stored from vpos_px on, in para
// style `style`.
model::HwpParagraph cell_para(size_t lines, int32_t vpos_px, uint16_t style) {
    model::HwpParagraph p = text_para(lines, vpos_px, "abcdefghij");
    p.para_shape_id = style;
    return p;
}

DocumentCore document_of(std::vector<model::HwpParagraph> paras) {
    DocumentCore core = new_empty_document();
    core.styles = styles();
    text::ResolvedParaStyle spaced = core.styles.para_styles[0];
    spaced.spacing_after = 20.0;  // para style 1: 20 px after each paragraph
    core.styles.para_styles.push_back(spaced);
    model::Section s;
    s.section_def.page_def = page();
    s.paragraphs = std::move(paras);
    core.document.sections.push_back(std::move(s));
    core.composed.push_back(text::compose_paragraphs(core.document.sections[0].paragraphs));
    core.dirty_sections.assign(1, true);
    EXPECT_TRUE(paginate_core(core));
    return core;
}

// (cell paragraph, line) -> the pages it is drawn on.
std::map<std::pair<size_t, uint32_t>, std::vector<uint32_t>> drawn_cell_lines(DocumentCore& core) {
    std::map<std::pair<size_t, uint32_t>, std::vector<uint32_t>> out;
    for (uint32_t i = 0; i < page_count(core); ++i) {
        auto tree = build_page_tree(core, i, false);
        EXPECT_TRUE(tree);
        if (!tree) continue;
        for (const auto* node : layout::find_render_nodes(tree->root, layout::RenderNodeKind::TextLine)) {
            const auto* line = node->as<layout::TextLineNode>();
            if (!line->segment) continue;
            for (const auto& child : node->children) {
                const auto* run = child.as<layout::TextRunNode>();
                if (!run || !run->cell_path.entries || run->cell_path.entries->empty()) continue;
                out[{run->cell_path.entries->back().para_index, line->segment->line_index}].push_back(i);
                break;
            }
        }
    }
    return out;
}

// The page of every stored line of a cell whose table starts on page
// `first`: one page further at each place the stored positions start again.
std::map<std::pair<size_t, uint32_t>, std::vector<uint32_t>> stored_cell_pages(const model::HwpCell& cell,
                                                                                uint32_t first) {
    std::map<std::pair<size_t, uint32_t>, std::vector<uint32_t>> out;
    int32_t last = -1;
    uint32_t page = first;
    for (size_t q = 0; q < cell.paragraphs.size(); ++q)
        for (uint32_t l = 0; l < cell.paragraphs[q].line_segs.size(); ++l) {
            const int32_t v = cell.paragraphs[q].line_segs[l].vertical_pos;
            if (v < last) ++page;
            last = v;
            out[{q, l}] = {page};
        }
    return out;
}

// A one-row table taller than a page below two lines of text: 60 px left on
// page 1. Its cell holds a line and a line (para style 1, 20 px after each),
// five lines, then two. The stored layout keeps the first two paragraphs on
// page 1 (the second ends exactly at the cut; its spacing after needs no
// room), fills page 2 with the five lines and puts the last two on page 3.
TEST(TableSplitPages, CutCellLinesLandOnTheirStoredPagesAndNoneIsLost) {
    model::HwpTable t = block_table({1});
    t.cells[0].paragraphs = {cell_para(1, 0, 1), cell_para(1, 40, 1), cell_para(5, 0, 0), cell_para(2, 0, 0)};
    const model::HwpCell cell = t.cells[0];
    DocumentCore core = document_of({text_para(2), table_para(std::move(t), 40), text_para(1, 40)});
    ASSERT_EQ(page_count(core), 3u);
    EXPECT_EQ(drawn_cell_lines(core), stored_cell_pages(cell, 0));
}

// The same cell in a row whose cells declare 250 px: page 2 goes on at
// 80 px of the content (the first line not shown on page 1) and shows 100,
// page 3 goes on at 180 and keeps what is left of the declared height
// (70 px, more than its two lines), so the paragraph after the table
// (20 px) still fits page 3 below it, and a second one does not.
TEST(TableSplitPages, LastPieceOfACutRowKeepsWhatIsLeftOfItsDeclaredHeight) {
    model::HwpTable t = block_table({1});
    t.cells[0].paragraphs = {cell_para(1, 0, 1), cell_para(1, 40, 1), cell_para(5, 0, 0), cell_para(2, 0, 0)};
    t.cells[0].height = 250 * kPx;
    const model::HwpCell cell = t.cells[0];
    DocumentCore core =
        document_of({text_para(2), table_para(std::move(t), 40), text_para(1, 90), text_para(1, 0)});
    ASSERT_EQ(page_count(core), 4u);
    EXPECT_EQ(drawn_cell_lines(core), stored_cell_pages(cell, 0));
    const auto& pages = core.pagination[0].pages;
    ASSERT_EQ(pages[2].columns.size(), 1u);
    ASSERT_EQ(pages[2].columns[0].items.size(), 2u);
    EXPECT_EQ(pages[2].columns[0].items[1], text::PageItem(text::PageItem::FullParagraph{2}));
}

// A cell holding one paragraph of many lines, cut over many pages (the
// paragraph in the cut cell itself, or in a one-row table in it): each page
// draws the lines it shows, every line once and in order, and the cells are
// composed once for all the pages, not again on each.
TEST(TableSplitPages, ALongParagraphOfACutCellIsComposedOnceForAllItsPages) {
    constexpr size_t kLines = 400;
    for (const bool nested : {false, true}) {
        model::HwpParagraph p = text_para(kLines, 0, std::string(kLines, 'a'));
        model::HwpTable t = block_table({1});
        t.cells[0].paragraphs = {std::move(p)};
        if (nested) {
            model::HwpTable outer = block_table({1});
            model::HwpParagraph host = table_para(std::move(t), 0);
            host.line_segs[0].line_height = int32_t(kLines * 20) * kPx;
            outer.cells[0].paragraphs = {std::move(host)};
            t = std::move(outer);
        }
        DocumentCore core = document_of({text_para(1), table_para(std::move(t), 20)});
        const uint32_t pages = page_count(core);
        ASSERT_GE(pages, 10u) << nested;
        const auto drawn = drawn_cell_lines(core);
        uint32_t last_page = 0;
        for (uint32_t l = 0; l < kLines; ++l) {
            const auto it = drawn.find({0, l});
            ASSERT_NE(it, drawn.end()) << nested << " line " << l;
            ASSERT_EQ(it->second.size(), 1u) << nested << " line " << l;
            EXPECT_GE(it->second[0], last_page) << nested << " line " << l;
            last_page = it->second[0];
        }
        EXPECT_EQ(last_page + 1, pages) << nested;
        EXPECT_LE(core.layout_engine.cell_compositions, 4u) << nested;
    }
}

// Which lines of body paragraph `para` the pages draw, and on which page.
std::map<uint32_t, std::vector<uint32_t>> drawn_body_lines(DocumentCore& core, size_t para) {
    std::map<uint32_t, std::vector<uint32_t>> out;
    for (uint32_t i = 0; i < page_count(core); ++i) {
        auto tree = build_page_tree(core, i, false);
        if (!tree) continue;
        for (const auto* node : layout::find_render_nodes(tree->root, layout::RenderNodeKind::TextLine)) {
            const auto* line = node->as<layout::TextLineNode>();
            if (!line->segment || line->para_index != para) continue;
            bool nested = false;
            for (const auto& child : node->children)
                if (const auto* run = child.as<layout::TextRunNode>();
                    run && run->cell_path.entries && !run->cell_path.entries->empty())
                    nested = true;
            if (!nested) out[line->segment->line_index].push_back(i);
        }
    }
    return out;
}

// A Square-wrapped table of eight 20 px rows cut over two pages, with six
// lines of its paragraph set beside it (stored right of the table, the
// last one on page 2 where the stored positions start again): every line
// of the text beside it is drawn once, on its stored page.
TEST(TableSplitPages, TextBesideACutSquareTableIsDrawnOnItsPages) {
    model::HwpTable t = block_table({1, 1, 1, 1, 1, 1, 1, 1});
    t.common.text_wrap = model::TextWrap::Square;
    t.common.width = 100 * kPx;
    t.common.height = 160 * kPx;
    model::HwpParagraph host;
    set_text(host, "abcdefghijkl");
    for (int j = 0; j < 6; ++j) {
        model::LineSeg s = seg(j < 5 ? j * 20 : 0, 20, 0, uint32_t(2 * j), 380);
        s.column_start = 100 * kPx;
        host.line_segs.push_back(s);
    }
    host.controls.push_back(control<model::ControlKind::Table>(std::move(t)));
    DocumentCore core = document_of({host, text_para(1, 60)});
    ASSERT_GE(page_count(core), 2u);
    const std::map<uint32_t, std::vector<uint32_t>> want{{0, {0}}, {1, {0}}, {2, {0}}, {3, {0}},
                                                         {4, {0}}, {5, {1}}};
    EXPECT_EQ(drawn_body_lines(core, 0), want);
}

// Every line drawn in a cell at any depth: (cell, paragraph) of each cell
// on the path and the line -> the pages it is drawn on. With `innermost`
// only the innermost cell's (cell, paragraph) make the key.
std::map<std::vector<size_t>, std::vector<uint32_t>> drawn_cell_lines(DocumentCore& core, bool innermost) {
    std::map<std::vector<size_t>, std::vector<uint32_t>> out;
    for (uint32_t i = 0; i < page_count(core); ++i) {
        auto tree = build_page_tree(core, i, false);
        if (!tree) continue;
        for (const auto* node : layout::find_render_nodes(tree->root, layout::RenderNodeKind::TextLine)) {
            const auto* line = node->as<layout::TextLineNode>();
            if (!line->segment) continue;
            for (const auto& child : node->children) {
                const auto* run = child.as<layout::TextRunNode>();
                if (!run || !run->cell_path.entries || run->cell_path.entries->empty()) continue;
                const auto& path = *run->cell_path.entries;
                std::vector<size_t> key;
                for (size_t k = innermost ? path.size() - 1 : 0; k < path.size(); ++k) {
                    key.push_back(path[k].cell_index);
                    key.push_back(path[k].para_index);
                }
                key.push_back(line->segment->line_index);
                out[key].push_back(i);
                break;
            }
        }
    }
    return out;
}

// (cell, paragraph, line) -> pages, for every cell of a table.
std::map<std::vector<size_t>, std::vector<uint32_t>> drawn_table_lines(DocumentCore& core) {
    return drawn_cell_lines(core, true);
}

// A one-row Square table whose cell holds eight 20 px lines, cut inside
// the row, with its paragraph's line and the next paragraph's line beside
// it, both stored on page 1: each is drawn once, beside the first piece.
TEST(TableSplitPages, TextBesideACutSquareRowIsNotRepeatedOnTheNextPiece) {
    model::HwpTable t = block_table({8});
    t.common.text_wrap = model::TextWrap::Square;
    t.common.width = 100 * kPx;
    t.common.height = 160 * kPx;
    auto beside = [](model::HwpParagraph p) {
        p.line_segs[0].column_start = 100 * kPx;
        p.line_segs[0].segment_width = 380 * kPx;
        return p;
    };
    model::HwpParagraph host = beside(text_para(1, 0, "beside"));
    host.controls.push_back(control<model::ControlKind::Table>(std::move(t)));
    DocumentCore core = document_of({host, beside(text_para(1, 20, "next")), text_para(1, 60)});
    ASSERT_GE(page_count(core), 2u);
    ASSERT_EQ(core.pagination[0].wrap_around_paras.size(), 1u);
    EXPECT_EQ(drawn_body_lines(core, 0), (std::map<uint32_t, std::vector<uint32_t>>{{0, {0}}}));
    EXPECT_EQ(drawn_body_lines(core, 1), (std::map<uint32_t, std::vector<uint32_t>>{{0, {0}}}));
}

// A table whose second column is one cell merged over three 40 px rows,
// holding six 20 px lines, with 80 px left on page 1: the table is cut
// after row 1 and the merged cell's lines go on with row 2, each drawn once
// (its first four lines beside rows 0 and 1, its last two on page 2).
TEST(TableSplitPages, MergedCellAcrossACutShowsEachLineOnce) {
    model::HwpTable t;
    t.common.text_wrap = model::TextWrap::TopAndBottom;
    t.common.vert_rel_to = model::VertRelTo::Para;
    t.rows = 3;
    t.cols = 2;
    t.page_break = model::TablePageBreak::CellBreak;
    for (uint16_t r = 0; r < 3; ++r) t.cells.push_back(cell(r, 0, 2));
    model::HwpCell merged = cell(0, 1, 6);
    merged.row_span = 3;
    t.cells.push_back(merged);
    for (auto& c : t.cells)
        for (auto& para : c.paragraphs) set_text(para, "abcdefgh");
    DocumentCore core = document_of({text_para(1), table_para(std::move(t), 20)});
    ASSERT_EQ(page_count(core), 2u);
    std::map<std::vector<size_t>, std::vector<uint32_t>> want;
    for (size_t r = 0; r < 3; ++r)
        for (size_t l = 0; l < 2; ++l) want[{r, 0, l}] = {r < 2 ? 0u : 1u};
    for (size_t l = 0; l < 6; ++l) want[{3, 0, l}] = {l < 4 ? 0u : 1u};
    EXPECT_EQ(drawn_table_lines(core), want);
}

// A table set at the top of its paragraph that does not fit the 20 px left on
// page 1 moves to page 2 whole. The paragraph's text line, stored below the
// paragraph before it, is drawn once, on page 1; where the line is stored
// back up under the table, it goes with the table to page 2.
TEST(TableSplitPages, TextOfAParagraphWhoseTableMovesOnIsDrawnOnceWhereItsLineIsStored) {
    struct Case {
        const char* name;
        int32_t line_px;  // the table paragraph's stored line
        uint32_t page;    // the page that draws it
    };
    for (const Case& c : {Case{"line below the previous paragraph", 80, 0}, Case{"line under the table", 60, 1}}) {
        model::HwpTable t = block_table({3});
        t.page_break = model::TablePageBreak::None;
        t.common.height = uint32_t(60 * kPx);
        model::HwpParagraph host = table_para(std::move(t), c.line_px);
        host.text = "abc";
        host.char_offsets = {8, 9, 10};
        host.char_count = 12;
        DocumentCore core = document_of({text_para(4), host});
        ASSERT_EQ(page_count(core), 2u) << c.name;
        EXPECT_EQ(drawn_body_lines(core, 1), (std::map<uint32_t, std::vector<uint32_t>>{{0, {c.page}}})) << c.name;
    }
}

// The same with the whole path of cells in the key.
std::map<std::vector<size_t>, std::vector<uint32_t>> drawn_lines_at_depth(DocumentCore& core) {
    return drawn_cell_lines(core, false);
}

// A one-row table cut inside its row, with 80 px left on page 1. Its cell
// holds two lines, a table of one row of four 20 px lines, and a line after
// it. Page 1 shows the two lines and the inner table's first two; page 2
// goes on with the inner table's last two lines (not its whole row again)
// and then the line after the table, which page 1 has no room for.
TEST(TableSplitPages, LinesOfATableInACutCellAreDrawnOnceAcrossTheCut) {
    model::HwpTable inner = block_table({4});
    set_text(inner.cells[0].paragraphs[0], "abcdefgh");
    model::HwpTable outer = block_table({1});
    set_text(outer.cells[0].paragraphs[0], "abcdefgh");
    outer.cells[0].paragraphs[0].line_segs.push_back(seg(20, 20, 0, 4));
    model::HwpParagraph host = table_para(std::move(inner), 40);
    host.line_segs[0].line_height = 80 * kPx;
    outer.cells[0].paragraphs.push_back(std::move(host));
    outer.cells[0].paragraphs.push_back(text_para(1, 120, "after"));
    DocumentCore core = document_of({text_para(1), table_para(std::move(outer), 20)});
    ASSERT_EQ(page_count(core), 2u);
    const std::map<std::vector<size_t>, std::vector<uint32_t>> want{
        {{0, 0, 0}, {0}},          {{0, 0, 1}, {0}},          {{0, 1, 0, 0, 0}, {0}}, {{0, 1, 0, 0, 1}, {0}},
        {{0, 1, 0, 0, 2}, {1}},    {{0, 1, 0, 0, 3}, {1}},    {{0, 2, 0}, {1}},
    };
    EXPECT_EQ(drawn_lines_at_depth(core), want);
}

// A one-row table cut inside its row, with 80 px left on page 1, whose cell
// holds a table of one row: a paragraph of 20, 20 and 50 px lines, then one
// of a 10 px line. Page 1 shows the first two lines; the 50 px line does not
// fit, and the short line after it goes on with it to page 2 (it fits below
// the two lines, but it comes after the line left out).
TEST(TableSplitPages, LineAfterACutParagraphOfAnInnerCellGoesOnWithIt) {
    model::HwpTable inner = block_table({1});
    model::HwpParagraph& first = inner.cells[0].paragraphs[0];
    set_text(first, "abcdefghi");
    first.line_segs = {seg(0, 20, 0, 0), seg(20, 20, 0, 3), seg(40, 50, 0, 6)};
    model::HwpParagraph second = text_para(1, 90, "short");
    second.line_segs[0].line_height = 10 * kPx;
    inner.cells[0].paragraphs.push_back(std::move(second));
    model::HwpTable outer = block_table({1});
    set_text(outer.cells[0].paragraphs[0], "top");
    model::HwpParagraph host = table_para(std::move(inner), 20);
    host.line_segs[0].line_height = 100 * kPx;
    outer.cells[0].paragraphs.push_back(std::move(host));
    DocumentCore core = document_of({text_para(1), table_para(std::move(outer), 20)});
    ASSERT_EQ(page_count(core), 2u);
    const std::map<std::vector<size_t>, std::vector<uint32_t>> want{
        {{0, 0, 0}, {0}}, {{0, 1, 0, 0, 0}, {0}}, {{0, 1, 0, 0, 1}, {0}}, {{0, 1, 0, 0, 2}, {1}}, {{0, 1, 0, 1, 0}, {1}}};
    EXPECT_EQ(drawn_lines_at_depth(core), want);
}

// A one-cell table nested `depth` deep, each table with a second cell in
// row `far` (the rows between are empty).
model::HwpTable far_cell_nest(int depth, uint16_t far) {
    model::HwpTable t = block_table({1});
    for (int d = 0; d < depth; ++d) {
        model::HwpTable outer = block_table({1});
        outer.cells[0].paragraphs = {table_para(std::move(t))};
        outer.cells.push_back(cell(far, 0, 1));
        model::fit_table_to_cells(outer);
        model::rebuild_cell_grid(outer);
        t = std::move(outer);
    }
    return t;
}

// A table cut over many pages whose cell holds a long table lays out, on
// each page, the rows that page shows and not all of them: the rows whose
// edges the table layouts resolve for a page stay a few (they were every
// row of every table on every page, quadratic in the document's length),
// for a nested table of many rows of text, whose every line is still drawn
// once and in order, and for tables nested four deep with a cell far below
// the others.
TEST(TableSplitPages, TablesInACutCellAreLaidOutForTheRowsThePageShows) {
    struct Case {
        const char* name;
        model::HwpTable table;
        size_t text_rows;           // the innermost table's rows of text, each drawn once
        std::vector<size_t> path;  // (cell, paragraph) of each table around it
    };
    std::vector<Case> cases;
    {
        constexpr size_t kRows = 300;
        model::HwpTable inner = block_table(std::vector<size_t>(kRows, 1));
        for (size_t r = 0; r < kRows; ++r) set_text(inner.cells[r].paragraphs[0], "row" + std::to_string(r));
        model::HwpTable outer = block_table({1});
        set_text(outer.cells[0].paragraphs[0], "top");
        model::HwpParagraph host = table_para(std::move(inner), 20);
        host.line_segs[0].line_height = int32_t(kRows * 20) * kPx;
        outer.cells[0].paragraphs.push_back(std::move(host));
        cases.push_back({"a nested table of many rows", std::move(outer), kRows, {0, 1}});
    }
    {
        constexpr size_t kRows = 300;
        model::HwpTable inner = block_table(std::vector<size_t>(kRows, 1));
        for (size_t r = 0; r < kRows; ++r) set_text(inner.cells[r].paragraphs[0], "row" + std::to_string(r));
        model::HwpTable middle = block_table({1});
        middle.cells[0].paragraphs = {table_para(std::move(inner))};
        middle.cells[0].paragraphs[0].line_segs[0].line_height = int32_t(kRows * 20) * kPx;
        model::HwpTable outer = block_table({1});
        set_text(outer.cells[0].paragraphs[0], "top");
        model::HwpParagraph host = table_para(std::move(middle), 20);
        host.line_segs[0].line_height = int32_t(kRows * 20) * kPx;
        outer.cells[0].paragraphs.push_back(std::move(host));
        cases.push_back({"a table of many rows nested two deep", std::move(outer), kRows, {0, 1, 0, 0}});
    }
    cases.push_back({"tables nested four deep with far cells", far_cell_nest(4, 1500), 0, {}});
    for (Case& c : cases) {
        DocumentCore core = document_of({text_para(1), table_para(c.table, 20)});
        const uint32_t pages = page_count(core);
        ASSERT_GE(pages, 20u) << c.name;
        uint64_t most = 0;
        for (uint32_t i = 0; i < pages; ++i) {
            const uint64_t before = core.layout_engine.table_grid_rows;
            ASSERT_TRUE(build_page_tree(core, i, false)) << c.name;
            most = std::max(most, core.layout_engine.table_grid_rows - before);
        }
        EXPECT_LE(most, 16u) << c.name;
        {
            // With the guides of edges no cell reached, the rows resolved are
            // those standing where the page shows the tables (an empty row
            // there has its guides), not every row of them.
            DocumentCore guided = document_of({text_para(1), table_para(c.table, 20)});
            guided.show_transparent_borders = true;
            uint64_t most_guided = 0;
            for (uint32_t i = 0; i < pages; ++i) {
                const uint64_t before = guided.layout_engine.table_grid_rows;
                ASSERT_TRUE(build_page_tree(guided, i, false)) << c.name;
                most_guided = std::max(most_guided, guided.layout_engine.table_grid_rows - before);
            }
            EXPECT_LE(most_guided, 64u) << c.name;
        }
        if (c.text_rows == 0) continue;
        // (cell, paragraph of each table down to the row's cell, line) -> pages.
        const auto drawn = drawn_lines_at_depth(core);
        uint32_t last_page = 0;
        for (size_t r = 0; r < c.text_rows; ++r) {
            std::vector<size_t> key = c.path;
            key.insert(key.end(), {r, 0, 0});
            const auto it = drawn.find(key);
            ASSERT_NE(it, drawn.end()) << c.name << " row " << r;
            // A table in a row window draws each of its rows on one page; a
            // table laid out whole in a cut cell keeps a row on the pages
            // where it can show (next to a page's edge, on both).
            ASSERT_LE(it->second.size(), c.path.size() == 2 ? 1u : 2u) << c.name << " row " << r;
            EXPECT_GE(it->second[0], last_page) << c.name << " row " << r;
            last_page = it->second[0];
        }
        EXPECT_GE(last_page + 1, pages - 1) << c.name;
    }
}

// Tables nested four deep, each with a cell far below its first (its empty
// rows between keep their 400 HWPUNIT each), cut over many pages: every
// table's rows are measured a bounded number of times for all the pages,
// not again on every page (the pages took quadratic time).
TEST(TableSplitPages, NestedTablesCutOverManyPagesAreMeasuredOnce) {
    model::HwpTable t = far_cell_nest(4, 1500);
    ASSERT_EQ(t.rows, 1501);
    DocumentCore core = document_of({table_para(std::move(t), 0), text_para(1, 20)});
    const uint32_t pages = page_count(core);
    ASSERT_GE(pages, 20u);
    for (uint32_t i = 0; i < pages; ++i) ASSERT_TRUE(build_page_tree(core, i, false));
    EXPECT_LE(core.layout_engine.row_height_measures, 40u);
    ASSERT_FALSE(core.layout_engine.row_heights.empty());
    // A copied core measures its own tables: the heights kept name the
    // tables of the one it was copied from.
    const DocumentCore copy = core;
    EXPECT_TRUE(copy.layout_engine.row_heights.empty());
    DocumentCore assigned = new_empty_document();
    assigned = core;
    EXPECT_TRUE(assigned.layout_engine.row_heights.empty());
}

// A long table of numbered paragraphs cut over many pages, the paragraphs
// in its cells or in a one-row table in each: the heads of the cells'
// paragraphs are collected once for all the pages, every page drawn as
// when they are collected for each, and collected anew once the pages are
// dropped (a changed numbering shows).
TEST(TableSplitPages, CellHeadsAreCollectedOnceForAllThePages) {
    constexpr uint16_t kRows = 120;
    for (const bool nested : {false, true}) {
        SCOPED_TRACE(nested ? "in tables in the cells" : "in the cells");
        model::HwpTable t = block_table(std::vector<size_t>(kRows, 1));
        for (auto& c : t.cells) {
            c.paragraphs[0].para_shape_id = 2;
            set_text(c.paragraphs[0], "x");
            if (nested) {
                model::HwpTable inner = block_table({1});
                inner.cells[0].paragraphs = std::move(c.paragraphs);
                c.paragraphs = {table_para(std::move(inner), 0)};
            }
        }
        DocumentCore core = new_empty_document();
        core.styles = styles();
        model::Numbering numbering;
        numbering.level_formats[0] = "(^1)";
        core.styles.numberings.assign(1, numbering);
        core.styles.para_styles.push_back(core.styles.para_styles[0]);
        text::ResolvedParaStyle numbered = core.styles.para_styles[0];
        numbered.head_type = layout::kHeadNumber;
        numbered.num_id = 1;
        core.styles.para_styles.push_back(numbered);  // para style 2
        model::Section section;
        section.section_def.page_def = page();
        section.paragraphs = {table_para(std::move(t), 0)};
        core.document.sections.push_back(std::move(section));
        core.composed.push_back(text::compose_paragraphs(core.document.sections[0].paragraphs));
        core.dirty_sections.assign(1, true);
        ASSERT_TRUE(paginate_core(core));
        const uint32_t pages = page_count(core);
        ASSERT_GE(pages, 5u);
        for (const char* format : {"(^1)", "<^1>"}) {
            SCOPED_TRACE(format);
            core.styles.numberings[0].level_formats[0] = format;
            drop_kept_pages(core);
            DocumentCore each = core;
            each.layout_engine.owner_drops_kept = false;
            const uint64_t before = core.layout_engine.cell_head_collections;
            const uint64_t before_each = each.layout_engine.cell_head_collections;
            for (uint32_t i = 0; i < pages; ++i) {
                const auto kept = render_page_svg(core, i), collected = render_page_svg(each, i);
                ASSERT_TRUE(kept && collected);
                EXPECT_EQ(*kept, *collected) << "page " << i;
            }
            EXPECT_EQ(core.layout_engine.cell_head_collections, before + 1);
            EXPECT_EQ(each.layout_engine.cell_head_collections, before_each + pages);
            const model::HwpCell& last = core.document.sections[0].paragraphs[0].controls[0].table()->cells.back();
            const model::HwpParagraph& p =
                nested ? last.paragraphs[0].controls[0].table()->cells[0].paragraphs[0] : last.paragraphs[0];
            const auto head = core.layout_engine.cell_heads.find(&p);
            ASSERT_NE(head, core.layout_engine.cell_heads.end());
            EXPECT_EQ(head->second.text, std::string(format) == "(^1)" ? "(120)" : "<120>");
        }
    }
}

// Pieces of a long table going over only the cells of their rows (the
// document core keeps the table's cells in the order of their rows) draw
// what going over every cell draws: a repeated header row, cells merged over
// rows that the cuts go through, cells listed out of the order of their rows,
// the cut cells' lines from the kept sums of their heights.
TEST(TableSplitPages, PiecesOfALongTableDrawWhatGoingOverEveryCellDraws) {
    constexpr uint16_t kRows = 90, kMerged = 7;
    model::HwpTable t;
    t.common.text_wrap = model::TextWrap::TopAndBottom;
    t.common.vert_rel_to = model::VertRelTo::Para;
    t.rows = kRows;
    t.cols = 2;
    t.repeat_header = true;
    t.page_break = model::TablePageBreak::CellBreak;
    for (uint16_t r = kRows; r-- > 0;) {
        if (r % kMerged == 0) {
            model::HwpCell merged = cell(r, 1, r == 0 ? 1 : 9, r == 0);
            merged.row_span = r == 0 ? 1 : std::min<uint16_t>(kMerged, uint16_t(kRows - r));
            t.cells.push_back(merged);
        }
        if (r == 0) continue;
        t.cells.push_back(cell(r, 0, 1 + r % 3));
    }
    t.cells.push_back(cell(0, 0, 1, true));
    for (uint16_t r = 1; r < kRows; ++r)
        if (r % kMerged != 0 && r < kMerged) t.cells.push_back(cell(r, 1, 1));
    for (auto& c : t.cells)
        for (auto& para : c.paragraphs) set_text(para, "abcdefgh");
    DocumentCore core = document_of({text_para(1), table_para(std::move(t), 20)});
    const uint32_t pages = page_count(core);
    ASSERT_GE(pages, 8u);
    DocumentCore each = core;
    each.layout_engine.owner_drops_kept = false;
    for (uint32_t i = 0; i < pages; ++i) {
        const auto kept = render_page_svg(core, i), every = render_page_svg(each, i);
        ASSERT_TRUE(kept && every);
        EXPECT_EQ(*kept, *every) << "page " << i;
    }
    EXPECT_EQ(core.layout_engine.table_cells.size(), 1u);
    EXPECT_TRUE(each.layout_engine.table_cells.empty());
}

}  // namespace
}  // namespace drel::core

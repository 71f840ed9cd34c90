// Long tables cut over columns and pages in documents built in memory (the
// lines all composed by the load): every line of the text and of the cells is
// drawn once (a repeated header row's once more on every later piece), inside
// the body of its page, and the saved files read back draw the same pages.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "document_core/object_ops.h"
#include "document_core/page_tree.h"
#include "edit_reload_harness.h"
#include "renderer/layout/render_tree.h"

namespace drel::core {
namespace {

// A paragraph of `words` times "word ", its characters from `slot` on (the
// slots before them held by its controls), without lines.
model::HwpParagraph words_after(int words, uint32_t slot) {
    model::HwpParagraph p = model::new_empty_paragraph();
    p.line_segs.clear();
    p.text.clear();
    p.char_offsets.clear();
    for (int i = 0; i < words; ++i) p.text += "word ";
    for (uint32_t i = 0; i < p.text.size(); ++i) p.char_offsets.push_back(i + slot);
    p.char_count = uint32_t(p.text.size() + slot + 1);
    p.has_para_text = true;
    return p;
}

struct Layout {
    const char* name;
    std::vector<uint16_t> columns;  // widths of unequal columns; one entry per equal column
    bool equal;
    std::vector<int> rows;  // words in each row's two cells
    bool rows_whole;        // rows move on whole unless no column holds them
    int text_before;        // paragraphs of 40 words before the table (0: one of a word)
    int text_after;         // paragraphs of 30 words after it
    int note_row = -1;      // a row whose cells hold a footnote, which the text before the table holds too
    bool notes_across = false;  // the notes stand across the body, not under each column
};

// A footnote of a few words.
model::Control note_of(uint16_t number) {
    model::Note n;
    n.number = number;
    n.paragraphs.push_back(words_after(6, 0));
    return model::Control::make<model::ControlKind::Footnote>(std::move(n));
}

// A table of two columns made by the editing command (its cells declared as
// low as their padding), in a section of `columns`, its row 0 a header row
// repeated on every later piece, between paragraphs of text.
model::HwpDocument document_of(const Layout& c) {
    DocumentCore base = new_empty_document();
    EXPECT_TRUE(create_blank_document(base));
    EXPECT_TRUE(insert_table(base, 0, 0, 0, uint16_t(c.rows.size()), 2));
    model::HwpDocument doc = std::move(base.document);
    auto& paras = doc.sections[0].paragraphs;
    model::HwpParagraph table_para;
    for (model::HwpParagraph& p : paras)
        if (!p.controls.empty() && p.controls[0].table()) table_para = std::move(p);
    model::HwpTable& t = *table_para.controls[0].table();
    const int32_t body = 42520, gap = 1134;
    const size_t n = c.columns.size();
    const int32_t narrow = c.equal ? (body - gap * int32_t(n - 1)) / int32_t(n) : c.columns[0] - 1000;
    t.common.width = uint32_t(narrow - 566);
    t.repeat_header = true;
    t.page_break = c.rows_whole ? model::TablePageBreak::CellBreak : model::TablePageBreak::RowBreak;
    for (model::HwpCell& cell : t.cells) {
        cell.width = t.common.width / 2;
        cell.is_header = cell.row == 0;
        model::HwpParagraph& p = cell.paragraphs[0];
        const uint16_t shape = p.para_shape_id;
        const auto runs = p.char_shapes;
        const bool noted = int(cell.row) == c.note_row;
        p = words_after(c.rows[cell.row], noted ? 8 : 0);
        p.para_shape_id = shape;
        p.char_shapes = runs;
        if (noted) {
            p.controls.push_back(note_of(uint16_t(2 + cell.col)));
            p.control_data.resize(p.controls.size());
        }
    }
    table_para.line_segs.clear();
    paras.clear();
    model::ColumnDef cd;
    cd.column_count = uint16_t(n);
    cd.same_width = c.equal;
    cd.spacing = uint16_t(gap);
    if (!c.equal) {
        cd.explicit_widths = true;
        cd.widths = c.columns;
        cd.gaps.assign(n, 0);
    }
    const bool noted = c.note_row >= 0;
    model::HwpParagraph first = words_after(c.text_before > 0 ? 40 : 1, (n > 1 ? 8 : 0) + (noted ? 8 : 0));
    if (n > 1) first.controls.push_back(model::Control::make<model::ControlKind::ColumnDef>(cd));
    if (noted) first.controls.push_back(note_of(1));
    first.control_data.resize(first.controls.size());
    paras.push_back(std::move(first));
    for (int i = 1; i < c.text_before; ++i) paras.push_back(words_after(40, 0));
    paras.push_back(std::move(table_para));
    for (int i = 0; i < c.text_after; ++i) paras.push_back(words_after(30, 0));
    if (c.notes_across) doc.sections[0].section_def.footnote_shape.placement = 1;
    return doc;
}

// A drawn line: its paragraph, the way into a cell (control, cell, cell
// paragraph; empty for a body line) and its line.
struct LineKey {
    size_t para;
    std::vector<std::array<uint64_t, 3>> cell;
    size_t line;
    auto operator<=>(const LineKey&) const = default;
};

struct Drawn {
    std::vector<std::tuple<size_t, LineKey, long, long>> places;  // page, line, rounded top and left
    std::vector<std::string> faults;
};

void collect(const layout::RenderNode& n, size_t page, double foot, bool in_notes,
             std::vector<std::pair<LineKey, layout::BoundingBox>>& lines,
             std::vector<layout::BoundingBox>& note_areas) {
    if (n.is(layout::RenderNodeKind::FootnoteArea)) {
        in_notes = true;
        note_areas.push_back(n.bbox);
    }
    if (const auto* tl = n.as<layout::TextLineNode>(); tl && tl->segment && tl->para_index && !in_notes) {
        LineKey k{size_t(*tl->para_index), {}, tl->segment->line_index};
        for (const auto& child : n.children)
            if (const auto* run = child.as<layout::TextRunNode>()) {
                if (run->cell_path.entries && !run->cell_path.entries->empty()) {
                    k.para = run->cell_path.root_para_index;
                    for (const auto& e : *run->cell_path.entries)
                        k.cell.push_back({e.control_index, e.cell_index, e.para_index});
                }
                break;
            }
        lines.emplace_back(k, n.bbox);
    }
    for (const auto& child : n.children) collect(child, page, foot, in_notes, lines, note_areas);
}

// The lines every page draws, and what is wrong with them: a line drawn
// other than once (a header row's once more on each later piece), below the
// body's foot or into the notes below its column.
Drawn drawn_of(DocumentCore& core) {
    Drawn d;
    const auto& pages = core.pagination[0].pages;
    const auto& paras = core.document.sections[0].paragraphs;
    std::map<LineKey, int> want, got;
    size_t host = 0, later_pieces = 0;
    for (size_t i = 0; i < paras.size(); ++i) {
        const model::HwpTable* t = paras[i].controls.empty() ? nullptr : paras[i].controls[0].table();
        if (!t) {
            for (size_t l = 0; l < paras[i].line_segs.size(); ++l) want[{i, {}, l}] = 1;
            continue;
        }
        host = i;
        for (size_t ci = 0; ci < t->cells.size(); ++ci)
            for (size_t q = 0; q < t->cells[ci].paragraphs.size(); ++q)
                for (size_t l = 0; l < t->cells[ci].paragraphs[q].line_segs.size(); ++l)
                    want[{i, {{0, ci, q}}, l}] = 1;
    }
    for (const auto& page : pages)
        for (const auto& column : page.columns)
            for (const auto& item : column.items)
                if (const auto* p = std::get_if<text::PageItem::PartialTable>(&item.value);
                    p && p->para_index == host && p->start_row > 0)
                    ++later_pieces;
    const model::HwpTable& table = *paras[host].controls[0].table();
    for (auto& [k, n] : want)
        if (!k.cell.empty() && table.cells[k.cell[0][1]].row == 0) n += int(later_pieces);
    for (uint32_t page = 0; page < page_count(core); ++page) {
        auto tree = build_page_tree(core, page, false);
        EXPECT_TRUE(tree);
        if (!tree) continue;
        const auto& body = pages[page].areas.body_area;
        const double foot = body.y + body.height;
        std::vector<std::pair<LineKey, layout::BoundingBox>> lines;
        std::vector<layout::BoundingBox> note_areas;
        collect(tree->root, page, foot, false, lines, note_areas);
        for (const auto& [k, box] : lines) {
            ++got[k];
            // The notes below the line's column (across the body, or under
            // that column only) stand below it.
            double notes_top = INFINITY;
            for (const auto& a : note_areas)
                if (a.x < box.x + box.width - 0.5 && box.x < a.x + a.width - 0.5) notes_top = std::min(notes_top, a.y);
            d.places.emplace_back(page, k, std::lround(box.y), std::lround(box.x));
            if (box.y + box.height > std::min(foot, notes_top) + 1.0)
                d.faults.push_back(fmt::format("page {}: line {} of paragraph {}{} reaches {:.1f}, below {:.1f}", page,
                                               k.line, k.para, k.cell.empty() ? "" : " (cell)", box.y + box.height,
                                               std::min(foot, notes_top)));
        }
    }
    for (const auto& [k, n] : want)
        if (got[k] != n)
            d.faults.push_back(fmt::format("line {} of paragraph {}{} drawn {} times, not {}", k.line, k.para,
                                           k.cell.empty() ? "" : fmt::format(" cell {}", k.cell[0][1]), got[k], n));
    return d;
}

// Long tables whose rows are taller than what a piece can show beside the
// header row repeated over them: every line drawn once, none below the
// body's foot, and the same pages once saved and read back. Rows cut over
// many pieces (their cells as low as their padding, which the cut rows keep
// whole) leave the text after the table where pagination counted it; a row
// kept whole that fits a column, but not below the header, is cut as one
// taller than a column is.
TEST(TableCutColumns, LinesOfLongTablesCutOverColumnsAreDrawnOnceInsideTheBody) {
    const std::vector<int> tall_row = {1, 1, 1500, 1, 1};
    const std::vector<int> long_rows(14, 50);
    for (const Layout& c : {
             Layout{"one column, a row over many pages", {0}, true, tall_row, false, 5, 3},
             Layout{"one column, a row over many pages, rows kept whole", {0}, true, tall_row, true, 5, 3},
             Layout{"unequal columns, a row over many columns", {16000, 26520}, false, tall_row, false, 5, 3},
             Layout{"three columns, a row over many columns", {0, 0, 0}, true, tall_row, false, 5, 3},
             Layout{"unequal columns, rows kept whole too tall for the room below the header",
                    {16000, 26520}, false, long_rows, true, 0, 0},
             Layout{"unequal columns, notes in the text and in a row", {16000, 26520}, false, long_rows, false, 2, 3, 5},
             Layout{"unequal columns, rows kept whole, notes in the text and in a row", {16000, 26520}, false,
                    long_rows, true, 2, 3, 5},
             Layout{"unequal columns, notes in the text and in a late row", {16000, 26520}, false, long_rows, false, 4,
                    3, 9},
             Layout{"one column, notes in the text and in a row", {0}, true, long_rows, false, 5, 3, 6},
             Layout{"unequal columns, notes across the body", {16000, 26520}, false, long_rows, false, 2, 3, 5, true},
             Layout{"unequal columns, rows kept whole, notes across the body", {16000, 26520}, false, long_rows, true,
                    2, 3, 5, true},
             Layout{"unequal columns, notes across the body, in a late row", {16000, 26520}, false, long_rows, false,
                    4, 3, 9, true},
         }) {
        SCOPED_TRACE(c.name);
        auto core = load_model(document_of(c), SourceFormat::Hwpx);
        ASSERT_TRUE(core);
        ASSERT_GT(page_count(*core), 3u);
        const Drawn d = drawn_of(*core);
        EXPECT_EQ(d.faults, std::vector<std::string>{});
        for (const testing::Reread how : {testing::Reread::Hwpx, testing::Reread::Hwp5}) {
            auto back = testing::reread(*core, how);
            ASSERT_TRUE(back) << testing::reread_name(how) << ": " << back.error();
            EXPECT_TRUE(drawn_of(*back).places == d.places) << testing::reread_name(how);
        }
    }
}

}  // namespace
}  // namespace drel::core

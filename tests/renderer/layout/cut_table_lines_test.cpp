// A paragraph with text and a table set top and bottom at the paragraph's
// top, the table too tall for the page: paginated and laid out, the
// paragraph's lines stand below the table's last piece, as they stand below
// the table when it is whole, and never over its first rows.
#include <algorithm>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "renderer/layout/paginated_page.h"
#include "renderer/layout/render_tree_dump.h"

namespace drel::layout {
namespace {

constexpr double kPx = 96.0 / 7200.0;
constexpr int32_t kWidth = 48000;
constexpr uint32_t kRow = 1500;  // 20 px

model::ColumnDef one_column() {
    model::ColumnDef d;
    d.column_count = 1;
    return d;
}

model::LineSeg line(int32_t vpos, uint32_t text_start) {
    model::LineSeg seg;
    seg.text_start = text_start;
    seg.vertical_pos = vpos;
    seg.line_height = seg.text_height = 1000;
    seg.baseline_distance = 850;
    seg.line_spacing = 600;
    seg.segment_width = kWidth;
    return seg;
}

// `chars` letters after `slots` control slots (8 units each), one line per
// two letters from `vpos` on.
model::HwpParagraph text_para(size_t chars, size_t slots, int32_t vpos) {
    model::HwpParagraph p;
    for (size_t i = 0; i < chars; ++i) {
        p.text += "가";
        p.char_offsets.push_back(uint32_t(8 * slots + i));
    }
    p.char_count = uint32_t(8 * slots + chars + 1);
    p.char_shapes.push_back(model::CharShapeRef{0, 0});
    for (size_t k = 0; k * 2 < chars; ++k)
        p.line_segs.push_back(line(vpos + int32_t(k) * 1600, k == 0 ? 0 : uint32_t(8 * slots + 2 * k)));
    return p;
}

// A table of `rows` rows of two cells, kRow tall each, set top and bottom
// at the top of its paragraph, with outer margins of `margin` above and below.
model::Control rows_table(uint16_t rows, int16_t margin = 0) {
    model::HwpTable t;
    t.outer_margin[2] = t.outer_margin[3] = margin;
    t.common.text_wrap = model::TextWrap::TopAndBottom;
    t.common.vert_rel_to = model::VertRelTo::Para;
    t.common.vert_align = model::VertAlign::Top;
    t.common.horz_rel_to = model::HorzRelTo::Column;
    t.common.width = 40000;
    return two_cell_rows_table(std::move(t), rows, 20000, kRow);
}

TEST(CutTableLines, TextOfATableCutOverPagesFollowsItsLastPiece) {
    // Three lines of filler (4800), then a paragraph of two lines holding a
    // table of 30 rows (45000) on pages 30000 tall: the table is cut after
    // row 15 and goes on on page 2, where the paragraph's lines follow it.
    // Lines drel composed start at the paragraph's top; the stored layout
    // sets them below the last piece.
    for (const bool composed : {true, false}) {
        model::HwpParagraph filler = text_para(6, 0, 0);
        model::HwpParagraph host = text_para(4, 1, composed ? 0 : 21000);
        host.line_segs_reflowed = composed;
        host.controls.push_back(rows_table(30));
        const Laid laid = paginate_and_lay({filler, host, text_para(2, 0, composed ? 3200 : 24200)}, one_column(),
                                           kWidth, 30000);
        ASSERT_EQ(laid.pages.size(), 2u) << composed;
        const std::string at = "composed " + std::to_string(composed) + "\n" + dump_render_tree(laid.pages[0]);

        EXPECT_TRUE(line_boxes(laid, 0, 1).empty()) << at;
        const auto first = cell_boxes(laid, 0);
        ASSERT_FALSE(first.empty()) << at;
        EXPECT_NEAR(first.front().top, 4800 * kPx, 0.5) << at;

        const auto last = cell_boxes(laid, 1);
        ASSERT_FALSE(last.empty()) << at;
        double table_bottom = 0.0;
        for (const Box& b : last) table_bottom = std::max(table_bottom, b.bottom);
        const auto lines = line_boxes(laid, 1, 1);
        ASSERT_EQ(lines.size(), 2u) << at;
        EXPECT_GE(lines[0].top, table_bottom - 0.5) << at;
        EXPECT_GT(lines[1].top, lines[0].top) << at;
        // The next paragraph follows them.
        const auto next = line_boxes(laid, 1, 2);
        ASSERT_EQ(next.size(), 1u) << at;
        EXPECT_GE(next[0].top, lines[1].bottom - 0.5) << at;
    }
}

TEST(CutTableLines, NoTextLineOfACutTablesParagraphRunsIntoItsRows) {
    // Whether whole or cut, placed at the column's top or below other lines,
    // no line of the table's paragraph overlaps a cell on any page.
    struct Case {
        uint16_t rows;
        size_t filler_chars;
        bool composed;
    };
    for (const Case c : {Case{10, 6, true}, Case{30, 0, true}, Case{30, 6, true}, Case{30, 20, true},
                         Case{30, 6, false}, Case{60, 6, true}}) {
        std::vector<model::HwpParagraph> paras;
        if (c.filler_chars > 0) paras.push_back(text_para(c.filler_chars, 0, 0));
        const int32_t start = int32_t(c.filler_chars / 2) * 1600;
        model::HwpParagraph host = text_para(4, 1, start);
        host.line_segs_reflowed = c.composed;
        host.controls.push_back(rows_table(c.rows));
        const uint64_t hp = paras.size();
        paras.push_back(std::move(host));
        const Laid laid = paginate_and_lay(paras, one_column(), kWidth, 30000);
        size_t lines_seen = 0;
        for (size_t page = 0; page < laid.pages.size(); ++page) {
            const auto cells = cell_boxes(laid, page);
            const auto lines = line_boxes(laid, page, hp);
            lines_seen += lines.size();
            for (const Box& l : lines)
                for (const Box& b : cells)
                    EXPECT_FALSE(l.top < b.bottom - 0.5 && b.top < l.bottom - 0.5)
                        << c.rows << " rows, filler " << c.filler_chars << ", composed " << c.composed << ", page "
                        << page << "\n"
                        << dump_render_tree(laid.pages[page]);
        }
        EXPECT_EQ(lines_seen, 2u) << c.rows << " rows, filler " << c.filler_chars;
    }
}

TEST(CutTableLines, FirstPieceStartsOnlyWhereItsFirstRowFitsWithTheTablesMargins) {
    // Filler lines down to 27200 leave 2800 on a page 30000 tall: row 0
    // (1500) fits there alone, but not with outer margins of 1500 above and
    // below it, which every piece keeps; the table then begins on the next
    // page. No row runs past the page's foot either way.
    for (const int16_t margin : {int16_t{0}, int16_t{1500}}) {
        model::HwpParagraph host = text_para(0, 1, 27200);
        host.char_count = 9;
        host.line_segs = {line(27200, 0)};
        host.controls.push_back(rows_table(30, margin));
        const Laid laid = paginate_and_lay({text_para(34, 0, 0), host}, one_column(), kWidth, 30000);
        ASSERT_GE(laid.pages.size(), 2u) << margin;
        for (size_t page = 0; page < laid.pages.size(); ++page)
            for (const Box& b : cell_boxes(laid, page))
                EXPECT_LE(b.bottom, 30000 * kPx + 0.5) << "margin " << margin << ", page " << page << "\n"
                                                        << dump_render_tree(laid.pages[page]);
        EXPECT_EQ(cell_boxes(laid, 0).empty(), margin > 0) << margin;
    }
}

TEST(CutTableLines, FirstPieceStandsBelowTheParagraphsSpacingBefore) {
    // The table's paragraph keeps 20 px above it (paragraph style 1): the
    // first piece stands that far below the filler's last line, as the whole
    // table does, and still ends above the page's foot.
    text::ResolvedStyleSet styles = ten_px_styles();
    text::ResolvedParaStyle spaced = styles.para_styles[0];
    spaced.spacing_before = 20.0;
    styles.para_styles.push_back(spaced);
    for (const uint16_t rows : {uint16_t{10}, uint16_t{30}}) {
        model::HwpParagraph host = text_para(0, 1, 4800);
        host.char_count = 9;
        host.line_segs = {line(4800, 0)};
        host.para_shape_id = 1;
        host.controls.push_back(rows_table(rows));
        const Laid laid = paginate_and_lay({text_para(6, 0, 0), host}, one_column(), kWidth, 30000, styles);
        ASSERT_GE(laid.pages.size(), 1u) << rows;
        const auto cells = cell_boxes(laid, 0);
        ASSERT_FALSE(cells.empty()) << rows;
        EXPECT_NEAR(cells.front().top, 4800 * kPx + 20.0, 0.5) << rows << "\n" << dump_render_tree(laid.pages[0]);
        for (const Box& b : cells) EXPECT_LE(b.bottom, 30000 * kPx + 0.5) << rows;
    }
    // Where row 0 cannot start below the filler (27200 down), the first
    // piece goes to the next page's top, which keeps no spacing before: 20
    // rows of 20 px fill its 400 px.
    model::HwpParagraph host = text_para(0, 1, 27200);
    host.char_count = 9;
    host.line_segs = {line(27200, 0)};
    host.para_shape_id = 1;
    host.controls.push_back(rows_table(30));
    const Laid laid = paginate_and_lay({text_para(34, 0, 0), host}, one_column(), kWidth, 30000, styles);
    ASSERT_GE(laid.pages.size(), 2u);
    EXPECT_TRUE(cell_boxes(laid, 0).empty());
    const auto cells = cell_boxes(laid, 1);
    ASSERT_EQ(cells.size(), 40u) << dump_render_tree(laid.pages[1]);
    EXPECT_NEAR(cells.front().top, 0.0, 0.5);
}

// A one-row table set top and bottom whose one cell holds `host`.
model::Control one_cell_table(model::HwpParagraph host) {
    model::HwpTable t;
    t.common.text_wrap = model::TextWrap::TopAndBottom;
    t.common.vert_rel_to = model::VertRelTo::Para;
    t.common.vert_align = model::VertAlign::Top;
    t.common.horz_rel_to = model::HorzRelTo::Column;
    t.common.width = 40000;
    t.common.height = 1000;
    t.page_break = model::TablePageBreak::CellBreak;
    t.padding = {510, 510, 141, 141};
    t.rows = t.cols = 1;
    model::HwpCell cell;
    cell.row_span = cell.col_span = 1;
    cell.width = 40000;
    cell.height = 1000;
    cell.paragraphs.push_back(std::move(host));
    t.cells.push_back(std::move(cell));
    return model::Control::make<model::ControlKind::Table>(std::move(t));
}

// A paragraph holding one table, with no line of its own stored.
model::HwpParagraph holding(model::Control table) {
    model::HwpParagraph p;
    p.char_count = 9;
    p.char_shapes.push_back(model::CharShapeRef{0, 0});
    p.controls.push_back(std::move(table));
    return p;
}

// A table of one-line rows (or of one row of one-line paragraphs) nested in
// a one-row table (two levels), or in a one-row table nested in it (three),
// cut over many pages: each cut falls somewhere else in a row or a line, and
// a cut through a line moves that line on whole. Every row's text is drawn
// once, and nothing outside the page's body (not even where a cell would
// clip it); no two lines stand over each other; no piece runs below the
// page's foot (the last one is as tall as what is left below the earlier
// ones' cuts).
TEST(CutTableLines, EveryRowOfATableNestedInACutCellIsDrawnOnceWhole) {
    struct Case {
        uint16_t rows;
        uint32_t line_height;  // of each row's line, HWPUNIT
        int levels;
        bool one_row = false;  // the lines as paragraphs of one row
    };
    for (const Case c : {Case{120, 1000, 2}, Case{120, 1000, 3}, Case{90, 1500, 2}, Case{90, 1500, 3},
                         Case{60, 2300, 2}, Case{60, 2300, 3}, Case{150, 1000, 2, true}, Case{100, 1500, 3, true}}) {
        const std::string name = std::to_string(c.rows) + " rows of " + std::to_string(c.line_height) + ", " +
                                 std::to_string(c.levels) + " levels" + (c.one_row ? ", in one row" : "");
        model::HwpTable rows;
        rows.common.width = 40000;
        rows.common.height = uint32_t(c.rows) * 1000;
        rows.page_break = model::TablePageBreak::CellBreak;
        rows.padding = {510, 510, 141, 141};
        rows.rows = c.one_row ? 1 : c.rows;
        rows.cols = 1;
        for (uint16_t r = 0; r < c.rows; ++r) {
            model::HwpCell cell;
            cell.row = c.one_row ? 0 : r;
            cell.row_span = cell.col_span = 1;
            cell.width = 40000;
            cell.height = 1000;
            model::HwpParagraph p;
            p.text = "r" + std::to_string(r);
            for (size_t i = 0; i < p.text.size(); ++i) p.char_offsets.push_back(uint32_t(i));
            p.char_count = uint32_t(p.text.size() + 1);
            p.char_shapes.push_back(model::CharShapeRef{0, 0});
            model::LineSeg seg = line(c.one_row ? int32_t(r * c.line_height) : 0, 0);
            seg.line_height = seg.text_height = c.line_height;
            seg.baseline_distance = int32_t(c.line_height) * 85 / 100;
            seg.line_spacing = 0;
            p.line_segs = {seg};
            if (c.one_row && r > 0) {
                rows.cells[0].paragraphs.push_back(std::move(p));
                continue;
            }
            cell.paragraphs.push_back(std::move(p));
            rows.cells.push_back(std::move(cell));
        }
        rows.common.text_wrap = model::TextWrap::TopAndBottom;
        rows.common.vert_rel_to = model::VertRelTo::Para;
        model::Control table = model::Control::make<model::ControlKind::Table>(std::move(rows));
        for (int level = 1; level < c.levels; ++level) table = one_cell_table(holding(std::move(table)));
        const Laid laid = paginate_and_lay({holding(std::move(table))}, one_column(), kWidth, 30000);
        ASSERT_GE(laid.pages.size(), 3u) << name;
        std::vector<int> shown(c.rows, 0);
        for (size_t page = 0; page < laid.pages.size(); ++page) {
            std::vector<Box> lines;
            for (const auto* n : find_render_nodes(laid.pages[page].root, RenderNodeKind::TextRun)) {
                const auto* run = n->as<TextRunNode>();
                if (run->text.empty() || run->text[0] != 'r') continue;
                const Box b{n->bbox.y, n->bbox.y + n->bbox.height};
                // Nothing is drawn outside the page's body, even where a cell
                // would clip it.
                EXPECT_GE(b.top, -0.5) << name << ", page " << page << ": " << run->text;
                EXPECT_LE(b.bottom, 30000 * kPx + 0.5) << name << ", page " << page << ": " << run->text;
                ++shown.at(std::stoul(run->text.substr(1)));
                for (const Box& o : lines)
                    EXPECT_FALSE(b.top < o.bottom - 0.5 && o.top < b.bottom - 0.5)
                        << name << ", page " << page << ": " << run->text << " at " << b.top;
                lines.push_back(b);
            }
        }
        for (uint16_t r = 0; r < c.rows; ++r) EXPECT_EQ(shown[r], 1) << name << ", row " << r;
        // Each piece of the cut table ends at the page's foot at most.
        for (size_t page = 0; page < laid.pages.size(); ++page) {
            const auto tables = find_render_nodes(laid.pages[page].root, RenderNodeKind::Table);
            ASSERT_FALSE(tables.empty()) << name << ", page " << page;
            for (const auto& cell : tables.front()->children)
                if (cell.is(RenderNodeKind::TableCell))
                    EXPECT_LE(cell.bbox.y + cell.bbox.height, 30000 * kPx + 0.5) << name << ", page " << page;
        }
    }
}

// A cell paragraph of one stored line `lh` tall (spacing `sp` below it)
// showing `tag`.
model::HwpParagraph tagged_line(const std::string& tag, int32_t vpos, uint32_t lh, int32_t sp) {
    model::HwpParagraph p;
    p.text = tag;
    for (size_t i = 0; i < p.text.size(); ++i) p.char_offsets.push_back(uint32_t(i));
    p.char_count = uint32_t(p.text.size() + 1);
    p.char_shapes.push_back(model::CharShapeRef{0, 0});
    model::LineSeg seg = line(vpos, 0);
    seg.line_height = seg.text_height = lh;
    seg.baseline_distance = int32_t(lh) * 85 / 100;
    seg.line_spacing = sp;
    p.line_segs = {seg};
    return p;
}

// The page and top of paragraph `z`'s first line, the one after a cut
// table, which stands right below the table's last piece or at the top of
// the next page where it does not fit there; none (a failure) when it is
// not drawn.
std::optional<std::pair<size_t, double>> expect_after_last_piece(const Laid& laid, uint64_t z,
                                                                  const std::string& name) {
    size_t last = 0;
    for (size_t page = 0; page < laid.pages.size(); ++page)
        if (!cell_boxes(laid, page).empty()) last = page;
    double bottom = 0.0;
    for (const Box& b : cell_boxes(laid, last)) bottom = std::max(bottom, b.bottom);
    std::optional<std::pair<size_t, double>> after;
    for (size_t page = last; page < laid.pages.size() && !after; ++page)
        for (const auto& [para, x, y, w] : body_lines(laid.pages[page]))
            if (para == z) after = std::pair{page, y};
    if (!after) {
        ADD_FAILURE() << name << ": the paragraph after the table is not drawn";
        return after;
    }
    if (after->first == last)
        EXPECT_NEAR(after->second, bottom, 1.0) << name << ", page " << last;
    else
        EXPECT_TRUE(after->first == last + 1 && after->second < 0.5) << name << ", page " << after->first;
    return after;
}

// A table cut between rows and within them, set top and bottom at the top
// of its paragraph in the column, 40000 wide, its cells `padding` from their
// top and bottom edges.
model::HwpTable cut_table_frame(int16_t padding = 141) {
    model::HwpTable t;
    t.common.width = 40000;
    t.common.text_wrap = model::TextWrap::TopAndBottom;
    t.common.vert_rel_to = model::VertRelTo::Para;
    t.common.vert_align = model::VertAlign::Top;
    t.common.horz_rel_to = model::HorzRelTo::Column;
    t.page_break = model::TablePageBreak::RowBreak;
    t.padding = {141, 141, padding, padding};
    return t;
}

// A cell 20000 wide at (row, col) over `span` rows holding `lines` one-line
// paragraphs 1600 apart, tagged `prefix` and the line's number into `tags`.
model::HwpCell tagged_lines_cell(std::vector<std::string>& tags, uint16_t row, uint16_t col, uint16_t span,
                                 const std::string& prefix, int lines) {
    model::HwpCell cell;
    cell.row = row;
    cell.col = col;
    cell.row_span = span;
    cell.col_span = 1;
    cell.width = 20000;
    int32_t v = 0;
    for (int l = 0; l < lines; ++l, v += 1600) {
        tags.push_back(prefix + std::to_string(l));
        cell.paragraphs.push_back(tagged_line(tags.back(), v, 1000, 600));
    }
    cell.height = uint32_t(std::max(v - 600, 0) + 282);
    return cell;
}

// Every tagged line is drawn once on pages 30000 units tall, inside the
// page's body; no page is left without a line and no cell runs below the
// foot.
void expect_each_tag_drawn_once_in_the_body(const Laid& laid, const std::vector<std::string>& tags,
                                            const std::string& name) {
    std::map<std::string, int> shown;
    for (size_t page = 0; page < laid.pages.size(); ++page) {
        const std::string at = name + ", page " + std::to_string(page);
        int lines = 0;
        for (const auto* n : find_render_nodes(laid.pages[page].root, RenderNodeKind::TextRun)) {
            const std::string& text = n->as<TextRunNode>()->text;
            if (text.empty() || text[0] == ' ') continue;
            ++shown[text];
            ++lines;
            EXPECT_GE(n->bbox.y, -0.5) << at << ": " << text;
            EXPECT_LE(n->bbox.y + n->bbox.height, 30000 * kPx + 0.5) << at << ": " << text;
        }
        EXPECT_GT(lines, 0) << at;
        for (const auto* n : find_render_nodes(laid.pages[page].root, RenderNodeKind::TableCell))
            EXPECT_LE(n->bbox.y + n->bbox.height, 30000 * kPx + 0.5) << at << ": a cell";
    }
    for (const std::string& t : tags) EXPECT_EQ(shown[t], 1) << name << ": " << t;
}

// A one-row table whose cell holds lines of text, a table of rows of
// several heights (each of one to four lines) and more lines, cut over
// pages: where a piece starts inside the nested table, the lines after it
// wait for the piece that shows the table's end, and follow it there as
// pagination counted them (a line cut through goes whole to the next piece;
// the line a table set in it fills goes on with the table). Every line is
// drawn once, inside the page's body, and no cell runs below the foot.
TEST(CutTableLines, LinesAfterATableNestedInACutCellFollowItsLastPiece) {
    struct Case {
        int shift;             // where the row heights' pattern starts
        int before, after;     // lines of the cell before and after the nested table
        bool in_line = false;  // the nested table set in its line
        uint16_t rows = 14;    // of the nested table
    };
    constexpr uint32_t kHeights[] = {1000, 2300, 700, 3100, 1500};
    std::vector<Case> cases = {Case{0, 0, 3},        Case{2, 3, 3},        Case{4, 6, 3},       Case{1, 0, 12},
                               Case{3, 1, 8},        Case{1, 0, 3, true},  Case{0, 0, 12, true}, Case{2, 3, 3, true},
                               Case{4, 6, 3, true},  Case{3, 1, 8, true},  Case{2, 2, 5, true}, Case{3, 2, 8}};
    // A nested table shorter than a page (its paragraph's line as tall as
    // it), the cut falling somewhere in it or in the lines around it.
    for (const uint16_t rows : {uint16_t{3}, uint16_t{4}, uint16_t{6}})
        for (int before = 10; before <= 18; ++before)
            for (const bool in_line : {false, true}) cases.push_back(Case{rows % 5, before, 20, in_line, rows});
    for (const Case c : cases) {
        const std::string name = "shift " + std::to_string(c.shift) + ", " + std::to_string(c.before) +
                                 " lines before, " + std::to_string(c.after) + " after" +
                                 (c.in_line ? ", in its line" : "") + ", " + std::to_string(c.rows) + " rows";
        std::vector<std::string> tags;
        model::HwpTable rows;
        rows.common.width = 40000;
        rows.common.text_wrap = model::TextWrap::TopAndBottom;
        rows.common.vert_rel_to = model::VertRelTo::Para;
        rows.common.treat_as_char = c.in_line;
        rows.page_break = model::TablePageBreak::CellBreak;
        rows.padding = {510, 510, 141, 141};
        rows.rows = c.rows;
        rows.cols = 1;
        int32_t total = 0;
        for (uint16_t r = 0; r < rows.rows; ++r) {
            model::HwpCell cell;
            cell.row = r;
            cell.row_span = cell.col_span = 1;
            cell.width = 40000;
            const uint32_t lh = kHeights[(r + c.shift) % 5];
            int32_t v = 0;
            for (int l = 0; l < 1 + (r * 7 + c.shift) % 4; ++l) {
                tags.push_back("r" + std::to_string(r) + "." + std::to_string(l));
                cell.paragraphs.push_back(tagged_line(tags.back(), v, lh, 300));
                v += int32_t(lh) + 300;
            }
            cell.height = uint32_t(v - 300 + 282);
            total += int32_t(cell.height);
            rows.cells.push_back(std::move(cell));
        }
        rows.common.height = c.in_line ? 0u : uint32_t(total);
        int32_t v = 0;
        std::vector<model::HwpParagraph> content;
        for (int l = 0; l < c.before; ++l, v += 1600) {
            tags.push_back("b" + std::to_string(l));
            content.push_back(tagged_line(tags.back(), v, 1000, 600));
        }
        // The stored line of the nested table's paragraph is as tall as the
        // table; one set between lines has no width: the table covers it.
        model::HwpParagraph host = holding(model::Control::make<model::ControlKind::Table>(std::move(rows)));
        model::LineSeg seg = line(v, 0);
        seg.line_height = seg.text_height = uint32_t(total);
        seg.baseline_distance = total * 85 / 100;
        if (!c.in_line) seg.segment_width = 0;
        host.line_segs = {seg};
        content.push_back(std::move(host));
        v += total + 600;
        for (int l = 0; l < c.after; ++l, v += 1600) {
            tags.push_back("z" + std::to_string(l));
            content.push_back(tagged_line(tags.back(), v, 1000, 600));
        }
        model::Control outer = one_cell_table(std::move(content.front()));
        auto& cell = outer.table()->cells.front();
        for (size_t k = 1; k < content.size(); ++k) cell.paragraphs.push_back(std::move(content[k]));
        cell.height = uint32_t(v);
        outer.table()->common.height = uint32_t(v);
        const Laid laid = paginate_and_lay({holding(std::move(outer))}, one_column(), kWidth, 30000);
        ASSERT_GE(laid.pages.size(), c.rows == 14 ? 3u : 2u) << name;
        expect_each_tag_drawn_once_in_the_body(laid, tags, name);
    }
}

// One-line paragraphs stored `lh` tall with `sp` below them, under a 10 px
// (750) font, in a cell cut over pages: in the cut cell itself, in a table of
// rows of three such lines nested in it, or one level deeper (below three
// such lines of the middle cell). A line stored
// shorter than its font is drawn the font's height; pagination and the
// layout cut it so alike, wherever the cut falls in it (the first line's
// height moves the cuts). Every line is drawn once, inside the page's body,
// no page is left without a line and no cell runs below the foot.
TEST(CutTableLines, LinesStoredShorterThanTheirFontAreCutAsTheyAreDrawn) {
    struct Case {
        uint32_t lh;
        int32_t sp;
        int levels;  // 1: the lines in the cut cell; 2, 3: in rows of a table nested in it
    };
    for (const Case c : {Case{700, 300, 1}, Case{600, 0, 1}, Case{740, 500, 1}, Case{750, 300, 1},
                         Case{1000, 600, 1}, Case{700, 300, 2}, Case{600, 200, 2}, Case{740, 0, 2},
                         Case{1000, 300, 2}, Case{700, 300, 3}, Case{600, 100, 3}, Case{740, 0, 3}})
        for (const uint32_t first : {1000u, 1130u, 1260u, 1390u, 1520u, 1650u, 1780u}) {
            const std::string name = "line " + std::to_string(c.lh) + " + " + std::to_string(c.sp) + ", " +
                                     std::to_string(c.levels) + " levels, first line " + std::to_string(first);
            std::vector<std::string> tags{"f"};
            std::vector<model::HwpParagraph> content{tagged_line("f", 0, first, 600)};
            int32_t v = int32_t(first) + 600;
            constexpr int kLines = 90;
            if (c.levels == 1) {
                for (int l = 0; l < kLines; ++l, v += int32_t(c.lh) + c.sp) {
                    tags.push_back("l" + std::to_string(l));
                    content.push_back(tagged_line(tags.back(), v, c.lh, c.sp));
                }
            } else {
                model::HwpTable rows;
                rows.common.width = 40000;
                rows.common.text_wrap = model::TextWrap::TopAndBottom;
                rows.common.vert_rel_to = model::VertRelTo::Para;
                rows.page_break = model::TablePageBreak::CellBreak;
                rows.padding = {510, 510, 141, 141};
                rows.rows = kLines / 3;
                rows.cols = 1;
                int32_t total = 0;
                for (uint16_t r = 0; r < rows.rows; ++r) {
                    model::HwpCell cell;
                    cell.row = r;
                    cell.row_span = cell.col_span = 1;
                    cell.width = 40000;
                    int32_t y = 0;
                    for (int l = 0; l < 3; ++l, y += int32_t(c.lh) + c.sp) {
                        tags.push_back("r" + std::to_string(r) + "." + std::to_string(l));
                        cell.paragraphs.push_back(tagged_line(tags.back(), y, c.lh, c.sp));
                    }
                    cell.height = uint32_t(y - c.sp + 282);
                    total += int32_t(cell.height);
                    rows.cells.push_back(std::move(cell));
                }
                rows.common.height = uint32_t(total);
                model::Control table = model::Control::make<model::ControlKind::Table>(std::move(rows));
                if (c.levels == 3) {
                    // The middle cell holds lines of its own above the table.
                    model::HwpParagraph inner = holding(std::move(table));
                    model::LineSeg at = line(3 * (int32_t(c.lh) + c.sp), 0);
                    at.line_height = at.text_height = uint32_t(total);
                    at.segment_width = 0;
                    inner.line_segs = {at};
                    table = one_cell_table(tagged_line("m0", 0, c.lh, c.sp));
                    auto& middle = table.table()->cells.front().paragraphs;
                    for (int l = 1; l < 3; ++l)
                        middle.push_back(tagged_line("m" + std::to_string(l), l * (int32_t(c.lh) + c.sp), c.lh, c.sp));
                    middle.push_back(std::move(inner));
                    for (int l = 0; l < 3; ++l) tags.push_back("m" + std::to_string(l));
                    total += 3 * (int32_t(c.lh) + c.sp) + 282;
                    table.table()->cells.front().height = uint32_t(total);
                    table.table()->common.height = uint32_t(total);
                }
                model::HwpParagraph host = holding(std::move(table));
                model::LineSeg seg = line(v, 0);
                seg.line_height = seg.text_height = uint32_t(total);
                seg.baseline_distance = total * 85 / 100;
                seg.segment_width = 0;
                host.line_segs = {seg};
                content.push_back(std::move(host));
                v += total + 600;
                tags.push_back("z");
                content.push_back(tagged_line("z", v, 1000, 600));
                v += 1600;
            }
            model::Control outer = one_cell_table(std::move(content.front()));
            auto& cell = outer.table()->cells.front();
            for (size_t k = 1; k < content.size(); ++k) cell.paragraphs.push_back(std::move(content[k]));
            cell.height = uint32_t(v);
            outer.table()->common.height = uint32_t(v);
            const Laid laid = paginate_and_lay({holding(std::move(outer))}, one_column(), kWidth, 30000);
            ASSERT_GE(laid.pages.size(), 2u) << name;
            expect_each_tag_drawn_once_in_the_body(laid, tags, name);
        }
}

// A table of one-line rows in a one-row table (two levels) or one level
// deeper, cut over pages, each table's paragraph storing one line as tall as
// its table, with a width or without: the line lies beside the table, not
// above it, so the cells measure what their tables take once. Every row is
// drawn once inside the page's body (at three levels the cut middle cell
// shows only the rows of its own window), no cell runs below the foot and no
// page is left empty: the pages are as many as the rows fill.
TEST(CutTableLines, TheLineOfATablesParagraphInACutCellStandsBesideIt) {
    struct Case {
        uint16_t rows;
        int levels;
        bool width;  // the table paragraphs' lines are stored with a width
    };
    for (const Case c : {Case{60, 2, true}, Case{60, 2, false}, Case{60, 3, true}, Case{60, 3, false},
                         Case{150, 2, true}, Case{150, 2, false}, Case{150, 3, true}, Case{150, 3, false}}) {
        const std::string name = std::to_string(c.rows) + " rows, " + std::to_string(c.levels) + " levels" +
                                 (c.width ? ", lines with a width" : ", lines without a width");
        model::HwpTable rows;
        rows.common.width = 40000;
        rows.common.text_wrap = model::TextWrap::TopAndBottom;
        rows.common.vert_rel_to = model::VertRelTo::Para;
        rows.page_break = model::TablePageBreak::CellBreak;
        rows.padding = {141, 141, 141, 141};
        rows.rows = c.rows;
        rows.cols = 1;
        for (uint16_t r = 0; r < c.rows; ++r) {
            model::HwpCell cell;
            cell.row = r;
            cell.row_span = cell.col_span = 1;
            cell.width = 40000;
            cell.height = 1000 + 282;
            cell.paragraphs.push_back(tagged_line("r" + std::to_string(r), 0, 1000, 600));
            rows.cells.push_back(std::move(cell));
        }
        int32_t total = int32_t(c.rows) * (1000 + 282);
        rows.common.height = uint32_t(total);
        model::Control table = model::Control::make<model::ControlKind::Table>(std::move(rows));
        auto paragraph_of = [&](model::Control t) {
            model::HwpParagraph p = holding(std::move(t));
            model::LineSeg seg = line(0, 0);
            seg.line_height = seg.text_height = uint32_t(total);
            seg.baseline_distance = total * 85 / 100;
            if (!c.width) seg.segment_width = 0;
            p.line_segs = {seg};
            return p;
        };
        for (int level = 1; level < c.levels; ++level) {
            table = one_cell_table(paragraph_of(std::move(table)));
            total += 282;
            table.table()->cells.front().height = uint32_t(total);
            table.table()->common.height = uint32_t(total);
        }
        const Laid laid = paginate_and_lay({paragraph_of(std::move(table))}, one_column(), kWidth, 30000);
        const size_t filled = size_t(total / 30000) + 1;
        EXPECT_LE(laid.pages.size(), filled + 1) << name;
        std::vector<std::string> tags;
        for (uint16_t r = 0; r < c.rows; ++r) tags.push_back("r" + std::to_string(r));
        expect_each_tag_drawn_once_in_the_body(laid, tags, name);
    }
}

}  // namespace
}  // namespace drel::layout

namespace drel::layout {
namespace {

// A footnote of one line showing `tag`.
model::Control tagged_note(uint16_t number, const std::string& tag) {
    model::Note n;
    n.number = number;
    n.paragraphs.push_back(tagged_line(tag, 0, 1000, 600));
    return model::Control::make<model::ControlKind::Footnote>(std::move(n));
}

model::NoteShape plain_note_shape() {
    model::NoteShape s;
    s.separator_margin_top = 850;
    s.separator_margin_bottom = 567;
    s.note_spacing = 283;
    s.separator_line_width = 1;
    return s;
}

// A table of two columns cut over pages inside rows that a cell merged over
// several rows reaches into from an earlier row: the single-row cells of
// column 1 hold three lines each, the merged cell of column 0 many more.
// With notes in the text before the table and in its cells, every line is
// drawn once inside the body, no cell runs below the foot, and each piece
// is measured as tall as it is drawn: the paragraph after the table stands
// right below the last piece.
TEST(CutTableLines, RowsAMergedCellReachesIntoAreCutAsTheyAreDrawn) {
    struct Case {
        int filler;        // lines before the table
        int merged_lines;  // of the merged cell
        bool text_note, cell_note;
    };
    std::vector<Case> cases;
    for (const int filler : {0, 3, 5, 8, 11})
        for (const int merged : {12, 16, 20, 30, 45})
            for (const auto& [tn, cn] : {std::pair{false, false}, std::pair{true, false}, std::pair{false, true},
                                        std::pair{true, true}})
                cases.push_back(Case{filler, merged, tn, cn});
    const model::NoteShape shape = plain_note_shape();
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.filler) + " lines before, " + std::to_string(c.merged_lines) +
                                 " merged lines" + (c.text_note ? ", a note in the text" : "") +
                                 (c.cell_note ? ", a note in a cell" : "");
        std::vector<std::string> tags;
        model::HwpTable t = cut_table_frame();
        constexpr uint16_t kRows = 10;
        t.rows = kRows;
        t.cols = 2;
        auto cell_of = [&](uint16_t row, uint16_t col, uint16_t span, const std::string& prefix, int lines) {
            return tagged_lines_cell(tags, row, col, span, prefix, lines);
        };
        t.cells.push_back(cell_of(0, 0, 1, "a0.", 1));
        t.cells.push_back(cell_of(0, 1, 1, "b0.", 3));
        t.cells.push_back(cell_of(1, 0, kRows - 2, "m", c.merged_lines));
        for (uint16_t r = 1; r < kRows; ++r) {
            t.cells.push_back(cell_of(r, 1, 1, "b" + std::to_string(r) + ".", 3));
            if (c.cell_note && r == 4) {
                t.cells.back().paragraphs[1].controls.push_back(tagged_note(2, "n2"));
                tags.push_back("n2");
            }
        }
        t.cells.push_back(cell_of(kRows - 1, 0, 1, "a9.", 1));
        uint32_t height = 0;
        for (const auto& cell : t.cells)
            if (cell.col == 1) height += cell.height;
        t.common.height = height;

        std::vector<model::HwpParagraph> paras;
        int32_t v = 0;
        for (int l = 0; l < c.filler; ++l, v += 1600) {
            tags.push_back("f" + std::to_string(l));
            paras.push_back(tagged_line(tags.back(), v, 1000, 600));
        }
        if (c.text_note) {
            tags.push_back("t");
            paras.push_back(tagged_line("t", v, 1000, 600));
            paras.back().controls.push_back(tagged_note(1, "n1"));
            tags.push_back("n1");
            v += 1600;
        }
        model::HwpParagraph host = holding(model::Control::make<model::ControlKind::Table>(std::move(t)));
        model::LineSeg seg = line(v, 0);
        seg.segment_width = 0;
        host.line_segs = {seg};
        for (auto& p : paras) p.line_segs_reflowed = true;
        host.line_segs_reflowed = true;
        paras.push_back(std::move(host));
        tags.push_back("z");
        paras.push_back(tagged_line("z", v + 1600, 1000, 600));
        paras.back().line_segs_reflowed = true;
        const Laid laid = paginate_and_lay(paras, one_column(), kWidth, 30000, ten_px_styles(), &shape);
        ASSERT_GE(laid.pages.size(), 2u) << name;
        expect_each_tag_drawn_once_in_the_body(laid, tags, name);
        // The paragraph after the table follows its last piece, or starts
        // the next page where it does not fit below it.
        expect_after_last_piece(laid, paras.size() - 1, name);
    }
}

}  // namespace
}  // namespace drel::layout

namespace drel::layout {
namespace {

// A table of twelve one-column rows cut over pages, its row 0 a header row
// of `header_lines` lines asked for on every later piece, the other rows of
// three lines each.
model::HwpParagraph table_with_header(int header_lines, std::vector<std::string>& tags) {
    model::HwpTable t = cut_table_frame();
    t.repeat_header = true;
    t.rows = 12;
    t.cols = 1;
    uint32_t height = 0;
    for (uint16_t r = 0; r < t.rows; ++r) {
        model::HwpCell cell;
        cell.row = r;
        cell.row_span = cell.col_span = 1;
        cell.width = 40000;
        cell.is_header = r == 0;
        int32_t v = 0;
        for (int l = 0; l < (r == 0 ? header_lines : 3); ++l, v += 1600) {
            tags.push_back("r" + std::to_string(r) + "." + std::to_string(l));
            cell.paragraphs.push_back(tagged_line(tags.back(), v, 1000, 600));
        }
        cell.height = uint32_t(v - 600 + 282);
        height += cell.height;
        t.cells.push_back(std::move(cell));
    }
    t.common.height = height;
    model::HwpParagraph host = holding(model::Control::make<model::ControlKind::Table>(std::move(t)));
    model::LineSeg seg = line(0, 0);
    seg.segment_width = 0;
    host.line_segs = {seg};
    host.line_segs_reflowed = true;
    return host;
}

// A header row that leaves a page room for its rows stands again at the
// top of every later piece. One taller than a page, or than a page holds
// beside the least part of a row, is not repeated: every piece would hold
// it alone and run past the foot. Every line of the other rows is drawn
// once inside the body, no page is left without one, and the table ends.
TEST(CutTableLines, AHeaderRowRepeatsOnlyWhereItLeavesRoomForRows) {
    for (const int header_lines : {5, 12, 19, 24, 30}) {
        const std::string name = std::to_string(header_lines) + " header lines";
        std::vector<std::string> tags;
        const Laid laid = paginate_and_lay({table_with_header(header_lines, tags)}, one_column(), kWidth, 30000);
        ASSERT_GE(laid.pages.size(), 2u) << name;
        const bool repeats = header_lines < 19;
        if (!repeats) {
            expect_each_tag_drawn_once_in_the_body(laid, tags, name);
            continue;
        }
        std::map<std::string, int> shown;
        for (size_t page = 0; page < laid.pages.size(); ++page)
            for (const auto* n : find_render_nodes(laid.pages[page].root, RenderNodeKind::TextRun)) {
                const std::string& text = n->as<TextRunNode>()->text;
                if (text.empty() || text[0] != 'r') continue;
                ++shown[text];
                EXPECT_LE(n->bbox.y + n->bbox.height, 30000 * kPx + 0.5) << name << ", page " << page << ": " << text;
            }
        for (const std::string& t : tags)
            EXPECT_EQ(shown[t], t.starts_with("r0.") ? int(laid.pages.size()) : 1) << name << ": " << t;
    }
}

}  // namespace
}  // namespace drel::layout

namespace drel::layout {
namespace {

// A table of one-line rows tagged `prefix` 0, 1, ..., set top and bottom in
// the paragraph that holds it, that paragraph storing one line as tall as
// the table and without a width.
model::HwpParagraph nested_rows(const std::string& prefix, int rows, std::vector<std::string>& tags) {
    model::HwpTable t;
    t.common.width = 18000;
    t.common.text_wrap = model::TextWrap::TopAndBottom;
    t.common.vert_rel_to = model::VertRelTo::Para;
    t.page_break = model::TablePageBreak::CellBreak;
    t.padding = {141, 141, 141, 141};
    t.rows = uint16_t(rows);
    t.cols = 1;
    int32_t total = 0;
    for (int r = 0; r < rows; ++r) {
        model::HwpCell cell;
        cell.row = uint16_t(r);
        cell.row_span = cell.col_span = 1;
        cell.width = 18000;
        cell.height = 1000 + 282;
        tags.push_back(prefix + std::to_string(r));
        cell.paragraphs.push_back(tagged_line(tags.back(), 0, 1000, 600));
        total += int32_t(cell.height);
        t.cells.push_back(std::move(cell));
    }
    t.common.height = uint32_t(total);
    model::HwpParagraph p = holding(model::Control::make<model::ControlKind::Table>(std::move(t)));
    model::LineSeg seg = line(0, 0);
    seg.line_height = seg.text_height = uint32_t(total);
    seg.baseline_distance = total * 85 / 100;
    seg.segment_width = 0;
    p.line_segs = {seg};
    return p;
}

// A table of two columns whose column 0 has a cell merged over rows 1 to 8
// holding a table of many one-line rows (with lines of its own around it),
// the single-row cells of column 1 three lines each, cut over three pages
// or more: each later piece goes on in the nested table where the piece
// before left it. Every line is drawn once inside the body, no cell runs
// below the foot, and the paragraph after the table stands right below the
// last piece (that piece measured as tall as it is drawn).
TEST(CutTableLines, ATableInAMergedCellCutOverManyPiecesGoesOnWhereItWasLeft) {
    struct Case {
        int filler;       // lines before the table
        int nested_rows;  // of the table in the merged cell
        int before = 0;   // lines of the merged cell above its table
        int after = 0;    // and below it
        uint16_t columns = 1;
    };
    std::vector<Case> cases;
    for (const uint16_t columns : {uint16_t{1}, uint16_t{2}})
        for (const int filler : {0, 4, 9})
            for (const int nested : {40, 70, 100})
                for (const auto& [before, after] : {std::pair{0, 0}, std::pair{3, 0}, std::pair{2, 4}})
                    cases.push_back(Case{filler, nested, before, after, columns});
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.filler) + " lines before, " + std::to_string(c.nested_rows) +
                                 " nested rows, " + std::to_string(c.before) + " + " + std::to_string(c.after) +
                                 " lines around them, " + std::to_string(c.columns) + " columns";
        std::vector<std::string> tags;
        model::HwpTable t = cut_table_frame();
        constexpr uint16_t kRows = 10;
        t.rows = kRows;
        t.cols = 2;
        auto cell_of = [&](uint16_t row, uint16_t col, uint16_t span, const std::string& prefix, int lines) {
            return tagged_lines_cell(tags, row, col, span, prefix, lines);
        };
        t.cells.push_back(cell_of(0, 0, 1, "a0.", 1));
        t.cells.push_back(cell_of(0, 1, 1, "b0.", 3));
        model::HwpCell merged = cell_of(1, 0, kRows - 2, "m", c.before);
        {
            int32_t v = c.before * 1600;
            model::HwpParagraph p = nested_rows("n", c.nested_rows, tags);
            p.line_segs[0].vertical_pos = v;
            const int32_t table_h = int32_t(p.line_segs[0].line_height);
            merged.paragraphs.push_back(std::move(p));
            v += table_h + 600;
            for (int l = 0; l < c.after; ++l, v += 1600) {
                tags.push_back("p" + std::to_string(l));
                merged.paragraphs.push_back(tagged_line(tags.back(), v, 1000, 600));
            }
            merged.height = uint32_t(v - 600 + 282);
        }
        t.cells.push_back(std::move(merged));
        for (uint16_t r = 1; r < kRows; ++r) t.cells.push_back(cell_of(r, 1, 1, "b" + std::to_string(r) + ".", 3));
        t.cells.push_back(cell_of(kRows - 1, 0, 1, "a9.", 1));
        uint32_t height = 0;
        for (const auto& cell : t.cells)
            if (cell.col == 1) height += cell.height;
        t.common.height = height;

        std::vector<model::HwpParagraph> paras;
        int32_t v = 0;
        for (int l = 0; l < c.filler; ++l, v += 1600) {
            tags.push_back("f" + std::to_string(l));
            paras.push_back(tagged_line(tags.back(), v, 1000, 600));
        }
        model::HwpParagraph host = holding(model::Control::make<model::ControlKind::Table>(std::move(t)));
        model::LineSeg seg = line(v, 0);
        seg.segment_width = 0;
        host.line_segs = {seg};
        for (auto& p : paras) p.line_segs_reflowed = true;
        host.line_segs_reflowed = true;
        paras.push_back(std::move(host));
        tags.push_back("z");
        paras.push_back(tagged_line("z", v + 1600, 1000, 600));
        paras.back().line_segs_reflowed = true;
        model::ColumnDef columns;
        columns.column_count = c.columns;
        columns.same_width = true;
        const Laid laid = paginate_and_lay(paras, columns, kWidth * c.columns, 30000);
        ASSERT_GE(laid.pages.size() * c.columns, 3u) << name;
        expect_each_tag_drawn_once_in_the_body(laid, tags, name);
        // The paragraph after the table follows its last piece, or starts
        // the next column where it does not fit below it.
        const double column_width = kWidth * kPx;
        using Slot = std::pair<size_t, size_t>;  // page, column
        Slot last{0, 0};
        double bottom = 0.0;
        for (size_t page = 0; page < laid.pages.size(); ++page)
            for (const auto* n : find_render_nodes(laid.pages[page].root, RenderNodeKind::TableCell)) {
                const Slot at{page, size_t(n->bbox.x / column_width)};
                if (at > last) last = at, bottom = 0.0;
                if (at == last) bottom = std::max(bottom, n->bbox.y + n->bbox.height);
            }
        const uint64_t z = paras.size() - 1;
        std::optional<std::pair<Slot, double>> after;
        for (size_t page = last.first; page < laid.pages.size() && !after; ++page)
            for (const auto& [para, x, y, w] : body_lines(laid.pages[page]))
                if (para == z) after = std::pair{Slot{page, size_t(x / column_width)}, y};
        ASSERT_TRUE(after.has_value()) << name;
        const Slot next = last.second + 1 < c.columns ? Slot{last.first, last.second + 1} : Slot{last.first + 1, 0};
        if (after->first == last)
            EXPECT_NEAR(after->second, bottom, 1.0) << name << ", page " << last.first << ", column " << last.second;
        else
            EXPECT_TRUE(after->first == next && after->second < 0.5)
                << name << ", page " << after->first.first << ", column " << after->first.second;
    }
}

}  // namespace
}  // namespace drel::layout

namespace drel::layout {
namespace {

// One cell of a table: its first row, column and rows spanned,
// its lines, and the one-line rows of a table below them (none for 0).
struct CellSpec {
    uint16_t row, col, span;
    int lines;
    int nested = 0;
};

// The paragraphs of `filler` lines, a paragraph holding a table of the
// given cells (cut between rows or inside them) and one line "z" after it;
// every drawn line is tagged, into `tags`.
std::vector<model::HwpParagraph> table_of_cells(const std::vector<CellSpec>& cells, int filler,
                                                std::vector<std::string>& tags, int16_t padding = 141) {
    model::HwpTable t = cut_table_frame(padding);
    for (const CellSpec& c : cells) t.cols = std::max<uint16_t>(t.cols, uint16_t(c.col + 1));
    for (const CellSpec& c : cells) {
        t.rows = std::max<uint16_t>(t.rows, uint16_t(c.row + c.span));
        model::HwpCell cell;
        cell.row = c.row;
        cell.col = c.col;
        cell.row_span = c.span;
        cell.col_span = 1;
        cell.width = 40000 / t.cols;
        const std::string prefix = std::string(1, char('a' + c.col)) + std::to_string(c.row) + ".";
        int32_t v = 0;
        for (int l = 0; l < c.lines; ++l, v += 1600) {
            tags.push_back(prefix + std::to_string(l));
            cell.paragraphs.push_back(tagged_line(tags.back(), v, 1000, 600));
        }
        if (c.nested > 0) {
            model::HwpParagraph p = nested_rows(prefix + "n", c.nested, tags);
            p.line_segs[0].vertical_pos = v;
            v += int32_t(p.line_segs[0].line_height) + 600;
            cell.paragraphs.push_back(std::move(p));
        }
        cell.height = uint32_t(std::max(v - 600, 0) + 2 * padding);
        t.cells.push_back(std::move(cell));
    }
    for (const auto& cell : t.cells)
        if (cell.col == t.cols - 1) t.common.height += cell.height;
    std::vector<model::HwpParagraph> paras;
    int32_t v = 0;
    for (int l = 0; l < filler; ++l, v += 1600) {
        tags.push_back("f" + std::to_string(l));
        paras.push_back(tagged_line(tags.back(), v, 1000, 600));
    }
    model::HwpParagraph host = holding(model::Control::make<model::ControlKind::Table>(std::move(t)));
    model::LineSeg seg = line(v, 0);
    seg.segment_width = 0;
    host.line_segs = {seg};
    paras.push_back(std::move(host));
    tags.push_back("z");
    paras.push_back(tagged_line("z", v + 1600, 1000, 600));
    for (auto& p : paras) p.line_segs_reflowed = true;
    return paras;
}

// A row cut over three pieces or more, its cells going on from different
// places (lines beside the rows of a table, or a cell merged down from the
// cut row beside single-row cells): each piece ends every cell the row
// starts as far below the highest place one of them goes on from as the
// piece shows, where the next piece goes on. A row starting a piece that
// runs past the column's end by less than 10 px is cut all the same, as is
// one whose own cells hold one line each where a cell merged down into it
// holds more; a row too tall for any column whose first line finds no room
// below other rows moves on whole. Every line is drawn once inside the body,
// in one column or two.
TEST(CutTableLines, ACutRowsCellsGoOnWhereTheRowsPieceBeforeEnded) {
    struct Case {
        std::vector<CellSpec> cells;
        int filler;
    };
    const std::vector<CellSpec> beside = {{0, 0, 1, 34}, {0, 1, 1, 19, 40}, {1, 0, 1, 2}, {1, 1, 1, 27},
                                          {2, 0, 1, 26}, {2, 1, 1, 5}};
    const std::vector<CellSpec> nested_both = {{0, 0, 1, 4, 30}, {0, 1, 1, 11, 45}, {1, 0, 1, 2}, {1, 1, 1, 3}};
    const std::vector<CellSpec> merged = {{0, 0, 1, 5},  {0, 1, 1, 12},    {1, 0, 4, 16, 34}, {1, 1, 1, 2, 39},
                                          {2, 1, 1, 1},  {3, 1, 1, 1},     {4, 1, 1, 5},      {5, 0, 1, 1},
                                          {5, 1, 1, 3}};
    // A row taller than any column below the rest of a cut row, where the
    // piece has no room for its first line.
    const std::vector<CellSpec> tall_below = {{0, 0, 1, 4, 17}, {0, 1, 1, 11, 21}, {1, 0, 1, 2, 21},
                                              {1, 1, 1, 1},     {2, 0, 1, 5},      {2, 1, 1, 5}};
    // A cell merged down into rows whose own cells hold one line each.
    const std::vector<CellSpec> merged_into_single_lines = {{0, 0, 3, 26},    {0, 1, 1, 3, 32}, {1, 1, 1, 38},
                                                            {2, 1, 1, 4},     {3, 0, 1, 3},     {3, 1, 1, 1},
                                                            {4, 0, 2, 39},    {4, 1, 1, 2, 23}, {5, 1, 1, 1},
                                                            {6, 0, 1, 3},     {6, 1, 1, 4}};
    std::vector<Case> cases;
    for (const int filler : {0, 3, 7, 8, 12, 15})
        for (const auto* cells : {&beside, &nested_both, &merged, &tall_below, &merged_into_single_lines})
            cases.push_back(Case{*cells, filler});
    for (const uint16_t columns : {uint16_t{1}, uint16_t{2}})
        for (size_t k = 0; k < cases.size(); ++k) {
            const Case& c = cases[k];
            const std::string name = "case " + std::to_string(k) + ", " + std::to_string(c.filler) +
                                     " lines before, " + std::to_string(columns) + " columns";
            std::vector<std::string> tags;
            const std::vector<model::HwpParagraph> paras = table_of_cells(c.cells, c.filler, tags);
            model::ColumnDef def;
            def.column_count = columns;
            def.same_width = true;
            const Laid laid = paginate_and_lay(paras, def, kWidth * columns, 30000);
            ASSERT_GE(laid.pages.size() * columns, 3u) << name;
            expect_each_tag_drawn_once_in_the_body(laid, tags, name);
        }
}

// Cells merged over rows, going on from earlier pieces and ending on the
// same piece, in the same row or in rows one below another: each grows the
// row it ends by what its rest needs beyond what the rows above it on the
// piece hold, grown already for the cells ending in them, whichever of
// them comes first in the row. Every line is drawn once inside the body, and
// the paragraph after the table stands right below its last piece, measured
// as drawn, at the same place with the two columns of those cells swapped.
TEST(CutTableLines, MergedCellsEndingOnOnePieceGrowTheirRowsWhateverTheirOrder) {
    struct Case {
        int first, second;   // lines of the two merged cells
        uint16_t first_end;  // the last row of the first one (the second ends in row 4)
        int filler;
    };
    std::vector<Case> cases;
    for (const auto& [first, second] : {std::pair{22, 17}, std::pair{21, 17}, std::pair{22, 16}, std::pair{17, 17},
                                       std::pair{16, 17}, std::pair{30, 30}, std::pair{45, 45}})
        for (const uint16_t end : {uint16_t{4}, uint16_t{5}})
            for (const int filler : {0, 2, 4, 6, 8, 10, 12, 14}) cases.push_back(Case{first, second, end, filler});
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.first) + " and " + std::to_string(c.second) +
                                 " merged lines, the first ending in row " + std::to_string(c.first_end) + ", " +
                                 std::to_string(c.filler) + " lines before";
        std::vector<CellSpec> cells = {{0, 0, 1, 1}, {0, 1, 1, 1}, {0, 2, 1, 3}, {1, 0, c.first_end, c.first},
                                       {1, 1, 4, c.second}};
        if (c.first_end == 4) cells.push_back(CellSpec{5, 0, 1, 1});
        cells.push_back(CellSpec{5, 1, 1, 1});
        for (uint16_t r = 1; r < 7; ++r) cells.push_back(CellSpec{r, 2, 1, 3});
        cells.push_back(CellSpec{6, 0, 1, 1});
        cells.push_back(CellSpec{6, 1, 1, 1});
        std::optional<std::pair<size_t, double>> first_order;
        for (const bool mirrored : {false, true}) {
            const std::string at = name + (mirrored ? ", its first two columns swapped" : "");
            std::vector<CellSpec> stored = cells;
            if (mirrored)
                for (CellSpec& cell : stored)
                    if (cell.col < 2) cell.col = uint16_t(1 - cell.col);
            // Stored row by row, each row's cells left to right.
            std::stable_sort(stored.begin(), stored.end(), [](const CellSpec& x, const CellSpec& y) {
                return std::pair{x.row, x.col} < std::pair{y.row, y.col};
            });
            std::vector<std::string> tags;
            const std::vector<model::HwpParagraph> paras = table_of_cells(stored, c.filler, tags, 1500);
            const Laid laid = paginate_and_lay(paras, one_column(), kWidth, 30000);
            ASSERT_GE(laid.pages.size(), 2u) << at;
            expect_each_tag_drawn_once_in_the_body(laid, tags, at);
            const std::optional<std::pair<size_t, double>> after = expect_after_last_piece(laid, paras.size() - 1, at);
            ASSERT_TRUE(after.has_value()) << at;
            if (!first_order) {
                first_order = after;
                continue;
            }
            EXPECT_EQ(after->first, first_order->first) << at;
            EXPECT_NEAR(after->second, first_order->second, 0.5) << at;
        }
    }
}


// Paragraph styles keeping room around a cell's lines: 1 keeps 8 px above,
// 2 keeps 12 px below, 3 keeps 5 px above and 7 below.
text::ResolvedStyleSet spaced_styles() {
    text::ResolvedStyleSet s = ten_px_styles();
    for (const auto& [before, after] : {std::pair{8.0, 0.0}, std::pair{0.0, 12.0}, std::pair{5.0, 7.0}}) {
        text::ResolvedParaStyle p = s.para_styles[0];
        p.spacing_before = before;
        p.spacing_after = after;
        s.para_styles.push_back(p);
    }
    return s;
}

// A one-column table whose cell holds lines of text, a table of one-line
// rows and more lines, its paragraphs keeping room above and below them (the
// table's paragraph keeps its line's spacing below the table), cut over
// pages wherever the lines before it move the cuts: in a line, in the room
// below one, in the nested table or in the spacing below it. Each piece goes
// on where the piece before ended, as it drew it: every line is drawn once,
// inside the page's body, and the paragraph after the table follows its last
// piece.
TEST(CutTableLines, ACellsSpacedLinesAroundANestedTableAreCutAsTheyAreDrawn) {
    struct Case {
        int before, rows, after;
        int styles;  // the cycle of the lines' styles: 0 none, 1 above, 2 below, 3 both
    };
    const text::ResolvedStyleSet styles = spaced_styles();
    std::vector<Case> cases;
    for (const Case c : {Case{16, 12, 8, 2}, Case{28, 21, 1, 3}, Case{12, 30, 6, 1}, Case{3, 8, 20, 3}, Case{25, 4, 25, 2}})
        cases.push_back(c);
    for (const Case& c : cases)
        for (int filler = 0; filler <= 15; filler += 3) {
            const std::string name = std::to_string(c.before) + " lines, " + std::to_string(c.rows) + " rows, " +
                                     std::to_string(c.after) + " lines, styles " + std::to_string(c.styles) + ", " +
                                     std::to_string(filler) + " lines before the table";
            std::vector<std::string> tags;
            std::vector<model::HwpParagraph> content;
            int32_t v = 0;
            int k = 0;
            auto add_line = [&](const std::string& tag) {
                tags.push_back(tag);
                content.push_back(tagged_line(tag, v, k % 3 == 1 ? 2000 : 1000, k % 4 == 2 ? 0 : 600));
                content.back().para_shape_id = uint16_t(c.styles == 3 ? (k % 4) : (k % 2 == 0 ? 0 : c.styles));
                v += int32_t(k % 3 == 1 ? 2000 : 1000) + (k % 4 == 2 ? 0 : 600);
                ++k;
            };
            for (int l = 0; l < c.before; ++l) add_line("b" + std::to_string(l));
            model::HwpParagraph nested = nested_rows("n", c.rows, tags);
            nested.line_segs[0].vertical_pos = v;
            v += int32_t(nested.line_segs[0].line_height) + 600;
            content.push_back(std::move(nested));
            for (int l = 0; l < c.after; ++l) add_line("a" + std::to_string(l));
            model::Control outer = one_cell_table(std::move(content.front()));
            auto& cell = outer.table()->cells.front();
            for (size_t i = 1; i < content.size(); ++i) cell.paragraphs.push_back(std::move(content[i]));
            cell.height = uint32_t(v);
            outer.table()->common.height = uint32_t(v);
            std::vector<model::HwpParagraph> paras;
            int32_t y = 0;
            for (int l = 0; l < filler; ++l, y += 1600) {
                tags.push_back("f" + std::to_string(l));
                paras.push_back(tagged_line(tags.back(), y, 1000, 600));
                paras.back().line_segs_reflowed = true;
            }
            model::HwpParagraph host = holding(std::move(outer));
            model::LineSeg seg = line(y, 0);
            seg.segment_width = 0;
            host.line_segs = {seg};
            host.line_segs_reflowed = true;
            paras.push_back(std::move(host));
            tags.push_back("z");
            paras.push_back(tagged_line("z", y + 1600, 1000, 600));
            paras.back().line_segs_reflowed = true;
            const Laid laid = paginate_and_lay(paras, one_column(), kWidth, 30000, styles);
            ASSERT_GE(laid.pages.size(), 2u) << name;
            expect_each_tag_drawn_once_in_the_body(laid, tags, name);
            expect_after_last_piece(laid, paras.size() - 1, name);
        }
}

// A one-row table whose cell holds lines, a nested table and more lines,
// the positions stored for the lines after the nested table lying below or
// above where the table's rows end, cut over pages: those lines stand where
// pagination counted them. Every line is drawn once inside the body, no cell
// runs below the foot, and the paragraph after the table follows its last
// piece.
TEST(CutTableLines, LinesStoredAwayFromTheEndOfANestedTableInACutCellAreCutAsTheyAreDrawn) {
    struct Case {
        int before, rows, after;
        int32_t stored_gap;  // the stored lines after the table start this far below its stored line's foot
    };
    const text::ResolvedStyleSet styles = spaced_styles();
    for (const Case c : {Case{16, 12, 8, 3000}, Case{5, 20, 12, 9000}, Case{12, 30, 6, 1200}, Case{3, 8, 20, -900},
                         Case{25, 4, 25, 4500}, Case{0, 16, 30, 2000}})
        for (int filler = 0; filler <= 15; filler += 5) {
            const std::string name = std::to_string(c.before) + " lines, " + std::to_string(c.rows) + " rows, " +
                                     std::to_string(c.after) + " lines stored " + std::to_string(c.stored_gap) +
                                     " below, " + std::to_string(filler) + " lines before the table";
            std::vector<std::string> tags;
            std::vector<model::HwpParagraph> content;
            int32_t v = 0;
            auto add_line = [&](const std::string& tag) {
                tags.push_back(tag);
                content.push_back(tagged_line(tag, v, 1000, 600));
                v += 1600;
            };
            for (int l = 0; l < c.before; ++l) add_line("b" + std::to_string(l));
            model::HwpParagraph nested = nested_rows("n", c.rows, tags);
            nested.line_segs[0].vertical_pos = v;
            v += int32_t(nested.line_segs[0].line_height) + 600 + c.stored_gap;
            content.push_back(std::move(nested));
            for (int l = 0; l < c.after; ++l) add_line("a" + std::to_string(l));
            model::Control outer = one_cell_table(std::move(content.front()));
            auto& cell = outer.table()->cells.front();
            for (size_t i = 1; i < content.size(); ++i) cell.paragraphs.push_back(std::move(content[i]));
            cell.height = uint32_t(v);
            outer.table()->common.height = uint32_t(v);
            std::vector<model::HwpParagraph> paras;
            int32_t y = 0;
            for (int l = 0; l < filler; ++l, y += 1600) {
                tags.push_back("f" + std::to_string(l));
                paras.push_back(tagged_line(tags.back(), y, 1000, 600));
                paras.back().line_segs_reflowed = true;
            }
            model::HwpParagraph host = holding(std::move(outer));
            model::LineSeg seg = line(y, 0);
            seg.segment_width = 0;
            host.line_segs = {seg};
            host.line_segs_reflowed = true;
            paras.push_back(std::move(host));
            tags.push_back("z");
            paras.push_back(tagged_line("z", y + 1600, 1000, 600));
            paras.back().line_segs_reflowed = true;
            const Laid laid = paginate_and_lay(paras, one_column(), kWidth, 30000, styles);
            ASSERT_GE(laid.pages.size(), 2u) << name;
            expect_each_tag_drawn_once_in_the_body(laid, tags, name);
            expect_after_last_piece(laid, paras.size() - 1, name);
        }
}

// A cell paragraph of one line showing `tag` after a picture set in the line
// like a character, `height` tall; the stored line is as tall as the picture.
model::HwpParagraph tagged_picture_line(const std::string& tag, int32_t vpos, uint32_t height) {
    model::HwpParagraph p;
    p.text = tag;
    for (size_t i = 0; i < p.text.size(); ++i) p.char_offsets.push_back(uint32_t(8 + i));
    p.char_count = uint32_t(8 + p.text.size() + 1);
    p.char_shapes.push_back(model::CharShapeRef{0, 0});
    model::Picture pic;
    pic.common.treat_as_char = true;
    pic.common.width = 8000;
    pic.common.height = height;
    p.controls.push_back(model::Control::make<model::ControlKind::Picture>(std::move(pic)));
    model::LineSeg seg = line(vpos, 0);
    seg.line_height = seg.text_height = height;
    seg.baseline_distance = int32_t(height) * 85 / 100;
    seg.segment_width = 18000;
    p.line_segs = {seg};
    return p;
}

// A table of one-column rows (or of rows of two cells) whose cell holds
// lines of text (below a table of its own, or not) around a picture set in
// its line that is taller than the page's body, cut over pages: the piece that goes on at the picture's line
// draws it, clipped to the cell, and the next piece goes on below it. The
// picture and every line are drawn once, no page is left empty, every line
// but the picture's stands inside the body, no cell runs below the foot, and
// the paragraph after the table follows its last piece.
TEST(CutTableLines, ALineTallerThanAnyPieceIsDrawnOnceClippedAndTheCellGoesOnBelowIt) {
    struct Case {
        int before, after;
        uint32_t height;   // of the picture
        int beside = 0;    // lines of a cell beside it, which end above the picture
        int nested = 0;    // rows of a table in the cell before the lines
        bool first = false;  // the picture's row is the table's first
        int filler = 0;
    };
    std::vector<Case> cases;
    for (const int filler : {0, 5, 13})
        for (const Case c : {Case{0, 3, 36000}, Case{3, 6, 43573}, Case{8, 10, 52000}, Case{20, 2, 40000},
                             Case{8, 10, 52000, 4}, Case{20, 4, 40000, 12}, Case{2, 5, 45000, 0, 6},
                             Case{10, 3, 38000, 0, 25}, Case{4, 4, 41000, 3, 12}, Case{0, 4, 40000, 0, 0, true},
                             Case{3, 4, 45000, 2, 0, true}, Case{0, 2, 39000, 0, 4, true}}) {
            Case k = c;
            k.filler = filler;
            cases.push_back(k);
        }
    const double foot = 30000 * kPx;
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.before) + " lines, a picture " + std::to_string(c.height) +
                                 " tall, " + std::to_string(c.after) + " lines, " + std::to_string(c.beside) +
                                 " beside, " + std::to_string(c.nested) + " nested rows" +
                                 (c.first ? ", in the first row, " : ", ") + std::to_string(c.filler) +
                                 " lines before the table";
        std::vector<std::string> tags;
        model::HwpTable t = cut_table_frame();
        t.rows = 3;
        t.cols = c.beside > 0 ? 2 : 1;
        for (uint16_t r = 0; r < 3; ++r) {
            const uint16_t picture_row = c.first ? 0 : 1;
            model::HwpCell cell =
                tagged_lines_cell(tags, r, 0, 1, "c" + std::to_string(r) + ".", r == picture_row ? 0 : 2);
            if (r == picture_row) {
                int32_t v = 0;
                if (c.nested > 0) {
                    model::HwpParagraph nested = nested_rows("n", c.nested, tags);
                    v += int32_t(nested.line_segs[0].line_height) + 600;
                    cell.paragraphs.push_back(std::move(nested));
                }
                for (int l = 0; l < c.before; ++l, v += 1600)
                    cell.paragraphs.push_back(tagged_line(tags.emplace_back("b" + std::to_string(l)), v, 1000, 600));
                cell.paragraphs.push_back(tagged_picture_line("P", v, c.height));
                v += int32_t(c.height) + 600;
                for (int l = 0; l < c.after; ++l, v += 1600)
                    cell.paragraphs.push_back(tagged_line(tags.emplace_back("a" + std::to_string(l)), v, 1000, 600));
                cell.height = uint32_t(v - 600 + 282);
            }
            t.cells.push_back(std::move(cell));
            if (c.beside > 0)
                t.cells.push_back(
                    tagged_lines_cell(tags, r, 1, 1, "s" + std::to_string(r) + ".", r == picture_row ? c.beside : 1));
        }
        uint32_t height = 0;
        for (const auto& cell : t.cells)
            if (cell.col == 0) height += cell.height;
        t.common.height = height;
        std::vector<model::HwpParagraph> paras;
        int32_t y = 0;
        for (int l = 0; l < c.filler; ++l, y += 1600) {
            paras.push_back(tagged_line(tags.emplace_back("f" + std::to_string(l)), y, 1000, 600));
            paras.back().line_segs_reflowed = true;
        }
        model::HwpParagraph host = holding(model::Control::make<model::ControlKind::Table>(std::move(t)));
        model::LineSeg seg = line(y, 0);
        seg.segment_width = 0;
        host.line_segs = {seg};
        host.line_segs_reflowed = true;
        paras.push_back(std::move(host));
        paras.push_back(tagged_line(tags.emplace_back("z"), y + 1600, 1000, 600));
        paras.back().line_segs_reflowed = true;
        const Laid laid = paginate_and_lay(paras, one_column(), kWidth, 30000);
        ASSERT_GE(laid.pages.size(), 2u) << name;
        std::map<std::string, int> shown;
        size_t pictures = 0;
        for (size_t page = 0; page < laid.pages.size(); ++page) {
            const std::string at = name + ", page " + std::to_string(page);
            const auto images = find_render_nodes(laid.pages[page].root, RenderNodeKind::Image);
            const auto holders = find_render_nodes(laid.pages[page].root, RenderNodeKind::Placeholder);
            pictures += images.size() + holders.size();
            int lines = 0;
            for (const auto* n : find_render_nodes(laid.pages[page].root, RenderNodeKind::TextRun)) {
                const std::string& text = n->as<TextRunNode>()->text;
                if (text.empty() || text[0] == ' ') continue;
                ++shown[text];
                ++lines;
                if (text == "P") continue;
                EXPECT_GE(n->bbox.y, -0.5) << at << ": " << text;
                EXPECT_LE(n->bbox.y + n->bbox.height, foot + 0.5) << at << ": " << text;
            }
            EXPECT_GT(lines + images.size() + holders.size(), 0u) << at;
            for (const auto* n : find_render_nodes(laid.pages[page].root, RenderNodeKind::TableCell))
                EXPECT_LE(n->bbox.y + n->bbox.height, foot + 0.5) << at << ": a cell";
        }
        EXPECT_EQ(pictures, 1u) << name;
        EXPECT_EQ(shown["P"], 1) << name;
        for (const std::string& tag : tags) EXPECT_EQ(shown[tag], 1) << name << ": " << tag;
        expect_after_last_piece(laid, paras.size() - 1, name);
    }
}

// Two-column rows with cells 20 px from their edges, cut over pages; in
// each row the cell of column 1 starts with a line twice as tall as that
// of column 0, so a cut in a row's first lines can leave column 0's line on
// the piece and move column 1's on. The piece after such a cut holds the
// row's whole rest (its rows below stand under it as measured): every line
// is drawn once inside the body, no cell runs below the foot, and the
// paragraph after the table follows the last piece.
TEST(CutTableLines, ARowWhoseTallerCellShowedNothingGoesOnWhole) {
    for (const int filler : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}) {
        const std::string name = std::to_string(filler) + " lines before the table";
        std::vector<std::string> tags;
        model::HwpTable t = cut_table_frame(1500);
        t.rows = 6;
        t.cols = 2;
        const int lines[6][2] = {{1, 4}, {4, 3}, {1, 5}, {4, 3}, {23, 25}, {2, 2}};
        for (uint16_t r = 0; r < 6; ++r)
            for (uint16_t c = 0; c < 2; ++c) {
                model::HwpCell cell = tagged_lines_cell(tags, r, c, 1, std::string(1, char('a' + c)) + std::to_string(r) + ".",
                                                        lines[r][c]);
                cell.height += 2 * 1500 - 282;
                if (c == 1) {
                    auto& first = cell.paragraphs.front().line_segs.front();
                    first.line_height = first.text_height = 2000;
                    first.baseline_distance = 1700;
                    for (size_t k = 1; k < cell.paragraphs.size(); ++k)
                        cell.paragraphs[k].line_segs.front().vertical_pos += 1000;
                    cell.height += 1000;
                }
                t.cells.push_back(std::move(cell));
            }
        for (const auto& cell : t.cells)
            if (cell.col == 1) t.common.height += cell.height;
        std::vector<model::HwpParagraph> paras;
        int32_t y = 0;
        for (int l = 0; l < filler; ++l, y += 1600) {
            paras.push_back(tagged_line(tags.emplace_back("f" + std::to_string(l)), y, 1000, 600));
            paras.back().line_segs_reflowed = true;
        }
        model::HwpParagraph host = holding(model::Control::make<model::ControlKind::Table>(std::move(t)));
        model::LineSeg seg = line(y, 0);
        seg.segment_width = 0;
        host.line_segs = {seg};
        host.line_segs_reflowed = true;
        paras.push_back(std::move(host));
        paras.push_back(tagged_line(tags.emplace_back("z"), y + 1600, 1000, 600));
        paras.back().line_segs_reflowed = true;
        const Laid laid = paginate_and_lay(paras, one_column(), kWidth, 30000);
        ASSERT_GE(laid.pages.size(), 2u) << name;
        expect_each_tag_drawn_once_in_the_body(laid, tags, name);
        expect_after_last_piece(laid, paras.size() - 1, name);
    }
}

// A table whose first row's cell holds lines, a table of one-line rows and
// lines after it, above rows of lines, cut over pages: where a piece goes on
// in the lines after the nested table, its first row is as tall as the rest
// of them as pagination measured it (the cell's last line without the
// spacing below it), so the rows below it stand where pagination put them:
// every line is drawn once inside the body, no cell runs below the foot, and
// the paragraph after the table follows the last piece.
TEST(CutTableLines, ACutRowGoingOnBelowANestedTableIsAsTallAsItsRest) {
    for (const auto& [before, rows, after] : {std::tuple{4, 25, 4}, std::tuple{12, 18, 9}, std::tuple{2, 27, 1}})
        for (int filler = 0; filler <= 15; ++filler) {
            const std::string name = std::to_string(before) + " lines, " + std::to_string(rows) + " rows, " +
                                     std::to_string(after) + " lines, " + std::to_string(filler) +
                                     " lines before the table";
            std::vector<std::string> tags;
            const std::vector<CellSpec> cells = {{0, 0, 1, 5}, {1, 0, 1, before, rows}, {2, 0, 1, 22}, {3, 0, 1, 3}};
            std::vector<model::HwpParagraph> paras = table_of_cells(cells, filler, tags);
            // The lines after the nested table.
            auto& cell = paras[size_t(filler)].controls[0].table()->cells[1];
            int32_t v = cell.paragraphs.back().line_segs[0].vertical_pos +
                        int32_t(cell.paragraphs.back().line_segs[0].line_height) + 600;
            for (int l = 0; l < after; ++l, v += 1600)
                cell.paragraphs.push_back(tagged_line(tags.emplace_back("b1.a" + std::to_string(l)), v, 1000, 600));
            cell.height = uint32_t(v - 600 + 282);
            const Laid laid = paginate_and_lay(paras, one_column(), kWidth, 30000);
            ASSERT_GE(laid.pages.size(), 2u) << name;
            expect_each_tag_drawn_once_in_the_body(laid, tags, name);
            expect_after_last_piece(laid, paras.size() - 1, name);
        }
}

// A one-cell table whose cell holds a paragraph of many lines with a picture
// (or a drawing) set top and bottom from the paragraph's top, over its
// first lines, cut over pages wherever the lines before the table move the
// cuts: the object stands with the paragraph's top, on the piece the
// paragraph begins on, and is drawn once; every line is drawn once inside
// the body.
TEST(CutTableLines, AnObjectSetFromAParagraphCutOverPiecesIsDrawnOnce) {
    for (const bool picture : {true, false})
        for (const int filler : {0, 4, 9, 14}) {
            const std::string name = std::string(picture ? "a picture" : "a rectangle") + ", " +
                                     std::to_string(filler) + " lines before the table";
            std::vector<std::string> tags;
            model::HwpParagraph p;
            p.char_shapes.push_back(model::CharShapeRef{0, 0});
            for (int l = 0; l < 40; ++l) {
                const std::string tag = "m" + std::to_string(l);
                tags.push_back(tag);
                model::LineSeg seg = line(l * 1600, uint32_t(8 + p.text.size()));
                seg.segment_width = 18000;
                p.line_segs.push_back(seg);
                for (size_t i = 0; i < tag.size(); ++i) p.char_offsets.push_back(uint32_t(8 + p.text.size() + i));
                p.text += tag;
            }
            p.char_count = uint32_t(8 + p.text.size() + 1);
            model::CommonObjAttr cm;
            cm.text_wrap = model::TextWrap::TopAndBottom;
            cm.vert_rel_to = model::VertRelTo::Para;
            cm.vert_align = model::VertAlign::Top;
            cm.width = 8000;
            cm.height = 3000;
            if (picture) {
                model::Picture pic;
                pic.common = cm;
                p.controls.push_back(model::Control::make<model::ControlKind::Picture>(std::move(pic)));
            } else {
                model::RectangleShape rect;
                rect.common = cm;
                p.controls.push_back(model::Control::make<model::ControlKind::Shape>(model::ShapeObject{std::move(rect)}));
            }
            model::Control outer = one_cell_table(std::move(p));
            outer.table()->cells.front().height = 40 * 1600;
            std::vector<model::HwpParagraph> paras;
            for (int l = 0; l < filler; ++l) {
                paras.push_back(tagged_line(tags.emplace_back("f" + std::to_string(l)), l * 1600, 1000, 600));
                paras.back().line_segs_reflowed = true;
            }
            model::HwpParagraph host = holding(std::move(outer));
            model::LineSeg seg = line(filler * 1600, 0);
            seg.segment_width = 0;
            host.line_segs = {seg};
            host.line_segs_reflowed = true;
            paras.push_back(std::move(host));
            const Laid laid = paginate_and_lay(paras, one_column(), kWidth, 30000);
            ASSERT_GE(laid.pages.size(), 2u) << name;
            expect_each_tag_drawn_once_in_the_body(laid, tags, name);
            size_t objects = 0;
            for (const auto& page : laid.pages)
                for (const RenderNodeKind kind : {RenderNodeKind::Image, RenderNodeKind::Placeholder, RenderNodeKind::Rectangle})
                    for (const auto* n : find_render_nodes(page.root, kind))
                        if (kind != RenderNodeKind::Rectangle || n->bbox.width < 200.0) ++objects;
            EXPECT_EQ(objects, 1u) << name;
        }
}

// A cell paragraph of `lines` stored lines 1600 apart, tagged `prefix` and
// the line's number into `tags`, holding a picture (or a rectangle) `height`
// tall set top and bottom from the paragraph's top right below its lines.
model::HwpParagraph lines_over_object(std::vector<std::string>& tags, const std::string& prefix, int lines,
                                      int32_t vpos, uint32_t height, bool picture) {
    model::HwpParagraph p;
    p.char_shapes.push_back(model::CharShapeRef{0, 0});
    for (int l = 0; l < lines; ++l) {
        const std::string tag = prefix + std::to_string(l);
        tags.push_back(tag);
        model::LineSeg seg = line(vpos + l * 1600, uint32_t(8 + p.text.size()));
        seg.segment_width = 18000;
        p.line_segs.push_back(seg);
        for (size_t i = 0; i < tag.size(); ++i) p.char_offsets.push_back(uint32_t(8 + p.text.size() + i));
        p.text += tag;
    }
    p.char_count = uint32_t(8 + p.text.size() + 1);
    model::CommonObjAttr cm;
    cm.text_wrap = model::TextWrap::TopAndBottom;
    cm.vert_rel_to = model::VertRelTo::Para;
    cm.vert_align = model::VertAlign::Top;
    cm.horz_rel_to = model::HorzRelTo::Para;
    cm.vertical_offset = uint32_t(lines * 1600);
    cm.width = 8000;
    cm.height = height;
    if (picture) {
        model::Picture pic;
        pic.common = cm;
        p.controls.push_back(model::Control::make<model::ControlKind::Picture>(std::move(pic)));
    } else {
        model::RectangleShape rect;
        rect.common = cm;
        p.controls.push_back(model::Control::make<model::ControlKind::Shape>(model::ShapeObject{std::move(rect)}));
    }
    return p;
}

// A table of one-column rows whose middle cell holds lines, a paragraph of
// several lines with a picture or a rectangle set top and bottom right
// below them, and more lines, cut over pages wherever the lines before the
// table move the cuts. The object counts with the paragraph's last line: a
// cut that leaves no room for it below that line moves the line on with it,
// and the lines after the paragraph stand below the object's foot, as
// pagination counted them. The object is drawn once, below the paragraph's
// last line on that line's page, inside the body; every line is drawn once
// inside the body, no cell runs below the foot, and the paragraph after the
// table follows its last piece.
TEST(CutTableLines, AnObjectBelowAParagraphsLinesGoesWithItsLastLine) {
    struct Case {
        int before, lines, after;
        uint32_t height;  // of the object
    };
    const double foot = 30000 * kPx;
    for (const bool picture : {true, false})
        for (const Case c : {Case{0, 2, 3, 12000}, Case{3, 3, 4, 19126}, Case{5, 5, 2, 8000}, Case{1, 6, 8, 20000},
                             Case{8, 2, 6, 15000}, Case{12, 4, 3, 5000}})
            for (const int filler : {0, 3, 7, 11, 15}) {
                const std::string name = std::string(picture ? "a picture " : "a rectangle ") +
                                         std::to_string(c.height) + " tall below " + std::to_string(c.lines) +
                                         " lines, " + std::to_string(c.before) + " lines before, " +
                                         std::to_string(c.after) + " after, " + std::to_string(filler) +
                                         " lines before the table";
                std::vector<std::string> tags;
                model::HwpTable t = cut_table_frame();
                t.rows = 3;
                t.cols = 1;
                std::vector<std::string> last_line;
                for (uint16_t r = 0; r < 3; ++r) {
                    model::HwpCell cell = tagged_lines_cell(tags, r, 0, 1, "c" + std::to_string(r) + ".", r == 1 ? 0 : 2);
                    cell.width = 40000;
                    if (r == 1) {
                        int32_t v = 0;
                        for (int l = 0; l < c.before; ++l, v += 1600)
                            cell.paragraphs.push_back(tagged_line(tags.emplace_back("b" + std::to_string(l)), v, 1000, 600));
                        cell.paragraphs.push_back(lines_over_object(tags, "m", c.lines, v, c.height, picture));
                        v += c.lines * 1600 + int32_t(c.height);
                        for (int l = 0; l < c.after; ++l, v += 1600)
                            cell.paragraphs.push_back(tagged_line(tags.emplace_back("a" + std::to_string(l)), v, 1000, 600));
                        cell.height = uint32_t(v - 600 + 282);
                    }
                    t.cells.push_back(std::move(cell));
                }
                uint32_t height = 0;
                for (const auto& cell : t.cells) height += cell.height;
                t.common.height = height;
                std::vector<model::HwpParagraph> paras;
                int32_t y = 0;
                for (int l = 0; l < filler; ++l, y += 1600) {
                    paras.push_back(tagged_line(tags.emplace_back("f" + std::to_string(l)), y, 1000, 600));
                    paras.back().line_segs_reflowed = true;
                }
                model::HwpParagraph host = holding(model::Control::make<model::ControlKind::Table>(std::move(t)));
                model::LineSeg seg = line(y, 0);
                seg.segment_width = 0;
                host.line_segs = {seg};
                host.line_segs_reflowed = true;
                paras.push_back(std::move(host));
                paras.push_back(tagged_line(tags.emplace_back("z"), y + 1600, 1000, 600));
                paras.back().line_segs_reflowed = true;
                const Laid laid = paginate_and_lay(paras, one_column(), kWidth, 30000);
                expect_each_tag_drawn_once_in_the_body(laid, tags, name);
                const std::string last = "m" + std::to_string(c.lines - 1);
                size_t objects = 0;
                for (size_t page = 0; page < laid.pages.size(); ++page) {
                    const std::string at = name + ", page " + std::to_string(page);
                    std::optional<Box> object, last_box, after_box;
                    for (const RenderNodeKind kind :
                         {RenderNodeKind::Image, RenderNodeKind::Placeholder, RenderNodeKind::Rectangle})
                        for (const auto* n : find_render_nodes(laid.pages[page].root, kind))
                            if (kind != RenderNodeKind::Rectangle || n->bbox.width < 200.0) {
                                ++objects;
                                object = Box{n->bbox.y, n->bbox.y + n->bbox.height};
                            }
                    for (const auto* n : find_render_nodes(laid.pages[page].root, RenderNodeKind::TextRun)) {
                        std::string text = n->as<TextRunNode>()->text;
                        while (!text.empty() && text.back() == ' ') text.pop_back();
                        const Box b{n->bbox.y, n->bbox.y + n->bbox.height};
                        if (text == last) last_box = b;
                        if (text == (c.after > 0 ? "a0" : "c2.0")) after_box = b;
                    }
                    EXPECT_EQ(object.has_value(), last_box.has_value()) << at;
                    if (!object || !last_box) continue;
                    EXPECT_GE(object->top, last_box->bottom - 0.5) << at;
                    EXPECT_LE(object->bottom, foot + 0.5) << at;
                    if (after_box) EXPECT_GE(after_box->top, object->bottom - 0.5) << at;
                }
                EXPECT_EQ(objects, 1u) << name;
                expect_after_last_piece(laid, paras.size() - 1, name);
            }
}

// Pages 30000 units tall holding pictures set in lines ("P", "Q"), taller
// than the body, and tagged lines: `pictures` pictures and each picture's
// line drawn once, every other line once inside the body, no page left
// empty and no cell running below the foot.
void expect_clipped_pictures_drawn_once(const Laid& laid, const std::vector<std::string>& tags, size_t pictures,
                                        const std::string& name) {
    const double foot = 30000 * kPx;
    std::map<std::string, int> shown;
    size_t drawn = 0;
    for (size_t page = 0; page < laid.pages.size(); ++page) {
        const std::string at = name + ", page " + std::to_string(page);
        const size_t images = find_render_nodes(laid.pages[page].root, RenderNodeKind::Image).size() +
                              find_render_nodes(laid.pages[page].root, RenderNodeKind::Placeholder).size();
        drawn += images;
        int lines = 0;
        for (const auto* n : find_render_nodes(laid.pages[page].root, RenderNodeKind::TextRun)) {
            const std::string& text = n->as<TextRunNode>()->text;
            if (text.empty() || text[0] == ' ') continue;
            ++shown[text];
            ++lines;
            if (text == "P" || text == "Q") continue;
            EXPECT_GE(n->bbox.y, -0.5) << at << ": " << text;
            EXPECT_LE(n->bbox.y + n->bbox.height, foot + 0.5) << at << ": " << text;
        }
        EXPECT_GT(lines + images, 0u) << at;
        for (const auto* n : find_render_nodes(laid.pages[page].root, RenderNodeKind::TableCell))
            EXPECT_LE(n->bbox.y + n->bbox.height, foot + 0.5) << at << ": a cell";
    }
    EXPECT_EQ(drawn, pictures) << name;
    EXPECT_EQ(shown["P"], 1) << name;
    if (pictures > 1) EXPECT_EQ(shown["Q"], 1) << name;
    for (const std::string& tag : tags) EXPECT_EQ(shown[tag], 1) << name << ": " << tag;
}

// Two-column tables cut over pages where a picture set in a line, taller
// than the page's body, stands in a cell merged over rows (going on from an
// earlier piece, or starting at a piece's top), or in a cell beside one
// merged over rows from the same row: the piece on which the merged cell
// reaches the picture's line from its top draws it, clipped, and the cell
// goes on below it on the next piece; beside a cell merged from the same
// row, the row's cut goes on past it as well. The picture and every line
// are drawn once, no page is left empty, every line but the picture's
// stands inside the body, no cell runs below the foot, and the paragraph
// after the table follows its last piece.
TEST(CutTableLines, ALineTallerThanAnyPieceInOrBesideACellMergedOverRowsIsDrawnOnceClipped) {
    struct Case {
        int before, after;  // lines around the picture
        uint32_t height;    // of the picture
        uint16_t span;      // rows the merged cell spans
        int beside;         // lines of each cell of the other column
        bool in_merged;     // the picture stands in the merged cell (else in the first cell beside it)
        int nested = 0;     // rows of a table the merged cell holds first, beside the picture
        int filler = 0;
    };
    std::vector<Case> cases;
    for (const int filler : {0, 7, 13})
        for (const Case c : {Case{2, 1, 38246, 3, 4, true}, Case{0, 2, 40000, 2, 10, true},
                             Case{5, 4, 45000, 3, 2, true}, Case{1, 3, 52000, 4, 6, true},
                             Case{10, 5, 36000, 2, 1, true}, Case{13, 3, 33500, 3, 3, false},
                             Case{4, 6, 41000, 2, 2, false}, Case{0, 8, 39000, 3, 1, false},
                             Case{20, 8, 32000, 2, 3, false, 14}, Case{2, 3, 43000, 3, 2, false, 20}}) {
            Case k = c;
            k.filler = filler;
            cases.push_back(k);
        }
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.before) + " lines, a picture " + std::to_string(c.height) +
                                 " tall, " + std::to_string(c.after) + " lines " +
                                 (c.in_merged ? "in a cell merged over " : "beside a cell merged over ") +
                                 std::to_string(c.span) + " rows (" + std::to_string(c.nested) + " nested rows), " +
                                 std::to_string(c.beside) +
                                 " lines in the other cells, " + std::to_string(c.filler) + " lines before the table";
        std::vector<std::string> tags;
        model::HwpTable t = cut_table_frame(1500);
        t.rows = c.span;
        t.cols = 2;
        auto picture_cell = [&](uint16_t row, uint16_t col, uint16_t span) {
            model::HwpCell cell;
            cell.row = row;
            cell.col = col;
            cell.row_span = span;
            cell.col_span = 1;
            cell.width = 20000;
            int32_t v = 0;
            for (int l = 0; l < c.before; ++l, v += 1600)
                cell.paragraphs.push_back(tagged_line(tags.emplace_back("b" + std::to_string(l)), v, 1000, 600));
            cell.paragraphs.push_back(tagged_picture_line("P", v, c.height));
            v += int32_t(c.height) + 600;
            for (int l = 0; l < c.after; ++l, v += 1600)
                cell.paragraphs.push_back(tagged_line(tags.emplace_back("a" + std::to_string(l)), v, 1000, 600));
            cell.height = uint32_t(v - 600 + 3000);
            return cell;
        };
        if (c.in_merged) {
            t.cells.push_back(picture_cell(0, 0, c.span));
        } else {
            model::HwpCell merged = tagged_lines_cell(tags, 0, 0, c.span, "m.", 2);
            if (c.nested > 0) {
                model::HwpParagraph nested = nested_rows("n", c.nested, tags);
                const int32_t h = int32_t(nested.line_segs[0].line_height) + 600;
                for (auto& p : merged.paragraphs) p.line_segs[0].vertical_pos += h;
                merged.paragraphs.insert(merged.paragraphs.begin(), std::move(nested));
                merged.height += uint32_t(h);
            }
            merged.height += 3000 - 282;
            t.cells.push_back(std::move(merged));
        }
        for (uint16_t r = 0; r < c.span; ++r) {
            if (!c.in_merged && r == 0) {
                t.cells.push_back(picture_cell(0, 1, 1));
                continue;
            }
            model::HwpCell cell = tagged_lines_cell(tags, r, 1, 1, "s" + std::to_string(r) + ".", c.beside);
            cell.height += 3000 - 282;
            t.cells.push_back(std::move(cell));
        }
        uint32_t height = 0;
        for (const auto& cell : t.cells)
            if (cell.col == 1) height += cell.height;
        t.common.height = height;
        std::vector<model::HwpParagraph> paras;
        int32_t y = 0;
        for (int l = 0; l < c.filler; ++l, y += 1600) {
            paras.push_back(tagged_line(tags.emplace_back("f" + std::to_string(l)), y, 1000, 600));
            paras.back().line_segs_reflowed = true;
        }
        model::HwpParagraph host = holding(model::Control::make<model::ControlKind::Table>(std::move(t)));
        model::LineSeg seg = line(y, 0);
        seg.segment_width = 0;
        host.line_segs = {seg};
        host.line_segs_reflowed = true;
        paras.push_back(std::move(host));
        paras.push_back(tagged_line(tags.emplace_back("z"), y + 1600, 1000, 600));
        paras.back().line_segs_reflowed = true;
        const Laid laid = paginate_and_lay(paras, one_column(), kWidth, 30000);
        ASSERT_GE(laid.pages.size(), 2u) << name;
        expect_clipped_pictures_drawn_once(laid, tags, 1, name);
        expect_after_last_piece(laid, paras.size() - 1, name);
    }
}

// A row of two cells, each holding lines around a picture set in a line
// taller than the page's body, cut over pages: where both cells go on at
// such a line, the one ending first is drawn clipped on a piece of its own
// (the other cell showing there what it holds down to that line's end) and
// the other on a later piece, each cell going on below its picture. Both
// pictures and every line are drawn once, no page is left empty, every
// line but the pictures' stands inside the body, no cell runs below the
// foot, and the paragraph after the table follows its last piece.
TEST(CutTableLines, LinesTallerThanAnyPieceInTwoCellsOfARowAreDrawnInTurn) {
    struct Case {
        int before_p, after_p;
        uint32_t p;
        int before_q, after_q;
        uint32_t q;
    };
    for (const int filler : {0, 7, 13})
        for (const Case c : {Case{1, 2, 39972, 3, 14, 34662}, Case{4, 3, 36000, 0, 6, 45000},
                             Case{10, 1, 33000, 2, 2, 41000}, Case{2, 9, 47000, 6, 3, 32000}}) {
            const std::string name = std::to_string(c.before_p) + "/" + std::to_string(c.p) + "/" +
                                     std::to_string(c.after_p) + " beside " + std::to_string(c.before_q) + "/" +
                                     std::to_string(c.q) + "/" + std::to_string(c.after_q) + ", " +
                                     std::to_string(filler) + " lines before the table";
            std::vector<std::string> tags;
            model::HwpTable t = cut_table_frame();
            t.rows = 1;
            t.cols = 2;
            auto picture_cell = [&](uint16_t col, const std::string& tag, int before, uint32_t h, int after) {
                model::HwpCell cell;
                cell.col = col;
                cell.row_span = cell.col_span = 1;
                cell.width = 20000;
                int32_t v = 0;
                const std::string prefix = tag == "P" ? "p" : "q";
                for (int l = 0; l < before; ++l, v += 1600)
                    cell.paragraphs.push_back(tagged_line(tags.emplace_back(prefix + "b" + std::to_string(l)), v, 1000, 600));
                cell.paragraphs.push_back(tagged_picture_line(tag, v, h));
                v += int32_t(h) + 600;
                for (int l = 0; l < after; ++l, v += 1600)
                    cell.paragraphs.push_back(tagged_line(tags.emplace_back(prefix + "a" + std::to_string(l)), v, 1000, 600));
                cell.height = uint32_t(v - 600 + 282);
                return cell;
            };
            t.cells.push_back(picture_cell(0, "P", c.before_p, c.p, c.after_p));
            t.cells.push_back(picture_cell(1, "Q", c.before_q, c.q, c.after_q));
            t.common.height = std::max(t.cells[0].height, t.cells[1].height);
            std::vector<model::HwpParagraph> paras;
            int32_t y = 0;
            for (int l = 0; l < filler; ++l, y += 1600) {
                paras.push_back(tagged_line(tags.emplace_back("f" + std::to_string(l)), y, 1000, 600));
                paras.back().line_segs_reflowed = true;
            }
            model::HwpParagraph host = holding(model::Control::make<model::ControlKind::Table>(std::move(t)));
            model::LineSeg seg = line(y, 0);
            seg.segment_width = 0;
            host.line_segs = {seg};
            host.line_segs_reflowed = true;
            paras.push_back(std::move(host));
            paras.push_back(tagged_line(tags.emplace_back("z"), y + 1600, 1000, 600));
            paras.back().line_segs_reflowed = true;
            const Laid laid = paginate_and_lay(paras, one_column(), kWidth, 30000);
            ASSERT_GE(laid.pages.size(), 3u) << name;
            expect_clipped_pictures_drawn_once(laid, tags, 2, name);
            expect_after_last_piece(laid, paras.size() - 1, name);
        }
}
}  // namespace
}  // namespace drel::layout
namespace drel::layout {
namespace {

// Every text run drawn in a table cell stands inside the cell's box.
void expect_runs_inside_their_cells(const Laid& laid, const std::string& name) {
    for (size_t page = 0; page < laid.pages.size(); ++page)
        for (const auto* cell : find_render_nodes(laid.pages[page].root, RenderNodeKind::TableCell))
            for (const auto* n : find_render_nodes(*cell, RenderNodeKind::TextRun)) {
                const std::string& text = n->as<TextRunNode>()->text;
                if (text.empty() || text[0] == ' ') continue;
                EXPECT_GE(n->bbox.y, cell->bbox.y - 0.5) << name << ", page " << page << ": " << text;
                EXPECT_LE(n->bbox.y + n->bbox.height, cell->bbox.y + cell->bbox.height + 0.5)
                    << name << ", page " << page << ": " << text;
            }
}

// A row of two cells, the first holding lines, a paragraph of one empty
// line holding a picture set from it (not in the line) with a caption
// above, below or beside it, and more lines; the cells are stored as tall
// as their lines alone, so that the row must grow for the picture and its
// caption. Whole on its page or cut over pages (the lines below the picture
// going on a piece of their own where the picture leaves no room for them):
// the caption is drawn once, every line once inside the body and inside its
// cell (none cut off by the cell's box), and the paragraph after the table
// follows its last piece.
TEST(CutTableLines, ACaptionOfAPictureSetFromACellParagraphGrowsItsRow) {
    const model::CaptionDirection sides[] = {model::CaptionDirection::Top, model::CaptionDirection::Bottom,
                                             model::CaptionDirection::Left, model::CaptionDirection::Right};
    for (const model::TextWrap wrap : {model::TextWrap::Square, model::TextWrap::TopAndBottom})
        for (const model::CaptionDirection side : sides)
            for (const int filler : {0, 5, 8, 11, 12, 14}) {
                const std::string name = "wrap " + std::to_string(int(wrap)) + ", caption side " +
                                         std::to_string(int(side)) + ", " + std::to_string(filler) +
                                         " lines before the table";
                std::vector<std::string> tags;
                model::HwpTable t = cut_table_frame();
                t.rows = 1;
                t.cols = 2;
                model::HwpCell first;
                first.col = 0;
                first.row_span = first.col_span = 1;
                first.width = 20000;
                int32_t v = 0;
                for (int l = 0; l < 2; ++l, v += 1600)
                    first.paragraphs.push_back(tagged_line(tags.emplace_back("b" + std::to_string(l)), v, 1000, 600));
                model::HwpParagraph host = tagged_line("", v, 1000, 600);
                host.char_offsets.clear();
                host.char_count = 9;
                model::Picture pic;
                pic.common.treat_as_char = false;
                pic.common.text_wrap = wrap;
                pic.common.vert_rel_to = model::VertRelTo::Para;
                pic.common.vert_align = model::VertAlign::Top;
                pic.common.horz_rel_to = model::HorzRelTo::Column;
                pic.common.width = 6000;
                pic.common.height = 4500;
                model::Caption caption;
                caption.direction = side;
                caption.gap = 850;
                caption.width = 6000;
                caption.paragraphs.push_back(tagged_line(tags.emplace_back("cap"), 0, 1000, 600));
                pic.caption = std::move(caption);
                host.controls.push_back(model::Control::make<model::ControlKind::Picture>(std::move(pic)));
                first.paragraphs.push_back(std::move(host));
                v += 1600;
                for (int l = 0; l < 3; ++l, v += 1600)
                    first.paragraphs.push_back(tagged_line(tags.emplace_back("a" + std::to_string(l)), v, 1000, 600));
                first.height = uint32_t(v - 600 + 282);
                t.cells.push_back(std::move(first));
                t.cells.push_back(tagged_lines_cell(tags, 0, 1, 1, "s", 3));
                t.common.height = t.cells[0].height;
                std::vector<model::HwpParagraph> paras;
                int32_t y = 0;
                for (int l = 0; l < filler; ++l, y += 1600)
                    paras.push_back(tagged_line(tags.emplace_back("f" + std::to_string(l)), y, 1000, 600));
                model::HwpParagraph table_host = holding(model::Control::make<model::ControlKind::Table>(std::move(t)));
                model::LineSeg seg = line(y, 0);
                seg.segment_width = 0;
                table_host.line_segs = {seg};
                paras.push_back(std::move(table_host));
                paras.push_back(tagged_line(tags.emplace_back("z"), y + 1600, 1000, 600));
                for (auto& p : paras) p.line_segs_reflowed = true;
                const Laid laid = paginate_and_lay(paras, one_column(), kWidth, 30000);
                ASSERT_FALSE(laid.pages.empty()) << name;
                expect_each_tag_drawn_once_in_the_body(laid, tags, name);
                expect_runs_inside_their_cells(laid, name);
                expect_after_last_piece(laid, paras.size() - 1, name);
            }
}

}  // namespace
}  // namespace drel::layout

// The body never runs into the footnote area: on every page the lowest body
// line or cell stands at or above the top of the note area as it is drawn
// (its separator included), for paragraphs with stored lines and composed
// ones, placed whole or cut over the page foot, in one column and in two,
// and with the note in a table cell; and a note stands below the column of
// its reference where each column has its own.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "renderer/layout/paginated_page.h"

namespace drel::layout {
namespace {

// Lines of 1000 HWPUNIT with 600 below them: 21.33 px apart at 96 dpi.
constexpr int32_t kLine = 1000;
constexpr int32_t kSpacing = 600;
constexpr int32_t kAdvance = kLine + kSpacing;

model::LineSeg line_seg(int32_t vpos, uint32_t text_start, int32_t width) {
    model::LineSeg s;
    s.text_start = text_start;
    s.vertical_pos = vpos;
    s.line_height = s.text_height = kLine;
    s.baseline_distance = 850;
    s.line_spacing = kSpacing;
    s.segment_width = width;
    return s;
}

// A paragraph of `lines` lines of three letters each, the first at `vpos`.
// Stored lines are the authoring program's; composed ones are ours.
model::HwpParagraph lines_para(size_t lines, int32_t vpos, bool composed, int32_t width) {
    model::HwpParagraph p;
    for (size_t j = 0; j < lines; ++j) {
        p.text += "가나다";
        for (int c = 0; c < 3; ++c) p.char_offsets.push_back(uint32_t(j * 3 + size_t(c)));
        p.line_segs.push_back(line_seg(vpos + int32_t(j) * kAdvance, uint32_t(j * 3), width));
    }
    p.char_shapes.push_back(model::CharShapeRef{0, 0});
    p.char_count = uint32_t(p.text.size() + 1);
    p.line_segs_reflowed = composed;
    return p;
}

// A table of `rows` rows of one line each, `width` wide, with `note` (when
// given) in the cell of row `note_row`.
model::HwpTable noted_table(size_t rows, bool composed, int32_t width, std::optional<model::Control> note,
                            size_t note_row = 0) {
    model::HwpTable t;
    t.common.treat_as_char = false;
    t.common.text_wrap = model::TextWrap::TopAndBottom;
    t.common.vert_rel_to = model::VertRelTo::Para;
    t.common.vert_align = model::VertAlign::Top;
    t.common.horz_rel_to = model::HorzRelTo::Column;
    t.common.width = uint32_t(width);
    t.common.height = uint32_t(rows) * kAdvance;
    t.rows = uint16_t(rows);
    t.cols = 1;
    t.page_break = model::TablePageBreak::RowBreak;
    for (size_t r = 0; r < rows; ++r) {
        model::HwpCell c;
        c.row = uint16_t(r);
        c.row_span = c.col_span = 1;
        c.width = uint32_t(width);
        c.height = kAdvance;
        c.has_margin = true;  // no padding
        c.paragraphs.push_back(lines_para(1, 0, composed, width));
        if (note && r == note_row) c.paragraphs.back().controls.push_back(*note);
        t.cells.push_back(std::move(c));
    }
    return t;
}

// A paragraph holding only a block table (noted_table).
model::HwpParagraph table_para(model::HwpTable t, int32_t vpos, bool composed) {
    model::HwpParagraph p;
    p.line_segs.push_back(line_seg(vpos, 0, 0));
    p.char_count = 9;
    p.line_segs_reflowed = composed;
    p.controls.push_back(model::Control::make<model::ControlKind::Table>(std::move(t)));
    return p;
}

// A footnote of `lines` stored lines.
model::Control footnote(uint16_t number, size_t lines) {
    model::Note n;
    n.number = number;
    n.paragraphs.push_back(lines_para(lines, 0, false, 48000));
    return model::Control::make<model::ControlKind::Footnote>(std::move(n));
}

model::NoteShape note_shape(uint8_t placement = 0) {
    model::NoteShape s;
    s.placement = placement;
    s.separator_margin_top = 850;
    s.separator_margin_bottom = 567;
    s.note_spacing = 283;
    s.separator_line_width = 1;
    return s;
}

using Drawn = Laid;

// Paginates and lays out a section whose footnote shape is note_shape(), as
// a loaded document does.
Drawn lay(const std::vector<model::HwpParagraph>& paras, const model::ColumnDef& cols,
          const text::ResolvedStyleSet& styles = ten_px_styles(), bool hide_empty_lines = false,
          uint8_t placement = 0) {
    const model::NoteShape shape = note_shape(placement);
    return paginate_and_lay(paras, cols, 48000, 30000, styles, &shape, hide_empty_lines);
}

void body_boxes(const RenderNode& n, std::vector<BoundingBox>& out) {
    if (n.is(RenderNodeKind::FootnoteArea)) return;
    if (n.is(RenderNodeKind::TextLine) || n.is(RenderNodeKind::TableCell)) out.push_back(n.bbox);
    for (const RenderNode& c : n.children) body_boxes(c, out);
}

// How far the lowest body line or cell of a page reaches into a note area
// below it (0 when none does).
double worst_overlap(const Drawn& d) {
    double worst = 0.0;
    for (const RenderTree& t : d.pages) {
        std::vector<BoundingBox> areas, body;
        for (const RenderNode& c : t.root.children) {
            if (c.is(RenderNodeKind::FootnoteArea))
                areas.push_back(c.bbox);
            else
                body_boxes(c, body);
        }
        for (const BoundingBox& a : areas)
            for (const BoundingBox& b : body)
                if (b.x < a.x + a.width - 0.5 && a.x < b.x + b.width - 0.5)
                    worst = std::max(worst, b.y + b.height - a.y);
    }
    return worst;
}

// A paragraph of `lines` lines with `control` (a footnote, or a table set in
// the line holding one) after the letters of line `note_line`: the control's
// slot takes 8 units of the text positions there.
model::HwpParagraph noted_para(size_t lines, int32_t vpos, bool composed, int32_t width, size_t note_line,
                               model::Control control) {
    model::HwpParagraph p = lines_para(lines, vpos, composed, width);
    const uint32_t slot = uint32_t(note_line + 1) * 3;
    std::vector<uint32_t> offsets = p.char_offsets.to_vector();
    for (uint32_t& o : offsets)
        if (o >= slot) o += 8;
    p.char_offsets = offsets;
    for (model::LineSeg& s : p.line_segs)
        if (s.text_start >= slot) s.text_start += 8;
    p.char_count += 8;
    p.controls.push_back(std::move(control));
    return p;
}

// A paragraph whose two-row table (without notes) stands at its top, its
// `lines` lines below it with the footnote after line `note_line`.
model::HwpParagraph below_table_para(size_t lines, int32_t vpos, bool composed, int32_t width, size_t note_line) {
    model::HwpParagraph p = noted_para(lines, vpos + 2 * kAdvance, composed, width, note_line, footnote(1, 4));
    p.controls.insert(p.controls.begin(),
                      model::Control::make<model::ControlKind::Table>(noted_table(2, composed, width, std::nullopt)));
    std::vector<uint32_t> offsets = p.char_offsets.to_vector();
    for (uint32_t& o : offsets) o += 8;
    p.char_offsets = offsets;
    for (model::LineSeg& s : p.line_segs)
        if (s.text_start > 0) s.text_start += 8;
    p.char_count += 8;
    return p;
}

enum Holder { kText, kCell, kCellInLine, kTextBelowTable };

struct Case {
    const char* what;
    Holder holder;
    bool composed;
    size_t lines;      // of the holder (rows of the table)
    size_t note_line;  // the line or row of the reference
    uint16_t columns;
};

// `filler` one-line paragraphs in each column (the second holding a note of
// two lines when `earlier_note` is set, so that the case's note adds the
// space between notes), the case's holder of a four-line note, four more
// lines.
std::vector<model::HwpParagraph> case_paragraphs(const Case& c, size_t filler, bool earlier_note) {
    const int32_t width = 48000 / c.columns;
    std::vector<model::HwpParagraph> paras;
    int32_t v = 0;
    for (size_t k = 0; k < filler * c.columns; ++k) {
        paras.push_back(earlier_note && k == 1 ? noted_para(1, v, c.composed, width, 0, footnote(2, 2))
                                               : lines_para(1, v, c.composed, width));
        v += kAdvance;
    }
    if (c.holder == kText) {
        paras.push_back(noted_para(c.lines, v, c.composed, width, c.note_line, footnote(1, 4)));
    } else if (c.holder == kCell) {
        paras.push_back(
            table_para(noted_table(c.lines, c.composed, width, footnote(1, 4), c.note_line), v, c.composed));
    } else if (c.holder == kTextBelowTable) {
        paras.push_back(below_table_para(c.lines, v, c.composed, width, c.note_line));
        v += 2 * kAdvance;
    } else {
        // A one-row table of a line's height, 40 px wide, in the line.
        model::HwpTable t = noted_table(1, c.composed, 3000, footnote(1, 4), 0);
        t.common.treat_as_char = true;
        t.common.height = t.cells[0].height = kLine;
        paras.push_back(noted_para(c.lines, v, c.composed, width, c.note_line,
                                   model::Control::make<model::ControlKind::Table>(std::move(t))));
    }
    v += int32_t(c.lines) * kAdvance;
    for (size_t k = 0; k < 4; ++k) {
        paras.push_back(lines_para(1, v, c.composed, width));
        v += kAdvance;
    }
    return paras;
}

}  // namespace

TEST(NoteRoom, BodyStaysAboveTheNoteAreaAsDrawn) {
    // One-line paragraphs fill the page, then comes the paragraph (or the
    // table) holding the note, then more lines. As the filler grows, the
    // holder reaches the page foot: it, or the line or row of the note's
    // reference, goes on to the next page with the note, or the lines below
    // the reference do, never running into the note area.
    const Case cases[] = {
        {"stored lines, whole", kText, false, 1, 0, 1},
        {"composed lines, whole", kText, true, 1, 0, 1},
        {"stored lines, cut, note on the last line", kText, false, 6, 5, 1},
        {"composed lines, cut, note on the last line", kText, true, 6, 5, 1},
        {"stored lines, cut, note on the first line", kText, false, 6, 0, 1},
        {"composed lines, cut, note on the first line", kText, true, 6, 0, 1},
        {"stored lines, two columns", kText, false, 1, 0, 2},
        {"composed lines, two columns", kText, true, 1, 0, 2},
        {"stored lines, two columns, cut", kText, false, 6, 2, 2},
        {"stored cell, whole", kCell, false, 1, 0, 1},
        {"composed cell, whole", kCell, true, 1, 0, 1},
        {"stored cells, cut", kCell, false, 6, 4, 1},
        {"composed cells, cut", kCell, true, 6, 4, 1},
        {"stored cells, two columns", kCell, false, 3, 1, 2},
        {"composed cells, two columns", kCell, true, 3, 1, 2},
        {"stored lines, table in a line", kCellInLine, false, 1, 0, 1},
        {"composed lines, table in a line", kCellInLine, true, 1, 0, 1},
        {"stored lines, cut, table in the first line", kCellInLine, false, 6, 0, 1},
        {"stored lines, two columns, table in a line", kCellInLine, false, 1, 0, 2},
        {"stored lines below a table", kTextBelowTable, false, 2, 1, 1},
        {"composed lines below a table", kTextBelowTable, true, 2, 1, 1},
    };
    for (const Case& c : cases) {
        model::ColumnDef cols;
        cols.column_count = c.columns;
        cols.same_width = true;
        for (size_t filler = 8; filler <= 18; ++filler) {
            for (const bool earlier_note : {false, true}) {
                SCOPED_TRACE(fmt::format("{}, {} lines before{}", c.what, filler, earlier_note ? ", a note" : ""));
                const Drawn d = lay(case_paragraphs(c, filler, earlier_note), cols);
                EXPECT_LE(worst_overlap(d), 0.5);
                // Every note is listed once, and drawn.
                size_t listed = 0, drawn = 0;
                for (const text::PageContent& pg : d.pagination.pages) listed += pg.footnotes.size();
                for (const RenderTree& t : d.pages)
                    for (const RenderNode& n : t.root.children)
                        if (n.is(RenderNodeKind::FootnoteArea)) ++drawn;
                EXPECT_EQ(listed, earlier_note ? 2u : 1u);
                EXPECT_GE(drawn, 1u);
            }
        }
    }
}

TEST(NoteRoom, StoredLinesCutOverColumnsSetTheirNotesUnderTheColumnOfTheReference) {
    // Two columns, notes below each column. The stored layout cuts a
    // six-line paragraph after its second line and goes on at the top of the
    // second column; the note referenced in the line at `note_line` stands
    // under the column holding that line.
    struct Case {
        size_t note_line;
        uint16_t column;
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {5, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("note on line {}", c.note_line));
        std::vector<model::HwpParagraph> paras;
        for (int32_t k = 0; k < 12; ++k) paras.push_back(lines_para(1, k * kAdvance, false, 24000));
        model::HwpParagraph p = noted_para(6, 12 * kAdvance, false, 24000, c.note_line, footnote(1, 4));
        for (size_t j = 2; j < p.line_segs.size(); ++j) p.line_segs[j].vertical_pos = int32_t(j - 2) * kAdvance;
        paras.push_back(std::move(p));
        for (int32_t k = 0; k < 4; ++k) paras.push_back(lines_para(1, (4 + k) * kAdvance, false, 24000));
        model::ColumnDef cols;
        cols.column_count = 2;
        cols.same_width = true;
        const Drawn d = lay(paras, cols);
        ASSERT_EQ(d.pagination.pages.size(), 1u);
        const text::PageContent& pg = d.pagination.pages[0];
        ASSERT_EQ(pg.footnotes.size(), 1u);
        ASSERT_EQ(pg.footnote_columns.size(), 1u);
        EXPECT_EQ(pg.footnote_columns[0], c.column);
        EXPECT_LE(worst_overlap(d), 0.5);
    }
}

TEST(NoteRoom, StoredPiecesOverColumnsKeepTheirNotesRoom) {
    // Two columns, the notes below each column or across the body below
    // both. The stored layout cuts a paragraph of `lines` lines after line
    // `cut`, going on at the top of the second column, and holds a four-line
    // note on line `note_line`; the filler lines above push the first piece
    // down to the column foot, or the second piece fills its column: where
    // the note does not fit under the piece holding its reference, the lines
    // that would run into the note area go on to the next column or page.
    struct Case {
        size_t lines, cut, note_line;
    } cases[] = {{6, 2, 0}, {6, 2, 1}, {6, 4, 3}, {20, 2, 10}, {20, 2, 19}};
    for (const Case& c : cases) {
        for (int32_t filler = 10; filler <= 16; ++filler) {
            for (const uint8_t placement : {0, 1}) {
                SCOPED_TRACE(fmt::format("{} lines cut after {}, note on line {}, {} lines before, placement {}",
                                         c.lines, c.cut, c.note_line, filler, placement));
                std::vector<model::HwpParagraph> paras;
                for (int32_t k = 0; k < filler; ++k) paras.push_back(lines_para(1, k * kAdvance, false, 24000));
                model::HwpParagraph p =
                    noted_para(c.lines, filler * kAdvance, false, 24000, c.note_line, footnote(1, 4));
                for (size_t j = c.cut; j < p.line_segs.size(); ++j)
                    p.line_segs[j].vertical_pos = int32_t(j - c.cut) * kAdvance;
                paras.push_back(std::move(p));
                for (int32_t k = 0; k < 4; ++k)
                    paras.push_back(lines_para(1, int32_t(c.lines - c.cut) * kAdvance + k * kAdvance, false, 24000));
                model::ColumnDef cols;
                cols.column_count = 2;
                cols.same_width = true;
                const Drawn d = lay(paras, cols, ten_px_styles(), false, placement);
                EXPECT_LE(worst_overlap(d), 0.5);
                size_t listed = 0;
                for (const text::PageContent& pg : d.pagination.pages) listed += pg.footnotes.size();
                EXPECT_EQ(listed, 1u);
            }
        }
    }
}

TEST(NoteRoom, AParagraphKeptWithTheNextGoesOnWithItWhenTheirNotesLeaveNoRoom) {
    // One-line paragraphs fill the page, then a one-line paragraph kept with
    // the next one, then a three-line paragraph or a table of three rows; a
    // four-line note stands in the kept paragraph, in the first line or row
    // of the next one, or in both. As the filler grows, the pair reaches
    // the page foot: the kept paragraph stays with the next one's start,
    // the room of the notes of both counted, and no line runs into the note
    // area.
    struct Case {
        const char* what;
        bool note_kept, note_next, table_next;
    } cases[] = {
        {"note in the kept paragraph", true, false, false},
        {"note in the next paragraph", false, true, false},
        {"notes in both", true, true, false},
        {"note in the kept paragraph, a table next", true, false, true},
        {"note in the next table's first row", false, true, true},
        {"notes in both, a table next", true, true, true},
    };
    text::ResolvedStyleSet styles = ten_px_styles();
    styles.para_styles.push_back(styles.para_styles[0]);
    styles.para_styles[1].keep_with_next = 1;
    for (const Case& c : cases) {
        for (size_t filler = 8; filler <= 18; ++filler) {
            SCOPED_TRACE(fmt::format("{}, {} lines before", c.what, filler));
            std::vector<model::HwpParagraph> paras;
            int32_t v = 0;
            for (size_t k = 0; k < filler; ++k, v += kAdvance) paras.push_back(lines_para(1, v, true, 48000));
            model::HwpParagraph kept =
                c.note_kept ? noted_para(1, v, true, 48000, 0, footnote(1, 4)) : lines_para(1, v, true, 48000);
            kept.para_shape_id = 1;
            paras.push_back(std::move(kept));
            v += kAdvance;
            if (c.table_next)
                paras.push_back(table_para(
                    noted_table(3, true, 48000, c.note_next ? std::optional(footnote(2, 4)) : std::nullopt), v, true));
            else
                paras.push_back(c.note_next ? noted_para(3, v, true, 48000, 0, footnote(2, 4))
                                            : lines_para(3, v, true, 48000));
            v += 3 * kAdvance;
            for (size_t k = 0; k < 2; ++k, v += kAdvance) paras.push_back(lines_para(1, v, true, 48000));
            model::ColumnDef cols;
            cols.column_count = 1;
            const Drawn d = lay(paras, cols, styles);
            EXPECT_LE(worst_overlap(d), 0.5);
            // The first page of each of the two.
            auto page_of = [&](size_t para) {
                for (size_t k = 0; k < d.pagination.pages.size(); ++k)
                    for (const text::ColumnContent& col : d.pagination.pages[k].columns)
                        for (const text::PageItem& it : col.items)
                            if (it.para_index() == para) return k;
                return SIZE_MAX;
            };
            EXPECT_EQ(page_of(filler), page_of(filler + 1));
            EXPECT_NE(page_of(filler), SIZE_MAX);
        }
    }
}

TEST(NoteRoom, BlankLinesHiddenAtThePageFootTakeNoRoom) {
    // With empty lines hidden at a page foot, blank paragraphs follow a
    // paragraph holding a note: the blank lines that do not fit above the
    // note area are hidden, drawn where the flow stands as tall as nothing,
    // never over the notes (nor from their stored places below them).
    for (const bool composed : {false, true}) {
        size_t hiding = 0;  // cases with a blank line hidden
        for (size_t filler = 8; filler <= 18; ++filler) {
            SCOPED_TRACE(fmt::format("{} lines, {} lines before", composed ? "composed" : "stored", filler));
            std::vector<model::HwpParagraph> paras;
            int32_t v = 0;
            for (size_t k = 0; k < filler; ++k, v += kAdvance) paras.push_back(lines_para(1, v, composed, 48000));
            paras.push_back(noted_para(1, v, composed, 48000, 0, footnote(1, 4)));
            v += kAdvance;
            for (size_t k = 0; k < 3; ++k, v += kAdvance) {
                model::HwpParagraph blank = lines_para(1, v, composed, 48000);
                blank.text.clear();
                blank.char_offsets = std::vector<uint32_t>{};
                blank.char_count = 1;
                blank.line_segs.resize(1);
                paras.push_back(std::move(blank));
            }
            for (size_t k = 0; k < 3; ++k, v += kAdvance) paras.push_back(lines_para(1, v, composed, 48000));
            model::ColumnDef cols;
            cols.column_count = 1;
            const Drawn d = lay(paras, cols, ten_px_styles(), true);
            EXPECT_LE(worst_overlap(d), 0.5);
            hiding += !d.pagination.hidden_empty_paras.empty();
        }
        EXPECT_GE(hiding, 3u);
    }
}

}  // namespace drel::layout

#include "renderer/height_measurer.h"

#include <cmath>

#include <gtest/gtest.h>

#include "renderer/pagination/pagination_fixtures.h"

namespace drel::text {
namespace {

using namespace drel::testing::pg;

double px(double v) { return v * 96.0 / 7200.0; }

model::HwpCell sized_cell(uint16_t row, uint16_t col, uint16_t row_span, uint32_t height, size_t lines = 0) {
    model::HwpCell c = cell(row, col, lines);
    c.row_span = row_span;
    c.height = height;
    if (lines == 0) c.paragraphs.clear();
    return c;
}

TEST(MeasureTable, NoRows) {
    model::HwpTable t;
    const MeasuredTable m = measure_table(kDpi, t, 3, 1, styles());
    EXPECT_TRUE(m.row_heights.empty());
    EXPECT_EQ(m.row_offsets, std::vector<double>{0.0});
    EXPECT_EQ(m.total_height, 0.0);
    EXPECT_EQ(m.para_index, 3u);
    EXPECT_EQ(m.control_index, 1u);
}

TEST(MeasureTable, PaddingOverHalfTheDeclaredHeightKeepsTheHeight) {
    model::HwpTable t;
    t.rows = 1;
    t.cols = 1;
    model::HwpCell c = sized_cell(0, 0, 1, 500, 0);
    c.padding = {0, 0, 300, 300};
    t.cells.push_back(c);
    const MeasuredTable m = measure_table(kDpi, t, 0, 0, styles());
    EXPECT_DOUBLE_EQ(m.row_heights[0], px(500));
    // The paddings are scaled to take half the cell together.
    EXPECT_NEAR(m.cells[0].padding_top, px(125), 1e-12);
    EXPECT_NEAR(m.cells[0].padding_bottom, px(125), 1e-12);
}

TEST(MeasureTable, ContentUnderPaddingBelowTheDeclaredHeightGrowsTheRow) {
    // A 20 px line in a cell declared 30 px high. Padding of 10 + 10 px is
    // more than half the height but drawn as it is, so the row takes
    // 10 + 20 + 10; padding of the whole height is squeezed, so the row
    // keeps its declared height.
    const struct {
        int16_t pad_px;
        double row;
    } cases[] = {{10, 40.0}, {15, 30.0}, {5, 30.0}};
    for (const auto& k : cases) {
        model::HwpTable t;
        t.rows = 1;
        t.cols = 1;
        model::HwpCell c = sized_cell(0, 0, 1, 30 * kPx, 1);
        c.has_margin = true;
        c.padding = {0, 0, int16_t(k.pad_px * kPx), int16_t(k.pad_px * kPx)};
        t.cells.push_back(c);
        const MeasuredTable m = measure_table(kDpi, t, 0, 0, styles());
        EXPECT_NEAR(m.row_heights[0], k.row, 1e-9) << k.pad_px;
    }
}

TEST(MeasureTable, PaddingOfALowCellIsSqueezedOnlyWhileItsContentFitsTheCell) {
    // A cell declared 30 px high with 15 + 15 px of padding: while its
    // content fits the 30 px, the padding takes half of it (7.5 px a side)
    // and the row keeps the height; content taller than that grows the row
    // with the padding whole, and the cell's padding is measured whole too,
    // as the row counts it and the cell is drawn. Padding less than the
    // height is never squeezed.
    const struct {
        int16_t declared_px, pad_px;
        size_t lines;  // of 20 px
        double row, pad;
    } cases[] = {{30, 15, 1, 30.0, 7.5}, {30, 15, 3, 90.0, 15.0}, {30, 15, 2, 70.0, 15.0}, {60, 15, 3, 90.0, 15.0}};
    for (const auto& k : cases) {
        model::HwpTable t;
        t.rows = 1;
        t.cols = 1;
        model::HwpCell c = sized_cell(0, 0, 1, uint32_t(k.declared_px * kPx), k.lines);
        c.padding = {0, 0, int16_t(k.pad_px * kPx), int16_t(k.pad_px * kPx)};
        t.cells.push_back(c);
        const MeasuredTable m = measure_table(kDpi, t, 0, 0, styles());
        const std::string what = std::to_string(k.declared_px) + " px, " + std::to_string(k.lines) + " lines";
        EXPECT_NEAR(m.row_heights[0], k.row, 1e-9) << what;
        EXPECT_NEAR(m.cells[0].padding_top, k.pad, 1e-9) << what;
        EXPECT_NEAR(m.cells[0].padding_bottom, k.pad, 1e-9) << what;
    }
}

TEST(MeasureTable, CellWithColumnsIsAsTallAsItsTallestColumn) {
    // Four 20 px paragraphs, two in each of two columns: 40 px, not 80.
    for (const auto& [count, height] : std::vector<std::pair<uint16_t, double>>{{2, 40.0}, {1, 80.0}}) {
        model::HwpTable t;
        t.rows = 1;
        t.cols = 1;
        model::HwpCell c = sized_cell(0, 0, 1, 0, 0);
        for (int32_t v : {0, 20, 0, 20}) c.paragraphs.push_back(text_para(1, count >= 2 ? v : 0));
        model::ColumnDef cols;
        cols.column_count = count;
        cols.same_width = true;
        c.paragraphs[0].controls.push_back(control<model::ControlKind::ColumnDef>(cols));
        t.cells.push_back(c);
        const MeasuredTable m = measure_table(kDpi, t, 0, 0, styles());
        EXPECT_NEAR(m.row_heights[0], height, 1e-9) << count;
    }
}

TEST(MeasureTable, CellWithColumnsOfComposedLinesIsAsTallAsItsTallestColumn) {
    // Five 20 px paragraphs we composed (no stored places) in two columns:
    // balanced, three and two (60 px); normal columns of a 40 px cell, two
    // and three (60 px); normal columns of a cell of no set height keep all
    // five in the first (100 px).
    const struct {
        uint8_t type;
        uint32_t cell_height;
        double height;
    } cases[] = {{1, 0, 60.0}, {0, 40 * kPx, 60.0}, {0, 0, 100.0}};
    for (const auto& c : cases) {
        model::HwpTable t;
        t.rows = 1;
        t.cols = 1;
        model::HwpCell cell = sized_cell(0, 0, 1, c.cell_height, 0);
        for (int k = 0; k < 5; ++k) {
            cell.paragraphs.push_back(text_para(1));
            cell.paragraphs.back().line_segs_reflowed = true;
        }
        cell.paragraphs[0].controls.push_back(control<model::ControlKind::ColumnDef>(columns(2, c.type)));
        t.cells.push_back(cell);
        const MeasuredTable m = measure_table(kDpi, t, 0, 0, styles());
        EXPECT_NEAR(m.row_heights[0], c.height, 1e-9) << int(c.type) << " " << c.cell_height;
    }
}

TEST(MeasureTable, CellWithComposedColumnsIsAsTallAsWithTheirStoredLines) {
    // Four 20 px lines 30 px apart in two balanced columns, two in each: the
    // tallest column reaches 50 px down, the spacing after its last line
    // below it, whether our composer set the lines or they were stored.
    for (const bool composed : {false, true}) {
        model::HwpTable t;
        t.rows = 1;
        t.cols = 1;
        model::HwpCell c = sized_cell(0, 0, 1, 0, 0);
        for (int32_t v : {0, 30, 0, 30}) {
            c.paragraphs.push_back(text_para(1, composed ? 0 : v));
            c.paragraphs.back().line_segs[0].line_spacing = 10 * kPx;
            c.paragraphs.back().line_segs_reflowed = composed;
        }
        c.paragraphs[0].controls.push_back(control<model::ControlKind::ColumnDef>(columns(2, 1)));
        t.cells.push_back(c);
        const MeasuredTable m = measure_table(kDpi, t, 0, 0, styles());
        EXPECT_NEAR(m.row_heights[0], 50.0, 1e-9) << composed;
    }
}

TEST(MeasureTable, SpanningCellFillsTheZeroRow) {
    model::HwpTable t;
    t.rows = 2;
    t.cols = 2;
    t.cells.push_back(sized_cell(0, 0, 2, 3000));
    t.cells.push_back(sized_cell(0, 1, 1, 1000));
    const MeasuredTable m = measure_table(kDpi, t, 0, 0, styles());
    ASSERT_EQ(m.row_heights.size(), 2u);
    EXPECT_DOUBLE_EQ(m.row_heights[0], px(1000));
    EXPECT_DOUBLE_EQ(m.row_heights[1], px(2000));
    EXPECT_DOUBLE_EQ(m.row_offsets[2], px(3000));
}

TEST(MeasureTable, SpanningCellDeclaredTallerThanItsRowsGrowsTheLastOne) {
    // Rows of 1000 each beside a cell spanning both, declared 2200: the
    // second row takes the 200 over.
    model::HwpTable t;
    t.rows = 2;
    t.cols = 2;
    t.cells.push_back(sized_cell(0, 0, 2, 2200));
    t.cells.push_back(sized_cell(0, 1, 1, 1000));
    t.cells.push_back(sized_cell(1, 1, 1, 1000));
    const MeasuredTable m = measure_table(kDpi, t, 0, 0, styles());
    ASSERT_EQ(m.row_heights.size(), 2u);
    EXPECT_DOUBLE_EQ(m.row_heights[0], px(1000));
    EXPECT_DOUBLE_EQ(m.row_heights[1], px(1200));
}

TEST(MeasureTable, TwoZeroRowsShareTheSpan) {
    model::HwpTable t;
    t.rows = 2;
    t.cols = 1;
    t.cells.push_back(sized_cell(0, 0, 2, 3000));
    const MeasuredTable m = measure_table(kDpi, t, 0, 0, styles());
    EXPECT_DOUBLE_EQ(m.row_heights[0], px(1500));
    EXPECT_DOUBLE_EQ(m.row_heights[1], px(1500));
}

// An in-line table is scaled to its declared height when its rows come out
// more than a pixel taller; not when that height holds less than half of
// them (a writer that stored no laid-out size: the rows' lines would be set
// over each other).
TEST(MeasureTable, InlineTableScaledOnlyBeyondOnePixel) {
    for (const auto& [declared, scaled] : {std::pair{2963u, false}, std::pair{2850u, true}, std::pair{1500u, true},
                                           std::pair{1400u, false}, std::pair{300u, false}}) {
        model::HwpTable t = block_table({1, 1});  // 40 px of rows
        t.common.treat_as_char = true;
        t.common.height = declared;
        const MeasuredTable m = measure_table(kDpi, t, 0, 0, styles());
        const double total = m.row_heights[0] + m.row_heights[1];
        if (scaled)
            EXPECT_NEAR(total, px(declared), 1e-9);
        else
            EXPECT_DOUBLE_EQ(total, 40.0);
    }
}

TEST(MeasureTable, SideCaptionAddsNothing) {
    model::HwpTable t = block_table({1});
    model::Caption cap;
    cap.direction = model::CaptionDirection::Left;
    cap.paragraphs.push_back(text_para(2));
    t.caption = cap;
    EXPECT_DOUBLE_EQ(measure_table(kDpi, t, 0, 0, styles()).total_height, 20.0);
    t.caption->direction = model::CaptionDirection::Bottom;
    t.caption->gap = 750;
    const MeasuredTable m = measure_table(kDpi, t, 0, 0, styles());
    EXPECT_DOUBLE_EQ(m.caption_height, 40.0);
    EXPECT_DOUBLE_EQ(m.total_height, 20.0 + 40.0 + 10.0);
}

// A caption whose paragraphs hold segments without heights (a reader's
// stand-ins, the caption not yet composed) still takes its line; real
// segments count as stored, and a paragraph without any is estimated.
TEST(MeasureCaption, HeightlessSegmentsCountOneLineOfTheTextSize) {
    struct Case {
        std::vector<model::LineSeg> segs;
        double height;
    };
    model::LineSeg stored;
    stored.line_height = 1500;
    stored.line_spacing = 300;
    for (const Case& c : {Case{{model::LineSeg{}}, 20.0}, Case{{stored}, 20.0}, Case{{}, 20.0}}) {
        model::Caption cap;
        model::HwpParagraph p;
        p.text = "caption";
        p.char_shapes.push_back(model::CharShapeRef{0, 0});
        p.line_segs = c.segs;
        cap.paragraphs.push_back(p);
        EXPECT_DOUBLE_EQ(measure_caption_height(kDpi, &cap, styles()), c.height) << c.segs.size();
    }
}

// A chain of tables nested `levels` deep, each cell holding the next table.
model::HwpTable nested(size_t levels) {
    model::HwpTable t = block_table({1});
    if (levels > 1) {
        model::HwpParagraph p;
        p.controls.push_back(control<model::ControlKind::Table>(nested(levels - 1)));
        t.cells[0].paragraphs.push_back(std::move(p));
    }
    return t;
}

TEST(MeasureTable, EleventhLevelMeasuresEmpty) {
    // Each level adds its own line (20 px) and the line of the paragraph that
    // holds the next table (20 px). Ten levels end in a plain one-line table;
    // with eleven, the table at depth 10 counts as empty.
    EXPECT_DOUBLE_EQ(measure_table(kDpi, nested(10), 0, 0, styles()).total_height, 9 * 40.0 + 20.0);
    EXPECT_DOUBLE_EQ(measure_table(kDpi, nested(11), 0, 0, styles()).total_height, 10 * 40.0);
}

// A table set in a cell's flow stands between its outer margins, and the
// line of its paragraph that the stored layout (or drel's composition) set
// under it (no width, no text) takes no room; a table behind the text takes
// none, its paragraph's line keeps its own. The outer cell holds a 20 px
// line, then the paragraph of a 20 px table with 3 px margins above and
// below.
TEST(MeasureTable, NestedTableInTheCellFlowTakesItsMarginsNotTheLineUnderIt) {
    struct Case {
        model::TextWrap wrap;
        bool composed;  // the holder's line composed by drel
        double total;
    };
    for (const Case& c : {Case{model::TextWrap::TopAndBottom, false, 20.0 + 3.0 + 20.0 + 3.0},
                          Case{model::TextWrap::TopAndBottom, true, 20.0 + 3.0 + 20.0 + 3.0},
                          Case{model::TextWrap::BehindText, false, 20.0 + 20.0}}) {
        model::HwpTable inner = block_table({1});
        inner.common.text_wrap = c.wrap;
        inner.outer_margin[2] = int16_t(3 * kPx);
        inner.outer_margin[3] = int16_t(3 * kPx);
        model::HwpParagraph holder;
        holder.line_segs.push_back(seg(20, 20, 0, 0, 0));
        holder.line_segs_reflowed = c.composed;
        holder.controls.push_back(control<model::ControlKind::Table>(std::move(inner)));
        model::HwpTable outer = block_table({1});
        outer.cells[0].paragraphs.push_back(std::move(holder));
        EXPECT_DOUBLE_EQ(measure_table(kDpi, outer, 0, 0, styles()).total_height, c.total)
            << int(c.wrap) << " " << c.composed;
    }
}

TEST(MeasureTable, LinesNoLayoutSetsTakeTheirFixedPitch) {
    // A cell of paragraphs no stored layout sets (a converted document's):
    // an empty one, one of text, and a last one at the 20 px face of the
    // text. A fixed pitch is each line's whole room, also below the face,
    // as the lines composed for them are stacked; a least pitch below the
    // face leaves the line the face's height.
    struct Case {
        uint8_t kind;
        double value;  // px
        double total;
    };
    for (const Case& c : {Case{1, 5.0, 5.0 + 5.0 + 20.0}, Case{1, 30.0, 30.0 + 30.0 + 20.0},
                          Case{3, 5.0, 20.0 + 20.0 + 20.0}}) {
        text::ResolvedStyleSet st = styles();
        text::ResolvedParaStyle pitch;
        pitch.line_spacing_type = c.kind;
        pitch.line_spacing = c.value;
        st.para_styles.push_back(pitch);
        model::HwpTable t;
        t.rows = 1;
        t.cols = 1;
        model::HwpCell cell = sized_cell(0, 0, 1, 0, 0);
        for (const char* text : {"", "text"}) {
            model::HwpParagraph p;
            p.text = text;
            for (uint32_t i = 0; i < p.text.size(); ++i) p.char_offsets.push_back(i);
            p.char_count = uint32_t(p.text.size() + 1);
            p.para_shape_id = 1;
            cell.paragraphs.push_back(std::move(p));
        }
        cell.paragraphs.push_back(text_para(1));
        cell.paragraphs.back().line_segs.clear();
        t.cells.push_back(cell);
        EXPECT_NEAR(measure_table(kDpi, t, 0, 0, st).total_height, c.total, 1e-9)
            << int(c.kind) << " " << c.value;
    }
}

TEST(RemainingRowContentHeight, SkipsWholeShownLines) {
    MeasuredTable t;
    t.row_heights = {100.0};
    MeasuredCell c;
    c.row = 0;
    c.row_span = 1;
    c.line_heights = {20, 20, 20, 20};
    c.content_height = 80;
    t.cells.push_back(c);
    EXPECT_EQ(remaining_row_content_height(t, 0, 0.0), std::make_pair(80.0, 100.0));
    EXPECT_EQ(remaining_row_content_height(t, 0, 40.0).first, 40.0);
    EXPECT_EQ(remaining_row_content_height(t, 3, 0.0), std::make_pair(0.0, 0.0));
}

// The cells by row and the cells' kept line sums give every row's remaining
// height and resume offset, and every cell's first line not shown, as going
// over every cell and every line does, bit for bit, whatever the cells'
// spans (one spanning no row, one past the last row), lines (trailing parts
// out of range among them), tables held and places shown; each row lists
// the cells that lie in it, in table order.
TEST(RemainingRowContentHeight, CellsByRowGiveWhatGoingOverEveryCellGives) {
    MeasuredTable plain;
    plain.row_heights = {31.3, 17.0, 44.9, 12.1, 60.7, 25.0, 9.4, 38.2};
    plain.cell_spacing = 1.7;
    auto add = [&](size_t row, size_t col, size_t span, std::vector<double> lines, double content,
                   std::vector<NestedCut> cuts = {}) {
        MeasuredCell c;
        c.row = row;
        c.col = col;
        c.row_span = span;
        c.line_heights = lines;
        c.line_trailing.assign(lines.size(), 0.0);
        if (!lines.empty()) c.line_trailing.back() = 2.3;
        c.padding_top = 1.1 * double(col);
        c.padding_bottom = 0.7;
        c.content_height = content;
        c.has_nested_table = !cuts.empty();
        c.nested_cuts = std::move(cuts);
        index_nested_cuts(c);
        plain.cells.push_back(std::move(c));
    };
    for (size_t r = 0; r < plain.row_heights.size(); ++r) {
        std::vector<double> lines;
        for (size_t k = 0; k <= r % 4; ++k) lines.push_back(6.1 + 0.37 * double(k) + 0.1 * double(r));
        double sum = 0.0;
        for (double v : lines) sum += v;
        add(r, 0, 1, lines, sum);
    }
    add(1, 1, 3, {7.3, 7.3, 9.1, 7.3, 11.9, 7.3, 7.3}, 57.5);  // rows 1-3
    add(0, 2, 2, {}, 40.0);                                       // not lines
    add(4, 1, 2, {5.5}, 70.0, {{3.0, 19.5}, {18.0, 41.2}, {40.0, 52.6}});
    add(5, 2, 0, {4.4, 4.4, 4.4}, 13.2);                          // spans no row
    add(6, 1, 9, {8.8, 8.8, 8.8, 8.8, 8.8}, 44.0);                // past the last row
    add(2, 0, 1, {3.3, 3.3, 3.3, 3.3}, 13.2);                     // again at (2, 0)
    add(3, 1, 1, {9.7, 0.3, 12.2, 4.1, 6.6, 0.9}, 33.8);
    plain.cells.back().line_trailing = {-1.0, 5.0, 12.0, 0.4, 9.0};  // one short
    MeasuredTable indexed = plain;
    index_table_rows(indexed);
    for (MeasuredCell& c : indexed.cells) index_cell_lines(c);
    for (size_t i = 0; i < plain.cells.size(); ++i)
        for (double shown = 0.0; shown < 80.0; shown += 0.29) {
            const CellResume want = resume_cell_lines(plain.cells[i], shown);
            const CellResume got = resume_cell_lines(indexed.cells[i], shown);
            EXPECT_EQ(got.line, want.line) << "cell " << i << " shown " << shown;
            EXPECT_EQ(got.top, want.top) << "cell " << i << " shown " << shown;
        }

    const size_t n = plain.row_heights.size();
    ASSERT_EQ(indexed.row_cell_begin.size(), n + 1);
    for (size_t r = 0; r < n; ++r) {
        std::vector<size_t> want;
        for (size_t i = 0; i < plain.cells.size(); ++i) {
            const MeasuredCell& c = plain.cells[i];
            if (c.row <= r && r < c.row + std::max<size_t>(c.row_span, 1)) want.push_back(i);
        }
        const std::vector<size_t> got(indexed.row_cells.begin() + std::ptrdiff_t(indexed.row_cell_begin[r]),
                                      indexed.row_cells.begin() + std::ptrdiff_t(indexed.row_cell_begin[r + 1]));
        EXPECT_EQ(got, want) << "row " << r;
    }
    size_t differ = 0, cut = 0;
    for (size_t r = 0; r <= n + 1; ++r)
        for (double shown = 0.0; shown < 80.0; shown += 0.61) {
            SCOPED_TRACE(::testing::Message() << "row " << r << " shown " << shown);
            const auto want = remaining_row_content_height(plain, r, shown);
            EXPECT_EQ(remaining_row_content_height(indexed, r, shown), want);
            EXPECT_EQ(resume_row_offset(indexed, r, shown), resume_row_offset(plain, r, shown));
            if (want != remaining_row_content_height(plain, r, 0.0)) ++cut;
            differ += resume_row_offset(plain, r, shown) != shown;
        }
    // The windows go through lines and nested tables, not only past them.
    EXPECT_GT(cut, 100u);
    EXPECT_GT(differ, 100u);

    // A measured table comes with its cells by row.
    model::HwpTable t;
    t.rows = 3;
    t.cols = 2;
    t.cells = {sized_cell(0, 0, 2, 2000, 1), sized_cell(0, 1, 1, 1000, 1), sized_cell(1, 1, 1, 1000, 2),
               sized_cell(2, 0, 1, 1000, 1), sized_cell(2, 1, 1, 1000, 1)};
    const MeasuredTable m = measure_table(kDpi, t, 0, 0, styles());
    EXPECT_EQ(m.row_cell_begin, (std::vector<size_t>{0, 2, 4, 6}));
    EXPECT_EQ(m.row_cells, (std::vector<size_t>{0, 1, 0, 2, 3, 4}));
    EXPECT_EQ(m.cells[2].line_tops.size(), m.cells[2].line_heights.size() + 1);
    EXPECT_EQ(m.cells[2].line_reach.size(), m.cells[2].line_heights.size());
}

// A cell of three one-line paragraphs, each line 20 px with 10 px of line
// spacing: a line counts as shown once its own 20 px fit, its spacing may
// run past the cut (52 px show two lines, 49 px one).
TEST(ResumeCellLines, ALineIsShownWhenItFitsWithoutItsLineSpacing) {
    model::HwpTable t;
    t.rows = 1;
    t.cols = 1;
    model::HwpCell c = cell(0, 0, 0);
    c.paragraphs.clear();
    for (int32_t k = 0; k < 3; ++k) {
        c.paragraphs.push_back(text_para(1, 30 * k, "a"));
        c.paragraphs.back().line_segs[0].line_spacing = 10 * kPx;
    }
    t.cells.push_back(c);
    const MeasuredTable m = measure_table(kDpi, t, 0, 0, styles());
    ASSERT_EQ(m.cells.size(), 1u);
    struct Case {
        double shown;
        size_t line;
        double top;
    } cases[] = {{49, 1, 30}, {52, 2, 60}, {80, 3, 80}};
    for (const Case& k : cases) {
        const CellResume at = resume_cell_lines(m.cells[0], k.shown);
        EXPECT_EQ(at.line, k.line) << k.shown;
        EXPECT_DOUBLE_EQ(at.top, k.top) << k.shown;
    }
}

// A cell holding a 20 px line, then a table of a row with one 20 px line and
// a row with two, each row with 5 px of padding above and below (rows of 30
// and 50 px from 20 px down the content). A cut through the cell's own line
// or a nested line, or in the first min(half, 10 px) of a nested row, goes
// on from the top of that line (a row's first line: of the row); one
// elsewhere goes on where it was.
TEST(ResumeNestedOffset, ACutThroughALineOfANestedTableGoesOnFromItsTop) {
    model::HwpTable inner = block_table({1, 2});
    for (model::HwpCell& c : inner.cells) c.padding = {0, 0, int16_t(5 * kPx), int16_t(5 * kPx)};
    model::HwpParagraph holder;
    holder.controls.push_back(control<model::ControlKind::Table>(std::move(inner)));
    model::HwpTable outer = block_table({1});
    outer.cells[0].paragraphs.push_back(std::move(holder));
    const MeasuredTable m = measure_table(kDpi, outer, 0, 0, styles());
    ASSERT_EQ(m.cells.size(), 1u);
    ASSERT_TRUE(m.cells[0].has_nested_table);
    struct Case {
        double shown, resumed;
    } cases[] = {{10, 0},   {19.9, 0}, {20, 20},     {25, 20},     {44.8, 44.8}, {46, 46}, {52, 50},
                 {65, 50},  {80, 75},  {94.8, 94.8}, {100, 100},   {0, 0}};
    for (const Case& k : cases) {
        EXPECT_DOUBLE_EQ(resume_nested_offset(m.cells[0], k.shown), k.resumed) << k.shown;
        EXPECT_DOUBLE_EQ(resume_row_offset(m, 0, k.shown), k.resumed) << k.shown;
    }
}

// The indexed lookup gives what a scan of every cut gives: the highest top
// among the cuts that the place falls strictly inside, else the place. Cuts
// overlapping, nested in one another, sharing tops, out of order, empty or
// not numbers; places on every top and end and between them.
TEST(ResumeNestedOffset, IndexedLookupAnswersAsAScanOfEveryCut) {
    auto scan = [](const std::vector<NestedCut>& cuts, double shown) {
        if (!(shown > 0.0)) return 0.0;
        double best = shown;
        for (const NestedCut& cut : cuts)
            if (cut.top < best && shown < cut.until) best = cut.top;
        return std::max(best, 0.0);
    };
    const double nan = std::nan("");
    const std::vector<std::vector<NestedCut>> lists = {
        {},
        {{20, 30}},
        {{40, 50}, {0, 10}, {20, 30}},
        {{0, 100}, {10, 20}, {30, 35}},
        {{10, 20}, {10, 40}, {10, 15}, {5, 12}},
        {{-5, 3}, {2, 8}, {7, 30}, {25, 26}, {29, 60}},
        {{10, 10}, {12, 11}, {20, 25}},
        {{nan, 50}, {10, nan}, {15, 30}, {nan, nan}},
        {{30, INFINITY}, {40, 45}},
    };
    // A long list of rows and lines, as a table nested several deep gives:
    // each row's start, its lines, and a table in it whose lines overlap.
    std::vector<NestedCut> rows;
    for (int r = 0; r < 300; ++r) {
        const double top = r * 37.5;
        rows.push_back({top, top + 10});
        for (int k = 0; k < 3; ++k) rows.push_back({top + 4 + k * 11, top + 14 + k * 11});
        if (r % 7 == 0) rows.push_back({top + 2, top + 70});
    }
    std::reverse(rows.begin(), rows.end());
    std::vector<std::vector<NestedCut>> all = lists;
    all.push_back(rows);
    for (const auto& cuts : all) {
        MeasuredCell cell;
        cell.nested_cuts = cuts;
        std::vector<double> places = {-1, 0, 0.25, 1e9, nan};
        for (const NestedCut& c : cuts)
            for (double v : {c.top, c.until})
                for (double d : {-0.5, -1e-9, 0.0, 1e-9, 0.5}) places.push_back(v + d);
        index_nested_cuts(cell);
        ASSERT_EQ(cell.nested_cut_reach.size(), cell.nested_cuts.size());
        for (double shown : places) {
            const double want = scan(cuts, shown);
            const double got = resume_nested_offset(cell, shown);
            if (std::isnan(want)) EXPECT_TRUE(std::isnan(got)) << shown;
            else EXPECT_EQ(got, want) << "shown " << shown << " of " << cuts.size() << " cuts";
        }
    }
}

TEST(ZeroHeightRows, OnlyExactZeros) {
    EXPECT_EQ(zero_height_rows(std::vector<double>{0.0, -1.0, std::nan(""), 0.0, 5.0}, 0, 5), (std::vector<size_t>{0, 3}));
}

TEST(TablesFitInLine, Table) {
    model::HwpTable t;  // one column without width: 1800
    t.cols = 1;
    std::vector<model::Control> none;
    EXPECT_TRUE(tables_fit_in_line(t, 2100, "abc", none));
    EXPECT_FALSE(tables_fit_in_line(t, 2000, "abc", none));
    model::HwpTable a, b;
    a.cols = b.cols = 1;
    a.common.treat_as_char = b.common.treat_as_char = true;
    model::HwpCell ca = cell(0, 0, 0), cb = cell(0, 0, 0);
    ca.width = 3000;
    cb.width = 4000;
    a.cells.push_back(ca);
    b.cells.push_back(cb);
    std::vector<model::Control> two;
    two.push_back(control<model::ControlKind::Table>(a));
    two.push_back(control<model::ControlKind::Table>(b));
    EXPECT_TRUE(tables_fit_in_line(a, 7000, " \t\xEF\xBF\xBC", two));
    EXPECT_FALSE(tables_fit_in_line(a, 6999, " ", two));
    std::vector<model::Control> one;
    one.push_back(control<model::ControlKind::Table>(a));
    EXPECT_FALSE(tables_fit_in_line(a, 70000, " ", one));
}

TEST(IsTableOnlyParagraph, OffsetNeedsPageHide) {
    model::HwpTable t = block_table({1});
    t.common.vertical_offset = 500;
    model::HwpParagraph p = table_para(t);
    EXPECT_FALSE(is_table_only_paragraph(t, p));
    p.controls.push_back(control<model::ControlKind::PageHide>(model::PageHide{}));
    EXPECT_TRUE(is_table_only_paragraph(t, p));
}

}  // namespace
}  // namespace drel::text

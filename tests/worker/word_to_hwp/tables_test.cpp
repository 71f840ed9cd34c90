// Blocks and tables: the table grid, widths and margins, vertical merges,
// row splitting, row exceptions, table-style conditional formatting, the
// source ids of rows and cells and the nesting budget.

#include <gtest/gtest.h>

#include "support/conversion_fixture.h"
#include "worker/word_to_hwp/mappers.h"
#include "worker/word_to_hwp/tables.h"

namespace mirn::word_to_hwp {
namespace {

using testing::Conversion;
using testing::gap;
using testing::text_paragraph;
namespace docx = tressel::docx;

doc::Cell cell(std::string text = "", doc::CellProps props = {}) {
    doc::Cell c;
    c.props = props;
    c.blocks = {doc::make_block(text_paragraph(text))};
    return c;
}
doc::Row row(std::vector<doc::Cell> cells, doc::RowProps props = {}) {
    doc::Row r;
    r.cells = std::move(cells);
    r.props = std::move(props);
    return r;
}
doc::Table table(std::vector<float> grid, std::vector<doc::Row> rows, doc::TableProps props = {}) {
    doc::Table t;
    t.grid = std::move(grid);
    t.rows = std::move(rows);
    t.props = std::move(props);
    return t;
}

struct Converted {
    std::string failure;
    model::HwpTable t;
    model::HwpParagraph p;
};
Converted convert(Conversion& c, const doc::Table& t, uint32_t depth = 0) {
    auto got = convert_table_to_hwp(c.ctx(), t, "s0/b3", depth);
    if (!got) return {got.error(), {}, {}};
    const model::HwpTable* table = got->controls[0].table();
    EXPECT_NE(table, nullptr);
    return {"", table ? *table : model::HwpTable{}, *got};
}

TEST(Tables, OneCellWithDefaults) {
    Conversion c;
    const Converted got = convert(c, table({100.0f}, {row({cell("a")})}));
    ASSERT_EQ(got.failure, "");
    const model::HwpTable& t = got.t;
    EXPECT_EQ(t.common.width, 10000u);
    EXPECT_EQ(t.common.height, 0u);
    // Its row may split, so it may break over a page: set between the lines
    // of its paragraph, at its top, not as a character (which HWP moves
    // whole, cutting one taller than the page at its foot).
    EXPECT_FALSE(t.common.treat_as_char);
    EXPECT_EQ(t.common.text_wrap, model::TextWrap::TopAndBottom);
    EXPECT_EQ(t.common.vert_rel_to, model::VertRelTo::Para);
    EXPECT_EQ(t.common.vert_align, model::VertAlign::Top);
    EXPECT_EQ(t.common.vertical_offset, 0);
    EXPECT_EQ(t.common.horz_rel_to, model::HorzRelTo::Column);
    EXPECT_EQ(t.common.horz_align, model::HorzAlign::Left);
    EXPECT_TRUE(t.common.flow_with_text);
    EXPECT_EQ(t.padding, (std::array<int16_t, 4>{540, 540, 0, 0}));
    EXPECT_EQ(t.page_break, model::TablePageBreak::RowBreak);
    EXPECT_FALSE(t.repeat_header);
    EXPECT_EQ(t.rows, 1);
    EXPECT_EQ(t.cols, 1);
    EXPECT_EQ(std::vector<uint16_t>(t.row_sizes.begin(), t.row_sizes.end()), (std::vector<uint16_t>{1}));
    ASSERT_EQ(t.cells.size(), 1u);
    const model::HwpCell& cell0 = t.cells[0];
    EXPECT_EQ(cell0.col, 0);
    EXPECT_EQ(cell0.row, 0);
    EXPECT_EQ(cell0.col_span, 1);
    EXPECT_EQ(cell0.row_span, 1);
    EXPECT_EQ(cell0.width, 10000u);
    EXPECT_EQ(cell0.height, 0u);
    EXPECT_EQ(cell0.padding, (std::array<int16_t, 4>{540, 540, 0, 0}));
    EXPECT_TRUE(cell0.has_margin);
    ASSERT_EQ(cell0.paragraphs.size(), 1u);
    EXPECT_EQ(cell0.paragraphs[0].text, "a");
    EXPECT_EQ(got.p.char_count, 9u);
    EXPECT_EQ(c.report.source.tables, 1u);
    EXPECT_EQ(c.last_item(), (worker::ReportItem{"s0/b3", "table", "native", "NATIVE_OBJECT"}));
    // The cell's paragraph is reported under the cell's id.
    bool cell_paragraph = false;
    for (const auto& item : c.report.items) cell_paragraph |= item.sourceId == "s0/b3/r0/c0/b0";
    EXPECT_TRUE(cell_paragraph);
}

TEST(Tables, CellWidthsFromTheGrid) {
    Conversion c;
    const Converted got = convert(c, table({60.0f, 40.0f},
                                           {row({cell(), cell()}), row({cell("", {.width = 30.0f}), cell()})},
                                           {.width = 200.0f}));
    ASSERT_EQ(got.failure, "");
    ASSERT_EQ(got.t.cells.size(), 4u);
    EXPECT_EQ(got.t.common.width, 20000u);
    EXPECT_EQ(got.t.cells[0].width, 12000u);
    EXPECT_EQ(got.t.cells[1].width, 8000u);
    EXPECT_EQ(got.t.cells[2].width, 3000u);
}

TEST(Tables, VerticalMerges) {
    const doc::CellProps restart{.vmerge = doc::VMerge::Restart};
    const doc::CellProps cont{.vmerge = doc::VMerge::Continue};
    Conversion c;
    const Converted merged = convert(c, table({50.0f, 50.0f},
                                              {row({cell("top", restart), cell()}, {.height = 10.0f}),
                                               row({cell("", cont), cell()}, {.height = 20.0f}),
                                               row({cell("", cont), cell()}, {.height = 30.0f})}));
    ASSERT_EQ(merged.failure, "");
    EXPECT_EQ(std::vector<uint16_t>(merged.t.row_sizes.begin(), merged.t.row_sizes.end()),
              (std::vector<uint16_t>{2, 1, 1}));
    EXPECT_EQ(merged.t.cells[0].row_span, 3);
    EXPECT_EQ(merged.t.cells[0].height, 6000u);
    EXPECT_EQ(merged.t.common.height, 6000u);

    const struct {
        const char* name;
        doc::Table t;
        std::string failure;
        std::string source;
    } cases[] = {
        {"continuation in the first row", table({50.0f}, {row({cell("", cont)})}), "ORPHAN_VERTICAL_MERGE", ""},
        {"continuation of another span",
         table({50.0f, 50.0f}, {row({cell("", {.span = 2}), }), row({cell("", cont), cell()})}),
         "ORPHAN_VERTICAL_MERGE", ""},
        {"continuation with text", table({50.0f}, {row({cell("a", restart)}), row({cell("x", cont)})}),
         gap("MERGE_CONTINUATION_HAS_CONTENT"), "s0/b3/r1/c0"},
        {"row short of the grid", table({50.0f, 50.0f}, {row({cell()})}), gap("INCOMPLETE_TABLE_GRID"), "s0/b3"},
        {"span past the grid", table({50.0f}, {row({cell("", {.span = 2})})}), gap("INVALID_CELL_SPAN"), "s0/b3/r0/c0"},
        {"span 0", table({50.0f}, {row({cell("", {.span = 0})})}), gap("INVALID_CELL_SPAN"), "s0/b3/r0/c0"},
        // Cell ids count continuation cells: the third cell of the second row is c2.
        {"third cell after a continuation",
         table({10.0f, 10.0f, 10.0f},
               {row({cell(), cell("", restart), cell()}),
                row({cell(), cell("", cont), cell("", {.text_direction = doc::TextDirection::Down})})}),
         gap("CELL_TEXT_DIRECTION_MAPPING"), "s0/b3/r1/c2"},
    };
    for (const auto& k : cases) {
        Conversion d;
        EXPECT_EQ(convert(d, k.t).failure, k.failure) << k.name;
        if (!k.source.empty()) EXPECT_EQ(d.last_item().sourceId, k.source) << k.name;
    }
}

TEST(Tables, GridLimitsSplittingAndSpacing) {
    std::vector<doc::Row> empty_rows(2001);
    Conversion big;
    EXPECT_EQ(convert(big, table(std::vector<float>(2000, 1.0f), empty_rows)).failure, gap("INVALID_TABLE_GRID"));
    empty_rows.resize(2000);
    Conversion fits;  // passes the grid check, then meets the first row's missing cells
    EXPECT_EQ(convert(fits, table(std::vector<float>(2000, 1.0f), empty_rows)).failure, gap("INCOMPLETE_TABLE_GRID"));
    Conversion none;
    EXPECT_EQ(convert(none, table({}, {row({})})).failure, gap("INVALID_TABLE_GRID"));

    const doc::RowProps keep{.cant_split = true};
    Conversion all;
    EXPECT_EQ(convert(all, table({10.0f}, {row({cell()}, keep), row({cell()}, keep)})).t.page_break,
              model::TablePageBreak::CellBreak);
    Conversion mixed;
    EXPECT_EQ(convert(mixed, table({10.0f}, {row({cell()}, keep), row({cell()})})).failure,
              gap("MIXED_ROW_SPLIT_MAPPING"));
    Conversion header;
    EXPECT_TRUE(convert(header, table({10.0f}, {row({cell()}, {.header = true}), row({cell()})})).t.repeat_header);
    Conversion exact;
    EXPECT_EQ(convert(exact, table({10.0f}, {row({cell()}, {.height = 5.0f, .height_rule = doc::HeightRule::Exact})}))
                  .failure,
              gap("EXACT_ROW_HEIGHT_MAPPING"));

    Conversion spaced;
    EXPECT_EQ(convert(spaced, table({10.0f}, {row({cell()})}, {.cell_spacing = doc::CellSpacingPoints{2.0f}}))
                  .t.cell_spacing,
              200);
    Conversion automatic;
    EXPECT_EQ(convert(automatic, table({10.0f}, {row({cell()})}, {.cell_spacing = doc::CellSpacingAuto{}})).failure,
              gap("CELL_SPACING_MAPPING"));
    Conversion percent;
    EXPECT_EQ(convert(percent, table({10.0f}, {row({cell()})}, {.width_pct = 50.0f})).failure,
              gap("PERCENT_TABLE_WIDTH_MAPPING"));
    Conversion zero;
    EXPECT_EQ(convert(zero, table({0.0f}, {row({cell()})})).failure, "INVALID_TABLE_WIDTH");
    Conversion both;
    EXPECT_EQ(convert(both, table({10.0f}, {row({cell()})}, {.align = doc::Justification::Justify})).failure,
              gap("TABLE_ALIGNMENT_MAPPING"));
    Conversion centred;
    const Converted c = convert(centred, table({10.0f}, {row({cell()}, keep)},
                                               {.align = doc::Justification::Center, .indent = 7.0f}));
    EXPECT_EQ(c.t.common.horz_align, model::HorzAlign::Center);
    EXPECT_EQ(c.t.common.horizontal_offset, 700);
}

// A table set as a character stands in its paragraph, and HWP places it by
// the paragraph's alignment and left margin: the paragraph takes the
// table's alignment, and a left-aligned table's indent (which a centred or
// right one does not use). A table set between lines places itself in its
// column by its alignment and a left-aligned table's indent.
TEST(Tables, TheTableParagraphPlacesTheTable) {
    const struct {
        std::optional<doc::Justification> align;
        std::optional<float> indent;
        model::HorzAlign horz_align;
        int32_t offset;  // HWPUNIT, between lines
        model::Alignment para_align;
        int32_t margin_left;  // HWPUNIT x 2, as a character
    } cases[] = {
        {std::nullopt, std::nullopt, model::HorzAlign::Left, 0, model::Alignment::Left, 0},
        {doc::Justification::Center, 7.0f, model::HorzAlign::Center, 0, model::Alignment::Center, 0},
        {doc::Justification::Right, std::nullopt, model::HorzAlign::Right, 0, model::Alignment::Right, 0},
        {doc::Justification::Left, 7.0f, model::HorzAlign::Left, 700, model::Alignment::Left, 1400},
        {std::nullopt, -5.4f, model::HorzAlign::Left, -540, model::Alignment::Left, -1080},
    };
    for (const auto& k : cases)
        for (const bool kept_whole : {false, true}) {
            Conversion c;
            const Converted got = convert(c, table({10.0f}, {row({cell()}, {.cant_split = kept_whole})},
                                                   {.align = k.align, .indent = k.indent}));
            ASSERT_EQ(got.failure, "");
            EXPECT_EQ(got.t.common.treat_as_char, kept_whole);
            EXPECT_EQ(got.t.common.horz_align, k.horz_align);
            if (!kept_whole) EXPECT_EQ(got.t.common.horizontal_offset, k.offset);
            const model::ParaShape& ps = c.info().para_shapes.at(got.p.para_shape_id);
            EXPECT_EQ(ps.alignment, kept_whole ? k.para_align : model::Alignment::Left) << int(k.para_align);
            EXPECT_EQ(ps.margin_left, kept_whole ? k.margin_left : 0) << int(k.para_align);
            // Set between lines, the table has its paragraph's empty line
            // below it, which the word flow does not have: the line keeps
            // no more than a hair of room (a fixed 0.7 pt, in 1/200 pt).
            if (!kept_whole) {
                EXPECT_EQ(ps.line_spacing_type, model::LineSpacingType::Fixed) << int(k.para_align);
                EXPECT_EQ(ps.line_spacing, 140) << int(k.para_align);
            } else {
                EXPECT_EQ(ps.line_spacing_type, model::LineSpacingType::Percent) << int(k.para_align);
            }
        }
}

// A word table of the body breaks over a page, between rows or within them
// as its rows allow; HWP moves a table set as a character whole to the next
// page. Only a table kept on one page (no row splits, and every paragraph
// of every row but the last keeps with the next) is set as a character; any
// other is set between lines and breaks as the word table does. Tables in
// cells and other stories stay characters.
TEST(Tables, TablesThatMayBreakOverAPageAreSetBetweenLines) {
    const auto rows_of = [](size_t n, doc::RowProps props, bool keep_next, float height = 0.0f) {
        std::vector<doc::Row> rows;
        for (size_t i = 0; i < n; ++i) {
            doc::Paragraph p = text_paragraph("row " + std::to_string(i));
            if (keep_next && i + 1 < n) p.props.keep_next = true;
            doc::Cell c;
            c.blocks = {doc::make_block(std::move(p))};
            doc::RowProps r = props;
            if (height > 0.0f) r.height = height;
            rows.push_back(row({std::move(c), cell("b")}, r));
        }
        // The second cell's paragraphs keep with the next as the first's.
        if (keep_next)
            for (size_t i = 0; i + 1 < n; ++i) {
                doc::Paragraph p = text_paragraph("b");
                p.props.keep_next = true;
                rows[i].cells[1].blocks = {doc::make_block(std::move(p))};
            }
        return rows;
    };
    const doc::RowProps keep{.cant_split = true};
    const doc::RowProps header{.header = true, .cant_split = true};
    std::vector<doc::Row> one_cell_loose = rows_of(3, keep, true);
    one_cell_loose[1].cells[1].blocks = {doc::make_block(text_paragraph("b"))};
    const struct {
        const char* what;
        std::vector<doc::Row> rows;
        bool in_cell;
        bool treat_as_char;
        model::TablePageBreak page_break;
        bool repeat_header;
    } cases[] = {
        {"one row that may not split", rows_of(1, keep, false), false, true, model::TablePageBreak::CellBreak, false},
        {"one row that may split", rows_of(1, {}, false), false, false, model::TablePageBreak::RowBreak, false},
        {"rows that may not split, kept together", rows_of(3, keep, true), false, true,
         model::TablePageBreak::CellBreak, false},
        {"rows that may not split", rows_of(3, keep, false), false, false, model::TablePageBreak::CellBreak, false},
        {"one paragraph not kept with the next", std::move(one_cell_loose), false, false,
         model::TablePageBreak::CellBreak, false},
        {"rows that may split, kept together", rows_of(3, {}, true), false, false, model::TablePageBreak::RowBreak,
         false},
        {"a long table with a header row", rows_of(60, header, false, 20.0f), false, false,
         model::TablePageBreak::CellBreak, true},
        {"a long table in a cell", rows_of(60, {}, false, 20.0f), true, false, model::TablePageBreak::RowBreak, false},
        {"rows in a cell that may not split, kept together", rows_of(3, keep, true), true, true,
         model::TablePageBreak::CellBreak, false},
    };
    for (const auto& k : cases) {
        Conversion c;
        if (k.in_cell) c.ctx().cell_context = CellContext{};
        const Converted got = convert(c, table({50.0f, 50.0f}, k.rows));
        ASSERT_EQ(got.failure, "") << k.what;
        EXPECT_EQ(got.t.common.treat_as_char, k.treat_as_char) << k.what;
        EXPECT_EQ(got.t.page_break, k.page_break) << k.what;
        EXPECT_EQ(got.t.repeat_header, k.repeat_header) << k.what;
        if (!k.treat_as_char) {
            EXPECT_EQ(got.t.common.text_wrap, model::TextWrap::TopAndBottom) << k.what;
            EXPECT_EQ(got.t.common.vert_rel_to, model::VertRelTo::Para) << k.what;
        }
    }
}

TEST(Tables, RowExceptions) {
    const auto with_exceptions = [](doc::TableProps exceptions) {
        doc::RowProps props;
        props.exceptions = std::move(exceptions);
        return table({10.0f}, {row({cell()}, props)});
    };
    Conversion repeated;
    EXPECT_EQ(convert(repeated, with_exceptions({.cell_margins = doc::Quad{0.0f, 5.4f, 0.0f, 5.4f}})).failure, "");
    EXPECT_EQ(repeated.report.items.front(),
              (worker::ReportItem{"s0/b3/r0", "row", "native-decomposed", "REDUNDANT_ROW_TABLE_MARGINS"}));
    Conversion empty;
    EXPECT_EQ(convert(empty, with_exceptions({})).failure, "");
    EXPECT_EQ(empty.report.items.front().reasonCode, "REDUNDANT_ROW_TABLE_MARGINS");
    Conversion differing;
    EXPECT_EQ(convert(differing, with_exceptions({.cell_margins = doc::Quad{0.0f, 9.0f, 0.0f, 5.4f},
                                                  .cell_margins_mask = 15}))
                  .failure,
              gap("ROW_MARGIN_EXCEPTION_MAPPING"));
    EXPECT_EQ(differing.last_item().sourceId, "s0/b3/r0");
    Conversion unmasked;  // the left side is not selected
    EXPECT_EQ(convert(unmasked, with_exceptions({.cell_margins = doc::Quad{0.0f, 9.0f, 0.0f, 5.4f},
                                                 .cell_margins_mask = 0x0D}))
                  .failure,
              "");
    Conversion other;
    EXPECT_EQ(convert(other, with_exceptions({.indent = 3.0f})).failure, gap("UNMAPPED_PROPERTY_indent"));
}

void add_table_style(doc::WordDocument& w, bool first_row_border) {
    docx::WordStyle s;
    s.id = "Grid";
    s.kind = docx::StyleKind::TableStyle;
    docx::TableStyleProps props;
    const doc::Borders bottom{.bottom = doc::Border{doc::BorderStyle::Single, 1.0f}};
    docx::TableConditionProps first_row{.align = doc::Justification::Center};
    if (first_row_border) first_row.borders = bottom;
    docx::store_table_style_condition(props, docx::TableStyleCondition::FirstRow, first_row);
    docx::store_table_style_condition(props, docx::TableStyleCondition::FirstCol,
                                      {.align = doc::Justification::Right});
    docx::store_table_style_condition(props, docx::TableStyleCondition::WholeTable, {.borders = bottom});
    s.table = props;
    w.styles.upsert(std::move(s));
}

TEST(Tables, ConditionalFormatsInOrder) {
    Conversion c;
    add_table_style(c.word, false);
    doc::TableProps props{.style = "Grid"};
    props.look.header_row = true;
    props.look.first_column = true;
    const Converted got = convert(c, table({10.0f, 10.0f}, {row({cell("a"), cell("b")}), row({cell("c"), cell("d")})},
                                           props));
    ASSERT_EQ(got.failure, "");
    const auto alignment = [&](size_t i) {
        return c.info().para_shapes.at(got.t.cells.at(i).paragraphs.at(0).para_shape_id).alignment;
    };
    EXPECT_EQ(alignment(0), model::Alignment::Center);  // firstRow over firstCol
    EXPECT_EQ(alignment(1), model::Alignment::Center);
    EXPECT_EQ(alignment(2), model::Alignment::Right);
    EXPECT_EQ(alignment(3), model::Alignment::Left);

    Conversion bordered;
    add_table_style(bordered.word, true);
    EXPECT_EQ(convert(bordered, table({10.0f}, {row({cell()})}, props)).failure,
              gap("CONDITIONAL_CELL_BORDER_MAPPING"));
    EXPECT_EQ(bordered.last_item().sourceId, "s0/b3/r0/c0");
    Conversion off;
    add_table_style(off.word, true);
    EXPECT_EQ(convert(off, table({10.0f}, {row({cell()})}, {.style = "Grid"})).failure, "");
}

TEST(Tables, NestingDepth) {
    Conversion c;
    EXPECT_EQ(convert(c, table({10.0f}, {row({cell()})}), 24).failure, "RESOURCE_LIMIT");
    Conversion d;
    EXPECT_EQ(convert(d, table({10.0f}, {row({cell()})}), 22).failure, "RESOURCE_LIMIT");  // its paragraphs at 25
    Conversion e;
    EXPECT_EQ(convert(e, table({10.0f}, {row({cell()})}), 21).failure, "");
    // Block lists at depth 25 are refused; body blocks start at 0.
    Conversion f;
    const doc::BlockList blocks = {doc::make_block(text_paragraph("a"))};
    EXPECT_EQ(convert_blocks_to_hwp(f.ctx(), blocks, "s0", 25).error(), "RESOURCE_LIMIT");
    EXPECT_EQ(convert_blocks_to_hwp(f.ctx(), blocks, "s0", 0)->size(), 1u);
}

// A paragraph of 10 pt text at an exact pitch, with its spacing after.
doc::BlockRef exact(std::string text, float pitch, float after = 0.0f) {
    doc::Paragraph p = text_paragraph(text, doc::CharProps{.size = 10.0f});
    p.props.line_spacing = doc::LineSpacing{doc::LineSpacing::Rule::Exactly, pitch};
    p.props.space_after = after;
    return doc::make_block(std::move(p));
}

// A line of exact height stands at the foot of its room in a word cell, at
// its top in HWP: a cell that names its top (bottom) margin only, below
// the table's, gets back the room its first (last) line sets beside its
// text, as far as the table's margin reaches, and the spacing after the
// paragraphs at that pitch gives back what stood for it. A cell naming all
// four sides keeps its own margins.
TEST(Tables, CellGivesBackTheRoomOfAnExactLine) {
    const doc::CharProps ten{.size = 10.0f};
    const doc::Quad cut{0.0f, 5.1f, 0.0f, 5.1f};
    const doc::Quad table_margins{1.41f, 5.1f, 1.41f, 5.1f};
    struct Case {
        const char* name;
        std::optional<doc::Quad> margins;
        std::optional<uint8_t> mask;  // the sides the cell names
        std::vector<doc::BlockRef> blocks;
        int16_t top, bottom;
        int32_t first_after;  // the spacing after the cell's first paragraph (half HWPUNITs)
    };
    const std::vector<Case> cases = {
        {"one paragraph, cut on both sides", cut, 5, {exact("a", 16.0f)}, 141, 141, 0},
        {"the top gave all the room", doc::Quad{0.5f, 5.1f, 1.41f, 5.1f}, 1, {exact("a", 11.0f)}, 141, 141, 0},
        {"what the top gives back leaves the bottom less", cut, 5, {exact("a", 12.0f)}, 141, 59, 0},
        {"the room went after the first paragraph", cut, 5, {exact("a", 16.0f, 1.41f), exact("b", 10.0f)}, 141, 0, 0},
        {"the bottom named only", cut, 4, {exact("a", 16.0f)}, 141, 141, 0},
        {"the cell's own margins, all sides named", cut, std::nullopt, {exact("a", 16.0f)}, 0, 0, 0},
        {"at the table's margins", std::nullopt, std::nullopt, {exact("a", 16.0f)}, 141, 141, 0},
        {"above the table's margins", doc::Quad{3.0f, 5.1f, 3.0f, 5.1f}, 5, {exact("a", 16.0f)}, 300, 300, 0},
        {"no exact pitch", cut, 5, {[&] {
                                     doc::Paragraph p = text_paragraph("a", ten);
                                     p.props.space_after = 0.0f;
                                     return doc::make_block(std::move(p));
                                 }()},
         0, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Conversion c;
        doc::Cell one;
        one.props.margins = k.margins;
        one.props.margins_mask = k.mask;
        one.blocks = k.blocks;
        const Converted got = convert(c, table({100.0f}, {row({one})}, {.cell_margins = table_margins}));
        ASSERT_EQ(got.failure, "");
        const model::HwpCell& hc = got.t.cells.at(0);
        EXPECT_EQ(hc.padding[2], k.top);
        EXPECT_EQ(hc.padding[3], k.bottom);
        EXPECT_EQ(c.info().para_shapes.at(hc.paragraphs.at(0).para_shape_id).spacing_after, k.first_after);
    }
}

// Below a row at its text's height, a word cell sets the room of the
// following paragraphs at a pitch above their text, where HWP sets it
// below: that room goes back after the row, and the spacing after the last
// of those paragraphs gives back what stood for it there.
TEST(Tables, CellGivesBackTheRoomBelowARowAtItsTextsHeight) {
    const doc::Quad top_cut{0.0f, 5.1f, 1.41f, 5.1f};
    const doc::Quad table_margins{1.41f, 5.1f, 1.41f, 5.1f};
    struct Case {
        const char* name;
        std::optional<uint8_t> mask;
        std::vector<doc::BlockRef> blocks;
        std::vector<int32_t> after;  // each paragraph's spacing after (half HWPUNITs)
    };
    const std::vector<Case> cases = {
        {"a row, a paragraph at a pitch, a row", 1, {exact("a", 10.0f), exact("b", 16.0f, 6.0f), exact("c", 10.0f)},
         {1200, 0, 0}},
        {"the paragraphs at a pitch reach the cell's last", 1, {exact("a", 10.0f), exact("b", 16.0f), exact("c", 16.0f)},
         {1200, 0, 0}},
        // A paragraph before that leaves room beside its text set its own
        // lines so too; a row shorter than its text is no such row.
        {"after a paragraph at a pitch", 1, {exact("a", 16.0f), exact("b", 16.0f)}, {0, 0}},
        {"after a row shorter than its text", 1, {exact("a", 6.0f), exact("b", 16.0f)}, {0, 0}},
        {"a cell naming all its sides", std::nullopt, {exact("a", 10.0f), exact("b", 16.0f, 6.0f), exact("c", 10.0f)},
         {0, 1200, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Conversion c;
        doc::Cell one;
        one.props.margins = top_cut;
        one.props.margins_mask = k.mask;
        one.blocks = k.blocks;
        const Converted got = convert(c, table({100.0f}, {row({one})}, {.cell_margins = table_margins}));
        ASSERT_EQ(got.failure, "");
        const model::HwpCell& hc = got.t.cells.at(0);
        ASSERT_EQ(hc.paragraphs.size(), k.after.size());
        for (size_t i = 0; i < k.after.size(); ++i)
            EXPECT_EQ(c.info().para_shapes.at(hc.paragraphs[i].para_shape_id).spacing_after, k.after[i]) << i;
    }
}

// The empty exact-height paragraphs around a table hold the room HWP keeps
// above and below it: they become the table's outer margins, whether the
// table goes between lines or (kept on one page) as a character; below it,
// no more than above it. Other empty paragraphs stay paragraphs, as do
// those with borders (of none too, below a table set as a character).
TEST(Tables, RoomAroundATableBecomesItsOuterMargins) {
    const auto room = [](float h, bool keep_next, float after = 0.0f,
                         std::optional<doc::BorderStyle> sides = std::nullopt) {
        doc::Paragraph p;
        p.props.line_spacing = doc::LineSpacing{doc::LineSpacing::Rule::Exactly, h};
        p.props.space_before = 0.0f;
        p.props.space_after = after;
        p.props.keep_next = keep_next;
        if (sides) {
            const doc::Border b{.style = *sides, .width = 0.375f};
            p.props.borders = doc::Borders{.top = b, .left = b, .bottom = b, .right = b};
        }
        return doc::make_block(std::move(p));
    };
    const doc::BlockRef splits = doc::make_block(table({100.0f}, {row({cell("a")})}));
    const doc::BlockRef whole = doc::make_block(table({100.0f}, {row({cell("a")}, {.cant_split = true})}));
    struct Case {
        const char* name;
        std::vector<doc::BlockRef> blocks;
        size_t paragraphs;
        int16_t top, bottom;  // the table's outer margins
    };
    const std::vector<Case> cases = {
        {"above and below", {room(2.85f, true), splits, room(2.85f, false)}, 1, 285, 285},
        {"above only", {room(2.85f, true), splits, doc::make_block(text_paragraph("b"))}, 2, 285, 0},
        // The room below takes no more than the room above; the rest stays.
        {"more room below", {room(2.85f, true), splits, room(18.85f, false)}, 2, 285, 285},
        {"below only", {splits, room(2.85f, false)}, 2, 0, 0},
        {"not kept with the table", {room(2.85f, false), splits}, 2, 0, 0},
        {"spacing after it", {room(2.85f, true, 1.0f), splits}, 2, 0, 0},
        {"a table kept on one page", {room(2.85f, true), whole, room(2.85f, false)}, 1, 285, 285},
        // Sides set to none (as a paragraph's border fill without lines is
        // written) draw nothing; a line drawn keeps the paragraph.
        {"borders of none",
         {room(2.85f, true, 0.0f, doc::BorderStyle::None), splits, room(2.85f, false, 0.0f, doc::BorderStyle::Empty)},
         1, 285, 285},
        {"borders drawn above", {room(2.85f, true, 0.0f, doc::BorderStyle::Single), splits}, 2, 0, 0},
        // Below a table set as a character, borders of none keep the
        // paragraph too; the room above goes into the top margin all the
        // same, so the table takes it along to the next page.
        {"a table kept on one page, borders of none",
         {room(2.85f, true, 0.0f, doc::BorderStyle::None), whole, room(2.85f, false, 0.0f, doc::BorderStyle::None)}, 2,
         285, 0},
        {"a table kept on one page, borders of none above only",
         {room(2.85f, true, 0.0f, doc::BorderStyle::None), whole, doc::make_block(text_paragraph("b"))}, 2, 285, 0},
        {"borders drawn below", {room(2.85f, true), splits, room(2.85f, false, 0.0f, doc::BorderStyle::Single)}, 2,
         285, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Conversion c;
        const auto got = convert_blocks_to_hwp(c.ctx(), k.blocks, "s0", 0);
        ASSERT_TRUE(got.has_value());
        ASSERT_EQ(got->size(), k.paragraphs);
        const model::HwpTable* t = nullptr;
        for (const model::HwpParagraph& p : *got)
            if (!p.controls.empty() && p.controls.front().table()) t = p.controls.front().table();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->outer_margin[2], k.top);
        EXPECT_EQ(t->outer_margin[3], k.bottom);
        if (std::string_view(k.name) == "more room below") {
            const model::ParaShape& rest = c.info().para_shapes.at(got->back().para_shape_id);
            EXPECT_EQ(rest.line_spacing_type, model::LineSpacingType::Fixed);
            EXPECT_EQ(rest.line_spacing, 3200);  // 16 pt, in half HWPUNITs
        }
    }
    // A text box's story keeps the room as the body does; a header's tables
    // are set otherwise, and its paragraphs stay.
    for (const auto& [kind, margins] : {std::pair{doc::StoryKind::TextBox, true}, std::pair{doc::StoryKind::Header, false}}) {
        SCOPED_TRACE(static_cast<int>(kind));
        Conversion c;
        const uint32_t story = doc::add_story_part(c.word, kind, {room(2.85f, true), splits, room(2.85f, false)});
        const auto got = convert_story_to_hwp(c.ctx(), story, "s0", 0);
        ASSERT_TRUE(got.has_value());
        ASSERT_EQ(got->size(), margins ? 1u : 3u);
        const model::HwpParagraph& host = margins ? got->front() : (*got)[1];
        ASSERT_FALSE(host.controls.empty());
        ASSERT_NE(host.controls.front().table(), nullptr);
        EXPECT_EQ(host.controls.front().table()->outer_margin[2], margins ? 285 : 0);
        EXPECT_EQ(host.controls.front().table()->outer_margin[3], margins ? 285 : 0);
    }
}

// A word table's top border stands above its first row; HWP draws it over
// the row's edge: a first row of a set height takes the border's width
// more, the rows below it and rows of no set height do not.
TEST(Tables, FirstRowOfASetHeightTakesTheTopBorder) {
    // 0.375 pt (a word border of size 3) becomes HWP's line of 0.12 mm.
    const doc::Border line{.style = doc::BorderStyle::Single, .width = 0.375f};
    doc::Borders top;
    top.top = line;
    doc::Borders bottom;
    bottom.bottom = line;
    struct Case {
        const char* name;
        std::optional<float> first_height;
        std::optional<doc::Borders> cell_borders, table_borders;
        uint32_t first, second;  // the rows' heights (HWPUNIT)
    };
    const std::vector<Case> cases = {
        {"the cell's top border", 14.66f, top, std::nullopt, 1500, 1500},
        {"the table's top border", 14.66f, std::nullopt, top, 1500, 1500},
        {"no top border", 14.66f, bottom, std::nullopt, 1466, 1500},
        {"no set height", std::nullopt, top, std::nullopt, 0, 1500},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Conversion c;
        const Converted got = convert(
            c, table({100.0f}, {row({cell("a", {.borders = k.cell_borders})}, {.height = k.first_height}),
                                row({cell("b", {.borders = k.cell_borders})}, {.height = 15.0f})},
                     {.borders = k.table_borders}));
        ASSERT_EQ(got.failure, "");
        EXPECT_EQ(got.t.cells.at(0).height, k.first);
        EXPECT_EQ(got.t.cells.at(1).height, k.second);
    }
}

}  // namespace
}  // namespace mirn::word_to_hwp

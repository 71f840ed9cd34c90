// Tables: grid limits and refusals, spans and merges, cell properties, and
// the covering-cell index on long tables.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "support/ir_builder.h"

namespace mirn::hwp_to_word {
namespace {

using namespace testing;

TEST(Tables, GridRefusals) {
    struct Case {
        const char* name;
        model::HwpTable table;
        const char* error;  // null: converts
    };
    std::vector<Case> cases;
    cases.push_back({"1 x 63", grid_table(1, 63), nullptr});
    cases.push_back({"1 x 64", grid_table(1, 64), "TABLE_GRID_UNSUPPORTED"});
    model::HwpTable no_rows = grid_table(1, 3);
    no_rows.rows = 0;
    cases.push_back({"0 x 3", no_rows, "TABLE_GRID_UNSUPPORTED"});
    model::HwpTable no_cols = grid_table(1, 1);
    no_cols.cols = 0;
    cases.push_back({"1 x 0", no_cols, "TABLE_GRID_UNSUPPORTED"});
    model::HwpTable hole = grid_table(2, 2);
    hole.cells.erase(hole.cells.begin() + 3);
    cases.push_back({"uncovered cell", hole, "INVALID_TABLE_GRID"});
    model::HwpTable zero_span = grid_table(1, 2);
    zero_span.cells[0].col_span = 0;
    cases.push_back({"column span 0", zero_span, "INVALID_TABLE_SPAN"});
    model::HwpTable overflow = grid_table(1, 2);
    overflow.cells[1].col_span = 65535;
    cases.push_back({"span past 65535", overflow, "TABLE_GRID_OVERFLOW"});
    model::HwpTable wide_last = grid_table(1, 3);
    wide_last.cells[2].col_span = 5;
    cases.push_back({"last span past the grid", wide_last, nullptr});
    for (const Case& c : cases) {
        Fixture fx;
        auto r = convert_table_to_word(fx.ctx, c.table);
        if (c.error) {
            ASSERT_FALSE(r) << c.name;
            EXPECT_EQ(r.error(), c.error) << c.name;
        } else {
            EXPECT_TRUE(r) << c.name << ": " << (r ? "" : r.error());
        }
    }
}

TEST(Tables, SpansMergesAndWidths) {
    // Column 0: a cell spanning rows 0-2; column 1 only touched by a
    // spanning cell in row 0, plain cells below.
    model::HwpTable t;
    t.rows = 3;
    t.cols = 3;
    t.common.treat_as_char = true;
    auto cell = [](uint16_t r, uint16_t c, uint16_t rs, uint16_t cs, std::string_view text) {
        model::HwpCell x;
        x.row = r;
        x.col = c;
        x.row_span = rs;
        x.col_span = cs;
        x.width = 3000;
        x.paragraphs.push_back(text_paragraph(text));
        return x;
    };
    t.cells = {cell(0, 0, 3, 1, "tall"), cell(0, 1, 1, 2, "wide"), cell(1, 2, 2, 1, "r"), cell(1, 1, 2, 1, "m")};
    Fixture fx;
    auto r = convert_table_to_word(fx.ctx, t);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->grid, (std::vector<float>{30.0f, 30.0f, 30.0f}));
    ASSERT_EQ(r->rows.size(), 3u);
    EXPECT_EQ(r->rows[0].cells.size(), 2u);
    EXPECT_EQ(r->rows[0].cells[0].props.vmerge, doc::VMerge::Restart);
    EXPECT_EQ(r->rows[1].cells[0].props.vmerge, doc::VMerge::Continue);
    EXPECT_EQ(r->rows[2].cells[0].props.vmerge, doc::VMerge::Continue);
    EXPECT_EQ(r->rows[0].cells[1].props.span, 2u);
    EXPECT_EQ(shown(para_at(r->rows[0].cells[0].blocks, 0)), "tall");
    EXPECT_EQ(shown(para_at(r->rows[1].cells[0].blocks, 0)), "");
    EXPECT_EQ(r->rows[1].cells[0].blocks.size(), 1u);
    EXPECT_EQ(fx.report.source.tables, 1u);

    // Columns only spanning cells touch take what those cells leave: the
    // one a single cell leaves open takes the rest of the span, columns
    // touched by nothing else share the span evenly.
    model::HwpTable spanned = grid_table(1, 1);
    spanned.cols = 2;
    spanned.cells[0].col_span = 2;
    Fixture fy;
    auto s = convert_table_to_word(fy.ctx, spanned);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->grid, (std::vector<float>{5.0f, 5.0f}));
    // A form's grid: row 0 sets columns 0 and 3, row 1 spans 0-1 and 2-3,
    // row 2 spans 1-2; column boundaries stay where the rows put them.
    model::HwpTable form;
    form.rows = 3;
    form.cols = 4;
    form.common.treat_as_char = true;
    const auto at = [](uint16_t r, uint16_t c, uint16_t cs, uint32_t w) {
        model::HwpCell x;
        x.row = r;
        x.col = c;
        x.row_span = 1;
        x.col_span = cs;
        x.width = w;
        x.paragraphs.push_back(text_paragraph("x"));
        return x;
    };
    form.cells = {at(0, 0, 1, 2000), at(0, 1, 2, 6000), at(0, 3, 1, 4000), at(1, 0, 2, 5000),
                  at(1, 2, 2, 7000), at(2, 0, 1, 2000), at(2, 1, 2, 6000), at(2, 3, 1, 4000)};
    Fixture fz;
    auto g = convert_table_to_word(fz.ctx, form);
    ASSERT_TRUE(g) << g.error();
    EXPECT_EQ(g->grid, (std::vector<float>{20.0f, 30.0f, 30.0f, 40.0f}));
}

TEST(Tables, FirstCoveringCellInListOrderWins) {
    model::HwpTable t = grid_table(2, 1);
    model::HwpCell over = t.cells[1];
    over.row = 0;
    over.row_span = 2;
    over.paragraphs = {text_paragraph("late")};
    t.cells.push_back(over);
    Fixture fx;
    auto r = convert_table_to_word(fx.ctx, t);
    ASSERT_TRUE(r);
    EXPECT_EQ(shown(para_at(r->rows[0].cells[0].blocks, 0)), "c");
    EXPECT_EQ(shown(para_at(r->rows[1].cells[0].blocks, 0)), "c");
}

TEST(Tables, CellAndRowProperties) {
    model::HwpDocument hwp = small_document();
    model::BorderFill plain;
    model::BorderFill filled;
    filled.fill.solid = model::SolidFill{0x00332211, 0, 0};
    model::BorderFill top_byte;
    top_byte.fill.solid = model::SolidFill{0xFF332211, 0, 0};
    hwp.doc_info.border_fills = {plain, filled, top_byte};
    model::HwpTable t = grid_table(2, 3);
    // Set between lines: HWP splits it within rows (one set as a character
    // it moves whole, see TablesHwpMovesWholeAreKeptOnOnePage).
    t.common.treat_as_char = false;
    t.repeat_header = true;
    t.page_break = model::TablePageBreak::RowBreak;
    t.cells[0].border_fill_id = 2;
    t.cells[0].is_header = true;
    t.cells[1].border_fill_id = 3;
    t.cells[2].border_fill_id = 9;
    t.cells[3].has_margin = true;
    t.cells[3].padding = {100, 200, 300, 400};
    t.cells[4].vertical_align = model::VertAlign::Bottom;
    t.cells[5].text_direction = 1;
    Fixture fx(std::move(hwp));
    auto r = convert_table_to_word(fx.ctx, t);
    ASSERT_TRUE(r);
    const auto& row0 = r->rows[0];
    EXPECT_TRUE(row0.props.header);
    EXPECT_FALSE(r->rows[1].props.header);
    EXPECT_FALSE(row0.props.cant_split);
    EXPECT_EQ(row0.cells[0].props.shading, (doc::Rgb{0x11, 0x22, 0x33}));
    EXPECT_TRUE(row0.cells[1].props.borders);
    EXPECT_FALSE(row0.cells[1].props.shading);
    EXPECT_FALSE(row0.cells[2].props.borders);
    // Its neighbours have no top and bottom margins: those of cell 3 go to
    // its paragraph's spacing (see RowsOfCellsWithDifferentMargins).
    EXPECT_EQ(r->rows[1].cells[0].props.margins, (doc::Quad{0.0f, 1.0f, 0.0f, 2.0f}));
    EXPECT_EQ(r->rows[1].cells[1].props.valign, doc::CellVAlign::Bottom);
    EXPECT_EQ(r->rows[1].cells[2].props.text_direction, doc::TextDirection::Down);
    EXPECT_EQ(r->rows[1].cells[1].props.text_direction, doc::TextDirection::Horizontal);

    // A floating table keeps text its outer margins away and keeps an
    // alignment that depends on the page it lands on.
    model::HwpTable f = grid_table(1, 1);
    f.common.treat_as_char = false;
    f.common.horz_align = model::HorzAlign::Inside;
    f.outer_margin = {100, 200, 300, -5};
    Fixture ff;
    auto floating = convert_table_to_word(ff.ctx, f);
    ASSERT_TRUE(floating);
    ASSERT_TRUE(floating->props.float_);
    EXPECT_EQ(floating->props.float_->dist, (doc::Quad{1.0f, 3.0f, 2.0f, 0.0f}));
    EXPECT_TRUE(floating->props.float_->h_align);

    // A header-cell flag without repeated header rows makes no header row.
    model::HwpTable u = grid_table(1, 1);
    u.cells[0].is_header = true;
    Fixture fy;
    auto s = convert_table_to_word(fy.ctx, u);
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->rows[0].props.header);
    EXPECT_TRUE(s->rows[0].props.cant_split);
}

TEST(Tables, RowsSetTallerThanTheirTextKeepTheirHeight) {
    // Row 0 is set to 25 pt around one 8.5 pt line, row 1 is as tall as its
    // text, row 2's first cell has vertical text beside a cell shorter than
    // the row: the row sets the length of the vertical lines, and keeps its
    // height as row 0 does.
    model::HwpTable t = grid_table(3, 2);
    t.common.treat_as_char = false;
    t.common.height = 9000;
    t.padding = {100, 100, 100, 100};
    const uint32_t heights[] = {2500, 2500, 1200, 1200, 3000, 3000};
    for (size_t i = 0; i < t.cells.size(); ++i) {
        t.cells[i].height = heights[i];
        t.cells[i].paragraphs[0].line_segs = {model::LineSeg{.line_height = 850, .line_spacing = 500}};
    }
    t.cells[2].paragraphs[0].line_segs[0].line_height = 1000;
    t.cells[4].text_direction = 1;
    const auto set_heights = [](const doc::Table& table) {
        std::vector<float> h;
        for (const doc::Row& row : table.rows) {
            h.push_back(row.props.height.value_or(0.0f));
            if (row.props.height) EXPECT_EQ(row.props.height_rule, doc::HeightRule::AtLeast);
        }
        return h;
    };
    {
        // Floating, as in the flow, the table keeps its rows' heights (a
        // cell's height counts its padding, as a word row's does): a row
        // left to its text would be as tall as that, and the text of the
        // cells beside it would stand elsewhere than in HWP.
        Fixture fx;
        auto r = convert_table_to_word(fx.ctx, t);
        ASSERT_TRUE(r);
        EXPECT_EQ(set_heights(*r), (std::vector<float>{25.0f, 0.0f, 30.0f}));
    }
    {
        // Vertical lines longer than the cell's set height (with its
        // padding) hold the row as tall as drel lays it out.
        model::HwpTable longer = t;
        longer.cells[4].paragraphs[0].line_segs[0].segment_width = 3400;
        Fixture fx;
        auto r = convert_table_to_word(fx.ctx, longer);
        ASSERT_TRUE(r);
        EXPECT_EQ(set_heights(*r), (std::vector<float>{25.0f, 0.0f, 36.0f}));
    }
    {
        // Set in the line, its rows grow with their text.
        model::HwpTable in_line = t;
        in_line.common.treat_as_char = true;
        Fixture fx;
        auto r = convert_table_to_word(fx.ctx, in_line);
        ASSERT_TRUE(r);
        EXPECT_EQ(set_heights(*r), (std::vector<float>{0.0f, 0.0f, 0.0f}));
        keep_set_row_heights(*r, in_line);
        EXPECT_EQ(set_heights(*r), (std::vector<float>{25.0f, 0.0f, 30.0f}));
    }
    {
        // A word table's top border stands above its first row: the row
        // is that much lower.
        model::HwpDocument hwp = small_document();
        model::BorderFill framed;
        framed.borders[2] = model::BorderLine{1, 7, 0};  // 0.5 mm at the top
        hwp.doc_info.border_fills = {framed};
        model::HwpTable bordered = t;
        bordered.cells[0].border_fill_id = 1;
        bordered.cells[2].border_fill_id = 1;
        Fixture fx(std::move(hwp));
        auto r = convert_table_to_word(fx.ctx, bordered);
        ASSERT_TRUE(r);
        EXPECT_NEAR(r->rows[0].props.height.value_or(0.0f), 25.0f - 0.5f * 72.0f / 25.4f, 1e-3f);
    }
    // A floating table taller than the page's text area (its set rows, the
    // others' text and its outer margins), or whose cells hold objects,
    // grows with its text (row 2 counts at its set height).
    EXPECT_TRUE(floating_rows_keep_heights(t, 0.0f));
    EXPECT_TRUE(floating_rows_keep_heights(t, 25.0f + 12.0f + 30.0f));
    EXPECT_FALSE(floating_rows_keep_heights(t, 25.0f + 12.0f + 29.9f));
    model::HwpTable holding = t;
    holding.cells[5].paragraphs = {ParaBuilder().control(make_control<model::ControlKind::Table>(grid_table(1, 1))).build()};
    EXPECT_FALSE(floating_rows_keep_heights(holding, 0.0f));

    // A row set taller than the page's text area grows with its text: a
    // row that may not split and is taller than the page is cut off at the
    // page foot, and the text below the cut is lost.
    Fixture fx;
    auto tall = convert_table_to_word(fx.ctx, t);
    ASSERT_TRUE(tall);
    for (doc::Row& row : tall->rows) row.props.height.reset();
    keep_set_row_heights(*tall, t, 24.0f);
    EXPECT_FALSE(tall->rows[0].props.height);
    keep_set_row_heights(*tall, t, 25.0f);
    EXPECT_EQ(tall->rows[0].props.height, 25.0f);
}

// A row holding a picture set in the line keeps the height HWP sets it
// taller than what it holds, as the picture takes its own size in a word
// row too; a row holding a floating picture or a drawing grows with them.
TEST(Tables, RowsHoldingPicturesSetInTheLineKeepTheirHeight) {
    // Row 0: a 16 pt line of text over a 45 pt picture line, set to 70 pt
    // with 1.41 pt padding above and below; row 1 set to 20 pt.
    struct Case {
        const char* name;
        bool picture;  // a picture, or else a drawing object
        bool in_line;
        float first;
    };
    const Case cases[] = {
        {"picture set in the line", true, true, 70.0f},
        {"floating picture", true, false, 0.0f},
        {"drawing set in the line", false, true, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::HwpTable t = grid_table(2, 1);
        t.common.treat_as_char = true;
        t.padding = {510, 510, 141, 141};
        t.cells[0].height = 7000;
        t.cells[1].height = 2000;
        model::CommonObjAttr a;
        a.treat_as_char = c.in_line;
        a.width = 6000;
        a.height = 4500;
        model::Control object = make_control<model::ControlKind::Picture>(model::Picture{});
        if (c.picture) {
            model::Picture pic;
            pic.common = a;
            object = make_control<model::ControlKind::Picture>(std::move(pic));
        } else {
            model::ShapeObject shape;
            shape.common() = a;
            object = make_control<model::ControlKind::Shape>(std::move(shape));
        }
        model::HwpParagraph held = ParaBuilder().control(std::move(object)).build();
        held.line_segs = {model::LineSeg{.vertical_pos = 1600, .line_height = 4500, .line_spacing = 600}};
        t.cells[0].paragraphs[0].line_segs = {model::LineSeg{.line_height = 1000, .line_spacing = 600}};
        t.cells[0].paragraphs.push_back(std::move(held));
        t.cells[1].paragraphs[0].line_segs = {model::LineSeg{.line_height = 1000, .line_spacing = 600}};
        // The word rows of the same grid (the picture's data aside).
        model::HwpTable grid = t;
        grid.cells[0].paragraphs.pop_back();
        Fixture fx;
        auto r = convert_table_to_word(fx.ctx, grid);
        ASSERT_TRUE(r);
        ASSERT_EQ(r->rows.size(), 2u);
        for (doc::Row& row : r->rows) row.props.height.reset();
        keep_set_row_heights(*r, t, 0.0f, true);
        EXPECT_NEAR(r->rows[0].props.height.value_or(0.0f), c.first, 1e-3f);
        EXPECT_NEAR(r->rows[1].props.height.value_or(0.0f), 20.0f, 1e-3f);
    }
}

// Rows asked to give up room (on a page HWP fills to its foot) give it up
// out of what each is set taller than its text, in that share, where their
// text is set at an exact line pitch; asked for as much as they have or
// more, or holding text of a pitch of its own, they all grow with their text.
TEST(Tables, RowsGiveUpRoomInTheShareTheyAreSetTallerThanTheirText) {
    // 25 pt and 16 pt rows around one 8.5 pt line with 1 pt padding above
    // and below: 14.5 pt and 5.5 pt taller than their text.
    model::HwpTable t = grid_table(2, 1);
    t.padding = {100, 100, 100, 100};
    t.cells[0].height = 2500;
    t.cells[1].height = 1600;
    for (model::HwpCell& c : t.cells) c.paragraphs[0].line_segs = {model::LineSeg{.line_height = 850}};
    struct Case {
        float give_up;
        bool exact;  // the cells' text set at an exact line pitch
        float top_line;  // the line along the second row's top (points)
        std::optional<float> first, second;
    };
    const Case cases[] = {
        {0.0f, false, 0.0f, 25.0f, 16.0f},
        {0.0f, true, 0.0f, 25.0f, 16.0f},
        {10.0f, true, 0.0f, 25.0f - 7.25f, 16.0f - 2.75f},
        {9.0f, true, 1.0f, 25.0f - 7.25f, 16.0f - 2.75f},
        {19.9f, true, 0.0f, 25.0f - 14.4275f, 16.0f - 5.4725f},
        {20.0f, true, 0.0f, std::nullopt, std::nullopt},
        {19.5f, true, 0.5f, std::nullopt, std::nullopt},
        {30.0f, true, 0.0f, std::nullopt, std::nullopt},
        {10.0f, false, 0.0f, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.give_up << (c.exact ? " exact" : "") << " line " << c.top_line);
        Fixture fx;
        auto r = convert_table_to_word(fx.ctx, t);
        ASSERT_TRUE(r);
        ASSERT_EQ(r->rows.size(), 2u);
        for (doc::Row& row : r->rows)
            for (doc::Cell& cell : row.cells)
                for (doc::BlockRef& b : cell.blocks)
                    std::get<doc::Paragraph>(doc::make_unique_block(b).v).props.line_spacing =
                        c.exact ? std::optional(doc::LineSpacing{doc::LineSpacing::Rule::Exactly, 8.5f})
                                : std::optional(doc::LineSpacing{doc::LineSpacing::Rule::Multiple, 1.0f});
        if (c.top_line > 0.0f)
            r->rows[1].cells[0].props.borders =
                doc::Borders{.top = doc::Border{.style = doc::BorderStyle::Single, .width = c.top_line}};
        keep_set_row_heights(*r, t, 0.0f, true, c.give_up);
        ASSERT_EQ(r->rows[0].props.height.has_value(), c.first.has_value());
        ASSERT_EQ(r->rows[1].props.height.has_value(), c.second.has_value());
        if (c.first) EXPECT_NEAR(*r->rows[0].props.height, *c.first, 1e-3f);
        if (c.second) EXPECT_NEAR(*r->rows[1].props.height, *c.second, 1e-3f);
    }
}

// A4 with a body of 742.66 pt (74266 HWPUNIT).
model::PageDef a4_page() {
    model::PageDef page;
    page.width = 59528;
    page.height = 84188;
    page.margin_top = 5670;
    page.margin_bottom = 4252;
    return page;
}
constexpr int32_t kA4Body = 74266;

// A table set in the line of a body paragraph keeps the set heights of its
// rows of text where its page, as the document's own lines lay it out, has
// the foot of its lowest line (spacing below included) within the body; on
// a page HWP fills to its foot they grow with their text. A row holding an
// object grows with what it holds. In a section of several columns the
// room is that at the foot of the table's column; there the spacing below
// the lowest line counts only in the page's last column (a line that does
// not fit at the foot of another goes to the next column, on the same
// page).
TEST(Tables, TablesSetInTheLineKeepTheirRowsHeightsOnPagesWithRoom) {
    model::HwpTable t = grid_table(3, 1);
    t.padding = {100, 100, 100, 100};
    for (model::HwpCell& cell : t.cells) {
        cell.height = 2500;
        cell.paragraphs[0].line_segs = {model::LineSeg{.line_height = 850, .line_spacing = 500}};
    }
    t.cells[2].paragraphs = {ParaBuilder().control(make_control<model::ControlKind::Table>(grid_table(1, 1))).build()};
    t.cells[2].paragraphs[0].line_segs = {model::LineSeg{.line_height = 850, .line_spacing = 500}};
    const model::PageDef page = a4_page();
    const int32_t body = kA4Body;
    const auto lines = [](int32_t pos, int32_t height, int32_t spacing) {
        return std::vector<model::LineSeg>{model::LineSeg{.vertical_pos = pos, .line_height = height, .line_spacing = spacing}};
    };
    // Lines laid out for the paragraph's text (10 pt).
    const auto text_line = [](int32_t pos, int32_t height, int32_t spacing) {
        return model::LineSeg{.vertical_pos = pos, .line_height = height, .text_height = 1000, .line_spacing = spacing};
    };
    // A table the stored lines leave out (one not set in the line, or one
    // set in a line shorter than it) may run on over the page foot: the
    // page's room is not known.
    model::HwpTable floating = grid_table(1, 1);
    floating.common.treat_as_char = false;
    floating.common.text_wrap = model::TextWrap::TopAndBottom;
    floating.common.height = 90000;
    model::HwpTable in_front = floating;
    in_front.common.text_wrap = model::TextWrap::InFrontOfText;
    // A floating table whose foot, outer margin included, stands above its
    // paragraph's first line (at 8000) takes no room the lines do not show.
    model::HwpTable above = floating;
    above.common.vert_rel_to = model::VertRelTo::Para;
    above.common.height = 7000;
    above.outer_margin[3] = 1000;
    model::HwpTable reaching = above;
    reaching.common.height = 7001;
    model::HwpTable on_paper = above;  // the body begins 5670 down the paper
    on_paper.common.vert_rel_to = model::VertRelTo::Paper;
    on_paper.common.vertical_offset = 5670;
    model::HwpTable low_on_paper = on_paper;
    low_on_paper.common.vertical_offset = 5671;
    struct Case {
        const char* name;
        std::vector<std::vector<model::LineSeg>> after;  // the lines of the paragraphs after the table's
        bool kept;
        std::optional<model::HwpTable> beside = std::nullopt;  // in the last paragraph after it
        int32_t table_line = 7600;
        uint16_t columns = 1;
        uint8_t last_break = 0;  // the break before the last paragraph after it
        // The last paragraph's line is set without its spacing below, which
        // goes after it.
        bool spacing_after = false;
        std::optional<model::Picture> picture = std::nullopt;  // in the last paragraph after it
    };
    // A picture the lines run beside stands whole in its column: the room
    // below its foot is known, and past the body's foot it is not.
    model::Picture square;
    square.common.treat_as_char = false;
    square.common.text_wrap = model::TextWrap::Square;
    square.common.vert_rel_to = model::VertRelTo::Para;
    square.common.height = 6000;
    square.bin_data_id = 1;
    model::Picture square_past = square;
    square_past.common.height = static_cast<uint32_t>(body - 8000 + 1);
    model::Picture square_aside = square;  // set beside the page's foot
    square_aside.common.vert_align = model::VertAlign::Bottom;
    const int32_t spaced_past = body - 8000 - 499;  // a line at 8000 whose spacing of 500 passes the foot
    const std::vector<Case> cases = {
        {"the table alone", {}, true},
        {"a last line ending at the body's foot", {lines(8000, 1000, 500)}, true},
        {"text down to the foot", {lines(8000, body - 8000 - 500, 500)}, true},
        {"a last line whose spacing passes the foot", {lines(8000, body - 8000 - 499, 500)}, false},
        {"a last line past the foot", {lines(8000, body - 8000 + 1, 0)}, false},
        // HWP sets the page's last line without its spacing below: where it
        // is a paragraph's only line, of text alone, the word file gives the
        // spacing as space after, which may pass the page foot.
        {"a line of text whose spacing alone passes the foot", {{text_line(8000, spaced_past, 500)}}, true, std::nullopt,
         7600, 1, 0, true},
        {"a line of text past the foot", {{text_line(8000, body - 8000 + 1, 500)}}, false},
        {"the last of two lines of text", {{text_line(8000, 1000, 500), text_line(9500, body - 9500 - 499, 500)}}, false},
        {"a line of text below one whose spacing passes the foot",
         {{text_line(8000, body - 8000 - 100, 500)}, {text_line(body - 1000, 1000, 0)}}, false},
        {"the full page is the next one", {lines(8000, 1000, 500), lines(0, body, 0)}, true},
        {"a floating table running on", {lines(8000, 1000, 500)}, false, floating},
        {"a table in front of the text", {lines(8000, 1000, 500)}, true, in_front},
        {"a floating table on the next page", {lines(8000, 1000, 500), lines(0, 1000, 500)}, true, floating},
        {"a line shorter than its table", {lines(8000, 1000, 500)}, false, std::nullopt, 7000},
        // Nor is it where a paragraph of the page stores no lines.
        {"a paragraph without stored lines", {std::vector<model::LineSeg>{}}, false},
        {"a floating table above its paragraph's lines", {lines(8000, 1000, 500)}, true, above},
        {"a floating table reaching below them", {lines(8000, 1000, 500)}, false, reaching},
        {"a table on the paper above them", {lines(8000, 1000, 500)}, true, on_paper},
        {"a table on the paper reaching below them", {lines(8000, 1000, 500)}, false, low_on_paper},
        // Two columns.
        {"a first column with room", {lines(8000, 1000, 500)}, true, std::nullopt, 7600, 2},
        {"a first column whose last spacing passes the foot",
         {lines(8000, spaced_past, 500), lines(0, 1000, 500)}, true, std::nullopt, 7600, 2},
        // What follows the section's last column is not known.
        {"a section ending in its first column", {lines(8000, spaced_past, 500)}, false, std::nullopt, 7600, 2},
        {"a first column whose last line passes the foot", {lines(8000, body - 8000 + 1, 0)}, false, std::nullopt, 7600, 2},
        {"a full second column", {lines(8000, spaced_past, 500), lines(0, body, 0)}, true, std::nullopt, 7600, 2},
        {"a first column ending its page",
         {lines(8000, spaced_past, 500), lines(0, 1000, 500)}, false, std::nullopt, 7600, 2, 3},
        {"a first column ending at a column break",
         {lines(8000, spaced_past, 500), lines(0, 1000, 500)}, true, std::nullopt, 7600, 2, 4},
        {"columns set anew within the section", {lines(8000, 1000, 500), lines(9500, 1000, 500)}, false, std::nullopt, 7600, 2, 2},
        {"a picture beside the lines", {lines(8000, 1000, 500)}, true, std::nullopt, 7600, 1, 0, false, square},
        {"a picture beside the lines in a first column", {lines(8000, 1000, 500), lines(0, 1000, 500)}, true,
         std::nullopt, 7600, 2, 0, false, square},
        {"a picture beside the lines past the foot", {lines(8000, 1000, 500)}, false, std::nullopt, 7600, 1, 0, false,
         square_past},
        {"a picture set against the page foot", {lines(8000, 1000, 500)}, false, std::nullopt, 7600, 1, 0, false,
         square_aside},
    };
    t.common.height = 7500;
    for (const Case& c : cases) {
        ParaBuilder hb;
        if (c.columns > 1) {
            model::ColumnDef columns;
            columns.column_count = c.columns;
            hb.control(make_control<model::ControlKind::ColumnDef>(columns));
        }
        model::HwpParagraph host = hb.control(make_control<model::ControlKind::Table>(t)).build();
        host.line_segs = lines(0, c.table_line, 400);
        std::vector<model::HwpParagraph> ps{host};
        for (size_t k = 0; k < c.after.size(); ++k) {
            ParaBuilder b;
            b.text("after");
            if (c.beside && k + 1 == c.after.size()) b.control(make_control<model::ControlKind::Table>(*c.beside));
            if (c.picture && k == 0) b.control(make_control<model::ControlKind::Picture>(*c.picture));
            model::HwpParagraph p = b.build();
            p.line_segs = c.after[k];
            if (k + 1 == c.after.size() && k > 0) p.break_type = c.last_break;
            ps.push_back(std::move(p));
        }
        model::HwpDocument hwp = small_document();
        if (c.picture) {
            model::BinDataEntry image;
            image.id = 1;
            image.data_type = model::BinDataType::Embedding;
            image.extension = "png";
            hwp.doc_info.bin_data_list = {image};
            hwp.bin_data_contents = {model::BinDataContent::in_memory(1, {1}, "png")};
        }
        hwp.sections.push_back(section_of(std::move(ps)));
        hwp.sections.back().section_def.page_def = page;
        worker::ExportReport report;
        auto word = convert_hwp_to_word(hwp, report);
        ASSERT_TRUE(word) << c.name << ": " << word.error();
        const doc::Table* table = nullptr;
        for (const doc::BlockRef& b : word->body)
            if (!table) table = std::get_if<doc::Table>(&b->v);
        ASSERT_TRUE(table) << c.name;
        ASSERT_EQ(table->rows.size(), 3u) << c.name;
        std::vector<float> heights;
        for (const doc::Row& row : table->rows) heights.push_back(row.props.height.value_or(0.0f));
        EXPECT_EQ(heights, c.kept ? (std::vector<float>{25.0f, 25.0f, 0.0f}) : (std::vector<float>{0.0f, 0.0f, 0.0f}))
            << c.name;
        const doc::Paragraph* last = nullptr;
        for (const doc::BlockRef& b : word->body)
            if (const auto* p = std::get_if<doc::Paragraph>(&b->v); p && p->text == "after") last = p;
        if (c.after.empty() || c.after.back().size() != 1 || c.after.back().front().text_height == 0) continue;
        ASSERT_TRUE(last && last->props.line_spacing) << c.name;
        const model::LineSeg& seg = c.after.back().front();
        const float pitch = static_cast<float>(seg.line_height + (c.spacing_after ? 0 : seg.line_spacing)) / 100.0f;
        EXPECT_EQ(last->props.line_spacing->value, pitch) << c.name;
        EXPECT_EQ(last->props.space_after.value_or(0.0f), c.spacing_after ? 5.0f : 0.0f) << c.name;
    }
}

// A table set in the line of a text box's text keeps its rows' set heights
// whole: no page room limits them, the box is as tall as HWP sets it. In
// the body, on a page whose room is not known, they grow with their text.
TEST(Tables, TablesSetInTheLineOfATextBoxKeepTheirRowsHeights) {
    model::HwpTable t = grid_table(2, 1);
    t.common.height = 5000;
    for (model::HwpCell& cell : t.cells) {
        cell.height = 2500;
        cell.paragraphs[0].line_segs = {model::LineSeg{.line_height = 850, .line_spacing = 500}};
    }
    const model::HwpParagraph host = ParaBuilder().control(make_control<model::ControlKind::Table>(t)).build();
    for (const bool in_text_box : {true, false}) {
        Fixture fx;
        fx.ctx.section_props.page_h = 842.0f;
        fx.ctx.in_text_box = in_text_box;
        fx.ctx.paragraph_lists = in_text_box ? 2 : 1;
        auto out = convert_table_to_word(fx.ctx, t);
        ASSERT_TRUE(out) << out.error();
        keep_in_line_row_heights(fx.ctx, *out, t, host);
        ASSERT_EQ(out->rows.size(), 2u);
        EXPECT_EQ(out->rows[0].props.height.value_or(0.0f), in_text_box ? 25.0f : 0.0f) << in_text_box;
        EXPECT_EQ(out->rows[1].props.height.value_or(0.0f), in_text_box ? 25.0f : 0.0f) << in_text_box;
    }
}

// A document whose file stores no lines (the reader gives each paragraph a
// line without a height) converts on the lines drel composes for it: its
// page has room for the table set in the line, whose rows keep their set
// heights, and the text after it is set at the pitch drel sets it at (160%
// of 10 pt). The source document is left as it was read.
TEST(Tables, ADocumentStoringNoLinesConvertsOnDrelsLines) {
    const model::LineSeg none{.tag = 0x60000};
    model::HwpTable t = grid_table(2, 1);
    t.common.width = 20000;
    t.common.height = 5000;
    for (model::HwpCell& cell : t.cells) {
        cell.width = 20000;
        cell.height = 2500;
        cell.paragraphs[0].line_segs = {none};
    }
    for (const bool stored : {false, true}) {
        model::HwpDocument hwp = small_document();
        model::ParaShape& shape = hwp.doc_info.para_shapes[0];
        shape.line_spacing_type = model::LineSpacingType::Percent;
        shape.line_spacing = 160;
        model::HwpParagraph host = ParaBuilder().control(make_control<model::ControlKind::Table>(t)).build();
        model::HwpParagraph after = text_paragraph("after");
        host.line_segs = {none};
        after.line_segs = {none};
        if (stored) {
            // A file storing its lines but for one paragraph: it converts
            // as it stores them, and the page's room is not known.
            host.line_segs = {model::LineSeg{.line_height = 5000, .text_height = 5000, .line_spacing = 600}};
            after.line_segs.clear();
        }
        hwp.sections.push_back(section_of({host, after}));
        hwp.sections.back().section_def.page_def = a4_page();
        const model::HwpDocument read = hwp;
        worker::ExportReport report;
        auto word = convert_hwp_to_word(hwp, report);
        ASSERT_TRUE(word) << word.error();
        EXPECT_EQ(hwp.sections[0].paragraphs[1].line_segs, read.sections[0].paragraphs[1].line_segs);
        const doc::Table* table = nullptr;
        const doc::Paragraph* text = nullptr;
        for (const doc::BlockRef& b : word->body) {
            if (!table) table = std::get_if<doc::Table>(&b->v);
            if (const auto* p = std::get_if<doc::Paragraph>(&b->v); p && p->text == "after") text = p;
        }
        ASSERT_TRUE(table && text) << stored;
        ASSERT_EQ(table->rows.size(), 2u);
        EXPECT_EQ(table->rows[1].props.height.value_or(0.0f), stored ? 0.0f : 25.0f) << stored;
        if (stored) continue;
        ASSERT_TRUE(text->props.line_spacing);
        EXPECT_EQ(text->props.line_spacing->rule, doc::LineSpacing::Rule::Exactly);
        EXPECT_EQ(text->props.line_spacing->value, 16.0f);
    }
}

// A document storing no lines whose table set in the line holds more lines
// than its stored height: drel grows the table to its cells' lines, and the
// conversion takes the grown size with the line, so the table's line is still
// the table with its outer margins (their room is kept above and below it).
TEST(Tables, ATableGrownToItsComposedCellLinesKeepsItsLinesRoom) {
    const model::LineSeg none{.tag = 0x60000};
    model::HwpTable t = grid_table(1, 1);
    t.common.treat_as_char = true;
    t.common.width = 20000;
    t.common.height = 1000;
    t.outer_margin = {283, 283, 283, 283};
    model::HwpCell& cell = t.cells[0];
    cell.width = 20000;
    cell.height = 1000;
    cell.paragraphs.clear();
    for (int k = 0; k < 6; ++k) {
        cell.paragraphs.push_back(text_paragraph("line"));
        cell.paragraphs.back().line_segs = {none};
    }
    model::HwpDocument hwp = small_document();
    model::HwpParagraph host = ParaBuilder().control(make_control<model::ControlKind::Table>(t)).build();
    host.line_segs = {none};
    model::HwpParagraph after = text_paragraph("after");
    after.line_segs = {none};
    hwp.sections.push_back(section_of({host, after}));
    hwp.sections.back().section_def.page_def = a4_page();
    worker::ExportReport report;
    auto word = convert_hwp_to_word(hwp, report);
    ASSERT_TRUE(word) << word.error();
    ASSERT_GE(word->body.size(), 3u);
    const auto* above = std::get_if<doc::Paragraph>(&word->body[0]->v);
    ASSERT_TRUE(above && above->props.line_spacing);
    EXPECT_EQ(above->props.line_spacing->rule, doc::LineSpacing::Rule::Exactly);
    EXPECT_NEAR(above->props.line_spacing->value, 2.83f, 0.01f);
    EXPECT_TRUE(std::holds_alternative<doc::Table>(word->body[1]->v));
}

// A table set in the line of a cell's paragraph keeps the heights HWP sets
// its rows taller than their text, as the row around it then does: the
// nested table and the row are as tall as in HWP, and the text below them
// stands where HWP sets it. A nested table whose rows grow with their text,
// or that holds an object, leaves its own rows and the row around it to
// grow with what they hold.
TEST(Tables, TablesSetInACellLineKeepTheirRowsHeights) {
    const auto line = [](int32_t pos, int32_t height) {
        return std::vector<model::LineSeg>{model::LineSeg{.vertical_pos = pos, .line_height = height, .line_spacing = 600}};
    };
    struct Case {
        const char* name;
        uint32_t inner_height;  // of each inner cell
        bool object;            // an equation in the inner table's last cell
        std::vector<float> inner, outer;  // the word rows' heights (points, 0 for none)
    };
    const std::vector<Case> cases = {
        {"rows set taller than their text", 1500, false, {15.0f, 15.0f}, {80.0f}},
        {"rows as tall as their text", 0, false, {0.0f, 0.0f}, {0.0f}},
        {"a row holding an object", 1500, true, {15.0f, 0.0f}, {0.0f}},
    };
    for (const Case& c : cases) {
        model::HwpTable inner = grid_table(2, 1);
        inner.padding = {100, 100, 100, 100};
        for (model::HwpCell& cell : inner.cells) {
            cell.height = c.inner_height;
            cell.paragraphs[0].line_segs = line(0, 1000);
        }
        if (c.object) {
            model::Equation eq;
            eq.script = "a over b";
            eq.common.treat_as_char = true;
            inner.cells[1].paragraphs[0] = ParaBuilder().text("c").control(make_control<model::ControlKind::Equation>(eq)).build();
            inner.cells[1].paragraphs[0].line_segs = line(0, 1000);
        }
        model::HwpTable outer = grid_table(1, 2);
        outer.padding = {100, 100, 100, 100};
        outer.common.height = 8000;
        for (model::HwpCell& cell : outer.cells) {
            cell.height = 8000;
            cell.paragraphs[0].line_segs = line(0, 1000);
        }
        model::HwpParagraph holder = ParaBuilder().control(make_control<model::ControlKind::Table>(inner)).build();
        holder.line_segs = line(1600, 3000);
        model::HwpParagraph below = text_paragraph("below");
        below.line_segs = line(5200, 1000);
        outer.cells[0].paragraphs.push_back(std::move(holder));
        outer.cells[0].paragraphs.push_back(std::move(below));
        model::HwpParagraph host = ParaBuilder().control(make_control<model::ControlKind::Table>(outer)).build();
        host.line_segs = line(0, 8000);
        model::HwpDocument hwp = small_document();
        hwp.sections.push_back(section_of({host}));
        hwp.sections.back().section_def.page_def = a4_page();
        worker::ExportReport report;
        auto word = convert_hwp_to_word(hwp, report);
        ASSERT_TRUE(word) << c.name << ": " << word.error();
        const doc::Table* table = nullptr;
        for (const doc::BlockRef& b : word->body)
            if (!table) table = std::get_if<doc::Table>(&b->v);
        ASSERT_TRUE(table && table->rows.size() == 1) << c.name;
        const doc::Table* nested = nullptr;
        for (const doc::BlockRef& b : table->rows[0].cells[0].blocks)
            if (!nested) nested = std::get_if<doc::Table>(&b->v);
        ASSERT_TRUE(nested) << c.name;
        const auto heights = [](const doc::Table& t) {
            std::vector<float> h;
            for (const doc::Row& row : t.rows) {
                h.push_back(row.props.height.value_or(0.0f));
                if (row.props.height) EXPECT_EQ(row.props.height_rule, doc::HeightRule::AtLeast);
            }
            return h;
        };
        EXPECT_EQ(heights(*nested), c.inner) << c.name;
        EXPECT_EQ(heights(*table), c.outer) << c.name;
    }
}

// What becomes of a table's first two rows, set alike taller than their
// text: they keep their heights whole, give up the room a page HWP fills to
// its foot needs, or grow with their text.
enum class Rows { Whole, Shorter, Grow };
void expect_rows(const std::vector<float>& heights, Rows kept, float set, const char* name) {
    ASSERT_GE(heights.size(), 2u) << name;
    switch (kept) {
        case Rows::Whole: EXPECT_EQ(heights[0], set) << name; break;
        case Rows::Grow: EXPECT_EQ(heights[0], 0.0f) << name; break;
        case Rows::Shorter:
            EXPECT_GT(heights[0], 0.0f) << name;
            EXPECT_LT(heights[0], set) << name;
            break;
    }
    EXPECT_EQ(heights[1], heights[0]) << name;
}

// A table set in the line alone whose line ends a page HWP fills to its
// foot, its spacing below alone passing the foot: the spacing goes after
// the room below the table, and the table keeps its rows' heights. Where
// the table's line also passes the foot, or the line is not laid out
// around the table, the rows, whose text is set at an exact pitch, give up
// what the page passes its foot by.
TEST(Tables, ATableLineEndingAFullPageKeepsItsRowsHeights) {
    const model::PageDef page = a4_page();
    const int32_t body = kA4Body;
    struct Case {
        const char* name;
        int32_t table_top;     // where the table's line begins
        int32_t line_height;   // of the table's line
        Rows kept;
    };
    const std::vector<Case> cases = {
        {"the spacing alone passes the foot", body - 7700, 7500, Rows::Whole},
        {"the line ends at the foot", body - 7500, 7500, Rows::Whole},
        {"the line passes the foot", body - 7499, 7500, Rows::Shorter},
        {"a line not laid out around the table", body - 7800, 7600, Rows::Shorter},
    };
    for (const Case& c : cases) {
        model::HwpTable t = grid_table(2, 1);
        t.common.height = 7500;
        for (model::HwpCell& cell : t.cells) {
            cell.height = 3000;
            cell.paragraphs[0].line_segs = {model::LineSeg{.line_height = 850, .line_spacing = 500}};
        }
        model::HwpParagraph text = text_paragraph("before");
        text.line_segs = {model::LineSeg{.vertical_pos = 0, .line_height = 1000, .text_height = 1000, .line_spacing = 500}};
        model::HwpParagraph host = ParaBuilder().control(make_control<model::ControlKind::Table>(t)).build();
        host.line_segs = {model::LineSeg{.vertical_pos = c.table_top, .line_height = c.line_height, .line_spacing = 500}};
        model::HwpDocument hwp = small_document();
        hwp.sections.push_back(section_of({text, host}));
        hwp.sections.back().section_def.page_def = page;
        worker::ExportReport report;
        auto word = convert_hwp_to_word(hwp, report);
        ASSERT_TRUE(word) << c.name << ": " << word.error();
        const doc::Table* table = nullptr;
        const doc::Paragraph* below = nullptr;
        for (const doc::BlockRef& b : word->body) {
            if (const auto* x = std::get_if<doc::Table>(&b->v); x && !table) table = x;
            else if (const auto* p = std::get_if<doc::Paragraph>(&b->v); p && table && !below) below = p;
        }
        ASSERT_TRUE(table && below) << c.name;
        std::vector<float> heights;
        for (const doc::Row& row : table->rows) heights.push_back(row.props.height.value_or(0.0f));
        expect_rows(heights, c.kept, 30.0f, c.name);
        // The room below the table: the line's spacing, as space after at
        // the page foot.
        const bool at_foot = c.kept == Rows::Whole;
        if (c.line_height == 7500) {
            ASSERT_TRUE(below->props.line_spacing) << c.name;
            EXPECT_EQ(below->props.line_spacing->value, at_foot ? 0.1f : 5.0f) << c.name;
            EXPECT_EQ(below->props.space_after.value_or(0.0f), at_foot ? 5.0f : 0.0f) << c.name;
        }
    }
}

// A table set in the line of a paragraph with text, on a line of its own:
// the rows take the room of the page that line stands on, which is the next
// one where HWP moved the table on whole (the line's stored position goes
// back to the page's top), and the line keeps the table's outer margins
// above and below it and its spacing below, between the text before and
// after. A line taller than the body HWP sets on a page of its own and cuts
// at the body's foot: where that hides rows of text, the rows keep HWP's
// pitch (the word table runs on over the next page) and no room follows;
// where it cuts into the last row or hides only empty ones, the rows give
// up what passes the foot.
TEST(Tables, ATableOnItsOwnLineAmongTextTakesTheRoomOfItsLinesPage) {
    const int32_t body = kA4Body;
    struct Case {
        const char* name;
        int32_t text_top;       // the first line, of text
        int32_t table_top;      // the table's line
        uint16_t rows;          // of 3000 each
        int32_t after_height;   // the line of text after the table
        Rows kept;
        bool empty_last_row = false;
    };
    const std::vector<Case> cases = {
        {"a page with room", 0, 1500, 2, 1000, Rows::Whole},
        {"moved on to a page with room, the page before full", body - 1499, 0, 2, 1000, Rows::Whole},
        {"moved on to a page it fills", body - 1499, 0, 2, body - 6566 - 499, Rows::Shorter},
        {"taller than the body, hiding rows of text", 0, 0, 30, 1000, Rows::Whole},
        {"taller than the body, cut within its last row", 0, 0, 25, 1000, Rows::Shorter},
        {"taller than the body, hiding an empty row", 0, 0, 26, 1000, Rows::Shorter, true},
    };
    for (const Case& c : cases) {
        model::HwpTable t = grid_table(c.rows, 1);
        t.common.height = 3000u * c.rows;
        t.outer_margin = {283, 283, 283, 283};
        for (model::HwpCell& cell : t.cells) {
            cell.height = 3000;
            cell.paragraphs[0].line_segs = {model::LineSeg{.line_height = 850, .line_spacing = 500}};
        }
        if (c.empty_last_row) t.cells.back().paragraphs[0] = model::HwpParagraph{};
        model::HwpParagraph host =
            ParaBuilder().text("ab").control(make_control<model::ControlKind::Table>(t)).text("cd").build();
        const int32_t table_line = static_cast<int32_t>(t.common.height) + 566;
        const auto text_line = [](uint32_t start, int32_t top, int32_t height) {
            return model::LineSeg{.text_start = start, .vertical_pos = top, .line_height = height, .text_height = 1000,
                                  .line_spacing = 500};
        };
        host.line_segs = {text_line(0, c.text_top, 1000),
                          model::LineSeg{.text_start = 2, .vertical_pos = c.table_top, .line_height = table_line,
                                         .line_spacing = 500},
                          text_line(10, c.table_top + table_line + 500, c.after_height)};
        model::HwpDocument hwp = small_document();
        hwp.sections.push_back(section_of({host}));
        hwp.sections.back().section_def.page_def = a4_page();
        worker::ExportReport report;
        auto word = convert_hwp_to_word(hwp, report);
        ASSERT_TRUE(word) << c.name << ": " << word.error();
        std::vector<const doc::Block*> blocks;
        for (const doc::BlockRef& b : word->body) blocks.push_back(b.get());
        size_t at = 0;
        while (at < blocks.size() && !std::holds_alternative<doc::Table>(blocks[at]->v)) ++at;
        ASSERT_LT(at, blocks.size()) << c.name;
        std::vector<float> heights;
        for (const doc::Row& row : std::get<doc::Table>(blocks[at]->v).rows)
            heights.push_back(row.props.height.value_or(0.0f));
        expect_rows(heights, c.kept, 30.0f, c.name);
        const auto exact = [](const doc::Block* b) {
            const auto* p = std::get_if<doc::Paragraph>(&b->v);
            return p && p->props.line_spacing && p->props.line_spacing->rule == doc::LineSpacing::Rule::Exactly &&
                           p->text.empty()
                       ? p->props.line_spacing->value
                       : -1.0f;
        };
        // The text before, the room above, the table, the room below (none
        // after a line cut at the body's foot), the text after.
        const bool cut = c.rows > 24;
        const size_t next = cut ? at + 1 : at + 2;
        if (at < 2 || next >= blocks.size()) {
            ADD_FAILURE() << c.name << ": " << blocks.size() << " blocks, the table at " << at;
            continue;
        }
        EXPECT_FLOAT_EQ(exact(blocks[at - 1]), 2.83f) << c.name;
        EXPECT_FLOAT_EQ(exact(blocks[at + 1]), cut ? -1.0f : 7.83f) << c.name;
        const auto* after = std::get_if<doc::Paragraph>(&blocks[next]->v);
        EXPECT_TRUE(after && after->text == "cd") << c.name;
    }
}

// A table set in the line of a header's or footer's paragraph keeps its
// rows' set heights whole, as one on a body page with room does: no page
// asks them to give up room, and rows left to grow with their text would
// set the table shorter than HWP. On a body page whose room its stored
// lines do not tell (a paragraph there stores no lines) the rows grow with
// their text, as keeping them might push the page's text over its foot.
TEST(Tables, HeaderAndFooterTablesSetInTheLineKeepTheirRowsHeights) {
    enum class Where { Header, Footer, UnknownPage, PageWithRoom };
    struct Case {
        const char* name;
        Where where;
        Rows kept;
    };
    const std::vector<Case> cases = {
        {"in a header", Where::Header, Rows::Whole},
        {"in a footer", Where::Footer, Rows::Whole},
        {"on a page whose room is not known", Where::UnknownPage, Rows::Grow},
        {"on a page with room", Where::PageWithRoom, Rows::Whole},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::HwpTable t = grid_table(2, 1);
        t.common.height = 6000;
        for (model::HwpCell& cell : t.cells) {
            cell.height = 3000;
            cell.paragraphs[0].line_segs = {model::LineSeg{.line_height = 850, .line_spacing = 500}};
        }
        model::HwpParagraph host = ParaBuilder().control(make_control<model::ControlKind::Table>(t)).build();
        host.line_segs = {model::LineSeg{.vertical_pos = 1500, .line_height = 6000, .line_spacing = 500}};
        model::HwpParagraph before = text_paragraph("before");
        if (c.where != Where::UnknownPage)
            before.line_segs = {model::LineSeg{.line_height = 1000, .text_height = 1000, .line_spacing = 500}};
        std::vector<model::HwpParagraph> body;
        const bool story = c.where == Where::Header || c.where == Where::Footer;
        if (story) {
            model::HeaderFooter hf;
            hf.paragraphs = {before, host};
            body.push_back(ParaBuilder()
                               .control(c.where == Where::Footer ? make_control<model::ControlKind::Footer>(hf)
                                                                 : make_control<model::ControlKind::Header>(hf))
                               .build());
            body.push_back(text_paragraph("text"));
            body.back().line_segs = {model::LineSeg{.line_height = 1000, .text_height = 1000, .line_spacing = 500}};
        } else {
            body = {before, host};
        }
        model::HwpDocument hwp = small_document();
        hwp.sections.push_back(section_of(body));
        hwp.sections.back().section_def.page_def = a4_page();
        worker::ExportReport report;
        auto word = convert_hwp_to_word(hwp, report);
        ASSERT_TRUE(word) << word.error();
        const doc::BlockList* blocks = &word->body;
        if (story) {
            const auto& slots = c.where == Where::Footer ? word->final_section.footers : word->final_section.headers;
            ASSERT_TRUE(slots.default_);
            blocks = &word->parts.at(*slots.default_).blocks;
        }
        const doc::Table* table = nullptr;
        for (const doc::BlockRef& b : *blocks)
            if (!table) table = std::get_if<doc::Table>(&b->v);
        ASSERT_TRUE(table);
        std::vector<float> heights;
        for (const doc::Row& row : table->rows) {
            heights.push_back(row.props.height.value_or(0.0f));
            if (row.props.height) EXPECT_EQ(row.props.height_rule, doc::HeightRule::AtLeast);
        }
        expect_rows(heights, c.kept, 30.0f, c.name);
    }
}

// A table between lines alone in its paragraph, whose one line a composed
// layout sets below the table: drel draws that line below a table it sets
// whole, and none below the last part of one it breaks over pages, so the
// room kept below the table takes the line only for the whole table (the
// stored lines look the same either way).
TEST(Tables, TheLineBelowATableCountsOnlyWhereDrelSetsTheTableWhole) {
    struct Case {
        const char* name;
        uint16_t rows;
        float below;  // the room kept below the table (points)
    };
    const std::vector<Case> cases = {
        {"set whole", 3, 2.83f + 16.0f},
        {"broken over two pages", 50, 2.83f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::HwpTable t = grid_table(c.rows, 2);
        t.common.treat_as_char = false;
        t.common.text_wrap = model::TextWrap::TopAndBottom;
        t.common.vert_rel_to = model::VertRelTo::Para;
        t.common.horz_rel_to = model::HorzRelTo::Column;
        t.common.width = 42000;
        t.common.height = 2000u * c.rows;
        t.outer_margin = {283, 283, 283, 283};
        t.page_break = model::TablePageBreak::CellBreak;
        for (model::HwpCell& cell : t.cells) {
            cell.width = 21000;
            cell.height = 2000;
            cell.paragraphs[0].line_segs = {
                model::LineSeg{.line_height = 1000, .text_height = 1000, .line_spacing = 600, .segment_width = 20000}};
        }
        model::HwpParagraph host = ParaBuilder().control(make_control<model::ControlKind::Table>(t)).build();
        host.line_segs = {model::LineSeg{.vertical_pos = static_cast<int32_t>(t.common.height) + 566, .line_height = 1000,
                                         .text_height = 1000, .line_spacing = 600, .segment_width = 42520}};
        model::HwpParagraph after = text_paragraph("after");
        after.line_segs = {model::LineSeg{.vertical_pos = host.line_segs[0].vertical_pos + 1600, .line_height = 1000,
                                          .text_height = 1000, .line_spacing = 600, .segment_width = 42520}};
        model::HwpDocument hwp = small_document();
        hwp.sections.push_back(section_of({host, after}));
        hwp.sections.back().section_def.page_def = a4_page();
        worker::ExportReport report;
        auto word = convert_hwp_to_word(hwp, report);
        ASSERT_TRUE(word) << word.error();
        const doc::Table* table = nullptr;
        const doc::Paragraph* below = nullptr;
        for (const doc::BlockRef& b : word->body) {
            if (const auto* x = std::get_if<doc::Table>(&b->v); x && !table) table = x;
            else if (const auto* p = std::get_if<doc::Paragraph>(&b->v); p && table && !below) below = p;
        }
        ASSERT_TRUE(table && below);
        EXPECT_FALSE(table->props.float_);
        ASSERT_TRUE(below->text.empty());
        ASSERT_TRUE(below->props.line_spacing);
        EXPECT_EQ(below->props.line_spacing->rule, doc::LineSpacing::Rule::Exactly);
        EXPECT_NEAR(below->props.line_spacing->value, c.below, 0.01f);
    }
}

// Rows that only cells spanning several rows define take what those cells'
// heights leave over the rows their other cells set.
TEST(Tables, RowsOnlySpanningCellsDefine) {
    const auto cell = [](uint16_t r, uint16_t c, uint16_t rs, uint32_t h) {
        model::HwpCell x;
        x.row = r;
        x.col = c;
        x.row_span = rs;
        x.col_span = 1;
        x.width = 3000;
        x.height = h;
        x.paragraphs.push_back(text_paragraph("x"));
        return x;
    };
    struct Case {
        const char* name;
        uint16_t rows;
        std::vector<model::HwpCell> cells;
        std::vector<float> heights;
    };
    const std::vector<Case> cases = {
        // Row 1's one cell sets no height: it takes the rest of the 60 pt.
        {"one row left", 2, {cell(0, 0, 2, 6000), cell(0, 1, 1, 2000), cell(1, 1, 1, 0)}, {20.0f, 40.0f}},
        // Rows 1 and 2 have only the spanning cells: the shorter span shares
        // its 50 pt, the longer one then finds nothing left to set.
        {"two rows left", 3, {cell(0, 0, 1, 2000), cell(1, 0, 2, 5000), cell(0, 1, 3, 9000)}, {20.0f, 25.0f, 25.0f}},
        // Two cells over the same rows: the taller one sets what is left.
        {"taller of two spans", 2, {cell(0, 0, 2, 6000), cell(0, 1, 2, 8000), cell(0, 2, 1, 2000), cell(1, 2, 1, 0)},
         {20.0f, 60.0f}},
        // Rows already as tall as the span set nothing more.
        {"span within its rows", 2, {cell(0, 0, 2, 3000), cell(0, 1, 1, 2000), cell(1, 1, 1, 2000)}, {20.0f, 20.0f}},
    };
    for (const Case& c : cases) {
        model::HwpTable t;
        t.rows = c.rows;
        t.cols = 0;
        for (const model::HwpCell& x : c.cells) t.cols = std::max<uint16_t>(t.cols, x.col + 1);
        t.common.treat_as_char = false;
        t.cells = c.cells;
        Fixture fx;
        auto r = convert_table_to_word(fx.ctx, t);
        ASSERT_TRUE(r) << c.name;
        std::vector<float> h;
        for (const doc::Row& row : r->rows) h.push_back(row.props.height.value_or(0.0f));
        EXPECT_EQ(h, c.heights) << c.name;
    }
}

// HWP sets a cell's text from its top padding to the foot of its last line;
// a word line of exact height sets its text at its foot. The first line's
// room above its text comes off the cell's top margin, and the spacing
// before the first paragraph and after the last go.
TEST(Tables, CellTextStandsWhereHwpSetsIt) {
    model::HwpDocument hwp = small_document();
    model::ParaShape spaced;
    spaced.spacing_before = 1000;
    spaced.spacing_after = 1200;
    hwp.doc_info.para_shapes.push_back(spaced);
    model::HwpTable t = grid_table(1, 1);
    t.padding = {141, 141, 850, 141};
    model::HwpParagraph first = text_paragraph("first");
    first.para_shape_id = 1;
    // Two lines of 10 pt at a 16 pt pitch: 6 pt below each line in HWP.
    first.line_segs = {model::LineSeg{.vertical_pos = 0, .line_height = 1000, .text_height = 1000, .line_spacing = 600},
                       model::LineSeg{.vertical_pos = 1600, .line_height = 1000, .text_height = 1000, .line_spacing = 600}};
    model::HwpParagraph second = first;
    second.line_segs[0].vertical_pos = 3700;
    second.line_segs[1].vertical_pos = 5300;
    t.cells[0].paragraphs = {first, second};
    Fixture fx(std::move(hwp));
    auto r = convert_table_to_word(fx.ctx, t);
    ASSERT_TRUE(r);
    const doc::Cell& c = r->rows[0].cells[0];
    ASSERT_EQ(c.blocks.size(), 2u);
    const doc::ParaProps& p0 = std::get<doc::Paragraph>(c.blocks.front()->v).props;
    const doc::ParaProps& p1 = std::get<doc::Paragraph>(c.blocks.back()->v).props;
    ASSERT_TRUE(p0.line_spacing);
    EXPECT_EQ(p0.line_spacing->rule, doc::LineSpacing::Rule::Exactly);
    EXPECT_FLOAT_EQ(p0.line_spacing->value, 16.0f);
    EXPECT_EQ(p0.space_before, 0.0f);
    // Between the two: 6 pt after and 5 pt before, all of it after the first.
    EXPECT_FLOAT_EQ(p0.space_after.value_or(0.0f), 11.0f);
    EXPECT_FLOAT_EQ(p1.space_before.value_or(0.0f), 0.0f);
    EXPECT_EQ(p1.space_after, 0.0f);
    ASSERT_TRUE(c.props.margins);
    EXPECT_NEAR((*c.props.margins)[0], 2.5f, 1e-4f);
    EXPECT_NEAR((*c.props.margins)[2], 1.41f, 1e-4f);
}

// HWP sets a cell's first line below the spacing before its first
// paragraph, as its stored lines show (the first line stands that far
// down): the word cell keeps that spacing. Lines stored at the cell's top
// show it left out, and it goes.
TEST(Tables, CellFirstParagraphKeepsTheSpacingBeforeItsStoredLinesCount) {
    struct Case {
        const char* name;
        bool laid_out;
        int32_t first_line;  // HWPUNIT below the top padding
        float before;        // the word spacing before, points
    };
    const Case cases[] = {
        {"stored below the spacing", true, 1000, 10.0f},
        {"stored at the top", true, 0, 0.0f},
        {"not laid out", false, 0, 10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::HwpDocument hwp = small_document();
        model::ParaShape spaced;
        spaced.spacing_before = 2000;  // 10 pt
        hwp.doc_info.para_shapes.push_back(spaced);
        model::HwpTable t = grid_table(1, 1);
        t.padding = {141, 141, 141, 141};
        model::HwpParagraph first = text_paragraph("first");
        first.para_shape_id = 1;
        if (c.laid_out)
            first.line_segs = {model::LineSeg{.vertical_pos = c.first_line, .line_height = 1000, .text_height = 1000,
                                              .line_spacing = 600}};
        t.cells[0].paragraphs = {first};
        Fixture fx(std::move(hwp));
        auto r = convert_table_to_word(fx.ctx, t);
        ASSERT_TRUE(r);
        const doc::Cell& cell = r->rows[0].cells[0];
        ASSERT_EQ(cell.blocks.size(), 1u);
        const doc::ParaProps& props = std::get<doc::Paragraph>(cell.blocks.front()->v).props;
        EXPECT_FLOAT_EQ(props.space_before.value_or(0.0f), c.before);
        // The top margin stays the cell's own.
        ASSERT_TRUE(cell.props.margins || r->props.cell_margins);
        EXPECT_NEAR((cell.props.margins ? *cell.props.margins : *r->props.cell_margins)[0], 1.41f, 1e-4f);
    }
}

// HWP draws a cell's borders over its text; a word row adds the line along
// its top edge to its height. In a text box, where every line of a cell is
// set at its stored pitch, the last line of each cell of a row its text sets
// gives that line up (a 0.5 mm top border on the cells of both rows); in the
// body the text keeps its pitch, and a row of a set height keeps its text.
TEST(Tables, TextBoxRowsGiveUpTheirTopBorder) {
    const float border = 0.5f * 72.0f / 25.4f;
    const struct {
        bool in_text_box;
        uint32_t first_row_height;  // HWPUNIT, taller than its text: set
        float first, second;        // the exact pitch of each row's line
    } cases[] = {{true, 0, 10.0f - border, 10.0f - border}, {false, 0, 10.0f, 10.0f}, {true, 4000, 10.0f, 10.0f - border}};
    for (const auto& c : cases) {
        model::HwpDocument hwp = small_document();
        model::BorderFill framed;
        framed.borders[2] = model::BorderLine{1, 7, 0};
        hwp.doc_info.border_fills = {framed};
        model::HwpTable t = grid_table(2, 1);
        t.common.treat_as_char = false;
        t.common.height = 2000;
        for (model::HwpCell& cell : t.cells) {
            cell.border_fill_id = 1;
            cell.height = 1000;
            cell.paragraphs[0].line_segs = {
                model::LineSeg{.vertical_pos = 0, .line_height = 1000, .text_height = 1000, .line_spacing = 600}};
        }
        t.cells[0].height = c.first_row_height;
        Fixture fx(std::move(hwp));
        fx.ctx.in_text_box = c.in_text_box;
        auto r = convert_table_to_word(fx.ctx, t);
        ASSERT_TRUE(r);
        const auto pitch = [&](size_t row) {
            const auto& spacing = std::get<doc::Paragraph>(r->rows.at(row).cells.at(0).blocks.back()->v).props.line_spacing;
            EXPECT_TRUE(spacing && spacing->rule == doc::LineSpacing::Rule::Exactly);
            return spacing ? spacing->value : 0.0f;
        };
        EXPECT_NEAR(pitch(0), c.first, 1e-3f) << c.in_text_box << " " << c.first_row_height;
        EXPECT_NEAR(pitch(1), c.second, 1e-3f) << c.in_text_box << " " << c.first_row_height;
    }
}

// HWP sets the spacing below each line of a cell but the last; a word line
// of exact height sets its room above its text. A paragraph of one line in
// a cell is set at its height, its spacing after it, and the cell's last
// paragraph gives that up: each line stands where HWP sets it, whatever the
// cell's top margin, the cell takes the room it takes in HWP, and the
// spacing stays below the line it belongs to. A paragraph of several lines
// keeps its pitch; what its first line sets above its text comes off the
// top margin and goes below its last line, above the next paragraph.
TEST(Tables, ParagraphsOfOneLineInACellKeepTheirSpacingBelow) {
    const auto line = [](int32_t vpos) {
        return model::LineSeg{.vertical_pos = vpos, .line_height = 1000, .text_height = 1000, .line_spacing = 600};
    };
    struct Case {
        const char* name;
        bool floating;
        int16_t top;  // the cell's top margin (HWPUNIT)
        bool first_of_two_lines;
        std::vector<std::pair<float, float>> expected;  // each block's exact pitch and spacing after
    };
    const Case cases[] = {
        {"set in the line, no top margin", false, 0, false, {{10.0f, 6.0f}, {10.0f, 6.0f}, {10.0f, 0.0f}}},
        {"floating, no top margin", true, 0, false, {{10.0f, 6.0f}, {10.0f, 6.0f}, {10.0f, 0.0f}}},
        {"floating, a top margin", true, 850, false, {{10.0f, 6.0f}, {10.0f, 6.0f}, {10.0f, 0.0f}}},
        {"a first paragraph of two lines", true, 850, true, {{16.0f, 6.0f}, {10.0f, 6.0f}, {10.0f, 0.0f}}},
    };
    for (const Case& c : cases) {
        model::HwpTable t = grid_table(1, 1);
        t.common.treat_as_char = !c.floating;
        t.common.height = 3000;
        t.padding = {141, 141, c.top, 0};
        model::HwpParagraph a = text_paragraph("first");
        a.line_segs = {line(0)};
        if (c.first_of_two_lines) a.line_segs.push_back(line(1600));
        model::HwpParagraph b = text_paragraph("second");
        b.line_segs = {line(1600 * static_cast<int32_t>(a.line_segs.size()))};
        model::HwpParagraph d = text_paragraph("third");
        d.line_segs = {line(b.line_segs[0].vertical_pos + 1600)};
        t.cells[0].paragraphs = {a, b, d};
        Fixture fx;
        auto r = convert_table_to_word(fx.ctx, t);
        ASSERT_TRUE(r) << c.name;
        const doc::Cell& cell = r->rows[0].cells[0];
        ASSERT_EQ(cell.blocks.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            const doc::ParaProps& p = std::get<doc::Paragraph>(cell.blocks[i]->v).props;
            ASSERT_TRUE(p.line_spacing) << c.name << " " << i;
            EXPECT_EQ(p.line_spacing->rule, doc::LineSpacing::Rule::Exactly) << c.name << " " << i;
            EXPECT_NEAR(p.line_spacing->value, c.expected[i].first, 1e-4f) << c.name << " " << i;
            EXPECT_NEAR(p.space_after.value_or(0.0f), c.expected[i].second, 1e-4f) << c.name << " " << i;
        }
        // The top margin gives up the room a first line of several sets
        // above its text; a line of its own sets none.
        const float top = cell.props.margins ? (*cell.props.margins)[0] : (*r->props.cell_margins)[0];
        EXPECT_NEAR(top, c.first_of_two_lines ? 2.5f : static_cast<float>(c.top) / 100.0f, 1e-4f) << c.name;
    }
}

// A paragraph of several lines at an exact pitch sets the spacing HWP
// keeps below each line above the line's text: the room its first line
// sets above its text is written already after a paragraph of one line
// before it, and comes off that paragraph's spacing after (going below the
// paragraph's last line, where the next paragraph does not set it above
// its own text); HWP leaves the spacing below the cell's last line out, so
// what the top of the cell could not give of it comes off the bottom
// margin, unless HWP sets the cell taller than that. Lines of 10 pt at a 16 pt pitch, margins of 1.41 pt or 8.5 pt.
TEST(Tables, TheCellsLastLineTakesNoSpacingBelowIt) {
    struct Case {
        const char* name;
        int16_t top, bottom;            // the cell's margins (HWPUNIT)
        std::vector<size_t> lines;      // each paragraph's lines
        std::vector<float> after;       // each paragraph's spacing after
        float top_margin, bottom_margin;
        float excess;         // what the word cell's text takes more than HWP's
        uint32_t height = 0;  // the cell's stored height (HWPUNIT)
    };
    const Case cases[] = {
        {"three lines", 141, 141, {3}, {0.0f}, 0.0f, 0.0f, 3.18f},
        {"three lines, a tall top margin", 850, 141, {3}, {0.0f}, 2.5f, 1.41f, 0.0f},
        {"a line, then two", 141, 141, {1, 2}, {0.0f, 0.0f}, 1.41f, 1.41f, 0.0f},
        {"a line, two lines, a line", 141, 141, {1, 2, 1}, {0.0f, 6.0f, 0.0f}, 1.41f, 1.41f, 0.0f},
        {"two lines, then two", 141, 141, {2, 2}, {0.0f, 0.0f}, 0.0f, 0.0f, 3.18f},
        {"two lines, then a line", 141, 141, {2, 1}, {1.41f, 0.0f}, 0.0f, 1.41f, 0.0f},
        {"lines of one row only", 141, 141, {1, 1}, {6.0f, 0.0f}, 1.41f, 1.41f, 0.0f},
        // A cell HWP sets taller than its text with that spacing keeps its
        // bottom margin: its row holds the height.
        {"three lines in a taller cell", 141, 141, {3}, {0.0f}, 0.0f, 1.41f, 4.59f, 5000},
        // Margins below zero give up nothing and stay as they are.
        {"three lines, margins below zero", -100, -100, {3}, {0.0f}, -1.0f, -1.0f, 6.0f},
        {"two lines, then a line, margins below zero", -100, -100, {2, 1}, {0.0f, 0.0f}, -1.0f, -1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        model::HwpTable t = grid_table(1, 1);
        t.common.treat_as_char = true;
        t.padding = {141, 141, c.top, c.bottom};
        std::vector<model::HwpParagraph> paragraphs;
        int32_t vpos = 0;
        for (const size_t n : c.lines) {
            model::HwpParagraph p = text_paragraph("text");
            for (size_t k = 0; k < n; ++k, vpos += 1600)
                p.line_segs.push_back(
                    model::LineSeg{.vertical_pos = vpos, .line_height = 1000, .text_height = 1000, .line_spacing = 600});
            paragraphs.push_back(std::move(p));
        }
        t.cells[0].paragraphs = paragraphs;
        t.cells[0].height = c.height;
        Fixture fx;
        auto r = convert_table_to_word(fx.ctx, t);
        ASSERT_TRUE(r) << c.name;
        const doc::Cell& cell = r->rows[0].cells[0];
        ASSERT_EQ(cell.blocks.size(), c.lines.size()) << c.name;
        for (size_t i = 0; i < c.lines.size(); ++i) {
            const doc::ParaProps& p = std::get<doc::Paragraph>(cell.blocks[i]->v).props;
            ASSERT_TRUE(p.line_spacing) << c.name << " " << i;
            EXPECT_EQ(p.line_spacing->rule, doc::LineSpacing::Rule::Exactly) << c.name << " " << i;
            EXPECT_NEAR(p.line_spacing->value, c.lines[i] == 1 ? 10.0f : 16.0f, 1e-4f) << c.name << " " << i;
            EXPECT_NEAR(p.space_after.value_or(0.0f), c.after[i], 1e-4f) << c.name << " " << i;
        }
        const doc::Quad margins = cell.props.margins.value_or(*r->props.cell_margins);
        EXPECT_NEAR(margins[0], c.top_margin, 1e-4f) << c.name;
        EXPECT_NEAR(margins[2], c.bottom_margin, 1e-4f) << c.name;
        // The word cell's text takes the room HWP gives it, but for what
        // the margins have no room for.
        float word = margins[0] + margins[2], hwp = static_cast<float>(c.top + c.bottom) / 100.0f;
        for (size_t i = 0; i < c.lines.size(); ++i) {
            const doc::ParaProps& p = std::get<doc::Paragraph>(cell.blocks[i]->v).props;
            word += p.line_spacing->value * static_cast<float>(c.lines[i]) + p.space_after.value_or(0.0f);
        }
        hwp += static_cast<float>(vpos - 1600 + 1000) / 100.0f;
        EXPECT_NEAR(word, hwp + c.excess, 1e-3f) << c.name;
    }
}

// A cell at the table's margins that gives up some of them for the room
// of its exact lines names only the sides it changed, as does one whose row
// evens its margins; a cell's own margins name all four sides, and a cell
// left at the table's margins names none.
TEST(Tables, CellsNameTheMarginSidesTheyChange) {
    struct Case {
        const char* name;
        bool own;                       // the cell has margins of its own
        std::vector<size_t> lines;      // each cell's lines (one paragraph)
        std::vector<std::optional<uint8_t>> masks;  // each cell's named sides (15: all four)
    };
    const Case cases[] = {
        {"three lines", false, {3}, {5}},
        {"one line", false, {1}, {std::nullopt}},
        {"own margins", true, {3}, {15}},
        // The row sets the second cell's margins below the table's too (its
        // spacings before and after keep its text and height): it names them.
        {"a row of three lines and one line", false, {3, 1}, {5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::HwpTable t = grid_table(1, static_cast<uint16_t>(c.lines.size()));
        t.common.treat_as_char = true;
        t.padding = {141, 141, 141, 141};
        for (size_t k = 0; k < c.lines.size(); ++k) {
            model::HwpParagraph p = text_paragraph("text");
            for (size_t i = 0; i < c.lines[k]; ++i)
                p.line_segs.push_back(model::LineSeg{
                    .vertical_pos = static_cast<int32_t>(i * 1600), .line_height = 1000, .text_height = 1000, .line_spacing = 600});
            t.cells[k].paragraphs = {p};
            if (c.own) {
                t.cells[k].has_margin = true;
                t.cells[k].padding = {141, 141, 141, 141};
            }
        }
        Fixture fx;
        auto r = convert_table_to_word(fx.ctx, t);
        ASSERT_TRUE(r);
        for (size_t k = 0; k < c.lines.size(); ++k) {
            const doc::CellProps& props = r->rows[0].cells[k].props;
            if (!c.masks[k]) {
                EXPECT_FALSE(props.margins) << k;
                continue;
            }
            ASSERT_TRUE(props.margins) << k;
            EXPECT_EQ(props.margins_mask.value_or(15), *c.masks[k]) << k;
        }
    }
}

// A word processor sets the text of all the cells of a row below the
// row's largest top margin (above its largest bottom margin); HWP keeps
// each cell's own, so what a cell's margin has more than the row's smallest
// becomes spacing before (after) its text.
TEST(Tables, RowsOfCellsWithDifferentMargins) {
    const auto first = [](const doc::Cell& c) { return std::get<doc::Paragraph>(c.blocks.front()->v).props; };
    const auto last = [](const doc::Cell& c) { return std::get<doc::Paragraph>(c.blocks.back()->v).props; };
    {
        // Row 0: a cell set 8.5 pt down and flush at the foot beside cells
        // with the table's 1.41 pt; row 1's cells are alike.
        model::HwpTable t = grid_table(2, 3);
        t.padding = {510, 510, 141, 141};
        t.cells[0].has_margin = true;
        t.cells[0].padding = {0, 0, 850, 0};
        t.cells[0].paragraphs.push_back(text_paragraph("second"));
        t.cells[1].has_margin = true;
        t.cells[1].padding = {0, 0, 141, 300};
        Fixture fx;
        auto r = convert_table_to_word(fx.ctx, t);
        ASSERT_TRUE(r);
        const std::vector<doc::Cell>& row = r->rows[0].cells;
        EXPECT_EQ(row[0].props.margins, (doc::Quad{1.41f, 0.0f, 0.0f, 0.0f}));
        EXPECT_EQ(row[1].props.margins, (doc::Quad{1.41f, 0.0f, 0.0f, 0.0f}));
        EXPECT_EQ(row[2].props.margins, (doc::Quad{1.41f, 5.1f, 0.0f, 5.1f}));
        EXPECT_NEAR(*first(row[0]).space_before, 7.09f, 1e-4f);
        EXPECT_EQ(last(row[0]).space_after.value_or(0.0f), 0.0f);
        EXPECT_EQ(first(row[1]).space_before.value_or(0.0f), 0.0f);
        EXPECT_NEAR(*last(row[1]).space_after, 3.0f, 1e-4f);
        EXPECT_NEAR(*last(row[2]).space_after, 1.41f, 1e-4f);
        // Spacing of a paragraph between the cell's first and last stays.
        EXPECT_EQ(row[0].blocks.size(), 2u);
        EXPECT_EQ(std::get<doc::Paragraph>(row[0].blocks.front()->v).props.space_after.value_or(0.0f), 0.0f);
        for (const doc::Cell& c : r->rows[1].cells) {
            EXPECT_FALSE(c.props.margins);
            EXPECT_EQ(first(c).space_before.value_or(0.0f), 0.0f);
        }
    }
    struct Case {
        const char* name;
        std::function<void(model::HwpTable&)> change;
        // Row 1's second cell: its top and bottom margins and the spacing
        // before and after its text.
        float top, bottom, before, after;
    };
    const std::vector<Case> cases = {
        {"single-row cells", [](model::HwpTable&) {}, 1, 1, 4, 4},
        // Cell 0 of row 1 goes on from row 0: row 1 is left alone.
        {"a cell going on from the row above",
         [](model::HwpTable& t) {
             t.cells[0].row_span = 2;
             t.cells.erase(t.cells.begin() + 2);
         },
         5, 5, 0, 0},
        // Cell 2 begins in row 1 and goes on below it: row 1's bottom is left alone.
        {"a cell going on below",
         [](model::HwpTable& t) {
             t.cells[2].row_span = 2;
             t.cells.erase(t.cells.begin() + 4);
         },
         1, 5, 4, 0},
        // A negative margin is none in a word table: all 5 pt become spacing.
        {"a negative margin",
         [](model::HwpTable& t) {
             t.cells[2].has_margin = true;
             t.cells[2].padding = {100, 100, -300, -300};
         },
         0, 0, 5, 5},
        {"a cell beginning and ending with a table",
         [](model::HwpTable& t) {
             t.cells[3].paragraphs = {ParaBuilder().control(make_control<model::ControlKind::Table>(grid_table(1, 1))).build()};
         },
         5, 5, 0, 0},
    };
    for (const Case& c : cases) {
        // Row 1's second cell has a 5 pt top and bottom margin, the table 1 pt.
        model::HwpTable t = grid_table(3, 2);
        t.padding = {100, 100, 100, 100};
        t.cells[3].has_margin = true;
        t.cells[3].padding = {100, 100, 500, 500};
        c.change(t);
        Fixture fx;
        auto r = convert_table_to_word(fx.ctx, t);
        ASSERT_TRUE(r) << c.name;
        const std::vector<doc::Cell>& row = r->rows[1].cells;
        ASSERT_EQ(row.size(), 2u) << c.name;
        ASSERT_TRUE(row[1].props.margins) << c.name;
        EXPECT_FLOAT_EQ((*row[1].props.margins)[0], c.top) << c.name;
        EXPECT_FLOAT_EQ((*row[1].props.margins)[2], c.bottom) << c.name;
        if (const auto* p = std::get_if<doc::Paragraph>(&row[1].blocks.front()->v))
            EXPECT_FLOAT_EQ(p->props.space_before.value_or(0.0f), c.before) << c.name;
        if (const auto* p = std::get_if<doc::Paragraph>(&row[1].blocks.back()->v))
            EXPECT_FLOAT_EQ(p->props.space_after.value_or(0.0f), c.after) << c.name;
    }
}

// A table floated with text above and below only, at the top of a paragraph
// of its own and within the column, flows with the text; any other table
// stays floating.
model::HwpTable top_and_bottom() {
    model::HwpTable t = grid_table(1, 1);
    t.common.treat_as_char = false;
    t.common.text_wrap = model::TextWrap::TopAndBottom;
    t.common.vert_rel_to = model::VertRelTo::Para;
    t.common.horz_rel_to = model::HorzRelTo::Column;
    t.common.vertical_offset = 500;
    t.common.horizontal_offset = 1848;
    t.common.width = 46209;
    t.common.height = 8898;
    t.outer_margin = {283, 283, 283, 283};
    return t;
}

// HWP keeps text above and below a table wrapped so, where a word floating
// table lets text and other floating tables stand beside it: one at the
// column's start keeps the room right of it free, and so does one placed
// from the page or paper (where the paragraphs after it stood beside it,
// the next such table stood over it).
TEST(Tables, FloatingTablesWithTextAboveAndBelowOnlyKeepTheirSideFree) {
    struct Case {
        const char* name;
        std::function<void(model::HwpTable&)> change;
        float right;  // the distance kept on the right (points)
    };
    const std::vector<Case> cases = {
        {"at the column's start", [](model::HwpTable&) {}, 481.88f - 200.0f},
        {"text around it", [](model::HwpTable& t) { t.common.text_wrap = model::TextWrap::Square; }, 2.83f},
        {"set in from the start", [](model::HwpTable& t) { t.common.horizontal_offset = 1000; }, 2.83f},
        {"centred", [](model::HwpTable& t) { t.common.horz_align = model::HorzAlign::Center; }, 2.83f},
        {"placed on the page",
         [](model::HwpTable& t) {
             t.common.horz_rel_to = model::HorzRelTo::Page;
             t.common.horizontal_offset = 1000;
         },
         481.88f - 200.0f},
        {"placed on the paper",
         [](model::HwpTable& t) {
             t.common.horz_rel_to = model::HorzRelTo::Paper;
             t.common.horizontal_offset = 9900;
         },
         481.88f - 200.0f},
    };
    for (const Case& c : cases) {
        model::HwpTable t = top_and_bottom();
        t.common.horizontal_offset = 0;
        t.common.width = 20000;
        c.change(t);
        Fixture fx;
        fx.ctx.section_props.page_w = 595.28f;
        fx.ctx.section_props.margin_left = fx.ctx.section_props.margin_right = 56.7f;
        fx.ctx.section_props.gutter = 0.0f;
        auto r = convert_table_to_word(fx.ctx, t);
        ASSERT_TRUE(r) << c.name;
        ASSERT_TRUE(r->props.float_) << c.name;
        EXPECT_NEAR(r->props.float_->dist[2], c.right, 1e-3f) << c.name;
        EXPECT_NEAR(r->props.float_->dist[0], 2.83f, 1e-3f) << c.name;
    }
}

// A floating table with text above and below only stands no higher than
// its paragraph, as HWP sets it: an offset up from the paragraph counts as
// none. A table placed otherwise keeps its offset. Either offset is counted
// to the table's top outer margin (2.83 points).
TEST(Tables, FloatingTopAndBottomTablesStandNoHigherThanTheirParagraph) {
    struct Case {
        const char* name;
        model::TextWrap wrap;
        int32_t offset;
        float y;
    };
    const Case cases[] = {
        {"raised above its paragraph", model::TextWrap::TopAndBottom, -5000, 0.0f},
        {"below its paragraph's top", model::TextWrap::TopAndBottom, 500, 7.83f},
        {"behind the text, raised", model::TextWrap::BehindText, -5000, -47.17f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::HwpTable t = top_and_bottom();
        t.common.text_wrap = c.wrap;
        t.common.vertical_offset = c.offset;
        Fixture fx;
        auto r = convert_table_to_word(fx.ctx, t);
        ASSERT_TRUE(r);
        ASSERT_TRUE(r->props.float_);
        EXPECT_NEAR(r->props.float_->y, c.y, 1e-3f);
    }
}

// A word floating table set from the right or the centre keeps no offset,
// and one set against a paragraph stands from the column's edge: each gets
// the position HWP gives it, from the left of the paper, the body, the
// column or the paragraph's indent. Down from its paragraph's or the
// paper's top HWP counts to the table's top outer margin, from the body's
// top to the table itself; a table beside its paragraph's text stands at
// its offset.
// A floating table stands `x` points from its reference's left edge, or,
// for a NaN `x`, keeps its alignment.
void expect_float_x(const doc::TableFloat& f, float x) {
    if (std::isnan(x)) {
        EXPECT_TRUE(f.h_align);
    } else {
        EXPECT_FALSE(f.h_align);
        EXPECT_NEAR(f.x, x, 1e-3f);
    }
}

TEST(Tables, FloatingTablesStandWhereTheirReferenceAndOffsetPutThem) {
    struct Case {
        const char* name;
        model::HorzRelTo across;
        model::HorzAlign align;
        model::VertRelTo down;
        model::TextWrap wrap;
        float x;  // points from the reference's left edge; NaN: the alignment is kept
        float y;
    };
    // A4 with 56.7-point margins: the body and the column 481.88 points
    // wide; the table 200 points wide, set 10 points in and 5 down, with
    // outer margins of 2.83 points (one set from the left stands its left
    // margin further in, as HWP draws it); the paragraph indented 20 points.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"column, left", model::HorzRelTo::Column, model::HorzAlign::Left, model::VertRelTo::Para,
         model::TextWrap::TopAndBottom, 12.83f, 7.83f},
        {"column, right", model::HorzRelTo::Column, model::HorzAlign::Right, model::VertRelTo::Para,
         model::TextWrap::TopAndBottom, 271.88f, 7.83f},
        {"column, centre", model::HorzRelTo::Column, model::HorzAlign::Center, model::VertRelTo::Para,
         model::TextWrap::TopAndBottom, 150.94f, 7.83f},
        {"paragraph, left", model::HorzRelTo::Para, model::HorzAlign::Left, model::VertRelTo::Para,
         model::TextWrap::TopAndBottom, 32.83f, 7.83f},
        {"paragraph, right", model::HorzRelTo::Para, model::HorzAlign::Right, model::VertRelTo::Para,
         model::TextWrap::TopAndBottom, 271.88f, 7.83f},
        {"paragraph, centre", model::HorzRelTo::Para, model::HorzAlign::Center, model::VertRelTo::Para,
         model::TextWrap::TopAndBottom, 160.94f, 7.83f},
        {"body, right", model::HorzRelTo::Page, model::HorzAlign::Right, model::VertRelTo::Page,
         model::TextWrap::TopAndBottom, 271.88f, 5.0f},
        {"paper, right", model::HorzRelTo::Paper, model::HorzAlign::Right, model::VertRelTo::Paper,
         model::TextWrap::TopAndBottom, 385.28f, 7.83f},
        {"paper, centre", model::HorzRelTo::Paper, model::HorzAlign::Center, model::VertRelTo::Paper,
         model::TextWrap::InFrontOfText, 207.64f, 7.83f},
        {"inside", model::HorzRelTo::Paper, model::HorzAlign::Inside, model::VertRelTo::Paper,
         model::TextWrap::Square, nan, 7.83f},
        {"beside its paragraph's text", model::HorzRelTo::Column, model::HorzAlign::Right, model::VertRelTo::Para,
         model::TextWrap::Square, 271.88f, 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::HwpDocument hwp = small_document();
        model::ParaShape indented;
        indented.margin_left = 4000;
        hwp.doc_info.para_shapes = {indented};
        model::HwpTable t = top_and_bottom();
        t.common.horz_rel_to = c.across;
        t.common.horz_align = c.align;
        t.common.vert_rel_to = c.down;
        t.common.text_wrap = c.wrap;
        t.common.horizontal_offset = 1000;
        t.common.width = 20000;
        Fixture fx(std::move(hwp));
        fx.ctx.para_shape_id = 0;
        fx.ctx.section_props.page_w = 595.28f;
        fx.ctx.section_props.margin_left = fx.ctx.section_props.margin_right = 56.7f;
        fx.ctx.section_props.gutter = 0.0f;
        auto r = convert_table_to_word(fx.ctx, t);
        ASSERT_TRUE(r);
        ASSERT_TRUE(r->props.float_);
        const doc::TableFloat& f = *r->props.float_;
        expect_float_x(f, c.x);
        EXPECT_NEAR(f.y, c.y, 1e-3f);
    }
}

// Where the width of its reference is not known (columns of unequal widths,
// a page of unknown width) a table keeps its offset from the reference; one
// set from the left stands its left outer margin further in there too.
TEST(Tables, FloatingTableOfUnknownReferenceWidthKeepsItsOffsetAndLeftMargin) {
    struct Case {
        const char* name;
        model::HorzRelTo across;
        model::HorzAlign align;
        float page_w;
        float x;  // NaN: the alignment is kept
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"column, left", model::HorzRelTo::Column, model::HorzAlign::Left, 595.28f, 12.83f},
        {"paragraph, left", model::HorzRelTo::Para, model::HorzAlign::Left, 595.28f, 12.83f},
        {"column, right", model::HorzRelTo::Column, model::HorzAlign::Right, 595.28f, nan},
        {"paper, left, no page width", model::HorzRelTo::Paper, model::HorzAlign::Left, 0.0f, 12.83f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::HwpTable t = top_and_bottom();
        t.common.horz_rel_to = c.across;
        t.common.horz_align = c.align;
        t.common.horizontal_offset = 1000;
        t.common.width = 20000;
        Fixture fx(small_document());
        fx.ctx.section_props.page_w = c.page_w;
        fx.ctx.section_props.margin_left = fx.ctx.section_props.margin_right = 56.7f;
        fx.ctx.section_props.columns.count = 2;
        fx.ctx.section_props.columns.widths = {{300.0f, 20.0f}, {161.88f, 0.0f}};
        auto r = convert_table_to_word(fx.ctx, t);
        ASSERT_TRUE(r);
        ASSERT_TRUE(r->props.float_);
        const doc::TableFloat& f = *r->props.float_;
        expect_float_x(f, c.x);
    }
}

// A word processor places a floating table set from the left by where its
// cells' text begins, the table's left cell margin in from its edge (a
// first cell's own margin does not count): the position is that much
// further in, so the edge stands where HWP sets it. An aligned table keeps
// its alignment.
TEST(Tables, FloatingTableFromTheLeftStandsItsLeftCellMarginFurtherIn) {
    struct Case {
        const char* name;
        model::HorzAlign align;
        int16_t table_left;  // the table's left cell margin (HWPUNIT)
        bool own_cell_margin;
        float x;  // NaN: the alignment is kept
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"no margin", model::HorzAlign::Left, 0, false, 12.83f},
        {"left margin", model::HorzAlign::Left, 510, false, 12.83f + 5.1f},
        {"the first cell's own margin", model::HorzAlign::Left, 510, true, 12.83f + 5.1f},
        {"right", model::HorzAlign::Right, 510, false, nan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::HwpTable t = top_and_bottom();
        t.common.text_wrap = model::TextWrap::Square;
        t.common.horz_align = c.align;
        t.common.horz_rel_to = c.align == model::HorzAlign::Left ? model::HorzRelTo::Column : model::HorzRelTo::Paper;
        t.common.horizontal_offset = 1000;
        t.common.width = 20000;
        t.padding = {c.table_left, 510, 141, 141};
        if (c.own_cell_margin) {
            t.cells[0].has_margin = true;
            t.cells[0].padding = {1500, 510, 141, 141};
        }
        Fixture fx(small_document());
        fx.ctx.section_props.page_w = 0.0f;
        auto r = convert_table_to_word(fx.ctx, t);
        ASSERT_TRUE(r);
        ASSERT_TRUE(r->props.float_);
        expect_float_x(*r->props.float_, c.x);
    }
}

TEST(Tables, TopAndBottomTablesInTheirOwnParagraphFlowWithTheText) {
    const auto host_of = [](const model::HwpTable& t) {
        return ParaBuilder().control(make_control<model::ControlKind::Table>(t)).build();
    };
    const model::ParaShape plain;
    const auto flow = table_in_flow(top_and_bottom(), host_of(top_and_bottom()), &plain, 481.88f);
    ASSERT_TRUE(flow);
    EXPECT_FLOAT_EQ(flow->before, 7.83f);
    EXPECT_FLOAT_EQ(flow->after, 2.83f);
    // Set from the column's left, it stands its left outer margin in.
    EXPECT_FLOAT_EQ(flow->indent, 18.48f + 2.83f);

    struct Case {
        const char* name;
        std::function<void(model::HwpTable&, model::HwpParagraph&, model::ParaShape&)> change;
    };
    const std::vector<Case> floating = {
        {"set as a character", [](auto& t, auto&, auto&) { t.common.treat_as_char = true; }},
        {"text beside it", [](auto& t, auto&, auto&) { t.common.text_wrap = model::TextWrap::Square; }},
        {"page-relative", [](auto& t, auto&, auto&) { t.common.vert_rel_to = model::VertRelTo::Page; }},
        {"aligned to the bottom", [](auto& t, auto&, auto&) { t.common.vert_align = model::VertAlign::Bottom; }},
        {"aligned to the inside", [](auto& t, auto&, auto&) { t.common.horz_align = model::HorzAlign::Inside; }},
        {"centred, past the column's end",
         [](auto& t, auto&, auto&) { t.common.horz_align = model::HorzAlign::Center; }},
        {"right-aligned, past the column's start",
         [](auto& t, auto&, auto&) {
             t.common.horz_align = model::HorzAlign::Right;
             t.common.horizontal_offset = 2000;
         }},
        {"right-aligned in a paragraph with a right indent",
         [](auto& t, auto&, auto& s) {
             t.common.horz_rel_to = model::HorzRelTo::Para;
             t.common.horz_align = model::HorzAlign::Right;
             t.common.horizontal_offset = 0;
             t.common.width = 20000;
             s.margin_right = 2000;
         }},
        {"paper-relative across", [](auto& t, auto&, auto&) { t.common.horz_rel_to = model::HorzRelTo::Paper; }},
        {"left of the column", [](auto& t, auto&, auto&) { t.common.horizontal_offset = -10; }},
        {"past the column's end", [](auto& t, auto&, auto&) { t.common.width = 47000; }},
        {"text in its paragraph", [](auto&, auto& p, auto&) { p.text = "x"; }},
        {"another object in its paragraph",
         [](auto&, auto& p, auto&) { p.controls.push_back(make_control<model::ControlKind::Table>(grid_table(1, 1))); }},
        {"its page's header and footer hidden",
         [](auto&, auto& p, auto&) { p.controls.push_back(make_control<model::ControlKind::PageHide>(model::PageHide{})); }},
        {"caption beside it",
         [](auto& t, auto&, auto&) {
             t.caption = model::Caption{{text_paragraph("caption")}, model::CaptionDirection::Left};
         }},
        {"paragraph line taller than the table",
         [](auto&, auto& p, auto&) { p.line_segs = {model::LineSeg{.line_height = 20000}}; }},
    };

    // What takes no room beside the table in its paragraph (the settings
    // of the section and its pages, a bookmark) leaves it in the flow, as
    // does a caption above or below it, which goes in the flow with it.
    const std::vector<Case> still_flowing = {
        {"section and column settings",
         [](auto&, auto& p, auto&) {
             p.controls.insert(p.controls.begin(), make_control<model::ControlKind::ColumnDef>(model::ColumnDef{}));
             p.controls.insert(p.controls.begin(), make_control<model::ControlKind::SectionDef>(model::SectionDef{}));
         }},
        {"page furniture settings",
         [](auto&, auto& p, auto&) {
             p.controls.push_back(make_control<model::ControlKind::PageNumberPos>(model::PageNumberPos{}));
             p.controls.push_back(make_control<model::ControlKind::Footer>(model::HeaderFooter{}));
         }},
        {"a bookmark", [](auto&, auto& p, auto&) { p.controls.push_back(make_control<model::ControlKind::Bookmark>(model::Bookmark{"b"})); }},
        {"caption above it",
         [](auto& t, auto&, auto&) { t.caption = model::Caption{{text_paragraph("caption")}, model::CaptionDirection::Top}; }},
        {"caption below it",
         [](auto& t, auto&, auto&) {
             t.caption = model::Caption{{text_paragraph("caption")}, model::CaptionDirection::Bottom};
         }},
    };
    const auto in_flow = [&](const Case& c) {
        model::HwpTable t = top_and_bottom();
        model::HwpParagraph host = host_of(t);
        model::ParaShape shape;
        c.change(t, host, shape);
        return table_in_flow(t, host, &shape, 481.88f);
    };
    for (const Case& c : floating) EXPECT_FALSE(in_flow(c)) << c.name;
    for (const Case& c : still_flowing) EXPECT_TRUE(in_flow(c)) << c.name;

    // One raised above its paragraph stands at the paragraph's place, as
    // HWP sets it (its stored lines show it cut at the page foot below its
    // paragraph, not standing higher up the page): the offset counts as
    // none. (It used to float, raised so, over the text above.)
    const auto raised = in_flow({"raised above its paragraph",
                                 [](auto& t, auto&, auto&) { t.common.vertical_offset = -58162; }});
    ASSERT_TRUE(raised);
    EXPECT_FLOAT_EQ(raised->before, 2.83f);
    EXPECT_FLOAT_EQ(raised->after, 2.83f);

    // Centred or right-aligned in the column (or in a paragraph without
    // indents), it stands where its alignment and offset put it: a centred
    // one moves by the offset, a right-aligned one in from the end.
    struct Aligned {
        model::HorzAlign align;
        model::HorzRelTo rel;
        int32_t offset;
        float indent;
    };
    const Aligned aligned[] = {
        {model::HorzAlign::Center, model::HorzRelTo::Column, 0, 140.94f},
        {model::HorzAlign::Center, model::HorzRelTo::Column, 1000, 150.94f},
        {model::HorzAlign::Right, model::HorzRelTo::Column, 0, 281.88f},
        {model::HorzAlign::Right, model::HorzRelTo::Para, 1000, 271.88f},
    };
    for (const Aligned& c : aligned) {
        model::HwpTable t = top_and_bottom();
        t.common.width = 20000;
        t.common.horz_align = c.align;
        t.common.horz_rel_to = c.rel;
        t.common.horizontal_offset = c.offset;
        const auto in_flow = table_in_flow(t, host_of(t), &plain, 481.88f);
        ASSERT_TRUE(in_flow) << int(c.align) << " " << c.offset;
        EXPECT_NEAR(in_flow->indent, c.indent, 1e-3f) << int(c.align) << " " << c.offset;
    }

    // The paragraph's own empty line: stored at least the table's room
    // (9464 with its outer margins) down its page, it stands below the
    // table, as drel draws it, and the room below takes it (its height and
    // spacing, 16 pt); stored higher, or not drawn, it takes no room of its
    // own and the room below is the bottom margin alone.
    struct HostLine {
        int32_t vertical_pos;
        int32_t segment_width;
        float after;
    };
    for (const HostLine& c : {HostLine{9464, 42520, 18.83f}, HostLine{30000, 42520, 18.83f},
                              HostLine{9463, 42520, 2.83f}, HostLine{0, 42520, 2.83f}, HostLine{30000, 0, 2.83f}}) {
        model::HwpParagraph host = host_of(top_and_bottom());
        host.line_segs = {model::LineSeg{.vertical_pos = c.vertical_pos, .line_height = 1000, .text_height = 1000,
                                         .baseline_distance = 850, .line_spacing = 600,
                                         .segment_width = c.segment_width}};
        const auto flow = table_in_flow(top_and_bottom(), host, &plain, 481.88f);
        ASSERT_TRUE(flow) << c.vertical_pos;
        EXPECT_FLOAT_EQ(flow->before, 7.83f) << c.vertical_pos;
        EXPECT_FLOAT_EQ(flow->after, c.after) << c.vertical_pos << " " << c.segment_width;
    }

    // Spacing around its paragraph: the spacing after (stored doubled)
    // follows the table; the spacing before, which HWP leaves out at a
    // column's top where such tables mostly stand, adds nothing.
    model::ParaShape spaced;
    spaced.spacing_before = 2000;
    spaced.spacing_after = 1000;
    const auto spaced_flow = table_in_flow(top_and_bottom(), host_of(top_and_bottom()), &spaced, 481.88f);
    ASSERT_TRUE(spaced_flow);
    EXPECT_FLOAT_EQ(spaced_flow->before, 7.83f);
    EXPECT_FLOAT_EQ(spaced_flow->after, 7.83f);

    // Converted: an exact-height paragraph above, the table in the flow at
    // its indent, and one below.
    Fixture fx;
    fx.ctx.paragraph_lists = 0;
    fx.ctx.section_props.page_w = 595.28f;
    fx.ctx.section_props.margin_left = fx.ctx.section_props.margin_right = 56.7f;
    // Its one row is set to the table's height around one line of text.
    model::HwpTable flowing = top_and_bottom();
    flowing.cells[0].height = 8898;
    std::vector<model::HwpParagraph> list{host_of(flowing), text_paragraph("after")};
    auto blocks = convert_paragraphs_to_word(fx.ctx, list);
    ASSERT_TRUE(blocks);
    ASSERT_EQ(blocks->size(), 4u);
    const auto exact = [](const doc::Paragraph& p) {
        return p.props.line_spacing && p.props.line_spacing->rule == doc::LineSpacing::Rule::Exactly
                   ? p.props.line_spacing->value
                   : -1.0f;
    };
    EXPECT_FLOAT_EQ(exact(para_at(*blocks, 0)), 7.83f);
    EXPECT_TRUE(para_at(*blocks, 0).props.keep_next);
    EXPECT_FALSE(table_at(*blocks, 1).props.float_);
    EXPECT_EQ(table_at(*blocks, 1).props.indent, 18.48f + 2.83f);
    EXPECT_EQ(table_at(*blocks, 1).rows[0].props.height, 88.98f);
    EXPECT_FLOAT_EQ(exact(para_at(*blocks, 2)), 2.83f);
    EXPECT_EQ(shown(para_at(*blocks, 3)), "after");

    // A caption below it follows it, its gap above, between the table and
    // the room below.
    model::HwpTable captioned = flowing;
    captioned.caption = model::Caption{{text_paragraph("caption")}, model::CaptionDirection::Bottom};
    captioned.caption->gap = 850;
    std::vector<model::HwpParagraph> with_caption{host_of(captioned), text_paragraph("after")};
    auto below = convert_paragraphs_to_word(fx.ctx, with_caption);
    ASSERT_TRUE(below) << below.error();
    ASSERT_EQ(below->size(), 5u);
    EXPECT_FLOAT_EQ(exact(para_at(*below, 0)), 7.83f);
    EXPECT_FALSE(table_at(*below, 1).props.float_);
    EXPECT_EQ(table_at(*below, 1).props.indent, 18.48f + 2.83f);
    EXPECT_EQ(shown(para_at(*below, 2)), "caption");
    EXPECT_EQ(para_at(*below, 2).props.space_before, 8.5f);
    // It stands under the table, as wide as the table but for the 1.52
    // points the table reaches past the column's end.
    EXPECT_NEAR(para_at(*below, 2).props.indent_left.value_or(0.0f), 18.48f + 2.83f, 1e-3f);
    EXPECT_NEAR(para_at(*below, 2).props.indent_right.value_or(-1.0f), 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(exact(para_at(*below, 3)), 2.83f);
    EXPECT_EQ(shown(para_at(*below, 4)), "after");

    // A caption line set at an exact pitch has its spacing above its text
    // in a word processor, below it in HWP, whose caption box leaves the
    // spacing below its last line out: the room before the caption gives it
    // up (the gap of a caption below, the room above the table and then the
    // gap for one above), and what the gap cannot give the room below the
    // table does, so the caption's text and what follows stand where HWP
    // sets them.
    struct Spaced {
        const char* name;
        model::CaptionDirection dir;
        int16_t gap;
        float above, caption_before, caption_after;
        std::optional<float> below;  // the room below the table, if any
    };
    const Spaced spaced_captions[] = {
        {"below, the gap gives it", model::CaptionDirection::Bottom, 850, 7.83f, 2.5f, 0.0f, 2.83f},
        {"below, the room below gives the rest", model::CaptionDirection::Bottom, 400, 7.83f, 0.0f, 0.0f, 0.83f},
        {"below, the room below gives all it has", model::CaptionDirection::Bottom, 0, 7.83f, 0.0f, 0.0f, std::nullopt},
        {"above, the room above gives it", model::CaptionDirection::Top, 850, 1.83f, 0.0f, 8.5f, 2.83f},
    };
    for (const Spaced& c : spaced_captions) {
        SCOPED_TRACE(c.name);
        model::HwpTable t = flowing;
        model::HwpParagraph line = text_paragraph("caption");
        line.line_segs = {model::LineSeg{.line_height = 1000, .text_height = 1000, .line_spacing = 600}};
        t.caption = model::Caption{{line}, c.dir};
        t.caption->gap = c.gap;
        std::vector<model::HwpParagraph> paragraphs{host_of(t), text_paragraph("after")};
        auto got = convert_paragraphs_to_word(fx.ctx, paragraphs);
        ASSERT_TRUE(got) << got.error();
        ASSERT_EQ(got->size(), c.below ? 5u : 4u);
        const bool top = c.dir == model::CaptionDirection::Top;
        EXPECT_NEAR(exact(para_at(*got, 0)), c.above, 1e-4f);
        const doc::Paragraph& caption = para_at(*got, top ? 1 : 2);
        EXPECT_EQ(shown(caption), "caption");
        EXPECT_FLOAT_EQ(exact(caption), 16.0f);
        EXPECT_NEAR(caption.props.space_before.value_or(0.0f), c.caption_before, 1e-4f);
        EXPECT_NEAR(caption.props.space_after.value_or(0.0f), c.caption_after, 1e-4f);
        EXPECT_TRUE(std::holds_alternative<doc::Table>((*got)[top ? 2 : 1]->v));
        if (c.below) EXPECT_NEAR(exact(para_at(*got, 3)), *c.below, 1e-4f);
        EXPECT_EQ(shown(para_at(*got, got->size() - 1)), "after");
    }

    // In a narrower column it floats.
    fx.ctx.section_props.margin_left = 100.0f;
    auto narrow = convert_paragraphs_to_word(fx.ctx, list);
    ASSERT_TRUE(narrow);
    ASSERT_EQ(narrow->size(), 3u);
    EXPECT_TRUE(table_at(*narrow, 0).props.float_);
    EXPECT_EQ(shown(para_at(*narrow, 1)), "");
    EXPECT_EQ(shown(para_at(*narrow, 2)), "after");
}

// HWP sets the paragraph after a table in the flow from the table's foot:
// its spacing before lies in the room the table took, and only what of it
// reaches below the foot of the table's own paragraph without the table
// shows. The word paragraph keeps that much.
TEST(Tables, TheTextBelowATableInTheFlowKeepsOnlyTheSpacingBeforeReachingPastIt) {
    const auto host_of = [](const model::HwpTable& t) {
        return ParaBuilder().control(make_control<model::ControlKind::Table>(t)).build();
    };
    model::HwpTable flowing = top_and_bottom();  // 5 pt offset, 2.83 pt margins, 88.98 pt high
    flowing.cells[0].height = 8898;
    struct Case {
        const char* name;
        int32_t before;                         // the next paragraph's spacing before, stored doubled
        std::optional<int32_t> host_line_vpos;  // the table paragraph's own stored line (16 pt)
        bool page_break;
        bool as_character;
        float kept;
    };
    const Case cases[] = {
        {"taken whole", 2400, std::nullopt, false, false, 0.0f},
        // 5 + 2.83 + 88.98 + 2.83 = 99.64 pt below the paragraph's top.
        {"reaching past the table", 24000, std::nullopt, false, false, 20.36f},
        // The paragraph's own line beside the table: the text stood 16 pt
        // lower without it.
        {"past the paragraph's own line", 24000, 0, false, false, 36.36f},
        // Its line set below the table stands below it in both.
        {"the paragraph's line below the table", 24000, 9464, false, false, 20.36f},
        {"beginning a page", 2400, std::nullopt, true, false, 12.0f},
        {"after a table set as a character", 2400, std::nullopt, false, true, 12.0f},
    };
    for (const Case& c : cases) {
        Fixture fx;
        fx.ctx.paragraph_lists = 0;
        fx.ctx.section_props.page_w = 595.28f;
        fx.ctx.section_props.margin_left = fx.ctx.section_props.margin_right = 56.7f;
        model::ParaShape spaced;
        spaced.spacing_before = c.before;
        fx.hwp.doc_info.para_shapes.push_back(spaced);
        model::HwpTable t = flowing;
        t.common.treat_as_char = c.as_character;
        model::HwpParagraph host = host_of(t);
        if (c.host_line_vpos)
            host.line_segs = {model::LineSeg{.vertical_pos = *c.host_line_vpos, .line_height = 1000, .text_height = 1000,
                                             .baseline_distance = 850, .line_spacing = 600, .segment_width = 42520}};
        model::HwpParagraph after = text_paragraph("after");
        after.para_shape_id = static_cast<uint16_t>(fx.hwp.doc_info.para_shapes.size() - 1);
        if (c.page_break) after.break_type = 3;
        std::vector<model::HwpParagraph> list{host, after};
        auto blocks = convert_paragraphs_to_word(fx.ctx, list);
        ASSERT_TRUE(blocks) << c.name;
        const doc::Paragraph* text = nullptr;
        for (const doc::BlockRef& b : *blocks)
            if (const auto* p = std::get_if<doc::Paragraph>(&b->v); p && shown(*p) == "after") text = p;
        ASSERT_TRUE(text) << c.name;
        EXPECT_NEAR(text->props.space_before.value_or(0.0f), c.kept, 1e-3f) << c.name;
    }
}

// Placed across the body or the paper of a page of one column, or in an
// indented paragraph, such a table goes in the flow too, at the indent from
// the column's start where its reference, alignment and offset put it; on a
// page of several columns, or without the page's widths, one placed across
// the page floats.
TEST(Tables, TopAndBottomTablesPlacedAcrossThePageFlowWithTheText) {
    doc::SectionProps page;
    page.page_w = 595.28f;
    page.margin_left = page.margin_right = 56.7f;
    page.gutter = 10.0f;
    model::ParaShape indented;
    indented.margin_left = 4000;
    indented.indent = 1000;
    struct Case {
        const char* name;
        model::HorzRelTo rel;
        model::HorzAlign align;
        int32_t offset;
        float indent;
    };
    // The column 471.88 points wide, 66.7 from the paper's edge; the table
    // 200 wide, its left outer margin 2.83 (which a table set from the left
    // stands in by); the paragraph's lines start 25 points in.
    const Case cases[] = {
        {"body, left", model::HorzRelTo::Page, model::HorzAlign::Left, 1000, 12.83f},
        {"body, right", model::HorzRelTo::Page, model::HorzAlign::Right, 1000, 261.88f},
        {"body, centred", model::HorzRelTo::Page, model::HorzAlign::Center, 1000, 145.94f},
        {"paper, left", model::HorzRelTo::Paper, model::HorzAlign::Left, 11000, 110.0f - 66.7f + 2.83f},
        {"paper, right", model::HorzRelTo::Paper, model::HorzAlign::Right, 7000, 595.28f - 200.0f - 70.0f - 66.7f},
        {"paper, centred", model::HorzRelTo::Paper, model::HorzAlign::Center, 1000, 197.64f + 10.0f - 66.7f},
        {"indented paragraph, left", model::HorzRelTo::Para, model::HorzAlign::Left, 1000, 37.83f},
        {"indented paragraph, right", model::HorzRelTo::Para, model::HorzAlign::Right, 1000, 261.88f},
        {"indented paragraph, centred", model::HorzRelTo::Para, model::HorzAlign::Center, 1000, 25.0f + 123.44f + 10.0f},
    };
    const float column = page.page_w - page.margin_left - page.margin_right - page.gutter;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::HwpTable t = top_and_bottom();
        t.common.width = 20000;
        t.common.horz_rel_to = c.rel;
        t.common.horz_align = c.align;
        t.common.horizontal_offset = c.offset;
        const auto host = ParaBuilder().control(make_control<model::ControlKind::Table>(t)).build();
        const auto flow = table_in_flow(t, host, &indented, column, 0.0f, std::nullopt, &page);
        ASSERT_TRUE(flow);
        EXPECT_NEAR(flow->indent, c.indent, 1e-3f);
        if (c.rel != model::HorzRelTo::Para) {
            EXPECT_FALSE(table_in_flow(t, host, &indented, column));
            doc::SectionProps columns = page;
            columns.columns.count = 2;
            EXPECT_FALSE(table_in_flow(t, host, &indented, column, 0.0f, std::nullopt, &columns));
        }
    }
    // Set in from the paper's edge less than the page's margin, it would
    // start left of the column: it floats (as one past the column's end
    // does).
    model::HwpTable t = top_and_bottom();
    t.common.horz_rel_to = model::HorzRelTo::Paper;
    t.common.horizontal_offset = 5000;
    const auto host = ParaBuilder().control(make_control<model::ControlKind::Table>(t)).build();
    EXPECT_FALSE(table_in_flow(t, host, &indented, column, 0.0f, std::nullopt, &page));
}

// In a section of several columns such a table goes in the flow of its
// column, measured against the column's width: one a little wider than the
// column reaches into the gap before the next column, as drel draws it;
// one that would reach over the next column's text floats.
TEST(Tables, TopAndBottomTablesFlowInTheirColumn) {
    const model::ParaShape plain;
    const auto alone = [](const model::HwpTable& t) {
        return ParaBuilder().control(make_control<model::ControlKind::Table>(t)).build();
    };
    struct Case {
        const char* name;
        uint32_t width;
        int32_t offset;
        model::HorzAlign align;
        std::optional<float> gap;
        bool flows;
    };
    // A column of 219.12 pt with a gap of 22.68 pt after it.
    const Case cases[] = {
        {"a little wider than the column", 22297, 0, model::HorzAlign::Left, 22.68f, true},
        {"almost over the whole gap", 24150, 0, model::HorzAlign::Left, 22.68f, true},
        {"over the next column's text", 24300, 0, model::HorzAlign::Left, 22.68f, false},
        {"moved over the next column's text", 22297, 2000, model::HorzAlign::Left, 22.68f, false},
        {"centred, wider than the column", 22297, 0, model::HorzAlign::Center, 22.68f, false},
        {"no gap, within the column", 21912, 0, model::HorzAlign::Left, 0.0f, true},
        {"no gap, past the column", 21950, 0, model::HorzAlign::Left, 0.0f, false},
        {"a single column, past its 1 %", 22297, 0, model::HorzAlign::Left, std::nullopt, false},
    };
    for (const Case& c : cases) {
        model::HwpTable t = grid_table(2, 1);
        const model::HwpTable form = top_and_bottom();
        t.common = form.common;
        t.outer_margin = form.outer_margin;
        t.common.width = c.width;
        t.common.horizontal_offset = c.offset;
        t.common.horz_align = c.align;
        EXPECT_EQ(table_in_flow(t, alone(t), &plain, 219.12f, 0.0f, c.gap).has_value(), c.flows) << c.name;
    }

    // Converted in a section of two columns of 229.6 pt: the table, 5.4 pt
    // wider than its column, stands in the flow; one reaching past the gap
    // floats.
    Fixture fx;
    fx.ctx.paragraph_lists = 0;
    fx.ctx.section_props.page_w = 595.28f;
    fx.ctx.section_props.margin_left = fx.ctx.section_props.margin_right = 56.7f;
    fx.ctx.section_props.columns.count = 2;
    fx.ctx.section_props.columns.space = 22.68f;
    model::HwpTable wide = grid_table(2, 1);
    wide.common = top_and_bottom().common;
    wide.outer_margin = top_and_bottom().outer_margin;
    wide.common.width = 23500;
    wide.common.horizontal_offset = 0;
    std::vector<model::HwpParagraph> list{alone(wide), text_paragraph("after")};
    auto blocks = convert_paragraphs_to_word(fx.ctx, list);
    ASSERT_TRUE(blocks) << blocks.error();
    ASSERT_EQ(blocks->size(), 4u);
    EXPECT_FALSE(table_at(*blocks, 1).props.float_);
    EXPECT_EQ(shown(para_at(*blocks, 3)), "after");
    wide.common.width = 25500;
    list.front() = alone(wide);
    auto past_gap = convert_paragraphs_to_word(fx.ctx, list);
    ASSERT_TRUE(past_gap);
    ASSERT_EQ(past_gap->size(), 3u);
    EXPECT_TRUE(table_at(*past_gap, 0).props.float_);

    // A table of one row that may not split floats beside other columns
    // (a word row moves whole to the next column); one whose row may split
    // goes in the flow.
    model::HwpTable one_row = top_and_bottom();
    one_row.page_break = model::TablePageBreak::CellBreak;
    EXPECT_FALSE(table_in_flow(one_row, alone(one_row), &plain, 481.88f, 0.0f, 22.68f));
    EXPECT_TRUE(table_in_flow(one_row, alone(one_row), &plain, 481.88f));
    one_row.page_break = model::TablePageBreak::RowBreak;
    EXPECT_TRUE(table_in_flow(one_row, alone(one_row), &plain, 481.88f, 0.0f, 22.68f));
    // So does one whose row the stored lines show HWP cutting: its cell's
    // text begins again at the top of the next column.
    one_row.page_break = model::TablePageBreak::CellBreak;
    model::HwpParagraph& cell_text = one_row.cells[0].paragraphs.at(0);
    cell_text.line_segs = {model::LineSeg{.vertical_pos = 40000, .line_height = 1000},
                           model::LineSeg{.vertical_pos = 0, .line_height = 1000}};
    EXPECT_TRUE(table_in_flow(one_row, alone(one_row), &plain, 481.88f, 0.0f, 22.68f));
}

// A row of a table that breaks between rows may split where HWP's stored
// lines show it cut (a row taller than the room a page or column gives);
// it then grows with its text. Uncut, it stays whole with its set height,
// in one column as beside others.
TEST(Tables, RowsHwpCutMaySplit) {
    struct Case {
        const char* name;
        uint16_t columns;
        bool cut, cant_split, height_kept;
    };
    const Case cases[] = {
        {"cut beside columns", 2, true, false, false},
        {"uncut beside columns", 2, false, true, true},
        {"cut in one column", 1, true, false, false},
        {"uncut in one column", 1, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::HwpTable t = grid_table(1, 1);
        t.common.treat_as_char = false;
        t.page_break = model::TablePageBreak::CellBreak;
        t.cells[0].height = 30000;
        model::HwpParagraph& text = t.cells[0].paragraphs.at(0);
        text.line_segs = {model::LineSeg{.vertical_pos = 20000, .line_height = 1000}};
        if (c.cut) text.line_segs.push_back(model::LineSeg{.vertical_pos = 0, .line_height = 1000});
        Fixture fx;
        fx.ctx.section_props.columns.count = c.columns;
        auto r = convert_table_to_word(fx.ctx, t);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->rows.at(0).props.cant_split, c.cant_split);
        keep_set_row_heights(*r, t);
        EXPECT_EQ(r->rows.at(0).props.height.has_value(), c.height_kept);
    }
}

// A top-and-bottom table alone in a paragraph of a table cell goes in the
// cell's flow as in the section's text, measured against the cell's width
// less its padding; one wider than that floats.
TEST(Tables, TopAndBottomTablesInACellFlowWithTheCellsText) {
    struct Case {
        const char* name;
        uint32_t cell_width;
        int16_t padding;  // left and right of the outer table's cells
        bool flows;
    };
    const Case cases[] = {
        {"room in the cell", 30000, 510, true},
        {"the padding leaves too little room", 21000, 1000, false},
        {"narrower than the table", 15000, 0, false},
    };
    for (const Case& c : cases) {
        model::HwpTable inner = top_and_bottom();
        inner.common.horizontal_offset = 0;
        inner.common.width = 20000;
        model::HwpTable outer = grid_table(1, 1);
        outer.cells[0].width = c.cell_width;
        outer.padding = {c.padding, c.padding, 141, 141};
        outer.cells[0].paragraphs = {text_paragraph("above"),
                                     ParaBuilder().control(make_control<model::ControlKind::Table>(inner)).build()};
        Fixture fx;
        fx.ctx.paragraph_lists = 0;
        fx.ctx.section_props.page_w = 595.28f;
        fx.ctx.section_props.margin_left = fx.ctx.section_props.margin_right = 56.7f;
        std::vector<model::HwpParagraph> list{ParaBuilder().control(make_control<model::ControlKind::Table>(outer)).build()};
        auto blocks = convert_paragraphs_to_word(fx.ctx, list);
        ASSERT_TRUE(blocks) << c.name << ": " << blocks.error();
        const doc::BlockList& cell = table_at(*blocks, 0).rows.at(0).cells.at(0).blocks;
        const doc::Table* nested = nullptr;
        for (const doc::BlockRef& b : cell)
            if (const auto* t = std::get_if<doc::Table>(&b->v)) nested = t;
        ASSERT_TRUE(nested) << c.name;
        EXPECT_EQ(!nested->props.float_.has_value(), c.flows) << c.name;
        EXPECT_EQ(shown(para_at(cell, 0)), "above") << c.name;
    }
}

// A floating table is anchored to the paragraph after it and goes with it:
// the paragraph holding it keeps its empty rest as that paragraph (HWP lays
// its line out below the table), and a page break before it stays there,
// where it takes the table to the next page. (Given to the table's first
// cell, a floating table's break is lost.) Tables that go in the flow
// begin with the break and leave no rest.
TEST(Tables, FloatingTablesKeepTheParagraphTheyAreAnchoredTo) {
    struct Case {
        const char* name;
        bool treat_as_char;
        bool floating;
    };
    const Case cases[] = {{"floating", false, true}, {"set in the line", true, false}};
    for (const Case& c : cases) {
        Fixture fx;
        model::HwpTable t = grid_table(1, 1);
        t.common.treat_as_char = c.treat_as_char;
        t.common.text_wrap = model::TextWrap::Square;
        model::HwpParagraph host = ParaBuilder().control(make_control<model::ControlKind::Table>(t)).build();
        host.break_type = 3;
        std::vector<model::HwpParagraph> list{text_paragraph("before"), std::move(host), text_paragraph("after")};
        auto blocks = convert_paragraphs_to_word(fx.ctx, list);
        ASSERT_TRUE(blocks) << c.name;
        ASSERT_EQ(blocks->size(), c.floating ? 4u : 3u) << c.name;
        const doc::Table& table = table_at(*blocks, 1);
        EXPECT_EQ(table.props.float_.has_value(), c.floating) << c.name;
        const doc::Paragraph& first_cell = para_at(table.rows[0].cells[0].blocks, 0);
        EXPECT_EQ(first_cell.props.page_break_before.value_or(false), !c.floating) << c.name;
        if (c.floating) {
            EXPECT_EQ(shown(para_at(*blocks, 2)), "") << c.name;
            EXPECT_TRUE(para_at(*blocks, 2).props.page_break_before.value_or(false)) << c.name;
        }
        EXPECT_FALSE(para_at(*blocks, blocks->size() - 1).props.page_break_before.value_or(false)) << c.name;
    }
}

// A table set in the line of a cell paragraph that holds nothing else keeps
// the room of that line as one in the body's text does (its top margin
// above it, its bottom margin and the line's spacing below), and stands
// within its outer margins as drel sets it: after its left margin, the
// line's alignment sharing out what the table and both margins leave.
TEST(Tables, TablesSetInACellLineKeepTheirLinesRoomAndStandWithinTheirMargins) {
    struct Case {
        model::Alignment align;
        float indent;  // points from the cell text's start
    };
    const Case cases[] = {
        {model::Alignment::Left, 3.0f},
        {model::Alignment::Center, 3.0f + (300.0f - 3.0f - 200.0f - 6.0f) / 2.0f},
        {model::Alignment::Right, 300.0f - 6.0f - 200.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        model::HwpDocument hwp = small_document();
        model::ParaShape shape;
        shape.alignment = c.align;
        hwp.doc_info.para_shapes = {shape};
        model::HwpTable in_line = grid_table(1, 1);
        in_line.cells[0].width = 20000;
        in_line.common.width = 20000;
        in_line.common.height = 4000;
        in_line.outer_margin = {300, 600, 150, 450};
        model::HwpParagraph host =
            ParaBuilder().para_shape(0).control(make_control<model::ControlKind::Table>(in_line)).build();
        host.line_segs = {model::LineSeg{.line_height = 4600, .line_spacing = 600}};
        model::HwpTable outer = grid_table(1, 1);
        outer.cells[0].width = 30000;
        outer.cells[0].paragraphs = {host, text_paragraph("after")};
        Fixture fx(std::move(hwp));
        fx.ctx.paragraph_lists = 1;  // the outer table stands in the body's text
        auto r = convert_table_to_word(fx.ctx, outer);
        ASSERT_TRUE(r) << r.error();
        const doc::BlockList& blocks = r->rows.at(0).cells.at(0).blocks;
        ASSERT_EQ(blocks.size(), 4u);
        const auto exact = [](const doc::Paragraph& p) {
            return p.props.line_spacing && p.props.line_spacing->rule == doc::LineSpacing::Rule::Exactly
                       ? p.props.line_spacing->value
                       : -1.0f;
        };
        EXPECT_FLOAT_EQ(exact(para_at(blocks, 0)), 1.5f);
        const doc::Table& table = table_at(blocks, 1);
        ASSERT_TRUE(table.props.indent);
        EXPECT_NEAR(*table.props.indent, c.indent, 1e-3f);
        EXPECT_FALSE(table.props.align);
        EXPECT_FLOAT_EQ(exact(para_at(blocks, 2)), 4.5f + 6.0f);
        EXPECT_EQ(shown(para_at(blocks, 3)), "after");
    }
}

// A table set in the line of a paragraph that holds nothing else stands
// within the paragraph's indents and its own outer margins, where its
// alignment puts it there: a word table takes no indent from the paragraph
// around it, so it gets the indent where it starts; without indents or
// margins it keeps the paragraph's alignment.
TEST(Tables, TablesSetInTheLineStandWithinTheirParagraphsIndents) {
    struct Case {
        const char* name;
        model::Alignment align;
        int32_t left, right;  // the paragraph's indents, stored doubled
        std::optional<float> indent;  // of the table, from the column's start (points)
        std::optional<doc::Justification> jc;
        int16_t margin_left = 0, margin_right = 0;  // the table's outer margins (HWPUNIT)
        bool header = false;  // in a header, across the page between its margins
    };
    Fixture probe;
    const float column = column_width(probe.ctx.section_props);
    const Case cases[] = {
        {"left, indented", model::Alignment::Left, 2000, 0, 10.0f, std::nullopt},
        {"centred between its indents", model::Alignment::Center, 2000, 4000, 10.0f + (column - 30.0f - 200.0f) / 2.0f,
         std::nullopt},
        {"right-aligned before its right indent", model::Alignment::Right, 0, 4000, column - 20.0f - 200.0f,
         std::nullopt},
        {"centred, no indents", model::Alignment::Center, 0, 0, std::nullopt, doc::Justification::Center},
        {"left, no indents", model::Alignment::Left, 0, 0, std::nullopt, std::nullopt},
        {"left, after its left margin", model::Alignment::Left, 0, 0, 2.83f, std::nullopt, 283, 283},
        {"left, indented, after its left margin", model::Alignment::Left, 2000, 0, 10.0f + 2.83f, std::nullopt, 283,
         0},
        {"centred within its margins", model::Alignment::Center, 0, 0,
         2.83f + (column - 2.83f - 200.0f - 8.5f) / 2.0f, std::nullopt, 283, 850},
        {"right-aligned before its right margin", model::Alignment::Right, 0, 0, column - 8.5f - 200.0f,
         std::nullopt, 283, 850},
        {"in a header, after its left margin", model::Alignment::Left, 0, 0, 2.83f, std::nullopt, 283, 283, true},
        {"in a header, indented, after its left margin", model::Alignment::Left, 2000, 0, 10.0f + 2.83f,
         std::nullopt, 283, 0, true},
        {"in a header, centred within its margins", model::Alignment::Center, 0, 0,
         2.83f + (column - 2.83f - 200.0f - 8.5f) / 2.0f, std::nullopt, 283, 850, true},
        {"in a header, left, no indents", model::Alignment::Left, 0, 0, std::nullopt, std::nullopt, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::HwpDocument hwp = small_document();
        model::ParaShape shape;
        shape.alignment = c.align;
        shape.margin_left = c.left;
        shape.margin_right = c.right;
        hwp.doc_info.para_shapes = {shape};
        model::HwpTable t = grid_table(1, 1);
        t.common.width = 20000;
        t.outer_margin = {c.margin_left, c.margin_right, 0, 0};
        std::vector<model::HwpParagraph> list{
            ParaBuilder().para_shape(0).control(make_control<model::ControlKind::Table>(t)).build()};
        Fixture fx(std::move(hwp));
        fx.ctx.paragraph_lists = c.header ? 1 : 0;
        fx.ctx.in_header_footer = c.header;
        auto blocks = convert_paragraphs_to_word(fx.ctx, list);
        ASSERT_TRUE(blocks) << blocks.error();
        const doc::Table* table = nullptr;
        for (const auto& b : *blocks)
            if (const auto* found = std::get_if<doc::Table>(&b->v)) table = found;
        ASSERT_TRUE(table);
        ASSERT_EQ(table->props.indent.has_value(), c.indent.has_value());
        if (c.indent) EXPECT_NEAR(*table->props.indent, *c.indent, 1e-3f);
        EXPECT_EQ(table->props.align, c.jc);
    }
}

// A table set in the line of a paragraph that holds text as well becomes a
// block of its own; it starts where its line starts, after its left outer
// margin: on a line of its own where the paragraph's alignment puts that
// line (a line after a hanging first line set in by the hang), beside text
// at the start of the line it shares.
TEST(Tables, TablesSetInALineOfAParagraphWithTextStandAfterTheirLeftMargin) {
    struct Case {
        const char* name;
        model::Alignment align;
        int32_t left, indent;  // the paragraph's left and first-line indents, stored doubled
        bool own_line;  // laid out on a line of its own, the second of the paragraph
        std::optional<float> table_indent;  // from the column's start (points)
        std::optional<doc::Justification> jc;
        int16_t margin_left = 283, margin_right = 283;  // the table's outer margins (HWPUNIT)
    };
    Fixture probe;
    const float column = column_width(probe.ctx.section_props);
    const Case cases[] = {
        {"own line, after its left margin", model::Alignment::Justify, 0, 0, true, 2.83f, std::nullopt},
        {"own line, indented", model::Alignment::Left, 2000, 0, true, 10.0f + 2.83f, std::nullopt},
        {"own line, after a hanging first line", model::Alignment::Left, 2000, -1000, true, 10.0f + 5.0f + 2.83f,
         std::nullopt},
        {"own line, not after a first line set in", model::Alignment::Left, 0, 1000, true, 2.83f, std::nullopt},
        {"own line, centred within its margins", model::Alignment::Center, 0, 0, true,
         2.83f + (column - 2.83f - 200.0f - 8.5f) / 2.0f, std::nullopt, 283, 850},
        {"own line, centred between equal margins", model::Alignment::Center, 0, 0, true, std::nullopt,
         doc::Justification::Center},
        {"own line, no margins", model::Alignment::Left, 0, 0, true, std::nullopt, std::nullopt, 0, 0},
        {"beside text, after its left margin", model::Alignment::Justify, 0, 0, false, 2.83f, std::nullopt},
        {"beside text in a centred line, from the line's start", model::Alignment::Center, 0, 0, false, 2.83f,
         std::nullopt},
        {"beside text, after a first line set in", model::Alignment::Left, 2000, 1000, false, 10.0f + 5.0f + 2.83f,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::HwpDocument hwp = small_document();
        model::ParaShape shape;
        shape.alignment = c.align;
        shape.margin_left = c.left;
        shape.indent = c.indent;
        hwp.doc_info.para_shapes = {shape};
        model::HwpTable t = grid_table(1, 1);
        t.common.width = 20000;
        t.common.height = 2000;
        t.outer_margin = {c.margin_left, c.margin_right, 0, 0};
        model::HwpParagraph host =
            ParaBuilder().para_shape(0).text("abcd").control(make_control<model::ControlKind::Table>(t)).text("ef").build();
        if (c.own_line)
            host.line_segs = {model::LineSeg{.text_start = 0, .vertical_pos = 0, .line_height = 1000},
                              model::LineSeg{.text_start = 4, .vertical_pos = 1600, .line_height = 2000},
                              model::LineSeg{.text_start = 12, .vertical_pos = 4200, .line_height = 1000}};
        else
            host.line_segs = {model::LineSeg{.text_start = 0, .vertical_pos = 0, .line_height = 2000}};
        std::vector<model::HwpParagraph> list{std::move(host)};
        Fixture fx(std::move(hwp));
        fx.ctx.paragraph_lists = 0;
        auto blocks = convert_paragraphs_to_word(fx.ctx, list);
        ASSERT_TRUE(blocks) << blocks.error();
        const doc::Table* table = nullptr;
        size_t paragraphs = 0;
        for (const auto& b : *blocks) {
            if (const auto* found = std::get_if<doc::Table>(&b->v)) table = found;
            paragraphs += std::holds_alternative<doc::Paragraph>(b->v);
        }
        ASSERT_TRUE(table);
        EXPECT_EQ(paragraphs, 2u);  // the text before and after the table
        ASSERT_EQ(table->props.indent.has_value(), c.table_indent.has_value());
        if (c.table_indent) EXPECT_NEAR(*table->props.indent, *c.table_indent, 1e-3f);
        EXPECT_EQ(table->props.align, c.jc);
    }
}

TEST(Tables, TablesSetInTheLineKeepTheRoomAndPlaceOfTheirLine) {
    // A paragraph holding only a centred table set in the line, laid out
    // with the table's outer margins and 6 pt of line spacing below.
    model::HwpDocument hwp = small_document();
    model::ParaShape centred;
    centred.alignment = model::Alignment::Center;
    hwp.doc_info.para_shapes.push_back(centred);
    model::HwpTable t = grid_table(1, 1);
    t.common.height = 4112;
    t.outer_margin = {283, 283, 283, 283};
    model::HwpParagraph host = ParaBuilder().para_shape(1).control(make_control<model::ControlKind::Table>(t)).build();
    host.line_segs = {model::LineSeg{.line_height = 4678, .line_spacing = 600}};
    Fixture fx(std::move(hwp));
    fx.ctx.paragraph_lists = 0;
    std::vector<model::HwpParagraph> list{host, text_paragraph("after")};
    auto blocks = convert_paragraphs_to_word(fx.ctx, list);
    ASSERT_TRUE(blocks) << blocks.error();
    ASSERT_EQ(blocks->size(), 4u);
    const auto exact = [](const doc::Paragraph& p) {
        return p.props.line_spacing && p.props.line_spacing->rule == doc::LineSpacing::Rule::Exactly
                   ? p.props.line_spacing->value
                   : -1.0f;
    };
    EXPECT_FLOAT_EQ(exact(para_at(*blocks, 0)), 2.83f);
    EXPECT_TRUE(para_at(*blocks, 0).props.keep_next);
    EXPECT_EQ(table_at(*blocks, 1).props.align, doc::Justification::Center);
    EXPECT_FLOAT_EQ(exact(para_at(*blocks, 2)), 8.83f);
    EXPECT_EQ(shown(para_at(*blocks, 3)), "after");
    // The text of a text box keeps that room as the body's does.
    {
        fx.ctx.paragraph_lists = 1;
        fx.ctx.in_text_box = true;
        auto boxed = convert_paragraphs_to_word(fx.ctx, list);
        fx.ctx.paragraph_lists = 0;
        fx.ctx.in_text_box = false;
        ASSERT_TRUE(boxed) << boxed.error();
        ASSERT_EQ(boxed->size(), 4u);
        EXPECT_FLOAT_EQ(exact(para_at(*boxed, 0)), 2.83f);
        EXPECT_FLOAT_EQ(exact(para_at(*boxed, 2)), 8.83f);
    }

    // Where a page break follows, the room below the table goes: HWP lets
    // it run past the page foot, where a word processor would carry it over
    // to a page of its own.
    for (const bool breaks : {false, true}) {
        model::HwpParagraph second = host;
        if (breaks) second.break_type = 3;
        std::vector<model::HwpParagraph> two{host, second, text_paragraph("after")};
        auto out = convert_paragraphs_to_word(fx.ctx, two);
        ASSERT_TRUE(out) << out.error();
        ASSERT_EQ(out->size(), breaks ? 6u : 7u) << breaks;
        EXPECT_TRUE(std::holds_alternative<doc::Table>((*out)[1]->v)) << breaks;
        const doc::Paragraph& next = para_at(*out, 2);
        EXPECT_FLOAT_EQ(exact(next), breaks ? 2.83f : 8.83f) << breaks;
        EXPECT_EQ(next.props.page_break_before.value_or(false), breaks) << breaks;
        EXPECT_FLOAT_EQ(exact(para_at(*out, out->size() - 2)), 8.83f) << breaks;
    }
    // A table that begins the page with no room above it keeps that room
    // below the one before as what parts them.
    {
        model::HwpTable flush = t;
        flush.outer_margin = {0, 0, 0, 283};
        model::HwpParagraph second = ParaBuilder().control(make_control<model::ControlKind::Table>(flush)).build();
        second.line_segs = {model::LineSeg{.line_height = 4395, .line_spacing = 600}};
        second.break_type = 3;
        std::vector<model::HwpParagraph> two{host, second};
        auto out = convert_paragraphs_to_word(fx.ctx, two);
        ASSERT_TRUE(out) << out.error();
        ASSERT_EQ(out->size(), 5u);
        EXPECT_FLOAT_EQ(exact(para_at(*out, 2)), 8.83f);
        EXPECT_TRUE(para_at(table_at(*out, 3).rows[0].cells[0].blocks, 0).props.page_break_before.value_or(false));
    }

    // A line not laid out around the table (text beside it, another
    // height) tells nothing of its room; a left-aligned paragraph leaves
    // the table at the start of the line.
    struct Case {
        const char* name;
        std::function<void(model::HwpParagraph&)> change;
    };
    const std::vector<Case> cases = {
        {"another line height", [](auto& p) { p.line_segs[0].line_height = 5000; }},
        {"two lines", [](auto& p) { p.line_segs.push_back(p.line_segs[0]); }},
        {"left-aligned", [](auto& p) { p.para_shape_id = 0; p.line_segs[0].line_height = 5000; }},
    };
    for (const Case& c : cases) {
        model::HwpParagraph changed = host;
        c.change(changed);
        std::vector<model::HwpParagraph> one{changed};
        auto out = convert_paragraphs_to_word(fx.ctx, one);
        ASSERT_TRUE(out) << c.name;
        ASSERT_EQ(out->size(), 1u) << c.name;
        EXPECT_EQ(table_at(*out, 0).props.align,
                  changed.para_shape_id == 1 ? std::optional(doc::Justification::Center) : std::nullopt)
            << c.name;
    }
}

// A splittable table taller than the room below its paragraph's line (or
// than a page) flows with the text whatever else its paragraph holds: a
// word floating table stays on one page. The paragraph's other objects stay
// anchored above the table; those that start below its top lie over it.
model::ShapeObject placed_rectangle(model::TextWrap wrap, model::VertRelTo rel, int32_t y) {
    model::RectangleShape r;
    r.common.width = 6000;
    r.common.height = 3000;
    r.common.text_wrap = wrap;
    r.common.vert_rel_to = rel;
    r.common.horz_rel_to = model::HorzRelTo::Paper;
    r.common.vertical_offset = y;
    r.drawing.component.org_width = 6000;
    r.drawing.component.org_height = 3000;
    return model::ShapeObject{std::move(r)};
}

TEST(Tables, TablesRunningPastThePageFootFlowWithTheText) {
    const model::ParaShape plain;
    const auto long_table = [](uint32_t height) {
        model::HwpTable t = top_and_bottom();
        t.page_break = model::TablePageBreak::CellBreak;
        t.common.height = height;
        return t;
    };
    const auto host_of = [](const model::HwpTable& t, int32_t line_top) {
        model::HwpParagraph p = ParaBuilder()
                                    .control(make_control<model::ControlKind::Table>(t))
                                    .control(make_control<model::ControlKind::Shape>(placed_rectangle(
                                        model::TextWrap::TopAndBottom, model::VertRelTo::Paper, 1000)))
                                    .build();
        p.line_segs = {model::LineSeg{.vertical_pos = line_top, .line_height = 1000}};
        return p;
    };
    struct Case {
        const char* name;
        model::HwpTable table;
        int32_t line_top;
        float body;
        bool flows;
    };
    model::HwpTable tall_rows = long_table(8898);  // stored height small, rows tall
    tall_rows.cells[0].height = 60000;
    model::HwpTable whole = long_table(60000);
    whole.page_break = model::TablePageBreak::None;
    const std::vector<Case> cases = {
        {"taller than the room left", long_table(60000), 20000, 700.0f, true},
        {"fits below the line", long_table(60000), 5000, 700.0f, false},
        {"taller than a page", long_table(80000), 0, 700.0f, true},
        {"rows taller than the stored height", tall_rows, 20000, 700.0f, true},
        {"never split", whole, 20000, 700.0f, false},
        {"body height unknown", long_table(60000), 20000, 0.0f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(table_in_flow(c.table, host_of(c.table, c.line_top), &plain, 481.88f, c.body).has_value(), c.flows)
            << c.name;

    // A table a little wider than the column (up to 1 %) reaches into the
    // margin; a wider one floats.
    model::HwpTable wide = top_and_bottom();
    wide.common.width = 46500;
    const auto alone = [](const model::HwpTable& t) {
        return ParaBuilder().control(make_control<model::ControlKind::Table>(t)).build();
    };
    EXPECT_TRUE(table_in_flow(wide, alone(wide), &plain, 481.88f));
    wide.common.width = 48500;
    EXPECT_FALSE(table_in_flow(wide, alone(wide), &plain, 481.88f));

    // Converted: the rectangles stay in the paragraph above the table; the
    // one starting below the table's top stands in front of the text, the
    // one above it keeps its wrapping.
    Fixture fx;
    fx.ctx.paragraph_lists = 0;
    fx.ctx.section_props.page_w = 595.28f;
    fx.ctx.section_props.page_h = 841.89f;
    fx.ctx.section_props.margin_left = fx.ctx.section_props.margin_right = 56.7f;
    fx.ctx.section_props.margin_top = fx.ctx.section_props.margin_bottom = 56.7f;
    model::HwpTable t = long_table(60000);
    model::HwpParagraph host = ParaBuilder()
                                   .control(make_control<model::ControlKind::Table>(t))
                                   .control(make_control<model::ControlKind::Shape>(
                                       placed_rectangle(model::TextWrap::TopAndBottom, model::VertRelTo::Paper, 40000)))
                                   .control(make_control<model::ControlKind::Shape>(
                                       placed_rectangle(model::TextWrap::TopAndBottom, model::VertRelTo::Paper, 1000)))
                                   .build();
    host.line_segs = {model::LineSeg{.vertical_pos = 20000, .line_height = 1000}};
    std::vector<model::HwpParagraph> list{host, text_paragraph("after")};
    auto blocks = convert_paragraphs_to_word(fx.ctx, list);
    ASSERT_TRUE(blocks) << blocks.error();
    ASSERT_EQ(blocks->size(), 4u);
    const doc::Paragraph& above = para_at(*blocks, 0);
    ASSERT_EQ(above.objects.size(), 2u);
    EXPECT_TRUE(above.props.keep_next);
    ASSERT_TRUE(above.props.line_spacing);
    EXPECT_FLOAT_EQ(above.props.line_spacing->value, 7.83f);
    const auto wrap = [](const doc::InlineObject& o) { return std::get<doc::obj::Shape>(o.v).float_.wrap; };
    EXPECT_EQ(wrap(above.objects[0]), doc::WrapKind::InFrontOfText);
    EXPECT_EQ(wrap(above.objects[1]), doc::WrapKind::TopAndBottom);
    EXPECT_FALSE(table_at(*blocks, 1).props.float_);
    EXPECT_EQ(shown(para_at(*blocks, 3)), "after");
}

// A table running past the page foot at the top of a paragraph with text,
// no line of which fits above it: HWP sets the text below the table, on
// after its last part (the first line stands higher than the table's foot),
// and the table goes in the flow, the text after it. One that fits on its
// page (the first line below its foot), one leaving room for a line above
// it, one that never splits and one beside another object keep floating.
TEST(Tables, TablesRunningPastThePageFootGoOnBeforeTheirParagraphsText) {
    const model::ParaShape plain;
    const auto long_table = [](int32_t offset, model::TablePageBreak page_break) {
        model::HwpTable t = top_and_bottom();
        t.page_break = page_break;
        t.common.height = 90000;
        t.common.vertical_offset = offset;
        t.common.horizontal_offset = 0;
        return t;
    };
    const auto host_of = [](const model::HwpTable& t, int32_t first_line, bool object) {
        ParaBuilder b;
        b.text("text").control(make_control<model::ControlKind::Table>(t));
        if (object)
            b.control(make_control<model::ControlKind::Shape>(
                placed_rectangle(model::TextWrap::TopAndBottom, model::VertRelTo::Paper, 1000)));
        model::HwpParagraph p = b.build();
        p.line_segs = {model::LineSeg{.vertical_pos = first_line, .line_height = 1000, .text_height = 1000,
                                      .line_spacing = 600}};
        return p;
    };
    const struct {
        const char* name;
        int32_t offset, first_line;
        model::TablePageBreak page_break;
        bool object, flows;
    } cases[] = {
        {"text after the last part", 0, 20000, model::TablePageBreak::RowBreak, false, true},
        {"text after the last part, breaking between rows", 0, 20000, model::TablePageBreak::CellBreak, false, true},
        {"text below the table on its page", 0, 91000, model::TablePageBreak::RowBreak, false, false},
        {"room for a line above", 1500, 20000, model::TablePageBreak::RowBreak, false, false},
        {"never split", 0, 20000, model::TablePageBreak::None, false, false},
        {"beside another object", 0, 20000, model::TablePageBreak::RowBreak, true, false},
    };
    for (const auto& c : cases) {
        const model::HwpTable t = long_table(c.offset, c.page_break);
        const auto flow = table_in_flow(t, host_of(t, c.first_line, c.object), &plain, 481.88f, 700.0f);
        EXPECT_EQ(flow.has_value(), c.flows) << c.name;
        // The paragraph's spacing after stays with its text.
        if (flow) EXPECT_NEAR(flow->after, 2.83f, 1e-4f) << c.name;
    }

    // Converted: the table in the flow, then the paragraph's text.
    Fixture fx;
    fx.ctx.paragraph_lists = 0;
    fx.ctx.section_props.page_w = 595.28f;
    fx.ctx.section_props.page_h = 841.89f;
    fx.ctx.section_props.margin_left = fx.ctx.section_props.margin_right = 56.7f;
    fx.ctx.section_props.margin_top = fx.ctx.section_props.margin_bottom = 56.7f;
    const model::HwpTable t = long_table(0, model::TablePageBreak::RowBreak);
    std::vector<model::HwpParagraph> list{host_of(t, 20000, false), text_paragraph("after")};
    auto blocks = convert_paragraphs_to_word(fx.ctx, list);
    ASSERT_TRUE(blocks) << blocks.error();
    std::vector<std::string> order;
    for (const doc::BlockRef& b : *blocks) {
        if (const auto* table = std::get_if<doc::Table>(&b->v)) {
            EXPECT_FALSE(table->props.float_);
            order.push_back("[table]");
        } else if (const auto* p = std::get_if<doc::Paragraph>(&b->v); p && !p->text.empty()) {
            order.push_back(shown(*p));
        }
    }
    EXPECT_EQ(order, (std::vector<std::string>{"[table]", "text", "after"}));
}

// HWP moves a table set as a character, or one set between lines that may
// not split, whole to the next page; the word table is kept on one page:
// no row splits, and the paragraphs of every row but the last keep with the
// next. Other tables break between rows or within them as HWP breaks them.
TEST(Tables, TablesHwpMovesWholeAreKeptOnOnePage) {
    const struct {
        bool treat_as_char;
        model::TablePageBreak page_break;
        bool cant_split, kept_whole;
    } cases[] = {
        {true, model::TablePageBreak::CellBreak, true, true},
        {true, model::TablePageBreak::RowBreak, true, true},
        {false, model::TablePageBreak::None, true, true},
        {false, model::TablePageBreak::RowBreak, false, false},
        {false, model::TablePageBreak::CellBreak, true, false},
    };
    for (const auto& k : cases) {
        model::HwpTable t = grid_table(3, 2);
        t.common.treat_as_char = k.treat_as_char;
        t.page_break = k.page_break;
        Fixture fx;
        auto r = convert_table_to_word(fx.ctx, t);
        ASSERT_TRUE(r);
        const std::string what = std::to_string(k.treat_as_char) + "/" + std::to_string(int(k.page_break));
        for (size_t row = 0; row < r->rows.size(); ++row) {
            EXPECT_EQ(r->rows[row].props.cant_split, k.cant_split) << what;
            for (const doc::Cell& c : r->rows[row].cells)
                EXPECT_EQ(para_at(c.blocks, 0).props.keep_next.value_or(false), k.kept_whole && row + 1 < r->rows.size())
                    << what << " row " << row;
        }
    }
}

// A table that may not split but is taller than a page is cut at the page
// foot and goes on on the next: kept on one page, a word processor would
// break it anyway, and a converter reading the DOCX back would set it as a
// character, cut at the foot of a page with the rows below it lost. Its
// rows may split and nothing keeps it together. Heights from the rows'
// stored heights or from their laid-out lines.
TEST(Tables, TableNeverSplitTallerThanAPageGoesOver) {
    const struct {
        const char* name;
        int32_t row_height, line_foot;
        bool over;
    } cases[] = {
        {"fits", 20000, 0, false},
        {"stored rows taller than the page", 30000, 0, true},
        {"lines taller than the stored rows", 1000, 30000, true},
    };
    for (const auto& k : cases) {
        model::HwpTable t = grid_table(3, 2);
        t.common.treat_as_char = false;
        t.page_break = model::TablePageBreak::None;
        for (model::HwpCell& c : t.cells) {
            c.height = static_cast<uint32_t>(k.row_height);
            if (k.line_foot > 0)
                for (model::HwpParagraph& p : c.paragraphs)
                    p.line_segs = {model::LineSeg{.vertical_pos = k.line_foot - 1000, .line_height = 1000}};
        }
        Fixture fx;
        fx.ctx.section_props.page_w = 595.28f;
        fx.ctx.section_props.page_h = 841.89f;
        fx.ctx.section_props.margin_top = fx.ctx.section_props.margin_bottom = 56.7f;
        auto r = convert_table_to_word(fx.ctx, t);
        ASSERT_TRUE(r) << k.name;
        for (size_t row = 0; row < r->rows.size(); ++row) {
            EXPECT_EQ(r->rows[row].props.cant_split, !k.over) << k.name;
            for (const doc::Cell& c : r->rows[row].cells)
                EXPECT_EQ(para_at(c.blocks, 0).props.keep_next.value_or(false), !k.over && row + 1 < r->rows.size())
                    << k.name << " row " << row;
        }
    }
}

TEST(Tables, LongTables) {
    // 200 000 positions over 200 000 cells: a scan of the cell list per
    // position would not finish.
    model::HwpTable t = grid_table(20000, 10);
    Fixture fx;
    auto r = convert_table_to_word(fx.ctx, t);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->rows.size(), 20000u);
    EXPECT_EQ(shown(para_at(r->rows.back().cells.back().blocks, 0)), "c");
}

}  // namespace
}  // namespace mirn::hwp_to_word

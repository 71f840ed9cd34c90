// Shape blocks, table blocks and the block flow.

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "smart_export/builders.h"
#include "smart_export/smart_export_fixture.h"

namespace drel::smart_export {
namespace {

using testing::expect_sound_paragraph;
using testing::Fixture;
using testing::paragraph_block;
using testing::text_run;

// A complete 100 by 50 px rectangle at 10, 20 with a red outline of 1 px. Extra replaces single
// keys; a key cannot be removed this way, but it can be set to null to make it invalid.
Json shape_block(Json extra = Json::object()) {
    Json b = {{"type", "shape"}, {"preset", "rect"}, {"x", 10}, {"y", 20}, {"width", 100}, {"height", 50},
              {"outlineWidth", 1}, {"outline", "FF0000"}};
    for (auto& [k, v] : extra.items()) b[k] = v;
    return b;
}

// One pixel is 75 model units: 100 by 50 px becomes 7500 by 3750, and the 1 px outline becomes 75.
// The last argument of the builder selects positioned placement.
TEST(SmartExportShapes, RectangleGeometryAndPlacement) {
    Fixture f;
    const auto inline_shape = build_shape_object(f.context, shape_block(), false);
    ASSERT_TRUE(inline_shape);
    const auto* r = inline_shape->get_if<model::RectangleShape>();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->common.width, 7500u);
    EXPECT_EQ(r->common.height, 3750u);
    // Corners run from the top left to the top right, bottom right and bottom left, relative to
    // the shape itself and not to the page.
    EXPECT_EQ(r->x, (std::array<int32_t, 4>{0, 7500, 7500, 0}));
    EXPECT_EQ(r->y, (std::array<int32_t, 4>{0, 0, 3750, 3750}));
    EXPECT_EQ(r->drawing.component.rotation_center_x, 3750);
    EXPECT_EQ(r->drawing.component.rotation_center_y, 1875);
    EXPECT_EQ(r->drawing.component.ctrl_id, model::make_ctrl_id("$rec"));
    EXPECT_EQ(r->drawing.line.width, 75);
    EXPECT_EQ(r->drawing.line.attr, 1u);
    EXPECT_EQ(r->drawing.line.color, 0x000000FFu);
    EXPECT_EQ(r->drawing.fill.fill_type, model::FillType::None);
    // The same id goes into the common part and the drawing part, so code that assigns ids has to
    // set both.
    EXPECT_EQ(r->common.instance_id, 10001u);
    EXPECT_EQ(r->drawing.instance_id, 10001u);
    // Inline: no offsets even with x and y, placed as a character.
    EXPECT_EQ(r->common.horizontal_offset, 0);
    EXPECT_TRUE(r->common.treat_as_char);
    EXPECT_EQ(r->common.text_wrap, model::TextWrap::TopAndBottom);

    const auto positioned = build_shape_object(f.context, shape_block(), true);
    const auto& c = shape_object_inner(*positioned);
    // Positioned placement uses the block's coordinates: x 10 and y 20 become 750 and 1500.
    EXPECT_EQ(c.horizontal_offset, 750);
    EXPECT_EQ(c.vertical_offset, 1500);
    EXPECT_FALSE(c.treat_as_char);
    EXPECT_EQ(c.text_wrap, model::TextWrap::BehindText);
    // Ids run on within one context, so the second shape gets the next number after 10001.
    EXPECT_EQ(c.instance_id, 10002u);
}

TEST(SmartExportShapes, Cases) {
    struct Case {
        Json extra;
        // Null for cases that must succeed. Failing cases leave check empty instead, and calling
        // an empty std::function would throw.
        const char* error;
        std::function<void(const model::ShapeObject&)> check;
    };
    // The round ratio is the radius times 200, capped at 100: 0.25 gives 50, while 0.8 would give
    // 160 and ends at 100. A null outline width is reported ahead of the unknown preset "circle",
    // which fixes the order of those two checks.
    const Case cases[] = {
        {{{"outlineWidth", 0}}, nullptr,
         [](const auto& s) {
             EXPECT_EQ(s.template get_if<model::RectangleShape>()->drawing.line.attr, 0u);
             EXPECT_EQ(s.template get_if<model::RectangleShape>()->drawing.line.width, 0);
             // A width of 0 switches the line off through attr and width, but the colour is still
             // stored.
             EXPECT_EQ(s.template get_if<model::RectangleShape>()->drawing.line.color, 0x000000FFu);
         }},
        {{{"preset", "roundRect"}, {"radius", 0.25}}, nullptr,
         [](const auto& s) { EXPECT_EQ(s.template get_if<model::RectangleShape>()->round_ratio, 50); }},
        {{{"preset", "roundRect"}, {"radius", 0.8}}, nullptr,
         [](const auto& s) { EXPECT_EQ(s.template get_if<model::RectangleShape>()->round_ratio, 100); }},
        {{{"preset", "roundRect"}}, "Invalid radius", nullptr},
        {{{"preset", "RECT"}}, "Unsupported shape", nullptr},
        {{{"preset", "circle"}}, "Unsupported shape", nullptr},
        {{{"preset", "circle"}, {"outlineWidth", nullptr}}, "Invalid outlineWidth", nullptr},
        {{{"width", -1}}, "Invalid width", nullptr},
        {{{"fill", "00FF00"}, {"alt", "a\x0B" "b"}}, nullptr,
         [](const auto& s) {
             const auto* r = s.template get_if<model::RectangleShape>();
             EXPECT_EQ(r->drawing.fill.fill_type, model::FillType::Solid);
             EXPECT_EQ(r->drawing.fill.solid->background_color, 0x0000FF00u);
             EXPECT_EQ(r->drawing.fill.solid->pattern_color, 0xFFFFFFFFu);
             // A control code in the alternative text becomes a space, as it does in font names.
             EXPECT_EQ(r->common.description, "a b");
         }},
        {{{"preset", "ellipse"}, {"width", 7501 / 75.0}, {"height", 3751 / 75.0}}, nullptr,
         [](const auto& s) {
             const auto* e = s.template get_if<model::EllipseShape>();
             ASSERT_TRUE(e);
             // The case's sizes convert to the odd values 7501 and 3751, so the halves show the
             // rounding: 3750.5 and 1875.5 are both cut down. The axis points lie at the right and
             // bottom ends of the ellipse, and the arc starts at the first of them.
             EXPECT_EQ(e->center, (model::Point{3750, 1875}));
             EXPECT_EQ(e->axis1, (model::Point{7501, 1875}));
             EXPECT_EQ(e->axis2, (model::Point{3750, 3751}));
             EXPECT_EQ(e->start1, (model::Point{7501, 1875}));
             EXPECT_EQ(e->drawing.component.ctrl_id, model::make_ctrl_id("$ell"));
         }},
    };
    for (const auto& c : cases) {
        Fixture f;
        const auto s = build_shape_object(f.context, shape_block(c.extra), false);
        if (c.error) {
            EXPECT_EQ(s.error(), c.error) << c.extra.dump();
            // The instance id stays taken once the size was read.
            if (std::string(c.error) != "Invalid width") {
                EXPECT_EQ(f.context.next_instance_id, 10001u);
            }
            continue;
        }
        ASSERT_TRUE(s) << c.extra.dump() << s.error();
        c.check(*s);
    }
}

// ---- Tables -------------------------------------------------------------------

Json cell(size_t column, Json extra = Json::object()) {
    Json c = {{"column", column}, {"colspan", 1}, {"rowspan", 1}, {"padding", {0, 0, 0, 0}},
              {"borders", Json::array()}, {"blocks", Json::array()}};
    for (auto& [k, v] : extra.items()) c[k] = v;
    return c;
}

// Columns are 50 px wide and rows 20 px high, and the total size is computed to match. Without
// cells each row still has an empty cells array, which a test can then fill with its own layout.
Json table_block(size_t cols, size_t rows, bool with_cells = true) {
    Json columns = Json::array();
    for (size_t i = 0; i < cols; ++i) columns.push_back(50);
    Json row_list = Json::array();
    for (size_t r = 0; r < rows; ++r) {
        Json cells = Json::array();
        if (with_cells)
            for (size_t c = 0; c < cols; ++c) cells.push_back(cell(c));
        row_list.push_back({{"height", 20}, {"cells", cells}});
    }
    return {{"type", "table"}, {"x", 10}, {"y", 30}, {"width", 50.0 * cols}, {"height", 20.0 * rows},
            {"columns", columns}, {"rows", row_list}};
}

// Runs the soundness check on each table that builds, so the tests going through this helper get
// it for free. Errors are returned untouched for the caller to compare.
Result<model::HwpParagraph> build_table(Fixture& f, const Json& block, uint32_t depth = 0) {
    auto p = build_table_block(f.context, block, 0, 0, 600, depth);
    if (p) expect_sound_paragraph(f.info(), *p);
    return p;
}

// Returns a reference into the paragraph, so the paragraph must outlive it. It relies on the table
// being the first control, which holds for the results of build_table_block.
const model::HwpTable& table_of(const model::HwpParagraph& p) { return *p.controls[0].table(); }

TEST(SmartExportTables, OneCellTable) {
    Fixture f;
    const size_t fills = f.info().border_fills.size();
    const auto p = build_table(f, table_block(1, 1));
    ASSERT_TRUE(p) << p.error();
    // In the document format such a control takes eight character positions, and the paragraph end
    // adds one.
    EXPECT_EQ(p->char_count, 9u);
    // 0x800 is bit 11, the character code shared by tables and drawing objects; the flow test
    // expects the same mask for a shape.
    EXPECT_EQ(p->control_mask, 0x800u);
    const auto& t = table_of(*p);
    EXPECT_EQ(t.row_sizes, (std::vector<uint16_t>{1}));
    // The one added fill belongs to the cell; the table itself takes id 1 and adds nothing.
    EXPECT_EQ(f.info().border_fills.size(), fills + 1);
    ASSERT_EQ(t.cells.size(), 1u);
    // A cell without blocks still gets one paragraph. Its character size of 75, equal to 1 px,
    // keeps that empty paragraph from stretching a low row.
    ASSERT_EQ(t.cells[0].paragraphs.size(), 1u);
    const auto& cp = t.cells[0].paragraphs[0];
    EXPECT_EQ(f.info().char_shapes[cp.char_shapes[0].char_shape_id].base_size, 75);
    EXPECT_EQ(t.page_break, model::TablePageBreak::RowBreak);
    EXPECT_TRUE(t.repeat_header);
    EXPECT_EQ(t.border_fill_id, 1);
    EXPECT_TRUE(t.common.treat_as_char);
    EXPECT_EQ(t.common.text_wrap, model::TextWrap::Square);
    // This is state shared through the context. It must be unset once the outermost table is
    // finished, or a following table could be measured against the wrong top.
    EXPECT_FALSE(f.context.outer_table_top);
}

TEST(SmartExportTables, CellChecks) {
    struct Case {
        std::function<void(Json&)> edit;
        const char* error;
    };
    // The explicit reference return matters: with a deduced return type the lambda would hand back
    // a copy, and the edits would not reach the table.
    auto first = [](Json& t) -> Json& { return t["rows"][0]["cells"][0]; };
    // Each case breaks one thing in a valid table of 4 columns and 2 rows. Column 3 with a colspan
    // of 2 would end at 5, past the 4 columns. A column of 1.0 is refused although it is whole,
    // because the index must be a JSON integer. Three paddings give "Invalid padding", whereas
    // four with one too large or not numeric give "Padding limit".
    const Case cases[] = {
        {[&](Json& t) { first(t)["colspan"] = 0; }, "Invalid span"},
        {[&](Json& t) { first(t)["colspan"] = 1.5; }, "Invalid span"},
        {[&](Json& t) { first(t)["rowspan"] = -1; }, "Invalid span"},
        {[&](Json& t) { first(t)["column"] = 3; first(t)["colspan"] = 2; }, "Invalid span"},
        {[&](Json& t) { first(t)["rowspan"] = 3; }, "Invalid span"},
        {[&](Json& t) { first(t)["column"] = 1.0; }, "Invalid cell"},
        {[&](Json& t) { first(t).erase("column"); }, "Invalid cell"},
        // Two cells on one slot.
        {[&](Json& t) { t["rows"][0]["cells"][1]["column"] = 0; }, "Invalid span"},
        {[&](Json& t) { t["columns"][2] = 10000.5; }, "Invalid width"},
        {[&](Json& t) { first(t)["padding"] = {1, 2, 3}; }, "Invalid padding"},
        {[&](Json& t) { first(t)["padding"] = {1, 2, 3, 201}; }, "Padding limit"},
        {[&](Json& t) { first(t)["padding"] = {1, "2", 3, 4}; }, "Padding limit"},
        {[&](Json& t) { first(t)["borders"] = {{{"side", "middle"}, {"size", 1}}}; }, "Invalid border"},
        {[&](Json& t) { first(t)["borders"] = {{{"size", 1}}}; }, "Invalid border"},
        {[&](Json& t) { first(t)["borders"] = {{{"side", "top"}}}; }, "Invalid size"},
        {[&](Json& t) { first(t).erase("borders"); }, "Invalid borders"},
        {[&](Json& t) { first(t).erase("blocks"); }, "Invalid blocks"},
        {[&](Json& t) { t.erase("x"); }, "Invalid x"},
        {[&](Json& t) { t.erase("y"); }, "Invalid y"},
        {[&](Json& t) { t.erase("columns"); }, "Invalid columns"},
        {[&](Json& t) { t["rows"][1].erase("cells"); }, "Invalid cells"},
        {[&](Json& t) { t["rows"][1]["height"] = "x"; }, "Invalid height"},
        {[&](Json& t) { t["columns"] = Json::array(); }, "Table limit"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        Fixture f;
        // Built anew for each case, because the edit changes the table in place.
        Json t = table_block(4, 2);
        cases[i].edit(t);
        EXPECT_EQ(build_table(f, t).error(), cases[i].error) << "case " << i;
    }
}

TEST(SmartExportTables, LimitsOfSize) {
    // The limits are inclusive: 100 columns and 5000 rows pass, one more of either fails. Leaving
    // out the cells keeps other limits, such as the one on border fills, from interfering.
    for (auto [cols, rows, ok] : {std::tuple{101, 1, false}, {1, 5001, false}, {100, 1, true}, {1, 5000, true}}) {
        Fixture f;
        const auto p = build_table(f, table_block(cols, rows, false));
        EXPECT_EQ(p.has_value(), ok) << cols << "x" << rows;
        if (!ok) {
            EXPECT_EQ(p.error(), "Table limit");
        }
    }
    // Widths are checked per cell: a table without cells never reads them.
    Fixture f;
    Json t = table_block(2, 1, false);
    t["columns"][0] = 10000.5;
    EXPECT_TRUE(build_table(f, t));
    // A width given as text counts as 0 and the cell still builds, whereas CellChecks expects a
    // number out of range to fail. The second column has no cell here, which is also accepted.
    t["columns"][0] = "wide";
    t["rows"][0]["cells"] = {cell(0)};
    const auto p = build_table(f, t);
    ASSERT_TRUE(p);
    EXPECT_EQ(table_of(*p).cells[0].width, 0u);
}

TEST(SmartExportTables, PaddingBordersAndFills) {
    Fixture f;
    Json t = table_block(2, 1, false);
    // The left side is given twice to show that the later entry replaces the earlier one, and the
    // right side omits style and colour to show their defaults.
    t["rows"][0]["cells"] = {
        cell(0, {{"padding", {4, 8, 12, 16}},
                 {"fill", "FF0000"},
                 {"borders",
                  {{{"side", "left"}, {"size", 1}, {"color", "00FF00"}},
                   {{"side", "left"}, {"size", 6}, {"color", "0000FF"}},
                   {{"side", "top"}, {"size", 6}, {"style", "none"}},
                   {{"side", "bottom"}, {"size", 0}, {"style", "solid"}},
                   {{"side", "right"}, {"size", 1}}}}}),
        cell(1, {{"fill", "#FF0000"}}),
    };
    const size_t fills = f.info().border_fills.size();
    const auto p = build_table(f, t);
    ASSERT_TRUE(p) << p.error();
    const auto& c0 = table_of(*p).cells[0];
    // The input lists top, right, bottom, left, while the model uses left, right, top, bottom, the
    // same order as the borders below. So 16 px comes first as 1200, followed by 8, 4 and 12 px as
    // 600, 300 and 900.
    EXPECT_EQ(c0.padding, (model::Margins16{1200, 600, 300, 900}));
    EXPECT_TRUE(c0.has_margin);
    EXPECT_EQ(c0.border_fill_id, fills + 1);
    EXPECT_EQ(table_of(*p).cells[1].border_fill_id, fills + 2);
    const auto& bf = f.info().border_fills[c0.border_fill_id - 1];
    EXPECT_EQ(bf.fill.solid->background_color, 0x000000FFu);
    EXPECT_EQ(bf.borders[0].line_type, 1);  // the second "left" wins
    // Border widths are stored as codes and not as units: 6 px gives code 4 and 1 px gives code 0.
    // Code 0 is therefore still a visible line, and line_type alone tells whether one is drawn.
    EXPECT_EQ(bf.borders[0].width, 4);
    EXPECT_EQ(bf.borders[0].color, 0x00FF0000u);
    EXPECT_EQ(bf.borders[2].line_type, 0);  // "none" keeps its width code
    EXPECT_EQ(bf.borders[2].width, 4);
    // A size of 0 removes the line even though the style says solid.
    EXPECT_EQ(bf.borders[3].line_type, 0);
    // Without a style the border is a solid line, and without a colour it is black.
    EXPECT_EQ(bf.borders[1].line_type, 1);
    EXPECT_EQ(bf.borders[1].width, 0);
    EXPECT_EQ(bf.borders[1].color, 0u);
    // The index fills + 1 belongs to the id fills + 2, the second cell.
    const auto& bf1 = f.info().border_fills[fills + 1];
    EXPECT_EQ(bf1.fill.fill_type, model::FillType::Solid);
    // A colour with a leading # is not parsed but still makes a solid fill, with the value 0.
    EXPECT_EQ(bf1.fill.solid->background_color, 0u);
}

// Every grid slot holds a cell; a cell is as wide as its columns; its fill
// carries the input's colours.
TEST(SmartExportTables, SpansThroughTheModel) {
    Fixture f;
    Json t = table_block(3, 2, false);
    t["columns"] = {10, 20, 30.5};
    t["layout"] = true;
    // The first row has a cell over columns 0 and 1 and one in column 2 that reaches down into the
    // second row, so the second row supplies just columns 0 and 1.
    t["rows"][0]["cells"] = {cell(0, {{"colspan", 2}}), cell(2, {{"rowspan", 2}, {"fill", "123456"}})};
    t["rows"][1]["cells"] = {cell(0), cell(1)};
    const auto p = build_table(f, t);
    ASSERT_TRUE(p) << p.error();
    const auto& table = table_of(*p);
    EXPECT_EQ(table.page_break, model::TablePageBreak::CellBreak);
    // Counts the cells that start in a row, not the slots covered: the second row has 2 although
    // the grid has 3 columns.
    EXPECT_EQ(table.row_sizes, (std::vector<uint16_t>{2, 2}));
    for (uint32_t r = 0; r < 2; ++r)
        for (uint32_t c = 0; c < 3; ++c) EXPECT_TRUE(table.cell_at(r, c)) << r << "," << c;
    const double widths[] = {10, 20, 30.5};
    for (const auto& cl : table.cells) {
        double px = 0;
        // Pixels are summed before the conversion, as the builder is expected to do. Converting
        // each column by itself could round several times and drift from the expected width.
        for (size_t c = cl.col; c < size_t(cl.col + cl.col_span); ++c) px += widths[c];
        EXPECT_EQ(cl.width, px_to_hwpunit(px));
        EXPECT_EQ(cl.height, px_to_hwpunit(20.0 * cl.row_span));
    }
    EXPECT_EQ(f.info().border_fills[table.cells[1].border_fill_id - 1].fill.solid->background_color, 0x00563412u);
}

TEST(SmartExportTables, NestingAndCellContent) {
    // Tables nested 12 deep build; the 13th level fails.
    auto nest = [](int depth) {
        Json inner = table_block(1, 1);
        for (int i = 1; i < depth; ++i) {
            Json outer = table_block(1, 1);
            outer["rows"][0]["cells"][0]["blocks"] = {inner};
            inner = outer;
        }
        return inner;
    };
    {
        Fixture f;
        EXPECT_TRUE(build_table(f, nest(12)));
    }
    {
        Fixture f;
        EXPECT_EQ(build_table(f, nest(13)).error(), "Table depth limit");
    }
    // Centered content starts at its first block; a paragraph below the padded top.
    Fixture f;
    Json t = table_block(1, 1, false);
    t["rows"][0]["height"] = 100;
    // The block sits where centring puts it. The table starts at y 30 and its row is 100 px high,
    // so a 20 px block starts at 30 + (100 - 20) / 2 = 70. Its x of 14 is the table's 10 plus the
    // left padding of 4.
    Json para = paragraph_block(Json::array({text_run("in")}), 14, 70, 40);
    para["height"] = 20;
    t["rows"][0]["cells"] = {cell(0, {{"padding", {2, 2, 2, 4}}, {"verticalAlign", "center"}, {"blocks", {para}}})};
    const auto p = build_table(f, t);
    ASSERT_TRUE(p) << p.error();
    const auto& c = table_of(*p).cells[0];
    EXPECT_EQ(c.vertical_align, model::VertAlign::Center);
    // Measured from the padded top at 32, the block at 70 would leave a gap of 38 px. If that
    // became a spacer, the centred content would be pushed down twice.
    ASSERT_EQ(c.paragraphs.size(), 1u);  // no spacer: the content starts at the block
    EXPECT_EQ(c.paragraphs[0].text, "in");
}

TEST(SmartExportTables, BorderFillIdsNeverWrap) {
    Fixture f;
    Json runs = Json::array();
    // Fills are not shared, so 65000 runs with a background use up 65000 ids. The 30 by 100 table
    // then needs 3000 more, which passes 65535.
    for (int i = 0; i < 65000; ++i) runs.push_back(Json{{"text", "x"}, {"size", 10}, {"fontKey", "f"},
                                                        {"background", "FFFF00"}});
    ASSERT_TRUE(build_paragraph_block(f.context, paragraph_block(runs), 0, 0, 600));
    EXPECT_EQ(build_table(f, table_block(30, 100)).error(), "Border limit");
}

TEST(SmartExportTables, TooManyCellsFailWithALimit) {
    Fixture f;
    // 100 columns and 700 rows are within the table limits, but 70000 cells need more ids than 16
    // bits provide.
    const auto p = build_table(f, table_block(100, 700));
    ASSERT_FALSE(p);
    // Either limit may be reached first, so the test accepts both and insists just on a proper
    // failure.
    EXPECT_TRUE(p.error() == "Style limit" || p.error() == "Border limit") << p.error();
}

TEST(SmartExportTables, FloatingObjectsOfCellsMoveToThePaper) {
    Fixture f;
    Json t = table_block(1, 1, false);
    t["x"] = 100;
    Json para = paragraph_block(Json::array({text_run("in")}), 100, 30, 40);
    para["height"] = 20;
    // The decoration starts at the left edge of the table, so an offset counted from the cell
    // would be 0. That makes the expected paper offset tell the two apart.
    para["decorations"] = {{{"type", "shape"}, {"preset", "rect"}, {"x", 100}, {"y", 30}, {"width", 5},
                            {"height", 5}, {"outlineWidth", 0}}};
    t["rows"][0]["cells"] = {cell(0, {{"blocks", {para}}})};
    const auto p = build_table(f, t);
    ASSERT_TRUE(p) << p.error();
    const auto& cp = table_of(*p).cells[0].paragraphs;
    const auto& c = shape_object_inner(*cp.back().controls[0].shape());
    EXPECT_EQ(c.horz_rel_to, model::HorzRelTo::Paper);
    // 100 px from the paper's edge, times 75.
    EXPECT_EQ(c.horizontal_offset, 7500);
}

// ---- Block flow -----------------------------------------------------------------

Result<std::vector<model::HwpParagraph>> flow(Fixture& f, Json blocks, uint32_t depth = 0) {
    // Uses the same origin and width as build_table, so block positions in the flow tests are
    // measured from a top of 0.
    auto r = build_block_flow(f.context, blocks, 0, 0, 600, depth);
    if (r)
        for (const auto& p : *r) expect_sound_paragraph(f.info(), p);
    return r;
}

Json para_at(double y, double height = 20) {
    // One short run at x 0. The height is set separately because the flow needs it to know where
    // the next block's gap begins.
    Json b = paragraph_block(Json::array({text_run("x")}), 0, y);
    b["height"] = height;
    return b;
}

TEST(SmartExportFlow, SpacersAndSpacingBefore) {
    struct Case {
        Json blocks;
        bool positioned;
        size_t paragraphs;
        int32_t spacing_before;   // of the last paragraph
        int32_t spacer_size;      // base size of the spacer's shape, 0 without one
    };
    Json table = table_block(1, 1);
    table["y"] = 50;
    // A first block at 10 px gets a spacer, while 0.4 px goes into spacing before. That spacing is
    // stored at twice the unit: 0.4 px is 30 units and becomes 60. In the sixth case the first
    // paragraph ends at 20 and the next starts at 32, so 12 px is 900 units and becomes 1800.
    // Overlapping blocks get no negative spacing. A gap before a table becomes a spacer, since
    // spacing_before stays 0 there.
    const Case cases[] = {
        {Json::array({para_at(10)}), false, 2, 0, 75},
        {Json::array({para_at(10)}), true, 2, 0, 750},
        {Json::array({para_at(30)}), false, 2, 0, 75},
        {Json::array({para_at(30)}), true, 2, 0, 2250},
        {Json::array({para_at(0.4)}), false, 1, 60, 0},
        {Json::array({para_at(0), para_at(32)}), false, 2, 1800, 0},
        {Json::array({para_at(0), para_at(10)}), false, 2, 0, 0},  // overlapping
        {Json::array({para_at(0), table}), false, 3, 0, 75},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        Fixture f(c.positioned);
        const auto r = flow(f, c.blocks);
        ASSERT_TRUE(r) << i << r.error();
        ASSERT_EQ(r->size(), c.paragraphs) << i;
        EXPECT_EQ(f.info().para_shapes[r->back().para_shape_id].spacing_before, c.spacing_before) << i;
        if (c.spacer_size) {
            // The spacer stands directly before the last paragraph. The size check above
            // guarantees that there are at least two.
            const auto& spacer = (*r)[r->size() - 2];
            // In the positioned layout the character size carries the gap, so 10 px gives 750 and
            // 30 px gives 2250. Otherwise the size stays at 75 for both gaps, and the line spacing
            // is fixed instead of a percentage.
            EXPECT_EQ(f.info().char_shapes[spacer.char_shapes.back().char_shape_id].base_size, c.spacer_size) << i;
            EXPECT_EQ(spacer.char_shapes.size(), 1u);
            EXPECT_EQ(f.info().para_shapes[spacer.para_shape_id].line_spacing_type,
                      c.positioned ? model::LineSpacingType::Percent : model::LineSpacingType::Fixed);
        }
    }
}

TEST(SmartExportFlow, ObjectsInAnchorParagraphs) {
    Fixture f;
    Json shape = shape_block();
    // Moves the shape to the top of the flow, so no spacer is added and the anchor paragraph is
    // the only result.
    shape["y"] = 0;
    const auto r = flow(f, Json::array({shape}));
    ASSERT_TRUE(r) << r.error();
    ASSERT_EQ(r->size(), 1u);
    EXPECT_EQ((*r)[0].char_count, 9u);
    EXPECT_EQ((*r)[0].control_mask, 0x800u);
    EXPECT_TRUE(shape_object_inner(*(*r)[0].controls[0].shape()).treat_as_char);
    EXPECT_EQ((*r)[0].line_segs[0].line_height, 3750);  // the block's height as the line
}

TEST(SmartExportFlow, Failures) {
    struct Case {
        Json blocks;
        uint32_t depth;
        const char* error;
    };
    // This and the following variants start from a valid paragraph and spoil one key, so the error
    // can come from that key alone.
    Json image = para_at(0);
    image["type"] = "image";
    Json untyped = para_at(0);
    untyped.erase("type");
    Json numeric = para_at(0);
    numeric["type"] = 3;
    Json no_height = para_at(0);
    no_height.erase("height");
    // The depth is checked even when there are no blocks. A missing type and a numeric type are
    // reported like an unknown one, and a block holding nothing but its type fails on y, before
    // its height is looked at.
    const Case cases[] = {
        {Json::array(), 13, "Table depth limit"},
        {Json::array({image}), 0, "Unsupported block"},
        {Json::array({untyped}), 0, "Unsupported block"},
        {Json::array({numeric}), 0, "Unsupported block"},
        {Json::array({Json{{"type", "paragraph"}}}), 0, "Invalid y"},
        {Json::array({no_height}), 0, "Invalid height"},
    };
    for (const auto& c : cases) {
        Fixture f;
        EXPECT_EQ(flow(f, c.blocks, c.depth).error(), c.error) << c.blocks.dump();
    }
    Fixture f;
    // Depth 12 is the last one allowed, matching the twelve nested tables that build in
    // NestingAndCellContent.
    EXPECT_TRUE(flow(f, Json::array(), 12));
    // Sets the shared counter to its limit directly, which spares building 50000 nodes; one more
    // paragraph must then fail.
    f.context.node_count = 50000;
    EXPECT_EQ(flow(f, Json::array({para_at(0)})).error(), "Node limit");
}

}  // namespace
}  // namespace drel::smart_export

// Cell grid, field parameters and the deep paragraph walks.

#include <gtest/gtest.h>

#include <string>

#include "model/model.h"

namespace drel::model {
namespace {

// Row comes before column, for the spans too: cell(0, 0, 1, 2) is one row high and two columns
// wide. Spans left out are 1.
HwpCell cell(uint16_t row, uint16_t col, uint16_t row_span = 1, uint16_t col_span = 1) {
    HwpCell c;
    c.row = row;
    c.col = col;
    c.row_span = row_span;
    c.col_span = col_span;
    return c;
}

// Writes an expected grid as plain ints: a negative number is an empty slot, any other is the
// index of the covering cell in HwpTable::cells.
std::vector<std::optional<uint32_t>> slots(std::initializer_list<int> v) {
    std::vector<std::optional<uint32_t>> out;
    for (int x : v) out.push_back(x < 0 ? std::nullopt : std::optional<uint32_t>(uint32_t(x)));
    return out;
}

TEST(CellGrid, Cases) {
    struct Case {
        const char* name;
        uint16_t rows, cols;
        std::vector<HwpCell> cells;
        std::vector<std::optional<uint32_t>> grid;
    };
    // Slots are row-major, row × cols + column, and spans are bounded by the slot number, not by
    // the right edge of the row. In the spill case cell (0, 1) covers columns 1 and 2 of a
    // 2-column grid, and column 2 is slot 0 × 2 + 2 = 2, the first slot of row 1. In the last case
    // 65535 + 3 is held at 65535, so the column range is empty instead of wrapping round to low
    // columns.
    const Case cases[] = {
        {"span of two columns", 3, 2, {cell(0, 0, 1, 2)}, slots({0, 0, -1, -1, -1, -1})},
        {"row span 0 covers nothing", 2, 2, {cell(0, 0, 0, 1)}, slots({-1, -1, -1, -1})},
        {"later cell overwrites", 1, 2, {cell(0, 0, 1, 2), cell(0, 1)}, slots({0, 1})},
        {"column span spills into the next row", 2, 2, {cell(0, 1, 1, 2)}, slots({-1, 0, 0, -1})},
        {"spans far outside the grid", 2, 2, {cell(1, 1, 65535, 65535)}, slots({-1, -1, -1, 0})},
        {"whole grid from a huge span", 2, 3, {cell(0, 0, 65535, 65535)}, slots({0, 0, 0, 0, 0, 0})},
        {"no columns", 5, 0, {cell(0, 0)}, {}},
        {"sum overflow saturates", 1, 2, {cell(0, 65535, 1, 3)}, slots({-1, -1})},
    };
    for (const Case& c : cases) {
        HwpTable t;
        t.rows = c.rows;
        t.cols = c.cols;
        t.cells = c.cells;
        t.cell_grid = slots({7, 7, 7});  // the previous grid is dropped
        rebuild_cell_grid(t);
        EXPECT_EQ(t.cell_grid, c.grid) << c.name;
    }
}

TEST(CellGrid, LargeGridsAreCutToTheCells) {
    HwpTable t;
    t.rows = 3000;
    t.cols = 2000;  // 6,000,000 slots
    for (uint16_t r = 0; r < 10; ++r) t.cells.push_back(cell(r, 0));
    t.cells.push_back(cell(9, 1999));
    rebuild_cell_grid(t);
    // Cell (9, 1999) covers slot 9 × 2000 + 1999 = 19,999, so 20,000 slots are kept. Its index is
    // 10 because ten cells were added before it.
    EXPECT_EQ(t.cell_grid.size(), 9u * 2000 + 1999 + 1);
    EXPECT_EQ(t.cell_grid.back(), 10u);
    EXPECT_EQ(t.cell_at(9, 0), &t.cells[9]);
    EXPECT_EQ(t.cell_at(5, 5), nullptr);

    // Cells beyond 4,000,000 slots: the grid stops at 4,000,000.
    HwpTable big;
    big.rows = 2001;
    big.cols = 2000;
    // Cell 0 sits at slot 2000 × 2000 + 1999 = 4,001,999, outside the kept part, and must not be
    // written. Cell 1 covers everything from slot 0, so both ends of the grid hold 1.
    big.cells = {cell(2000, 1999), cell(0, 0, 65535, 65535)};
    rebuild_cell_grid(big);
    EXPECT_EQ(big.cell_grid.size(), kMaxCellGridSlots);
    EXPECT_EQ(big.cell_grid.front(), 1u);
    EXPECT_EQ(big.cell_grid.back(), 1u);

    HwpTable empty;
    empty.rows = 60000;
    empty.cols = 60000;
    rebuild_cell_grid(empty);
    EXPECT_TRUE(empty.cell_grid.empty());

    // Exactly 4,000,000 slots is built whole.
    HwpTable exact;
    // There are no cells here either, yet all slots exist: cutting starts only above the limit.
    exact.rows = 2000;
    exact.cols = 2000;
    rebuild_cell_grid(exact);
    EXPECT_EQ(exact.cell_grid.size(), kMaxCellGridSlots);
}

// The grid as the stored spans define it, slot by slot: every cell in order,
// each covered slot taking the later cell.
std::vector<std::optional<uint32_t>> naive_grid(const HwpTable& t) {
    // New optionals are empty slots. The 4,000,000 limit is not applied here, so this serves only
    // for tables below it; the random ones have at most 60 × 9 = 540 slots.
    std::vector<std::optional<uint32_t>> g(size_t(t.rows) * t.cols);
    for (size_t k = 0; k < t.cells.size(); ++k) {
        const HwpCell& c = t.cells[k];
        // Adding in 32 bits before capping keeps the end from wrapping: row 10 with span 65535
        // ends at 65535, not at 9.
        const uint32_t row_end = std::min<uint32_t>(uint32_t(c.row) + c.row_span, 0xFFFF);
        const uint32_t col_end = std::min<uint32_t>(uint32_t(c.col) + c.col_span, 0xFFFF);
        // The condition looks at the slot number alone, so columns past the table's width land in
        // the following rows, as in the spill case above.
        for (uint64_t i = c.row; i < row_end; ++i)
            for (uint64_t j = c.col; j < col_end; ++j)
                if (i * t.cols + j < g.size()) g[size_t(i * t.cols + j)] = uint32_t(k);
    }
    return g;
}

// Cells overlapping many times over (damaged files: wide spans spilling over
// the rows below, many cells over one area) give the same grid as writing
// every cell in order; the way of building it for them only skips work.
TEST(CellGrid, HeavilyOverlappingCellsGiveTheInOrderGrid) {
    uint32_t seed = 99;
    auto next = [&](uint32_t mod) {
        // Unsigned arithmetic wraps by definition. The low bits of such a generator repeat
        // quickly, so they are shifted out before the remainder is taken.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % mod;
    };
    for (int round = 0; round < 40; ++round) {
        HwpTable t;
        t.rows = static_cast<uint16_t>(1 + next(60));
        t.cols = static_cast<uint16_t>(1 + next(9));
        const uint32_t count = 1 + next(round < 20 ? 12 : 300);
        for (uint32_t k = 0; k < count; ++k) {
            const bool wide = next(3) == 0;
            // Wide cells reach the last row and may be 40 columns wide in a table of at most 9, so
            // they spill. C++ does not fix the order in which these arguments are evaluated, so
            // the tables may differ between compilers; the comparison does not depend on it.
            t.cells.push_back(cell(static_cast<uint16_t>(next(t.rows)), static_cast<uint16_t>(next(t.cols)),
                                   static_cast<uint16_t>(wide ? 65535 : 1 + next(t.rows)),
                                   static_cast<uint16_t>(wide ? 1 + next(40) : 1 + next(t.cols))));
        }
        rebuild_cell_grid(t);
        ASSERT_EQ(t.cell_grid, naive_grid(t)) << "round " << round;
    }
    // Five cells far wider than a 51,499 × 201 table, each spilling over all
    // the rows below it: built once per slot instead of once per row.
    HwpTable big;
    big.rows = 51499;
    big.cols = 201;
    // The cells start at rows 0, 7, 14, 21 and 28, and each covers every slot from its start to
    // the end, so a later cell takes over the rest. Slots 0 to 2 stay empty, cell 0 begins at slot
    // 3 and cell 1 at 7 × 201 + 3 = 1410.
    for (int k = 0; k < 5; ++k) big.cells.push_back(cell(static_cast<uint16_t>(k * 7), 3, 65535, 65535));
    rebuild_cell_grid(big);
    ASSERT_EQ(big.cell_grid.size(), kMaxCellGridSlots);
    EXPECT_EQ(big.cell_grid[0], std::nullopt);
    EXPECT_EQ(big.cell_grid[3], 0u);
    EXPECT_EQ(big.cell_grid[7 * 201 + 3], 1u);
    EXPECT_EQ(big.cell_grid.back(), 4u);
}

// A spanning cell gives no column its width: columns 0 and 1 get 1000 and 2000 from their own
// cells, and column 2 falls back to 1800 while the 9999 is unused. Cell c is one row high, so its
// 700 does count for row 1.
TEST(GridSizes, WrittenIntoControlData) {
    HwpTable t;
    t.rows = 2;
    t.cols = 3;
    // The fill byte shows what gets written: the sums take bytes 12 to 15 and 16 to 19, and the
    // neighbours 11 and 20 must keep 0xEE.
    t.raw_ctrl_data.assign(40, 0xEE);
    HwpCell a = cell(0, 0);
    a.width = 1000;
    a.height = 500;
    HwpCell b = cell(0, 1);
    b.width = 2000;
    HwpCell c = cell(1, 1, 1, 2);  // column 2 has only this spanning cell
    c.width = 9999;
    c.height = 700;
    t.cells = {a, b, c};
    recompute_grid_sizes(t);
    auto u32_at = [&](size_t at) {
        return uint32_t(t.raw_ctrl_data[at]) | uint32_t(t.raw_ctrl_data[at + 1]) << 8 |
               uint32_t(t.raw_ctrl_data[at + 2]) << 16 | uint32_t(t.raw_ctrl_data[at + 3]) << 24;
    };
    EXPECT_EQ(u32_at(12), 1000u + 2000u + 1800u);
    EXPECT_EQ(u32_at(16), 500u + 700u);
    EXPECT_EQ(t.raw_ctrl_data[11], 0xEE);
    EXPECT_EQ(t.raw_ctrl_data[20], 0xEE);
    EXPECT_EQ(t.common.width, 0u);

    HwpTable short_data;
    // 19 bytes are one short of the end of the second sum; then neither sum is written, though the
    // first would fit.
    short_data.raw_ctrl_data.assign(19, 1);
    recompute_grid_sizes(short_data);
    EXPECT_EQ(short_data.raw_ctrl_data, Bytes(19, 1));
}

Field field(FieldType type, std::string command) {
    Field f;
    f.field_type = type;
    f.command = std::move(command);
    return f;
}

TEST(FieldParameters, CommandValues) {
    const Field f = field(FieldType::ClickHere, "Clickhere:set:66:Name:wstring:5:Hello HelpState:wstring:0: ");
    EXPECT_EQ(field_command_value(f, "Name:"), "Hello");
    EXPECT_FALSE(field_command_value(f, "Direction:"));
    struct Case {
        const char* command;
        const char* key;
        std::optional<std::string> value;
    };
    // The stated length does not cut the value: with 99 the text still ends before Direction:, and
    // with 1, which would cover just the leading U+3000, the result is still x. Blanks are trimmed
    // at both ends, and a text of blanks alone gives no value, like a missing one.
    const Case cases[] = {
        {"Direction:wstring:6: 입력하세요 Name:wstring:2:nm", "Direction:", "입력하세요"},
        {"Direction:wstring:6: 입력하세요 Name:wstring:2:nm", "Name:", "nm"},
        {"Name:wstring:3:   ", "Name:", std::nullopt},
        {"Name:nothing", "Name:", std::nullopt},
        {"Name:wstring:5", "Name:", std::nullopt},
        {"Name:wstring:99:a b Direction:x", "Name:", "a b"},
        {"Name:wstring:1:\u3000x\u3000", "Name:", "x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(field_command_value(field(FieldType::Unknown, c.command), c.key), c.value) << c.command;
    }
}

// Names are tried in order: the field's own, then Name:, then Direction:. An empty own name counts
// as none.
TEST(FieldParameters, ClickHereName) {
    Field f = field(FieldType::ClickHere, "Direction:wstring:3:dir Name:wstring:2:nm");
    EXPECT_EQ(field_control_name(f), "nm");
    f.name = "";
    EXPECT_EQ(field_control_name(f), "nm");
    f.name = "own";
    EXPECT_EQ(field_control_name(f), "own");
    EXPECT_EQ(field_control_name(field(FieldType::ClickHere, "Direction:wstring:3:dir")), "dir");
    EXPECT_FALSE(field_control_name(field(FieldType::Hyperlink, "Name:wstring:2:nm")));
}

TEST(FieldParameters, MemoIndex) {
    struct Case {
        FieldType type;
        const char* command;
        uint32_t index;
    };
    // The index is the third part between slashes. A leading plus is accepted, further parts are
    // ignored, and a negative or unreadable number gives 0. 4294967295 is the largest uint32_t, so
    // 4294967296 gives 0 and not a wrapped value. A Hyperlink is not read even when its command
    // starts with MEMO.
    const Case cases[] = {
        {FieldType::Unknown, "MEMO/3/17", 17},   {FieldType::Unknown, "MEMO/3/+17", 17},
        {FieldType::Unknown, "MEMO/3/x", 0},     {FieldType::Unknown, "MEMO/3/17/9", 17},
        {FieldType::Memo, "a/b/42", 42},         {FieldType::Memo, "a/b/", 0},
        {FieldType::Memo, "a/b/+", 0},           {FieldType::Memo, "a/b/-", 0},
        {FieldType::Memo, "a/b", 0},             {FieldType::Memo, "a/b/4294967295", 4294967295u},
        {FieldType::Memo, "a/b/4294967296", 0},  {FieldType::Unknown, "MEMO", 0},
        {FieldType::Hyperlink, "MEMO/3/17", 0},  {FieldType::Memo, "a/b/-3", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(memo_index(field(c.type, c.command)), c.index) << c.command;
    Field cached = field(FieldType::Hyperlink, "");
    // A stored index comes first, even for a type whose command is not read.
    cached.memo_index = 5;
    EXPECT_EQ(memo_index(cached), 5u);
}

HwpParagraph labelled(std::string text) {
    HwpParagraph p;
    p.text = std::move(text);
    return p;
}

TEST(DeepWalk, PostOrderThroughNestedControls) {
    // A table inside a table cell inside a header.
    HwpTable inner;
    inner.cells.push_back(HwpCell{});
    inner.cells[0].paragraphs.push_back(labelled("inner cell"));
    HwpParagraph outer_cell = labelled("outer cell");
    // The tree is built from the inside out because push_back stores a copy: a control added to
    // outer_cell after it went into outer would not be seen there.
    outer_cell.controls.push_back(Control::make<ControlKind::Table>(inner));
    HwpTable outer;
    outer.cells.push_back(HwpCell{});
    outer.cells[0].paragraphs.push_back(outer_cell);
    outer.caption.emplace().paragraphs.push_back(labelled("caption"));
    HwpParagraph header_para = labelled("header");
    header_para.controls.push_back(Control::make<ControlKind::Table>(outer));
    HeaderFooter hf;
    hf.paragraphs.push_back(header_para);
    HwpParagraph body = labelled("body");
    body.controls.push_back(Control::make<ControlKind::Header>(hf));
    Field memo;
    memo.field_type = FieldType::Memo;
    memo.memo_paragraphs.push_back(labelled("memo"));
    body.controls.push_back(Control::make<ControlKind::Field>(memo));
    std::vector<HwpParagraph> list = {body, labelled("second")};

    std::vector<std::string> seen;
    for_each_paragraph_deep(std::as_const(list), [&](const HwpParagraph& p) { seen.push_back(p.text); });
    // A paragraph comes after everything its controls hold. The header control precedes the memo
    // field in body, so its branch is finished first, and within a table the cells come before the
    // caption.
    EXPECT_EQ(seen, (std::vector<std::string>{"inner cell", "outer cell", "caption", "header", "memo", "body", "second"}));

    // The mutable walk reaches the same paragraphs and can change them.
    for_each_paragraph_deep(list, [](HwpParagraph& p) { p.text += "!"; });
    EXPECT_EQ(list[0].controls[0].header_footer()->paragraphs[0].text, "header!");
}

TEST(DeepWalk, DrawingObjectsAndSections) {
    auto with_text_box = [](std::string text) {
        ShapeObject shape{RectangleShape{}};
        DrawingObjAttr& d = *shape.drawing();
        d.text_box.emplace().paragraphs.push_back(labelled(text));
        d.caption.emplace().paragraphs.push_back(labelled(text + " caption"));
        return shape;
    };
    GroupShape g;
    g.children.push_back(with_text_box("child 1"));
    Picture pic;
    pic.caption.emplace().paragraphs.push_back(labelled("picture caption"));
    g.children.push_back(ShapeObject{Box<Picture>(std::move(pic))});
    ChartShape chart;
    chart.paragraphs = std::vector<HwpParagraph>{labelled("chart list")};
    chart.drawing.text_box.emplace().paragraphs.push_back(labelled("chart box"));
    g.children.push_back(ShapeObject{Box<ChartShape>(std::move(chart))});
    g.caption.emplace().paragraphs.push_back(labelled("group caption"));

    HwpParagraph holder = labelled("holder");
    holder.controls.push_back(Control::make<ControlKind::Shape>(ShapeObject{std::move(g)}));
    SectionDef sd;
    sd.master_pages.push_back(MasterPage{});
    sd.master_pages[0].paragraphs.push_back(labelled("master"));
    HwpParagraph first = labelled("first");
    first.controls.push_back(Control::make<ControlKind::SectionDef>(sd));
    // An equation has a script but holds no paragraph, so it adds nothing to the result.
    Equation eq;
    eq.script = "x";
    first.controls.push_back(Control::make<ControlKind::Equation>(eq));

    HwpDocument doc;
    doc.sections.push_back(Section{});
    doc.sections[0].paragraphs = {first, holder};
    std::vector<std::string> seen;
    for_each_document_paragraph(std::as_const(doc), [&](const HwpParagraph& p) { seen.push_back(p.text); });
    // The master page hangs on the section definition inside first, so it is met before first. The
    // group gives its children in order, each text box before its caption, then its own caption;
    // holder follows as the owner of the group.
    EXPECT_EQ(seen, (std::vector<std::string>{"master", "first", "child 1", "child 1 caption", "picture caption",
                                              "chart list", "chart box", "group caption", "holder"}));
}

// Builds a chain of `depth` paragraphs, each holding the next in a table cell.
HwpParagraph nested_tables(size_t depth) {
    HwpParagraph p = labelled("leaf");
    for (size_t i = 0; i < depth; ++i) {
        HwpTable t;
        t.cells.push_back(HwpCell{});
        t.cells[0].paragraphs.push_back(std::move(p));
        // After the move p is in an unspecified state, so a fresh paragraph replaces it. It gets
        // no text, which leaves the leaf as the only one with a label.
        p = HwpParagraph{};
        p.controls.push_back(Control::make<ControlKind::Table>(std::move(t)));
    }
    return p;
}

TEST(DeepWalk, DeepestAdmittedNestingDoesNotRecurse) {
    // Memos nest 64 × 64 deep at most; the walk keeps its own stack.
    std::vector<HwpParagraph> list;
    // 4096 tables give 4096 enclosing paragraphs plus the leaf, 4097 visits, and the leaf has to
    // be the first of them.
    list.push_back(nested_tables(64 * 64));
    size_t count = 0;
    std::string first;
    for_each_paragraph_deep(list, [&](HwpParagraph& p) {
        if (count++ == 0) first = p.text;
    });
    EXPECT_EQ(count, 64u * 64 + 1);
    EXPECT_EQ(first, "leaf");
}

}  // namespace
}  // namespace drel::model

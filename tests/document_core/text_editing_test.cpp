/*
 * Edits text in table cells, text boxes and captions, then checks what the edit leaves in the
 * model: text, character offsets, broken lines, queued events, page count and table height. Tests
 * build their own in-memory core, usually through with_table, and share no state. An edit goes in
 * through an address made of indices, and the result is read straight from the model, mostly by
 * way of table0. The later tests walk paths into nested tables and call the reflow functions
 * directly. The last one compares four ways of composing a paragraph that holds a footnote, using
 * reflow_paragraph as the reference.
 */
#include <gtest/gtest.h>

#include <functional>

#include "document_core/object_ops.h"
#include "document_core/picture_properties.h"
#include "document_core/section_composition.h"
#include "document_core/square_wrap.h"
#include "document_core/text_editing.h"
#include "renderer/composer/reflow.h"
#include "renderer/pagination/list_column_flow.h"
#include "renderer/style_resolver.h"
#include "editing_fixtures.h"

namespace drel::core {
namespace {

using testing::error_text;

// A core with one section holding a 2 × 2 table at paragraph 0.
DocumentCore with_table(uint16_t rows = 2, uint16_t cols = 2) {
    DocumentCore core = testing::one_section_document();
    // EXPECT stands here because ASSERT macros return without a value and so do not compile in a
    // function that returns a core.
    EXPECT_TRUE(insert_table(core, 0, 0, 0, rows, cols));
    // Inserting the table may queue events of its own; clearing them lets a test count from zero
    // the events its edits cause.
    core.events.clear();
    return core;
}

// Works only while the table is the first control of paragraph 0 in section 0. The result is a
// reference into the core, so writes through it change the document directly, with no relayout and
// no event.
model::HwpTable& table0(DocumentCore& core) { return *core.document.sections[0].paragraphs[0].controls[0].table(); }

TEST(InsertTextInCell, AnswersTheEndOffsetAndQueuesTheEvent) {
    DocumentCore core = with_table();
    // The address reads section, parent paragraph, control, cell, paragraph within the cell. Cell
    // 3 is the last of the 2 × 2 table, whose cells are numbered 0 to 3. The offset in the text
    // follows separately.
    auto r = insert_text_in_cell(core, {0, 0, 0, 3, 0}, 0, "가나");
    ASSERT_TRUE(r) << error_text(r);
    EXPECT_EQ(*r, R"({"ok":true,"charOffset":2})");
    // Offset 2 is the end of the first insert. Three characters go in, so the answer is 2 + 3 = 5.
    r = insert_text_in_cell(core, {0, 0, 0, 3, 0}, 2, "다𝄞b");
    EXPECT_EQ(*r, R"({"ok":true,"charOffset":5})");  // the astral character counts once
    const model::HwpParagraph& p = table0(core).cells[3].paragraphs[0];
    EXPECT_EQ(p.text, "가나다𝄞b");
    // Offsets count UTF-16 units, unlike the answered charOffset. The astral character starts at 3
    // and takes two units, so the "b" after it stands at 5, not 4.
    EXPECT_EQ(p.char_offsets, (std::vector<uint32_t>{0, 1, 2, 3, 5}));
    EXPECT_TRUE(p.line_segs_reflowed);
    // Two edits of the same cell give two events; they are not merged into one.
    ASSERT_EQ(core.events.size(), 2u);
    EXPECT_EQ(core.events[0], (DocumentEvent{DocumentEventKind::CellTextChanged, {0, 0, 0, 3}}));
    // Outside batch mode the section is no longer dirty once the call returns, in contrast to
    // BatchModeDefersPagination below.
    EXPECT_FALSE(core.dirty_sections[0]);
    EXPECT_EQ(core.document.sections[0].raw_stream, nullptr);
}

TEST(InsertTextInCell, LongTextRelaysTheCellAndRepaginates) {
    DocumentCore core = with_table(1, 1);
    ASSERT_EQ(page_count(core), 1u);
    std::string text;
    // Each round adds 14 syllables and a space, so the paragraph gets 400 × 15 = 6000 characters,
    // enough to carry a single cell past one page.
    for (int i = 0; i < 400; ++i) text += "가나다라마바사아자차카타파하 ";
    ASSERT_TRUE(insert_text_in_cell(core, {0, 0, 0, 0, 0}, 0, text));
    const model::HwpParagraph& p = table0(core).cells[0].paragraphs[0];
    EXPECT_GT(p.line_segs.size(), 50u);
    // Positions must rise strictly from line to line through the whole paragraph: they do not
    // start again at 0 where the cell runs on to another page.
    for (size_t i = 1; i < p.line_segs.size(); ++i) EXPECT_GT(p.line_segs[i].vertical_pos, p.line_segs[i - 1].vertical_pos);
    EXPECT_GE(page_count(core), 2u);
}

// Text typed into a cell narrower than the narrowest cell line is broken
// for the width drel draws the cell's lines in.
TEST(InsertTextInCell, NarrowCellLinesKeepTheNarrowestCellLine) {
    DocumentCore core = with_table(1, 1);
    // The width is set in the model after the table was inserted. At 900 it is already below the
    // 1440 expected for the lines, even before any padding is taken off.
    table0(core).cells[0].width = 900;
    ASSERT_TRUE(insert_text_in_cell(core, {0, 0, 0, 0, 0}, 0, "가나다라마바사"));
    const model::HwpParagraph& p = table0(core).cells[0].paragraphs[0];
    ASSERT_FALSE(p.line_segs.empty());
    for (const auto& seg : p.line_segs) EXPECT_EQ(seg.segment_width, 1440);
}

// A cell with padding of its own sets its lines between that padding, a
// side of 0 too, and a cell without any between the table's, as the load
// composes cells: typed text is broken for the same width.
TEST(InsertTextInCell, CellLinesRunBetweenThePaddingTheLoadSetsThemIn) {
    struct Case {
        bool own;
        model::Margins16 cell_padding;
        int32_t width;  // of the lines, HWPUNIT
    };
    // Padding is given as left, right, top, bottom. With its own padding the cell yields 9000 −
    // 300 − 200 = 8500, and a right side of 0 stays 0: the second case gives 8700, where borrowing
    // the table's 510 would give 8190. Without its own padding the last case gives 9000 − 1020 =
    // 7980.
    const Case cases[] = {
        {true, {0, 0, 0, 0}, 9000},
        {true, {300, 0, 0, 0}, 8700},
        {true, {300, 200, 0, 0}, 8500},
        {false, {0, 0, 0, 0}, 9000 - 510 - 510},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        DocumentCore core = with_table(1, 1);
        model::HwpTable& t = table0(core);
        // The table's side padding differs from the sides given in the cases, so a width taken
        // from the wrong padding shows in the result.
        t.padding = {510, 510, 141, 141};
        t.cells[0].width = 9000;
        t.cells[0].has_margin = c.own;
        t.cells[0].padding = c.cell_padding;
        ASSERT_TRUE(insert_text_in_cell(core, {0, 0, 0, 0, 0}, 0, "가나다라마바사아자차카타파하 가나다라마바사"));
        const model::HwpParagraph& p = t.cells[0].paragraphs[0];
        ASSERT_FALSE(p.line_segs.empty());
        for (const auto& seg : p.line_segs) EXPECT_EQ(seg.segment_width, c.width);
    }
}

// A cell in two balanced columns whose stored lines stand two and two: after
// text is typed into one of its paragraphs the cell's lines are stacked
// again, and the columns fill by the lines' heights, still two and two.
TEST(InsertTextInCell, CellColumnsStayColumnsAfterAnEdit) {
    DocumentCore core = with_table(1, 1);
    auto& paras = table0(core).cells[0].paragraphs;
    // Copied before the clear, which destroys the paragraph it is taken from.
    const model::HwpParagraph blank = paras[0];
    paras.clear();
    // Each value is the stored position of one paragraph's only line. The second line stands at
    // 1000 + 600 = 1600, its predecessor's height plus spacing, and the return to 0 at the third
    // marks the start of the second column.
    for (int32_t v : {0, 1600, 0, 1600}) {
        paras.push_back(blank);
        if (paras.back().line_segs.empty()) paras.back().line_segs.emplace_back();
        auto& seg = paras.back().line_segs[0];
        seg.vertical_pos = v;
        seg.line_height = seg.text_height = 1000;
        seg.line_spacing = 600;
        // Marks the lines as stored rather than set by drel, so the column flow is first tested on
        // positions that start again at 0.
        paras.back().line_segs_reflowed = false;
    }
    model::ColumnDef two;
    two.column_count = 2;
    two.same_width = true;
    two.column_type = 1;
    // The column definition belongs to the first paragraph of the cell and governs the paragraphs
    // after it as well.
    paras[0].controls.push_back(model::Control::make<model::ControlKind::ColumnDef>(two));
    // Looks the table up afresh at each call, so it can be used before and after the edit. Without
    // a flow it returns an empty list, which fails the comparison with four columns instead of
    // crashing.
    auto columns_of_lines = [&] {
        std::vector<size_t> out;
        const auto flow = text::list_column_flow(table0(core).cells[0].paragraphs, 0.0, core.dpi, &core.styles);
        if (!flow) return out;
        for (size_t i = 0; i < table0(core).cells[0].paragraphs.size(); ++i) out.push_back(flow->column_of(i, 0));
        return out;
    };
    EXPECT_EQ(columns_of_lines(), (std::vector<size_t>{0, 0, 1, 1}));
    // Paragraph 2 is the first of the second column, so the edit lands just where the stored
    // positions start again.
    ASSERT_TRUE(insert_text_in_cell(core, {0, 0, 0, 0, 2}, 0, "x"));
    EXPECT_EQ(columns_of_lines(), (std::vector<size_t>{0, 0, 1, 1}));
    // The edited paragraph is set in its column's width.
    const model::HwpTable& t = table0(core);
    const model::HwpCell& cell = t.cells[0];
    const double ml = cell.padding[0] != 0 ? cell.padding[0] : t.padding[0];
    const double mr = cell.padding[1] != 0 ? cell.padding[1] : t.padding[1];
    // Half of the width left between the paddings, with no gap taken off between the columns. The
    // tolerance of 2 units leaves room for rounding between pixels and HWPUNIT.
    EXPECT_NEAR(cell.paragraphs[2].line_segs.at(0).segment_width, (double(cell.width) - ml - mr) / 2.0, 2.0);
}

TEST(InsertTextInCell, BatchModeDefersPagination) {
    DocumentCore core = with_table();
    core.batch_mode = true;
    ASSERT_TRUE(insert_text_in_cell(core, {0, 0, 0, 0, 0}, 0, "x"));
    // In batch mode the section stays dirty, as its pagination is still owed, while the event is
    // queued at once.
    EXPECT_TRUE(core.dirty_sections[0]);
    EXPECT_EQ(core.events.size(), 1u);
}

TEST(InsertTextInCell, InlineTableGrowsToItsContent) {
    DocumentCore core = with_table(1, 1);
    table0(core).common.treat_as_char = true;
    // Starts far below what 30 × 15 = 450 characters need, so the growth must come from fitting
    // the table to its content.
    table0(core).common.height = 100;
    std::string text;
    for (int i = 0; i < 30; ++i) text += "가나다라마바사아자차카타파하 ";
    ASSERT_TRUE(insert_text_in_cell(core, {0, 0, 0, 0, 0}, 0, text));
    const uint32_t grown = table0(core).common.height;
    EXPECT_GT(grown, 100u);
    // The cell's own height has to grow along with the table's.
    EXPECT_GT(table0(core).cells[0].height, 282u);
    // A later small edit never shrinks it.
    ASSERT_TRUE(insert_text_in_cell(core, {0, 0, 0, 0, 0}, 0, "a"));
    EXPECT_GE(table0(core).common.height, grown);
}

TEST(InsertTextInCell, TextBoxAndCaption) {
    DocumentCore core = testing::one_section_document();
    ShapeRequest box;
    box.kind = "textbox";
    box.width = 9000;
    box.height = 3000;
    ASSERT_TRUE(insert_shape(core, 0, 0, 0, box));
    // A text box has a single list of paragraphs, addressed as cell 0.
    auto r = insert_text_in_cell(core, {0, 0, 0, 0, 0}, 0, "글상자");
    ASSERT_TRUE(r) << error_text(r);
    const auto* rect = core.document.sections[0].paragraphs[0].controls[0].shape()->get_if<model::RectangleShape>();
    EXPECT_EQ(rect->drawing.text_box->paragraphs[0].text, "글상자");

    DocumentCore t = with_table();
    table0(t).caption = model::Caption{};
    table0(t).caption->paragraphs.push_back(model::new_empty_paragraph());
    table0(t).caption->max_width = 20000;
    // The caption takes the place of a cell in the address, by a reserved index instead of a real
    // cell number. The event below carries the same slot as 65534.
    ASSERT_TRUE(insert_text_in_cell(t, {0, 0, 0, kCaptionCellIndex, 0}, 0, "표 1"));
    EXPECT_EQ(table0(t).caption->paragraphs[0].text, "표 1");
    EXPECT_EQ(t.events.back(), (DocumentEvent{DocumentEventKind::CellTextChanged, {0, 0, 0, 65534}}));
}

// Text typed into a text box or cell written vertically is broken for the
// length its lines run down it: its height less the top and bottom margins.
TEST(InsertTextInCell, VerticalListsBreakTheirLinesDownTheirHeight) {
    for (const bool cell : {false, true}) {
        SCOPED_TRACE(cell);
        DocumentCore core = cell ? with_table(1, 1) : testing::one_section_document();
        // Points at the paragraph in the model and is read after the edit, which relies on the
        // insert changing that paragraph in place.
        const model::HwpParagraph* p = nullptr;
        if (cell) {
            model::HwpCell& c = table0(core).cells[0];
            c.width = 1875;
            c.height = 15973;
            c.has_margin = true;
            c.padding = {283, 283, 283, 283};
            c.text_direction = 1;
            p = &c.paragraphs[0];
        } else {
            ShapeRequest box;
            box.kind = "textbox";
            box.width = 1875;
            box.height = 15973;
            ASSERT_TRUE(insert_shape(core, 0, 0, 0, box));
            auto* rect =
                core.document.sections[0].paragraphs[0].controls[0].shape()->get_if<model::RectangleShape>();
            // The lowest bit of list_attr makes the box vertical, as text_direction does for the
            // cell. It is or-ed in so that the other bits keep their values.
            rect->drawing.text_box->list_attr |= 1;
            rect->drawing.text_box->margins = {283, 283, 283, 283};
            p = &rect->drawing.text_box->paragraphs[0];
        }
        ASSERT_TRUE(insert_text_in_cell(core, {0, 0, 0, 0, 0}, 0, "ANNUAL REPORT 2012"));
        // The 18 characters fit on one line only if the height is used: 15973 − 2 × 283 = 15407
        // units. Across the width there would be just 1875 − 566 = 1309, and the text would break.
        ASSERT_EQ(p->line_segs.size(), 1u);
        EXPECT_NEAR(p->line_segs[0].segment_width, 15973 - 566, 2);
        // In vertical text the baseline runs through the middle of the line, so its distance is
        // half the line height, in whole units.
        EXPECT_EQ(p->line_segs[0].baseline_distance, p->line_segs[0].line_height / 2);
    }
}

TEST(InsertTextInCell, AddressErrors) {
    DocumentCore core = with_table();
    auto& paras = core.document.sections[0].paragraphs;
    paras[1].controls.push_back(model::Control::make<model::ControlKind::ColumnDef>(model::ColumnDef{}));
    paras[1].controls.push_back(model::Control::make<model::ControlKind::Picture>(model::Picture{}));
    ShapeRequest line;
    line.kind = "line";
    line.width = 100;
    ShapeRequest box;
    box.kind = "textbox";
    box.width = 100;
    // Without character offsets a control stands before the objects after
    // it, so the line goes before the text box: column definition 0,
    // picture 1, line 2, text box 3.
    ASSERT_TRUE(insert_shape(core, 0, 1, 0, box));
    ASSERT_TRUE(insert_shape(core, 0, 1, 0, line));
    // The error cases address controls by position, so the order is asserted first. The call to
    // at(3) throws if there are fewer than four controls, which makes the plain index on the next
    // line valid.
    ASSERT_NE(paras[1].controls.vec().at(3).shape(), nullptr);
    ASSERT_NE(paras[1].controls[3].shape()->get_if<model::RectangleShape>(), nullptr);
    struct Case {
        SubParagraphAddress at;
        const char* text;
    };
    // In each case one part of the address is wrong and the parts before it are valid, so the
    // message shows which check refused it. Cell 4, for example, is one past the last of four
    // cells. The final three reach an existing control that has no text list to offer.
    const Case cases[] = {
        {{1, 0, 0, 0, 0}, "렌더링 오류: 구역 인덱스 1 범위 초과"},
        {{0, 9, 0, 0, 0}, "렌더링 오류: 부모 문단 인덱스 9 범위 초과"},
        {{0, 0, 1, 0, 0}, "렌더링 오류: 컨트롤 인덱스 1 범위 초과"},
        {{0, 0, 0, kCaptionCellIndex, 0}, "렌더링 오류: 지정된 표 컨트롤에 캡션이 없습니다"},
        {{0, 0, 0, 4, 0}, "렌더링 오류: 셀 인덱스 4 범위 초과 (총 4개)"},
        {{0, 0, 0, 0, 1}, "렌더링 오류: 셀 문단 인덱스 1 범위 초과 (총 1개)"},
        {{0, 1, 3, 0, 2}, "렌더링 오류: 글상자 문단 인덱스 2 범위 초과 (총 1개)"},
        {{0, 1, 2, 0, 0}, "렌더링 오류: 지정된 Shape 컨트롤에 텍스트 박스가 없습니다"},
        {{0, 1, 0, 0, 0}, "렌더링 오류: 지정된 컨트롤이 표, 글상자 또는 그림이 아닙니다"},
        {{0, 1, 1, 0, 0}, "렌더링 오류: 지정된 그림 컨트롤에 캡션이 없습니다"},
    };
    // Inserting the shapes may have queued events; after this, anything in the queue would come
    // from a refused edit.
    core.events.clear();
    for (const auto& c : cases) EXPECT_EQ(error_text(insert_text_in_cell(core, c.at, 0, "x")), c.text);
    EXPECT_TRUE(core.events.empty());
    // find_sub_paragraph refuses a text box addressed with another cell index.
    EXPECT_NE(find_sub_paragraph(core, {0, 1, 3, 0, 0}), nullptr);
    EXPECT_EQ(find_sub_paragraph(core, {0, 1, 3, 1, 0}), nullptr);
}

TEST(CellPath, WalkAndNestedReflow) {
    DocumentCore core = with_table();
    // A nested table in cell 1 of the outer table, an equation in cell 2.
    DocumentCore inner = with_table();
    // Copied out of a second core, so the nested table has four empty cells of its own.
    model::HwpTable nested = table0(inner);
    table0(core).cells[1].paragraphs[0].controls.push_back(
        model::Control::make<model::ControlKind::Table>(std::move(nested)));
    table0(core).cells[2].paragraphs[0].controls.push_back(
        model::Control::make<model::ControlKind::Equation>(model::Equation{}));
    auto& sections = core.document.sections;

    // Each step names a control, a cell and a paragraph in it, with an optional fourth value that
    // asks for a text box. This path enters cell 1 of the outer table, then cell 3 of the table
    // nested there.
    auto ok = walk_cell_path(sections, 0, 0, {{0, 1, 0}, {0, 3, 0}});
    ASSERT_TRUE(ok) << ok.error();
    (*ok)->insert_text_at_char(0, "안쪽");
    // The text was put into the paragraph directly, which breaks no lines, so the reflow is asked
    // for separately. It answers nullopt on success and a message on failure.
    EXPECT_EQ(reflow_nested_cell_paragraph(core, 0, 0, {{0, 1, 0}, {0, 3, 0}}), std::nullopt);
    EXPECT_TRUE((*ok)->line_segs_reflowed);

    struct Case {
        size_t section, para;
        std::vector<CellPathStep> path;
        const char* text;
    };
    // The message names the failing step counted from 0. In the fourth case step 0 succeeds and
    // reaches cell 2, whose control 0 is the equation, so step 1 is the one reported.
    const Case cases[] = {
        {0, 0, {}, "경로가 비어있습니다"},
        {3, 0, {{0, 0, 0}}, "구역 3 범위 초과"},
        {0, 7, {{0, 0, 0}}, "문단 7 범위 초과"},
        {0, 0, {{0, 2, 0}, {0, 0, 0}}, "경로[1]: controls[0]가 표가 아닙니다"},
        {0, 0, {{0, 9, 0}}, "경로[0]: 셀 9 범위 초과"},
        {0, 0, {{0, 1, 4}}, "경로[0]: 셀문단 4 범위 초과"},
        {0, 0, {{0, 1, 0, true}}, "경로[0]: controls[0]가 글상자가 아닙니다"},
        {0, 0, {{0, 1, 0}, {0, 0, 0, true}}, "경로[1]: controls[0]가 글상자가 아닙니다"},
    };
    for (const auto& c : cases) {
        auto r = walk_cell_path(sections, c.section, c.para, c.path);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), c.text);
    }
    // The reflow words its failures differently from the walk: apart from the empty path, its
    // messages carry neither the step nor the index that failed.
    EXPECT_EQ(reflow_nested_cell_paragraph(core, 0, 0, {}), "경로가 비어있습니다");
    EXPECT_EQ(reflow_nested_cell_paragraph(core, 0, 5, {{0, 0, 0}}), "문단 범위 초과");
    EXPECT_EQ(reflow_nested_cell_paragraph(core, 0, 1, {{0, 0, 0}}), "경로: 표가 아닙니다");
    EXPECT_EQ(reflow_nested_cell_paragraph(core, 0, 0, {{0, 7, 0}}), "셀 범위 초과");
    EXPECT_EQ(reflow_nested_cell_paragraph(core, 0, 0, {{0, 0, 3}}), "셀문단 범위 초과");
    EXPECT_EQ(reflow_nested_cell_paragraph(core, 0, 0, {{0, 0, 0, true}}), "경로: 글상자가 아닙니다");
    EXPECT_EQ(reflow_nested_cell_paragraph(core, 0, 0, {{0, 1, 0}, {0, 0, 0, true}}), "경로: 글상자가 아닙니다");
}

TEST(FitTableToContent, DeepNestingIsLeftAlone) {
    model::HwpTable t;
    EXPECT_FALSE(fit_table_to_content(t, text::ResolvedStyleSet{}, 96.0, 0, 10, {}));
    EXPECT_FALSE(fit_table_to_content(t, text::ResolvedStyleSet{}, 96.0, 0, 0, {}));  // nothing to fit
}

// Words of many lengths, so that some word ends close to a line's end, and
// the offsets of their ends.
std::pair<std::string, std::vector<size_t>> words_of_many_lengths() {
    std::string text;
    std::vector<size_t> word_ends;
    for (size_t i = 0; i < 60; ++i) {
        // Lengths run 1, 8, 6, 4 and so on; as 7 and 9 share no factor, each nine words in a row
        // cover all lengths from 1 to 9.
        text += std::string(1 + (i * 7) % 9, char('a' + i % 26));
        // Taken before the space is added, so it is the offset just behind the word: 1, 10, 17 for
        // the first three. The text is ASCII, so bytes and characters count alike.
        word_ends.push_back(text.size());
        text += ' ';
    }
    return {text, word_ends};
}

// A paragraph of `text` whose footnote number 38 stands at `at`.
model::HwpParagraph noted_paragraph(const std::string& text, size_t at) {
    const size_t n = text.size();
    model::HwpParagraph p = testing::text_paragraph(text, n);
    p.char_offsets.clear();
    // The footnote occupies eight units in the offsets but no character in the text, and the gap
    // is what places it. With `at` 1 the offsets run 0, 9, 10; char_count has to grow by the same
    // eight.
    for (size_t i = 0; i < n; ++i) p.char_offsets.push_back(static_cast<uint32_t>(i + (i >= at ? 8 : 0)));
    p.char_count += 8;
    model::Note note;
    // In Roman numerals 38 is long: "(XXXVIII)" has nine characters against three in "38)", so the
    // two marks often push a word to different lines.
    note.number = 38;
    p.controls.push_back(model::Control::make<model::ControlKind::Footnote>(note));
    // Keeps one data entry for the one control.
    p.control_data.resize(1);
    return p;
}

// The section's footnotes numbered "(XXXVIII)", not the plain "38)".
void number_footnotes_in_roman(model::SectionDef& def) {
    def.footnote_shape.number_format = 2;  // capital Roman numerals
    def.footnote_shape.prefix_char = U'(';
    def.footnote_shape.suffix_char = U')';
}

// Every road that composes a paragraph's lines gives its note's mark the
// room of the section's note shape ("(XXXVIII)" where the section writes its
// numbers so, not the plain "38)"), so that the same text breaks as a
// paragraph composed across its width does: a body or cell paragraph set
// again after an edit, lines set beside a square object, and a picture's
// caption set again when the picture changes.
TEST(NoteMarkRoom, EveryRoadTakesTheSectionsNoteShape) {
    const int32_t piece = 30000;  // HWPUNIT
    // One way of composing: `document` builds a core, `width` tells the line width the reference
    // must use, and `compose` places the paragraph, triggers the layout and returns a copy of the
    // resulting lines.
    struct Road {
        const char* name;
        std::function<DocumentCore()> document;
        std::function<double(DocumentCore&)> width;  // px
        std::function<std::vector<model::LineSeg>(DocumentCore&, model::HwpParagraph)> compose;
    };
    // An inch has 7200 HWPUNIT, so at 96 dpi the piece of 30000 is 400 px wide.
    const auto piece_width = [&](DocumentCore& core) { return piece * core.dpi / 7200.0; };
    const Road roads[] = {
        {"a body paragraph after an edit", [] { return testing::one_section_document(); },
         [](DocumentCore& core) { return (59528.0 - 2 * 8504.0) * core.dpi / 7200.0; },
         [](DocumentCore& core, model::HwpParagraph p) {
             core.document.sections[0].paragraphs = {std::move(p)};
             reflow_body_paragraph(core, 0, 0);
             return core.document.sections[0].paragraphs[0].line_segs;
         }},
        {"a cell paragraph after an edit", [] { return with_table(1, 1); },
         [](DocumentCore& core) { return cell_line_length(table0(core).cells[0], table0(core), core.dpi); },
         [](DocumentCore& core, model::HwpParagraph p) {
             table0(core).cells[0].paragraphs = {std::move(p)};
             reflow_sub_paragraph(core, {0, 0, 0, 0, 0});
             return table0(core).cells[0].paragraphs[0].line_segs;
         }},
        {"beside a square object", [] { return testing::one_section_document(); }, piece_width,
         [&](DocumentCore& core, model::HwpParagraph p) {
             // The piece starts at 0 and spans the full width given, so its lines must break like
             // those of an ordinary paragraph of that width.
             EXPECT_TRUE(set_lines_in_piece(p, {0, piece}, piece, 0, int64_t(1) << 40, core.styles, core.dpi, 0,
                                            note_marks_of(core.document, 0)));
             return p.line_segs;
         }},
        {"a picture caption", [] { return testing::one_section_document(); }, piece_width,
         [&](DocumentCore& core, model::HwpParagraph p) {
             model::Picture pic;
             pic.common.width = piece;
             pic.common.height = 6000;
             pic.caption.emplace();
             pic.caption->paragraphs = {std::move(p)};
             model::HwpParagraph host = testing::text_paragraph("x", 1);
             host.controls.push_back(model::Control::make<model::ControlKind::Picture>(std::move(pic)));
             host.control_data.resize(1);
             core.document.sections[0].paragraphs = {std::move(host)};
             // An empty set of properties is enough to have the caption set again; the picture's
             // width of 30000 is what the caption's lines run across.
             EXPECT_TRUE(set_picture_properties(core, 0, 0, 0, "{}"));
             return core.document.sections[0].paragraphs[0].controls[0].picture()->caption->paragraphs[0].line_segs;
         }},
    };
    const auto [text, word_ends] = words_of_many_lengths();
    for (const Road& road : roads) {
        DocumentCore core = road.document();
        // Puts off pagination, which would otherwise be owed after each of the many edits in the
        // loop.
        core.batch_mode = true;
        // The reference calls below read core.styles directly, so the styles must be resolved
        // before the first of them.
        core.styles = text::resolve_styles(core.document.doc_info, core.dpi);
        // Stays valid through the loop, since the roads replace the section's paragraphs but leave
        // its section_def in place.
        model::SectionDef& def = core.document.sections[0].section_def;
        number_footnotes_in_roman(def);
        const double width = road.width(core);
        bool shape_matters = false;
        for (const size_t at : word_ends) {
            const model::HwpParagraph p = noted_paragraph(text, at);
            model::HwpParagraph plain = p, shaped = p;
            // Without note shapes the mark gets its plain form; the call after it passes the
            // section's shapes and gives the expected lines.
            text::reflow_paragraph(plain, width, core.styles, core.dpi);
            text::reflow_paragraph(shaped, width, core.styles, core.dpi, 0,
                                   text::NoteMarkShapes{&def.footnote_shape, &def.endnote_shape});
            // Where both marks lead to the same lines, a road that ignored the section's shape
            // would pass too, so such offsets are skipped.
            if (plain.line_segs == shaped.line_segs) continue;
            shape_matters = true;
            const std::vector<model::LineSeg> got = road.compose(core, p);
            // The sizes must agree before the loop indexes both lists. Only the line starts are
            // compared after that, because this test is about where the text breaks, not where the
            // lines stand.
            ASSERT_EQ(got.size(), shaped.line_segs.size()) << road.name << " " << at;
            for (size_t k = 0; k < got.size(); ++k)
                EXPECT_EQ(got[k].text_start, shaped.line_segs[k].text_start) << road.name << " " << at << " " << k;
        }
        // Fails the road if no offset told the two marks apart, as the loop would then have
        // checked nothing.
        EXPECT_TRUE(shape_matters) << road.name;
    }
}

}  // namespace
}  // namespace drel::core

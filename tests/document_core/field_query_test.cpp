/*
 * Checks finding fields and replacing their text by name, on paragraphs built by hand so that each
 * stored position can be worked out. collect_fields lists click-here fields, other fields and
 * named cells with a path to each; set_field_value_by_name picks one by name and rewrites its
 * text, and set_field_text does so by indexes. An edit has to keep the text, character offsets,
 * field ranges, shape starts, range tags and character count in step. Positions come in two units:
 * field ranges count characters, while offsets, shapes and tags count stored units, where a
 * field's begin slot and end marker take 8 each.
 */
#include <gtest/gtest.h>

#include "document_core/field_query.h"
#include "editing_fixtures.h"

namespace drel::core {
namespace {

using testing::error_text;

// A name left as nullopt makes the lookup fall back on the command string, which an explicit name
// would hide. The fixed id 77 is what the results later report as fieldId.
model::Field click_here(std::string command, std::optional<std::string> name = std::nullopt) {
    model::Field f;
    f.ctrl_id = model::ctrl_id::kFieldClickHere;
    f.field_type = model::FieldType::ClickHere;
    f.command = std::move(command);
    f.name = std::move(name);
    f.id = 77;
    return f;
}

// "AB" [field "xyz"] "C": the field's begin slot at 2..10, its characters at
// 10, 11, 12, its end marker at 13..21, C at 21.
model::HwpParagraph field_paragraph(model::Field f) {
    model::HwpParagraph p = model::new_empty_paragraph();
    p.text = "ABxyzC";
    // The jump from 1 to 10 is B's own unit plus the 8 of the begin slot; the jump from 12 to 21
    // is z's unit plus the 8 of the end marker.
    p.char_offsets = {0, 1, 10, 11, 12, 21};
    // C ends at 22, and one more unit closes the paragraph.
    p.char_count = 23;
    p.has_para_text = true;
    // The second shape starts at y, inside the field, and the third at C, behind it, so an edit
    // has to treat the two differently.
    p.char_shapes = {{0, 0}, {11, 1}, {21, 2}};
    p.range_tags = {{0, 22, 1}};
    p.controls.push_back(model::Control::make<model::ControlKind::Field>(std::move(f)));
    // control_data runs parallel to controls and is resized with it.
    p.control_data.resize(1);
    // Characters 2 up to but not including 5, which are x, y and z, belong to control 0.
    p.field_ranges = {{2, 5, 0}};
    return p;
}

DocumentCore field_document(model::Field f) {
    DocumentCore core = testing::one_section_document();
    core.document.sections[0].paragraphs[0] = field_paragraph(std::move(f));
    return core;
}

TEST(FieldQuery, NoFields) {
    DocumentCore core = testing::one_section_document();
    EXPECT_TRUE(collect_fields(core).empty());
    // A name that is not found is an error, not a silent success.
    EXPECT_EQ(error_text(set_field_value_by_name(core, "이름", "x")), "필드 오류: 필드 이름 '이름' 없음");
}

TEST(FieldQuery, NamesFromStoredNameCommandNameAndDirection) {
    // Three sources of a name: the stored one, the Name entry of the command, and the Direction
    // entry when there is neither of the others.
    for (auto [field, name] : {std::pair{click_here("", "stored"), "stored"},
                               std::pair{click_here("Clickhere:set:0: Name:wstring:4:성명 "), "성명"},
                               std::pair{click_here("Clickhere:set:0: Direction:wstring:5:여기에입력 "), "여기에입력"}}) {
        // Each case gets a fresh document, since the edit below changes the field's value.
        DocumentCore core = field_document(field);
        auto entries = collect_fields(core);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].value, "xyz");
        auto r = set_field_value_by_name(core, name, "Q");
        ASSERT_TRUE(r) << error_text(r);
        EXPECT_EQ(*r, R"({"ok":true,"fieldId":77,"oldValue":"xyz","newValue":"Q"})");
    }
    // A date field with the same name is not a click-here field.
    model::Field date = click_here("", "stored");
    // The field is still collected, but the lookup by name passes over it because of its type.
    date.field_type = model::FieldType::Date;
    DocumentCore core = field_document(date);
    EXPECT_EQ(collect_fields(core).size(), 1u);
    EXPECT_EQ(error_text(set_field_value_by_name(core, "stored", "x")), "필드 오류: 필드 이름 'stored' 없음");
}

TEST(FieldQuery, EmptyingAFieldMovesEverythingBehindIt) {
    DocumentCore core = field_document(click_here("", "f"));
    ASSERT_TRUE(set_field_value_by_name(core, "f", ""));
    const model::HwpParagraph& p = core.document.sections[0].paragraphs[0];
    EXPECT_EQ(p.text, "ABC");
    // The three removed units come off everything behind them: C moves from 21 to 18, the tag's
    // end from 22 to 19 and the count from 23 to 20. The slots on both sides of the field stay.
    EXPECT_EQ(p.char_offsets, (std::vector<uint32_t>{0, 1, 18}));
    EXPECT_EQ(p.field_ranges[0], (model::FieldRange{2, 2, 0}));
    EXPECT_EQ(p.char_shapes[1].start, 10u);  // inside the removed text: to its start
    EXPECT_EQ(p.char_shapes[2].start, 18u);
    EXPECT_EQ(p.range_tags[0].end, 19u);
    EXPECT_EQ(p.char_count, 20u);
    // An edited field gets the bit 0x8000, which is the 32768 written as Prop in the HWPX test at
    // the end.
    EXPECT_EQ(p.controls[0].field()->attr & 0x8000u, 0x8000u);

    // Three characters, 10 units, into the now empty field.
    auto r = set_field_value_by_name(core, "f", "가\tb");
    ASSERT_TRUE(r) << error_text(r);
    EXPECT_EQ(*r, R"({"ok":true,"fieldId":77,"oldValue":"","newValue":"가\tb"})");
    const model::HwpParagraph& q = core.document.sections[0].paragraphs[0];
    EXPECT_EQ(q.text, "AB가\tbC");
    // The tab takes 8 units, so b follows at 11 + 8 = 19. C lands at 20 + 8 = 28, behind the end
    // marker, and the count grows from 20 to 30.
    EXPECT_EQ(q.char_offsets, (std::vector<uint32_t>{0, 1, 10, 11, 19, 28}));
    EXPECT_EQ(q.field_ranges[0], (model::FieldRange{2, 5, 0}));
    EXPECT_EQ(q.char_count, 30u);
    // The section's stored bytes no longer match the edited model, so they must not be kept.
    EXPECT_EQ(core.document.sections[0].raw_stream, nullptr);
    // Outside batch mode the section is already up to date when the call returns.
    EXPECT_FALSE(core.dirty_sections[0]);
}

TEST(FieldQuery, EmptyFieldAtTheEndStartsBeforeItsEndMarker) {
    model::HwpParagraph p = model::new_empty_paragraph();
    p.text = "AB";
    p.char_offsets = {0, 1};
    p.controls.push_back(model::Control::make<model::ControlKind::Field>(click_here("", "f")));
    p.control_data.resize(1);
    p.field_ranges = {{2, 2, 0}};
    // Two letters, the begin slot, the end marker and the closing unit make 19. No character
    // follows the field, so the place for new text has to be worked out from this count.
    p.char_count = 2 + 8 + 8 + 1;
    DocumentCore core = testing::one_section_document();
    core.document.sections[0].paragraphs[0] = p;
    ASSERT_TRUE(set_field_value_by_name(core, "f", "xy"));
    const auto& q = core.document.sections[0].paragraphs[0];
    EXPECT_EQ(q.text, "ABxy");
    EXPECT_EQ(q.char_offsets, (std::vector<uint32_t>{0, 1, 10, 11}));  // end 2 + 8 + 8, less the 8 of the end marker
    EXPECT_EQ(q.char_count, 21u);
}

// With a duplicate name the first field in document order is changed and the later one keeps its
// text.
TEST(FieldQuery, FirstOfTwoSameNamesOnly) {
    DocumentCore core = field_document(click_here("", "f"));
    core.document.sections[0].paragraphs.push_back(field_paragraph(click_here("", "f")));
    ASSERT_TRUE(set_field_value_by_name(core, "f", "1"));
    EXPECT_EQ(core.document.sections[0].paragraphs[0].text, "AB1C");
    EXPECT_EQ(core.document.sections[0].paragraphs[1].text, "ABxyzC");
}

TEST(FieldQuery, NestedContentIsRefused) {
    {
        DocumentCore core = field_document(click_here("", "f"));
        auto& p = core.document.sections[0].paragraphs[0];
        p.controls.push_back(model::Control::make<model::ControlKind::Field>(click_here("", "g")));
        p.control_data.resize(2);
        p.field_ranges.push_back({3, 6, 1});  // overlaps the first
        EXPECT_EQ(error_text(set_field_value_by_name(core, "f", "x")),
                  "필드 오류: 개체나 중첩 필드를 포함한 필드는 직접 편집해 주세요");
        // A refused edit leaves the paragraph's text as it was.
        EXPECT_EQ(core.document.sections[0].paragraphs[0].text, "ABxyzC");
    }
    {
        DocumentCore core = field_document(click_here("", "f"));
        auto& p = core.document.sections[0].paragraphs[0];
        p.controls.push_back(model::Control::make<model::ControlKind::Table>(model::HwpTable{}));
        p.control_data.resize(2);
        // Without the table y would sit at 11; the extra 8 units reveal an object inside the
        // field's range even though the text shows nothing there.
        p.char_offsets = {0, 1, 10, 19, 20, 29};  // a table slot before y
        EXPECT_EQ(error_text(set_field_value_by_name(core, "f", "x")),
                  "필드 오류: 개체나 중첩 필드를 포함한 필드는 직접 편집해 주세요");
    }
    {
        DocumentCore core = field_document(click_here("", "f"));
        // Six characters with five offsets: the field's range can no longer be mapped to units,
        // which gives its own error instead of a wrong edit.
        core.document.sections[0].paragraphs[0].char_offsets.pop_back();
        EXPECT_EQ(error_text(set_field_value_by_name(core, "f", "x")), "필드 오류: 필드 텍스트 범위가 올바르지 않습니다");
    }
}

TEST(FieldQuery, SetFieldTextIndexErrors) {
    DocumentCore core = field_document(click_here("", "f"));
    auto& sections = core.document.sections;
    // The numbers after the path are section, paragraph and field range. Each of the first three
    // calls puts one of them just past the end.
    EXPECT_EQ(set_field_text(sections, {}, 1, 0, 0, "x").error(), "필드 문단 위치 초과");
    EXPECT_EQ(set_field_text(sections, {}, 0, 1, 0, "x").error(), "필드 문단 위치 초과");
    EXPECT_EQ(set_field_text(sections, {}, 0, 0, 1, "x").error(), "field_range 인덱스 초과");
    // A path step must name a control of the matching kind. Control 0 is a field, not a table;
    // control 4 does not exist and gives the same kind of error.
    EXPECT_EQ(set_field_text(sections, {{PathStep::Kind::InCell, 0, 0, 0}}, 0, 0, 0, "x").error(),
              "예상된 Table 컨트롤이 아님");
    EXPECT_EQ(set_field_text(sections, {{PathStep::Kind::InTextBox, 4, 0, 0}}, 0, 0, 0, "x").error(),
              "예상된 Shape 컨트롤이 아님");
}

TEST(FieldQuery, NamedCellAndFieldsInCells) {
    DocumentCore core = testing::one_section_document();
    model::HwpTable t;
    t.rows = 1;
    t.cols = 2;
    model::HwpCell named;
    named.name = "금액";
    named.width = 5000;
    model::HwpParagraph two = model::new_empty_paragraph();
    two.text = "가나";
    two.char_offsets = {0, 1};
    named.paragraphs.push_back(two);
    model::HwpCell with_field;
    with_field.col = 1;
    with_field.width = 5000;
    with_field.paragraphs.push_back(field_paragraph(click_here("", "inner")));
    t.cells = {named, with_field};
    model::rebuild_cell_grid(t);
    auto& p = core.document.sections[0].paragraphs[0];
    // Placed ahead of the table so that the table is control 1, and a mix-up of control index and
    // cell index would show in the ids and paths below.
    p.controls.push_back(model::Control::make<model::ControlKind::ColumnDef>(model::ColumnDef{}));
    p.controls.push_back(model::Control::make<model::ControlKind::Table>(std::move(t)));
    p.control_data.resize(2);

    auto entries = collect_fields(core);
    // One entry for the named cell and one for the field in the second cell, which has no name and
    // gives no entry of its own.
    ASSERT_EQ(entries.size(), 2u);
    // The table's control index 1 goes in the upper half and cell 0 in the lower: 65536, the
    // fieldId reported below.
    EXPECT_EQ(entries[0].field.id, (1u << 16) | 0u);
    EXPECT_EQ(entries[0].value, "가나");
    EXPECT_EQ(entries[0].path, (std::vector<PathStep>{{PathStep::Kind::InCell, 1, 0, 0}}));
    EXPECT_EQ(entries[1].path, (std::vector<PathStep>{{PathStep::Kind::InCell, 1, 1, 0}}));

    auto r = set_field_value_by_name(core, "금액", "100");
    ASSERT_TRUE(r) << error_text(r);
    EXPECT_EQ(*r, R"({"ok":true,"fieldId":65536,"oldValue":"가나","newValue":"100"})");
    const model::HwpTable& table = *core.document.sections[0].paragraphs[0].controls[1].table();
    // For a named cell the value is the cell's text, so the whole of it is replaced and the
    // offsets start again from 0.
    EXPECT_EQ(table.cells[0].paragraphs[0].text, "100");
    EXPECT_EQ(table.cells[0].paragraphs[0].char_offsets, (std::vector<uint32_t>{0, 1, 2}));

    ASSERT_TRUE(set_field_value_by_name(core, "inner", "안"));
    EXPECT_EQ(core.document.sections[0].paragraphs[0].controls[1].table()->cells[1].paragraphs[0].text, "AB안C");
    // The lines of a paragraph inside a cell are composed anew as well, not just those of the
    // body.
    EXPECT_TRUE(core.document.sections[0].paragraphs[0].controls[1].table()->cells[1].paragraphs[0].line_segs_reflowed);
}

TEST(FieldQuery, BatchModeRecomposesWithoutPaginating) {
    DocumentCore core = field_document(click_here("", "f"));
    core.batch_mode = true;
    ASSERT_TRUE(set_field_value_by_name(core, "f", "x"));
    // Pagination is put off in batch mode, so the section stays dirty, but its composed form must
    // already be there.
    EXPECT_TRUE(core.dirty_sections[0]);
    ASSERT_EQ(core.composed.size(), 1u);
}

TEST(FieldQuery, JsonQuote) {
    EXPECT_EQ(json_quote("a\"b\nc"), R"("a\"b\nc")");
    // The length is given so that exactly four characters go in: a control character without a
    // short escape, a backslash, a tab and a carriage return. Korean text, below, passes through
    // unescaped.
    EXPECT_EQ(json_quote(std::string("\x01\\\t\r", 4)), R"("\u0001\\\t\r")");
    EXPECT_EQ(json_quote("한글"), "\"한글\"");
}

TEST(FieldQuery, PropParameter) {
    // Adding Prop raises cnt from 1 to 2 and writes it behind the other attributes; the new
    // element takes the root's hp prefix.
    EXPECT_EQ(set_prop_parameter(R"(<hp:parameterset cnt="1" name="x"><hp:stringParam name="Direction">d</hp:stringParam></hp:parameterset>)",
                                 32768),
              R"(<hp:parameterset name="x" cnt="2"><hp:stringParam name="Direction">d</hp:stringParam><hp:integerParam name="Prop">32768</hp:integerParam></hp:parameterset>)");
    // A Prop already there gets the new value in place, with nothing added; an empty self-closed
    // one is opened to hold it.
    EXPECT_EQ(set_prop_parameter(R"(<p><integerParam name="Prop">5</integerParam><x/></p>)", 9),
              R"(<p><integerParam name="Prop">9</integerParam><x/></p>)");
    EXPECT_EQ(set_prop_parameter(R"(<h:p><h:integerParam name="Prop"/></h:p>)", 7),
              R"(<h:p><h:integerParam name="Prop">7</h:integerParam></h:p>)");
    // A self-closed root, unbalanced tags and plain text all give nullopt instead of a damaged
    // string.
    EXPECT_EQ(set_prop_parameter("<p/>", 1), std::nullopt);
    EXPECT_EQ(set_prop_parameter("<p><q>", 1), std::nullopt);
    EXPECT_EQ(set_prop_parameter("not xml", 1), std::nullopt);
}

// The edit also has to reach the parameter set kept as HWPX text, or that text would disagree with
// the field's attribute bit. Here cnt goes from 0 to 1.
TEST(FieldQuery, PropParameterOfHwpxFieldIsUpdated) {
    model::Field f = click_here("", "f");
    f.hwpx_texts[1] = R"(<hp:parameterset cnt="0"></hp:parameterset>)";
    DocumentCore core = field_document(f);
    ASSERT_TRUE(set_field_value_by_name(core, "f", "z"));
    EXPECT_EQ(core.document.sections[0].paragraphs[0].controls[0].field()->hwpx_texts[1],
              R"(<hp:parameterset cnt="1"><hp:integerParam name="Prop">32768</hp:integerParam></hp:parameterset>)");
}

}  // namespace
}  // namespace drel::core

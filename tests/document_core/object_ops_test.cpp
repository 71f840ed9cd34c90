/*
 * Exercises insert_table, insert_shape and build_inserted_shape on documents held in memory. The
 * table tests check the computed sizes, whether the host paragraph is replaced, kept or split, the
 * raw control bytes, and the state left behind, such as pagination, events and the shared border
 * fill. The shape tests check attribute words, geometry and how character positions move when a
 * control enters a paragraph. A successful insertion returns JSON text with the paragraph and
 * control index, and a refused one returns a message without adding a paragraph or control. Where
 * a test inserts twice, the second call works on the paragraphs the first one left, so the order
 * of the calls matters.
 */
#include <gtest/gtest.h>
#include <fmt/format.h>

#include "base/byte_cursor.h"
#include "serializer/body_writer.h"
#include "document_core/object_ops.h"
#include "editing_fixtures.h"
#include "parser/control/shape.h"
#include "renderer/pagination/control_position.h"
#include "serializer/body_text.h"

namespace drel::core {
namespace {

using testing::error_text;

// Reads the first control of paragraph p, and at(0) throws if that paragraph has none. The
// reference points into the core's document, so take it again after a further edit.
const model::HwpTable& table_at(const DocumentCore& core, size_t s, size_t p) {
    const model::HwpTable* t = core.document.sections[s].paragraphs[p].controls.vec().at(0).table();
    EXPECT_NE(t, nullptr);
    return *t;
}

// ---- table insertion ----------------------------------------------------------

TEST(InsertTable, GeometryFromThePageWidth) {
    // A page 59528 wide less two margins of 8504 leaves 42520, and 566 less than that (twice 283)
    // gives 41954 for the columns to share.
    DocumentCore core = testing::one_section_document(59528, 8504);
    auto r = insert_table(core, 0, 0, 0, 3, 4);
    ASSERT_TRUE(r) << error_text(r);
    EXPECT_EQ(*r, R"({"ok":true,"paraIdx":0,"controlIdx":0})");  // the empty host was replaced
    const auto& paras = core.document.sections[0].paragraphs;
    ASSERT_EQ(paras.size(), 2u);
    const model::HwpTable& t = table_at(core, 0, 0);
    EXPECT_EQ(t.rows, 3);
    EXPECT_EQ(t.cols, 4);
    ASSERT_EQ(t.cells.size(), 12u);
    // Cells are stored row by row, so index 5 in a table of four columns is 1 * 4 + 1: row 1,
    // column 1.
    EXPECT_EQ(t.cells[5].row, 1);
    EXPECT_EQ(t.cells[5].col, 1);
    // 41954 / 4 rounds down to 10488, and the table takes the sum of its columns, 4 * 10488 =
    // 41952, not the room it was given.
    EXPECT_EQ(t.cells[5].width, 10488u);
    EXPECT_EQ(t.cells[5].height, 282u);
    EXPECT_EQ(t.cells[5].vertical_align, model::VertAlign::Center);
    ASSERT_EQ(t.cells[5].paragraphs.size(), 1u);
    EXPECT_TRUE(t.cells[5].paragraphs[0].char_count_msb);
    EXPECT_EQ(t.cells[5].paragraphs[0].raw_extra, (model::Bytes{1, 0, 0, 0, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(t.row_sizes, (std::vector<uint16_t>{4, 4, 4}));
    EXPECT_EQ(t.common.width, 41952u);
    // Each row adds 1282 to the table, 1000 more than the 282 stored as its cell height: 3 * 1282
    // = 3846.
    EXPECT_EQ(t.common.height, 3846u);
    // The field stays 0 while the raw bytes carry a nonzero id at offset 32, so the two must not
    // be expected to match.
    EXPECT_EQ(t.common.instance_id, 0u);
    // The word composed from the fields has to equal the one at offset 0 of the raw bytes, or the
    // two records of the table would disagree.
    EXPECT_EQ(serializer::body::compose_obj_attr(t.common), 0x002A2310u);
    ASSERT_EQ(t.raw_ctrl_data.size(), 38u);
    EXPECT_EQ(base::ByteCursor::peek<uint32_t>(t.raw_ctrl_data, 0), 0x002A2310u);
    EXPECT_EQ(base::ByteCursor::peek<uint32_t>(t.raw_ctrl_data, 12), 41952u);
    EXPECT_EQ(base::ByteCursor::peek<uint32_t>(t.raw_ctrl_data, 16), 3846u);
    EXPECT_EQ(base::ByteCursor::peek<uint16_t>(t.raw_ctrl_data, 24), 283u);
    EXPECT_EQ(base::ByteCursor::peek<uint32_t>(t.raw_ctrl_data, 32), 0x7C150000u + 4 * 256 + 3 * 38710 + 41952);
    EXPECT_EQ(t.attr, 6u);
    // A control takes eight positions in the paragraph and the paragraph end takes one, hence 9
    // for a paragraph holding just the table.
    EXPECT_EQ(paras[0].char_count, 9u);
    EXPECT_EQ(paras[0].control_mask, 0x800u);
    // The paragraph after the table is laid out over the full 41954, two units wider than the
    // table because of the rounded columns.
    EXPECT_EQ(paras[1].line_segs.at(0).segment_width, 41954);
    // One new border fill with solid sides.
    ASSERT_EQ(core.document.doc_info.border_fills.size(), 1u);
    // Border fill ids count from 1, so id 1 names entry 0 of the list.
    EXPECT_EQ(t.border_fill_id, 1);
    // Inserting a whole table is reported with the row insertion event, and it is the last event
    // recorded.
    EXPECT_EQ(core.events.back(), (DocumentEvent{DocumentEventKind::TableRowInserted, {0, 0, 0, 0}}));
    EXPECT_FALSE(core.dirty_sections.at(0));  // paginated
    EXPECT_EQ(core.composed.at(0).size(), 2u);
}

TEST(InsertTable, NarrowBodyGets7200) {
    // 7966 less two margins of 100 is 7766, and 566 less gives 7200.
    DocumentCore core = testing::one_section_document(7766 + 200, 100);
    ASSERT_TRUE(insert_table(core, 0, 0, 0, 1, 1));
    EXPECT_EQ(table_at(core, 0, 0).common.width, 7200u);
}

TEST(InsertTable, RangeErrors) {
    DocumentCore core = testing::one_section_document();
    struct Case {
        size_t section, para;
        uint16_t rows, cols;
        const char* text;
    };
    // Each message quotes the refused values. In the last case 256 columns are within the limit,
    // so it is the 60000 rows that cause the refusal.
    const Case cases[] = {
        {1, 0, 1, 1, "렌더링 오류: 구역 인덱스 1 범위 초과 (총 1개)"},
        {0, 3, 1, 1, "렌더링 오류: 문단 인덱스 3 범위 초과"},
        {0, 0, 1, 257, "렌더링 오류: 행/열 수 범위 오류 (행=1, 열=257, 열은 1~256)"},
        {0, 0, 0, 1, "렌더링 오류: 행/열 수 범위 오류 (행=0, 열=1, 열은 1~256)"},
        {0, 0, 60000, 256, "렌더링 오류: 행/열 수 범위 오류 (행=60000, 열=256, 열은 1~256)"},
    };
    for (const auto& c : cases) EXPECT_EQ(error_text(insert_table(core, c.section, c.para, 0, c.rows, c.cols)), c.text);
    // None of the five refused calls may leave a paragraph behind.
    EXPECT_EQ(core.document.sections[0].paragraphs.size(), 1u);
    // 256 is the largest column count accepted, the counterpart of the 257 refused above.
    EXPECT_TRUE(insert_table(core, 0, 0, 0, 1, 256));
}

TEST(InsertTable, SecondInsertionReusesTheBorderFill) {
    DocumentCore core = testing::one_section_document();
    ASSERT_TRUE(insert_table(core, 0, 0, 0, 1, 1));
    // Paragraph 1 is the empty one that the first insertion left after its table. The border fill
    // already in the list has to be found again instead of being added a second time.
    ASSERT_TRUE(insert_table(core, 0, 1, 0, 1, 1));
    EXPECT_EQ(core.document.doc_info.border_fills.size(), 1u);
}

TEST(InsertTable, PlacementAroundTheHost) {
    {  // offset 0 into text without controls: before the host
        // The table becomes paragraph 0, an empty paragraph follows as 1, and the untouched host
        // moves to 2.
        DocumentCore core = testing::one_section_document();
        core.document.sections[0].paragraphs[0] = testing::text_paragraph("abc", 3);
        auto r = insert_table(core, 0, 0, 0, 1, 1);
        EXPECT_EQ(*r, R"({"ok":true,"paraIdx":0,"controlIdx":0})");
        EXPECT_EQ(core.document.sections[0].paragraphs.at(2).text, "abc");
    }
    {  // inside the text: split, the tail after the table
        DocumentCore core = testing::one_section_document();
        core.document.sections[0].paragraphs[0] = testing::text_paragraph("abcd", 4);
        auto r = insert_table(core, 0, 0, 2, 2, 2);
        EXPECT_EQ(*r, R"({"ok":true,"paraIdx":1,"controlIdx":0})");
        const auto& paras = core.document.sections[0].paragraphs;
        ASSERT_EQ(paras.size(), 4u);
        EXPECT_EQ(paras[0].text, "ab");
        EXPECT_NE(paras[1].controls.vec().at(0).table(), nullptr);
        // The empty paragraph after a table is added in the split case too, which makes four:
        // head, table, empty, tail.
        EXPECT_TRUE(paras[2].text.empty());
        EXPECT_EQ(paras[3].text, "cd");
    }
}

TEST(InsertTable, SampleDocumentRepaginates) {
    DocumentCore core = testing::loaded_sample();
    const size_t before = core.document.sections[0].paragraphs.size();
    // At 1282 a row, 120 rows come to 153840 units, over 21 inches at 7200 units to the inch.
    auto r = insert_table(core, 0, 1, 0, 120, 3);  // tall enough for a second page
    ASSERT_TRUE(r) << error_text(r);
    // The host is kept here, so the table and the empty paragraph after it both add to the count.
    EXPECT_EQ(core.document.sections[0].paragraphs.size(), before + 2);
    EXPECT_GE(page_count(core), 2u);
    // No stored stream may remain on an edited section, since its bytes would describe the text
    // before the table.
    EXPECT_EQ(core.document.sections[0].raw_stream, nullptr);
}

// ---- shape insertion ----------------------------------------------------------

ShapeRequest request(std::string_view kind, uint32_t w = 9000, uint32_t h = 6750) {
    // The wrap is left at the request's default, in front of text, which the attribute words
    // expected below depend on.
    ShapeRequest r;
    r.kind = kind;
    r.width = w;
    r.height = h;
    return r;
}

TEST(InsertShape, DeveloperRectangle) {
    DocumentCore core = testing::loaded_sample();
    const auto& p0 = core.document.sections[0].paragraphs[0];
    // Taken before the insertion, because the expected slot depends on the controls that stood in
    // the paragraph at that time.
    const auto before = text::control_char_indices(p0);
    // A control inserted at offset 0 goes after those already standing at position 0. With indices
    // {0, 0, 5} the loop would stop at slot 2.
    size_t expected_c = 0;
    while (expected_c < before.size() && before[expected_c] <= 0) ++expected_c;
    auto r = insert_shape(core, 0, 0, 0, request("rectangle"));
    ASSERT_TRUE(r) << error_text(r);
    EXPECT_EQ(*r, fmt::format(R"({{"ok":true,"paraIdx":0,"controlIdx":{}}})", expected_c));
    const auto* s = core.document.sections[0].paragraphs[0].controls.vec().at(expected_c).shape();
    ASSERT_NE(s, nullptr);
    const auto* rect = s->get_if<model::RectangleShape>();
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->common.z_order, 0);
    // Both ids come from one sum, here 0x7DE5EB12. The object's id has bit 30 set, while the
    // drawing's id clears the top two bits and adds 1, giving 0x3DE5EB13, so the two always
    // differ.
    EXPECT_EQ(rect->common.instance_id, (9000u + 27u * 6750u + 0x7DE30000u) | 0x40000000u);
    EXPECT_EQ(rect->drawing.instance_id, ((9000u + 27u * 6750u + 0x7DE30000u) & 0x3FFFFFFFu) + 1u);
    EXPECT_EQ(rect->common.attr, 0x046A0000u);  // in front of text, no overlap: as the fields say
    EXPECT_EQ(rect->common.text_wrap, model::TextWrap::InFrontOfText);
    EXPECT_EQ(rect->common.description, "사각형입니다.");
    EXPECT_EQ(rect->drawing.component.ctrl_id, model::make_ctrl_id("$rec"));
    EXPECT_EQ(rect->x, (std::array<int32_t, 4>{0, 9000, 9000, 0}));
    EXPECT_EQ(rect->drawing.fill.fill_type, model::FillType::Solid);
    // The new control stands before character 0 in the position space.
    const auto after = text::control_char_indices(core.document.sections[0].paragraphs[0]);
    EXPECT_EQ(after.at(expected_c), 0u);
    // A second one stacks above it.
    ASSERT_TRUE(insert_shape(core, 0, 0, 0, request("ellipse")));
    // The ellipse is searched for by type, so the test does not depend on its slot among the
    // controls.
    bool found = false;
    for (const auto& c : core.document.sections[0].paragraphs[0].controls)
        if (const auto* e = c.shape(); e && e->get_if<model::EllipseShape>()) {
            EXPECT_EQ(e->common().z_order, 1);
            found = true;
        }
    EXPECT_TRUE(found);
}

TEST(InsertShape, KindsAndDescriptions) {
    struct Case {
        const char* kind;
        const char* description;
        const char* code;
    };
    // Kinds are matched with their letter case: "Rectangle" still yields a rectangle but gets the
    // general description. The arrow form of the arc connector gets that description as well,
    // although its control code is that of a connector.
    const Case cases[] = {
        {"Rectangle", "그리기 개체.", "$rec"},
        {"textbox", "글상자입니다.", "$rec"},
        {"arc", "호입니다.", "$arc"},
        {"polygon", "다각형입니다.", "$pol"},
        {"line", "선입니다.", "$lin"},
        {"connector-straight", "직선 연결선입니다.", "$col"},
        {"connector-arc-arrow", "그리기 개체.", "$col"},
    };
    for (const auto& c : cases) {
        model::ShapeObject s = build_inserted_shape(request(c.kind), 0, 0, 0);
        EXPECT_EQ(s.common().description, c.description) << c.kind;
        EXPECT_EQ(s.component().ctrl_id, model::make_ctrl_id(c.code)) << c.kind;
    }
}

// The stored attribute word of an inserted object reads back as its fields,
// so a reader of the word alone (or a writer keeping its bit groups) meets
// the wrap, overlap and anchors the request asked for.
TEST(InsertShape, AttributeWordAgreesWithTheFields) {
    struct Case {
        std::string_view kind;
        std::string_view wrap;
        bool treat_as_char;
        uint32_t word;
    };
    // The wrap sits in bits 21 to 23: square 0, top and bottom 1, behind 2, in front 3. For
    // 0x046A0000 these bits give 3. Bit 0 is set for treat-as-char, and text boxes differ from the
    // other shapes in bit 26 and the low bits.
    const Case cases[] = {
        {"ellipse", "InFrontOfText", false, 0x046A0000u},
        {"ellipse", "Square", true, 0x040A0001u},
        {"rectangle", "TopAndBottom", false, 0x042A0000u},
        {"line", "BehindText", false, 0x044A0000u},
        {"polygon", "Tight", false, 0x040A0000u},  // the word has no tight wrap: square
        {"textbox", "Square", false, 0x000A0210u},
        {"textbox", "InFrontOfText", false, 0x006A0210u},
    };
    for (const auto& c : cases) {
        ShapeRequest r = request(c.kind);
        r.wrap = c.wrap;
        r.treat_as_char = c.treat_as_char;
        const model::ShapeObject shape = build_inserted_shape(r, 0, 0, 0);
        const model::CommonObjAttr& a = shape.common();
        SCOPED_TRACE(std::string(c.kind) + " " + std::string(c.wrap));
        EXPECT_EQ(a.attr, c.word);
        // The fields go through the writer and the parser, so a word that contradicts them shows
        // up as a difference after reading back.
        std::vector<uint8_t> bytes = serializer::common_obj_attr_bytes(a).value();
        const model::CommonObjAttr back = parser::parse_common_obj_attr(bytes);
        EXPECT_EQ(back.attr, a.attr);  // the writer had nothing to change
        EXPECT_EQ(back.allow_overlap, a.allow_overlap);
        EXPECT_EQ(back.treat_as_char, a.treat_as_char);
        EXPECT_EQ(back.vert_rel_to, a.vert_rel_to);
        EXPECT_EQ(back.horz_rel_to, a.horz_rel_to);
        EXPECT_EQ(back.width_rel_to, a.width_rel_to);
        EXPECT_EQ(back.height_rel_to, a.height_rel_to);
        // Tight shares its word with square, so it cannot come back as tight and is left out of
        // the comparison.
        if (a.text_wrap != model::TextWrap::Tight) EXPECT_EQ(back.text_wrap, a.text_wrap);
    }
}

TEST(InsertShape, Geometry) {
    {
        model::ShapeObject s = build_inserted_shape(request("polygon", 100, 50), 0, 0, 0);
        // The default polygon is a triangle with its tip at half the width, 100 / 2 = 50, on the
        // top edge.
        EXPECT_EQ(s.get_if<model::PolygonShape>()->points,
                  (std::vector<model::Point>{{50, 0}, {100, 50}, {0, 50}}));
    }
    {
        ShapeRequest r = request("line", 100, 50);
        // With both flips the line runs from the bottom right corner back to the origin.
        r.horz_flip = r.vert_flip = true;
        model::ShapeObject s = build_inserted_shape(r, 0, 0, 0);
        const auto* l = s.get_if<model::LineShape>();
        EXPECT_EQ(l->start, (model::Point{100, 50}));
        EXPECT_EQ(l->end, (model::Point{0, 0}));
        EXPECT_TRUE(l->is_reverse_hv);
        EXPECT_FALSE(l->connector);
        EXPECT_EQ(l->drawing.fill.fill_type, model::FillType::None);
    }
    {
        model::ShapeObject s = build_inserted_shape(request("connector-arc-arrow", 100, 50), 0, 0, 0);
        const auto* l = s.get_if<model::LineShape>();
        ASSERT_TRUE(l->connector);
        EXPECT_EQ(l->connector->kind, 7u);
        // An arc connector needs three points, the middle one at the top right corner (width, 0).
        // A straight connector stores none, as checked below.
        ASSERT_EQ(l->connector->control_points.size(), 3u);
        EXPECT_EQ(l->connector->control_points[1].x, 100);
        EXPECT_EQ(l->connector->control_points[1].y, 0);
        EXPECT_EQ(l->connector->control_points[2].kind, 26);
        EXPECT_TRUE(build_inserted_shape(request("connector-straight"), 0, 0, 0)
                        .get_if<model::LineShape>()->connector->control_points.empty());
    }
    {
        // The last two arguments become the paragraph shape and character shape ids of the
        // paragraph inside the text box.
        model::ShapeObject s = build_inserted_shape(request("textbox", 1000, 500), 0, 7, 3);
        const auto* rect = s.get_if<model::RectangleShape>();
        ASSERT_TRUE(rect->drawing.text_box);
        const auto& box = *rect->drawing.text_box;
        EXPECT_EQ(box.list_attr, 0x20u);
        EXPECT_EQ(box.paragraphs.at(0).para_shape_id, 7);
        EXPECT_EQ(box.paragraphs[0].char_shapes.to_vector().at(0).char_shape_id, 3u);
        // 1000 - 1020 would be -20, so the line width stops at 0 instead of going negative.
        EXPECT_EQ(box.paragraphs[0].line_segs.at(0).segment_width, 0);  // narrower than 1020
        EXPECT_EQ(rect->common.attr, 0x006A0210u);  // in front of text, the request's default
        EXPECT_EQ(rect->common.horz_rel_to, model::HorzRelTo::Column);
        EXPECT_EQ(rect->common.margins, (model::UMargins16{283, 283, 283, 283}));
    }
}

TEST(InsertShape, ShiftsPositionsAfterTheSlot) {
    DocumentCore core = testing::one_section_document();
    auto& p = core.document.sections[0].paragraphs[0];
    p = testing::text_paragraph("ab\t", 3);
    p.char_offsets = {0, 1, 2};
    // The tab takes eight positions: 2 for the letters, 8 for the tab and 1 for the paragraph end
    // make 11.
    p.char_count = 11;
    p.char_shapes = {{0, 0}, {2, 1}};
    auto r = insert_shape(core, 0, 0, 9, request("rectangle", 0, 5));  // past the end, width 0 accepted
    ASSERT_TRUE(r) << error_text(r);
    const auto& q = core.document.sections[0].paragraphs[0];
    // The slot lies after the tab, at 2 + 8 = 10, so no character moves and only the count grows
    // by eight, from 11 to 19.
    EXPECT_EQ(q.char_offsets, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(q.char_count, 19u);
    EXPECT_EQ(q.char_shapes[1].start, 2u);  // before the slot at 10
    EXPECT_EQ(text::control_char_indices(q), (std::vector<size_t>{3}));  // after the tab

    // The slot is now at position 1. The "b" moves from 1 to 9 and the tab from 2 to 10, and the
    // character shape run that began at the tab must move along. The new control precedes the
    // first one, so its index is 0.
    auto r2 = insert_shape(core, 0, 0, 1, request("rectangle"));
    ASSERT_TRUE(r2);
    EXPECT_EQ(*r2, R"({"ok":true,"paraIdx":0,"controlIdx":0})");
    EXPECT_EQ(core.document.sections[0].paragraphs[0].char_offsets, (std::vector<uint32_t>{0, 9, 10}));
    EXPECT_EQ(core.document.sections[0].paragraphs[0].char_shapes[1].start, 10u);
}

TEST(InsertShape, Errors) {
    DocumentCore core = testing::one_section_document();
    EXPECT_EQ(error_text(insert_shape(core, 2, 0, 0, request("line"))), "렌더링 오류: 구역 인덱스 2 범위 초과");
    EXPECT_EQ(error_text(insert_shape(core, 0, 1, 0, request("line"))), "렌더링 오류: 문단 인덱스 1 범위 초과");
    // A size is refused only when both sides are 0, as a width of 0 with a height of 5 is accepted
    // above.
    EXPECT_EQ(error_text(insert_shape(core, 0, 0, 0, request("line", 0, 0))), "렌더링 오류: 폭과 높이가 모두 0입니다");
    EXPECT_TRUE(core.document.sections[0].paragraphs[0].controls.empty());
}

}  // namespace
}  // namespace drel::core

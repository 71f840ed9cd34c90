/*
 * Checks the binary record that holds an object's common attributes: a leading attribute word,
 * fixed-width fields, then a counted description and an optional tail. The word is composed from
 * the separate fields unless a stored one is present, which then wins. The tests pin bit codes and
 * byte offsets first, then run a record through the parser and back to show that both sides agree.
 */
#include <gtest/gtest.h>

#include "base/byte_cursor.h"
#include "document_core/common_obj_attr_writer.h"
#include "parser/control/shape.h"

namespace drel::core {
namespace {

using model::CommonObjAttr;

// Leaves attr at its default, so the word is composed from these fields. Changing a field here can
// change the literal 0x002A2310 expected below.
CommonObjAttr table_like() {
    CommonObjAttr a;
    a.vert_rel_to = model::VertRelTo::Para;
    a.horz_rel_to = model::HorzRelTo::Para;
    a.flow_with_text = true;
    a.width_rel_to = a.height_rel_to = model::SizeRelTo::Absolute;
    a.text_wrap = model::TextWrap::TopAndBottom;
    return a;
}

// The position is a byte offset into the record, not a word index.
uint32_t word_at(const std::vector<uint8_t>& b, size_t at) { return base::ByteCursor::peek<uint32_t>(b, at); }

TEST(CommonObjAttrWriter, ComposesTheTableInsertionWord) {
    // In 0x002A2310, shifting by 21 gives wrap code 1, bits 18-19 give height code 2 and bits
    // 15-17 give width code 4; the low 0x2310 comes from the remaining fields.
    EXPECT_EQ(compose_common_obj_attr_word(table_like()), 0x002A2310u);
    EXPECT_EQ(word_at(write_common_obj_attr(table_like()), 0), 0x002A2310u);
}

TEST(CommonObjAttrWriter, StoredWordWinsOverFields) {
    CommonObjAttr a = table_like();
    a.attr = 0x12345678;
    EXPECT_EQ(word_at(write_common_obj_attr(a), 0), 0x12345678u);
}

TEST(CommonObjAttrWriter, WrapCodes) {
    struct Case {
        model::TextWrap wrap;
        uint32_t code;
    };
    // Square, Tight and Through all map to 0, so the wrap bits alone cannot tell them apart.
    for (auto [wrap, code] : {Case{model::TextWrap::Square, 0}, Case{model::TextWrap::Tight, 0},
                              Case{model::TextWrap::Through, 0}, Case{model::TextWrap::TopAndBottom, 1},
                              Case{model::TextWrap::BehindText, 2}, Case{model::TextWrap::InFrontOfText, 3}}) {
        CommonObjAttr a;
        a.text_wrap = wrap;
        EXPECT_EQ((compose_common_obj_attr_word(a) >> 21) & 7u, code);
    }
    CommonObjAttr a;
    a.height_rel_to = model::SizeRelTo::Para;  // Column, Para and Absolute share code 2
    a.width_rel_to = model::SizeRelTo::Para;
    EXPECT_EQ((compose_common_obj_attr_word(a) >> 18) & 3u, 2u);
    // Width has three bits because Absolute is 4 there, while height fits in two.
    EXPECT_EQ((compose_common_obj_attr_word(a) >> 15) & 7u, 3u);
}

TEST(CommonObjAttrWriter, LayoutOfEveryField) {
    CommonObjAttr a = table_like();
    // A negative offset is stored as its 32-bit two's complement, 0xFFFFFFFB here, hence the
    // signed cast when it is checked.
    a.vertical_offset = -5;
    a.horizontal_offset = 7;
    a.width = 41952;
    a.height = 3846;
    a.z_order = 3;
    a.margins = {1, 2, 3, 4};
    a.instance_id = 0x7C1A1234;
    a.prevent_page_break = -1;
    const auto b = write_common_obj_attr(a);
    ASSERT_EQ(b.size(), 42u);  // empty description: 00 00 at 40, no trailing bytes
    EXPECT_EQ(int32_t(word_at(b, 4)), -5);
    EXPECT_EQ(word_at(b, 8), 7u);
    EXPECT_EQ(word_at(b, 12), 41952u);
    EXPECT_EQ(word_at(b, 16), 3846u);
    EXPECT_EQ(word_at(b, 20), 3u);
    // Margins are four 16-bit values from byte 24, so the last sits at 30 and the next word starts
    // at 32.
    EXPECT_EQ(base::ByteCursor::peek<uint16_t>(b, 24), 1u);
    EXPECT_EQ(base::ByteCursor::peek<uint16_t>(b, 30), 4u);
    EXPECT_EQ(word_at(b, 32), 0x7C1A1234u);
    EXPECT_EQ(word_at(b, 36), 0xFFFFFFFFu);
    EXPECT_EQ(b[40], 0);
    EXPECT_EQ(b[41], 0);
}

TEST(CommonObjAttrWriter, ReadsBackThroughTheReader) {
    CommonObjAttr a = table_like();
    a.treat_as_char = true;
    a.vert_align = model::VertAlign::Bottom;
    a.horz_align = model::HorzAlign::Outside;
    a.allow_overlap = true;
    a.text_flow = 2;
    a.vertical_offset = 100;
    a.horizontal_offset = -200;
    a.width = 1234;
    a.height = 5678;
    a.z_order = 9;
    a.margins = {283, 283, 0, 141};
    a.instance_id = 42;
    // Length counts UTF-16 units: six for the text up to the space and two for the surrogate pair,
    // so 8 units take 16 bytes and the record is 42 + 16 + 3 = 61 bytes.
    a.description = "표입니다. 𝄞";
    a.raw_tail = {1, 2, 3};
    const auto bytes = write_common_obj_attr(a);
    EXPECT_EQ(bytes.size(), 42u + 2 * 8 + 3);
    CommonObjAttr b = parser::parse_common_obj_attr(bytes);
    // The reader keeps the raw word in attr, so later edits to the fields it covers do not reach a
    // rewritten record while attr stays set.
    EXPECT_EQ(b.attr, compose_common_obj_attr_word(a));
    EXPECT_EQ(b.treat_as_char, a.treat_as_char);
    EXPECT_EQ(b.vert_rel_to, a.vert_rel_to);
    EXPECT_EQ(b.vert_align, a.vert_align);
    EXPECT_EQ(b.horz_rel_to, a.horz_rel_to);
    EXPECT_EQ(b.horz_align, a.horz_align);
    EXPECT_EQ(b.flow_with_text, a.flow_with_text);
    EXPECT_EQ(b.allow_overlap, a.allow_overlap);
    EXPECT_EQ(b.width_rel_to, a.width_rel_to);
    EXPECT_EQ(b.height_rel_to, a.height_rel_to);
    EXPECT_EQ(b.text_wrap, a.text_wrap);
    EXPECT_EQ(b.text_flow, a.text_flow);
    EXPECT_EQ(b.vertical_offset, a.vertical_offset);
    EXPECT_EQ(b.horizontal_offset, a.horizontal_offset);
    EXPECT_EQ(b.width, a.width);
    EXPECT_EQ(b.height, a.height);
    EXPECT_EQ(b.z_order, a.z_order);
    EXPECT_EQ(b.margins, a.margins);
    EXPECT_EQ(b.instance_id, a.instance_id);
    EXPECT_EQ(b.description, a.description);
    EXPECT_EQ(b.raw_tail, a.raw_tail);
    // Writing what was read gives the same bytes (the stored word now set).
    EXPECT_EQ(write_common_obj_attr(b), bytes);
}

TEST(CommonObjAttrWriter, LongDescriptionStopsAt0xFFFFUnits) {
    CommonObjAttr a;
    // The unit count is 16 bits wide: 70000 would wrap to 4464, so the text is cut to 65535 units
    // and the count matches what follows.
    a.description.assign(70000, 'x');
    const auto b = write_common_obj_attr(a);
    EXPECT_EQ(base::ByteCursor::peek<uint16_t>(b, 40), 0xFFFFu);
    EXPECT_EQ(b.size(), 42u + 2 * 0xFFFF);
}

}  // namespace
}  // namespace drel::core

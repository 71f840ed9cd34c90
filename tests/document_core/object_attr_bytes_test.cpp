/*
 * Checks the placement header of an object, a block of 40 fixed bytes that starts with a packed
 * 32-bit word and may be followed by a description and trailing bytes. A placement is built by
 * hand or by the editing commands, turned into bytes by the serializer, then checked at known
 * offsets and bit groups or parsed back and compared field by field. The packed word depends on
 * both the fields and the word stored in attr, so a case that sets attr tests merging, while one
 * that leaves it alone tests composing from the fields. The closing cases run the same path on an
 * inserted shape and on a picture changed through JSON properties.
 */
#include <gtest/gtest.h>

#include "base/byte_cursor.h"
#include "base/utf.h"
#include "document_core/object_ops.h"
#include "document_core/picture_properties.h"
#include "editing_fixtures.h"
#include "parser/control/shape.h"
#include "serializer/body_text.h"

namespace drel::core {
namespace {

using model::CommonObjAttr;

CommonObjAttr table_like() {
    CommonObjAttr a;
    a.vert_rel_to = model::VertRelTo::Para;
    a.horz_rel_to = model::HorzRelTo::Para;
    a.flow_with_text = true;
    a.width_rel_to = a.height_rel_to = model::SizeRelTo::Absolute;
    a.text_wrap = model::TextWrap::TopAndBottom;
    return a;
}

// The result is unsigned, so signed fields such as the offsets are cast to int32_t by the caller
// before comparing.
uint32_t word_at(const std::vector<uint8_t>& b, size_t at) { return base::ByteCursor::peek<uint32_t>(b, at); }

// The control-header bytes the section writer gives the placement.
std::vector<uint8_t> write_common_obj_attr(const CommonObjAttr& a) {
    // EXPECT and not ASSERT, since a fatal gtest assertion can only stand in a function returning
    // void. On a refused write the test is marked failed and the caller goes on with an empty
    // vector.
    auto bytes = serializer::common_obj_attr_bytes(a);
    EXPECT_TRUE(bytes.has_value());
    return bytes.value_or(std::vector<uint8_t>{});
}

uint32_t compose_common_obj_attr_word(const CommonObjAttr& a) { return word_at(write_common_obj_attr(a), 0); }

TEST(CommonObjAttrWriter, ComposesTheTableInsertionWord) {
    // Group by group: vertical Para is 2 at bit 3 (0x10), horizontal Para 3 at bit 8 (0x300), flow
    // with text bit 13 (0x2000), absolute width 4 at bit 15 (0x20000), absolute height 2 at bit 18
    // (0x80000), top-and-bottom wrap 1 at bit 21 (0x200000).
    EXPECT_EQ(compose_common_obj_attr_word(table_like()), 0x002A2310u);
    EXPECT_EQ(word_at(write_common_obj_attr(table_like()), 0), 0x002A2310u);
}

TEST(CommonObjAttrWriter, StoredWordKeepsOnlyWhatStillReadsAsItsFields) {
    CommonObjAttr a = table_like();
    a.attr = 0x002A2310u | 0x04000000u | (1u << 29);  // bits no field holds stay
    EXPECT_EQ(word_at(write_common_obj_attr(a), 0), a.attr);
    a.text_wrap = model::TextWrap::BehindText;  // a changed field replaces its bit group
    // Only the three wrap bits move, from code 1 to 2: 0x262A2310 becomes 0x264A2310, with bits 26
    // and 29 still set.
    EXPECT_EQ(word_at(write_common_obj_attr(a), 0), (a.attr & ~(7u << 21)) | (2u << 21));
}

// Square, Tight and Through share code 0, so the word alone cannot tell them apart when read back.
TEST(CommonObjAttrWriter, WrapCodes) {
    struct Case {
        model::TextWrap wrap;
        uint32_t code;
    };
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
    // Width has a three-bit group of its own, where Para (3) and Absolute (4) stay distinct,
    // unlike in the two-bit height group.
    EXPECT_EQ((compose_common_obj_attr_word(a) >> 15) & 7u, 3u);
}

// Each field gets a different value, so two swapped fields would show. The four margins are 16-bit
// values at bytes 24, 26, 28 and 30; the other fields take 32 bits each.
TEST(CommonObjAttrWriter, LayoutOfEveryField) {
    CommonObjAttr a = table_like();
    a.vertical_offset = -5;
    a.horizontal_offset = 7;
    a.width = 41952;
    a.height = 3846;
    a.z_order = 3;
    a.margins = {1, 2, 3, 4};
    a.instance_id = 0x7C1A1234;
    a.prevent_page_break = -1;
    const auto b = write_common_obj_attr(a);
    ASSERT_EQ(b.size(), 40u);  // an empty description (and no trailing bytes) is left out
    EXPECT_EQ(int32_t(word_at(b, 4)), -5);
    EXPECT_EQ(word_at(b, 8), 7u);
    EXPECT_EQ(word_at(b, 12), 41952u);
    EXPECT_EQ(word_at(b, 16), 3846u);
    EXPECT_EQ(word_at(b, 20), 3u);
    EXPECT_EQ(base::ByteCursor::peek<uint16_t>(b, 24), 1u);
    EXPECT_EQ(base::ByteCursor::peek<uint16_t>(b, 30), 4u);
    EXPECT_EQ(word_at(b, 32), 0x7C1A1234u);
    EXPECT_EQ(word_at(b, 36), 0xFFFFFFFFu);
}

// The fields use values whose codes read back as the same value; a Tight wrap, for instance, would
// not survive the word.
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
    a.description = "표입니다. 𝄞";
    a.raw_tail = {1, 2, 3};
    const auto bytes = write_common_obj_attr(a);
    // 40 fixed bytes, a 2-byte length, the description in UTF-16 and the 3 trailing bytes. The
    // text is 8 units and not 7, because the last character lies outside the basic plane and takes
    // a surrogate pair: 42 + 16 + 3 = 61.
    EXPECT_EQ(bytes.size(), 42u + 2 * 8 + 3);
    CommonObjAttr b = parser::parse_common_obj_attr(bytes);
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

// The length is a 16-bit count of UTF-16 units, so 65535 is the most it can hold. One more is an
// error that names the description, not a cut or wrapped length.
TEST(CommonObjAttrWriter, DescriptionBeyondItsLengthFieldIsRefused) {
    CommonObjAttr a;
    a.description.assign(0xFFFF, 'x');
    EXPECT_TRUE(serializer::common_obj_attr_bytes(a).has_value());
    a.description.push_back('x');
    const auto b = serializer::common_obj_attr_bytes(a);
    ASSERT_FALSE(b.has_value());
    EXPECT_NE(serializer::fmt_serialize_error(b.error()).find("description"), std::string::npos);
}

}  // namespace
}  // namespace drel::core

// The bytes of objects made and changed by the editing commands.
namespace drel::core {
namespace {

TEST(CommonObjAttrWriter, InsertedShapeBytesReadBack) {
    ShapeRequest r;
    r.kind = "ellipse";
    r.width = 9000;
    r.height = 6750;
    r.horz_offset = 100;
    r.vert_offset = -50;
    r.treat_as_char = true;
    r.wrap = "Square";
    const model::ShapeObject s = build_inserted_shape(r, 2, 0, 0);
    const auto bytes = write_common_obj_attr(s.common());
    // Six UTF-16 units after the length, so 54 bytes; the description comes from the insertion, as
    // the request sets none.
    ASSERT_EQ(bytes.size(), 42u + 2 * base::utf8_to_utf16("타원입니다.").size());
    // The stored word with bit 0 for treat-as-char; wrap (bits 21-23) and
    // overlap (bit 14) follow the fields the request set (square, no overlap).
    EXPECT_EQ(word_at(bytes, 0), 0x040A0001u);
    EXPECT_EQ(int32_t(word_at(bytes, 4)), -50);
    EXPECT_EQ(word_at(bytes, 8), 100u);
    EXPECT_EQ(word_at(bytes, 20), 2u);
    // Compared with the shape's own id, since the request does not choose one.
    EXPECT_EQ(word_at(bytes, 32), s.common().instance_id);
    const CommonObjAttr back = parser::parse_common_obj_attr(bytes);
    EXPECT_TRUE(back.treat_as_char);
    EXPECT_EQ(back.text_wrap, model::TextWrap::Square);
    EXPECT_FALSE(back.allow_overlap);
    EXPECT_EQ(back.description, "타원입니다.");
    EXPECT_EQ(back.width, 9000u);
    EXPECT_EQ(write_common_obj_attr(back), bytes);
}

TEST(CommonObjAttrWriter, PicturePropertiesReachTheBytes) {
    DocumentCore core = testing::one_section_document();
    model::Picture pic;
    pic.common.width = 1000;
    pic.common.text_wrap = model::TextWrap::TopAndBottom;
    auto& p = core.document.sections[0].paragraphs[0];
    p.controls.push_back(model::Control::make<model::ControlKind::Picture>(std::move(pic)));
    // Keeps control_data the same length as controls, one entry for each control.
    p.control_data.resize(1);
    // Stored word 0: the word is composed from the changed fields.
    ASSERT_TRUE(set_picture_properties(core, 0, 0, 0,
                                       R"({"width":12000,"horzRelTo":"Column","horzAlign":"Right","textWrap":"Tight",)"
                                       R"("outerMarginTop":283,"description":"그림"})"));
    const model::Picture& q = *core.document.sections[0].paragraphs[0].controls[0].picture();
    auto bytes = write_common_obj_attr(q.common);
    EXPECT_EQ((word_at(bytes, 0) >> 8) & 3u, 2u);    // Column
    EXPECT_EQ((word_at(bytes, 0) >> 10) & 7u, 2u);   // Right
    EXPECT_EQ((word_at(bytes, 0) >> 21) & 7u, 0u);   // Tight writes as Square
    EXPECT_EQ(word_at(bytes, 12), 12000u);
    // The top margin is the third of the four, hence byte 28.
    EXPECT_EQ(base::ByteCursor::peek<uint16_t>(bytes, 28), 283u);
    EXPECT_EQ(parser::parse_common_obj_attr(bytes).description, "그림");
    // Treat-as-char and a caption set bits 0 and 29 of the word.
    ASSERT_TRUE(set_picture_properties(core, 0, 0, 0, R"({"treatAsChar":true,"hasCaption":true})"));
    bytes = write_common_obj_attr(core.document.sections[0].paragraphs[0].controls[0].picture()->common);
    // With the fields set before: column, right, absolute sizes.
    EXPECT_EQ(word_at(bytes, 0), 0x20000001u | (2u << 8) | (2u << 10) | (4u << 15) | (2u << 18));
    // Both bits are now set in the bytes, so this shows that turning the properties off clears
    // them again and no earlier word brings them back.
    ASSERT_TRUE(set_picture_properties(core, 0, 0, 0, R"({"treatAsChar":false,"hasCaption":false})"));
    bytes = write_common_obj_attr(core.document.sections[0].paragraphs[0].controls[0].picture()->common);
    EXPECT_EQ(word_at(bytes, 0) & 0x20000001u, 0u);
}

}  // namespace
}  // namespace drel::core

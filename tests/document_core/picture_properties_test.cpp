/*
 * Checks the JSON key readers on small strings, then edits one picture through
 * set_picture_properties and inspects the model afterwards. The readers return nullopt for a value
 * they cannot take, and the property tests show the matching effect: such a key leaves its field
 * alone while the rest of the call succeeds. Each property test builds its own core with
 * with_picture, so attribute bits and recorded events start from a known state.
 */
#include <gtest/gtest.h>

#include "document_core/picture_properties.h"
#include "editing_fixtures.h"

namespace drel::core {
namespace {

using testing::error_text;

TEST(JsonKeyReaders, Numbers) {
    EXPECT_EQ(json_u32_field(R"({"width":12000})", "width"), 12000u);
    EXPECT_EQ(json_u32_field(R"({"width": 12000})", "width"), 12000u);
    // The colon has to follow the key's closing quote directly; a space is accepted only after the
    // colon.
    EXPECT_EQ(json_u32_field(R"({"width" :12000})", "width"), std::nullopt);
    EXPECT_EQ(json_u32_field(R"({"vertOffset":-500})", "vertOffset"), std::nullopt);
    // 4294967296 is 2^32, one more than a uint32_t holds, and gives nullopt instead of wrapping to
    // 0.
    EXPECT_EQ(json_u32_field(R"({"w":4294967296})", "w"), std::nullopt);
    // Reading stops at the first character that is not a digit, so the fraction is dropped without
    // rounding.
    EXPECT_EQ(json_u32_field(R"({"w":12.5})", "w"), 12u);
    EXPECT_EQ(json_u32_field(R"({"w":+5})", "w"), std::nullopt);
    EXPECT_EQ(json_i32_field(R"({"b":-20})", "b"), -20);
    // A minus sign counts only in front of the digits. Here it makes the whole value unreadable,
    // whereas the point in 12.5 merely ends it.
    EXPECT_EQ(json_i32_field(R"({"b":2-0})", "b"), std::nullopt);
    EXPECT_EQ(json_i32_field(R"({"b":--2})", "b"), std::nullopt);
    EXPECT_EQ(json_i32_field(R"({"b":-2147483649})", "b"), std::nullopt);
    EXPECT_EQ(json_u32_field(R"({"x":{"width":1},"width":2})", "width"), 1u);  // first occurrence, nested or not
}

TEST(JsonKeyReaders, BooleansAndStrings) {
    EXPECT_EQ(json_bool_field(R"({"a": true})", "a"), true);
    EXPECT_EQ(json_bool_field(R"({"a":false})", "a"), false);
    EXPECT_EQ(json_bool_field(R"({"a":1})", "a"), std::nullopt);
    EXPECT_EQ(json_string_field(R"({"s":"Page"})", "s"), "Page");
    // Strings are stricter than numbers and booleans: the opening quote must come right after the
    // colon.
    EXPECT_EQ(json_string_field(R"({"s": "Page"})", "s"), std::nullopt);
    // Known escapes are decoded, while an unknown one such as \x keeps its backslash.
    EXPECT_EQ(json_string_field(R"({"s":"a\"b\\c\nd\te\x"})", "s"), "a\"b\\c\nd\te\\x");
    EXPECT_EQ(json_string_field(R"({"s":"ends with \\"})", "s"), "ends with \\");
    EXPECT_EQ(json_string_field(R"({"s":"open)", "s"), std::nullopt);
}

// A core whose paragraph 0 holds a picture as control 0.
DocumentCore with_picture() {
    DocumentCore core = testing::one_section_document();
    model::Picture pic;
    pic.common.width = 7200;
    pic.common.height = 3600;
    // Bit 29 goes with the caption: creating one sets it and hasCaption false clears it. It is set
    // here although the picture has no caption, which the removal test relies on.
    pic.common.attr = 0x20000000;
    pic.component.cur_width = 7200;
    pic.component.cur_height = 3600;
    auto& p = core.document.sections[0].paragraphs[0];
    p.controls.push_back(model::Control::make<model::ControlKind::Picture>(std::move(pic)));
    p.control_data.resize(1);
    return core;
}

// The reference points into the controls vector, so adding a control to the paragraph can
// invalidate it. Control 0 must be a picture, since the pointer is dereferenced unchecked.
model::Picture& picture(DocumentCore& core) { return *core.document.sections[0].paragraphs[0].controls[0].picture(); }

TEST(SetPictureProperties, SizeAndPlacement) {
    DocumentCore core = with_picture();
    auto r = set_picture_properties(core, 0, 0, 0, R"({"width":12000,"height": 9000,"vertRelTo": "Page",)"
                                                   R"("horzRelTo":"Column","vertOffset":-500,"horzOffset":70,)"
                                                   R"("treatAsChar":true,"textWrap":"BehindText"})");
    ASSERT_TRUE(r) << error_text(r);
    EXPECT_EQ(*r, R"({"ok":true})");
    const model::Picture& pic = picture(core);
    EXPECT_EQ(pic.common.width, 12000u);
    EXPECT_EQ(pic.component.cur_width, 12000u);
    EXPECT_EQ(pic.common.height, 9000u);
    EXPECT_EQ(pic.component.cur_height, 9000u);
    EXPECT_EQ(pic.common.vert_rel_to, model::VertRelTo::Paper);  // space before the quote: not read
    EXPECT_EQ(pic.common.horz_rel_to, model::HorzRelTo::Column);
    // The negative offset is not taken over, in line with json_u32_field, which refuses a minus
    // sign.
    EXPECT_EQ(pic.common.vertical_offset, 0);
    EXPECT_EQ(pic.common.horizontal_offset, 70);
    EXPECT_TRUE(pic.common.treat_as_char);
    // treatAsChar is held twice, as the bool and as bit 0 of attr; the bit that was already set
    // survives.
    EXPECT_EQ(pic.common.attr, 0x20000001u);
    EXPECT_EQ(pic.common.text_wrap, model::TextWrap::BehindText);
    EXPECT_EQ(core.events.back(), (DocumentEvent{DocumentEventKind::PictureResized, {0, 0, 0, 0}}));
    EXPECT_FALSE(core.dirty_sections[0]);
}

TEST(SetPictureProperties, EffectsCropMarginsBorder) {
    DocumentCore core = with_picture();
    picture(core).common.vert_align = model::VertAlign::Bottom;
    auto r = set_picture_properties(core, 0, 0, 0,
                                    R"({"brightness":-20,"contrast":300,"effect":"Sepia","vertAlign":"Middle",)"
                                    R"("rotationAngle":70000,"horzFlip":true,"cropLeft":5,"cropBottom":-7,)"
                                    R"("paddingTop":11,"outerMarginRight":65537,"borderColor":255,"borderWidth":33,)"
                                    R"("description":"새 설명"})");
    ASSERT_TRUE(r);
    const model::Picture& pic = picture(core);
    EXPECT_EQ(pic.brightness, -20);
    EXPECT_EQ(pic.contrast, 44);  // low 8 bits of 300
    EXPECT_EQ(pic.effect, 0);     // an unknown effect is the real picture
    EXPECT_EQ(pic.common.vert_align, model::VertAlign::Bottom);  // an unknown alignment keeps the old one
    // Only the low 16 bits are kept: 70000 - 65536 = 4464.
    EXPECT_EQ(pic.component.rotation, static_cast<int16_t>(70000 & 0xFFFF));
    EXPECT_TRUE(pic.component.horz_flip);
    EXPECT_EQ(pic.component.flags & 1u, 1u);
    // Left is entry 0 and bottom entry 3; the sides not named in the JSON stay 0.
    EXPECT_EQ(pic.crop, (std::array<int32_t, 4>{5, 0, 0, -7}));
    EXPECT_EQ(pic.inner_margins[2], 11);  // left, right, top, bottom
    // 65537 is 2^16 + 1, so its low 16 bits leave 1.
    EXPECT_EQ(pic.common.margins[1], 1u);
    EXPECT_EQ(pic.border.color, 255u);
    EXPECT_EQ(pic.border.width, 33);
    EXPECT_EQ(pic.common.description, "새 설명");
}

TEST(SetPictureProperties, CaptionCreatedOnce) {
    DocumentCore core = with_picture();
    // Clears the caption bit first, so that finding it set later proves that creating the caption
    // set it.
    picture(core).common.attr = 0;
    auto r = set_picture_properties(core, 0, 0, 0, R"({"hasCaption":true,"captionDirection":"Top"})");
    ASSERT_TRUE(r) << error_text(r);
    // The offset is the length of the new caption text in characters: two syllables and two
    // spaces.
    EXPECT_EQ(*r, R"({"ok":true,"captionCharOffset":4})");
    const model::Picture& pic = picture(core);
    ASSERT_TRUE(pic.caption);
    EXPECT_EQ(pic.caption->direction, model::CaptionDirection::Top);
    // The maximum width comes from the picture's own width, 7200.
    EXPECT_EQ(pic.caption->max_width, 7200u);
    EXPECT_EQ(pic.common.attr, 0x20000000u);
    const model::HwpParagraph& p = pic.caption->paragraphs.at(0);
    EXPECT_EQ(p.text, "그림  ");
    // The number control sits between the two spaces and takes eight code units, so the last space
    // moves from 3 to 3 + 8 = 11. The text then ends at 12, and char_count is one more.
    EXPECT_EQ(p.char_offsets, (std::vector<uint32_t>{0, 1, 2, 11}));
    EXPECT_EQ(p.char_count, 13u);
    ASSERT_EQ(p.controls.size(), 1u);
    EXPECT_EQ(p.controls[0].auto_number()->number, 1);
    EXPECT_FALSE(p.line_segs.empty());
    // The caption already exists, so no second one is made and the reply carries no character
    // offset.
    EXPECT_EQ(*set_picture_properties(core, 0, 0, 0, R"({"hasCaption":true})"), R"({"ok":true})");
    // Caption keys without hasCaption are not read.
    ASSERT_TRUE(set_picture_properties(core, 0, 0, 0, R"({"captionDirection":"Left"})"));
    EXPECT_EQ(picture(core).caption->direction, model::CaptionDirection::Top);
    ASSERT_TRUE(set_picture_properties(core, 0, 0, 0, R"({"hasCaption":true,"captionDirection":"Sideways",)"
                                                      R"("captionVertAlign":"Bottom","captionWidth":3000,)"
                                                      R"("captionSpacing":-4,"captionIncludeMargin":true})"));
    const model::Caption& cap = *picture(core).caption;
    // An unknown direction falls back to Bottom and replaces the earlier Top, unlike an unknown
    // vertAlign, which keeps the old value.
    EXPECT_EQ(cap.direction, model::CaptionDirection::Bottom);
    EXPECT_EQ(cap.vertical_align, model::VertAlign::Bottom);
    EXPECT_EQ(cap.width, 3000u);
    EXPECT_EQ(cap.gap, -4);
    EXPECT_TRUE(cap.include_margin);
}

TEST(SetPictureProperties, RemovingAnAbsentCaptionClearsTheBit) {
    DocumentCore core = with_picture();
    auto r = set_picture_properties(core, 0, 0, 0, R"({"hasCaption":false})");
    ASSERT_TRUE(r);
    EXPECT_EQ(picture(core).common.attr, 0u);
    EXPECT_EQ(core.events.size(), 1u);
    // Input without any readable key still succeeds and records an event, so success does not show
    // that a property changed.
    ASSERT_TRUE(set_picture_properties(core, 0, 0, 0, "not json at all"));
    EXPECT_EQ(core.events.size(), 2u);
}

TEST(SetPictureProperties, Errors) {
    DocumentCore core = with_picture();
    // Control 1 now exists but is no picture, which separates the wrong-kind error from the range
    // error at index 2.
    core.document.sections[0].paragraphs[0].controls.push_back(
        model::Control::make<model::ControlKind::ColumnDef>(model::ColumnDef{}));
    EXPECT_EQ(error_text(set_picture_properties(core, 1, 0, 0, "{}")), "렌더링 오류: 구역 인덱스 1 범위 초과");
    EXPECT_EQ(error_text(set_picture_properties(core, 0, 1, 0, "{}")), "렌더링 오류: 문단 인덱스 1 범위 초과");
    EXPECT_EQ(error_text(set_picture_properties(core, 0, 0, 2, "{}")), "렌더링 오류: 컨트롤 인덱스 2 범위 초과");
    EXPECT_EQ(error_text(set_picture_properties(core, 0, 0, 1, "{}")), "렌더링 오류: 지정된 컨트롤이 그림이 아닙니다");
    // A call that fails records no event.
    EXPECT_TRUE(core.events.empty());
}

}  // namespace
}  // namespace drel::core

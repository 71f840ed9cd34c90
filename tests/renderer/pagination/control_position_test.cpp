/*
 * Checks how the places of controls are worked out from gaps between character offsets. Offsets
 * count stream units, in which a control fills 8, so a gap wider than the character before it
 * reveals controls. One function gives the character index each control stands at, the other its
 * stream position, or nothing when that can't be determined.
 */
#include "renderer/pagination/control_position.h"

#include <gtest/gtest.h>

#include "model/control.h"

namespace drel::text {
namespace {

model::Control bookmark() { return model::Control::make<model::ControlKind::Bookmark>(model::Bookmark{}); }

// Offsets hold one entry per character, not per byte.
model::HwpParagraph para(std::string text, std::vector<uint32_t> offsets, size_t controls) {
    model::HwpParagraph p;
    p.text = std::move(text);
    p.char_offsets = std::move(offsets);
    for (size_t i = 0; i < controls; ++i) p.controls.push_back(bookmark());
    return p;
}

TEST(ControlPositions, LeadingGapHoldsTwoControls) {
    // 'A' starts at 16, which leaves two slots of 8 units before it, at 0 and 8. Index 2 names no
    // control and gives no position.
    const auto p = para("AB", {16, 17}, 2);
    EXPECT_EQ(control_char_indices(p), (std::vector<size_t>{0, 0}));
    EXPECT_EQ(control_text_position(p, 0), 0u);
    EXPECT_EQ(control_text_position(p, 1), 8u);
    EXPECT_EQ(control_text_position(p, 2), std::nullopt);
}

TEST(ControlPositions, ControlAfterLastCharacter) {
    const auto p = para("A", {0}, 1);
    EXPECT_EQ(control_char_indices(p), (std::vector<size_t>{1}));
    EXPECT_EQ(control_text_position(p, 0), 1u);
}

TEST(ControlPositions, ClickHereFieldEndTakesASlot) {
    // The field begins before 'a'; its end and two controls share the
    // 24-unit gap before 'd', the end first.
    auto p = para("abcd", {8, 9, 10, 35}, 0);
    model::Field f;
    f.field_type = model::FieldType::ClickHere;
    p.controls.push_back(model::Control::make<model::ControlKind::Field>(f));
    p.controls.push_back(bookmark());
    p.controls.push_back(bookmark());
    p.field_ranges.push_back(model::FieldRange{0, 3, 0});
    EXPECT_EQ(control_char_indices(p), (std::vector<size_t>{0, 3, 3}));
    // 'c' ends at 11, so the field end takes 11 to 18 and the bookmarks start at 19 and 27.
    // Ignoring the field end would put both 8 units too early.
    EXPECT_EQ(control_text_position(p, 1), 11u + 8u);
    EXPECT_EQ(control_text_position(p, 2), 11u + 16u);
}

TEST(ControlPositions, NoOffsetsCountsEarlierObjects) {
    model::HwpParagraph p;
    p.controls.push_back(model::Control::make<model::ControlKind::SectionDef>(model::SectionDef{}));
    p.controls.push_back(model::Control::make<model::ControlKind::Table>(model::HwpTable{}));
    p.controls.push_back(model::Control::make<model::ControlKind::Picture>(model::Picture{}));
    // Without offsets the index falls back to a count of earlier objects: the table counts, the
    // section definition does not. No stream position can be given.
    EXPECT_EQ(control_char_indices(p), (std::vector<size_t>{0, 0, 1}));
    EXPECT_EQ(control_text_position(p, 0), std::nullopt);
}

TEST(ControlPositions, AstralCharacterWidensToTwoUnits) {
    // The first character is four bytes but two UTF-16 units, so it ends at 2 and the 8 units up
    // to 'b' at 10 hold the control. The index still counts it as one character.
    const auto p = para("\xF0\x9F\x98\x80" "b", {0, 10}, 1);
    EXPECT_EQ(control_char_indices(p), (std::vector<size_t>{1}));
    EXPECT_EQ(control_text_position(p, 0), 2u);
}

// A tab takes 8 stream units: a control right after it starts at 8, not inside
// the tab at 1, and a tab followed directly by text leaves no gap.
TEST(ControlPositions, TabTakesEightUnits) {
    const auto after_tab = para("\tA", {0, 16}, 1);
    EXPECT_EQ(control_char_indices(after_tab), (std::vector<size_t>{1}));
    EXPECT_EQ(control_text_position(after_tab, 0), 8u);

    const auto tab_then_text = para("\tA", {8, 16}, 1);
    EXPECT_EQ(control_char_indices(tab_then_text), (std::vector<size_t>{0}));
    EXPECT_EQ(control_text_position(tab_then_text, 0), 0u);

    // No gap shows the control here, so it goes after the text: the tab starts at 1 and ends at 9.
    const auto last_tab = para("A\t", {0, 1}, 1);
    EXPECT_EQ(control_text_position(last_tab, 0), 9u);
}

}  // namespace
}  // namespace drel::text

/*
 * Checks that ensure_section_controls() returns a changed copy of a section's first paragraph,
 * with the section and column definitions it lacks put in front. Each inserted control takes eight
 * character units, so the stored positions and the character count have to move along. When there
 * is nothing to insert, the result is empty.
 */
#include "serializer/section_controls.h"

#include <gtest/gtest.h>

namespace drel::serializer {
namespace {

model::Section a4_section() {
    model::Section s;
    s.section_def.page_def.width = 59528;
    s.section_def.page_def.height = 84186;
    s.section_def.default_tab_stop = 8000;
    return s;
}

model::HwpParagraph text_paragraph(std::string text) {
    model::HwpParagraph p;
    p.text = std::move(text);
    // Two letters and the paragraph's end mark.
    p.char_count = 3;
    p.char_shapes = {{0, 1}};
    p.line_segs = {model::LineSeg{}};
    return p;
}

TEST(SectionControls, FirstParagraphGetsSectionAndColumnDefinitions) {
    model::Section s = a4_section();
    s.paragraphs.push_back(text_paragraph("ab"));
    const auto p = ensure_section_controls(s);
    ASSERT_TRUE(p.has_value());
    ASSERT_EQ(p->controls.size(), 2u);
    EXPECT_EQ(p->controls[0].kind(), model::ControlKind::SectionDef);
    EXPECT_EQ(p->controls[0].get_if<model::ControlKind::SectionDef>()->default_tab_stop, 8000u);
    const auto* col = p->controls[1].get_if<model::ControlKind::ColumnDef>();
    ASSERT_NE(col, nullptr);
    EXPECT_EQ(col->column_count, 1);
    EXPECT_TRUE(col->same_width);
    EXPECT_EQ(p->control_data.size(), 2u);
    // Two inserted controls, 16 units: the letters move from 0 and 1 to 16 and 17.
    EXPECT_EQ(std::vector<uint32_t>(p->char_offsets.begin(), p->char_offsets.end()), (std::vector<uint32_t>{16, 17}));
    // The first shape and the first line still start at 0, so that they cover the inserted
    // controls too.
    EXPECT_EQ(p->char_shapes[0].start, 0u);
    EXPECT_EQ(p->line_segs[0].text_start, 0u);
    EXPECT_EQ(p->char_count, 19u);
    // The model is not touched.
    EXPECT_TRUE(s.paragraphs[0].controls.empty());
}

TEST(SectionControls, PositionsMovePastOneInsertedSlot) {
    model::Section s = a4_section();
    model::HwpParagraph p = text_paragraph("a\tb\xF0\x9F\x98\x80" "c");
    p.char_shapes = {{0, 1}, {10, 2}};
    p.line_segs = {model::LineSeg{}, model::LineSeg{.text_start = 10}};
    p.range_tags = {model::RangeTag{1, 2, 3}};
    p.controls.push_back(model::Control::make<model::ControlKind::ColumnDef>(model::ColumnDef{}));
    p.char_offsets = {8, 9, 17, 18, 20};  // after the column definition's slot
    // The last number is an index into the controls and not a text position: it becomes 1 when the
    // section definition goes in front.
    p.field_ranges = {model::FieldRange{0, 1, 0}};
    s.paragraphs.push_back(p);
    const auto out = ensure_section_controls(s);
    ASSERT_TRUE(out.has_value());
    ASSERT_EQ(out->controls.size(), 2u);
    EXPECT_EQ(out->controls[1].kind(), model::ControlKind::ColumnDef);
    EXPECT_EQ(std::vector<uint32_t>(out->char_offsets.begin(), out->char_offsets.end()),
              (std::vector<uint32_t>{16, 17, 25, 26, 28}));
    EXPECT_EQ(out->char_shapes[1].start, 18u);
    EXPECT_EQ(out->line_segs[1].text_start, 18u);
    // Start and end move by 8; the third value is no position and stays.
    EXPECT_EQ(out->range_tags[0], (model::RangeTag{9, 10, 3}));
    EXPECT_EQ(out->field_ranges[0].control_idx, 1u);
}

TEST(SectionControls, NothingInserted) {
    model::Section empty = a4_section();
    // There is no first paragraph to put the controls in.
    EXPECT_FALSE(ensure_section_controls(empty).has_value());

    model::Section no_paper = a4_section();
    // A page without a width does not describe paper, so no definition is made from it.
    no_paper.section_def.page_def.width = 0;
    no_paper.paragraphs.push_back(text_paragraph("ab"));
    EXPECT_FALSE(ensure_section_controls(no_paper).has_value());

    model::Section later = a4_section();
    later.paragraphs.push_back(text_paragraph("ab"));
    later.paragraphs.push_back(text_paragraph("cd"));
    // A section definition in a later paragraph counts as well.
    later.paragraphs[1].controls.push_back(model::Control::make<model::ControlKind::SectionDef>(model::SectionDef{}));
    EXPECT_FALSE(ensure_section_controls(later).has_value());
}

}  // namespace
}  // namespace drel::serializer

/*
 * Checks two passes that change an already built document model in place: one puts a bullet into
 * paragraph text, the other writes picture numbers into captions. The bullet tests build
 * paragraphs by hand, pair them with a small table of paragraph shapes and compare text, offsets
 * and character runs after the call. A paragraph picks its shape by index into that table, so the
 * two have to be set up together. The caption test places pictures in a table cell, a footnote and
 * the body to show which of them count.
 */
#include "parser/hwp3/post_passes.h"

#include <gtest/gtest.h>

#include "base/utf.h"
#include "model/control.h"

namespace drel::hwp3 {
namespace {

// Gives each character a width of one position: " abcd" gets offsets 0 to 4 and a char_count of 6,
// one more than its characters. The single run at 0 covers the whole text with character shape 0.
model::HwpParagraph para(std::string text, uint16_t ps_id = 0) {
    model::HwpParagraph p;
    p.text = std::move(text);
    std::vector<uint32_t> offs;
    for (uint32_t i = 0; i < base::char_count(p.text); ++i) offs.push_back(i);
    p.char_offsets = offs;
    p.char_count = static_cast<uint32_t>(offs.size()) + 1;
    p.para_shape_id = ps_id;
    p.char_shapes.push_back({0, 0});
    return p;
}

// Shape 0 keeps its defaults and matches no bullet layout. Shape 1 is the layout that gets U+25CB;
// shapes 2 and 3 differ from each other only in line spacing, and both get U+25E6.
std::vector<model::ParaShape> layouts() {
    std::vector<model::ParaShape> shapes(4);
    shapes[1].margin_left = 6000, shapes[1].margin_right = 1000, shapes[1].indent = -2000, shapes[1].line_spacing = 100;
    shapes[2] = shapes[1];
    shapes[2].margin_left = 6500, shapes[2].indent = -2500, shapes[2].line_spacing = 145;
    shapes[3] = shapes[2];
    shapes[3].line_spacing = 130;
    return shapes;
}

TEST(Hwp3PostPasses, BulletsOfTheLegacyLayouts) {
    struct Case {
        const char* name;
        std::string text;
        uint16_t ps_id;
        int32_t tweak_indent;  // added to the shape's indent
        std::string expected;
    };
    // An insertion puts the bullet and one space behind the first leading space. A dash or bullet
    // after the spaces, a missing leading space, or a shape that does not match exactly (indent
    // -2001 instead of -2000) leaves the text as it was.
    const Case cases[] = {
        {"first layout", " abcd", 1, 0, " \u25CB abcd"},
        {"second layout, 145", " x", 2, 0, " \u25E6 x"},
        {"second layout, 130", " x", 3, 0, " \u25E6 x"},
        {"spaces only", "  ", 1, 0, " \u25CB  "},
        {"dash after the spaces", "   - x", 1, 0, "   - x"},
        {"bullet already there", " \u25CBx", 1, 0, " \u25CBx"},
        {"other bullet already there", " \u25E6x", 1, 0, " \u25E6x"},
        {"no leading space", "abcd", 1, 0, "abcd"},
        {"empty", "", 1, 0, ""},
        {"indent off by one", " abcd", 1, -1, " abcd"},
        {"plain shape", " abcd", 0, 0, " abcd"},
        {"shape id out of range", " abcd", 9, 0, " abcd"},
    };
    for (const auto& c : cases) {
        auto shapes = layouts();
        // Id 9 lies beyond the four shapes and must not index the table here; the pass itself
        // still receives it.
        if (c.ps_id < shapes.size()) shapes[c.ps_id].indent += c.tweak_indent;
        auto p = para(c.text, c.ps_id);
        normalize_hwp3_bullet_text(p, shapes);
        EXPECT_EQ(p.text, c.expected) << c.name;
    }
}

TEST(Hwp3PostPasses, BulletInsertionMovesPositionsAndRuns) {
    auto p = para(" abcd", 1);
    // One less than para() sets. The pass has to add 2 to the stored count, giving 7; recounting
    // the new text as characters plus one would give 8.
    p.char_count = 5;
    p.char_shapes.push_back({3, 7});
    normalize_hwp3_bullet_text(p, layouts());
    EXPECT_EQ(p.text, " \u25CB abcd");
    EXPECT_EQ(p.char_count, 7u);
    EXPECT_EQ(p.char_offsets.to_vector(), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6}));
    ASSERT_EQ(p.char_shapes.size(), 2u);
    EXPECT_EQ(p.char_shapes[0].start, 0u);
    // The run started at 3, the letter c, and moves by the two inserted positions so that it still
    // starts at c.
    EXPECT_EQ(p.char_shapes[1].start, 5u);
}

model::Control text_box_shape(std::vector<model::HwpParagraph> paras) {
    model::RectangleShape rect;
    rect.drawing.text_box = model::DrawText{};
    rect.drawing.text_box->paragraphs = std::move(paras);
    return model::Control::make<model::ControlKind::Shape>(model::ShapeObject{std::move(rect)});
}

TEST(Hwp3PostPasses, TextBoxParagraphsGetACircleWhateverTheirShape) {
    model::HwpParagraph outer = para("x");
    outer.controls.push_back(text_box_shape(
        {para(" abc"), para(" \u25CFa"), para(" -a"), para(" "), para(" a", 2)}));
    // The first four paragraphs use shape 0, so their circles can only come from being in a text
    // box. The last one has shape 2, whose layout alone would give U+25E6.
    normalize_hwp3_bullet_text(outer, layouts());
    const auto& inner = outer.controls[0].shape()->drawing()->text_box->paragraphs;
    EXPECT_EQ(inner[0].text, " \u25CB abc");
    EXPECT_EQ(inner[1].text, " \u25CFa");
    EXPECT_EQ(inner[2].text, " -a");
    EXPECT_EQ(inner[3].text, " ") << "a single character gets nothing";
    EXPECT_EQ(inner[4].text, " \u25CB a") << "the layout rule then sees a bullet";
}

model::Control picture(std::optional<model::Caption> caption = std::nullopt) {
    model::Picture pic;
    pic.caption = std::move(caption);
    return model::Control::make<model::ControlKind::Picture>(std::move(pic));
}

model::Control auto_number(model::NumberType type) {
    model::AutoNumber a;
    a.number_type = type;
    // Counting the few pictures in these tests cannot reach 99, so a number that still reads 99
    // was left alone.
    a.number = 99;
    return model::Control::make<model::ControlKind::AutoNumber>(a);
}

TEST(Hwp3PostPasses, PictureCaptionsTakeTheNumberOfTheirPicture) {
    model::HwpDocument doc;
    doc.doc_properties = model::DocProperties::absent();
    model::Section s;
    model::HwpParagraph p = para("x");

    // A picture inside a table cell counts; one inside a footnote does not.
    model::HwpTable table;
    table.cells.emplace_back();
    table.cells[0].paragraphs.push_back(para("c"));
    table.cells[0].paragraphs[0].controls.push_back(picture());
    p.controls.push_back(model::Control::make<model::ControlKind::Table>(std::move(table)));
    model::Note note;
    note.paragraphs.push_back(para("n"));
    note.paragraphs[0].controls.push_back(picture());
    p.controls.push_back(model::Control::make<model::ControlKind::Footnote>(std::move(note)));

    model::Caption caption;
    caption.paragraphs.push_back(para("Figure"));
    caption.paragraphs[0].controls.push_back(auto_number(model::NumberType::Picture));
    caption.paragraphs[0].controls.push_back(auto_number(model::NumberType::Table));
    model::HwpTable in_caption;
    in_caption.cells.emplace_back();
    in_caption.cells[0].paragraphs.push_back(para("t"));
    in_caption.cells[0].paragraphs[0].controls.push_back(auto_number(model::NumberType::Picture));
    caption.paragraphs[0].controls.push_back(model::Control::make<model::ControlKind::Table>(std::move(in_caption)));
    p.controls.push_back(picture(std::move(caption)));
    s.paragraphs.push_back(std::move(p));
    doc.sections.push_back(std::move(s));

    number_hwp3_picture_captions(doc);
    // Control 2 is the captioned picture, behind the table and the footnote. Its number is 2
    // because the picture in the table cell took 1.
    const auto& controls = doc.sections[0].paragraphs[0].controls[2].picture()->caption->paragraphs[0].controls;
    EXPECT_EQ(controls[0].auto_number()->number, 2);
    EXPECT_EQ(controls[1].auto_number()->number, 99) << "another kind of number";
    EXPECT_EQ(controls[2].table()->cells[0].paragraphs[0].controls[0].auto_number()->number, 99)
        << "only the caption's own paragraphs";
}

}  // namespace
}  // namespace drel::hwp3

// Pictures (size in cells, data items, borders, placement), pictures with
// captions, caption numbers and heights, note marks and vertical cell text.

#include "renderer/layout/picture_footnote.h"

#include <optional>

#include <gtest/gtest.h>

#include "base/utf.h"

#include "renderer/layout/footnote_area.h"
#include "renderer/layout/shape_layout/shape_fixture.h"
#include "renderer/layout/table_cell_content.h"
#include "renderer/layout/table_layout_internal.h"
#include "renderer/layout/text_measurement.h"

namespace drel::shape {
namespace {

using layout::RenderNodeKind;

using fixture::Env;
using fixture::hu;

// Heights are in HWPUNIT, 75 to a pixel at 96 dpi. The baseline lies 85% down the line by integer
// division, so 1000 gives 850. A following line starts line_height plus line_spacing lower: the
// 1000 + 600 used below is 21.33 px. text_start counts the paragraph's text units, not UTF-8
// bytes.
model::LineSeg segment(int32_t height, int32_t spacing, uint32_t text_start = 0) {
    model::LineSeg s;
    s.text_start = text_start;
    s.line_height = s.text_height = height;
    s.baseline_distance = height * 85 / 100;
    s.line_spacing = spacing;
    s.segment_width = 30000;
    return s;
}

// char_offsets stays empty here; tests that place a control inside the text fill it in themselves.
// Callers that pass several segments must give each its own text_start, because nothing here
// divides the text among the lines.
model::HwpParagraph paragraph(const std::string& text, std::vector<model::LineSeg> segs = {segment(1000, 600)}) {
    model::HwpParagraph p;
    p.text = text;
    p.char_shapes.push_back(model::CharShapeRef{0, 0});
    p.line_segs = std::move(segs);
    return p;
}

// Sizes go through hu, which truncates to whole HWPUNIT (200 px is 15000). Top-and-bottom wrapping
// with paragraph anchors keeps the picture in the flow, which the caption tests need when they
// read back the new flow position. Tests for other placements overwrite these fields.
model::Picture picture(double w_px, double h_px) {
    model::Picture pic;
    pic.common.width = static_cast<uint32_t>(hu(w_px));
    pic.common.height = static_cast<uint32_t>(hu(h_px));
    pic.common.text_wrap = model::TextWrap::TopAndBottom;
    pic.common.vert_rel_to = model::VertRelTo::Para;
    pic.common.horz_rel_to = model::HorzRelTo::Para;
    return pic;
}

std::vector<std::string> run_texts(const RenderNode& root) {
    std::vector<std::string> out;
    for (const auto* n : layout::find_render_nodes(root, RenderNodeKind::TextRun))
        out.push_back(n->as<layout::TextRunNode>()->text);
    return out;
}

// ---- Pictures -----------------------------------------------------------------------

TEST(PictureLayout, DataItemsByPositionThenById) {
    // The ids disagree with the positions on purpose. With five items, 3 is a valid one-based
    // position and gives the third item although its id is 13, while 9 is past the end and is then
    // matched against the ids. 0 is no position and no id here, and 40 is neither as well, so both
    // give null.
    std::vector<model::BinDataContent> items;
    for (uint16_t id : {11, 12, 13, 9, 15}) items.push_back(model::BinDataContent::in_memory(id, {}, "png"));
    EXPECT_EQ(find_bin_item(items, 3), &items[2]);  // position 3, whatever its id
    EXPECT_EQ(find_bin_item(items, 9), &items[3]);  // beyond the list: searched by id
    EXPECT_EQ(find_bin_item(items, 0), nullptr);
    EXPECT_EQ(find_bin_item(items, 40), nullptr);
}

TEST(PictureLayout, PictureLargerThanItsCellShrinksKeepingItsShape) {
    Env env;
    RenderNode cell = env.tree.make_node(layout::TableCellNode{}, BoundingBox{0, 0, 100, 30});
    // Width alone asks for a factor of 0.5 and height for 0.3. The smaller one has to win for both
    // sides, or the picture would stick out of the cell or lose its 2:1 shape.
    model::Picture pic = picture(200, 100);
    pic.common.treat_as_char = true;
    layout_picture(env.engine, env.tree, cell, pic, BoundingBox{0, 0, 100, 30}, env.bins, kAlignLeft, 0, 0);
    const auto images = layout::find_render_nodes(cell, RenderNodeKind::Image);
    ASSERT_EQ(images.size(), 1u);
    // First to the width (100 × 50), then to the height (60 × 30).
    EXPECT_NEAR(images[0]->bbox.width, 60, 1e-6);
    EXPECT_NEAR(images[0]->bbox.height, 30, 1e-6);
}

// Three calls append to the same root, and the count of two rectangles shows that attr 0 draws
// nothing. The order of the calls fixes which rectangle is which: rects[0] has width 0, rects[1]
// has type 7 with a width of 1 px.
TEST(PictureLayout, BorderWidthZeroIsATenthOfAMillimetre) {
    Env env;
    model::Picture pic = picture(50, 50);
    pic.border.attr = 1;
    pic.border.width = 0;
    add_picture_border(env.engine, env.tree, env.tree.root, pic, 0, 0, 50, 50);
    pic.border.attr = 7;
    pic.border.width = 75;
    add_picture_border(env.engine, env.tree, env.tree.root, pic, 0, 0, 50, 50);
    pic.border.attr = 0;
    add_picture_border(env.engine, env.tree, env.tree.root, pic, 0, 0, 50, 50);
    const auto rects = layout::find_render_nodes(env.tree.root, RenderNodeKind::Rectangle);
    ASSERT_EQ(rects.size(), 2u);
    const auto* thin = rects[0]->as<layout::RectangleNode>();
    // An inch is 25.4 mm or 96 px, so 0.1 mm is 96 / 254 = 0.378 px. A stored width of 0 therefore
    // still gives a visible line.
    EXPECT_NEAR(thin->style.stroke_width, 96.0 / 254.0, 1e-9);
    EXPECT_EQ(thin->style.dash, 0);
    EXPECT_EQ(rects[1]->as<layout::RectangleNode>()->style.dash, 0);  // type 7 draws solid
}

// Plain right alignment would put the left edge at 40 + 100 − 150 = −10, outside the area. The
// result is held at the area's left edge, 40. The y of 12 is the paragraph position passed in, not
// the top of any of the boxes.
TEST(PictureLayout, InlinePictureWiderThanARightAlignedAreaStartsAtItsLeft) {
    model::CommonObjAttr c;
    c.treat_as_char = true;
    const BoundingBox para{40, 0, 100, 20};
    const auto [x, y] = compute_object_position(96, c, 150, 30, para, para, para, para, 12, kAlignRight);
    EXPECT_DOUBLE_EQ(x, 40);
    EXPECT_DOUBLE_EQ(y, 12);
}

// A floating object set from the left stands its left outer margin (8 px)
// beside the point its offset (10 px) names; set from the right or the centre
// it stands where its width puts it. The margins do not move it vertically.
TEST(PictureLayout, FloatingObjectSetFromTheLeftKeepsItsLeftOuterMargin) {
    // With the column at x 50 and 500 px wide and an object 200 px wide, Left gives 50 + 10 + 8 =
    // 68. Right measures the offset inwards from the far edge, 50 + 500 − 200 − 10 = 340, without
    // the 4 px right margin. Center gives 50 + (500 − 200) / 2 + 10 = 210. Inside behaves as Left
    // and Outside as Right.
    const std::vector<std::pair<model::HorzAlign, double>> cases{{model::HorzAlign::Left, 68},
                                                                 {model::HorzAlign::Inside, 68},
                                                                 {model::HorzAlign::Right, 340},
                                                                 {model::HorzAlign::Outside, 340},
                                                                 {model::HorzAlign::Center, 210}};
    for (const auto& [align, want] : cases) {
        model::CommonObjAttr c;
        c.horz_rel_to = model::HorzRelTo::Column;
        c.vert_rel_to = model::VertRelTo::Para;
        c.horz_align = align;
        c.horizontal_offset = static_cast<int32_t>(hu(10));
        c.vertical_offset = static_cast<int32_t>(hu(5));
        c.margins = {600, 300, 750, 0};  // 8 px left, 4 px right, 10 px top
        const BoundingBox column{50, 100, 500, 800};
        // The same column box is passed for all four reference areas, so the differences between
        // cases come from the alignment alone. Vertically the paragraph's y counts, not the
        // column's top: 120 + 5 = 125, with the 10 px top margin left out.
        const auto [x, y] = compute_object_position(96, c, 200, 40, column, column, column, column, 120, kAlignLeft);
        EXPECT_NEAR(x, want, 1e-9) << int(align);
        EXPECT_NEAR(y, 125, 1e-9) << int(align);
    }
}

// ---- Pictures with captions --------------------------------------------------------

TEST(PictureCaption, BottomCaptionAdvancesTheFlowByPictureCaptionAndGap) {
    Env env;
    model::Picture pic = picture(100, 50);
    model::Caption cap;
    cap.direction = model::CaptionDirection::Bottom;
    cap.gap = static_cast<int16_t>(hu(6));
    // Line spacing is 0 so that the caption's height is exactly the two line heights, 2 × 750
    // HWPUNIT = 20 px, with no share of spacing to account for in the expected sum.
    cap.paragraphs.push_back(paragraph("가나", {segment(750, 0, 0), segment(750, 0, 1)}));  // two 10 px lines
    pic.caption = cap;
    const BoundingBox area{0, 0, 500, 800};
    const double y = layout_picture_with_caption(env.engine, env.tree, env.tree.root, pic, area, area, area, area,
                                                 env.bins, env.styles, kAlignLeft, 100, 0, 0, 0);
    // The flow starts at 100 and must move past the picture (50), the caption (20) and the gap
    // (6), ending at 176. If one part were left out, the text that follows would overlap the
    // caption.
    EXPECT_NEAR(y, 100 + 50 + 20 + 6, 1e-6);
    // The returned position could be right with only a measured caption; finding text runs shows
    // that it was drawn too.
    EXPECT_FALSE(run_texts(env.tree.root).empty());
}

// An empty caption takes no gap, so the flow continues below the drawn picture.
TEST(PictureCaption, EmptyCaptionTakesNoGap) {
    Env env;
    model::Picture pic = picture(100, 50);
    model::Caption cap;
    // A caption on top would push the picture down, so a gap counted by mistake would show twice:
    // the picture would start at 106 and the flow would end at 156. Expected are 100 and 150.
    cap.direction = model::CaptionDirection::Top;
    cap.gap = static_cast<int16_t>(hu(6));
    pic.caption = cap;
    const BoundingBox area{0, 0, 500, 800};
    const double y = layout_picture_with_caption(env.engine, env.tree, env.tree.root, pic, area, area, area, area,
                                                 env.bins, env.styles, kAlignLeft, 100, 0, 0, 0);
    EXPECT_NEAR(y, 150, 1e-6);
    const auto images = layout::find_render_nodes(env.tree.root, RenderNodeKind::Image);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_NEAR(images[0]->bbox.y, 100, 1e-6);
}

TEST(PictureCaption, PicturesOutOfTheFlowKeepTheFlowWhereItWas) {
    // Pictures behind or in front of the text take no room in it, so the position passed in, 100,
    // comes back unchanged instead of 150.
    for (auto wrap : {model::TextWrap::BehindText, model::TextWrap::InFrontOfText}) {
        Env env;
        model::Picture pic = picture(100, 50);
        pic.common.text_wrap = wrap;
        const BoundingBox area{0, 0, 500, 800};
        EXPECT_DOUBLE_EQ(layout_picture_with_caption(env.engine, env.tree, env.tree.root, pic, area, area, area, area,
                                                     env.bins, env.styles, kAlignLeft, 100, 0, 0, 0),
                         100);
    }
    Env env;
    model::Picture pic = picture(100, 50);
    // The wrap mode is still top-and-bottom here. The page anchor alone is enough to leave the
    // flow position alone.
    pic.common.vert_rel_to = model::VertRelTo::Page;
    const BoundingBox area{0, 0, 500, 800};
    EXPECT_DOUBLE_EQ(layout_picture_with_caption(env.engine, env.tree, env.tree.root, pic, area, area, area, area,
                                                 env.bins, env.styles, kAlignLeft, 100, 0, 0, 0),
                     100);
}

// ---- Caption paragraph lists ---------------------------------------------------------

model::Control auto_number(uint16_t number, uint8_t format, char32_t prefix = 0, char32_t suffix = 0) {
    model::AutoNumber an;
    an.number = number;
    an.format = format;
    // A prefix or suffix of 0 means that no character is written, so the defaults give a bare
    // number.
    an.prefix_char = prefix;
    an.suffix_char = suffix;
    return model::Control::make<model::ControlKind::AutoNumber>(an);
}

// The caption's text once its number is put in.
std::string numbered_text(const model::HwpParagraph& p) {
    // The number is put into the composed lines, not into the paragraph, so composing has to come
    // first and p keeps its text. The runs are then joined without separators, which makes the
    // result independent of how the insertion divides them.
    text::ComposedParagraph cp = text::compose_paragraph(p);
    insert_caption_number(cp, p);
    std::string out;
    for (const auto& line : cp.lines)
        for (const auto& r : line.runs) out += r.text;
    return out;
}

// This paragraph has no char_offsets, so nothing tells where the control stood, and the two
// adjoining spaces mark the place for the number.
std::string with_number(std::vector<model::Control> controls) {
    model::HwpParagraph p = paragraph("표  제목");
    p.controls = std::move(controls);
    return numbered_text(p);
}

// The number goes between the two spaces and both remain. Prefix and suffix go directly around the
// digits. Where a caption holds two auto numbers, only the first is put in: 4 appears and 5 does
// not.
TEST(CaptionList, NumberGoesIntoTheDoubleSpace) {
    EXPECT_EQ(with_number({auto_number(3, 0)}), "표 3 제목");
    EXPECT_EQ(with_number({auto_number(3, 9)}), "표 3 제목");  // unknown formats are decimal
    EXPECT_EQ(with_number({auto_number(2, 0, U'(', U')')}), "표 (2) 제목");
    EXPECT_EQ(with_number({auto_number(4, 0), auto_number(5, 0)}), "표 4 제목");
}

// A caption as the readers give it: the auto number's 8-unit slot leaves a
// space in the text, and the number takes that place, also where no space
// surrounds it in the source.
std::string with_placed_number(const std::u32string& text, size_t slot) {
    model::HwpParagraph p = paragraph("");
    uint32_t u = 0;
    // Each character counts one unit, except the one at slot, which stands for the control and
    // counts eight. For "표 가  제목" with slot 1 the offsets are 0, 1, 9, 10, 11, 12, 13 and
    // char_count is 14 + 1 = 15. The jump from 1 to 9 is what shows the control's place.
    for (size_t i = 0; i < text.size(); ++i) {
        base::append_utf8(p.text, text[i]);
        p.char_offsets.push_back(u);
        u += i == slot ? 8 : 1;
    }
    p.char_count = u + 1;
    p.controls = {auto_number(7, 0)};
    return numbered_text(p);
}

// The slot wins over a double space elsewhere: in the first and third texts the double space stays
// as it was. The number replaces the slot's own space, so no space is added around it, as in
// "표7가". In the second text the neighbouring spaces are separate characters and survive.
TEST(CaptionList, NumberTakesThePlaceItsControlLeft) {
    EXPECT_EQ(with_placed_number(U"[그림 캡션 ]  ", 6), "[그림 캡션7]  ");
    EXPECT_EQ(with_placed_number(U"그림   제목", 3), "그림 7 제목");
    EXPECT_EQ(with_placed_number(U"표 가  제목", 1), "표7가  제목");
}

TEST(CaptionList, HeightsFromComposedLines) {
    Env env;
    std::vector<model::HwpParagraph> paras{
        paragraph("가나다", {segment(1000, 600, 0), segment(1000, 600, 1), segment(1000, 600, 2)})};
    // The spacing after the last line does not count: 3 × 1000 + 2 × 600 = 4200 HWPUNIT, which is
    // 56 px.
    EXPECT_NEAR(measure_paragraph_list_height(env.engine, paras), 56.0, 1e-9);
    model::HwpParagraph empty;
    std::vector<model::HwpParagraph> one_empty{empty};
    // A paragraph with neither text nor line segments still takes 400 HWPUNIT, or 5.33 px. A list
    // without paragraphs takes nothing at all, as the next check shows.
    EXPECT_NEAR(measure_paragraph_list_height(env.engine, one_empty), 400.0 * 96 / 7200, 1e-9);
    EXPECT_DOUBLE_EQ(measure_paragraph_list_height(env.engine, {}), 0.0);
}

// ---- Note marks ------------------------------------------------------------------------

TEST(NoteMarks, MarkFollowsTheCharacterBeforeTheNote) {
    RenderTree tree = layout::make_page_tree(800, 1000, 0);
    model::HwpParagraph p;
    p.text = "0123456789abcdefg";
    // Characters 0 to 12 keep their own index as offset, and character 13 jumps to 21. The eight
    // units between are the footnote control, so the note belongs after character 12.
    for (uint32_t i = 0; i < 17; ++i) p.char_offsets.push_back(i < 13 ? i : i + 8);  // a control before character 13
    model::Note note;
    note.number = 12;
    p.controls.push_back(model::Control::make<model::ControlKind::Footnote>(note));

    text::TextStyle style;
    style.font_size = 10.0;
    style.font_family = "serif";
    layout::TextRunNode run;
    run.text = "abcdefg";
    run.style = style;
    // The run starts at character 10, so "a", "b" and "c" are characters 10 to 12 and the mark has
    // to stand after "c", inside the run.
    run.char_offset = 10;
    std::vector<RenderNode> nodes;
    nodes.push_back(tree.make_node(layout::TextLineNode{}, BoundingBox{20, 100, 300, 16}));
    nodes[0].children.push_back(tree.make_node(run, BoundingBox{50, 100, 70, 16}));
    add_note_reference_marks(tree, nodes, p);
    // The run is not split. The mark is appended to the line as a second child and placed over the
    // run by its x: 50 plus the width of "abc" in the run's own style.
    ASSERT_EQ(nodes[0].children.size(), 2u);
    const RenderNode& mark = nodes[0].children[1];
    const auto* m = mark.as<layout::TextRunNode>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->text, "12)");
    EXPECT_NEAR(mark.bbox.x, 50 + text::measure_text_width("abc", style), 1e-9);
    EXPECT_DOUBLE_EQ(m->style.font_size, 7.0);  // max(0.6 × 10, 7)

    // Marks that the paragraph layout placed are not doubled.
    std::vector<RenderNode> marked;
    marked.push_back(tree.make_node(layout::TextLineNode{}, BoundingBox{20, 100, 300, 16}));
    marked[0].children.push_back(tree.make_node(layout::FootnoteMarkerNode{}, BoundingBox{50, 100, 5, 16}));
    add_note_reference_marks(tree, marked, p);
    EXPECT_EQ(marked[0].children.size(), 1u);
}

// Every line of a footnote stands for its paragraph's stored line (the first
// paragraph's lines too, which the area sets itself); a note's own number
// stands in the place of its number control, an added number in none.
TEST(NoteMarks, FootnoteLinesNameTheirStoredLineAndTheNumberItsPlace) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<uint32_t> offsets;
        bool own_number;
    };
    // With its own number, the note's text begins with a space that stands for the control and
    // takes units 0 to 7, so "a" is at unit 8. Without one, the offsets simply count the
    // characters.
    for (const Case& c : {Case{"own number", " abcdef", {0, 8, 9, 10, 11, 12, 13}, true},
                          Case{"added number", "abcdef", {0, 1, 2, 3, 4, 5}, false}}) {
        // The second line's text_start must be a unit offset, so it is read from the offsets: 11
        // in the first case and 4 in the second. Using the character index 4 in both would point
        // into the control's units.
        model::HwpParagraph first = paragraph(c.text, {segment(1000, 600), segment(1000, 600, c.offsets[4])});
        first.char_offsets = c.offsets;
        if (c.own_number) {
            model::AutoNumber n;
            n.number_type = model::NumberType::Footnote;
            first.controls.push_back(model::Control::make<model::ControlKind::AutoNumber>(n));
        }
        model::Note note;
        note.number = 1;
        note.paragraphs = {first, paragraph("ghi")};
        model::HwpParagraph body = paragraph("x");
        body.controls.push_back(model::Control::make<model::ControlKind::Footnote>(note));
        const std::vector<model::HwpParagraph> paras{body};
        Env env;
        const RenderNode area = layout::layout_footnote_area(
            env.engine, env.tree, {text::FootnoteRef(text::FootnoteRef::Body{0, 0, 1})}, env.section(paras),
            BoundingBox{0, 0, 600, 800}, BoundingBox{0, 700, 600, 100}, model::NoteShape{});
        std::vector<uint32_t> lines;
        for (const auto* n : layout::find_render_nodes(area, RenderNodeKind::TextLine)) {
            const auto* tl = n->as<layout::TextLineNode>();
            // segment is optional and is read on the next line, so a line without one has to end
            // the test here.
            ASSERT_TRUE(tl->segment) << c.name;
            lines.push_back(tl->segment->line_index);
        }
        EXPECT_EQ(lines, (std::vector<uint32_t>{0, 1, 0})) << c.name;
        const auto runs = layout::find_render_nodes(area, RenderNodeKind::TextRun);
        ASSERT_FALSE(runs.empty());
        const auto* number = runs.front()->as<layout::TextRunNode>();
        EXPECT_EQ(number->text, "1)") << c.name;
        // Offset 0 and no offset are different answers. The note's own number stands at the
        // control's units, which begin at 0, while an added number has no place in the stored text
        // and must not claim one.
        EXPECT_EQ(number->char_offset, c.own_number ? std::optional<uint64_t>(0) : std::nullopt) << c.name;
    }
}

// ---- Vertical cell text -------------------------------------------------------------

TEST(VerticalCellText, BracketsTakeVerticalFormsAndLatinTurns) {
    Env env;
    std::vector<model::HwpParagraph> paras{paragraph("(가)AB")};
    std::vector<text::ComposedParagraph> composed{text::compose_paragraph(paras[0])};
    RenderNode cell = env.tree.make_node(layout::TableCellNode{}, BoundingBox{0, 0, 100, 200});
    // The five characters give five runs. Direction 1 replaces the brackets with their vertical
    // presentation forms without turning the Hangul syllable, and sets the Latin letters at 90
    // degrees.
    layout_vertical_cell_text(env.engine, env.tree, cell, composed, paras, env.styles, BoundingBox{0, 0, 100, 200}, 0, 1,
                              0, std::nullopt, 0, nullptr);
    const auto runs = layout::find_render_nodes(cell, RenderNodeKind::TextRun);
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[0]->as<layout::TextRunNode>()->text, "\xEF\xB8\xB5");  // U+FE35
    EXPECT_EQ(runs[1]->as<layout::TextRunNode>()->text, "가");
    EXPECT_EQ(runs[2]->as<layout::TextRunNode>()->text, "\xEF\xB8\xB6");  // U+FE36
    EXPECT_DOUBLE_EQ(runs[1]->as<layout::TextRunNode>()->rotation, 0.0);
    EXPECT_DOUBLE_EQ(runs[3]->as<layout::TextRunNode>()->rotation, 90.0);

    // Direction 2 keeps Latin letters upright.
    RenderNode upright = env.tree.make_node(layout::TableCellNode{}, BoundingBox{0, 0, 100, 200});
    layout_vertical_cell_text(env.engine, env.tree, upright, composed, paras, env.styles, BoundingBox{0, 0, 100, 200}, 0,
                              2, 0, std::nullopt, 0, nullptr);
    // The same composed paragraph is laid out again into a fresh cell, so the count of five covers
    // this second pass alone. Index 3 is the letter A in both.
    const auto runs2 = layout::find_render_nodes(upright, RenderNodeKind::TextRun);
    ASSERT_EQ(runs2.size(), 5u);
    EXPECT_DOUBLE_EQ(runs2[3]->as<layout::TextRunNode>()->rotation, 0.0);
}

}  // namespace
}  // namespace drel::shape

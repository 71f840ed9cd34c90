// Placement of drawing-object and floating-equation controls.
#include <gtest/gtest.h>

#include "renderer/layout/shape_layout/shape_fixture.h"

namespace drel::shape {
namespace {

using namespace fixture;
using layout::RenderNodeKind;

// Page and column share their origin and height and differ in width (600 against 300), while the
// paper starts at 0 and is larger. A width therefore shows which area a size was taken from.
const BoundingBox kPaper{0, 0, 800, 1000};
const BoundingBox kPage{100, 100, 600, 800};
const BoundingBox kColumn{100, 100, 300, 800};

// Relative sizes are hundredths of a percent of the reference area: 5000 of the page's 600 gives
// 300, and 2500 of the paper's 1000 gives 250. A width relative to Para uses the column, so 5000
// of 300 gives 150.
TEST(ShapePlacement, RelativeSizes) {
    Env env;
    model::CommonObjAttr c;
    c.width_rel_to = model::SizeRelTo::Page;
    c.width = 5000;
    c.height_rel_to = model::SizeRelTo::Paper;
    c.height = 2500;
    EXPECT_EQ(shape_size_px(env.engine, c, kColumn, kPage, kPaper), (std::pair<double, double>{300, 250}));
    c.width_rel_to = model::SizeRelTo::Para;
    c.height_rel_to = model::SizeRelTo::Page;
    EXPECT_EQ(shape_size_px(env.engine, c, kColumn, kPage, kPaper), (std::pair<double, double>{150, 200}));
    c.width_rel_to = model::SizeRelTo::Absolute;
    // The field is unsigned, but an absolute size is read back as signed. With 75 HWPUNIT to the
    // pixel, -7200 becomes -96 px and not a huge width.
    c.width = static_cast<uint32_t>(-7200);
    c.height_rel_to = model::SizeRelTo::Absolute;
    c.height = 7200;
    EXPECT_EQ(shape_size_px(env.engine, c, kColumn, kPage, kPaper), (std::pair<double, double>{-96, 96}));
}

// Column and Para both take the height from the column box: 25% of 800 is 200.
TEST(ShapePlacement, HeightRelativeToTheColumnIsAShareOfIt) {
    Env env;
    model::CommonObjAttr c;
    c.height_rel_to = model::SizeRelTo::Column;
    c.height = 2500;
    EXPECT_EQ(shape_size_px(env.engine, c, kColumn, kPage, kPaper).second, 200.0);
    c.height_rel_to = model::SizeRelTo::Para;
    EXPECT_EQ(shape_size_px(env.engine, c, kColumn, kPage, kPaper).second, 200.0);
}

// Wraps the shape as control 0 of a single empty paragraph, which is where `place` looks by
// default.
std::vector<model::HwpParagraph> holding(model::ShapeObject shape) {
    std::vector<model::HwpParagraph> paras(1, paragraph("", 0));
    paras[0].controls.push_back(model::Control::make<model::ControlKind::Shape>(std::move(shape)));
    return paras;
}

// Lays out one control of paragraph 0 and returns the box of the root's first child, or a zero box
// if nothing was added. Use a fresh Env for each call, since nodes from an earlier call would
// still come first. The default `para_y` equals the column's top.
BoundingBox place(Env& env, std::vector<model::HwpParagraph>& paras, size_t control = 0, double para_y = 100) {
    const auto section = env.section(paras);
    shape::layout_shape_control(env.engine, env.tree, env.tree.root, paras, 0, control, section, kColumn, kPage, kPaper,
                         para_y, 1, {});
    return env.tree.root.children.empty() ? BoundingBox{} : env.tree.root.children[0].bbox;
}

// Half of the page's 600 is 300. A current width of 200 gives way to that, while a current width
// of 400 is larger and is kept.
TEST(ShapePlacement, PageRelativeWidthUnlessTheCurrentSizeIsWider) {
    for (auto [current, width] : {std::pair{200.0, 300.0}, {400.0, 400.0}}) {
        auto shape = rectangle(current, 50);
        shape.common().width_rel_to = model::SizeRelTo::Page;
        shape.common().width = 5000;
        shape.common().horz_rel_to = model::HorzRelTo::Page;
        shape.common().vert_rel_to = model::VertRelTo::Page;
        Env env;
        auto paras = holding(shape);
        EXPECT_EQ(place(env, paras), (BoundingBox{100, 100, width, 50})) << current;
    }
}

// An entry in `inline_positions` for this paragraph and control overrides the computed place; the
// size still comes from the shape.
TEST(ShapePlacement, TreatAsCharKeepsTheRecordedPosition) {
    auto shape = rectangle(40, 20);
    shape.common().treat_as_char = true;
    auto paras = holding(shape);
    Env env;
    env.tree.inline_positions[layout::make_inline_position_key(0, 0, 0, CellPath{})] = layout::InlinePosition{333, 444};
    EXPECT_EQ(place(env, paras), (BoundingBox{333, 444, 40, 20}));
    // A second Env starts with no recorded positions, so the same paragraphs take the fallback
    // path.
    Env fallback;
    EXPECT_EQ(place(fallback, paras), (BoundingBox{100, 100, 40, 20}));  // the paragraph's left edge and top
}

// The object is placed against column and paragraph, so without the caption it would sit at (100,
// 100). Any difference from that point in a test is the caption's doing.
model::ShapeObject with_caption(model::CaptionDirection dir, std::vector<model::HwpParagraph> paras) {
    auto shape = rectangle(100, 50);
    shape.common().horz_rel_to = model::HorzRelTo::Column;
    shape.common().vert_rel_to = model::VertRelTo::Para;
    model::Caption cap;
    cap.direction = dir;
    // 2000 HWPUNIT is 26.67 px and the gap of 850 is 11.33 px, which add up to 38 px for a caption
    // at the side.
    cap.width = 2000;
    cap.gap = 850;
    cap.paragraphs = std::move(paras);
    shape.drawing()->caption.emplace(std::move(cap));
    return shape;
}

TEST(ShapePlacement, LeftCaptionMovesTheObjectRight) {
    Env env;
    auto paras = holding(with_caption(model::CaptionDirection::Left, {paragraph("캡션")}));
    // 100 + 26.67 + 11.33 = 138; the object keeps its own width and height.
    EXPECT_EQ(place(env, paras), (BoundingBox{138, 100, 100, 50}));
    const auto lines = layout::find_render_nodes(env.tree.root, RenderNodeKind::TextLine);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->bbox.x, 100.0);  // the caption starts at the object's unshifted x
    // The object is created before its caption, even though the caption lies to its left, so it
    // can be found at `children[0]`.
    EXPECT_GT(lines[0]->id, env.tree.root.children[0].id);
}

// For a caption above, the height of its lines and the gap push the object down; the caption's
// width plays no part in the shift.
TEST(ShapePlacement, TopCaptionMovesTheObjectDown) {
    Env env;
    auto paras = holding(with_caption(model::CaptionDirection::Top, {paragraph("a"), paragraph("b")}));
    // Two lines of 1200 HWPUNIT (16 px) and a gap of 850 (11.33 px).
    const BoundingBox box = place(env, paras);
    EXPECT_NEAR(box.y, 100 + 32 + 11.333, 0.01);
    const auto lines = layout::find_render_nodes(env.tree.root, RenderNodeKind::TextLine);
    ASSERT_EQ(lines.size(), 2u);
    // The first caption line takes over the top the object would have had without a caption.
    EXPECT_EQ(lines[0]->bbox.y, 100.0);
}

// The caption text has two spaces after the word, and the number is inserted between them, which
// leaves one space on each side of the 2.
TEST(ShapePlacement, CaptionShowsItsAutomaticNumber) {
    model::HwpParagraph caption = paragraph("그림  ");
    model::AutoNumber number;
    number.number_type = model::NumberType::Picture;
    number.number = 2;
    caption.controls.push_back(model::Control::make<model::ControlKind::AutoNumber>(number));
    Env env;
    auto paras = holding(with_caption(model::CaptionDirection::Bottom, {caption}));
    place(env, paras);
    // The runs are joined before comparing, so the test does not depend on how the number splits
    // the line into runs.
    std::string text;
    for (const auto* run : layout::find_render_nodes(env.tree.root, RenderNodeKind::TextRun))
        text += run->as<layout::TextRunNode>()->text;
    EXPECT_EQ(text, "그림 2 ");
}

// A default paragraph has no line segments to measure, so a height of 400 HWPUNIT stands in: 400 /
// 75 = 5.333 px.
TEST(ShapePlacement, CaptionParagraphWithoutLinesCountsFourHundredUnits) {
    Env env;
    model::Caption cap;
    model::HwpParagraph p;
    cap.paragraphs.push_back(p);
    EXPECT_NEAR(caption_height_px(env.engine, cap), 5.333, 0.001);
}

// The three calls share one tree, so a node added by any of them fails the final check.
TEST(ShapePlacement, IndicesOutOfRangeAndOtherControlsAddNothing) {
    Env env;
    auto paras = holding(rectangle(10, 10));
    paras[0].controls.push_back(model::Control::make<model::ControlKind::Bookmark>(model::Bookmark{}));
    const auto section = env.section(paras);
    // Control 5 of a paragraph that has two.
    shape::layout_shape_control(env.engine, env.tree, env.tree.root, paras, 0, 5, section, kColumn, kPage, kPaper, 0,
                                1, {});
    // Paragraph 3 of a list that has one.
    shape::layout_shape_control(env.engine, env.tree, env.tree.root, paras, 3, 0, section, kColumn, kPage, kPaper, 0,
                                1, {});
    // Both indices are valid here, but control 1 is a bookmark, which has no shape to draw.
    shape::layout_shape_control(env.engine, env.tree, env.tree.root, paras, 0, 1, section, kColumn, kPage, kPaper, 0,
                                1, {});
    EXPECT_TRUE(env.tree.root.children.empty());
}

// The equation is 40 by 20 px (3000 and 1500 HWPUNIT). `baseline` is a percentage of the height,
// so 50 puts it 10 px below the equation's top.
std::vector<model::HwpParagraph> equation_paragraph(int16_t baseline, bool with_segments) {
    model::Equation eq;
    eq.script = "a over b";
    eq.font_size = 1000;
    eq.common.width = 3000;
    eq.common.height = 1500;
    eq.baseline = baseline;
    // Red is in the low byte, so 0x0000FF is written out as #ff0000.
    eq.color = 0x0000FF;
    std::vector<model::HwpParagraph> paras(1, paragraph("", 0));
    // Without line segments the layout has no line baseline to align with and must work one out
    // from the equation itself.
    if (!with_segments) paras[0].line_segs.clear();
    paras[0].controls.push_back(model::Control::make<model::ControlKind::Equation>(eq));
    return paras;
}

// The equation's top is the paragraph's top plus the line's baseline minus the equation's own: 100
// + 13.6 - 10 = 103.6. Without a line it is 100 + 17 - 10 = 107.
TEST(ShapePlacement, FloatingEquationSitsOnTheLineBaseline) {
    Env env;
    auto paras = equation_paragraph(50, true);
    // Height 20 px, baseline 10 px; the line's baseline is 1020 HWPUNIT (13.6 px) down.
    const BoundingBox box = place(env, paras);
    EXPECT_EQ(box.x, 100.0);
    EXPECT_NEAR(box.y, 103.6, 1e-9);
    EXPECT_EQ(box.width, 40.0);
    EXPECT_EQ(box.height, 20.0);
    const auto* eq = env.tree.root.children[0].as<layout::EquationNode>();
    EXPECT_EQ(eq->color_text, "#ff0000");
    EXPECT_EQ(eq->source.control_index, 0u);

    Env no_lines;
    auto bare = equation_paragraph(50, false);
    // No line: the baseline is the larger of b (10) and 0.85 × 20 (17).
    EXPECT_NEAR(place(no_lines, bare).y, 107.0, 1e-9);
}

// A recorded inline position gives a treat-as-char shape its place, but for an equation it means
// the line has drawn it. Adding a node here would show it twice.
TEST(ShapePlacement, EquationAlreadyDrawnInALineIsNotDrawnAgain) {
    Env env;
    env.tree.inline_positions[layout::make_inline_position_key(0, 0, 0, CellPath{})] = layout::InlinePosition{1, 2};
    auto paras = equation_paragraph(50, true);
    place(env, paras);
    EXPECT_TRUE(env.tree.root.children.empty());
}

}  // namespace
}  // namespace drel::shape

// Vertical writing in text boxes: columns from right to left, presentation
// forms, turned Latin letters, cut columns.
#include <gtest/gtest.h>

#include "base/utf.h"
#include "renderer/layout/shape_layout/shape_fixture.h"

namespace drel::shape {
namespace {

using namespace fixture;
using layout::RenderNodeKind;

// The 5 comes back as the second member of cell_path in RunsCarryTheirPlaceInTheBox, so changing
// it here breaks that expectation.
const ShapeSource kSource{5, 0, CellPath{}};

// One glyph as laid out: the box is that of the TextLine node, while text and rotation come from
// the run inside it.
struct Placed {
    std::string text;
    BoundingBox box;
    double rotation;
};

// Flattens the laid-out nodes in child order, expecting one TextLine with exactly one run for each
// glyph; the tests index the result by glyph, not by column.
std::vector<Placed> placed(const RenderNode& parent) {
    std::vector<Placed> out;
    for (const auto& line : parent.children) {
        EXPECT_TRUE(line.is(RenderNodeKind::TextLine));
        EXPECT_EQ(line.children.size(), 1u);
        const auto* run = line.children.at(0).as<layout::TextRunNode>();
        out.push_back({run->text, line.bbox, run->rotation});
    }
    return out;
}

// Lays the paragraphs out in a fresh Env and returns copies, so the result outlives the render
// tree. Direction 1 turns Latin letters, 2 keeps them upright.
std::vector<Placed> lay(const std::vector<model::HwpParagraph>& paras, const BoundingBox& inner, uint8_t direction = 1,
                        uint8_t valign = 0) {
    Env env;
    auto ctx = env.ctx();
    layout_vertical_text_box(ctx, env.tree.root, paras, valign, inner, direction, kSource);
    return placed(env.tree.root);
}

TEST(VerticalText, ColumnIsCutAtTheBoxBottom) {
    // 12 px Hangul: nine need 108 px, the box is 100 px high.
    auto got = lay({paragraph("가나다라마바사아자")}, BoundingBox{0, 0, 100, 100});
    ASSERT_EQ(got.size(), 8u);
    // The eighth glyph starts at 7 × 12 = 84 px and ends at 96; a ninth would end at 108, below
    // the box, and is dropped rather than moved to a new column.
    EXPECT_EQ(got[7].box.y, 84.0);
    EXPECT_EQ(got[7].text, "아");
}

TEST(VerticalText, BracketsTakeVerticalFormsPunctuationTurns) {
    auto got = lay({paragraph("(가),A")}, BoundingBox{0, 0, 100, 200});
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0].text, "\uFE35");
    EXPECT_EQ(got[0].rotation, 0.0);
    // A bracket advances half a glyph down the column but keeps the full 12 px across it.
    EXPECT_EQ(got[0].box.height, 6.0);
    EXPECT_EQ(got[0].box.width, 12.0);
    EXPECT_EQ(got[1].text, "가");
    EXPECT_EQ(got[2].text, "\uFE36");
    // The comma has no vertical form, so the character stays as it is and is turned instead.
    EXPECT_EQ(got[3].text, ",");
    EXPECT_EQ(got[3].rotation, 90.0);
    EXPECT_EQ(got[4].text, "A");  // direction 1: turned, half advance
    EXPECT_EQ(got[4].rotation, 90.0);
    EXPECT_EQ(got[4].box.height, 6.0);
    EXPECT_EQ(got[4].box.width, 12.0);

    auto upright = lay({paragraph("A")}, BoundingBox{0, 0, 100, 200}, 2);
    ASSERT_EQ(upright.size(), 1u);
    EXPECT_EQ(upright[0].rotation, 0.0);
    // Upright, the letter's sides swap against the turned case: a full 12 px advance and 6 px
    // across.
    EXPECT_EQ(upright[0].box.height, 12.0);
    EXPECT_EQ(upright[0].box.width, 6.0);
}

TEST(VerticalText, ColumnsRunFromRightToLeft) {
    // Two paragraphs of one line each, 20 px lines.
    auto a = paragraph("가");
    auto b = paragraph("나", 1500);
    a.line_segs[0].line_height = b.line_segs[0].line_height = 1500;
    auto got = lay({a, b}, BoundingBox{0, 0, 100, 100});
    ASSERT_EQ(got.size(), 2u);
    // The 20 px column spans 80 to 100, and a 12 px glyph leaves (20 - 12) / 2 = 4 px on each
    // side.
    EXPECT_EQ(got[0].box.x, 80 + 4);  // first column against the right edge, glyph centred
    EXPECT_EQ(got[1].box.x, 60 + 4);

    // The vertical alignment shifts the columns sideways: two take 40 of 100 px, leaving 30 px on
    // each side, so they start at 50 and 30.
    auto centred = lay({a, b}, BoundingBox{0, 0, 100, 100}, 1, 1);
    EXPECT_EQ(centred[0].box.x, 50 + 4);
    EXPECT_EQ(centred[1].box.x, 30 + 4);
}

TEST(VerticalText, LineFeedsMakeNoGlyph) {
    auto got = lay({paragraph("가\n나")}, BoundingBox{0, 0, 100, 100});
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].box.y, 12.0);
}

TEST(VerticalText, EmptyParagraphKeepsItsColumn) {
    auto a = paragraph("가"), empty = paragraph(""), c = paragraph("다");
    // Goes through pointers because a braced list of the paragraphs themselves would change
    // copies.
    for (auto* p : {&a, &empty, &c}) p->line_segs[0].line_height = 1500;
    auto got = lay({a, empty, c}, BoundingBox{0, 0, 100, 100});
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].box.x, 40 + 4);  // one 20 px column left empty between them
}

TEST(VerticalText, NothingToDrawMakesNoNode) {
    EXPECT_TRUE(lay({paragraph(""), paragraph("\n")}, BoundingBox{0, 0, 100, 100}).empty());
}

TEST(VerticalText, RunsCarryTheirPlaceInTheBox) {
    Env env;
    auto ctx = env.ctx();
    layout_vertical_text_box(ctx, env.tree.root, std::vector<model::HwpParagraph>{paragraph("가나")}, 0,
                             BoundingBox{0, 0, 50, 50}, 1, kSource);
    ASSERT_EQ(env.tree.root.children.size(), 2u);
    const auto& line = env.tree.root.children[1];
    const auto* run = line.children.at(0).as<layout::TextRunNode>();
    EXPECT_EQ(line.id + 1, line.children[0].id);
    // Counts characters, not bytes: the first syllable alone is three bytes in UTF-8.
    EXPECT_EQ(run->char_offset, 1u);
    EXPECT_TRUE(run->ends_paragraph);
    EXPECT_TRUE(run->is_vertical);
    EXPECT_EQ(run->baseline, 12 * 0.85);
    EXPECT_EQ(run->cell_path, (CellPath{std::vector<CellPathEntry>{{0, 0, 0, 1}}, 5}));
    EXPECT_FALSE(env.tree.root.children[0].children[0].as<layout::TextRunNode>()->ends_paragraph);
}

TEST(VerticalText, TextBoxOfAShapeWithVerticalDirection) {
    auto shape = rectangle(100, 100);
    auto tb = text_box({paragraph("(가)")});
    // Must be set before the move below; the vertical bracket forms expected at the end show that
    // the shape's text took the vertical path.
    tb.list_attr = 1;
    shape.drawing()->text_box = std::move(tb);
    Env env;
    auto ctx = env.ctx();
    layout_shape_object(ctx, env.tree.root, shape, BoundingBox{0, 0, 100, 100}, kSource, {});
    EXPECT_EQ(run_texts(env.tree.root), (std::vector<std::string>{"\uFE35", "가", "\uFE36"}));
}

TEST(VerticalText, PresentationForms) {
    const std::pair<char32_t, char32_t> cases[] = {
        {U'(', 0xFE35}, {0xFF08, 0xFE35}, {U')', 0xFE36}, {U'[', 0xFE39}, {0xFF3D, 0xFE3A}, {U'{', 0xFE37},
        {U'}', 0xFE38}, {U'_', 0xFE33},   {U'~', 0xFE34}, {0x2013, 0xFE32}, {0x2015, 0xFE31}, {0x2026, 0xFE19},
        {0x2500, 0x2502}, {0x3008, 0xFE3F}, {0x300B, 0xFE3E}, {0x300E, 0xFE43}, {0x3011, 0xFE3C},
    };
    for (auto [c, form] : cases) EXPECT_EQ(vertical_form(c), form) << std::hex << uint32_t(c);
    // Without a form the result tests false, which is why the comma above keeps its own character.
    for (char32_t c : {U',', U'-', U'.', U'<', U'>', U'A'}) EXPECT_FALSE(vertical_form(c));
}

}  // namespace
}  // namespace drel::shape

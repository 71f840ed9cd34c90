// Paragraph blocks: positions, runs, margins, line spacing and decorations.

#include <gtest/gtest.h>

#include "smart_export/builders.h"
#include "smart_export/smart_export_fixture.h"

namespace drel::smart_export {
namespace {

using testing::expect_sound_paragraph;
using testing::Fixture;
using testing::paragraph_block;
using testing::text_run;

// Builds paragraph blocks from JSON and checks the text, character positions, style records and
// line geometry that come out. Each test sets up a fixture, adjusts a block and passes it through
// build, which also runs the shared soundness check when building succeeds and looks up the
// paragraph shape by id. Style records pile up in the fixture's document info, so tests that count
// or compare ids depend on what was built before in the same fixture. Lengths go in as pixels and
// come out at 75 units per pixel, doubled in paragraph shape margins and fixed line spacing.
struct Built {
    Result<model::HwpParagraph> p;
    // Points into the fixture's para_shapes and stays null when building failed. Another build in
    // the same fixture adds to that list and may move its elements, so read the shape before
    // building again.
    const model::ParaShape* shape = nullptr;
};

Built build(Fixture& f, const Json& block, double x0 = 0, double y0 = 0, double width0 = 600) {
    Built b{build_paragraph_block(f.context, block, x0, y0, width0)};
    if (b.p) {
        expect_sound_paragraph(f.info(), *b.p);
        b.shape = &f.info().para_shapes[b.p->para_shape_id];
    }
    return b;
}

// A paragraph without runs still gets one line segment and a count of 1, which is the paragraph
// end mark. With no text size to compare against, positioned mode falls back to 100 percent.
// Otherwise the spacing is fixed, and 3000 is a 20 px line: 20 × 75 × 2.
TEST(SmartExportParagraph, EmptyRuns) {
    for (bool positioned : {false, true}) {
        Fixture f(positioned);
        const auto b = build(f, paragraph_block(Json::array()));
        ASSERT_TRUE(b.p);
        EXPECT_EQ(b.p->text, "");
        EXPECT_TRUE(b.p->char_shapes.empty());
        EXPECT_EQ(b.p->char_count, 1u);
        ASSERT_EQ(b.p->line_segs.size(), 1u);
        EXPECT_EQ(b.p->line_segs[0].tag, 0x60000u);
        EXPECT_TRUE(b.p->has_para_text);
        if (positioned) {
            EXPECT_EQ(b.shape->line_spacing_type, model::LineSpacingType::Percent);
            EXPECT_EQ(b.shape->line_spacing, 100);
        } else {
            EXPECT_EQ(b.shape->line_spacing_type, model::LineSpacingType::Fixed);
            EXPECT_EQ(b.shape->line_spacing, 3000);
        }
    }
}

TEST(SmartExportParagraph, LineSegmentAndLineSpacing) {
    Fixture f;
    Json block = paragraph_block(Json::array({text_run("ab")}), 10, 40, 300);
    // Half a pixel is below the smallest line height, so the line is raised to 1 px. That gives 75
    // units in the segment and 150 in the paragraph shape, where the value is doubled.
    block["line"] = 0.5;
    const auto b = build(f, block, 0, 10);
    ASSERT_TRUE(b.p);
    const auto& seg = b.p->line_segs[0];
    EXPECT_EQ(seg.line_height, 75);
    EXPECT_EQ(seg.text_height, 60);            // 0.8 px
    EXPECT_EQ(seg.baseline_distance, 53);      // 0.7 px
    // Measured from the origin passed to build, not from the page: (40 - 10) × 75 = 2250.
    EXPECT_EQ(seg.vertical_pos, 2250);         // 30 px below the origin
    EXPECT_EQ(seg.segment_width, 22500);
    EXPECT_EQ(b.shape->line_spacing, 150);
    EXPECT_EQ(b.shape->line_spacing2, 150u);
    EXPECT_EQ(b.shape->margin_left, 1500);     // 2 × U(10)
    EXPECT_EQ(b.p->text, "ab");
    EXPECT_EQ(f.context.preview_text, "ab\n");
}

// A left-aligned paragraph that fits on one line gets 48 px more room on the right, which is 48 ×
// 75 × 2 = 7200 units off the margin. It needs a height, and the cases fix the limits: 42 passes
// and 42.5 does not, 100 characters pass and 101 do not.
TEST(SmartExportParagraph, OneLineSlack) {
    struct Case {
        const char* name;
        Json extra;
        size_t chars;
        bool positioned;
        double x0;
        int32_t right_margin;
    };
    // width0 600, width 300 at x = x0: right margin without slack 2 × U(300) = 45000.
    const Case cases[] = {
        {"slack 48", {{"height", 42}}, 10, false, 0, 45000 - 7200},
        {"no height", Json::object(), 10, false, 0, 45000},
        {"two lines", {{"height", 42.5}}, 10, false, 0, 45000},
        {"right", {{"height", 42}, {"align", "right"}}, 10, false, 0, 45000},
        {"101 characters", {{"height", 42}}, 101, false, 0, 45000},
        {"100 characters", {{"height", 42}}, 100, false, 0, 45000 - 7200},
        {"positioned inner box", {{"height", 42}, {"align", "right"}}, 10, true, 5, 0},
        {"positioned page", {{"height", 42}}, 10, true, 0, 45000 - 7200},
    };
    for (const auto& c : cases) {
        Fixture f(c.positioned);
        // The text is split over two runs so that the character limit must apply to their sum. The
        // 101 characters become 50 and 51, and neither run would reach the limit alone.
        const std::string text(c.chars / 2, 'a');
        Json block = paragraph_block(Json::array({text_run(text), text_run(std::string(c.chars - text.size(), 'b'))}),
                                     c.x0, 0, 300);
        for (auto& [k, v] : c.extra.items()) block[k] = v;
        // The block starts exactly at the origin, so the free space is all on the right: 600 - 300
        // = 300 px. The positioned case with a nonzero origin expects a right margin of 0 in spite
        // of that space.
        const auto b = build(f, block, c.x0, 0, 600);
        ASSERT_TRUE(b.p) << c.name;
        EXPECT_EQ(b.shape->margin_right, c.right_margin) << c.name;
    }
}

TEST(SmartExportParagraph, PositionsOfTabsAstralAndBreaks) {
    Fixture f;
    // The text of a break run is dropped, while a run with break set to false counts as ordinary
    // text.
    const Json runs = Json::array({text_run("a\tb"), Json{{"break", true}, {"text", "ignored"}},
                                   text_run("\xF0\x9F\x98\x80" "c"), Json{{"break", false}, {"text", "d"}, {"size", 10},
                                                                           {"fontKey", "f"}}});
    const auto b = build(f, paragraph_block(runs));
    ASSERT_TRUE(b.p);
    EXPECT_EQ(b.p->text, "a\tb\n\xF0\x9F\x98\x80" "cd");
    // Offsets count UTF-16 units, and a tab takes eight of them. So "a" is at 0, the tab at 1, "b"
    // at 9, the break at 10, the emoji at 11 with two units, "c" at 13 and "d" at 14. The end mark
    // brings the count to 16.
    EXPECT_EQ(b.p->char_offsets.to_vector(), (std::vector<uint32_t>{0, 1, 9, 10, 11, 13, 14}));
    EXPECT_EQ(b.p->char_count, 16u);
    // The break run adds no character shape, so the second shape starts at 11, right after the
    // break.
    ASSERT_EQ(b.p->char_shapes.size(), 3u);
    EXPECT_EQ(b.p->char_shapes[0].start, 0u);
    EXPECT_EQ(b.p->char_shapes[1].start, 11u);
    EXPECT_EQ(b.p->char_shapes[2].start, 14u);
}

TEST(SmartExportParagraph, ControlCodesInRunTextBecomeSpaces) {
    Fixture f;
    // The literal is split after \x0B because a hex escape takes in every hex digit that follows,
    // and "b" is one. U+FFFF is replaced like the control codes, which leaves two spaces before
    // "d".
    const auto b = build(f, paragraph_block(Json::array({text_run("a\x0B" "b\rc\x01\xEF\xBF\xBF" "d")})));
    ASSERT_TRUE(b.p);
    EXPECT_EQ(b.p->text, "a b c  d");
    EXPECT_EQ(b.p->char_count, 9u);
}

TEST(SmartExportParagraph, LetterSpacingSegments) {
    Fixture f;
    const size_t before = f.info().char_shapes.size();
    // "a" is 500 units of 1000 at 13.33 px: 6.67 px; "W" twice that.
    Json spaced = text_run("aaWW");
    spaced["spacing"] = 2;
    const auto b = build(f, paragraph_block(Json::array({text_run("x"), spaced, text_run("y")})));
    ASSERT_TRUE(b.p);
    // One shape for each plain run, one per distinct percent of the spaced run.
    EXPECT_EQ(f.info().char_shapes.size(), before + 4);
    ASSERT_EQ(b.p->char_shapes.size(), 4u);
    EXPECT_EQ(b.p->char_shapes[1].start, 1u);
    EXPECT_EQ(b.p->char_shapes[2].start, 3u);
    EXPECT_EQ(f.info().char_shapes[b.p->char_shapes[1].char_shape_id].spacings[0], 30);
    EXPECT_EQ(f.info().char_shapes[b.p->char_shapes[2].char_shape_id].spacings[0], 15);

    Json unknown = spaced;
    unknown["fontKey"] = "nope";
    // The key resolves to an id, but no font stands behind it, so the widths needed for the
    // percentages cannot be found and the build must fail.
    f.context.font_ids.emplace("nope", 9);  // a key whose item is not in the document
    EXPECT_EQ(build(f, paragraph_block(Json::array({unknown}))).p.error(), "FONT_UNAVAILABLE");
}

TEST(SmartExportParagraph, ShapesAreNeverShared) {
    Fixture f;
    const auto a = build(f, paragraph_block(Json::array({text_run("x")})));
    const auto b = build(f, paragraph_block(Json::array({text_run("x")})));
    EXPECT_NE(a.p->para_shape_id, b.p->para_shape_id);
    EXPECT_NE(a.p->char_shapes[0].char_shape_id, b.p->char_shapes[0].char_shape_id);
    // The newest paragraph shape is the last in the list, so its id is the list size minus one.
    EXPECT_EQ(b.p->para_shape_id + 1u, f.info().para_shapes.size());
}

TEST(SmartExportParagraph, WordBreakAndAlignment) {
    struct Case {
        Json extra;
        bool bit7;
        model::Alignment align;
    };
    const Case cases[] = {
        {{{"wordBreak", "keep-all"}}, false, model::Alignment::Left},
        {{{"wordBreak", "KEEP-ALL"}}, true, model::Alignment::Left},
        {{{"wordBreak", "break-all"}, {"align", "end"}}, true, model::Alignment::Right},
        {{{"align", "center"}}, true, model::Alignment::Center},
        {{{"align", "justify"}}, true, model::Alignment::Justify},
        {{{"align", "start"}}, true, model::Alignment::Left},
    };
    for (const auto& c : cases) {
        Fixture f;
        // Both bits are set on the first shape beforehand, so a result that merely inherited them
        // would show. Bit 8 must always end up cleared. Bit 7 is cleared only by the exact
        // lowercase "keep-all"; a missing or different value leaves it set.
        f.info().para_shapes[0].attr1 |= 1u << 7;
        f.info().para_shapes[0].attr1 |= 1u << 8;
        Json block = paragraph_block(Json::array({text_run("x")}));
        for (auto& [k, v] : c.extra.items()) block[k] = v;
        const auto b = build(f, block);
        ASSERT_TRUE(b.p);
        EXPECT_EQ((b.shape->attr1 >> 7) & 1, c.bit7 ? 1u : 0u) << c.extra.dump();
        EXPECT_EQ((b.shape->attr1 >> 8) & 1, 0u);
        EXPECT_EQ(b.shape->alignment, c.align) << c.extra.dump();
    }
}

// The percentage is the line height over the text size, held between 100 and 500. A 24 px line
// with 16 px text gives 150, and 8 px gives 50, raised to 100. With 1 pt text, 100 px would give
// 7500, cut to 500. A lone break has no text size and gets 100.
TEST(SmartExportParagraph, PositionedLineSpacingPercent) {
    struct Case {
        Json runs;
        double line;
        int32_t percent;
    };
    Json big = text_run("x");
    big["size"] = 12;  // 16 px
    Json tiny = text_run("x");
    tiny["size"] = 1;
    const Case cases[] = {
        {Json::array({big}), 24, 150},
        {Json::array({big}), 8, 100},
        {Json::array({tiny}), 100, 500},
        {Json::array({Json{{"break", true}}}), 24, 100},
    };
    for (const auto& c : cases) {
        Fixture f(true);
        Json block = paragraph_block(c.runs);
        block["line"] = c.line;
        const auto b = build(f, block);
        ASSERT_TRUE(b.p);
        EXPECT_EQ(b.shape->line_spacing, c.percent) << c.runs.dump();
        EXPECT_EQ(b.shape->line_spacing_type, model::LineSpacingType::Percent);
    }
}

TEST(SmartExportParagraph, ListNumberAsTextTakesTheFirstRunStyle) {
    Fixture f;
    Json block = paragraph_block(Json::array({text_run("Item")}));
    // This format makes the number part of the text instead of a paragraph head. The prefix "03. "
    // has four characters, so the item's own shape reference starts at 4 and reuses the same id.
    block["list"] = {{"ordered", true}, {"index", 3}, {"format", "decimal-leading-zero"}};
    const auto b = build(f, block);
    ASSERT_TRUE(b.p);
    EXPECT_EQ(b.p->text, "03. Item");
    EXPECT_EQ(b.shape->head_type, model::HeadType::None);
    ASSERT_EQ(b.p->char_shapes.size(), 2u);
    EXPECT_EQ(b.p->char_shapes[0].start, 0u);
    EXPECT_EQ(b.p->char_shapes[1].start, 4u);
    EXPECT_EQ(b.p->char_shapes[0].char_shape_id, b.p->char_shapes[1].char_shape_id);

    Json numbered = paragraph_block(Json::array({text_run("Item")}));
    // Without the format the number becomes a real numbering head, and the text must stay free of
    // it.
    numbered["list"] = {{"ordered", true}, {"index", 3}};
    const auto n = build(f, numbered);
    EXPECT_EQ(n.p->text, "Item");
    EXPECT_EQ(n.shape->head_type, model::HeadType::Number);
}

// Each block breaks one field, so the message shows which check fired. A negative line is refused,
// unlike a small positive one, which is raised.
TEST(SmartExportParagraph, Failures) {
    struct Case {
        Json block;
        const char* error;
    };
    Json no_runs = paragraph_block(Json::array());
    no_runs.erase("runs");
    Json bad_line = paragraph_block(Json::array());
    bad_line["line"] = -1;
    Json no_x = paragraph_block(Json::array());
    no_x.erase("x");
    Json bad_list = paragraph_block(Json::array());
    bad_list["list"] = {{"ordered", true}, {"index", 2.5}};
    const Case cases[] = {
        {no_x, "Invalid x"},
        {bad_line, "Invalid line"},
        {no_runs, "Invalid runs"},
        {bad_list, "Invalid list start"},
    };
    for (const auto& c : cases) {
        Fixture f;
        EXPECT_EQ(build(f, c.block).p.error(), c.error) << c.block.dump();
    }
    Fixture f;
    // Ids 0 to 65535 are now taken, and the next shape would need 65536, which no longer fits in
    // 16 bits.
    f.info().para_shapes.resize(65536);
    EXPECT_EQ(build(f, paragraph_block(Json::array())).p.error(), "Style limit");
}

// The two offsets have different bases. The vertical one is taken from the paragraph's own y, (90
// - 100) × 75 = -750, while the horizontal one is taken from the origin x0 and not from the
// block's x of 20: (10 - 5) × 75 = 375.
TEST(SmartExportParagraph, DecorationsAtParagraphRelativeOffsets) {
    Fixture f;
    Json block = paragraph_block(Json::array({text_run("ab")}), 20, 100, 300);
    block["decorations"] = Json::array({Json{{"type", "shape"}, {"preset", "rect"}, {"x", 10}, {"y", 90},
                                             {"width", 40}, {"height", 20}, {"outlineWidth", 1}}});
    const auto b = build(f, block, 5, 50);
    ASSERT_TRUE(b.p);
    ASSERT_EQ(b.p->controls.size(), 1u);
    const auto& c = shape_object_inner(*b.p->controls[0].shape());
    EXPECT_EQ(c.vertical_offset, -750);   // 10 px above the paragraph
    EXPECT_EQ(c.horizontal_offset, 375);  // 5 px right of the origin
    EXPECT_EQ(c.vert_rel_to, model::VertRelTo::Para);
    EXPECT_EQ(c.horz_rel_to, model::HorzRelTo::Para);
    EXPECT_FALSE(c.flow_with_text);
    EXPECT_EQ(c.text_wrap, model::TextWrap::BehindText);
    EXPECT_EQ(b.p->control_mask, 0x800u);
    // Two letters, eight units for the shape's control and one for the end mark.
    EXPECT_EQ(b.p->char_count, 2u + 8u + 1u);

    Json bad = block;
    // An error inside a decoration fails the whole paragraph; the decoration is not silently
    // dropped.
    bad["decorations"][0].erase("y");
    EXPECT_EQ(build(f, bad).p.error(), "Invalid y");
}

}  // namespace
}  // namespace drel::smart_export

/*
 * Feeds small pieces of WordprocessingML to read_paragraph_properties and compares the paragraph
 * properties and the mark's character properties that come out with values worked out by hand. A
 * shared helper wraps the markup in a w:pPr and supplies a context with one mapped style, so the
 * tests differ just in the children they pass. Several tests are tables of markup and expected
 * optionals, where an empty optional means the property stays unset, which is not the same as
 * zero. Together they pin the unit conversions, the clamps and what a repeated element does to the
 * one before it.
 */
#include "docx/read/props/paragraph_props.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/xml_fragment.h"

namespace tressel::docx {
namespace {

using doc::LineSpacing;
using doc::ParaProps;
using testing::fragment;

// The context is built once, on the first call, and shared by the tests after it. Its style map
// holds Heading1 alone, so a paragraph naming another style has nothing to resolve to.
ParagraphPropsRead read(const std::string& inner) {
    static const ThemeContext ctx = [] {
        ThemeContext c;
        c.style_ids = {{"Heading1", "Heading1_1"}};
        return c;
    }();
    return read_paragraph_properties(ctx, fragment("<w:pPr>" + inner + "</w:pPr>"));
}

TEST(ParagraphProps, EmptyGivesDefaults) {
    const auto r = read("");
    EXPECT_EQ(r.para, ParaProps{});
    EXPECT_EQ(r.mark, doc::CharProps{});
    // Unknown children and texts change nothing.
    const auto other = read("<w:sectPr/><w:unknown w:val=\"1\"/>text<w:pPrChange/>");
    EXPECT_EQ(other.para, ParaProps{});
}

// Repeated elements are applied in turn, so a later one can undo an earlier one: the second w:jc
// has no w:val and clears the alignment that "left" had set. Style ids go through the context's
// map, so "Normal", which is not in it, leaves the style unset.
TEST(ParagraphProps, StyleAlignmentAndFlags) {
    auto p = read(R"(<w:pStyle w:val="Heading1"/><w:jc w:val="both"/><w:keepNext/><w:bidi w:val="0"/>)").para;
    EXPECT_EQ(p.style, "Heading1_1");
    EXPECT_EQ(p.align, doc::Justification::Justify);
    EXPECT_EQ(p.keep_next, true);
    EXPECT_EQ(p.bidi, false);
    p = read(R"(<w:pStyle w:val="Normal"/><w:pStyle w:val=""/><w:jc w:val="left"/><w:jc/>)").para;
    EXPECT_FALSE(p.style);
    EXPECT_FALSE(p.align);
    EXPECT_EQ(read(R"(<w:jc w:val="start"/>)").para.align, doc::Justification::Left);
    EXPECT_EQ(read(R"(<w:textAlignment w:val="baseline"/>)").para.text_alignment, "baseline");
    // Unlike the lower-case "baseline" above, "Top" with a capital is not accepted: the value is
    // matched by case.
    EXPECT_FALSE(read(R"(<w:textAlignment w:val="Top"/>)").para.text_alignment);
    // Outline levels are held within 0 to 9, so 15 becomes 9 and -2 becomes 0. A value that is no
    // number is not clamped but clears the level read before it.
    EXPECT_EQ(read(R"(<w:outlineLvl w:val="15"/>)").para.outline_level, 9);
    EXPECT_EQ(read(R"(<w:outlineLvl w:val="-2"/>)").para.outline_level, 0);
    EXPECT_FALSE(read(R"(<w:outlineLvl w:val="2"/><w:outlineLvl w:val="x"/>)").para.outline_level);
}

TEST(ParagraphProps, Indentation) {
    // Plain lengths are twentieths of a point (720 gives 36) unless they carry a unit (0.5in gives
    // 36 too); the Chars forms are hundredths (150 gives 1.5). An unreadable w:left falls back to
    // w:start. Hanging beats firstLine and is stored negative, but hangingChars="0" gives way to
    // firstLineChars when both are there. Large values stop at 1584.
    const struct {
        const char* xml;
        std::optional<float> left, right, first, left_chars, first_chars;
    } cases[] = {
        {R"(<w:ind w:left="abc" w:start="720"/>)", 36.0f, {}, {}, {}, {}},
        {R"(<w:ind w:start="720" w:end="360"/>)", 36.0f, 18.0f, {}, {}, {}},
        {R"(<w:ind w:hanging="360" w:firstLine="720"/>)", {}, {}, -18.0f, {}, {}},
        {R"(<w:ind w:firstLine="0.5in"/>)", {}, {}, 36.0f, {}, {}},
        {R"(<w:ind w:hangingChars="0" w:firstLineChars="150"/>)", {}, {}, {}, {}, 1.5f},
        {R"(<w:ind w:hangingChars="0"/>)", {}, {}, {}, {}, 0.0f},
        {R"(<w:ind w:hangingChars="200" w:firstLineChars="150"/>)", {}, {}, {}, {}, -2.0f},
        {R"(<w:ind w:leftChars="999999"/>)", {}, {}, {}, 1584.0f, {}},
        {R"(<w:ind w:leftChars="x" w:startChars="-250"/>)", {}, {}, {}, -2.5f, {}},
    };
    // The markup is streamed into each failure, as the rows have no names of their own.
    for (const auto& c : cases) {
        const auto p = read(c.xml).para;
        EXPECT_EQ(p.indent_left, c.left) << c.xml;
        EXPECT_EQ(p.indent_right, c.right) << c.xml;
        EXPECT_EQ(p.indent_first, c.first) << c.xml;
        EXPECT_EQ(p.indent_left_chars, c.left_chars) << c.xml;
        EXPECT_EQ(p.indent_first_chars, c.first_chars) << c.xml;
    }
    // A second w:ind keeps what it does not say.
    const auto p = read(R"(<w:ind w:left="720" w:firstLine="360"/><w:ind w:right="240"/>)").para;
    // The left and first-line values come from the first element, the right one (240 / 20 = 12)
    // from the second.
    EXPECT_EQ(p.indent_left, 36.0f);
    EXPECT_EQ(p.indent_first, 18.0f);
    EXPECT_EQ(p.indent_right, 12.0f);
}

TEST(ParagraphProps, Spacing) {
    using R = LineSpacing::Rule;
    // Without a rule, or with one not known, w:line counts 240ths of a line: 360 gives 1.5, and
    // 12pt is 240 and gives 1. Exact and atLeast give points instead. The sign of w:line is
    // dropped, while a negative w:before becomes 0. Multiples are held between 0.06 and 132.
    // beforeLines takes whole numbers, with spaces and a plus sign allowed, so "1.5" leaves it
    // unset.
    const struct {
        const char* xml;
        std::optional<float> before;
        std::optional<int32_t> before_lines;
        std::optional<LineSpacing> line;
    } cases[] = {
        {R"(<w:spacing w:before="-240"/>)", 0.0f, {}, {}},
        {R"(<w:spacing w:before="240" w:beforeLines="1.5"/>)", 12.0f, {}, {}},
        {R"(<w:spacing w:beforeLines=" +150 "/>)", {}, 150, {}},
        {R"(<w:spacing w:line="360"/>)", {}, {}, LineSpacing{R::Multiple, 1.5f}},
        {R"(<w:spacing w:line="12pt" w:lineRule="auto"/>)", {}, {}, LineSpacing{R::Multiple, 1.0f}},
        {R"(<w:spacing w:line="-360" w:lineRule="EXACT"/>)", {}, {}, LineSpacing{R::Exactly, 18.0f}},
        {R"(<w:spacing w:line="240" w:lineRule="atLeast"/>)", {}, {}, LineSpacing{R::AtLeast, 12.0f}},
        {R"(<w:spacing w:line="0"/>)", {}, {}, LineSpacing{R::Multiple, 0.06f}},
        {R"(<w:spacing w:line="99999"/>)", {}, {}, LineSpacing{R::Multiple, 132.0f}},
        {R"(<w:spacing w:line="-480" w:lineRule="other"/>)", {}, {}, LineSpacing{R::Multiple, 2.0f}},
    };
    for (const auto& c : cases) {
        const auto p = read(c.xml).para;
        EXPECT_EQ(p.space_before, c.before) << c.xml;
        EXPECT_EQ(p.space_before_lines, c.before_lines) << c.xml;
        EXPECT_EQ(p.line_spacing, c.line) << c.xml;
    }
    // An unreadable w:line clears the spacing set before it, but an element that does not mention
    // w:line, as in the next read, leaves it alone.
    auto p = read(R"(<w:spacing w:line="360"/><w:spacing w:line="x" w:after="120"/>)").para;
    EXPECT_FALSE(p.line_spacing);
    EXPECT_EQ(p.space_after, 6.0f);
    // The on/off words are trimmed but matched by case: " on " is true and "True" is false.
    p = read(R"(<w:spacing w:line="360" w:beforeAutospacing=" on " w:afterAutospacing="True"/><w:spacing/>)").para;
    EXPECT_EQ(p.line_spacing, (LineSpacing{R::Multiple, 1.5f}));
    EXPECT_EQ(p.space_before_auto, true);
    EXPECT_EQ(p.space_after_auto, false);
}

TEST(ParagraphProps, Numbering) {
    // The level is held within 0 to 8 and a negative number id becomes 0. A w:numPr with a level
    // but no id gets 4294967295, the largest 32-bit value, which is also where too large an id
    // stops. The first w:numId of a list wins over a second, an unreadable one gives no numbering,
    // and an empty w:numPr leaves the earlier reference in place.
    const struct {
        const char* xml;
        std::optional<doc::NumRef> expected;
    } cases[] = {
        {R"(<w:numPr><w:ilvl w:val="12"/></w:numPr>)", doc::NumRef{4294967295u, 8}},
        {R"(<w:numPr><w:numId w:val="-3"/></w:numPr>)", doc::NumRef{0, 0}},
        {R"(<w:numPr><w:numId w:val="5"/><w:ilvl w:val="2"/><w:numId w:val="7"/></w:numPr>)", doc::NumRef{5, 2}},
        {R"(<w:numPr><w:numId w:val="99999999999"/><w:ilvl w:val="-1"/></w:numPr>)", doc::NumRef{4294967295u, 0}},
        {R"(<w:numPr><w:numId w:val="x"/></w:numPr>)", std::nullopt},
        {R"(<w:numPr><w:numId w:val="3"/></w:numPr><w:numPr/>)", doc::NumRef{3, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(read(c.xml).para.numbering, c.expected) << c.xml;
}

TEST(ParagraphProps, TabsKeepTheFirst64) {
    std::string tabs = "<w:tabs>";
    // Tab i stands at i * 20 twentieths, which is i points, so the last position kept tells how
    // many tabs were taken. The foreign element after the third tab uses up no place: 64 tabs are
    // still kept.
    for (int i = 1; i <= 70; ++i) {
        tabs += "<w:tab w:val=\"left\" w:pos=\"" + std::to_string(i * 20) + "\"/>";
        if (i == 3) tabs += "<w:other/>";
    }
    tabs += "</w:tabs>";
    auto p = read(tabs).para;
    ASSERT_TRUE(p.tabs);
    ASSERT_EQ(p.tabs->size(), 64u);
    EXPECT_EQ(p.tabs->back().pos, 64.0f);
    // A tab without a position is skipped but counts.
    tabs = "<w:tabs><w:tab w:val=\"left\"/>";
    // The tab without a position fills the first of the 64 places, so 63 of these 70 get in and
    // the last one kept is at 63 points.
    for (int i = 1; i <= 70; ++i) tabs += "<w:tab w:pos=\"" + std::to_string(i * 20) + "\"/>";
    p = read(tabs + "</w:tabs>").para;
    ASSERT_EQ(p.tabs->size(), 63u);
    EXPECT_EQ(p.tabs->back().pos, 63.0f);
    // An empty w:tabs replaces the earlier list with an empty one; the property stays set, which
    // differs from no w:tabs at all.
    p = read("<w:tabs><w:tab w:pos=\"720\"/></w:tabs><w:tabs/>").para;
    ASSERT_TRUE(p.tabs);
    EXPECT_TRUE(p.tabs->empty());
}

TEST(ParagraphProps, FramesAndDropCaps) {
    // A drop cap is stored in fields of its own and leaves the frame unset. Its height is 3 lines
    // when w:lines is missing and is otherwise held within 1 to 10.
    auto p = read(R"(<w:framePr w:dropCap="drop"/>)").para;
    EXPECT_EQ(p.drop_cap, 3);
    EXPECT_FALSE(p.drop_cap_margin);
    EXPECT_FALSE(p.frame);
    EXPECT_EQ(read(R"(<w:framePr w:dropCap="margin" w:lines="0"/>)").para.drop_cap, 1);
    p = read(R"(<w:framePr w:dropCap="margin" w:lines="40" w:hSpace="40000"/>)").para;
    EXPECT_EQ(p.drop_cap, 10);
    EXPECT_EQ(p.drop_cap_margin, true);
    EXPECT_EQ(p.drop_cap_distance, 1584.0f);

    // One frame with many odd values: a negative width is left out, a negative height loses its
    // sign (500 / 20 = 25), unknown or wrongly cased words are dropped, the position stops at
    // -1584 and a negative spacing becomes 0.
    p = read(R"(<w:framePr w:w="-100" w:h="-500" w:hRule="atLeast" w:xAlign="middle" w:yAlign="inline")"
             R"( w:hAnchor="page" w:vAnchor="Page" w:wrap="notBeside" w:x="-99999" w:hSpace="-20"/>)")
            .para;
    ASSERT_TRUE(p.frame);
    EXPECT_FALSE(p.frame->w);
    EXPECT_EQ(p.frame->h, 25.0f);
    EXPECT_EQ(p.frame->h_exact, false);
    EXPECT_FALSE(p.frame->x_align);
    EXPECT_EQ(p.frame->y_align, "inline");
    EXPECT_EQ(p.frame->h_anchor, "page");
    EXPECT_FALSE(p.frame->v_anchor);
    EXPECT_EQ(p.frame->wrap, "notBeside");
    EXPECT_EQ(p.frame->x, -1584.0f);
    EXPECT_EQ(p.frame->h_space, 0.0f);
    EXPECT_FALSE(p.frame->anchor_lock);
    EXPECT_FALSE(p.drop_cap);

    // Here just "false", "off" and "0" mean no; other texts, even an empty one or "False", mean
    // yes. This is the opposite of the autospacing flags above, where an unknown word is false.
    const struct {
        const char* value;
        bool expected;
    } locks[] = {{"False", true}, {"false", false}, {"off", false}, {"0", false}, {"no", true}, {"", true}};
    for (const auto& c : locks)
        EXPECT_EQ(read(std::string("<w:framePr w:anchorLock=\"") + c.value + "\"/>").para.frame->anchor_lock,
                  c.expected)
            << c.value;
    // A new frame replaces the old one whole.
    p = read(R"(<w:framePr w:w="2000" w:hRule="exact"/><w:framePr w:dropCap="none" w:y="20"/>)").para;
    // The width and exact height rule of the first frame are gone, and dropCap="none" gives a
    // plain frame, with y = 20 / 20 = 1.
    EXPECT_EQ(p.frame, (doc::TextFrame{.y = 1.0f}));
}

// A second w:pBdr replaces the first instead of adding to it, so the top border is lost. The
// attributes of w:cnfStyle are kept under their prefixed names.
TEST(ParagraphProps, BordersShadingAndConditions) {
    const auto p = read(R"(<w:pBdr><w:top w:val="single" w:sz="8"/></w:pBdr><w:pBdr><w:bottom w:val="double"/></w:pBdr>)"
                        R"(<w:shd w:val="clear" w:fill="FF0000"/><w:cnfStyle w:firstRow="1"/>)")
                       .para;
    ASSERT_TRUE(p.borders);
    EXPECT_FALSE(p.borders->top);
    ASSERT_TRUE(p.borders->bottom);
    EXPECT_EQ(p.shading, (doc::Rgb{255, 0, 0}));
    EXPECT_FALSE(p.shading_binding);
    EXPECT_EQ(p.conditional_style, (doc::StringMap{{"w:firstRow", "1"}}));
}

// The second w:rPr starts from nothing, so the bold and size of the first do not carry over to the
// mark.
TEST(ParagraphProps, TheLastMarkWins) {
    const auto r = read(R"(<w:rPr><w:b/><w:sz w:val="20"/></w:rPr><w:rPr><w:i/></w:rPr>)");
    EXPECT_FALSE(r.mark.bold);
    EXPECT_FALSE(r.mark.size);
    EXPECT_EQ(r.mark.italic, true);
}

}  // namespace
}  // namespace tressel::docx

#include "renderer/composer/reflow.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/numeric.h"
#include "base/utf.h"
#include "renderer/composer.h"
#include "renderer/composer/line_breaking.h"
#include "renderer/style_resolver.h"

namespace drel::text {
namespace {

using model::ControlKind;

// A style set whose only character style is a family the metrics database
// does not know, so Hangul is one em and Latin half an em.
ResolvedStyleSet styles(double size = 10, uint8_t latin = 0, uint8_t non_latin = 0,
                        uint8_t spacing_type = 0, double spacing = 160) {
    ResolvedStyleSet set;
    ResolvedCharStyle cs;
    cs.font_family = "Unknown Test Family";
    cs.font_families.fill(cs.font_family);
    cs.font_size = size;
    cs.ratios.fill(1.0);
    cs.ratio = 1.0;
    set.char_styles.push_back(cs);
    ResolvedParaStyle ps;
    ps.break_latin_word = latin;
    ps.break_non_latin_word = non_latin;
    ps.line_spacing_type = spacing_type;
    ps.line_spacing = spacing;
    ps.default_tab_width = 48;
    set.para_styles.push_back(ps);
    return set;
}

model::HwpParagraph para(std::u32string_view text, std::vector<size_t> slots_before = {}) {
    model::HwpParagraph p;
    p.text = base::utf32_to_utf8(text);
    uint32_t pos = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        for (size_t s : slots_before)
            if (s == i) pos += 8;
        p.char_offsets.push_back(pos);
        pos += model::paragraph_units(text[i]);
    }
    p.char_count = pos + 1;
    p.char_shapes = {{0, 0}};
    return p;
}

std::vector<uint32_t> starts(const model::HwpParagraph& p) {
    std::vector<uint32_t> out;
    for (const auto& s : p.line_segs) out.push_back(s.text_start);
    return out;
}

TEST(Reflow, EmptyParagraph) {
    model::HwpParagraph p;
    p.char_shapes = {{0, 0}};
    const ResolvedStyleSet set = styles(1000 * 96 / 7200.0);
    reflow_paragraph(p, 300, set, 96);
    EXPECT_TRUE(p.line_segs_reflowed);
    ASSERT_EQ(p.line_segs.size(), 1u);
    const auto& s = p.line_segs[0];
    EXPECT_EQ(s.line_height, 1000);
    EXPECT_EQ(s.text_height, 1000);
    EXPECT_EQ(s.baseline_distance, 850);
    EXPECT_EQ(s.line_spacing, 600);
    EXPECT_EQ(s.vertical_pos, 0);
    EXPECT_EQ(s.segment_width, 22500);
    EXPECT_EQ(s.tag, 0x60000u);

    p.line_segs = {model::LineSeg{}};
    p.line_segs[0].tag = 0x123;
    p.line_segs[0].vertical_pos = 500;
    reflow_paragraph(p, 300, set, 96);
    EXPECT_EQ(p.line_segs[0].tag, 0x123u);
    EXPECT_EQ(p.line_segs[0].vertical_pos, 0);
}

TEST(Reflow, ForcedBreaks) {
    model::HwpParagraph p = para(U"ab\ncd");
    reflow_paragraph(p, 300, styles(), 96);
    EXPECT_EQ(starts(p), (std::vector<uint32_t>{0, 3}));
    model::HwpParagraph q = para(U"ab\n");
    reflow_paragraph(q, 300, styles(), 96);
    EXPECT_EQ(starts(q), (std::vector<uint32_t>{0, 3}));
    EXPECT_EQ(q.line_segs[1].vertical_pos, q.line_segs[0].line_height + q.line_segs[0].line_spacing);
}

TEST(Reflow, HangulWordAndCharacterModes) {
    // Ten syllables per 100 px line at 10 px.
    const std::u32string text = U"가나다라 마바사아자차카타";
    model::HwpParagraph words = para(text);
    reflow_paragraph(words, 100, styles(10, 0, 0), 96);
    EXPECT_EQ(starts(words), (std::vector<uint32_t>{0, 5}));  // the break is at the space
    model::HwpParagraph chars = para(text);
    reflow_paragraph(chars, 100, styles(10, 0, 1), 96);
    EXPECT_EQ(starts(chars), (std::vector<uint32_t>{0, 10}));  // 4 + space (5 px) + 5 = 95 px, 1 more does not fit
}

TEST(Reflow, HangulWordsKeepTheLatinWrittenAgainstThem) {
    // "가나다 9pt크기로" at 10 px: "가나다 " is 35 px, "9pt" 15 px, "크기로" 30 px. In a
    // 55 px line "9pt" would still fit, but where Hangul breaks by words the word
    // runs from space to space and moves whole; by characters the line breaks
    // after "9pt".
    const std::u32string text = U"가나다 9pt크기로";
    struct Case {
        uint8_t non_latin;
        std::vector<uint32_t> want;
    };
    for (const Case& c : {Case{0, {0, 4}}, Case{1, {0, 7}}}) {
        model::HwpParagraph p = para(text);
        reflow_paragraph(p, 55, styles(10, 0, c.non_latin), 96);
        EXPECT_EQ(starts(p), c.want) << int(c.non_latin);
    }
    // Once the word holds Hangul, the signs between its Latin parts are inside
    // it too: "가 나다+ABCD" at 10 px in a 50 px line, "가 나다+" is 40 px and
    // "ABCD" 20 px more. By words "나다+ABCD" moves whole; by characters the
    // line breaks after "+".
    for (const Case& c : {Case{0, {0, 2}}, Case{1, {0, 5}}}) {
        model::HwpParagraph p = para(U"가 나다+ABCD");
        reflow_paragraph(p, 50, styles(10, 0, c.non_latin), 96);
        EXPECT_EQ(starts(p), c.want) << int(c.non_latin);
    }
    // A word longer than the line is cut where the line is full, not after its sign:
    // "ABC나다+ABC라" (80 px) in a 50 px line holds "ABC나다+AB", not "ABC나다+".
    model::HwpParagraph longer = para(U"ABC나다+ABC라");
    reflow_paragraph(longer, 50, styles(10, 0, 0), 96);
    EXPECT_EQ(starts(longer), (std::vector<uint32_t>{0, 8}));
    // Hanja still breaks on its own beside Hangul.
    model::HwpParagraph h = para(U"가나다 漢字한글");
    reflow_paragraph(h, 55, styles(10, 0, 0), 96);
    EXPECT_EQ(starts(h), (std::vector<uint32_t>{0, 6}));
}

TEST(Reflow, LatinWordModes) {
    // "aa well-known": 'a' is 5 px; the line holds 60 px.
    const std::u32string text = U"aa well-known";
    struct Case {
        uint8_t mode;
        std::vector<uint32_t> want;
    };
    const Case cases[] = {
        {0, {0, 3}},     // one unit: moves to the next line whole
        {1, {0, 8}},     // breaks after the hyphen
        {2, {0, 10}},    // between any two letters: ten characters of 5 px fill the first line
    };
    for (const auto& c : cases) {
        model::HwpParagraph p = para(text);
        reflow_paragraph(p, 50, styles(10, c.mode, 0), 96);
        EXPECT_EQ(starts(p), c.want) << int(c.mode);
    }
}

TEST(Reflow, BracketsAndPunctuationStayAttached) {
    // Character mode, 40 px: "(" may not end a line and ")" and "." may not start one, so
    // "(라)." moves to the next line whole although "(" alone would still fit.
    model::HwpParagraph p = para(U"가나 다(라).");
    reflow_paragraph(p, 40, styles(10, 0, 1), 96);
    EXPECT_EQ(starts(p), (std::vector<uint32_t>{0, 4}));
}

TEST(Reflow, AsciiQuotesBindToNeitherSide) {
    // Character mode, 40 px: the line may end on the opening "'" (it is neither
    // an opening bracket nor a closing mark), so "'" stays with "나다 ".
    model::HwpParagraph p = para(U"가나다 '라마'");
    reflow_paragraph(p, 40, styles(10, 0, 1), 96);
    EXPECT_EQ(starts(p), (std::vector<uint32_t>{0, 5}));
}

TEST(Reflow, OverlongWordSplits) {
    // A Latin word of 20 letters (100 px) in a 32 px line: split where letters allow.
    model::HwpParagraph p = para(U"abcdefghijklmnopqrst");
    reflow_paragraph(p, 32, styles(10, 0, 0), 96);
    EXPECT_EQ(starts(p), (std::vector<uint32_t>{0, 6, 12, 18}));
}

TEST(Reflow, UnbreakableRunLongerThanTheLineIsCutAtItsEnd) {
    // "가" and thirty full stops (5 px each) in a 100 px line: no stop may start a
    // line, yet the row is cut where the line is full (10 + 18 x 5 px) instead of
    // running on past the line's end.
    model::HwpParagraph p = para(U"가" + std::u32string(30, U'.'));
    reflow_paragraph(p, 100, styles(10, 0, 1), 96);
    EXPECT_EQ(starts(p), (std::vector<uint32_t>{0, 19}));
}

TEST(Reflow, Tolerance) {
    // Ten syllables = 100 px. Text counts as fitting while it runs at most
    // 10 HWPUNIT (0.133 px at 96 dpi) past the room: a line 0.13 px short
    // still holds the ten, one 0.2 px short (15 past) no longer does. The
    // same holds where a word does not fit whole and is cut between letters.
    struct Case {
        std::u32string text;
        double width;
        std::vector<uint32_t> want;
    };
    const Case cases[] = {
        {U"가나다라마바사아자차", 99.87, {0}},
        {U"가나다라마바사아자차", 99.8, {0, 9}},
        {U"가나다라마바사아자차카", 99.87, {0, 10}},
        {U"가나다라마바사아자차카", 99.8, {0, 9}},
    };
    for (const Case& c : cases) {
        model::HwpParagraph p = para(c.text);
        reflow_paragraph(p, c.width, styles(10, 0, 1), 96);
        EXPECT_EQ(starts(p), c.want) << c.text.size() << " syllables in " << c.width << " px";
    }
}

TEST(Reflow, SpacesCloseUpByTheParagraphsCondenseToHoldTheNextWord) {
    // At 10 px a syllable is 10 px and a space 5 px. "가나 다라 마바 사아" is
    // 95 px; its three inner spaces (15 px) may close up by the paragraph's
    // condense percentage, so a 90 px line holds it all once 5 px of them
    // may go (a third), and breaks before the last word otherwise; they
    // never close up by more than three quarters (an 80 px line). Where
    // Hangul breaks by letters the same room holds the last syllable.
    struct Case {
        uint8_t non_latin;
        uint8_t condense;
        double width;
        std::vector<uint32_t> want;
    };
    for (const Case& c : {Case{0, 0, 90, {0, 9}}, Case{0, 20, 90, {0, 9}}, Case{0, 40, 90, {0}},
                          Case{0, 75, 80, {0, 9}}, Case{1, 0, 90, {0, 10}}, Case{1, 40, 90, {0}}}) {
        ResolvedStyleSet set = styles(10, 0, c.non_latin);
        set.para_styles[0].condense = c.condense;
        model::HwpParagraph p = para(U"가나 다라 마바 사아");
        reflow_paragraph(p, c.width, set, 96);
        EXPECT_EQ(starts(p), c.want) << int(c.non_latin) << " " << int(c.condense) << " " << c.width;
    }
    // Only the spaces of the line being filled count. In an 80 px line,
    // "가 나 다 라 마" and its spaces fill the first line; "바사아자차카타파"
    // (80 px) fills the second, whose one space (5 px, half of it free) does
    // not make room for "하", as the first line's spaces would.
    ResolvedStyleSet set = styles(10, 0, 0);
    set.para_styles[0].condense = 50;
    model::HwpParagraph q = para(U"가 나 다 라 마 바사아자차카타파 하");
    reflow_paragraph(q, 80, set, 96);
    EXPECT_EQ(starts(q), (std::vector<uint32_t>{0, 10, 19}));
}

TEST(Reflow, Tabs) {
    // A tab at the start moves to 48 px; "\t가가가" = 48 + 30 = 78 px fits 80.
    model::HwpParagraph p = para(U"\t가가가");
    reflow_paragraph(p, 80, styles(10, 0, 1), 96);
    EXPECT_EQ(p.line_segs.size(), 1u);
    // A 60 px Hangul word fills the line; the tab (to 96 px) breaks at the word's end and
    // takes one full step on the next line.
    model::HwpParagraph q = para(U"가가가가가가\t가");
    reflow_paragraph(q, 60, styles(10, 0, 0), 96);
    EXPECT_EQ(starts(q), (std::vector<uint32_t>{0, 6}));
}

TEST(Reflow, TabsGoToTheParagraphsStops) {
    // Hangul 10 px, digits 5 px, default step 48 px.
    const std::u32string ten = U"가가가가가가가가가가";
    struct Case {
        const char* name;
        std::u32string text;
        double width;
        std::vector<ResolvedTabStop> stops;
        bool auto_right;
        double margin_left;
        std::vector<uint32_t> want;
    };
    const Case cases[] = {
        // A left stop at 150: 150 + 60 > 200, the line breaks in the text
        // (the TAB takes 8 units).
        {"left", U"가\t가가가가가가", 200, {{150, 0, 0}}, false, 0, {0, 14}},
        // The stop counts from the paragraph's left edge, 20 px before the line.
        {"left after margin", U"가\t가가가가가가", 200, {{150, 0, 0}}, false, 20, {0}},
        // 170 px, then "가" ending at a right stop at 190: fits (the step would reach 202).
        {"right", ten + U"가가가가가가가\t가", 200, {{190, 1, 0}}, false, 0, {0}},
        // The same by the automatic right tab at the line's end.
        {"auto right", ten + U"가가가가가가가\t가", 200, {}, true, 0, {0}},
        // 160 px centred on 100 px: 20..180 (the step would reach 208).
        {"centre", U"\t" + ten + U"가가가가가가", 200, {{100, 2, 0}}, false, 0, {0}},
        // "12.5" with its point at 140: ends at 150 and fits; at 145 it ends
        // at 155 and the TAB starts the next line (a right stop there would
        // still fit it).
        {"decimal fits", ten + U"\t12.5", 150, {{140, 3, 0}}, false, 0, {0}},
        {"decimal breaks", ten + U"\t12.5", 150, {{145, 3, 0}}, false, 0, {0, 10}},
        {"right same place", ten + U"\t12.5", 150, {{145, 1, 0}}, false, 0, {0}},
        // No stops: the default steps count from the paragraph's edge too, so
        // after a 20 px margin the TAB at 50 px goes to 76 px, not 96.
        {"step", U"가가가가가\t" + ten + U"가가", 200, {}, false, 0, {0, 23}},
        {"step after margin", U"가가가가가\t" + ten + U"가가", 200, {}, false, 20, {0}},
    };
    for (const Case& c : cases) {
        ResolvedStyleSet set = styles(10, 0, 1);
        set.para_styles[0].tab_stops = c.stops;
        set.para_styles[0].auto_tab_right = c.auto_right ? 1 : 0;
        set.para_styles[0].margin_left = c.margin_left;
        model::HwpParagraph p = para(c.text);
        reflow_paragraph(p, c.width, set, 96);
        EXPECT_EQ(starts(p), c.want) << c.name;
    }
}

TEST(Reflow, SpacesAfterABreakAreSkipped) {
    model::HwpParagraph p = para(U"가나다   라마바");
    reflow_paragraph(p, 40, styles(10, 0, 0), 96);
    EXPECT_EQ(starts(p), (std::vector<uint32_t>{0, 6}));
}

TEST(Reflow, InlinePictureRaisesLine) {
    model::HwpParagraph p = para(U"가나", {1});
    model::Picture pic;
    pic.common.treat_as_char = true;
    pic.common.width = 750;  // 10 px
    pic.common.height = 3000;
    p.controls.push_back(model::Control::make<ControlKind::Picture>(std::move(pic)));
    reflow_paragraph(p, 300, styles(1000 * 96 / 7200.0), 96);
    ASSERT_EQ(p.line_segs.size(), 1u);
    EXPECT_EQ(p.line_segs[0].line_height, 3000);
    EXPECT_EQ(p.line_segs[0].text_height, 3000);
    EXPECT_EQ(p.line_segs[0].baseline_distance, 2550);
    EXPECT_EQ(p.line_segs[0].line_spacing, 600);

    // Fixed spacing of 2000 HWPUNIT (stored resolved as px).
    reflow_paragraph(p, 300, styles(1000 * 96 / 7200.0, 0, 0, 1, 2000 * 96 / 7200.0), 96);
    EXPECT_EQ(p.line_segs[0].line_height, 3000);
    EXPECT_EQ(p.line_segs[0].line_spacing, 0);
}

// A caption beside an inline picture takes its width and gap in the line
// with the picture; one above or below it takes none.
TEST(Reflow, InlinePictureTakesTheRoomOfACaptionBesideIt) {
    for (const auto [direction, lines] : {std::pair{model::CaptionDirection::Top, 1u},
                                          std::pair{model::CaptionDirection::Bottom, 1u},
                                          std::pair{model::CaptionDirection::Left, 2u},
                                          std::pair{model::CaptionDirection::Right, 2u}}) {
        SCOPED_TRACE(static_cast<int>(direction));
        model::HwpParagraph p = para(U"가나다라마", {1});
        model::Picture pic;
        pic.common.treat_as_char = true;
        pic.common.width = 750;  // 10 px
        pic.common.height = 750;
        model::Caption cap;
        cap.direction = direction;
        cap.width = 1500;  // 20 px
        cap.gap = 750;     // 10 px
        pic.caption = std::move(cap);
        p.controls.push_back(model::Control::make<ControlKind::Picture>(std::move(pic)));
        // Five syllables of 13.33 px and the picture fit in 80 px; with the
        // caption's 30 px they do not.
        reflow_paragraph(p, 80, styles(1000 * 96 / 7200.0), 96);
        EXPECT_EQ(p.line_segs.size(), lines);
    }
}

TEST(Reflow, InlineEquationStandsOnItsOwnBaseline) {
    // "가", an equation, "나" in 1000-high text (base 850, 150 below it).
    // The line takes the higher part above the base and the deeper part
    // below it, of the text and of the equation, whose baseline is the
    // stored share of its height (1 to 100), a stored distance (above 100)
    // or, at 0, where its laid-out main row has it.
    struct Case {
        const char* script;
        uint32_t height;  // the equation's stored box
        int16_t baseline;
        int32_t line_height, line_base;
    } cases[] = {
        {"x", 2588, 71, 2588, 1837},      // taller: its box, its base
        {"x", 3000, 2000, 3000, 2000},    // a stored distance
        {"x", 3000, 10, 3550, 850},       // base high in the box: room above for the text
        {"x", 900, 50, 1300, 850},        // shorter but deeper than the text
        {"x", 600, 80, 1000, 850},        // within the text's room
        {"1 over 2", 3510, 0, 3510, 2205},  // laid out: 29.4 of 46.8 px at 20 px
        {"x", 3000, 0, 3000, 2400},       // one row of text: 0.8 of its height
    };
    for (const Case& c : cases) {
        model::HwpParagraph p = para(U"가나", {1});
        model::Equation eq;
        eq.script = c.script;
        eq.font_size = 1500;  // 20 px
        eq.common.treat_as_char = true;
        eq.common.width = 750;
        eq.common.height = c.height;
        eq.baseline = c.baseline;
        p.controls.push_back(model::Control::make<ControlKind::Equation>(std::move(eq)));
        reflow_paragraph(p, 300, styles(1000 * 96 / 7200.0), 96);
        ASSERT_EQ(p.line_segs.size(), 1u);
        const auto& s = p.line_segs[0];
        EXPECT_EQ(s.line_height, c.line_height) << c.script << " " << c.height << " " << c.baseline;
        EXPECT_EQ(s.text_height, c.line_height) << c.script << " " << c.height << " " << c.baseline;
        EXPECT_EQ(s.baseline_distance, c.line_base) << c.script << " " << c.height << " " << c.baseline;
    }
}

TEST(Reflow, PercentSpacingCountsInStepsOfFour) {
    // A line's spacing in percent, as documents store it: the text height's
    // whole steps of 4 HWPUNIT times the share beyond 100 %, rounded to the
    // nearest step (halves away from zero); the base stands at 85 % of the
    // text, rounded.
    struct Case {
        int32_t height;  // HWPUNIT
        double percent;
        int32_t spacing;
        int32_t baseline;
    } cases[] = {{1000, 160, 600, 850},   {1500, 170, 1052, 1275}, {1300, 130, 392, 1105},
                 {300, 170, 212, 255},    {850, 160, 508, 723},    {950, 125, 236, 808},
                 {1600, 170, 1120, 1360}, {6284, 75, -1572, 5341}, {1047, 110, 104, 890}};
    for (const Case& c : cases) {
        model::HwpParagraph p = para(U"가");
        reflow_paragraph(p, 300, styles(c.height * 96 / 7200.0, 0, 0, 0, c.percent), 96);
        ASSERT_EQ(p.line_segs.size(), 1u);
        EXPECT_EQ(p.line_segs[0].line_height, c.height);
        EXPECT_EQ(p.line_segs[0].line_spacing, c.spacing) << c.height << " at " << c.percent;
        EXPECT_EQ(p.line_segs[0].baseline_distance, c.baseline) << c.height;
    }
}

TEST(Reflow, WideInlineTableStandsOnALineOfItsOwn) {
    // A table too wide to sit in the text line among text ("가", the table,
    // "나") stands on a line of its own, which it raises; the text after it
    // starts the next line, as the stored layouts set such a table.
    model::HwpParagraph p = para(U"가나", {1});
    model::HwpTable t;
    t.common.treat_as_char = true;
    t.common.height = 5000;
    t.outer_margin = {0, 0, 100, -50};
    t.cols = 1;
    model::HwpCell cell;
    cell.col_span = 1;
    cell.width = 1000000;
    t.cells.push_back(cell);
    p.controls.push_back(model::Control::make<ControlKind::Table>(std::move(t)));
    for (const double width : {15.0, 300.0}) {
        reflow_paragraph(p, width, styles(10, 0, 1), 96);
        // The table's slot (position 1) starts the second line, "나" (9) the third.
        EXPECT_EQ(starts(p), (std::vector<uint32_t>{0, 1, 9})) << width;
        ASSERT_EQ(p.line_segs.size(), 3u) << width;
        EXPECT_EQ(p.line_segs[0].line_height, 750);
        EXPECT_EQ(p.line_segs[1].line_height, 5100);
        EXPECT_EQ(p.line_segs[1].baseline_distance, 4335);
        EXPECT_EQ(p.line_segs[2].line_height, 750);
        // 60 % of the 750 high text, counted in steps of 4: 448.
        EXPECT_EQ(p.line_segs[2].vertical_pos, 750 + 448 + 5100 + 448);
    }
}

TEST(Reflow, ObjectOnlyLineTakesTheLargestCharShapeOfItsParagraph) {
    // A paragraph holding only a small table set as a character, in two
    // char shapes (the table's and the end mark's, 10 and 20 px): its line
    // is as high as the larger face and takes that face's spacing (60 % of
    // 1500), whichever of the two is the larger.
    for (const bool end_larger : {true, false}) {
        ResolvedStyleSet st = styles(10, 0, 0, 0, 160);
        ResolvedCharStyle big = st.char_styles[0];
        big.font_size = 20;
        st.char_styles.push_back(big);
        model::HwpParagraph p;
        p.char_count = 9;
        p.char_shapes = end_larger ? std::vector<model::CharShapeRef>{{0, 0}, {8, 1}}
                                   : std::vector<model::CharShapeRef>{{0, 1}, {8, 0}};
        model::HwpTable t;
        t.common.treat_as_char = true;
        t.common.width = 1000;
        t.common.height = 500;
        t.cols = 1;
        model::HwpCell cell;
        cell.col_span = 1;
        cell.width = 1000;
        t.cells.push_back(cell);
        p.controls.push_back(model::Control::make<ControlKind::Table>(std::move(t)));
        reflow_paragraph(p, 300, st, 96);
        ASSERT_EQ(p.line_segs.size(), 1u) << end_larger;
        EXPECT_EQ(p.line_segs[0].line_height, 1500) << end_larger;
        EXPECT_EQ(p.line_segs[0].line_spacing, 900) << end_larger;
    }
}

TEST(Reflow, InlineTableLineHoldsItsCaption) {
    // A table set as a character with a caption above or below it raises
    // its line by the caption and the gap as well, its baseline near the
    // foot of the whole, as the stored layouts keep such a line; a caption
    // beside it only raises the line to its own height.
    struct Case {
        model::CaptionDirection side;
        int32_t height;
    };
    for (const Case& c : {Case{model::CaptionDirection::Top, 5000 + 1000 + 500},
                          Case{model::CaptionDirection::Bottom, 5000 + 1000 + 500},
                          Case{model::CaptionDirection::Left, 5000}}) {
        model::HwpParagraph p = para(U"가", {1});
        model::HwpTable t;
        t.common.treat_as_char = true;
        t.common.width = 1000;
        t.common.height = 5000;
        t.cols = 1;
        model::HwpCell cell;
        cell.col_span = 1;
        cell.width = 1000;
        t.cells.push_back(cell);
        model::Caption cap;
        cap.direction = c.side;
        cap.gap = 500;
        cap.width = 1000;
        model::HwpParagraph cp = para(U"캡");
        model::LineSeg line;
        line.line_height = line.text_height = 1000;
        line.line_spacing = 600;
        cp.line_segs.push_back(line);
        cap.paragraphs.push_back(std::move(cp));
        t.caption = std::move(cap);
        p.controls.push_back(model::Control::make<ControlKind::Table>(std::move(t)));
        reflow_paragraph(p, 300, styles(10, 0, 1), 96);
        ASSERT_EQ(p.line_segs.size(), 1u) << int(c.side);
        EXPECT_EQ(p.line_segs[0].line_height, c.height) << int(c.side);
        EXPECT_EQ(p.line_segs[0].baseline_distance, base::to_i32(c.height * 0.85)) << int(c.side);
    }
}

TEST(Reflow, PercentSpacingComesInStepsOfFourUnits) {
    // The spacing a percent gives is taken of the line's height in steps of
    // 4 HWPUNIT and rounded to such a step, as the stored layouts keep it
    // (each case a pair seen in real documents).
    struct Case {
        int32_t height;  // HWPUNIT
        double percent;
        int32_t spacing;
    };
    for (const Case& c : {Case{1000, 160, 600}, Case{1100, 170, 772}, Case{850, 160, 508}, Case{750, 160, 448},
                          Case{805, 160, 484}, Case{900, 125, 224}, Case{1500, 150, 752}, Case{1000, 110, 100},
                          Case{2000, 90, -200}, Case{1800, 60, -720}}) {
        model::HwpParagraph p = para(U"가");
        reflow_paragraph(p, 300, styles(c.height * 96 / 7200.0, 0, 0, 0, c.percent), 96);
        ASSERT_EQ(p.line_segs.size(), 1u);
        EXPECT_EQ(p.line_segs[0].line_height, c.height) << c.height << " " << c.percent;
        EXPECT_EQ(p.line_segs[0].line_spacing, c.spacing) << c.height << " " << c.percent;
    }
}

// A treat-as-char table `width` HWPUNIT wide and 4000 tall, with `side`
// outer margins left and right.
model::Control line_table(uint32_t width, int16_t side = 0) {
    model::HwpTable t;
    t.common.treat_as_char = true;
    t.common.width = width;
    t.common.height = 4000;
    t.outer_margin = {side, side, 0, 0};
    t.cols = 1;
    t.rows = 1;
    model::HwpCell cell;
    cell.col_span = cell.row_span = 1;
    cell.width = width;
    cell.height = 4000;
    t.cells.push_back(cell);
    return model::Control::make<ControlKind::Table>(std::move(t));
}

TEST(Reflow, InlineTablesThatDoNotFitTogetherBreakTheLineBeforeThem) {
    // Three tables 10000 wide (133 px) on lines 300 px wide: a line takes
    // what fits of them, the next starts at the first one left over, at its
    // own slot even where the tables stand before one character. The side
    // margins count as the table's width.
    struct Case {
        std::u32string text;
        int16_t side;
        std::vector<uint32_t> starts;
    };
    const Case cases[] = {
        {U"가나", 0, {0, 17}},      // 가 T T | T 나
        {U"", 0, {0, 16}},          // T T | T: no text, the tables stand outside the text line
        {U"가나", 1000, {0, 9, 17}},  // 가 T | T | T 나: 160 px each with their margins
    };
    for (const Case& c : cases) {
        model::HwpParagraph p = c.text.empty() ? model::HwpParagraph{} : para(c.text, {1, 1, 1});
        if (c.text.empty()) {
            p.char_count = 25;
            p.char_shapes = {{0, 0}};
        }
        for (int k = 0; k < 3; ++k) p.controls.push_back(line_table(10000, c.side));
        reflow_paragraph(p, 300, styles(10), 96);
        EXPECT_EQ(starts(p), c.starts) << base::utf32_to_utf8(c.text) << ", side " << c.side;
        // Every line holds a table and is as tall as it.
        for (const auto& seg : p.line_segs) EXPECT_EQ(seg.line_height, 4000) << base::utf32_to_utf8(c.text);
    }
}

model::Control ruby(std::string main, std::string sub) {
    model::Dutmal d;
    d.main_text = std::move(main);
    d.sub_text = std::move(sub);
    return model::Control::make<ControlKind::Dutmal>(std::move(d));
}

TEST(Reflow, ARubyTakesItsWiderTextsRoomAndMovesWholeToTheNextLine) {
    // 가나, a ruby slot (units 2-9), " 라" at 10 px a character; the ruby
    // text is half the main text's size. A ruby that does not fit on what is
    // left of the line starts the next one at its slot, texts and raise with
    // it; one that fits stays.
    struct Case {
        std::string main, sub;
        double width;
        std::vector<uint32_t> starts;
    };
    const Case cases[] = {
        {"大韓民國", "대한민국", 56, {0, 2}},       // 20 + 40 over 56: moves
        {"大韓民國", "대한민국", 80, {0}},          // fits
        {"漢", "한자를읽는법", 48, {0, 2}},         // the ruby text, 30 px, is the wider
        {"漢", "한자를읽는법", 100, {0}},
    };
    for (const Case& c : cases) {
        model::HwpParagraph p = para(U"가나 라", {2});
        p.controls.push_back(ruby(c.main, c.sub));
        reflow_paragraph(p, c.width, styles(10), 96);
        const std::string what = c.main + " in " + std::to_string(int(c.width));
        ASSERT_EQ(starts(p), c.starts) << what;

        // The composed lines draw the ruby whole on the line it stands on,
        // and only that line is raised for its text.
        const ComposedParagraph cp = compose_paragraph(p);
        ASSERT_EQ(cp.lines.size(), c.starts.size()) << what;
        const ComposedLine& holding = cp.lines.back();
        const auto r = std::find_if(holding.runs.begin(), holding.runs.end(), [](const auto& run) { return run.ruby; });
        ASSERT_NE(r, holding.runs.end()) << what;
        EXPECT_EQ(r->text, c.main) << what;
        EXPECT_EQ(r->ruby->text, c.sub) << what;
        if (c.starts.size() == 2) {
            for (const auto& run : cp.lines[0].runs) EXPECT_FALSE(run.ruby) << what;
            EXPECT_GT(p.line_segs[1].baseline_distance, p.line_segs[0].baseline_distance) << what;
        }
    }
}

model::Control overlap(std::u32string chars, uint8_t border) {
    model::CharOverlap o;
    o.chars.assign(chars.begin(), chars.end());
    o.char_shape_ids.assign(o.chars.size(), 0);
    o.border_type = border;
    return model::Control::make<ControlKind::CharOverlap>(std::move(o));
}

TEST(Reflow, OverlappedCharactersTakeTheirRoomAndMoveWholeToTheNextLine) {
    // 가나, overlapped characters (units 2-9), " 라" at 10 px a character:
    // the overlap takes a font size for each of its characters.
    struct Case {
        std::u32string chars;
        uint8_t border;
        double width;
        std::vector<uint32_t> starts;
    };
    const Case cases[] = {
        {U"12", 1, 35, {0, 2}},  // 20 + 20 over 35: moves
        {U"12", 1, 65, {0}},     // the line holds it and " 라"
        {U"\u2460", 3, 25, {0, 2}},
        {U"\u2460", 3, 55, {0}},
    };
    for (const Case& c : cases) {
        model::HwpParagraph p = para(U"가나 라", {2});
        p.controls.push_back(overlap(c.chars, c.border));
        reflow_paragraph(p, c.width, styles(10), 96);
        EXPECT_EQ(starts(p), c.starts) << int(c.border) << " in " << c.width;
    }
}

TEST(Reflow, SpacingTypes) {
    model::HwpParagraph p = para(U"가");
    const double size = 1000 * 96 / 7200.0;
    reflow_paragraph(p, 300, styles(size, 0, 0, 0, 100), 96);
    EXPECT_EQ(p.line_segs[0].line_spacing, 0);
    // Below 100 percent the spacing is negative, as the stored layouts keep
    // it (it once stopped at 0).
    reflow_paragraph(p, 300, styles(size, 0, 0, 0, 90), 96);
    EXPECT_EQ(p.line_segs[0].line_spacing, -100);
    // A fixed pitch gives what it leaves above the line, negative when the
    // line is taller; a minimum pitch never goes below the line.
    reflow_paragraph(p, 300, styles(size, 0, 0, 1, 1800 * 96 / 7200.0), 96);
    EXPECT_EQ(p.line_segs[0].line_spacing, 800);
    reflow_paragraph(p, 300, styles(size, 0, 0, 1, 0), 96);
    EXPECT_EQ(p.line_segs[0].line_spacing, -1000);
    reflow_paragraph(p, 300, styles(size, 0, 0, 3, 600 * 96 / 7200.0), 96);
    EXPECT_EQ(p.line_segs[0].line_spacing, 0);
    reflow_paragraph(p, 300, styles(size, 0, 0, 2, 200 * 96 / 7200.0), 96);
    EXPECT_EQ(p.line_segs[0].line_spacing, 200);
    reflow_paragraph(p, 300, styles(size, 0, 0, 3, 1500 * 96 / 7200.0), 96);
    EXPECT_EQ(p.line_segs[0].line_spacing, 500);
}

TEST(Reflow, Restack) {
    std::vector<model::HwpParagraph> ps(3);
    ps[0].line_segs = {model::LineSeg{}};
    ps[0].line_segs[0].vertical_pos = 100;
    ps[0].line_segs[0].line_height = 1000;
    ps[0].line_segs[0].line_spacing = 600;
    ps[2].line_segs = ps[0].line_segs;
    ps[2].line_segs.push_back(ps[0].line_segs[0]);
    ps[2].line_segs[1].vertical_pos = 1700;
    restack_line_segs(ps, 3, 0);
    EXPECT_EQ(ps[0].line_segs[0].vertical_pos, 100);
    EXPECT_TRUE(ps[1].line_segs.empty());
    EXPECT_EQ(ps[2].line_segs[0].vertical_pos, 1700);
    EXPECT_EQ(ps[2].line_segs[1].vertical_pos, 3300);
    restack_line_segs(ps, 3, 2);  // the paragraph before has no segments: it ends at 0
    EXPECT_EQ(ps[2].line_segs[0].vertical_pos, 0);
    EXPECT_EQ(ps[2].line_segs[1].vertical_pos, 1600);
    restack_line_segs(ps, 3, 5);  // nothing
    restack_line_segs(ps, 10, 1);
    EXPECT_EQ(ps[2].line_segs[0].vertical_pos, 1700);
}

// One character style in `face` at `size` HWPUNIT, its ratio and letter
// spacing in percent, Hangul broken as `non_latin` says.
ResolvedStyleSet styles_in_face(const char* face, int size, int ratio, int spacing, uint8_t non_latin) {
    ResolvedStyleSet set = styles(size * 96 / 7200.0, 0, non_latin);
    ResolvedCharStyle& cs = set.char_styles[0];
    cs.font_family = face;
    cs.font_families.fill(cs.font_family);
    cs.ratios.fill(ratio / 100.0);
    cs.ratio = ratio / 100.0;
    cs.letter_spacings.fill(spacing * cs.font_size / 100.0);
    cs.letter_spacing = cs.letter_spacings[0];
    return set;
}

// Lines set in 맑은 고딕, a face that is not installed and is measured by
// widths fitted to the stored lines of documents set in it: each case is a
// paragraph whose lines the authoring program stored, with its size, width
// ratio, letter spacing (percent), room and break unit, and the line starts
// it stored. With the stand-in design's narrower syllables every one of them
// took more text on its first line.
TEST(Reflow, MalgunGothicLinesBreakWhereItsDocumentsStoredThem) {
    struct Case {
        const char32_t* text;
        int32_t size;    // HWPUNIT
        int ratio;       // percent
        int spacing;     // percent of the size
        int32_t room;    // HWPUNIT
        uint8_t non_latin;
        std::vector<uint32_t> starts;
    };
    const Case cases[] = {
        {U"제출서류에 경력 및 수상내역 등을 허위로 기재한 경우 단원으로 위촉될 수 없습니다. 또한 이미 위촉된 "
         U"경우라도, 위에 해당하는 경우 해촉될 수 있음을 알려드립니다.",
         1100, 100, 0, 43876, 1, {0, 47}},
        {U"01:국가기간복합환승센터", 900, 80, -10, 5660, 0, {0, 10}},
        {U"환승센터 내에서 이용 가능한 도시철도역 및 광역전철역명", 900, 80, -10, 16373, 0, {0, 24}},
        {U"* 기초자치단체에 속하는 기관명으로 하위기관명을 표기", 900, 80, -10, 16373, 0, {0, 27}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(base::utf32_to_utf8(c.text));
        const ResolvedStyleSet set = styles_in_face("맑은 고딕", c.size, c.ratio, c.spacing, c.non_latin);
        model::HwpParagraph p = para(c.text);
        reflow_paragraph(p, c.room * 96 / 7200.0, set, 96);
        EXPECT_EQ(starts(p), c.starts);
    }
}

// Lines set in 굴림 that hold Latin words: its Latin letters are measured
// at the share of the stand-in design's widths fitted to the stored lines of
// documents set in it. Each case is a paragraph's text up to a little past
// the line break the authoring program stored, with its room and the line
// starts it stored; at the stand-in's own widths each took less text on the
// line holding the Latin words. Where Korean text breaks between any two
// letters, a Latin word still moves to the next line whole.
TEST(Reflow, GulimLinesHoldingLatinWordsBreakWhereItsDocumentsStoredThem) {
    struct Case {
        const char32_t* text;
        int32_t room;  // HWPUNIT
        std::vector<uint32_t> starts;
    };
    const Case cases[] = {
        // The line ends one letter into the word after the Latin ones.
        {U"  1) 통지관서는 2007년 세무조사 시 직전에서 직접 선택했던 Resale Price Minus 방법을 무시하고,", 48190,
         {0, 57}},
        // A Latin phrase in the middle of the line, a Hangul word cut at its end.
        {U"     청구법인의 모든 연구개발 활동은 ○○○그룹의 CTO(Chief Technology Officer)의 지시 하에", 48190,
         {0, 59}},
        // A second line holding a quoted Latin title: its words stay whole.
        {U"   나) 청구법인과 모법인간에 연구용역의 제공, 소유권 및 대금지급관계를 규정하고 있는 유일한 계약은 "
         U"“Contract research and development agreement”으로서 청구법인은 현재까지도",
         48190, {0, 47, 110}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(base::utf32_to_utf8(c.text));
        const ResolvedStyleSet set = styles_in_face("굴림", 1200, 100, 0, 1);
        model::HwpParagraph p = para(c.text);
        reflow_paragraph(p, c.room * 96 / 7200.0, set, 96);
        EXPECT_EQ(starts(p), c.starts);
    }
}

// Lines set in 바탕 that hold Latin words and digits: its letters and digits
// are measured wider than the stand-in design's. Each case is a paragraph
// as one of two documents stored it, with its size, room and the line starts
// stored; at the stand-in's own widths the first two took the word after
// their break on their first line. The third bounds the share from above.
TEST(Reflow, BatangLatinWordsBreakWhereItsDocumentsStoredThem) {
    struct Case {
        const char32_t* text;
        int32_t size;  // HWPUNIT
        int32_t room;  // HWPUNIT
        std::vector<uint32_t> starts;
    };
    const Case cases[] = {
        {U"google google google google google google", 3200, 42520, {0, 21}},
        {U"표   여백 10mm, 문단 오른쪽부터 5mm", 1000, 18976, {0, 22}},
        {U"표   여백 10mm, 종이 왼쪽부터 35mm", 1000, 18976, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(base::utf32_to_utf8(c.text));
        const ResolvedStyleSet set = styles_in_face("바탕", c.size, 100, 0, 1);
        model::HwpParagraph p = para(c.text);
        reflow_paragraph(p, c.room * 96 / 7200.0, set, 96);
        EXPECT_EQ(starts(p), c.starts);
    }
}

// A fixed-width space takes a quarter of an em: each case is a paragraph
// set in 굴림 at 12 pt as two documents stored it (its text up to a little
// past the stored break), with its room and the line starts stored. At half
// an em the first two took less text on their first line; below a tenth of
// an em the third takes more.
TEST(Reflow, FixedWidthSpacesTakeAQuarterOfAnEmAsDocumentsStoredThem) {
    struct Case {
        const char32_t* text;
        bool bold;
        uint8_t non_latin;
        int32_t room;  // HWPUNIT
        std::vector<uint32_t> starts;
    };
    const Case cases[] = {
        {U"[\u2007세목\u2007]", true, 0, 4256, {0}},
        {U"    \u2007\u2007청구법인은 반도체 패키징 및 테스트라는 주된 사업부문을 영위함에 있어서 필수적, 필연적으로",
         false, 1, 48188, {0, 48}},
        {U"\u2007    조세특례제한법 제10조에서는 내국인이 각 과세연도에 연구·인력개발비가 있는 경우에는 지출금액에",
         false, 1, 48188, {0, 47}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(base::utf32_to_utf8(c.text));
        ResolvedStyleSet set = styles_in_face("굴림", 1200, 100, 0, c.non_latin);
        set.char_styles[0].bold = c.bold;
        model::HwpParagraph p = para(c.text);
        reflow_paragraph(p, c.room * 96 / 7200.0, set, 96);
        EXPECT_EQ(starts(p), c.starts);
    }
}

// Lines set in 함초롬돋움, whose syllables take a full em: each case is a
// paragraph whose lines the authoring program stored in one of two
// documents, with its letter spacing (percent), room and hanging indent, and
// the line starts it stored. At 970 thousandths of an em every one of them
// took one syllable more on a line.
TEST(Reflow, HcrDotumSyllablesTakeAFullEmAsItsDocumentsStoredThem) {
    struct Case {
        const char32_t* text;
        int spacing;      // percent of the size
        int32_t room;     // HWPUNIT
        double indent;    // px
        std::vector<uint32_t> starts;
    };
    const Case cases[] = {
        {U"청구법인이 모법인으로부터 받은 반도체 임가공용역 대가에 연구개발용역에 대한 대가가 포함되어 있지 않음", 0,
         45540, 0, {0, 42}},
        {U"  8년 자경농지의 감면 규정을 적용함에 있어 해당농지로부터 20킬로미터 이내의 지역이라 함은 거주지에서부터 "
         U"농지소재지 까지 두 점을 직선으로 연결한 가장 짧은 거리로서 20킬로미터 이내의 지역을 말함",
         -11, 49236, 0, {0, 53, 106}},
        {U"  모법인과 1999년 연구개발용역을 계약하고 현재까지 제공하고 있는 점, 반도체 임가공용역과 연구개발용역은 "
         U"별개의 사업으로 재판매가격법에 의해 반도체임가공용역에 대한 대가만을 받고 연구개발용역에 대한 대가를 받지 "
         U"않았음이 확인됨",
         0, 47232, -15.36, {0, 47, 88}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(base::utf32_to_utf8(c.text));
        ResolvedStyleSet set = styles_in_face("함초롬돋움", 1200, 100, c.spacing, 1);
        set.para_styles[0].indent = c.indent;
        model::HwpParagraph p = para(c.text);
        reflow_paragraph(p, c.room * 96 / 7200.0, set, 96);
        EXPECT_EQ(starts(p), c.starts);
    }
}

TEST(Reflow, ALineCutInsideTheTextLeavesOutItsLastLettersSpacing) {
    // Letter spacing goes between characters: where a line is cut inside
    // the text, its last character has no spacing after it, so a character
    // set closer than its advance takes its full advance there. A line
    // ending at a space keeps it (the space follows), and so does the
    // paragraph's last character (its end mark follows). Lines as the
    // authoring program stored them.
    struct Case {
        const char* face;
        const char32_t* text;
        int32_t size;     // HWPUNIT
        int ratio;        // percent
        int spacing;      // percent of the size
        int32_t room;     // HWPUNIT
        uint8_t non_latin;
        std::vector<uint32_t> starts;
    };
    const Case cases[] = {
        // "신" would fit but for its spacing (the line is 95 short of it).
        {"굴림", U"각 호의 기한까지 청산소득에 대한 법인세의 과세표준과 세액을 납세지 관할 세무서장에게 신고하여야 한다.",
         1200, 100, -12, 46031, 1, {0, 48}},
        {"굴림", U"시행령 제214조의 규정을 준용하여 지급명세서를 납세지 관할세무서장에게 제출하여야 한다. 다만, 다음 각 호의 "
                 U"소득에 대하여는",
         1200, 100, -12, 47133, 1, {0, 50}},
        // A cut with room for the spacing as well stays where it is.
        {"굴림", U"  1. 제79조제1항에 해당하는 경우: 대통령령으로 정하는 잔여재산가액확정일이 속하는 달의 말일부터 3개월 이내",
         1200, 100, -12, 48190, 1, {0, 54}},
        // The paragraph's last line: 53 to spare, less than one spacing.
        {"굴림", U"기재된 지급금액이 사실과 다른 경우: 불분명하거나 사실과 다른 분의 지급금액의 100분의 1", 1200, 100, -12,
         45640, 1, {0}},
        // A word too long for its cell is cut after the solidus.
        {"맑은 고딕", U"(필수/선택)", 900, 80, -10, 2435, 0, {0, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(base::utf32_to_utf8(c.text));
        const ResolvedStyleSet set = styles_in_face(c.face, c.size, c.ratio, c.spacing, c.non_latin);
        model::HwpParagraph p = para(c.text);
        reflow_paragraph(p, c.room * 96 / 7200.0, set, 96);
        EXPECT_EQ(starts(p), c.starts);
    }
}

TEST(Reflow, BreakRules) {
    const std::u32string s = U"a(b";
    EXPECT_FALSE(is_break_allowed(s, 2));
    EXPECT_TRUE(is_symbol_char(U'('));
}

// A style set with a bullet head (one font size wide plus a 50 % gap) on para
// shape 0, whose following lines keep the head's width free when `hanging`.
ResolvedStyleSet bullet_styles(bool hanging) {
    ResolvedStyleSet set = styles(10, 0, 1);
    model::Bullet b;
    b.bullet_char = U'●';
    b.attr = hanging ? 0x8u : 0u;
    b.text_offset = 50;
    set.bullets.push_back(b);
    set.para_styles[0].head_type = 3;
    set.para_styles[0].num_id = 1;
    return set;
}

TEST(Reflow, ParagraphHeadsTakeTheirWidth) {
    // Twenty syllables at 10 px in a 100 px line: the head takes 15 px of the first
    // line (8 syllables), and of the following ones when it hangs.
    const std::u32string text = U"가가가가가가가가가가가가가가가가가가가가";
    struct Case {
        bool hanging;
        std::vector<uint32_t> want;
    };
    for (const Case& c : {Case{false, {0, 8, 18}}, Case{true, {0, 8, 16}}}) {
        model::HwpParagraph p = para(text);
        reflow_paragraph(p, 100, bullet_styles(c.hanging), 96);
        EXPECT_EQ(starts(p), c.want) << c.hanging;
    }
}

TEST(Reflow, NumberHeadSetsTheFirstLineSize) {
    // A number head as wide as its number (not counted here) in a 20 px char
    // shape: the first line is as tall as the head's text, and its gap (10 px)
    // is kept free.
    ResolvedStyleSet set = styles(10, 0, 1);
    ResolvedCharStyle big = set.char_styles[0];
    big.font_size = 20;
    set.char_styles.push_back(big);
    model::Numbering n;
    n.heads[0].attr = 0x4u;  // as wide as its text
    n.heads[0].char_shape_id = 1;
    n.heads[0].text_offset = 50;
    set.numberings.push_back(n);
    set.para_styles[0].head_type = 2;
    set.para_styles[0].num_id = 1;
    model::HwpParagraph p = para(U"가가가가가가가가가가");
    reflow_paragraph(p, 100, set, 96);
    EXPECT_EQ(starts(p), (std::vector<uint32_t>{0, 9}));
    EXPECT_EQ(p.line_segs[0].line_height, 1500);
    EXPECT_EQ(p.line_segs[1].line_height, 750);
}

TEST(Reflow, NumberHeadAsWideAsItsTextTakesItsFirstItemsWidth) {
    // Twenty syllables at 10 px in a 100 px line under a number head as wide
    // as its text: the number is counted where the paragraph is laid out, so
    // the head is measured as the level's first item shows it ("1." with a
    // 50 % gap, or "1. " with a space and no gap: 15 px either way, as drawn),
    // on the first line, and on the following ones when it hangs.
    const std::u32string text = U"가가가가가가가가가가가가가가가가가가가가";
    struct Case {
        const char* format;
        int16_t gap;  // percent of the font size
        bool hanging;
        std::vector<uint32_t> want;
    };
    for (const Case& c : {Case{"^1.", 50, false, {0, 8, 18}}, Case{"^1. ", 0, false, {0, 8, 18}},
                          Case{"^1.", 50, true, {0, 8, 16}}, Case{"", 50, false, {0, 9, 19}}}) {
        ResolvedStyleSet set = styles(10, 0, 1);
        model::Numbering n;
        n.level_formats[0] = c.format;
        n.heads[0].attr = 0x4u | (c.hanging ? 0x8u : 0u);
        n.heads[0].text_offset = c.gap;
        set.numberings.push_back(n);
        set.para_styles[0].head_type = 2;
        set.para_styles[0].num_id = 1;
        model::HwpParagraph p = para(text);
        reflow_paragraph(p, 100, set, 96);
        EXPECT_EQ(starts(p), c.want) << c.format << " " << c.hanging;
    }
}

TEST(Reflow, OutlineHeadsTakeTheRoomOfTheirNumberingsLevel) {
    // Twenty syllables at 10 px in a 100 px line under a hanging head as wide
    // as "1." (10 px) with a 50 % gap: an outline head takes the room a
    // number head of the same level takes, from its own numbering or, naming
    // none, from its section's; without a numbering, or at a level that
    // shows no number, it has no head.
    const std::u32string text = U"가가가가가가가가가가가가가가가가가가가가";
    struct Case {
        uint8_t head_type;
        uint16_t num_id, section_outline;
        const char* format;
        std::vector<uint32_t> want;
    };
    const std::vector<uint32_t> headed{0, 8, 16}, bare{0, 10};
    for (const Case& c : {Case{2, 1, 0, "^1.", headed}, Case{1, 0, 1, "^1.", headed}, Case{1, 1, 0, "^1.", headed},
                          Case{1, 0, 0, "^1.", bare}, Case{1, 0, 1, "", bare}}) {
        ResolvedStyleSet set = styles(10, 0, 1);
        model::Numbering n;
        n.level_formats[0] = c.format;
        n.heads[0].attr = 0x4u | 0x8u;
        n.heads[0].text_offset = 50;
        set.numberings.push_back(n);
        set.para_styles[0].head_type = c.head_type;
        set.para_styles[0].num_id = c.num_id;
        model::HwpParagraph p = para(text);
        reflow_paragraph(p, 100, set, 96, c.section_outline);
        EXPECT_EQ(starts(p), c.want) << int(c.head_type) << " " << c.num_id << " " << c.section_outline << " "
                                     << c.format;
    }
}

TEST(Reflow, EndMarkShapeRaisesTheLastLine) {
    // The paragraph's end mark carries a 20 px shape: the last line is as tall.
    ResolvedStyleSet set = styles(10, 0, 1);
    ResolvedCharStyle big = set.char_styles[0];
    big.font_size = 20;
    set.char_styles.push_back(big);
    model::HwpParagraph p = para(U"가가가가가가가가가가가가");
    p.char_shapes = {{0, 0}, {12, 1}};
    reflow_paragraph(p, 100, set, 96);
    ASSERT_EQ(p.line_segs.size(), 2u);
    EXPECT_EQ(p.line_segs[0].line_height, 750);
    EXPECT_EQ(p.line_segs[1].line_height, 1500);
}

// A paragraph whose lines are fitted to the font stands its lines as high as
// the face's ascent plus descent, the baseline at the ascent, where the
// face's own metrics are known; other faces keep the size rule.
TEST(Reflow, LinesFittedToTheFontTakeTheFacesAscentAndDescent) {
    struct Case {
        const char* family;
        int32_t size;  // HWPUNIT
        double spacing;
        bool fitted;
        int32_t height, baseline, line_spacing;
    };
    const Case cases[] = {
        {"NanumMyeongjo", 3200, 132, true, 3682, 2944, 1176},
        {"NanumGothic", 700, 160, true, 805, 644, 484},
        {"NanumGothic", 700, 160, false, 700, 595, 420},
        {"Unknown Test Family", 1100, 160, true, 1100, 935, 660},
    };
    for (const Case& c : cases) {
        for (const bool empty : {false, true}) {
            SCOPED_TRACE(std::string(c.family) + (c.fitted ? " fitted" : "") + (empty ? " empty" : ""));
            ResolvedStyleSet set = styles(c.size * 96 / 7200.0, 0, 0, 0, c.spacing);
            set.char_styles[0].font_family = c.family;
            set.char_styles[0].font_families.fill(c.family);
            set.para_styles[0].font_line_height = c.fitted;
            model::HwpParagraph p = empty ? para(U"") : para(U"가나다 라마바 사아자 차카타 파하 가나다 라마바 사아자");
            if (empty) p.char_shapes = {{0, 0}};
            reflow_paragraph(p, 200, set, 96);
            ASSERT_FALSE(p.line_segs.empty());
            if (!empty) EXPECT_GT(p.line_segs.size(), 1u);
            int32_t y = 0;
            for (const auto& s : p.line_segs) {
                EXPECT_EQ(s.line_height, c.height);
                EXPECT_EQ(s.text_height, c.height);
                EXPECT_EQ(s.baseline_distance, c.baseline);
                EXPECT_EQ(s.line_spacing, c.line_spacing);
                EXPECT_EQ(s.vertical_pos, y);
                y += s.line_height + s.line_spacing;
            }
        }
    }
}

// On a line fitted to the font each face counts its own share: a face
// without known metrics keeps 85 / 15 of its size beside a known face.
TEST(Reflow, FittedLineTakesTheTallestAscentAndDeepestDescentOfItsFaces) {
    ResolvedStyleSet set = styles(700 * 96 / 7200.0);
    ResolvedCharStyle big = set.char_styles[0];
    big.font_size = 1000 * 96 / 7200.0;
    set.char_styles[0].font_family = "NanumGothic";
    set.char_styles[0].font_families.fill("NanumGothic");
    set.char_styles.push_back(big);  // the unknown family, 1000 high
    set.para_styles[0].font_line_height = 1;
    model::HwpParagraph p = para(U"가나다라");
    p.char_shapes = {{0, 0}, {2, 1}, {3, 0}};
    reflow_paragraph(p, 300, set, 96);
    ASSERT_EQ(p.line_segs.size(), 1u);
    // Ascent max(0.92 * 700, 0.85 * 1000) = 850, descent max(0.23 * 700, 0.15 * 1000) = 161.
    EXPECT_EQ(p.line_segs[0].baseline_distance, 850);
    EXPECT_EQ(p.line_segs[0].line_height, 1011);
}

model::Control note(ControlKind kind, uint16_t number) {
    model::Note n;
    n.number = number;
    if (kind == ControlKind::Endnote) return model::Control::make<ControlKind::Endnote>(std::move(n));
    return model::Control::make<ControlKind::Footnote>(std::move(n));
}

TEST(Reflow, ANoteMarkTakesItsDrawnRoomAfterTheTextItFollows) {
    // "가나 다라 마" at 10 px a Hangul character, 5 px a space; the mark
    // "1)" is drawn at 7 px (0.55 of the size, never under 7), 3.5 px a
    // character. "가나 다라" is 45 px: the line breaks where the word with
    // its mark fits, not where the word alone would; a mark inside or after
    // a word moves with it, one after a space on its own.
    struct Case {
        const char* what;
        size_t slot_before;  // the note control stands before this character
        ControlKind kind;
        double width;
        std::vector<uint32_t> starts;
    };
    const Case cases[] = {
        {"after the word, no room", 5, ControlKind::Footnote, 48, {0, 3}},
        {"after the word, room", 5, ControlKind::Footnote, 53, {0, 14}},
        {"an endnote's mark alike", 5, ControlKind::Endnote, 48, {0, 3}},
        {"inside the word", 4, ControlKind::Footnote, 48, {0, 3}},
        {"after the space, no room", 3, ControlKind::Footnote, 48, {0, 3}},
        {"after the space, room", 3, ControlKind::Footnote, 53, {0, 14}},
    };
    for (const Case& c : cases) {
        model::HwpParagraph p = para(U"가나 다라 마", {c.slot_before});
        p.controls.push_back(note(c.kind, 1));
        reflow_paragraph(p, c.width, styles(10), 96);
        EXPECT_EQ(starts(p), c.starts) << c.what;
    }
}

TEST(Reflow, ANoteMarkIsAsWideAsTheSectionNumbersItsNotes) {
    // As above, the mark after "다라": "(1)" is 10.5 px and no longer fits
    // in 53 px where "1)" does; a circled number "①)" in another width.
    model::NoteShape bracketed;
    bracketed.prefix_char = U'(';
    bracketed.suffix_char = U')';
    const model::NoteShape plain;  // digits, ")" after them
    struct Case {
        const model::NoteShape* footnote;
        const model::NoteShape* endnote;
        ControlKind kind;
        std::vector<uint32_t> starts;
    };
    const Case cases[] = {
        {nullptr, nullptr, ControlKind::Footnote, {0, 14}},
        {&plain, nullptr, ControlKind::Footnote, {0, 14}},
        {&bracketed, nullptr, ControlKind::Footnote, {0, 3}},
        {&bracketed, nullptr, ControlKind::Endnote, {0, 14}},  // endnotes have their own shape
        {nullptr, &bracketed, ControlKind::Endnote, {0, 3}},
    };
    for (const Case& c : cases) {
        model::HwpParagraph p = para(U"가나 다라 마", {5});
        p.controls.push_back(note(c.kind, 1));
        reflow_paragraph(p, 53, styles(10), 96, 0, NoteMarkShapes{c.footnote, c.endnote});
        EXPECT_EQ(starts(p), c.starts) << (c.footnote ? "footnote shape " : "") << (c.endnote ? "endnote shape " : "")
                                       << int(c.kind);
    }
}

}  // namespace
}  // namespace drel::text

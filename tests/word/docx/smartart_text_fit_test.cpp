/*
 * Pins down the estimated text metrics behind SmartArt layout, from the bottom up: the width of a
 * string at a size, the width of a byte range under formatting spans, breaking into lines, and the
 * font size that makes lines fit their boxes. The later layers build on the widths of the first,
 * so expected values below can be worked out from two numbers: 0.55 of the size for an ordinary
 * letter and the full size for a wide one.
 */
#include "docx/smart_art/text_fit.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace tressel::docx {
namespace {

using Lines = std::vector<std::string>;

// start and end are byte offsets into UTF-8 text, with end excluded.
doc::GraphicTextSpan span(uint64_t start, uint64_t end, float size, float spacing = 0) {
    doc::GraphicTextSpan s;
    s.start = start;
    s.end = end;
    s.size = size;
    s.spacing = spacing;
    return s;
}

TEST(SmartArtTextWidth, Estimate) {
    const struct {
        std::string text;
        float expected;
    } cases[] = {
        {"Mm", 20},
        {"ab", 11},
        {"\xEA\xB0\x80\xEA\xB0\x81", 20},  // two Hangul syllables
        {"\xE2\x80\x8B", 0},                // U+200B alone
        {"", 0},
        {"@%&Ww", 50},
        {"a\xE2\x81\xA0" "b", 11},  // U+2060 is zero width
        {" \t", 11},                 // spaces and controls count like letters
        {"\xE4\xB8\x80", 10},        // an ideograph
        {"\xF0\xA0\x80\x80", 10},    // U+20000
        {"\xEF\xBD\xA1", 5.5f},      // U+FF61, past the full-width forms
    };
    // At size 10 a plain letter, space or control counts 5.5 and a wide letter, ideograph or
    // Hangul syllable 10: ab gives 11, Mm gives 20. Zero-width characters add nothing.
    for (const auto& c : cases) EXPECT_FLOAT_EQ(estimate_text_width(c.text, 10), c.expected) << c.text;
}

TEST(SmartArtTextWidth, Spans) {
    const std::string text = "abcdef";
    const std::vector<doc::GraphicTextSpan> one = {span(0, 3, 10)};
    // Once spans are given, text outside them has no width; the default size 99 is not used for d,
    // e and f.
    EXPECT_FLOAT_EQ(span_text_width(text, one, 99, 2, 6), 5.5f);  // only 'c' is covered
    EXPECT_FLOAT_EQ(span_text_width(text, {}, 10, 2, 6), 22);      // no spans: the default size
    const std::vector<doc::GraphicTextSpan> spaced = {span(0, 2, 10, 1), span(2, 6, 20, -100)};
    // Two letters at 5.5 plus 1 spacing each give 13. The second span would be 44 less 400, and is
    // held at 0 so it cannot eat the width of the first.
    EXPECT_FLOAT_EQ(span_text_width(text, spaced, 10, 0, 6), 13);  // the negative span counts 0
    const std::vector<doc::GraphicTextSpan> nan = {span(0, 6, std::numeric_limits<float>::quiet_NaN())};
    EXPECT_FLOAT_EQ(span_text_width(text, nan, 10, 0, 6), 0);
    // Ranges off a character boundary or reversed measure as empty.
    const std::string hangul = "\xEA\xB0\x80\xEA\xB0\x80";
    // A Hangul syllable takes three bytes, so offset 1 cuts one in half. An end of 60 is past the
    // text and is not clamped to it.
    EXPECT_FLOAT_EQ(span_text_width(hangul, {}, 10, 1, 6), 0);
    EXPECT_FLOAT_EQ(span_text_width(hangul, {}, 10, 3, 0), 0);
    EXPECT_FLOAT_EQ(span_text_width(hangul, {}, 10, 0, 60), 0);
    EXPECT_FLOAT_EQ(span_text_width(hangul, {}, 10, 3, 6), 10);
    // Spans out of text order are all looked at.
    const std::vector<doc::GraphicTextSpan> ordered = {span(0, 2, 10), span(2, 4, 20), span(4, 6, 30)};
    const std::vector<doc::GraphicTextSpan> shuffled = {ordered[2], ordered[0], ordered[1]};
    EXPECT_FLOAT_EQ(span_text_width(text, ordered, 10, 1, 5), 5.5f + 22 + 16.5f);
    EXPECT_FLOAT_EQ(span_text_width(text, shuffled, 10, 1, 5), 5.5f + 22 + 16.5f);
}

TEST(SmartArtWrap, Cases) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const WrapRules dflt{};
    // The three flags are, in order, wrapping at the width, breaks between East Asian characters,
    // and breaks inside Latin words. The default set behaves as true, true, false in the cases
    // below.
    const WrapRules off{false, true, false};
    const WrapRules no_ea{true, false, false};
    const WrapRules latin{true, true, true};
    const std::string ideographs = "\xE4\xB8\x80\xE4\xBA\x8C\xE4\xB8\x89\xE5\x9B\x9B";  // 一二三四
    const std::string joiner = "\xE2\x81\xA0";
    const struct {
        const char* name;
        std::string text;
        float size, width;
        size_t max_lines;
        WrapRules rules;
        Lines expected;
    } cases[] = {
        {"empty text", "", 10, 100, 10, dflt, {}},
        {"no lines wanted", "a", 10, 100, 0, dflt, {}},
        {"a and LF", "a\n", 10, 100, 10, dflt, {"a", ""}},
        {"a alone", "a", 10, 100, 10, dflt, {"a"}},
        {"CR LF", "a\r\nb", 10, 100, 10, dflt, {"a", "b"}},
        {"wrap off", "one two three", 10, 5, 10, off, {"one two three"}},
        {"wrap off keeps mandatory breaks", "one\ntwo", 10, 5, 10, off, {"one", "two"}},
        {"width 0 is unlimited", "one two three", 10, 0, 10, dflt, {"one two three"}},
        {"negative width", "one two three", 10, -5, 10, dflt, {"one two three"}},
        {"NaN width", "one two three", 10, nan, 10, dflt, {"one two three"}},
        {"infinite width", "one two three", 10, inf, 10, dflt, {"one two three"}},
        {"size 0", "one two three", 0, 5, 10, dflt, {"one two three"}},
        {"first fit drops the trailing space", "one two", 10, 30, 10, dflt, {"one", "two"}},
        {"a mandatory break keeps trailing spaces", "ab  \ncd", 10, 100, 10, dflt, {"ab  ", "cd"}},
        {"ideographs", ideographs, 10, 20, 10, dflt, {"\xE4\xB8\x80\xE4\xBA\x8C", "\xE4\xB8\x89\xE5\x9B\x9B"}},
        {"ideographs and a joiner", ideographs + joiner, 10, 20, 10, dflt,
         {"\xE4\xB8\x80\xE4\xBA\x8C", "\xE4\xB8\x89\xE5\x9B\x9B" + joiner}},
        {"ideographs and a joiner, no East Asian breaks", ideographs + joiner, 10, 20, 10, no_ea, {ideographs + joiner}},
        {"no break after a hyphen", "well-known words", 10, 70, 10, dflt, {"well-known", "words"}},
        {"an over-long word split between letters", "abcdefghij", 10, 20, 10, dflt, {"abc", "def", "ghi", "j"}},
        {"clusters too wide alone stay whole", "MMM", 10, 5, 10, dflt, {"M", "M", "M"}},
        {"combining marks stay with their letter", "e\xCC\x81" "e\xCC\x81" "e\xCC\x81", 10, 23, 10, dflt,
         {"e\xCC\x81" "e\xCC\x81", "e\xCC\x81"}},
        {"a glued word overflows on its own line", "ab cdefgh\xC2\xA0ijkl mn", 10, 20, 10, dflt,
         {"ab", "cdefgh\xC2\xA0ijkl", "mn"}},
        {"max_lines", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10", 10, 100, 3, dflt, {"1", "2", "3"}},
        {"split pieces stop at max_lines", "abcdefghij", 10, 20, 2, dflt, {"abc", "def"}},
        {"Latin breaks inside words", "abcdef", 10, 20, 10, latin, {"abc", "def"}},
        {"Latin breaks after a hyphen", "well-known", 10, 35, 10, latin, {"well-", "known"}},
        {"line separator", "a\xE2\x80\xA8" "b", 10, 100, 10, dflt, {"a", "b"}},
        {"text ending in two LFs", "a\n\n", 10, 100, 10, dflt, {"a", "", ""}},
    };
    // Widths follow from 5.5 a letter at size 10. A width of 20 holds three letters (16.5) but not
    // four (22), hence abc, def, ghi, j. A combining mark counts as much as a letter, so a marked
    // e is 11 wide and two fit in 23. A width that is zero, negative, NaN or infinite, or a size
    // of 0, lifts the limit, but mandatory breaks still split.
    for (const auto& c : cases)
        EXPECT_EQ(wrap_text_lines(c.text, c.size, c.width, c.max_lines, c.rules, {}), c.expected) << c.name;
}

TEST(SmartArtWrap, SpansDecideWidths) {
    // 'aaaa bbbb' with the second word at twice the size: the break comes
    // where the spans say, not where the default size would put it.
    const std::string text = "aaaa bbbb";
    const std::vector<doc::GraphicTextSpan> spans = {span(0, 5, 10), span(5, 9, 20)};
    // At size 10 throughout, the text is 9 x 5.5 = 49.5 wide and fits 60. With the second word at
    // size 20 it is 27.5 + 44 = 71.5 and must break.
    EXPECT_EQ(wrap_text_lines(text, 10, 60, 10, {}, {}), (Lines{"aaaa bbbb"}));
    EXPECT_EQ(wrap_text_lines(text, 10, 60, 10, {}, spans), (Lines{"aaaa", "bbbb"}));
    // An over-long word is split with its spans re-based to the word.
    const std::vector<doc::GraphicTextSpan> big = {span(0, 5, 10), span(5, 9, 40)};
    // At size 40 a letter is 22 wide, so two fit in 50. The span starts at byte 5 of the text but
    // at byte 0 of the word being split.
    EXPECT_EQ(wrap_text_lines(text, 10, 50, 10, {}, big), (Lines{"aaaa", "bb", "bb"}));
    // Letter spacing counts once per character.
    const std::vector<doc::GraphicTextSpan> spaced = {span(0, 9, 10, 5)};
    EXPECT_EQ(wrap_text_lines(text, 10, 60, 10, {}, spaced), (Lines{"aaaa", "bbbb"}));
}

// Spans of the default size without spacing measure like no spans, also
// when the assembly's span lookups jump around (splits, many spans).
TEST(SmartArtWrap, PlainSpansChangeNothing) {
    std::string text;
    for (int i = 0; i < 400; ++i) text += std::string(1 + i % 7, static_cast<char>('a' + i % 26)) + (i % 37 == 0 ? "qqqqqqqqqqqqqqqqqqqqqqqq " : " ");
    std::vector<doc::GraphicTextSpan> spans;
    // Five-byte spans cut across words and lines; the last one is shortened to the end of the
    // text.
    for (uint64_t p = 0; p < text.size(); p += 5) spans.push_back(span(p, std::min<uint64_t>(p + 5, text.size()), 8));
    // At size 8 a letter is 4.4 wide, so 20.3 holds four letters and forces longer words to be
    // split.
    for (float width : {20.3f, 97.3f, 300.1f})
        EXPECT_EQ(wrap_text_lines(text, 8, width, 1000, {}, spans), wrap_text_lines(text, 8, width, 1000, {}, {})) << width;
}

TEST(SmartArtWrap, LineCap) {
    std::string text;
    for (int i = 0; i < 60000; ++i) text += "a\n";
    // The text alone would give 60001 lines and the caller allows 100000; the wrapper's own cap
    // decides.
    EXPECT_EQ(wrap_text_lines(text, 10, 100, 100000, {}, {}).size(), kWrapMaxLines);
}

SmartArtShape text_box(std::vector<SmartArtTextLine> lines, float w, float h) {
    SmartArtShape s;
    s.lines = std::move(lines);
    s.text_width = w;
    s.text_height = h;
    return s;
}

TEST(SmartArtFit, Sizes) {
    EXPECT_FLOAT_EQ(fit_smartart_font_size({}), 24);
    const std::vector<SmartArtShape> roomy = {text_box({{"Plan", false}, {"\u2022 Do", true}}, 500, 500)};
    EXPECT_FLOAT_EQ(fit_smartart_font_size(roomy), 24);
    const std::vector<SmartArtShape> narrow = {text_box({{"Plan", false}}, 500, 500), text_box({{"x", false}}, 1, 500)};
    // The smallest box sets the size for the whole set of shapes, and 6 is the floor even though x
    // is still 3.3 wide there in a box of 1.
    EXPECT_FLOAT_EQ(fit_smartart_font_size(narrow), 6);
    // Shapes without lines are not measured.
    const std::vector<SmartArtShape> decoration = {text_box({}, 0, 0)};
    EXPECT_FLOAT_EQ(fit_smartart_font_size(decoration), 24);
    // 'aa aa' in a 30 x 40 box: one line needs 2.75 s <= 30 (s <= 10), two
    // lines 2 x 1.2 x s <= 40 (s <= 16); the height decides.
    const std::vector<SmartArtShape> tall = {text_box({{"aa aa", false}}, 30, 40)};
    // Sizes come out whole: 16.5 would still fit the height (39.6), yet the result is 16.
    EXPECT_FLOAT_EQ(fit_smartart_font_size(tall), 16);
    // A word wider than the box fails a size even when height would allow it.
    const std::vector<SmartArtShape> word = {text_box({{"aaaaaaaaaa", false}}, 55.5f, 1000)};
    // Ten letters need 5.5 times the size: 55 at size 10, 60.5 at 11.
    EXPECT_FLOAT_EQ(fit_smartart_font_size(word), 10);
}

TEST(SmartArtFit, ChildSize) {
    // The rows agree with four fifths of the size, as a whole number between 6 and 24: 24 gives
    // 19.2 and so 19, while 100 stops at 24.
    const struct {
        float s, child;
    } cases[] = {{24, 19}, {10, 8}, {7, 6}, {8, 6}, {100, 24}, {9, 7}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(smartart_child_font_size(c.s), c.child) << c.s;
}

}  // namespace
}  // namespace tressel::docx

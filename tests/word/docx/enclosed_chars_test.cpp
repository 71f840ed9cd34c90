/*
 * Tests enclosed characters, a short text inside a circle, square, triangle or diamond, as "eq
 * \o\ac(glyph,text)" field instructions carry them. Glyph lookup is checked in both directions,
 * the writer's output is fed back to the parser, and the last test adds the sizes of the runs that
 * hold the instruction. Those sizes decide there whether the glyph counts as enlarged, whatever
 * the instruction's own enlarge switch says.
 */
#include "docx/read/story/enclosed_chars.h"

#include <gtest/gtest.h>

namespace tressel::docx {
namespace {

using K = EnclosureKind;

TEST(EnclosedChars, Glyphs) {
    const struct {
        std::string_view text;
        std::optional<K> kind;
    } cases[] = {
        {"\u25CB", K::Circle},    {"\u25E6", K::Circle},   {"\u25EF", K::Circle},   {"\u2B58", K::Circle},
        {"\u3007", K::Circle},    {"\u25A1", K::Square},   {"\u25A2", K::Square},   {"\u25FB", K::Square},
        {"\u25FD", K::Square},    {"\u2B1C", K::Square},   {"\u25B3", K::Triangle}, {"\u22BF", K::Triangle},
        {"\u25B5", K::Triangle},  {"\u25C7", K::Diamond},  {"\u22C4", K::Diamond},  {"\u25CA", K::Diamond},
        {"\u2B26", K::Diamond},   {" \u25CB\u3000", K::Circle}, {"\u25CB\u25CB", std::nullopt},
        {"", std::nullopt},       {" ", std::nullopt},     {"O", std::nullopt},     {"\u25CF", std::nullopt},
    };
    // Spaces around a glyph are ignored, the ideographic one included, but the rest must be
    // exactly one outline glyph: two circles in a row or the filled U+25CF give no kind.
    for (const auto& c : cases) EXPECT_EQ(enclosure_of_char(c.text), c.kind) << c.text;
    // Several code points share a kind, so the one glyph chosen for writing each kind must lead
    // back to it.
    for (K k : {K::Circle, K::Square, K::Triangle, K::Diamond}) EXPECT_EQ(enclosure_of_char(enclosure_glyph(k)), k);
}

TEST(EnclosedChars, Writing) {
    // Parentheses, commas, semicolons and backslashes of the text get a backslash, since a bare
    // one would end or split an argument: "a,b;c\" becomes "a\,b\;c\\".
    EXPECT_EQ(format_eq_enclose_field({"(1)", false, K::Circle}), "eq \\o\\ac(\u25CB,\\(1\\))");
    EXPECT_EQ(format_enclosed_char_field({"a,b;c\\", true, K::Square}), "eq \\o\\ac(\u25A1,a\\,b\\;c\\\\) \\* enlarge");
    EXPECT_EQ(format_enclosed_char_field({"\u5B57", false, K::Diamond}), "eq \\o\\ac(\u25C7,\u5B57)");
    // What is written reads back.
    for (const EnclosedChar& c : {EnclosedChar{"(1)", false, K::Circle}, EnclosedChar{"a,b;c\\", true, K::Triangle}})
        EXPECT_EQ(parse_enclosed_char_field(format_enclosed_char_field(c)), c);
}

TEST(EnclosedChars, Parsing) {
    // A field counts when it has exactly two arguments, one of them a glyph and the other not
    // blank; either order will do, and spaces in the text are kept. The enlarge switch is read in
    // upper or lower case but needs the space after "\*", so "\*enlarge" leaves the flag false
    // without refusing the field.
    const struct {
        std::string_view instr;
        std::optional<EnclosedChar> c;
    } cases[] = {
        {"eq \\o\\ac(\u25CB,1)", EnclosedChar{"1", false, K::Circle}},
        {"eq \\o\\ac(1,\u25CB)", EnclosedChar{"1", false, K::Circle}},
        {"EQ \\o\\ac(\u25B3, ab )", EnclosedChar{" ab ", false, K::Triangle}},
        {"eq \\o\\ac(\u25CB,1,2)", std::nullopt},
        {"eq \\o\\ac(a,b)", std::nullopt},
        {"eq \\o\\ac(\u25CB,  )", std::nullopt},
        {"eq \\o\\ac(\u25CB)", std::nullopt},
        {"eq \\o\\ac(\u25CB,1) \\* ENLARGE", EnclosedChar{"1", true, K::Circle}},
        {"eq \\o\\ac(\u25CB,1)  \\* enlarge  ", EnclosedChar{"1", true, K::Circle}},
        {"eq \\o\\ac(\u25CB,1) \\* MERGEFORMAT", EnclosedChar{"1", false, K::Circle}},
        {"eq \\o\\ac(\u25CB,1) \\*enlarge", EnclosedChar{"1", false, K::Circle}},
        {"eq \\o\\ac(\u25A1,\\(x\\))", EnclosedChar{"(x)", false, K::Square}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_enclosed_char_field(c.instr), c.c) << c.instr;
}

TEST(EnclosedChars, EnlargementFromRunSizes) {
    // The glyph in its own run at offset 9, the text from offset 13 on.
    const std::string instr = "eq \\o\\ac(\u25CB,1) \\* enlarge";
    ASSERT_EQ(instr.substr(9, 3), "\u25CB");
    using Run = EnclosedFieldRuns::Run;
    // A larger glyph alone doesn't settle the flag: 15 points over 8-point text gives false when
    // the default is 10. A text run without a size takes the default, a glyph run without one is
    // never enlarged, and a difference of 0.005 counts as equal.
    const struct {
        std::string_view what;
        std::vector<Run> runs;
        std::optional<float> default_size;
        bool enlarge;
    } cases[] = {
        {"15-point glyph, 10-point text, 10-point default", {{0, 10}, {9, 15}, {12, 10}}, 10, true},
        {"both 10 points", {{0, 10}, {9, 10}, {12, 10}}, 10, false},
        {"a glyph run without a size", {{0, 10}, {9, std::nullopt}, {12, 10}}, 10, false},
        {"a text run without a size, no default", {{0, 10}, {9, 15}, {12, std::nullopt}}, std::nullopt, true},
        {"a text run without a size, the glyph at the default", {{9, 10}, {12, std::nullopt}}, 10, false},
        {"a text run without a size, the glyph above the default", {{9, 15}, {12, std::nullopt}}, 10, true},
        {"the text below the default", {{9, 15}, {12, 8}}, 10, false},
        {"within the tolerance", {{9, 10.005f}, {12, 10}}, std::nullopt, false},
        {"no run before the glyph", {{12, 10}}, 10, false},
        {"one run for all", {{0, 15}}, 10, false},
    };
    for (const auto& c : cases) {
        const auto r = split_enclosed_char_result({instr, c.runs, c.default_size});
        // Missing sizes or runs can only turn the flag off; the split itself still succeeds.
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(r->enlarge, c.enlarge) << c.what;
        EXPECT_EQ(r->text, "1");
        EXPECT_EQ(r->kind, K::Circle);
    }
    EXPECT_FALSE(split_enclosed_char_result({"eq \\o\\ac(a,b)", {{0, 10}}, 10}));
    // The text first, the glyph second: the glyph is found wherever it is,
    // but the text is looked for only after it, so the glyph's own size is
    // compared with itself.
    const std::string swapped = "eq \\o\\ac(1,\u25CB)";
    // Here "1" is at byte 9, the comma at 10 and the glyph at 11, so the second run starts exactly
    // at the glyph.
    const auto r = split_enclosed_char_result({swapped, {{0, 10}, {11, 15}}, 10});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->kind, K::Circle);
    EXPECT_FALSE(r->enlarge);
}

}  // namespace
}  // namespace tressel::docx

/*
 * Checks the line-breaking rules from the single character up to the position in a string.
 * is_break_allowed is asked about positions in one short sentence, while the other tests probe the
 * character classes one code point at a time, with members and non-members of each.
 */
#include "renderer/composer/line_breaking.h"

#include <gtest/gtest.h>

#include <string>

namespace drel::text {
namespace {

TEST(LineBreaking, BreakAllowed) {
    // Position i means a break just before s[i]. The string has 9 characters, 0 to 8, so position
    // 4 falls between 나 and the comma.
    const std::u32string s = U"(가)나, 다。라";
    EXPECT_TRUE(is_break_allowed(s, 0));
    EXPECT_FALSE(is_break_allowed(s, 1));  // after '('
    EXPECT_FALSE(is_break_allowed(s, 2));  // before ')'
    // A closing bracket binds only to what stands before it, so the line may break between ')' and
    // 나.
    EXPECT_TRUE(is_break_allowed(s, 3));
    EXPECT_FALSE(is_break_allowed(s, 4));  // before ','
    EXPECT_TRUE(is_break_allowed(s, 5));
    EXPECT_FALSE(is_break_allowed(s, 7));  // before '。'
    EXPECT_TRUE(is_break_allowed(s, 8));
    EXPECT_TRUE(is_break_allowed(s, s.size()));
    // Positions at or past the end are allowed, not an error, and so is 0 in an empty string.
    EXPECT_TRUE(is_break_allowed(s, s.size() + 5));
    EXPECT_TRUE(is_break_allowed({}, 0));
}

TEST(LineBreaking, Sets) {
    for (char32_t c : {U'$', U'(', U'[', U'{', U'£', U'¥', U'‘', U'“', U'₩', U'€', U'≪', U'〈',
                       U'《', U'「', U'『', U'【', U'〔', U'〝', U'＄', U'（', U'＜', U'［', U'｛', U'￥'})
        EXPECT_TRUE(is_line_end_forbidden(c)) << uint32_t(c);
    for (char32_t c : {U'!', U'%', U')', U',', U'.', U':', U';', U'?', U']', U'}', U'°', U'·', U'―', U'’', U'”',
                       U'…', U'‰', U'℃', U'≫', U'、', U'。', U'〉', U'ー', U'﹞', U'！', U'％', U'）', U'，',
                       U'．', U'：', U'；', U'＞', U'？', U'］', U'｝'})
        EXPECT_TRUE(is_line_start_forbidden(c)) << uint32_t(c);
    // The ASCII quotation mark and apostrophe open and close alike: the
    // authoring program's stored lines end on an opening "'", so neither
    // binds (they were once listed on both sides).
    for (char32_t c : {U'"', U'\''}) {
        EXPECT_FALSE(is_line_end_forbidden(c)) << uint32_t(c);
        EXPECT_FALSE(is_line_start_forbidden(c)) << uint32_t(c);
    }
    // Each set works in one direction: ')' may end a line and '(' may start one.
    EXPECT_FALSE(is_line_end_forbidden(U')'));
    EXPECT_FALSE(is_line_start_forbidden(U'('));
    EXPECT_FALSE(is_line_start_forbidden(U'가'));
}

TEST(LineBreaking, SymbolAndHangulClasses) {
    // Several of these sit right beside the letters and digits: '/' and ':' enclose 0 to 9, '@'
    // and '[' enclose A to Z, and U+00BF comes just before U+00C0, which is refused below.
    for (char32_t c : {U'\0', U' ', U'/', U':', U'@', U'[', U'`', U'{', U'\x7F', U'\u00A0', U'\u00BF'})
        EXPECT_TRUE(is_symbol_char(c)) << uint32_t(c);
    for (char32_t c : {U'0', U'9', U'A', U'a', U'\u00C0', U'가'}) EXPECT_FALSE(is_symbol_char(c)) << uint32_t(c);
    for (char32_t c : {U'가', U'힣', U'\u1100', U'ㄱ', U'\uA960', U'\uD7FF'}) EXPECT_TRUE(is_reflow_hangul(c));
    // U+D7A4 directly follows 힣, the last syllable, and is refused although the higher U+D7FF is
    // accepted, so the class isn't one unbroken range.
    for (char32_t c : {U'\uD7A4', U'A', U'漢'}) EXPECT_FALSE(is_reflow_hangul(c));
}

}  // namespace
}  // namespace drel::text

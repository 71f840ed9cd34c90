/*
 * Pins down which characters each text filter drops, keeps or turns into a space, mostly through
 * one table of input and expected output. The filters differ in small ways on tabs, line breaks,
 * DEL and U+0085, so one cannot stand in for another. Separate tests cover the length cap, the
 * direct text of an XML element and the joining of character tokens.
 */
#include "docx/text_filters.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tressel::docx {
namespace {

TEST(TextFilters, Cases) {
    struct Case {
        const char* what;
        std::string got, want;
    };
    std::string appended = ">";
    // Must run before the table below, which copies the result. The filter appends, so the leading
    // > has to survive. The two bytes of U+0090 become one space. The literal is split before b
    // because a hex escape would otherwise take it in as a digit.
    replace_controls_keep_whitespace("a\t\n\xC2\x85\x07\xC2\x90\x0B\x7F" "b", appended);
    const Case cases[] = {
        {"sanitize drops controls and U+FFFC", sanitize_printable_text("a\x01\x7F\xC2\x9F\xEF\xBF\xBC" "b\tc", 1024),
         "abc"},
        {"sanitize cap counts output", sanitize_printable_text("\x01\x01xyz", 2), "xy"},
        {"keep whitespace", appended, ">a\t\n\xC2\x85  \x0B b"},
        {"controls to spaces", replace_controls_with_spaces("a\tb\nc\x7F" "d", 1024), "a b c d"},
        {"controls to spaces capped", replace_controls_with_spaces("\t\tabc", 3), "  a"},
        {"run text", normalize_run_text("a\tb\r\nc\x07\xC2\x85\xEF\xBF\xBC\x7F"), "a\tb  c\xC2\x85\x7F"},
        {"object replacement", strip_object_replacement("a\xEF\xBF\xBC" "b\x01"), "ab\x01"},
        {"xml white space", strip_xml_whitespace(" m 0,0\tl\n10\r,\f0\x0B"), "m0,0l10,0\x0B"},
        {"css unsafe", strip_css_unsafe_chars("\"Font;\" 'x':y", 100), "Font xy"},
        {"css unsafe capped", strip_css_unsafe_chars(std::string(150, 'f'), 100), std::string(100, 'f')},
        {"alnum", keep_ascii_alnum("A-b_9 \xC3\xA9"), "Ab9"},
        {"name chars", keep_name_chars("diagram Data"), "diagramData"},
        {"name chars accents", keep_name_chars("r\xC3\xA9sum\xC3\xA9-1.x_y"), "rsum-1.x_y"},
        {"name chars limited", keep_name_chars_limited("a b c d e", 3), "abc"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(TextFilters, SanitizeCapTakesCharactersAfterDroppedOnes) {
    // The 500 control characters must not use up the cap. If they did, only 524 letters would come
    // out instead of 1024.
    std::string in(500, '\x01');
    for (int i = 0; i < 1500; ++i) in += static_cast<char>('a' + i % 26);
    std::string out = sanitize_printable_text(in, 1024);
    ASSERT_EQ(out.size(), 1024u);
    EXPECT_EQ(out, in.substr(500, 1024));
}

TEST(TextFilters, DirectTextNonblank) {
    // The line break with its indent and the ideographic space are blank runs and vanish, and the
    // text inside y is not direct text. The run that stays keeps its trailing space.
    auto e = read_xml_limited("<e>\n    <x/>x <y>no</y>\xE3\x80\x80</e>");
    ASSERT_TRUE(e);
    EXPECT_EQ(xml_direct_text_nonblank(*e), "x ");
}

TEST(TextFilters, CollectCharTokens) {
    struct Token {
        std::optional<char32_t> ch;
    };
    // Tokens without a character are skipped, and U+20A9 comes out as three UTF-8 bytes.
    const std::vector<Token> tokens = {{U'$'}, {std::nullopt}, {U'\u20A9'}, {std::nullopt}};
    EXPECT_EQ(collect_char_tokens(tokens, [](const Token& t) { return t.ch; }), "$\xE2\x82\xA9");
}

}  // namespace
}  // namespace tressel::docx

// Counts as 16-bit ids, markup escaping and equation delimiters.

#include <gtest/gtest.h>

#include "worker/word_to_hwp/value_functions.h"

namespace mirn::word_to_hwp {
namespace {

// 65535 is the largest count that passes. Narrowing before the check would turn 65536 into 0 and
// UINT64_MAX into 65535, so both must come back as errors.
TEST(ValueFunctions, CountToU16) {
    struct Case {
        uint64_t count;
        std::expected<uint16_t, std::string> want;
    };
    const Case cases[] = {
        {0, 0},
        {65535, 65535},
        {65536, std::unexpected(std::string("RESOURCE_LIMIT"))},
        {UINT64_MAX, std::unexpected(std::string("RESOURCE_LIMIT"))},
    };
    for (const Case& c : cases) EXPECT_EQ(count_to_u16(c.count), c.want) << c.count;
}

TEST(ValueFunctions, EscapeMarkupText) {
    // Input is taken as plain text, so an entity already in it is escaped again. The length 7 is
    // given because a view built from the bare literal would end at the NUL, after "a".
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"<&>\"'", "&lt;&amp;&gt;&quot;'"},
        {"", ""},
        {"&amp;", "&amp;amp;"},
        // Control characters and everything else stay; nothing is dropped.
        {std::string_view("a\0b\x01\x1F\t\n", 7), std::string_view("a\0b\x01\x1F\t\n", 7)},
        {"\xED\x95\x9C<\xF0\x9F\x98\x80>", "\xED\x95\x9C&lt;\xF0\x9F\x98\x80&gt;"},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(escape_markup_text(in), want);
}

TEST(ValueFunctions, MapEquationDelimiter) {
    // Value and error are both strings, so the error is built with the unexpect tag.
    const auto refused = std::expected<std::string, std::string>(std::unexpect, "EQUATION_DELIMITER_MAPPING");
    // A missing delimiter gives ".", yet a "." passed in is refused. U+230A is E2 8C 8A in UTF-8:
    // U+2300 shares its first two bytes, 0x8A its last.
    const std::pair<std::optional<char32_t>, std::expected<std::string, std::string>> cases[] = {
        {std::nullopt, "."},
        {U'(', "("}, {U')', ")"}, {U'[', "["}, {U']', "]"}, {U'{', "{"}, {U'}', "}"}, {U'|', "|"},
        {U'\u230A', "\u230A"}, {U'\u230B', "\u230B"}, {U'\u2308', "\u2308"}, {U'\u2309', "\u2309"},
        {U'\u27E8', refused},
        {U'.', refused},
        {U'<', refused},
        // Characters that share bytes with a delimiter's UTF-8 form are not it.
        {U'\u2300', refused},
        {U'\u230C', refused},
        {U'\x8A', refused},
        {char32_t{0x110000}, refused},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(map_equation_delimiter(in), want) << uint32_t(in.value_or(0));
}

}  // namespace
}  // namespace mirn::word_to_hwp

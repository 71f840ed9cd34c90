/*
 * Checks conversions between UTF-8, UTF-16 and UTF-32, the arithmetic between their positions, and
 * splitting at Unicode white space. UTF-16 input with lone surrogates goes through three decoders:
 * one fails, one puts in U+FFFD, one leaves the unit out. Invalid UTF-8 is repaired byte by byte:
 * a flaw costs one U+FFFD and decoding goes on at the next byte. Offsets past the end clamp to the
 * length of the text.
 */
#include "base/utf.h"

#include <gtest/gtest.h>

namespace drel::base {
namespace {

// One UTF-16 input with what the strict, lossy and dropping decoders must make of it. The expected
// texts are const char*, so a comparison with them stops at the first NUL.
struct DecodeCase {
    const char* name;
    std::vector<uint16_t> units;
    bool strict_ok;
    const char* lossy;
    const char* dropped;
};

TEST(Utf16, DecodingVariants) {
    // A high surrogate pairs only with the unit right after it: in D83D D83D DE00 the first is
    // lone and the second still forms the emoji.
    const DecodeCase cases[] = {
        {"ascii", {'a', 'b'}, true, "ab", "ab"},
        {"hangul", {0xAC00, 0xB098}, true, "가나", "가나"},
        {"pair", {0xD83D, 0xDE00}, true, "😀", "😀"},
        {"lone high at end", {'a', 0xD83D}, false, "a\uFFFD", "a"},
        {"lone high before char", {0xD83D, 'b'}, false, "\uFFFDb", "b"},
        {"lone low", {'a', 0xDE00, 'b'}, false, "a\uFFFDb", "ab"},
        {"low then high", {0xDE00, 0xD83D}, false, "\uFFFD\uFFFD", ""},
        {"two highs then low", {0xD83D, 0xD83D, 0xDE00}, false, "\uFFFD😀", "😀"},
        {"empty", {}, true, "", ""},
        {"nul kept", {0, 'x'}, true, std::string_view("\0x", 2).data(), std::string_view("\0x", 2).data()},
    };
    for (const auto& c : cases) {
        auto strict = utf16_to_utf8_strict(c.units);
        EXPECT_EQ(strict.has_value(), c.strict_ok) << c.name;
        std::string lossy = utf16_to_utf8_lossy(c.units);
        std::string dropped = utf16_to_utf8_drop_lone(c.units);
        // Read as a const char*, the expected text would end at its leading NUL and be empty, so
        // this row compares against strings of explicit length.
        if (std::string_view(c.name) == "nul kept") {
            EXPECT_EQ(lossy, std::string("\0x", 2));
            EXPECT_EQ(dropped, std::string("\0x", 2));
            continue;
        }
        EXPECT_EQ(lossy, c.lossy) << c.name;
        EXPECT_EQ(dropped, c.dropped) << c.name;
        // Strict success means that no lone surrogate was met, so the lossy decoder had nothing to
        // replace.
        if (strict) {
            EXPECT_EQ(*strict, lossy) << c.name;
        }
    }
}

TEST(Utf16, StrictReportsIndexAndLeBytes) {
    std::vector<uint16_t> u = {'a', 'b', 0xDC00};
    auto r = utf16_to_utf8_strict(u);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().unit_index, 2u);
    const uint8_t le[] = {0x00, 0xAC, 0x41, 0x00, 0x7F};  // odd last byte ignored
    EXPECT_EQ(utf16le_to_utf8_lossy(le), "가A");
    EXPECT_EQ(utf8_to_utf16le("가A"), (std::vector<uint8_t>{0x00, 0xAC, 0x41, 0x00}));
}

TEST(Utf8, PositionArithmetic) {
    const std::string s = "a가😀b";  // 1 + 3 + 4 + 1 bytes; 1 + 1 + 2 + 1 units
    EXPECT_EQ(utf16_length(s), 5u);
    EXPECT_EQ(char_count(s), 4u);
    EXPECT_EQ(utf8_offset_of_char(s, 2), 4u);
    EXPECT_EQ(utf8_offset_of_char(s, 10), s.size());
    EXPECT_EQ(utf8_offset_of_utf16(s, 2), 4u);
    EXPECT_EQ(utf8_offset_of_utf16(s, 3), 8u);  // inside the pair: rounds up
    EXPECT_EQ(utf8_offset_of_utf16(s, 4), 8u);
    // Byte 8 comes after a, 가 and the emoji: 1 + 3 + 4 bytes, 1 + 1 + 2 units.
    EXPECT_EQ(utf16_offset_of_utf8(s, 8), 4u);
    EXPECT_EQ(utf16_offset_of_utf8(s, 100), 5u);
    EXPECT_EQ(utf8_to_utf16(s).size(), 5u);
    EXPECT_EQ(utf32_to_utf8(utf8_to_utf32(s)), s);
}

// Three-byte forms (Hangul, CJK, private use) and their flaws, each flaw
// one U+FFFD for its first byte.
TEST(Utf8, DecodesThreeByteFormsAndTheirFlaws) {
    struct Case {
        std::string in;
        std::u32string chars;
    };
    // Several valid rows sit at range edges: U+0800 is the first three-byte character, and U+D7FF
    // and U+E000 lie on either side of the surrogates. A flaw takes up one byte, so the ( in E2 28
    // A1 is still decoded as itself.
    const Case cases[] = {
        {"\xEA\xB0\x80", U"\uAC00"},
        {"\xE0\xA0\x80", U"\u0800"},
        {"\xED\x9F\xBF", U"\uD7FF"},
        {"\xEE\x80\x80", U"\uE000"},
        {"\xEF\xBF\xBF", U"\uFFFF"},
        {"\xE0\x9F\xBF", U"\uFFFD\uFFFD\uFFFD"},          // overlong
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},          // encoded surrogate
        {"\xE2\x28\xA1", U"\uFFFD(\uFFFD"},                // bad second byte
        {"\xE2\x82\x28", U"\uFFFD\uFFFD("},                // bad third byte
        {"a\xE2\x82", U"a\uFFFD\uFFFD"},                    // cut short
        {"\xF0\x9F\x98\x80\xE4\xB8\x80", U"\U0001F600\u4E00"},
    };
    for (const auto& c : cases) {
        std::u32string got;
        // decode_utf8 moves pos past what it read; the loop has no step of its own and would not
        // end if pos stayed.
        for (size_t pos = 0; pos < c.in.size();) got.push_back(decode_utf8(c.in, pos));
        EXPECT_EQ(got, c.chars) << c.in;
    }
}

TEST(Utf8, LossyRepairsInvalidBytes) {
    struct Case {
        std::string in;
        std::string out;
        bool replaced;
    };
    // In the third row the literal is split before b, which the hex escape would otherwise take in
    // as a digit.
    const Case cases[] = {
        {"plain", "plain", false},
        {"\xEF\xBF\xBD", "\xEF\xBF\xBD", false},       // a real U+FFFD is kept
        {"a\xFF" "b", "a\uFFFDb", true},
        {"\xC0\xAF", "\uFFFD\uFFFD", true},            // overlong
        {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD", true},  // encoded surrogate
        {"\xE4\xB8", "\uFFFD\uFFFD", true},            // truncated
        {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD", true},  // above U+10FFFF
    };
    for (const auto& c : cases) {
        bool replaced = false;
        EXPECT_EQ(utf8_lossy(c.in, &replaced), c.out) << c.in;
        EXPECT_EQ(replaced, c.replaced) << c.in;
        // Validity must follow the flag, not the output: a genuine U+FFFD in valid input looks the
        // same as a repair.
        EXPECT_EQ(is_valid_utf8(c.in), !c.replaced) << c.in;
    }
}

}  // namespace
}  // namespace drel::base

namespace drel::base {
namespace {

TEST(Utf8, WordsBetweenUnicodeWhiteSpace) {
    using W = std::vector<std::string_view>;
    // White space at either end, or several in a row, makes no empty words, and text of white
    // space alone gives an empty list.
    const std::pair<std::string_view, W> cases[] = {
        {"", W{}},
        {" \t\n", W{}},
        {"one", W{"one"}},
        {"  two   words ", W{"two", "words"}},
        {"a\xE3\x80\x80" "b\xC2\xA0" "c", W{"a", "b", "c"}},  // ideographic and no-break spaces
        {"\xEA\xB0\x80\xEB\x82\x98 \xEB\x8B\xA4", W{"\xEA\xB0\x80\xEB\x82\x98", "\xEB\x8B\xA4"}},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(split_unicode_words(text), want) << text;
}

}  // namespace
}  // namespace drel::base

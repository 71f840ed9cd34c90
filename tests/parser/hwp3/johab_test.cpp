/*
 * Checks the decoding of Johab to Unicode at three levels: chosen single codes for each rule and
 * its borders, a sweep over all modern Hangul syllables, and whole byte fields. A last test runs a
 * Python script that compares the conversion table with an independent codec, and skips itself
 * where that codec is missing. The tests share no state and can run in any order.
 */
#include "parser/hwp3/johab.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <string>
#include <vector>

namespace drel::hwp3 {
namespace {

TEST(Hwp3Johab, CodesDecodeByTheFirstRuleThatApplies) {
    struct Case {
        uint16_t code;
        char32_t expected;
        const char* why;
    };
    // A Hangul code is a set top bit and three 5-bit parts. 0x8861 splits into initial 2, vowel 3
    // and final 1, where final 1 is the fill value for none, and gives U+AC00. The fill values are
    // 1, 2 and 1, hence 0x8441. Symbol codes are 0x3400 + row × 96 + column, with columns 1 to 94.
    // A result of '?' marks a code without a mapping, except for 0x003F itself.
    const Case cases[] = {
        {0x0041, U'A', "ASCII"},
        {0x003F, U'?', "ASCII question mark stays"},
        {0x8861, 0xAC00, "initial g, vowel a, fill final"},
        {0x8441, 0x3000, "all fill: ideographic space (added to the table)"},
        {0x8442, 0x3131, "fill-fill-final g: compatibility letter (added)"},
        {0x8841, 0x3131, "initial g with fill vowel: through the table"},
        {0x8860, 0xAC00, "invalid final 0 counts as no final"},
        {0x8872, 0xAC00, "invalid final 18 counts as no final"},
        {0x887E, 0xAC00, "invalid final 30"},
        {0x887F, 0xAC00, "invalid final 31"},
        {0xD9E8, U'?', "2002 addition to KS X 1001 not in code page 1361"},
        {0xD931, 0x3000, "KS X 1001 symbol in its Johab position"},
        {0x4000, 0x4F3D, "first Hanja cell CA A1"},
        {0x5317, 0x8A70, "last Hanja cell FD FE"},
        {0x3400 + 9 * 96 + 1, 0x0410, "symbol row 9 reads KS X 1001 row AC (Cyrillic)"},
        {0x3401, 0x3000, "symbol row 0 column 1"},
        {0x3400, U'?', "column 0 is no cell"},
        {0x345F, U'?', "column 95 is no cell"},
        {0x3400 + 9 * 96 + 34, U'?', "unassigned cell of row AC"},
        {0x0081, 0x201C, "special"},
        {0x0082, 0x201D, "special"},
        {0x0083, 0x2018, "special"},
        {0x0084, 0x2019, "special"},
        {0x2BCE, 0xF012B, "special"},
        {0x301C, 0xF0D0F, "special"},
        {0x303D, 0xF0D27, "special"},
        {0x3366, 0x25CB, "special"},
        {0x5318, U'?', "past the Hanja area, in no other"},
        {0x1FC0, U'?', "no area"},
        {0x0085, U'?', "no area"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<uint32_t>(johab_to_unicode(c.code)), static_cast<uint32_t>(c.expected))
            << std::hex << c.code << ": " << c.why;
}

TEST(Hwp3Johab, EveryModernSyllableDecodes) {
    size_t syllables = 0;
    std::vector<bool> seen(11172);
    // The counter is 32 bits wide because a 16-bit one would wrap before reaching 0x10000.
    for (uint32_t code = 0x8000; code < 0x10000; ++code) {
        const int i = (code >> 10) & 31, v = (code >> 5) & 31, f = code & 31;
        // The valid parts number 19 initials, 21 vowels and 28 finals, and 19 × 21 × 28 = 11172.
        const bool valid_i = i >= 2 && i <= 20;
        const bool valid_v = (v >= 3 && v <= 7) || (v >= 10 && v <= 15) || (v >= 18 && v <= 23) || (v >= 26 && v <= 29);
        const bool valid_f = f >= 1 && f <= 29 && f != 18;
        if (!(valid_i && valid_v && valid_f)) continue;
        const char32_t ch = johab_to_unicode(static_cast<uint16_t>(code));
        // Must abort the test on failure, since the next lines use ch - 0xAC00 as an index into
        // seen.
        ASSERT_TRUE(ch >= 0xAC00 && ch <= 0xD7A3) << std::hex << code;
        EXPECT_FALSE(seen[ch - 0xAC00]) << std::hex << code;
        seen[ch - 0xAC00] = true;
        ++syllables;
    }
    // With no duplicates, this count proves that every syllable from U+AC00 to U+D7A3 is reached
    // exactly once.
    EXPECT_EQ(syllables, 11172u);
}

TEST(Hwp3Johab, FieldsStopAtZeroAndEndLoneLeadBytesWithQuestionMark) {
    struct Case {
        std::vector<uint8_t> bytes;
        std::string expected;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, ""},
        {{'A', 'b', 0, 'C'}, "Ab"},
        {{0x88, 0x61, 'x'}, "\uAC00x"},
        {{'a', 0x88}, "a?"},
        {{0x88, 0x00, 'z'}, "?z"},  // the second byte is taken as is, even 0: 0x8800
        {{0x40, 0x00}, "@"},
    };
    for (const auto& c : cases) EXPECT_EQ(decode_johab_field(c.bytes), c.expected);
}

// The committed table against Python's own "johab" codec: every pair and
// every syllable (tools/check_johab_table.py exits 1 on a difference).
TEST(Hwp3Johab, TableAgreesWithPythonsCodec) {
    // Probes for both the interpreter and the codec, so a machine without them skips the test and
    // does not fail it.
    if (std::system("python3 -c 'import codecs; codecs.lookup(\"johab\")' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 with the johab codec not found";
    // DREL_SOURCE_DIR must be a string literal, as it is joined with its neighbours at compile
    // time. The single quotes keep a path with spaces in one argument.
    EXPECT_EQ(std::system("python3 '" DREL_SOURCE_DIR "/tools/check_johab_table.py' >/dev/null"), 0);
}

}  // namespace
}  // namespace drel::hwp3

// Strings of metafile records in the character set of their font, checked
// against fixed cases and, for the OEM and Johab pages, against the C
// library's own converters.
#include <iconv.h>

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "parser/hwp3/johab_table.h"
#include "wmf/parser/metafile_string.h"

namespace drel::wmf {
namespace {

// One text serves all the failing rows, whatever the charset and whatever is wrong with the bytes.
constexpr const char* kFailure = "Failed to decode string with specified charset";

TEST(WmfString, Cases) {
    struct Case {
        std::vector<uint8_t> bytes;
        uint8_t charset;
        const char* text;  // nullptr: fails
    };
    // A byte order mark outranks the charset: FF FE 41 00 is read as UTF-16 under HANGUL_CHARSET
    // and gives A. Zero bytes are dropped from ANSI text, so 41 00 42 gives AB. A Johab code is a
    // set top bit and three 5-bit indices: 0x8861 splits into 2, 3 and 1, the syllable 가, while
    // 0x8841 splits into 2, 2 and 1, with the vowel and final at their fill values, which leaves
    // ㄱ.
    const Case cases[] = {
        {{0xC7, 0xD1}, charset::HANGUL_CHARSET, "한"},
        {{0x81, 0x41}, charset::HANGUL_CHARSET, "갂"},  // Unified Hangul Code extension
        {{0x41, 0xB0}, charset::HANGUL_CHARSET, nullptr},  // lone lead byte at the end
        {{0xFF, 0xFE, 0x41, 0x00}, charset::HANGUL_CHARSET, "A"},
        {{0xFE, 0xFF, 0xD5, 0x5C}, charset::ANSI_CHARSET, "한"},
        {{0xEF, 0xBB, 0xBF, 0xED, 0x95, 0x9C}, charset::SHIFTJIS_CHARSET, "한"},
        {{0xFF, 0xFE, 0x41}, charset::ANSI_CHARSET, nullptr},  // odd UTF-16 length
        {{0xFF, 0xFE, 0x00, 0xD8}, charset::ANSI_CHARSET, nullptr},  // lone surrogate
        {{0xFF}, charset::ANSI_CHARSET, "ÿ"},  // one byte is never a mark
        {{0x41, 0x42, 0x47}, charset::SYMBOL_CHARSET, "ΑΒΓ"},
        {{0x00, 0x41, 0x7F}, charset::SYMBOL_CHARSET, "Α"},
        {{0xE9}, charset::ANSI_CHARSET, "é"},
        {{0xE9}, charset::DEFAULT_CHARSET, "é"},
        {{0xE9}, charset::MAC_CHARSET, "é"},
        {{0x41, 0x00, 0x42}, charset::ANSI_CHARSET, "AB"},
        {{0x80, 0x81}, charset::ANSI_CHARSET, "€\u0081"},
        {{0xAA}, charset::GREEK_CHARSET, nullptr},  // no character in 1253
        {{0xDB}, charset::THAI_CHARSET, nullptr},   // nor in 874
        {{0x90}, charset::THAI_CHARSET, "\u0090"},
        {{0xE1}, charset::GREEK_CHARSET, "α"},
        {{0xC0}, charset::RUSSIAN_CHARSET, "А"},
        {{0xA1}, charset::THAI_CHARSET, "ก"},
        {{0x82, 0xA0}, charset::SHIFTJIS_CHARSET, "あ"},
        {{0x87, 0x40}, charset::SHIFTJIS_CHARSET, "①"},  // Windows-31J extension
        {{0x81, 0x30, 0x81, 0x30}, charset::GB2312_CHARSET, "\u0080"},  // four-byte GB18030
        {{0xD6, 0xD0}, charset::GB2312_CHARSET, "中"},
        {{0xA4, 0x40}, charset::CHINESEBIG5_CHARSET, "一"},
        {{0x88, 0x61, 0x41}, charset::JOHAB_CHARSET, "가A"},
        {{0x88, 0x41}, charset::JOHAB_CHARSET, "ㄱ"},
        {{0x88}, charset::JOHAB_CHARSET, nullptr},
        {{0x88, 0x60}, charset::JOHAB_CHARSET, nullptr},  // final index 0: no such code
        {{0x41, 0x42}, charset::OEM_CHARSET, "AB"},
        {{0xB0, 0xE1}, charset::OEM_CHARSET, "░ß"},
    };
    for (const auto& c : cases) {
        auto r = decode_metafile_string(c.bytes, c.charset);
        if (c.text) {
            ASSERT_TRUE(r) << int(c.charset) << " " << c.text;
            EXPECT_EQ(*r, c.text) << int(c.charset);
        } else {
            // The decoded text is streamed only if the decoding wrongly succeeded, which is when
            // there is a value to show.
            ASSERT_FALSE(r) << int(c.charset) << " gave " << *r;
            EXPECT_EQ(r.error().kind, WmfParseError::Kind::MismatchedField);
            EXPECT_EQ(r.error().message, kFailure);
        }
    }
}

// Success does not depend on the charset being a known one: it holds even for 3, which the font
// record reader refuses.
TEST(WmfString, EmptyForEveryCharset) {
    for (unsigned cs = 0; cs < 256; ++cs) {
        auto r = decode_metafile_string({}, static_cast<uint8_t>(cs));
        ASSERT_TRUE(r) << cs;
        EXPECT_EQ(*r, "");
    }
}

// A result of 0 means that the byte has no character, so counting the other results gives the size
// of the table.
TEST(WmfString, SymbolTableHas189Entries) {
    int n = 0;
    for (unsigned b = 0; b < 256; ++b) n += symbol_char(static_cast<uint8_t>(b)) != 0;
    EXPECT_EQ(n, 189);
    EXPECT_EQ(symbol_char(0xF0), 0u);
    EXPECT_EQ(symbol_char(0xE2), U'®');
}

// The C library's decoding of `bytes`, or nothing when it rejects them.
std::optional<std::string> iconv_decode(const char* from, const std::vector<uint8_t>& bytes) {
    iconv_t cd = iconv_open("UTF-8", from);
    // A missing converter and rejected bytes give the same empty result. The callers' totals tell
    // them apart, since with no converter nothing would be compared.
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    // iconv takes a pointer to writable input, hence the copy.
    std::vector<char> in(bytes.begin(), bytes.end());
    // A character takes at least one input byte and at most four bytes of UTF-8, so four times the
    // input with a little over cannot run out of room.
    std::string out(bytes.size() * 4 + 8, '\0');
    char* ip = in.data();
    size_t il = in.size();
    char* op = out.data();
    size_t ol = out.size();
    const size_t r = iconv(cd, &ip, &il, &op, &ol);
    // Closed before the result is looked at, so that both ways out release the converter.
    iconv_close(cd);
    // Input left over counts as a rejection too, even if iconv itself reported no error.
    if (r == static_cast<size_t>(-1) || il != 0) return std::nullopt;
    // iconv has lowered ol to the space still unused. For 한 the buffer is 2 * 4 + 8 = 16 bytes, 13
    // stay free and 3 are kept.
    out.resize(out.size() - ol);
    return out;
}

// Goes through the bytes one at a time from 1 to 255; byte 0 is left out of the comparison.
TEST(WmfString, OemPageAgreesWithTheCLibrary) {
    int compared = 0;
    for (unsigned b = 1; b < 256; ++b) {
        const std::vector<uint8_t> bytes{static_cast<uint8_t>(b)};
        auto want = iconv_decode("CP437", bytes);
        if (!want) continue;
        auto got = decode_metafile_string(bytes, charset::OEM_CHARSET);
        ASSERT_TRUE(got) << b;
        EXPECT_EQ(*got, *want) << b;
        ++compared;
    }
    // Shows that no byte was passed over by the continue above, which would otherwise hide a gap.
    EXPECT_EQ(compared, 255);
}

TEST(WmfString, JohabAgreesWithTheCLibrary) {
    // Every two-byte code: where the C library decodes it, so do we, to the
    // same character (but for its one KS X 1001 addition of 2002).
    int compared = 0, ours_only = 0;
    for (unsigned lead = 0x84; lead <= 0xF9; ++lead) {
        for (unsigned trail = 0x31; trail <= 0xFE; ++trail) {
            const std::vector<uint8_t> bytes{static_cast<uint8_t>(lead), static_cast<uint8_t>(trail)};
            auto want = iconv_decode("JOHAB", bytes);
            auto got = decode_metafile_string(bytes, charset::JOHAB_CHARSET);
            // The added character: our decoder has to refuse it, and the continue keeps it out of
            // both counters.
            if (lead == 0xD9 && trail == 0xE8) {
                EXPECT_FALSE(got);
                continue;
            }
            if (want) {
                ASSERT_TRUE(got) << std::hex << lead << trail;
                EXPECT_EQ(*got, *want) << std::hex << lead << trail;
                ++compared;
            } else if (got) {
                ++ours_only;
            }
        }
    }
    // The 11172 syllables are 19 initials by 21 vowels by 28 finals. The 1 taken off is 0xD9E8,
    // skipped above.
    EXPECT_EQ(compared, 11172 + 5877 - 1);
    EXPECT_EQ(ours_only, 17) << "0x8441 and the sixteen fill-fill-final codes";
    // The totals fit together: 5893 less the 17 codes that only we decode is 5876, the same as
    // 5877 - 1 above.
    EXPECT_EQ(hwp3::johab_non_syllables().size(), 5893u);
    EXPECT_EQ(hwp3::johab_non_syllables().front().code, 0x8441);
    EXPECT_EQ(hwp3::johab_non_syllables().back().code, 0xF9FE);
}

}  // namespace
}  // namespace drel::wmf

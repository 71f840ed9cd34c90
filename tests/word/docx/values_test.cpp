/*
 * Checks of the lowest-level value parsers: integers, lengths in points, hex colours and the
 * transform frame built on such values. Text goes in and an optional comes out, empty when the
 * text is malformed, whereas a well-formed number that is too large is in many cases clamped to
 * the nearest limit. The tables pin where clamping ends and refusal begins. The frame tests parse
 * a small XML tree first and then read offsets and extents from it.
 */
#include "docx/values.h"

#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace tressel::docx {
namespace {

TEST(ParseXmlInt, Cases) {
    constexpr auto kMax = std::numeric_limits<int64_t>::max();
    constexpr auto kMin = std::numeric_limits<int64_t>::min();
    struct Case {
        std::string in;
        std::optional<int64_t> want;
    };
    // Halves round away from zero: 12.5 gives 13 and -2.5 gives -3, where rounding to even would
    // give -2. Large values saturate at the 64-bit limits, but 1e400 is beyond what a double can
    // hold and is refused. Text of 40 characters is still read and 41 is not. The literal with the
    // wide blank is split in two because the digit 9 would otherwise be taken as part of the hex
    // escape before it.
    const Case cases[] = {
        {" 42 ", 42},
        {"+5", 5},
        {"-0", 0},
        {"007", 7},
        {"12.5", 13},
        {"-12.5", -13},
        {"2.5", 3},
        {"-2.5", -3},
        {"1e3", 1000},
        {".5", 1},
        {"5.", 5},
        {"\xE3\x80\x80" "9\xC2\xA0", 9},
        {"9223372036854775807", kMax},
        {"-9223372036854775808", kMin},
        {std::string(20, '9'), kMax},
        {"-" + std::string(20, '9'), kMin},
        {"9.3e18", kMax},
        {"0x1A", std::nullopt},
        {"12abc", std::nullopt},
        {"+", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"inf", std::nullopt},
        {"NaN", std::nullopt},
        {"+-1", std::nullopt},
        {"1e400", std::nullopt},
        {std::string(41, '1'), std::nullopt},
        {std::string(40, '1'), kMax},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_xml_int(c.in), c.want) << c.in;
}

TEST(ParseLengthPt, Cases) {
    struct Case {
        std::string in;
        // Applies to numbers without a unit: 240 / 20 = 12 pt, and 914400 / 12700 = 72 pt. With a
        // unit it has no effect on the result.
        float divisor;
        std::optional<float> want;
    };
    // Units ignore case and may follow a blank. In "1e5emu" the first e belongs to the exponent
    // and the second to the unit. Results are held within 14400 pt either way, so 300000 / 20 =
    // 15000 becomes 14400, but 1e40 does not fit a float and is refused, as is a divisor of 0.
    const Case cases[] = {
        {"240", 20, 12.0f},
        {"12pt", 20, 12.0f},
        {"12 PT", 20, 12.0f},
        {"1in", 20, 72.0f},
        {"2.54cm", 20, 72.0f},
        {"25.4mm", 20, 72.0f},
        {"1pc", 20, 12.0f},
        {"1pi", 20, 12.0f},
        {"96px", 20, 72.0f},
        {"12700emu", 20, 1.0f},
        {"1e5emu", 20, 100000.0f / 12700.0f},
        {"914400", 12700, 72.0f},
        {"-1.5e1pt", 20, -15.0f},
        {"5%", 20, std::nullopt},
        {"1em", 20, std::nullopt},
        {"1twip", 20, std::nullopt},
        {"1 2", 20, std::nullopt},
        {"1.2.3", 20, std::nullopt},
        {"pt", 20, std::nullopt},
        {"", 20, std::nullopt},
        {"1e40", 20, std::nullopt},
        {"1", 0, std::nullopt},
        {"300000", 20, 14400.0f},
        {"-300000", 20, -14400.0f},
        {std::string(41, '1'), 20, std::nullopt},
    };
    for (const auto& c : cases) {
        auto got = parse_length_pt(c.in, c.divisor);
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.in;
        if (got) {
            EXPECT_FLOAT_EQ(*got, *c.want) << c.in;
        }
    }
}

TEST(HexRgb, ParseAndFormat) {
    struct Case {
        std::string in;
        std::optional<Rgb> want;
    };
    // One leading # is optional, blanks around are trimmed, and exactly six hex digits have to
    // remain; the three-digit short form is refused.
    const Case cases[] = {
        {"#ff0000", Rgb{255, 0, 0}}, {"FF0000", Rgb{255, 0, 0}}, {" 00ff00 ", Rgb{0, 255, 0}},
        {"0a0B0c", Rgb{10, 11, 12}}, {"auto", std::nullopt},      {"F00", std::nullopt},
        {"GG0000", std::nullopt},    {"##ff0000", std::nullopt},  {"+f0000", std::nullopt},
        {"ff00001", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_hex_rgb(c.in), c.want) << c.in;
    EXPECT_EQ(format_rgb_hex(Rgb{1, 2, 3}), "010203");
    EXPECT_EQ(format_rgb_hex(Rgb{255, 0, 128}), "FF0080");
    // The integer form keeps red in the lowest byte: 0x8000FF is blue 80, green 00, red FF, and is
    // written in red, green, blue order.
    EXPECT_EQ(format_rgb_hex(0x8000FFu), "FF0080");
}

// A failed parse is recorded and an empty element returned, because the fatal ASSERT macros cannot
// be used in a function that returns a value.
XmlElement parse(std::string_view in) {
    auto r = read_xml_limited(in);
    EXPECT_TRUE(r);
    return r ? std::move(*r) : XmlElement{};
}

TEST(ReadXfrmFrame, Cases) {
    const std::string a = "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                          "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\"";
    XmlElement e = parse("<sp " + a +
                         "><a:xfrm><a:off x=\"914400\" y=\"-914400\"/><a:ext cx=\"0\" cy=\"-5\"/></a:xfrm></sp>");
    XfrmFrame f = read_xfrm_frame(&e);
    // Values are EMU: 914400 / 12700 = 72. An offset may be negative.
    EXPECT_EQ(f.offset, (PointF{72, -72}));
    // An extent may not, so cy of -5 becomes 0.
    EXPECT_EQ(f.extent, (SizeF{0, 0}));
    EXPECT_FALSE(f.child_offset);
    EXPECT_FALSE(f.child_extent);

    e = parse("<sp " + a + "><a:xfrm><a:off x=\"1e12\" y=\"bad\"/><a:chOff/><a:chExt cx=\"12700\"/></a:xfrm></sp>");
    f = read_xfrm_frame(&e);
    // 1e12 is far beyond the range and clamps to 14400 pt; the unreadable y counts as 0 without
    // spoiling x.
    EXPECT_EQ(f.offset, (PointF{14400, 0}));
    // An element that is present but has no attributes gives a zero point, unlike the empty
    // optional for a missing element above.
    EXPECT_EQ(f.child_offset, (PointF{0, 0}));
    EXPECT_EQ(f.child_extent, (SizeF{1, 0}));

    e = parse("<sp " + a + "><w14:xfrm><a:off x=\"12700\" y=\"0\"/></w14:xfrm></sp>");
    EXPECT_EQ(read_xfrm_frame(&e).offset, (PointF{1, 0}));
    e = parse("<sp " + a + "><w14:xfrm><a:off x=\"12700\"/></w14:xfrm><a:xfrm><a:off x=\"25400\"/></a:xfrm></sp>");
    // a:xfrm wins over w14:xfrm even when it comes second; the w14 form is a fallback for when
    // a:xfrm is absent.
    EXPECT_EQ(read_xfrm_frame(&e).offset, (PointF{2, 0}));

    EXPECT_EQ(read_xfrm_frame(nullptr), XfrmFrame{});
    e = parse("<sp/>");
    EXPECT_EQ(read_xfrm_frame(&e), XfrmFrame{});
}

}  // namespace
}  // namespace tressel::docx

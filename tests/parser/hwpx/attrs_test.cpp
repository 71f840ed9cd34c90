/*
 * Pins how attribute text from a package's XML becomes typed values: strings, booleans, integers,
 * colours, table codes, line widths and floats. Tests that need a real attribute go through
 * attr_of, which parses a one-element document and returns its attribute; the others pass plain
 * text to the parse functions. The text sits in a string owned by the test, because the reader
 * inside attr_of is gone once it returns. Bad input mostly yields a fallback value, while
 * parse_int and parse_f64 give an empty result. The last test checks that skip_element consumes a
 * nested element as a whole.
 */
#include "parser/hwpx/attrs.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "parser/hwpx/text_values.h"

namespace drel::hwpx {
namespace {

// The first attribute of <a v="…"/> with the value written as given.
platform::XmlAttr attr_of(const std::string& raw_value, std::string& storage) {
    // The value is pasted in without escaping, so a test writes entities itself and can't use a
    // double quote. Refilling storage replaces the text of the previous call.
    storage = "<a v=\"" + raw_value + "\"/>";
    XmlReader r(storage);
    auto ev = r.next();
    return *ev->attributes().find("v");
}

TEST(HwpxAttrs, StringsAreDecodedAndUnescaped) {
    std::string s;
    EXPECT_EQ(attr_string(attr_of("a&amp;b", s)), "a&b");
    // An unknown entity stays as written, ampersand and semicolon included, instead of failing the
    // value.
    EXPECT_EQ(attr_string(attr_of("a&foo;b", s)), "a&foo;b");
    EXPECT_EQ(attr_string(attr_of("&#xAC00;", s)), "가");
    // 0xFF can't occur in UTF-8, so it becomes one replacement character and the bytes around it
    // survive.
    EXPECT_EQ(attr_string(attr_of("x\xffy", s)), "x\uFFFDy");
}

TEST(HwpxAttrs, Booleans) {
    std::string s;
    for (const char* t : {"true", "1"}) EXPECT_TRUE(attr_bool(attr_of(t, s))) << t;
    // The match is exact in letter case and spacing: TRUE and " 1" both read as false.
    for (const char* t : {"True", "0", "false", "", "TRUE", "yes", " 1"}) EXPECT_FALSE(attr_bool(attr_of(t, s))) << t;
}

TEST(HwpxAttrs, Integers) {
    std::string s;
    // 40000 is above 32767, and the result is 0 rather than a clamp or the wrapped -25536.
    EXPECT_EQ(attr_i16(attr_of("40000", s)), 0);
    EXPECT_EQ(attr_i16(attr_of("-32768", s)), -32768);
    EXPECT_EQ(attr_i16(attr_of("+7", s)), 7);
    EXPECT_EQ(attr_i16(attr_of("7 ", s)), 0);
    EXPECT_EQ(attr_i16(attr_of("0x10", s)), 0);
    EXPECT_EQ(attr_i16(attr_of("-", s)), 0);
    EXPECT_EQ(attr_i16(attr_of("", s)), 0);
    EXPECT_EQ(attr_u8(attr_of("-1", s)), 0);
    EXPECT_EQ(attr_u8(attr_of("255", s)), 255);
    EXPECT_EQ(attr_u8(attr_of("-0", s)), 0);
    EXPECT_EQ(attr_i8(attr_of("-128", s)), -128);
    EXPECT_EQ(attr_i8(attr_of("128", s)), 0);
    EXPECT_EQ(attr_u32(attr_of("4294967296", s)), 0u);
    EXPECT_EQ(attr_u32(attr_of("4294967295", s)), 4294967295u);
    EXPECT_EQ(attr_i32(attr_of("-2147483648", s)), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(attr_i32(attr_of("2147483648", s)), 0);
    // The wrapping reader keeps the low 32 bits instead of falling back to 0: 4294967295 is
    // 0xFFFFFFFF, so -1, and 2147483648 becomes the minimum.
    EXPECT_EQ(attr_i32_wrapping(attr_of("4294967295", s)), -1);
    EXPECT_EQ(attr_i32_wrapping(attr_of("-1", s)), -1);
    EXPECT_EQ(attr_i32_wrapping(attr_of("2147483648", s)), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(attr_i32_wrapping(attr_of("4294967296", s)), 0);
    // parse_int reports overflow as an empty result, so its caller can tell a bad number from a
    // real 0.
    EXPECT_EQ(parse_int<uint64_t>("18446744073709551615"), std::numeric_limits<uint64_t>::max());
    EXPECT_FALSE(parse_int<uint64_t>("18446744073709551616"));
}

TEST(HwpxAttrs, Colours) {
    // The text has red first, the value has red in the low byte, so #FF0000 gives 0x000000FF.
    // Eight digits put the extra leading pair in the top byte. "none" and empty text give
    // 0xFFFFFFFF, other bad text gives 0. "+12345" reads as 0x012345 and swaps to 0x00452301.
    const std::pair<const char*, uint32_t> cases[] = {
        {"#FF0000", 0x000000FF}, {"FF0000", 0x000000FF}, {"##FF0000", 0x000000FF}, {"#80FF0000", 0x800000FF},
        {"none", 0xFFFFFFFF},    {"", 0xFFFFFFFF},       {"#", 0},                 {"#FFF", 0},
        {"#GG0000", 0},          {"+12345", 0x00452301}, {"NONE", 0},              {"#00ff00", 0x0000FF00},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(parse_hwpx_color(text), value) << text;
}

TEST(HwpxAttrs, ValueTables) {
    EXPECT_EQ(parse_image_fill_mode("TOP_LEFT_ALIGN"), model::ImageFillMode::LeftTop);
    EXPECT_EQ(parse_image_fill_mode("tile_horz_top"), model::ImageFillMode::TileAll);
    EXPECT_EQ(parse_image_fill_mode("TILE"), model::ImageFillMode::TileAll);
    EXPECT_EQ(parse_image_fill_mode("STRETCH"), model::ImageFillMode::FitToSize);
    EXPECT_EQ(parse_image_fill_mode("ZOOM"), model::ImageFillMode::Zoom);
    EXPECT_EQ(parse_gradation_type("CONICAL"), 3);
    // A number in the text passes through, even a negative one, while the lower-case word on the
    // next line gives 0.
    EXPECT_EQ(parse_gradation_type("-1"), -1);
    EXPECT_EQ(parse_gradation_type("linear"), 0);
    EXPECT_EQ(parse_line_type("NONE"), 0);
    // These codes are not those of parse_border_line_type, which gives 8 for the same word.
    EXPECT_EQ(parse_line_type("DOUBLE_SLIM"), 1);
    EXPECT_EQ(parse_line_type("CIRCLE"), 7);
}

TEST(HwpxAttrs, NearestBorderWidth) {
    const std::pair<double, uint8_t> cases[] = {
        {0.11, 0}, {0.135, 2}, {0.275, 5}, {0.4, 6}, {0.85, 9}, {1.25, 10}, {2.5, 12}, {4.5, 14}, {100, 15}, {-3, 0},
    };
    for (const auto& [mm, index] : cases) EXPECT_EQ(nearest_border_width_index(mm), index) << mm;
    // Infinity falls back to index 0, whereas the large finite 100 above reaches the last index,
    // 15.
    EXPECT_EQ(nearest_border_width_index(std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ(nearest_border_width_index(std::nan("")), 0);
}

TEST(HwpxAttrs, LineWidthRoundsUp) {
    // The index goes up to the next width: 0.11 gives 1 here but 0 in the nearest search above.
    // The number must be set apart from its unit, so "0.5mm" falls back to 1 while U+3000 as the
    // separator gives 7. A missing unit is accepted.
    const std::pair<const char*, uint8_t> cases[] = {
        {"0.1 mm", 0}, {"-2 mm", 0}, {"0.11 mm", 1}, {"0.12 mm", 1}, {"4.5 mm", 15}, {"nan", 15},
        {"mm", 1},     {"", 1},      {"  0.5mm", 1}, {" 0.5\u3000mm", 7}, {"3", 13},
    };
    for (const auto& [text, index] : cases) EXPECT_EQ(parse_line_width_index(text), index) << text;
}

TEST(HwpxAttrs, EntityReferencesInText) {
    EXPECT_EQ(resolve_entity_reference("lt"), "<");
    EXPECT_EQ(resolve_entity_reference("#x41"), "A");
    EXPECT_EQ(resolve_entity_reference("#65"), "A");
    EXPECT_EQ(resolve_entity_reference("nbsp"), "&nbsp;");
    // U+D800 is a surrogate, not a character, so the reference comes back as text, like the
    // unknown name above.
    EXPECT_EQ(resolve_entity_reference("#xD800"), "&#xD800;");
}

TEST(HwpxAttrs, FloatText) {
    EXPECT_EQ(parse_f64("0.5"), 0.5);
    EXPECT_EQ(parse_f64("+1"), 1.0);
    EXPECT_EQ(parse_f64(".5"), 0.5);
    EXPECT_EQ(parse_f64("5."), 5.0);
    EXPECT_EQ(parse_f64("1e2"), 100.0);
    EXPECT_TRUE(std::isinf(*parse_f64("inf")));
    EXPECT_TRUE(std::isnan(*parse_f64("NaN")));
    EXPECT_FALSE(parse_f64(""));
    EXPECT_FALSE(parse_f64("+-1"));
    EXPECT_FALSE(parse_f64("1e"));
    // Hexadecimal floats are refused, and the whole text must be a number, so a trailing space
    // fails too.
    EXPECT_FALSE(parse_f64("0x1p3"));
    EXPECT_FALSE(parse_f64("1 "));
}

TEST(HwpxAttrs, SkipElementCountsNesting) {
    XmlReader r("<outer><e/><in>text<deep/></in></outer><after/>");
    ASSERT_TRUE(r.next());
    // The start of outer is already read, so the skip must pass the end of in and stop after the
    // end of outer; the next event is then after.
    ASSERT_TRUE(skip_element(r));
    auto ev = r.next();
    ASSERT_TRUE(ev);
    EXPECT_EQ(ev->name, "after");
    XmlReader open("<a><b>unterminated");
    ASSERT_TRUE(open.next());
    // Input that ends inside the skipped element counts as success; a wrong end tag, below, does
    // not.
    EXPECT_TRUE(skip_element(open));
    XmlReader bad("<a><b></c></a>");
    ASSERT_TRUE(bad.next());
    auto err = skip_element(bad);
    ASSERT_FALSE(err);
    EXPECT_TRUE(model::to_string(err.error()).starts_with("XML 파싱 오류: skip: mismatched end tag"));
}

}  // namespace
}  // namespace drel::hwpx

// Reading the layout input, the unit conversions and the shared field readers.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "smart_export/input.h"
#include "smart_export/smart_export_fixture.h"

namespace drel::smart_export {
namespace {

using testing::Fixture;

Result<Json> read(std::string_view text) {
    return read_positioned_layout(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::string nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(SmartExportInput, RefusesEveryInputWithTwoReadings) {
    struct Case {
        std::string text;
        bool ok;
    };
    const Case cases[] = {
        {R"({"version": 1})", true},
        {"{\"version\": 1}\r\n", true},
        {"{\"version\": 1} \t\n", true},
        {"\xEF\xBB\xBF{\"version\": 1}", false},  // byte-order mark
        {R"({"a": 1, "a": 2})", false},            // repeated key
        {R"({"a": {"b": 1}, "c": {"b": 2}})", true},  // the same key in two objects
        {R"({"version": 1}x)", false},
        {R"({"version": 1} {"version": 1})", false},
        {"", false},
        {"{\"a\": \"\xC3\"}", false},  // invalid UTF-8
        {nested(128), true},
        {nested(129), false},
        {R"({"a": 1e400})", false},
    };
    for (const auto& c : cases) {
        const auto r = read(c.text);
        EXPECT_EQ(r.has_value(), c.ok) << c.text.substr(0, 40);
        if (!r) {
            EXPECT_EQ(r.error(), "Invalid IR");
        }
    }
}

TEST(SmartExportInput, DeepNestingIsRefusedWithoutRecursion) {
    EXPECT_EQ(read(std::string(1'000'000, '[')).error(), "Invalid IR");
}

TEST(SmartExportInput, KeepsIntegersAndFractionsApart) {
    const auto j = read(R"({"version": 1, "other": 1.0, "neg": -1, "fonts": {"b": 1, "a": 2, "B": 3}})");
    ASSERT_TRUE(j);
    EXPECT_TRUE((*j)["version"].is_number_unsigned());
    EXPECT_TRUE((*j)["other"].is_number_float());
    EXPECT_TRUE((*j)["neg"].is_number_integer());
    EXPECT_FALSE((*j)["neg"].is_number_unsigned());
    // Font keys come in byte order.
    std::string order;
    for (const auto& [k, v] : (*j)["fonts"].items()) order += k;
    EXPECT_EQ(order, "Bab");
}

TEST(SmartExportInput, VersionIsTheIntegerOne) {
    struct Case {
        const char* text;
        bool ok;
    };
    const Case cases[] = {
        {R"({"version": 1})", true}, {R"({"version": 1.0})", false}, {R"({"version": 2})", false},
        {R"({"version": "1"})", false}, {R"({})", false},        {R"([1])", false},
    };
    for (const auto& c : cases) {
        const auto j = read(c.text);
        ASSERT_TRUE(j) << c.text;
        const auto r = check_layout_version(*j);
        EXPECT_EQ(r.has_value(), c.ok) << c.text;
        if (!r) {
            EXPECT_EQ(r.error(), "Unsupported IR");
        }
    }
}

TEST(SmartExportUnits, RoundHalfAwayFromZeroThenLimit) {
    EXPECT_EQ(px_to_hwpunit(1.0), 75u);
    EXPECT_EQ(px_to_hwpunit(-3.0), 0u);
    EXPECT_EQ(px_to_hwpunit(0.5 / 75.0 * 3), 2u);  // 1.5 -> 2
    EXPECT_EQ(px_to_hwpunit(1e12), 4294967295u);
    EXPECT_EQ(px_to_hwpunit(NAN), 0u);
    EXPECT_EQ(px_to_hwpunit_signed(-0.02), -2);  // -1.5 -> -2
    EXPECT_EQ(px_to_hwpunit_signed(-1e12), INT32_MIN);
    EXPECT_EQ(mm_to_hwpunit(25.4), 7200u);
    EXPECT_EQ(mm_to_hwpunit(297), 84189u);
    EXPECT_DOUBLE_EQ(mm_to_px(25.4), 96.0);
}

TEST(SmartExportReaders, RequireNumber) {
    const Json v = Json::parse(R"({"zero": 0, "max": 100000, "negzero": -0.0, "over": 100000.5,
                                   "neg": -1, "text": "5", "null": null})");
    for (const char* key : {"zero", "max", "negzero"}) EXPECT_TRUE(require_number(v, key).has_value()) << key;
    for (const char* key : {"over", "neg", "text", "null", "missing"})
        EXPECT_EQ(require_number(v, key).error(), std::string("Invalid ") + key);
    EXPECT_EQ(require_number(Json(5), "x").error(), "Invalid x");
    EXPECT_EQ(require_array(v, "zero").error(), "Invalid zero");
}

TEST(SmartExportReaders, ColorrefFromHex) {
    struct Case {
        const char* text;
        uint32_t color;
    };
    const Case cases[] = {
        {"1F4E79", 0x00794E1F}, {"#1F4E79", 0},     {"+FF", 0x00FF0000}, {"123456789", 0},
        {"FF0000", 0x000000FF}, {"AABBCCDD", 0x00DDCCBB}, {"", 0}, {"+", 0}, {"12G", 0}, {"ff", 0x00FF0000},
    };
    for (const auto& c : cases) EXPECT_EQ(colorref_from_hex(c.text), c.color) << c.text;
}

TEST(SmartExportReaders, BookmarkNamesAndSpaces) {
    EXPECT_TRUE(is_bookmark_name("a-1_b"));
    EXPECT_TRUE(is_bookmark_name(std::string(40, 'x')));
    for (const std::string& bad : {std::string("1a"), std::string(), std::string(41, 'x'), std::string("a b"),
                                   std::string("\xEA\xB0\x80")})
        EXPECT_FALSE(is_bookmark_name(bad)) << bad;
    EXPECT_TRUE(has_space_or_control("a\tb"));
    EXPECT_TRUE(has_space_or_control("a\xC2\x85"));        // U+0085
    EXPECT_TRUE(has_space_or_control("a\xE3\x80\x80"));    // ideographic space
    EXPECT_FALSE(has_space_or_control("https://x.y/a?b"));
    EXPECT_TRUE(contains_markup_declaration(std::string_view("<?xml?><!DOCTYPE x>")));
    EXPECT_FALSE(contains_markup_declaration(std::string_view("<a/>")));
}

TEST(SmartExportReaders, ControlCharactersBecomeSpaces) {
    EXPECT_EQ(replace_control_characters("a\x0B" "b\rc\td\ne\x01"), "a b c\td\ne ");
    EXPECT_EQ(replace_control_characters("x\xEF\xBF\xBEy\xEF\xBF\xBF\xEA\xB0\x80"), "x y \xEA\xB0\x80");
}

TEST(SmartExportContext, StartValuesAndSharedHelpers) {
    Fixture f(true);
    EXPECT_TRUE(f.context.positioned);
    EXPECT_EQ(f.context.take_instance_id(), 10001u);
    EXPECT_FALSE(Fixture().context.positioned);

    SpacingCache cache;
    const size_t before = f.info().char_shapes.size();
    const auto a = spacing_variant_char_shape(f.context, cache, f.info().char_shapes[0], -7);
    const auto b = spacing_variant_char_shape(f.context, cache, f.info().char_shapes[0], -7);
    EXPECT_EQ(a, b);
    EXPECT_EQ(f.info().char_shapes.size(), before + 1);
    EXPECT_EQ(f.info().char_shapes[a].spacings[6], -7);

    // Minimizing changes the shared paragraph shape in place.
    model::HwpParagraph p1, p2;
    p1.para_shape_id = p2.para_shape_id = 0;
    f.info().para_shapes[0].spacing_before = 400;
    minimize_anchor_paragraph(f.context, p1);
    const auto& ps = f.info().para_shapes[0];
    EXPECT_EQ(ps.spacing_before, 0);
    EXPECT_EQ(ps.line_spacing, 100);
    EXPECT_EQ(ps.line_spacing_type, model::LineSpacingType::Percent);
    ASSERT_EQ(p1.char_shapes.size(), 1u);
    EXPECT_EQ(f.info().char_shapes[p1.char_shapes[0].char_shape_id].base_size, 75);
    EXPECT_FALSE(f.info().char_shapes[p1.char_shapes[0].char_shape_id].raw_data);
}

}  // namespace
}  // namespace drel::smart_export

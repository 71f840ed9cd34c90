/*
 * Checks of the readers that turn single attribute values into switches, lengths, line spacing,
 * alignments, integers and tab stops. Each test runs small XML elements or bare strings through
 * one reader and compares the result with a table. The readers fail in two ways: the word readers
 * fall back to a default, while the number readers return an empty optional that the caller has to
 * handle. Letter case and blanks are treated differently from reader to reader, and the tables pin
 * those differences.
 */
#include "docx/read/props/value_readers.h"
#include "docx/read/tab_stop.h"

#include <cmath>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/xml_fragment.h"

namespace tressel::docx {
namespace {

using testing::fragment;

TEST(ValueReaders, OnOffWords) {
    // Anything that is not a known "off" word counts as on, including an empty or missing value
    // and "no". The case rules are uneven: "False" and "FALSE" turn the switch off, but "fAlse"
    // and "OFF" do not. Blanks around the word are ignored, and val is also found without its
    // prefix.
    const struct {
        const char* xml;
        bool expected;
    } cases[] = {
        {R"(<w:b w:val=" off "/>)", false}, {R"(<w:b w:val="OFF"/>)", true},  {R"(<w:b w:val="no"/>)", true},
        {R"(<w:b w:val=""/>)", true},       {R"(<w:b/>)", true},               {R"(<w:b w:val="0"/>)", false},
        {R"(<w:b w:val="False"/>)", false}, {R"(<w:b w:val="FALSE"/>)", false}, {R"(<w:b w:val="fAlse"/>)", true},
        {R"(<w:b val="false"/>)", false},
    };
    for (const auto& c : cases) EXPECT_EQ(read_on_off(fragment(c.xml)), c.expected) << c.xml;
}

TEST(ValueReaders, Lengths) {
    const struct {
        const char* value;
        std::optional<float> expected;
    } cases[] = {{"1440", 72.0f}, {"1in", 72.0f}, {"2.5cm", 70.866f}, {"abc", std::nullopt}, {"-240", -12.0f}};
    for (const auto& c : cases) {
        const auto got = xml_attr_length(fragment(std::string("<w:ind w:left=\"") + c.value + "\"/>"), "w:left");
        // A fatal check, as the table row is dereferenced next and an empty optional there would
        // be undefined behaviour.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.value;
        if (got) {
            EXPECT_NEAR(*got, *c.expected, 1e-3) << c.value;
        }
    }
    EXPECT_FALSE(xml_attr_length(fragment("<w:ind/>"), "w:left"));
}

TEST(ValueReaders, AutoLineSpacing) {
    const struct {
        const char* text;
        std::optional<float> expected;
    } cases[] = {{"480", 2.0f}, {"24pt", 2.0f}, {"-240", -1.0f}, {"1.5x", std::nullopt}, {" 360 ", 1.5f}, {"", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(parse_auto_line_spacing(c.text), c.expected) << c.text;
}

TEST(ValueReaders, ParagraphAlignment) {
    using J = doc::Justification;
    const struct {
        const char* text;
        J expected;
    } cases[] = {{"center", J::Center},         {"Center", J::Left},       {"right", J::Right},
                 {"end", J::Right},             {"both", J::Justify},      {"lowKashida", J::Justify},
                 {"highKashida", J::Justify},   {"thaiDistribute", J::Distribute}, {"start", J::Left},
                 {" center", J::Left}};
    for (const auto& c : cases) EXPECT_EQ(parse_paragraph_alignment(c.text), c.expected) << c.text;
}

TEST(ValueReaders, ConditionalStyleAttributes) {
    const auto two = read_cnf_style(fragment(R"(<w:cnfStyle w:val="100000000000" w:firstRow="1" w:other="1"/>)"));
    // Names not on the known list, like w:other, are dropped.
    EXPECT_EQ(two, (doc::StringMap{{"w:firstRow", "1"}, {"w:val", "100000000000"}}));
    const auto long_value = read_cnf_style(fragment(R"(<w:cnfStyle w:val="10000000000000000" lastRow="0"/>)"));
    // The over-long w:val is dropped on its own and the rest survives; an attribute written
    // without its prefix is stored under the prefixed key.
    EXPECT_EQ(long_value, (doc::StringMap{{"w:lastRow", "0"}}));
}

TEST(ValueReaders, StrictIntegers) {
    EXPECT_EQ(parse_strict_i32(" +12 "), 12);
    EXPECT_EQ(parse_strict_i32("-2147483648"), INT32_MIN);
    // One sign at most, digits only and within 32 bits: 2147483648 is one past the largest value
    // and is refused, not clamped.
    for (const char* bad : {"", "+", "-", "1.5", "2147483648", "+-1", "12a", "0x10"})
        EXPECT_FALSE(parse_strict_i32(bad)) << bad;
}

TEST(ValueReaders, TabStops) {
    using doc::TabAlign;
    using doc::TabLeader;
    const struct {
        std::string_view xml;
        // The position is required, and without a readable one there is no tab stop at all.
        // Unknown alignment or leader words merely fall back to Left and None. Positions use
        // twentieths of a point unless a unit is given, so 720 gives 36 pt and 1in gives 72 pt,
        // and they may be negative.
        std::optional<doc::TabStop> want;
    } cases[] = {
        {R"(<w:tab w:val="end" w:leader="heavy" w:pos="720"/>)", doc::TabStop{36.0f, TabAlign::Right, TabLeader::Underscore}},
        {R"(<w:tab w:val="Center" w:leader="dots" w:pos="1in"/>)", doc::TabStop{72.0f, TabAlign::Left, TabLeader::None}},
        {R"(<w:tab w:val="center" w:leader="dot" w:pos="20"/>)", doc::TabStop{1.0f, TabAlign::Center, TabLeader::Dot}},
        {R"(<w:tab w:val="right" w:leader="hyphen" w:pos="-40"/>)", doc::TabStop{-2.0f, TabAlign::Right, TabLeader::Hyphen}},
        {R"(<w:tab w:val="decimal" w:leader="underscore" w:pos="0"/>)", doc::TabStop{0.0f, TabAlign::Decimal, TabLeader::Underscore}},
        {R"(<w:tab w:val="bar" w:leader="middleDot" w:pos="200"/>)", doc::TabStop{10.0f, TabAlign::Bar, TabLeader::MiddleDot}},
        {R"(<w:tab w:val="clear" w:leader="none" w:pos="200"/>)", doc::TabStop{10.0f, TabAlign::Clear, TabLeader::None}},
        {R"(<w:tab w:val="start" w:pos="200"/>)", doc::TabStop{10.0f, TabAlign::Left, TabLeader::None}},
        {R"(<w:tab w:val="num" w:leader="Heavy" w:pos="200"/>)", doc::TabStop{10.0f, TabAlign::Left, TabLeader::None}},
        {R"(<w:tab w:val="left"/>)", std::nullopt},
        {R"(<w:tab w:pos="x"/>)", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(read_tab_stop(fragment(c.xml)), c.want) << c.xml;
}

}  // namespace
}  // namespace tressel::docx

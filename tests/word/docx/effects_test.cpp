#include "docx/drawing/effects.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/xml_fragment.h"

namespace tressel::docx {
namespace {

using testing::fragment;

TEST(ShapeLine, Reading) {
    using J = doc::LineJoin;
    const struct {
        const char* xml;
        doc::ShapeLine expected;
    } cases[] = {
        {R"(<a:ln><a:miter lim="800000"/></a:ln>)", {.join = J{doc::LineJoinMiter{800000}}}},
        {R"(<a:ln><a:miter/></a:ln>)", {.join = J{doc::LineJoinMiter{}}}},
        {R"(<a:ln><a:miter lim="-5"/></a:ln>)", {.join = J{doc::LineJoinMiter{0}}}},
        {R"(<a:ln><a:miter lim="99999999999"/></a:ln>)", {.join = J{doc::LineJoinMiter{4294967295u}}}},
        {R"(<a:ln><a:bevel/><a:round/></a:ln>)", {.join = J{doc::LineJoinRound{}}}},
        {R"(<a:ln><a:miter/><a:bevel/></a:ln>)", {.join = J{doc::LineJoinBevel{}}}},
        {R"(<a:ln cap="sq"><a:prstDash val="lgDash"/></a:ln>)", {.cap = doc::LineCap::Square, .dash = doc::PresetDash::LgDash}},
        {R"(<a:ln cap="square"><a:prstDash val="lgdash"/></a:ln>)", {}},
        {R"(<a:ln cap="rnd" cmpd="thickThin"><a:prstDash val="sysDashDotDot"/></a:ln>)",
         {.compound = doc::LineCompound::ThickThin, .cap = doc::LineCap::Round, .dash = doc::PresetDash::SysDashDotDot}},
        {R"(<a:ln cap="flat" cmpd="tri"><a:prstDash/></a:ln>)", {.compound = doc::LineCompound::Triple, .cap = doc::LineCap::Flat}},
        {R"(<a:ln cmpd="Dbl"/>)", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(read_shape_line(&static_cast<const XmlElement&>(fragment(c.xml))), c.expected) << c.xml;
    EXPECT_TRUE(read_shape_line(nullptr).empty());
}

TEST(ShapeEffects, TransparencyOfAnEffect) {
    const struct {
        const char* xml;
        float expected;
    } cases[] = {
        {R"(<a:outerShdw><a:srgbClr val="000000"><a:alpha val="40000"/></a:srgbClr></a:outerShdw>)", 60},
        {R"(<a:outerShdw><a:srgbClr val="000000"/></a:outerShdw>)", 0},
        {R"(<a:outerShdw/>)", 0},
        {R"(<a:glow><a:schemeClr val="accent1"><a:alphaMod val="50000"/></a:schemeClr></a:glow>)", 0},
        {R"(<a:glow><a:schemeClr val="accent1"><a:alpha val="250000"/></a:schemeClr></a:glow>)", 0},
        {R"(<a:glow><a:prstClr val="black"><a:alpha val="-1"/></a:prstClr></a:glow>)", 100},
        {R"(<a:glow><a:foo/><a:hslClr><a:alpha val="75000"/></a:hslClr><a:srgbClr><a:alpha val="0"/></a:srgbClr></a:glow>)", 25},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(read_effect_transparency(fragment(c.xml)), c.expected) << c.xml;
}

TEST(ShapeEffects, ThemePreset) {
    const struct {
        std::optional<std::string_view> name;
        uint8_t expected;
    } cases[] = {
        {"MIRN Effects: plain", 0}, {"MIRN Effects: Subtle", 1}, {"MIRN Effects: SOFT", 2}, {"MIRN Effects: strong", 3},
        {"MIRN Effects: GLOW", 4},  {"MIRN Effects:glow", 5},    {"MIRN Effects: glow ", 5}, {"MIRN Effects: ", 5},
        {"mirn Effects: glow", 5},  {"Office", 5},               {std::nullopt, 5},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_theme_effects_preset(c.name), c.expected) << c.name.value_or("(none)");
}

}  // namespace
}  // namespace tressel::docx

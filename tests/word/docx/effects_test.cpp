/*
 * Checks how DrawingML line and effect markup is turned into document values, including missing,
 * misspelt and out-of-range attributes. Small XML fragments go through read_shape_line,
 * read_effect_transparency or read_shape_effects, and the results are compared with expected
 * structs or numbers. Bad values are expected to be clamped or to leave a default. The later tests
 * share one short theme, which gives scheme colours their values.
 */
#include "docx/drawing/effects.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/xml_fragment.h"

namespace tressel::docx {
namespace {

using testing::fragment;

// Of several joins the last one counts, so a bevel followed by a round gives round. A miter limit
// is held within an unsigned 32-bit range: -5 becomes 0 and 99999999999 becomes 4294967295. Names
// are matched exactly, case included, so "square", "lgdash" and "Dbl" leave their fields unset.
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
    // The reader takes a pointer, so the cast provides something whose address can be taken. Null
    // stands for a shape without a line element and gives an empty result.
    for (const auto& c : cases) EXPECT_EQ(read_shape_line(&static_cast<const XmlElement&>(fragment(c.xml))), c.expected) << c.xml;
    EXPECT_TRUE(read_shape_line(nullptr).empty());
}

// Transparency is 100 minus alpha in thousandths of a percent: 40000 is 40% opaque and gives 60.
// Alpha is clamped first, so 250000 gives 0 and -1 gives 100. alphaMod has no influence. In the
// last case the unknown element is skipped and the first colour, with 75000, gives 25; the second
// would give 100.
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

// The prefix must match exactly, including its case and the space after the colon, while the
// preset name after it may be in any case. A trailing space, an unknown name or no name gives 5.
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

namespace tressel::docx {
namespace {

// accent1 resolves to the fifth entry, {10, 20, 30}. The list ends there, so accent6 has no colour
// and brings out the fallback.
const std::vector<doc::Rgb> kTheme{{0, 0, 0}, {255, 255, 255}, {1, 1, 1}, {2, 2, 2}, {10, 20, 30}};

doc::ShapeEffects effects(std::string_view children) {
    return read_shape_effects(testing::fragment(std::string("<a:effectLst>") + std::string(children) + "</a:effectLst>"),
                              kTheme);
}

TEST(ShapeEffects, Shadows) {
    const auto e = effects(R"(<a:outerShdw blurRad="50800" dist="38100" dir="2700000">)"
                           R"(<a:srgbClr val="102030"><a:alpha val="40000"/></a:srgbClr></a:outerShdw>)"
                           R"(<a:outerShdw dir="0"/>)");
    ASSERT_TRUE(e.shadow);
    // Lengths are 12700 units to the point and angles 60000 to the degree: 50800 gives a blur of
    // 4, 38100 a distance of 3 and 2700000 an angle of 45. The second shadow, with its angle of 0,
    // is ignored.
    EXPECT_EQ(*e.shadow, (doc::Shadow{{16, 32, 48}, 60, 4, 3, 45, true}));
    // Angles wrap into one turn: -90 degrees becomes 270, and 360 becomes 0. Blur is capped at 100
    // and distance at 200. "False" is not a recognised boolean here, so rotation with the shape
    // keeps its default of true.
    const struct {
        const char* attrs;
        float angle, blur, distance;
        bool rot;
    } cases[] = {
        {R"(dir="-5400000")", 270, 0, 0, true},   {R"(dir="21600000")", 0, 0, 0, true},
        {R"(blurRad="150pt" dist="250pt")", 0, 100, 200, true}, {R"(rotWithShape="False")", 0, 0, 0, true},
        {R"(rotWithShape="off")", 0, 0, 0, false}, {R"(rotWithShape="0" dir="x")", 0, 0, 0, false},
        {R"(blurRad="-5")", 0, 0, 0, true},
    };
    for (const auto& c : cases) {
        const auto s = effects(std::string("<a:outerShdw ") + c.attrs + "/>").shadow;
        ASSERT_TRUE(s) << c.attrs;
        EXPECT_FLOAT_EQ(s->angle, c.angle) << c.attrs;
        EXPECT_FLOAT_EQ(s->blur, c.blur) << c.attrs;
        EXPECT_FLOAT_EQ(s->distance, c.distance) << c.attrs;
        EXPECT_EQ(s->rot_with_shape, c.rot) << c.attrs;
        EXPECT_EQ(s->color, (doc::Rgb{0, 0, 0})) << c.attrs;
    }
}

TEST(ShapeEffects, GlowAndSoftEdge) {
    // A glow needs a radius above zero; a colour alone does not make one.
    EXPECT_FALSE(effects("<a:glow/>").glow);
    EXPECT_FALSE(effects(R"(<a:glow rad="0"><a:srgbClr val="FF0000"/></a:glow>)").glow);
    const auto big = effects(R"(<a:glow rad="200pt"><a:schemeClr val="accent1"><a:alpha val="60000"/></a:schemeClr></a:glow>)");
    ASSERT_TRUE(big.glow);
    EXPECT_EQ(*big.glow, (doc::Glow{{10, 20, 30}, 150, 40}));
    const auto unreadable = effects(R"(<a:glow rad="63500"><a:schemeClr val="accent6"/></a:glow>)");
    ASSERT_TRUE(unreadable.glow);
    EXPECT_EQ(unreadable.glow->color, (doc::Rgb{0x15, 0x60, 0x82}));
    EXPECT_FLOAT_EQ(unreadable.glow->size, 5);
    EXPECT_FALSE(effects(R"(<a:softEdge rad="0"/>)").soft_edge);
    // The first soft edge wins, giving 12700 / 12700 = 1 and not the 2 of the second.
    EXPECT_EQ(effects(R"(<a:softEdge rad="12700"/><a:softEdge rad="25400"/>)").soft_edge, 1.0f);
    EXPECT_EQ(effects(R"(<a:softEdge rad="5000000"/>)").soft_edge, 100.0f);
    EXPECT_EQ(effects(""), doc::ShapeEffects{});
    // What was read is already in its normal form.
    const auto all = effects(R"(<a:softEdge rad="9999999"/><a:glow rad="1"/><a:outerShdw dir="-1" blurRad="1"/>)");
    // Reading must already apply the limits that sanitize_shape_effects applies. The input sits at
    // the extremes: a soft edge over its cap and an angle one unit below zero.
    EXPECT_EQ(doc::sanitize_shape_effects(all), all);
}

}  // namespace
}  // namespace tressel::docx

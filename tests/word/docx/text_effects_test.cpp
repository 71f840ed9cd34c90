/*
 * Checks how w14 text effect elements turn into fields of a doc::TextEffects record, and which
 * single colour stands for a text fill. Each test passes XML literals to read(), which parses them
 * with fragment() and applies them in order to one record, then compares the result with values
 * worked out by hand. Bare lengths are EMU, 12700 to a point, angles are 60000ths of a degree, and
 * percentages are thousandths. Numbers out of range are expected to be held to a limit or wrapped,
 * not to make the element fail.
 */
#include "docx/drawing/text_effects.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/xml_fragment.h"

namespace tressel::docx {
namespace {

using testing::fragment;

// Positions matter: the tests reach accent1 at index 4 (10, 20, 30) and accent2 at index 5 (40,
// 50, 60). Reordering the list breaks the expected scheme colours.
const std::vector<doc::Rgb> kTheme{{0, 0, 0}, {255, 255, 255}, {1, 1, 1}, {2, 2, 2}, {10, 20, 30}, {40, 50, 60}};
constexpr doc::Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kBlack{0, 0, 0};

// Takes the starting record by value, so a test can check what a later element does to an earlier
// value. Each element must be recognised, even one that ends up setting nothing.
doc::TextEffects read(std::initializer_list<std::string_view> elements, doc::TextEffects start = {}) {
    for (std::string_view xml : elements) EXPECT_TRUE(read_w14_text_effects(fragment(xml), kTheme, start)) << xml;
    return start;
}

TEST(TextEffects, Glow) {
    // 63500 / 12700 gives a size of 5. The w14 alpha is carried over as transparency, so 60000
    // becomes 60 and not 40.
    const auto e = read({R"(<w14:glow w14:rad="63500"><w14:schemeClr w14:val="accent2"><w14:alpha w14:val="60000"/></w14:schemeClr></w14:glow>)"});
    EXPECT_EQ(e.glow, (doc::Glow{{40, 50, 60}, 5, 60}));
    // The second glow has a colour but no radius. It reads as no glow and also removes the one set
    // just before it.
    const auto gone = read({R"(<w14:glow w14:rad="63500"/>)", R"(<w14:glow><w14:srgbClr w14:val="FF0000"/></w14:glow>)"});
    EXPECT_FALSE(gone.glow);
    // 250pt is held to 150. With no colour child, the default colour and a transparency of 60
    // apply.
    const auto big = read({R"(<w14:glow w14:rad="250pt"/>)"});
    EXPECT_EQ(big.glow, (doc::Glow{{0x15, 0x60, 0x82}, 150, 60}));
    // An explicit colour without alpha is opaque; the default transparency of 60 belongs to the
    // missing colour only.
    const auto plain = read({R"(<w14:glow w14:rad="12700"><w14:srgbClr w14:val="FF0000"/></w14:glow>)"});
    EXPECT_EQ(plain.glow, (doc::Glow{kRed, 1, 0}));
}

// Rows cover the limits (blur 100, distance 200, no negative distance) and the wrapping of the
// angle: -2700000 is -45 degrees and becomes 315, while 21600000 is a full turn and becomes 0. An
// unreadable angle also gives 0.
TEST(TextEffects, Shadow) {
    const struct {
        const char* xml;
        doc::Shadow expected;
    } cases[] = {
        {R"(<w14:shadow w14:dir="-2700000" w14:blurRad="150pt"/>)", {kBlack, 60, 100, 0, 315, false}},
        {R"(<w14:shadow w14:blurRad="38100" w14:dist="25400" w14:dir="5400000" w14:sx="100000"><w14:srgbClr w14:val="0000FF"><w14:alpha w14:val="40000"/></w14:srgbClr></w14:shadow>)",
         {kBlue, 40, 3, 2, 90, false}},
        {R"(<w14:shadow w14:dist="300pt" w14:dir="21600000"/>)", {kBlack, 60, 0, 200, 0, false}},
        {R"(<w14:shadow w14:dist="-1" w14:dir="x"/>)", {kBlack, 60, 0, 0, 0, false}},
    };
    for (const auto& c : cases) EXPECT_EQ(read({c.xml}).shadow, c.expected) << c.xml;
}

TEST(TextEffects, Reflection) {
    EXPECT_EQ(read({"<w14:reflection/>"}).reflection, (doc::Reflection{50, 50, 0, 0}));
    // The start alpha is opacity here, so it is inverted: 100000 gives transparency 0, and 52000
    // in the next check gives 48.
    EXPECT_EQ(read({R"(<w14:reflection w14:stA="100000" w14:endPos="35500" w14:dist="0" w14:blurRad="6350"/>)"}).reflection,
              (doc::Reflection{0, 35.5f, 0, 0.5f}));
    EXPECT_EQ(read({R"(<w14:reflection w14:stA="52000" w14:endPos="-4" w14:dist="9999pt"/>)"}).reflection,
              (doc::Reflection{48, 0, 2000, 0}));
}

// When several fills are present, the rows expect the one that comes first to win. A gradient
// gives its middle stop, colour and transparency together, so the blue stop's alpha has no effect.
// No fill child at all means black, whereas noFill, an unknown scheme colour or an empty gradient
// leaves the colour unset.
TEST(TextEffects, Outline) {
    const struct {
        const char* xml;
        doc::TextOutline expected;
    } cases[] = {
        {R"(<w14:textOutline w14:w="11112"><w14:gradFill><w14:gsLst>)"
         R"(<w14:gs w14:pos="0"><w14:srgbClr w14:val="FF0000"/></w14:gs><w14:gs w14:pos="50000"><w14:srgbClr w14:val="00FF00"/></w14:gs>)"
         R"(<w14:gs w14:pos="100000"><w14:srgbClr w14:val="0000FF"><w14:alpha w14:val="50000"/></w14:srgbClr></w14:gs>)"
         R"(</w14:gsLst></w14:gradFill><w14:solidFill><w14:srgbClr w14:val="FF0000"/></w14:solidFill></w14:textOutline>)",
         {kGreen, 0.875f, 0}},
        {R"(<w14:textOutline w14:w="6731" w14:cap="rnd"><w14:prstDash w14:val="dash"/></w14:textOutline>)", {kBlack, 0.53f, 0}},
        {R"(<w14:textOutline><w14:noFill/><w14:solidFill><w14:srgbClr w14:val="FF0000"/></w14:solidFill></w14:textOutline>)",
         {std::nullopt, 0, 0}},
        {R"(<w14:textOutline><w14:solidFill><w14:srgbClr w14:val="FF0000"><w14:alpha w14:val="30000"/></w14:srgbClr></w14:solidFill></w14:textOutline>)",
         {kRed, 0, 30}},
        {R"(<w14:textOutline w14:w="-9"><w14:solidFill><w14:schemeClr w14:val="nope"/></w14:solidFill></w14:textOutline>)",
         {std::nullopt, 0, 0}},
        {R"(<w14:textOutline><w14:gradFill/></w14:textOutline>)", {std::nullopt, 0, 0}},
    };
    for (const auto& c : cases) {
        const auto o = read({c.xml}).outline;
        ASSERT_TRUE(o) << c.xml;
        EXPECT_EQ(o->color, c.expected.color) << c.xml;
        // 11112 / 12700 is 0.87496, not exactly 0.875, so the width needs a tolerance.
        EXPECT_NEAR(o->width, c.expected.width, 1e-3) << c.xml;
        EXPECT_EQ(o->transparency, c.expected.transparency) << c.xml;
    }
}

TEST(TextEffects, Fill) {
    const auto no_lin = read({R"(<w14:textFill><w14:gradFill><w14:gsLst><w14:gs w14:pos="60000"><w14:srgbClr w14:val="FF0000"/></w14:gs>)"
                              R"(<w14:gs w14:pos="10000"><w14:srgbClr w14:val="0000FF"/></w14:gs></w14:gsLst></w14:gradFill></w14:textFill>)"});
    ASSERT_TRUE(no_lin.fill);
    const auto& g = std::get<doc::TextFillGradient>(*no_lin.fill);
    // Without a lin element the angle is 90; a lin element without an angle, checked further down,
    // gives 0.
    EXPECT_EQ(g.angle, 90);
    ASSERT_EQ(g.stops.size(), 2u);
    EXPECT_EQ(g.stops[0].color, kBlue);  // sorted by position
    EXPECT_EQ(text_fill_color(*no_lin.fill), kRed);

    const auto turned = read({R"(<w14:textFill><w14:gradFill><w14:gsLst><w14:gs w14:pos="0"><w14:srgbClr w14:val="FF0000"/></w14:gs>)"
                              R"(</w14:gsLst><w14:lin w14:ang="-5400000" w14:scaled="0"/></w14:gradFill></w14:textFill>)"});
    ASSERT_TRUE(turned.fill);
    const auto& one = std::get<doc::TextFillGradient>(*turned.fill);
    EXPECT_EQ(one.angle, 270);
    EXPECT_EQ(one.stops.size(), 1u);  // one stop stays a gradient
    EXPECT_EQ(std::get<doc::TextFillGradient>(*read({R"(<w14:textFill><w14:gradFill><w14:gsLst><w14:gs><w14:srgbClr w14:val="FF0000"/></w14:gs></w14:gsLst><w14:lin/></w14:gradFill></w14:textFill>)"}).fill).angle, 0);

    EXPECT_EQ(read({"<w14:textFill><w14:noFill/></w14:textFill>"}).fill, doc::TextFill{doc::TextFillNone{}});
    // lumMod 50000 halves the lightness of accent1, taking (10, 20, 30) to (5, 10, 15).
    EXPECT_EQ(read({R"(<w14:textFill><w14:solidFill><w14:schemeClr w14:val="accent1"><w14:lumMod w14:val="50000"/></w14:schemeClr></w14:solidFill></w14:textFill>)"}).fill,
              doc::TextFill(doc::TextFillSolid{{5, 10, 15}, 0}));
    // A fill that reads as nothing replaces an earlier one with nothing.
    doc::TextEffects start;
    start.fill = doc::TextFillNone{};
    EXPECT_FALSE(read({"<w14:textFill><w14:gradFill/></w14:textFill>"}, start).fill);
    EXPECT_FALSE(read({"<w14:textFill/>"}).fill);
}

// Both the prefix and the letter case of the name count: a:glow and w14:Glow are refused like
// unrelated elements. The preset glow shows that a refused element changes nothing.
TEST(TextEffects, OtherElementsLeaveTheRecord) {
    doc::TextEffects e;
    e.glow = doc::Glow{kRed, 3, 0};
    const doc::TextEffects before = e;
    for (const char* xml : {"<w14:props3d/>", "<w14:scene3d/>", "<w14:ligatures/>", "<a:glow/>", "<w14:Glow/>"})
        EXPECT_FALSE(read_w14_text_effects(fragment(xml), kTheme, e)) << xml;
    EXPECT_EQ(e, before);
}

TEST(TextEffects, FillColour) {
    EXPECT_FALSE(text_fill_color(doc::TextFillNone{}));
    EXPECT_EQ(text_fill_color(doc::TextFillSolid{kBlue, 50}), kBlue);
    EXPECT_FALSE(text_fill_color(doc::TextFillGradient{}));
    // The stop at index size / 2 is taken: 3 / 2 is 1, the green one. With two stops, 2 / 2 is
    // also 1, so the last stop wins.
    EXPECT_EQ(text_fill_color(doc::TextFillGradient{{{0, kRed, 0}, {50, kGreen, 0}, {100, kBlue, 0}}, 0}), kGreen);
    EXPECT_EQ(text_fill_color(doc::TextFillGradient{{{0, kRed, 0}, {100, kBlue, 0}}, 0}), kBlue);
}

}  // namespace
}  // namespace tressel::docx

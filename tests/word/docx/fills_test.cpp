/*
 * Covers the way from gradient and colour markup to a fill that can be used. Readers for
 * DrawingML, the w14 elements and VML strings turn markup into stops in document order, with
 * positions and transparencies in percent. sanitize_fill then sorts the stops and forces the
 * numbers into range, and apply_fill_alpha blends in an extra opacity. The tests call these steps
 * separately with literal input, so a failure points at one step.
 */
#include "docx/drawing/fills.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/xml_fragment.h"

namespace tressel::docx {
namespace {

using testing::fragment;

constexpr doc::Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255};

doc::GradientFill gradient(std::vector<doc::GradStop> stops, float angle = 0) {
    doc::GradientFill g;
    g.stops = std::move(stops);
    g.kind = doc::LinearGradient{angle, true};
    return g;
}

// std::get throws when the fill is not a gradient, so a gradient that wrongly collapsed to a solid
// fill fails the test here.
std::vector<float> positions(const doc::ShapeFill& f) {
    std::vector<float> out;
    for (const auto& s : std::get<doc::GradientFill>(f).stops) out.push_back(s.pos);
    return out;
}

TEST(SanitizeFill, StopOrderAndCount) {
    const auto sorted = sanitize_fill(gradient({{80, kRed, 0}, {20, kGreen, 0}, {50, kBlue, 0}}));
    ASSERT_TRUE(sorted);
    EXPECT_EQ(positions(*sorted), (std::vector<float>{20, 50, 80}));

    // Stops at the same position must keep their input order, because swapping them would reverse
    // a hard colour edge.
    const auto ties = sanitize_fill(gradient({{30, kRed, 0}, {30, kGreen, 0}}));
    ASSERT_TRUE(ties);
    EXPECT_EQ(std::get<doc::GradientFill>(*ties).stops[0].color, kRed);
    EXPECT_EQ(std::get<doc::GradientFill>(*ties).stops[1].color, kGreen);

    // The limit of ten applies before sorting. The eleventh stop sits at 0 and is dropped with the
    // twelfth, leaving 10 to 19; sorting first would have kept 0 and ended at 18.
    std::vector<doc::GradStop> twelve;
    for (int i = 0; i < 12; ++i) twelve.push_back({i == 10 ? 0.0f : 10.0f + i, kRed, 0});
    const auto cut = sanitize_fill(gradient(twelve));
    ASSERT_TRUE(cut);
    EXPECT_EQ(positions(*cut), (std::vector<float>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));

    // One stop cannot form a gradient, so it becomes a solid fill with the same colour and
    // transparency. No stops at all give an empty result.
    const auto one = sanitize_fill(gradient({{40, kBlue, 35}}));
    ASSERT_TRUE(one);
    EXPECT_EQ(*one, doc::ShapeFill(doc::SolidFill{kBlue, 35}));
    EXPECT_FALSE(sanitize_fill(gradient({})));
}

TEST(SanitizeFill, Values) {
    const float inf = std::numeric_limits<float>::infinity();
    // Angles wrap into 0 up to but not including 360, and non-finite ones become 0. The 5,000,000
    // row is not a plain wrap, which would give 320; 280 is what 1,000,000 leaves, which fits a
    // limit applied before wrapping.
    const struct {
        float angle, expected;
    } angles[] = {{-90, 270}, {720, 0}, {inf, 0}, {NAN, 0}, {5'000'000, 280}, {-0.0001f, 359.9999f}, {359.5f, 359.5f}};
    for (const auto& c : angles) {
        const auto f = sanitize_fill(gradient({{0, kRed, 0}, {100, kBlue, 0}}, c.angle));
        ASSERT_TRUE(f);
        const float got = std::get<doc::LinearGradient>(std::get<doc::GradientFill>(*f).kind).angle;
        EXPECT_NEAR(got, c.expected, 1e-3) << c.angle;
        // The tolerance above would accept exactly 360 for 359.9999, so the half-open range needs
        // its own check.
        EXPECT_TRUE(got >= 0 && got < 360) << c.angle;
    }
    const auto clamped = sanitize_fill(gradient({{-5, kRed, NAN}, {130, kBlue, 140}}));
    ASSERT_TRUE(clamped);
    const auto& stops = std::get<doc::GradientFill>(*clamped).stops;
    EXPECT_EQ(stops[0], (doc::GradStop{0, kRed, 0}));
    EXPECT_EQ(stops[1], (doc::GradStop{100, kBlue, 100}));

    // Focus values are held to -1000 to 1000, while NaN and infinity become 0 instead of the
    // nearest limit. Shape, rotation flag and flip pass through unchanged.
    doc::GradientFill path = gradient({{0, kRed, 0}, {100, kBlue, 0}});
    path.kind = doc::PathGradient{doc::PathShape::Rect, {2500, -2500, NAN, 50}};
    path.tile = doc::Quad{inf, 1, 2, 3};
    path.rot_with_shape = true;
    path.flip = doc::TileFlip::XY;
    const auto p = sanitize_fill(path);
    ASSERT_TRUE(p);
    const auto& g = std::get<doc::GradientFill>(*p);
    EXPECT_EQ(std::get<doc::PathGradient>(g.kind).focus, (doc::Quad{1000, -1000, 0, 50}));
    EXPECT_EQ(std::get<doc::PathGradient>(g.kind).shape, doc::PathShape::Rect);
    EXPECT_EQ(g.tile, (doc::Quad{0, 1, 2, 3}));
    EXPECT_TRUE(g.rot_with_shape);
    EXPECT_EQ(g.flip, doc::TileFlip::XY);
    // Sanitizing twice must change nothing more. The comparison also relies on no NaN being left,
    // since NaN never equals itself.
    EXPECT_EQ(sanitize_fill(*p), p);

    EXPECT_EQ(sanitize_fill(doc::SolidFill{kRed, 150}), doc::ShapeFill(doc::SolidFill{kRed, 100}));
    EXPECT_EQ(sanitize_fill(doc::SolidFill{kRed, NAN}), doc::ShapeFill(doc::SolidFill{kRed, 0}));
}

TEST(FillAlpha, Apply) {
    // Opacity scales what is still visible: transparency 20 leaves 80, half of that is 40, so the
    // result is 60. Opacity is held to 0 to 1 and NaN counts as 1; a NaN transparency counts as 0.
    const struct {
        float opacity, transparency, expected;
    } cases[] = {{0.5f, 20, 60}, {2, 20, 20}, {NAN, 20, 20}, {0, 20, 100}, {1, NAN, 0}, {-1, 50, 100}, {1, 130, 100}};
    for (const auto& c : cases) {
        const auto solid = apply_fill_alpha(doc::SolidFill{kRed, c.transparency}, c.opacity);
        EXPECT_FLOAT_EQ(std::get<doc::SolidFill>(solid).transparency, c.expected) << c.opacity;
    }
    const doc::ShapeFill original = gradient({{0, kRed, 0}, {50, kBlue, 50}});
    const doc::ShapeFill copy = original;
    const auto faded = apply_fill_alpha(copy, 0.5f);
    const auto& stops = std::get<doc::GradientFill>(faded).stops;
    EXPECT_FLOAT_EQ(stops[0].transparency, 50);
    EXPECT_FLOAT_EQ(stops[1].transparency, 75);
    EXPECT_EQ(stops[1].pos, 50);
    // The fill it came from is left as it was.
    EXPECT_EQ(copy, original);
    EXPECT_FLOAT_EQ(std::get<doc::GradientFill>(copy).stops[1].transparency, 50);
}

TEST(FillAlpha, SolidFillOpacity) {
    // Alpha is in thousandths of a percent, so 40000 reads as 0.4. Values outside the range are
    // clamped, and a missing or unreadable alpha means fully opaque.
    const struct {
        const char* xml;
        float expected;
    } cases[] = {
        {R"(<a:spPr><a:solidFill><a:srgbClr val="FF0000"><a:alpha val="40000"/></a:srgbClr></a:solidFill></a:spPr>)", 0.4f},
        {R"(<a:spPr><a:solidFill><a:srgbClr val="FF0000"/></a:solidFill></a:spPr>)", 1},
        {R"(<a:spPr><a:solidFill><a:srgbClr val="FF0000"><a:alpha val="150000"/></a:srgbClr></a:solidFill></a:spPr>)", 1},
        {R"(<a:spPr><a:solidFill><a:schemeClr val="accent1"><a:lumMod val="5"/><a:alpha val="-3"/></a:schemeClr></a:solidFill></a:spPr>)", 0},
        {R"(<a:spPr><a:solidFill><a:srgbClr val="FF0000"><a:alpha val="x"/></a:srgbClr></a:solidFill></a:spPr>)", 1},
        {R"(<a:spPr><a:noFill/><a:solidFill><a:prstClr val="red"><a:alpha val="25000"/></a:prstClr></a:solidFill></a:spPr>)", 0.25f},
        {R"(<a:spPr><a:solidFill/></a:spPr>)", 1},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(solid_fill_alpha(&static_cast<const XmlElement&>(fragment(c.xml))), c.expected) << c.xml;
    EXPECT_EQ(solid_fill_alpha(nullptr), 1.0f);
}

}  // namespace
}  // namespace tressel::docx

namespace tressel::docx {
namespace {

// The scheme name accent1 resolves to index 4 and accent2 to index 5, so those two entries have
// colours that are easy to tell apart.
const std::vector<doc::Rgb> kTheme{{0, 0, 0},   {255, 255, 255}, {1, 1, 1}, {2, 2, 2}, {10, 20, 30}, {40, 50, 60},
                                   {70, 80, 90}, {9, 9, 9},      {8, 8, 8}, {7, 7, 7}};

TEST(GradientStops, DrawingML) {
    // The limit of 4 counts gs elements only, so a:other uses up nothing. An alpha of 40000 is
    // opacity and becomes transparency 60, phClr takes the placeholder's colour and transparency,
    // and an unreadable position becomes 0.
    const auto list = testing::fragment(
        R"(<a:gsLst><a:gs pos="100000"><a:srgbClr val="0000FF"><a:alpha val="40000"/></a:srgbClr></a:gs>)"
        R"(<a:other/><a:gs pos="-200000000"><a:schemeClr val="phClr"/></a:gs><a:gs pos="x"><a:schemeClr val="accent1"/></a:gs>)"
        R"(<a:gs pos="5"/><a:gs pos="7"><a:srgbClr val="FF0000"/></a:gs></a:gsLst>)");
    const DrawingColor placeholder{{5, 6, 7}, 10};
    const auto stops = read_gradient_stops(&list, 4, kTheme, placeholder);
    ASSERT_EQ(stops.size(), 3u);  // the 4th counted element has no colour, the 5th is past the limit
    EXPECT_EQ(stops[0], (doc::GradStop{100, {0, 0, 255}, 60}));
    // -200000000 would be -200000 percent and is held at -100000; this reader does not narrow
    // positions to 0 to 100.
    EXPECT_EQ(stops[1], (doc::GradStop{-100000, {5, 6, 7}, 10}));
    EXPECT_EQ(stops[2], (doc::GradStop{0, {10, 20, 30}, 0}));
    EXPECT_TRUE(read_gradient_stops(nullptr, 40, kTheme, std::nullopt).empty());
}

TEST(GradientStops, Word2010) {
    std::string xml = "<w14:gsLst>";
    xml += R"(<w14:gs w14:pos="0"><w14:schemeClr w14:val="accent9"/></w14:gs>)";
    for (int i = 1; i <= 10; ++i)
        xml += "<w14:gs w14:pos=\"" + std::to_string(i * 10000) + R"("><w14:srgbClr w14:val="00FF00"/></w14:gs>)";
    xml += "</w14:gsLst>";
    const auto list = testing::fragment(xml);
    const auto stops = read_w14_gradient_stops(&list, 10, kTheme);
    ASSERT_EQ(stops.size(), 9u);  // accent9 gives no stop but counts
    EXPECT_EQ(stops.front().pos, 10);
    EXPECT_EQ(stops.back().pos, 90);
    // Unlike the DrawingML reader, this one limits positions to 100 percent itself: 250 becomes
    // 100.
    const auto clamped = testing::fragment(
        R"(<w14:gsLst><w14:gs w14:pos="250000"><w14:srgbClr w14:val="000000"/></w14:gs></w14:gsLst>)");
    EXPECT_EQ(read_w14_gradient_stops(&clamped, 10, kTheme).at(0).pos, 100);
}

TEST(GradientStops, Vml) {
    const auto three = read_vml_gradient_stops("0 red;50% blue;1 white", 10, 25);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[0], (doc::GradStop{0, {255, 0, 0}, 25}));
    EXPECT_EQ(three[1], (doc::GradStop{50, {0, 0, 255}, 25}));
    EXPECT_EQ(three[2], (doc::GradStop{100, {255, 255, 255}, 25}));
    const auto gap = read_vml_gradient_stops("0 red;;1 blue", 2, 0);
    ASSERT_EQ(gap.size(), 1u);  // the empty piece counts against the limit of 2
    // A trailing f means 65536ths, so 32768f is 50 percent, and the [3] after the colour is
    // ignored. The other pieces give no stop: a bad position, a missing colour and an unknown
    // colour name.
    const auto fixed = read_vml_gradient_stops(" 32768f #fff [3] ;x red;0.5;0.25 nocolour", 10, 0);
    ASSERT_EQ(fixed.size(), 1u);
    EXPECT_EQ(fixed[0], (doc::GradStop{50, {255, 255, 255}, 0}));
    EXPECT_TRUE(read_vml_gradient_stops(std::nullopt, 10, 0).empty());
}

TEST(W14Color, Reading) {
    // Here alpha is transparency, so 25000 gives 25, the reverse of the a: elements. lumMod at
    // 50000 halves red's lightness, and 127.5 rounds up to 128. Scheme names are case-sensitive,
    // and three-digit hex is refused.
    const struct {
        const char* xml;
        std::optional<DrawingColor> expected;
    } cases[] = {
        {R"(<w14:glow><w14:srgbClr w14:val="FF0000"><w14:lumMod w14:val="50000"/></w14:srgbClr></w14:glow>)",
         DrawingColor{{128, 0, 0}, 0}},
        {R"(<w14:glow><w14:srgbClr w14:val="FF0000"><w14:alpha w14:val="25000"/></w14:srgbClr></w14:glow>)",
         DrawingColor{{255, 0, 0}, 25}},
        {R"(<w14:glow><w14:srgbClr val="FF0000"><w14:alpha w14:val="25000"/><w14:alpha w14:val="250000"/></w14:srgbClr></w14:glow>)",
         DrawingColor{{255, 0, 0}, 100}},
        {R"(<w14:glow><w14:srgbClr w14:val="000000"><w14:lumOff w14:val="100000"/></w14:srgbClr></w14:glow>)",
         DrawingColor{{255, 255, 255}, 0}},
        {R"(<w14:glow><w14:schemeClr w14:val="accent2"/></w14:glow>)", DrawingColor{{40, 50, 60}, 0}},
        {R"(<w14:glow><w14:schemeClr w14:val="hlink"/></w14:glow>)", DrawingColor{{0x46, 0x78, 0x86}, 0}},
        {R"(<w14:glow><w14:schemeClr w14:val="Accent2"/></w14:glow>)", std::nullopt},
        {R"(<w14:glow><w14:srgbClr w14:val="F00"/></w14:glow>)", std::nullopt},
        {R"(<w14:glow><w14:srgbClr/></w14:glow>)", std::nullopt},
        {R"(<w14:glow><a:srgbClr val="FF0000"/></w14:glow>)", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(read_w14_color(testing::fragment(c.xml), kTheme), c.expected) << c.xml;
}

}  // namespace
}  // namespace tressel::docx

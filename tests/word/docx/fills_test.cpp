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

std::vector<float> positions(const doc::ShapeFill& f) {
    std::vector<float> out;
    for (const auto& s : std::get<doc::GradientFill>(f).stops) out.push_back(s.pos);
    return out;
}

TEST(SanitizeFill, StopOrderAndCount) {
    const auto sorted = sanitize_fill(gradient({{80, kRed, 0}, {20, kGreen, 0}, {50, kBlue, 0}}));
    ASSERT_TRUE(sorted);
    EXPECT_EQ(positions(*sorted), (std::vector<float>{20, 50, 80}));

    const auto ties = sanitize_fill(gradient({{30, kRed, 0}, {30, kGreen, 0}}));
    ASSERT_TRUE(ties);
    EXPECT_EQ(std::get<doc::GradientFill>(*ties).stops[0].color, kRed);
    EXPECT_EQ(std::get<doc::GradientFill>(*ties).stops[1].color, kGreen);

    std::vector<doc::GradStop> twelve;
    for (int i = 0; i < 12; ++i) twelve.push_back({i == 10 ? 0.0f : 10.0f + i, kRed, 0});
    const auto cut = sanitize_fill(gradient(twelve));
    ASSERT_TRUE(cut);
    EXPECT_EQ(positions(*cut), (std::vector<float>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));

    const auto one = sanitize_fill(gradient({{40, kBlue, 35}}));
    ASSERT_TRUE(one);
    EXPECT_EQ(*one, doc::ShapeFill(doc::SolidFill{kBlue, 35}));
    EXPECT_FALSE(sanitize_fill(gradient({})));
}

TEST(SanitizeFill, Values) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float angle, expected;
    } angles[] = {{-90, 270}, {720, 0}, {inf, 0}, {NAN, 0}, {5'000'000, 280}, {-0.0001f, 359.9999f}, {359.5f, 359.5f}};
    for (const auto& c : angles) {
        const auto f = sanitize_fill(gradient({{0, kRed, 0}, {100, kBlue, 0}}, c.angle));
        ASSERT_TRUE(f);
        const float got = std::get<doc::LinearGradient>(std::get<doc::GradientFill>(*f).kind).angle;
        EXPECT_NEAR(got, c.expected, 1e-3) << c.angle;
        EXPECT_TRUE(got >= 0 && got < 360) << c.angle;
    }
    const auto clamped = sanitize_fill(gradient({{-5, kRed, NAN}, {130, kBlue, 140}}));
    ASSERT_TRUE(clamped);
    const auto& stops = std::get<doc::GradientFill>(*clamped).stops;
    EXPECT_EQ(stops[0], (doc::GradStop{0, kRed, 0}));
    EXPECT_EQ(stops[1], (doc::GradStop{100, kBlue, 100}));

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
    EXPECT_EQ(sanitize_fill(*p), p);

    EXPECT_EQ(sanitize_fill(doc::SolidFill{kRed, 150}), doc::ShapeFill(doc::SolidFill{kRed, 100}));
    EXPECT_EQ(sanitize_fill(doc::SolidFill{kRed, NAN}), doc::ShapeFill(doc::SolidFill{kRed, 0}));
}

TEST(FillAlpha, Apply) {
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

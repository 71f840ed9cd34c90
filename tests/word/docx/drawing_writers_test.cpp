/*
 * Checks the DrawingML text that the low-level writers append for effects, fills, transforms and
 * default shape names. Each helper hands one writer an empty string and returns what it appended,
 * so the tests share no state and most compare whole elements. The expected numbers follow from
 * the units: 12700 per point, 60000 per degree, 1000 per percent, with transparency written as the
 * opacity left over. Values that are not finite, negative or too large are fed in as well, to pin
 * down what is written in their place.
 */
#include "docx/write/drawing_writers.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "docx/write/embed.h"
#include "docx/xml_write.h"

namespace tressel::docx {
namespace {

std::string effects(const doc::ShapeEffects& e) {
    std::string out;
    write_effect_list(out, e);
    return out;
}

TEST(EffectList, ShadowAlignmentGlowSoftEdgeAndNothingLeft) {
    EXPECT_EQ(effects({}), "");
    // A glow of size 0 and a soft edge of 0 are left out: nothing is written.
    doc::ShapeEffects none;
    none.glow = doc::Glow{{1, 2, 3}, 0, 50};
    none.soft_edge = 0.0f;
    EXPECT_EQ(effects(none), "");
    struct Case {
        float angle;
        const char* align;
    };
    // The alignment names the side opposite to where the shadow falls: at 45 degrees it falls down
    // and to the right, so it is anchored at "tl".
    for (const Case c : {Case{45, "tl"}, Case{135, "tr"}, Case{225, "br"}, Case{315, "bl"}, Case{90, "t"}, Case{0, "l"},
                         Case{180, "r"}, Case{270, "b"}}) {
        doc::ShapeEffects e;
        // The distance of 3 matters, because a shadow without distance is centred whatever its
        // angle.
        e.shadow = doc::Shadow{{0, 0, 0}, 60, 4, 3, c.angle, false};
        EXPECT_NE(effects(e).find(std::string("algn=\"") + c.align + "\""), std::string::npos) << c.angle;
    }
    doc::ShapeEffects all;
    all.glow = doc::Glow{{0x11, 0x22, 0x33}, 10, 20};
    // A transparency that is not a number falls back to 60, written as alpha 40000, and the blur
    // of 500 points is cut to 100, written as 1270000.
    all.shadow = doc::Shadow{{0, 0, 0}, std::numeric_limits<float>::quiet_NaN(), 500, 1, 45, true};
    all.soft_edge = 2.5f;
    // Compared as a whole because the schema fixes the order of the effects: glow, outer shadow,
    // soft edge.
    EXPECT_EQ(effects(all),
              "<a:effectLst><a:glow rad=\"127000\"><a:srgbClr val=\"112233\"><a:alpha val=\"80000\"/></a:srgbClr></a:glow>"
              "<a:outerShdw blurRad=\"1270000\" dist=\"12700\" dir=\"2700000\" algn=\"tl\" rotWithShape=\"1\">"
              "<a:srgbClr val=\"000000\"><a:alpha val=\"40000\"/></a:srgbClr></a:outerShdw>"
              "<a:softEdge rad=\"31750\"/></a:effectLst>");
}

std::string fill(std::optional<doc::ShapeFill> f) {
    std::string out;
    write_shape_fill(out, f);
    return out;
}

TEST(ShapeFills, SolidAndGradient) {
    const auto gradient = [](std::vector<doc::GradStop> stops, doc::GradientKind kind = doc::LinearGradient{}) {
        doc::GradientFill g;
        g.stops = std::move(stops);
        g.kind = kind;
        return g;
    };
    doc::GradientFill flipped = gradient({{0, {1, 1, 1}, 0}, {100, {2, 2, 2}, 0}}, doc::LinearGradient{90, true});
    flipped.flip = doc::TileFlip::XY;
    flipped.rot_with_shape = true;
    // A gradient needs two stops. With none it becomes no fill, and with one a solid fill of that
    // stop's colour and transparency, its position of 0.3 being dropped.
    const struct {
        const char* name;
        std::optional<doc::ShapeFill> f;
        std::string expected;
    } cases[] = {
        {"none", std::nullopt, "<a:noFill/>"},
        {"solid", doc::SolidFill{{0xAB, 0x01, 0xFF}, 0}, "<a:solidFill><a:srgbClr val=\"AB01FF\"/></a:solidFill>"},
        {"solid, 25 % transparent", doc::SolidFill{{0, 0, 0}, 25},
         "<a:solidFill><a:srgbClr val=\"000000\"><a:alpha val=\"75000\"/></a:srgbClr></a:solidFill>"},
        {"gradient without stops", gradient({}), "<a:noFill/>"},
        {"gradient of one stop", gradient({{0.3f, {9, 8, 7}, 40}}),
         "<a:solidFill><a:srgbClr val=\"090807\"><a:alpha val=\"60000\"/></a:srgbClr></a:solidFill>"},
        {"linear at 90 degrees, scaled, flipped both ways, turning with the shape", flipped,
         "<a:gradFill flip=\"xy\" rotWithShape=\"1\"><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"010101\"/></a:gs>"
         "<a:gs pos=\"100000\"><a:srgbClr val=\"020202\"/></a:gs></a:gsLst><a:lin ang=\"5400000\" scaled=\"1\"/></a:gradFill>"},
    };
    for (const auto& c : cases) EXPECT_EQ(fill(c.f), c.expected) << c.name;
}

TEST(ShapeTransforms, RotationSizesKeptInkTransformsAndNames) {
    const auto xfrm = [](float w, float h, float rot, bool fh = false, bool fv = false) {
        std::string out;
        write_shape_xfrm(out, 0, 0, w, h, {rot, fh, fv});
        return out;
    };
    EXPECT_EQ(xfrm(10, 10, 360), xfrm(10, 10, 0));
    EXPECT_EQ(xfrm(10, 10, -360), xfrm(10, 10, 0));
    // Angles are brought into one full turn before scaling: -90 becomes 270, written as 270 *
    // 60000 = 16200000.
    EXPECT_EQ(xfrm(10, 10, -90), xfrm(10, 10, 270));
    EXPECT_EQ(xfrm(10, 10, -90, true, true),
              "<a:xfrm rot=\"16200000\" flipH=\"1\" flipV=\"1\"><a:off x=\"0\" y=\"0\"/><a:ext cx=\"127000\" cy=\"127000\"/></a:xfrm>");
    EXPECT_EQ(xfrm(10, 10, std::numeric_limits<float>::infinity()), xfrm(10, 10, 0));
    // Sizes are held between 0 and 14400 points: 20000 gives 14400 * 12700 = 182880000, and -1
    // gives 0.
    EXPECT_EQ(xfrm(20000, -1, 0), "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"182880000\" cy=\"0\"/></a:xfrm>");
    EXPECT_EQ(xfrm(std::numeric_limits<float>::quiet_NaN(), 1, 0),
              "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"12700\"/></a:xfrm>");

    // Kept ink transforms scale from the size recorded with them; a recorded
    // width of 0 leaves the horizontal values as they are.
    const auto scaled = [](float recorded_w, float recorded_h) {
        XmlElement e = *parse_kept_markup(
            R"(<w14:contentPart><w14:xfrm rot="60000" flipV="1"><a:off x="100" y="200"/><a:ext cx="1000" cy="2000"/></w14:xfrm></w14:contentPart>)");
        // From 10 by 20 to 20 by 40 both factors are 2, so the offset 100, 200 becomes 200, 400.
        // Rotation and flips are replaced, not combined: the kept flipV disappears.
        scale_kept_w14_xfrm(e, recorded_w, recorded_h, 20, 40, {90, true, false});
        std::string out;
        write_xml_element(e, out);
        return out;
    };
    EXPECT_EQ(scaled(10, 20),
              R"(<w14:contentPart><w14:xfrm rot="5400000" flipH="1"><a:off x="200" y="400"/><a:ext cx="2000" cy="4000"/></w14:xfrm></w14:contentPart>)");
    EXPECT_EQ(scaled(0, 20),
              R"(<w14:contentPart><w14:xfrm rot="5400000" flipH="1"><a:off x="100" y="400"/><a:ext cx="1000" cy="4000"/></w14:xfrm></w14:contentPart>)");

    doc::Freeform pen;
    pen.ink = doc::InkTool::Pen;
    pen.order = 3;
    doc::Freeform unordered = pen;
    unordered.order.reset();
    const doc::Freeform plain;
    EXPECT_EQ(default_shape_name(doc::ShapeKind::Freeform, &pen, "7"), "Ink Pen 7 #3");
    EXPECT_EQ(default_shape_name(doc::ShapeKind::Freeform, &unordered, "7"), "Ink Pen 7");
    EXPECT_EQ(default_shape_name(doc::ShapeKind::Freeform, &plain, "7"), "Shape 7");
    // The kind decides first: an ellipse gets the plain name even when ink data is passed along.
    EXPECT_EQ(default_shape_name(doc::ShapeKind::Ellipse, &pen, "7"), "Shape 7");

    // A shadow without distance is centred.
    doc::ShapeEffects centred;
    centred.shadow = doc::Shadow{{0, 0, 0}, 0, 4, 0, 45, false};
    EXPECT_NE(effects(centred).find("algn=\"ctr\""), std::string::npos) << effects(centred);
}

}  // namespace
}  // namespace tressel::docx

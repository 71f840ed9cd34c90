// Shapes, fills, gradients, arrow heads and transforms.

#include <gtest/gtest.h>

#include <cmath>

#include <fmt/format.h>

#include "renderer/svg/svg_draw.h"

namespace drel::render {
namespace {

using layout::GradientFill;
using layout::LineStyle;
using layout::ShapeStyle;

// Tests the shape side of the SVG writer: rectangles, ellipses, paths, shadows, gradients, hatch
// patterns, lines with arrow heads, and transform groups. Each test calls a drawing function on a
// bare renderer and compares two places: the output, which holds the drawn elements, and the list
// of definitions, which holds the gradients, patterns and markers they refer to. Many tests draw
// several times with one renderer and clear only the output, so ids keep counting and earlier
// definitions stay. Colours are stored with red in the lowest byte, so 0x0000FF comes out as
// #ff0000.
size_t count(std::string_view hay, std::string_view needle) {
    size_t n = 0;
    for (size_t p = hay.find(needle); p != std::string_view::npos; p = hay.find(needle, p + 1)) ++n;
    return n;
}

TEST(SvgRect, CornerRadiusOpacityStrokeAndNoDash) {
    SvgRenderer r;
    ShapeStyle s;
    // Dash kind 1 is the solid line. It is kept for the stroked rectangle further down, which must
    // not get a dash attribute either.
    s.dash = 1;
    // A radius of 0 writes no rx or ry, and a style without fill and stroke still says fill none,
    // because SVG would otherwise fill the shape black.
    draw_rect(r, 1, 2, 3, 4, 0, s, std::nullopt);
    EXPECT_EQ(r.output, "<rect x=\"1\" y=\"2\" width=\"3\" height=\"4\" fill=\"none\"/>\n");
    r.output.clear();
    s.fill_color = 0x0000FF;
    s.stroke_color = 0x00FF00;
    s.stroke_width = 0.5;
    s.opacity = 0.5;
    draw_rect(r, 1, 2, 3, 4, 4, s, std::nullopt);
    EXPECT_EQ(r.output, "<rect x=\"1\" y=\"2\" width=\"3\" height=\"4\" rx=\"4\" ry=\"4\" fill=\"#ff0000\" "
                        "stroke=\"#00ff00\" stroke-width=\"0.5\" opacity=\"0.500\"/>\n");
    r.output.clear();
    // A NaN opacity is left out like full opacity, so that no unreadable number reaches the
    // attribute.
    s.opacity = std::nan("");
    draw_ellipse(r, 5, 6, 7, 8, s, std::nullopt);
    EXPECT_EQ(r.output, "<ellipse cx=\"5\" cy=\"6\" rx=\"7\" ry=\"8\" fill=\"#ff0000\" stroke=\"#00ff00\" "
                        "stroke-width=\"0.5\"/>\n");
}

TEST(SvgPath, CommandsAndDashOnlyWithStroke) {
    SvgRenderer r;
    ShapeStyle s;
    // The dash is set while there is no stroke colour, so the first path must not mention it. Once
    // a stroke is set, the same dash kind appears as 2 2.
    s.dash = 2;
    std::vector<layout::PathCommand> cmds = {layout::MoveTo{10, 20}, layout::LineTo{30, 40}, layout::ClosePath{}};
    draw_path(r, cmds, s, std::nullopt);
    EXPECT_EQ(r.output, "<path d=\"M10 20 L30 40 Z\" fill=\"none\"/>\n");
    r.output.clear();
    s.stroke_color = 0;
    s.stroke_width = 1;
    // The two arc flags are written as 1 and 0. The commands are put out as given, so a path may
    // begin with an arc and no move is added.
    draw_path(r, {layout::ArcTo{5, 6, 0, true, false, 7, 8}}, s, std::nullopt);
    EXPECT_EQ(r.output, "<path d=\"A5 6 0 1 0 7 8\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1\" "
                        "stroke-dasharray=\"2 2\"/>\n");
}

// A shadow is the object's outline moved towards the corner its kind names,
// drawn first in the shadow's colour; other kinds and zero offsets draw none.
TEST(SvgShadow, ParallelShadowIsDrawnFirstTowardsItsCorner) {
    // The offsets are plain sizes and the kind supplies the signs: 1 is up and left, 2 up and
    // right, 3 down and left, 4 down and right. Kind 5 and the zero offset have an empty shift,
    // which stands for no shadow.
    struct Case {
        uint32_t kind;
        double dx, dy;
        std::string_view shift;
    } cases[] = {{1, 3, 2, "-3,-2"}, {2, 3, 2, "3,-2"}, {3, 3, 2, "-3,2"}, {4, 3, 2, "3,2"},
                 {5, 3, 2, ""},      {4, 0, 0, ""}};
    for (const Case& c : cases) {
        SvgRenderer r;
        ShapeStyle s;
        s.fill_color = 0xFFFFFF;
        s.stroke_color = 0;
        s.stroke_width = 1;
        // 51 is an alpha where 255 is fully clear, so the opacity is 1 - 51 / 255 = 0.8. The
        // colour 0xE0BEA0 turns into #a0bee0.
        s.shadow = layout::ShadowStyle{c.dx, c.dy, c.kind, 0xE0BEA0, 51};
        draw_path(r, {layout::MoveTo{0, 0}, layout::LineTo{10, 0}, layout::ClosePath{}}, s, std::nullopt);
        if (c.shift.empty()) {
            EXPECT_EQ(count(r.output, "<path"), 1u) << c.kind;
            continue;
        }
        // The shadow comes first because SVG paints in document order, so the object covers it. A
        // filled object's shadow has a fill only, with no stroke.
        EXPECT_EQ(r.output, fmt::format("<path d=\"M0 0 L10 0 Z\" transform=\"translate({})\" fill=\"#a0bee0\" "
                                        "opacity=\"0.800\"/>\n"
                                        "<path d=\"M0 0 L10 0 Z\" fill=\"#ffffff\" stroke=\"#000000\" "
                                        "stroke-width=\"1\"/>\n",
                                        c.shift))
            << c.kind;
    }
    // An object without fill casts the shadow of its outline.
    SvgRenderer r;
    ShapeStyle s;
    s.stroke_color = 0;
    s.stroke_width = 2;
    // With alpha 0 the shadow is opaque and no opacity is written. The missing fill stays missing,
    // and the outline takes over the shadow's colour and keeps the width 2.
    s.shadow = layout::ShadowStyle{1, 1, 4, 0x808080, 0};
    draw_ellipse(r, 5, 6, 7, 8, s, std::nullopt);
    EXPECT_EQ(count(r.output, "<ellipse cx=\"5\" cy=\"6\" rx=\"7\" ry=\"8\" transform=\"translate(1,1)\" "
                              "fill=\"none\" stroke=\"#808080\" stroke-width=\"2\"/>"),
              1u);
    // A clear shadow (alpha 255) draws nothing.
    SvgRenderer clear;
    s.shadow = layout::ShadowStyle{1, 1, 4, 0x808080, 255};
    draw_ellipse(clear, 5, 6, 7, 8, s, std::nullopt);
    // The one ellipse that is left is the object itself.
    EXPECT_EQ(count(clear.output, "<ellipse"), 1u) << clear.output;
}

TEST(SvgGradient, StopsIdsAndDirections) {
    SvgRenderer r;
    GradientFill g;
    g.colors = {0x0000FF, 0x00FF00, 0xFF0000};
    EXPECT_EQ(define_gradient(r, g), "grad1");
    // The same gradient is defined again under a new id: gradients are not shared, unlike arrow
    // markers.
    EXPECT_EQ(define_gradient(r, g), "grad2");
    // No positions were given, so the stops are spread evenly: 0, 1 and 2 out of 2 give 0, 50 and
    // 100 percent.
    EXPECT_EQ(r.defs[0], "<linearGradient id=\"grad1\" x1=\"0%\" y1=\"0%\" x2=\"0%\" y2=\"100%\">\n"
                         "<stop offset=\"0.0%\" stop-color=\"#ff0000\"/>\n"
                         "<stop offset=\"50.0%\" stop-color=\"#00ff00\"/>\n"
                         "<stop offset=\"100.0%\" stop-color=\"#0000ff\"/>\n</linearGradient>\n");
    struct Case {
        int16_t angle;
        std::string_view dir;
    };
    // Angles are brought into one full turn first: 360 and -360 act as 0, from top to bottom, and
    // -90 acts as 270, from right to left.
    for (Case c : {Case{360, "x1=\"0%\" y1=\"0%\" x2=\"0%\" y2=\"100%\""},
                   Case{-360, "x1=\"0%\" y1=\"0%\" x2=\"0%\" y2=\"100%\""},
                   Case{-90, "x1=\"100%\" y1=\"0%\" x2=\"0%\" y2=\"0%\""},
                   Case{135, "x1=\"0%\" y1=\"100%\" x2=\"100%\" y2=\"0%\""}}) {
        GradientFill one;
        // A single colour has no step between stops, so the even spread would divide by zero. The
        // stop must land at 0 percent.
        one.colors = {0};
        one.angle = c.angle;
        define_gradient(r, one);
        EXPECT_NE(r.defs.back().find(c.dir), std::string::npos) << c.angle;
        EXPECT_NE(r.defs.back().find("offset=\"0.0%\""), std::string::npos);
    }
    GradientFill thirty;
    thirty.colors = {0, 1};
    // Angles between the fixed directions are computed from the sine: sin 30 = 0.5, so x runs from
    // 50 - 25 = 25 to 50 + 25 = 75. Only the leading digits are compared, which leaves the number
    // of decimals open.
    thirty.angle = 30;
    define_gradient(r, thirty);
    EXPECT_NE(r.defs.back().find("x1=\"25"), std::string::npos);
    EXPECT_NE(r.defs.back().find("x2=\"75"), std::string::npos);
    GradientFill radial;
    radial.kind = 2;
    radial.center_x = 30;
    radial.center_y = 70;
    radial.colors = {0, 1};
    // One position for two colours: the first stop uses 0.25, and the second falls back to its
    // even place, 1 out of 1, or 100 percent.
    radial.positions = {0.25};
    define_gradient(r, radial);
    // The number 8 follows from the calls above: two gradients at the start, four in the loop, the
    // one at 30 degrees, and this one.
    EXPECT_NE(r.defs.back().find("<radialGradient id=\"grad8\" cx=\"30%\" cy=\"70%\" r=\"50%\" fx=\"30%\" fy=\"70%\">"),
              std::string::npos);
    EXPECT_NE(r.defs.back().find("offset=\"25.0%\""), std::string::npos);
    EXPECT_NE(r.defs.back().find("offset=\"100.0%\""), std::string::npos);
}

TEST(SvgPattern, HatchTileSharesTheIdCounter) {
    SvgRenderer r;
    // The counter is raised before use, so starting at 4 gives pat5. Gradients count separately,
    // which is why the one below is still grad1.
    r.id_counter = 4;
    ShapeStyle s;
    s.pattern = layout::FillPattern{5, 0x0000FF, 0xFFFFFF};
    EXPECT_EQ(svg_fill_attr(r, s, std::nullopt), " fill=\"url(#pat5)\"");
    // Kind 5 is the diagonal cross. The tile paints its background first and then both diagonals,
    // or the background would hide them.
    EXPECT_EQ(r.defs.back(), "<pattern id=\"pat5\" patternUnits=\"userSpaceOnUse\" width=\"6\" height=\"6\">"
                             "<rect width=\"6\" height=\"6\" fill=\"#ffffff\"/>"
                             "<line x1=\"0\" y1=\"0\" x2=\"6\" y2=\"6\" stroke=\"#ff0000\" stroke-width=\"1\"/>"
                             "<line x1=\"6\" y1=\"0\" x2=\"0\" y2=\"6\" stroke=\"#ff0000\" stroke-width=\"1\"/>"
                             "</pattern>\n");
    // A gradient wins over a pattern, a pattern over a colour.
    s.fill_color = 1;
    GradientFill g;
    EXPECT_EQ(svg_fill_attr(r, s, g), " fill=\"url(#grad1)\"");
}

TEST(SvgLine, ZeroWidthAndDoubleLines) {
    SvgRenderer r;
    LineStyle s;
    // An untouched style comes out black and 1 wide.
    draw_line(r, 0, 0, 10, 0, s);
    EXPECT_EQ(r.output, "<line x1=\"0\" y1=\"0\" x2=\"10\" y2=\"0\" stroke=\"#000000\" stroke-width=\"1\"/>\n");
    r.output.clear();
    s.double_line = 1;
    // The parts are shares of the whole width 2: each line is 0.3 of it (0.6) and lies 0.35 of it
    // (0.7) off the middle. The outer edges are then at 0.7 + 0.3 = 1, so the pair is exactly 2
    // wide.
    s.width = 2;
    draw_line(r, 0, 0, 100, 0, s);
    EXPECT_EQ(r.output, "<line x1=\"0\" y1=\"-0.7\" x2=\"100\" y2=\"-0.7\" stroke=\"#000000\" stroke-width=\"0.6\"/>\n"
                        "<line x1=\"0\" y1=\"0.7\" x2=\"100\" y2=\"0.7\" stroke=\"#000000\" stroke-width=\"0.6\"/>\n");
    r.output.clear();
    // The two lines are moved sideways, at right angles to the line. One this short has no usable
    // direction, so nothing is drawn.
    draw_line(r, 0, 0, 0.0001, 0, s);
    EXPECT_EQ(r.output, "");
}

TEST(SvgLine, ArrowHeadShortensTheLineAndIsDefinedOnce) {
    SvgRenderer r;
    LineStyle s;
    s.color = 0x0000FF;
    s.width = 1;
    s.end_arrow = 1;
    s.end_arrow_size = 4;
    draw_line(r, 0, 0, 100, 0, s);
    // The second line differs only in its place, so it has to reuse the marker of the first.
    draw_line(r, 0, 10, 100, 10, s);
    // The head is 4.5 long, so the line stops at 100 - 4.5 = 95.5. The marker is attached by its
    // base (refX 0) and its tip reaches 100; without the shortening, the line's blunt end would
    // show around the tip.
    EXPECT_NE(r.output.find("x2=\"95.5\""), std::string::npos);
    EXPECT_NE(r.output.find("marker-end=\"url(#mk-arrow-e-ff0000-4-w1-a4.5)\""), std::string::npos);
    ASSERT_EQ(r.defs.size(), 1u);
    // Colour, size, width and head length are part of the id, so heads that would look different
    // get different markers.
    EXPECT_EQ(r.defs[0], "<marker id=\"mk-arrow-e-ff0000-4-w1-a4.5\" viewBox=\"0 0 4.5 3\" refX=\"0\" refY=\"1.5\" "
                         "markerWidth=\"4.5\" markerHeight=\"3\" orient=\"auto\" markerUnits=\"userSpaceOnUse\">"
                         "<path d=\"M 0 0 L 4.5 1.5 L 0 3\" fill=\"#ff0000\" stroke=\"none\"/></marker>\n");
}

TEST(SvgLine, HeadsOfDifferentSizeNeverShareAMarker) {
    SvgRenderer r;
    LineStyle s;
    s.width = 1;
    s.start_arrow = 7;
    s.start_arrow_size = 8;
    draw_line(r, 0, 0, 10, 0, s);   // head length limited by the short line: 3
    draw_line(r, 0, 0, 100, 0, s);  // full head: 7
    s.width = 3;
    draw_line(r, 0, 0, 100, 0, s);  // wider line: taller head
    EXPECT_EQ(r.defs.size(), 3u);
    // At the start the line begins at 3, and refX 3 puts the base of the head there, so its tip
    // falls on the line's true start at 0.
    EXPECT_NE(r.output.find("x1=\"3\""), std::string::npos);
    EXPECT_NE(r.defs[0].find("refX=\"3\""), std::string::npos);
    EXPECT_EQ(count(r.output, "marker-start"), 3u);
}

TEST(SvgLine, ZeroLengthLineHasNoArrows) {
    SvgRenderer r;
    LineStyle s;
    s.end_arrow = 1;
    draw_line(r, 5, 5, 5, 5, s);
    // Without a direction there is no way to turn a head, so the marker is dropped both from the
    // line and from the definitions. The plain line itself is still written.
    EXPECT_EQ(r.output, "<line x1=\"5\" y1=\"5\" x2=\"5\" y2=\"5\" stroke=\"#000000\" stroke-width=\"1\"/>\n");
    EXPECT_TRUE(r.defs.empty());
}

TEST(SvgTransform, RotationAndFlips) {
    SvgRenderer r;
    layout::ShapeTransform t;
    // With no rotation and no flip, no group is opened at all.
    open_transform_group(r, t, {10, 20, 100, 50});
    EXPECT_EQ(r.output, "");
    t.rotation = 30;
    open_transform_group(r, t, {10, 20, 100, 50});
    // The rotation turns about the middle of the box: 10 + 100 / 2 = 60 and 20 + 50 / 2 = 45.
    EXPECT_EQ(r.output, "<g transform=\"rotate(30,60,45)\">\n");
    r.output.clear();
    t.rotation = 0;
    t.flip_h = true;
    open_transform_group(r, t, {10, 20, 100, 50});
    // Mirroring alone would throw the shape across x = 0, so it is moved back by twice the centre,
    // 2 * 60 = 120. The left edge 10 then lands on 110 and the right edge on 10, inside the same
    // box.
    EXPECT_EQ(r.output, "<g transform=\"translate(120,0) scale(-1,1)\">\n");
    r.output.clear();
    t.flip_v = true;
    t.rotation = std::nan("");
    open_transform_group(r, t, {10, 20, 100, 50});
    // SVG applies the list from right to left, so the shape is rotated first and mirrored
    // afterwards. Swapping the parts would turn a flipped shape the other way.
    EXPECT_EQ(r.output, "<g transform=\"translate(120,0) scale(-1,1) translate(0,90) scale(1,-1) rotate(NaN,60,45)\">\n");
}

}  // namespace
}  // namespace drel::render

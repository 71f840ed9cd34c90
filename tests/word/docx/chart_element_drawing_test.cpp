// Chart element formats drawn as items: boxes with fills, gradients,
// outlines and layered effects, series lines with their effects, stroke
// outlines, placement into manual layouts and the chart-area background.
#include "docx/read/chart/formatting/element_drawing.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/chart_fragment.h"

namespace tressel::docx {
namespace {

using doc::ChartAreaFormat;
using doc::GraphicItem;
using doc::PathSegment;
using doc::Quad;
namespace seg = doc::seg;
namespace item = doc::item;

// One full channel per colour keeps mixes readable: a blend from red to blue must leave the middle
// channel at 0.
constexpr doc::Rgb kRed{255, 0, 0}, kBlue{0, 0, 255}, kGreen{0, 255, 0};

// The rectangle of a filled rectangle path.
Quad path_rect(const GraphicItem& g) {
    // Segment 0 is the Move to the top left and segment 2 the Line to the bottom right, so their
    // difference is the size. Any other order of corners gives wrong numbers, and an item that is
    // not a Path makes std::get throw, which fails the test.
    const auto& p = std::get<item::Path>(g);
    const auto& a = std::get<seg::Move>(p.segs.at(0));
    const auto& c = std::get<seg::Line>(p.segs.at(2));
    return {a.x, a.y, c.x - a.x, c.y - a.y};
}

// A missing alpha reads as 0 here, the same as fully transparent. Tests that care about absence
// look at fill_alpha itself.
uint32_t alpha_of(const GraphicItem& g) { return std::get<item::Path>(g).fill_alpha.value_or(0); }

// Opacity becomes an integer out of 100'000. The cases fix the rounding (0.000005 gives 0.5, which
// goes up to 1), the clamping of 2 and -1 to the ends, and NaN counting as 0.
TEST(ChartElementDrawing, Opacities) {
    const std::pair<double, uint32_t> cases[] = {{1, 100'000}, {0, 0}, {0.125, 12'500}, {0.000005, 1}, {2, 100'000},
                                                 {-1, 0}, {std::nan(""), 0}, {0.0625, 6'250}};
    for (const auto& [a, want] : cases) EXPECT_EQ(chart_opacity(a), want) << a;
}

// A fill comes out as a closed Path and an outline alone as a Shape, so readers of the items must
// handle both alternatives.
TEST(ChartElementDrawing, FillAndOutline) {
    ChartItems out;
    ChartAreaFormat f;
    f.fill = kRed;
    draw_area_format(out, f, {1, 2, 30, 40});
    ASSERT_EQ(out.items.size(), 1u);
    const auto& p = std::get<item::Path>(out.items[0]);
    // The box is x, y, width, height, so the far corner is 1 + 30 = 31 and 2 + 40 = 42.
    EXPECT_EQ(p.segs, (std::vector<PathSegment>{seg::Move{1, 2}, seg::Line{31, 2}, seg::Line{31, 42}, seg::Line{1, 42},
                                                seg::Close{}}));
    EXPECT_EQ(p.fill_alpha, 100'000u);
    EXPECT_FALSE(p.stroke);

    // The same list is drawn into again and keeps its first item, hence back() below. With no
    // line_width set the outline is 1 point wide.
    f.fill.reset();
    f.line = kBlue;
    draw_area_format(out, f, {0, 0, 5, 5});
    const auto& box = std::get<item::Shape>(out.items.back());
    EXPECT_EQ(box.stroke, kBlue);
    EXPECT_EQ(box.stroke_width, 1.0f);
    EXPECT_FALSE(box.fill || box.fill_alpha);
}

// A blurred shadow is a stack of eight translucent rectangles. Overlap makes the middle darker
// than the rim, which stands in for a blur.
TEST(ChartElementDrawing, ShadowLayers) {
    ChartAreaFormat f;
    // The values are colour, transparency 0, blur 8, distance 4 and angle 90. There is no fill or
    // line, so the shadow layers are the sole items.
    f.effects.shadow = doc::Shadow{kGreen, 0, 8, 4, 90, false};
    ChartItems out;
    draw_area_format(out, f, {10, 10, 20, 20});
    ASSERT_EQ(out.items.size(), 8u);
    // Layers run from widest to narrowest. Layer k grows by k points on each side, and 90 degrees
    // moves the box 4 down: for k = 7 the left edge is 10 - 7 = 3, the top 10 + 4 - 7 = 7 and the
    // width 20 + 14 = 34. Full opacity split over eight layers is 12'500 each.
    for (int k = 7, i = 0; k >= 0; --k, ++i) {
        const Quad r = path_rect(out.items[i]);
        EXPECT_NEAR(r[0], 10 - k, 1e-4) << k;
        EXPECT_NEAR(r[1], 14 - k, 1e-4) << k;
        EXPECT_NEAR(r[2], 20 + 2 * k, 1e-4) << k;
        EXPECT_EQ(alpha_of(out.items[i]), 12'500u);
        EXPECT_EQ(std::get<item::Path>(out.items[i]).fill, kGreen);
    }
    struct Case {
        float angle, distance;
        double dx, dy;
    };
    // Angles turn clockwise because y grows downwards, so -90 points up. An infinite or NaN angle
    // falls back to 45 degrees: distance 10 gives 10 x 0.7071 on both axes. Distances are held
    // between 0 and 200, and 720 degrees equals 0.
    const Case cases[] = {{-90, 10, 0, -10}, {std::numeric_limits<float>::infinity(), 10, 7.0710678, 7.0710678},
                          {0, 500, 200, 0}, {720, 3, 3, 0}, {std::nanf(""), 2, 1.4142136, 1.4142136},
                          {0, -5, 0, 0}};
    for (const Case& c : cases) {
        ChartAreaFormat s;
        // Blur 0 leaves all eight layers the same size, so the last one shows the bare offset.
        // Transparency 50 gives 0.5 / 8 = 0.0625, or 6'250 per layer.
        s.effects.shadow = doc::Shadow{kGreen, 50, 0, c.distance, c.angle, false};
        ChartItems o;
        draw_area_format(o, s, {0, 0, 10, 10});
        const Quad r = path_rect(o.items.back());
        EXPECT_NEAR(r[0], c.dx, 1e-4) << c.angle << " " << c.distance;
        EXPECT_NEAR(r[1], c.dy, 1e-4) << c.angle << " " << c.distance;
        EXPECT_EQ(alpha_of(o.items.back()), 6'250u);
    }
}

// Glow grows outwards from the box without an offset, while a soft edge replaces the plain fill by
// layers that shrink inwards.
TEST(ChartElementDrawing, GlowAndSoftEdge) {
    ChartAreaFormat f;
    // The NaN transparency must not reach the alpha. The result is that of 60 percent: 40'000 over
    // eight layers is 5'000 each.
    f.effects.glow = doc::Glow{kBlue, 8, std::nanf("")};
    ChartItems glow;
    draw_area_format(glow, f, {0, 0, 10, 10});
    ASSERT_EQ(glow.items.size(), 8u);
    // Glow layers grow by 8 down to 1 points, unlike the shadow, whose last layer has the size of
    // the box. Growth 8 gives -8 and 10 + 16 = 26.
    EXPECT_EQ(path_rect(glow.items[0]), (Quad{-8, -8, 26, 26}));
    EXPECT_EQ(path_rect(glow.items[7]), (Quad{-1, -1, 12, 12}));
    for (const auto& g : glow.items) EXPECT_EQ(alpha_of(g), 5'000u);

    ChartAreaFormat soft;
    soft.fill = kRed;
    soft.line = kBlue;
    // A radius of 100 would turn a box 20 high inside out. It is cut to 9.8, just under half the
    // height, which leaves the innermost layer 20 - 19.6 = 0.4 high.
    soft.effects.soft_edge = 100;
    ChartItems out;
    draw_area_format(out, soft, {0, 0, 40, 20});
    ASSERT_EQ(out.items.size(), 17u);  // 16 layers and the outline
    // Alpha rises from 1/16 at the outermost layer to full at the innermost, so the fill fades
    // towards the rim.
    EXPECT_EQ(alpha_of(out.items[0]), 6'250u);
    EXPECT_EQ(alpha_of(out.items[15]), 100'000u);
    const Quad last = path_rect(out.items[15]);
    EXPECT_NEAR(last[0], 9.8, 1e-4);  // inset 15/15 of 9.8
    EXPECT_NEAR(last[3], 20 - 19.6, 1e-4);
    // The outline is drawn after the layers and keeps the full box; the soft edge does not shrink
    // it.
    EXPECT_EQ(std::get<item::Shape>(out.items[16]).rect, (Quad{0, 0, 40, 20}));
}

// A gradient is drawn as 48 strips of flat colour, whatever the size of the box. Without an angle
// it runs from top to bottom.
TEST(ChartElementDrawing, Gradients) {
    ChartAreaFormat f;
    f.fill = kRed;
    f.gradient_end = kBlue;
    ChartItems out;
    draw_area_format(out, f, {0, 0, 100, 96});
    ASSERT_EQ(out.items.size(), 48u);
    const auto& top = std::get<item::Path>(out.items[0]);
    const auto& bottom = std::get<item::Path>(out.items[47]);
    // The colour is taken at the middle of a strip, so neither end colour appears unmixed: for the
    // first strip t = 0.5 / 48, giving 255 x (1 - t) = 252 and 255 x t = 3.
    EXPECT_EQ(top.fill, (doc::Rgb{252, 0, 3}));
    EXPECT_EQ(bottom.fill, (doc::Rgb{3, 0, 252}));
    EXPECT_FALSE(top.fill_alpha);
    // Strips of 2 points from top to bottom.
    float lo = 1e9f, hi = -1e9f;
    // The Move is skipped, which is harmless for a rectangle: its other three corners still touch
    // both the upper and the lower edge.
    for (const PathSegment& s : top.segs)
        if (const auto* l = std::get_if<seg::Line>(&s)) {
            lo = std::min(lo, l->y);
            hi = std::max(hi, l->y);
        }
    EXPECT_NEAR(lo, 0, 1e-4);
    EXPECT_NEAR(hi, 2, 1e-4);

    f.gradient_angle = 0;  // left to right
    ChartItems across;
    draw_area_format(across, f, {0, 0, 48, 10});
    ASSERT_EQ(across.items.size(), 48u);
    EXPECT_NEAR(std::get<seg::Move>(std::get<item::Path>(across.items[47]).segs[0]).x, 47, 1e-3);  // the last strip: 47..48

    // A zero-sized box keeps only the strips whose edges meet at its centre.
    ChartItems none;
    // Zero width and height must neither divide by zero nor drop the fill altogether.
    draw_area_format(none, f, {5, 5, 0, 0});
    EXPECT_EQ(none.items.size(), 2u);
}

// The gradient strips depend on this kind of clipping. The arguments are the polygon, a point, a
// direction, an offset along it from that point, and which side to keep.
TEST(ChartElementDrawing, HalfPlanes) {
    std::vector<doc::PointF> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // std::vector(square) copies the polygon rather than nesting it, so square stays whole for the
    // later calls. Kept corners stay in order and the cut adds the points at x = 5.
    const auto right = clip_polygon_half_plane(std::vector(square), {5, 5}, {1, 0}, 0, true);
    EXPECT_EQ(right, (std::vector<doc::PointF>{{5, 0}, {10, 0}, {10, 10}, {5, 10}}));
    // With false the near side stays, up to 5 + 2 = 7.
    const auto left = clip_polygon_half_plane(std::vector(square), {5, 5}, {1, 0}, 2, false);
    EXPECT_EQ(left, (std::vector<doc::PointF>{{0, 0}, {7, 0}, {7, 10}, {0, 10}}));
    // The cut at x = 5 + 20 = 25 lies beyond the square, so nothing is left; an empty polygon also
    // stays empty.
    EXPECT_TRUE(clip_polygon_half_plane(std::vector(square), {5, 5}, {1, 0}, 20, true).empty());
    EXPECT_TRUE(clip_polygon_half_plane({}, {0, 0}, {1, 0}, 0, true).empty());
    // The first point becomes a Move and the rest Lines. No Close is added, so a caller that wants
    // a closed shape has to append one.
    EXPECT_EQ(points_to_segs({{1, 2}, {3, 4}}), (std::vector<PathSegment>{seg::Move{1, 2}, seg::Line{3, 4}}));
    EXPECT_TRUE(points_to_segs({}).empty());
}

// The bounds of every point of a path.
Quad path_bounds(const item::Path& p) {
    // The start values lie outside any coordinate tested here, so the first point replaces them. A
    // path without points would give a negative size.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    const auto add = [&](float x, float y) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    };
    for (const PathSegment& s : p.segs) {
        if (const auto* m = std::get_if<seg::Move>(&s)) add(m->x, m->y);
        if (const auto* l = std::get_if<seg::Line>(&s)) add(l->x, l->y);
        // Only the end point of a curve counts, not its controls, so a bulge between end points is
        // missed. The checks on round caps therefore leave some slack.
        if (const auto* c = std::get_if<seg::Cubic>(&s)) add(c->x, c->y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// A stroke is turned into a filled outline, which lets shadow and glow layers of a line carry an
// alpha as fills do.
TEST(ChartElementDrawing, StrokeOutlines) {
    ChartItems out;
    const std::vector<PathSegment> line = {seg::Move{0, 0}, seg::Line{10, 0}};
    // The two numbers after the path shift it by 5, 5; then come width 2, colour and opacity. The
    // line runs from (5, 5) to (15, 5), so with a half width of 1 the bounds are 4 to 16 across
    // and 4 to 6 down.
    push_stroke_outline(line, 5, 5, 2, kRed, 0.5, out);
    ASSERT_EQ(out.items.size(), 1u);
    const auto& p = std::get<item::Path>(out.items[0]);
    EXPECT_EQ(p.fill, kRed);
    EXPECT_EQ(p.fill_alpha, 50'000u);
    EXPECT_FALSE(p.stroke);
    EXPECT_TRUE(std::holds_alternative<seg::Close>(p.segs.back()));
    const Quad b = path_bounds(p);  // round caps: one half width beyond each end
    EXPECT_NEAR(b[0], 4, 0.05);
    EXPECT_NEAR(b[1], 4, 0.05);
    EXPECT_NEAR(b[2], 12, 0.05);
    EXPECT_NEAR(b[3], 2, 0.05);

    // A closed triangle gives its outer and inner contours; curves pass too.
    ChartItems tri;
    push_stroke_outline(std::vector<PathSegment>{seg::Move{0, 0}, seg::Line{20, 0}, seg::Cubic{20, 10, 10, 20, 0, 20},
                                                 seg::Close{}},
                        0, 0, 1, kBlue, 1, tri);
    ASSERT_EQ(tri.items.size(), 1u);
    size_t closes = 0;
    for (const PathSegment& s : std::get<item::Path>(tri.items[0]).segs) closes += std::holds_alternative<seg::Close>(s);
    // Both contours must be in the same item; as two items the inner one would be filled as well
    // instead of leaving a hole.
    EXPECT_EQ(closes, 2u);

    // A lone point, a segment on the spot and a subpath left empty by a gap are not
    // stroked; the rest of the path is.
    ChartItems gaps;
    push_stroke_outline(std::vector<PathSegment>{seg::Move{0, 0}}, 0, 0, 2, kRed, 1, gaps);
    push_stroke_outline(std::vector<PathSegment>{seg::Move{3, 3}, seg::Line{3, 3}, seg::Cubic{3, 3, 3, 3, 3, 3}}, 0, 0, 2,
                        kRed, 1, gaps);
    EXPECT_TRUE(gaps.items.empty());
    push_stroke_outline(std::vector<PathSegment>{seg::Move{0, 0}, seg::Move{5, 5}, seg::Line{9, 5}, seg::Move{1, 1}}, 0, 0,
                        2, kRed, 1, gaps);
    ASSERT_EQ(gaps.items.size(), 1u);
    // The stroked part starts at x = 5, less the half width 1. A dot at the skipped Move to (0, 0)
    // would bring this to -1, one at the trailing Move to 0.
    EXPECT_NEAR(path_bounds(std::get<item::Path>(gaps.items[0]))[0], 4, 0.05);

    // Points that cannot be stroked, and a spent budget, give nothing.
    ChartItems far;
    push_stroke_outline(std::vector<PathSegment>{seg::Move{0, 0}, seg::Line{1e30f, 0}}, 0, 0, 1, kRed, 1, far);
    push_stroke_outline(std::vector<PathSegment>{seg::Move{0, 0}, seg::Line{std::nanf(""), 0}}, 0, 0, 1, kRed, 1, far);
    push_stroke_outline({}, 0, 0, 1, kRed, 1, far);
    EXPECT_TRUE(far.items.empty());
    ChartItems small;
    // The budget is too small for this outline. The item is left out whole, not cut short, and
    // exhausted records that something is missing.
    small.budget = 4;
    push_stroke_outline(line, 0, 0, 2, kRed, 1, small);
    EXPECT_TRUE(small.items.empty());
    EXPECT_TRUE(small.exhausted);
}

// Effects of a line go behind it: eight shadow outlines, eight glow outlines, then the line as a
// real stroke, 17 items in all.
TEST(ChartElementDrawing, FormattedLines) {
    ChartAreaFormat f;
    f.effects.shadow = doc::Shadow{kGreen, 0, 4, 2, 45, false};
    f.effects.glow = doc::Glow{kBlue, 4, 50};
    ChartItems out;
    // Colour and width at the end are fallbacks, used here because the format sets neither.
    draw_formatted_line(out, {seg::Move{0, 0}, seg::Line{50, 10}}, f, kRed, 2);
    ASSERT_EQ(out.items.size(), 17u);
    const auto& last = std::get<item::Path>(out.items[16]);
    EXPECT_EQ(last.stroke, kRed);
    EXPECT_EQ(last.stroke_width, 2.0f);
    EXPECT_EQ(std::get<item::Path>(out.items[0]).fill, kGreen);
    EXPECT_EQ(std::get<item::Path>(out.items[8]).fill, kBlue);
    // Transparency 50 over eight layers: 0.5 / 8 = 0.0625.
    EXPECT_EQ(std::get<item::Path>(out.items[8]).fill_alpha, 6'250u);
    // The widest shadow layer comes first: 2 + 7 x 4 / 4 = 9 points.
    EXPECT_NEAR(path_bounds(std::get<item::Path>(out.items[0])).at(3), 10 + 9, 0.6);

    ChartAreaFormat own;
    own.line = kBlue;
    own.line_width = 3;
    ChartItems plain;
    // The format's own line colour and width win over the fallbacks, and without effects a single
    // stroke remains.
    draw_formatted_line(plain, {seg::Move{0, 0}, seg::Line{1, 1}}, own, kRed, 2);
    ASSERT_EQ(plain.items.size(), 1u);
    EXPECT_EQ(std::get<item::Path>(plain.items[0]).stroke, kBlue);
    EXPECT_EQ(std::get<item::Path>(plain.items[0]).stroke_width, 3.0f);
}

// Items are mapped from the box around them to the target box. Text rectangles set that box; paths
// are carried along but do not count towards it.
TEST(ChartElementDrawing, PlacingElementItems) {
    std::vector<GraphicItem> items;
    doc::item::Text t;
    t.rect = {10, 10, 20, 10};
    t.size = 9;
    items.emplace_back(t);
    doc::item::Path p;
    p.segs = {seg::Move{10, 10}, seg::Line{30, 20}, seg::Cubic{10, 20, 20, 10, 30, 10}};
    items.emplace_back(p);
    ChartAreaFormat f;
    f.font_size = 12;
    f.text_color = kBlue;
    // The text box (10, 10, 20, 10) maps to (100, 200, 40, 5), a scale of 2 across and 0.5 down.
    // The path point (30, 20) lands on 100 + 20 x 2 = 140 and 200 + 10 x 0.5 = 205. Control points
    // move in the same way. The font size comes from the format and is not scaled.
    place_element_items(items, f, Quad{100, 200, 40, 5});
    const auto& moved = std::get<item::Text>(items[0]);
    EXPECT_EQ(moved.rect, (Quad{100, 200, 40, 5}));
    EXPECT_EQ(moved.size, 12);
    EXPECT_EQ(moved.color, kBlue);
    EXPECT_EQ(std::get<item::Path>(items[1]).segs,
              (std::vector<PathSegment>{seg::Move{100, 200}, seg::Line{140, 205}, seg::Cubic{100, 205, 120, 200, 140, 200}}));

    // Only paths: no union to map from, nothing moves.
    std::vector<GraphicItem> paths = {GraphicItem(p)};
    place_element_items(paths, f, Quad{0, 0, 1, 1});
    EXPECT_EQ(std::get<item::Path>(paths[0]).segs, p.segs);
    EXPECT_EQ(items_box(paths), std::nullopt);
}

TEST(ChartElementDrawing, ChartAreaBackground) {
    // The accent1 of the third case resolves to the fifth entry, index 4, so its odd colour shows
    // that the right slot was read.
    const std::vector<doc::Rgb> theme = {{0, 0, 0}, {255, 255, 255}, {1, 1, 1}, {2, 2, 2}, {9, 8, 7}};
    struct Case {
        const char* xml;
        std::optional<doc::Rgb> fill, stroke;
        float width;
        bool drawn;
    };
    // Without a fill the background is white, and noFill with no outline draws nothing. Widths are
    // in EMU, 12700 to the point: 12700 is 1, 9999999 would be about 787 and is held at 20, and a
    // missing or unreadable width gives 0.75.
    const Case cases[] = {
        {"<c:chartSpace/>", doc::Rgb{255, 255, 255}, std::nullopt, 0.75f, true},
        {"<c:chartSpace><c:spPr><a:noFill/></c:spPr></c:chartSpace>", std::nullopt, std::nullopt, 0, false},
        {"<c:chartSpace><c:spPr><a:noFill/><a:ln w=\"12700\"><a:solidFill><a:schemeClr val=\"accent1\"/></a:solidFill>"
         "</a:ln></c:spPr></c:chartSpace>",
         std::nullopt, doc::Rgb{9, 8, 7}, 1, true},
        {"<c:chartSpace><c:spPr><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill><a:ln w=\"9999999\">"
         "<a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill></a:ln></c:spPr></c:chartSpace>",
         kRed, kBlue, 20, true},
        {"<c:chartSpace><c:spPr><a:ln w=\"x\"/></c:spPr></c:chartSpace>", doc::Rgb{255, 255, 255}, std::nullopt, 0.75f, true},
    };
    for (const Case& c : cases) {
        ChartItems out;
        draw_chart_background(out, testing::chart_fragment(c.xml), theme, 300, 200);
        ASSERT_EQ(out.items.size(), c.drawn ? 1u : 0u) << c.xml;
        // There is no item to look at in the undrawn case, so the width given in that row is not
        // compared.
        if (!c.drawn) continue;
        const auto& box = std::get<item::Shape>(out.items[0]);
        EXPECT_EQ(box.rect, (Quad{0, 0, 300, 200}));
        EXPECT_EQ(box.fill, c.fill) << c.xml;
        EXPECT_EQ(box.stroke, c.stroke) << c.xml;
        EXPECT_EQ(box.stroke_width, c.width) << c.xml;
        EXPECT_FALSE(box.fill_alpha);
    }
}

}  // namespace
}  // namespace tressel::docx

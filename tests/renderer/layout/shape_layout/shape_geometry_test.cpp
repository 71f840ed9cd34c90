// Drawing-object geometry and groups, asserted through the render-tree dump.
#include <array>
#include <cmath>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "renderer/layout/shape_layout/shape_fixture.h"

namespace drel::shape {
namespace {

using namespace fixture;
using layout::RenderNodeKind;

// Paragraph 3 and control 1. Dumps show them as src=0/3/1, where the leading 0 is not part of this
// value.
const ShapeSource kSource{3, 1, CellPath{}};

// The reference points into the root's children, so it must not be kept across a call that appends
// another node there.
RenderNode& only_child(Env& env) {
    EXPECT_EQ(env.tree.root.children.size(), 1u);
    return env.tree.root.children.back();
}

template <class T>
size_t count_commands(const layout::PathNode& p) {
    // holds_alternative gives a bool, which adds 0 or 1 to the count.
    size_t n = 0;
    for (const auto& c : p.commands) n += std::holds_alternative<T>(c);
    return n;
}

TEST(ShapeGeometry, RectangleCornerRadius) {
    // A ratio of 50 on a rectangle with a short side of 40 gives 10, which is half of half that
    // side. Ratio 0 leaves the corners square.
    for (auto [ratio, radius] : {std::pair<uint8_t, double>{50, 10.0}, {0, 0.0}}) {
        Env env;
        auto ctx = env.ctx();
        layout_shape_object(ctx, env.tree.root, rectangle(100, 40, ratio), BoundingBox{0, 0, 100, 40}, kSource, {});
        EXPECT_DOUBLE_EQ(only_child(env).as<layout::RectangleNode>()->corner_radius, radius);
    }
}

TEST(ShapeGeometry, RotatedAndFlippedRectangleIsCentredAtItsCurrentSize) {
    Env env;
    auto shape = rectangle(100, 60);
    auto& comp = shape.component();
    // Once turned or flipped, the shape no longer fills the box it is given. It keeps its current
    // size of 100 × 60 around the box's centre (70, 65), so its corner is at (20, 35). The turn is
    // kept as an attribute and does not change the printed box.
    comp.rotation = 30;
    comp.horz_flip = true;
    auto ctx = env.ctx();
    layout_shape_object(ctx, env.tree.root, shape, BoundingBox{10, 20, 120, 90}, kSource, {});
    EXPECT_EQ(env.dump(), "#1 Rectangle [20 35 100 60] stroke=#000000 w=1 src=0/3/1 rot=30 flip_h\n");
}

TEST(ShapeGeometry, FlippedObjectWithoutCurrentSizeKeepsItsBox) {
    Env env;
    auto shape = rectangle(100, 60);
    shape.component().vert_flip = true;
    // With a current size of 0 the centring rule would shrink the shape to nothing, so the given
    // box is used as it is. The flip must still be recorded.
    shape.component().cur_width = 0;
    shape.component().cur_height = 0;
    auto ctx = env.ctx();
    layout_shape_object(ctx, env.tree.root, shape, BoundingBox{10, 20, 120, 90}, kSource, {});
    EXPECT_EQ(only_child(env).bbox, (BoundingBox{10, 20, 120, 90}));
    EXPECT_TRUE(only_child(env).as<layout::RectangleNode>()->transform.flip_v);
}

model::ShapeObject line_shape(std::optional<uint32_t> connector_kind, std::vector<model::ConnectorPoint> points = {}) {
    model::LineShape l;
    l.drawing = drawing(100, 50);
    l.start = {0, 0};
    l.end = {hu(100), hu(50)};
    // Without a kind the connector stays unset and the shape is a plain line, which is not the
    // same as a connector of kind 0, though both end up without arrows.
    if (connector_kind) {
        l.connector.emplace();
        l.connector->kind = *connector_kind;
        l.connector->control_points = std::move(points);
    }
    return model::ShapeObject{std::move(l)};
}

TEST(ShapeGeometry, StraightConnectorGetsItsArrowsAPlainLineKeepsItsEnds) {
    const struct {
        std::optional<uint32_t> kind;
        uint8_t start, end;
    } cases[] = {{std::nullopt, 0, 0}, {0, 0, 0}, {1, 0, 1}, {4, 0, 1}, {7, 0, 1}, {2, 1, 1}, {8, 1, 1}};
    // None of these connectors has control points, so each becomes a straight LineNode. In these
    // cases the arrows follow the kind's remainder by 3: 0 gives none, 1 one at the end, 2 one at
    // both ends. The arrow size is 4 only where there is an arrow.
    for (const auto& c : cases) {
        Env env;
        auto ctx = env.ctx();
        layout_shape_object(ctx, env.tree.root, line_shape(c.kind), BoundingBox{10, 10, 100, 50}, kSource, {});
        const auto* l = only_child(env).as<layout::LineNode>();
        ASSERT_TRUE(l);
        EXPECT_EQ(l->style.start_arrow, c.start);
        EXPECT_EQ(l->style.end_arrow, c.end);
        EXPECT_EQ(l->style.end_arrow_size, c.end ? 4 : 0);
        // The line's points are relative to the box: (0, 0) and (100, 50) moved by (10, 10) give
        // (10, 10) and (110, 60).
        EXPECT_EQ((std::array<double, 4>{l->x1, l->y1, l->x2, l->y2}), (std::array<double, 4>{10, 10, 110, 60}));
    }
}

TEST(ShapeGeometry, ArcConnectorCurvesThroughItsCurvePointsOnly) {
    Env env;
    auto ctx = env.ctx();
    // The third value of a control point is its type. The two points of type 2 become the control
    // points of the curve, while the one of type 1 at (50, 25) is skipped. What remains is a move
    // and a single curve that ends at the line's own end point.
    auto shape = line_shape(6, {{hu(20), hu(0), 2}, {hu(50), hu(25), 1}, {hu(80), hu(50), 2}});
    layout_shape_object(ctx, env.tree.root, shape, BoundingBox{0, 0, 100, 50}, kSource, {});
    const auto* p = only_child(env).as<layout::PathNode>();
    ASSERT_TRUE(p);
    ASSERT_EQ(p->commands.size(), 2u);
    const auto& curve = std::get<layout::CurveTo>(p->commands[1]);
    EXPECT_EQ((std::array<double, 6>{curve.x1, curve.y1, curve.x2, curve.y2, curve.x, curve.y}),
              (std::array<double, 6>{20, 0, 80, 50, 100, 50}));
    // A connector is an open stroke; a fill would colour the area between the curve and its chord.
    EXPECT_FALSE(p->style.fill_color);
    EXPECT_EQ(p->style.stroke_width, 1.0);
}

TEST(ShapeGeometry, ConnectorPathsByKindAndPointCount) {
    const struct {
        uint32_t kind;
        size_t points;
        size_t lines, curves;
    } cases[] = {
        {3, 2, 3, 0},  // stroke connector: every control point, then the end
        {6, 0, 0, 0},  // arc connector whose points are none of them curve points
        {6, 1, 0, 1},
        {6, 4, 0, 2},
        {6, 3, 0, 2},  // odd count: pairs, then one curve bent by the last point
        {6, 5, 0, 3},
    };
    for (const auto& c : cases) {
        std::vector<model::ConnectorPoint> pts;
        // The points are 10 px apart and of type 2, so arc connectors use all of them. An arc with
        // n such points gives n / 2 curves, rounded up: 3 points give 2 and 5 give 3.
        for (size_t i = 0; i < c.points; ++i) pts.push_back({hu(10.0 * double(i + 1)), hu(5), 2});
        // The list must not be empty in this case: one point of type 1 checks that a connector
        // whose points are all skipped falls back to a single straight line.
        if (c.kind == 6 && c.points == 0) pts.push_back({hu(10), hu(10), 1});
        Env env;
        auto ctx = env.ctx();
        layout_shape_object(ctx, env.tree.root, line_shape(c.kind, pts), BoundingBox{0, 0, 100, 50}, kSource, {});
        const auto* p = only_child(env).as<layout::PathNode>();
        ASSERT_TRUE(p) << c.kind << "/" << c.points;
        const size_t lines = count_commands<layout::LineTo>(*p), curves = count_commands<layout::CurveTo>(*p);
        // The table's 0 for this row is replaced by 1 here, for that fallback line.
        EXPECT_EQ(lines, c.kind == 6 && c.points == 0 ? 1u : c.lines) << c.kind << "/" << c.points;
        EXPECT_EQ(curves, c.curves) << c.kind << "/" << c.points;
        // Every path ends at the connector's end point.
        const auto& last = p->commands.back();
        // The last command may be a line or a curve. std::get throws for any other type, so a path
        // that ended in a close command would fail here too.
        const double ex = std::holds_alternative<layout::LineTo>(last) ? std::get<layout::LineTo>(last).x
                                                                        : std::get<layout::CurveTo>(last).x;
        EXPECT_EQ(ex, 100.0) << c.kind << "/" << c.points;
    }
}

model::ShapeObject polygon(std::vector<model::Point> pts) {
    model::PolygonShape p;
    p.drawing = drawing(100, 100);
    p.points = std::move(pts);
    return model::ShapeObject{std::move(p)};
}

TEST(ShapeGeometry, PolygonClosesOnlyWhenItsEndsMeet) {
    Env env;
    auto ctx = env.ctx();
    // The first polygon repeats its starting point at the end and the second does not. Both go
    // into the same root, so the order of the calls decides which is children[0].
    layout_shape_object(ctx, env.tree.root, polygon({{0, 0}, {7500, 0}, {0, 7500}, {0, 0}}),
                        BoundingBox{0, 0, 100, 100}, kSource, {});
    layout_shape_object(ctx, env.tree.root, polygon({{0, 0}, {7500, 0}, {0, 7500}}), BoundingBox{0, 0, 100, 100},
                        kSource, {});
    const auto* closed = env.tree.root.children[0].as<layout::PathNode>();
    const auto* open = env.tree.root.children[1].as<layout::PathNode>();
    EXPECT_EQ(count_commands<layout::ClosePath>(*closed), 1u);
    EXPECT_EQ(count_commands<layout::ClosePath>(*open), 0u);
    // Three points give two lines; no third line is added to join the ends.
    EXPECT_EQ(count_commands<layout::LineTo>(*open), 2u);
}

// Types belong to the segments between points, so a full list is one shorter than the list of
// points.
model::ShapeObject curve(std::vector<model::Point> pts, std::vector<uint8_t> types) {
    model::CurveShape c;
    c.drawing = drawing(100, 100);
    c.points = std::move(pts);
    c.segment_types = std::move(types);
    return model::ShapeObject{std::move(c)};
}

TEST(ShapeGeometry, CurveSegmentsByType) {
    // Four points make three segments. The last point, 2250 HWPUNIT, is 30 px, and the box has the
    // size of the drawing, so no scaling enters the expected x. The ends do not meet, so no case
    // closes its path.
    const std::vector<model::Point> four{{0, 0}, {750, 0}, {1500, 750}, {2250, 2250}};
    struct Case {
        std::vector<uint8_t> types;
        size_t curves, lines;
    } cases[] = {
        {{1, 1, 1}, 3, 0},
        {{0, 0, 0}, 0, 3},
        {{0, 1, 0}, 1, 2},
        {{1}, 1, 2},  // segments without a type are straight
        {{}, 0, 3},
    };
    for (const Case& c : cases) {
        Env env;
        auto ctx = env.ctx();
        layout_shape_object(ctx, env.tree.root, curve(four, c.types), BoundingBox{0, 0, 100, 100}, kSource, {});
        const auto* p = only_child(env).as<layout::PathNode>();
        ASSERT_TRUE(p);
        EXPECT_EQ(count_commands<layout::CurveTo>(*p), c.curves) << c.types.size();
        EXPECT_EQ(count_commands<layout::LineTo>(*p), c.lines) << c.types.size();
        EXPECT_EQ(count_commands<layout::ClosePath>(*p), 0u);
        // Every segment ends on its point.
        const auto& last = p->commands.back();
        const double x = c.lines && std::holds_alternative<layout::LineTo>(last) ? std::get<layout::LineTo>(last).x
                                                                                 : std::get<layout::CurveTo>(last).x;
        EXPECT_DOUBLE_EQ(x, 30);
    }
    Env env;
    auto ctx = env.ctx();
    // A curve without points still gets its node, with no commands in it. Reading a first point
    // without checking would fail here.
    layout_shape_object(ctx, env.tree.root, curve({}, {}), BoundingBox{0, 0, 100, 100}, kSource, {});
    EXPECT_TRUE(only_child(env).as<layout::PathNode>()->commands.empty());
}

TEST(ShapeGeometry, CurveBendsSmoothlyThroughItsPoints) {
    using Cubic = std::array<double, 6>;
    // Keeps only the curves, each as first control point, second control point and end point, so
    // index 0 is x1 and index 3 is y2.
    auto cubics = [](const layout::PathNode& p) {
        std::vector<Cubic> out;
        for (const auto& c : p.commands)
            if (const auto* t = std::get_if<layout::CurveTo>(&c)) out.push_back({t->x1, t->y1, t->x2, t->y2, t->x, t->y});
        return out;
    };
    // A closed diamond: the tangent at each corner runs along the chord of
    // its neighbours, so the left corner is passed straight up and down.
    {
        Env env;
        auto ctx = env.ctx();
        layout_shape_object(ctx, env.tree.root,
                            curve({{0, 3750}, {3750, 0}, {7500, 3750}, {3750, 7500}, {0, 3750}}, {1, 1, 1, 1}),
                            BoundingBox{0, 0, 100, 100}, kSource, {});
        const auto* p = only_child(env).as<layout::PathNode>();
        ASSERT_TRUE(p);
        const auto c = cubics(*p);
        ASSERT_EQ(c.size(), 4u);
        // Each control point lies a sixth of the chord between a point's neighbours away from it.
        // For the left corner (0, 50) the neighbours are (50, 100) and (50, 0), because the closed
        // curve wraps around. The chord is 100 px long, so the offset is 16.67 px, upwards when
        // leaving the corner and downwards when arriving.
        const double k = 100.0 / 6;
        const Cubic want[] = {{0, 50 - k, 50 - k, 0, 50, 0}, {50 - k, 100, 0, 50 + k, 0, 50}};
        for (size_t i = 0; i < 6; ++i) {
            EXPECT_NEAR(c[0][i], want[0][i], 1e-9) << i;
            EXPECT_NEAR(c[3][i], want[1][i], 1e-9) << i;
        }
        EXPECT_EQ(count_commands<layout::ClosePath>(*p), 1u);
    }
    // An open end leans on its own point: the first tangent points at the
    // second point, a sixth of the way.
    {
        Env env;
        auto ctx = env.ctx();
        layout_shape_object(ctx, env.tree.root, curve({{0, 0}, {7500, 0}, {7500, 7500}}, {1, 1}),
                            BoundingBox{0, 0, 100, 100}, kSource, {});
        const auto* p = only_child(env).as<layout::PathNode>();
        ASSERT_TRUE(p);
        const auto c = cubics(*p);
        // Here the chord of an open end runs from the end point itself to its only neighbour: (0,
        // 0) to (100, 0) gives a first control point of (16.67, 0). The far end works the same
        // way, from (100, 0) to (100, 100), so its control point is at y 83.33.
        ASSERT_EQ(c.size(), 2u);
        EXPECT_NEAR(c[0][0], 100.0 / 6, 1e-9);
        EXPECT_NEAR(c[0][1], 0, 1e-9);
        EXPECT_NEAR(c[1][2], 100, 1e-9);
        EXPECT_NEAR(c[1][3], 100 - 100.0 / 6, 1e-9);
        EXPECT_EQ(count_commands<layout::ClosePath>(*p), 0u);
    }
}

TEST(ShapeGeometry, ArcRadiiFollowTheAxes) {
    model::ArcShape arc;
    arc.drawing = drawing(100, 100);
    arc.center = {0, 0};
    // The first axis is the vertical one here. The radii have to come from each axis's direction
    // and not from its number, or rx and ry would be swapped.
    arc.axis1 = {0, hu(40)};  // straight down
    arc.axis2 = {hu(70), 0};  // right
    arc.arc_type = 1;         // pie
    Env env;
    auto ctx = env.ctx();
    layout_shape_object(ctx, env.tree.root, model::ShapeObject{arc}, BoundingBox{0, 0, 100, 100}, kSource, {});
    const auto* p = only_child(env).as<layout::PathNode>();
    ASSERT_TRUE(p);
    // A move to one end of the arc, the arc, a line to the centre and the close that makes it a
    // pie.
    ASSERT_EQ(p->commands.size(), 4u);
    const auto& a = std::get<layout::ArcTo>(p->commands[1]);
    EXPECT_DOUBLE_EQ(a.rx, 70);
    EXPECT_DOUBLE_EQ(a.ry, 40);
    // From straight down to right is a quarter turn against the clock with y pointing down, so
    // both flags are off.
    EXPECT_FALSE(a.sweep);
    EXPECT_FALSE(a.large_arc);
    EXPECT_TRUE(std::holds_alternative<layout::LineTo>(p->commands[2]));
    EXPECT_TRUE(std::holds_alternative<layout::ClosePath>(p->commands[3]));
    EXPECT_TRUE(only_child(env).children.empty());
}

// ---- groups ----

model::ShapeObject member_rect(double a, double b, double d, double e, double tx, double ty, double w = 96,
                               double h = 96) {
    auto r = rectangle(w, h);
    auto& m = r.component().matrix;
    // The matrix stores its rows as a, b, tx and d, e, ty, while this function takes the two
    // shifts last. A point goes to x' = a·x + b·y + tx and y' = d·x + e·y + ty, with the shifts in
    // HWPUNIT.
    m = model::Matrix{a, b, tx, d, e, ty};
    return r;
}

model::ShapeObject group(std::vector<model::ShapeObject> members) {
    // The group's own component is left at its defaults; a test that nests one has to set its size
    // and matrix.
    model::GroupShape g;
    g.children = std::move(members);
    return model::ShapeObject{std::move(g)};
}

TEST(ShapeGroups, MembersLandAtTheirComputedOffsets) {
    Env env;
    auto ctx = env.ctx();
    layout_shape_object(ctx, env.tree.root, group({member_rect(1, 0, 0, 1, 7200, 3600)}),
                        BoundingBox{10, 20, 300, 200}, kSource, {});
    // 7200 HWPUNIT is 96 px and 3600 is 48 px, so the member stands at (10 + 96, 20 + 48). The
    // group node is made before its members and so has the lower id.
    EXPECT_EQ(env.dump(),
              "#1 Group [10 20 300 200] src=0/3/1\n"
              "  #2 Rectangle [106 68 96 96] stroke=#000000 w=1 src=0/3/1\n");
}

// A member of a group inside a group has its matrix reach through both
// levels to the outer group's frame (the nested group at 7200 and its member
// at 7200 as well lie at the same x): it stands from the outer group's origin.
TEST(ShapeGroups, MembersOfANestedGroupStandInTheOuterGroupsFrame) {
    model::ShapeObject nested = group({member_rect(1, 0, 0, 1, 7200, 3600)});
    auto& c = nested.component();
    c.matrix = model::Matrix{1, 0, 7200, 0, 1, 0};
    // 14400 HWPUNIT gives the nested group its 192 px box in the dump.
    c.org_width = 14400;
    c.org_height = 14400;
    Env env;
    auto ctx = env.ctx();
    layout_shape_object(ctx, env.tree.root, group({std::move(nested), member_rect(1, 0, 0, 1, 0, 0)}),
                        BoundingBox{10, 20, 300, 200}, kSource, {});
    // The inner rectangle stays at x 106. Adding the nested group's position to its own shift
    // would put it at 202.
    EXPECT_EQ(env.dump(),
              "#1 Group [10 20 300 200] src=0/3/1\n"
              "  #2 Group [106 20 192 192] src=0/3/1\n"
              "    #3 Rectangle [106 68 96 96] stroke=#000000 w=1 src=0/3/1\n"
              "  #4 Rectangle [10 20 96 96] stroke=#000000 w=1 src=0/3/1\n");
    // The outer origin is needed only while members are being laid out. If it stayed set, the next
    // shape drawn with this context would be placed from the wrong point.
    EXPECT_FALSE(ctx.outer_group_origin);
}

TEST(ShapeGroups, MirroredMemberKeepsAPositiveWidth) {
    Env env;
    auto ctx = env.ctx();
    layout_shape_object(ctx, env.tree.root, group({member_rect(-1, 0, 0, 1, 7200, 0)}), BoundingBox{0, 0, 300, 200},
                        kSource, {});
    // The scale of −1 counts by its size for the width, 96 px, and the box starts at the shifted
    // origin, 7200 HWPUNIT = 96 px.
    EXPECT_EQ(only_child(env).children.at(0).bbox, (BoundingBox{96, 0, 96, 96}));
}

TEST(ShapeGroups, TinySkewCountsAsNoRotation) {
    // Stored matrices can carry small rounding errors. A skew of 0.0000005 is taken as none and
    // the member stays a rectangle; 0.00001 is already a real turn and makes it a path.
    for (auto [b, path] : {std::pair{0.0000005, false}, {0.00001, true}}) {
        Env env;
        auto ctx = env.ctx();
        layout_shape_object(ctx, env.tree.root, group({member_rect(1, b, 0, 1, 0, 0)}), BoundingBox{0, 0, 300, 200},
                            kSource, {});
        EXPECT_EQ(only_child(env).children.at(0).is(RenderNodeKind::Path), path) << b;
    }
}

TEST(ShapeGroups, RotatedPlainRectangleIsAClosedFourPointPath) {
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    Env env;
    auto ctx = env.ctx();
    layout_shape_object(ctx, env.tree.root, group({member_rect(c, -s, s, c, 0, 0, 100, 50)}),
                        BoundingBox{0, 0, 300, 200}, kSource, {});
    const auto& node = only_child(env).children.at(0);
    const auto* p = node.as<layout::PathNode>();
    ASSERT_TRUE(p);
    // One move, three lines and the close.
    EXPECT_EQ(p->commands.size(), 5u);
    EXPECT_EQ(count_commands<layout::ClosePath>(*p), 1u);
    EXPECT_FALSE(p->source.para_index);
    // The corners are already turned in the path's points, so a rotation left in the transform
    // would turn them twice.
    EXPECT_TRUE(p->transform.is_identity());
    // The box spans the transformed corners.
    EXPECT_NEAR(node.bbox.x, -25, 0.02);
    // At 30 degrees the corner (0, 50) goes to x = −50·sin 30° = −25 and (100, 0) to x = 86.6,
    // which gives a width of 111.6. The tolerance of 0.02 px leaves room for rounding to whole
    // HWPUNIT, each 0.0133 px.
    EXPECT_NEAR(node.bbox.width, 100 * c + 50 * s, 0.02);
}

TEST(ShapeGroups, RotatedRectangleWithTextBoxIsCentredOnItsTransformedCentre) {
    const double c = std::cos(M_PI / 2), s = std::sin(M_PI / 2);
    auto member = member_rect(c, -s, s, c, hu(50), 0, 100, 40);
    // The text box is what keeps this member a rectangle; a turned one without text becomes a
    // path, as in the test above.
    member.drawing()->text_box = text_box({paragraph("x")});
    Env env;
    auto ctx = env.ctx();
    layout_shape_object(ctx, env.tree.root, group({member}), BoundingBox{10, 10, 300, 200}, kSource, {});
    const auto& node = only_child(env).children.at(0);
    ASSERT_TRUE(node.is(RenderNodeKind::Rectangle));
    // Centre (0.5·100, 0.5·40) turned by 90° and moved 50 px right: (30, 50).
    EXPECT_NEAR(node.bbox.x, 10 + 30 - 50, 0.02);
    // The box keeps the unturned size of 100 × 40 and is only moved so that its centre is right,
    // with the group's origin (10, 10) added.
    EXPECT_NEAR(node.bbox.y, 10 + 50 - 20, 0.02);
    EXPECT_NEAR(node.bbox.width, 100, 0.02);
}

// The path of a line in a member's text box names the member: 1 + its place
// among the group's members taken in order, an inner group before its own
// members (a rotated member as well); a box outside a group names none.
TEST(ShapeGroups, TextBoxLinesNameTheMemberTheyAreIn) {
    auto boxed = [](model::ShapeObject shape, const char* text) {
        shape.drawing()->text_box = text_box({paragraph(text)});
        return shape;
    };
    const double c = std::cos(M_PI / 2), s = std::sin(M_PI / 2);
    // The middle rectangle has no text but still takes a number. Counting gives a 1, the nested
    // group 2, b 3, this rectangle 4, c 5 and d 6.
    model::ShapeObject nested = group({boxed(member_rect(1, 0, 0, 1, 0, 0), "b"), member_rect(1, 0, 0, 1, 0, 0),
                                       boxed(member_rect(1, 0, 0, 1, 0, 7200), "c")});
    nested.component().org_width = nested.component().org_height = 14400;
    Env env;
    auto ctx = env.ctx();
    layout_shape_object(ctx, env.tree.root,
                        group({boxed(member_rect(1, 0, 0, 1, 0, 0), "a"), std::move(nested),
                               boxed(member_rect(c, -s, s, c, 0, 0, 100, 40), "d")}),
                        BoundingBox{0, 0, 300, 200}, kSource, {});
    // Drawn last with the same context, so a member number left over from the group would show up
    // here instead of 0.
    layout_shape_object(ctx, env.tree.root, boxed(rectangle(100, 40), "e"), BoundingBox{0, 0, 100, 40}, kSource, {});
    std::map<std::string, uint32_t> member;
    for (const auto* n : layout::find_render_nodes(env.tree.root, RenderNodeKind::TextRun)) {
        const auto* run = n->as<layout::TextRunNode>();
        // Exactly one entry, also for text in the nested group: nesting changes the member number
        // and does not lengthen the path.
        ASSERT_TRUE(run->cell_path.entries && run->cell_path.entries->size() == 1) << run->text;
        EXPECT_EQ(run->cell_path.entries->back().control_index, 1u) << run->text;
        member[run->text] = run->cell_path.entries->back().group_member;
    }
    EXPECT_EQ(member, (std::map<std::string, uint32_t>{{"a", 1}, {"b", 3}, {"c", 5}, {"d", 6}, {"e", 0}}));
}

TEST(ShapeGroups, RotatedCurveDrawsEverySegmentByItsType) {
    const std::vector<model::Point> five{{0, 0}, {750, 0}, {1500, 750}, {2250, 2250}, {3000, 3000}};
    for (const auto& [types, curves] : {std::pair<std::vector<uint8_t>, size_t>{{0, 0, 0, 0}, 0}, {{1, 1, 0, 1}, 3}}) {
        auto member = curve(five, types);
        // A quarter turn: x' = −y and y' = x. It sends the shape through the drawing of turned
        // members instead of the plain one.
        member.component().matrix = model::Matrix{0, -1, 0, 1, 0, 0};
        Env env;
        auto ctx = env.ctx();
        layout_shape_object(ctx, env.tree.root, group({member}), BoundingBox{0, 0, 300, 200}, kSource, {});
        const auto* p = only_child(env).children.at(0).as<layout::PathNode>();
        ASSERT_TRUE(p);
        // One move and four segments, whatever their types. In the mixed case the third segment
        // stays straight, which leaves three curves.
        EXPECT_EQ(p->commands.size(), 5u);
        EXPECT_EQ(count_commands<layout::CurveTo>(*p), curves);
        // The last point (3000, 3000) turned by 90°: (-3000, 3000) HWPUNIT.
        const auto& last = p->commands.back();
        // The choice holds because the last segment is curved in the case that has curves and
        // straight in the other; a new case has to keep to that.
        const double y = curves ? std::get<layout::CurveTo>(last).y : std::get<layout::LineTo>(last).y;
        EXPECT_DOUBLE_EQ(y, 40);
    }
}

TEST(ShapeGroups, RotatedEllipseUsesTheBoxOfItsTransformedCorners) {
    model::EllipseShape e;
    e.drawing = drawing(100, 50);
    const double c = std::cos(M_PI / 4), s = std::sin(M_PI / 4);
    e.drawing.component.matrix = model::Matrix{c, -s, 0, s, c, 0};
    Env env;
    auto ctx = env.ctx();
    layout_shape_object(ctx, env.tree.root, group({model::ShapeObject{e}}), BoundingBox{0, 0, 300, 200}, kSource, {});
    const auto& node = only_child(env).children.at(0);
    ASSERT_TRUE(node.is(RenderNodeKind::Ellipse));
    // Origin (0, 0) and far corner (100c − 50s, 100s + 50c) = (35.36, 106.07).
    EXPECT_NEAR(node.bbox.x, 0, 0.02);
    // Only the two opposite corners span the box. The other two would reach from −35.36 to 70.71
    // and make it 106.07 wide.
    EXPECT_NEAR(node.bbox.width, 35.36, 0.02);
    EXPECT_NEAR(node.bbox.height, 106.07, 0.02);
}

TEST(ShapeGroups, GroupFrameValuesSaturateAndTruncate) {
    Env env;
    const struct {
        double hwpunit;
        double whole;
    } cases[] = {
        {std::nan(""), 0.0},
        {1e300, 2147483647.0},
        {-1e300, -2147483648.0},
        {149.9, 149.0},
        {-149.9, -149.0},
        // a product of a scale stored with fewer digits is still the whole unit
        {8928 * double(0.7302867f), 6520.0},
        {6520.03, 6520.0},
        {-6519.97, -6520.0},
    };
    // Values within a few hundredths of a whole unit snap to it, so −6519.97 becomes −6520, while
    // 149.9 is too far off and is cut towards zero to 149. NaN gives 0 and huge values stop at the
    // int32_t limits. The comparison is exact, so the expected value is worked out as whole × 96 /
    // 7200.
    for (const auto& c : cases)
        EXPECT_EQ(group_frame_px(env.engine, c.hwpunit), c.whole * 96 / 7200) << c.hwpunit;
}

TEST(ShapeGroups, DeepNestingStopsWithoutFailing) {
    model::ShapeObject g = rectangle(10, 10);
    // Each round wraps the previous shape in one more group, 200 in all, beside a plain rectangle.
    // There is one group for each level, so the number of group nodes equals the depth that was
    // reached.
    for (int i = 0; i < 200; ++i) g = group({member_rect(1, 0, 0, 1, 0, 0), std::move(g)});
    Env env;
    auto ctx = env.ctx();
    layout_shape_object(ctx, env.tree.root, g, BoundingBox{0, 0, 100, 100}, kSource, {});
    size_t groups = layout::find_render_nodes(env.tree.root, RenderNodeKind::Group).size();
    EXPECT_EQ(groups, kMaxShapeNesting);
    // The depth counter must be back at 0 even after the limit cut the descent short, or later
    // shapes would have fewer levels left.
    EXPECT_EQ(ctx.depth, 0u);
}

TEST(ShapeGroups, EmptyGroupHasNoChildren) {
    Env env;
    auto ctx = env.ctx();
    layout_shape_object(ctx, env.tree.root, group({}), BoundingBox{0, 0, 10, 10}, kSource, {});
    // The group's own node is still made, so only_child finds it.
    EXPECT_TRUE(only_child(env).children.empty());
}

}  // namespace
}  // namespace drel::shape

// Free-form paths: cubic flattening, curves, arcs, polygons' limits and
// connectors.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "support/ir_builder.h"
#include "worker/hwp_to_word/drawing/drawing.h"

namespace mirn::hwp_to_word {
namespace {

using namespace testing;

TEST(Paths, CubicFlatteningAndLimits) {
    std::vector<doc::PointF> pts{{0, 0}};
    ASSERT_TRUE(flatten_cubic_bezier(pts, {0, 0}, {1, 0}, {2, 0}, {3, 0}, 0));
    EXPECT_EQ(pts, (std::vector<doc::PointF>{{0, 0}, {3, 0}}));
    // A bent one needs pieces, every one ending on the curve.
    ASSERT_TRUE(flatten_cubic_bezier(pts, {3, 0}, {3, 30}, {33, 30}, {33, 0}, 0));
    EXPECT_GT(pts.size(), 10u);
    EXPECT_EQ(pts.back(), (doc::PointF{33, 0}));
    std::vector<doc::PointF> full(5000, doc::PointF{0, 0});
    auto over = flatten_cubic_bezier(full, {0, 0}, {1, 0}, {2, 0}, {3, 0}, 0);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error(), "DRAWING_PATH_LIMIT");

    const model::ShapeComponent sc;
    const model::CommonObjAttr common;
    EXPECT_TRUE(build_freeform_path(sc, common, std::vector<doc::PointF>(5000), false));
    EXPECT_EQ(build_freeform_path(sc, common, std::vector<doc::PointF>(5001), false).error(), "DRAWING_PATH_LIMIT");
    EXPECT_EQ(build_freeform_path(sc, common, {{1000000.5f, 0}}, false).error(), "DRAWING_PATH_LIMIT");
    EXPECT_EQ(build_freeform_path(sc, common, {{std::nanf(""), 0}}, false).error(), "DRAWING_PATH_LIMIT");

    // The frame: the unscaled size, else the object's size, else 0.01 pt.
    struct Frame {
        uint32_t unscaled, object;
        float side;
    };
    for (const Frame& f : {Frame{5000, 7000, 50}, Frame{0, 7000, 70}, Frame{0, 0, 0.01f}}) {
        model::ShapeComponent c;
        c.org_width = f.unscaled;
        model::CommonObjAttr o;
        o.width = f.object;
        auto ff = build_freeform_path(c, o, {}, false);
        ASSERT_TRUE(ff);
        EXPECT_FLOAT_EQ(ff->w, f.side);
        EXPECT_FLOAT_EQ(ff->alpha, 1.0f);
    }
}

TEST(Paths, Curves) {
    model::CurveShape c;
    EXPECT_EQ(curve_to_free_path(c).error(), "EMPTY_CURVE");
    struct Case {
        std::vector<model::Point> pts;
        std::vector<uint8_t> types;
        size_t count;
        bool closed;
    };
    const Case cases[] = {
        {{{0, 0}, {100, 0}, {0, 0}}, {}, 3, true},
        {{{0, 0}, {0, 0}}, {}, 2, false},
        // A bent segment between two points alone runs along its chord.
        {{{0, 0}, {100, 100}}, {1}, 2, false},
        // Points on a line: every segment ends on its point, bent or not.
        {{{0, 0}, {100, 0}, {200, 0}, {300, 0}}, {1}, 4, false},
        {{{0, 0}, {100, 0}, {200, 0}, {300, 0}}, {1, 1, 1}, 4, false},
    };
    for (const Case& k : cases) {
        c.points = k.pts;
        c.segment_types = k.types;
        auto f = curve_to_free_path(c);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->paths.at(0).pts.size(), k.count);
        EXPECT_EQ(f->paths.at(0).closed, k.closed);
    }
}

// A bent curve passes through its points: a closed diamond reaches each
// corner and bulges past the chords between them.
TEST(Paths, CurvesPassThroughTheirPoints) {
    model::CurveShape c;
    c.points = {{0, 1000}, {1000, 0}, {2000, 1000}, {1000, 2000}, {0, 1000}};
    c.segment_types = {1, 1, 1, 1};
    auto f = curve_to_free_path(c);
    ASSERT_TRUE(f);
    const auto& pts = f->paths.at(0).pts;
    EXPECT_TRUE(f->paths.at(0).closed);
    EXPECT_GT(pts.size(), 8u);
    for (const doc::PointF& corner : {doc::PointF{0, 10}, doc::PointF{10, 0}, doc::PointF{20, 10}, doc::PointF{10, 20}})
        EXPECT_NE(std::find(pts.begin(), pts.end(), corner), pts.end()) << corner.first << "," << corner.second;
    float far = 0;
    for (const doc::PointF& p : pts) far = std::max(far, std::abs(p.first - 10) + std::abs(p.second - 10));
    EXPECT_GT(far, 10.5f);
}

model::ArcShape arc(model::Point c, model::Point a1, model::Point a2, uint8_t type = 0) {
    model::ArcShape a;
    a.center = c;
    a.axis1 = a1;
    a.axis2 = a2;
    a.arc_type = type;
    return a;
}

TEST(Paths, Arcs) {
    // A quarter ellipse of radius 100 pt: 63 steps, 64 points from A1 to A2.
    auto q = arc_to_free_path(arc({10000, 10000}, {10000, 20000}, {20000, 10000}));
    ASSERT_TRUE(q);
    const auto& pts = q->paths.at(0).pts;
    ASSERT_EQ(pts.size(), 64u);
    EXPECT_EQ(pts.front(), (doc::PointF{100, 200}));
    EXPECT_EQ(pts.back(), (doc::PointF{200, 100}));
    for (const doc::PointF& p : pts) EXPECT_NEAR(std::hypot(p.first - 100, p.second - 100), 100.0f, 1e-3);
    EXPECT_FALSE(q->paths.at(0).closed);
    // A very small arc still has 8 steps.
    EXPECT_EQ(arc_to_free_path(arc({0, 0}, {0, 2}, {2, 0}))->paths.at(0).pts.size(), 9u);
    // Pie and chord are closed; the pie ends at the centre.
    auto pie = arc_to_free_path(arc({10000, 10000}, {10000, 20000}, {20000, 10000}, 1));
    EXPECT_TRUE(pie->paths.at(0).closed);
    EXPECT_EQ(pie->paths.at(0).pts.back(), (doc::PointF{100, 100}));
    auto chord = arc_to_free_path(arc({10000, 10000}, {10000, 20000}, {20000, 10000}, 2));
    EXPECT_TRUE(chord->paths.at(0).closed);
    EXPECT_EQ(chord->paths.at(0).pts.back(), (doc::PointF{200, 100}));
    // Axis points on the centre: radii from half the object; none without size.
    model::ArcShape flat = arc({0, 0}, {0, 0}, {0, 0});
    flat.common.width = 2000;
    flat.common.height = 1000;
    EXPECT_TRUE(arc_to_free_path(flat));
    flat.common.width = 0;
    EXPECT_EQ(arc_to_free_path(flat).error(), "INVALID_ARC");
}

model::LineShape connector(uint32_t kind, std::vector<model::ConnectorPoint> points) {
    model::LineShape l;
    l.start = {0, 0};
    l.end = {10000, 0};
    l.connector = model::Connector{};
    l.connector->kind = kind;
    l.connector->control_points = std::move(points);
    return l;
}

TEST(Paths, Connectors) {
    model::LineShape none;
    EXPECT_EQ(convert_connector_to_word(none).error(), "CONNECTOR_MISSING");
    // A stroke connector: S, every control point, E.
    auto stroke = convert_connector_to_word(connector(4, {{2000, 3000, 0}, {5000, 3000, 2}}));
    ASSERT_TRUE(stroke);
    EXPECT_EQ(stroke->paths.at(0).pts, (std::vector<doc::PointF>{{0, 0}, {20, 30}, {50, 30}, {100, 0}}));
    EXPECT_FALSE(stroke->paths.at(0).closed);
    EXPECT_EQ(connector_curve_handles({{100, 200, 2}, {1, 1, 1}, {300, 400, 2}}),
              (std::vector<doc::PointF>{{1, 2}, {3, 4}}));
    // Arc connectors: curved through their handles, ending at E.
    for (size_t handles : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{5}}) {
        std::vector<model::ConnectorPoint> points;
        for (size_t i = 0; i < handles; ++i)
            points.push_back({static_cast<int32_t>(2000 * (i + 1)), i % 2 ? -3000 : 3000, 2});
        auto c = convert_connector_to_word(connector(7, points));
        ASSERT_TRUE(c) << handles;
        const auto& pts = c->paths.at(0).pts;
        EXPECT_EQ(pts.front(), (doc::PointF{0, 0}));
        EXPECT_EQ(pts.back(), (doc::PointF{100, 0})) << handles << " handles";
        if (handles > 0) {
            EXPECT_GT(pts.size(), 3u);
        }
    }
}

}  // namespace
}  // namespace mirn::hwp_to_word

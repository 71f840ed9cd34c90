// Free-form paths of curves, arcs, polygons and connectors: cubic pieces
// flattened into straight ones with a fixed tolerance, arcs sampled along
// their ellipse, every result within the point and coordinate limits of the
// word model's free-form data.

#include <algorithm>
#include <cmath>

#include "worker/hwp_to_word/drawing/drawing.h"

namespace mirn::hwp_to_word {

namespace {

// Flattening refuses to add a point once the list holds this many, and build_freeform_path rejects
// anything longer, so a finished path has at most 5000 points.
constexpr size_t kPathPointLimit = 5000;
constexpr float kCoordinateLimit = 1000000.0f;
constexpr float kFlatness = 0.02f;
// Depth runs from 0 to 16. At 16 the piece is taken as straight without a test, which bounds the
// recursion even for input that never becomes flat.
constexpr uint32_t kFlattenDepth = 16;
constexpr float kTinyChord = 0.000001f;
constexpr float kTwoPi = 6.2831855f;

doc::PointF to_pt(int32_t x, int32_t y) { return {hwp_pt(x), hwp_pt(y)}; }
doc::PointF to_pt(const model::Point& p) { return to_pt(p.x, p.y); }

doc::PointF mid(doc::PointF a, doc::PointF b) { return {(a.first + b.first) / 2.0f, (a.second + b.second) / 2.0f}; }

// The shape's own size wins, then the object's size, then a single unit, so a record with both
// sizes at zero still gets a frame side made from a nonzero length.
float frame_side(uint32_t unscaled, uint32_t object) {
    if (unscaled != 0) return hwp_pt(unscaled);
    if (object != 0) return hwp_pt(object);
    return hwp_pt(1);
}

// The quadratic piece from `from` with control `handle` to `to`, raised to a cubic.
Result<void> quadratic_piece(std::vector<doc::PointF>& points, doc::PointF from, doc::PointF handle, doc::PointF to) {
    // Each cubic control lies two thirds of the way from an end to the handle, which gives exactly
    // the same curve. From (0,0) with handle (3,3) to (6,0), the controls are (2,2) and (4,2).
    const doc::PointF c1{(from.first + 2.0f * handle.first) / 3.0f, (from.second + 2.0f * handle.second) / 3.0f};
    const doc::PointF c2{(2.0f * handle.first + to.first) / 3.0f, (2.0f * handle.second + to.second) / 3.0f};
    return flatten_cubic_bezier(points, from, c1, c2, to, 0);
}

}  // namespace

// Last step of the curve, arc and connector converters. Points out of range fail the whole shape
// instead of being clamped. NaN needs the explicit finite test, because comparing it with the
// limit is false.
Result<doc::Freeform> build_freeform_path(const model::ShapeComponent& component, const model::CommonObjAttr& common,
                                          std::vector<doc::PointF> points, bool closed) {
    if (points.size() > kPathPointLimit) return fail("DRAWING_PATH_LIMIT");
    for (const doc::PointF& p : points)
        if (!std::isfinite(p.first) || !std::isfinite(p.second) || std::fabs(p.first) > kCoordinateLimit ||
            std::fabs(p.second) > kCoordinateLimit)
            return fail("DRAWING_PATH_LIMIT");
    doc::Freeform f;
    f.w = frame_side(component.org_width, common.width);
    f.h = frame_side(component.org_height, common.height);
    f.paths.push_back(doc::FreePath{std::move(points), closed});
    f.alpha = 1.0f;
    return f;
}

// Appends the end of each straight piece but never p0, so the caller must already have p0 as the
// last point in the list. After a failure the list keeps the points added so far.
Result<void> flatten_cubic_bezier(std::vector<doc::PointF>& points, doc::PointF p0, doc::PointF p1, doc::PointF p2,
                                  doc::PointF p3, uint32_t depth) {
    if (points.size() > kPathPointLimit - 1) return fail("DRAWING_PATH_LIMIT");
    if (depth > kFlattenDepth - 1) {
        points.push_back(p3);
        return {};
    }
    const float dx = p3.first - p0.first, dy = p3.second - p0.second;
    const float chord = std::hypot(dx, dy);
    // Distance from q to the line through both ends, as cross product over chord length. With ends
    // (0,0) and (10,0), q = (3,4) gives |10*4 - 0*3| / 10 = 4. When the ends nearly coincide the
    // line has no direction and the division would blow up, so the distance to p0 is used.
    auto distance = [&](doc::PointF q) {
        if (chord < kTinyChord) return std::hypot(q.first - p0.first, q.second - p0.second);
        return std::fabs(dx * (q.second - p0.second) - dy * (q.first - p0.first)) / chord;
    };
    // fmax passes over a NaN in favour of the other value.
    if (std::fmax(distance(p1), distance(p2)) <= kFlatness) {
        points.push_back(p3);
        return {};
    }
    // Splits the curve at its middle by repeated halving. Along one axis, 0, 0, 8, 8 gives p01 =
    // 0, p12 = 4, p23 = 8, then p012 = 2, p123 = 6 and m = 4. Both halves share m, so no gap opens
    // between them.
    const doc::PointF p01 = mid(p0, p1), p12 = mid(p1, p2), p23 = mid(p2, p3);
    const doc::PointF p012 = mid(p01, p12), p123 = mid(p12, p23);
    const doc::PointF m = mid(p012, p123);
    // The first half must go first: points are appended in drawing order, and the second half
    // relies on m being the last point in the list.
    if (auto r = flatten_cubic_bezier(points, p0, p01, p012, m, depth + 1); !r) return r;
    return flatten_cubic_bezier(points, m, p123, p23, p3, depth + 1);
}

Result<doc::Freeform> curve_to_free_path(const model::CurveShape& curve) {
    if (curve.points.empty()) return fail("EMPTY_CURVE");
    auto pt = [](double x, double y) {
        return doc::PointF{static_cast<float>(x / 100.0), static_cast<float>(y / 100.0)};
    };
    std::vector<doc::PointF> out{to_pt(curve.points[0])};
    for (const model::CurvePiece& piece : model::curve_pieces(curve)) {
        const doc::PointF end = pt(piece.x, piece.y);
        if (piece.bent) {
            // Straight and bent pieces both leave their exact end point last in the list, so the
            // next piece can start from there.
            const doc::PointF from = out.back();
            if (auto r = flatten_cubic_bezier(out, from, pt(piece.c1x, piece.c1y), pt(piece.c2x, piece.c2y), end, 0);
                !r)
                return std::unexpected(std::move(r.error()));
        } else {
            // Checked here too, so a long straight run stops at the limit
            // instead of growing the list without end.
            if (out.size() > kPathPointLimit) return fail("DRAWING_PATH_LIMIT");
            out.push_back(end);
        }
    }
    // Exact comparison works because flattening appends a piece's end point unchanged. The
    // repeated end point stays in the list, and the flag has to be computed before the list is
    // moved away.
    const bool closed = out.size() >= 3 && out.front() == out.back();
    return build_freeform_path(curve.drawing.component, curve.common, std::move(out), closed);
}

Result<doc::Freeform> arc_to_free_path(const model::ArcShape& arc) {
    const doc::PointF c = to_pt(arc.center), a1 = to_pt(arc.axis1), a2 = to_pt(arc.axis2);
    const doc::PointF d1{a1.first - c.first, a1.second - c.second};
    const doc::PointF d2{a2.first - c.first, a2.second - c.second};
    const float r1 = std::hypot(d1.first, d1.second), r2 = std::hypot(d2.first, d2.second);
    float rx = 0, ry = 0;
    // An axis counts as upright or level when its smaller part is under 0.3 of its length. With
    // axis1 at (0,-50) and axis2 at (80,0) from the centre, the first branch gives rx = 80 and ry
    // = 50.
    if (r1 > 0.01f && r2 > 0.01f) {
        if (0.3f * r1 > std::fabs(d1.first) && 0.3f * r2 > std::fabs(d2.second)) {
            rx = r2;
            ry = r1;
        } else if (0.3f * r1 > std::fabs(d1.second) && 0.3f * r2 > std::fabs(d2.first)) {
            rx = r1;
            ry = r2;
        } else {
            rx = std::max(r1, r2);
            ry = std::min(r1, r2);
        }
    } else {
        // An axis end that sits on the centre gives no usable radius, so half the object's frame
        // is used instead.
        rx = hwp_pt(arc.common.width) / 2.0f;
        ry = hwp_pt(arc.common.height) / 2.0f;
    }
    // Written as a negated comparison so that NaN radii fail as well as zero ones; the divisions
    // below need both radii positive.
    if (!(rx > 0.0f) || !(ry > 0.0f)) return fail("INVALID_ARC");
    // Dividing by the radii turns the ellipse into a unit circle, so these are the parameter
    // angles that the cos and sin below expect, not the angles seen on the page.
    const float t1 = std::atan2(d1.second / ry, d1.first / rx);
    const float t2 = std::atan2(d2.second / ry, d2.first / rx);
    // The arc runs from axis1 to axis2 with falling angle. For t1 = -pi/2 and t2 = 0 the
    // difference is -pi/2, which wraps to a sweep of 3pi/2.
    float sweep = std::fmod(t1 - t2, kTwoPi);
    if (sweep < 0.0f) sweep += kTwoPi;
    if (sweep >= kTwoPi) sweep = 0.0f;
    const float steps = std::ceil(std::sqrt(std::max(rx, ry)) * sweep * 4.0f);
    // The cap comes before the cast because converting a float beyond the integer range is
    // undefined; NaN ends up as 0. The result is held between 8 and 2048, well under the point
    // limit. A larger radius of 80 with a sweep of 3pi/2 gives 169 steps.
    uint32_t n = steps > 0.0f ? (steps >= 4294967295.0f ? 0xFFFFFFFFu : static_cast<uint32_t>(steps)) : 0;
    if (n < 9) n = 8;
    if (n > 2048) n = 2048;
    std::vector<doc::PointF> pts;
    pts.reserve(n + 2);
    pts.push_back(a1);
    for (uint32_t i = 1; i < n; ++i) {
        const float t = t1 - static_cast<float>(i) * sweep / static_cast<float>(n);
        pts.push_back({c.first + rx * std::cos(t), c.second + ry * std::sin(t)});
    }
    pts.push_back(a2);
    // Type 1 goes back through the centre, giving a pie slice. Other nonzero types close straight
    // from axis2 to axis1, and type 0 stays open.
    if (arc.arc_type == 1) pts.push_back(c);
    return build_freeform_path(arc.drawing.component, arc.common, std::move(pts), arc.arc_type != 0);
}

std::vector<doc::PointF> connector_curve_handles(const std::vector<model::ConnectorPoint>& points) {
    std::vector<doc::PointF> out;
    for (const model::ConnectorPoint& p : points)
        if (p.kind == 2) out.push_back(to_pt(p.x, p.y));
    return out;
}

Result<doc::Freeform> convert_connector_to_word(const model::LineShape& line) {
    if (!line.connector) return fail("CONNECTOR_MISSING");
    const doc::PointF s = to_pt(line.start), e = to_pt(line.end);
    std::vector<doc::PointF> pts{s};
    const auto& controls = line.connector->control_points;
    // Kinds up to 5 are polylines through every control point, whatever its kind. Higher kinds
    // treat the control points as curve handles and use just those of kind 2.
    if (line.connector->kind <= 5) {
        for (const model::ConnectorPoint& p : controls) pts.push_back(to_pt(p.x, p.y));
        pts.push_back(e);
    } else {
        const std::vector<doc::PointF> h = connector_curve_handles(controls);
        const size_t m = h.size();
        if (m == 0) {
            pts.push_back(e);
        } else if (m == 1) {
            if (auto r = quadratic_piece(pts, s, h[0], e); !r) return std::unexpected(std::move(r.error()));
        } else {
            // Handles in pairs, each cubic ending half way to the next pair.
            // An odd last handle ends the path with a quadratic through it
            // to the end point, so the connector reaches E.
            for (size_t i = 0; i + 1 < m; i += 2) {
                if (pts.empty()) return fail("EMPTY_CONNECTOR_PATH");
                // Ending half way between two handles puts the joint on the line through them, so
                // the path has no corner there. Four handles give h0, h1 to mid(h1,h2), then h2,
                // h3 to E; three give the same first cubic, then a quadratic through h2.
                const doc::PointF end = i + 2 < m ? mid(h[i + 1], h[i + 2]) : e;
                const doc::PointF from = pts.back();
                if (auto r = flatten_cubic_bezier(pts, from, h[i], h[i + 1], end, 0); !r)
                    return std::unexpected(std::move(r.error()));
            }
            if (m % 2 == 1) {
                const doc::PointF from = pts.back();
                if (auto r = quadratic_piece(pts, from, h[m - 1], e); !r) return std::unexpected(std::move(r.error()));
            }
        }
    }
    return build_freeform_path(line.drawing.component, line.common, std::move(pts), false);
}

}  // namespace mirn::hwp_to_word

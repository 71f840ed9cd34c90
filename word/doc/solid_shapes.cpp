/*
 * Builds the outer contour of a cube or a can inside a frame and, from it, a list of points scaled
 * to that frame. The point list asks for the path at origin zero, flattens its curves and divides
 * by the frame size, so both results share one geometry and one rejection rule.
 */
#include "doc/solid_shapes.h"

#include <algorithm>
#include <cmath>

namespace tressel::doc {

namespace {

// Limiting the four values one by one also keeps the later sums x + w and y + h finite.
bool frame_ok(float x, float y, float w, float h) {
    for (float v : {x, y, w, h})
        if (!std::isfinite(v) || std::fabs(v) > 10'000'000.0f) return false;
    return w > 0.0f && h > 0.0f;
}

std::vector<PathSegment> polygon(std::initializer_list<PointF> pts) {
    std::vector<PathSegment> out;
    bool first = true;
    for (const PointF& p : pts) {
        if (first) out.push_back(seg::Move{p.first, p.second});
        else out.push_back(seg::Line{p.first, p.second});
        first = false;
    }
    out.push_back(seg::Close{});
    return out;
}

}  // namespace

std::optional<std::vector<PathSegment>> solid_shape_paths(ShapeKind kind, float x, float y, float w, float h) {
    if (kind != ShapeKind::Cube && kind != ShapeKind::Can) return std::nullopt;
    if (!frame_ok(x, y, w, h)) return std::nullopt;
    const float r = x + w;
    const float b = y + h;
    const float s = std::min(w, h);
    if (kind == ShapeKind::Cube) {
        // The depth is a quarter of the shorter side, so it always fits the frame: 100 by 40 at
        // the origin gives d = 10 and the corners (0,10), (10,0), (100,0), (100,30), (90,40),
        // (0,40).
        const float d = s * 0.25f;
        const float x1 = x + d, y1 = y + d, x2 = r - d, y2 = b - d;
        return polygon({{x, y1}, {x1, y}, {r, y}, {r, y2}, {x2, b}, {x, b}});
    }
    const float d = s * 0.125f;
    const float rx = w * 0.5f;
    const float cx = x + rx;
    // The usual factor for drawing a quarter ellipse as one cubic; the can's two rims take four of
    // them.
    const float k = 0.5522848f;
    const float kx = k * rx;
    const float kd = k * d;
    const float yt = y + d;
    const float yb = b - d;
    const float ya = yt - kd;
    const float yd = kd + yb;
    const float xl = cx - kx;
    const float xr = cx + kx;
    return std::vector<PathSegment>{
        seg::Move{x, yt},
        seg::Cubic{x, ya, xl, y, cx, y},
        seg::Cubic{xr, y, r, ya, r, yt},
        seg::Line{r, yb},
        seg::Cubic{r, yd, xr, b, cx, b},
        seg::Cubic{xl, b, x, yd, x, yb},
        seg::Close{},
    };
}

std::optional<std::vector<PointF>> solid_shape_outline_points(ShapeKind kind, float w, float h) {
    auto path = solid_shape_paths(kind, 0, 0, w, h);
    if (!path) return std::nullopt;
    std::vector<PointF> pts;
    PointF c{0, 0};
    for (const PathSegment& s : *path) {
        if (const auto* m = std::get_if<seg::Move>(&s)) {
            c = {m->x, m->y};
            pts.push_back(c);
        } else if (const auto* l = std::get_if<seg::Line>(&s)) {
            c = {l->x, l->y};
            pts.push_back(c);
        } else if (const auto* q = std::get_if<seg::Cubic>(&s)) {
            // Step 0 is left out because it is the current point, already stored. A can therefore
            // gives 1 + 4 * 12 + 1 = 50 points.
            for (int i = 1; i <= 12; ++i) {
                const float t = static_cast<float>(i) / 12.0f;
                const float u = 1.0f - t;
                const float w0 = (u * u) * u;
                const float w1 = (u * (3.0f * u)) * t;
                const float w2 = ((3.0f * u) * t) * t;
                const float w3 = (t * t) * t;
                pts.push_back({((w0 * c.first + w1 * q->x1) + w2 * q->x2) + w3 * q->x,
                               ((w0 * c.second + w1 * q->y1) + w2 * q->y2) + w3 * q->y});
            }
            c = {q->x, q->y};
        }
    }
    // Neither divisor can be zero: a path exists only for a frame with positive sides.
    for (PointF& p : pts) p = {p.first / w, p.second / h};
    return pts;
}

}  // namespace tressel::doc

// The outline of a stroked path, by FreeType's stroker: points in 26.6
// fixed point, round joins and caps, miter limit 4; the quadratic pieces of
// its outline come back as cubics.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "docx/read/chart/formatting/element_drawing.h"

namespace tressel::docx {

namespace {

using doc::PathSegment;

// Coordinates beyond this many points are not stroked (they would overflow
// the stroker's fixed-point arithmetic long before).
constexpr double kMaxStrokeCoordinate = 1'000'000.0;

// Lets a unique_ptr own the library handle; FT_Library is itself a pointer type, hence the
// remove_pointer_t where this is used.
struct LibraryDeleter {
    void operator()(FT_Library lib) const { FT_Done_FreeType(lib); }
};
struct StrokerDeleter {
    void operator()(FT_Stroker s) const { FT_Stroker_Done(s); }
};

// Starts FreeType on the first call and hands the same handle to every later one; a function-local
// static is initialised once even when threads race. A failed start is remembered as null, so
// callers must test the result.
FT_Library freetype() {
    static const std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryDeleter> lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryDeleter>(l);
    }();
    return lib.get();
}

bool to_fixed(double v, FT_Pos& out) {
    if (!std::isfinite(v) || std::fabs(v) > kMaxStrokeCoordinate) return false;
    out = static_cast<FT_Pos>(std::lround(v * 64));
    return true;
}

// Collects what FT_Outline_Decompose reports. FreeType has callbacks for moves, lines and curves
// but none for the end of a contour, so `open` records that a Close is still owed.
struct Decomposed {
    std::vector<PathSegment> segs;
    bool open = false;  // a contour waits for its close
};

float from_fixed(FT_Pos v) { return static_cast<float>(static_cast<double>(v) / 64); }

// A new contour is the only sign that the previous one has ended, so its Close is written here.
// The last contour has no successor, and push_stroke_outline closes it after the decomposition.
// Returning 0 tells FreeType to go on; another value would abort the walk.
int move_to(const FT_Vector* to, void* user) {
    auto* d = static_cast<Decomposed*>(user);
    if (d->open) d->segs.push_back(doc::seg::Close{});
    d->segs.push_back(doc::seg::Move{from_fixed(to->x), from_fixed(to->y)});
    d->open = true;
    return 0;
}

int line_to(const FT_Vector* to, void* user) {
    static_cast<Decomposed*>(user)->segs.push_back(doc::seg::Line{from_fixed(to->x), from_fixed(to->y)});
    return 0;
}

// The current point is the end of the last segment.
std::pair<double, double> current_point(const std::vector<PathSegment>& segs) {
    // The list must not be empty. This holds because FreeType starts each contour with move_to,
    // which also leaves a Move, not a Close, as the last segment.
    const PathSegment& last = segs.back();
    if (const auto* m = std::get_if<doc::seg::Move>(&last)) return {m->x, m->y};
    if (const auto* l = std::get_if<doc::seg::Line>(&last)) return {l->x, l->y};
    if (const auto* c = std::get_if<doc::seg::Cubic>(&last)) return {c->x, c->y};
    return {0, 0};
}

// Raises a quadratic curve to the cubic of the same shape: each cubic control point lies two
// thirds of the way from an end point to the quadratic's control point. From (0, 0) to (6, 0) with
// control (3, 3), the cubic's control points are (2, 2) and (4, 2).
int conic_to(const FT_Vector* control, const FT_Vector* to, void* user) {
    auto* d = static_cast<Decomposed*>(user);
    const auto [x0, y0] = current_point(d->segs);
    const double qx = static_cast<double>(control->x) / 64, qy = static_cast<double>(control->y) / 64;
    const double x = static_cast<double>(to->x) / 64, y = static_cast<double>(to->y) / 64;
    d->segs.push_back(doc::seg::Cubic{static_cast<float>(x0 + 2.0 / 3.0 * (qx - x0)),
                                      static_cast<float>(y0 + 2.0 / 3.0 * (qy - y0)),
                                      static_cast<float>(x + 2.0 / 3.0 * (qx - x)),
                                      static_cast<float>(y + 2.0 / 3.0 * (qy - y)), static_cast<float>(x),
                                      static_cast<float>(y)});
    return 0;
}

int cubic_to(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    static_cast<Decomposed*>(user)->segs.push_back(doc::seg::Cubic{from_fixed(c1->x), from_fixed(c1->y),
                                                                   from_fixed(c2->x), from_fixed(c2->y),
                                                                   from_fixed(to->x), from_fixed(to->y)});
    return 0;
}

struct StrokeOp {
    bool cubic = false;
    FT_Vector a{}, b{}, c{};  // line: a; cubic: a, b, c
};

// One run of pen movement in fixed point. `closed` decides whether the stroker joins the end to
// the start or puts a cap on both ends.
struct Subpath {
    FT_Vector start{};
    std::vector<StrokeOp> ops;
    bool closed = false;
};

bool same(const FT_Vector& p, const FT_Vector& q) { return p.x == q.x && p.y == q.y; }

// The path moved by (dx, dy) in 26.6 points, as subpaths that move the pen:
// segments that stay on the spot are left out, and so are subpaths left
// without any (the stroker cannot end a subpath it never drew). False when a
// point cannot be stroked.
bool subpaths_of(std::span<const PathSegment> segs, double dx, double dy, std::vector<Subpath>& out) {
    const auto point = [&](double x, double y, FT_Vector& v) { return to_fixed(x + dx, v.x) && to_fixed(y + dy, v.y); };
    // Points into `out`, whose storage may move when it grows, so it is taken afresh after every
    // emplace_back. It is null before the first move and again after a close, and segments met in
    // that state are skipped.
    Subpath* current = nullptr;
    FT_Vector pen{};
    for (const PathSegment& s : segs) {
        if (const auto* m = std::get_if<doc::seg::Move>(&s)) {
            out.emplace_back();
            current = &out.back();
            if (!point(m->x, m->y, current->start)) return false;
            pen = current->start;
        } else if (!current) {
            continue;  // nothing to draw from before the first move
        } else if (const auto* l = std::get_if<doc::seg::Line>(&s)) {
            StrokeOp op;
            if (!point(l->x, l->y, op.a)) return false;
            // The comparison is made after rounding, so tiny steps vanish too: from 10.0 to 10.005
            // both ends are 640 units and the line is dropped.
            if (same(op.a, pen)) continue;
            pen = op.a;
            current->ops.push_back(op);
        } else if (const auto* k = std::get_if<doc::seg::Cubic>(&s)) {
            StrokeOp op;
            op.cubic = true;
            if (!point(k->x1, k->y1, op.a) || !point(k->x2, k->y2, op.b) || !point(k->x, k->y, op.c)) return false;
            // A curve that returns to its starting point is kept as long as a control point lies
            // elsewhere, since it still draws a loop.
            if (same(op.a, pen) && same(op.b, pen) && same(op.c, pen)) continue;
            pen = op.c;
            current->ops.push_back(op);
        } else {
            current->closed = true;
            current = nullptr;
        }
    }
    std::erase_if(out, [](const Subpath& p) { return p.ops.empty(); });
    return true;
}

// Replays the subpaths into the stroker, stopping at the first error. FreeType takes the points
// through non-const pointers, so the start and each operation are copied first. Its third argument
// to BeginSubPath means open, the reverse of `closed`. EndSubPath draws the missing line back to
// the start of a closed subpath.
bool feed(FT_Stroker stroker, std::span<const Subpath> paths) {
    for (const Subpath& p : paths) {
        FT_Vector start = p.start;
        if (FT_Stroker_BeginSubPath(stroker, &start, p.closed ? 0 : 1) != 0) return false;
        for (StrokeOp op : p.ops) {
            const FT_Error e = op.cubic ? FT_Stroker_CubicTo(stroker, &op.a, &op.b, &op.c) : FT_Stroker_LineTo(stroker, &op.a);
            if (e != 0) return false;
        }
        if (FT_Stroker_EndSubPath(stroker) != 0) return false;
    }
    return true;
}

}  // namespace

void push_stroke_outline(std::span<const PathSegment> segs, double dx, double dy, float width, doc::Rgb color,
                         double opacity, ChartItems& out) {
    // Works in stages: path to fixed-point subpaths, subpaths through the stroker, its border into
    // an FT_Outline, and that back into segments of one filled path. Any failure on the way
    // returns without adding an item, so callers get the whole outline or nothing.
    FT_Library lib = freetype();
    if (segs.empty() || out.exhausted || !lib) return;
    const double w = std::isfinite(width) ? std::max(static_cast<double>(width), 0.01) : 0.01;
    FT_Fixed radius = 0;
    if (!to_fixed(w / 2, radius)) return;
    std::vector<Subpath> paths;
    if (!subpaths_of(segs, dx, dy, paths) || paths.empty()) return;
    FT_Stroker raw = nullptr;
    if (FT_Stroker_New(lib, &raw) != 0) return;
    const std::unique_ptr<std::remove_pointer_t<FT_Stroker>, StrokerDeleter> stroker(raw);
    // The stroker wants half the width, in the same units as the points: a width of 3 gives 96.
    // The thinnest width, 0.01, rounds to a radius of 0, which is raised to one unit. The miter
    // limit is in 16.16 fixed point.
    FT_Stroker_Set(raw, std::max<FT_Fixed>(radius, 1), FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND,
                   4 * 0x10000);
    if (!feed(raw, paths)) return;
    FT_UInt points = 0, contours = 0;
    if (FT_Stroker_GetCounts(raw, &points, &contours) != 0 || points == 0) return;
    // Every outline point gives at most one segment, every contour one close.
    if (!out.spend(1 + uint64_t{points} + contours)) return;
    FT_Outline outline{};
    if (FT_Outline_New(lib, points, static_cast<FT_Int>(contours), &outline) != 0) return;
    // FT_Outline_New sets the counts to the full capacity, while FT_Stroker_Export appends after
    // the points already counted. They go back to zero so that the export fills the arrays from
    // the start instead of writing past their end.
    outline.n_points = 0;
    outline.n_contours = 0;
    FT_Stroker_Export(raw, &outline);
    Decomposed d;
    d.segs.reserve(points + contours);
    const FT_Outline_Funcs funcs = {move_to, line_to, conic_to, cubic_to, 0, 0};
    const bool ok = FT_Outline_Decompose(&outline, &funcs, &d) == 0;
    // Released before the result is looked at, so the failing path frees the outline as well.
    FT_Outline_Done(lib, &outline);
    if (!ok || d.segs.empty()) return;
    if (d.open) d.segs.push_back(doc::seg::Close{});
    doc::item::Path p;
    p.segs = std::move(d.segs);
    p.fill = color;
    p.fill_alpha = chart_opacity(opacity);
    out.items.emplace_back(std::move(p));
}

}  // namespace tressel::docx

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

#include "docx/read/chart/formatting/element_drawing.h"

namespace tressel::docx {

namespace {

using doc::PathSegment;

// Coordinates beyond this many points are not stroked (they would overflow
// the stroker's fixed-point arithmetic long before).
constexpr double kMaxStrokeCoordinate = 1'000'000.0;

struct LibraryDeleter {
    void operator()(FT_Library lib) const { FT_Done_FreeType(lib); }
};
struct StrokerDeleter {
    void operator()(FT_Stroker s) const { FT_Stroker_Done(s); }
};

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

struct Decomposed {
    std::vector<PathSegment> segs;
    bool open = false;  // a contour waits for its close
};

float from_fixed(FT_Pos v) { return static_cast<float>(static_cast<double>(v) / 64); }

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
    const PathSegment& last = segs.back();
    if (const auto* m = std::get_if<doc::seg::Move>(&last)) return {m->x, m->y};
    if (const auto* l = std::get_if<doc::seg::Line>(&last)) return {l->x, l->y};
    if (const auto* c = std::get_if<doc::seg::Cubic>(&last)) return {c->x, c->y};
    return {0, 0};
}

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

// Feeds the path, moved by (dx, dy), to the stroker; false when a point
// cannot be stroked.
bool feed(FT_Stroker stroker, std::span<const PathSegment> segs, double dx, double dy) {
    bool in_path = false;
    const auto point = [&](double x, double y, FT_Vector& v) { return to_fixed(x + dx, v.x) && to_fixed(y + dy, v.y); };
    for (size_t i = 0; i < segs.size(); ++i) {
        const PathSegment& s = segs[i];
        FT_Vector a{}, b{}, c{};
        if (const auto* m = std::get_if<doc::seg::Move>(&s)) {
            if (in_path && FT_Stroker_EndSubPath(stroker) != 0) return false;
            // A subpath is closed when a Close ends it.
            bool closed = false;
            for (size_t j = i + 1; j < segs.size() && !std::holds_alternative<doc::seg::Move>(segs[j]); ++j)
                if (std::holds_alternative<doc::seg::Close>(segs[j])) closed = true;
            if (!point(m->x, m->y, a) || FT_Stroker_BeginSubPath(stroker, &a, closed ? 0 : 1) != 0) return false;
            in_path = true;
        } else if (!in_path) {
            continue;  // nothing to draw from before the first move
        } else if (const auto* l = std::get_if<doc::seg::Line>(&s)) {
            if (!point(l->x, l->y, a) || FT_Stroker_LineTo(stroker, &a) != 0) return false;
        } else if (const auto* k = std::get_if<doc::seg::Cubic>(&s)) {
            if (!point(k->x1, k->y1, a) || !point(k->x2, k->y2, b) || !point(k->x, k->y, c) ||
                FT_Stroker_CubicTo(stroker, &a, &b, &c) != 0)
                return false;
        } else {
            if (FT_Stroker_EndSubPath(stroker) != 0) return false;
            in_path = false;
        }
    }
    return !in_path || FT_Stroker_EndSubPath(stroker) == 0;
}

}  // namespace

void push_stroke_outline(std::span<const PathSegment> segs, double dx, double dy, float width, doc::Rgb color,
                         double opacity, ChartItems& out) {
    FT_Library lib = freetype();
    if (segs.empty() || out.exhausted || !lib) return;
    const double w = std::isfinite(width) ? std::max(static_cast<double>(width), 0.01) : 0.01;
    FT_Fixed radius = 0;
    if (!to_fixed(w / 2, radius)) return;
    FT_Stroker raw = nullptr;
    if (FT_Stroker_New(lib, &raw) != 0) return;
    const std::unique_ptr<std::remove_pointer_t<FT_Stroker>, StrokerDeleter> stroker(raw);
    FT_Stroker_Set(raw, std::max<FT_Fixed>(radius, 1), FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND,
                   4 * 0x10000);
    if (!feed(raw, segs, dx, dy)) return;
    FT_UInt points = 0, contours = 0;
    if (FT_Stroker_GetCounts(raw, &points, &contours) != 0 || points == 0) return;
    // Every outline point gives at most one segment, every contour one close.
    if (!out.spend(1 + uint64_t{points} + contours)) return;
    FT_Outline outline{};
    if (FT_Outline_New(lib, points, static_cast<FT_Int>(contours), &outline) != 0) return;
    outline.n_points = 0;
    outline.n_contours = 0;
    FT_Stroker_Export(raw, &outline);
    Decomposed d;
    d.segs.reserve(points + contours);
    const FT_Outline_Funcs funcs = {move_to, line_to, conic_to, cubic_to, 0, 0};
    const bool ok = FT_Outline_Decompose(&outline, &funcs, &d) == 0;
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

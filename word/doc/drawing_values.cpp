/*
 * Brings drawing values into fixed ranges, and maps shape kinds, text warps and grid types to or
 * from their names. The sanitize functions build a fresh result and leave their input as it was,
 * replacing non-finite numbers first and clamping the rest. For a text warp the preset is looked
 * up, then each adjust value goes through one setter that holds the limits. The functions share
 * only constant tables, so calls need no particular order.
 */
#include "word/doc/drawing_values.h"

#include <algorithm>
#include <cmath>
#include <compare>
#include <iterator>
#include <type_traits>
#include <variant>

namespace tressel::doc {

namespace {

// max(lo, min(hi, x)); callers have made x finite.
float clamp(float x, float lo, float hi) { return std::max(lo, std::min(hi, x)); }

// An infinity takes the fallback, not the nearer bound: with fallback 60 and range 0 to 100, plus
// infinity gives 60. The fallback is returned unclamped.
float finite_or(float x, float fallback, float lo, float hi) {
    return std::isfinite(x) ? clamp(x, lo, hi) : fallback;
}

bool coordinate_ok(float c) { return std::isfinite(c) && std::fabs(c) <= 10000.0f; }

// Degrees reduced into [0, 360) from the start value (already finite or the
// fallback): clamped to +-1,000,000, remainder with the dividend's sign,
// raised by 360 when negative.
float reduce_angle(float a) {
    // fmod keeps the sign, so -450 leaves -90 and the next step lifts it to 270.
    float r = std::fmod(clamp(a, -1000000.0f, 1000000.0f), 360.0f);
    // Adding 360 to a tiny negative such as -0.000001 rounds to exactly 360 in a float, so a
    // caller that needs a value below 360 must test for it.
    if (r < 0) r += 360.0f;
    return r;
}

bool is_warp_adj_name(std::string_view name) {
    if (name.empty() || name.size() > 16) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

constexpr std::string_view kShapeKindPresets[] = {
    "rect",  "roundRect", "ellipse",   "flowChartOr", "triangle", "rtTriangle",        "diamond",
    "cube",  "can",       "bevel",     "line",        "rightArrow", "star5",           "heart",
    "rect",  "rect",      "straightConnector1", "bentConnector3", "curvedConnector3",
};
static_assert(std::size(kShapeKindPresets) == enum_count<ShapeKind>());

}  // namespace

float widest_outline(const InlineObject& object) {
    return std::visit(
        [](const auto& o) -> float {
            using T = std::decay_t<decltype(o)>;
            if constexpr (std::is_same_v<T, obj::Shape>) {
                // A width left on a shape without a stroke does not count, and a negative width
                // counts as 0.
                return o.stroke ? std::max(o.stroke_width, 0.0f) : 0.0f;
            } else if constexpr (std::is_same_v<T, obj::Image>) {
                return o.appearance && (*o.appearance)->stroke ? std::max((*o.appearance)->stroke_width, 0.0f) : 0.0f;
            } else if constexpr (std::is_same_v<T, obj::Group>) {
                float widest = 0.0f;
                // Nested groups are handled by recursion, so every child must hold an object; an
                // empty group gives 0.
                for (const GroupChild& c : o.children) widest = std::max(widest, widest_outline(*c.obj));
                return widest;
            } else {
                return 0.0f;
            }
        },
        object.v);
}

std::string_view shape_kind_preset(ShapeKind kind) {
    const auto i = static_cast<size_t>(kind);
    // Codes from 19 up fall back to "rect" instead of reading past the table.
    return i < std::size(kShapeKindPresets) ? kShapeKindPresets[i] : std::string_view("rect");
}

// The first match wins, so a text box turned into "rect" comes back as Rectangle: the round trip
// loses its kind.
std::optional<ShapeKind> shape_kind_from_preset(std::string_view name) {
    for (size_t i = 0; i < std::size(kShapeKindPresets); ++i)
        if (kShapeKindPresets[i] == name) return static_cast<ShapeKind>(i);
    return std::nullopt;
}

bool is_valid_picture_vector(const PictureVector& v) {
    auto size_ok = [](float s) { return std::isfinite(s) && s > 0 && s <= 10000.0f; };
    if (!size_ok(v.width) || !size_ok(v.height)) return false;
    if (v.paths.empty() || v.paths.size() > 256) return false;
    size_t total = 0;
    for (const PictureVectorPath& p : v.paths) {
        if (p.points.size() < 2 || p.points.size() > 5000) return false;
        if (!std::isfinite(p.stroke_width) || p.stroke_width < 0 || p.stroke_width > 1000.0f) return false;
        for (const PointF& pt : p.points)
            if (!coordinate_ok(pt.first) || !coordinate_ok(pt.second)) return false;
        total += p.points.size();
    }
    // The total has its own cap: four paths of 5000 points reach 20000 and pass, while a fifth
    // path of any size fails.
    return total <= 20000;
}

std::vector<GradStop> clamp_gradient_stops(const std::vector<GradStop>& stops, size_t limit) {
    std::vector<GradStop> out;
    out.reserve(std::min(limit, stops.size()));
    for (size_t i = 0; i < stops.size() && i < limit; ++i) {
        GradStop s = stops[i];
        s.pos = finite_or(s.pos, 0, 0, 100);
        s.transparency = finite_or(s.transparency, 0, 0, 100);
        out.push_back(s);
    }
    return out;
}

std::optional<TextFill> sanitize_text_fill(const TextFill& f) {
    if (std::holds_alternative<TextFillNone>(f)) return f;
    if (const auto* solid = std::get_if<TextFillSolid>(&f))
        return TextFill{TextFillSolid{solid->color, finite_or(solid->transparency, 0, 0, 100)}};
    // std::get throws if the variant holds something else, so a new kind of fill needs its own
    // branch above.
    const auto& g = std::get<TextFillGradient>(f);
    TextFillGradient out;
    // The cap falls before the sort: of eleven stops the last one given is lost, even if its
    // position is 0.
    out.stops = clamp_gradient_stops(g.stops, 10);
    if (out.stops.empty()) return std::nullopt;
    // Stability keeps stops at equal positions in their given order, which decides the colour on
    // each side of a hard edge.
    std::stable_sort(out.stops.begin(), out.stops.end(),
                     [](const GradStop& a, const GradStop& b) { return std::strong_order(a.pos, b.pos) < 0; });
    // No "below 360" rule here: an angle just under 0 may come out as 360.
    out.angle = std::isfinite(g.angle) ? reduce_angle(g.angle) : 0.0f;
    return TextFill{std::move(out)};
}

TextEffects sanitize_text_effects(const TextEffects& e) {
    TextEffects out;
    if (e.fill) out.fill = sanitize_text_fill(*e.fill);
    if (e.outline) {
        out.outline = TextOutline{e.outline->color, finite_or(e.outline->width, 0.75f, 0, 20),
                                  finite_or(e.outline->transparency, 0, 0, 100)};
    }
    if (e.shadow) {
        Shadow s = *e.shadow;
        s.transparency = finite_or(s.transparency, 60, 0, 100);
        s.blur = finite_or(s.blur, 0, 0, 100);
        s.distance = finite_or(s.distance, 0, 0, 200);
        const float a = reduce_angle(std::isfinite(s.angle) ? s.angle : 45.0f);
        // Folds the rounded-up 360 that reduce_angle can return back to 0, keeping the angle below
        // a full turn.
        s.angle = std::isfinite(a) && a < 360.0f ? a : 0.0f;
        out.shadow = s;
    }
    if (e.glow) {
        Glow g = *e.glow;
        g.size = finite_or(g.size, 0, 0, 150);
        g.transparency = finite_or(g.transparency, 60, 0, 100);
        if (g.size > 0) out.glow = g;
    }
    if (e.reflection) {
        const Reflection& r = *e.reflection;
        out.reflection = Reflection{finite_or(r.transparency, 50, 0, 100), finite_or(r.size, 50, 0, 100),
                                    finite_or(r.distance, 0, 0, 100), finite_or(r.blur, 0, 0, 100)};
    }
    return out;
}

// Members are replaced whole, not field by field. One absent from the overlay cannot clear the
// base, while a fill of TextFillNone does override it.
void merge_text_effects(TextEffects& base, const TextEffects& overlay) {
    if (overlay.fill) base.fill = overlay.fill;
    if (overlay.outline) base.outline = overlay.outline;
    if (overlay.shadow) base.shadow = overlay.shadow;
    if (overlay.glow) base.glow = overlay.glow;
    if (overlay.reflection) base.reflection = overlay.reflection;
}

// ---- Text warps ----------------------------------------------------------------

const std::array<std::string_view, 41> TEXT_WARP_PRESETS = {
    "textNoShape",        "textPlain",         "textStop",           "textTriangle",
    "textTriangleInverted", "textChevron",     "textChevronInverted", "textRingInside",
    "textRingOutside",    "textArchUp",        "textArchDown",       "textCircle",
    "textButton",         "textArchUpPour",    "textArchDownPour",   "textCirclePour",
    "textButtonPour",     "textCurveUp",       "textCurveDown",      "textCanUp",
    "textCanDown",        "textWave1",         "textWave2",          "textDoubleWave1",
    "textWave4",          "textInflate",       "textDeflate",        "textInflateBottom",
    "textDeflateBottom",  "textInflateTop",    "textDeflateTop",     "textDeflateInflate",
    "textDeflateInflateDeflate", "textFadeRight", "textFadeLeft",    "textFadeUp",
    "textFadeDown",       "textSlantUp",       "textSlantDown",      "textCascadeUp",
    "textCascadeDown"};

std::optional<TextWarp> text_warp_from_preset(std::string_view name) {
    for (std::string_view p : TEXT_WARP_PRESETS)
        if (p == name) return TextWarp{std::string(p), {}};
    return std::nullopt;
}

void text_warp_set_adj(TextWarp& warp, std::string_view name, int64_t value) {
    if (!is_warp_adj_name(name)) return;
    value = std::clamp<int64_t>(value, -100000000, 100000000);
    // Existing names are updated before the count is checked, so a warp already holding 8 names
    // can still have their values changed.
    for (auto& [n, v] : warp.adj)
        if (n == name) {
            v = value;
            return;
        }
    if (warp.adj.size() >= 8) return;
    warp.adj.emplace_back(std::string(name), value);
}

std::optional<TextWarp> sanitize_text_warp(const TextWarp& warp) {
    std::optional<TextWarp> out = text_warp_from_preset(warp.preset);
    if (!out) return std::nullopt;
    // Replaying the list merges repeated names: 10 then 20 for one name leaves a single entry of
    // 20 in the first one's place.
    for (const auto& [name, value] : warp.adj) text_warp_set_adj(*out, name, value);
    return out;
}

// ---- Arcs and grids ------------------------------------------------------------

void ellipse_arc_points(PointF centre, PointF radii, float a0, float a1, uint32_t lo, uint32_t hi,
                        std::vector<PointF>& out) {
    // The 64-bit counter lets the loop end when `hi` is the largest 32-bit value; `lo` above `hi`
    // appends nothing.
    for (uint64_t i = lo; i <= hi; ++i) {
        // For an arc from 0 to 2 pi, index 16 gives 16 * 2 pi / 64, a quarter turn. Indices above
        // 64 run on past a1.
        const float step = static_cast<float>(i) * (a1 - a0);
        const float theta = a0 + step / 64.0f;
        out.emplace_back(centre.first + radii.first * std::cos(theta), centre.second + radii.second * std::sin(theta));
    }
}

// Unknown text gives none, not Default, so the caller can tell the two apart; "linesAndChars"
// gives code 2.
std::optional<DocGridType> parse_doc_grid_type(std::string_view name) {
    for (size_t i = 0; i < enum_count<DocGridType>(); ++i)
        if (enum_name(static_cast<DocGridType>(i)) == name) return static_cast<DocGridType>(i);
    return std::nullopt;
}

}  // namespace tressel::doc

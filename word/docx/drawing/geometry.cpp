/*
 * Turns shape names, model kinds and arc settings into lists of points, and reads the whole-number
 * adjust values stored with a preset. A preset name runs through one chain of exact comparisons
 * that gives paths, which are then wrapped in a drawing; an empty list of paths marks an unknown
 * name. Angles are in degrees and grow clockwise on screen, since y points down. Outlines of model
 * kinds are fractions of the shape's box and use the real size only for rounded corners, arrow
 * heads and solids. The only lasting state is a few constant point lists built on first use.
 */
#include "docx/drawing/geometry.h"

#include "doc/solid_shapes.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <numbers>

#include "docx/values.h"
#include "word/doc/drawing_values.h"

namespace tressel::docx {

namespace {

using doc::FreePath;
using doc::PointF;
using Pts = std::vector<PointF>;

constexpr double kDeg = std::numbers::pi / 180.0;

// The shapes are computed in double and narrowed here; the casts are needed because braces reject
// a double where a float is expected.
PointF pt(double x, double y) { return {static_cast<float>(x), static_cast<float>(y)}; }

Pts list(std::initializer_list<std::pair<double, double>> xy) {
    Pts out;
    out.reserve(xy.size());
    for (auto [x, y] : xy) out.push_back(pt(x, y));
    return out;
}

Pts rect(double x, double y, double w, double h) { return list({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}); }

// Corner 0 is at -90 degrees, the top centre (50, 0), and the rest follow clockwise. With n = 6
// the corners are 60 degrees apart, so the second is at -30 degrees, about (93.3, 25).
Pts ngon(int n) {
    Pts out;
    for (int i = 0; i < n; ++i) {
        const double t = (360.0 * i / n - 90.0) * kDeg;
        out.push_back(pt(50 + 50 * std::cos(t), 50 + 50 * std::sin(t)));
    }
    return out;
}

// 65 points from a to b degrees (b may be below a).
void arc(Pts& out, double cx, double cy, double rx, double ry, double a, double b) {
    doc::ellipse_arc_points({static_cast<float>(cx), static_cast<float>(cy)},
                            {static_cast<float>(rx), static_cast<float>(ry)}, static_cast<float>(a * kDeg),
                            static_cast<float>(b * kDeg), 0, 64, out);
}
// Starts a new outline with an arc; the overload that takes a list appends instead, so that shapes
// can chain arcs and straight edges in drawing order.
Pts arc(double cx, double cy, double rx, double ry, double a, double b) {
    Pts out;
    arc(out, cx, cy, rx, ry, a, b);
    return out;
}

void add(Pts& out, std::initializer_list<std::pair<double, double>> xy) {
    for (auto [x, y] : xy) out.push_back(pt(x, y));
}

// Keeps the number and order of the points, so an outline that is turned, mirrored or scaled still
// joins up the same way.
template <class F>
Pts map_points(const Pts& in, F f) {
    Pts out;
    out.reserve(in.size());
    for (auto [x, y] : in) out.push_back(f(x, y));
    return out;
}

FreePath closed(Pts p) { return {std::move(p), true}; }
FreePath open(Pts p) { return {std::move(p), false}; }

// An arrow pointing right, from which the other single arrows are derived. It starts and ends on
// the tail edge, (0, 25) and (0, 75), so a point appended to a copy lands in the middle of that
// edge.
const Pts& arrow_base() {
    static const Pts b = list({{0, 25}, {60, 25}, {60, 0}, {100, 50}, {60, 100}, {60, 75}, {0, 75}});
    return b;
}
const Pts& plus_outline() {
    static const Pts c = list({{35, 0}, {65, 0}, {65, 35}, {100, 35}, {100, 65}, {65, 65}, {65, 100}, {35, 100},
                               {35, 65}, {0, 65}, {0, 35}, {35, 35}});
    return c;
}

// The two arcs round the top corners and the bottom corners are added square. The last point must
// stay the bottom left corner, because the rounded callout removes it with pop_back.
Pts round2_same_rect() {
    Pts p = arc(20, 20, 20, 20, 180, 270);
    arc(p, 80, 20, 20, 20, 270, 360);
    add(p, {{100, 100}, {0, 100}});
    return p;
}

// The bottom edge of a callout body that ends at y = 75, walked from right to left with the tip at
// (20, 100). It supplies the bottom left corner (0, 75) itself, so the body must stop at its
// bottom right corner. Returning a reference matters: callers take begin and end from two separate
// calls, and both must belong to the same list.
const Pts& callout_tail() {
    static const Pts t = list({{45, 75}, {20, 100}, {25, 75}, {0, 75}});
    return t;
}

// A page 88 wide, moved right and up by d, with a wavy bottom edge. For d = 0 it spans x 0 to 88
// and y 12 to 90; for d = 12 it spans x 12 to 100 and y 0 to 78, so shifts from 0 to 12 stay in
// the box.
Pts document_page(double d) {
    Pts p = list({{d, 12 - d}, {88 + d, 12 - d}, {88 + d, 82 - d}});
    for (int k = 0; k <= 32; ++k) {
        // s falls from 1 to 0, so the wave runs from right to left and carries on from the bottom
        // right corner. At s = 0.25 the sine is 1 and the edge is 8 below its middle; at s = 0.75
        // it is 8 above.
        const double s = (32.0 - k) / 32.0;
        p.push_back(pt(88 * s + d, 82 - d + 8 * std::sin(360.0 * s * kDeg)));
    }
    return p;
}

// Each tooth takes four points, two at radius 50 and two at radius 37, so count must be a multiple
// of 4 for the pattern to meet itself at the end. A count of 24 gives 6 teeth with points 15
// degrees apart.
Pts gear(int count) {
    Pts out;
    for (int i = 0; i < count; ++i) {
        const double t = 360.0 * i / count * kDeg;
        const double r = (i % 4 == 0 || i % 4 == 1) ? 50 : 37;
        out.push_back(pt(50 + r * std::cos(t), 50 + r * std::sin(t)));
    }
    return out;
}

Pts punched_tape() {
    Pts out;
    // The top edge waves between y = 0 and 20 from left to right. The bottom edge uses the same
    // phase between 80 and 100, so the tape is 80 high throughout, and it is walked backwards so
    // that the outline does not cross itself.
    for (int k = 0; k <= 32; ++k) out.push_back(pt(100.0 * k / 32, 10 + 10 * std::sin(360.0 * k / 32 * kDeg)));
    for (int k = 32; k >= 0; --k) out.push_back(pt(100.0 * k / 32, 90 + 10 * std::sin(360.0 * k / 32 * kDeg)));
    return out;
}

// "star" then N (digits, one leading '+'), 4 <= N <= 32.
std::optional<int> star_points(std::string_view name) {
    if (!name.starts_with("star")) return std::nullopt;
    std::string_view n = name.substr(4);
    if (n.starts_with('+')) n.remove_prefix(1);
    // At most nine digits fit an int, so the conversion below cannot overflow and its result needs
    // no check. Leading zeros count towards the nine: "star05" gives 5, while "star" alone gives
    // none.
    if (n.empty() || n.size() > 9 || !std::ranges::all_of(n, [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int v = 0;
    std::from_chars(n.data(), n.data() + n.size(), v);
    if (v < 4 || v > 32) return std::nullopt;
    return v;
}

// Points alternate between the outer radius, beginning with a tip at the top, and the inner one.
// For n = 5 that makes 10 points 36 degrees apart. Stars with more than 12 tips get a larger inner
// radius and so shallower notches.
Pts star(int n) {
    const double inner = n <= 12 ? 22 : 42;
    Pts out;
    for (int i = 0; i < 2 * n; ++i) {
        const double t = (360.0 * i / (2 * n) - 90.0) * kDeg;
        const double r = i % 2 == 0 ? 50 : inner;
        out.push_back(pt(50 + r * std::cos(t), 50 + r * std::sin(t)));
    }
    return out;
}

// Names match exactly, letter case included. Closed paths get their last edge from the closed
// flag, so their lists need not repeat the first point; open paths hold lines that enclose no
// area.
std::vector<FreePath> outline_paths(std::string_view name) {
    if (auto n = star_points(name)) return {closed(star(*n))};
    const auto is = [&](std::initializer_list<std::string_view> names) {
        return std::ranges::find(names, name) != names.end();
    };
    // The arc ends at the top, (50, 0), and the added centre makes the closing edge run back to
    // (100, 50) as a radius. The chord below uses the same arc without the centre, so its closing
    // edge cuts straight across.
    if (name == "pie") {
        Pts p = arc(50, 50, 50, 50, 0, 270);
        add(p, {{50, 50}});
        return {closed(std::move(p))};
    }
    if (name == "chord") return {closed(arc(50, 50, 50, 50, 0, 270))};
    if (name == "arc") return {open(arc(50, 50, 50, 50, 180, 360))};
    // Three quarters of a circle from (80, 60) round to (40, 20); the tip at (100, 0) fills the
    // open quarter.
    if (name == "teardrop") {
        Pts p = arc(40, 60, 40, 40, 0, 270);
        add(p, {{100, 0}});
        return {closed(std::move(p))};
    }
    if (name == "moon") {
        Pts p = arc(50, 50, 50, 50, -90, 90);
        arc(p, 50, 50, 25, 50, 90, -90);
        return {closed(std::move(p))};
    }
    if (is({"plus", "mathPlus"})) return {closed(plus_outline())};
    if (name == "mathMultiply")
        return {closed(map_points(plus_outline(), [](double x, double y) {
            // Turns the plus by 45 degrees about the centre and shrinks it by the square root of
            // 2, which is why the sums are halved. The point (35, 0) has dx = -15 and dy = -50 and
            // becomes (67.5, 17.5).
            const double dx = x - 50, dy = y - 50;
            return pt(50 + (dx - dy) / 2, 50 + (dx + dy) / 2);
        }))};
    // One path holds both rectangles. The outer one runs clockwise and the inner one
    // anticlockwise, so the middle stays empty under the non-zero and the even-odd fill rule
    // alike. The link between (0, 0) and (15, 15) is walked both ways and adds no area, which is
    // why both corners are repeated.
    if (name == "frame")
        return {closed(list({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}, {15, 15}, {15, 85}, {85, 85}, {85, 15},
                             {15, 15}}))};
    if (name == "gear6") return {closed(gear(24))};
    if (name == "gear9") return {closed(gear(36))};
    static constexpr std::array<std::pair<std::string_view, int>, 6> kPolygons{
        {{"pentagon", 5}, {"hexagon", 6}, {"heptagon", 7}, {"octagon", 8}, {"decagon", 10}, {"dodecagon", 12}}};
    for (auto [n, count] : kPolygons)
        if (name == n) return {closed(ngon(count))};
    if (name == "chevron") return {closed(list({{0, 0}, {65, 0}, {100, 50}, {65, 100}, {0, 100}, {35, 50}}))};
    if (name == "homePlate") return {closed(list({{0, 0}, {65, 0}, {100, 50}, {65, 100}, {0, 100}}))};
    if (is({"trapezoid", "flowChartManualOperation"})) return {closed(list({{0, 0}, {100, 0}, {80, 100}, {20, 100}}))};
    if (name == "nonIsoscelesTrapezoid") return {closed(list({{0, 0}, {70, 0}, {100, 100}, {0, 100}}))};
    if (is({"parallelogram", "flowChartInputOutput"}))
        return {closed(list({{20, 0}, {100, 0}, {80, 100}, {0, 100}}))};
    if (name == "snip2SameRect") return {closed(list({{20, 0}, {80, 0}, {100, 20}, {100, 100}, {0, 100}, {0, 20}}))};
    if (name == "round2SameRect") return {closed(round2_same_rect())};
    // The tip (100, 50) shows what each mapping does: it goes to (50, 0) here, to (50, 100) for
    // the down arrow and to (0, 50) for the left arrow.
    if (name == "upArrow") return {closed(map_points(arrow_base(), [](double x, double y) { return pt(y, 100 - x); }))};
    if (name == "downArrow") return {closed(map_points(arrow_base(), [](double x, double y) { return pt(y, x); }))};
    if (name == "leftArrow") return {closed(map_points(arrow_base(), [](double x, double y) { return pt(100 - x, y); }))};
    if (name == "notchedRightArrow") {
        // A copy is taken because the base list is shared; the extra point between (0, 75) and (0,
        // 25) pushes the tail edge inwards.
        Pts p = arrow_base();
        add(p, {{18, 50}});
        return {closed(std::move(p))};
    }
    // Two bars cover x 0 to 5 and 10 to 18, and the arrow is squeezed to 75 percent so that it
    // starts at 25 and still ends at 100. The bars have the height of its shaft, y 25 to 75.
    if (name == "stripedRightArrow")
        return {closed(rect(0, 25, 5, 50)), closed(rect(10, 25, 8, 50)),
                closed(map_points(arrow_base(), [](double x, double y) { return pt(25 + 0.75 * x, y); }))};
    if (name == "leftRightArrow")
        return {closed(list({{0, 50}, {25, 0}, {25, 25}, {75, 25}, {75, 0}, {100, 50}, {75, 100}, {75, 75}, {25, 75},
                             {25, 100}}))};
    if (name == "upDownArrow")
        return {closed(list({{50, 0}, {0, 25}, {25, 25}, {25, 75}, {0, 75}, {50, 100}, {100, 75}, {75, 75}, {75, 25},
                             {100, 25}}))};
    if (name == "leftRightUpArrow")
        return {closed(list({{50, 0}, {75, 25}, {60, 25}, {60, 65}, {75, 65}, {75, 50}, {100, 75}, {75, 100}, {75, 85},
                             {25, 85}, {25, 100}, {0, 75}, {25, 50}, {25, 65}, {40, 65}, {40, 25}, {25, 25}}))};
    if (name == "bentUpArrow")
        return {closed(
            list({{0, 75}, {65, 75}, {65, 35}, {45, 35}, {75, 0}, {100, 35}, {85, 35}, {85, 100}, {0, 100}}))};
    if (name == "quadArrow")
        return {closed(list({{50, 0},  {70, 20},  {60, 20}, {60, 40}, {80, 40}, {80, 30}, {100, 50}, {80, 70},
                             {80, 60}, {60, 60},  {60, 80}, {70, 80}, {50, 100}, {30, 80}, {40, 80},  {40, 60},
                             {20, 60}, {20, 70},  {0, 50},  {20, 30}, {20, 40}, {40, 40}, {40, 20},  {30, 20}}))};
    if (name == "mathMinus") return {closed(rect(0, 35, 100, 30))};
    if (name == "mathEqual") return {closed(rect(0, 20, 100, 20)), closed(rect(0, 60, 100, 20))};
    if (name == "mathNotEqual")
        return {closed(rect(0, 20, 100, 20)), closed(rect(0, 60, 100, 20)),
                closed(list({{65, 0}, {85, 0}, {35, 100}, {15, 100}}))};
    if (name == "mathDivide")
        return {closed(rect(0, 40, 100, 20)), closed(arc(50, 15, 10, 10, 0, 360)), closed(arc(50, 85, 10, 10, 0, 360))};
    if (name == "wedgeRectCallout") {
        Pts p = list({{0, 0}, {100, 0}, {100, 75}});
        p.insert(p.end(), callout_tail().begin(), callout_tail().end());
        return {closed(std::move(p))};
    }
    if (name == "wedgeRoundRectCallout") {
        // Scaling y by 0.75 puts the bottom edge at 75, where the tail expects it. The bottom left
        // corner is dropped because the tail ends with it; left in, the outline would run to that
        // corner and back again.
        Pts p = map_points(round2_same_rect(), [](double x, double y) { return pt(x, y * 0.75); });
        p.pop_back();
        p.insert(p.end(), callout_tail().begin(), callout_tail().end());
        return {closed(std::move(p))};
    }
    if (name == "wedgeEllipseCallout") {
        // Sweeps 315 degrees, from 117 round to 432, which is 72 after a full turn. The gap of 45
        // degrees at the bottom is where the tail leaves and rejoins the ellipse.
        Pts p = arc(50, 37.5, 50, 37.5, 117, 432);
        add(p, {{20, 100}, {25, 70}});
        return {closed(std::move(p))};
    }
    if (name == "flowChartProcess") return {closed(rect(0, 0, 100, 100))};
    if (name == "flowChartDecision") return {closed(list({{50, 0}, {100, 50}, {50, 100}, {0, 50}}))};
    if (name == "flowChartMerge") return {closed(list({{0, 0}, {100, 0}, {50, 100}}))};
    if (name == "flowChartExtract") return {closed(list({{50, 0}, {100, 100}, {0, 100}}))};
    // The edges from (100, 0) to (0, 100) and from (100, 100) back to (0, 0) cross at the centre
    // on purpose, which makes two triangles meeting tip to tip.
    if (name == "flowChartCollate") return {closed(list({{0, 0}, {100, 0}, {0, 100}, {100, 100}}))};
    if (name == "flowChartPreparation")
        return {closed(list({{20, 0}, {80, 0}, {100, 50}, {80, 100}, {20, 100}, {0, 50}}))};
    if (name == "flowChartManualInput") return {closed(list({{0, 25}, {100, 0}, {100, 100}, {0, 100}}))};
    if (name == "flowChartOffpageConnector")
        return {closed(list({{0, 0}, {100, 0}, {100, 60}, {50, 100}, {0, 60}}))};
    if (name == "flowChartConnector") return {closed(arc(50, 50, 50, 50, 0, 360))};
    if (name == "flowChartTerminator") {
        Pts p = arc(25, 50, 25, 50, 90, 270);
        // The end is 450 and not 90, because the arc runs between the two numbers as given: 270 to
        // 90 would go back over the left side instead of round the right.
        arc(p, 75, 50, 25, 50, 270, 450);
        return {closed(std::move(p))};
    }
    if (name == "flowChartDelay") {
        Pts p = list({{0, 0}, {50, 0}});
        arc(p, 50, 50, 50, 50, -90, 90);
        add(p, {{0, 100}});
        return {closed(std::move(p))};
    }
    if (name == "flowChartSort")
        return {closed(list({{50, 0}, {100, 50}, {50, 100}, {0, 50}})), open(list({{0, 50}, {100, 50}}))};
    if (name == "flowChartOr")
        return {closed(arc(50, 50, 50, 50, 0, 360)), open(list({{0, 50}, {100, 50}})), open(list({{50, 0}, {50, 100}}))};
    // The ends of the cross lie on the circle: 50 - 50 / sqrt(2) is about 14.65, and 85.35 is its
    // mirror.
    if (name == "flowChartSummingJunction")
        return {closed(arc(50, 50, 50, 50, 0, 360)), open(list({{14.65, 14.65}, {85.35, 85.35}})),
                open(list({{85.35, 14.65}, {14.65, 85.35}}))};
    if (name == "flowChartInternalStorage")
        return {closed(rect(0, 0, 100, 100)), open(list({{15, 0}, {15, 100}})), open(list({{0, 20}, {100, 20}}))};
    if (name == "flowChartPredefinedProcess")
        return {closed(rect(0, 0, 100, 100)), open(list({{15, 0}, {15, 100}})), open(list({{85, 0}, {85, 100}}))};
    if (name == "flowChartMagneticDisk") {
        Pts p = list({{0, 15}, {0, 85}});
        // Falling angles from 180 to 0 pass through 90, the lowest point, so the base bulges down
        // to y = 100. The arc from 0 to -180 passes the highest point in the same way. The second
        // path draws the whole rim of the lid.
        arc(p, 50, 85, 50, 15, 180, 0);
        add(p, {{100, 15}});
        arc(p, 50, 15, 50, 15, 0, -180);
        return {closed(std::move(p)), closed(arc(50, 15, 50, 15, 0, 360))};
    }
    if (name == "flowChartPunchedTape") return {closed(punched_tape())};
    // A single page fills the whole box; only the stack keeps the page small
    // so that the pages behind it show.
    if (name == "flowChartDocument")
        return {closed(map_points(document_page(0),
                                  [](double x, double y) { return pt(x * 100 / 88, (y - 12) * 100 / 78); }))};
    // The pages are listed from the back to the front, with the unshifted one last.
    if (name == "flowChartMultidocument")
        return {closed(document_page(12)), closed(document_page(6)), closed(document_page(0))};
    return {};
}

// "val" then a whole signed 64-bit number, white space around either part.
std::optional<int64_t> parse_val_formula(std::string_view fmla) {
    // White space between "val" and the number is optional, so "val 50000" and "val50000" both
    // give 50000. Only one sign is taken off, so "val --5" fails the digit check.
    fmla = trim_unicode_space(fmla);
    if (!fmla.starts_with("val")) return std::nullopt;
    std::string_view n = trim_unicode_space(fmla.substr(3));
    bool negative = false;
    if (!n.empty() && (n[0] == '+' || n[0] == '-')) {
        negative = n[0] == '-';
        n.remove_prefix(1);
    }
    if (n.empty() || !std::ranges::all_of(n, [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    uint64_t v = 0;
    for (char c : n) {
        const uint64_t d = static_cast<uint64_t>(c - '0');
        // Tests before multiplying whether v * 10 + d would pass the largest unsigned value, since
        // unsigned arithmetic would wrap without notice.
        if (v > (UINT64_MAX - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    if (negative) {
        // The magnitude of INT64_MIN is one more than INT64_MAX, so it cannot be made by negating
        // an int64_t and is returned directly.
        if (v > uint64_t{INT64_MAX} + 1) return std::nullopt;
        return v == uint64_t{INT64_MAX} + 1 ? INT64_MIN : -static_cast<int64_t>(v);
    }
    if (v > uint64_t{INT64_MAX}) return std::nullopt;
    return static_cast<int64_t>(v);
}

bool has_element_child(const XmlElement& e) {
    return std::ranges::any_of(e.children, [](const XmlNode& n) { return n.is_element(); });
}

// Infinity becomes 0 like NaN and negative sizes, not the upper limit; only finite sizes are
// capped.
float usable_size(float v) {
    if (!std::isfinite(v) || v < 0) return 0;
    return std::min(v, 1'000'000.0f);
}

}  // namespace

std::optional<doc::Freeform> preset_geometry_outline(std::string_view name) {
    std::vector<FreePath> paths = outline_paths(name);
    if (paths.empty()) return std::nullopt;
    doc::Freeform f;
    f.w = 100;
    f.h = 100;
    f.alpha = 1;
    f.paths = std::move(paths);
    return f;
}

// The first `a:gd` with the name decides: if its formula is missing or unreadable the result is
// none, even when a later one of the same name would read.
std::optional<int64_t> read_adjust_values(const XmlElement& geom, std::string_view name) {
    const XmlElement* av = xml_find_child(geom, "a:avLst");
    if (av == nullptr || !has_element_child(*av)) return std::nullopt;
    for (const XmlNode& n : av->children) {
        const XmlElement* gd = n.element();
        if (gd == nullptr || gd->name != "a:gd" || xml_attr(*gd, "name") != name) continue;
        const auto fmla = xml_attr(*gd, "fmla");
        return fmla ? parse_val_formula(*fmla) : std::nullopt;
    }
    return std::nullopt;
}

// An unknown preset gives none, but a bad adjust value is only skipped, so the warp keeps what it
// had for that value. The readable ones are applied in document order.
std::optional<doc::TextWarp> read_text_warp(const XmlElement& warp) {
    const auto prst = xml_attr(warp, "prst");
    if (!prst) return std::nullopt;
    std::optional<doc::TextWarp> out = doc::text_warp_from_preset(*prst);
    if (!out) return std::nullopt;
    if (const XmlElement* av = xml_find_child(warp, "a:avLst")) {
        for (const XmlNode& n : av->children) {
            const XmlElement* gd = n.element();
            if (gd == nullptr || gd->name != "a:gd") continue;
            const auto name = xml_attr(*gd, "name");
            const auto fmla = xml_attr(*gd, "fmla");
            if (!name || !fmla) continue;
            if (auto v = parse_val_formula(*fmla)) doc::text_warp_set_adj(*out, *name, *v);
        }
    }
    return out;
}

std::optional<std::vector<doc::PointF>> shape_outline_points(doc::ShapeKind kind, float width, float height,
                                                             std::optional<uint32_t> corner) {
    using K = doc::ShapeKind;
    const double w = usable_size(width), h = usable_size(height);
    switch (kind) {
        case K::RoundedRectangle: {
            // The corner value counts in 1/100000 of the shorter side and is capped at half of it,
            // so opposite arcs can meet but not overlap.
            const double f = corner ? std::min<uint32_t>(*corner, 50000) / 100000.0 : 0.16;
            const double r = f * std::min(w, h);
            // One radius in points becomes two fractions, which keeps the corners circular once
            // the outline is stretched to the shape. For 200 x 100 and a corner of 25000, r is 25,
            // rx 0.125 and ry 0.25. With a zero side both are 0 and the points collapse onto the
            // four corners.
            const double rx = (w > 0 && h > 0) ? r / w : 0;
            const double ry = (w > 0 && h > 0) ? r / h : 0;
            // The centres start at the bottom right and go clockwise, in step with the quarter
            // turns of the loop; another order would join the arcs wrongly.
            const std::array<std::pair<double, double>, 4> centres{
                {{1 - rx, 1 - ry}, {rx, 1 - ry}, {rx, ry}, {1 - rx, ry}}};
            Pts out;
            for (size_t q = 0; q < 4; ++q)
                for (int i = 0; i < 7; ++i) {
                    const double t = (90.0 * q + 15.0 * i) * kDeg;
                    out.push_back(pt(centres[q].first + rx * std::cos(t), centres[q].second + ry * std::sin(t)));
                }
            return out;
        }
        case K::Ellipse:
        case K::FlowchartOr: {
            Pts out;
            for (int i = 0; i < 48; ++i) {
                const double t = 360.0 * i / 48 * kDeg;
                out.push_back(pt(0.5 + 0.5 * std::cos(t), 0.5 + 0.5 * std::sin(t)));
            }
            return out;
        }
        case K::Triangle: return list({{0.5, 0}, {1, 1}, {0, 1}});
        case K::RightTriangle: return list({{0, 0}, {1, 1}, {0, 1}});
        case K::Diamond: return list({{0.5, 0}, {1, 0.5}, {0.5, 1}, {0, 0.5}});
        case K::Arrow: {
            // The head is as long as half the shape's height, given as a fraction of the width:
            // 200 x 100 gives 0.25, so it starts at x = 0.75. From a height of twice the width the
            // cap leaves no shaft.
            const double v = w > 0 ? std::min(0.5 * h / w, 1.0) : 0.5;
            return list({{0, 0.3}, {1 - v, 0.3}, {1 - v, 0}, {1, 0.5}, {1 - v, 1}, {1 - v, 0.7}, {0, 0.7}});
        }
        case K::Star:
            return list({{0.5, 0},
                         {0.6176, 0.3382},
                         {0.9755, 0.3455},
                         {0.6902, 0.5618},
                         {0.7939, 0.9045},
                         {0.5, 0.7},
                         {0.2061, 0.9045},
                         {0.3098, 0.5618},
                         {0.0245, 0.3455},
                         {0.3824, 0.3382}});
        // Four cubic Bezier curves joined end to end. Each is sampled at t = 0 to 0.9, because its
        // end point is the start of the next one, and the last ends where the first began; this
        // gives 40 points without repeats.
        case K::Heart: {
            static constexpr std::array<std::array<std::pair<double, double>, 4>, 4> kSegments{{
                {{{0.5, 0.3}, {0.5, 0}, {0, 0}, {0, 0.3}}},
                {{{0, 0.3}, {0, 0.6}, {0.4, 0.75}, {0.5, 1}}},
                {{{0.5, 1}, {0.6, 0.75}, {1, 0.6}, {1, 0.3}}},
                {{{1, 0.3}, {1, 0}, {0.5, 0}, {0.5, 0.3}}},
            }};
            Pts out;
            for (const auto& s : kSegments)
                for (int i = 0; i < 10; ++i) {
                    const double t = i / 10.0, u = 1 - t;
                    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
                    out.push_back(pt(a * s[0].first + b * s[1].first + c * s[2].first + d * s[3].first,
                                     a * s[0].second + b * s[1].second + c * s[2].second + d * s[3].second));
                }
            return out;
        }
        case K::Cube:
        case K::Can: {
            // The solid silhouette, for a size that has one.
            float sw = usable_size(width), sh = usable_size(height);
            // If either side is unusable both become 1, so the solid is worked out for a square
            // and not for a shape with one flat side.
            if (!(sw > 0) || !(sh > 0)) sw = sh = 1;
            return doc::solid_shape_outline_points(kind, sw, sh);
        }
        default: return std::nullopt;
    }
}

// Appends to out without clearing it. A range whose first index is above its last adds nothing.
void arc_points(const std::optional<ArcSpec>& outer, const std::optional<ArcSpec>& inner, std::vector<PointD>& out) {
    const auto at = [&](const ArcSpec& a, uint32_t i) {
        // Index 36 is the end of the sweep: with start 180 and sweep 180, index 18 lies at 270
        // degrees, the top.
        const double t = (a.start + i * a.sweep / 36.0) * kDeg;
        out.emplace_back(a.cx + a.rx * std::cos(t), a.cy + a.ry * std::sin(t));
    };
    // The counter is 64 bits wide because a 32-bit one would wrap to 0 after the largest last
    // index and never end the loop.
    if (outer)
        for (uint64_t i = outer->first; i <= outer->last; ++i) at(*outer, static_cast<uint32_t>(i));
    // The test compares before it decrements, so indices 2 to 4 are visited as 4, 3, 2, and a
    // first index of 0 is still reached.
    if (inner && inner->first <= inner->last)
        for (uint64_t i = inner->last + uint64_t{1}; i-- > inner->first;) at(*inner, static_cast<uint32_t>(i));
}

}  // namespace tressel::docx

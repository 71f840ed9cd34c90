/*
 * Converts a `dsp:drawing` tree into graphics items in points, shrunk to fit a frame.
 * read_smartart_drawing_shapes first collects the shapes with the transforms of their groups, then
 * measures how far they reach, and only then draws each one, because the common scale depends on
 * all of them. read_smartart_drawing_shape turns one shape into a picture, an outline, a basic
 * shape or polygons, followed by its text. render_smartart_shapes writes a spec as XML and sends
 * it down the same path. Collected shapes point into the XML tree, which must outlive them.
 */
#include "docx/smart_art/drawing_shapes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

#include "docx/drawing/geometry.h"
#include "docx/drawing/transform.h"
#include "docx/read/color_services.h"
#include "docx/smart_art/drawing_part.h"
#include "docx/values.h"

namespace tressel::docx {

namespace {

using doc::GraphicItem;
using doc::Rgb;
using doc::ShapeKind;
using Local = std::pair<double, double>;

constexpr double kDeg = 0.017453292519943295;
constexpr double kMaxPt = 14'400;

// std::clamp returns NaN unchanged, so NaN has to be dealt with before the call, as
// Placement::place does.
float clamp_pt(double v) { return static_cast<float>(std::clamp(v, -kMaxPt, kMaxPt)); }
// Stops negative guide values from pushing a corner outside the box; callers add the upper limit
// themselves.
double pos(double v) { return std::max(v, 0.0); }

bool attr_is_true(const XmlElement* e, std::string_view name) {
    if (!e) return false;
    const auto v = xml_attr(*e, name);
    return v && (*v == "1" || *v == "true");
}

// The first child of `e` whose name is one of `names`.
const XmlElement* first_child_of(const XmlElement* e, std::initializer_list<std::string_view> names) {
    // Document order decides, not the order of `names`: the earliest matching child wins.
    if (!e) return nullptr;
    for (const XmlNode& n : e->children) {
        const XmlElement* c = n.element();
        if (!c) continue;
        for (std::string_view name : names)
            if (c->name == name) return c;
    }
    return nullptr;
}

// Accepts null and passes it on, so lookups can be chained through elements that may be absent.
const XmlElement* child(const XmlElement* e, std::string_view name) { return e ? xml_find_child(*e, name) : nullptr; }

// A colour from a style reference (`a:fillRef`, `a:lnRef`): "0" is none.
std::optional<Rgb> style_ref_color(const XmlElement& shape, std::string_view ref, std::span<const Rgb> palette) {
    const XmlElement* r = child(child(&shape, "dsp:style"), ref);
    // Only a written "0" means none; a reference without idx still has its colour read.
    if (!r || xml_attr(*r, "idx") == std::optional<std::string_view>("0")) return std::nullopt;
    const auto c = read_drawingml_color(*r, palette);
    return c ? std::optional<Rgb>(c->rgb) : std::nullopt;
}

// The paint of one shape, shared by all of its paths. The stroke width is in points, and its
// default stands when the line gives no readable width.
struct Look {
    std::optional<Rgb> fill;
    std::optional<uint32_t> fill_alpha;
    std::optional<Rgb> stroke;
    float stroke_width = 0.75f;
};

// Places local points of the unclamped box (x0, y0, w, h), flipped and
// turned about its centre.
struct Placement {
    // The box is kept in doubles and unclamped, since clamping before the turn would distort the
    // shape; theta is in degrees.
    double x0 = 0, y0 = 0, w = 0, h = 0;
    double theta = 0;
    bool flip_h = false, flip_v = false;

    std::pair<float, float> place(Local p) const {
        // Flips come first, in local coordinates, and the turn second; swapping them would change
        // the result for a shape with both. Example: in a 100 x 50 box at the origin turned by 90,
        // the corner (0, 0) lies (-50, -25) from the centre and lands at (75, -25).
        double x = flip_h ? w - p.first : p.first;
        double y = flip_v ? h - p.second : p.second;
        const double dx = x - w / 2, dy = y - h / 2;
        const double t = theta * kDeg;
        const double X = x0 + w / 2 + dx * std::cos(t) - dy * std::sin(t);
        const double Y = y0 + h / 2 + dx * std::sin(t) + dy * std::cos(t);
        return {std::isnan(X) ? 0.0f : clamp_pt(X), std::isnan(Y) ? 0.0f : clamp_pt(Y)};
    }
};

void push_path(const std::vector<Local>& pts, bool closed, const Placement& pl, const Look& look,
               std::vector<GraphicItem>& items) {
    if (pts.empty()) return;
    doc::item::Path path;
    for (size_t i = 0; i < pts.size(); ++i) {
        const auto [x, y] = pl.place(pts[i]);
        if (i == 0) path.segs.push_back(doc::seg::Move{x, y});
        else path.segs.push_back(doc::seg::Line{x, y});
    }
    if (closed) path.segs.push_back(doc::seg::Close{});
    // An open path never gets a fill, even when the look has one, so a connector is drawn as a
    // bare stroke.
    if (closed) path.fill = look.fill;
    path.fill_alpha = look.fill_alpha;
    path.stroke = look.stroke;
    path.stroke_width = look.stroke_width;
    items.push_back(std::move(path));
}

// Appends n points, the last at from_deg + step_deg * (n - 1). Steps of 15 with n = 7 therefore
// cover exactly a quarter turn, both ends included. As y grows downwards, rising angles run
// clockwise.
void arc(std::vector<Local>& out, double cx, double cy, double rx, double ry, double from_deg, double step_deg, int n) {
    for (int i = 0; i < n; ++i) {
        const double phi = (from_deg + step_deg * i) * kDeg;
        out.emplace_back(cx + rx * std::cos(phi), cy + ry * std::sin(phi));
    }
}

// Angles of "pie" and "blockArc": start and sweep in degrees.
std::pair<double, double> arc_angles(const XmlElement* geom, double adj1, double adj2) {
    // Guides are in 60,000ths of a degree. The sweep is brought into 0 to 360: the blockArc
    // defaults give start 180 and end 0, a difference of -180 and so a sweep of 180. Equal angles
    // give an empty sweep, not a full circle.
    const double s = adjust_guide_value(geom, "adj1", adj1) / 60'000.0;
    double sweep = std::fmod(adjust_guide_value(geom, "adj2", adj2) / 60'000.0 - s, 360.0);
    if (sweep < 0) sweep += 360.0;
    return {s, sweep};
}

// Outline of a six-toothed wheel. a1 is the tooth height and a2 the inset of each tip corner, both
// as shares of the shorter side. A size that is zero, negative or not finite gives no points, and
// push_path then adds nothing.
std::vector<Local> gear6(double w, double h, double a1, double a2) {
    std::vector<Local> out;
    if (!(std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0)) return out;
    // With a1 at most 0.2, the radii below stay at 0.3 of the shorter side or more, so the body
    // cannot vanish.
    a1 = std::clamp(a1, 0.0, 0.2);
    a2 = std::clamp(a2, 0.0, 0.05358);
    const double ss = std::min(w, h);
    const double th = a1 * ss, lw = a2 * ss;
    const double rx = w / 2 - th, ry = h / 2 - th;
    const double beta = std::atan2((th + lw) / 2, std::min(rx, ry));
    const double gap = std::max(0.0, 60 * kDeg - 2 * beta);
    // The number of chords between two teeth grows with the radius, within 4 to 128. For 100 x 100
    // and the default guides, the radius is 35, the gap about 30.4 degrees and the count 12.
    const double n = std::clamp(std::ceil(gap * std::sqrt(std::max(rx, ry) / 0.08)), 4.0, 128.0);
    const int steps = std::isfinite(n) ? static_cast<int>(n) : 4;
    for (int i = 0; i < 6; ++i) {
        const double phi = (i * 60.0 - 30.0) * kDeg;
        const Local p1{w / 2 + rx * std::cos(phi - beta), h / 2 + ry * std::sin(phi - beta)};
        const Local p2{w / 2 + rx * std::cos(phi + beta), h / 2 + ry * std::sin(phi + beta)};
        const double dx = p2.first - p1.first, dy = p2.second - p1.second;
        const double len = std::sqrt(dx * dx + dy * dy);
        // A zero-length tooth base would divide by zero; a zero direction makes the tip corners
        // fall on the base instead.
        const Local u = len > 0 ? Local{dx / len, dy / len} : Local{0, 0};
        // The base direction turned by a quarter and scaled to the tooth height. Teeth are visited
        // by rising angle, so this points away from the centre: the bottom tooth runs from right
        // to left, (-1, 0), and gets (0, th).
        const Local nrm{u.second * th, -u.first * th};
        out.push_back(p1);
        out.emplace_back(p1.first + u.first * lw + nrm.first, p1.second + u.second * lw + nrm.second);
        out.emplace_back(p2.first - u.first * lw + nrm.first, p2.second - u.second * lw + nrm.second);
        out.push_back(p2);
        // The body's arc up to the next tooth; its last point coincides with that tooth's p1, so
        // the outline has no break.
        for (int k = 1; k <= steps; ++k) {
            const double psi = phi + beta + gap * k / steps;
            out.emplace_back(w / 2 + rx * std::cos(psi), h / 2 + ry * std::sin(psi));
        }
    }
    return out;
}

// The polygon of a preset in local points; `closed` is set for all but lines.
std::vector<std::vector<Local>> preset_polygons(std::string_view name, const XmlElement* geom, double w, double h,
                                                bool& closed) {
    closed = true;
    // Many guides are shares of the shorter side, so corners and arrow heads keep their
    // proportions when only the longer side grows.
    const double ss = std::min(w, h);
    const auto a = [&](std::string_view guide, double fallback) { return adjust_guide_value(geom, guide, fallback) / 100'000.0; };
    using P = std::vector<Local>;
    if (name == "line" || name == "straightConnector1") {
        closed = false;
        return {P{{0, 0}, {w, h}}};
    }
    if (name == "rtTriangle") return {P{{0, 0}, {0, h}, {w, h}}};
    if (name == "diamond") return {P{{w / 2, 0}, {w, h / 2}, {w / 2, h}, {0, h / 2}}};
    if (name == "triangle") {
        const double t = std::min(pos(w * a("adj", 50'000)), pos(w));
        return {P{{t, 0}, {w, h}, {0, h}}};
    }
    if (name == "pentagon") {
        P out;
        for (double phi : {-90.0, -18.0, 54.0, 126.0, 198.0})
            out.emplace_back(w / 2 + w / 2 * std::cos(phi * kDeg), h / 2 + h / 2 * std::sin(phi * kDeg));
        return {out};
    }
    if (name == "chevron") {
        // The notch and the point share one depth: 120 x 40 with the default guide gives t = 20,
        // so the upper edge ends at x = 100 and the point lies at (120, 20).
        const double t = std::min(pos(ss * a("adj", 50'000)), pos(w));
        return {P{{0, 0}, {w - t, 0}, {w, h / 2}, {w - t, h}, {0, h}, {t, h / 2}}};
    }
    if (name == "hexagon") {
        // Both ends are cut by t, so half the width is the limit; beyond it the two cuts would
        // cross.
        const double t = std::min(pos(ss * a("adj", 25'000)), pos(w / 2));
        return {P{{0, h / 2}, {t, 0}, {w - t, 0}, {w, h / 2}, {w - t, h}, {t, h}}};
    }
    if (name == "homePlate") {
        const double t = w - std::min(pos(ss * a("adj", 50'000)), pos(w));
        return {P{{0, 0}, {t, 0}, {w, h / 2}, {t, h}, {0, h}}};
    }
    if (name == "trapezoid") {
        const double t = std::min(pos(ss * a("adj", 25'000)), pos(w / 2));
        return {P{{0, h}, {t, 0}, {w - t, 0}, {w, h}}};
    }
    if (name == "parallelogram") {
        const double t = std::min(pos(ss * a("adj", 25'000)), pos(w));
        return {P{{0, h}, {t, 0}, {w, 0}, {w - t, h}}};
    }
    if (name == "roundRect") {
        // Half the shorter side is the largest radius at which neighbouring corners still fit. The
        // four arcs follow in clockwise order, and the straight sides arise between the end of one
        // and the start of the next.
        const double r = std::min(pos(ss * a("adj", 16'667)), pos(ss / 2));
        P out;
        arc(out, w - r, r, r, r, -90, 15, 7);
        arc(out, w - r, h - r, r, r, 0, 15, 7);
        arc(out, r, h - r, r, r, 90, 15, 7);
        arc(out, r, r, r, r, 180, 15, 7);
        return {out};
    }
    if (name == "round2SameRect") {
        const XmlElement* av = geom ? xml_find_child(*geom, "a:avLst") : nullptr;
        // Any element in a:avLst selects the plain rectangle below; its values are not read.
        // Without one, the two upper corners are rounded by a sixth of the shorter side.
        const bool explicit_guides = av && std::any_of(av->children.begin(), av->children.end(),
                                                       [](const XmlNode& n) { return n.is_element(); });
        if (explicit_guides) return {P{{0, 0}, {w, 0}, {w, h}, {0, h}}};
        const double r = ss / 6;
        P out;
        arc(out, r, r, r, r, 180, 15, 7);
        arc(out, w - r, r, r, r, 270, 15, 7);
        out.emplace_back(w, h);
        out.emplace_back(0, h);
        return {out};
    }
    if (name == "mathPlus") {
        // Half the bar thickness. The cap equals the bars' span, 0.86745 - 0.13255, so in a square
        // the plus can at most fill up to a solid block.
        const double d = ss * std::clamp(a("adj1", 23'520), 0.0, 0.7349) / 2;
        const double x1 = 0.13255 * w, x4 = 0.86745 * w, y1 = 0.13255 * h, y4 = 0.86745 * h;
        const double cx = w / 2, cy = h / 2;
        return {P{{x1, cy - d}, {cx - d, cy - d}, {cx - d, y1}, {cx + d, y1}, {cx + d, cy - d}, {x4, cy - d},
                  {x4, cy + d}, {cx + d, cy + d}, {cx + d, y4}, {cx - d, y4}, {cx - d, cy + d}, {x1, cy + d}}};
    }
    if (name == "mathEqual") {
        const double a1 = std::clamp(a("adj1", 23'520), 0.0, 0.36745);
        // The gap may take only what the two bars leave of the height. At height 100 the defaults
        // give bars from 20.6 to 44.12 and from 55.88 to 79.4.
        const double a2 = std::clamp(a("adj2", 11'760), 0.0, 1 - 2 * a1);
        const double y2 = (0.5 - a2 / 2) * h, y3 = (0.5 + a2 / 2) * h, y1 = y2 - a1 * h, y4 = y3 + a1 * h;
        const double x1 = 0.13255 * w, x4 = 0.86745 * w;
        return {P{{x1, y1}, {x4, y1}, {x4, y2}, {x1, y2}}, P{{x1, y3}, {x4, y3}, {x4, y4}, {x1, y4}}};
    }
    if (name == "pie") {
        const auto [s, sweep] = arc_angles(geom, 0, 16'200'000);
        // The centre comes first, so closing the path draws the second straight edge of the slice.
        P out{{w / 2, h / 2}};
        for (int i = 0; i <= 36; ++i) {
            const double t = (s + sweep * i / 36) * kDeg;
            out.emplace_back(w / 2 + w / 2 * std::cos(t), h / 2 + h / 2 * std::sin(t));
        }
        return {out};
    }
    if (name == "blockArc") {
        const auto [s, sweep] = arc_angles(geom, 10'800'000, 0);
        // Ring thickness, at most half the shorter side, so that neither inner radius turns
        // negative.
        const double t = std::min(pos(ss * a("adj3", 25'000)), pos(ss / 2));
        P out;
        for (int i = 0; i <= 36; ++i) {
            const double u = (s + sweep * i / 36) * kDeg;
            out.emplace_back(w / 2 + w / 2 * std::cos(u), h / 2 + h / 2 * std::sin(u));
        }
        // The inner edge runs backwards from where the outer one ended; in the same direction, the
        // joining edges would cross the ring.
        for (int i = 36; i >= 0; --i) {
            const double u = (s + sweep * i / 36) * kDeg;
            out.emplace_back(w / 2 + (w / 2 - t) * std::cos(u), h / 2 + (h / 2 - t) * std::sin(u));
        }
        return {out};
    }
    if (name == "gear6") return {gear6(w, h, a("adj1", 15'000), a("adj2", 3'526))};
    // All six arrows are built lying along x with length L and thickness T, then mirrored or
    // transposed. A downArrow 40 wide and 100 high has L = 100, T = 40 and a head of 20; its tip
    // (100, 20) becomes (20, 100) once the coordinates are swapped.
    const bool across = name == "downArrow" || name == "upArrow" || name == "upDownArrow";
    if (name == "rightArrow" || name == "leftArrow" || name == "downArrow" || name == "upArrow" ||
        name == "leftRightArrow" || name == "upDownArrow") {
        const double L = across ? h : w, T = across ? w : h;
        // Capped at half the length, so the heads of a double arrow can meet but not overlap.
        const double head = std::min(pos(ss * a("adj2", 50'000)), pos(L / 2));
        const double half = std::min(pos(T * a("adj1", 50'000) / 2), pos(T / 2));
        const double s1 = T / 2 - half, s2 = T / 2 + half, k = L - head;
        P pts;
        if (name == "leftRightArrow" || name == "upDownArrow") {
            pts = {{0, T / 2}, {head, 0}, {head, s1}, {L - head, s1}, {L - head, 0}, {L, T / 2},
                   {L - head, T}, {L - head, s2}, {head, s2}, {head, T}};
        } else {
            pts = {{0, s1}, {k, s1}, {k, 0}, {L, T / 2}, {k, T}, {k, s2}, {0, s2}};
            if (name == "leftArrow")
                for (auto& p : pts) p.first = w - p.first;
        }
        if (across) {
            for (auto& p : pts) std::swap(p.first, p.second);
            // Mirrored after the swap, because only then does `second` run along the arrow's
            // height.
            if (name == "upArrow")
                for (auto& p : pts) p.second = h - p.second;
        }
        return {pts};
    }
    // Names without a branch above end up as their full box, so a flip or turn can still be
    // applied to it.
    return {P{{0, 0}, {w, 0}, {w, h}, {0, h}}};
}

}  // namespace

std::optional<doc::ShapeKind> shape_kind_for_preset(std::string_view name) {
    // Presets that preset_polygons draws. A new polygon branch there needs its name here too, or
    // an upright shape is drawn as a Rectangle instead.
    static constexpr std::string_view kNone[] = {
        "pie",       "line",       "gear6",      "upArrow",      "chevron",       "hexagon",        "pentagon",
        "blockArc",  "mathPlus",   "leftArrow",  "downArrow",    "homePlate",     "trapezoid",      "rightArrow",
        "rtTriangle", "upDownArrow", "parallelogram", "leftRightArrow", "round2SameRect", "straightConnector1"};
    if (name == "roundRect") return doc::ShapeKind::RoundedRectangle;
    if (name == "ellipse") return doc::ShapeKind::Ellipse;
    if (name == "triangle") return doc::ShapeKind::Triangle;
    if (name == "diamond") return doc::ShapeKind::Diamond;
    if (name == "cube") return doc::ShapeKind::Cube;
    if (name == "can") return doc::ShapeKind::Can;
    if (name == "bevel") return doc::ShapeKind::Bevel;
    if (name == "star4" || name == "star5" || name == "star6") return doc::ShapeKind::Star;
    if (name == "heart") return doc::ShapeKind::Heart;
    if (std::find(std::begin(kNone), std::end(kNone), name) != std::end(kNone)) return std::nullopt;
    return doc::ShapeKind::Rectangle;
}

// Value of the first guide with this name. If its formula is not "val" and a finite number, the
// fallback is used and later guides of the same name are not tried. "val 50000" gives 50000;
// scaling is left to the caller.
double adjust_guide_value(const XmlElement* geom, std::string_view name, double fallback) {
    const XmlElement* av = geom ? xml_find_child(*geom, "a:avLst") : nullptr;
    if (!av) return fallback;
    for (const XmlNode& n : av->children) {
        const XmlElement* gd = n.element();
        if (!gd || gd->name != "a:gd" || xml_attr(*gd, "name") != std::optional<std::string_view>(name)) continue;
        const std::string_view fmla = xml_attr(*gd, "fmla").value_or("");
        if (fmla.size() < 4 || !fmla.starts_with("val ")) return fallback;
        std::string_view rest = fmla.substr(4);
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
        while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
        double v = 0;
        // std::from_chars does not accept a leading plus sign, so it is stepped over here.
        const char* first = rest.data() + (!rest.empty() && rest[0] == '+' ? 1 : 0);
        const auto r = std::from_chars(first, rest.data() + rest.size(), v);
        // Comparing the end pointer rejects trailing text, so "val 50x" is not taken as 50.
        if (rest.empty() || r.ec != std::errc{} || r.ptr != rest.data() + rest.size() || !std::isfinite(v)) return fallback;
        return std::clamp(v, -1e9, 1e9);
    }
    return fallback;
}

void read_smartart_drawing_shape(const XmlElement& shape, const DrawingTransform& t, const DrawingBox& box,
                                 std::span<const doc::Rgb> palette, float text_scale, const MediaResolver& resolve_media,
                                 std::vector<doc::GraphicItem>& items) {
    // 1. The box in output points.
    const double px0 = box.x * t.scale_x + t.offset_x, py0 = box.y * t.scale_y + t.offset_y;
    const double px1 = (box.x + box.width) * t.scale_x + t.offset_x;
    const double py1 = (box.y + box.height) * t.scale_y + t.offset_y;
    // Orders the two mapped edges, so a negative scale or extent still gives a box with
    // non-negative sides. A NaN edge takes the other's value; if both are NaN, the check below
    // drops the shape along with its text.
    const auto lo_hi = [](double a, double b) {
        if (std::isnan(a)) a = b;
        if (std::isnan(b)) b = a;
        return std::pair{std::min(a, b), std::max(a, b)};
    };
    const auto [lx, hx] = lo_hi(px0, px1);
    const auto [ly, hy] = lo_hi(py0, py1);
    if (!std::isfinite(lx) || !std::isfinite(ly) || !std::isfinite(hx) || !std::isfinite(hy)) return;
    Placement pl{lx, ly, hx - lx, hy - ly};
    // The clamped box serves picture and basic shape items; paths go through `pl` and are clamped
    // point by point.
    const doc::Quad rect{clamp_pt(pl.x0), clamp_pt(pl.y0), clamp_pt(pl.w), clamp_pt(pl.h)};

    // 2. Rotation and flips.
    const XmlElement* sp_pr = child(&shape, "dsp:spPr");
    const XmlElement* xfrm = child(sp_pr, "a:xfrm");
    if (xfrm) {
        if (auto rot = xml_attr(*xfrm, "rot"))
            if (auto v = parse_xml_int(*rot)) {
                // % keeps the sign, so negative turns are lifted into one full turn: -5400000
                // becomes 16200000, which is 270 degrees.
                int64_t r = *v % 21'600'000;
                if (r < 0) r += 21'600'000;
                pl.theta = static_cast<double>(r) / 60'000.0;
            }
        pl.flip_h = attr_is_true(xfrm, "flipH");
        pl.flip_v = attr_is_true(xfrm, "flipV");
    }

    // 3. A picture fill: the picture and no geometry.
    if (const XmlElement* blip_fill = child(sp_pr, "a:blipFill"))
        if (const XmlElement* blip = xml_find_descendant(*blip_fill, "a:blip")) {
            // A missing id, an empty resolver or an unresolved picture leaves out only the image;
            // the text is still converted and no fill or line is drawn. A blipFill without a:blip
            // does not get here and is handled as an ordinary shape.
            if (auto id = xml_attr(*blip, "r:embed"))
                if (auto media = resolve_media ? resolve_media(*id) : std::nullopt)
                    items.push_back(doc::item::Image{rect, std::move(*media)});
            convert_drawing_text_body(shape, t, box, palette, text_scale, false, items);
            return;
        }

    // 4, 5. Fill and line.
    Look look;
    // A fill element written on the shape, a:noFill included, takes precedence over the style
    // reference.
    if (const XmlElement* fill = first_child_of(sp_pr, {"a:noFill", "a:gradFill", "a:pattFill", "a:solidFill"}))
        look.fill = read_fill_color(*fill, palette);
    else
        look.fill = style_ref_color(shape, "a:fillRef", palette);
    look.fill_alpha = read_solid_fill_alpha(sp_pr);
    // The width is read separately from the colour, so a line element without a fill child keeps
    // its width while its colour comes from a:lnRef. A w of 19050 is 1.5 pt.
    const XmlElement* ln = child(sp_pr, "a:ln");
    if (ln)
        if (auto w = xml_attr(*ln, "w"))
            if (auto v = parse_xml_int(*w))
                look.stroke_width = static_cast<float>(std::clamp(static_cast<double>(*v) / 12'700.0, 0.0, 100.0));
    if (const XmlElement* line = first_child_of(ln, {"a:noFill", "a:gradFill", "a:solidFill"})) {
        if (line->name == "a:noFill") {
            look.stroke.reset();
            look.stroke_width = 0;
        } else {
            look.stroke = read_fill_color(*line, palette);
        }
    } else {
        look.stroke = style_ref_color(shape, "a:lnRef", palette);
    }

    // 6. The preset.
    const XmlElement* geom = child(sp_pr, "a:prstGeom");
    const std::string_view name = geom ? xml_attr(*geom, "prst").value_or("rect") : "rect";
    const XmlElement* av = child(geom, "a:avLst");
    // preset_geometry_outline is asked by name alone and cannot take guides into account, so
    // written guides lead to the polygons or basic shapes further down.
    const bool explicit_guides =
        av && std::any_of(av->children.begin(), av->children.end(), [](const XmlNode& n) { return n.is_element(); });

    // Run after the geometry on each route, so the text lies on top. It captures `look` by
    // reference and tells the text conversion whether the shape has a fill.
    const auto text = [&] { convert_drawing_text_body(shape, t, box, palette, text_scale, look.fill.has_value(), items); };

    // 7. The preset's own outline.
    static constexpr std::string_view kNoOutline[] = {"gear6", "hexagon", "chevron", "mathPlus", "mathEqual",
                                                      "round2SameRect"};
    if (geom && !explicit_guides && std::find(std::begin(kNoOutline), std::end(kNoOutline), name) == std::end(kNoOutline))
        if (auto outline = preset_geometry_outline(name)) {
            for (const doc::FreePath& path : outline->paths) {
                std::vector<Local> pts;
                // Outline points are percentages of the box: x = 50 in a box 80 wide is 40.
                for (const auto& [x, y] : path.pts) pts.emplace_back(pl.w * x / 100.0, pl.h * y / 100.0);
                push_path(pts, path.closed, pl, look, items);
            }
            text();
            return;
        }

    // 8, 9. A kind, or a polygon.
    const auto kind = shape_kind_for_preset(name);
    const bool turned = pl.theta != 0 || pl.flip_h || pl.flip_v;
    // preset_polygons has no branch for these names and would return the full box, so they stay
    // basic shapes and are drawn upright even when turned.
    const bool outline_only = name == "ellipse" || name == "heart" || name == "star4" || name == "star5" || name == "star6";
    // The item built here is given no angle or flip, so other turned shapes go through polygons.
    // mathEqual is excluded by name because shape_kind_for_preset reports it as a Rectangle.
    if (name != "mathEqual" && kind && (!turned || outline_only)) {
        doc::item::Shape s;
        s.rect = rect;
        s.kind = *kind;
        s.fill = look.fill;
        s.fill_alpha = look.fill_alpha;
        s.stroke = look.stroke;
        s.stroke_width = look.stroke_width;
        items.push_back(std::move(s));
    } else {
        bool closed = true;
        for (const auto& poly : preset_polygons(name, geom, pl.w, pl.h, closed)) push_path(poly, closed, pl, look, items);
    }
    text();
}

// Gathers shapes depth first in document order, which later becomes the drawing order. Each is
// stored with the transform from its own coordinates to those of the tree. Shapes over the limit
// are dropped, and groups nested too deeply are skipped with all their contents.
void collect_drawing_shapes(const XmlElement& e, const DrawingTransform& t, size_t depth,
                            std::vector<CollectedShape>& out) {
    for (const XmlNode& n : e.children) {
        const XmlElement* c = n.element();
        if (!c) continue;
        if (c->name == "dsp:sp") {
            if (out.size() < kDrawingMaxShapes) out.push_back({c, t});
        } else if (c->name == "dsp:grpSp" && depth < kDrawingMaxGroupDepth) {
            // Identity values, kept when the group has no transform or an empty one.
            double gx = 1, hx = 0, gy = 1, hy = 0;
            const XmlElement* xfrm = child(child(c, "dsp:grpSpPr"), "a:xfrm");
            if (xfrm && std::any_of(xfrm->children.begin(), xfrm->children.end(),
                                    [](const XmlNode& x) { return x.is_element(); })) {
                const auto number = [&](std::string_view el, std::string_view at) -> double {
                    const XmlElement* x = xml_find_child(*xfrm, el);
                    const auto v = x ? xml_attr(*x, at) : std::nullopt;
                    const auto i = v ? parse_xml_int(*v) : std::nullopt;
                    // Missing or unreadable numbers count as 0; the limits keep the products below
                    // in a sensible range.
                    return i ? static_cast<double>(std::clamp<int64_t>(*i, -1'000'000'000, 1'000'000'000)) : 0.0;
                };
                const double ext_cx = number("a:ext", "cx"), ext_cy = number("a:ext", "cy");
                const double ch_cx = number("a:chExt", "cx"), ch_cy = number("a:chExt", "cy");
                // A child extent of 0 would divide by zero, so the scale stays 1. Example: extent
                // 200 over child extent 100 gives 2; with offset 50 and child offset 10 the shift
                // is 50 - 20 = 30, and a child at x = 10 lands at 50.
                gx = ext_cx >= 0 && ch_cx > 0 ? ext_cx / ch_cx : 1;
                gy = ext_cy >= 0 && ch_cy > 0 ? ext_cy / ch_cy : 1;
                hx = number("a:off", "x") - number("a:chOff", "x") * gx;
                hy = number("a:off", "y") - number("a:chOff", "y") * gy;
            }
            // The group's mapping is applied first and the parent's second, so the group's shift
            // has to be multiplied by the parent's scale.
            collect_drawing_shapes(*c, {t.scale_x * gx, t.offset_x + t.scale_x * hx, t.scale_y * gy, t.offset_y + t.scale_y * hy},
                                   depth + 1, out);
        }
    }
}

std::vector<doc::GraphicItem> read_smartart_drawing_shapes(const XmlElement& root, std::span<const doc::Rgb> palette,
                                                      float frame_w, float frame_h, const MediaResolver& resolve_media) {
    std::vector<doc::GraphicItem> items;
    const XmlElement* tree = root.name == "dsp:spTree" ? &root : xml_find_descendant(root, "dsp:spTree");
    if (!tree) return items;
    std::vector<CollectedShape> shapes;
    collect_drawing_shapes(*tree, DrawingTransform{}, 0, shapes);
    struct Kept {
        CollectedShape c;
        DrawingBox box;
    };
    // Both passes use this list, so the shapes that set the scale are the ones that are drawn. A
    // shape without a readable transform appears in neither.
    std::vector<Kept> kept;
    double bx = 0, by = 0;
    for (const CollectedShape& c : shapes) {
        const XmlElement* xfrm = child(child(c.shape, "dsp:spPr"), "a:xfrm");
        const auto emu = xfrm ? read_xfrm_emu(*xfrm) : std::nullopt;
        if (!emu) continue;
        const DrawingTransform& t = c.transform;
        // Both edges are compared, because a negative scale can put the start beyond the end. As
        // the maximum starts at 0, parts left of or above the origin do not affect the scale.
        bx = std::max({bx, emu->x * t.scale_x + t.offset_x, (emu->x + emu->cx) * t.scale_x + t.offset_x});
        by = std::max({by, emu->y * t.scale_y + t.offset_y, (emu->y + emu->cy) * t.scale_y + t.offset_y});
        kept.push_back({c, {emu->x, emu->y, emu->cx, emu->cy}});
    }
    // A frame side that is not finite or not positive becomes 0, which lifts the limit in that
    // direction.
    const double W = std::isfinite(frame_w) && frame_w > 0 ? static_cast<double>(frame_w) * 12'700.0 : 0.0;
    const double H = std::isfinite(frame_h) && frame_h > 0 ? static_cast<double>(frame_h) * 12'700.0 : 0.0;
    // Starting from 1 means the drawing is shrunk but never enlarged, and by the same factor both
    // ways. Content 400 pt wide in a 300 pt frame gives 0.75, which also scales the text.
    double f = 1;
    if (W > 0 && bx > 0) f = std::min(f, W / bx);
    if (H > 0 && by > 0) f = std::min(f, H / by);
    const double k = f / 12'700.0;
    for (const Kept& s : kept) {
        // Checked between shapes only, so the last shape may carry the list past the limit, but no
        // shape is cut off halfway.
        if (items.size() >= kDrawingMaxItems) break;
        const DrawingTransform& t = s.c.transform;
        read_smartart_drawing_shape(*s.c.shape, {t.scale_x * k, t.offset_x * k, t.scale_y * k, t.offset_y * k}, s.box,
                                    palette, static_cast<float>(f), resolve_media, items);
    }
    return items;
}

std::vector<GraphicItem> render_smartart_shapes(const doc::SmartArtSpec& spec, std::span<const doc::Rgb> palette,
                                                float frame_w, float frame_h) {
    // The frame is used twice: for the layout here and again below, where anything reaching past
    // it is scaled down. XML that cannot be read gives an empty list.
    const auto root = read_xml_limited(build_smartart_drawing(spec, frame_w, frame_h));
    if (!root) return {};
    // The resolver is left empty, as the writer emits no picture fills.
    return read_smartart_drawing_shapes(*root, palette, frame_w, frame_h, {});
}

}  // namespace tressel::docx

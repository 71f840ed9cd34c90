// Lines, rectangles, ellipses and paths with their fills, strokes, arrow
// heads and transforms.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

#include <fmt/format.h>

#include "renderer/svg/svg_draw.h"
#include "renderer/svg/svg_format.h"

namespace drel::render {

using detail::fixed;
using detail::num;

namespace {

// Gives the stroke-dasharray value for draw_path and draw_line. Kind 0 and unknown kinds give an
// empty text, on which both callers leave the attribute out, so the line stays solid. The lengths
// are user units and do not grow with the stroke width.
std::string_view dash_array(uint8_t dash) {
    switch (dash) {
        case 1: return "6 3";
        case 2: return "2 2";
        case 3: return "6 3 2 3";
        case 4: return "6 3 2 3 2 3";
        default: return {};
    }
}

// Hatch lines of the 6 px pattern tile, x1 y1 x2 y2 each.
struct HatchLine {
    // Tile coordinates from 0 to 6 with y pointing down as in SVG, so 6,0 to 0,6 is a line that
    // rises to the right.
    int x1, y1, x2, y2;
};

// Type 0 is a real hatch, the horizontal line, and not "no hatch". A type above 5 gives no lines,
// so define_pattern then writes a tile with just its background.
std::vector<HatchLine> hatch_lines(uint32_t type) {
    switch (type) {
        case 0: return {{0, 3, 6, 3}};
        case 1: return {{3, 0, 3, 6}};
        case 2: return {{6, 0, 0, 6}};
        case 3: return {{0, 0, 6, 6}};
        case 4: return {{3, 0, 3, 6}, {0, 3, 6, 3}};
        case 5: return {{0, 0, 6, 6}, {6, 0, 0, 6}};
        default: return {};
    }
}

// Adds a pattern definition to defs and returns the bare id, which the caller wraps in url(#...).
// There is no lookup of earlier patterns: two shapes with the same hatch get two definitions.
std::string define_pattern(SvgRenderer& r, const layout::FillPattern& p) {
    ++r.id_counter;
    std::string id = fmt::format("pat{}", r.id_counter);
    // The background must come first in the tile, because SVG paints later elements over earlier
    // ones and the hatch lines have to stay visible.
    std::string content = fmt::format(R"~(<rect width="6" height="6" fill="{}"/>)~", svg_color_hex(p.background));
    const std::string c = svg_color_hex(p.color);
    for (const HatchLine& l : hatch_lines(p.kind)) {
        content += fmt::format(R"~(<line x1="{}" y1="{}" x2="{}" y2="{}" stroke="{}" stroke-width="1"/>)~", l.x1, l.y1,
                               l.x2, l.y2, c);
    }
    // With userSpaceOnUse the tile is 6 units of the drawing's coordinates, so the hatch keeps its
    // spacing whatever the size of the filled shape.
    r.defs.push_back(fmt::format(R"~(<pattern id="{}" patternUnits="userSpaceOnUse" width="6" height="6">{}</pattern>)~"
                                 "\n",
                                 id, content));
    return id;
}

}  // namespace

// Adds a linear or radial gradient to defs under a fresh id and returns that id. As with patterns,
// each call makes a new definition, so call it once per drawn element.
std::string define_gradient(SvgRenderer& r, const layout::GradientFill& g) {
    ++r.gradient_counter;
    std::string id = fmt::format("grad{}", r.gradient_counter);
    std::string stops;
    const size_t n = g.colors.size();
    for (size_t i = 0; i < n; ++i) {
        double offset = 0.0;
        // Positions are fractions of 1 and may be fewer than the colours. A colour without one is
        // placed by its index: three colours and no positions give 0, 50 and 100 percent.
        if (i < g.positions.size()) {
            offset = g.positions[i] * 100.0;
        } else if (n >= 2) {
            // The test for two colours keeps n - 1 from being zero; a single colour stays at
            // offset 0.
            offset = static_cast<double>(i) / static_cast<double>(n - 1) * 100.0;
        }
        stops += fmt::format(R"~(<stop offset="{}%" stop-color="{}"/>)~"
                             "\n",
                             fixed(offset, 1), svg_color_hex(g.colors[i]));
    }
    std::string def;
    // Kind 2 is radial and every other kind is linear. The percentages refer to the bounding box
    // of the filled shape, the SVG default when no gradientUnits is written. Focus and centre
    // coincide, so the colours spread evenly around that point.
    if (g.kind == 2) {
        def = fmt::format(R"~(<radialGradient id="{}" cx="{}%" cy="{}%" r="50%" fx="{}%" fy="{}%">)~"
                          "\n{}</radialGradient>\n",
                          id, g.center_x, g.center_y, g.center_x, g.center_y, stops);
    } else {
        // The remainder keeps the sign of the angle in C++, so -90 stays -90 and becomes 270 by
        // the added turn. Afterwards a lies in 0 to 359.
        int a = g.angle % 360;
        if (a < 0) a += 360;
        double x1, y1, x2, y2;
        // Angle 0 runs from top to bottom and 90 from left to right. The diagonal cases are not
        // just shortcuts: they reach the corners of the box, where the formula below would run
        // from about 14.6 to 85.4 percent.
        switch (a) {
            case 0: x1 = 0, y1 = 0, x2 = 0, y2 = 100; break;
            case 45: x1 = 0, y1 = 0, x2 = 100, y2 = 100; break;
            case 90: x1 = 0, y1 = 0, x2 = 100, y2 = 0; break;
            case 135: x1 = 0, y1 = 100, x2 = 100, y2 = 0; break;
            case 180: x1 = 0, y1 = 100, x2 = 0, y2 = 0; break;
            case 225: x1 = 100, y1 = 100, x2 = 0, y2 = 0; break;
            case 270: x1 = 100, y1 = 0, x2 = 0, y2 = 0; break;
            case 315: x1 = 100, y1 = 0, x2 = 0, y2 = 100; break;
            default: {
                // The ends lie opposite each other on a circle of radius 50 around the middle of
                // the box. Angle 30 gives roughly 25,6.7 to 75,93.3.
                const double rad = a * std::numbers::pi / 180.0;
                x1 = 50.0 - 50.0 * std::sin(rad);
                y1 = 50.0 - 50.0 * std::cos(rad);
                x2 = 50.0 + 50.0 * std::sin(rad);
                y2 = 50.0 + 50.0 * std::cos(rad);
            }
        }
        def = fmt::format(R"~(<linearGradient id="{}" x1="{}%" y1="{}%" x2="{}%" y2="{}%">)~"
                          "\n{}</linearGradient>\n",
                          id, num(x1), num(y1), num(x2), num(y2), stops);
    }
    r.defs.push_back(std::move(def));
    return id;
}

// Picks the paint in the order gradient, pattern, plain colour. The first two add to defs, so a
// second call for the same shape would leave an extra definition. The explicit "none" is needed
// because SVG fills a shape black when the attribute is absent. The result starts with a space and
// can be appended directly to other attributes.
std::string svg_fill_attr(SvgRenderer& r, const layout::ShapeStyle& style,
                          const std::optional<layout::GradientFill>& gradient) {
    if (gradient) return fmt::format(R"~( fill="url(#{})")~", define_gradient(r, *gradient));
    if (style.pattern) return fmt::format(R"~( fill="url(#{})")~", define_pattern(r, *style.pattern));
    if (style.fill_color) return fmt::format(R"~( fill="{}")~", svg_color_hex(*style.fill_color));
    return R"~( fill="none")~";
}

bool transform_needs_group(const layout::ShapeTransform& t) {
    return t.rotation != 0.0 || t.flip_h || t.flip_v;  // NaN != 0 holds
}

// Writes just the opening tag. The closing tag is left to the caller, which can ask
// transform_needs_group whether one is due. SVG applies a transform list from right to left, so
// the shape is rotated first and the rotated result is then mirrored; changing the order of the
// parts would turn a flipped shape the other way.
void open_transform_group(SvgRenderer& r, const layout::ShapeTransform& t, const layout::BoundingBox& box) {
    if (!transform_needs_group(t)) return;
    const double cx = box.x + box.width * 0.5;
    const double cy = box.y + box.height * 0.5;
    std::string parts;
    auto add = [&](const std::string& p) {
        if (!parts.empty()) parts.push_back(' ');
        parts += p;
    };
    // Mirrors about the vertical line through the centre. For a box at x 10 with width 20, cx is
    // 20 and the shift is 40, so x 10 maps to 30 and x 30 maps to 10: the box keeps its place.
    if (t.flip_h) add(fmt::format("translate({},0) scale(-1,1)", num(2.0 * cx)));
    if (t.flip_v) add(fmt::format("translate(0,{}) scale(1,-1)", num(2.0 * cy)));
    if (t.rotation != 0.0) add(fmt::format("rotate({},{},{})", num(t.rotation), num(cx), num(cy)));
    r.output += fmt::format(R"~(<g transform="{}">)~"
                            "\n",
                            parts);
}

namespace {

// Without a stroke colour nothing is written, and the SVG default is no outline.
void append_stroke(std::string& a, const layout::ShapeStyle& style) {
    if (style.stroke_color) {
        a += fmt::format(R"~( stroke="{}" stroke-width="{}")~", svg_color_hex(*style.stroke_color),
                         num(style.stroke_width));
    }
}

// Applies to the whole element, fill and stroke together. Values from 1 upwards are left out since
// 1 is the default.
void append_opacity(std::string& a, const layout::ShapeStyle& style) {
    if (style.opacity < 1.0) a += fmt::format(R"~( opacity="{}")~", fixed(style.opacity, 3));
}

// The shadow of a drawing object, drawn before it: its own outline moved by
// the shadow's offsets towards the corner its kind names, in the shadow's
// colour (filled when the object is filled, else stroked). Only the parallel
// kinds are drawn; a shadow without offsets shows nothing.
void append_shadow(std::string& out, std::string_view element, std::string_view geometry,
                   const layout::ShapeStyle& style, bool filled) {
    if (!style.shadow) return;
    const layout::ShadowStyle& sh = *style.shadow;
    // The sign of the offsets is dropped because the kind alone sets the direction: offsets -3 and
    // 4 with kind 2 move the shadow by 3 and -4.
    double dx = std::abs(sh.offset_x), dy = std::abs(sh.offset_y);
    switch (sh.kind) {
        case 1: dx = -dx; dy = -dy; break;  // left and up
        case 2: dy = -dy; break;            // right and up
        case 3: dx = -dx; break;            // left and down
        case 4: break;                      // right and down
        default: return;
    }
    // NaN compares unequal to zero and so passes the first test; the finite checks are what stop
    // it from reaching the transform.
    if (!(dx != 0.0 || dy != 0.0) || !std::isfinite(dx) || !std::isfinite(dy)) return;
    const std::string colour = svg_color_hex(sh.color);
    std::string a = fmt::format(R"~({} transform="translate({},{})")~", geometry, num(dx), num(dy));
    // A filled object casts a plain one-colour shadow even when its own fill is a gradient or a
    // pattern. An object with neither fill nor stroke returns before anything is written.
    if (filled) a += fmt::format(R"~( fill="{}")~", colour);
    else if (style.stroke_color) a += fmt::format(R"~( fill="none" stroke="{}" stroke-width="{}")~", colour, num(style.stroke_width));
    else return;
    // The shadow's alpha is its transparency, 0 opaque to 255 clear.
    double opacity = 1.0 - sh.alpha / 255.0;
    // The shadow fades along with its object: alpha 51 gives 0.8, and an object opacity of 0.5
    // lowers that to 0.4.
    if (style.opacity < 1.0) opacity *= style.opacity;
    if (opacity <= 0.0) return;  // a clear shadow draws nothing
    if (opacity < 1.0) a += fmt::format(R"~( opacity="{}")~", fixed(opacity, 3));
    out += fmt::format("<{} {}/>\n", element, a);
}

// Must cover the same cases as svg_fill_attr, or the shadow would be filled for an unfilled
// object. It is a separate test because svg_fill_attr would add a definition when called.
bool is_filled(const layout::ShapeStyle& style, const std::optional<layout::GradientFill>& gradient) {
    return gradient || style.pattern || style.fill_color;
}

}  // namespace

// The attribute text is built in stages. append_shadow has to run while it holds the geometry
// alone, since it adds its own fill, stroke and opacity, and an attribute given twice is not
// well-formed XML. Calling it before the rectangle is written also puts the shadow underneath.
void draw_rect(SvgRenderer& r, double x, double y, double width, double height, double corner_radius,
               const layout::ShapeStyle& style, const std::optional<layout::GradientFill>& gradient) {
    std::string a = fmt::format(R"~(x="{}" y="{}" width="{}" height="{}")~", num(x), num(y), num(width), num(height));
    // Added before the shadow is drawn, so the shadow has the same rounded corners.
    if (corner_radius > 0.0) a += fmt::format(R"~( rx="{0}" ry="{0}")~", num(corner_radius));
    append_shadow(r.output, "rect", a, style, is_filled(style, gradient));
    a += svg_fill_attr(r, style, gradient);
    append_stroke(a, style);
    append_opacity(a, style);
    r.output += fmt::format("<rect {}/>\n", a);
}

// Follows the same order as draw_rect: geometry, shadow, then paint.
void draw_ellipse(SvgRenderer& r, double cx, double cy, double rx, double ry, const layout::ShapeStyle& style,
                  const std::optional<layout::GradientFill>& gradient) {
    std::string a = fmt::format(R"~(cx="{}" cy="{}" rx="{}" ry="{}")~", num(cx), num(cy), num(rx), num(ry));
    append_shadow(r.output, "ellipse", a, style, is_filled(style, gradient));
    a += svg_fill_attr(r, style, gradient);
    append_stroke(a, style);
    append_opacity(a, style);
    r.output += fmt::format("<ellipse {}/>\n", a);
}

// Translates the commands one by one into path data with absolute coordinates (capital letters).
// The list should start with a MoveTo, because SVG path data has to begin with M; this is not
// checked here.
void draw_path(SvgRenderer& r, const std::vector<layout::PathCommand>& commands, const layout::ShapeStyle& style,
               const std::optional<layout::GradientFill>& gradient) {
    std::string d;
    for (const layout::PathCommand& c : commands) {
        if (const auto* m = std::get_if<layout::MoveTo>(&c)) {
            d += fmt::format("M{} {} ", num(m->x), num(m->y));
        } else if (const auto* l = std::get_if<layout::LineTo>(&c)) {
            d += fmt::format("L{} {} ", num(l->x), num(l->y));
        } else if (const auto* b = std::get_if<layout::CurveTo>(&c)) {
            d += fmt::format("C{} {} {} {} {} {} ", num(b->x1), num(b->y1), num(b->x2), num(b->y2), num(b->x),
                             num(b->y));
        } else if (const auto* arc = std::get_if<layout::ArcTo>(&c)) {
            // The two arc flags must be the digits 0 and 1; a bool formatted directly would come
            // out as true or false.
            d += fmt::format("A{} {} {} {} {} {} {} ", num(arc->rx), num(arc->ry), num(arc->x_axis_rotation),
                             arc->large_arc ? 1 : 0, arc->sweep ? 1 : 0, num(arc->x), num(arc->y));
        } else {
            d += "Z ";
        }
    }
    while (!d.empty() && d.back() == ' ') d.pop_back();
    std::string a = fmt::format(R"~(d="{}")~", d);
    append_shadow(r.output, "path", a, style, is_filled(style, gradient));
    a += svg_fill_attr(r, style, gradient);
    // Dashes have a meaning only on a stroke, so they depend on the stroke colour too.
    if (style.stroke_color) {
        append_stroke(a, style);
        std::string_view dash = dash_array(style.dash);
        if (!dash.empty()) a += fmt::format(R"~( stroke-dasharray="{}")~", dash);
    }
    r.output += fmt::format("<path {}/>\n", a);
}

namespace {

struct ArrowKind {
    // Part of the marker id, so it has to differ between kinds.
    std::string_view name;
    bool filled;
};

// Returns nothing for 0 and for kinds above 8. define_arrow_marker then returns an empty id and
// draw_line keeps that end plain and at full length.
std::optional<ArrowKind> arrow_kind(uint8_t kind) {
    switch (kind) {
        case 1: return ArrowKind{"arrow", true};
        case 2: return ArrowKind{"concave", true};
        case 3: return ArrowKind{"odiamond", false};
        case 4: return ArrowKind{"ocircle", false};
        case 5: return ArrowKind{"osquare", false};
        case 6: return ArrowKind{"diamond", true};
        case 7: return ArrowKind{"circle", true};
        case 8: return ArrowKind{"square", true};
        default: return std::nullopt;
    }
}

// Height is measured across the line and length along it, both in user units.
struct ArrowSize {
    double height;  // H
    double length;  // A
};

// The size packs two choices: the group of three sets the height factor, the remainder by three
// sets the length factor. For width 2, size 4 and a line of 100, the height is 2.5 * 2 = 5 and the
// length 1.5 * 5 = 7.5. On a line of 10 the length is cut to 3 while the height stays 5.
ArrowSize arrow_size(double width, double line_length, uint8_t size) {
    const double hf = size <= 2 ? 1.5 : size <= 5 ? 2.5 : 3.5;
    const double lf = size % 3 == 0 ? 1.0 : size % 3 == 1 ? 1.5 : 2.0;
    // The floor of 3 keeps the heads of thin lines visible.
    const double h = std::max(hf * width, 3.0);
    const double want = lf * h;
    // One head takes at most 0.3 of the line, so two heads leave at least 0.4 of it between them
    // and the shortened ends in draw_line cannot cross.
    const double a = std::isnan(want) ? 0.3 * line_length : std::min(0.3 * line_length, want);
    return {h, a};
}

}  // namespace

// Returns the id of a marker for this head and adds its definition on first use. An empty result
// means the kind is unknown and nothing was defined.
std::string define_arrow_marker(SvgRenderer& r, std::string_view color_text, double width, double length,
                                uint8_t kind, uint8_t size, bool at_start) {
    const auto k = arrow_kind(kind);
    if (!k) return {};
    const ArrowSize sz = arrow_size(width, length, size);
    const double H = sz.height;
    const double A = sz.length;
    // The hash sign is removed for the id, which is later referenced as url(#id); the paint below
    // uses the full colour text.
    std::string_view digits = color_text;
    if (!digits.empty() && digits.front() == '#') digits.remove_prefix(1);
    // The head's size depends on the line width and on the head length, which
    // the line length limits: both are part of the id, so a later line never
    // reuses a head sized for another line.
    std::string id = fmt::format("mk-{}-{}-{}-{}-w{}-a{}", k->name, at_start ? "s" : "e", digits, size, num(width),
                                 num(A));
    // A failed insert means the marker is already in defs, so its id is reused without a second
    // definition.
    if (!r.marker_ids.insert(id).second) return id;

    const std::string K(color_text);
    // Outline width of the hollow heads.
    const double d = std::max(0.3 * width, 0.5);
    std::string shape;
    switch (kind) {
        // orient="auto" turns the marker's x axis along the line at both ends, so a start head has
        // to be drawn pointing left, with its tip at 0, and an end head pointing right, with its
        // tip at A.
        case 1:
            shape = at_start ? fmt::format(R"~(<path d="M {} 0 L 0 {} L {} {}" fill="{}" stroke="none"/>)~", num(A),
                                           num(H / 2), num(A), num(H), K)
                             : fmt::format(R"~(<path d="M 0 0 L {} {} L 0 {}" fill="{}" stroke="none"/>)~", num(A),
                                           num(H / 2), num(H), K);
            break;
        // Like the plain arrow, with a fourth point on the axis 0.3 A behind the tip that cuts a
        // notch into the back.
        case 2:
            shape = at_start
                        ? fmt::format(R"~(<path d="M {} 0 L 0 {} L {} {} L {} {} Z" fill="{}" stroke="none"/>)~", num(A),
                                      num(H / 2), num(A), num(H), num(0.3 * A), num(H / 2), K)
                        : fmt::format(R"~(<path d="M 0 0 L {} {} L 0 {} L {} {} Z" fill="{}" stroke="none"/>)~", num(A),
                                      num(H / 2), num(H), num(0.7 * A), num(H / 2), K);
            break;
        case 3:
        // This shape and those below are symmetric, so both ends share the same outline; the kind
        // decides between hollow and solid paint.
        case 6: {
            std::string paint = kind == 3 ? fmt::format(R"~(fill="white" stroke="{}" stroke-width="{}")~", K, num(d))
                                          : fmt::format(R"~(fill="{}" stroke="none")~", K);
            shape = fmt::format(R"~(<path d="M {} 0 L {} {} L {} {} L 0 {} Z" {}/>)~", num(A / 2), num(A), num(H / 2),
                                num(A / 2), num(H), num(H / 2), paint);
            break;
        }
        case 4:
        case 7: {
            std::string paint = kind == 4 ? fmt::format(R"~(fill="white" stroke="{}" stroke-width="{}")~", K, num(d))
                                          : fmt::format(R"~(fill="{}" stroke="none")~", K);
            // Radii of 0.4 rather than half the box leave a margin for the outline, which the
            // marker's viewport would otherwise clip.
            shape = fmt::format(R"~(<ellipse cx="{}" cy="{}" rx="{}" ry="{}" {}/>)~", num(A / 2), num(H / 2),
                                num(0.4 * A), num(0.4 * H), paint);
            break;
        }
        // Reached by kinds 5 and 8; arrow_kind has already turned away the rest.
        default: {
            std::string paint = kind == 5 ? fmt::format(R"~(fill="white" stroke="{}" stroke-width="{}")~", K, num(d))
                                          : fmt::format(R"~(fill="{}" stroke="none")~", K);
            shape = fmt::format(R"~(<rect x="0" y="0" width="{}" height="{}" {}/>)~", num(A), num(H), paint);
            break;
        }
    }
    // The reference point is the back of the head: A for a start head, 0 for an end head. It lands
    // on the shortened line end, which puts the tip on the original one. The view box equals the
    // marker size and the units are userSpaceOnUse, so the head is not scaled again by the stroke
    // width already contained in A and H.
    r.defs.push_back(fmt::format(R"~(<marker id="{}" viewBox="0 0 {} {}" refX="{}" refY="{}" markerWidth="{}" )~"
                                 R"~(markerHeight="{}" orient="auto" markerUnits="userSpaceOnUse">{}</marker>)~"
                                 "\n",
                                 id, num(A), num(H), at_start ? num(A) : std::string("0"), num(H * 0.5), num(A),
                                 num(H), shape));
    return id;
}

// Lines of kinds 1 to 4 in double_line become two or three parallel strokes and return early.
// Other lines become one element, the only form that carries arrows and dashes.
void draw_line(SvgRenderer& r, double x1, double y1, double x2, double y2, const layout::LineStyle& style) {
    const std::string K = svg_color_hex(style.color);
    // Zero, negative and NaN widths all become 1, because the comparison fails for each of them.
    const double w = style.width > 0.0 ? style.width : 1.0;
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const double len2 = dx * dx + dy * dy;
    const double L = std::sqrt(len2);

    if (style.double_line >= 1 && style.double_line <= 4) {
        // Written as a negation so that a NaN length returns as well. It also keeps the division
        // by L below away from zero.
        if (!(L >= 0.001)) return;
        struct Stroke {
            double f, o;
        };
        static constexpr Stroke kDouble[] = {{0.3, -0.35}, {0.3, 0.35}};
        static constexpr Stroke kThinThick[] = {{0.2, -0.4}, {0.4, 0.3}};
        static constexpr Stroke kThickThin[] = {{0.4, -0.3}, {0.2, 0.4}};
        static constexpr Stroke kTriple[] = {{0.15, -0.425}, {0.3, 0.0}, {0.15, 0.425}};
        std::span<const Stroke> strokes;
        switch (style.double_line) {
            case 1: strokes = kDouble; break;
            case 2: strokes = kThinThick; break;
            case 3: strokes = kThickThin; break;
            default: strokes = kTriple; break;
        }
        // Unit normal of the line. For a line from left to right it is 0,1, which points down, so
        // negative offsets lie above. With width 10 the double line gives two strokes of 3 at 3.5
        // above and below.
        const double nx = -dy / L;
        const double ny = dx / L;
        for (const Stroke& s : strokes) {
            const double ox = nx * s.o * w;
            const double oy = ny * s.o * w;
            r.output += fmt::format(R"~(<line x1="{}" y1="{}" x2="{}" y2="{}" stroke="{}" stroke-width="{}"/>)~"
                                    "\n",
                                    num(x1 + ox), num(y1 + oy), num(x2 + ox), num(y2 + oy), K, num(s.f * w));
        }
        return;
    }

    std::string start_attr, end_attr;
    // A line without length has no direction, so it is written without heads and the division by L
    // is avoided.
    if (len2 > 0.0) {
        const double ux = dx / L;
        const double uy = dy / L;
        if (style.start_arrow != 0) {
            std::string id = define_arrow_marker(r, K, w, L, style.start_arrow, style.start_arrow_size, true);
            if (!id.empty()) {
                start_attr = fmt::format(R"~( marker-start="url(#{})")~", id);
                // Must use the same width, length and size as the marker, or the head would leave
                // a gap or overlap the line. The line is cut back by the head's length so that its
                // blunt end does not show beside the tip.
                const double A = arrow_size(w, L, style.start_arrow_size).length;
                x1 += ux * A;
                y1 += uy * A;
            }
        }
        if (style.end_arrow != 0) {
            std::string id = define_arrow_marker(r, K, w, L, style.end_arrow, style.end_arrow_size, false);
            if (!id.empty()) {
                end_attr = fmt::format(R"~( marker-end="url(#{})")~", id);
                // L is still the length before the start was moved, so the end head does not
                // shrink when the line also has a start head.
                const double A = arrow_size(w, L, style.end_arrow_size).length;
                x2 -= ux * A;
                y2 -= uy * A;
            }
        }
    }
    // Formatted after the heads have moved the ends; building it earlier would draw the line
    // through to the tips.
    std::string a = fmt::format(R"~(x1="{}" y1="{}" x2="{}" y2="{}" stroke="{}" stroke-width="{}")~", num(x1), num(y1),
                                num(x2), num(y2), K, num(w));
    std::string_view dash = dash_array(style.dash);
    if (!dash.empty()) a += fmt::format(R"~( stroke-dasharray="{}")~", dash);
    a += start_attr;
    a += end_attr;
    r.output += fmt::format("<line {}/>\n", a);
}

}  // namespace drel::render

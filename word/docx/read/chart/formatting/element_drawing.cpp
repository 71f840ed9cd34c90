/*
 * Draws chart element formatting as plain graphic items: shadows and glows become stacks of
 * translucent copies, gradients become solid strips, and soft edges become nested insets.
 * draw_area_format does this for boxes, draw_formatted_line for paths and draw_chart_background
 * for the whole frame. place_element_items works afterwards on items already drawn, fitting them
 * into a target box and applying text overrides. Items are appended back to front, so the order of
 * the calls is the stacking order. Rectangles and boxes built here ask ChartItems::spend first and
 * are left out when it refuses.
 */
#include "docx/read/chart/formatting/element_drawing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "docx/read/color_services.h"
#include "docx/values.h"

namespace tressel::docx {

namespace {

using doc::PathSegment;

using doc::Quad;

constexpr doc::Rgb kWhite{0xFF, 0xFF, 0xFF};

// Grows the rectangle by `e` on each side, hence twice `e` in width and height. A negative `e`
// insets it, which the soft edge uses.
Quad expanded(const Quad& r, double e) {
    const auto f = static_cast<float>(e);
    return {r[0] - f, r[1] - f, r[2] + 2 * f, r[3] + 2 * f};
}

Quad moved(const Quad& r, double dx, double dy) {
    return {r[0] + static_cast<float>(dx), r[1] + static_cast<float>(dy), r[2], r[3]};
}

// The offset shared by the eight copies of a shadow, and the opacity of a single copy.
struct ShadowLayers {
    double dx = 0, dy = 0;
    double opacity = 0;
};

// Values that are not finite fall back to 45 degrees, distance 0 and 60 percent transparency. At
// 60 percent each copy gets 0.4 / 8 = 0.05, and where all eight overlap they add up to 1 - 0.95^8,
// about 0.34.
ShadowLayers shadow_layers(const doc::Shadow& s) {
    double angle = s.angle;
    if (!std::isfinite(angle)) {
        angle = 45;
    } else {
        // fmod keeps the sign, so -90 stays -90 here and becomes 270 on the next line.
        angle = std::fmod(std::clamp(angle, -1'000'000.0, 1'000'000.0), 360.0);
        if (angle < 0) angle += 360;
    }
    // Adding 360 to a tiny negative angle can round to exactly 360; the test turns that into 0.
    const double radians = std::isfinite(angle) && angle < 360 ? angle * std::numbers::pi / 180 : 0;
    const double distance = std::isfinite(s.distance) ? std::clamp(static_cast<double>(s.distance), 0.0, 200.0) : 0;
    const double t = std::isfinite(s.transparency) ? std::clamp(static_cast<double>(s.transparency), 0.0, 100.0) : 60;
    return {std::cos(radians) * distance, std::sin(radians) * distance, (1 - t / 100) / 8};
}

// The fallback 0.05 is what the formula gives at 60 percent transparency.
double glow_opacity(const doc::Glow& g) {
    if (!std::isfinite(g.transparency)) return 0.05;
    return (1 - std::clamp(static_cast<double>(g.transparency), 0.0, 100.0) / 100) / 8;
}

uint8_t mix_channel(double t, uint8_t start, uint8_t end) {
    return static_cast<uint8_t>(std::clamp(std::round(t * end + (1 - t) * start), 0.0, 255.0));
}

// The caller must have checked that both `fill` and `gradient_end` are set, as they are
// dereferenced here. Without an angle the gradient runs from top to bottom, since y grows
// downwards.
void draw_gradient(ChartItems& out, const doc::ChartAreaFormat& f, const Quad& r) {
    const double angle = f.gradient_angle ? *f.gradient_angle * std::numbers::pi / 180 : std::numbers::pi / 2;
    const double c = std::cos(angle), s = std::sin(angle);
    const doc::PointF centre{r[0] + r[2] / 2, r[1] + r[3] / 2};
    const doc::PointF dir{static_cast<float>(c), static_cast<float>(s)};
    // The length of the rectangle's projection on the gradient direction: a 100 x 50 box gives 100
    // at 0 degrees, 50 at 90 and about 106 at 45. The floor keeps the strips from having zero
    // thickness in an empty box.
    const double extent = std::max(std::fabs(c) * r[2] + std::fabs(s) * r[3], 0.01);
    for (int i = 0; i < 48 && !out.exhausted; ++i) {
        // The colour is taken at the middle of the strip, so the first strip has t of about 0.01
        // and the last about 0.99.
        const double t = (i + 0.5) / 48;
        const doc::Rgb color{mix_channel(t, f.fill->r, f.gradient_end->r), mix_channel(t, f.fill->g, f.gradient_end->g),
                             mix_channel(t, f.fill->b, f.gradient_end->b)};
        std::vector<doc::PointF> poly = {{r[0], r[1]}, {r[0] + r[2], r[1]}, {r[0] + r[2], r[1] + r[3]}, {r[0], r[1] + r[3]}};
        // Two cuts leave the part of the box between the strip's two offsets from the centre. With
        // an extent of 96, strip 0 lies between -48 and -46.
        poly = clip_polygon_half_plane(std::move(poly), centre, dir, static_cast<float>((i / 48.0 - 0.5) * extent), true);
        poly = clip_polygon_half_plane(std::move(poly), centre, dir,
                                       static_cast<float>(((i + 1) / 48.0 - 0.5) * extent), false);
        if (poly.size() < 3) continue;
        std::vector<PathSegment> segs = points_to_segs(std::move(poly));
        segs.push_back(doc::seg::Close{});
        push_filled_path(out, std::move(segs), color);
    }
}

// Only shapes and paths carry a fill alpha here; other items stay as they are.
void set_fill_alpha(doc::GraphicItem& item, uint32_t alpha) {
    if (auto* s = std::get_if<doc::item::Shape>(&item)) s->fill_alpha = alpha;
    else if (auto* p = std::get_if<doc::item::Path>(&item)) p->fill_alpha = alpha;
}

std::optional<Quad> unite(const std::optional<Quad>& a, const Quad& b) {
    if (!a) return b;
    const float left = std::fmin((*a)[0], b[0]);
    const float top = std::fmin((*a)[1], b[1]);
    const float right = std::fmax((*a)[0] + (*a)[2], b[0] + b[2]);
    const float bottom = std::fmax((*a)[1] + (*a)[3], b[1] + b[3]);
    return Quad{left, top, right - left, bottom - top};
}

// A path has no rectangle and gives null, so it adds nothing to items_box.
const Quad* rect_of(const doc::GraphicItem& item) {
    if (const auto* s = std::get_if<doc::item::Shape>(&item)) return &s->rect;
    if (const auto* t = std::get_if<doc::item::Text>(&item)) return &t->rect;
    if (const auto* i = std::get_if<doc::item::Image>(&item)) return &i->rect;
    return nullptr;
}

}  // namespace

uint32_t chart_opacity(double a) {
    // std::clamp would let NaN through, and converting NaN to an integer is undefined. Otherwise
    // 1.0 maps to 100000 and 0.05 to 5000.
    if (std::isnan(a)) return 0;
    return static_cast<uint32_t>(std::round(std::clamp(a, 0.0, 1.0) * 100'000));
}

void push_filled_rect(ChartItems& out, const Quad& r, doc::Rgb color, double opacity) {
    // One for the item and five for its segments, charged together so that a rectangle is drawn
    // whole or not at all.
    if (!out.spend(6)) return;
    doc::item::Path p;
    p.segs = {doc::seg::Move{r[0], r[1]}, doc::seg::Line{r[0] + r[2], r[1]}, doc::seg::Line{r[0] + r[2], r[1] + r[3]},
              doc::seg::Line{r[0], r[1] + r[3]}, doc::seg::Close{}};
    p.fill = color;
    p.fill_alpha = chart_opacity(opacity);
    out.items.emplace_back(std::move(p));
}

// Walks the edges of the polygon, keeps the corners on the wanted side and adds a point where an
// edge crosses the line. `offset` is a distance along `dir` from `centre`, so `dir` must have
// length 1. Points on the line count as inside for both values of `keep_above`, so neighbouring
// strips share their border.
std::vector<doc::PointF> clip_polygon_half_plane(std::vector<doc::PointF>&& points, doc::PointF centre, doc::PointF dir, float offset,
                                            bool keep_above) {
    std::vector<doc::PointF> out;
    if (points.empty()) return out;
    const auto d = [&](const doc::PointF& p) {
        return (static_cast<double>(p.first) - centre.first) * dir.first +
               (static_cast<double>(p.second) - centre.second) * dir.second - offset;
    };
    const auto inside = [&](double v) { return keep_above ? v >= 0 : v <= 0; };
    out.reserve(points.size() + 1);
    for (size_t i = 0; i < points.size(); ++i) {
        const doc::PointF& p = points[i];
        const doc::PointF& q = points[(i + 1) % points.size()];
        const double dp = d(p), dq = d(q);
        if (inside(dp)) out.push_back(p);
        if (inside(dp) != inside(dq)) {
            // The ends lie on different sides, so dp and dq differ and the divisor is not 0. With
            // dp = -1 and dq = 3 the crossing is at t = 0.25.
            const double t = dp / (dp - dq);
            out.emplace_back(static_cast<float>(p.first + (q.first - p.first) * t),
                             static_cast<float>(p.second + (q.second - p.second) * t));
        }
    }
    return out;
}

// The path is left open; a caller that wants a closed outline appends the Close itself, as
// draw_gradient does.
std::vector<PathSegment> points_to_segs(std::vector<doc::PointF>&& points) {
    std::vector<PathSegment> segs;
    segs.reserve(points.size() + 1);
    for (size_t i = 0; i < points.size(); ++i) {
        if (i == 0) segs.push_back(doc::seg::Move{points[i].first, points[i].second});
        else segs.push_back(doc::seg::Line{points[i].first, points[i].second});
    }
    return segs;
}

void draw_area_format(ChartItems& out, const doc::ChartAreaFormat& f, const Quad& r) {
    if (const auto& s = f.effects.shadow) {
        const ShadowLayers layers = shadow_layers(*s);
        // The widest copy goes first and the last has the box's own size. With a blur of 8 they
        // reach 7, 6, down to 0 points beyond it, so the shadow is densest where all of them
        // overlap.
        for (int k = 7; k >= 0; --k)
            push_filled_rect(out, expanded(moved(r, layers.dx, layers.dy), k * static_cast<double>(s->blur) / 8), s->color,
                             layers.opacity);
    }
    if (const auto& g = f.effects.glow) {
        const double opacity = glow_opacity(*g);
        for (int k = 8; k >= 1; --k) push_filled_rect(out, expanded(r, k * static_cast<double>(g->size) / 8), g->color, opacity);
    }
    if (f.effects.soft_edge && *f.effects.soft_edge > 0) {
        // Capped at 49 percent of the shorter side so that the innermost copy keeps a positive
        // size: a 100 x 50 box with a soft edge of 40 gets 24.5, which leaves 51 x 1.
        const double radius = std::fmin(static_cast<double>(*f.effects.soft_edge),
                                        std::fmin(static_cast<double>(r[2]), static_cast<double>(r[3])) * 0.49);
        doc::ChartAreaFormat plain = f;
        // Without effects the recursive call cannot enter this branch again, and without the line
        // the outline is not repeated in each of the 16 copies.
        plain.effects = {};
        plain.line.reset();
        for (int i = 0; i < 16; ++i) {
            const size_t start = out.items.size();
            draw_area_format(out, plain, expanded(r, -i * radius / 15));
            const double h = i / 16.0, m = (i + 1) / 16.0;
            // Chosen so that the copies drawn so far add up to an opacity of (i + 1) / 16. Copy 0
            // gets 0.0625, copy 8 gets 0.0625 / 0.5 = 0.125, and copy 15 gets 1, so the middle is
            // fully opaque.
            const uint32_t alpha = chart_opacity((m - h) / std::max(1 - h, 0.001));
            // The recursive call draws at full opacity, so the alpha is set afterwards, from
            // `start` on, to leave earlier items alone.
            for (size_t k = start; k < out.items.size(); ++k) set_fill_alpha(out.items[k], alpha);
        }
    } else if (f.fill && f.gradient_end) {
        draw_gradient(out, f, r);
    } else if (f.fill) {
        push_filled_rect(out, r, *f.fill, 1);
    }
    // Comes after the fill so that it lies on top, and applies to soft-edged boxes too, around the
    // full rectangle.
    if (f.line && out.spend(1)) {
        doc::item::Shape box;
        box.rect = r;
        box.stroke = f.line;
        box.stroke_width = f.line_width.value_or(1.0f);
        out.items.emplace_back(box);
    }
}

// `color` and `width` are the defaults for the final stroke, replaced by the line settings of `f`
// where present. That stroke comes last both to cover the effects and because it moves `segs`
// away, which the effect loops still read.
void draw_formatted_line(ChartItems& out, std::vector<PathSegment>&& segs, const doc::ChartAreaFormat& f,
                         doc::Rgb color, float width) {
    if (segs.empty()) return;
    if (const auto& s = f.effects.shadow) {
        // The stroke widens by blur / 4 per step; half of that falls on each side, which matches
        // the blur / 8 steps of draw_area_format.
        const ShadowLayers layers = shadow_layers(*s);
        for (int k = 7; k >= 0; --k)
            push_stroke_outline(segs, layers.dx, layers.dy, width + static_cast<float>(k) * s->blur / 4, s->color,
                                layers.opacity, out);
    }
    if (const auto& g = f.effects.glow) {
        const double opacity = glow_opacity(*g);
        for (int k = 8; k >= 1; --k)
            push_stroke_outline(segs, 0, 0, width + static_cast<float>(k) * g->size / 4, g->color, opacity, out);
    }
    push_stroked_path(out, std::move(segs), f.line.value_or(color), f.line_width.value_or(width));
}

// None when the span is empty or holds nothing but items without a rectangle, such as paths.
std::optional<Quad> items_box(std::span<const doc::GraphicItem> items) {
    std::optional<Quad> box;
    for (const doc::GraphicItem& item : items)
        if (const Quad* r = rect_of(item)) box = unite(box, *r);
    return box;
}

// Stretches the items from their common box to `target`, each axis on its own. From x 10, width
// 100 to x 20, width 200, a point at 60 lands on 20 + 50 * 2 = 120. Without a target or a source
// box the geometry stays, but the text overrides still apply.
void place_element_items(std::span<doc::GraphicItem> items, const doc::ChartAreaFormat& f,
                         const std::optional<Quad>& target) {
    const std::optional<Quad> from = items_box(items);
    if (from && target) {
        // The floor avoids a division by zero when the items have no width or height.
        const float cw = std::fmax((*from)[2], 0.01f), ch = std::fmax((*from)[3], 0.01f);
        const float sx = (*target)[2] / cw, sy = (*target)[3] / ch;
        const auto px = [&](float x) { return (*target)[0] + (x - (*from)[0]) * sx; };
        const auto py = [&](float y) { return (*target)[1] + (y - (*from)[1]) * sy; };
        const auto map_rect = [&](Quad& r) { r = {px(r[0]), py(r[1]), r[2] * sx, r[3] * sy}; };
        for (doc::GraphicItem& item : items) {
            if (auto* s = std::get_if<doc::item::Shape>(&item)) map_rect(s->rect);
            else if (auto* t = std::get_if<doc::item::Text>(&item)) map_rect(t->rect);
            else if (auto* i = std::get_if<doc::item::Image>(&item)) map_rect(i->rect);
            else if (auto* p = std::get_if<doc::item::Path>(&item))
                for (PathSegment& seg : p->segs) {
                    // Paths do not count towards the source box but are mapped with the same
                    // scale, so they stay aligned with the other items. Stroke widths are not
                    // scaled.
                    if (auto* m = std::get_if<doc::seg::Move>(&seg)) *m = {px(m->x), py(m->y)};
                    else if (auto* l = std::get_if<doc::seg::Line>(&seg)) *l = {px(l->x), py(l->y)};
                    else if (auto* c = std::get_if<doc::seg::Cubic>(&seg))
                        *c = {px(c->x1), py(c->y1), px(c->x2), py(c->y2), px(c->x), py(c->y)};
                }
        }
    }
    for (doc::GraphicItem& item : items)
        if (auto* t = std::get_if<doc::item::Text>(&item)) {
            // Text size is untouched by the stretch above and changes only through this override.
            if (f.font_size) t->size = *f.font_size;
            if (f.text_color) t->color = *f.text_color;
        }
}

void draw_chart_background(ChartItems& out, const XmlElement& chart_space, std::span<const doc::Rgb> theme_colors,
                           float width, float height) {
    const XmlElement* sp = xml_find_child(chart_space, "c:spPr");
    // Without c:spPr the background is a white box with no outline. A c:spPr whose fill cannot be
    // read is white as well; a:noFill is what removes the fill.
    std::optional<doc::Rgb> fill = kWhite;
    std::optional<doc::Rgb> stroke;
    float line_width = 0.75f;
    if (sp) {
        if (xml_find_child(*sp, "a:noFill")) fill.reset();
        else fill = read_first_fill(*sp, theme_colors).value_or(kWhite);
        if (const XmlElement* ln = xml_find_child(*sp, "a:ln")) {
            stroke = read_first_fill(*ln, theme_colors);
            // `w` counts EMUs, 12,700 to the point. A missing or unreadable width keeps the
            // default of 0.75.
            if (const auto w = xml_attr(*ln, "w"))
                if (const auto pt = parse_length_pt(*w, 12'700.0f)) line_width = *pt;
        }
    }
    // With neither fill nor outline the test stops before spend, so nothing is charged to the
    // budget.
    if ((!fill && !stroke) || !out.spend(1)) return;
    doc::item::Shape box;
    box.rect = {0, 0, width, height};
    box.fill = fill;
    box.stroke = stroke;
    box.stroke_width = std::clamp(line_width, 0.0f, 20.0f);
    out.items.emplace_back(box);
}

}  // namespace tressel::docx

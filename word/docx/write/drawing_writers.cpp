/*
 * Turns the geometry, fills, effects and dashes of shapes into DrawingML text appended to `out`,
 * and rewrites the transforms inside kept markup trees. Lengths go from points to EMU (12700 per
 * point), angles to 60000ths of a degree and percentages to 1000ths of a percent. Effects and
 * fills are sanitized before writing, while sizes, offsets and rotations are bounded by the small
 * numeric helpers. New and rewritten transforms share `transform_attributes`, so a rotation is
 * spelled alike in both. The order in which children are appended matters, because the schema
 * defines them as sequences.
 */
#include "docx/write/drawing_writers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "docx/drawing/fills.h"
#include "docx/read/color_services.h"
#include "docx/values.h"
#include "docx/write/prop_writers.h"
#include "docx/xml_write.h"

namespace tressel::docx {

namespace {

// Points to EMU without a range check, so it is for values that were already sanitized; 1.5 gives
// "19050".
std::string emu(float points) { return std::to_string(std::llround(static_cast<double>(points) * 12700.0)); }

// The side of the shape a shadow hangs from: opposite the way it is cast.
std::string_view shadow_alignment(float distance, float angle_degrees) {
    const double a = static_cast<double>(angle_degrees) * 0.017453292;
    const double dx = std::cos(a) * distance, dy = std::sin(a) * distance;
    // The 0.01 dead zone absorbs the rounding left by the cosine and sine, so a straight shadow
    // gets a side and not a corner. Distance 4 at 45 degrees gives dx = dy = 2.83 and "tl"; at 90
    // degrees dx is nearly 0 and the result is "t"; distance 0 gives "ctr".
    const int col = dx > 0.01 ? 0 : dx < -0.01 ? 1 : 2;
    const int row = dy > 0.01 ? 0 : dy < -0.01 ? 1 : 2;
    static constexpr std::string_view kAlign[3][3] = {{"tl", "tr", "t"}, {"bl", "br", "b"}, {"l", "r", "ctr"}};
    return kAlign[row][col];
}

}  // namespace

void write_effect_list(std::string& out, const doc::ShapeEffects& effects) {
    // The test for an empty list looks at the sanitized copy, so no empty `a:effectLst` is written
    // when nothing remains. The order glow, shadow, soft edge is the one the schema asks for.
    const doc::ShapeEffects e = doc::sanitize_shape_effects(effects);
    if (!e.glow && !e.shadow && !e.soft_edge) return;
    out.append("<a:effectLst>");
    if (e.glow) {
        const XmlAttribute rad[] = {{"rad", emu(e.glow->size)}};
        write_xml_start_tag(out, "a:glow", rad);
        write_srgb_color_with_alpha(out, e.glow->color, e.glow->transparency);
        write_xml_end_tag(out, "a:glow");
    }
    if (e.shadow) {
        const auto& s = *e.shadow;
        const XmlAttribute attrs[] = {{"blurRad", emu(s.blur)},
                                      {"dist", emu(s.distance)},
                                      {"dir", std::to_string(std::llround(static_cast<double>(s.angle) * 60000.0))},
                                      {"algn", std::string(shadow_alignment(s.distance, s.angle))},
                                      {"rotWithShape", s.rot_with_shape ? "1" : "0"}};
        write_xml_start_tag(out, "a:outerShdw", attrs);
        write_srgb_color_with_alpha(out, s.color, s.transparency);
        write_xml_end_tag(out, "a:outerShdw");
    }
    if (e.soft_edge) {
        const XmlAttribute rad[] = {{"rad", emu(*e.soft_edge)}};
        write_xml_empty_element(out, "a:softEdge", rad);
    }
    out.append("</a:effectLst>");
}


namespace {

int64_t round_half_away(double v) { return static_cast<int64_t>(std::llround(v)); }

// Infinities and NaN become 0 rather than the nearest bound; the check has to come first because
// clamping would let a NaN through.
double clamp_finite(double v, double lo, double hi) {
    if (!std::isfinite(v)) return 0;
    return std::clamp(v, lo, hi);
}

// Percent to 1000ths, so 50 gives "50000". Huge values and infinities are pinned to the int64
// limits before rounding, since `llround` has no defined result outside its range.
std::string percent_text(float v) {
    if (std::isnan(v)) return "0";
    const double x = static_cast<double>(v) * 1000.0;
    if (x >= 9.2e18) return std::to_string(INT64_MAX);
    if (x <= -9.2e18) return std::to_string(INT64_MIN);
    return std::to_string(round_half_away(x));
}

// Brings an angle into [0, 360): -90 becomes 270, and a non-finite angle becomes 0.
double reduce_degrees(float rot) {
    if (!std::isfinite(rot)) return 0;
    double r = std::fmod(static_cast<double>(rot), 360.0);
    if (r < 0) r += 360.0;
    // A tiny negative remainder plus 360 can round to exactly 360.0, which lies outside the
    // half-open range and is turned into 0.
    if (!(r >= 0 && r < 360.0)) return 0;
    return r;
}

std::string_view ink_tool_title(doc::InkTool t) {
    switch (t) {
        case doc::InkTool::Pen: return "Pen";
        case doc::InkTool::Pencil: return "Pencil";
        case doc::InkTool::Highlighter: return "Highlighter";
    }
    return "Pen";
}

}  // namespace

// Sizes stop at 0 below and offsets may be negative; both are limited to 14400 points, which is
// 182880000 EMU.
std::string extent_emu(float pt) { return std::to_string(round_half_away(clamp_finite(pt, 0, 14400) * 12700.0)); }
std::string offset_emu(float pt) { return std::to_string(round_half_away(clamp_finite(pt, -14400, 14400) * 12700.0)); }

// The file format stores opacity, the model transparency: 25 is written as alpha 75000, and
// anything above 100 as alpha 0. Zero, negative or NaN transparency writes no alpha child, which
// means opaque.
void write_srgb_color(std::string& out, doc::Rgb c, float transparency) {
    const XmlAttribute val[] = {{"val", rgb_hex(c)}};
    if (transparency > 0) {
        write_xml_start_tag(out, "a:srgbClr", val);
        const XmlAttribute alpha[] = {
            {"val", std::to_string(round_half_away((100.0 - std::min(100.0, static_cast<double>(transparency))) * 1000.0))}};
        write_xml_empty_element(out, "a:alpha", alpha);
        write_xml_end_tag(out, "a:srgbClr");
    } else {
        write_xml_empty_element(out, "a:srgbClr", val);
    }
}

std::vector<XmlAttribute> fill_rect_attributes(const doc::Quad& q) {
    return {{"l", percent_text(q[0])}, {"t", percent_text(q[1])}, {"r", percent_text(q[2])}, {"b", percent_text(q[3])}};
}

// Both a missing fill and one the sanitizer rejects are written as an explicit `a:noFill`, so the
// shape does not fall back to a fill from its style.
void write_shape_fill(std::string& out, const std::optional<doc::ShapeFill>& given) {
    const std::optional<doc::ShapeFill> fill = given ? sanitize_fill(*given) : std::nullopt;
    if (!fill) {
        out.append("<a:noFill/>");
        return;
    }
    if (const auto* s = std::get_if<doc::SolidFill>(&*fill)) {
        out.append("<a:solidFill>");
        write_srgb_color(out, s->color, s->transparency);
        out.append("</a:solidFill>");
        return;
    }
    // What is not solid must be a gradient here; `std::get` throws for any other alternative. The
    // stops, then the path or line, then the tile rectangle follow the schema order.
    const auto& g = std::get<doc::GradientFill>(*fill);
    std::vector<XmlAttribute> attrs;
    if (g.flip != doc::TileFlip::None)
        attrs.push_back({"flip", g.flip == doc::TileFlip::X ? "x" : g.flip == doc::TileFlip::Y ? "y" : "xy"});
    if (g.rot_with_shape) attrs.push_back({"rotWithShape", "1"});
    write_xml_start_tag(out, "a:gradFill", attrs);
    out.append("<a:gsLst>");
    for (const auto& s : g.stops) {
        const XmlAttribute pos[] = {{"pos", percent_text(s.pos)}};
        write_xml_start_tag(out, "a:gs", pos);
        write_srgb_color(out, s.color, s.transparency);
        out.append("</a:gs>");
    }
    out.append("</a:gsLst>");
    if (const auto* p = std::get_if<doc::PathGradient>(&g.kind)) {
        const XmlAttribute path[] = {
            {"path", p->shape == doc::PathShape::Circle ? "circle" : p->shape == doc::PathShape::Rect ? "rect" : "shape"}};
        write_xml_start_tag(out, "a:path", path);
        write_xml_empty_element(out, "a:fillToRect", fill_rect_attributes(p->focus));
        out.append("</a:path>");
    } else {
        const auto& l = std::get<doc::LinearGradient>(g.kind);
        std::vector<XmlAttribute> lin = {
            {"ang", std::to_string(round_half_away(static_cast<double>(l.angle * 60000.0f)))}};
        if (l.scaled) lin.push_back({"scaled", "1"});
        write_xml_empty_element(out, "a:lin", lin);
    }
    if (g.tile) write_xml_empty_element(out, "a:tileRect", fill_rect_attributes(*g.tile));
    out.append("</a:gradFill>");
}

TransformFlags transform_flags(const doc::Float& f) { return {f.rot, f.flip_h, f.flip_v}; }

std::vector<XmlAttribute> transform_attributes(const TransformFlags& t) {
    std::vector<XmlAttribute> out;
    if (std::isfinite(t.rot)) {
        const double r = reduce_degrees(t.rot);
        // The modulo catches angles that round up to a full turn: -0.000001 reduces to 359.999999,
        // rounds to 21600000 and becomes 0. A zero rotation is left out, as that is the default.
        const int64_t v = round_half_away(r * 60000.0) % 21'600'000;
        if (v != 0) out.push_back({"rot", std::to_string(v)});
    }
    if (t.flip_h) out.push_back({"flipH", "1"});
    if (t.flip_v) out.push_back({"flipV", "1"});
    return out;
}

void write_shape_xfrm(std::string& out, float x, float y, float w, float h, const TransformFlags& t) {
    write_xml_start_tag(out, "a:xfrm", transform_attributes(t));
    const XmlAttribute off[] = {{"x", offset_emu(x)}, {"y", offset_emu(y)}};
    write_xml_empty_element(out, "a:off", off);
    const XmlAttribute ext[] = {{"cx", extent_emu(w)}, {"cy", extent_emu(h)}};
    write_xml_empty_element(out, "a:ext", ext);
    out.append("</a:xfrm>");
}

void strip_xfrm_attrs(XmlAttributeList& attrs) {
    XmlAttributeList kept;
    for (auto& a : attrs)
        if (a.name != "rot" && a.name != "flipH" && a.name != "flipV") kept.push_back(std::move(a));
    attrs = std::move(kept);
}

// Only the frame's own offset and extent go. Other children stay in order, including a group's
// `a:chOff` and `a:chExt`, which define the coordinate space of its members.
void drop_off_ext_children(XmlList<XmlNode>& children) {
    XmlList<XmlNode> kept;
    for (auto& n : children) {
        const XmlElement* e = n.element();
        if (e && (e->name == "a:off" || e->name == "a:ext")) continue;
        kept.push_back(std::move(n));
    }
    children = std::move(kept);
}

namespace {

TransformFlags reduced(const TransformFlags& t) { return {static_cast<float>(reduce_degrees(t.rot)), t.flip_h, t.flip_v}; }

void replace_xfrm_attrs(XmlElement& e, const TransformFlags& t) {
    // The old attributes must go first, since an element that carries the same attribute twice is
    // not well-formed XML.
    strip_xfrm_attrs(e.attributes);
    for (auto& a : transform_attributes(reduced(t))) e.attributes.push_back(std::move(a));
}

}  // namespace

// Searches down from `e` and gives the new frame to every transform it reaches, not just the
// first; it does not look inside a transform for further ones. Markup nested deeper than the walk
// limit stays unchanged.
void rewrite_kept_group_xfrm(XmlElement& e, float x, float y, float w, float h, const TransformFlags& t, size_t depth) {
    if (depth > kXmlMaxWalkDepth) return;
    if (e.name != "a:xfrm" && e.name != "w14:xfrm") {
        for (auto& n : e.children)
            if (XmlElement* c = n.element()) rewrite_kept_group_xfrm(*c, x, y, w, h, t, depth + 1);
        return;
    }
    replace_xfrm_attrs(e, t);
    drop_off_ext_children(e.children);
    XmlElement ext;
    ext.name = "a:ext";
    ext.attributes.push_back({"cx", extent_emu(w)});
    ext.attributes.push_back({"cy", extent_emu(h)});
    XmlElement off;
    off.name = "a:off";
    off.attributes.push_back({"x", offset_emu(x)});
    off.attributes.push_back({"y", offset_emu(y)});
    // Both go in at the front, extent first, so the offset ends up ahead of it and both precede
    // any kept child offset and extent.
    e.children.insert(e.children.begin(), XmlNode(std::move(ext)));
    e.children.insert(e.children.begin(), XmlNode(std::move(off)));
}

// Scales the kept offsets and extents by current size over recorded size instead of replacing
// them, so the inner frame keeps its proportion to the object. Recorded width 100 and current
// width 150 turn a `cx` of 1270000 into 1905000.
void scale_kept_w14_xfrm(XmlElement& e, float recorded_w, float recorded_h, float w, float h, const TransformFlags& t,
                         size_t depth) {
    if (depth > kXmlMaxWalkDepth) return;
    if (e.name != "w14:xfrm") {
        for (auto& n : e.children)
            if (XmlElement* c = n.element()) scale_kept_w14_xfrm(*c, recorded_w, recorded_h, w, h, t, depth + 1);
        return;
    }
    replace_xfrm_attrs(e, t);
    auto factor = [](float now, float recorded) {
        // Without a usable recorded size there is no ratio, and factor 1 keeps the values as read.
        // A negative current size counts as 0.
        if (!std::isfinite(now) || !std::isfinite(recorded) || !(recorded > 0)) return 1.0;
        return static_cast<double>(std::max(now, 0.0f)) / static_cast<double>(recorded);
    };
    const double sx = factor(w, recorded_w), sy = factor(h, recorded_h);
    for (auto& n : e.children) {
        XmlElement* c = n.element();
        if (!c || (c->name != "a:off" && c->name != "a:ext")) continue;
        const bool extent = c->name == "a:ext";
        for (auto& a : c->attributes) {
            double f = 0;
            if (a.name == "cx" || a.name == "x") f = sx;
            else if (a.name == "cy" || a.name == "y") f = sy;
            else continue;
            // An unchanged axis keeps its original text, and so does a value that does not parse
            // as an integer.
            if (f == 1.0) continue;
            const auto v = parse_xml_int(a.value);
            if (!v) continue;
            // The same limits as `extent_emu` and `offset_emu`: 14400 points either way, and no
            // negative extents.
            const double lo = extent ? 0.0 : -182'880'000.0;
            const double scaled = std::clamp(static_cast<double>(round_half_away(f * static_cast<double>(*v))), lo, 182'880'000.0);
            a.value = std::to_string(static_cast<int64_t>(scaled));
        }
    }
}

// Only a freeform with an ink tool gets an ink name, such as "Ink Pen 7 #2" for id 7 and order 2;
// the rest become "Shape 7".
std::string default_shape_name(doc::ShapeKind kind, const doc::Freeform* f, std::string_view id) {
    if (kind != doc::ShapeKind::Freeform || !f || !f->ink) return "Shape " + std::string(id);
    std::string name = "Ink " + std::string(ink_tool_title(*f->ink)) + " " + std::string(id);
    if (f->order) name += " #" + std::to_string(*f->order);
    return name;
}

void write_line_dash(std::string& out, const std::optional<doc::LineDash>& dash) {
    if (!dash) return;
    if (const auto* p = std::get_if<doc::LineDashPreset>(&*dash)) {
        // Indexed by the numeric value of `LineDashPreset`, so the names must stay in the enum's
        // order. A value past the end is written as "solid".
        static constexpr std::string_view kNames[] = {"solid",   "dot",    "dash",       "lgDash",
                                                      "dashDot", "lgDashDot", "lgDashDotDot", "sysDash",
                                                      "sysDot",  "sysDashDot", "sysDashDotDot"};
        const size_t i = static_cast<size_t>(*p);
        const XmlAttribute val[] = {{"val", std::string(i < std::size(kNames) ? kNames[i] : kNames[0])}};
        write_xml_empty_element(out, "a:prstDash", val);
        return;
    }
    const auto& c = std::get<doc::CustomDash>(*dash);
    // An empty custom dash writes nothing, and segments after the 64th are dropped.
    if (c.segments.empty()) return;
    out.append("<a:custDash>");
    for (size_t i = 0; i < c.segments.size() && i < 64; ++i) {
        const XmlAttribute ds[] = {{"d", std::to_string(c.segments[i].first)}, {"sp", std::to_string(c.segments[i].second)}};
        write_xml_empty_element(out, "a:ds", ds);
    }
    out.append("</a:custDash>");
}

// For path commands with a single point. Coordinates go through `offset_emu`, so the width and
// height of the enclosing path must be in EMU as well for the outline to keep its scale.
void write_path_point_command(std::string& out, std::string_view name, doc::PointF p) {
    write_xml_start_tag(out, name);
    const XmlAttribute pt[] = {{"x", offset_emu(p.first)}, {"y", offset_emu(p.second)}};
    write_xml_empty_element(out, "a:pt", pt);
    write_xml_end_tag(out, name);
}

}  // namespace tressel::docx

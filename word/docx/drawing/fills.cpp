#include "docx/drawing/fills.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "docx/values.h"
#include "word/doc/drawing_values.h"

namespace tressel::docx {

namespace {

float finite_clamp(float v, float fallback, float lo, float hi) {
    return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}

doc::Quad clamp_rect(const doc::Quad& q) {
    doc::Quad out{};
    for (size_t i = 0; i < q.size(); ++i) out[i] = finite_clamp(q[i], 0, -1000, 1000);
    return out;
}

float faded(float transparency, float opacity) {
    return 100.0f - opacity * (100.0f - finite_clamp(transparency, 0, 0, 100));
}

const XmlElement* first_element_child(const XmlElement& e) {
    for (const XmlNode& n : e.children)
        if (const XmlElement* c = n.element()) return c;
    return nullptr;
}

}  // namespace

std::optional<doc::ShapeFill> sanitize_fill(const doc::ShapeFill& fill) {
    if (const auto* solid = std::get_if<doc::SolidFill>(&fill))
        return doc::ShapeFill{doc::SolidFill{solid->color, finite_clamp(solid->transparency, 0, 0, 100)}};
    const auto& g = std::get<doc::GradientFill>(fill);
    std::vector<doc::GradStop> stops = doc::clamp_gradient_stops(g.stops, kMaxGradientStops);
    std::ranges::stable_sort(stops, {}, &doc::GradStop::pos);
    if (stops.empty()) return std::nullopt;
    if (stops.size() == 1) return doc::ShapeFill{doc::SolidFill{stops[0].color, stops[0].transparency}};
    doc::GradientFill out;
    out.stops = std::move(stops);
    if (const auto* lin = std::get_if<doc::LinearGradient>(&g.kind)) {
        float r = std::fmod(finite_clamp(lin->angle, 0, -1'000'000, 1'000'000), 360.0f);
        if (r < 0) r += 360.0f;
        out.kind = doc::LinearGradient{std::fmod(r, 360.0f), lin->scaled};
    } else {
        const auto& path = std::get<doc::PathGradient>(g.kind);
        out.kind = doc::PathGradient{path.shape, clamp_rect(path.focus)};
    }
    if (g.tile) out.tile = clamp_rect(*g.tile);
    out.rot_with_shape = g.rot_with_shape;
    out.flip = g.flip;
    return doc::ShapeFill{std::move(out)};
}

doc::ShapeFill apply_fill_alpha(const doc::ShapeFill& fill, float opacity) {
    const float a = finite_clamp(opacity, 1, 0, 1);
    if (const auto* solid = std::get_if<doc::SolidFill>(&fill))
        return doc::SolidFill{solid->color, faded(solid->transparency, a)};
    doc::GradientFill g = std::get<doc::GradientFill>(fill);
    for (doc::GradStop& s : g.stops) s.transparency = faded(s.transparency, a);
    return g;
}

float solid_fill_alpha(const XmlElement* sp_pr) {
    const XmlElement* fill = sp_pr != nullptr ? xml_find_child(*sp_pr, "a:solidFill") : nullptr;
    const XmlElement* color = fill != nullptr ? first_element_child(*fill) : nullptr;
    const XmlElement* alpha = color != nullptr ? xml_find_child(*color, "a:alpha") : nullptr;
    const auto val = alpha != nullptr ? xml_attr(*alpha, "val") : std::nullopt;
    const auto n = val ? parse_xml_int(*val) : std::nullopt;
    if (!n) return 1.0f;
    return static_cast<float>(std::clamp<int64_t>(*n, 0, 100000)) / 100000.0f;
}

}  // namespace tressel::docx

/*
 * Reads gradient stops and colours from three markup vocabularies and brings fills into one normal
 * form. The stop readers share the rule that the limit counts the entries looked at, not the stops
 * produced, and they return stops in document order without sorting. sanitize_fill does the
 * sorting, limits the values and reduces a gradient with too few stops to something simpler.
 * solid_fill_alpha yields an opacity on the 0 to 1 scale that apply_fill_alpha expects, while
 * transparencies inside fills are percentages.
 */
#include "docx/drawing/fills.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "base/utf.h"
#include "docx/values.h"
#include "word/doc/document_settings.h"
#include "word/doc/drawing_values.h"

namespace tressel::docx {

namespace {

// The finite test has to come first because std::clamp would pass a NaN through. An infinity also
// gives the fallback, not the nearer limit.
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

// Skips text nodes such as the white space between tags.
const XmlElement* first_element_child(const XmlElement& e) {
    for (const XmlNode& n : e.children)
        if (const XmlElement* c = n.element()) return c;
    return nullptr;
}

// Reads the `pos`-like attribute as an integer clamped to lo..hi over 1000.
float percent_attr(const XmlElement& e, std::string_view name, int64_t lo, int64_t hi) {
    const auto v = xml_attr(e, name);
    const auto n = v ? parse_xml_int(*v) : std::nullopt;
    // A stop without a readable position therefore sits at 0, the start of the gradient. Otherwise
    // 50000 gives 50.
    if (!n) return 0;
    return static_cast<float>(static_cast<double>(std::clamp(*n, lo, hi)) / 1000.0);
}

// The built-in theme colours, for scheme indices past a document's list.
const std::vector<doc::Rgb>& builtin_theme_colors() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::vector<doc::Rgb> colors = doc::default_theme().theme_colors;
    return colors;
}

// Walks the children called `stop_name` and lets `read` turn each into a stop or reject it. A null
// list gives no stops.
template <class Read>
std::vector<doc::GradStop> read_stops(const XmlElement* list, std::string_view stop_name, size_t max, Read&& read) {
    std::vector<doc::GradStop> out;
    if (list == nullptr) return out;
    size_t counted = 0;
    for (const XmlNode& n : list->children) {
        if (counted >= max) break;
        const XmlElement* gs = n.element();
        if (gs == nullptr || gs->name != stop_name) continue;
        // Counted before reading, so a rejected stop still uses up a place: with a limit of 10 and
        // two stops without colour, eight come out and an eleventh is not tried.
        ++counted;
        if (auto stop = read(*gs)) out.push_back(*stop);
    }
    return out;
}

}  // namespace

std::vector<doc::GradStop> read_gradient_stops(const XmlElement* gs_lst, size_t max,
                                               std::span<const doc::Rgb> theme_colors,
                                               const std::optional<DrawingColor>& placeholder) {
    return read_stops(gs_lst, "a:gs", max, [&](const XmlElement& gs) -> std::optional<doc::GradStop> {
        const auto c = read_drawingml_color(gs, theme_colors, placeholder);
        if (!c) return std::nullopt;
        // The wide range lets positions outside 0 to 100 percent through at this stage, unlike the
        // w14 reader, which holds them to 0..100.
        return doc::GradStop{percent_attr(gs, "pos", -100'000'000, 100'000'000), c->rgb, c->transparency};
    });
}

std::vector<doc::GradStop> read_w14_gradient_stops(const XmlElement* gs_lst, size_t max,
                                                   std::span<const doc::Rgb> theme_colors) {
    return read_stops(gs_lst, "w14:gs", max, [&](const XmlElement& gs) -> std::optional<doc::GradStop> {
        const auto c = read_w14_color(gs, theme_colors);
        if (!c) return std::nullopt;
        return doc::GradStop{percent_attr(gs, "w14:pos", 0, 100'000), c->rgb, c->transparency};
    });
}

std::vector<doc::GradStop> read_vml_gradient_stops(std::optional<std::string_view> colors, size_t max,
                                                   float transparency) {
    std::vector<doc::GradStop> out;
    if (!colors) return out;
    std::string_view rest = *colors;
    for (size_t counted = 0; counted < max; ++counted) {
        const size_t semi = rest.find(';');
        if (auto stop = parse_vml_gradient_stop(rest.substr(0, semi), transparency)) out.push_back(*stop);
        // The last piece has no semicolon after it; substr has then already taken the whole
        // remainder. A trailing semicolon leads to one more, empty piece, which counts but gives
        // no stop.
        if (semi == std::string_view::npos) break;
        rest.remove_prefix(semi + 1);
    }
    return out;
}

std::optional<doc::GradStop> parse_vml_gradient_stop(std::string_view piece, float transparency) {
    // Trimming must precede the search, or a leading space would be taken for the one between
    // position and colour. A fraction of 0.5 becomes position 50.
    piece = drel::base::trim_unicode_white_space(piece);
    const size_t space = piece.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const auto pos = parse_vml_fraction(piece.substr(0, space));
    const auto color = parse_vml_color(piece.substr(space + 1));
    if (!pos || !color) return std::nullopt;
    return doc::GradStop{*pos * 100.0f, *color, transparency};
}

std::optional<DrawingColor> read_w14_color(const XmlElement& e, std::span<const doc::Rgb> theme_colors) {
    const XmlElement* ce = nullptr;
    for (const XmlNode& n : e.children) {
        const XmlElement* c = n.element();
        if (c != nullptr && (c->name == "w14:srgbClr" || c->name == "w14:schemeClr")) {
            ce = c;
            // The first colour child is final: if it turns out to be unreadable, the result is
            // empty and later ones are not tried.
            break;
        }
    }
    if (ce == nullptr) return std::nullopt;
    const auto val = xml_attr(*ce, "w14:val");
    if (!val) return std::nullopt;
    DrawingColor out;
    if (ce->name == "w14:srgbClr") {
        const auto rgb = parse_hex_rgb(*val);
        if (!rgb) return std::nullopt;
        out.rgb = doc::Rgb{rgb->red, rgb->green, rgb->blue};
    } else {
        const auto index = scheme_color_index(*val);
        if (!index) return std::nullopt;
        const auto& builtin = builtin_theme_colors();
        // The document's own theme wins; the built-in list serves only indices beyond its end.
        if (*index < theme_colors.size())
            out.rgb = theme_colors[*index];
        else if (*index < builtin.size())
            out.rgb = builtin[*index];
        else
            return std::nullopt;
    }
    // Adjustments apply one after another in document order, each to the result of the one before,
    // so lumMod and lumOff must not be reordered or merged. A value of 75000 becomes 0.75.
    for (const XmlNode& n : ce->children) {
        const XmlElement* t = n.element();
        if (t == nullptr) continue;
        double value = 0;
        if (auto v = xml_attr(*t, "w14:val"))
            if (auto i = parse_xml_int(*v)) value = std::clamp(static_cast<double>(*i) / 100000.0, -10.0, 10.0);
        if (t->name == "w14:alpha")
            out.transparency = static_cast<float>(std::clamp(value, 0.0, 1.0) * 100.0);
        else if (t->name == "w14:lumMod")
            out.rgb = luminance_modulate(out.rgb, value);
        else if (t->name == "w14:lumOff")
            out.rgb = luminance_offset(out.rgb, value);
    }
    return out;
}

std::optional<doc::ShapeFill> sanitize_fill(const doc::ShapeFill& fill) {
    if (const auto* solid = std::get_if<doc::SolidFill>(&fill))
        return doc::ShapeFill{doc::SolidFill{solid->color, finite_clamp(solid->transparency, 0, 0, 100)}};
    const auto& g = std::get<doc::GradientFill>(fill);
    std::vector<doc::GradStop> stops = doc::clamp_gradient_stops(g.stops, kMaxGradientStops);
    // The stops were limited before this sort, so it is document order that decides which are
    // dropped. Stability matters for stops at the same position, whose order says which colour
    // comes first at a hard edge.
    std::ranges::stable_sort(stops, {}, &doc::GradStop::pos);
    if (stops.empty()) return std::nullopt;
    if (stops.size() == 1) return doc::ShapeFill{doc::SolidFill{stops[0].color, stops[0].transparency}};
    doc::GradientFill out;
    out.stops = std::move(stops);
    if (const auto* lin = std::get_if<doc::LinearGradient>(&g.kind)) {
        float r = std::fmod(finite_clamp(lin->angle, 0, -1'000'000, 1'000'000), 360.0f);
        // An angle of -90 becomes 270. The second fmod below catches a tiny negative remainder,
        // which the float addition rounds up to exactly 360 and which must become 0.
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
    // Works on a copy, so the caller's gradient keeps its transparencies.
    doc::GradientFill g = std::get<doc::GradientFill>(fill);
    for (doc::GradStop& s : g.stops) s.transparency = faded(s.transparency, a);
    return g;
}

float solid_fill_alpha(const XmlElement* sp_pr) {
    // Each step passes a null on to the next, so a gap anywhere in the chain ends in the single
    // check on `n`. The colour is the first child element, whatever its name.
    const XmlElement* fill = sp_pr != nullptr ? xml_find_child(*sp_pr, "a:solidFill") : nullptr;
    const XmlElement* color = fill != nullptr ? first_element_child(*fill) : nullptr;
    const XmlElement* alpha = color != nullptr ? xml_find_child(*color, "a:alpha") : nullptr;
    const auto val = alpha != nullptr ? xml_attr(*alpha, "val") : std::nullopt;
    const auto n = val ? parse_xml_int(*val) : std::nullopt;
    if (!n) return 1.0f;
    return static_cast<float>(std::clamp<int64_t>(*n, 0, 100000)) / 100000.0f;
}

}  // namespace tressel::docx

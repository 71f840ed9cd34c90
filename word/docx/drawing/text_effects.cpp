/*
 * Translates w14 effect elements into the document model, one child element per call. Each
 * recognised element is built into a fresh value that then replaces the earlier one, so nothing is
 * blended with what `effects` held before. Colours are resolved against the caller's theme
 * colours, and attributes pass through helpers that clamp them or supply a fallback. Fills are
 * read by one function that serves both the text fill and the outline, and a gradient outline is
 * reduced to a single colour.
 */
#include "docx/drawing/text_effects.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "docx/drawing/fills.h"
#include "docx/values.h"
#include "word/doc/drawing_values.h"

namespace tressel::docx {

namespace {

// Stands in when a glow has no readable colour.
constexpr doc::Rgb kBuiltinAccent1{0x15, 0x60, 0x82};
// 360 degrees times 60,000.
constexpr int64_t kFullTurn = 21'600'000;

// A length attribute in points (plain numbers EMU), clamped to 0..hi; 0 when
// absent, unreadable or not finite.
float length_attr(const XmlElement& e, std::string_view name, float hi) {
    const auto v = xml_attr(e, name);
    // A plain "25400" reads as 2 pt.
    const auto pt = v ? parse_length_pt(*v, 12700.0f) : std::nullopt;
    if (!pt || !std::isfinite(*pt)) return 0;
    return std::clamp(*pt, 0.0f, hi);
}

// A 60,000ths-of-a-degree angle attribute in degrees, [0, 360).
float angle_attr(const XmlElement& e, std::string_view name) {
    const auto v = xml_attr(e, name);
    const auto n = v ? parse_xml_int(*v) : std::nullopt;
    if (!n) return 0;
    // The remainder keeps the sign of the input, so a turn is added to negative ones: -5,400,000
    // becomes 16,200,000, which is 270 degrees.
    int64_t r = *n % kFullTurn;
    if (r < 0) r += kFullTurn;
    return static_cast<float>(static_cast<double>(r) / 60000.0);
}

// An attribute in 1,000ths of a percent, clamped to 0..100 percent.
float percent_attr(const XmlElement& e, std::string_view name, float fallback) {
    const auto v = xml_attr(e, name);
    const auto n = v ? parse_xml_int(*v) : std::nullopt;
    if (!n) return fallback;
    // 52000 gives 52. The fallback is already in percent and is returned as it stands.
    return static_cast<float>(std::clamp<int64_t>(*n, 0, 100000)) / 1000.0f;
}

// The finite test comes first because clamping would let NaN through.
float clean_transparency(float t) { return std::isfinite(t) ? std::clamp(t, 0.0f, 100.0f) : 60.0f; }

// NaN survives the min and the fmod, and a tiny negative remainder can round up to 360 when the
// turn is added; the last test turns both into 0.
float shadow_angle(float a) {
    float r = std::fmod(std::min(a, 1'000'000.0f), 360.0f);
    if (r < 0) r += 360.0f;
    return (std::isfinite(r) && r < 360.0f) ? r : 0.0f;
}

// Document order decides when several fills are present; text nodes and other elements are
// skipped.
const XmlElement* first_fill_child(const XmlElement& e) {
    for (const XmlNode& n : e.children) {
        const XmlElement* c = n.element();
        if (c != nullptr && (c->name == "w14:noFill" || c->name == "w14:solidFill" || c->name == "w14:gradFill"))
            return c;
    }
    return nullptr;
}

}  // namespace

bool read_w14_text_effects(const XmlElement& e, std::span<const doc::Rgb> theme_colors, doc::TextEffects& effects) {
    const std::string_view name = e.name.view();
    if (name == "w14:glow") {
        const auto c = read_w14_color(e, theme_colors);
        doc::Glow g;
        g.color = c ? c->rgb : kBuiltinAccent1;
        g.transparency = clean_transparency(c ? c->transparency : 60.0f);
        g.size = length_attr(e, "w14:rad", 150);
        // A radius of 0, which is also what a missing or unreadable one gives, removes an earlier
        // glow. The element still counts as handled.
        if (g.size > 0)
            effects.glow = g;
        else
            effects.glow.reset();
        return true;
    }
    if (name == "w14:shadow") {
        const auto c = read_w14_color(e, theme_colors);
        doc::Shadow s;
        s.color = c ? c->rgb : doc::Rgb{0, 0, 0};
        s.transparency = clean_transparency(c ? c->transparency : 60.0f);
        s.blur = length_attr(e, "w14:blurRad", 100);
        s.distance = length_attr(e, "w14:dist", 200);
        s.angle = shadow_angle(angle_attr(e, "w14:dir"));
        s.rot_with_shape = false;
        // Stored even when blur and distance are both 0, unlike a glow without size.
        effects.shadow = s;
        return true;
    }
    if (name == "w14:reflection") {
        doc::Reflection r;
        // The attribute holds opacity and the model holds transparency: 52000 is 52 percent opaque
        // and gives 48.
        r.transparency = 100.0f - percent_attr(e, "w14:stA", 50);
        r.size = percent_attr(e, "w14:endPos", 50);
        r.distance = length_attr(e, "w14:dist", 2000);
        r.blur = length_attr(e, "w14:blurRad", 2000);
        effects.reflection = r;
        return true;
    }
    if (name == "w14:textOutline") {
        doc::TextOutline o;
        o.width = length_attr(e, "w14:w", 2000);
        // Without any fill child the outline is black. With `w14:noFill` or a fill that cannot be
        // read, the colour stays as the default of TextOutline. A gradient passes on only the
        // colour of its middle stop, not its transparency.
        if (const XmlElement* fill = first_fill_child(e)) {
            if (fill->name != "w14:noFill") {
                const auto f = read_w14_text_fill(*fill, theme_colors);
                if (f) {
                    if (const auto* solid = std::get_if<doc::TextFillSolid>(&*f)) {
                        o.color = solid->color;
                        o.transparency = solid->transparency;
                    } else if (std::holds_alternative<doc::TextFillGradient>(*f)) {
                        o.color = text_fill_color(*f);
                    }
                }
            }
        } else {
            o.color = doc::Rgb{0, 0, 0};
        }
        effects.outline = o;
        return true;
    }
    if (name == "w14:textFill") {
        // An unusable fill assigns none, so it clears an earlier fill rather than keeping it.
        effects.fill = read_w14_text_fill(e, theme_colors);
        return true;
    }
    return false;
}

std::optional<doc::TextFill> read_w14_text_fill(const XmlElement& e, std::span<const doc::Rgb> theme_colors) {
    const std::string_view name = e.name.view();
    // Accepts the fill itself, as the outline passes it, or a wrapper such as `w14:textFill` whose
    // first fill child is used.
    const XmlElement* fill =
        (name == "w14:noFill" || name == "w14:solidFill" || name == "w14:gradFill") ? &e : first_fill_child(e);
    if (fill == nullptr) return std::nullopt;
    if (fill->name == "w14:noFill") return doc::TextFill{doc::TextFillNone{}};
    if (fill->name == "w14:solidFill") {
        const auto c = read_w14_color(*fill, theme_colors);
        // A solid fill without a readable colour counts as no fill at all, which differs from an
        // explicit TextFillNone.
        if (!c) return std::nullopt;
        return doc::TextFill{doc::TextFillSolid{c->rgb, c->transparency}};
    }
    doc::TextFillGradient g;
    g.stops = read_w14_gradient_stops(xml_find_child(*fill, "w14:gsLst"), kMaxGradientStops, theme_colors);
    const XmlElement* lin = xml_find_child(*fill, "w14:lin");
    // The 90 degrees apply only when `w14:lin` is missing; when it is there without a readable
    // angle the result is 0.
    g.angle = lin != nullptr ? angle_attr(*lin, "w14:ang") : 90.0f;
    return doc::sanitize_text_fill(doc::TextFill{std::move(g)});
}

std::optional<doc::Rgb> text_fill_color(const doc::TextFill& fill) {
    if (const auto* solid = std::get_if<doc::TextFillSolid>(&fill)) return solid->color;
    // Three stops give index 1, two stops the second one, one stop index 0. A gradient without
    // stops and TextFillNone give no colour.
    if (const auto* g = std::get_if<doc::TextFillGradient>(&fill))
        if (!g->stops.empty()) return g->stops[g->stops.size() / 2].color;
    return std::nullopt;
}

}  // namespace tressel::docx

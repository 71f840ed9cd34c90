/*
 * Turns the effect list and outline properties of a DrawingML shape into the document model's
 * values, and maps a theme's format scheme name to a small preset number. Reading is lenient: a
 * missing or unreadable attribute leaves a default or an absent field, and no error is reported.
 * read_shape_effects takes colour and transparency from each effect element separately, then
 * passes the whole set through the model's sanitiser. Nothing is kept between calls.
 */
#include "docx/drawing/effects.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "docx/read/color_services.h"
#include "docx/values.h"
#include "word/doc/math_ops.h"

namespace tressel::docx {

namespace {

// Folds only A to Z, so the result does not depend on the locale and other bytes must match
// exactly.
bool iequals_ascii(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::ranges::equal(a, b, [](char x, char y) {
               const auto low = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
               return low(x) == low(y);
           });
}

// A length attribute in points (plain numbers EMU); 0 when absent or unreadable.
float length_attr(const XmlElement& e, std::string_view name) {
    const auto v = xml_attr(e, name);
    return v ? parse_length_pt(*v, 12700.0f).value_or(0.0f) : 0.0f;
}

}  // namespace

doc::ShapeEffects read_shape_effects(const XmlElement& effect_lst, std::span<const doc::Rgb> theme_colors) {
    doc::ShapeEffects e;
    if (const XmlElement* shadow = xml_find_child(effect_lst, "a:outerShdw")) {
        doc::Shadow s;
        const auto c = read_drawingml_color(*shadow, theme_colors);
        s.color = c ? c->rgb : doc::Rgb{0, 0, 0};
        // Read separately from the colour, so an alpha still counts when the colour could not be
        // resolved and black was used.
        s.transparency = read_effect_transparency(*shadow);
        if (auto v = xml_attr(*shadow, "dir"))
            if (auto n = parse_xml_int(*v)) {
                // Angles come in 60,000ths of a degree, so 21,600,000 is a full turn. The
                // remainder keeps the sign of its input, hence the added turn: -5,400,000 becomes
                // 16,200,000, which is 270 degrees.
                int64_t r = *n % 21'600'000;
                if (r < 0) r += 21'600'000;
                s.angle = static_cast<float>(static_cast<double>(r) / 60000.0);
            }
        const auto rot = xml_attr(*shadow, "rotWithShape");
        // An absent attribute compares unequal to all three words and so means true, as does any
        // unknown word.
        s.rot_with_shape = !(rot == "false" || rot == "off" || rot == "0");
        s.blur = length_attr(*shadow, "blurRad");
        s.distance = length_attr(*shadow, "dist");
        e.shadow = s;
    }
    if (const XmlElement* glow = xml_find_child(effect_lst, "a:glow")) {
        doc::Glow g;
        const auto c = read_drawingml_color(*glow, theme_colors);
        g.color = c ? c->rgb : doc::Rgb{0x15, 0x60, 0x82};
        g.transparency = read_effect_transparency(*glow);
        g.size = length_attr(*glow, "rad");
        e.glow = g;
    }
    if (const XmlElement* soft = xml_find_child(effect_lst, "a:softEdge")) e.soft_edge = length_attr(*soft, "rad");
    return doc::sanitize_shape_effects(e);
}

float read_effect_transparency(const XmlElement& effect) {
    static constexpr std::array<std::string_view, 6> kColors{"a:srgbClr",   "a:prstClr", "a:scrgbClr",
                                                              "a:schemeClr", "a:sysClr",  "a:hslClr"};
    // The first recognised colour child decides, even if a later one carries an alpha. Alpha is
    // opacity in thousandths of a percent: 40000 gives opacity 40 and so transparency 60.
    for (const XmlNode& n : effect.children) {
        const XmlElement* c = n.element();
        if (c == nullptr || std::ranges::find(kColors, c->name.view()) == kColors.end()) continue;
        float opacity = 100;
        if (const XmlElement* alpha = xml_find_child(*c, "a:alpha"))
            if (auto v = xml_attr(*alpha, "val"))
                if (auto n2 = parse_xml_int(*v))
                    opacity = static_cast<float>(std::clamp<int64_t>(*n2, 0, 100000)) / 1000.0f;
        return 100.0f - opacity;
    }
    return 0;
}

doc::ShapeLine read_shape_line(const XmlElement* ln) {
    doc::ShapeLine out;
    if (ln == nullptr) return out;
    if (xml_find_child(*ln, "a:round") != nullptr) {
        out.join = doc::LineJoinRound{};
    } else if (xml_find_child(*ln, "a:bevel") != nullptr) {
        out.join = doc::LineJoinBevel{};
    } else if (const XmlElement* miter = xml_find_child(*ln, "a:miter")) {
        doc::LineJoinMiter m;
        // The clamp must come before the narrowing cast, or a limit of -1 would wrap to
        // 4294967295. Without a readable value the model's default limit stays.
        if (auto v = xml_attr(*miter, "lim"))
            if (auto n = parse_xml_int(*v)) m.limit = static_cast<uint32_t>(std::clamp<int64_t>(*n, 0, UINT32_MAX));
        out.join = m;
    }
    if (const XmlElement* dash = xml_find_child(*ln, "a:prstDash"))
        if (auto v = xml_attr(*dash, "val")) out.dash = doc::parse_preset_dash(*v);
    if (auto cap = xml_attr(*ln, "cap")) {
        if (*cap == "flat") out.cap = doc::LineCap::Flat;
        if (*cap == "rnd") out.cap = doc::LineCap::Round;
        if (*cap == "sq") out.cap = doc::LineCap::Square;
    }
    if (auto cmpd = xml_attr(*ln, "cmpd")) {
        using C = doc::LineCompound;
        static constexpr std::array<std::pair<std::string_view, C>, 5> kCompounds{
            {{"sng", C::Single}, {"dbl", C::Double}, {"thickThin", C::ThickThin}, {"thinThick", C::ThinThick},
             {"tri", C::Triple}}};
        // A word outside the table matches nothing and leaves the compound type unset.
        for (auto [name, kind] : kCompounds)
            if (*cmpd == name) out.compound = kind;
    }
    return out;
}

uint8_t parse_theme_effects_preset(std::optional<std::string_view> scheme_name) {
    static constexpr std::string_view kPrefix = "MIRN Effects: ";
    if (!scheme_name || !scheme_name->starts_with(kPrefix)) return kNoThemeEffectsPreset;
    const std::string_view rest = scheme_name->substr(kPrefix.size());
    // The index in this list is the returned preset number, so the order is fixed. A sixth word
    // would get index 5 and collide with kNoThemeEffectsPreset.
    static constexpr std::array<std::string_view, 5> kWords{"plain", "subtle", "soft", "strong", "glow"};
    for (size_t i = 0; i < kWords.size(); ++i)
        if (iequals_ascii(rest, kWords[i])) return static_cast<uint8_t>(i);
    return kNoThemeEffectsPreset;
}

}  // namespace tressel::docx

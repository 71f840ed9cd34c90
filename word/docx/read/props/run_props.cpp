#include "docx/read/props/run_props.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "base/ascii.h"
#include "docx/drawing/text_effects.h"
#include "docx/read/props/borders.h"
#include "docx/read/props/value_readers.h"
#include "docx/styles/style_ids.h"
#include "docx/styles/theme_colors.h"
#include "docx/values.h"
#include "docx/vocabularies.h"

namespace tressel::docx {
namespace {

constexpr float kMaxFontSize = 1638.0f;
constexpr float kMaxOffset = 1584.0f;
constexpr size_t kMaxFontNameBytes = 255;
constexpr size_t kMaxLangBytes = 63;
constexpr size_t kMaxFeatureValueBytes = 63;
constexpr const char* kFallbackFont = "Times New Roman";

doc::Rgb to_doc(Rgb c) { return doc::Rgb{c.red, c.green, c.blue}; }

std::optional<float> half_points(const XmlElement& e) {
    const auto v = xml_attr(e, "w:val");
    return v ? parse_length_pt(*v, 2) : std::nullopt;
}

std::optional<float> clamped(std::optional<float> v, float lo, float hi) {
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return std::clamp(*v, lo, hi);
}

std::optional<std::string> bounded_attr(const XmlElement& e, std::string_view name, size_t max_bytes) {
    const auto v = xml_attr(e, name);
    if (!v || v->empty() || v->size() > max_bytes) return std::nullopt;
    return std::string(*v);
}

// The on/off words of East Asian layout: none for anything else.
std::optional<bool> tri_state(const XmlElement& e, std::string_view name) {
    const auto v = xml_attr(e, name);
    if (!v) return std::nullopt;
    const std::string_view t = trim_unicode_space(*v);
    if (t == "0" || t == "off" || t == "false") return false;
    if (t == "1" || t == "on" || t == "true") return true;
    return std::nullopt;
}

// The on/off properties, element name -> field.
struct OnOff {
    std::string_view name;
    std::optional<bool> doc::CharProps::*field;
};
constexpr std::array<OnOff, 16> kOnOff{{
    {"w:b", &doc::CharProps::bold},
    {"w:i", &doc::CharProps::italic},
    {"w:bCs", &doc::CharProps::bold_cs},
    {"w:iCs", &doc::CharProps::italic_cs},
    {"w:caps", &doc::CharProps::caps},
    {"w:smallCaps", &doc::CharProps::small_caps},
    {"w:strike", &doc::CharProps::strike},
    {"w:dstrike", &doc::CharProps::double_strike},
    {"w:vanish", &doc::CharProps::hidden},
    {"w:outline", &doc::CharProps::outline},
    {"w:shadow", &doc::CharProps::shadow},
    {"w:emboss", &doc::CharProps::emboss},
    {"w:imprint", &doc::CharProps::engrave},
    {"w:noProof", &doc::CharProps::no_proof},
    {"w:rtl", &doc::CharProps::rtl},
    {"w:cs", &doc::CharProps::cs},
}};

void read_fonts(const ThemeContext& ctx, const XmlElement& e, doc::CharProps& p) {
    auto font = [&](std::string_view theme_attr, std::string_view attr) {
        if (auto f = resolve_theme_font(ctx, e, theme_attr)) return f;
        return bounded_attr(e, attr, kMaxFontNameBytes);
    };
    p.font = font("w:asciiTheme", "w:ascii");
    p.font_hansi = font("w:hAnsiTheme", "w:hAnsi");
    p.font_hint.reset();
    if (const auto hint = xml_attr(e, "w:hint"); hint && (*hint == "cs" || *hint == "eastAsia" || *hint == "default"))
        p.font_hint = std::string(*hint);
    p.font_cs = bounded_attr(e, "w:cs", kMaxFontNameBytes);
    p.font_ea = font("w:eastAsiaTheme", "w:eastAsia");

    static constexpr std::array<std::string_view, 9> kWritten{"w:ascii",      "w:hAnsi",       "w:eastAsia",
                                                              "w:cs",         "w:asciiTheme",  "w:hAnsiTheme",
                                                              "w:eastAsiaTheme", "w:cstheme",  "w:hint"};
    doc::StringMap written;
    for (std::string_view name : kWritten)
        if (auto pair = xml_attr_pair(e, name)) written.emplace(std::move(pair->first), std::move(pair->second));
    doc::StringMap resolved;
    const std::pair<std::string_view, const std::optional<std::string>*> kResolved[] = {
        {"w:ascii", &p.font}, {"w:hAnsi", &p.font_hansi}, {"w:eastAsia", &p.font_ea},
        {"w:cs", &p.font_cs}, {"w:hint", &p.font_hint}};
    for (const auto& [name, value] : kResolved)
        if (*value) resolved.emplace(std::string(name), **value);

    if (written == resolved) {
        if (p.font && p.font_hansi && *p.font == *p.font_hansi) {
            p.font_hansi.reset();
            return;
        }
        if (!p.font && !p.font_hansi) return;
    }
    p.font_binding = doc::FontBinding{std::move(written), p.font, p.font_hansi, p.font_ea, p.font_cs};
}

void read_color(const ThemeContext& ctx, const XmlElement& e, doc::CharProps& p) {
    p.color.reset();
    if (auto themed = resolve_theme_color(ctx, e, "w:themeColor", "w:themeTint", "w:themeShade")) {
        p.color = *themed;
    } else if (const auto v = xml_attr(e, "w:val")) {
        if (drel::base::ascii_iequals(*v, "auto"))
            p.color = doc::AutoColor{};
        else if (const auto rgb = parse_hex_rgb(*v))
            p.color = to_doc(*rgb);
    }
    if (auto binding = read_run_color_binding(e, p.color)) p.color_binding = std::move(*binding);
    else p.color_binding.reset();
}

void read_underline(const ThemeContext& ctx, const XmlElement& e, doc::CharProps& p) {
    const auto v = xml_attr(e, "w:val");
    p.underline = v ? parse_underline(*v) : doc::UnderlineStyle::None;
    p.underline_color.reset();
    if (auto themed = resolve_theme_color(ctx, e, "w:themeColor", "w:themeTint", "w:themeShade"))
        p.underline_color = *themed;
    else if (const auto c = xml_attr(e, "w:color"))
        if (const auto rgb = parse_hex_rgb(*c)) p.underline_color = to_doc(*rgb);
}

void read_lang(const XmlElement& e, doc::CharProps& p) {
    auto lang = [&e](std::string_view name) -> std::optional<std::string> {
        const auto v = xml_attr(e, name);
        if (!v) return std::nullopt;
        const std::string_view t = trim_unicode_space(*v);
        if (t.empty() || t.size() > kMaxLangBytes) return std::nullopt;
        return std::string(t);
    };
    p.lang = lang("w:val");
    p.lang_bidi = lang("w:bidi");
    p.lang_ea = lang("w:eastAsia");
}

void read_east_asian_layout(const XmlElement& e, doc::CharProps& p) {
    doc::EastAsianLayout layout;
    if (const auto v = xml_attr(e, "w:id"))
        if (const auto id = parse_xml_int(*v); id && *id >= INT32_MIN && *id <= INT32_MAX)
            layout.id = static_cast<int32_t>(*id);
    layout.combine = tri_state(e, "w:combine");
    layout.vert = tri_state(e, "w:vert");
    layout.vert_compress = tri_state(e, "w:vertCompress");
    if (const auto v = xml_attr(e, "w:combineBrackets"))
        layout.combine_brackets = parse_combine_brackets(trim_unicode_space(*v));
    if (layout == doc::EastAsianLayout{}) p.east_asian_layout.reset();
    else p.east_asian_layout = layout;
}

template <class E, size_t N>
std::optional<E> lookup(const std::array<std::string_view, N>& names, std::string_view v) {
    for (size_t i = 0; i < N; ++i)
        if (names[i] == v) return static_cast<E>(i);
    return std::nullopt;
}

constexpr std::array<std::string_view, 16> kLigatures{
    "none",
    "standard",
    "contextual",
    "historical",
    "discretional",
    "standardContextual",
    "standardHistorical",
    "contextualHistorical",
    "standardDiscretional",
    "contextualDiscretional",
    "historicalDiscretional",
    "standardContextualHistorical",
    "standardContextualDiscretional",
    "standardHistoricalDiscretional",
    "contextualHistoricalDiscretional",
    "all"};
constexpr std::array<std::string_view, 3> kNumForms{"default", "lining", "oldStyle"};
constexpr std::array<std::string_view, 3> kNumSpacings{"default", "proportional", "tabular"};

// `w14:id` of a style set: 1 to 20 in decimal digits, an optional "+".
std::optional<size_t> style_set_id(std::string_view t) {
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    if (t.empty()) return std::nullopt;
    size_t id = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return std::nullopt;
        id = std::min<size_t>(id * 10 + static_cast<size_t>(c - '0'), 100);
    }
    if (id < 1 || id > 20) return std::nullopt;
    return id;
}

std::array<std::optional<bool>, 20> read_style_sets(const XmlElement& e) {
    std::array<std::optional<bool>, 20> sets{};
    for (const XmlNode& n : e.children) {
        const XmlElement* c = n.element();
        if (!c || c->name != "w14:styleSet") continue;
        const auto id_text = xml_attr(*c, "w14:id");
        const auto id = id_text ? style_set_id(*id_text) : std::nullopt;
        if (!id) continue;
        const auto v = xml_attr(*c, "w14:val");
        std::optional<bool> on;
        if (!v || *v == "1" || *v == "true") on = true;
        else if (*v == "0" || *v == "false") on = false;
        if (on) sets[*id - 1] = on;
    }
    return sets;
}

void read_w14(const ThemeContext& ctx, const XmlElement& e, doc::CharProps& p) {
    std::optional<std::string_view> value = xml_attr(e, "w14:val");
    if (value && value->size() > kMaxFeatureValueBytes) value.reset();
    auto features = [&p]() -> doc::OpenTypeFeatures& {
        if (!p.open_type) p.open_type.emplace();
        return *p.open_type;
    };
    const std::string_view name = e.name;
    if (name == "w14:ligatures") {
        if (const auto v = value ? lookup<doc::Ligatures>(kLigatures, *value) : std::nullopt) features().ligatures = v;
    } else if (name == "w14:numForm") {
        if (const auto v = value ? lookup<doc::NumberForm>(kNumForms, *value) : std::nullopt)
            features().number_form = v;
    } else if (name == "w14:numSpacing") {
        if (const auto v = value ? lookup<doc::NumberSpacing>(kNumSpacings, *value) : std::nullopt)
            features().number_spacing = v;
    } else if (name == "w14:cntxtAlts") {
        std::optional<bool> on;
        if (!value || *value == "1" || *value == "true") on = true;
        else if (*value == "0" || *value == "false") on = false;
        if (on) features().contextual_alternates = on;
    } else if (name == "w14:stylisticSets") {
        features().stylistic_sets = read_style_sets(e);
    } else {
        if (!p.text_effects) p.text_effects.emplace();
        (void)read_w14_text_effects(e, ctx.theme_colors, *p.text_effects);
        if (*p.text_effects == doc::TextEffects{}) p.text_effects.reset();
    }
}

}  // namespace

std::optional<std::string> resolve_theme_font(const ThemeContext& ctx, const XmlElement& e, std::string_view attr) {
    const auto v = xml_attr(e, attr);
    if (!v) return std::nullopt;
    const std::string_view value = *v;
    const bool major = value.starts_with("major");
    auto non_empty = [](const std::string& s) -> std::optional<std::string> {
        if (s.empty()) return std::nullopt;
        return s;
    };
    if (value == "majorEastAsia") return non_empty(ctx.major_east_asian);
    if (value == "minorEastAsia") return non_empty(ctx.minor_east_asian);
    const ThemeFontCollection& fonts = major ? ctx.major_fonts : ctx.minor_fonts;
    if (value.ends_with("Bidi")) {
        if (!ctx.complex_script_tag) return std::string(kFallbackFont);
        const std::string& tag = *ctx.complex_script_tag;
        std::optional<std::string> candidate;
        if (tag == "Latn") {
            candidate = fonts.latin;
        } else if (const auto it = fonts.scripts.find(tag); it != fonts.scripts.end()) {
            candidate = it->second;
        }
        if (candidate && !candidate->empty()) return candidate;
        if (!fonts.complex.empty()) return fonts.complex;
        return std::string(kFallbackFont);
    }
    return non_empty(fonts.latin);
}

doc::CharProps read_run_properties(const ThemeContext& ctx, const XmlElement& rpr) {
    doc::CharProps p;
    for (const XmlNode& n : rpr.children) {
        const XmlElement* c = n.element();
        if (!c) continue;
        const std::string_view name = c->name;
        if (const auto* it = std::ranges::find(kOnOff, name, &OnOff::name); it != kOnOff.end()) {
            p.*(it->field) = read_on_off(*c);
        } else if (name == "w:rStyle") {
            const auto v = xml_attr(*c, "w:val");
            if (v && !v->empty()) p.style = map_style_id(ctx, *v);
            else p.style.reset();
        } else if (name == "w:rFonts") {
            read_fonts(ctx, *c, p);
        } else if (name == "w:sz" || name == "w:szCs") {
            const auto v = half_points(*c);
            auto& field = name == "w:sz" ? p.size : p.size_cs;
            field = v && *v > 0 ? clamped(v, 1.0f, kMaxFontSize) : std::nullopt;
        } else if (name == "w:kern") {
            p.kern = clamped(half_points(*c), 0.0f, kMaxFontSize);
        } else if (name == "w:position") {
            p.position = clamped(half_points(*c), -kMaxOffset, kMaxOffset);
        } else if (name == "w:spacing") {
            p.spacing = clamped(xml_attr_length(*c, "w:val"), -kMaxOffset, kMaxOffset);
        } else if (name == "w:w") {
            p.scale.reset();
            if (const auto v = xml_attr(*c, "w:val")) {
                std::string_view t = trim_unicode_space(*v);
                while (!t.empty() && t.back() == '%') t.remove_suffix(1);
                p.scale = clamped(parse_length_pt(t, 1), 1.0f, 600.0f);
            }
        } else if (name == "w:u") {
            read_underline(ctx, *c, p);
        } else if (name == "w:color") {
            read_color(ctx, *c, p);
        } else if (name == "w:highlight") {
            const auto v = xml_attr(*c, "w:val");
            if (v) p.highlight = parse_highlight(*v);
            else p.highlight.reset();
        } else if (name == "w:vertAlign") {
            const auto v = xml_attr(*c, "w:val");
            if (!v) p.vert_align.reset();
            else if (*v == "superscript") p.vert_align = doc::RunVertAlign::Superscript;
            else if (*v == "subscript") p.vert_align = doc::RunVertAlign::Subscript;
            else p.vert_align = doc::RunVertAlign::Baseline;
        } else if (name == "w:shd") {
            p.shading = read_theme_color_attrs(ctx, *c);
            p.shading_binding = read_shading(ctx, *c);
        } else if (name == "w:bdr") {
            p.border = read_border(*c);
        } else if (name == "w:lang") {
            read_lang(*c, p);
        } else if (name == "w:eastAsianLayout") {
            read_east_asian_layout(*c, p);
        } else if (name.starts_with("w14:")) {
            read_w14(ctx, *c, p);
        }
    }
    return p;
}

}  // namespace tressel::docx

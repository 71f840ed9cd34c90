#include "docx/styles/theme_colors.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "docx/color_transforms.h"
#include "docx/values.h"
#include "docx/xml_write.h"

namespace tressel::docx {

namespace {

using doc::ThemeColorSlot;

struct SlotNames {
    std::string_view word;
    std::string_view drawing;
    uint8_t index;
};

constexpr std::array<SlotNames, 16> kSlots{{
    {"dark1", "dk1", 0},
    {"light1", "lt1", 1},
    {"dark2", "dk2", 2},
    {"light2", "lt2", 3},
    {"text1", "tx1", 0},
    {"background1", "bg1", 1},
    {"text2", "tx2", 2},
    {"background2", "bg2", 3},
    {"accent1", "accent1", 4},
    {"accent2", "accent2", 5},
    {"accent3", "accent3", 6},
    {"accent4", "accent4", 7},
    {"accent5", "accent5", 8},
    {"accent6", "accent6", 9},
    {"hyperlink", "hlink", 10},
    {"followedHyperlink", "folHlink", 11},
}};

// The first slot that the scheme mapping can redirect (Text1); the mapping
// lists Text1 through FollowedHyperlink in slot order.
constexpr size_t kFirstMappedSlot = 4;

uint32_t pack(const doc::Rgb& c) { return c.r | (uint32_t{c.g} << 8) | (uint32_t{c.b} << 16); }
doc::Rgb unpack(uint32_t v) {
    return {static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>((v >> 8) & 0xFF), static_cast<uint8_t>((v >> 16) & 0xFF)};
}
doc::Rgb from_values(const Rgb& c) { return {c.red, c.green, c.blue}; }

std::optional<uint32_t> hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}

// A run binding's tint or shade: two hexadecimal digits, or "+" and one.
std::optional<uint8_t> strict_hex_byte(std::string_view s) {
    if (s.size() != 2) return std::nullopt;
    const auto lo = hex_digit(s[1]);
    if (!lo) return std::nullopt;
    if (s[0] == '+') return static_cast<uint8_t>(*lo);
    const auto hi = hex_digit(s[0]);
    if (!hi) return std::nullopt;
    return static_cast<uint8_t>(*hi * 16 + *lo);
}

std::optional<int32_t> parse_i32(std::string_view s) {
    if (s.empty()) return std::nullopt;
    size_t at = (s[0] == '+' || s[0] == '-') ? 1 : 0;
    if (at == s.size()) return std::nullopt;
    for (size_t i = at; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
    int32_t v = 0;
    // from_chars takes a '-' but no '+'.
    const std::string_view digits = s[0] == '+' ? s.substr(1) : s;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (ec != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return v;
}

bool transform_in_range(const doc::ColorTransform& t) {
    switch (t.kind) {
    case doc::ColorTransformKind::Tint:
    case doc::ColorTransformKind::Shade:
        return t.value >= 0 && t.value <= 100'000;
    case doc::ColorTransformKind::LuminanceModulation:
        return t.value >= 0 && t.value <= 1'000'000;
    case doc::ColorTransformKind::LuminanceOffset:
        return t.value >= -100'000 && t.value <= 100'000;
    }
    return false;
}

constexpr std::array<std::pair<std::string_view, doc::ColorTransformKind>, 4> kTransformNames{{
    {"a:lumMod", doc::ColorTransformKind::LuminanceModulation},
    {"a:lumOff", doc::ColorTransformKind::LuminanceOffset},
    {"a:tint", doc::ColorTransformKind::Tint},
    {"a:shade", doc::ColorTransformKind::Shade},
}};

std::optional<doc::Rgb> hex_attr(const XmlElement& e, std::string_view name) {
    const auto v = xml_attr(e, name);
    if (!v) return std::nullopt;
    const auto rgb = parse_hex_rgb(*v);
    if (!rgb) return std::nullopt;
    return from_values(*rgb);
}

// The percentage of the pattern colour in a shading pattern, or none for a
// pattern that shows the fill as it is.
std::optional<double> pattern_percent(std::string_view pattern) {
    if (pattern == "solid") return 100.0;
    if (!pattern.starts_with("pct") || pattern.size() == 3) return std::nullopt;
    const std::string_view number = pattern.substr(3);
    double n = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), n);
    if (ec != std::errc{} || end != number.data() + number.size() || !(n >= 0.0 && n <= 100.0)) return std::nullopt;
    if (n == 12 || n == 37 || n == 62 || n == 87) n += 0.5;
    return n;
}

}  // namespace

std::string_view theme_slot_word_name(ThemeColorSlot slot) { return kSlots[static_cast<size_t>(slot)].word; }
std::string_view theme_slot_drawing_name(ThemeColorSlot slot) { return kSlots[static_cast<size_t>(slot)].drawing; }
uint8_t theme_slot_index(ThemeColorSlot slot) { return kSlots[static_cast<size_t>(slot)].index; }

std::optional<ThemeColorSlot> parse_theme_slot_word(std::string_view name) {
    for (size_t i = 0; i < kSlots.size(); ++i)
        if (kSlots[i].word == name) return static_cast<ThemeColorSlot>(i);
    return std::nullopt;
}

std::optional<ThemeColorSlot> parse_theme_slot_drawing(std::string_view name) {
    for (size_t i = 0; i < kSlots.size(); ++i)
        if (kSlots[i].drawing == name) return static_cast<ThemeColorSlot>(i);
    return std::nullopt;
}

std::optional<double> parse_theme_tint(const XmlElement& e, std::string_view attr) {
    const auto raw = xml_attr(e, attr);
    if (!raw) return std::nullopt;
    std::string_view s = trim_unicode_space(*raw);
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    uint32_t v = 0;
    for (char c : s) {
        const auto d = hex_digit(c);
        if (!d) return std::nullopt;
        v = v * 16 + *d;
        if (v > 255) return std::nullopt;
    }
    return v / 255.0;
}

std::optional<doc::Rgb> resolve_theme_color(const ThemeContext& ctx, const XmlElement& e, std::string_view theme_attr,
                                            std::string_view tint_attr, std::string_view shade_attr) {
    const auto name = xml_attr(e, theme_attr);
    if (!name) return std::nullopt;
    const auto slot = parse_theme_slot_word(*name);
    if (!slot) return std::nullopt;
    size_t index = theme_slot_index(*slot);
    const size_t s = static_cast<size_t>(*slot);
    if (ctx.color_mapping && s >= kFirstMappedSlot) index = (*ctx.color_mapping)[s - kFirstMappedSlot];
    if (index >= ctx.theme_colors.size()) return std::nullopt;
    uint32_t color = pack(ctx.theme_colors[index]);
    if (const auto t = parse_theme_tint(e, tint_attr)) {
        const Hsl hsl = rgb_to_hsl(color);
        color = hsl_to_rgb(hsl.h, hsl.s, std::clamp(hsl.l * *t + (1.0 - *t), 0.0, 1.0));
    }
    if (const auto shade = parse_theme_tint(e, shade_attr)) {
        const Hsl hsl = rgb_to_hsl(color);
        color = hsl_to_rgb(hsl.h, hsl.s, std::clamp(hsl.l * *shade, 0.0, 1.0));
    }
    return unpack(color);
}

std::optional<doc::Rgb> read_theme_color_attrs(const ThemeContext& ctx, const XmlElement& shd) {
    const std::string_view pattern = xml_attr(shd, "w:val").value_or("clear");
    if (pattern == "nil") return std::nullopt;
    auto fill = resolve_theme_color(ctx, shd, "w:themeFill", "w:themeFillTint", "w:themeFillShade");
    if (!fill) fill = hex_attr(shd, "w:fill");
    auto color = resolve_theme_color(ctx, shd, "w:themeColor", "w:themeTint", "w:themeShade");
    if (!color) color = hex_attr(shd, "w:color");
    const auto percent = pattern_percent(pattern);
    if (!percent) return fill;
    const double p = *percent / 100.0;
    auto mix = [p](std::optional<uint8_t> f, std::optional<uint8_t> c) {
        const double v = std::round(f.value_or(255) * (1.0 - p) + c.value_or(0) * p);
        return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
    };
    auto channel = [](const std::optional<doc::Rgb>& c, uint8_t doc::Rgb::*m) -> std::optional<uint8_t> {
        if (!c) return std::nullopt;
        return (*c).*m;
    };
    return doc::Rgb{mix(channel(fill, &doc::Rgb::r), channel(color, &doc::Rgb::r)),
                    mix(channel(fill, &doc::Rgb::g), channel(color, &doc::Rgb::g)),
                    mix(channel(fill, &doc::Rgb::b), channel(color, &doc::Rgb::b))};
}

std::optional<doc::WordColorBinding> read_run_color_binding(const XmlElement& color,
                                                            const std::optional<doc::Color>& visible) {
    const auto theme = xml_attr(color, "w:themeColor");
    if (!theme) return std::nullopt;
    const auto slot = parse_theme_slot_word(*theme);
    if (!slot) return std::nullopt;
    doc::WordColorBinding b;
    b.slot = *slot;
    if (const auto val = xml_attr(color, "w:val")) {
        if (*val == "auto") {
            b.fallback = doc::AutoColor{};
        } else {
            const auto rgb = parse_hex_rgb(*val);
            if (!rgb) return std::nullopt;
            b.fallback = from_values(*rgb);
        }
    }
    if (const auto tint = xml_attr(color, "w:themeTint")) {
        b.tint = strict_hex_byte(*tint);
        if (!b.tint) return std::nullopt;
    }
    if (const auto shade = xml_attr(color, "w:themeShade")) {
        b.shade = strict_hex_byte(*shade);
        if (!b.shade) return std::nullopt;
    }
    b.visible = visible;
    return b;
}

bool write_run_color(std::string& out, const doc::CharProps& run) {
    if (!run.color_binding) return false;
    const doc::WordColorBinding& b = *run.color_binding;
    if (!(b.visible == run.color)) return false;
    XmlAttributeList attrs;
    attrs.push_back({"w:themeColor", std::string(theme_slot_word_name(b.slot))});
    if (b.fallback) {
        if (const auto* rgb = std::get_if<doc::Rgb>(&*b.fallback))
            attrs.push_back({"w:val", format_rgb_hex(Rgb{rgb->r, rgb->g, rgb->b})});
        else
            attrs.push_back({"w:val", "auto"});
    }
    auto byte_hex = [](uint8_t v) {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        return std::string{kDigits[v >> 4], kDigits[v & 0xF]};
    };
    if (b.tint) attrs.push_back({"w:themeTint", byte_hex(*b.tint)});
    if (b.shade) attrs.push_back({"w:themeShade", byte_hex(*b.shade)});
    write_xml_empty_element(out, "w:color", attrs);
    return true;
}

std::optional<doc::SchemeColorBinding> read_scheme_color(const XmlElement& sp_pr, const std::optional<doc::Rgb>& fill) {
    const XmlElement* solid = xml_find_child(sp_pr, "a:solidFill");
    if (!solid) return std::nullopt;
    const XmlElement* scheme = nullptr;
    for (const XmlNode& n : solid->children) {
        const XmlElement* e = n.element();
        if (!e) continue;
        if (scheme || e->name != "a:schemeClr") return std::nullopt;
        scheme = e;
    }
    if (!scheme || scheme->attributes.empty()) return std::nullopt;
    std::optional<ThemeColorSlot> slot;
    for (const XmlAttribute& a : scheme->attributes) {
        if (a.name != "val") return std::nullopt;
        slot = parse_theme_slot_drawing(a.value);
        if (!slot) return std::nullopt;
    }
    doc::SchemeColorBinding b;
    b.slot = *slot;
    for (const XmlNode& n : scheme->children) {
        const XmlElement* e = n.element();
        if (!e) continue;
        if (b.transforms.size() == kMaxSchemeTransforms) return std::nullopt;
        for (const XmlNode& inner : e->children)
            if (inner.is_element()) return std::nullopt;
        if (e->attributes.size() != 1 || e->attributes.begin()->name != "val") return std::nullopt;
        std::optional<doc::ColorTransformKind> kind;
        for (const auto& [name, k] : kTransformNames)
            if (e->name == name) kind = k;
        if (!kind) return std::nullopt;
        const auto value = parse_i32(e->attributes.begin()->value);
        if (!value) return std::nullopt;
        const doc::ColorTransform t{*kind, *value};
        if (!transform_in_range(t)) return std::nullopt;
        b.transforms.push_back(t);
    }
    if (!fill) return std::nullopt;
    b.visible = *fill;
    return b;
}

bool write_scheme_color(std::string& out, const doc::SchemeColorBinding* binding, const doc::Rgb& fill, float opacity) {
    if (!binding || !(binding->visible == fill) || opacity != 1.0f || binding->transforms.size() > kMaxSchemeTransforms)
        return false;
    for (const doc::ColorTransform& t : binding->transforms)
        if (!transform_in_range(t)) return false;
    const XmlAttribute val{"val", std::string(theme_slot_drawing_name(binding->slot))};
    if (binding->transforms.empty()) {
        write_xml_empty_element(out, "a:schemeClr", std::span(&val, 1));
        return true;
    }
    write_xml_start_tag(out, "a:schemeClr", std::span(&val, 1));
    for (const doc::ColorTransform& t : binding->transforms) {
        std::string_view name;
        for (const auto& [n, k] : kTransformNames)
            if (k == t.kind) name = n;
        const XmlAttribute v{"val", std::to_string(t.value)};
        write_xml_empty_element(out, name, std::span(&v, 1));
    }
    write_xml_end_tag(out, "a:schemeClr");
    return true;
}

}  // namespace tressel::docx

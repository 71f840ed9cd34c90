#include "docx/read/color_services.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "base/ascii.h"
#include "base/number_parse.h"
#include "base/numeric.h"
#include "docx/color_transforms.h"
#include "docx/values.h"
#include "docx/xml_write.h"

namespace tressel::docx {
namespace {

struct NamedColor {
    std::string_view name;
    uint32_t rgb;  // 0xRRGGBB
};

constexpr NamedColor kColorNames[] = {
#include "docx/read/color_names.inc"
};

constexpr bool names_sorted() {
    for (size_t i = 1; i < std::size(kColorNames); ++i)
        if (!(kColorNames[i - 1].name < kColorNames[i].name)) return false;
    return true;
}
static_assert(names_sorted(), "the colour-name table must be sorted by name");

doc::Rgb rgb_of_hex(uint32_t v) {
    return {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

uint32_t packed(doc::Rgb c) { return c.r | (uint32_t{c.g} << 8) | (uint32_t{c.b} << 16); }

doc::Rgb unpacked(uint32_t v) {
    return {static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>((v >> 8) & 0xFF), static_cast<uint8_t>((v >> 16) & 0xFF)};
}

bool is_color_element(std::string_view name) {
    return name == "a:srgbClr" || name == "a:scrgbClr" || name == "a:hslClr" || name == "a:sysClr" ||
           name == "a:schemeClr" || name == "a:prstClr";
}

// A DrawingML percentage in 100,000ths: an integer, or a number with "%".
std::optional<double> percent_value(std::string_view text) {
    const std::string_view t = trim_unicode_space(text);
    if (t.ends_with('%')) {
        const auto v = drel::base::parse_f64(t.substr(0, t.size() - 1));
        if (!v || !std::isfinite(*v)) return std::nullopt;
        return *v * 1000.0;
    }
    const auto v = parse_xml_int(t);
    if (!v) return std::nullopt;
    return static_cast<double>(*v);
}

std::optional<double> percent_attr(const XmlElement& e, std::string_view name) {
    const auto text = xml_attr(e, name);
    return text ? percent_value(*text) : std::nullopt;
}

uint8_t linear_channel(double v) {
    const double s = linear_to_srgb(std::clamp(v, 0.0, 1.0)) * 255.0;
    if (!(s > 0)) return 0;
    return static_cast<uint8_t>(std::min(255.0, std::round(s)));
}

std::optional<doc::Rgb> system_color(std::string_view name) {
    if (name == "windowText" || name == "btnText" || name == "menuText" || name == "captionText")
        return doc::Rgb{0, 0, 0};
    if (name == "window" || name == "menu" || name == "highlightText") return doc::Rgb{255, 255, 255};
    return std::nullopt;
}

// The base colour of one colour element, with the opacity it starts from.
std::optional<std::pair<doc::Rgb, double>> base_color(const XmlElement& c, std::span<const doc::Rgb> palette,
                                                      const std::optional<DrawingColor>& placeholder) {
    const std::string_view name = c.name;
    if (name == "a:srgbClr") {
        const auto v = xml_attr(c, "val");
        const auto rgb = v ? parse_hex_rgb(*v) : std::nullopt;
        if (!rgb) return std::nullopt;
        return std::pair{doc::Rgb{rgb->red, rgb->green, rgb->blue}, 100.0};
    }
    if (name == "a:sysClr") {
        if (const auto last = xml_attr(c, "lastClr"))
            if (const auto rgb = parse_hex_rgb(*last)) return std::pair{doc::Rgb{rgb->red, rgb->green, rgb->blue}, 100.0};
        const auto sys = system_color(xml_attr(c, "val").value_or(""));
        if (!sys) return std::nullopt;
        return std::pair{*sys, 100.0};
    }
    if (name == "a:schemeClr") {
        const std::string_view val = xml_attr(c, "val").value_or("");
        if (val == "phClr") {
            if (!placeholder) return std::nullopt;
            return std::pair{placeholder->rgb, 100.0 - static_cast<double>(placeholder->transparency)};
        }
        const auto index = scheme_color_index(val);
        if (!index || *index >= palette.size()) return std::nullopt;
        return std::pair{palette[*index], 100.0};
    }
    if (name == "a:prstClr") {
        const auto rgb = named_color(xml_attr(c, "val").value_or(""));
        if (!rgb) return std::nullopt;
        return std::pair{*rgb, 100.0};
    }
    if (name == "a:scrgbClr") {
        const auto r = percent_attr(c, "r");
        const auto g = percent_attr(c, "g");
        const auto b = percent_attr(c, "b");
        if (!r || !g || !b) return std::nullopt;
        return std::pair{doc::Rgb{linear_channel(*r / 1e5), linear_channel(*g / 1e5), linear_channel(*b / 1e5)}, 100.0};
    }
    if (name == "a:hslClr") {
        const auto hue = xml_attr(c, "hue");
        const auto h = hue ? parse_xml_int(*hue) : std::nullopt;
        const auto s = percent_attr(c, "sat");
        const auto l = percent_attr(c, "lum");
        if (!h || !s || !l) return std::nullopt;
        const double turn = static_cast<double>(*h) / 21'600'000.0;
        return std::pair{unpacked(hsl_to_rgb(turn - std::floor(turn), std::clamp(*s / 1e5, 0.0, 1.0),
                                             std::clamp(*l / 1e5, 0.0, 1.0))),
                         100.0};
    }
    return std::nullopt;
}

// One transform child; the others (alpha children included) leave the
// colour alone.
doc::Rgb apply_transform(doc::Rgb c, std::string_view local, const XmlElement& t) {
    if (local == "inv") return {static_cast<uint8_t>(255 - c.r), static_cast<uint8_t>(255 - c.g), static_cast<uint8_t>(255 - c.b)};
    if (local == "gray") {
        const auto y = static_cast<uint8_t>(std::clamp(std::round(0.3 * c.r + 0.59 * c.g + 0.11 * c.b), 0.0, 255.0));
        return {y, y, y};
    }
    if (local == "comp") {
        const Hsl h = rgb_to_hsl(packed(c));
        return unpacked(hsl_to_rgb(h.h + 0.5, h.s, h.l));
    }
    const auto v = percent_attr(t, "val");
    if (!v) return c;
    if (local == "hueOff" || local == "hueMod") {
        // hueOff is in 60,000ths of a degree.
        const Hsl h = rgb_to_hsl(packed(c));
        const double hue = local == "hueOff" ? h.h + *v / 21'600'000.0 : h.h * (*v / 1e5);
        if (!std::isfinite(hue)) return c;
        return unpacked(hsl_to_rgb(hue - std::floor(hue), h.s, h.l));
    }
    if (local == "satOff") {
        const Hsl h = rgb_to_hsl(packed(c));
        return unpacked(hsl_to_rgb(h.h, std::clamp(h.s + *v / 1e5, 0.0, 1.0), h.l));
    }
    return unpacked(apply_color_transform(packed(c), local, *v / 1e5));
}

}  // namespace

std::optional<uint8_t> scheme_color_index(std::string_view name) {
    static constexpr std::pair<std::string_view, uint8_t> kIndexes[] = {
        {"dk1", 0},     {"tx1", 0},     {"lt1", 1},     {"bg1", 1},     {"dk2", 2},      {"tx2", 2},
        {"lt2", 3},     {"bg2", 3},     {"accent1", 4}, {"accent2", 5}, {"accent3", 6},  {"accent4", 7},
        {"accent5", 8}, {"accent6", 9}, {"hlink", 10},  {"folHlink", 11},
    };
    for (const auto& [n, i] : kIndexes)
        if (n == name) return i;
    return std::nullopt;
}

doc::Rgb luminance_modulate(doc::Rgb c, double factor) {
    return unpacked(apply_color_transform(packed(c), "lumMod", factor));
}

doc::Rgb luminance_offset(doc::Rgb c, double factor) {
    return unpacked(apply_color_transform(packed(c), "lumOff", factor));
}

std::optional<DrawingColor> read_drawingml_color(const XmlElement& e, std::span<const doc::Rgb> palette,
                                                 const std::optional<DrawingColor>& placeholder) {
    const XmlElement* c = is_color_element(e.name) ? &e : nullptr;
    if (!c) {
        for (const XmlNode& n : e.children) {
            const XmlElement* child = n.element();
            if (child && is_color_element(child->name)) {
                c = child;
                break;
            }
        }
    }
    if (!c) return std::nullopt;
    auto base = base_color(*c, palette, placeholder);
    if (!base) return std::nullopt;
    auto [rgb, opacity] = *base;
    for (const XmlNode& n : c->children) {
        const XmlElement* t = n.element();
        if (!t || !t->name.starts_with("a:")) continue;
        const std::string_view local = xml_local_name(t->name);
        if (local == "alpha" || local == "alphaMod" || local == "alphaOff") {
            const auto v = percent_attr(*t, "val");
            if (!v) continue;
            if (local == "alpha") opacity = *v / 1000.0;
            else if (local == "alphaMod") opacity *= *v / 1e5;
            else opacity += *v / 1000.0;
            continue;
        }
        rgb = apply_transform(rgb, local, *t);
    }
    if (!std::isfinite(opacity)) opacity = opacity > 0 ? 100.0 : 0.0;
    opacity = std::clamp(opacity, 0.0, 100.0);
    return DrawingColor{rgb, static_cast<float>(100.0 - opacity)};
}

std::optional<doc::Rgb> read_fill_color(const XmlElement& fill, std::span<const doc::Rgb> palette) {
    const XmlElement* source = nullptr;
    if (fill.name == "a:solidFill") {
        source = &fill;
    } else if (fill.name == "a:gradFill") {
        const XmlElement* list = xml_find_child(fill, "a:gsLst");
        source = list ? xml_find_child(*list, "a:gs") : nullptr;
    } else if (fill.name == "a:pattFill") {
        source = xml_find_child(fill, "a:fgClr");
    }
    if (!source) return std::nullopt;
    const auto c = read_drawingml_color(*source, palette);
    if (!c) return std::nullopt;
    return c->rgb;
}

std::optional<doc::Rgb> read_first_fill(const XmlElement& e, std::span<const doc::Rgb> palette) {
    for (const XmlNode& n : e.children) {
        const XmlElement* child = n.element();
        if (child && (child->name == "a:solidFill" || child->name == "a:gradFill" || child->name == "a:pattFill"))
            return read_fill_color(*child, palette);
    }
    return std::nullopt;
}

std::optional<uint32_t> read_solid_fill_alpha(const XmlElement* e) {
    if (!e) return std::nullopt;
    const XmlElement* fill = xml_find_child(*e, "a:solidFill");
    if (!fill) return std::nullopt;
    const XmlElement* color = nullptr;
    for (const XmlNode& n : fill->children)
        if ((color = n.element())) break;
    if (!color) return std::nullopt;
    double alpha = 1.0;
    bool applied = false;
    for (const XmlNode& n : color->children) {
        const XmlElement* t = n.element();
        if (!t || (t->name != "a:alpha" && t->name != "a:alphaMod" && t->name != "a:alphaOff")) continue;
        const auto text = xml_attr(*t, "val");
        if (!text) continue;
        const std::string_view s = trim_unicode_space(*text);
        std::optional<double> v;
        if (s.ends_with('%')) {
            if (const auto p = drel::base::parse_f64(s.substr(0, s.size() - 1))) v = *p / 100.0;
        } else if (const auto i = parse_xml_int(s)) {
            v = static_cast<double>(*i) / 100'000.0;
        }
        if (!v || !std::isfinite(*v)) continue;
        if (t->name == "a:alpha") alpha = *v;
        else if (t->name == "a:alphaMod") alpha *= *v;
        else alpha += *v;
        alpha = std::clamp(alpha, 0.0, 1.0);
        applied = true;
    }
    if (!applied) return std::nullopt;
    return drel::base::to_u32(std::round(alpha * 100'000.0));
}

std::optional<float> parse_vml_fraction(std::string_view text) {
    std::string_view t = trim_unicode_space(text);
    double divisor = 1.0;
    if (t.ends_with('%')) {
        divisor = 100.0;
        t.remove_suffix(1);
    } else if (t.ends_with('f')) {
        divisor = 65536.0;
        t.remove_suffix(1);
    }
    const auto v = drel::base::parse_f64(t);
    if (!v) return std::nullopt;
    const auto f = static_cast<float>(*v / divisor);
    if (!std::isfinite(f)) return std::nullopt;
    return f;
}

std::optional<doc::Rgb> named_color(std::string_view name) {
    std::array<char, 40> key{};
    size_t n = 0;
    for (const char ch : name) {
        if (ch == ' ') continue;
        if (n == key.size()) return std::nullopt;
        key[n++] = drel::base::ascii_lower(ch);
    }
    const std::string_view k(key.data(), n);
    const auto* end = std::end(kColorNames);
    const auto* it = std::lower_bound(std::begin(kColorNames), end, k,
                                      [](const NamedColor& c, std::string_view v) { return c.name < v; });
    if (it == end || it->name != k) return std::nullopt;
    return rgb_of_hex(it->rgb);
}

namespace {

// One component of "rgb(...)": an integer 0..255 or a percentage.
std::optional<uint8_t> rgb_component(std::string_view s) {
    s = trim_unicode_space(s);
    double v;
    if (s.ends_with('%')) {
        const auto p = drel::base::parse_f64(s.substr(0, s.size() - 1));
        if (!p) return std::nullopt;
        v = *p * 255.0 / 100.0;
    } else {
        const auto p = drel::base::parse_f64(s);
        if (!p) return std::nullopt;
        v = *p;
    }
    if (std::isnan(v)) return std::nullopt;
    return static_cast<uint8_t>(std::clamp(std::round(v), 0.0, 255.0));
}

std::optional<doc::Rgb> functional_color(std::string_view args, bool with_alpha) {
    std::array<std::string_view, 4> parts;
    size_t count = 0;
    while (true) {
        const size_t comma = args.find(',');
        if (count == parts.size()) return std::nullopt;
        parts[count++] = args.substr(0, comma);
        if (comma == std::string_view::npos) break;
        args.remove_prefix(comma + 1);
    }
    if (count != (with_alpha ? 4u : 3u)) return std::nullopt;
    const auto r = rgb_component(parts[0]);
    const auto g = rgb_component(parts[1]);
    const auto b = rgb_component(parts[2]);
    if (!r || !g || !b) return std::nullopt;
    return doc::Rgb{*r, *g, *b};
}

std::optional<uint8_t> hex_digit(char c) {
    if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
    c = drel::base::ascii_lower(c);
    if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
    return std::nullopt;
}

}  // namespace

std::optional<doc::Rgb> parse_vml_color(std::string_view text) {
    const std::string_view t = trim_unicode_space(text);
    // The functional forms may hold spaces between their components, so they
    // run to their closing parenthesis rather than to the first space.
    for (const bool alpha : {false, true}) {
        const std::string_view head = alpha ? "rgba(" : "rgb(";
        if (t.size() > head.size() && drel::base::ascii_iequals(t.substr(0, head.size()), head)) {
            const size_t close = t.find(')');
            if (close == std::string_view::npos) return std::nullopt;
            return functional_color(t.substr(head.size(), close - head.size()), alpha);
        }
    }
    const size_t space = t.find_first_of(" \t\r\n");
    const std::string_view word = t.substr(0, space);
    if (word.starts_with('#')) {
        const std::string_view hex = word.substr(1);
        if (hex.size() != 3 && hex.size() != 6) return std::nullopt;
        std::array<uint8_t, 6> d{};
        for (size_t i = 0; i < hex.size(); ++i) {
            const auto v = hex_digit(hex[i]);
            if (!v) return std::nullopt;
            d[i] = *v;
        }
        if (hex.size() == 3) return doc::Rgb{uint8_t(d[0] * 17), uint8_t(d[1] * 17), uint8_t(d[2] * 17)};
        return doc::Rgb{uint8_t(d[0] * 16 + d[1]), uint8_t(d[2] * 16 + d[3]), uint8_t(d[4] * 16 + d[5])};
    }
    if (word.empty()) return std::nullopt;
    return named_color(word);
}

std::optional<std::string> scan_vml_shape(const XmlElement& pict) {
    const XmlElement* shape = nullptr;
    for (const XmlNode& n : pict.children) {
        const XmlElement* child = n.element();
        if (!child || child->name == "v:shapetype") continue;
        if (child->name != "v:shape" || shape) return std::nullopt;
        shape = child;
    }
    if (!shape) return std::nullopt;
    const XmlElement* image = xml_find_child(*shape, "v:imagedata");
    if (!image) return std::nullopt;
    const auto id = vml_imagedata_rel_id(*image);
    if (!id || id->empty()) return std::nullopt;
    return std::string(*id);
}

void write_srgb_color_with_alpha(std::string& out, doc::Rgb c, float transparency) {
    const double t = transparency;
    const double opacity = std::isfinite(t) ? std::clamp(100.0 - t, 0.0, 100.0) : 0.0;
    const XmlAttribute val[] = {{"val", format_rgb_hex(packed(c))}};
    write_xml_start_tag(out, "a:srgbClr", val);
    const XmlAttribute alpha[] = {{"val", std::to_string(std::lround(opacity * 1000.0))}};
    write_xml_empty_element(out, "a:alpha", alpha);
    write_xml_end_tag(out, "a:srgbClr");
}

}  // namespace tressel::docx

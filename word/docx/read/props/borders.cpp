/*
 * Turns border, shading and cell margin markup into model values, replacing missing or unreadable
 * numbers with defaults and clamping the rest. A border set is built by choosing a field for each
 * child and reading that child as a single border. Shading yields a binding that pairs the
 * original attributes with the resolved colour, and a later call filters those attributes for
 * writing. The shading attribute table is shared by both steps, and its order matters to each.
 */
#include "docx/read/props/borders.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "docx/read/props/value_readers.h"
#include "docx/record_ops.h"
#include "docx/styles/theme_colors.h"
#include "docx/values.h"
#include "docx/vocabularies.h"

namespace tressel::docx {

doc::Border read_border(const XmlElement& e) {
    doc::Border b;
    b.style = parse_border_style(xml_attr(e, "w:val").value_or("single"));
    const auto sz = xml_attr(e, "w:sz");
    // Implicit means the attribute is absent. An unreadable `w:sz` also gets the 0.5 width but is
    // not marked implicit.
    b.width_implicit = !sz;
    const auto width = sz ? parse_length_pt(*sz, 8) : std::nullopt;
    // A `w:sz` of 12 gives 1.5 points; 200 would give 25 and is cut to 12.
    b.width = std::clamp(width.value_or(0.5f), 0.0f, kMaxBorderWidth);
    if (const auto c = xml_attr(e, "w:color"))
        if (const auto rgb = parse_hex_rgb(*c)) b.color = doc::Rgb{rgb->red, rgb->green, rgb->blue};
    const auto space = xml_attr(e, "w:space");
    b.space = std::clamp((space ? parse_length_pt(*space, 1) : std::nullopt).value_or(0.0f), 0.0f, kMaxBorderSpace);
    return b;
}

doc::Borders read_borders(const XmlElement& e) {
    doc::Borders out;
    const bool cell = e.name == "w:tcBorders";
    for (const XmlNode& n : e.children) {
        const XmlElement* c = n.element();
        if (!c) continue;
        const std::string_view local = xml_local_name(c->name);
        // A pointer to the member to fill; it stays null for unknown children. Several names share
        // a field, so with both `w:left` and `w:start` present the later child wins.
        std::optional<doc::Border> doc::Borders::*slot = nullptr;
        if (local == "top") slot = &doc::Borders::top;
        else if (local == "left" || local == "start") slot = &doc::Borders::left;
        else if (local == "bottom") slot = &doc::Borders::bottom;
        else if (local == "right" || local == "end") slot = &doc::Borders::right;
        else if (local == "between" || local == "insideH") slot = &doc::Borders::between;
        else if (local == "insideV") slot = &doc::Borders::inside_v;
        else if (cell && c->name == "w:tl2br") slot = &doc::Borders::diagonal_down;
        else if (cell && c->name == "w:tr2bl") slot = &doc::Borders::diagonal_up;
        if (slot) out.*slot = read_border(*c);
    }
    return out;
}

// read_shading treats the entries from index 3 on as the theme attributes, so a new plain
// attribute has to go before them and a new theme one after.
const std::array<std::string_view, 9> kShadingAttributeNames{
    "w:val",        "w:color",     "w:fill",          "w:themeColor",     "w:themeTint",
    "w:themeShade", "w:themeFill", "w:themeFillTint", "w:themeFillShade"};

std::optional<doc::ShadingBinding> read_shading(const ThemeContext& ctx, const XmlElement& shd) {
    const auto& kNames = kShadingAttributeNames;
    const std::string_view pattern = xml_attr(shd, "w:val").value_or("clear");
    if (pattern == "nil") return std::nullopt;
    const auto visible = read_theme_color_attrs(ctx, shd);
    bool themed = false;
    for (size_t i = 3; i < kNames.size(); ++i) themed = themed || xml_attr(shd, kNames[i]).has_value();
    // A clear shading without theme attributes is dropped only if a colour was resolved. Without a
    // colour the binding is still returned, so its attributes are not lost.
    if (pattern == "clear" && !themed && visible) return std::nullopt;
    return doc::ShadingBinding{collect_attributes(shd, kNames, 64), visible};
}

std::vector<std::pair<std::string_view, std::string_view>> kept_shading_attributes(const doc::ShadingBinding& b) {
    std::vector<std::pair<std::string_view, std::string_view>> out;
    for (std::string_view name : kShadingAttributeNames) {
        const auto it = b.attributes.find(std::string(name));
        // An overlong value is left out whole, not shortened.
        if (it != b.attributes.end() && it->second.size() <= kMaxShadingValueBytes) out.emplace_back(name, it->second);
    }
    return out;
}

doc::Quad read_cell_margins(const XmlElement& e) {
    // The fallback name is tried only when the first element is absent, not when its width is
    // unreadable. A `w:w` of 108 gives 5.4 points.
    auto side = [&e](std::string_view name, std::string_view fallback) {
        const XmlElement* c = xml_find_child(e, name);
        if (!c && !fallback.empty()) c = xml_find_child(e, fallback);
        if (!c) return 0.0f;
        const auto w = xml_attr(*c, "w:w");
        const auto v = w ? parse_length_pt(*w, 20) : std::nullopt;
        return std::clamp(v.value_or(0.0f), 0.0f, kMaxCellMargin);
    };
    // The order is top, left, bottom, right.
    return {side("w:top", ""), side("w:left", "w:start"), side("w:bottom", ""), side("w:right", "w:end")};
}

}  // namespace tressel::docx

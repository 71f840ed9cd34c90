/*
 * Builds the twelve scheme colours of one chart in layers, base colours first and then whatever an
 * override part supplies. The relationship lookup finds that part from the chart part's name and
 * hands its bytes to the parsing function, which replaces colours entry by entry. A failed lookup
 * still goes through the parsing function, with no bytes, so both routes start from the same base.
 */
#include "docx/read/chart/theme_override.h"

#include <string>

#include "docx/read/chart/render_context.h"
#include "docx/values.h"

namespace tressel::docx {

namespace {

constexpr std::string_view kThemeOverrideRelType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/themeOverride";

// The position is the index in the result: "a:dk1" fills colors[0], "a:accent1" colors[4] and
// "a:folHlink" colors[11]. Reordering the names would swap colours without any error.
constexpr std::array<std::string_view, 12> kSchemeElements = {
    "a:dk1",     "a:lt1",     "a:dk2",     "a:lt2",     "a:accent1", "a:accent2",
    "a:accent3", "a:accent4", "a:accent5", "a:accent6", "a:hlink",   "a:folHlink"};

// The colour of one scheme entry: the first `a:srgbClr` that has a `val`,
// else the `lastClr` of the first `a:sysClr`. A `val` that is not a colour
// settles it: no colour.
std::optional<doc::Rgb> scheme_entry_color(const XmlElement& entry) {
    std::optional<std::string_view> hex;
    if (const XmlElement* srgb = xml_find_child(entry, "a:srgbClr"); srgb && xml_attr(*srgb, "val"))
        hex = xml_attr(*srgb, "val");
    else if (const XmlElement* sys = xml_find_child(entry, "a:sysClr"))
        hex = xml_attr(*sys, "lastClr");
    const auto rgb = hex ? parse_hex_rgb(*hex) : std::nullopt;
    if (!rgb) return std::nullopt;
    return doc::Rgb{rgb->red, rgb->green, rgb->blue};
}

}  // namespace

std::array<doc::Rgb, 12> read_theme_override_colors(std::optional<std::string_view> bytes,
                                                    std::span<const doc::Rgb> base) {
    std::array<doc::Rgb, 12> colors{};
    for (size_t i = 0; i < colors.size(); ++i) colors[i] = chart_scheme_color(base, i);
    if (!bytes || bytes->size() > kChartOverrideMaxBytes) return colors;
    const auto root = read_xml_limited(*bytes);
    if (!root || root->name != "a:themeOverride") return colors;
    const XmlElement* scheme = xml_find_child(*root, "a:clrScheme");
    if (!scheme) return colors;
    // An entry that is absent or has no readable colour keeps its base colour, so an override of
    // two accents leaves the other ten as they were.
    for (size_t i = 0; i < kSchemeElements.size(); ++i)
        if (const XmlElement* entry = xml_find_child(*scheme, kSchemeElements[i]))
            if (const auto c = scheme_entry_color(*entry)) colors[i] = *c;
    return colors;
}

std::array<doc::Rgb, 12> read_chart_theme_override(const PartMap& parts, std::string_view chart_part,
                                                   std::span<const doc::Rgb> base) {
    PartBytes bytes;
    for (const Relationship& rel : read_relationships(parts, chart_part)) {
        // The first relationship of this type decides. If it is external, the loop still ends,
        // with no bytes, and later ones are not tried.
        if (!part_names_match(rel.rel_type, kThemeOverrideRelType)) continue;
        if (!rel.external) bytes = find_part(parts, rel.target);
        break;
    }
    if (!bytes) return read_theme_override_colors(std::nullopt, base);
    return read_theme_override_colors(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), base);
}

}  // namespace tressel::docx

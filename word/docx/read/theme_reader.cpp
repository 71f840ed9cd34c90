// The theme part: name, colour scheme, font scheme, format scheme.
#include <array>
#include <string>

#include "base/ascii.h"
#include "docx/read/color_services.h"
#include "docx/read/package_readers.h"
#include "docx/read/props/utilities.h"
#include "docx/values.h"

namespace tressel::docx {
namespace {

// The order is the index into theme_colors, so it must stay in step with the colour list in
// ThemeContext: `a:accent1` is at index 4, for example.
constexpr std::array<std::string_view, doc::kThemeColorCount> kSchemeSlots = {
    "a:dk1", "a:lt1", "a:dk2", "a:lt2", "a:accent1", "a:accent2", "a:accent3", "a:accent4", "a:accent5", "a:accent6",
    "a:hlink", "a:folHlink"};

// `a:srgbClr` val, else `a:sysClr` lastClr, of the slot element's first
// colour child.
std::optional<doc::Rgb> scheme_slot_color(const XmlElement& slot) {
    // Text and elements that are not one of the two colour kinds are passed over. The first colour
    // met settles the result: if its value is missing or unreadable the slot gives none, and later
    // siblings are not tried.
    for (const XmlNode& n : slot.children) {
        const XmlElement* c = n.element();
        if (!c) continue;
        std::optional<std::string_view> hex;
        if (c->name == "a:srgbClr") hex = xml_attr(*c, "val");
        else if (c->name == "a:sysClr") hex = xml_attr(*c, "lastClr");
        else continue;
        const auto rgb = hex ? parse_hex_rgb(*hex) : std::nullopt;
        if (rgb) return doc::Rgb{rgb->red, rgb->green, rgb->blue};
        return std::nullopt;
    }
    return std::nullopt;
}

// An absent element leaves the value already there, while a present one without a typeface sets it
// to empty.
void read_font_collection(const XmlElement& e, std::string& latin, doc::ThemeFontSet& set) {
    if (const XmlElement* l = xml_find_child(e, "a:latin")) latin = std::string(xml_attr(*l, "typeface").value_or(""));
    if (const XmlElement* ea = xml_find_child(e, "a:ea")) set.east_asian = std::string(xml_attr(*ea, "typeface").value_or(""));
    if (const XmlElement* cs = xml_find_child(e, "a:cs")) set.complex = std::string(xml_attr(*cs, "typeface").value_or(""));
    for (const XmlNode& n : e.children) {
        const XmlElement* f = n.element();
        if (!f || f->name != "a:font") continue;
        const auto script = xml_attr(*f, "script");
        const auto face = xml_attr(*f, "typeface");
        // emplace keeps the first typeface when a script tag is repeated. Entries with an empty
        // tag are skipped, but an empty typeface is accepted.
        if (script && face && !script->empty()) set.scripts.emplace(std::string(*script), std::string(*face));
    }
}

// The prefix must match exactly, case included, while the word after it ignores ASCII case: "GLOW"
// after the prefix gives Glow. Any other name gives none.
std::optional<doc::ThemeEffects> effects_preset(std::string_view name) {
    constexpr std::string_view kPrefix = "MIRN Effects: ";
    if (!name.starts_with(kPrefix)) return std::nullopt;
    const std::string_view word = name.substr(kPrefix.size());
    using E = doc::ThemeEffects;
    constexpr std::pair<std::string_view, E> kWords[] = {
        {"plain", E::Plain}, {"subtle", E::Subtle}, {"soft", E::Soft}, {"strong", E::Strong}, {"glow", E::Glow}};
    for (const auto& [w, e] : kWords)
        if (drel::base::ascii_iequals(word, w)) return e;
    return std::nullopt;
}

}  // namespace

// Overwrites only the settings whose scheme is present in the theme; without `a:themeElements`
// nothing but the name can change.
void read_theme_root(const XmlElement& theme, doc::DocumentSettings& s) {
    const doc::DocumentSettings builtin = doc::default_theme();
    if (const auto name = xml_attr(theme, "name")) s.theme_name = std::string(*name);
    const XmlElement* elements = xml_find_child(theme, "a:themeElements");
    if (!elements) return;
    if (const XmlElement* scheme = xml_find_child(*elements, "a:clrScheme")) {
        // The built-in colours go in first, so a slot that is missing or unreadable ends up with
        // its built-in colour and not one left from before. A scheme giving only `a:accent1`
        // changes index 4 alone.
        s.theme_colors = builtin.theme_colors;
        for (size_t i = 0; i < kSchemeSlots.size(); ++i)
            if (const XmlElement* slot = xml_find_child(*scheme, kSchemeSlots[i]))
                if (const auto c = scheme_slot_color(*slot)) s.theme_colors[i] = *c;
    }
    if (const XmlElement* fonts = xml_find_child(*elements, "a:fontScheme")) {
        // Both sets are emptied first because the script map is only added to; otherwise earlier
        // typefaces would stay and win over the theme's.
        s.major_fonts = {};
        s.minor_fonts = {};
        if (const XmlElement* major = xml_find_child(*fonts, "a:majorFont")) read_font_collection(*major, s.major_latin, s.major_fonts);
        if (const XmlElement* minor = xml_find_child(*fonts, "a:minorFont")) read_font_collection(*minor, s.minor_latin, s.minor_fonts);
    }
    if (const XmlElement* format = xml_find_child(*elements, "a:fmtScheme")) {
        // Assigned even when the name is not recognised, which clears any preset set earlier.
        s.theme_effects = effects_preset(xml_attr(*format, "name").value_or(""));
        s.fill_styles = collect_fill_style_elements(xml_find_child(*format, "a:fillStyleLst"));
        s.background_fill_styles = collect_fill_style_elements(xml_find_child(*format, "a:bgFillStyleLst"));
    }
}

// The braces fill ThemeFontCollection by position: latin, complex, scripts. The first two are both
// strings, so swapping them, or reordering the struct, would still compile and mix up the fonts.
void theme_context_from_settings(const doc::DocumentSettings& s, ThemeContext& ctx) {
    ctx.theme_colors = s.theme_colors;
    ctx.major_fonts = {s.major_latin, s.major_fonts.complex, s.major_fonts.scripts};
    ctx.minor_fonts = {s.minor_latin, s.minor_fonts.complex, s.minor_fonts.scripts};
}

void read_theme(ReadState& state, doc::WordDocument& doc) {
    const Relationship* rel = find_relationship_of_kind(state.main_rels, "theme");
    std::optional<XmlElement> root;
    if (rel) {
        state.modelled_parts.insert(rel->target);
        // The part is looked up before it is read, so a relationship to an absent part is handled
        // as a missing theme below.
        if (find_part(state.parts, rel->target)) root = read_part_root(state, rel->target);
    }
    // Covers both no relationship and a relationship without its part. A part that exists but has
    // no readable root is not marked as missing.
    if (!rel || !find_part(state.parts, rel->target)) {
        state.warn("theme missing");
        doc.settings.theme_missing = true;
    }
    if (root && root->name == "a:theme") read_theme_root(*root, doc.settings);
    else if (root) state.warn(rel->target + ": not a theme: " + root->name.str());
    // Runs on every path, even without a theme, so the property readers get the colours and fonts
    // the settings hold by then.
    theme_context_from_settings(doc.settings, state.theme);
}

}  // namespace tressel::docx

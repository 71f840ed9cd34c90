/*
 * Builds the theme part as one string and decides whether a package needs one. Colours, fonts,
 * fill styles and the effects preset come from the document settings; gaps are filled from a
 * fallback palette and from fills that stand for the colour of whoever uses the style. The parts
 * are appended in a fixed order: colour scheme, font scheme, then the format scheme with its fill,
 * line, effect and background lists.
 */
#include "docx/write/theme_writer.h"

#include <array>
#include <fmt/format.h>
#include <string_view>

#include "docx/write/drawing_writers.h"
#include "docx/write/fragment_check.h"
#include "docx/xml_write.h"

namespace tressel::docx {

namespace {

// The position in this array is the index into the document's theme colours and into kFallback, so
// the three must keep the same order.
constexpr std::array<std::string_view, doc::kThemeColorCount> kSlots = {
    "dk1", "lt1", "dk2", "lt2", "accent1", "accent2", "accent3", "accent4", "accent5", "accent6", "hlink", "folHlink"};
// Used slot by slot where the document's colour list is too short.
constexpr std::array<doc::Rgb, doc::kThemeColorCount> kFallback = {{{0x00, 0x00, 0x00},
                                                                     {0xFF, 0xFF, 0xFF},
                                                                     {0x0E, 0x28, 0x41},
                                                                     {0xE8, 0xE8, 0xE8},
                                                                     {0x15, 0x60, 0x82},
                                                                     {0xE9, 0x71, 0x32},
                                                                     {0x19, 0x6B, 0x24},
                                                                     {0x0F, 0x9E, 0xD5},
                                                                     {0xA0, 0x2B, 0x93},
                                                                     {0x4E, 0xA7, 0x2E},
                                                                     {0x46, 0x78, 0x86},
                                                                     {0x96, 0x60, 0x7D}}};
// phClr stands for the colour given by the shape that refers to the style, so one entry serves any
// accent.
constexpr std::string_view kSolidPlaceholder = "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>";

std::string_view preset_word(doc::ThemeEffects e) {
    switch (e) {
        case doc::ThemeEffects::Plain: return "Plain";
        case doc::ThemeEffects::Subtle: return "Subtle";
        case doc::ThemeEffects::Soft: return "Soft";
        case doc::ThemeEffects::Strong: return "Strong";
        case doc::ThemeEffects::Glow: return "Glow";
    }
    // Reached when the value matches no enumerator, such as one cast from a bad number.
    return "Plain";
}

// The latin, east Asian and complex script faces are written even when their names are empty; the
// per-script faces follow in their stored order.
void write_font_collection(std::string& out, std::string_view element, const std::string& latin,
                           const doc::ThemeFontSet& set) {
    write_xml_start_tag(out, element);
    // The pairs hold pointers, so the face names are not copied. They point into the arguments,
    // which outlive the loop.
    for (const auto& [name, face] : {std::pair<std::string_view, const std::string*>{"a:latin", &latin},
                                     {"a:ea", &set.east_asian},
                                     {"a:cs", &set.complex}}) {
        const XmlAttribute a[] = {{"typeface", *face}};
        write_xml_empty_element(out, name, a);
    }
    for (const auto& [script, face] : set.scripts) {
        const XmlAttribute a[] = {{"script", script}, {"typeface", face}};
        write_xml_empty_element(out, "a:font", a);
    }
    write_xml_end_tag(out, element);
}

// The effect list of one effect style of the preset.
void write_preset_effects(std::string& out, const doc::DocumentSettings& s) {
    doc::ShapeEffects e;
    auto shadow = [](float transparency, float blur, float distance) {
        return doc::Shadow{doc::Rgb{0, 0, 0}, transparency, blur, distance, 45.0f, false};
    };
    // A document without a preset is treated as Plain, which leaves both shadow and glow unset.
    switch (s.theme_effects.value_or(doc::ThemeEffects::Plain)) {
        case doc::ThemeEffects::Plain: break;
        case doc::ThemeEffects::Subtle: e.shadow = shadow(78, 2, 1.5f); break;
        case doc::ThemeEffects::Soft: e.shadow = shadow(70, 7, 2); break;
        case doc::ThemeEffects::Strong: e.shadow = shadow(48, 3, 4); break;
        case doc::ThemeEffects::Glow:
            // Index 4 is accent1 in kSlots, so the glow follows the document's first accent. The
            // fixed colour applies when fewer than five colours are stored.
            e.glow = doc::Glow{s.theme_colors.size() >= 5 ? s.theme_colors[4] : doc::Rgb{0x0F, 0x47, 0x61}, 5, 65};
            break;
    }
    // The length is compared to find out whether the call wrote anything. An effect style needs an
    // effect container, so an empty list is added if it did not.
    const size_t before = out.size();
    write_effect_list(out, e);
    if (out.size() == before) out.append("<a:effectLst/>");
}

// A fill style list: the fills kept from the theme that was read, each
// while it is sound markup that names no relationship, else the solid
// placeholder fill; three placeholder fills when none was kept.
void write_fill_style_list(std::string& out, std::string_view element,
                           const std::vector<std::shared_ptr<const XmlElement>>& kept) {
    write_xml_start_tag(out, element);
    if (kept.empty()) {
        for (int i = 0; i < 3; ++i) out.append(kSolidPlaceholder);
    }
    for (const auto& fill : kept) {
        std::string xml;
        if (fill) write_xml_element(*fill, xml);
        // A true result from check_kept_fragment means the markup was refused. A refused or null
        // entry is replaced and not skipped, because styles are referred to by position: dropping
        // the second of three fills would turn the third into the second.
        if (fill && !check_kept_fragment(xml, FragmentKind::Any)) out.append(xml);
        else out.append(kSolidPlaceholder);
    }
    write_xml_end_tag(out, element);
}

}  // namespace

bool theme_part_needed(const doc::WordDocument& d) {
    const auto& s = d.settings;
    // A document that came with a theme gets one written whatever its settings hold. Otherwise a
    // single difference from the built-in fonts, colours, name or effects is enough.
    if (!s.theme_missing) return true;
    const doc::DocumentSettings builtin = doc::default_theme();
    return s.major_latin != builtin.major_latin || s.minor_latin != builtin.minor_latin ||
           !(s.major_fonts == builtin.major_fonts) || !(s.minor_fonts == builtin.minor_fonts) ||
           s.theme_colors != builtin.theme_colors || s.theme_name != builtin.theme_name ||
           s.theme_effects != builtin.theme_effects;
}

std::string write_theme_part(const doc::WordDocument& d) {
    const auto& s = d.settings;
    // The same name labels the theme, its colour scheme and its font scheme, and also the format
    // scheme when no effects preset is set.
    const std::string name = s.theme_name.empty() ? std::string("MIRN Meridian") : s.theme_name;
    std::string out = xml_declaration();
    const XmlAttribute root[] = {{"xmlns:a", "http://schemas.openxmlformats.org/drawingml/2006/main"}, {"name", name}};
    write_xml_start_tag(out, "a:theme", root);
    out.append("<a:themeElements>");
    const XmlAttribute named[] = {{"name", name}};
    write_xml_start_tag(out, "a:clrScheme", named);
    for (size_t i = 0; i < kSlots.size(); ++i) {
        // With five stored colours, slots 0 to 4 come from the document and 5 to 11 from the
        // fallback. Stored colours beyond the last slot are ignored.
        const doc::Rgb c = i < s.theme_colors.size() ? s.theme_colors[i] : kFallback[i];
        // The slot name is used by position for both tags, and each channel is padded to two
        // digits: 0x0E, 0x28, 0x41 gives 0E2841.
        fmt::format_to(std::back_inserter(out), "<a:{0}><a:srgbClr val=\"{1:02X}{2:02X}{3:02X}\"/></a:{0}>", kSlots[i],
                       c.r, c.g, c.b);
    }
    out.append("</a:clrScheme>");
    write_xml_start_tag(out, "a:fontScheme", named);
    write_font_collection(out, "a:majorFont", s.major_latin, s.major_fonts);
    write_font_collection(out, "a:minorFont", s.minor_latin, s.minor_fonts);
    out.append("</a:fontScheme>");
    // With a preset set, the format scheme's name carries the preset's word in place of the theme
    // name.
    const XmlAttribute format_name[] = {
        {"name", s.theme_effects ? "MIRN Effects: " + std::string(preset_word(*s.theme_effects)) : name}};
    write_xml_start_tag(out, "a:fmtScheme", format_name);
    write_fill_style_list(out, "a:fillStyleLst", s.fill_styles);
    out.append("<a:lnStyleLst>");
    // Line widths in EMU: 0.5, 1 and 1.5 points.
    for (const char* w : {"6350", "12700", "19050"})
        fmt::format_to(std::back_inserter(out),
                       "<a:ln w=\"{}\" cap=\"flat\" cmpd=\"sng\" algn=\"ctr\">{}<a:prstDash val=\"solid\"/>"
                       "<a:miter lim=\"800000\"/></a:ln>",
                       w, kSolidPlaceholder);
    out.append("</a:lnStyleLst><a:effectStyleLst>");
    // The three effect styles are identical, so a shape gets the preset's effect whichever of them
    // it refers to.
    for (int i = 0; i < 3; ++i) {
        out.append("<a:effectStyle>");
        write_preset_effects(out, s);
        out.append("</a:effectStyle>");
    }
    out.append("</a:effectStyleLst>");
    write_fill_style_list(out, "a:bgFillStyleLst", s.background_fill_styles);
    out.append("</a:fmtScheme></a:themeElements><a:objectDefaults/><a:extraClrSchemeLst/></a:theme>");
    return out;
}

}  // namespace tressel::docx

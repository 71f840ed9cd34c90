/*
 * Works in two steps over an opened archive: the theme part fills the colours and fonts, then the
 * settings part adds the colour mapping and the languages. Either part may be absent or
 * unreadable, and what it would have supplied then keeps its default. Font data goes both into the
 * context and into two local font sets, because the East Asian step needs the theme's fonts
 * together with the settings' language and so runs last.
 */
#pragma once
// The theme context a reader would build from a package: the theme's
// colour scheme and font scheme, the settings' colour-scheme mapping and
// theme-font languages. The DOCX reader builds its own; corpus tests use
// this one until then.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "docx/read/theme_context.h"
#include "docx/styles/script_tags.h"
#include "docx/values.h"
#include "docx/xml.h"
#include "platform/zip_reader.h"

namespace tressel::docx::testing {

// A part that is absent, cannot be read from the archive or does not parse gives nullopt alike, so
// callers cannot tell these cases apart.
inline std::optional<XmlElement> zip_part_xml(drel::platform::ZipArchive& zip, std::string_view name) {
    const auto i = zip.find(name);
    if (!i) return std::nullopt;
    auto text = zip.read_string(*i);
    if (!text) return std::nullopt;
    auto root = read_xml_limited(*text);
    if (!root) return std::nullopt;
    return std::move(*root);
}

inline ThemeContext context_of(drel::platform::ZipArchive& zip) {
    ThemeContext ctx;
    ThemeFontSet major_set, minor_set;
    if (auto theme = zip_part_xml(zip, "word/theme/theme1.xml")) {
        // The slot order fixes the index of each colour in theme_colors, and the value names used
        // for the settings' mapping below follow the same order.
        if (const XmlElement* scheme = xml_find_descendant(*theme, "a:clrScheme"))
            for (const char* slot : {"a:dk1", "a:lt1", "a:dk2", "a:lt2", "a:accent1", "a:accent2", "a:accent3",
                                     "a:accent4", "a:accent5", "a:accent6", "a:hlink", "a:folHlink"}) {
                const XmlElement* e = xml_find_child(*scheme, slot);
                std::optional<std::string_view> hex;
                if (e)
                    if (const XmlElement* c = xml_find_child(*e, "a:srgbClr")) hex = xml_attr(*c, "val");
                // A system colour is used only when the slot has no `a:srgbClr` value. Its
                // `lastClr` holds the hex digits, as in `<a:sysClr val="windowText"
                // lastClr="000000"/>`, where `val` is only a name.
                if (e && !hex)
                    if (const XmlElement* c = xml_find_child(*e, "a:sysClr")) hex = xml_attr(*c, "lastClr");
                const auto rgb = parse_hex_rgb(hex.value_or(""));
                // A slot that is missing or does not parse still adds a default colour; skipping
                // it would shift the later slots to wrong indices.
                ctx.theme_colors.push_back(rgb ? doc::Rgb{rgb->red, rgb->green, rgb->blue} : doc::Rgb{});
            }
        if (const XmlElement* fonts = xml_find_descendant(*theme, "a:fontScheme")) {
            // Fills the context's collection and the local set from one font element. The East
            // Asian face goes only into the set, and a missing element leaves both untouched.
            auto collect = [](const XmlElement* f, ThemeFontCollection& out, ThemeFontSet& set) {
                if (!f) return;
                auto face = [f](std::string_view child) {
                    const XmlElement* c = xml_find_child(*f, child);
                    return std::string(c ? xml_attr(*c, "typeface").value_or("") : "");
                };
                out.latin = face("a:latin");
                out.complex = face("a:cs");
                set.east_asian = face("a:ea");
                set.complex = out.complex;
                for (const XmlNode& n : f->children)
                    if (const XmlElement* c = n.element(); c && c->name == "a:font") {
                        const std::string script(xml_attr(*c, "script").value_or(""));
                        const std::string typeface(xml_attr(*c, "typeface").value_or(""));
                        out.scripts.emplace(script, typeface);
                        set.scripts.emplace(script, typeface);
                    }
            };
            collect(xml_find_child(*fonts, "a:majorFont"), ctx.major_fonts, major_set);
            collect(xml_find_child(*fonts, "a:minorFont"), ctx.minor_fonts, minor_set);
        }
    }
    std::optional<std::string> east_asian_language;
    if (auto settings = zip_part_xml(zip, "word/settings.xml")) {
        if (const XmlElement* map = xml_find_child(*settings, "w:clrSchemeMapping")) {
            static constexpr std::string_view kAttrs[] = {"w:t1", "w:bg1", "w:t2", "w:bg2", "w:accent1", "w:accent2",
                                                          "w:accent3", "w:accent4", "w:accent5", "w:accent6",
                                                          "w:hyperlink", "w:followedHyperlink"};
            static constexpr std::string_view kValues[] = {"dark1", "light1", "dark2", "light2", "accent1", "accent2",
                                                           "accent3", "accent4", "accent5", "accent6", "hyperlink",
                                                           "followedHyperlink"};
            // Entry i belongs to attribute kAttrs[i] and holds the index of the theme colour it
            // selects. With `w:bg1="dark1"`, i is 1 and the match is at k = 0, so m[1] becomes 0.
            std::array<uint8_t, 12> m{};
            for (uint8_t i = 0; i < 12; ++i) {
                // Starting from the identity means that an absent attribute or an unknown value
                // keeps its own slot, for example `w:bg1` on light1.
                m[i] = i;
                const auto v = xml_attr(*map, kAttrs[i]);
                for (uint8_t k = 0; v && k < 12; ++k)
                    if (*v == kValues[k]) m[i] = k;
            }
            ctx.color_mapping = m;
        }
        if (const XmlElement* lang = xml_find_child(*settings, "w:themeFontLang")) {
            if (const auto ea = xml_attr(*lang, "w:eastAsia")) east_asian_language = std::string(*ea);
            if (const auto bidi = xml_attr(*lang, "w:bidi"))
                ctx.complex_script_tag = std::string(script_tag_for_language(*bidi));
        }
    }
    // Called even without a settings part, with no language then; both font sets must be filled by
    // this point.
    east_asian_script_for_language(ctx, major_set, minor_set, east_asian_language);
    return ctx;
}

}  // namespace tressel::docx::testing

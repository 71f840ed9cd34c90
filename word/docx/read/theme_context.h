#pragma once
// What the DOCX reader learns from the theme and settings parts and hands,
// read only, to the property readers.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "word/doc/document_settings.h"
#include "word/doc/model.h"

namespace tressel::docx {

// The major or minor fonts of the theme's font collection.
struct ThemeFontCollection {
    std::string latin;
    std::string complex;
    std::map<std::string, std::string> scripts;  // script tag -> typeface
};

// A theme font collection as the theme part gives it; the document's
// settings record holds one for the major and one for the minor fonts.
using ThemeFontSet = doc::ThemeFontSet;

struct ThemeContext {
    // Style ids as written -> ids under which the styles are stored; empty
    // when no id was changed.
    std::map<std::string, std::string> style_ids;
    // dk1, lt1, dk2, lt2, accent1..accent6, hlink, folHlink.
    std::vector<doc::Rgb> theme_colors;
    // `w:clrSchemeMapping`: indexes into `theme_colors` for t1, bg1, t2,
    // bg2, accent1..accent6, hyperlink, followedHyperlink.
    std::optional<std::array<uint8_t, 12>> color_mapping;
    ThemeFontCollection major_fonts;
    ThemeFontCollection minor_fonts;
    std::string major_east_asian;
    std::string minor_east_asian;
    std::optional<std::string> complex_script_tag;
};

}  // namespace tressel::docx

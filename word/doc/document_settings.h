#pragma once
// The document-level settings of a word document and its theme: theme name,
// fonts and colours, and the settings the settings part carries, with the
// built-in values every new document starts from.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "word/doc/model.h"

namespace tressel::docx {
struct XmlElement;
}

namespace tressel::doc {

// A theme font collection as the theme part gives it: the East Asian and
// complex-script typefaces and the typeface of each script tag.
struct ThemeFontSet {
    std::string east_asian;
    std::string complex;
    std::map<std::string, std::string> scripts;  // script tag -> typeface
    bool operator==(const ThemeFontSet&) const = default;
};

// The word after "MIRN Effects: " in the theme's format scheme name.
enum class ThemeEffects : uint8_t { Plain, Subtle, Soft, Strong, Glow };

inline constexpr size_t kThemeColorCount = 12;

// How the document opens scaled: to the page, to the window, to the text,
// by its percentage alone, or as the reader likes (100 percent).
enum class ZoomKind : uint8_t { Unset, FullPage, BestFit, TextFit, PercentOnly };

enum class MathBrkBin : uint8_t { Before, After, Repeat };
enum class MathBrkBinSub : uint8_t { MinusMinus, MinusPlus, PlusMinus };

// The document's math properties (`m:mathPr`): where a line breaks at a
// binary operator and at a subtraction, and how a broken line is indented.
struct MathSettings {
    MathBrkBin brk_bin = MathBrkBin::Before;
    MathBrkBinSub brk_bin_sub = MathBrkBinSub::MinusMinus;
    float wrap_indent = 72;  // points, 0 to 1584
    bool wrap_right = false;
    friend bool operator==(const MathSettings&, const MathSettings&) = default;
};

struct DocumentSettings {
    // ---- Theme
    std::string theme_name;
    std::string major_latin;
    std::string minor_latin;
    ThemeFontSet major_fonts;
    ThemeFontSet minor_fonts;
    // dk1, lt1, dk2, lt2, accent1..accent6, hlink, folHlink.
    std::vector<Rgb> theme_colors;
    // Indexes into `theme_colors` for t1, bg1, t2, bg2, accent1..accent6,
    // hyperlink and followedHyperlink.
    std::optional<std::array<uint8_t, kThemeColorCount>> color_mapping;
    std::optional<ThemeEffects> theme_effects;
    // The theme's fill style and background fill style lists, kept as read.
    std::vector<std::shared_ptr<const docx::XmlElement>> fill_styles;
    std::vector<std::shared_ptr<const docx::XmlElement>> background_fill_styles;
    // The package read had no theme part (a writer leaves out a theme that
    // is still the built-in one for such a document).
    bool theme_missing = false;

    // ---- Settings
    ZoomKind zoom_kind = ZoomKind::Unset;
    uint32_t zoom_percent = 100;  // not used while the kind is unset
    bool remove_personal_information = false;
    bool remove_date_and_time = false;
    bool display_background_shape = false;
    bool mirror_margins = false;
    std::optional<std::string> attached_template;
    bool link_styles = false;
    // Whether the document opens showing its tracked insertions and
    // deletions marked up; off, a writer asks for the text as if they were
    // accepted, deleted text kept but out of sight (`w:revisionView`
    // `w:insDel` 0). A read package's own revision view stays with its
    // kept settings, so reading leaves this on.
    bool show_insertions_and_deletions = true;
    bool track_revisions = false;
    bool track_moves = true;
    // Document protection, held while it is enforced: the edit restriction
    // as read ("readOnly", "comments", "trackedChanges", "forms"; "none"
    // when only formatting is protected), whether formatting is protected,
    // and the password hash attributes as read (name with its "w:" prefix,
    // value). The hashes are written back unchanged and never shown.
    std::optional<std::string> protection_edit;
    bool protection_formatting = false;
    std::vector<std::pair<std::string, std::string>> protection_attributes;
    float default_tab_stop = 0;  // points
    bool auto_hyphenation = false;
    uint32_t consecutive_hyphen_limit = 0;  // 0: no limit
    float hyphenation_zone = 0;             // points
    bool hyphenate_caps = true;
    bool even_and_odd_headers = false;
    float drawing_grid_horizontal_spacing = 0;  // points
    float drawing_grid_vertical_spacing = 0;    // points
    std::optional<std::string> character_spacing_control;
    NoteProps footnote_pr;
    NoteProps endnote_pr;
    uint32_t compatibility_mode = 0;
    // Three states: unset, off ("0" written) or on.
    std::optional<bool> balance_single_byte_double_byte_width;
    bool do_not_use_html_paragraph_auto_spacing = false;
    std::optional<bool> do_not_wrap_text_with_punct;
    bool allow_space_of_same_style_in_table = false;
    std::optional<MathSettings> math;
    // Unset: the writer asks for it when the document holds media.
    std::optional<bool> do_not_auto_compress_pictures;

    // ---- Page decoration
    // The page background: its colour and its picture fill.
    std::optional<Rgb> background_color;
    std::optional<BackgroundPicture> background_picture;
    // The background says more than that colour and picture hold: a theme
    // colour (held as the colour it gives), a fill without a picture, a
    // colour that is not plain.
    bool background_beyond_held = false;
    // The text watermark the headers draw.
    std::optional<TextWatermark> watermark;

    bool operator==(const DocumentSettings&) const = default;
};

// The built-in settings and theme of a new document: theme "MIRN Meridian",
// fonts "Aptos Display" and "Aptos", twelve scheme colours, default tab stop
// 36 pt, hyphenation zone 18 pt, drawing grid 9 pt, compatibility mode 15,
// moves tracked and capitals hyphenated; everything else absent or off.
DocumentSettings default_theme();

}  // namespace tressel::doc

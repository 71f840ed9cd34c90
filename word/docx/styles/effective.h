#pragma once
// The formatting that actually applies to a paragraph or a run: document
// defaults, table-style contributions, the style chains and the direct
// properties laid over one another, then flattened into records in which
// every value is present and held to a usable range.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "docx/styles/style_sheet.h"
#include "word/doc/model.h"

namespace tressel::docx {

struct EffectiveRunProps {
    std::string font;     // symbol font when set and not blank, else ASCII font, else "Aptos"
    std::string font_cs;  // symbol font when set, else complex-script font, else ASCII font, else "Aptos"
    std::optional<std::string> font_hansi;
    std::optional<std::string> font_ea;
    std::optional<std::string> font_hint;
    float size = 11;     // points, 1..1638
    float size_cs = 11;  // points, 1..1638
    float spacing = 0;   // points, -100..100
    float scale = 100;   // percent, 1..600
    float position = 0;  // points, -800..800
    float kern = 0;      // points, 0..1638
    bool bold = false, italic = false, strike = false, double_strike = false, caps = false, small_caps = false,
         hidden = false, outline = false, shadow = false, emboss = false, engrave = false, no_proof = false,
         rtl = false, cs = false;
    bool bold_cs = false;
    bool italic_cs = false;
    doc::UnderlineStyle underline = doc::UnderlineStyle::None;
    std::optional<doc::Rgb> underline_color;
    doc::Color color = doc::AutoColor{};
    std::optional<doc::Rgb> highlight;
    std::optional<doc::Rgb> shading;
    doc::RunVertAlign vert_align = doc::RunVertAlign::Baseline;
    std::optional<doc::Border> border;  // only a visible border
    std::optional<doc::TextEffects> text_effects;
    std::optional<doc::Ligatures> ligatures;
    std::optional<bool> contextual_alternates;
    std::optional<std::string> lang, lang_ea, link;
    std::optional<uint32_t> ins, del;
    std::optional<uint32_t> fmt_change_rev;
    // The document's default language is Korean; then whether no layer above
    // the defaults names an East Asian font.
    bool korean_document = false;
    bool east_asian_font_defaulted = false;
    bool operator==(const EffectiveRunProps&) const = default;
};

struct EffectiveParaProps {
    std::string style;  // the paragraph's own style id, else "Normal"
    std::vector<doc::TabStop> tabs;  // no clear stops, finite positions, sorted
    std::optional<std::string> text_alignment;
    std::optional<std::string> drop_cap_font;
    std::optional<doc::TextFrame> frame;  // none under a drop cap
    doc::LineSpacing line_spacing{doc::LineSpacing::Rule::Multiple, 1};
    std::optional<doc::Borders> borders;  // only a set that draws something
    float indent_left = 0, indent_right = 0, indent_first = 0;                    // points
    float indent_left_chars = 0, indent_right_chars = 0, indent_first_chars = 0;  // characters
    float space_before = 0, space_after = 0;                                      // points
    int32_t space_before_lines = 0, space_after_lines = 0;                        // hundredths of a line
    bool space_before_auto = false, space_after_auto = false;
    uint8_t drop_cap = 0;  // lines, at most 10
    float drop_cap_distance = 0;
    bool drop_cap_margin = false, bidi = false, suppress_hyphens = false, suppress_line_numbers = false,
         contextual_spacing = false, mirror_indents = false, keep_next = false, keep_lines = false,
         page_break_before = false, top_line_punct = false;
    bool widow_control = true, kinsoku = true, word_wrap = true, overflow_punct = true, auto_space_de = true,
         auto_space_dn = true, snap_to_grid = true;
    bool word_wrap_set = false;
    std::optional<uint8_t> outline_level;  // 0..8
    std::optional<doc::NumRef> numbering;  // never with id 0
    std::optional<doc::Rgb> shading;
    doc::Justification align = doc::Justification::Left;
    bool operator==(const EffectiveParaProps&) const = default;
};

// The document defaults, with the application's implied defaults beneath
// the stored ones when the sheet says they lie there.
doc::CharProps default_run_props(const WordStyleSheet& sheet);
doc::ParaProps default_para_props(const WordStyleSheet& sheet);

// The paragraph style an id stands for: the id itself when it names a
// paragraph style, else the first default paragraph style, else "Normal".
std::string_view choose_paragraph_style(const WordStyleSheet& sheet, std::string_view id);

// The chosen paragraph style's chain laid over the two bases, root first;
// tab stops merge along the chain. The paragraph result carries no style.
std::pair<doc::ParaProps, doc::CharProps> resolve_paragraph_style(const WordStyleSheet& sheet, std::string_view id,
                                                                  doc::ParaProps base_para, doc::CharProps base_run);
// `resolve_paragraph_style` over the document defaults.
std::pair<doc::ParaProps, doc::CharProps> paragraph_style_props(const WordStyleSheet& sheet, std::string_view id);

// `table_run` is what a table style gives the enclosing cell, if any.
EffectiveRunProps effective_run_props(const WordStyleSheet& sheet, const std::optional<std::string>& para_style,
                                      const doc::CharProps* table_run, const doc::CharProps& run);
EffectiveParaProps effective_paragraph_props(const WordStyleSheet& sheet, const doc::ParaProps& para,
                                             const doc::ParaProps* table_para);

// Whether the run properties of the paragraph style ("Normal" when none is
// given) set a complex-script language.
bool style_sets_bidi_language(const WordStyleSheet& sheet, const std::optional<std::string>& para_style);

// A numbering reference that names a level but no id (the model's constant).
using doc::kNumberingIdNotGiven;
// Gives such a reference the id of the nearest style of the paragraph's
// chain (its own style, else `fallback_style`) that has one, keeping the
// level; drops it when no style lends an id.
void inherit_style_numbering(const WordStyleSheet& sheet, doc::ParaProps& para, std::string_view fallback_style);

}  // namespace tressel::docx

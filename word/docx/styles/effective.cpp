/*
 * Flattens layered formatting from a style sheet into the concrete values one run or paragraph
 * ends up with. Both main paths start from the document defaults, lay table properties over them,
 * then the paragraph style chain from its root, then for runs the character style chain, and last
 * the run's or paragraph's own properties, so a later layer wins. Only after all layers are laid
 * are the optional values held to ranges and given fallbacks. The paragraph path calls the run
 * path when indents are given in characters, because it then needs a font size. The sheet is only
 * read, and nothing is remembered between calls.
 */
#include "docx/styles/effective.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/ascii.h"
#include "docx/styles/overlays.h"
#include "word/doc/drawing_values.h"

namespace tressel::docx {

namespace {

using doc::CharProps;
using doc::ParaProps;

// Points. Besides indents this also bounds paragraph spacing, drop cap distance and the at-least
// and exact line heights, so a change here moves all of those limits.
constexpr float kMaxIndent = 1584;
constexpr float kMinFontSize = 1;
constexpr float kMaxFontSize = 1638;

// The value held to [lo, hi]; `fallback` when unset or not finite.
float held(const std::optional<float>& v, float fallback, float lo, float hi) {
    // The finite test has to come before the clamp, since a NaN would pass through std::clamp
    // unchanged. The fallback is returned as it is, without being held to the range.
    if (!v || !std::isfinite(*v)) return fallback;
    return std::clamp(*v, lo, hi);
}

bool is_paragraph_style(const WordStyle& s) { return s.kind == StyleKind::ParagraphStyle; }

// Stops already gathered give way to the layer's stops within half a point
// (a stop at no finite position displaces nothing); the survivors come
// first, the layer's stops after them.
void merge_tab_stops(const std::optional<std::vector<doc::TabStop>>& gathered,
                     std::optional<std::vector<doc::TabStop>>& layer) {
    // With either list missing there is nothing to merge, and the layer stays as it was.
    if (!gathered || !layer) return;
    std::vector<doc::TabStop> merged;
    merged.reserve(gathered->size() + layer->size());
    for (const doc::TabStop& g : *gathered) {
        // With 36 and 72 gathered and a layer stop at 72.3, 72 is dropped and the result is 36,
        // 72.3. A Clear stop displaces in the same way and stays in the list itself until
        // effective_paragraph_props filters it out. The result is not sorted here.
        const bool near_layer = std::any_of(layer->begin(), layer->end(), [&](const doc::TabStop& s) {
            return std::fabs(g.pos - s.pos) < 0.5f;
        });
        if (!near_layer) merged.push_back(g);
    }
    merged.insert(merged.end(), layer->begin(), layer->end());
    *layer = std::move(merged);
}

// Lays a paragraph's or a style's paragraph properties over the gathered
// ones, tab stops merged first.
void lay_para_layer(ParaProps& gathered, const ParaProps& layer) {
    if (gathered.tabs && layer.tabs) {
        // The layer may belong to a style in the sheet, so the merge works on a copy. It must run
        // before the overlay, while the gathered stops are still there to be read.
        ParaProps copy = layer;
        merge_tab_stops(gathered.tabs, copy.tabs);
        overlay_para_props(gathered, copy);
    } else {
        overlay_para_props(gathered, layer);
    }
}

// The paragraph styles of the chosen style's chain, root first.
std::vector<const WordStyle*> paragraph_chain(const WordStyleSheet& sheet, std::string_view id) {
    std::vector<const WordStyle*> chain = style_chain(sheet, choose_paragraph_style(sheet, id));
    // A chain can pass through styles of another kind; their properties must not reach the
    // paragraph, so they are taken out while the order of the rest is kept.
    std::erase_if(chain, [](const WordStyle* s) { return !is_paragraph_style(*s); });
    return chain;
}

std::optional<doc::Rgb> highlight_rgb(doc::Highlight h) {
    using H = doc::Highlight;
    // There is no default case, so a value outside the enumerators falls through to the last
    // return and counts as no highlight.
    switch (h) {
        case H::None: return std::nullopt;
        case H::Yellow: return doc::Rgb{0xFF, 0xFF, 0x00};
        case H::BrightGreen: return doc::Rgb{0x00, 0xFF, 0x00};
        case H::Turquoise: return doc::Rgb{0x00, 0xFF, 0xFF};
        case H::Pink: return doc::Rgb{0xFF, 0x00, 0xFF};
        case H::Blue: return doc::Rgb{0x00, 0x00, 0xFF};
        case H::Red: return doc::Rgb{0xFF, 0x00, 0x00};
        case H::DarkBlue: return doc::Rgb{0x00, 0x00, 0x80};
        case H::Teal: return doc::Rgb{0x00, 0x80, 0x80};
        case H::Green: return doc::Rgb{0x00, 0x80, 0x00};
        case H::Violet: return doc::Rgb{0x80, 0x00, 0x80};
        case H::DarkRed: return doc::Rgb{0x80, 0x00, 0x00};
        case H::DarkYellow: return doc::Rgb{0x80, 0x80, 0x00};
        case H::Gray50: return doc::Rgb{0x80, 0x80, 0x80};
        case H::Gray25: return doc::Rgb{0xC0, 0xC0, 0xC0};
        case H::Black: return doc::Rgb{0x00, 0x00, 0x00};
        case H::White: return doc::Rgb{0xFF, 0xFF, 0xFF};
    }
    return std::nullopt;
}

// Drawn: present, neither nil nor "none", and of some width.
bool visible(const std::optional<doc::Border>& b) {
    // A width of NaN fails the comparison too and makes the border invisible.
    return b && b->style != doc::BorderStyle::None && b->style != doc::BorderStyle::Empty && b->width > 0;
}

// A "none" border that still keeps its distance from the text.
bool spaced_none(const std::optional<doc::Border>& b) {
    return b && b->style == doc::BorderStyle::Empty && b->space > 0;
}

// Whether a paragraph border set draws anything (or spaces the text). A set
// of invisible borders only, whichever its sides, draws nothing.
bool borders_matter(const doc::Borders& b) {
    for (const auto* side : {&b.top, &b.left, &b.bottom, &b.right, &b.between, &b.inside_v, &b.diagonal_down,
                             &b.diagonal_up})
        if (visible(*side)) return true;
    // Only the top, bottom and between sides count for spacing; an undrawn left or right border
    // with a distance does not keep the set alive.
    return spaced_none(b.top) || spaced_none(b.bottom) || spaced_none(b.between);
}

bool has_text(const std::optional<std::string>& s) {
    // An empty string and one of nothing but ASCII white space both count as no text.
    return s && std::any_of(s->begin(), s->end(), [](char c) {
               return !(c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f');
           });
}

bool is_korean(const std::optional<std::string>& lang) {
    if (!lang) return false;
    const std::string_view l = *lang;
    // The hyphen is part of the comparison so that "ko-KR" matches while a longer language code
    // such as "kok-IN" does not.
    return drel::base::ascii_iequals(l, "ko") || (l.size() >= 3 && drel::base::ascii_iequals(l.substr(0, 3), "ko-"));
}

doc::LineSpacing effective_line_spacing(const std::optional<doc::LineSpacing>& ls) {
    using R = doc::LineSpacing::Rule;
    // No line spacing at all means single spacing.
    if (!ls) return {R::Multiple, 1};
    const float v = ls->value;
    switch (ls->rule) {
        // Each rule has its own range and its own replacement for a value that is not finite: one
        // line for a multiple, 0 points for at least, 12 points for exactly.
        case R::Multiple: return {R::Multiple, std::isfinite(v) ? std::clamp(v, 0.06f, 132.0f) : 1.0f};
        case R::AtLeast: return {R::AtLeast, std::isfinite(v) ? std::clamp(v, 0.0f, kMaxIndent) : 0.0f};
        case R::Exactly: return {R::Exactly, std::isfinite(v) ? std::clamp(v, 0.7f, kMaxIndent) : 12.0f};
    }
    return {R::Multiple, 1};
}

// 14 points for automatic spacing; else the value, replaced by a count of
// lines when one is given.
float effective_space(const std::optional<float>& value, const std::optional<bool>& automatic,
                      const std::optional<int32_t>& lines) {
    // Automatic spacing wins over both the point value and the line count.
    if (automatic.value_or(false)) return 14;
    float v = held(value, 0, 0, kMaxIndent);
    const int32_t n = lines.value_or(0);
    // The count is in hundredths of a line, and a line is 12 points: 50 gives 6 points, 100 gives
    // 12. A negative count gives 0, while a count of 0 is treated as not given and keeps the point
    // value.
    if (n != 0) v = std::min(static_cast<float>(std::max(n, 0)) / 100.0f * 12.0f, kMaxIndent);
    return v;
}

bool has_normal_style(const WordStyleSheet& sheet) {
    // The lookup by id is tried first; the scan after it also accepts a default paragraph style
    // with any other id.
    if (const WordStyle* normal = sheet.find("Normal"); normal && is_paragraph_style(*normal)) return true;
    return std::any_of(sheet.styles().begin(), sheet.styles().end(),
                       [](const WordStyle& s) { return is_paragraph_style(s) && (s.is_default || s.id == "Normal"); });
}

const WordStyle* first_default_paragraph_style(const WordStyleSheet& sheet) {
    for (const WordStyle& s : sheet.styles())
        if (is_paragraph_style(s) && s.is_default) return &s;
    return nullptr;
}

}  // namespace

doc::CharProps default_run_props(const WordStyleSheet& sheet) {
    CharProps out;
    out.font = sheet.fallback_font;
    // These values go in before the sheet's own defaults, so that whatever the sheet states
    // replaces them.
    if (sheet.implicit_defaults) {
        out.size = 11;
        out.size_cs = 12;
        out.kern = 1;
        out.font_ea = sheet.fallback_font;
    }
    overlay_char_props(out, sheet.default_run);
    return out;
}

doc::ParaProps default_para_props(const WordStyleSheet& sheet) {
    ParaProps out;
    // Eight points after each paragraph, unless the sheet's default paragraph properties state
    // another value.
    if (sheet.implicit_defaults) out.space_after = 8;
    overlay_para_props(out, sheet.default_para);
    return out;
}

std::string_view choose_paragraph_style(const WordStyleSheet& sheet, std::string_view id) {
    // The result is a view of the caller's id, of a style in the sheet or of a literal, so it must
    // not outlive the first two. An id that names a style of another kind is treated like an
    // unknown one.
    if (const WordStyle* s = sheet.find(id); s && is_paragraph_style(*s)) return id;
    if (const WordStyle* d = first_default_paragraph_style(sheet)) return d->id;
    // The sheet need not contain this style; callers get the name even when no paragraph style
    // matches.
    return "Normal";
}

std::pair<doc::ParaProps, doc::CharProps> resolve_paragraph_style(const WordStyleSheet& sheet, std::string_view id,
                                                                  doc::ParaProps base_para, doc::CharProps base_run) {
    for (const WordStyle* s : paragraph_chain(sheet, id)) {
        lay_para_layer(base_para, s->para);
        overlay_char_props(base_run, s->run);
    }
    // The layers can carry style ids of their own, which mean nothing once the properties have
    // been flattened.
    base_para.style.reset();
    return {std::move(base_para), std::move(base_run)};
}

std::pair<doc::ParaProps, doc::CharProps> paragraph_style_props(const WordStyleSheet& sheet, std::string_view id) {
    return resolve_paragraph_style(sheet, id, default_para_props(sheet), default_run_props(sheet));
}

EffectiveRunProps effective_run_props(const WordStyleSheet& sheet, const std::optional<std::string>& para_style,
                                      const doc::CharProps* table_run, const doc::CharProps& run) {
    CharProps p = default_run_props(sheet);
    // Done before any layer is laid, so this records the default font and not one that a style or
    // the run brings in later.
    if (!p.font_hansi && !p.font_binding) p.font_hansi = p.font;

    // Layers above the defaults; East Asian fonts among them are counted for
    // Korean documents. The style ids the layers carry are laid too but
    // never read: the flat record has no style.
    bool east_asian_font = run.font_ea.has_value();
    // Table properties are laid below the paragraph style, so the style wins where both set a
    // value.
    if (table_run) {
        overlay_char_props(p, *table_run);
        east_asian_font = east_asian_font || table_run->font_ea.has_value();
    }
    // A missing style id asks for "Normal", which paragraph_chain in turn replaces with the
    // sheet's default paragraph style when "Normal" is not a paragraph style there.
    const auto chain = paragraph_chain(sheet, para_style ? std::string_view(*para_style) : "Normal");
    for (const WordStyle* s : chain) {
        overlay_char_props(p, s->run);
        east_asian_font = east_asian_font || s->run->font_ea.has_value();
    }
    if (run.style) {
        // Unlike the paragraph style, this id is not replaced by a default when it is unknown.
        // Paragraph styles in the chain do contribute here; table and other kinds are skipped.
        for (const WordStyle* s : style_chain(sheet, *run.style)) {
            if (s->kind != StyleKind::ParagraphStyle && s->kind != StyleKind::CharacterStyle) continue;
            overlay_char_props(p, s->run);
            east_asian_font = east_asian_font || s->run->font_ea.has_value();
        }
    }
    // Neither a symbol font nor a recorded change of a style reaches a run:
    // only the run's own can.
    p.sym_font.reset();
    p.fmt_change = {};
    overlay_char_props(p, run);

    EffectiveRunProps e;
    const bool symbol = p.sym_font.has_value();
    if (has_text(p.sym_font))
        e.font = *p.sym_font;
    else
        e.font = p.font.value_or("Aptos");
    // A symbol font takes over the other font slots as well as the main one, so the run does not
    // switch fonts by script.
    e.font_cs = symbol ? *p.sym_font : p.font_cs ? *p.font_cs : p.font.value_or("Aptos");
    e.font_hansi = symbol ? p.sym_font : p.font_hansi;
    e.font_ea = symbol ? p.sym_font : p.font_ea;
    e.font_hint = p.font_hint;
    e.size = held(p.size, 11, kMinFontSize, kMaxFontSize);
    // An unset or non-finite size falls back to the already held e.size, not to 11: with size 14
    // and no size_cs, both become 14. So e.size has to be computed first.
    e.size_cs = p.size_cs && std::isfinite(*p.size_cs) ? held(p.size_cs, 11, kMinFontSize, kMaxFontSize) : e.size;
    e.spacing = held(p.spacing, 0, -100, 100);
    e.scale = held(p.scale, 100, 1, 600);
    e.position = held(p.position, 0, -800, 800);
    e.kern = held(p.kern, 0, 0, kMaxFontSize);
    e.bold = p.bold.value_or(false);
    e.italic = p.italic.value_or(false);
    e.strike = p.strike.value_or(false);
    e.double_strike = p.double_strike.value_or(false);
    e.caps = p.caps.value_or(false);
    e.small_caps = p.small_caps.value_or(false);
    e.hidden = p.hidden.value_or(false);
    e.outline = p.outline.value_or(false);
    e.shadow = p.shadow.value_or(false);
    e.emboss = p.emboss.value_or(false);
    e.engrave = p.engrave.value_or(false);
    e.no_proof = p.no_proof.value_or(false);
    e.rtl = p.rtl.value_or(false);
    e.cs = p.cs.value_or(false);
    // These two follow the plain bold and italic flags when unset, and so must come after them.
    e.bold_cs = p.bold_cs.value_or(e.bold);
    e.italic_cs = p.italic_cs.value_or(e.italic);
    e.underline = p.underline.value_or(doc::UnderlineStyle::None);
    e.underline_color = p.underline_color;
    e.color = p.color.value_or(doc::Color{doc::AutoColor{}});
    e.highlight = p.highlight ? highlight_rgb(*p.highlight) : std::nullopt;
    e.shading = p.shading;
    e.vert_align = p.vert_align.value_or(doc::RunVertAlign::Baseline);
    if (visible(p.border)) e.border = p.border;
    if (p.text_effects) {
        doc::TextEffects clean = doc::sanitize_text_effects(*p.text_effects);
        // Effects that are empty after sanitizing are left unset, so that a reader need only test
        // for presence.
        if (!(clean == doc::TextEffects{})) e.text_effects = std::move(clean);
    }
    if (p.open_type) {
        e.ligatures = p.open_type->ligatures;
        e.contextual_alternates = p.open_type->contextual_alternates;
    }
    e.lang = std::move(p.lang);
    e.lang_ea = std::move(p.lang_ea);
    e.link = std::move(p.link);
    e.ins = p.ins;
    e.del = p.del;
    if (p.fmt_change) e.fmt_change_rev = p.fmt_change->rev;
    // The document's default language decides this, not the language of the run: a Korean run in
    // an English document does not count.
    e.korean_document = is_korean(sheet.default_run.lang);
    // An East Asian font that comes only from the document defaults does not count as chosen, so
    // this can be true while e.font_ea holds a value.
    e.east_asian_font_defaulted = e.korean_document && !east_asian_font;
    return e;
}

EffectiveParaProps effective_paragraph_props(const WordStyleSheet& sheet, const doc::ParaProps& para,
                                             const doc::ParaProps* table_para) {
    ParaProps p = default_para_props(sheet);
    if (table_para) overlay_para_props(p, *table_para);  // its style is cleared below
    const std::string_view own_style = para.style ? std::string_view(*para.style) : "Normal";
    for (const WordStyle* s : paragraph_chain(sheet, own_style)) lay_para_layer(p, s->para);
    p.style.reset();
    // Laid through the merging helper so that the paragraph's own stops add to those of its style
    // instead of replacing the whole list.
    lay_para_layer(p, para);

    EffectiveParaProps e;
    // Keeps the id as the paragraph gave it, even when it is unknown and the properties came from
    // the default style.
    e.style = own_style;
    if (p.tabs) {
        // Clear stops have done their work during merging: a style stop at 72 and a paragraph
        // Clear at 72 leave nothing. Stops at NaN must go before the sort, whose comparison needs
        // a proper order.
        for (const doc::TabStop& t : *p.tabs)
            if (t.align != doc::TabAlign::Clear && std::isfinite(t.pos)) e.tabs.push_back(t);
        std::stable_sort(e.tabs.begin(), e.tabs.end(),
                         [](const doc::TabStop& a, const doc::TabStop& b) { return a.pos < b.pos; });
    }
    e.text_alignment = std::move(p.text_alignment);
    if (has_text(p.drop_cap_font)) e.drop_cap_font = std::move(p.drop_cap_font);
    // Drop caps are limited to 10 lines, and 0 means none. The frame below is passed on only when
    // there is no drop cap.
    e.drop_cap = std::min<uint8_t>(p.drop_cap.value_or(0), 10);
    if (e.drop_cap == 0) e.frame = std::move(p.frame);
    e.line_spacing = effective_line_spacing(p.line_spacing);
    if (p.borders && borders_matter(*p.borders)) e.borders = std::move(p.borders);
    e.indent_left = held(p.indent_left, 0, -kMaxIndent, kMaxIndent);
    e.indent_right = held(p.indent_right, 0, -kMaxIndent, kMaxIndent);
    e.indent_first = held(p.indent_first, 0, -kMaxIndent, kMaxIndent);
    e.indent_left_chars = held(p.indent_left_chars, 0, -kMaxIndent, kMaxIndent);
    e.indent_right_chars = held(p.indent_right_chars, 0, -kMaxIndent, kMaxIndent);
    e.indent_first_chars = held(p.indent_first_chars, 0, -kMaxIndent, kMaxIndent);
    e.space_before_auto = p.space_before_auto.value_or(false);
    e.space_after_auto = p.space_after_auto.value_or(false);
    e.space_before_lines = p.space_before_lines.value_or(0);
    e.space_after_lines = p.space_after_lines.value_or(0);
    e.space_before = effective_space(p.space_before, p.space_before_auto, p.space_before_lines);
    e.space_after = effective_space(p.space_after, p.space_after_auto, p.space_after_lines);
    e.drop_cap_distance = held(p.drop_cap_distance, 0, 0, kMaxIndent);
    e.drop_cap_margin = p.drop_cap_margin.value_or(false);
    e.bidi = p.bidi.value_or(false);
    e.suppress_hyphens = p.suppress_hyphens.value_or(false);
    e.suppress_line_numbers = p.suppress_line_numbers.value_or(false);
    e.contextual_spacing = p.contextual_spacing.value_or(false);
    e.mirror_indents = p.mirror_indents.value_or(false);
    e.keep_next = p.keep_next.value_or(false);
    e.keep_lines = p.keep_lines.value_or(false);
    e.page_break_before = p.page_break_before.value_or(false);
    e.top_line_punct = p.top_line_punct.value_or(false);
    // Without the application's defaults and without a Normal style, the
    // paragraph flags that a Normal style would switch on stay off (the
    // style list is not searched when all three are set).
    const bool on_by_default = sheet.implicit_defaults || (p.widow_control && p.auto_space_de && p.auto_space_dn) ||
                               has_normal_style(sheet);
    e.widow_control = p.widow_control.value_or(on_by_default);
    e.auto_space_de = p.auto_space_de.value_or(on_by_default);
    e.auto_space_dn = p.auto_space_dn.value_or(on_by_default);
    e.kinsoku = p.kinsoku.value_or(true);
    e.word_wrap = p.word_wrap.value_or(true);
    // Tells an explicit setting from the default, which e.word_wrap alone cannot, as it is true in
    // both cases.
    e.word_wrap_set = p.word_wrap.has_value();
    e.overflow_punct = p.overflow_punct.value_or(true);
    e.snap_to_grid = p.snap_to_grid.value_or(true);
    if (p.outline_level && *p.outline_level < 9) e.outline_level = p.outline_level;
    // Number 0 means no list, so it leaves the paragraph without numbering.
    if (p.numbering && p.numbering->num != 0) e.numbering = p.numbering;
    e.shading = p.shading;
    e.align = p.align.value_or(doc::Justification::Left);

    // Indents in characters override those in points, side by side; a side whose character count
    // is 0 keeps its point value for now.
    if (e.indent_left_chars != 0 || e.indent_right_chars != 0 || e.indent_first_chars != 0) {
        const WordStyle* d = first_default_paragraph_style(sheet);
        const std::optional<std::string> default_style = std::string(d ? std::string_view(d->id) : "Normal");
        // The character width is the font size of the default paragraph style, not of this
        // paragraph's own style or runs. At size 11, an indent of 2 characters is 22 points.
        float size = effective_run_props(sheet, default_style, nullptr, CharProps{}).size;
        if (!std::isfinite(size)) size = 12;
        size = std::clamp(size, kMinFontSize, kMaxFontSize);
        auto in_chars = [&](float chars) { return std::clamp(size * chars, -kMaxIndent, kMaxIndent); };
        if (e.indent_left_chars != 0) e.indent_left = in_chars(e.indent_left_chars);
        if (e.indent_right_chars != 0) e.indent_right = in_chars(e.indent_right_chars);
        if (e.indent_first_chars != 0) e.indent_first = in_chars(e.indent_first_chars);
        // With a hanging first line the left indent is recomputed to make room for the hang. At
        // size 10, with 2 characters left and -1 first, the first indent is -10 and the left
        // becomes 20 + 10 = 30, so the first line starts at 20.
        if (e.indent_first_chars < 0 || (e.indent_first < 0 && e.indent_left_chars != 0))
            e.indent_left = std::clamp(size * e.indent_left_chars - e.indent_first, -kMaxIndent, kMaxIndent);
    }
    return e;
}

bool style_sets_bidi_language(const WordStyleSheet& sheet, const std::optional<std::string>& para_style) {
    // The properties include the document defaults, so a bidi language set only there also gives
    // true.
    return paragraph_style_props(sheet, para_style ? std::string_view(*para_style) : "Normal").second.lang_bidi.has_value();
}

void inherit_style_numbering(const WordStyleSheet& sheet, doc::ParaProps& para, std::string_view fallback_style) {
    // A paragraph without numbering, or with a number of its own, is left untouched.
    if (!para.numbering || para.numbering->num != kNumberingIdNotGiven) return;
    const auto chain = style_chain(sheet, para.style ? std::string_view(*para.style) : fallback_style);
    // The chain runs from the root, so walking it backwards lets the nearest style with a number
    // win.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const auto& n = (*it)->para->numbering;
        if (n && n->num != kNumberingIdNotGiven) {
            // Only the number is taken over; whatever else the paragraph's numbering holds stays
            // its own. A style's number 0 is copied too, and effective_paragraph_props then reads
            // it as no list.
            para.numbering->num = n->num;
            return;
        }
    }
    // No style gives a number, so the numbering is removed and the not-given marker does not
    // remain in the paragraph.
    para.numbering.reset();
}

}  // namespace tressel::docx

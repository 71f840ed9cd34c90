/*
 * Changes the base record in place, one layer per call, so an effective record comes from applying
 * layers from weakest to strongest. Members that depend on each other go first, while the base
 * still holds its old values: fonts against theme slots, colour and shading pairs, and the link
 * with its frame. Plain member copies follow, and text effects and OpenType features are merged
 * last.
 */
#include "docx/styles/overlays.h"

#include "word/doc/drawing_values.h"

namespace tressel::docx {

void overlay_char_props(doc::CharProps& base, const doc::CharProps& o) {
    // Explicit fonts against theme fonts (only when the overlay brings no
    // binding of its own, which replaces the base's below).
    if (!o.font_binding) {
        // A font given alone also covers high-ANSI text: over a base with high-ANSI font Arial, an
        // overlay with only Georgia gives Georgia for both.
        if (o.font && !o.font_hansi) base.font_hansi = o.font;
        if (base.font_binding) {
            doc::FontBinding& b = *base.font_binding;
            // Both slots go here because the font has just filled both roles; a high-ANSI font
            // alone leaves the Latin theme slot in force.
            if (o.font) {
                b.latin.reset();
                b.high_ansi.reset();
            } else if (o.font_hansi) {
                b.high_ansi.reset();
            }
            if (o.font_ea) b.east_asia.reset();
            if (o.font_cs) b.complex.reset();
        }
    }
    // Either member replaces the pair, unset half included, so an explicit colour also removes an
    // inherited theme binding that would otherwise compete with it.
    if (o.color || o.color_binding) {
        base.color = o.color;
        base.color_binding = o.color_binding;
    }
    if (o.shading || o.shading_binding) {
        base.shading = o.shading;
        base.shading_binding = o.shading_binding;
    }
    // A changed link without a target frame of its own drops the base's
    // frame; an empty link always counts as changed.
    if (o.link && !o.link_target_frame && (!base.link || *base.link != *o.link || o.link->empty()))
        base.link_target_frame.reset();

#define TRESSEL_TAKE(m) \
    if (o.m) base.m = o.m
    TRESSEL_TAKE(style);
    TRESSEL_TAKE(font);
    TRESSEL_TAKE(font_hansi);
    TRESSEL_TAKE(font_hint);
    TRESSEL_TAKE(sym_font);
    TRESSEL_TAKE(size);
    TRESSEL_TAKE(bold);
    TRESSEL_TAKE(italic);
    TRESSEL_TAKE(underline);
    TRESSEL_TAKE(underline_color);
    TRESSEL_TAKE(strike);
    TRESSEL_TAKE(double_strike);
    TRESSEL_TAKE(highlight);
    TRESSEL_TAKE(border);
    TRESSEL_TAKE(vert_align);
    TRESSEL_TAKE(caps);
    TRESSEL_TAKE(small_caps);
    TRESSEL_TAKE(hidden);
    TRESSEL_TAKE(spacing);
    TRESSEL_TAKE(scale);
    TRESSEL_TAKE(position);
    TRESSEL_TAKE(kern);
    TRESSEL_TAKE(outline);
    TRESSEL_TAKE(shadow);
    TRESSEL_TAKE(emboss);
    TRESSEL_TAKE(engrave);
    TRESSEL_TAKE(lang);
    TRESSEL_TAKE(lang_ea);
    TRESSEL_TAKE(no_proof);
    TRESSEL_TAKE(rtl);
    TRESSEL_TAKE(cs);
    TRESSEL_TAKE(font_cs);
    TRESSEL_TAKE(font_ea);
    TRESSEL_TAKE(size_cs);
    TRESSEL_TAKE(bold_cs);
    TRESSEL_TAKE(italic_cs);
    TRESSEL_TAKE(lang_bidi);
    TRESSEL_TAKE(east_asian_layout);
    // The frame check above must run before this copy; afterwards a non-empty link would always
    // equal the base's and a frame belonging to the old link would stay.
    TRESSEL_TAKE(link);
    TRESSEL_TAKE(link_target_frame);
    TRESSEL_TAKE(ins);
    TRESSEL_TAKE(del);
    TRESSEL_TAKE(fmt_change);
    TRESSEL_TAKE(font_binding);
#undef TRESSEL_TAKE

    if (o.text_effects) {
        // The merge needs a record to write into, so a base without one starts from an empty
        // record.
        if (!base.text_effects) base.text_effects.emplace();
        doc::merge_text_effects(*base.text_effects, *o.text_effects);
    }
    if (o.open_type) {
        if (!base.open_type) base.open_type.emplace();
        doc::OpenTypeFeatures& b = *base.open_type;
        const doc::OpenTypeFeatures& f = *o.open_type;
        // Each feature is replaced by itself; stylistic sets are taken whole from the overlay, not
        // united with the base's.
        if (f.ligatures) b.ligatures = f.ligatures;
        if (f.number_form) b.number_form = f.number_form;
        if (f.number_spacing) b.number_spacing = f.number_spacing;
        if (f.stylistic_sets) b.stylistic_sets = f.stylistic_sets;
        if (f.contextual_alternates) b.contextual_alternates = f.contextual_alternates;
    }
}

}  // namespace tressel::docx

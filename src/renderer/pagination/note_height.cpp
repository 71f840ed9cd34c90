/*
 * Adds up the room a note needs, in pixels, from its stored lines, its paragraph spacing and the
 * objects set between its lines. The paragraph total relies on the object height and on the text
 * test to decide whether lines go below the objects or share their room. The remaining functions
 * measure the separator rule and the gap between notes.
 */
#include "renderer/pagination/note_height.h"

#include <algorithm>

#include "renderer/height_measurer.h"
#include "renderer/layout/page_parts.h"
#include "renderer/style_resolver.h"

namespace drel::text {

double note_paragraphs_height(std::span<const model::HwpParagraph> paras, const ResolvedStyleSet& styles, double dpi) {
    const auto px = [dpi](double v) { return v * dpi / 7200.0; };
    double h = 0.0;
    for (size_t k = 0; k < paras.size(); ++k) {
        const model::HwpParagraph& p = paras[k];
        const bool last = k + 1 == paras.size();
        // The first paragraph's own spacing is left out, and a style index outside the table adds
        // none.
        if (k >= 1 && p.para_shape_id < styles.para_styles.size()) {
            const ResolvedParaStyle& ps = styles.para_styles[p.para_shape_id];
            if (ps.spacing_before > 0) h += ps.spacing_before;
            if (ps.spacing_after > 0) h += ps.spacing_after;
        }
        double lines = 0.0;
        if (p.line_segs.empty()) lines = px(400);
        for (size_t j = 0; j < p.line_segs.size(); ++j) {
            lines += px(p.line_segs[j].line_height);
            // Leaves before adding the spacing under the note's final line. If the last paragraph
            // has no lines, the paragraph before it keeps its spacing.
            if (last && j + 1 == p.line_segs.size()) break;
            const double spacing = px(p.line_segs[j].line_spacing);
            // Paragraph layout leaves out a negative spacing; the first
            // paragraph's lines take it as stored.
            lines += k >= 1 ? std::max(spacing, 0.0) : spacing;
        }
        const double objects = note_block_objects_height(p, dpi);
        // The first paragraph shows the note's number in its text.
        const bool text = k == 0 || note_paragraph_has_text(p);
        // With 30 px of objects and 15 px of lines, a paragraph with text takes 45 px and one
        // without takes 30.
        h += objects > 0.0 && text ? objects + lines : std::max(objects, lines);
    }
    return h;
}

double note_block_objects_height(const model::HwpParagraph& p, double dpi) {
    double h = 0.0;
    for (const model::Control& c : p.controls) h += note_block_object_height(c, dpi);
    return h;
}

double note_block_object_height(const model::Control& c, double dpi) {
    const auto takes_room = [](const model::CommonObjAttr& common) {
        return !common.treat_as_char && common.text_wrap != model::TextWrap::BehindText &&
               common.text_wrap != model::TextWrap::InFrontOfText;
    };
    double h = 0.0;
    if (const auto* t = c.table(); t && takes_room(t->common)) {
        // Negative outer margins of a table count as zero, so they cannot shrink its room below
        // the table's height.
        h = double(t->common.height) + std::max<int16_t>(t->outer_margin[2], 0) +
            std::max<int16_t>(t->outer_margin[3], 0);
    } else if (const auto* pic = c.picture(); pic && takes_room(pic->common)) {
        h = double(pic->common.height) + pic->common.margins[2] + pic->common.margins[3];
    } else if (const auto* s = c.shape(); s && takes_room(s->common())) {
        h = double(s->common().height) + s->common().margins[2] + s->common().margins[3];
    }
    return h * dpi / 7200.0;
}

bool note_paragraph_has_text(const model::HwpParagraph& p) { return has_visible_text(p.text); }

double note_separator_thickness(const model::NoteShape& shape) {
    return std::max(layout::border_index_width_px(shape.separator_line_width), 0.5);
}

double note_separator_height(const model::NoteShape& shape, double dpi) {
    // The margin is read as a signed 16-bit value: 65436 counts as -100 units and reduces the
    // height instead of adding to it.
    const double above = int16_t(shape.separator_margin_top) * dpi / 7200.0;
    const double below = int16_t(shape.separator_margin_bottom) * dpi / 7200.0;
    return above + note_separator_thickness(shape) + below;
}

double note_spacing_height(const model::NoteShape& shape, double dpi) {
    return int16_t(shape.note_spacing) * dpi / 7200.0;
}

}  // namespace drel::text

#include "renderer/pagination/note_height.h"

#include <algorithm>

#include "renderer/layout/page_parts.h"
#include "renderer/style_resolver.h"

namespace drel::text {

double note_paragraphs_height(std::span<const model::HwpParagraph> paras, const ResolvedStyleSet& styles, double dpi) {
    const auto px = [dpi](double v) { return v * dpi / 7200.0; };
    double h = 0.0;
    for (size_t k = 0; k < paras.size(); ++k) {
        const model::HwpParagraph& p = paras[k];
        const bool last = k + 1 == paras.size();
        if (k >= 1 && p.para_shape_id < styles.para_styles.size()) {
            const ResolvedParaStyle& ps = styles.para_styles[p.para_shape_id];
            if (ps.spacing_before > 0) h += ps.spacing_before;
            if (ps.spacing_after > 0) h += ps.spacing_after;
        }
        if (p.line_segs.empty()) {
            h += px(400);
            continue;
        }
        for (size_t j = 0; j < p.line_segs.size(); ++j) {
            h += px(p.line_segs[j].line_height);
            if (last && j + 1 == p.line_segs.size()) break;
            const double spacing = px(p.line_segs[j].line_spacing);
            // Paragraph layout leaves out a negative spacing; the first
            // paragraph's lines take it as stored.
            h += k >= 1 ? std::max(spacing, 0.0) : spacing;
        }
    }
    return h;
}

double note_separator_thickness(const model::NoteShape& shape) {
    return std::max(layout::border_index_width_px(shape.separator_line_width), 0.5);
}

double note_separator_height(const model::NoteShape& shape, double dpi) {
    const double above = int16_t(shape.separator_margin_top) * dpi / 7200.0;
    const double below = int16_t(shape.separator_margin_bottom) * dpi / 7200.0;
    return above + note_separator_thickness(shape) + below;
}

double note_spacing_height(const model::NoteShape& shape, double dpi) {
    return int16_t(shape.note_spacing) * dpi / 7200.0;
}

}  // namespace drel::text

/*
 * Turns the paragraphs and tables of a section into pixel measurements, afresh or by copying parts
 * of a previous result. The section-level entry points all run the same loop and differ in whether
 * they hand it a previous result and change flags. That loop derives from the controls what a
 * paragraph's measurement needs to know about its objects, and decides on each table separately
 * from the paragraph around it. Line heights come from composed lines where there are some,
 * otherwise from the stored line segments or a default line. Copied values are not rescaled, so
 * the previous result must come from the same dpi and styles.
 */
#include "renderer/pagination/section_measure.h"

#include <algorithm>
#include <cmath>

#include "base/utf.h"
#include "renderer/composer.h"
#include "renderer/pagination/line_metrics.h"
#include "renderer/pagination/model_access.h"
#include "renderer/style_resolver.h"

namespace drel::text {
namespace {

using model::HwpParagraph;

// Stored lengths count 7200 to the inch: at 96 dpi, 600 becomes 8 px.
double px(double v, double dpi) { return v * dpi / 7200.0; }

// UTF-16 length of the guide text of a click-here field (0 for other fields).
size_t guide_text_units(const model::Control& c) {
    const model::Field* f = text::ir::field(c);
    if (!f || f->field_type != model::FieldType::ClickHere) return 0;
    const auto guide = model::field_command_value(*f, "Direction:");
    return guide ? base::utf16_length(*guide) : 0;
}

enum class Reuse { None, Tables, Paragraphs };

MeasuredSection measure(double dpi, const std::vector<HwpParagraph>& paras,
                        const std::vector<text::ComposedParagraph>& composed, const text::ResolvedStyleSet& styles,
                        const MeasuredSection* previous, const std::vector<bool>* dirty) {
    MeasuredSection out;
    out.paragraphs.reserve(paras.size());
    for (size_t i = 0; i < paras.size(); ++i) {
        const HwpParagraph& p = paras[i];
        // Paragraphs are copied by position, so a clear flag promises that paragraph i is still
        // the one measured as i before. Anything beyond the flags or the previous result is
        // measured.
        const bool remeasure = !dirty || i >= dirty->size() || (*dirty)[i] || !previous ||
                               i >= previous->paragraphs.size();
        if (remeasure) {
            // The first stored line's width is the room against which tables set as characters are
            // tested; without stored lines it is 0.
            const int32_t avail = p.line_segs.empty() ? 0 : p.line_segs.front().segment_width;
            bool block = false;
            bool pic_eq = false;
            double object_height = 0.0;
            for (const model::Control& c : p.controls) {
                if (const model::HwpTable* t = text::ir::table(c)) {
                    // A table behind or in front of the text takes no room in
                    // the flow: its paragraph keeps its lines.
                    const bool floating = !t->common.treat_as_char &&
                                          (t->common.text_wrap == model::TextWrap::BehindText ||
                                           t->common.text_wrap == model::TextWrap::InFrontOfText);
                    // One table is enough to make the paragraph a block. A table set as a
                    // character does so only when it does not fit in the line.
                    if (!block && !floating &&
                        (!t->common.treat_as_char || !text::tables_fit_in_line(*t, avail, p.text, p.controls)))
                        block = true;
                } else if (const model::Picture* pic = text::ir::picture(c)) {
                    pic_eq = true;
                    // The summed object height is only passed on in the result; measure_paragraph
                    // does not add it to the total height.
                    object_height += px(pic->common.height, dpi);
                } else if (const model::Equation* eq = text::ir::equation(c)) {
                    pic_eq = true;
                    object_height += text::equation_height_px(*eq, dpi);
                }
            }
            // The composed list may be shorter than the paragraph list; a null pointer makes
            // measure_paragraph fall back on the stored lines.
            const text::ComposedParagraph* cp = i < composed.size() ? &composed[i] : nullptr;
            out.paragraphs.push_back(measure_paragraph(dpi, p, cp, styles, i, block, pic_eq, object_height));
        } else {
            out.paragraphs.push_back(previous->paragraphs[i]);
        }
        // Tables follow their own dirty flag, not the paragraph's: a clean table in a changed
        // paragraph is copied, and a dirty one in an unchanged paragraph is measured.
        for (size_t k = 0; k < p.controls.size(); ++k) {
            const model::HwpTable* t = text::ir::table(p.controls[k]);
            if (!t) continue;
            const text::MeasuredTable* reused = nullptr;
            if (previous && !t->dirty) {
                // A table is recognised by its paragraph and control index alone, so both must
                // still name the same table as before. One that is not found is measured.
                for (const text::MeasuredTable& m : previous->tables)
                    if (m.para_index == i && m.control_index == k) {
                        reused = &m;
                        break;
                    }
            }
            if (reused)
                out.tables.push_back(*reused);
            else
                out.tables.push_back(text::measure_table(dpi, *t, i, k, styles, 0));
        }
    }
    return out;
}

}  // namespace

MeasuredSection measure_section(double dpi, const std::vector<HwpParagraph>& paragraphs,
                                const std::vector<text::ComposedParagraph>& composed,
                                const text::ResolvedStyleSet& styles) {
    return measure(dpi, paragraphs, composed, styles, nullptr, nullptr);
}

MeasuredSection measure_section_reusing_tables(double dpi, const std::vector<HwpParagraph>& paragraphs,
                                               const std::vector<text::ComposedParagraph>& composed,
                                               const text::ResolvedStyleSet& styles,
                                               const MeasuredSection& previous) {
    // Every paragraph again (no flags means all dirty), clean tables copied.
    return measure(dpi, paragraphs, composed, styles, &previous, nullptr);
}

MeasuredSection measure_section_incremental(double dpi, const std::vector<HwpParagraph>& paragraphs,
                                            const std::vector<text::ComposedParagraph>& composed,
                                            const text::ResolvedStyleSet& styles, const MeasuredSection& previous,
                                            const std::optional<std::vector<bool>>& dirty) {
    if (!dirty) return measure_section_reusing_tables(dpi, paragraphs, composed, styles, previous);
    return measure(dpi, paragraphs, composed, styles, &previous, &*dirty);
}

// Fills the line lists from one source, then adds them up and corrects the sum. The object flags
// and height are taken from the caller as they are, since the controls are not examined for them
// here.
MeasuredParagraph measure_paragraph(double dpi, const HwpParagraph& p, const text::ComposedParagraph* cp,
                                    const text::ResolvedStyleSet& styles, size_t para_index, bool has_block_table,
                                    bool has_picture_or_equation, double object_height) {
    MeasuredParagraph m;
    m.para_index = para_index;
    m.has_block_table = has_block_table;
    m.has_picture_or_equation = has_picture_or_equation;
    m.object_height = object_height;

    const uint32_t shape_id = cp ? cp->para_shape_id : p.para_shape_id;
    uint8_t kind = 0;
    // These values hold when the shape id lies outside the style list; the spacing above and below
    // then stays 0.
    double value = 160.0;
    bool has_style = false;
    if (shape_id < styles.para_styles.size()) {
        const auto& ps = styles.para_styles[shape_id];
        has_style = true;
        kind = ps.line_spacing_type;
        value = ps.line_spacing;
        m.spacing_before = ps.spacing_before;
        m.spacing_after = ps.spacing_after;
    }

    // Heights and spacings are appended in pairs, because the summing loop below reads both lists
    // with one index.
    auto add_segments = [&](size_t first) {
        for (size_t j = first; j < p.line_segs.size(); ++j) {
            m.line_heights.push_back(px(p.line_segs[j].line_height, dpi));
            m.line_spacings.push_back(px(p.line_segs[j].line_spacing, dpi));
        }
    };
    auto add_default_line = [&] {
        // The character shape at the start of the text decides, then the first one listed, then id
        // 0.
        uint32_t id = 0;
        if (auto at0 = p.char_shape_id_at(0))
            id = *at0;
        else if (!p.char_shapes.empty())
            id = p.char_shapes.front().char_shape_id;
        double f = 0.0;
        if (id < styles.char_styles.size() && styles.char_styles[id].font_size > 0.0)
            f = styles.char_styles[id].font_size;
        else
            f = px(1000, dpi);
        m.line_heights.push_back(f);
        // Without a paragraph style the gap is fixed: at 96 dpi, a line with no known font size is
        // 13.33 px high and followed by 8 px.
        m.line_spacings.push_back(has_style ? line_spacing_for_font(kind, value, f) : px(600, dpi));
    };

    if (cp && !cp->lines.empty()) {
        LineMetrics lm = measure_line_metrics(cp->lines, dpi, styles, kind, value);
        m.line_heights = std::move(lm.heights);
        m.line_spacings = std::move(lm.spacings);
    } else if (cp) {
        // Composition gave no lines. Stored ones stand in only if the paragraph holds controls and
        // at least one segment has a positive height or spacing; otherwise it gets one default
        // line, so that it still takes up room.
        const bool usable = !p.controls.empty() &&
                            std::any_of(p.line_segs.begin(), p.line_segs.end(), [](const model::LineSeg& s) {
                                return s.line_height > 0 || s.line_spacing > 0;
                            });
        if (usable)
            add_segments(0);
        else
            add_default_line();
    } else if (p.line_segs.empty()) {
        add_default_line();
    } else {
        size_t first = 0;
        if (!p.controls.empty() && p.line_segs.size() > 1) {
            size_t guide = 0;
            for (const model::Control& c : p.controls) guide += guide_text_units(c);
            if (guide > 0) {
                // Leading stored lines are dropped up to the first that starts at least 10 units
                // past the summed guide text. With 20 units of guide text and lines starting at 0,
                // 18 and 35, only the third is kept. If no line starts that far on, all stay.
                for (size_t j = 0; j < p.line_segs.size(); ++j)
                    if (int64_t(p.line_segs[j].text_start) >= int64_t(guide) + 10) {
                        first = j;
                        break;
                    }
            }
        }
        add_segments(first);
    }

    // A row set in pieces beside an object is as tall as one line.
    if (m.line_heights.size() == p.line_segs.size())
        for (size_t j = 0; j + 1 < p.line_segs.size(); ++j)
            if (piece_continues_row(p.line_segs, j)) m.line_heights[j] = m.line_spacings[j] = 0.0;

    // The spacing after the last line counts too. Summing must wait until the pieces of a shared
    // row have been set to 0, or that row would count several times.
    double sum = 0.0;
    for (size_t j = 0; j < m.line_heights.size(); ++j) sum += m.line_heights[j] + m.line_spacings[j];

    // A block table whose first line carries the table: the stored layout
    // says how far the paragraph really reaches.
    if (has_block_table && p.line_segs.size() >= 2) {
        const auto& first = p.line_segs.front();
        const auto& last = p.line_segs.back();
        // The first line must be more than twice as high as its text, and the last equally high.
        // Take two lines of height 6000 and spacing 600, the first at position 0 with text height
        // 1000, the last at position 3000. The stored reach is 6000 + 3000 + 600 = 9600, or 128 px
        // at 96 dpi, against 176 px for the summed lines.
        if (int64_t(first.text_height) * 2 < first.line_height && last.line_height == first.line_height) {
            const double t = px(double(first.line_height) + last.vertical_pos + last.line_spacing - first.vertical_pos,
                                dpi);
            // The stored reach can only shorten the paragraph, never lengthen it.
            if (!std::isnan(t)) sum = std::min(sum, t);
        }
    }

    // The guide text of a click-here field takes off the stored lines it
    // stood on; composed lines are every one of them drawn, and the
    // paragraph is as tall as they are.
    double correction = 0.0;
    // Needs at least two stored lines, since only lines before a later one are taken off.
    if (!(cp && !cp->lines.empty()) && p.line_segs.size() >= 2) {
        for (const model::Control& c : p.controls) {
            const size_t guide = guide_text_units(c);
            if (guide == 0) continue;
            for (size_t j = 0; j < p.line_segs.size(); ++j) {
                if (int64_t(p.line_segs[j].text_start) < int64_t(guide) + 10) continue;
                for (size_t k = 0; k < j; ++k)
                    correction += px(double(p.line_segs[k].line_height) + p.line_segs[k].line_spacing, dpi);
                break;
            }
        }
    }
    m.total_height = std::max(m.spacing_before + sum + m.spacing_after - correction, 0.0);
    return m;
}

}  // namespace drel::text

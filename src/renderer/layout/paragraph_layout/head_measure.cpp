/*
 * Computes the widths that line layout needs before it can place text: the box of a bullet, number
 * or outline head, runs of characters, and inline controls. The three head functions share one
 * path: they check the para shape and its head type, look up the bullet or numbering level,
 * resolve a style for the head text and end in measure_paragraph_head, which does the arithmetic.
 * An empty optional means that no head of that kind applies, so a caller can try one kind after
 * another. Everything is computed from the arguments, and results are in px.
 */
#include "renderer/layout/paragraph_layout/head_measure.h"

#include <algorithm>
#include <cmath>

#include "base/utf.h"
#include "renderer/equation/layout.h"
#include "renderer/height_measurer.h"
#include "renderer/layout/layout_engine.h"
#include "renderer/layout/object_hooks.h"
#include "renderer/layout/paragraph_layout/head_text.h"
#include "renderer/layout/table_layout.h"
#include "renderer/layout/text_measurement.h"

namespace drel::layout {

namespace {

// A missing or non-finite size counts as 12, and the superscript or subscript reduction comes
// after that: 10 becomes 7, an unset size 8.4.
double usable_size(const text::TextStyle& style) {
    double size = (style.font_size > 0 && std::isfinite(style.font_size)) ? style.font_size : 12.0;
    if (style.superscript || style.subscript) size *= 0.7;
    return size;
}

// A head char shape id past the style table stands for "none" and gives way to the default. Id 0
// is a real entry and is used. The first character of the head chooses the font language.
text::TextStyle head_style(const text::ResolvedStyleSet& styles, uint32_t head_char_shape_id,
                           uint32_t default_char_shape_id, char32_t first_char) {
    const uint32_t id = head_char_shape_id < styles.char_styles.size() ? head_char_shape_id : default_char_shape_id;
    return text::resolve_text_style(styles, id, text::classify_char_language(first_char));
}

// The char shape in effect at a UTF-16 position: the last run starting at or before it.
std::optional<uint32_t> char_shape_at_position(std::span<const model::CharShapeRef> runs, uint32_t pos) {
    std::optional<uint32_t> id;
    // Relies on runs sorted by start, since it stops at the first later one. With runs starting at
    // 0 and 5, position 4 takes the first and position 5 the second. The result is empty when
    // there are no runs or the first starts after `pos`.
    for (const auto& r : runs) {
        if (r.start <= pos) id = r.char_shape_id;
        else break;
    }
    return id;
}

}  // namespace

// Example with attr 0, font size 10, text 6 px wide, no width adjustment and text_offset 50: the
// box is 10, the text starts at 0, the gap is 50% of 10 = 5, and the advance is 15. With bit 2 set
// the box would be 6 and the advance 11.
HeadMeasure measure_paragraph_head(std::string text, text::TextStyle style, uint32_t attr, int16_t width_adjust,
                                   int16_t text_offset, double dpi) {
    HeadMeasure h;
    h.text_width = text::measure_text_extent(text, style);
    const double size = usable_size(style);
    const double base = (attr & 0x4u) ? h.text_width : size;
    // `width_adjust` is in HWPUNIT, 7200 to the inch: 750 adds 10 px at 96 dpi. A negative
    // adjustment can shrink the box to zero but no further.
    const double box = std::max(width_adjust * dpi / 7200.0 + base, 0.0);
    // Text wider than its box gets a negative x when centred or right-aligned: 16 px of text in a
    // 10 px box starts at -3 or -6.
    switch (attr & 0x3u) {
        case 2: h.text_x = box - h.text_width; break;
        case 1: h.text_x = (box - h.text_width) * 0.5; break;
        default: h.text_x = 0.0; break;
    }
    const double gap = (attr & 0x10u) ? text_offset * dpi / 7200.0 : text_offset * size / 100.0;
    // A negative offset may draw the paragraph text into the head box, but never to the left of
    // where the box starts.
    h.advance = std::max(box + gap, 0.0);
    h.hanging_indent = (attr & 0x8u) ? h.advance : 0.0;
    // Moved last, because the measurements above still read both.
    h.text = std::move(text);
    h.style = std::move(style);
    return h;
}

std::optional<HeadMeasure> measure_bullet_head(uint16_t para_shape_id, uint32_t default_char_shape_id,
                                               const text::ResolvedStyleSet& styles, double dpi) {
    if (para_shape_id >= styles.para_styles.size()) return std::nullopt;
    const auto& ps = styles.para_styles[para_shape_id];
    if (ps.head_type != kHeadBullet) return std::nullopt;
    // Bullet ids count from 1 and 0 means none, hence the `- 1` below. The numbering ids further
    // down work the same way.
    if (ps.num_id == 0 || ps.num_id > styles.bullets.size()) return std::nullopt;
    const model::Bullet& bullet = styles.bullets[ps.num_id - 1];
    if (bullet.bullet_char == 0xFFFF || bullet.image_bullet_id != 0) return std::nullopt;
    // The mapped character, not the stored one, is both drawn and used to choose the font
    // language.
    const char32_t c = map_bullet_symbol(bullet.bullet_char);
    std::string text;
    base::append_utf8(text, c);
    text::TextStyle style = head_style(styles, bullet.char_shape_id, default_char_shape_id, c);
    return measure_paragraph_head(std::move(text), std::move(style), bullet.attr, bullet.width_adjust,
                                  bullet.text_offset, dpi);
}

namespace {

// The head of one numbering level, drawn with `head_text` (none: measured
// empty, unless its box follows the text's width).
std::optional<HeadMeasure> measure_level_head(const model::ParaHead& head, uint32_t default_char_shape_id,
                                              const text::ResolvedStyleSet& styles, double dpi,
                                              const std::optional<std::string>& head_text) {
    std::string text;
    char32_t first = U'0';
    // Three cases. A non-empty text is measured as it is. An absent text with bit 2 set has no
    // width to build a box from, so there is no head. Otherwise the text stays empty, and the
    // style is resolved as if the head began with a digit; an empty string passed explicitly lands
    // here even with bit 2 set.
    if (head_text && !head_text->empty()) {
        text = *head_text;
        size_t pos = 0;
        first = base::decode_utf8(text, pos);
    } else if (!head_text && (head.attr & 0x4u)) {
        return std::nullopt;
    }
    text::TextStyle style = head_style(styles, head.char_shape_id, default_char_shape_id, first);
    return measure_paragraph_head(std::move(text), std::move(style), head.attr, head.width_adjust, head.text_offset,
                                  dpi);
}

}  // namespace

std::optional<HeadMeasure> measure_number_head(uint16_t para_shape_id, uint32_t default_char_shape_id,
                                               const text::ResolvedStyleSet& styles, double dpi,
                                               const std::optional<std::string>& head_text) {
    if (para_shape_id >= styles.para_styles.size()) return std::nullopt;
    const auto& ps = styles.para_styles[para_shape_id];
    if (ps.head_type != kHeadNumber) return std::nullopt;
    if (ps.num_id == 0 || ps.num_id > styles.numberings.size()) return std::nullopt;
    // Levels count from 0, and anything deeper than 6 uses the seventh head.
    const model::ParaHead& head = styles.numberings[ps.num_id - 1].heads[std::min<size_t>(ps.level, 6)];
    return measure_level_head(head, default_char_shape_id, styles, dpi, head_text);
}

std::optional<HeadMeasure> measure_outline_head(uint16_t para_shape_id, uint16_t outline_numbering_id,
                                                uint32_t default_char_shape_id, const text::ResolvedStyleSet& styles,
                                                double dpi, const std::optional<std::string>& head_text) {
    // Checked first, so measure_level_head is never reached from here without a text to measure.
    if (!head_text || head_text->empty()) return std::nullopt;
    if (para_shape_id >= styles.para_styles.size()) return std::nullopt;
    const auto& ps = styles.para_styles[para_shape_id];
    if (ps.head_type != kHeadOutline) return std::nullopt;
    const uint16_t id = numbering_id_for(ps, outline_numbering_id);
    if (id == 0 || id > styles.numberings.size()) return std::nullopt;
    const model::ParaHead& head = styles.numberings[id - 1].heads[std::min<size_t>(ps.level, 6)];
    return measure_level_head(head, default_char_shape_id, styles, dpi, head_text);
}

uint32_t head_default_char_shape(const model::HwpParagraph& paragraph) {
    uint32_t last_pos = 0;
    if (!paragraph.char_offsets.empty()) {
        last_pos = paragraph.char_offsets.back();
    } else {
        // Without stored offsets the last position is counted from the text in UTF-16 units: "ab"
        // has 2 units, so position 1. An empty text gives position 0.
        size_t units = 0, pos = 0;
        while (pos < paragraph.text.size()) units += base::utf16_units(base::decode_utf8(paragraph.text, pos));
        last_pos = units > 0 ? static_cast<uint32_t>(std::min<size_t>(units - 1, UINT32_MAX)) : 0;
    }
    // Char shape 0 serves a paragraph with no run at or before that position.
    return char_shape_at_position(paragraph.char_shapes, last_pos).value_or(0);
}

std::optional<HeadMeasure> measure_head_of_paragraph(const model::HwpParagraph& paragraph,
                                                     const text::ResolvedStyleSet& styles, double dpi) {
    const uint32_t default_id = head_default_char_shape(paragraph);
    if (auto bullet = measure_bullet_head(paragraph.para_shape_id, default_id, styles, dpi)) return bullet;
    // The two kinds exclude each other by head type, so the order of the attempts does not change
    // the result. With no text passed, a number head whose box follows its text yields nothing,
    // and an outline para shape yields nothing from either.
    return measure_number_head(paragraph.para_shape_id, default_id, styles, dpi, std::nullopt);
}

std::vector<double> measure_segment_widths(std::span<const std::pair<size_t, size_t>> ranges,
                                           std::u32string_view chars, const model::CharOffsets& offsets,
                                           std::span<const model::CharShapeRef> char_shapes,
                                           uint32_t default_char_shape_id, const text::ResolvedStyleSet& styles) {
    std::vector<double> out;
    out.reserve(ranges.size());
    std::string one;
    for (const auto& [start, end] : ranges) {
        double sum = 0.0;
        // A range reaching past the characters is cut short, and an empty one gives 0, so the
        // output keeps one entry per range at the same index.
        for (size_t j = start; j < end && j < chars.size(); ++j) {
            // Without offsets the character index itself serves as the position. With offsets {0,
            // 1, 3}, index 5 is looked up at position 3.
            const uint32_t pos = offsets.empty() ? static_cast<uint32_t>(std::min<size_t>(j, UINT32_MAX))
                                                 : offsets[std::min(j, offsets.size() - 1)];
            const uint32_t id = char_shape_at_position(char_shapes, pos).value_or(default_char_shape_id);
            const text::TextStyle style = text::resolve_text_style(styles, id, text::classify_char_language(chars[j]));
            one.clear();
            base::append_utf8(one, chars[j]);
            sum += text::measure_text_width(one, style);
        }
        out.push_back(sum);
    }
    return out;
}

double inline_table_width_px(const LayoutEngine& engine, const model::HwpTable& table) {
    const std::vector<double> columns = compute_table_column_positions(engine, table, table.cols);
    double sum = 0.0;
    for (double w : columns) sum += w;
    // n columns have n - 1 gaps: three of 50 px with 4 px spacing make 158. The check keeps the
    // unsigned `size() - 1` from wrapping when there are no columns.
    if (!columns.empty()) sum += static_cast<double>(columns.size() - 1) * engine.px(table.cell_spacing);
    return sum;
}

std::vector<MeasuredInlineControl> measure_inline_controls(std::span<const text::InlineControl> controls,
                                                           const model::HwpParagraph* paragraph,
                                                           const LayoutEngine& engine) {
    std::vector<MeasuredInlineControl> out;
    out.reserve(controls.size());
    for (const auto& entry : controls) {
        // The stored width stands unless a case below replaces it: it is kept without a paragraph,
        // for a control index out of range, and for an equation not treated as a character.
        double width = engine.px(entry.width);
        if (paragraph && entry.control_index < paragraph->controls.size()) {
            const model::Control& c = paragraph->controls[entry.control_index];
            if (const auto* eq = c.equation(); eq && eq->common.treat_as_char) {
                width = equation::layout_equation_control(*eq, engine.dpi).width;
            } else if (const auto* t = c.table()) {
                // What follows it in the line stands after its right margin
                // and a caption beside it.
                const shape::InLineTableRoom room = shape::in_line_table_room(engine, *t);
                // The caption's room is summed in document units and converted once, while the
                // margins and columns are already px.
                width = room.left + inline_table_width_px(engine, *t) + room.right +
                        engine.px(double(text::side_caption_room(t->caption ? &*t->caption : nullptr).total()));
            }
        }
        out.push_back(MeasuredInlineControl{entry.position, width, entry.control_index});
    }
    return out;
}

}  // namespace drel::layout

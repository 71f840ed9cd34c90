/*
 * Lookups and conversions over one section's data, shared by the page layout modules. A lookup
 * whose index or id lies past its list answers null, so callers test the result and not the index.
 * The two text tests walk UTF-8 by code point through one helper and stop at the first match.
 */
#include "renderer/layout/layout_context.h"

#include <cmath>

#include "base/numeric.h"
#include "base/utf.h"

namespace drel::layout {

const text::MeasuredTable* SectionContext::measured_table(size_t para, size_t control) const {
    // A linear search on both indices; the first match wins and points into the caller's span.
    for (const auto& t : measured_tables)
        if (t.para_index == para && t.control_index == control) return &t;
    return nullptr;
}

const text::ResolvedParaStyle* para_style_of(const text::ResolvedStyleSet& styles, uint16_t id) {
    return id < styles.para_styles.size() ? &styles.para_styles[id] : nullptr;
}

// At 96 dpi, 10 px gives 10 / 96 * 7200 = 750.
int32_t px_to_hwpunit_i32(double px, double dpi) { return base::round_i32(px / dpi * 7200.0); }

bool is_unicode_space(char32_t c) {
    switch (c) {
        case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0: case 0x1680:
        case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            // U+2000 to U+200A are spaces of set widths; U+200B, just past them, is not white
            // space here.
            return c >= 0x2000 && c <= 0x200A;
    }
}

namespace {
template <typename Pred>
bool any_char(std::string_view s, Pred pred) {
    size_t i = 0;
    while (i < s.size()) {
        // Decoding moves i past the character read, which is what ends the loop.
        char32_t c = base::decode_utf8(s, i);
        if (pred(c)) return true;
    }
    return false;
}
}  // namespace

bool text_has_drawn_char(std::string_view utf8) { return any_char(utf8, is_drawn_char); }
bool text_has_visible_non_space(std::string_view utf8) { return any_char(utf8, is_visible_non_space); }

std::optional<uint32_t> char_shape_at(const model::HwpParagraph& p, size_t char_index) {
    if (p.char_shapes.empty()) return std::nullopt;
    // An index past the stored offsets serves as its own position.
    uint32_t pos = char_index < p.char_offsets.size() ? p.char_offsets[char_index] : static_cast<uint32_t>(char_index);
    std::optional<uint32_t> id;
    for (const auto& r : p.char_shapes) {
        // The early break relies on runs ascending by start: with starts 0, 5 and 9, position 7
        // takes the run at 5.
        if (r.start <= pos) id = r.char_shape_id;
        else break;
    }
    // A position before the first run takes that run's id.
    return id ? id : std::optional<uint32_t>(p.char_shapes.front().char_shape_id);
}

const model::HwpTable* table_at(const model::HwpParagraph& p, size_t control_index) {
    return control_index < p.controls.size() ? p.controls[control_index].table() : nullptr;
}

TableCellNode table_cell_payload(const model::HwpCell& cell, size_t cell_index, bool clip) {
    TableCellNode tc;
    tc.cell_index = static_cast<uint32_t>(cell_index);
    tc.col = cell.col;
    tc.row = cell.row;
    tc.col_span = cell.col_span;
    tc.row_span = cell.row_span;
    tc.border_fill_id = cell.border_fill_id;
    tc.clip = clip;
    tc.text_direction = cell.text_direction;
    return tc;
}

GradientFill gradient_fill_of(const text::ResolvedGradient& g) {
    GradientFill out;
    out.colors = g.colors;
    out.positions = g.stops;
    out.kind = static_cast<uint16_t>(g.kind);
    out.angle = g.angle;
    out.center_x = g.center_x;
    out.center_y = g.center_y;
    return out;
}

}  // namespace drel::layout

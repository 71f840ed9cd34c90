#pragma once
// What the layout of one page reads besides the engine and the tree: the
// section's paragraphs with their composed and measured forms, the styles and
// the embedded data items; plus small helpers shared by the page modules.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "model/bin_data.h"
#include "model/paragraph.h"
#include "renderer/composer.h"
#include "renderer/height_measurer.h"
#include "renderer/layout/render_tree.h"
#include "renderer/pagination/column_areas.h"
#include "renderer/pagination/pagination.h"
#include "renderer/style_resolver.h"

namespace drel::layout {

struct SectionContext {
    std::span<const model::HwpParagraph> paragraphs;
    std::span<const text::ComposedParagraph> composed;  // may be shorter than paragraphs
    std::span<const text::MeasuredTable> measured_tables;
    std::span<const text::WrapAroundPara> wrap_around;
    const text::ResolvedStyleSet& styles;
    std::span<const model::BinDataContent> bin_data;
    size_t section_index = 0;
    uint16_t outline_numbering_id = 0;
    // Paragraphs whose text lines pagination set before their table, in the
    // column the table left (ascending).
    std::span<const size_t> lines_before_moved_tables;
    // Paragraphs whose composed lines beside their square table run on past
    // the table's column: {paragraph, the first line not in it} (ascending).
    std::span<const std::pair<size_t, size_t>> lines_past_square_tables;

    const model::HwpParagraph* paragraph(size_t i) const { return i < paragraphs.size() ? &paragraphs[i] : nullptr; }
    const text::ComposedParagraph* composed_of(size_t i) const { return i < composed.size() ? &composed[i] : nullptr; }
    const text::MeasuredTable* measured_table(size_t para, size_t control) const;
};

inline BoundingBox to_box(const text::Rect& r) { return BoundingBox{r.x, r.y, r.width, r.height}; }

// The para style of an id, or null when the id is beyond the list.
const text::ResolvedParaStyle* para_style_of(const text::ResolvedStyleSet& styles, uint16_t id);

// HWPUNIT to px rounded back: value / dpi * 7200, halves away from zero, saturated to i32.
int32_t px_to_hwpunit_i32(double px, double dpi);

// A character that draws something: above U+001F and not U+FFFC.
inline bool is_drawn_char(char32_t c) { return c > 0x1F && c != 0xFFFC; }
// Unicode white space (the White_Space property).
bool is_unicode_space(char32_t c);
// Drawn and not white space.
inline bool is_visible_non_space(char32_t c) { return is_drawn_char(c) && c != U' ' && !is_unicode_space(c); }

bool text_has_drawn_char(std::string_view utf8);
bool text_has_visible_non_space(std::string_view utf8);

// The char-shape id in effect at a character index (the last run starting at
// or before its UTF-16 position); absent without runs.
std::optional<uint32_t> char_shape_at(const model::HwpParagraph& p, size_t char_index);

// The first of a paragraph's controls that is a table, and kind tests.
const model::HwpTable* table_at(const model::HwpParagraph& p, size_t control_index);

// The payload of a cell's node: its place, spans, border fill and direction.
TableCellNode table_cell_payload(const model::HwpCell& cell, size_t cell_index, bool clip);

// A resolved border-fill gradient as the render tree carries it.
GradientFill gradient_fill_of(const text::ResolvedGradient& g);

}  // namespace drel::layout

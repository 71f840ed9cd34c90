/*
 * Builds a replacement for a section's first paragraph when the section lacks its definition
 * control. The checks run first and return nothing if no change applies; otherwise a copy gets the
 * new controls at its front, and then its count, offsets, runs, line segments, tags and field
 * ranges are moved to match. The input section is only read.
 */
#include "serializer/section_controls.h"

#include <algorithm>
#include <vector>

#include "base/utf.h"

namespace drel::serializer {

namespace {

bool any_top_level(const model::Section& section, model::ControlKind kind) {
    for (const auto& p : section.paragraphs) {
        for (const auto& c : p.controls) {
            if (c.kind() == kind) return true;
        }
    }
    return false;
}

model::ColumnDef one_column() {
    model::ColumnDef col;
    col.column_count = 1;
    col.same_width = true;
    return col;
}

uint32_t saturating_add(uint32_t a, uint32_t b) { return a > UINT32_MAX - b ? UINT32_MAX : a + b; }

// Every character's position, shifted by `shift` units: a character with a
// kept position keeps it, the others follow on from the one before.
std::vector<uint32_t> shifted_offsets(const model::HwpParagraph& p, uint32_t shift) {
    std::vector<uint32_t> out;
    uint32_t running = 0;
    size_t i = 0;
    for (size_t pos = 0; pos < p.text.size(); ++i) {
        const char32_t c = base::decode_utf8(p.text, pos);
        // The running position stays unshifted, so kept and computed positions each get the shift
        // once: a kept 8 with a shift of 16 comes out as 24.
        const uint32_t at = i < p.char_offsets.size() ? p.char_offsets[i] : running;
        running = at + model::paragraph_units(c);
        out.push_back(at + shift);
    }
    return out;
}

}  // namespace

std::optional<model::HwpParagraph> ensure_section_controls(const model::Section& section) {
    const auto& page = section.section_def.page_def;
    if (page.width == 0 || page.height == 0 || section.paragraphs.empty()) return std::nullopt;
    if (any_top_level(section, model::ControlKind::SectionDef)) return std::nullopt;
    const bool has_columns = any_top_level(section, model::ControlKind::ColumnDef);

    model::HwpParagraph p = section.paragraphs.front();
    p.controls.insert(p.controls.begin(), model::Control::make<model::ControlKind::SectionDef>(section.section_def));
    // Control data is matched to controls by index, so each inserted control needs an empty entry
    // at the same place.
    p.control_data.insert(p.control_data.begin(), std::nullopt);
    uint32_t inserted = 1;
    if (!has_columns) {
        p.controls.insert(p.controls.begin() + 1, model::Control::make<model::ControlKind::ColumnDef>(one_column()));
        p.control_data.insert(p.control_data.begin() + 1, std::nullopt);
        inserted = 2;
    }
    // One inserted control moves the text by 8 units, two by 16.
    const uint32_t shift = 8 * inserted;

    p.char_count = saturating_add(p.char_count, shift);
    const std::vector<uint32_t> offsets = shifted_offsets(p, shift);
    p.char_offsets.assign(offsets.begin(), offsets.end());
    // A run starting at 0 stays there so that it also covers the new slots; the first line segment
    // is kept at 0 likewise.
    for (auto& run : p.char_shapes) {
        if (run.start != 0) run.start += shift;
    }
    for (auto& seg : p.line_segs) {
        if (seg.text_start != 0) seg.text_start += shift;
    }
    // Tags move even from 0, so they keep marking the same text and not the inserted controls.
    for (auto& tag : p.range_tags) {
        tag.start += shift;
        tag.end += shift;
    }
    // Field ranges refer to controls by index, so they move by the number of controls, not by
    // units.
    for (auto& range : p.field_ranges) range.control_idx += inserted;
    return p;
}

}  // namespace drel::serializer

#pragma once
// A paragraph of the document model and its text editing.
//
// Two coordinate systems: `text` is UTF-8 addressed by character index (one
// per Unicode scalar value); everything the HWP formats store (run starts,
// line segments, range tags, control slots) is a UTF-16 position in the HWP 5
// paragraph text, where a BMP character takes 1 unit, an astral character 2,
// a tab 8, and every control, field end and field-end marker an 8-unit slot
// of its own. `char_offsets[i]` is the position of character i (the list
// keeps only the places where positions do not step by one).
//
// This header completes the whole paragraph/control/shape tree; include it
// (or "model/model.h") rather than control.h or shape.h alone.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/char_offsets.h"
#include "model/common.h"
#include "model/rare_list.h"
#include "model/short_list.h"

namespace drel::model {

struct Control;

// A character-shape run; it extends to the next run's start.
struct CharShapeRef {
    uint32_t start = 0;  // UTF-16 position
    uint32_t char_shape_id = 0;
    friend constexpr bool operator==(const CharShapeRef&, const CharShapeRef&) = default;
};

// One line of the paragraph's last layout (HWPX: textpos, vertpos, vertsize,
// textheight, baseline, spacing, horzpos, horzsize, flags).
struct LineSeg {
    uint32_t text_start = 0;  // UTF-16 position
    int32_t vertical_pos = 0;
    int32_t line_height = 0;
    int32_t text_height = 0;
    int32_t baseline_distance = 0;
    int32_t line_spacing = 0;
    int32_t column_start = 0;
    int32_t segment_width = 0;
    uint32_t tag = 0;
    friend constexpr bool operator==(const LineSeg&, const LineSeg&) = default;
};

struct RangeTag {
    uint32_t start = 0;  // UTF-16 positions
    uint32_t end = 0;
    uint32_t tag = 0;  // kind in the high 8 bits, data in the low 24
    friend constexpr bool operator==(const RangeTag&, const RangeTag&) = default;
};

// Text that a tracked change inserted or deleted, in UTF-16 positions with
// the end exclusive; a mark whose end passes the paragraph end's position
// (char_count - 1) takes in the paragraph end too. `change_id` is the id of
// the change in the document's change list (DocInfo::track_changes).
struct TrackChangeMark {
    uint32_t start = 0;
    uint32_t end = 0;
    uint32_t change_id = 0;
    bool deletion = false;
    friend constexpr bool operator==(const TrackChangeMark&, const TrackChangeMark&) = default;
};

// The character range a field control covers (character indexes).
struct FieldRange {
    size_t start_char_idx = 0;
    size_t end_char_idx = 0;
    size_t control_idx = 0;
    friend constexpr bool operator==(const FieldRange&, const FieldRange&) = default;
};

// A field-end mark that closes no field range, kept to be written back.
struct FieldEndMarker {
    size_t char_position = 0;  // character index
    uint32_t begin_id_ref = 0;
    uint32_t field_id = 0;
    uint32_t end_data = 0;
    friend constexpr bool operator==(const FieldEndMarker&, const FieldEndMarker&) = default;
};

using TabExt = std::array<uint16_t, 7>;

// Lists that most paragraphs leave empty are RareLists (one pointer, no heap
// block while empty), the character-shape runs keep their usual single run
// in place, and `char_offsets` keeps only its breakpoints.
struct HwpParagraph {
    std::string text;
    CharOffsets char_offsets;
    ShortList<CharShapeRef> char_shapes;  // usually one run: kept in place
    std::vector<LineSeg> line_segs;
    RareList<RangeTag> range_tags;
    RareList<TrackChangeMark> track_changes;  // ascending, not overlapping
    RareList<FieldRange> field_ranges;
    RareList<FieldEndMarker> field_end_markers;
    RareList<Control> controls;
    // Parallel to `controls`: the CTRL_DATA bytes read with each control.
    RareList<std::optional<Bytes>> control_data;
    ByteSlice raw_extra;  // PARA_HEADER bytes beyond the first 12
    RareList<TabExt> tab_ext;  // one group per tab character of `text`
    uint32_t char_count = 0;  // HWP 5 text units incl. the paragraph end
    uint32_t control_mask = 0;
    // Bit 0 set: the paragraph restarts the counter of its numbering level at
    // `numbering_start` (0 counts as 1). 2 continues the counting.
    uint32_t numbering_restart = 2;
    uint32_t numbering_start = 0;
    uint16_t para_shape_id = 0;
    uint8_t style_id = 0;
    uint8_t break_type = 0;   // 0 none, 1 section, 2 multi-column, 3 page, 4 column
    uint8_t break_flags = 0;  // bit 0 section, 1 multi-column, 2 page, 3 column
    bool char_count_msb : 1 = false;
    bool has_para_text : 1 = false;
    bool line_segs_reflowed : 1 = false;
    // Set by builders whose line segments were not laid out by the
    // document's writer: a single segment measured elsewhere (a browser),
    // which recomposition keeps while the paragraph still composes into one
    // line, or lines a reader broke by character count where the file stores
    // no line breaking, which recomposition breaks again. Recomposition then
    // clears the flag.
    bool line_measured : 1 = false;
    // 1: each line takes its x and width from the paragraph's own line segments.
    uint8_t line_geometry_flag = 0;

    // A paragraph with empty text and lists, one default line segment
    // {0, 0, 1000, 1000, 850, 600, 0, 0, 0x60000} and char_count 1.
    static HwpParagraph new_empty();

    // Number of characters of `text`.
    size_t text_char_count() const;

    // UTF-16 position of character index i: char_offsets[i] when present;
    // else the end of the last offset's character; else 0.
    uint32_t utf16_position_of_char(size_t i) const;

    // The character-shape id in effect at character index i; absent without runs.
    std::optional<uint32_t> char_shape_id_at(size_t char_index) const;

    // Inserts `s` before character `char_index` (clamped), choosing its
    // position: after the slots before that character, but before the end
    // of a field with text that ends there (the text is the field's).
    void insert_text_at_char(size_t char_index, std::string_view s);

    // Inserts `s` before character `char_index`, giving its first character
    // the UTF-16 position `utf16_pos`. A field's range follows its slots:
    // text put before a field's begin slot moves the range on, text put after
    // the end slot of a field with text is not the field's, and an empty
    // range stays empty at its begin.
    void insert_text_utf16(size_t char_index, uint32_t utf16_pos, std::string_view s);

    // Deletes up to `count` characters from `start`; returns how many were deleted.
    size_t delete_text_range(size_t start, size_t count);

    // Splits at character `char_index`: this paragraph keeps the head, the
    // returned paragraph is the tail.
    HwpParagraph split_paragraph_at(size_t char_index);

    // Joins `tail` to the end of this paragraph, the inverse of a split:
    // its text, controls and marks follow this paragraph's, each where it
    // stood in `tail`; this paragraph keeps its header and line segments.
    void append_paragraph(HwpParagraph tail);

    // Where each control stands. A control in an 8-unit slot of its own
    // stands before the character that follows the slot; an automatic
    // number is read with a space in place of its number, set at its slot
    // (the next character 8 units on), and stands at that space, which
    // `shown` marks. Controls after the last character stand at the
    // character count; one the text holds no entry for (control_in_text)
    // takes no slot and stands with the next control.
    struct ControlPlace {
        size_t char_index = 0;
        bool shown = false;
        friend constexpr bool operator==(const ControlPlace&, const ControlPlace&) = default;
    };
    std::vector<ControlPlace> control_places() const;

    // control_places() by character index only.
    std::vector<size_t> control_char_positions() const;
};

// Whether the paragraph text holds an entry (a slot) for the control: a link
// kept from an HWP 3 file, or a kept control without an id or a text code,
// has none and is written without one.
bool control_in_text(const Control& c);

// Whether the paragraph text shows the control as a space set at its slot
// (an automatic number, or a kept control of that text code).
bool control_shown_as_space(const Control& c);

// HwpParagraph::control_places for the paragraph's text and marks holding
// `controls` (a writer that builds the paragraph's text apart from its
// controls asks where they stand).
std::vector<HwpParagraph::ControlPlace> control_places_of(const HwpParagraph& p, std::span<const Control> controls);

// Inserts one line feed before each character of `char_indexes` (strictly
// ascending) in one pass; the result equals inserting them one by one with
// `insert_text_at_char`, from the last index to the first.
void insert_line_breaks(HwpParagraph& p, std::span<const size_t> char_indexes);

// The same as HwpParagraph::new_empty().
HwpParagraph new_empty_paragraph();

// break_type from the header's break byte: page, column, section, multi-column.
constexpr uint8_t break_type_from_flags(uint8_t flags) {
    if (flags & 0x04) return 3;
    if (flags & 0x08) return 4;
    if (flags & 0x01) return 1;
    if (flags & 0x02) return 2;
    return 0;
}

// UTF-16 units a character takes in the paragraph position space: 8 for a
// tab, 2 above U+FFFF, else 1.
constexpr uint32_t paragraph_units(char32_t c) { return c == U'\t' ? 8 : (c >= 0x10000 ? 2 : 1); }

}  // namespace drel::model

#include "model/control.h"

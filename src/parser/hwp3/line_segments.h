#pragma once
// Line segments of HWP 3 paragraphs: the metrics of a paragraph's shapes,
// one segment per stored line record (or synthetic lines when there are
// none), vertical positions and page starts across one list.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "model/doc_info.h"
#include "model/paragraph.h"
#include "parser/hwp3/records.h"

namespace drel::hwp3 {

inline constexpr uint32_t kLineSegTag = 0x60000;

struct LineMetrics {
    int32_t m = 1000;  // base size, at least 100
    bool fixed = false;
    int32_t h = 0;   // fixed line height
    int32_t e = 60;  // extra percentage
    int32_t line_height = 0, spacing = 0, baseline = 0;
};

// The metrics from the paragraph's runs, base shape and paragraph shape.
LineMetrics line_metrics(const model::HwpParagraph& p, uint32_t base_shape, const model::DocInfo& info);
// v × 0.85 in single precision, truncated.
int32_t baseline_of(int32_t v);

// The body's text area (HWPUNIT) that floating pictures are set against.
struct TextArea {
    int32_t left_margin = 0;
    int32_t text_width = 1;
};

// Where the lines beside a floating picture sit.
struct WrapValues {
    int32_t column_start = 0;
    int32_t segment_width = 0;
};

// The lines beside a picture that floats over the text area with square
// wrap, or nothing when it does not (anchored as a character, other wrap,
// no horizontal offset, outside the text, or no room beside it).
std::optional<WrapValues> floating_wrap(const model::CommonObjAttr& a, const TextArea& area);

// What one list carries from paragraph to paragraph.
struct LineState {
    int32_t vertical_pos = 0;
    uint16_t page = 0;
    bool first = true;
    bool prev_flag_page = false;  // header flag bit 1 of the previous paragraph
    uint16_t prev_last_f3 = 0;    // vertical position of the previous paragraph's last line record

    // A picture's range of line records (its page's positions, HWP 3 units):
    // the lines in it wrap beside the picture.
    bool range_open = false;
    uint16_t range_start = 0, range_end = 0;
    WrapValues range_wrap;

    // A picture's bottom in running vertical positions: lines above it wrap
    // beside it, lines below take the whole width again.
    bool bottom_seen = false;
    int32_t wrap_bottom = 0;
    WrapValues bottom_wrap;
};

// Builds `p.line_segs` from its line records and slot position map, marks
// page starts and sets the lines beside floating pictures. `header_flags`
// are the paragraph header's flags.
void build_line_segs(model::HwpParagraph& p, std::span<const LineRecord> lines, std::span<const uint32_t> slot_pos,
                     uint16_t char_count, uint8_t header_flags, const LineMetrics& m, const TextArea& area,
                     LineState& state);

// One stored line record whose fields are all 0 but the line height.
bool is_single_empty_line_record(std::span<const LineRecord> lines);

// After a whole list: unless some paragraph had other line records, the
// paragraphs with a single empty record (`single_empty`, one flag per
// paragraph) that have text, no controls and one segment take their lines'
// places from their own segments.
void mark_single_line_paragraphs(std::vector<model::HwpParagraph>& paras, std::span<const uint8_t> single_empty,
                                 bool other_records);

}  // namespace drel::hwp3

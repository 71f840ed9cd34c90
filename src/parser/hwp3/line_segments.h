#pragma once
// Line segments of HWP 3 paragraphs: the metrics of a paragraph's shapes,
// one segment per stored line record (or synthetic lines when there are
// none), vertical positions and page starts across one list.

#include <cstdint>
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

// What one list carries from paragraph to paragraph.
struct LineState {
    int32_t vertical_pos = 0;
    uint16_t page = 0;
    bool first = true;
    bool prev_flag_page = false;  // header flag bit 1 of the previous paragraph
};

// Builds `p.line_segs` from its line records and slot position map, and
// marks page starts. `header_flags` are the paragraph header's flags.
void build_line_segs(model::HwpParagraph& p, std::span<const LineRecord> lines, std::span<const uint32_t> slot_pos,
                     uint16_t char_count, uint8_t header_flags, const LineMetrics& m, LineState& state);

}  // namespace drel::hwp3

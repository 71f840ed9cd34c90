#pragma once
// What chart drawing is built from: segment lists of series lines and arcs,
// items appended to the drawing, and label texts fitted to their room.
// Coordinates are points in the chart frame (origin top left, y down),
// angles radians clockwise from straight up.
//
// Every item and every path segment is counted against the drawing's
// budget; once it is spent nothing more is appended and the drawing says
// so, whatever the part asks for.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "word/doc/model.h"

namespace tressel::docx {

// Items and path segments a chart may draw unless its caller says otherwise.
inline constexpr uint64_t kChartDefaultBudget = 1'000'000;

struct ChartItems {
    std::vector<doc::GraphicItem> items;
    uint64_t budget = kChartDefaultBudget;  // items and path segments still allowed
    bool exhausted = false;                 // something was left out for want of budget

    // Takes `cost` from the budget; false (and `exhausted`) when it is not there.
    bool spend(uint64_t cost);
};

// The grey of chart texts.
inline constexpr doc::Rgb kChartTextColor{0x59, 0x59, 0x59};

// A series line through the present points: gaps split it. Smoothed runs are
// cubics whose control points stay within the box of their piece.
std::vector<doc::PathSegment> build_line_segs(std::span<const std::optional<doc::PointF>> points, bool smooth);

// The cubics of an arc of radius r from angle a0 to a1 (1 to 16 of them, one
// per quarter turn or less); no move, line or close.
void append_arc_segs(std::vector<doc::PathSegment>& segs, float cx, float cy, float r, double a0, double a1);

// A filled path (no stroke) and a stroked path (no fill); nothing for an
// empty segment list.
void push_filled_path(ChartItems& out, std::vector<doc::PathSegment>&& segs, doc::Rgb color);
void push_stroked_path(ChartItems& out, std::vector<doc::PathSegment>&& segs, doc::Rgb color, float width);

// A text in the chart grey, without a face of its own.
void push_text_item(ChartItems& out, const doc::Quad& rect, std::string_view text, float size, doc::TextAlign align,
                    bool bold);

struct ChartLabel {
    std::string text;
    float x = 0, y = 0;   // anchor
    bool inside = false;  // inside its bar or slice
};

// Data labels: inside (white, centred on the anchor), beside a sideways bar
// (to the right of the anchor) or above the anchor.
void push_value_labels(ChartItems& out, std::span<const ChartLabel> labels, float size, bool sideways);

// At most three lines of whole words, each as wide as `width` allows (a word
// too wide for any line stands alone).
std::vector<std::string> wrap_label_text(std::string_view text, float width, float size);

// The text, or its beginning and "…" when it is wider than `width`.
std::string truncate_label(std::string_view text, float width, float size);

}  // namespace tressel::docx

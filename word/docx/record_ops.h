#pragma once
// Small operations on the word model's property records and inline objects
// shared by the readers, the writers and the converters: a run's own
// colour, derived copies without links, revisions or changes, effective
// cell margins, capped alternative text, content-control marker pairing
// and wrap-polygon quantisation.
//
// The all-unset test and the link-free copy of run properties are the
// model's own (`doc::char_props_is_default`, `doc::char_props_without_link`).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "word/doc/model.h"
#include "word/doc/model_ops.h"

namespace tressel::docx {

// Stores the colour and drops the theme binding it replaces.
void set_run_color(doc::CharProps& props, doc::Color color);
// A copy without `link`, `link_target_frame`, `ins`, `del` and `fmt_change`.
doc::CharProps char_props_formatting_only(const doc::CharProps& props);
// A copy without `num_change` and `fmt_change`.
doc::ParaProps para_props_without_change(const doc::ParaProps& props);

inline constexpr float kMaxCellMargin = 1584.0f;
// The cell's margins (top, left, bottom, right) where it gives a finite one
// that its mask lets through, clamped to 0..1584 points; the table's margin
// for every other side.
doc::Quad effective_cell_margins(const doc::CellProps& cell, const doc::Quad& table);

// The prefix of `text` holding at most `limit` Unicode scalar values (an
// invalid byte counts as one).
std::string_view first_chars(std::string_view text, size_t limit);

inline constexpr size_t kMaxObjectTextChars = 10'000;
// Sets the alternative text of a picture, graphic frame, shape or group to
// the first 10,000 Unicode scalar values of `text`; other objects are left
// alone.
void set_object_text_capped(doc::InlineObject& object, std::string_view text);

struct ControlPair {
    size_t start = 0;
    size_t end = 0;
    size_t depth = 0;  // starts still open around the pair
    bool operator==(const ControlPair&) const = default;
};
struct ControlPairing {
    std::vector<ControlPair> pairs;  // in the order of the end markers: inner before outer
    std::vector<size_t> unmatched;   // ascending
    bool operator==(const ControlPairing&) const = default;
};
ControlPairing pair_control_markers(std::span<const doc::ControlMarker> markers);

inline constexpr int32_t kMaxWrapCoordinate = 86'400;
// The first `max_count` finite points, each coordinate rounded (halves away
// from zero) after scaling and clamped to +-86,400. Points with a
// non-finite coordinate are skipped and do not count.
std::vector<std::pair<int32_t, int32_t>> scale_wrap_points(std::span<const doc::PointF> points, float scale,
                                                           size_t max_count);

}  // namespace tressel::docx

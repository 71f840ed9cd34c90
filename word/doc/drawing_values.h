#pragma once
// Drawing values kept inside the ranges the rest of the library is built for:
// the vector-picture acceptance test, the clean-up and overlay of run text
// effects, text-warp presets and their adjust values, elliptic arc points of
// preset outlines, and the document-grid type names.
//
// None of these fails: invalid input gives false, defaults and clamps, or is
// dropped. No floating-point trap is raised by NaN or infinite input.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "word/doc/model.h"

namespace tressel::doc {

// How far (points) the word processor keeps text off an unturned wrapped
// drawing past its shape on each side when the drawing has a line `line`
// points wide: half the line, and a hair for the office suite's rounding to
// its own units (hundredths of a millimetre). HWP keeps text off the
// object's box alone, so the two boxes differ by this much on a side.
inline constexpr float kOutlineWrapHair = 0.06f;
inline float outline_wrap_reach(float line) { return line / 2.0f + kOutlineWrapHair; }
// The widest line an object draws on its edge (points): a shape's or a
// picture's, or the widest of a group's members'; 0 for other objects.
float widest_outline(const InlineObject& object);

// The DrawingML preset name of a shape kind ("rect" for the text box and the
// free-form kinds, which have no preset of their own).
std::string_view shape_kind_preset(ShapeKind kind);
// The kind whose preset name is exactly `name`; "rect" gives Rectangle.
std::optional<ShapeKind> shape_kind_from_preset(std::string_view name);

// True when sizes, path and point counts, stroke widths and coordinates are
// finite and within the picture bounds.
bool is_valid_picture_vector(const PictureVector& v);

// Copies of the first min(limit, count) stops, `pos` and `transparency` made
// finite (0) and clamped to 0-100.
std::vector<GradStop> clamp_gradient_stops(const std::vector<GradStop>& stops, size_t limit);

// A normalised copy: every value finite and in range, members absent in the
// input stay absent; a glow without size and a gradient without stops go.
TextEffects sanitize_text_effects(const TextEffects& e);
// None when a gradient keeps no stop.
std::optional<TextFill> sanitize_text_fill(const TextFill& f);
// Each member the overlay has replaces the base's.
void merge_text_effects(TextEffects& base, const TextEffects& overlay);

// The 41 preset names of text warps, in their standard order.
extern const std::array<std::string_view, 41> TEXT_WARP_PRESETS;
std::optional<TextWarp> text_warp_from_preset(std::string_view name);
// Sets or appends one adjust value: names of 1-16 ASCII letters and digits,
// values clamped to +-100,000,000, at most 8 names; anything else is ignored.
void text_warp_set_adj(TextWarp& warp, std::string_view name, int64_t value);
// The warp rebuilt through text_warp_set_adj; none for an unknown preset.
std::optional<TextWarp> sanitize_text_warp(const TextWarp& warp);

// Appends the points of an ellipse arc at indices lo..=hi of 64 steps from
// a0 to a1 (radians), computed in 32-bit floats.
void ellipse_arc_points(PointF centre, PointF radii, float a0, float a1, uint32_t lo, uint32_t hi,
                        std::vector<PointF>& out);

std::optional<DocGridType> parse_doc_grid_type(std::string_view name);

}  // namespace tressel::doc

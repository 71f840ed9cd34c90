#pragma once
// Preset geometry: the outlines of DrawingML preset shapes the model has no
// kind for, adjust values and text warps of a preset, the unit outline of a
// model shape kind (for wrap polygons) and elliptic arcs at fixed steps.
//
// Outlines live in a 100 x 100 box, y downwards, at the preset's default
// adjustments. Nothing here fails: a name or value it cannot use gives none.

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "docx/xml.h"
#include "word/doc/model.h"

namespace tressel::docx {

// The outline of a preset shape by its exact name; none for a name outside
// the covered set (the model's own kinds among them).
std::optional<doc::Freeform> preset_geometry_outline(std::string_view name);

// The value of the named `a:gd` in the first `a:avLst` of `geom`, when its
// formula is "val" and a whole number.
std::optional<int64_t> read_adjust_values(const XmlElement& geom, std::string_view name);

// The preset text warp of `a:prstTxWarp` with the adjust values that read.
std::optional<doc::TextWarp> read_text_warp(const XmlElement& warp);

// The outline of a model shape kind in unit coordinates (0..1), for a shape
// of the given size in points; none for the kinds whose box is their outline
// and for those that have no outline of their own yet.
std::optional<std::vector<doc::PointF>> shape_outline_points(doc::ShapeKind kind, float width, float height,
                                                             std::optional<uint32_t> corner);

// An elliptic arc sampled at indices first..last of 36 steps of `sweep`
// degrees from `start` (0 is +x, 90 points down).
struct ArcSpec {
    double start = 0, sweep = 0;
    double cx = 0, rx = 0;
    double cy = 0, ry = 0;
    uint32_t first = 0, last = 0;
};
using PointD = std::pair<double, double>;

// The outer arc ascending, then the inner arc descending: the closed band of
// a block arc when both are given.
void arc_points(const std::optional<ArcSpec>& outer, const std::optional<ArcSpec>& inner, std::vector<PointD>& out);

}  // namespace tressel::docx

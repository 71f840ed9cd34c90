#pragma once
// The silhouettes of the two shape kinds that look solid, the cube and the
// can, and their outlines as fractions of the frame (used for the outline of
// such a shape wherever an outline is needed).

#include <optional>
#include <vector>

#include "doc/model.h"

namespace tressel::doc {

// The silhouette in a frame, one closed sub-path; none for another kind or
// for a frame that is not finite, not positive, or larger than 10,000,000.
std::optional<std::vector<PathSegment>> solid_shape_paths(ShapeKind kind, float x, float y, float w, float h);

// The silhouette of the frame (0, 0, w, h) as a polygon whose points are
// fractions of w and h (cubics sampled at 12 steps); 6 points for a cube,
// 50 for a can; none exactly when the silhouette is none.
std::optional<std::vector<PointF>> solid_shape_outline_points(ShapeKind kind, float w, float h);

}  // namespace tressel::doc

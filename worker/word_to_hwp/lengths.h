#pragma once
// Word lengths (points, 32-bit floats) as HWP lengths (HWPUNIT, 100 per
// point). Every conversion widens the float to double, multiplies by 100
// and rounds halves away from zero, so 0.125 pt is 12.5 and gives 13 while
// 1.005 pt (a float just below it) gives 100. A value that is not finite
// or lies beyond 21,474,800 pt fails with "INVALID_DIMENSION"; a count
// outside a 16-bit field with "DIMENSION_RANGE".

#include <array>
#include <cstdint>
#include <expected>
#include <string>

#include "model/shape.h"
#include "word/doc/model.h"

namespace mirn::word_to_hwp {

namespace doc = tressel::doc;
namespace model = drel::model;

inline constexpr float kLengthLimitPt = 21474800.0f;

// round(v) with halves away from zero, as a double.
double round_half_away(double v);

// 0 … 21,474,800 pt (−0.0 included) as an unsigned count.
std::expected<uint32_t, std::string> pt_to_hwpunit(float pt);
// −21,474,800 … 21,474,800 pt as a signed count.
std::expected<int32_t, std::string> pt_to_signed_hwpunit(float pt);
// As pt_to_signed_hwpunit, then "DIMENSION_RANGE" outside −32,768 … 32,767.
std::expected<int16_t, std::string> pt_to_hwpunit_i16(float pt);
// Margins in the word order top, left, bottom, right (converted in that
// order, the first failure deciding) as left, right, top, bottom.
std::expected<std::array<int16_t, 4>, std::string> margins_to_hwpunit_i16(const doc::Quad& margins);

// Fills the rendering matrices of a component from its offset, sizes,
// rotation and centre: translation, scale and rotation about the centre,
// 146 bytes in all (a 16-bit pair count of 1 and three six-double matrices,
// little-endian); the composed matrix is kept beside them.
void build_render_matrices(model::ShapeComponent& component);
// The component of an object of the given size (points) under the
// placement's rotation and flips, its matrices built.
std::expected<model::ShapeComponent, std::string> new_shape_component(float width_pt, float height_pt,
                                                                     const doc::Float& placement);

}  // namespace mirn::word_to_hwp

#pragma once
// The description of a 3D model object: one triangle mesh inside the unit
// sphere, a rotation and a surface colour (the word model's `Model3dSpec`).
// Everything written for the object (model part, preview, graphic frame) is
// derived from it, and every producer validates it first.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/json.h"
#include "doc/model.h"
#include "docx/error.h"

namespace tressel::docx {

using doc::Mesh3d;
using doc::Model3dSpec;

inline constexpr size_t kModel3dMinVertices = 3;
inline constexpr size_t kModel3dMaxVertices = 4'096;
inline constexpr size_t kModel3dMinTriangles = 1;
inline constexpr size_t kModel3dMaxTriangles = 8'192;
inline constexpr float kModel3dMaxFramePt = 4'000.0f;

// Nothing, or the text of the first check that fails (size limits, rotation,
// vertices, triangles, in that order). Never changes the description.
std::optional<std::string_view> validate_model3d_spec(const Model3dSpec& spec);

// The JSON form: {"color":[r,g,b],"mesh":{"triangles":[...],"vertices":[...]},
// "rotation":[x,y,z]}, floats widened to doubles, non-finite floats null.
doc::Json model3d_spec_to_json(const Model3dSpec& spec);

// A description from a parsed JSON value (object or array form), or none.
// Nothing is validated here.
std::optional<Model3dSpec> model3d_spec_from_json(const doc::Json& value);

// Caps on a JSON text read for a description: its nesting depth, the
// elements of one array and the values of the whole text. Our own texts stay
// far below them (7 levels, 8,192 triangles, about 49,200 values).
inline constexpr size_t kModel3dJsonMaxDepth = 16;
inline constexpr size_t kModel3dJsonMaxArray = 8'192;
inline constexpr size_t kModel3dJsonMaxValues = 65'536;

// Parses one JSON value followed only by white space, within the caps above;
// none for anything else.
std::optional<doc::Json> parse_model3d_json(std::string_view text);

// The vertices turned about X, then Y, then Z by the rotation (degrees);
// empty when the description is invalid.
std::vector<std::array<float, 3>> rotate_model3d_vertices(const Model3dSpec& spec);

// The frame size in points as EMU extents (cx, cy), or LimitExceeded.
std::expected<std::pair<int64_t, int64_t>, DocxError> check_model3d_frame(float width_pt, float height_pt);

// Points to EMU (clamped to ±14,400 pt, non-finite as 0, rounded half away
// from zero); the flag says whether the result is at least 1.
std::pair<int64_t, bool> points_to_positive_emu(float length_pt);

}  // namespace tressel::docx

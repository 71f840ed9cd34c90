#pragma once
// The model part of a 3D model object: a binary glTF 2.0 file holding the
// mesh as flat-shaded triangles (positions, then face normals), one material
// in the object's colour, and the model description itself in `extras`, so that
// a part this system wrote reads back into the description it came from.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "docx/error.h"
#include "docx/model3d/model3d_spec.h"

namespace tressel::docx {

inline constexpr uint64_t kModel3dGlbMaxBytes = 4'194'304;
inline constexpr std::string_view kModel3dGenerator = "MIRN WORD mesh 1";
inline constexpr std::string_view kModel3dContentType = "model/gltf-binary";
inline constexpr std::string_view kModel3dRelationshipType =
    "http://schemas.microsoft.com/office/2017/06/relationships/model3d";

// The GLB bytes of a valid model description, or LimitExceeded (invalid
// description, no face left, over the byte budget).
std::expected<std::vector<uint8_t>, DocxError> build_model3d_glb(const Model3dSpec& spec);

// The description of a part this system writes for it byte for byte;
// none for anything else (another producer, any changed byte).
std::optional<Model3dSpec> model3d_spec_from_glb(std::span<const uint8_t> bytes);

}  // namespace tressel::docx

#pragma once
// The graphic frame of a 3D model object: the `a:graphic` element whose
// `am3d:model3d` names the model part and the preview picture, with the frame
// transform, a fixed camera, light rig and raster description. Reading takes
// a model back only when frame, model part and preview are what this system
// writes for its description (a preview rendered by the authoring program,
// raster "Office3DRenderer", is accepted after a header check).

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "docx/error.h"
#include "docx/model3d/model3d_spec.h"
#include "docx/package.h"
#include "docx/write/package_parts.h"
#include "docx/xml.h"

namespace tressel::docx {

inline constexpr std::string_view kModel3dGraphicUri = "http://schemas.microsoft.com/office/drawing/2017/model3d";
// One counter per document read: everything the reader renders or inspects
// for 3D models is charged to it.
inline constexpr uint64_t kModel3dReadBudget = 268'435'456;

struct Model3dReadResult {
    Model3dSpec spec;
    bool office_preview = false;  // the authoring program's rendering, header-checked
    bool operator==(const Model3dReadResult&) const = default;
};

// The text of the `a:graphic` element; callers pass a rotation reduced to
// [0, 360). LimitExceeded for a bad frame or a rotation that is not finite.
std::expected<std::string, DocxError> write_model3d_graphic(float width_pt, float height_pt, float rotation_deg,
                                                            bool flip_h, bool flip_v, std::string_view model_rel_id,
                                                            std::string_view preview_rel_id);

// The description of a 3D model drawing written by this system, or none
// (the caller keeps the drawing by its other means). `budget` is charged for
// every step reached.
std::optional<Model3dReadResult> read_model3d(const XmlElement& graphic, const PartMap& parts,
                                              std::span<const Relationship> rels, const ContentTypes& types,
                                              float width_pt, float height_pt, float rotation_deg, bool flip_h,
                                              bool flip_v, uint64_t& budget);

// The target of the one internal image relationship with that id, or none.
std::optional<std::string> image_relationship_target(std::span<const Relationship> rels, std::string_view id);

// Equal names, attribute sets (the raster's rName and rVer aside when
// `office_raster`), non-blank direct texts and element children, down to 32
// levels.
bool model3d_xml_equal(const XmlElement& a, const XmlElement& b, size_t depth, bool office_raster);

}  // namespace tressel::docx

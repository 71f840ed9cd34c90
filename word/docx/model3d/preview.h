#pragma once
// The preview picture of a 3D model object, drawn by this system from the
// description: the turned mesh projected orthographically, each triangle
// shaded (one fixed light and ambient environment, or a plain shading), filled
// into an RGBA raster with a depth test and encoded as PNG. Deterministic, so
// a preview written here is recognised again by its bytes.

#include <array>
#include <cstdint>
#include <expected>
#include <vector>

#include "docx/error.h"
#include "docx/model3d/model3d_spec.h"
#include "platform/image.h"

namespace tressel::docx {

enum class PreviewShading : uint8_t { Standard, Plain };

// The units a writer gives each preview; one unit per picture pixel and per
// pixel of each triangle's bounding box.
inline constexpr uint64_t kModel3dPreviewBudget = 33'554'432;
// The most box pixels one picture examines, whatever the budget.
inline constexpr uint64_t kModel3dMaxBoxPixels = 33'554'432;
inline constexpr uint32_t kModel3dPreviewSide = 512;

struct ProjectedTriangle {
    std::array<std::array<float, 2>, 3> points{};  // screen pixels
    std::array<float, 3> depths{};                 // larger is nearer
    float mean_depth = 0;
    std::array<uint8_t, 3> color{};
};

// Takes n units when that many remain; otherwise empties the counter and
// fails with the budget text.
std::expected<void, DocxError> charge_raster_budget(uint64_t& budget, uint64_t n);

// The shaded triangles on a picture of that many pixels, farthest first;
// empty when a side is not within 0 < size <= 4,000 or the description is
// invalid.
std::vector<ProjectedTriangle> project_model3d_triangles(const Model3dSpec& spec, float width_px, float height_px,
                                                         PreviewShading shading);

// The preview's raster (RGBA, uncovered pixels transparent black) for a
// frame of that size in points, charged to `budget`, or LimitExceeded.
std::expected<drel::platform::RgbaImage, DocxError> render_model3d_raster(const Model3dSpec& spec, float width_pt,
                                                                          float height_pt, uint64_t& budget,
                                                                          PreviewShading shading);

// The PNG preview for a frame of that size in points, charged to `budget`,
// or LimitExceeded. No partial picture is returned.
std::expected<std::vector<uint8_t>, DocxError> render_model3d_preview(const Model3dSpec& spec, float width_pt,
                                                                       float height_pt, uint64_t& budget,
                                                                       PreviewShading shading);

}  // namespace tressel::docx

#pragma once
// Drawing objects of the layout: groups, vector drawings, paths, text
// objects, pictures and charts. The builders here are the entry points the
// paragraph runs, the block flow and the positioned pages call.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "smart_export/context.h"

namespace drel::smart_export {

// Nesting of groups and vector members, below the placing object.
inline constexpr uint32_t kMaxObjectLevel = 20;
// Points of one path.
inline constexpr size_t kMaxPathPoints = 30000;
// Binary items a picture may join (ids stay below the chart range).
inline constexpr size_t kMaxPictureId = 60000;
inline constexpr uint16_t kFirstChartId = 60001;
inline constexpr size_t kMaxCharts = 5535;
inline constexpr size_t kMaxChartXml = 2'000'000;
inline constexpr size_t kMinPngBytes = 24;
inline constexpr size_t kMaxPngBytes = 20 * 1024 * 1024;
inline constexpr uint64_t kMaxPngPixels = 24'000'000;

// ---- Pictures ---------------------------------------------------------------

// A picture placement: the image "pictures"[entry "id"]."bytes" (Base64 PNG)
// stored once per picture id, with the placement's own box, crop, position
// and texts. `behind` puts it behind the text (page decorations).
Result<model::Picture> build_positioned_picture(SmartExportContext& context, const Json& entry, bool behind);

// The same with the instance id given (an object entry's own) instead of
// one drawn for the placement.
Result<model::Picture> build_picture_placement(SmartExportContext& context, const Json& entry, bool behind,
                                               std::optional<uint32_t> instance);

// One side of a "crop" map: a fraction in [0, 1), else "Invalid image crop".
// No map reads as 0.
Result<double> read_crop_fraction(const Json* crop, std::string_view side);

// The placement runs and flows give a picture: set like a character, top and
// bottom wrap, no offsets.
void place_picture_inline(model::CommonObjAttr& c);

// ---- Object entries -----------------------------------------------------------

// One object entry as one drawing object: a chart, a picture, a group or
// vector drawing (with its members), a text object or a path. `parent_x`
// and `parent_y` (px) are the position the entry's own is measured from
// below level 0. Counts itself in `node_count`.
Result<model::ShapeObject> build_object_block(SmartExportContext& context, const Json& entry, double parent_x = 0,
                                              double parent_y = 0, uint32_t level = 0);

// The members of a vector drawing, groups dissolved, built at level 1 from
// the origin and appended to `children`.
Status flatten_vector_children(SmartExportContext& context, const Json& node, double origin_x, double origin_y,
                               uint32_t depth, std::vector<model::ShapeObject>& children);

// entry["x"] or ["y"]: a finite number of magnitude at most 100,000
// (negative allowed), else "Invalid " + key.
Result<double> read_origin_coordinate(const Json& entry, std::string_view key);

// The stored rendering matrices of an object: count 1, then translation by
// (offset_x, offset_y), identity scale, and rotation by `degrees` about
// (cx, cy), each as six little-endian doubles.
model::Bytes rendering_matrix_bytes(int32_t offset_x, int32_t offset_y, double degrees, int32_t cx, int32_t cy);

// ---- Fill and outline -----------------------------------------------------------

// The fill ("fill") and outline ("stroke", "strokeWidth", "dash") of a drawn
// object. Only an object under "fill" paints. Fails only for the width.
Status apply_object_paint(const Json& entry, model::DrawingObjAttr& drawing);

std::optional<double> first_stop_opacity(const Json& stop);
std::vector<uint32_t> gradient_stop_colors(const Json& stops);
std::vector<int32_t> gradient_stop_positions(const Json& stops);

// ---- Paths ----------------------------------------------------------------------

// The values of a "points" array: finite numbers of magnitude at most
// 100,000, else "Invalid point".
Result<std::vector<double>> read_path_points(const Json& points);

struct PathPoint {
    double x = 0;
    double y = 0;
};

// Appends the flattened cubic from `s` to `e` (px) as HWPUNIT points,
// subdividing at the middle until the control points lie within 0.08 px of
// the chord (at most 14 levels).
void flatten_cubic_bezier(PathPoint s, PathPoint c1, PathPoint c2, PathPoint e, std::vector<model::Point>& out,
                          uint32_t depth = 0);

// ---- Text objects ---------------------------------------------------------------

Json single_run_array(Json run);

}  // namespace drel::smart_export

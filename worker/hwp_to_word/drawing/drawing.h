#pragma once
// The drawing conversions: native shapes and their placement, fills (native
// and painted), group members and their flattening, captions, pictures and
// their assets, free-form paths, and image fill layers. Included by the
// drawing sources and their tests only.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/image.h"
#include "worker/hwp_to_word/context.h"

namespace mirn::hwp_to_word {

// ---- Shared values ------------------------------------------------------------

// An HWPUNIT length in points (no rounding).
inline float hwp_pt(int64_t v) { return static_cast<float>(v) / 100.0f; }

// The byte limit of one embedded item read for the word document.
inline constexpr uint64_t kEmbeddedItemLimit = 52428800;
// Members of one HWP group, and leaves of one flattened word group.
inline constexpr size_t kGroupMemberLimit = 1000;

// The placement of an Image, Graphic, Shape or Group; null for other objects.
doc::Float* object_float(doc::InlineObject& object);
// Width and height of an Image, Graphic, Shape or Group; (0, 0) otherwise.
std::pair<float, float> object_frame_size(const doc::InlineObject& object);
// Sets the size of an Image, Graphic, Shape or Group (a group's child
// extent stays, so its content scales with it).
void set_object_size(doc::InlineObject& object, float w, float h);

// The word line of an HWP line attribute word (type bits 0-5, end cap 6-9).
doc::ShapeLine shape_line_from_attr(uint32_t attr);

// The shadow of a drawing object (kind not 0) as a word shape shadow.
doc::Shadow shadow_from_hwp(const model::ShapeShadow& shadow);

// The item a BinData reference names: a 1-based position in the DocInfo
// list (the entry's id finds the bytes; none for a link), or beyond the
// list an item's own id (the chart parts of a package).
const model::BinDataContent* find_bin_data_by_reference(const model::HwpDocument& hwp, uint32_t reference);

// ---- Placement and dispatch ---------------------------------------------------

// "INVALID_DRAWING_TRANSFORM" when a rendering-matrix value is not finite.
Result<doc::Float> convert_drawing_placement(const model::CommonObjAttr& attr, const model::ShapeComponent& component);
std::vector<doc::PointF> scale_points_to_pt(const std::vector<model::Point>& points);
// The frame a drawing is drawn in. Its box has the attributes' size, or the
// current size where that is larger (a text box grown past its size); a
// turned or flipped drawing has its current size, centred in that box (for
// a turned object the box that holds the turned frame), and an unaligned
// position moves by the difference.
std::pair<float, float> settle_turned_frame(const model::CommonObjAttr& attr, const model::ShapeComponent& component,
                                            doc::Float& placement);

// Charts and OLE objects: their own conversions.
Result<std::optional<doc::InlineObject>> convert_chart_object_to_word(HwpToWordContext& ctx, const model::ChartShape& chart,
                                                                      doc::Float placement);
Result<std::optional<doc::InlineObject>> convert_ole_object_to_word(HwpToWordContext& ctx, const model::OleShape& ole,
                                                                    doc::Float placement);

// ---- Fills --------------------------------------------------------------------

Result<std::optional<doc::ShapeFill>> convert_pattern_fill_to_word(const model::FillInfo& fill);

struct FillMask {
    enum class Kind : uint8_t { RoundedRect, Ellipse, Polygons } kind = Kind::RoundedRect;
    float radius = 0;
    std::vector<std::vector<doc::PointF>> polygons;  // in frame coordinates
};
FillMask build_fill_mask(const doc::InlineObject& object);
std::vector<std::pair<float, float>> fill_mask_row_spans(const FillMask& mask, float y, float w, float h);

using Rgba = std::array<uint8_t, 4>;
// The fill colour at (x, y) of a w × h frame; `picture` is the decoded fill
// picture, when the fill has one.
Result<Rgba> paint_fill_pixel(const model::FillInfo& fill, const drel::platform::RgbaImage* picture,
                              const model::ShapeComponent& component, float x, float y, float w, float h);
// The raster size of a painted w × h point frame.
std::pair<uint32_t, uint32_t> fill_raster_size(float w, float h);
// The whole painted fill as RGBA pixels, before encoding.
Result<drel::platform::RgbaImage> paint_fill_raster(const model::FillInfo& fill,
                                                    const drel::platform::RgbaImage* picture,
                                                    const model::ShapeComponent& component,
                                                    const doc::InlineObject& object);
Result<doc::InlineObject> convert_fill_to_word(HwpToWordContext& ctx, doc::InlineObject object,
                                               const model::FillInfo& fill, const model::ShapeComponent& component);

// Decodes a fill picture of any accepted format (PNG, JPEG, GIF, TIFF, WebP,
// BMP, PCX, SVG, EMF, WMF): 16384 pixels a side, 128 MiB of decoded pixels.
std::optional<drel::platform::RgbaImage> decode_fill_picture(std::span<const uint8_t> bytes);

// ---- Image fill layers --------------------------------------------------------

Result<doc::InlineObject> convert_image_fill_layer(HwpToWordContext& ctx, doc::InlineObject object, uint16_t bin_id);

// ---- Groups -------------------------------------------------------------------

// An affine transform x' = a·x + c·y + e, y' = b·x + d·y + f.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    bool operator==(const Affine&) const = default;
};
Affine operator*(const Affine& l, const Affine& r);

Affine member_placement_matrix(float x, float y, float w, float h, const doc::Float& placement);
Affine rotation_transform_about_center(float rot, bool flip_h, bool flip_v, double cx, double cy);
Result<void> check_group_matrix(const Affine& m);
Result<doc::GroupChild> transform_group_member(doc::GroupChild member, const Affine& p);
Result<void> flatten_group_member(HwpToWordContext& ctx, doc::GroupChild member, const Affine& p, bool hidden,
                                  uint32_t depth, std::vector<doc::GroupChild>& out);
Result<doc::InlineObject> flatten_group_members(HwpToWordContext& ctx, doc::InlineObject object);

Result<doc::GroupChild> convert_group_member(const model::ShapeObject& child, doc::InlineObject object);
Result<doc::GroupChild> place_group_member(const model::ShapeObject& child, doc::InlineObject object);

// ---- Captions -----------------------------------------------------------------

Result<doc::InlineObject> convert_caption_to_word(HwpToWordContext& ctx, doc::InlineObject object,
                                                  const model::Caption* caption);
Result<doc::GroupChild> place_captioned_group_member(const model::ShapeObject& child, doc::InlineObject object);
doc::PointF rotate_point_about_center(float rot, bool flip_h, bool flip_v, doc::PointF centre, doc::PointF point);

// ---- Pictures -----------------------------------------------------------------

Result<std::string> convert_picture_asset_to_word(HwpToWordContext& ctx, uint16_t bin_id);
// The shadow effect of a picture, its attributes as texts.
struct PictureShadowEffect {
    std::optional<std::string> alpha, radius, direction, distance, rotation_style;
    struct Color {
        std::optional<std::string> r, g, b;
    };
    std::optional<Color> color;
};
Result<doc::Shadow> convert_picture_shadow(const PictureShadowEffect& effect);
// The shadow of a picture, when it has one.
std::optional<PictureShadowEffect> picture_shadow_effect(const model::Picture& picture);
std::string picture_blip_xml(int8_t brightness, int8_t contrast, uint8_t effect, float transparency);
Result<std::vector<uint8_t>> convert_pcx_to_png(std::span<const uint8_t> bytes);

// ---- Paths --------------------------------------------------------------------

Result<doc::Freeform> build_freeform_path(const model::ShapeComponent& component, const model::CommonObjAttr& common,
                                          std::vector<doc::PointF> points, bool closed);
Result<void> flatten_cubic_bezier(std::vector<doc::PointF>& points, doc::PointF p0, doc::PointF p1, doc::PointF p2,
                                  doc::PointF p3, uint32_t depth);
Result<doc::Freeform> curve_to_free_path(const model::CurveShape& curve);
Result<doc::Freeform> arc_to_free_path(const model::ArcShape& arc);
Result<doc::Freeform> convert_connector_to_word(const model::LineShape& line);
std::vector<doc::PointF> connector_curve_handles(const std::vector<model::ConnectorPoint>& points);

}  // namespace mirn::hwp_to_word

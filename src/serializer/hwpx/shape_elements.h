#pragma once
// Drawing objects of the section parts: the building blocks every object
// element repeats (common head attributes, hp:sz, hp:pos, hp:outMargin,
// hp:shapeComment, the shape component with hp:renderingInfo, hp:lineShape,
// hp:shadow) and the whole elements of lines, connectors, rectangles, group
// containers, charts and OLE objects, with the point and segment texts of
// polygons and curves.
//
// Every writer writes through the XML writer it is given and returns
// success or the XML-write error of the first write that failed; what it
// wrote before stays in the writer, and the caller gives up the object.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/model.h"
#include "serializer/hwpx/xml.h"

namespace drel::serializer::hwpx {

struct HwpxWriteContext;

// One attribute of a start tag, in writing order.
using TagAttr = std::pair<std::string_view, std::string>;
using TagAttrs = std::vector<TagAttr>;
// Writes each attribute on the open start tag.
void write_attrs(XmlWriter& w, const TagAttrs& attrs);
// Writes the head attributes, leaving out "groupLevel" when `member_level`
// is given (the caller then ends the tag with end_member_tag).
void write_head_attrs(XmlWriter& w, const TagAttrs& head, std::optional<uint16_t> member_level);
// "groupLevel" with the member's level, as the tag's last attribute.
void end_member_tag(XmlWriter& w, std::optional<uint16_t> member_level);

// ---- building blocks ----

// The ten attributes that open every drawing-object start tag: id, zOrder,
// numberingType, textWrap, textFlow, lock, dropcapstyle, href, groupLevel,
// instid.
TagAttrs object_head_attributes(const model::CommonObjAttr& common, std::string group_level,
                                std::string instance_id);
// hp:sz with the object's size and its width and height references.
XmlResult write_object_size(XmlWriter& w, const model::CommonObjAttr& common);
// hp:pos.
XmlResult write_object_position(XmlWriter& w, const model::CommonObjAttr& common);
// hp:outMargin (also when all four are 0).
XmlResult write_out_margin(XmlWriter& w, const model::CommonObjAttr& common);
// hp:shapeComment holding the description; nothing when it is empty.
XmlResult write_shape_comment(XmlWriter& w, const model::CommonObjAttr& common);
// hp:offset, hp:orgSz, hp:curSz, hp:flip, hp:rotationInfo, hp:renderingInfo.
XmlResult write_shape_component(XmlWriter& w, const model::ShapeComponent& component);
// hp:renderingInfo with the stored matrices (the identity when the stored
// bytes are unusable).
XmlResult write_rendering_info(XmlWriter& w, const model::ShapeComponent& component);
// hp:lineShape.
XmlResult write_line_shape(XmlWriter& w, const model::ShapeBorderLine& line);
// hp:shadow; nothing when every shadow field is 0.
XmlResult write_shadow(XmlWriter& w, const model::ShapeShadow& shadow);

// The stored rendering matrices: translation, then (scale, rotation) pairs.
struct RenderingMatrices {
    model::Matrix translation;
    std::vector<std::pair<model::Matrix, model::Matrix>> pairs;
};
// The matrices of the stored bytes (pair count u16, translation, then 96
// bytes per pair, little-endian doubles); nothing when the bytes are short.
std::optional<RenderingMatrices> parse_rendering_info(std::span<const uint8_t> bytes);
// One matrix element with e1..e6.
XmlResult write_matrix(XmlWriter& w, std::string_view element, const model::Matrix& m);
// Whole values as 64-bit integers (saturating; -0 as 0), others as the
// shortest single-precision text without an exponent ("0.33333334",
// "0.0000001", "NaN", "inf", "-inf").
std::string matrix_value_text(double v);
std::array<std::string, 6> matrix_value_texts(const model::Matrix& m);

// Words of the line attribute bits and the shadow kind.
std::string_view line_style_word(uint32_t code);   // bits 0-5; 12 and above "SOLID"
std::string_view end_cap_word(uint32_t code);      // bits 6-9
std::string_view arrow_style_word(uint32_t code);  // 6 bits
std::string_view arrow_size_word(uint32_t code);   // 4 bits
std::string_view shadow_type_word(uint32_t code);

// ---- whole objects ----
//
// A group member's root element carries "groupLevel" as its last attribute.
// Given `member_level`, a writer leaves "groupLevel" out of the head and
// writes it, with that value, after its own attributes; the bytes are those
// of re-emitting the generated start tag with attributes_without_group_level
// followed by "groupLevel".

// hp:line, or hp:connectLine for a connector.
XmlResult write_line_object(XmlWriter& w, const model::LineShape& line, HwpxWriteContext& ctx,
                            std::optional<uint16_t> member_level = std::nullopt);
// hp:rect with its text box.
XmlResult write_rect_object(XmlWriter& w, const model::RectangleShape& rect, HwpxWriteContext& ctx,
                            std::optional<uint16_t> member_level = std::nullopt);
// The start tag of hp:container and the group's shape component.
XmlResult write_container_head(XmlWriter& w, const model::GroupShape& group,
                               std::optional<uint16_t> member_level = std::nullopt);
// Size, position, margins, caption and comment of a group, and its end tag
// (also into a fresh writer that holds no open element).
XmlResult write_container_tail(XmlWriter& w, const model::GroupShape& group, HwpxWriteContext& ctx);
// hp:chart referring to `chart_ref` ("Chart/chart1.xml").
XmlResult write_chart_object(XmlWriter& w, const model::CommonObjAttr& common, std::string_view chart_ref,
                             std::optional<uint16_t> member_level = std::nullopt);
// hp:ole. Fails without writing for a BinData id above 65535 and for an id
// the package has not registered.
XmlResult write_ole_object(XmlWriter& w, const model::OleShape& ole, HwpxWriteContext& ctx,
                           std::optional<uint16_t> member_level = std::nullopt);

// Appends one hc:pt per point.
void point_list_text(std::string& out, std::span<const model::Point> points);
// One hp:seg per pair of neighbouring points; "LINE" for a zero segment
// kind, "CURVE" otherwise and where the kind list ends.
std::string curve_segments_text(std::span<const model::Point> points, std::span<const uint8_t> segment_kinds);

}  // namespace drel::serializer::hwpx

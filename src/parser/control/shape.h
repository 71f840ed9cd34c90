#pragma once
// Drawing objects ("gso " controls) and the common object attributes that
// every object control (drawing object, table, equation, form) carries.

#include <cstdint>
#include <span>
#include <vector>

#include "model/paragraph.h"
#include "parser/record.h"

namespace drel::parser {

// A SHAPE_COMPONENT (or SC_CONTAINER) payload: geometry and drawing
// attributes.
struct ShapeComponentRead {
    model::ShapeComponent component;
    model::ShapeBorderLine line;
    model::FillInfo fill;
    model::ShapeShadow shadow;
    uint32_t instance_id = 0;
};

// An OLE object's aspect as `OleShape::object_kind` numbers it (0 content,
// 1 icon, 2 thumbnail, 3 print) and as the low byte of its attribute word
// holds it (1, 4, 2, 8; anything else reads as content).
constexpr uint8_t ole_aspect_kind(uint8_t code) { return code == 4 ? 1 : code == 2 ? 2 : code == 8 ? 3 : 0; }
constexpr uint8_t ole_aspect_code(uint8_t kind) { return kind == 1 ? 4 : kind == 2 ? 2 : kind == 3 ? 8 : 1; }

// The control from its CTRL_HEADER data (after the id) and its records:
// Control::Shape, or Control::Picture for a picture without chart data.
model::Control parse_shape_control(std::span<const uint8_t> data, std::span<const HwpRecord> records);

// The placement attributes at the start of an object control's header data.
model::CommonObjAttr parse_common_obj_attr(std::span<const uint8_t> data);

ShapeComponentRead parse_shape_component(std::span<const uint8_t> payload);

// The members of a group; depth counts nested groups (0 at the top).
std::vector<model::ShapeObject> parse_group_children(std::span<const HwpRecord> records, int depth);

// Kind records.
model::LineShape read_line_record(std::span<const uint8_t> payload, bool connector);
model::RectangleShape read_rect_record(std::span<const uint8_t> payload);
model::EllipseShape read_ellipse_record(std::span<const uint8_t> payload);
model::ArcShape read_arc_record(std::span<const uint8_t> payload);
model::PolygonShape read_polygon_record(std::span<const uint8_t> payload);
model::CurveShape read_curve_record(std::span<const uint8_t> payload);
model::Picture read_picture_record(std::span<const uint8_t> payload);

}  // namespace drel::parser

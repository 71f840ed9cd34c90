#pragma once
// Drawing objects ("gso " controls): lines, rectangles, ellipses, arcs,
// polygons, curves, groups, pictures, charts and OLE objects.
//
// Include "model/paragraph.h" (or "model/model.h") for the complete tree.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/common.h"
#include "model/control_common.h"
#include "model/doc_info.h"

namespace drel::model {

struct Point {
    int32_t x = 0;
    int32_t y = 0;
    friend constexpr bool operator==(const Point&, const Point&) = default;
};

// An affine transform: x' = a·x + b·y + c, y' = d·x + e·y + f.
struct Matrix {
    double a = 1, b = 0, c = 0, d = 0, e = 1, f = 0;
    friend constexpr bool operator==(const Matrix&, const Matrix&) = default;
};

// The product l · r of two affine transforms.
Matrix multiply(const Matrix& l, const Matrix& r);

// The composed rendering matrix T · R1 · S1 · … · Rn · Sn from a stored
// translation and n (scale, rotation) pairs in stored order (scale first).
Matrix compose_shape_matrix(const Matrix& translation, const std::vector<std::pair<Matrix, Matrix>>& scale_rotation);

// Geometry common to every drawing object. A component never read has the
// identity matrix and everything else 0/false/empty (the default here).
struct ShapeComponent {
    uint32_t ctrl_id = 0;
    bool id_doubled = false;
    int32_t offset_x = 0;
    int32_t offset_y = 0;
    uint16_t group_level = 0;
    uint16_t local_version = 0;
    uint32_t org_width = 0;
    uint32_t org_height = 0;
    uint32_t cur_width = 0;
    uint32_t cur_height = 0;
    uint32_t flags = 0;
    bool horz_flip = false;  // flags bit 0
    bool vert_flip = false;  // flags bit 1
    int16_t rotation = 0;
    int32_t rotation_center_x = 0;
    int32_t rotation_center_y = 0;
    Matrix matrix;
    Bytes raw_matrix;  // the stored matrix block, verbatim
    bool rotate_image = false;
};

struct ShapeBorderLine {
    uint32_t color = 0;
    int32_t width = 0;
    uint32_t attr = 0;  // style, caps, arrowheads (decoded by consumers)
    uint8_t outline_style = 0;  // 0 normal, 1 outer, 2 inner
};

struct ShapeShadow {
    uint32_t kind = 0;
    uint32_t color = 0;
    int32_t offset_x = 0;
    int32_t offset_y = 0;
    uint8_t alpha = 0;
};

// The text box of a plain shape; never has zero paragraphs.
struct DrawText {
    std::vector<HwpParagraph> paragraphs;
    uint32_t list_attr = 0;
    VertAlign vert_align = VertAlign::Top;  // from list_attr bits 5-6
    Margins16 margins{};                    // left, right, top, bottom
    uint32_t max_width = 0;
    // Linked text boxes: the box's own link id and the id of the box its
    // text flows into (0 when none). The chain's whole text is kept in its
    // first box; the others hold an empty paragraph.
    uint32_t link_id = 0;
    uint32_t next_link_id = 0;
    Bytes raw;
};

// list_attr bits 0-2: the text direction; any but 0 writes the box
// vertically, its lines running down the box.
constexpr bool draw_text_vertical(uint32_t list_attr) { return (list_attr & 7) != 0; }

// list_attr bits 5-6: 1 Center, 2 Bottom, otherwise Top.
constexpr VertAlign draw_text_vert_align(uint32_t list_attr) {
    switch ((list_attr >> 5) & 3) {
        case 1: return VertAlign::Center;
        case 2: return VertAlign::Bottom;
        default: return VertAlign::Top;
    }
}

struct DrawingObjAttr {
    ShapeComponent component;
    ShapeBorderLine line;
    FillInfo fill;
    ShapeShadow shadow;
    uint32_t instance_id = 0;
    std::optional<DrawText> text_box;
    std::optional<Caption> caption;
};

struct ConnectorPoint {
    int32_t x = 0;
    int32_t y = 0;
    uint16_t kind = 0;
};

struct Connector {
    uint32_t kind = 0;
    uint32_t start_subject_id = 0;
    uint32_t start_subject_index = 0;
    uint32_t end_subject_id = 0;
    uint32_t end_subject_index = 0;
    std::vector<ConnectorPoint> control_points;
    Bytes raw;
};

struct LineShape {
    CommonObjAttr common;
    DrawingObjAttr drawing;
    Point start;
    Point end;
    bool is_reverse_hv = false;
    std::optional<Connector> connector;  // present exactly for "$col"
};

struct RectangleShape {
    CommonObjAttr common;
    DrawingObjAttr drawing;
    uint8_t round_ratio = 0;
    std::array<int32_t, 4> x{};
    std::array<int32_t, 4> y{};
};

struct EllipseShape {
    CommonObjAttr common;
    DrawingObjAttr drawing;
    uint32_t attr = 0;
    Point center, axis1, axis2, start1, end1, start2, end2;
};

struct ArcShape {
    CommonObjAttr common;
    DrawingObjAttr drawing;
    uint8_t arc_type = 0;
    Point center, axis1, axis2;
};

struct PolygonShape {
    CommonObjAttr common;
    DrawingObjAttr drawing;
    std::vector<Point> points;
};

struct CurveShape {
    CommonObjAttr common;
    DrawingObjAttr drawing;
    std::vector<Point> points;
    std::vector<uint8_t> segment_types;
};

// One piece of a drawn curve in the curve's own frame (HWPUNIT): from the end
// of the piece before (the first point for the first piece) to (x, y),
// straight or as a cubic with the control points (c1x, c1y) and (c2x, c2y).
struct CurvePiece {
    bool bent = false;
    double c1x = 0, c1y = 0, c2x = 0, c2y = 0;
    double x = 0, y = 0;
};

// Whether a curve returns to its first point (three points at least).
bool curve_is_closed(const CurveShape& curve);

// The pieces of a curve, one per segment between consecutive points. The
// curve passes through every point: a segment of type 1 bends smoothly, with
// the tangent at each point parallel to the chord between its neighbours and
// a sixth of it long (at an open end the point stands in for the missing
// neighbour; a closed curve wraps around); any other type, or a missing one,
// is straight.
std::vector<CurvePiece> curve_pieces(const CurveShape& curve);

struct ShapeObject;

struct GroupShape {
    CommonObjAttr common;
    ShapeComponent component;
    std::vector<ShapeObject> children;
    std::optional<Caption> caption;
};

enum class ChartType : uint8_t { Bar, Column, Line, Pie, Area, Scatter, Unknown };

// One data series of a chart (filled by the HWPX and DOCX paths; empty from HWP 5).
struct ChartSeries {
    std::string name;
    std::vector<std::string> categories;
    std::vector<double> values;
    std::optional<uint32_t> color;  // 0xRRGGBB (red in bits 16-23)
};

struct ChartCategoryAxis {
    std::vector<std::string> categories;
    std::optional<std::string> title;
};

struct ChartValueAxis {
    std::optional<double> minimum;
    std::optional<double> maximum;
    std::optional<std::string> title;
};

struct ChartShape {
    CommonObjAttr common;
    DrawingObjAttr drawing;
    ChartType chart_type = ChartType::Unknown;
    std::vector<ChartSeries> series;
    Bytes raw_chart_data;
    // The chart as OOXML chart XML when the document kept it so, and what
    // describes it otherwise; readers that know none of it leave it empty.
    std::optional<Bytes> chart_xml;
    std::optional<ChartCategoryAxis> category_axis;
    std::optional<ChartValueAxis> value_axis;
    std::optional<std::string> title;
    bool legend_shown = false;
    uint8_t legend_position = 0;  // 0 right, 1 left, 2 top, 3 bottom, 4-5 top, 6-7 bottom, 8 none
    std::optional<std::vector<HwpParagraph>> paragraphs;  // absent from HWP 5
};

enum class OlePreviewFormat : uint8_t { Wmf, Emf, Png, Bmp };

struct OlePreviewPicture {
    Bytes bytes;
    OlePreviewFormat format = OlePreviewFormat::Emf;
};

struct OleShape {
    CommonObjAttr common;
    DrawingObjAttr drawing;
    int32_t extent_x = 0;
    int32_t extent_y = 0;
    uint32_t bin_data_id = 0;
    uint8_t object_kind = 0;
    uint8_t flags = 0;
    Bytes raw;
    // A preview picture of the object's own, when its reader found one.
    std::optional<OlePreviewPicture> preview;
    std::optional<std::vector<HwpParagraph>> paragraphs;  // absent from HWP 5
};

// The shadow effect of a picture as an HWPX file gives it: the attribute
// texts of hp:shadow and of its hp:skew, hp:scale and hp:effectsColor
// children, unconverted (an absent attribute is none). Absent from HWP 5,
// which keeps picture shadows elsewhere.
struct XyTexts {
    std::optional<std::string> x;
    std::optional<std::string> y;
};

struct EffectsColor {
    struct Rgb {
        std::optional<std::string> r;
        std::optional<std::string> g;
        std::optional<std::string> b;
    };
    std::optional<std::string> type;
    std::optional<std::string> scheme_idx;
    std::optional<std::string> system_idx;
    std::optional<std::string> preset_idx;
    std::optional<Rgb> rgb;
};

struct PictureShadowEffect {
    std::optional<std::string> style;
    std::optional<std::string> alpha;
    std::optional<std::string> radius;
    std::optional<std::string> direction;
    std::optional<std::string> distance;
    std::optional<std::string> align_style;
    std::optional<std::string> rotation_style;
    std::optional<XyTexts> skew;
    std::optional<XyTexts> scale;
    std::optional<EffectsColor> effects_color;
};

struct Picture {
    CommonObjAttr common;
    ShapeComponent component;
    ShapeBorderLine border;
    std::array<Point, 4> image_rect{};  // pt0 … pt3
    std::array<int32_t, 4> crop{};      // left, top, right, bottom
    Margins16 inner_margins{};          // left, right, top, bottom
    int8_t brightness = 0;
    int8_t contrast = 0;
    uint8_t effect = 0;
    uint16_t bin_data_id = 0;
    uint8_t border_alpha = 0;
    uint32_t instance_id = 0;
    uint8_t alpha = 0;
    uint32_t dim_width = 0;
    uint32_t dim_height = 0;
    Bytes raw;
    std::optional<Caption> caption;
    std::optional<std::string> href;
    std::optional<PictureShadowEffect> shadow_effect;
};

enum class ShapeKind : uint8_t { Line, Rectangle, Ellipse, Arc, Polygon, Curve, Group, Picture, Chart, Ole };

// A drawing object. The variant order is fixed (dumps, layout and writers
// dispatch on it); pictures, charts and OLE objects are boxed.
struct ShapeObject {
    using Value = std::variant<LineShape, RectangleShape, EllipseShape, ArcShape, PolygonShape, CurveShape,
                               GroupShape, Box<Picture>, Box<ChartShape>, Box<OleShape>>;
    Value value;

    ShapeKind kind() const { return ShapeKind(value.index()); }

    template <class T>
    T* get_if() {
        if constexpr (std::is_same_v<T, Picture> || std::is_same_v<T, ChartShape> || std::is_same_v<T, OleShape>) {
            auto* b = std::get_if<Box<T>>(&value);
            return b ? b->get() : nullptr;
        } else {
            return std::get_if<T>(&value);
        }
    }
    template <class T>
    const T* get_if() const {
        return const_cast<ShapeObject*>(this)->get_if<T>();
    }

    // Every kind begins with its placement.
    CommonObjAttr& common();
    const CommonObjAttr& common() const;
    // The geometry: the drawing's component, or the group's or picture's own.
    ShapeComponent& component();
    const ShapeComponent& component() const;
    // The drawing attributes of plain shapes, charts and OLE objects; null
    // for groups and pictures.
    DrawingObjAttr* drawing();
    const DrawingObjAttr* drawing() const;
    // The caption, wherever the kind keeps it (null when absent).
    Caption* caption();
    const Caption* caption() const;
};

// "직선", "사각형", "타원", "호", "다각형", "곡선", "묶음", "그림(묶음내)", "차트", "OLE".
std::string_view shape_display_name(ShapeKind kind);

}  // namespace drel::model

#include "model/paragraph.h"

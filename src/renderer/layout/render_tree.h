#pragma once
// The render tree: the device-independent drawing of one page. Layout builds
// it, page output draws it, the layered page form regroups it. All lengths are
// CSS px (f64) at the layout engine's dpi, colours 0x00BBGGRR, angles degrees.

#include <array>
#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "renderer/text_style.h"

namespace drel::equation {
struct EquationBox;  // the equation engine's laid-out box tree
}

namespace drel::layout {

using SharedBytes = std::shared_ptr<const std::vector<uint8_t>>;

struct BoundingBox {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;

    bool operator==(const BoundingBox&) const = default;
};

// Where a node comes from in the document; absent for nodes that come from
// no paragraph control (backgrounds, fill images).
struct SourceLocation {
    std::optional<uint64_t> section_index;
    std::optional<uint64_t> para_index;
    std::optional<uint64_t> control_index;

    bool operator==(const SourceLocation&) const = default;
};

struct CellPathEntry {
    uint64_t control_index = 0;
    uint64_t cell_index = 0;
    uint64_t para_index = 0;       // paragraph inside the cell or text box
    uint8_t text_direction = 0;    // non-zero for vertical text
    // A step into a member of a grouped object: 1 + the member's place in
    // the group's members taken in order, each inner group before its own
    // members; 0 for a step into anything else.
    uint32_t group_member = 0;

    bool operator==(const CellPathEntry&) const = default;
};

// Locates content inside nested tables and text boxes; no list for body text.
struct CellPath {
    std::optional<std::vector<CellPathEntry>> entries;
    uint64_t root_para_index = 0;  // the outermost anchoring paragraph

    bool operator==(const CellPath&) const = default;
};

struct ShapeTransform {
    double rotation = 0.0;  // clockwise about the bbox centre
    bool flip_h = false;
    bool flip_v = false;

    bool is_identity() const { return rotation == 0.0 && !flip_h && !flip_v; }
    bool operator==(const ShapeTransform&) const = default;
};

struct ShadowStyle {
    double offset_x = 0.0;
    double offset_y = 0.0;
    uint32_t kind = 0;
    uint32_t color = 0;
    uint8_t alpha = 0;

    bool operator==(const ShadowStyle&) const = default;
};

// Dash kinds of strokes: 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot.
enum class StrokeDash : uint8_t { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4 };

struct LineStyle {
    std::optional<ShadowStyle> shadow;
    double width = 0.0;
    uint32_t color = 0;
    uint8_t dash = 0;         // StrokeDash value
    uint8_t double_line = 0;  // 0 single, 1 double, 2 thin-thick, 3 thick-thin, 4 triple
    uint8_t start_arrow = 0;
    uint8_t end_arrow = 0;
    uint8_t start_arrow_size = 0;
    uint8_t end_arrow_size = 0;

    bool operator==(const LineStyle&) const = default;
};

struct FillPattern {
    uint32_t kind = 0;  // hatch kinds 0-5; other values a plain pattern
    uint32_t color = 0;
    uint32_t background = 0;

    bool operator==(const FillPattern&) const = default;
};

struct ShapeStyle {
    std::optional<ShadowStyle> shadow;
    std::optional<uint32_t> fill_color;
    std::optional<FillPattern> pattern;
    std::optional<uint32_t> stroke_color;  // absent: no stroke
    double stroke_width = 0.0;
    double opacity = 1.0;
    uint8_t dash = 0;  // StrokeDash value

    bool operator==(const ShapeStyle&) const = default;
};

struct GradientFill {
    std::vector<uint32_t> colors;
    std::vector<double> positions;  // 0..1, may be shorter than colors
    uint16_t kind = 1;              // 1 linear, 2 radial, 3 conical, 4 square
    int16_t angle = 0;
    int16_t center_x = 0;
    int16_t center_y = 0;

    bool operator==(const GradientFill&) const = default;
};

struct MoveTo {
    double x = 0.0, y = 0.0;
    bool operator==(const MoveTo&) const = default;
};
struct LineTo {
    double x = 0.0, y = 0.0;
    bool operator==(const LineTo&) const = default;
};
struct CurveTo {
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0, x = 0.0, y = 0.0;
    bool operator==(const CurveTo&) const = default;
};
struct ArcTo {
    double rx = 0.0, ry = 0.0, x_axis_rotation = 0.0;
    bool large_arc = false, sweep = false;
    double x = 0.0, y = 0.0;
    bool operator==(const ArcTo&) const = default;
};
struct ClosePath {
    bool operator==(const ClosePath&) const = default;
};
using PathCommand = std::variant<MoveTo, LineTo, CurveTo, ArcTo, ClosePath>;

// Marks a run as a field marker or a control-code label.
struct TextRunMarker {
    enum class Kind : uint8_t { None = 0, FieldStart = 1, FieldEnd = 2, ControlCode = 3 };
    Kind kind = Kind::None;
    uint64_t char_position = 0;  // ControlCode: the control's character position

    bool operator==(const TextRunMarker&) const = default;
};

// ---- payload records, one per node kind ----

struct PageNode {
    double width = 0.0;
    double height = 0.0;
    uint32_t page_index = 0;
};

struct PageBackgroundNode {
    SharedBytes image;
    uint8_t image_fill_mode = 16;  // ImageFillMode index, 16 none (stretch)
    std::optional<uint32_t> fill_color;
    std::optional<GradientFill> gradient;
};

struct MasterPageNode {};
// `text_shift`: how far the list's text stands below the area's top, by the
// list's vertical alignment (px).
struct HeaderNode {
    double text_shift = 0.0;
};
struct FooterNode {
    double text_shift = 0.0;
};

struct BodyNode {
    std::optional<BoundingBox> clip;
};

struct ColumnNode {
    uint16_t index = 0;
};

struct FootnoteAreaNode {};

// The paragraph line a text line was set from (its stored line segment), and
// the piece of the area the line was set in: from the area's left edge,
// between the paragraph's margins, the indent not taken off.
struct TextLineSegment {
    uint32_t line_index = 0;
    double x = 0.0;
    double width = 0.0;
};

struct TextLineNode {
    std::optional<uint64_t> section_index;
    std::optional<uint64_t> para_index;
    double line_height = 0.0;
    double baseline = 0.0;  // from the line top
    std::optional<TextLineSegment> segment;
    // A line of a list the paragraph's objects hold (a cell, a text box, a
    // caption): para_index names the paragraph the object stands in.
    bool in_object = false;
};

struct TextRunNode {
    text::TextStyle style;
    std::optional<uint64_t> section_index;
    std::optional<uint64_t> para_index;
    std::string text;
    CellPath cell_path;
    std::optional<uint32_t> char_shape_id;
    double rotation = 0.0;
    double baseline = 0.0;  // baseline y relative to bbox y
    std::optional<uint16_t> para_shape_id;
    std::optional<uint64_t> char_offset;  // editing position; absent for heads and labels
    TextRunMarker marker;
    uint16_t border_fill_id = 0;
    bool ends_paragraph = false;
    bool ends_with_line_break = false;
    bool char_overlap = false;
    uint8_t overlap_kind = 0;
    int8_t overlap_size = 0;
    // Set by vertical-text runs of cells and text boxes.
    bool is_vertical = false;
    // Private-use digit glyph data of the composed run, when it had some.
    std::optional<std::array<uint8_t, 2>> pua_digits;
};

struct TableNode {
    SourceLocation source;
    uint16_t rows = 0;
    uint16_t cols = 0;
    uint16_t border_fill_id = 0;
};

struct TableCellNode {
    std::optional<uint32_t> cell_index;
    uint16_t col = 0;
    uint16_t row = 0;
    uint16_t col_span = 1;
    uint16_t row_span = 1;
    uint16_t border_fill_id = 0;
    bool clip = false;
    uint8_t text_direction = 0;
};

struct LineNode {
    LineStyle style;
    SourceLocation source;
    ShapeTransform transform;
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
};

struct RectangleNode {
    ShapeStyle style;
    SourceLocation source;
    ShapeTransform transform;
    double corner_radius = 0.0;
    std::optional<GradientFill> gradient;
};

struct EllipseNode {
    ShapeStyle style;
    SourceLocation source;
    ShapeTransform transform;
    std::optional<GradientFill> gradient;
};

struct PathNode {
    ShapeStyle style;
    SourceLocation source;
    std::vector<PathCommand> commands;
    ShapeTransform transform;
    std::optional<GradientFill> gradient;
};

struct ImageCrop {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const ImageCrop&) const = default;
};

struct ImageNode {
    SourceLocation source;
    std::optional<std::pair<double, double>> original_size;  // natural size, px
    SharedBytes data;  // absent when missing or over 256 MiB
    ShapeTransform transform;
    std::optional<ImageCrop> crop;
    uint16_t bin_data_id = 0;
    uint8_t effect = 0;
    uint8_t fill_mode = 16;  // ImageFillMode index, 16 none (stretch to the bbox)
    int8_t brightness = 0;
    int8_t contrast = 0;
    // The picture's own extent in HWPUNIT, which crop values refer to.
    std::optional<std::pair<int32_t, int32_t>> original_size_hwpunit;
    uint8_t text_wrap = 0;  // TextWrap of the picture
};

struct GroupNode {
    SourceLocation source;
};

struct TextBoxNode {};

struct EquationNode {
    SourceLocation source;
    std::optional<uint64_t> cell_control_index;
    std::optional<uint64_t> cell_index;
    std::optional<uint64_t> cell_para_index;
    std::string svg;
    std::string color_text;  // "#rrggbb"
    std::shared_ptr<const equation::EquationBox> layout;
    double layout_width = 0.0;   // size of the laid-out box
    double layout_height = 0.0;
    // How far down (px) the drawing moves inside its box so that the
    // laid-out main row's baseline meets the box's own baseline (a stored
    // one may lie elsewhere than the laid-out row puts it).
    double baseline_shift = 0.0;
    double font_size = 0.0;
    uint32_t color = 0;
};

struct FormCellContext {
    uint64_t root_para_index = 0;
    CellPathEntry first_step;
};

struct FormObjectNode {
    std::optional<FormCellContext> cell_context;
    std::string caption;
    std::string text;
    std::string fore_color_text;
    std::string back_color_text;
    std::string name;
    uint64_t section_index = 0;
    uint64_t para_index = 0;
    uint64_t control_index = 0;
    uint32_t value = 0;
    uint8_t flags = 0;
    uint8_t form_type = 0;  // push button, check box, combo box, radio button, edit
};

struct FootnoteMarkerNode {
    std::string text;  // "3)"
    std::string font_family;
    double font_size = 0.0;
    uint64_t section_index = 0;
    uint64_t para_index = 0;
    uint64_t control_index = 0;
    uint32_t color = 0;
    uint16_t number = 0;
};

struct PlaceholderNode {
    std::string label;
    uint32_t fill_color = 0;
    uint32_t stroke_color = 0;
};

struct RawSvgNode {
    std::string svg;
};

// The stable kind indices; the payload variant below uses the same order.
enum class RenderNodeKind : uint8_t {
    Page = 0,
    PageBackground = 1,
    MasterPage = 2,
    Header = 3,
    Footer = 4,
    Body = 5,
    Column = 6,
    FootnoteArea = 7,
    TextLine = 8,
    TextRun = 9,
    Table = 10,
    TableCell = 11,
    Line = 12,
    Rectangle = 13,
    Ellipse = 14,
    Path = 15,
    Image = 16,
    Group = 17,
    TextBox = 18,
    Equation = 19,
    FormObject = 20,
    FootnoteMarker = 21,
    Placeholder = 22,
    RawSvg = 23,
};
inline constexpr size_t kRenderNodeKindCount = 24;

using RenderPayload =
    std::variant<PageNode, PageBackgroundNode, MasterPageNode, HeaderNode, FooterNode, BodyNode,
                 ColumnNode, FootnoteAreaNode, TextLineNode, TextRunNode, TableNode, TableCellNode,
                 LineNode, RectangleNode, EllipseNode, PathNode, ImageNode, GroupNode, TextBoxNode,
                 EquationNode, FormObjectNode, FootnoteMarkerNode, PlaceholderNode, RawSvgNode>;
static_assert(std::variant_size_v<RenderPayload> == kRenderNodeKindCount);

std::string_view render_node_kind_name(RenderNodeKind kind);

struct RenderNode {
    RenderPayload payload;
    std::vector<RenderNode> children;
    BoundingBox bbox;
    uint32_t id = 0;
    bool visible = true;
    bool dirty = true;  // set on new nodes; page output does not read it

    RenderNodeKind kind() const { return static_cast<RenderNodeKind>(payload.index()); }
    bool is(RenderNodeKind k) const { return kind() == k; }
    template <typename P>
    P* as() { return std::get_if<P>(&payload); }
    template <typename P>
    const P* as() const { return std::get_if<P>(&payload); }
};

// Key of a treat-as-char object's recorded position.
struct InlinePositionKey {
    uint64_t section_index = 0;
    uint64_t para_index = 0;
    uint64_t control_index = 0;
    // (control index, cell index, paragraph index) of each cell-path step.
    std::vector<std::array<uint64_t, 3>> cell_path;

    auto operator<=>(const InlinePositionKey&) const = default;
};

struct InlinePosition {
    double x = 0.0;
    double y = 0.0;
};

InlinePositionKey make_inline_position_key(uint64_t section_index, uint64_t para_index,
                                           uint64_t control_index, const CellPath& path);

struct RenderTree {
    RenderNode root;
    std::map<InlinePositionKey, InlinePosition> inline_positions;
    uint32_t next_id = 0;

    // Creates a node with the next id: no children, visible.
    RenderNode make_node(RenderPayload payload, BoundingBox bbox);
};

// A tree whose root is a Page node of the given paper size (id 0; next id 1).
RenderTree make_page_tree(double paper_width, double paper_height, uint32_t page_index);

// Visits a node, then its children in order, recursively (depth-first).
template <typename F>
void walk_render_nodes(const RenderNode& node, F&& visit, int depth = 0) {
    visit(node, depth);
    for (const auto& child : node.children) walk_render_nodes(child, visit, depth + 1);
}
template <typename F>
void walk_render_nodes_mut(RenderNode& node, F&& visit) {
    visit(node);
    for (auto& child : node.children) walk_render_nodes_mut(child, visit);
}

// Pointers to every node of a kind in drawing order (for checks and tests).
std::vector<const RenderNode*> find_render_nodes(const RenderNode& root, RenderNodeKind kind);

// The bbox union of a box with another (NaN coordinates never win a comparison).
BoundingBox union_box(const BoundingBox& a, const BoundingBox& b);

// "#rrggbb" of a 0x00BBGGRR colour.
std::string color_to_hex(uint32_t bgr);

}  // namespace drel::layout

/*
 * Picks the routine that places a diagram's items and runs it on a clamped frame size.
 * layout_smartart_nodes uses the layout's enum value as an index into a table of placement
 * functions and, for some layouts, then moves the text into separate shapes on top. The helpers in
 * the placement namespace build colours, boxes, connectors and text rectangles with common
 * defaults, and the functions after them choose accents and collect the text lines and root items.
 * Since list order is drawing order, whatever is appended last lies on top.
 */
#include "docx/smart_art/layout.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "docx/smart_art/placement.h"

namespace tressel::docx {

namespace placement {

SmartArtColorRef accent_color(uint32_t accent) { return {SmartArtColorRef::Accent, 0, accent}; }
SmartArtColorRef tinted(uint32_t tint, uint32_t accent) { return {SmartArtColorRef::AccentTint, tint, accent}; }
SmartArtColorRef no_color() { return {SmartArtColorRef::NoColor, 0, 1}; }

// Leaves the same margin on both sides of each axis: 0.06 + 0.88 + 0.06 = 1.
void standard_text_rect(SmartArtShape& s) { inset_text_rect(s, 0.06f, 0.06f, 0.88f, 0.88f); }

// The fractions are of the shape's own box, the result is in frame coordinates: a box at x = 50
// that is 100 wide gives text_x 56 for fx = 0.06. Set the box first; moving the shape later does
// not carry the text rectangle along.
void inset_text_rect(SmartArtShape& s, float fx, float fy, float fw, float fh) {
    s.text_x = s.x + fx * s.width;
    s.text_y = s.y + fy * s.height;
    s.text_width = fw * s.width;
    s.text_height = fh * s.height;
}

// The outline keeps the struct's default, Light at 1 point. The text rectangle comes last because
// it is computed from the box.
SmartArtShape node_shape(const char* preset, float x, float y, float w, float h, uint32_t accent) {
    SmartArtShape s;
    s.preset = preset;
    s.x = x, s.y = y, s.width = w, s.height = h;
    s.fill = accent_color(accent);
    standard_text_rect(s);
    return s;
}

// Stores the segment as its bounding box, which loses the direction, so flip records which
// diagonal it is. From (0, 10) to (20, 0) the product is 20 * -10 = -200 and flip is set.
// Horizontal and vertical segments give 0 and stay unflipped, and swapping p and q changes
// nothing.
SmartArtShape connector(Point p, Point q, uint32_t accent) {
    SmartArtShape s;
    s.preset = "line";
    s.fill = no_color();
    s.line = tinted(60000, accent);
    s.line_width = 1.5f;
    s.x = std::min(p.x, q.x);
    s.y = std::min(p.y, q.y);
    s.width = std::abs(q.x - p.x);
    s.height = std::abs(q.y - p.y);
    s.text_x = s.x, s.text_y = s.y, s.text_width = s.width, s.text_height = s.height;
    s.flip = (q.x - p.x) * (q.y - p.y) < 0;
    return s;
}

// Differs from node_shape in its 60 percent tint and in having no outline.
SmartArtShape tinted_arrow(float x, float y, float w, float h, uint32_t accent) {
    SmartArtShape s;
    s.preset = "rightArrow";
    s.x = x, s.y = y, s.width = w, s.height = h;
    s.fill = tinted(60000, accent);
    s.line = no_color();
    standard_text_rect(s);
    return s;
}

Point box_centre(const SmartArtShape& s) { return {s.x + s.width * 0.5f, s.y + s.height * 0.5f}; }

}  // namespace placement

// Colorful cycles through the six accents, so k = 7 gives 2. Other schemes use one accent for all
// nodes, the enum value plus one, so the order of the enumerators matters; values from 6 up give
// 1.
uint32_t smartart_accent(doc::SmartArtColors colors, size_t k) {
    if (colors == doc::SmartArtColors::Colorful) return static_cast<uint32_t>(k % 6) + 1;
    const auto v = static_cast<uint32_t>(colors);
    return v < 6 ? v + 1 : 1;
}

std::vector<SmartArtTextLine> smartart_node_lines(std::span<const doc::SmartArtItem> items, size_t index,
                                                  bool descendants) {
    std::vector<SmartArtTextLine> lines;
    if (index >= items.size()) {
        lines.push_back({});
        return lines;
    }
    lines.push_back({items[index].text, false});
    if (!descendants) return lines;
    const uint8_t level = items[index].level;
    // The descendants are the run of deeper items right after this one, ended by the first item at
    // the same or a higher level in the tree. With levels 0, 1, 2, 1, 0, index 0 gives four lines,
    // and the grandchild gets the same bullet as the children.
    for (size_t k = index + 1; k < items.size() && items[k].level > level; ++k)
        lines.push_back({"\u2022 " + items[k].text, true});
    return lines;
}

std::vector<size_t> smartart_roots(std::span<const doc::SmartArtItem> items) {
    std::vector<size_t> roots;
    for (size_t k = 0; k < items.size(); ++k)
        if (items[k].level == 0) roots.push_back(k);
    return roots;
}

void add_text_overlays(std::vector<SmartArtShape>& shapes) {
    // Fixed before the loop because overlays carry lines too: against the growing size, each
    // overlay would get an overlay of its own and the loop would not end.
    const size_t count = shapes.size();
    for (size_t i = 0; i < count; ++i) {
        if (shapes[i].lines.empty()) continue;
        // Rotation and flip are left at their defaults, which keeps the text upright over a turned
        // shape.
        SmartArtShape overlay;
        overlay.preset = "rect";
        overlay.x = overlay.text_x = shapes[i].text_x;
        overlay.y = overlay.text_y = shapes[i].text_y;
        overlay.width = overlay.text_width = shapes[i].text_width;
        overlay.height = overlay.text_height = shapes[i].text_height;
        // The source shape keeps its item but gives up its lines, so the text is not drawn twice.
        overlay.lines = std::move(shapes[i].lines);
        shapes[i].lines.clear();
        overlay.item = shapes[i].item;
        overlay.fill = placement::no_color();
        overlay.line = placement::no_color();
        overlay.line_width = 0;
        overlay.transition = shapes[i].transition;
        overlay.dark_text = shapes[i].dark_text;
        // push_back may move the storage, so the loop reaches shapes by index and holds no
        // reference across this call.
        shapes.push_back(std::move(overlay));
    }
}

namespace {

using Placement = placement::Shapes (*)(const doc::SmartArtSpec&, float, float);

// The placement of each layout, in value order.
constexpr Placement kPlacements[] = {
    placement::layout_smartart_grid,         // BasicList
    placement::process_row,                  // Process
    placement::layout_smartart_cycle,        // Cycle
    placement::layout_smartart_hierarchy,    // Hierarchy
    placement::layout_smartart_pyramid,      // Pyramid
    placement::layout_smartart_radial,       // Radial
    placement::layout_smartart_square_grid,  // Matrix
    placement::venn,                         // Venn
    placement::list_rows,                    // VerticalList
    placement::list_rows,                    // HorizontalList
    placement::list_rows,                    // BulletList
    placement::list_rows,                    // NumberedList
    placement::list_rows,                    // GroupedList
    placement::list_rows,                    // AlternatingList
    placement::list_rows,                    // AccentList
    placement::list_rows,                    // HexagonList
    placement::process_family,               // ChevronProcess
    placement::process_family,               // VerticalProcess
    placement::process_family,               // AlternatingProcess
    placement::process_family,               // StepUpProcess
    placement::process_family,               // StepDownProcess
    placement::process_family,               // Timeline
    placement::process_family,               // BendingProcess
    placement::process_family,               // ArrowProcess
    placement::process_family,               // DetailedProcess
    placement::layout_smartart_cycle,        // ContinuousCycle
    placement::layout_smartart_cycle,        // SegmentedCycle
    placement::layout_smartart_cycle,        // RadialCycle
    placement::layout_smartart_cycle,        // GearCycle
    placement::layout_smartart_cycle,        // TextCycle
    placement::layout_smartart_hierarchy,    // HorizontalHierarchy
    placement::layout_smartart_hierarchy,    // OrganizationChart
    placement::layout_smartart_hierarchy,    // TableHierarchy
    placement::layout_smartart_hierarchy,    // LabeledHierarchy
    placement::layout_smartart_hierarchy,    // CircleHierarchy
    placement::layout_smartart_radial,       // ConvergingRadial
    placement::layout_smartart_radial,       // DivergingRadial
    placement::layout_smartart_radial,       // RadialList
    placement::relationship,                 // Target
    placement::relationship,                 // Balance
    placement::relationship,                 // Equation
    placement::relationship,                 // InterlockingRings
    placement::layout_smartart_square_grid,  // TitledMatrix
    placement::layout_smartart_square_grid,  // GridMatrix
    placement::layout_smartart_square_grid,  // CycleMatrix
    placement::layout_smartart_pyramid,      // InvertedPyramid
    placement::layout_smartart_pyramid,      // SegmentedPyramid
    placement::layout_smartart_pyramid,      // PyramidList
};
// Checks the count alone. Reordering the enumerators would still compile and send layouts to the
// wrong placement, so the enum and the table must change together.
static_assert(std::size(kPlacements) == doc::enum_count<doc::SmartArtLayout>());

// In these layouts the text has to go above all shapes, including those placed after its own.
bool has_text_overlays(doc::SmartArtLayout l) {
    using L = doc::SmartArtLayout;
    return l == L::Pyramid || l == L::Target || l == L::CycleMatrix || l == L::InvertedPyramid ||
           l == L::SegmentedPyramid || l == L::PyramidList;
}

// Infinity becomes 0, not 20000. The finite test also catches NaN, which std::clamp would pass
// through.
float clamp_frame(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 20000.0f) : 0.0f; }

}  // namespace

std::vector<SmartArtShape> layout_smartart_nodes(const doc::SmartArtSpec& spec, float width, float height) {
    const float W = clamp_frame(width), H = clamp_frame(height);
    if (H < 1 || W < 1 || spec.items.empty()) return {};
    const auto index = static_cast<size_t>(spec.layout);
    // Keeps an enum value outside the table from being used as an index.
    if (index >= std::size(kPlacements)) return {};
    std::vector<SmartArtShape> shapes = kPlacements[index](spec, W, H);
    // Runs after the placement is complete, so that the overlays lie above its last shape.
    if (has_text_overlays(spec.layout)) add_text_overlays(shapes);
    return shapes;
}

}  // namespace tressel::docx

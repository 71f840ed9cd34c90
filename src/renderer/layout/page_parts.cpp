/*
 * Turns plain values into drawable pieces of a page and puts page-level objects into drawing
 * order. The two builders obtain their nodes from the caller's RenderTree and hand them back
 * unattached, so the caller decides where they go. Separator strokes take their width from the
 * border width table and their dash from the line type; the page number is set in fixed type and
 * placed by arithmetic alone, with no font measurement. No state is kept here between calls.
 */
#include "renderer/layout/page_parts.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "base/number_format.h"

namespace drel::layout {

namespace {
// Px at 96 dpi, whatever resolution the engine uses: the last entry is 5 mm * 96 / 25.4 = 18.9.
constexpr std::array<double, 16> kBorderWidths = {0.4, 0.5, 0.6, 0.75, 1.0, 1.1, 1.5, 1.9,
                                                  2.3, 2.6, 3.8, 5.7,  7.6, 11.3, 15.1, 18.9};

// Types 2 to 5 map to dashes 1 to 4; type 1 and unknown types fall back to dash 0, so they still
// draw a line.
uint8_t separator_dash(uint8_t line_type) {
    switch (line_type) {
        case 2: return 1;
        case 3: return 2;
        case 4: return 3;
        case 5: return 4;
        default: return 0;
    }
}

// Equal layer and z-order compare false both ways, which both sorts below rely on to keep such
// objects in their incoming order.
bool object_before(const PageLevelObject& a, const PageLevelObject& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    return a.z_order < b.z_order;
}

// Counts code points by skipping UTF-8 continuation bytes (10xxxxxx): a Hangul syllable of three
// bytes counts once.
size_t count_chars(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}
}  // namespace

double border_index_width_px(uint32_t width_index) {
    if (width_index < kBorderWidths.size()) return kBorderWidths[width_index];
    // Past the table the width grows by 1.2 px per index up to 20: index 16 gives 19.2, index 17
    // gives 20.
    return std::min(std::max(width_index * 1.2, 0.4), 20.0);
}

std::vector<RenderNode> build_column_separators(RenderTree& tree, const std::vector<BoundingBox>& columns,
                                                const ColumnSeparator& separator) {
    std::vector<RenderNode> out;
    if (columns.size() < 2 || separator.line_type == 0) return out;
    // Index 0 would give 0.4 px; a separator is drawn at least 0.5 px wide.
    const double w = std::max(border_index_width_px(separator.width_index), 0.5);
    for (size_t i = 0; i + 1 < columns.size(); ++i) {
        // Columns set right to left come in reading order, right first.
        const bool rtl = columns[i + 1].x < columns[i].x;
        const auto& left = rtl ? columns[i + 1] : columns[i];
        const auto& right = rtl ? columns[i] : columns[i + 1];
        // Middle of the gap: a left column at 100, 200 wide, and a right one at 320 give (300 +
        // 320) / 2 = 310.
        const double x = (left.x + left.width + right.x) * 0.5;
        const double y1 = left.y;
        const double y2 = left.y + left.height;
        LineNode line;
        line.style.width = w;
        line.style.color = separator.color;
        line.style.dash = separator_dash(separator.line_type);
        line.x1 = x;
        line.y1 = y1;
        line.x2 = x;
        line.y2 = y2;
        out.push_back(tree.make_node(line, BoundingBox{x - w * 0.5, y1, w, y2 - y1}));
    }
    return out;
}

void sort_page_level_objects(std::vector<PageLevelObject>& objects) {
    if (objects.size() < 2) return;
    if (objects.size() < 21) {
        for (size_t i = 1; i < objects.size(); ++i) {
            for (size_t j = i; j > 0 && object_before(objects[j], objects[j - 1]); --j)
                std::swap(objects[j], objects[j - 1]);
        }
        return;
    }
    std::stable_sort(objects.begin(), objects.end(), object_before);
}

bool is_top_page_number_position(uint8_t position) {
    return position == 1 || position == 2 || position == 3 || position == 7 || position == 9;
}

RenderNode place_page_number(RenderTree& tree, uint32_t page_num, const std::string& text, uint8_t position,
                             const BoundingBox& header_area, const BoundingBox& footer_area) {
    // Estimated at 0.6 of the 10 px font size per character: "- 12 -" has 6 characters and takes
    // 36 px.
    const double width = static_cast<double>(count_chars(text)) * 10.0 * 0.6;
    const BoundingBox& area = is_top_page_number_position(position) ? header_area : footer_area;
    const double left = area.x;
    const double right = area.x + area.width - width;
    const bool odd = (page_num % 2) == 1;
    double x;
    // Codes 7 and 8 put odd pages right and even pages left, 9 and 10 the reverse; unlisted codes
    // are centred.
    switch (position) {
        case 1: case 4: x = left; break;
        case 3: case 6: x = right; break;
        case 7: case 8: x = odd ? right : left; break;
        case 9: case 10: x = odd ? left : right; break;
        default: x = area.x + (area.width - width) * 0.5; break;
    }
    // A third of the font size below the area's middle, so the digits look vertically centred: an
    // area at 0, 60 high, gives 33.3.
    const double baseline = area.y + area.height * 0.5 + 10.0 / 3.0;

    TextLineNode line_payload;
    line_payload.line_height = 12.0;
    line_payload.baseline = 10.0;
    RenderNode line = tree.make_node(line_payload, BoundingBox{x, baseline - 10.0, width, 12.0});

    TextRunNode run;
    run.text = text;
    run.style.font_family = "바탕";
    run.style.font_size = 10.0;
    run.baseline = 10.0;
    run.ends_paragraph = true;
    line.children.push_back(tree.make_node(std::move(run), BoundingBox{x, baseline, width, 10.0}));
    return line;
}

std::string format_overflow_line(const LayoutOverflow& o) {
    return fmt::format("LAYOUT_OVERFLOW: page={}, col={}, para={}, type={}, y={}, bottom={}, overflow={}px",
                       o.page_index, o.column_index, o.para_index, o.item_kind, base::format_fixed(o.y, 1),
                       base::format_fixed(o.bottom, 1), base::format_fixed(o.overflow, 1));
}

}  // namespace drel::layout

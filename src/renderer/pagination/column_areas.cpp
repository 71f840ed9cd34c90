#include "renderer/pagination/column_areas.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "base/numeric.h"
#include "model/control.h"
#include "model/paragraph.h"

namespace drel::text {
namespace {

constexpr uint32_t kI32Max = uint32_t(std::numeric_limits<int32_t>::max());
constexpr uint8_t kZoneBreak = 2;  // a multi-column break opens a new zone

int32_t clamp_i32(uint32_t v) { return int32_t(std::min(v, kI32Max)); }

}  // namespace

std::vector<ColumnExtent> listed_column_extents(const model::ColumnDef& cols, double width, double dpi) {
    const size_t n = cols.column_count <= 1 ? 1 : cols.column_count;
    std::vector<ColumnExtent> out;
    if (n == 1 || cols.same_width || cols.widths.size() < n) return out;
    double k = dpi / 7200.0;
    if (cols.explicit_widths) {
        double total = 0.0;
        for (uint16_t v : cols.widths) total += v;
        for (uint16_t v : cols.gaps) total += v;
        k = total > 0.0 ? width / total : 1.0;
    }
    out.reserve(n);
    for (size_t i = 0; i < n; ++i)
        out.push_back(ColumnExtent{cols.widths[i] * k, i < cols.gaps.size() ? cols.gaps[i] * k : 0.0});
    return out;
}

std::vector<Rect> column_rects(const Rect& body, const model::ColumnDef& cols, double dpi) {
    std::vector<Rect> out;
    const size_t n = cols.column_count <= 1 ? 1 : cols.column_count;
    if (n == 1) {
        out.push_back(body);
    } else if (const std::vector<ColumnExtent> listed = listed_column_extents(cols, body.width, dpi); listed.empty()) {
        const double g = double(int16_t(cols.spacing)) * dpi / 7200.0;
        const double c = (body.width - double(n - 1) * g) / double(n);
        out.reserve(n);
        for (size_t i = 0; i < n; ++i)
            out.push_back(Rect{body.x + double(i) * (c + g), body.y, c, body.height});
    } else {
        double x = body.x;
        out.reserve(n);
        for (const ColumnExtent& e : listed) {
            out.push_back(Rect{x, body.y, e.width, body.height});
            x += e.width + e.gap;
        }
    }
    // Right to left: the first column stands at the body's right edge, the
    // others follow leftwards (widths and gaps taken in the same order).
    if (cols.right_to_left && n > 1)
        for (Rect& c : out) c.x = 2.0 * body.x + body.width - c.x - c.width;
    return out;
}

const model::ColumnDef* section_start_columns(std::span<const model::HwpParagraph> paragraphs) {
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        if (i > 0 && paragraphs[i].break_type == kZoneBreak) continue;
        for (const model::Control& c : paragraphs[i].controls)
            if (const model::ColumnDef* cd = c.column_def()) return cd;
    }
    return nullptr;
}

PageAreas column_areas(const model::PageDef& page, const model::ColumnDef& cols, double dpi) {
    const double s = dpi / 7200.0;
    PageAreas a;
    a.dpi = dpi;
    a.separator_color = cols.separator_color;
    a.separator_type = cols.separator_type;
    a.separator_width = cols.separator_width;

    uint32_t w = page.width, h = page.height;
    if (page.landscape) std::swap(w, h);
    a.page_width = double(w) * s;
    a.page_height = double(h) * s;

    // Margins are stored as 32-bit words; one above 2^31 is a negative
    // margin (a header or footer margin that pulls the body over the top or
    // bottom margin) and counts with its sign. Sums and differences are taken
    // in 64 bits and each edge is kept within [0, 2^31).
    auto margin = [](uint32_t v) { return int64_t(int32_t(v)); };
    auto edge = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, 0, kI32Max)); };
    const int64_t W = clamp_i32(w), H = clamp_i32(h);
    const int64_t m_top = margin(page.margin_top), m_bottom = margin(page.margin_bottom);

    const int32_t left = edge(margin(page.margin_left) + margin(page.margin_gutter));
    const int32_t top = edge(m_top + margin(page.margin_header));
    const int32_t right = edge(W - margin(page.margin_right));
    const int32_t bottom = edge(edge(H - margin(page.margin_footer)) - m_bottom);

    // Differences in 32-bit signed arithmetic; both operands are in [0, 2^31).
    const int32_t body_w = right - left;
    const int32_t body_h = bottom - top;
    a.body_area = Rect{left * s, top * s, body_w * s, body_h * s};

    // The header area reaches from the top margin down to the body, the
    // footer area from the body down to the bottom margin; a negative header
    // or footer margin leaves an empty area at the body's edge.
    const int32_t header_y = std::min(edge(m_top), top);
    a.header_area = Rect{left * s, header_y * s, a.body_area.width, (top - header_y) * s};
    const int32_t f = std::max(edge(H - m_bottom), bottom) - bottom;
    a.footer_area = Rect{left * s, bottom * s, a.body_area.width, f * s};
    a.footnote_area = Rect{};

    a.columns = column_rects(a.body_area, cols, dpi);
    return a;
}

}  // namespace drel::text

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
uint32_t sub_or_zero(uint32_t a, uint32_t b) { return a > b ? a - b : 0; }

}  // namespace

std::vector<Rect> column_rects(const Rect& body, const model::ColumnDef& cols, double dpi) {
    const double s = dpi / 7200.0;
    std::vector<Rect> out;
    const size_t n = cols.column_count <= 1 ? 1 : cols.column_count;
    if (n == 1) {
        out.push_back(body);
    } else if (cols.same_width || cols.widths.size() < n) {
        const double g = double(int16_t(cols.spacing)) * dpi / 7200.0;
        const double c = (body.width - double(n - 1) * g) / double(n);
        out.reserve(n);
        for (size_t i = 0; i < n; ++i)
            out.push_back(Rect{body.x + double(i) * (c + g), body.y, c, body.height});
    } else {
        // Listed widths: relative weights scaled to the body width when the
        // reader found an explicit width list, else lengths.
        double k = s;
        if (cols.explicit_widths) {
            double total = 0.0;
            for (uint16_t v : cols.widths) total += v;
            for (uint16_t v : cols.gaps) total += v;
            k = total > 0.0 ? body.width / total : 1.0;
        }
        double x = body.x;
        out.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            const double width = cols.widths[i] * k;
            const double gap = i < cols.gaps.size() ? cols.gaps[i] * k : 0.0;
            out.push_back(Rect{x, body.y, width, body.height});
            x += width + gap;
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
    // A margin stored as a negative number reads as a huge unsigned one and
    // would push the body millions of pixels off the page; it counts as 0.
    auto margin = [](uint32_t v) { return v > kI32Max ? 0u : v; };
    const uint32_t m_left = margin(page.margin_left), m_right = margin(page.margin_right);
    const uint32_t m_top = margin(page.margin_top), m_bottom = margin(page.margin_bottom);
    const uint32_t m_header = margin(page.margin_header), m_footer = margin(page.margin_footer);
    const uint32_t m_gutter = margin(page.margin_gutter);
    a.page_width = double(w) * s;
    a.page_height = double(h) * s;

    const int32_t left = clamp_i32(base::saturating_add(m_left, m_gutter));
    const int32_t top = clamp_i32(base::saturating_add(m_top, m_header));
    const int32_t right = clamp_i32(sub_or_zero(w, m_right));
    const uint32_t b1 = sub_or_zero(h, m_footer);
    const int32_t bottom = clamp_i32(sub_or_zero(b1, m_bottom));

    // Differences in 32-bit signed arithmetic; both operands are in [0, 2^31).
    const int32_t body_w = right - left;
    const int32_t body_h = bottom - top;
    a.body_area = Rect{left * s, top * s, body_w * s, body_h * s};

    const int32_t top_only = clamp_i32(m_top);
    a.header_area = Rect{left * s, top_only * s, a.body_area.width, (top - top_only) * s};
    const int32_t f = clamp_i32(sub_or_zero(h, m_bottom)) - bottom;
    a.footer_area = Rect{left * s, bottom * s, a.body_area.width, f * s};
    a.footnote_area = Rect{};

    a.columns = column_rects(a.body_area, cols, dpi);
    return a;
}

}  // namespace drel::text

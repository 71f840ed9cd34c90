/*
 * Converts the stored height and spacing of composed lines to pixels and finds rows that the
 * stored layout split into side-by-side segments. The measuring loop falls back on the spacing
 * rule when a font outgrows its line. The row test for a whole paragraph asks the segment test
 * about each neighbouring pair.
 */
#include "renderer/pagination/line_metrics.h"

#include <cmath>

#include "renderer/composer.h"
#include "renderer/style_resolver.h"

namespace drel::text {

// With kind 0, value 160 and a 20 px font the spacing is (1.6 - 1) * 20 = 12 px; value 80 would
// give -4 and ends as 0.
double line_spacing_for_font(uint8_t kind, double value, double font) {
    double s;
    switch (kind) {
        case 0: s = (value / 100.0 - 1.0) * font; break;
        case 2: s = value; break;
        default: s = value - font; break;  // fixed and minimum
    }
    return s > 0.0 ? s : 0.0;
}

LineMetrics measure_line_metrics(const std::vector<text::ComposedLine>& lines, double dpi,
                                 const text::ResolvedStyleSet& styles, uint8_t kind, double value) {
    LineMetrics m;
    m.heights.reserve(lines.size());
    m.spacings.reserve(lines.size());
    const size_t n_styles = styles.char_styles.size();
    for (const text::ComposedLine& line : lines) {
        double q = double(line.line_height) * dpi / 7200.0;
        double p = dpi * double(line.line_spacing) / 7200.0;
        double f = 0.0;
        for (const auto& run : line.runs) {
            const double size = run.char_shape_id < n_styles ? styles.char_styles[run.char_shape_id].font_size : 0.0;
            if (size > f) f = size;
        }
        // The margin of a few rounding steps keeps a line whose height equals its font size on its
        // stored values. Once the height is raised, the stored spacing no longer fits it, so both
        // are replaced together.
        if (f > 0.0 && f > q + std::fabs(f) * 2.220446049250313e-16 * 8.0) {
            q = f;
            p = line_spacing_for_font(kind, value, f);
        }
        m.heights.push_back(q);
        m.spacings.push_back(p);
    }
    return m;
}

bool piece_continues_row(std::span<const model::LineSeg> segs, size_t k) {
    if (k + 1 >= segs.size()) return false;
    const model::LineSeg& a = segs[k];
    const model::LineSeg& b = segs[k + 1];
    return b.vertical_pos == a.vertical_pos && b.column_start > a.column_start && a.segment_width > 0 &&
           b.segment_width > 0;
}

bool has_row_pieces(std::span<const model::LineSeg> segs) {
    for (size_t k = 0; k + 1 < segs.size(); ++k)
        if (piece_continues_row(segs, k)) return true;
    return false;
}

}  // namespace drel::text

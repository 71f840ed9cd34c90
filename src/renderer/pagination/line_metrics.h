#pragma once
// Height and following spacing of every composed line of a paragraph, in
// pixels, raised to the largest font size on the line when the stored height
// is too small for it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "model/paragraph.h"

namespace drel::text {
struct ComposedLine;
struct ResolvedStyleSet;
}  // namespace drel::text

namespace drel::text {

struct LineMetrics {
    std::vector<double> heights;
    std::vector<double> spacings;
};

// `kind` is the paragraph's line-spacing kind (0 percent, 1 fixed, 2 space
// only, 3 minimum) and `value` its resolved value (a percentage or px).
LineMetrics measure_line_metrics(const std::vector<text::ComposedLine>& lines, double dpi,
                                 const text::ResolvedStyleSet& styles, uint8_t kind, double value);

// The spacing rule for a font size: percent (value / 100 - 1) * f, space-only
// value, fixed and minimum value - f; negative or NaN results give 0.
double line_spacing_for_font(uint8_t kind, double value, double font);

// Whether stored line segment `k` is a piece of a row that goes on in the
// next segment: text set on both sides of an object stands in one segment
// per gap, all at the same vertical position, left to right. Only the row's
// last piece moves the text down.
bool piece_continues_row(std::span<const model::LineSeg> segs, size_t k);

// Whether the stored layout set any row of the paragraph in pieces.
bool has_row_pieces(std::span<const model::LineSeg> segs);

}  // namespace drel::text

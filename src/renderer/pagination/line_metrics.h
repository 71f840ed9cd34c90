#pragma once
// Height and following spacing of every composed line of a paragraph, in
// pixels, raised to the largest font size on the line when the stored height
// is too small for it.

#include <cstdint>
#include <utility>
#include <vector>

namespace drel::text {
struct ComposedLine;
struct ResolvedStyleSet;
}  // namespace drel::text

namespace drel::core {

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

}  // namespace drel::core

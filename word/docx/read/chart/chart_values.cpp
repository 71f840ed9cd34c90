/*
 * Each reader hands the text to the shared number parser and turns both a failed parse and an
 * out-of-range result into nullopt, so callers test one condition.
 */
#include "docx/read/chart/chart_values.h"

#include <cmath>
#include <limits>

#include "base/number_parse.h"

namespace tressel::docx::chart_values {

std::optional<double> finite_f64(std::string_view text) {
    const auto v = drel::base::parse_f64(text);
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

std::optional<float> finite_f32(std::string_view text) {
    const auto v = drel::base::parse_f32(text);
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

std::optional<uint32_t> decimal_u32(std::string_view text) {
    const auto v = drel::base::parse_decimal_u64(text);
    // Compared in 64 bits before the cast: 4294967296 would otherwise narrow to 0.
    if (!v || *v > std::numeric_limits<uint32_t>::max()) return std::nullopt;
    return static_cast<uint32_t>(*v);
}

}  // namespace tressel::docx::chart_values

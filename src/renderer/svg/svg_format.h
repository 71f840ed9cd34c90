#pragma once
// Number text of the SVG writer: the default form (shortest round-trip text,
// never an exponent) and the fixed form with N decimals.

#include <string>

#include "base/number_format.h"

namespace drel::render::detail {

inline std::string num(double v) { return base::format_f64(v); }
inline std::string fixed(double v, int decimals) { return base::format_fixed(v, decimals); }

}  // namespace drel::render::detail

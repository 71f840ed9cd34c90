#pragma once
// Locale-independent number scanners for texts read from documents.

#include <cstdint>
#include <optional>
#include <string_view>

namespace drel::base {

// A decimal floating-point number: optional sign, digits with an optional
// fraction and exponent, or "inf"/"infinity"/"nan" in any case; the whole
// text must be the number. A number too large for a double gives infinity,
// one too small gives zero (of its sign), as a float literal would.
std::optional<double> parse_f64(std::string_view s);
// The same syntax read straight into a float (one rounding, from the text).
std::optional<float> parse_f32(std::string_view s);

// An unsigned decimal integer with an optional leading "+": nothing else
// (no space, no second sign) and at most the range of 64 bits.
std::optional<uint64_t> parse_decimal_u64(std::string_view s);

}  // namespace drel::base

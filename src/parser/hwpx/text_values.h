#pragma once
// Small text scanners of the HWPX readers.

#include <optional>
#include <string_view>

namespace drel::hwpx {

// The first piece of a text split at Unicode white space (leading white
// space skipped); nothing when there is none.
std::optional<std::string_view> first_word(std::string_view s);

// A decimal floating-point number: optional sign, digits with an optional
// fraction and exponent, or "inf"/"infinity"/"nan" in any case; the whole
// text must be the number.
std::optional<double> parse_f64(std::string_view s);

// Unicode White_Space.
bool is_unicode_space(char32_t c);

}  // namespace drel::hwpx

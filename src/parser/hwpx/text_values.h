#pragma once
// Small text scanners of the HWPX readers.

#include <optional>
#include <string_view>

#include "base/number_parse.h"

namespace drel::hwpx {

// The first piece of a text split at Unicode white space (leading white
// space skipped); nothing when there is none.
std::optional<std::string_view> first_word(std::string_view s);

using base::parse_f64;

// Unicode White_Space.
bool is_unicode_space(char32_t c);

}  // namespace drel::hwpx

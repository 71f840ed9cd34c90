#pragma once
// Compact JSON text written by hand.

#include <string>
#include <string_view>

namespace drel::base {

// Appends s (valid UTF-8) as a JSON string literal: quote, backslash and
// control characters escaped, everything else copied.
void append_json_string(std::string& out, std::string_view s);

}  // namespace drel::base

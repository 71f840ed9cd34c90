#pragma once
// Reading the positioned-layout input: one JSON value, read so that every
// input has exactly one reading.

#include <cstdint>
#include <span>

#include "smart_export/context.h"

namespace drel::smart_export {

// Inputs above this many bytes fail with "IR limit".
inline constexpr uint64_t kInputLimit = 134'217'728;
// Objects and arrays nest at most this deep.
inline constexpr size_t kInputNestingLimit = 128;

// The one JSON value of the input. Anything else fails with "Invalid IR":
// bytes after the value other than space, tab, LF and CR, nesting deeper than
// `nesting_limit` (refused while parsing, without recursion), a leading
// byte-order mark, a key repeated in one object, invalid UTF-8. Integers,
// unsigned integers and fractions stay apart (1 and 1.0 differ).
Result<Json> read_positioned_layout(std::span<const uint8_t> bytes, size_t nesting_limit = kInputNestingLimit);

// The input's "version": exactly the integer 1 (1.0 is another value), else
// "Unsupported IR". A top level that is not an object has no version.
Status check_layout_version(const Json& input);

}  // namespace drel::smart_export

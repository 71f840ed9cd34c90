#pragma once
// The exchange of the equation-signatures command: a JSON array of scripts in,
// the array of their signatures (or null) out.

#include <cstddef>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

namespace drel::cli {

inline constexpr size_t kEquationInputLimit = 8'388'608;

// The output array for an input document, compact and without a line feed;
// the error is the text that follows "Equation comparison failed: ".
std::expected<std::string, std::string> equation_signatures_json(std::string_view input);

// The same array handed to `sink` in pieces of about 64 KiB, so that a large
// output is never held whole. The input is read completely before the first
// piece: a malformed input gives its error and no output at all. A sink that
// returns false stops the writing; the error is then "write".
std::expected<void, std::string> write_equation_signatures(std::string_view input,
                                                           const std::function<bool(std::string_view)>& sink);

}  // namespace drel::cli

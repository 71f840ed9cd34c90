#pragma once
// The exchange of the equation-signatures command: a JSON array of scripts in,
// the array of their signatures (or null) out.

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace drel::cli {

inline constexpr size_t kEquationInputLimit = 8'388'608;

// The output array for an input document, compact and without a line feed;
// the error is the text that follows "Equation comparison failed: ".
std::expected<std::string, std::string> equation_signatures_json(std::string_view input);

}  // namespace drel::cli

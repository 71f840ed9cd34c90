#pragma once
// HWP equation scripts as word math: the script is checked by the equation
// engine's parser, parsed again into its syntax tree, and the tree mapped
// node by node onto Office Math nodes.

#include <cstdint>
#include <optional>
#include <string_view>

#include "renderer/equation/ast.h"
#include "worker/hwp_to_word/context.h"

namespace mirn::hwp_to_word {

inline constexpr size_t kEquationScriptLimit = 1'000'000;
inline constexpr uint64_t kEquationDepthLimit = 64;

// The math of one script, or "INVALID_EQUATION", "EQUATION_DEPTH",
// "EMPTY_OPERATOR".
Result<doc::MList> convert_equation_to_word(std::string_view script);

// One tree node at `depth` below the root, in the run style and colour in
// force there (both unset at the root). With `attach`, the items of each
// row are put together as a word equation holds them (a script on what it
// follows, a big operator's operand in the operator); the list returned
// itself may still hold a big operator whose operand follows it.
Result<doc::MList> convert_equation_node_to_word(const drel::equation::EqNode& node, uint64_t depth,
                                                 std::optional<doc::MathSty> style, std::optional<doc::Rgb> color,
                                                 bool attach = true);

// A run of `text`: upright when `plain`, else in `style`.
doc::MNode make_math_run(std::string text, std::optional<doc::MathSty> style, std::optional<doc::Rgb> color, bool plain);

// A growing delimiter around one element.
doc::MNode make_math_delimiter(std::optional<char32_t> begin, std::optional<char32_t> end, doc::MList body);

}  // namespace mirn::hwp_to_word

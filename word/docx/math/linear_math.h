#pragma once
// The linear equation format ("a/b", "x^2", "√(n&x)", "∑_(i=1)^n▒i",
// "■(a&b@c&d)" ...) parsed into equation nodes. The parser never fails:
// a character no rule takes becomes a run of its own, an unclosed bracket a
// group without its closing character, and when the nesting depth or the
// work budget runs out the rest of the input becomes one run, so every
// character read is kept.

#include <cstddef>
#include <string_view>

#include "word/doc/model.h"

namespace tressel::docx {

// Characters beyond the first 20,000 are ignored.
inline constexpr size_t kLinearMathMaxChars = 20'000;
// Work units: each expression, primary and operand parse, each expression
// and operand round, each script and each separator.
inline constexpr size_t kLinearMathMaxSteps = 400'000;
// Expression, primary and operand parses open at once.
inline constexpr size_t kLinearMathMaxDepth = 64;
// No script, limit, accent or fraction is built over a node whose tree
// already reaches this level (the node itself being level 1).
inline constexpr size_t kMathNodeGuardLevel = 32;

// The nodes of a linear-format text (UTF-8; invalid bytes read as U+FFFD).
doc::MList parse_linear_math(std::string_view text);

// Ends an operand; a run made only of these is an operator run.
bool is_linear_math_stop_char(char32_t c);

// True when the tree rooted at `node` holds a node at level 32 or deeper.
// Walks an explicit work list and stops at the first such node.
bool math_node_too_deep(const doc::MNode& node);

// Drops runs that are one space or only placeholders (U+2B1A, the empty
// run included) at every level, then merges neighbouring equal runs.
doc::MList prune_math_runs(doc::MList list);

}  // namespace tressel::docx

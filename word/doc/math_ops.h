#pragma once
// Operations on equation trees: merging neighbouring runs, visiting runs,
// linear-format equation text (slash fractions, underscore and caret
// scripts, radicals, n-ary operators, matrices ...), the equation-number
// test, and the preset line-dash names.
//
// Walks stop below nesting depth 64: a node list deeper than that is skipped
// and writes nothing.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "word/doc/model.h"

namespace tressel::doc {

inline constexpr uint32_t kMathDepthLimit = 64;

extern const std::array<std::string_view, 38> LINEAR_MATH_FUNCTION_NAMES;

// The node with each of its child lists replaced by f(list).
MNode map_math_children(MNode node, const std::function<MList(MList)>& f);

// Neighbouring runs with equal properties merged (a run with a break starts
// a new run), through the whole tree. No depth limit of its own: trees come
// from readers whose nesting is bounded.
MList normalize_math_nodes(MList nodes);

void for_each_math_run(const MList& nodes, const std::function<void(const MRun&)>& visit, uint32_t depth);
// The same walk with each run open to change.
void for_each_math_run(MList& nodes, const std::function<void(MRun&)>& visit, uint32_t depth);

// The nesting level of the deepest node list below `nodes` (0 when no node
// has a child list that holds anything), counted up to `cap` + 1 at most.
uint32_t math_list_depth(const MList& nodes, uint32_t cap = kMathDepthLimit);

void write_linear_math(const MList& nodes, std::string& out, uint32_t depth);
void write_math_operand(const MList& nodes, std::string& out, uint32_t depth);
void write_script_argument(const MList& nodes, std::string& out, uint32_t depth);
std::string linear_math_text(const MList& nodes);

// True when a top-level plain run holds "#" (an equation number mark).
bool math_runs_contain_hash(const MList& nodes);

// Preset line-dash names: the DrawingML reading gives none for an unknown
// name, the shape-line reading gives solid.
std::optional<PresetDash> parse_preset_dash(std::string_view name);
PresetDash parse_preset_dash_kind(std::string_view name);

// Word characters of the linear text: ".", ASCII digits and letters, and
// non-ASCII characters that are alphabetic or numeric.
bool is_linear_word_char(char32_t c);
// ASCII digits and letters, non-ASCII alphabetic or numeric characters.
bool is_linear_alnum(char32_t c);

}  // namespace tressel::doc

#pragma once
// Equation signatures: the canonical JSON text of a script's syntax tree, or
// nothing when the script is not a clean equation.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "renderer/equation/ast.h"

namespace drel::equation {

// The JSON value of a tree: {"Variant": fields}, "Newline" and "Empty" as strings.
nlohmann::json eq_node_to_json(const EqNode& node);
// Rows flattened into their parents, empty items and normal/thin spaces
// dropped, neighbouring texts joined.
nlohmann::json normalize_eq_json(nlohmann::json value);
// False when a fraction, stack, radical, decoration or font style lacks an operand.
bool eq_json_operands_complete(const nlohmann::json& value);
// The compact text form: no white space, members in byte order of their names.
std::string eq_json_text(const nlohmann::json& value);

// The same pass on the tree itself: rows flattened, empty items and
// normal/thin spaces dropped, neighbouring texts joined. Gives what
// normalize_eq_json gives for the tree's JSON value.
EqNode normalize_eq_tree(EqNode node);
bool eq_tree_operands_complete(const EqNode& node);
// The compact JSON text of a tree (as eq_json_text of its JSON value).
void append_eq_json_text(std::string& out, const EqNode& node);

std::optional<std::string> parse_equation_script(std::string_view script);
// The same signature appended to `out`; false (and `out` unchanged) when the
// script has none. Lets a caller reuse one buffer across many scripts.
bool append_equation_signature(std::string& out, std::string_view script);

}  // namespace drel::equation

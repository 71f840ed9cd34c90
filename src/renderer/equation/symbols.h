#pragma once
// Names of the equation language: symbols, functions, decorations and font
// styles. Each table is built once, on first use, and read-only afterwards.

#include <optional>
#include <string_view>

#include "renderer/equation/ast.h"

namespace drel::equation {

// What the tables say about one name (each member empty or unset where a
// table does not list it).
struct EqWordFacts {
    std::string_view symbol;           // the first symbol table listing the exact name
    std::string_view upper_symbol;     // the name as an upper-case form (constant, operator, big-operator, bracket)
    std::string_view operator_symbol;  // the operator table alone
    bool big_operator = false;
    bool function = false;
    std::optional<DecorationKind> decoration;
    std::optional<FontStyleKind> font_style;
};
// Null when no table lists the name.
const EqWordFacts* lookup_eq_word(std::string_view name);

// The character a symbol name stands for: the exact name in every symbol
// table, then its ASCII upper-case form in the constant, operator,
// big-operator and bracket tables.
std::optional<std::string_view> lookup_symbol(std::string_view name);
bool is_big_operator(std::string_view name);
bool is_function_name(std::string_view name);
std::optional<std::string_view> lookup_function_name(std::string_view name);
std::optional<DecorationKind> lookup_decoration(std::string_view name);
std::optional<FontStyleKind> lookup_font_style(std::string_view name);

// The operator table's character for an operator typed in the script
// ("<=" gives "≤"); "+-" and "-+" give "±" and "∓".
std::optional<std::string_view> lookup_operator_text(std::string_view op);

}  // namespace drel::equation

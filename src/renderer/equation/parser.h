#pragma once
// Parser of equation scripts: a token list in, one syntax tree out.
//
// The parser never fails. Missing pieces become `Empty` nodes and clear `ok`;
// callers that want a clean equation check `ok` and whether `pos` reached the
// `End` token. Brace groups, command words and infix operators ("over",
// "atop", "choose") each count one nesting level; a script nested deeper than
// kMaxEqNesting levels parses to `Empty` with `ok` cleared.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "renderer/equation/ast.h"
#include "renderer/equation/tokenizer.h"

namespace drel::equation {

inline constexpr uint32_t kMaxEqNesting = 128;

struct EqParser {
    std::vector<EqToken> tokens;
    size_t pos = 0;
    uint32_t depth = 0;  // command words and brace groups now open
    bool ok = true;
    bool too_deep = false;  // the nesting limit was passed somewhere
};

EqParser make_eq_parser(std::vector<EqToken> tokens);

// The tree of the whole script.
EqNode parse_eq_expression(EqParser& p);
// One row element: a token with its scripts, a brace group with its scripts,
// or what a command word builds.
EqNode parse_eq_element(EqParser& p);
// One operand: a brace group or a single token, without scripts or commands.
EqNode parse_eq_argument(EqParser& p);
// The brace group at the current "{".
EqNode parse_eq_group(EqParser& p);
// Reads "_"/"^" (or the words "sub"/"sup") after a base.
EqNode attach_eq_scripts(EqParser& p, EqNode base);
// An infix "over", "atop" or "choose" at the current token: binds the last
// item of `items` and the next element. Tells whether it did.
bool try_eq_infix(EqParser& p, std::vector<EqNode>& items);
// The node a command word builds (the word's token already consumed).
EqNode parse_eq_command(EqParser& p, std::string_view word);
// The bracket text after "left" or "right" (possibly empty).
std::string read_eq_bracket(EqParser& p);
// Keywords that are refused as plain operands (exact, case-sensitive).
bool is_structural_keyword(std::string_view text);

// Tokenizes and parses a script; the parser state is left for inspection.
EqNode parse_eq_script_tree(std::string_view script, EqParser* state = nullptr);

}  // namespace drel::equation

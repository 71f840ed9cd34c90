#pragma once
// Cuts an equation script into tokens. Never fails: every input gives a list
// that ends with exactly one `End` token.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace drel::equation {

enum class EqTokenKind : uint8_t {
    Word = 0,
    Number = 1,
    Operator = 2,
    Other = 3,
    LeftBrace = 4,
    RightBrace = 5,
    LeftParen = 6,
    RightParen = 7,
    LeftBracket = 8,
    RightBracket = 9,
    Underscore = 10,
    Caret = 11,
    LayoutMark = 12,
    Quoted = 13,
    End = 14,
};

struct EqToken {
    std::string text;
    size_t pos = 0;  // in characters (Unicode scalar values) from the script's start
    EqTokenKind kind = EqTokenKind::End;
};

struct EqTokenizer {
    std::u32string chars;
    size_t pos = 0;
};

// The characters of a UTF-8 text (invalid sequences become U+FFFD).
std::u32string eq_script_chars(std::string_view text);

EqToken next_eq_token(EqTokenizer& t);
std::vector<EqToken> tokenize_equation(EqTokenizer t);
std::vector<EqToken> tokenize_equation_str(std::string_view text);

}  // namespace drel::equation

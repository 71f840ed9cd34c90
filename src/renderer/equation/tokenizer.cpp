/*
 * Turns the UTF-8 text of an equation script into a list of tokens. The text is first decoded to
 * one array element per character; then next_eq_token is called repeatedly, each call skipping
 * blanks, cutting one token and moving the position past it. The first character and a short look
 * ahead choose the kind, and the order of the tests decides between longer and shorter readings.
 * Token positions count characters, so they are not byte offsets into the text.
 */
#include "renderer/equation/tokenizer.h"

#include <algorithm>

#include "base/utf.h"

namespace drel::equation {

namespace {

bool is_ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }
bool is_ascii_alnum(char32_t c) { return is_ascii_letter(c) || is_ascii_digit(c); }

std::string to_utf8(std::u32string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t c : s) {
        if (c < 0x80) out += static_cast<char>(c);
        else base::append_utf8(out, c);
    }
    return out;
}

// pos must not exceed s.size(), or the unsigned subtraction wraps round.
bool starts_with_at(const std::u32string& s, size_t pos, std::u32string_view prefix) {
    return s.size() - pos >= prefix.size() && std::u32string_view(s).substr(pos, prefix.size()) == prefix;
}

}  // namespace

std::u32string eq_script_chars(std::string_view text) {
    std::u32string chars;
    chars.reserve(text.size());
    size_t i = 0;
    // decode_utf8 moves i itself, while the ASCII branch does it by hand. "가+" is four bytes but
    // two characters, so its "+" gets position 1 and not 3.
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            chars.push_back(b);
            ++i;
        } else {
            chars.push_back(base::decode_utf8(text, i));
        }
    }
    return chars;
}

EqToken next_eq_token(EqTokenizer& t) {
    const std::u32string& s = t.chars;
    while (t.pos < s.size() && (s[t.pos] == U'\t' || s[t.pos] == U'\n' || s[t.pos] == U'\r' || s[t.pos] == U' '))
        ++t.pos;
    const size_t start = t.pos;
    // Used where the token's text is exactly what it covers; the quote and backslash branches
    // leave characters out and set text and position themselves.
    auto make = [&](EqTokenKind kind, size_t len) {
        EqToken tok{to_utf8(std::u32string_view(s).substr(start, len)), start, kind};
        t.pos = start + len;
        return tok;
    };
    // The position stays at the end, so further calls give End again.
    if (start >= s.size()) return EqToken{{}, start, EqTokenKind::End};
    const char32_t c = s[start];
    // Past the end the look ahead is 0, which matches none of the tests below.
    const char32_t n = start + 1 < s.size() ? s[start + 1] : 0;
    const char32_t m = start + 2 < s.size() ? s[start + 2] : 0;
    switch (c) {
        case U'{': return make(EqTokenKind::LeftBrace, 1);
        case U'}': return make(EqTokenKind::RightBrace, 1);
        case U'(': return make(EqTokenKind::LeftParen, 1);
        case U')': return make(EqTokenKind::RightParen, 1);
        case U'[': return make(EqTokenKind::LeftBracket, 1);
        case U']': return make(EqTokenKind::RightBracket, 1);
        case U'_': return make(EqTokenKind::Underscore, 1);
        case U'^': return make(EqTokenKind::Caret, 1);
        case U'#':
        case U'&':
        case U'`':
        case U'~': return make(EqTokenKind::LayoutMark, 1);
        default: break;
    }
    if (c == U'"') {
        // A quote without a partner takes the rest of the script, and two quotes in a row give a
        // token with empty text.
        size_t end = start + 1;
        while (end < s.size() && s[end] != U'"') ++end;
        EqToken tok{to_utf8(std::u32string_view(s).substr(start + 1, end - start - 1)), start, EqTokenKind::Quoted};
        t.pos = end < s.size() ? end + 1 : end;
        return tok;
    }
    // A backslash keeps a word whole and takes letters only: "\item" gives "item", where plain
    // "item" is cut into "it" and "em", and "\alpha2" gives "alpha" and the number 2.
    if (c == U'\\' && is_ascii_letter(n)) {
        size_t end = start + 1;
        while (end < s.size() && is_ascii_letter(s[end])) ++end;
        EqToken tok{to_utf8(std::u32string_view(s).substr(start + 1, end - start - 1)), start, EqTokenKind::Word};
        t.pos = end;
        return tok;
    }
    // Pairs are taken from the left: "+->" gives "+-" and ">", while "-->" gives "-" and "->".
    if (c == U'-' && n == U'>') return make(EqTokenKind::Operator, 2);
    // Plus-minus and minus-plus typed as two characters.
    if ((c == U'+' && n == U'-') || (c == U'-' && n == U'+')) return make(EqTokenKind::Operator, 2);
    // Triples have to be tested before pairs, or "<<<" would come out as "<<" and "<".
    if ((c == U'<' || c == U'>') && n == c && m == c) return make(EqTokenKind::Operator, 3);
    if ((n == U'=' && (c == U'<' || c == U'>' || c == U'!' || c == U'=')) || ((c == U'<' || c == U'>') && n == c))
        return make(EqTokenKind::Operator, 2);
    switch (c) {
        case U'!': case U'\'': case U'*': case U'+': case U',': case U'-': case U'.':
        case U'/': case U':': case U'<': case U'=': case U'>': case U'|':
            return make(EqTokenKind::Operator, 1);
        default: break;
    }
    if (is_ascii_digit(c)) {
        size_t end = start;
        while (end < s.size() && is_ascii_digit(s[end])) ++end;
        // A point joins the number only between digits, and once: "3." gives "3" and ".", and
        // "1.2.3" gives "1.2", "." and "3".
        if (end + 1 < s.size() && s[end] == U'.' && is_ascii_digit(s[end + 1])) {
            ++end;
            while (end < s.size() && is_ascii_digit(s[end])) ++end;
        }
        return make(EqTokenKind::Number, end - start);
    }
    if (is_ascii_letter(c)) {
        // Has to come before the "rm" test, which would cut "rmbold" into "rm" and "bold".
        if (starts_with_at(s, start, U"rmbold")) return make(EqTokenKind::Word, 6);
        // A style written against the next word is split off: "boldx" gives "bold" and "x".
        // Standing alone, "bold" is taken by the general scan below.
        if (starts_with_at(s, start, U"bold") && start + 4 < s.size() && is_ascii_alnum(s[start + 4]))
            return make(EqTokenKind::Word, 4);
        if ((starts_with_at(s, start, U"it") || starts_with_at(s, start, U"rm")) && start + 2 < s.size() &&
            is_ascii_alnum(s[start + 2]))
            return make(EqTokenKind::Word, 2);
        size_t end = start;
        while (end < s.size() && is_ascii_alnum(s[end])) ++end;
        return make(EqTokenKind::Word, end - start);
    }
    if (c < 0x80) return make(EqTokenKind::Other, 1);
    size_t end = start;
    while (end < s.size() && s[end] >= 0x80) ++end;
    return make(EqTokenKind::Other, end - start);
}

// Taking the tokenizer by value leaves the caller's position alone. The loop ends because each
// token other than End moves the position by at least one character.
std::vector<EqToken> tokenize_equation(EqTokenizer t) {
    std::vector<EqToken> tokens;
    // Never more tokens than characters, plus `End`; long scripts grow as usual.
    tokens.reserve(std::min<size_t>(t.chars.size() + 1, 256));
    while (true) {
        tokens.push_back(next_eq_token(t));
        if (tokens.back().kind == EqTokenKind::End) break;
    }
    return tokens;
}

std::vector<EqToken> tokenize_equation_str(std::string_view text) {
    return tokenize_equation(EqTokenizer{eq_script_chars(text), 0});
}

}  // namespace drel::equation

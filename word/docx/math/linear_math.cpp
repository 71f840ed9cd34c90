/*
 * Parses linear math text into a tree of math nodes by recursive descent. The text is decoded once
 * into an Input, which nested parsers share by reference with its lookup tables and step count; a
 * parser adds a range, a position and a depth. Expressions collect nodes in a list, and an
 * operator such as a fraction bar or a script takes its left side back out of that list. Past the
 * step or depth limit the rest of a range becomes plain text, so parsing gives no error. Space and
 * placeholder runs are pruned only after the parse, because the rules still look at spaces.
 */
#include "docx/math/linear_math.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/utf.h"
#include "docx/math/math_run.h"
#include "word/doc/math_ops.h"

namespace tressel::docx {

namespace {

using doc::MList;
using doc::MNode;
using doc::MRun;
namespace m = doc::math;

using drel::base::append_utf8;
using drel::base::decode_utf8;

// Stop characters as sorted, disjoint inclusive ranges.
constexpr std::pair<char32_t, char32_t> kStopRanges[] = {
    {U' ', U' '},           {U'#', U'#'},           {U'&', U'&'},           {U')', U')'},
    {U'*', U'-'},           {U'/', U'/'},           {U':', U'>'},           {U'@', U'@'},
    {U']', U']'},           {U'}', U'}'},           {0xA6, 0xA6},           {0xB1, 0xB1},
    {0xB7, 0xB7},           {0xD7, 0xD7},           {0xF7, 0xF7},           {0x2044, 0x2044},
    {0x2061, 0x2061},       {0x2190, 0x2199},       {0x219C, 0x219E},       {0x21A0, 0x21A0},
    {0x21A2, 0x21A3},       {0x21A6, 0x21A6},       {0x21A9, 0x21AD},       {0x21B0, 0x21B1},
    {0x21B6, 0x21B7},       {0x21BA, 0x21C4},       {0x21C6, 0x21CC},       {0x21D0, 0x21D5},
    {0x21DA, 0x21DB},       {0x21DD, 0x21DD},       {0x2208, 0x2209},       {0x220B, 0x220C},
    {0x2212, 0x2219},       {0x221D, 0x221D},       {0x2223, 0x222A},       {0x2234, 0x2238},
    {0x223A, 0x223C},       {0x2240, 0x2241},       {0x2243, 0x2245},       {0x2247, 0x2249},
    {0x224D, 0x2257},       {0x2259, 0x225A},       {0x225C, 0x2262},       {0x2264, 0x226B},
    {0x226D, 0x2273},       {0x2276, 0x2277},       {0x227A, 0x227D},       {0x2280, 0x228B},
    {0x228E, 0x229B},       {0x229E, 0x22A3},       {0x22A5, 0x22A5},       {0x22A8, 0x22AA},
    {0x22AC, 0x22AF},       {0x22B2, 0x22B5},       {0x22B8, 0x22B8},       {0x22BB, 0x22BD},
    {0x22C4, 0x22C6},       {0x22C8, 0x22CC},       {0x22CE, 0x22D3},       {0x22D8, 0x22D9},
    {0x22E0, 0x22E3},       {0x22E6, 0x22ED},       {0x2309, 0x2309},       {0x230B, 0x230B},
    {0x2502, 0x2502},       {0x2524, 0x2524},       {0x2592, 0x2592},       {0x27E7, 0x27E7},
    {0x27E9, 0x27E9},       {0x27F5, 0x27FA},       {0x27FC, 0x27FC},       {0x2A3F, 0x2A3F},
    {0x2A7D, 0x2A7E},       {0x3009, 0x3009},       {0x3017, 0x3017},
};

// Opening characters and their closers, sorted by opening character.
struct BracketPair {
    char32_t open;
    char32_t close;
};
// bracket_for_open searches this table by halving, so a new pair must go in at its sorted place.
// The single and double bars are their own closers and need the extra lookup in Input::next_same.
constexpr BracketPair kBracketPairs[] = {
    {U'(', U')'},         {U'[', U']'},         {U'{', U'}'},         {U'|', U'|'},
    {0x2016, 0x2016},     {0x2308, 0x2309},     {0x230A, 0x230B},     {0x27E6, 0x27E7},
    {0x27E8, 0x27E9},     {0x3008, 0x3009},     {0x3016, 0x3017},
};

// The bars are left out because they may also open a group. The tee ┤ is included, so it ends a
// nested expression like a bracket does.
constexpr char32_t kClosingBrackets[] = {U')', U']', U'}', 0x2309, 0x230B, 0x2524, 0x27E7, 0x27E9, 0x3009, 0x3017};

// Inclusive ranges, scanned one after another, so their order doesn't matter.
constexpr char32_t kNaryChars[][2] = {{0x220F, 0x2211}, {0x222B, 0x2233}, {0x22C0, 0x22C3},
                                      {0x2A00, 0x2A02}, {0x2A04, 0x2A04}, {0x2A06, 0x2A06},
                                      {0x2A0C, 0x2A0C}};

// After these names "_" gives a limit below the name; after other function names it gives a
// subscript.
constexpr std::string_view kLimitNames[] = {"lim", "max", "min", "sup", "inf", "det", "gcd", "Pr", "liminf", "limsup"};

constexpr char32_t kOpenDelimTee = 0x251C;   // ├
constexpr char32_t kCloseDelimTee = 0x2524;  // ┤
constexpr char32_t kSeparator = 0x2502;      // │
constexpr char32_t kOperandEnd = 0x2592;     // ▒
constexpr char32_t kFunctionApply = 0x2061;
constexpr char32_t kLimBelow = 0x252C;  // ┬
constexpr char32_t kLimAbove = 0x2534;  // ┴
constexpr char32_t kDoubleBar = 0x2016;
constexpr char32_t kWhiteBracketOpen = 0x3016;
constexpr char32_t kWhiteBracketClose = 0x3017;
constexpr char32_t kPlaceholder = 0x2B1A;
constexpr uint32_t kNone = UINT32_MAX;

bool contains(std::u32string_view set, char32_t c) { return set.find(c) != std::u32string_view::npos; }

bool is_closing_bracket(char32_t c) { return std::ranges::find(kClosingBrackets, c) != std::end(kClosingBrackets); }

const BracketPair* bracket_for_open(char32_t c) {
    const auto* it = std::ranges::lower_bound(kBracketPairs, c, {}, &BracketPair::open);
    return it != std::end(kBracketPairs) && it->open == c ? it : nullptr;
}

bool is_combining_mark(char32_t c) { return (c >= 0x300 && c <= 0x36F) || (c >= 0x20D0 && c <= 0x20FF); }
bool is_ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }
bool is_sign(char32_t c) { return c == '+' || c == '-' || c == 0xB1 || c == 0x2212 || c == 0x2213; }
bool is_nary_char(char32_t c) {
    for (const auto& r : kNaryChars)
        if (c >= r[0] && c <= r[1]) return true;
    return false;
}
bool is_fraction_bar(char32_t c) { return c == '/' || c == 0xA6 || c == 0x2044 || c == 0x2215; }
bool is_delimiter_char(char32_t c) {
    return c == '(' || c == ')' || c == '[' || c == ']' || c == '{' || c == '}' || c == '|' || c == kDoubleBar ||
           (c >= 0x2308 && c <= 0x230B) || (c >= 0x27E6 && c <= 0x27E9);
}
// Characters that begin a structure in `parse_math_entity`.
bool is_structure_char(char32_t c) {
    switch (c) {
        case 0xAF: case 0x2581: case 0x23B4: case 0x23B5: case 0x23DC: case 0x23DD: case 0x23DE: case 0x23DF:
        case 0x25A1: case 0x25AD: case 0x27E1: case 0x221A: case 0x221B: case 0x221C: case 0x25A0: case 0x2588:
            return true;
        default: return is_nary_char(c);
    }
}
// The library is asked only from 0xAA upwards; below that, ASCII letters are the only letters.
bool is_alphabetic_from_aa(char32_t c) {
    return is_ascii_letter(c) || (c >= 0xAA && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC));
}

bool is_function_name(std::u32string_view s) {
    if (s.size() > 6) return false;
    std::string a;
    for (char32_t c : s) a += static_cast<char>(c);
    return std::ranges::find(doc::LINEAR_MATH_FUNCTION_NAMES, a) != doc::LINEAR_MATH_FUNCTION_NAMES.end();
}
bool is_limit_name(std::string_view s) { return std::ranges::find(kLimitNames, s) != std::end(kLimitNames); }

MNode text_run(std::string text) { return MNode{new_math_run(std::move(text))}; }
MNode char_run(char32_t c) {
    std::string s;
    append_utf8(s, c);
    return text_run(std::move(s));
}
MNode plain_run(std::string text) {
    MRun r = new_math_run(std::move(text));
    r.sty = doc::MathSty::Plain;
    return MNode{std::move(r)};
}
std::string to_utf8(std::u32string_view s) {
    std::string out;
    for (char32_t c : s) append_utf8(out, c);
    return out;
}

// An empty target takes over the whole source vector; otherwise the nodes are moved across one by
// one.
void append(MList& to, MList from) {
    if (to.empty()) {
        to = std::move(from);
        return;
    }
    to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

const MRun* as_run(const MNode& n) { return std::get_if<MRun>(&n.v); }

// Operator runs mark where a numerator begins and where a script has no base to its left. A run
// with empty text counts as one, since the loop finds nothing against it.
bool is_operator_run(const MNode& n) {
    const MRun* r = as_run(n);
    if (!r) return false;
    for (size_t pos = 0; pos < r->text.size();)
        if (!is_linear_math_stop_char(decode_utf8(r->text, pos))) return false;
    return true;
}

// The separator is set only for two or more elements. An absent beg or end stands for a side
// without a visible bracket.
MNode group(std::optional<char32_t> beg, std::optional<char32_t> end, std::vector<MList> elems) {
    m::Delim d;
    d.beg = beg;
    d.end = end;
    if (elems.size() >= 2) d.sep = U'|';
    d.grow = true;
    d.shp_match = false;
    d.elems = std::move(elems);
    return MNode{std::move(d)};
}

// A one-element group in round brackets or without brackets gives its
// element; anything else stands alone.
MList unwrap(MNode n) {
    // The brackets only served to group the text, so a base or numerator such as "(a+b)" loses
    // them. Square brackets, or several elements, keep their group.
    if (auto* d = std::get_if<m::Delim>(&n.v); d && d->elems.size() == 1) {
        const bool parens = d->beg == U'(' && d->end == U')';
        const bool bare = !d->beg && !d->end;
        if (parens || bare) return std::move(d->elems[0]);
    }
    MList one;
    one.push_back(std::move(n));
    return one;
}

// A script of the other kind joins an existing one: "x_a" followed by "^b" becomes one node with
// both. A second script of the same kind wraps the first node as its base instead. Without a base
// the node gets an empty one.
MNode attach_math_script(std::optional<MNode> base, bool is_sup, MList arg) {
    if (base) {
        if (auto* s = std::get_if<m::Script>(&base->v)) {
            if (s->kind == doc::ScriptKind::Sub && is_sup) {
                s->kind = doc::ScriptKind::SubSup;
                s->sup = std::move(arg);
                return std::move(*base);
            }
            if (s->kind == doc::ScriptKind::Sup && !is_sup) {
                s->kind = doc::ScriptKind::SubSup;
                s->sub = std::move(arg);
                return std::move(*base);
            }
        }
    }
    m::Script s;
    s.kind = is_sup ? doc::ScriptKind::Sup : doc::ScriptKind::Sub;
    if (base) s.base.push_back(std::move(*base));
    (is_sup ? s.sup : s.sub) = std::move(arg);
    return MNode{std::move(s)};
}

// What one call of `parse_linear_math` shares with every nested parser: the
// input and the tables built over it once.
struct Input {
    std::u32string chars;
    // For each ├ the index of its matching ┤, else kNone (one stack pass).
    std::vector<uint32_t> tee_match;
    // For each | and ‖ the index of the next same character, else kNone.
    std::vector<uint32_t> next_same;
    // Counted across nested parsers, so the budget covers the whole input and not each range
    // separately.
    size_t steps = 0;

    explicit Input(std::string_view text) {
        chars.reserve(std::min(text.size(), kLinearMathMaxChars));
        // Characters past the limit are dropped, not kept as plain text.
        for (size_t pos = 0; pos < text.size() && chars.size() < kLinearMathMaxChars;) chars += decode_utf8(text, pos);
        tee_match.assign(chars.size(), kNone);
        next_same.assign(chars.size(), kNone);
        std::vector<uint32_t> open;
        uint32_t last_bar = kNone, last_double = kNone;
        // The stack pairs the innermost tees first. In "├a├b┤c┤" the tee at 2 gets 4 and the one
        // at 0 gets 6. A ┤ with nothing open is ignored, and a ├ left on the stack keeps kNone.
        for (uint32_t i = 0; i < chars.size(); ++i) {
            const char32_t c = chars[i];
            if (c == kOpenDelimTee) {
                open.push_back(i);
            } else if (c == kCloseDelimTee && !open.empty()) {
                tee_match[open.back()] = i;
                open.pop_back();
            } else if (c == U'|') {
                // Links each bar to the next one: in "|a|b|" index 0 gets 2, index 2 gets 4, and
                // the last keeps kNone.
                if (last_bar != kNone) next_same[last_bar] = i;
                last_bar = i;
            } else if (c == kDoubleBar) {
                if (last_double != kNone) next_same[last_double] = i;
                last_double = i;
            }
        }
    }
};

class LinearMathParser {
public:
    // The range runs from pos up to, but not including, end. The depth is handed in so that a
    // nested parser goes on counting from its parent.
    LinearMathParser(Input& in, size_t pos, size_t end, size_t depth) : in_(in), pos_(pos), end_(end), depth_(depth) {}

    // Without terminators an expression runs on to the end of the range. The push after it
    // consumes a character if one is left, so the loop moves forward.
    MList parse_all() {
        MList list;
        while (pos_ < end_) {
            append(list, parse_math_expression({}));
            if (pos_ < end_) list.push_back(char_run(in_.chars[pos_++]));
        }
        return list;
    }

private:
    // Restores the depth on every way out of a function, early returns included.
    struct DepthScope {
        explicit DepthScope(size_t& d) : d_(d) { ++d_; }
        ~DepthScope() { --d_; }
        DepthScope(const DepthScope&) = delete;
        DepthScope& operator=(const DepthScope&) = delete;
        size_t& d_;
    };

    bool at_end() const { return pos_ >= end_; }
    // Doesn't check the range, so the caller must know that the position is before the end.
    char32_t cur() const { return in_.chars[pos_]; }
    bool next_is(char32_t c) const { return pos_ < end_ && in_.chars[pos_] == c; }
    bool over_budget() const { return in_.steps > kLinearMathMaxSteps; }

    // Moving to the end of the range is what unwinds the recursion: the callers find nothing left
    // to read and return what they have.
    MList take_rest_as_math_text() {
        MList out;
        if (pos_ < end_) out.push_back(text_run(to_utf8(std::u32string_view(in_.chars).substr(pos_, end_ - pos_))));
        pos_ = end_;
        return out;
    }

    // Reads nodes up to a character of t and leaves that character for the caller. The depth is
    // counted by hand here, so each return has to lower it again.
    MList parse_math_expression(std::u32string_view t) {
        ++depth_;
        ++in_.steps;
        if (depth_ > kLinearMathMaxDepth || over_budget()) {
            --depth_;
            return take_rest_as_math_text();
        }
        MList list;
        while (pos_ < end_) {
            const char32_t c = cur();
            if (contains(t, c)) break;
            // Inside a group a closing bracket that isn't the group's own ends the expression too.
            // In "(a]" the group stops before "]" and stays without a closer; at the top level t
            // is empty, so "]" then becomes an ordinary character.
            if (is_closing_bracket(c) && !t.empty()) break;
            ++in_.steps;
            if (over_budget()) {
                append(list, take_rest_as_math_text());
                break;
            }
            if (is_fraction_bar(c)) {
                fraction_rule(list, c, t);
            } else if (c == U'^' || c == U'_') {
                script_rule(list, c, t);
            } else if (c == kLimBelow || c == kLimAbove) {
                ++pos_;
                MList lim = parse_linear_math_primary(t);
                // Limits, marks, scripts and fractions wrap a node already read, so a long chain
                // of them deepens the tree without deepening the recursion. Past the guard level
                // the operator is kept as a plain character.
                if (!list.empty() && math_node_too_deep(list.back())) {
                    list.push_back(char_run(c));
                    append(list, std::move(lim));
                    continue;
                }
                m::Lim l;
                l.upper = c == kLimAbove;
                // With nothing before the operator the base stays empty.
                if (!list.empty()) {
                    l.e = unwrap(std::move(list.back()));
                    list.pop_back();
                }
                l.lim = std::move(lim);
                list.push_back(MNode{std::move(l)});
            } else if (is_combining_mark(c)) {
                // The mark follows its letter in the text, so the last node is taken back as the
                // base of the accent.
                ++pos_;
                if (!list.empty() && math_node_too_deep(list.back())) {
                    list.push_back(char_run(c));
                    continue;
                }
                m::Acc a;
                a.chr = c;
                if (!list.empty()) {
                    a.e = unwrap(std::move(list.back()));
                    list.pop_back();
                }
                list.push_back(MNode{std::move(a)});
            } else if (c == U' ') {
                ++pos_;
                // The space stays in the list for now, since script_rule reads it as "no base
                // here"; prune_math_runs drops it later.
                list.push_back(text_run(" "));
            } else if (c == kFunctionApply || c == kOperandEnd) {
                // An apply sign or operand end that no rule has consumed has nothing left to end,
                // so it disappears.
                ++pos_;
            } else {
                append(list, parse_math_entity(t));
            }
        }
        --depth_;
        return list;
    }

    // The numerator is what follows the last operator run: in "a+b/c" it is b alone. An earlier
    // fraction is no operator run, so "1/2/3" becomes 1/2 over 3.
    void fraction_rule(MList& list, char32_t c, std::u32string_view t) {
        ++pos_;
        size_t k = list.size();
        while (k > 0 && !is_operator_run(list[k - 1])) --k;
        // Tested before anything is moved out, so the list is still whole when the bar is kept as
        // a character.
        for (size_t i = k; i < list.size(); ++i)
            if (math_node_too_deep(list[i])) {
                list.push_back(char_run(c));
                return;
            }
        MList num(std::make_move_iterator(list.begin() + static_cast<ptrdiff_t>(k)),
                  std::make_move_iterator(list.end()));
        list.resize(k);
        // Only a lone node can lose its round brackets; in "a(b)/c" the numerator has two nodes
        // and keeps them.
        if (num.size() == 1) num = unwrap(std::move(num[0]));
        m::Frac f;
        f.kind = c == U'/'      ? doc::FracType::Bar
                 : c == 0x2044 ? doc::FracType::Skewed
                 : c == 0x2215 ? doc::FracType::Linear
                               : doc::FracType::NoBar;
        f.num = std::move(num);
        f.den = parse_math_operand(t);
        list.push_back(MNode{std::move(f)});
    }

    // Reads "^x" and "_y" arguments up to the first other character; a later
    // argument of the same kind is appended to the earlier one. A ▒ that ends
    // the scripts is consumed.
    void read_leading_scripts(MList& sub, MList& sup, bool& sub_given, bool& sup_given, std::u32string_view t) {
        while (next_is(U'^') || next_is(U'_')) {
            const bool is_sup = cur() == U'^';
            ++pos_;
            append(is_sup ? sup : sub, parse_linear_math_primary(t));
            (is_sup ? sup_given : sub_given) = true;
        }
        if (next_is(kOperandEnd)) ++pos_;
    }

    // Called with the position still on "^" or "_". A script with nothing to its left belongs to
    // what follows: "_1^2▒X" gives X with 1 and 2 in front of it.
    void script_rule(MList& list, char32_t c, std::u32string_view t) {
        bool pre = list.empty();
        if (!pre) {
            const MRun* r = as_run(list.back());
            // A space or an operator can't carry a script, so one after it counts as leading. A
            // run with "#" is the exception and does serve as a base.
            pre = r && (r->text == " " || (is_operator_run(list.back()) && r->text.find('#') == std::string::npos));
        }
        if (pre) {
            m::Script s;
            s.kind = doc::ScriptKind::Pre;
            bool sub_given = false, sup_given = false;
            read_leading_scripts(s.sub, s.sup, sub_given, sup_given, t);
            s.base = parse_math_operand(t);
            list.push_back(MNode{std::move(s)});
            return;
        }
        ++pos_;
        // The argument is read before the depth guard, so the same text is consumed whichever way
        // the guard decides.
        MList arg = parse_linear_math_primary(t);
        if (math_node_too_deep(list.back())) {
            list.push_back(char_run(c));
            append(list, std::move(arg));
            return;
        }
        MNode base = std::move(list.back());
        list.pop_back();
        list.push_back(attach_math_script(std::move(base), c == U'^', std::move(arg)));
    }

    // Reads one item at the current position. Unless the range is at its end, each path consumes
    // at least one character, which keeps the calling loops moving.
    MList parse_math_entity(std::u32string_view t) {
        if (at_end()) return {};
        const char32_t c = cur();
        MList out;
        // A bar opens a group only if the same bar follows within this range. The table covers the
        // whole input, so the index must also be compared with end_. A lone bar falls through to
        // an ordinary character.
        if (c != U'|' && c != kDoubleBar) {
            if (const BracketPair* bp = bracket_for_open(c)) {
                ++pos_;
                const char32_t closers[] = {bp->close};
                out.push_back(parse_math_delimited_group(c, closers));
                return out;
            }
        } else if (in_.next_same[pos_] != kNone && in_.next_same[pos_] < end_) {
            ++pos_;
            const char32_t closers[] = {c};
            out.push_back(parse_math_delimited_group(c, closers));
            return out;
        }
        if (c == kOpenDelimTee) {
            ++pos_;
            // A matched ├ gives its content as an exact range. Without a match in range nothing
            // has been consumed, and the group is read as one without an opening character that
            // ends at any of the closers below.
            if (auto g = parse_linear_math_delimited()) {
                out.push_back(std::move(*g));
                return out;
            }
            static constexpr char32_t kTeeClosers[] = {U')', U']', U'}', 0x27E9, 0x2309, 0x230B, U'|', kDoubleBar};
            out.push_back(parse_math_delimited_group(std::nullopt, kTeeClosers));
            return out;
        }
        if (is_structure_char(c)) {
            // No node means that nothing was consumed, so the character goes on to the ordinary
            // path.
            if (auto node = parse_structure(c, t)) {
                out.push_back(std::move(*node));
                return out;
            }
        }
        if (is_ascii_letter(c)) return parse_math_function(t);
        ++pos_;
        out.push_back(char_run(c));
        return out;
    }

    // The structure after a structure character; none (nothing consumed)
    // for ■ and █ without "(" at once.
    std::optional<MNode> parse_structure(char32_t c, std::u32string_view t) {
        if (c == 0x25A0 || c == 0x2588) {
            if (pos_ + 1 >= end_ || in_.chars[pos_ + 1] != U'(') return std::nullopt;
            // Skips the sign and its "(". Inside, "@" and "&" come back as runs of their own,
            // which parse_math_array_rows then uses as row and cell marks.
            pos_ += 2;
            const char32_t close[] = {U')'};
            MList list = parse_math_expression(std::u32string_view(close, 1));
            // The bracket may be missing at the end of the range, or the expression may have
            // stopped at another closing bracket, which is left unread.
            if (next_is(U')')) ++pos_;
            return parse_math_array_rows(std::move(list), c == 0x25A0);
        }
        ++pos_;
        switch (c) {
            case 0xAF:
            case 0x2581: {
                m::Bar b;
                b.top = c == 0xAF;
                b.e = parse_math_operand(t);
                return MNode{std::move(b)};
            }
            case 0x23B4: case 0x23DC: case 0x23DE: case 0x23B5: case 0x23DD: case 0x23DF: {
                m::GroupChr g;
                g.chr = c;
                g.top = c == 0x23B4 || c == 0x23DC || c == 0x23DE;
                // While this count is above zero, parse_math_scripts leaves ┬ and ┴ alone. In
                // "⏞(x)┴n" the limit therefore lands on the whole brace and not on x; the
                // expression loop attaches it afterwards.
                ++group_chr_depth_;
                g.e = parse_math_operand(t);
                --group_chr_depth_;
                return MNode{std::move(g)};
            }
            case 0x25A1: {
                m::Boxed b;
                b.e = parse_math_operand(t);
                return MNode{std::move(b)};
            }
            case 0x25AD: {
                m::BorderBox b;
                b.e = parse_math_operand(t);
                return MNode{std::move(b)};
            }
            case 0x27E1: {
                m::Phant p;
                p.show = false;
                p.e = parse_math_operand(t);
                return MNode{std::move(p)};
            }
            case 0x221A: case 0x221B: case 0x221C: return radical(c, t);
            default: return nary(c, t);
        }
    }

    MNode radical(char32_t c, std::u32string_view t) {
        m::Rad r;
        // The cube and fourth root signs bring their own degree, which a written degree replaces.
        if (c == 0x221B) r.deg.push_back(text_run("3"));
        if (c == 0x221C) r.deg.push_back(text_run("4"));
        MList body = parse_math_operand(t);
        const auto amp = std::ranges::find_if(body, [](const MNode& n) {
            const MRun* run = as_run(n);
            return run && run->text == "&";
        });
        // The first "&" divides degree from radicand: "√(3&x)" gives degree 3 and radicand x. It
        // is found only as a direct node of the operand, not inside a nested group.
        if (amp != body.end()) {
            r.deg.assign(std::make_move_iterator(body.begin()), std::make_move_iterator(amp));
            r.e.assign(std::make_move_iterator(amp + 1), std::make_move_iterator(body.end()));
        } else {
            r.e = std::move(body);
        }
        r.deg_hide = r.deg.empty();
        return MNode{std::move(r)};
    }

    MNode nary(char32_t c, std::u32string_view t) {
        m::Nary n;
        n.chr = c;
        n.grow = false;
        bool sub_given = false, sup_given = false;
        read_leading_scripts(n.sub, n.sup, sub_given, sup_given, t);
        // A space right after the scripts means that the operator has no operand; what follows the
        // space stays in the surrounding list. In "∑_(i=1)^n▒x" the ▒ is already consumed, so x
        // becomes the operand.
        if (!next_is(U' ')) n.e = parse_math_operand(t);
        // Only a script that wasn't written is hidden; one written but empty keeps its place.
        n.sub_hide = !sub_given;
        n.sup_hide = !sup_given;
        return MNode{std::move(n)};
    }

    // Reads a function name with its scripts and argument. A name must be the whole run of letters
    // from here on.
    MList parse_math_function(std::u32string_view t) {
        size_t n = 0;
        // Function names have at most six letters: a longer letter sequence
        // is no name, so the scan stops at seven.
        while (n < 7 && pos_ + n < end_ && is_ascii_letter(in_.chars[pos_ + n])) ++n;
        const std::u32string_view name(in_.chars.data() + pos_, n);
        MList out;
        if (!is_function_name(name)) {
            // Only one letter is taken, so a name that begins further on in the same letters can
            // still be found by the next call.
            out.push_back(char_run(in_.chars[pos_++]));
            return out;
        }
        const std::string ascii = to_utf8(name);
        pos_ += n;
        MList nodes;
        nodes.push_back(plain_run(ascii));
        if (!at_end()) {
            const char32_t c = cur();
            if (c == U'_' && is_limit_name(ascii)) {
                ++pos_;
                m::Lim l;
                l.upper = false;
                l.e = std::move(nodes);
                l.lim = parse_linear_math_primary(t);
                nodes.clear();
                nodes.push_back(MNode{std::move(l)});
            } else if (c == U'^' || c == U'_') {
                ++pos_;
                // The scripts belong to the name, not to the argument. One more script may follow,
                // and if it is of the other kind attach_math_script joins both in one node.
                MNode s = attach_math_script(std::move(nodes[0]), c == U'^', parse_linear_math_primary(t));
                if (next_is(U'^') || next_is(U'_')) {
                    const bool is_sup = cur() == U'^';
                    ++pos_;
                    s = attach_math_script(std::move(s), is_sup, parse_linear_math_primary(t));
                }
                nodes.clear();
                nodes.push_back(std::move(s));
            } else if (c == kLimBelow || c == kLimAbove) {
                ++pos_;
                m::Lim l;
                l.upper = c == kLimAbove;
                l.e = std::move(nodes);
                l.lim = parse_linear_math_primary(t);
                nodes.clear();
                nodes.push_back(MNode{std::move(l)});
            }
        }
        // One separator between name and argument is consumed; a second space would stop the
        // argument from being read.
        if (next_is(U' ') || next_is(kFunctionApply) || next_is(kOperandEnd)) ++pos_;
        if (!at_end()) {
            const char32_t c2 = cur();
            // A stop character means that the name stands alone, except for a sign, which may
            // begin the argument as in "sin -x". Terminators and closing brackets are left for the
            // caller.
            if (!contains(t, c2) && !is_closing_bracket(c2) &&
                (!is_linear_math_stop_char(c2) || c2 == U'+' || c2 == U'-' || c2 == 0x2212)) {
                MList arg = parse_math_operand(t);
                if (!arg.empty()) {
                    m::Func f;
                    f.name = std::move(nodes);
                    f.e = std::move(arg);
                    MList one;
                    one.push_back(MNode{std::move(f)});
                    return one;
                }
            }
        }
        return nodes;
    }

    // Reads the argument of a script or limit, which is shorter than an operand: "x^2+1" raises
    // only the 2, while "x^ab" takes the whole word. An empty result from a space, terminator or
    // closing bracket consumes nothing.
    MList parse_linear_math_primary(std::u32string_view t) {
        ++in_.steps;
        if (over_budget() || depth_ > kLinearMathMaxDepth) return take_rest_as_math_text();
        DepthScope scope(depth_);
        if (at_end()) return {};
        const char32_t c = cur();
        MList out;
        if (c == U'(' || c == kWhiteBracketOpen) {
            ++pos_;
            const char32_t closers[] = {c == U'(' ? U')' : kWhiteBracketClose};
            MNode g = parse_math_delimited_group(c, closers);
            auto& d = std::get<m::Delim>(g.v);
            // The brackets go only if the group holds one element and was closed, so "(a" keeps
            // its bracket. White brackets never set an end, hence the separate test.
            if (d.elems.size() == 1 && (c != U'(' || d.end == U')')) return std::move(d.elems[0]);
            out.push_back(std::move(g));
            return out;
        }
        if (c == U'[' || c == U'{' || c == 0x2308 || c == 0x230A || c == 0x27E6 || c == 0x27E8 || c == 0x3008 ||
            is_structure_char(c))
            return parse_math_entity(t);
        // A number takes the letters and dots after it as well, so "2.5x" is one run.
        if (is_ascii_digit(c)) {
            const size_t start = pos_;
            while (pos_ < end_ && (cur() == U'.' || doc::is_linear_alnum(cur()))) ++pos_;
            out.push_back(text_run(to_utf8(std::u32string_view(in_.chars).substr(start, pos_ - start))));
            return out;
        }
        // A sign stays with its argument, as in "x^-1", if something other than a stop character
        // follows it.
        if (is_sign(c) && pos_ + 1 < end_ && !is_linear_math_stop_char(in_.chars[pos_ + 1])) {
            ++pos_;
            out.push_back(char_run(c));
            append(out, parse_linear_math_primary(t));
            return out;
        }
        if (is_alphabetic_from_aa(c)) {
            const size_t start = pos_;
            while (pos_ < end_ && doc::is_linear_alnum(cur())) ++pos_;
            const std::u32string_view word = std::u32string_view(in_.chars).substr(start, pos_ - start);
            out.push_back(is_function_name(word) ? plain_run(to_utf8(word)) : text_run(to_utf8(word)));
            return out;
        }
        if (c == U' ' || contains(t, c) || is_closing_bracket(c)) return {};
        ++pos_;
        out.push_back(char_run(c));
        return out;
    }

    // Reads a denominator, radicand, function argument or similar part, up to a terminator or stop
    // character: in "a/bc+d" it is b and c. If it begins with a round or white bracket, it ends
    // after that group and its scripts, so "a/(b)c" has only b below the bar.
    MList parse_math_operand(std::u32string_view t) {
        ++in_.steps;
        if (over_budget() || depth_ > kLinearMathMaxDepth) return take_rest_as_math_text();
        DepthScope scope(depth_);
        MList list;
        if (next_is(U'(') || next_is(kWhiteBracketOpen)) {
            const char32_t c = cur();
            ++pos_;
            const char32_t closers[] = {c == U'(' ? U')' : kWhiteBracketClose};
            MNode g = parse_math_delimited_group(c, closers);
            auto& d = std::get<m::Delim>(g.v);
            if (d.elems.size() == 1 && (c != U'(' || d.end == U')'))
                list = std::move(d.elems[0]);
            else
                list.push_back(std::move(g));
            parse_math_scripts(list, t, true);
            return list;
        }
        // A minus or plus is itself a stop character, so the loop below would end on it at once;
        // taking it first lets "1/-x" have -x as its denominator.
        if (!at_end() && is_sign(cur()) && pos_ + 1 < end_ && !is_linear_math_stop_char(in_.chars[pos_ + 1])) {
            list.push_back(char_run(cur()));
            ++pos_;
        }
        while (!at_end()) {
            const char32_t c = cur();
            if (contains(t, c) || is_linear_math_stop_char(c)) break;
            ++in_.steps;
            if (over_budget() || depth_ > kLinearMathMaxDepth) break;
            MList e = parse_math_entity(t);
            if (e.empty()) break;
            append(list, std::move(e));
            parse_math_scripts(list, t, false);
        }
        // With nothing read yet, a stop character can be the operand itself: "1/=" puts "=" below
        // the bar. Characters that divide or close something are excluded and left to the caller.
        if (list.empty() && !at_end()) {
            static constexpr std::u32string_view kNotAlone =
                U" #&)/@]}\u00A6\u2044\u2215\u2309\u230B\u2502\u2524\u2592\u27E7\u27E9\u3009\u3017";
            const char32_t c = cur();
            if (!contains(t, c) && !contains(kNotAlone, c)) {
                ++pos_;
                list.push_back(char_run(c));
            }
        }
        return list;
    }

    // Attaches the scripts, limits and marks that follow an operand. With whole set, the full list
    // is the base, as after a bracketed operand; otherwise only the last node is.
    void parse_math_scripts(MList& list, std::u32string_view t, bool whole) {
        while (!at_end()) {
            const char32_t c = cur();
            ++in_.steps;
            if (over_budget() || depth_ >= kLinearMathMaxDepth + 1) break;
            const bool lim = c == kLimBelow || c == kLimAbove;
            if (!(c == U'^' || c == U'_' || is_combining_mark(c) || (lim && group_chr_depth_ == 0))) break;
            ++pos_;
            bool guard = false;
            if (whole)
                guard = std::ranges::any_of(list, [](const MNode& n) { return math_node_too_deep(n); });
            else
                guard = !list.empty() && math_node_too_deep(list.back());
            if (guard) {
                list.push_back(char_run(c));
                // A combining mark has no argument, so there is nothing more to read for it.
                if (!is_combining_mark(c)) append(list, parse_linear_math_primary(t));
                continue;
            }
            std::optional<MNode> base;
            if (whole) {
                if (list.size() == 1) {
                    base = std::move(list[0]);
                } else if (list.size() > 1) {
                    std::vector<MList> elems;
                    // A base has to be a single node, so several nodes are put into a group
                    // without visible brackets.
                    elems.push_back(std::move(list));
                    base = group(std::nullopt, std::nullopt, std::move(elems));
                }
                list.clear();
            } else if (!list.empty()) {
                base = std::move(list.back());
                list.pop_back();
            }
            if (lim) {
                m::Lim l;
                l.upper = c == kLimAbove;
                l.lim = parse_linear_math_primary(t);
                if (base) l.e.push_back(std::move(*base));
                list.push_back(MNode{std::move(l)});
            } else if (is_combining_mark(c)) {
                m::Acc a;
                a.chr = c;
                if (base) a.e = unwrap(std::move(*base));
                list.push_back(MNode{std::move(a)});
            } else {
                MList arg = parse_linear_math_primary(t);
                list.push_back(attach_math_script(std::move(base), c == U'^', std::move(arg)));
            }
        }
    }

    // Called with the position already past the opening character. Besides the closers, ┤ also
    // ends the group and │ begins a new element, so "(a│b)" has two elements.
    MNode parse_math_delimited_group(std::optional<char32_t> open, std::span<const char32_t> closers) {
        // At most eight closers: the terminators fit a small buffer.
        std::array<char32_t, 10> buf{};
        const size_t n = std::min<size_t>(closers.size(), buf.size() - 2);
        std::copy_n(closers.begin(), n, buf.begin());
        buf[n] = kCloseDelimTee;
        buf[n + 1] = kSeparator;
        const std::u32string_view terms(buf.data(), n + 2);
        std::vector<MList> elems;
        std::optional<char32_t> end;
        while (true) {
            elems.push_back(parse_math_expression(terms));
            if (at_end()) break;
            const char32_t c = cur();
            if (c == kSeparator) {
                ++pos_;
                ++in_.steps;
                if (over_budget() || depth_ > kLinearMathMaxDepth) break;
                continue;
            }
            if (c == kCloseDelimTee) {
                // The tee ends the group without becoming a visible closing character.
                ++pos_;
                break;
            }
            if (std::ranges::find(closers, c) != closers.end()) {
                ++pos_;
                // White brackets only group, so neither of them is stored in the node.
                if (c != kWhiteBracketClose) end = c;
                break;
            }
            // A closing bracket of another kind stays unread for an outer group, and this group
            // has no end character.
            break;
        }
        if (open == kWhiteBracketOpen) open.reset();
        return group(open, end, std::move(elems));
    }

    std::optional<MNode> parse_linear_math_delimited() {
        if (at_end()) return std::nullopt;
        // The caller has just stepped past ├, so its index is one less than the position.
        const uint32_t match = in_.tee_match[pos_ - 1];
        if (match == kNone || match >= end_) return std::nullopt;
        size_t lo = pos_, hi = match;
        // This parser jumps past ┤ now; the content is read by a nested parser over its own range.
        pos_ = match + 1;
        const std::u32string_view s(in_.chars);
        std::optional<char32_t> beg, end;
        // A closing character may open here and the other way round, so "├]a,b[┤" keeps its
        // reversed brackets.
        if (lo < hi && is_delimiter_char(s[lo])) {
            beg = s[lo++];
            // A single delimiter counts as the opening one, around one empty element.
            if (lo == hi) {
                std::vector<MList> one(1);
                return group(beg, std::nullopt, std::move(one));
            }
        }
        if (lo < hi && is_delimiter_char(s[hi - 1])) {
            const char32_t d = s[hi - 1];
            char32_t partner = 0;
            switch (d) {
                case U')': partner = U'('; break;
                case U']': partner = U'['; break;
                case U'}': partner = U'{'; break;
                case 0x2309: partner = 0x2308; break;
                case 0x230B: partner = 0x230A; break;
                case 0x27E7: partner = 0x27E6; break;
                case 0x27E9: partner = 0x27E8; break;
                default: break;
            }
            bool take = true;
            if (partner != 0 && hi - lo > 1) {
                const auto before = s.substr(lo, hi - 1 - lo);
                const auto partners = std::ranges::count(before, partner);
                const auto same = std::ranges::count(before, d);
                // A last bracket that closes something inside the content isn't the group's own.
                // In "├(f(x)┤" the text before it has one "(" and no ")", so it stays with f(x).
                // In "├(f(x))┤" the counts are equal and the last one closes the group.
                take = partners <= same;
            }
            if (take) {
                end = d;
                --hi;
            }
        }
        // The narrower range keeps an unclosed bracket in the content from reading past the ┤.
        LinearMathParser nested(in_, lo, hi, depth_ + 1);
        std::vector<MList> elems(1);
        constexpr char32_t kSep[] = {kSeparator};
        while (nested.pos_ < nested.end_) {
            append(elems.back(), nested.parse_math_expression(std::u32string_view(kSep, 1)));
            if (nested.pos_ < nested.end_) {
                const char32_t c = nested.cur();
                ++nested.pos_;
                // │ begins the next element; another character that stopped the expression, such
                // as a stray closing bracket, is kept as text.
                if (c == kSeparator)
                    elems.emplace_back();
                else
                    elems.back().push_back(char_run(c));
            }
            ++in_.steps;
            if (over_budget() || nested.depth_ > kLinearMathMaxDepth) break;
        }
        // Adds nothing after a normal end; after the limit it keeps the unread content as text.
        append(elems.back(), nested.take_rest_as_math_text());
        return group(beg, end, std::move(elems));
    }

    // "@" begins a row in both forms, while "&" begins a cell only in a matrix: "■(a&b@c&d)" has
    // two rows of two cells. In an equation array "&" stays in the row as a run. Rows may differ
    // in length, as nothing is padded here.
    MNode parse_math_array_rows(MList list, bool is_matrix) {
        std::vector<std::vector<MList>> rows(1, std::vector<MList>(1));
        for (MNode& n : list) {
            const MRun* r = as_run(n);
            if (r && r->text == "@") {
                rows.emplace_back(1);
            } else if (is_matrix && r && r->text == "&") {
                rows.back().emplace_back();
            } else {
                rows.back().back().push_back(std::move(n));
            }
        }
        if (is_matrix) {
            m::Matrix mx;
            mx.rows = std::move(rows);
            return MNode{std::move(mx)};
        }
        m::EqArr a;
        for (auto& cells : rows) {
            MList row;
            for (auto& cell : cells) append(row, std::move(cell));
            a.rows.push_back(std::move(row));
        }
        return MNode{std::move(a)};
    }

    Input& in_;
    size_t pos_;
    size_t end_;
    size_t depth_;
    // A count and not a flag, because group characters can be nested.
    size_t group_chr_depth_ = 0;
};

// A run with empty text passes as well, so pruning drops it too.
bool is_placeholder_run(const MRun& r) {
    for (size_t pos = 0; pos < r.text.size();)
        if (decode_utf8(r.text, pos) != kPlaceholder) return false;
    return true;
}

// Drops the space and placeholder runs in place, at every level.
MList prune_only(MList list) {
    // Nodes to keep move forward to this index, which is never ahead of the node being read. When
    // both are the same node the move is skipped, so a node isn't moved onto itself.
    size_t kept = 0;
    for (MNode& n : list) {
        if (const MRun* r = as_run(n)) {
            if (r->text == " " || is_placeholder_run(*r)) continue;
        } else {
            static const std::function<MList(MList)> prune = prune_only;
            n = doc::map_math_children(std::move(n), prune);
        }
        if (&list[kept] != &n) list[kept] = std::move(n);
        ++kept;
    }
    list.erase(list.begin() + static_cast<ptrdiff_t>(kept), list.end());
    return list;
}

}  // namespace

// Takes the last range that begins at or before c, the only one that can hold it because the
// ranges are sorted and disjoint. For "+" that is "*" to "-", so it stops; "." finds the same
// range but lies just past its end, so it doesn't.
bool is_linear_math_stop_char(char32_t c) {
    const auto* it = std::ranges::upper_bound(kStopRanges, c, {}, &std::pair<char32_t, char32_t>::first);
    if (it == std::begin(kStopRanges)) return false;
    --it;
    return c <= it->second;
}

// Walks the tree with its own work list instead of recursion, counting the given node as level 1,
// and returns at the first node that reaches the guard level.
bool math_node_too_deep(const MNode& node) {
    std::vector<std::pair<const MNode*, size_t>> work;
    work.emplace_back(&node, 1);
    while (!work.empty()) {
        const auto [n, level] = work.back();
        work.pop_back();
        if (level >= kMathNodeGuardLevel) return true;
        const auto push = [&](const MList& list) {
            for (const MNode& child : list) work.emplace_back(&child, level + 1);
        };
        std::visit(
            [&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, m::Frac>) {
                    push(x.num);
                    push(x.den);
                } else if constexpr (std::is_same_v<T, m::Script>) {
                    push(x.base);
                    push(x.sub);
                    push(x.sup);
                } else if constexpr (std::is_same_v<T, m::Rad>) {
                    push(x.deg);
                    push(x.e);
                } else if constexpr (std::is_same_v<T, m::Nary>) {
                    push(x.sub);
                    push(x.sup);
                    push(x.e);
                } else if constexpr (std::is_same_v<T, m::Delim>) {
                    for (const MList& el : x.elems) push(el);
                } else if constexpr (std::is_same_v<T, m::Func>) {
                    push(x.name);
                    push(x.e);
                } else if constexpr (std::is_same_v<T, m::Lim>) {
                    push(x.e);
                    push(x.lim);
                } else if constexpr (std::is_same_v<T, m::EqArr>) {
                    for (const MList& row : x.rows) push(row);
                } else if constexpr (std::is_same_v<T, m::Matrix>) {
                    for (const auto& row : x.rows)
                        for (const MList& cell : row) push(cell);
                } else if constexpr (!std::is_same_v<T, MRun>) {
                    // The remaining kinds have a single child list, e. A kind added without that
                    // member won't compile until it gets a branch of its own.
                    push(x.e);
                }
            },
            n->v);
    }
    return false;
}

// Pruning comes first, so the normalising step no longer meets the runs that only served the
// parser.
MList prune_math_runs(MList list) { return doc::normalize_math_nodes(prune_only(std::move(list))); }

MList parse_linear_math(std::string_view text) {
    Input in(text);
    LinearMathParser parser(in, 0, in.chars.size(), 0);
    MList list = prune_math_runs(parser.parse_all());
    // Looks at the top-level runs only. A "#" there makes the result an equation array with one
    // row that holds the whole list; a "#" inside a nested node has no such effect.
    const bool numbered = std::ranges::any_of(list, [](const MNode& n) {
        const MRun* r = as_run(n);
        return r && r->text.find('#') != std::string::npos;
    });
    if (!numbered) return list;
    m::EqArr a;
    a.rows.push_back(std::move(list));
    MList one;
    one.push_back(MNode{std::move(a)});
    return one;
}

}  // namespace tressel::docx

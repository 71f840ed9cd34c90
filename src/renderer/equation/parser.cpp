/*
 * Builds one syntax tree from a token list by recursive descent. A row is collected item by item:
 * the loops first offer the current token to the infix check, which may take the last item back
 * off the row, and otherwise read a new element, whose words are dispatched to a builder for that
 * command. The functions share one EqParser: they advance pos past what they read, clear ok where
 * a piece is missing, and set too_deep to make the loops stop. Nesting levels are computed
 * bottom-up from the children's stored values, so a node's children must be attached before its
 * levels are set.
 */
#include "renderer/equation/parser.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <unordered_map>

#include "base/ascii.h"
#include "renderer/equation/symbols.h"

namespace drel::equation {

namespace {

using K = EqTokenKind;

// Past the end of the list a default token stands in, so callers may look at kind and text without
// a bounds check. The reference is tied to the token and not to pos: it still means the old token
// after pos has moved.
const EqToken& current(const EqParser& p) {
    static const EqToken kEnd{};
    return p.pos < p.tokens.size() ? p.tokens[p.pos] : kEnd;
}

// Running off the list counts the same as standing on an End token, so a list without one still
// ends cleanly.
bool at_end(const EqParser& p) { return p.pos >= p.tokens.size() || p.tokens[p.pos].kind == K::End; }

// Only Word tokens match, so quoted text reading "left" is never taken for the keyword.
bool is_word(const EqToken& t, std::string_view w) { return t.kind == K::Word && base::ascii_iequals(t.text, w); }

// Bytes outside a-z are copied as they are, so multi-byte UTF-8 text keeps its length and content.
std::string ascii_upper(std::string_view s) {
    std::string u(s);
    for (char& c : u)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return u;
}

uint16_t levels_of(const EqChild& c) { return c ? c->levels : 0; }

// Reads the levels already stored in the direct children and does not descend further, so the
// children have to be finished first. Without children the result is 0.
uint16_t child_levels(const EqNode& n) {
    uint16_t v = std::max({levels_of(n.a), levels_of(n.b), levels_of(n.c)});
    for (const EqNode& i : n.items) v = std::max(v, i.levels);
    for (const auto& row : n.grid)
        for (const EqNode& i : row) v = std::max(v, i.levels);
    return v;
}

// Sets a node's nesting levels, refusing the parse past the limit.
void set_levels(EqParser& p, EqNode& n, uint32_t levels) {
    if (levels > kMaxEqNesting) {
        p.ok = false;
        p.too_deep = true;
    }
    // Clamped before the cast: a child at 65535 gives a parent of 65536, which would wrap to 0 and
    // look shallow.
    n.levels = static_cast<uint16_t>(std::min<uint32_t>(levels, 0xFFFF));
}

// A construct: one level above its deepest child. The node is set where it
// stands; callers return their own named node, which is then built in place.
void set_construct_levels(EqParser& p, EqNode& n) { set_levels(p, n, child_levels(n) + 1u); }

// A node that only groups its children (scripts, rows): no level of its own.
void set_grouping_levels(EqNode& n) { n.levels = child_levels(n); }

// set_construct_levels for a node made in the call's own argument.
EqNode construct(EqParser& p, EqNode n) {
    set_construct_levels(p, n);
    return n;
}

// Takes the collected items over as a Row. The caller's vector is moved from, so a caller that
// goes on using it has to clear it first.
EqNode finish_items(std::vector<EqNode>&& items) {
    EqNode row(EqKind::Row);
    row.items = std::move(items);
    set_grouping_levels(row);
    simplify_row_in_place(row);
    return row;
}

// Leaves the levels of the new node unset; callers wrap the result in construct, which fills them
// in.
EqNode make2(EqKind kind, EqNode a, EqNode b) {
    EqNode n(kind);
    n.a = eq_child(std::move(a));
    n.b = eq_child(std::move(b));
    return n;
}

// Index of the "}" matching the "{" just before `from` (the list length when
// there is none).
size_t matching_brace(const EqParser& p, size_t from) {
    // Starts at 1 for the brace already passed. In "{ a { b } c }" with `from` at a (index 1),
    // depth goes to 2 at index 2, back to 1 at index 4 and to 0 at index 6, which is returned.
    int64_t depth = 1;
    for (size_t i = from; i < p.tokens.size(); ++i) {
        if (p.tokens[i].kind == K::LeftBrace) ++depth;
        else if (p.tokens[i].kind == K::RightBrace && --depth == 0) return i;
    }
    return p.tokens.size();
}

// Row elements until `End`, the bound, or a token `stop` accepts (not consumed).
template <typename Stop>
void parse_items(EqParser& p, std::vector<EqNode>& items, size_t bound, Stop stop) {
    // Each pass consumes at least one token, which is what ends the loop. The too_deep test lets
    // the whole recursion unwind without parsing the rest of a refused script.
    while (p.pos < bound && !at_end(p) && !p.too_deep) {
        if (stop(current(p))) break;
        // The infix check has to come first: it needs the item already in the row as its left
        // side, and an "over" that reaches parse_eq_element instead is treated as an error.
        if (!try_eq_infix(p, items)) items.push_back(parse_eq_element(p));
    }
}

// Steps over a whole group without descending into it, so the recursion stays bounded however many
// braces follow.
EqNode skip_group(EqParser& p) {
    p.ok = false;
    p.too_deep = true;
    const size_t m = matching_brace(p, p.pos + 1);
    // With no matching brace m is the list length, and m + 1 would put pos beyond it; the min
    // keeps pos within the list.
    p.pos = std::min(m + 1, p.tokens.size());
    return EqNode(EqKind::Empty);
}

EqNode group_body(EqParser& p) {
    ++p.pos;  // "{"
    const size_t m = matching_brace(p, p.pos);
    std::vector<EqNode> items;
    // Nested groups consume their own closing brace, so the first "}" seen by this loop is the one
    // that belongs to this group.
    parse_items(p, items, m, [](const EqToken& t) { return t.kind == K::RightBrace; });
    // The brace is consumed only if it is there, since an unclosed group runs to the end of the
    // list.
    if (current(p).kind == K::RightBrace) ++p.pos;
    EqNode body = finish_items(std::move(items));
    // The braces count one level of their own on top of whatever node simplification has left.
    set_levels(p, body, body.levels + 1u);
    return body;
}

// The node kind tells the two outcomes apart: a table hit becomes a MathSymbol with the mapped
// text, a miss keeps the operator's own text as a Symbol.
EqNode symbol_for_operator(const std::string& text) {
    if (auto sym = lookup_operator_text(text)) return EqNode(EqKind::MathSymbol, std::string(*sym));
    return EqNode(EqKind::Symbol, text);
}

// The body goes to slot a and the index to slot b. A leading "(" or "[" opens an index, as in
// "root (3) of x" or "sqrt [3] x"; both give b = 3 and a = x. The word "of" is optional after ")"
// and is not looked for after "]".
EqNode radical(EqParser& p) {
    EqNode n(EqKind::Sqrt);
    const EqToken& t = current(p);
    if (t.kind == K::LeftParen || t.kind == K::LeftBracket) {
        const K close = t.kind == K::LeftParen ? K::RightParen : K::RightBracket;
        const bool paren = t.kind == K::LeftParen;
        ++p.pos;
        std::vector<EqNode> items;
        // A bracket inside a brace group is consumed with that group, so it does not end the
        // index.
        parse_items(p, items, p.tokens.size(), [&](const EqToken& x) { return x.kind == close; });
        if (current(p).kind == close) ++p.pos;
        if (paren && is_word(current(p), "of")) ++p.pos;
        n.b = eq_child(finish_items(std::move(items)));
        n.a = eq_child(parse_eq_argument(p));
    } else {
        // "root 3 of x": an operand followed by "of" is the index.
        EqNode first = parse_eq_argument(p);
        // Whether the operand was the index or the body shows only in the token after it, so it is
        // read first and placed afterwards.
        if (is_word(current(p), "of")) {
            ++p.pos;
            n.b = eq_child(std::move(first));
            n.a = eq_child(parse_eq_argument(p));
        } else {
            // No "of" follows, as in "sqrt x": the operand already read is the body, and the null
            // index slot says that there is no index.
            n.a = eq_child(std::move(first));
        }
    }
    set_construct_levels(p, n);
    return n;
}

// Reads the limits in either order, each at most once: "_" fills b and "^" fills c, so both orders
// give the same node. A second "_" ends the loop and is left to the next element, where it becomes
// a script on an empty base.
EqNode big_operator(EqParser& p, std::string symbol) {
    EqNode n(EqKind::BigOp, std::move(symbol));
    while (!at_end(p)) {
        const EqToken& t = current(p);
        if (t.kind == K::Underscore && !n.b) {
            ++p.pos;
            n.b = eq_child(parse_eq_argument(p));
        } else if (t.kind == K::Caret && !n.c) {
            ++p.pos;
            n.c = eq_child(parse_eq_argument(p));
        } else {
            break;
        }
    }
    set_construct_levels(p, n);
    return n;
}

// Reads a braced list of rows separated by "#". Without a "{" nothing more is consumed, ok is
// cleared and the node is Empty.
EqNode pile_or_cases(EqParser& p, EqKind kind, PileAlign align) {
    if (current(p).kind != K::LeftBrace) {
        p.ok = false;
        return EqNode(EqKind::Empty);
    }
    ++p.pos;
    const size_t m = matching_brace(p, p.pos);
    EqNode n(kind);
    n.style = static_cast<uint8_t>(align);
    std::vector<EqNode> row;
    while (p.pos < m && !at_end(p) && !p.too_deep) {
        const EqToken& t = current(p);
        if (t.kind == K::RightBrace) break;
        // Caught here before parse_eq_element sees it, which would turn "#" into a Newline node
        // inside the row.
        if (t.kind == K::LayoutMark && t.text == "#") {
            n.items.push_back(finish_items(std::move(row)));
            // A moved-from vector has no guaranteed content, so it is cleared before the next row
            // is collected.
            row.clear();
            ++p.pos;
            continue;
        }
        if (!try_eq_infix(p, row)) row.push_back(parse_eq_element(p));
    }
    // The last row has no "#" behind it and is added here. It counts only if it holds something:
    // "a # b" gives two rows, "a #" gives one, while "# a" gives two with an empty first row.
    if (!row.empty()) n.items.push_back(finish_items(std::move(row)));
    if (current(p).kind == K::RightBrace) ++p.pos;
    set_construct_levels(p, n);
    return n;
}

// Fills n.grid row by row: "&" closes a cell, "#" closes a cell and opens a row. So "a & b # c &
// d" becomes two rows of two cells.
EqNode matrix(EqParser& p, MatrixStyle style) {
    if (current(p).kind != K::LeftBrace) {
        p.ok = false;
        return EqNode(EqKind::Empty);
    }
    ++p.pos;
    const size_t m = matching_brace(p, p.pos);
    EqNode n(EqKind::Matrix);
    n.style = static_cast<uint8_t>(style);
    // The first row exists from the start, so grid.back() is valid for every separator and for the
    // closing step.
    n.grid.emplace_back();
    std::vector<EqNode> cell;
    while (p.pos < m && !at_end(p) && !p.too_deep) {
        const EqToken& t = current(p);
        if (t.kind == K::RightBrace) break;
        if (t.kind == K::LayoutMark && (t.text == "&" || t.text == "#")) {
            const bool new_row = t.text == "#";
            n.grid.back().push_back(finish_items(std::move(cell)));
            cell.clear();
            if (new_row) n.grid.emplace_back();
            ++p.pos;
            continue;
        }
        if (!try_eq_infix(p, cell)) cell.push_back(parse_eq_element(p));
    }
    // After a trailing "&" the empty cell still counts, so "a &" gives two cells. A row just
    // opened by "#" gets no cell unless something follows it.
    if (!cell.empty() || !n.grid.back().empty()) n.grid.back().push_back(finish_items(std::move(cell)));
    if (current(p).kind == K::RightBrace) ++p.pos;
    set_construct_levels(p, n);
    return n;
}

// Each row becomes a pair in n.grid: the items before the first "&" and those after it. Both sides
// are collected separately and joined when "#" or the end of the group closes the row.
EqNode eqalign(EqParser& p) {
    if (current(p).kind != K::LeftBrace) {
        p.ok = false;
        return EqNode(EqKind::Empty);
    }
    ++p.pos;
    const size_t m = matching_brace(p, p.pos);
    EqNode n(EqKind::EqAlign);
    std::vector<EqNode> left, right;
    bool has_right = false;
    auto end_row = [&] {
        std::vector<EqNode> pair;
        pair.push_back(finish_items(std::move(left)));
        // The pair has two entries even when the row had no "&"; the right one is then Empty, so
        // readers of the grid can rely on the width.
        pair.push_back(has_right ? finish_items(std::move(right)) : EqNode(EqKind::Empty));
        n.grid.push_back(std::move(pair));
        left.clear();
        right.clear();
        has_right = false;
    };
    while (p.pos < m && !at_end(p) && !p.too_deep) {
        const EqToken& t = current(p);
        if (t.kind == K::RightBrace) break;
        if (t.kind == K::LayoutMark && t.text == "&") {
            if (!has_right) has_right = true;
            // The first "&" after some left content just switches sides. One that comes when the
            // right side has content, or when the left side is empty, leaves a space on the right:
            // "a & b & c" gives left a and right b, space, c, and "& b" gives right space, b.
            if (!(right.empty() && !left.empty())) {
                EqNode sp(EqKind::Space);
                sp.style = static_cast<uint8_t>(SpaceKind::Normal);
                right.push_back(std::move(sp));
            }
            ++p.pos;
            continue;
        }
        if (t.kind == K::LayoutMark && t.text == "#") {
            end_row();
            ++p.pos;
            continue;
        }
        // Chosen anew for each token, as an "&" may have switched sides. An infix word therefore
        // binds the last item of its own side and cannot reach across the "&".
        std::vector<EqNode>& side = has_right ? right : left;
        if (!try_eq_infix(p, side)) side.push_back(parse_eq_element(p));
    }
    // Closes a last row that has no "#" behind it. Nothing is added after a trailing "#".
    if (has_right || !left.empty()) end_row();
    if (current(p).kind == K::RightBrace) ++p.pos;
    set_construct_levels(p, n);
    return n;
}

// Follows the token order: the bracket after "left", the body, "right", the closing bracket.
// Either bracket text may be empty, in which case the token there may have been left unread.
EqNode bracket_pair(EqParser& p) {
    EqNode n(EqKind::Paren);
    n.text = read_eq_bracket(p);
    size_t bound = p.tokens.size();
    // Counts the "left" already consumed. In "left ( left [ x right ] right )" the inner "left"
    // raises it to 2, the first "right" lowers it to 1 and the second to 0, so the second one
    // bounds the body.
    int64_t count = 1;
    for (size_t i = p.pos; i < p.tokens.size(); ++i) {
        if (is_word(p.tokens[i], "left")) ++count;
        else if (is_word(p.tokens[i], "right") && --count == 0) {
            bound = i;
            break;
        }
    }
    std::vector<EqNode> items;
    parse_items(p, items, bound, [](const EqToken& t) { return is_word(t, "right"); });
    if (is_word(current(p), "right")) ++p.pos;
    n.text2 = read_eq_bracket(p);
    n.a = eq_child(finish_items(std::move(items)));
    set_construct_levels(p, n);
    return n;
}

// Reads the arrow, the operand over it and, when with_under is set, the one under it. Without
// with_under, slot b stays null.
EqNode relation(EqParser& p, bool with_under) {
    EqNode arrow = parse_eq_element(p);
    EqNode n(EqKind::Rel);
    // The arrow is kept as text, so just the plain text kinds can supply it. Another node, such as
    // an arrow that picked up a script, is replaced by the default arrow.
    if (arrow.kind == EqKind::Text || arrow.kind == EqKind::Symbol || arrow.kind == EqKind::MathSymbol)
        n.text = std::move(arrow.text);
    else
        n.text = "→";
    n.a = eq_child(parse_eq_argument(p));
    if (with_under) n.b = eq_child(parse_eq_argument(p));
    set_construct_levels(p, n);
    return n;
}

// Reads one number and an optional comma after it. A number that is not a whole value from 0 to
// 255 counts as 0 but is still consumed: "256" is out of range, and "12.5" stops the conversion at
// the dot. A token of another kind is left in place and gives 0.
uint8_t color_component(EqParser& p) {
    uint8_t v = 0;
    const EqToken& t = current(p);
    if (t.kind == K::Number) {
        unsigned value = 0;
        const char* b = t.text.data();
        const char* e = b + t.text.size();
        auto [ptr, ec] = std::from_chars(b, e, value);
        if (ec == std::errc() && ptr == e && value <= 255) v = static_cast<uint8_t>(value);
        ++p.pos;
    }
    if (current(p).kind == K::Operator && current(p).text == ",") ++p.pos;
    return v;
}

// Without a "{" the node is Empty, with pos and ok left as they were.
EqNode color(EqParser& p) {
    if (current(p).kind != K::LeftBrace) return EqNode(EqKind::Empty);
    ++p.pos;
    EqNode n(EqKind::Color);
    // The components are read in the order they stand in, and each call moves pos, so these three
    // lines cannot be swapped.
    n.r = color_component(p);
    n.g = color_component(p);
    n.bl = color_component(p);
    if (current(p).kind == K::RightBrace) ++p.pos;
    n.a = eq_child(parse_eq_argument(p));
    set_construct_levels(p, n);
    return n;
}

// Shared by "choose" and "binom". The Atop inside counts the nesting level; the parentheses around
// it just pass that on, so the pair costs one level and not two.
EqNode paren_atop(EqParser& p, EqNode top, EqNode bottom) {
    EqNode inner = construct(p, make2(EqKind::Atop, std::move(top), std::move(bottom)));
    EqNode n(EqKind::Paren, std::string(1, '('));
    n.text2.push_back(')');
    n.a = eq_child(std::move(inner));
    set_grouping_levels(n);
    return n;
}

// The command words, by their ASCII upper-case form.
enum class Command : uint8_t {
    // None stands for a word that is not a command and is handled by plain_word.
    None, Integral, OverAtop, Frac, Radical, Pile, LPile, RPile, Cases, Matrix, PMatrix, BMatrix, DMatrix, EqAlign,
    Left, Right, Rel, BuildRel, LongDiv, Benzene, Bigg, Choose, Binom, Color, LSub, LSup, SupSub, RmBold,
};

Command command_of(std::string_view upper) {
    // Built once, on the first call. The keys are views of string literals, so they outlive the
    // map. Lookup is exact, so callers pass the upper-case form.
    static const std::unordered_map<std::string_view, Command> kCommands = {
        {"INT", Command::Integral},      {"DINT", Command::Integral},     {"TINT", Command::Integral},
        {"OINT", Command::Integral},     {"ODINT", Command::Integral},    {"OTINT", Command::Integral},
        {"INTEGRAL", Command::Integral}, {"SMALLINT", Command::Integral}, {"SMALLOINT", Command::Integral},
        {"OVER", Command::OverAtop},     {"ATOP", Command::OverAtop},     {"FRAC", Command::Frac},
        {"SQRT", Command::Radical},      {"ROOT", Command::Radical},      {"PILE", Command::Pile},
        {"LPILE", Command::LPile},       {"RPILE", Command::RPile},       {"CASES", Command::Cases},
        {"MATRIX", Command::Matrix},     {"LADDER", Command::Matrix},     {"SLADDER", Command::Matrix},
        {"PMATRIX", Command::PMatrix},   {"BMATRIX", Command::BMatrix},   {"DMATRIX", Command::DMatrix},
        {"EQALIGN", Command::EqAlign},   {"LEFT", Command::Left},         {"RIGHT", Command::Right},
        {"REL", Command::Rel},           {"BUILDREL", Command::BuildRel}, {"LONGDIV", Command::LongDiv},
        {"BENZENE", Command::Benzene},   {"BIGG", Command::Bigg},         {"CHOOSE", Command::Choose},
        {"BINOM", Command::Binom},       {"COLOR", Command::Color},       {"LSUB", Command::LSub},
        {"LSUP", Command::LSup},         {"SUP", Command::SupSub},        {"SUB", Command::SupSub},
        {"RMBOLD", Command::RmBold},
    };
    auto it = kCommands.find(upper);
    return it == kCommands.end() ? Command::None : it->second;
}

// The less common commands that take their operands after the word.
EqNode rare_command(EqParser& p, Command cmd) {
    switch (cmd) {
        case Command::Benzene: return EqNode(EqKind::MathSymbol, "⌬");
        // Builds just the element that follows; the word itself leaves no trace in the tree.
        case Command::Bigg: return parse_eq_element(p);
        // Reached where "choose" starts an element, for example right after "over", so there is no
        // item to its left and the top is Empty.
        case Command::Choose: return paren_atop(p, EqNode(EqKind::Empty), parse_eq_argument(p));
        case Command::Binom: {
            // Read in separate statements because the order in which function arguments are
            // evaluated is not fixed, and each read moves pos. The other commands with several
            // operands do the same.
            EqNode a = parse_eq_argument(p);
            EqNode b = parse_eq_argument(p);
            return paren_atop(p, std::move(a), std::move(b));
        }
        case Command::Color: return color(p);
        case Command::LSub:
        case Command::LSup: {
            // A left script: the script on an empty base, set before the base.
            EqNode script = parse_eq_argument(p);
            EqNode base = parse_eq_argument(p);
            EqNode scripted(cmd == Command::LSub ? EqKind::Subscript : EqKind::Superscript);
            scripted.a = eq_child(EqNode(EqKind::Empty));
            (cmd == Command::LSub ? scripted.b : scripted.c) = eq_child(std::move(script));
            EqNode row(EqKind::Row);
            // Set before the node is moved into the row, since the row's levels are computed from
            // it. "lsub 2 x" ends as a Subscript with an Empty base and script 2, followed by x.
            set_grouping_levels(scripted);
            row.items.push_back(std::move(scripted));
            row.items.push_back(std::move(base));
            set_construct_levels(p, row);
            simplify_row_in_place(row);
            return row;
        }
        case Command::SupSub:
            // No element before it: the script goes to an empty base.
            --p.pos;
            // The word was consumed before this call. With pos stepped back onto it,
            // attach_eq_scripts accepts "sub" or "sup" in any case and consumes it again, so the
            // parse still moves forward.
            return attach_eq_scripts(p, EqNode(EqKind::Empty));
        case Command::LongDiv: {
            EqNode a = parse_eq_argument(p);
            EqNode b = parse_eq_argument(p);
            EqNode c = parse_eq_argument(p);
            EqNode row(EqKind::Row);
            // The operands come as divisor, dividend, result but are shown in reading order:
            // "longdiv 3 12 4" becomes 12 ÷ 3 = 4.
            row.items.push_back(std::move(b));
            row.items.push_back(EqNode(EqKind::Symbol, "÷"));
            row.items.push_back(std::move(a));
            row.items.push_back(EqNode(EqKind::Symbol, "="));
            row.items.push_back(std::move(c));
            set_construct_levels(p, row);
            simplify_row_in_place(row);
            return row;
        }
        default: return EqNode(EqKind::Empty);
    }
}

// A word that is no command: a decoration, a font style, a function name, a
// symbol name or plain text. `upper` holds the facts of its upper-case form
// `u` (null when no table lists it).
EqNode plain_word(EqParser& p, std::string_view w, std::string_view u, const EqWordFacts* upper) {
    // Holds the facts of the word exactly as written; the upper-case facts are reused when the two
    // spellings are equal. Decorations, font styles and functions are decided by the exact
    // spelling, and the order of the tests settles words with several facts.
    const EqWordFacts* f = u == w ? upper : lookup_eq_word(w);
    if (f && f->decoration) {
        EqNode n(EqKind::Decoration);
        n.style = static_cast<uint8_t>(*f->decoration);
        n.a = eq_child(parse_eq_argument(p));
        set_construct_levels(p, n);
        return n;
    }
    // Two font nodes for one word, Roman around Bold. The inner levels are set before the move,
    // because the outer ones are computed from them; the word thus costs two levels.
    if (u == "RMBOLD") {
        EqNode bold(EqKind::FontStyle);
        bold.style = static_cast<uint8_t>(FontStyleKind::Bold);
        bold.a = eq_child(parse_eq_argument(p));
        EqNode roman(EqKind::FontStyle);
        roman.style = static_cast<uint8_t>(FontStyleKind::Roman);
        set_construct_levels(p, bold);
        roman.a = eq_child(std::move(bold));
        set_construct_levels(p, roman);
        return roman;
    }
    if (f && f->font_style) {
        EqNode n(EqKind::FontStyle);
        n.style = static_cast<uint8_t>(*f->font_style);
        n.a = eq_child(parse_eq_argument(p));
        set_construct_levels(p, n);
        return n;
    }
    if (f && f->function) return attach_eq_scripts(p, EqNode(EqKind::Function, std::string(w)));
    // As lookup_symbol: the exact name first, then its upper-case form.
    std::string_view symbol = f ? f->symbol : std::string_view();
    if (symbol.empty() && u != w && upper) symbol = upper->upper_symbol;
    if (!symbol.empty()) return attach_eq_scripts(p, EqNode(EqKind::MathSymbol, std::string(symbol)));
    // An unknown word is no error: it stays as Text in its own spelling and can still carry
    // scripts.
    return attach_eq_scripts(p, EqNode(EqKind::Text, std::string(w)));
}

// Dispatches a word in a fixed order: integrals, fractions and roots, then the big-operator table,
// then limits, then the remaining commands, and plain words last. A word known in two places is
// decided by the earlier one.
EqNode command_body(EqParser& p, std::string_view w) {
    const std::string u = ascii_upper(w);
    const Command cmd = command_of(u);
    switch (cmd) {
        case Command::Integral: {
            std::string sym = "∫";
            // The upper-case name is tried first, then the word as written; the plain integral
            // sign remains if neither is listed.
            if (auto s = lookup_symbol(u)) sym = *s;
            else if (auto s2 = lookup_symbol(w)) sym = *s2;
            return attach_eq_scripts(p, EqNode(EqKind::MathSymbol, std::move(sym)));
        }
        // The infix check handles these words inside a row, so one that arrives here stands where
        // an element was expected, as the second in "a over over b".
        case Command::OverAtop: p.ok = false; return EqNode(EqKind::Empty);
        case Command::Frac: {
            EqNode a = parse_eq_argument(p);
            EqNode b = parse_eq_argument(p);
            return construct(p, make2(EqKind::Fraction, std::move(a), std::move(b)));
        }
        case Command::Radical: return radical(p);
        default: break;
    }
    // The big-operator table lists upper-case names only, so a word that is
    // one is so in its upper-case form.
    const EqWordFacts* upper = lookup_eq_word(u);
    if (upper && upper->big_operator) return big_operator(p, std::string(lookup_symbol(u).value_or("?")));
    // Compared case-sensitively, as the spelling carries meaning: "Lim" sets the flag and "lim"
    // does not. "LIM" matches neither and ends in plain_word.
    if (w == "lim" || w == "Lim") {
        EqNode n(EqKind::Limit);
        n.flag = w == "Lim";
        if (current(p).kind == K::Underscore) {
            ++p.pos;
            n.b = eq_child(parse_eq_argument(p));
        }
        set_construct_levels(p, n);
        return n;
    }
    switch (cmd) {
        case Command::Pile: return pile_or_cases(p, EqKind::Pile, PileAlign::Center);
        case Command::LPile: return pile_or_cases(p, EqKind::Pile, PileAlign::Left);
        case Command::RPile: return pile_or_cases(p, EqKind::Pile, PileAlign::Right);
        case Command::Cases: return pile_or_cases(p, EqKind::Cases, PileAlign::Center);
        case Command::Matrix: return matrix(p, MatrixStyle::Plain);
        case Command::PMatrix: return matrix(p, MatrixStyle::Paren);
        case Command::BMatrix: return matrix(p, MatrixStyle::Bracket);
        case Command::DMatrix: return matrix(p, MatrixStyle::Vert);
        case Command::EqAlign: return eqalign(p);
        case Command::Left: return bracket_pair(p);
        // Builds nothing and leaves a bracket after the word unread. The matching "right" of a
        // pair is consumed by bracket_pair and does not come here.
        case Command::Right: return EqNode(EqKind::Empty);
        case Command::Rel: return relation(p, true);
        case Command::BuildRel: return relation(p, false);
        case Command::None:
        case Command::RmBold: return plain_word(p, w, u, upper);
        default: return rare_command(p, cmd);
    }
}

}  // namespace

EqParser make_eq_parser(std::vector<EqToken> tokens) {
    EqParser p;
    p.tokens = std::move(tokens);
    return p;
}

EqNode parse_eq_expression(EqParser& p) {
    std::vector<EqNode> items;
    // Stops in front of a "}" or "right" that nothing at this level opened and leaves pos there,
    // which is how a caller sees that the script was not read to its end.
    parse_items(p, items, p.tokens.size(),
                [](const EqToken& t) { return t.kind == K::RightBrace || is_word(t, "right"); });
    EqNode n = finish_items(std::move(items));
    // Past the limit the loops stopped early, so the tree built so far is partial and is dropped.
    if (p.too_deep) {
        p.ok = false;
        return EqNode(EqKind::Empty);
    }
    return n;
}

EqNode parse_eq_element(EqParser& p) {
    if (at_end(p)) {
        p.ok = false;
        return EqNode(EqKind::Empty);
    }
    const EqToken& t = p.tokens[p.pos];
    switch (t.kind) {
        case K::Word: {
            ++p.pos;
            // The token list never changes while it is parsed: its text stays put.
            return parse_eq_command(p, t.text);
        }
        case K::Number: ++p.pos; return attach_eq_scripts(p, EqNode(EqKind::Number, t.text));
        // Operators and brackets take no scripts. In "(x)^2" the "^" is read as the next element
        // and gives a Superscript on an Empty base.
        case K::Operator: ++p.pos; return symbol_for_operator(t.text);
        case K::Other: ++p.pos; return attach_eq_scripts(p, EqNode(EqKind::Text, t.text));
        case K::LeftBrace: return attach_eq_scripts(p, parse_eq_group(p));
        case K::RightBrace: ++p.pos; return EqNode(EqKind::Empty);
        case K::LeftParen:
        case K::RightParen:
        case K::LeftBracket:
        case K::RightBracket: ++p.pos; return EqNode(EqKind::Symbol, t.text);
        case K::Underscore:
        case K::Caret: return attach_eq_scripts(p, EqNode(EqKind::Empty));
        case K::LayoutMark: {
            ++p.pos;
            // The table and pile builders take their separators before calling here, so this is
            // the meaning of "#" and "&" outside them: a line break and a tab.
            if (t.text == "#") return EqNode(EqKind::Newline);
            EqNode sp(EqKind::Space);
            sp.style = static_cast<uint8_t>(t.text == "&"   ? SpaceKind::Tab
                                            : t.text == "`" ? SpaceKind::Thin
                                                            : SpaceKind::Normal);
            return sp;
        }
        case K::Quoted: ++p.pos; return attach_eq_scripts(p, EqNode(EqKind::Quoted, t.text));
        case K::End: break;
    }
    p.ok = false;
    return EqNode(EqKind::Empty);
}

EqNode parse_eq_argument(EqParser& p) {
    if (at_end(p)) {
        p.ok = false;
        return EqNode(EqKind::Empty);
    }
    const EqToken& t = p.tokens[p.pos];
    if (t.kind == K::LeftBrace) return parse_eq_group(p);
    // Whatever is not a brace group is exactly one token, so "sqrt 2 x" takes 2 as its body and
    // leaves x to the row.
    ++p.pos;
    switch (t.kind) {
        case K::Word: {
            if (auto s = lookup_symbol(t.text)) return EqNode(EqKind::MathSymbol, std::string(*s));
            if (is_function_name(t.text))
                return EqNode(EqKind::Function, std::string(lookup_function_name(t.text).value_or(t.text)));
            // Both spellings are tested because the list holds "lim" and "Lim" in mixed case,
            // while "over" is found only by its upper-case form. The keyword is still kept as Text
            // so that the caller gets a node.
            if (is_structural_keyword(t.text) || is_structural_keyword(ascii_upper(t.text))) p.ok = false;
            return EqNode(EqKind::Text, t.text);
        }
        case K::Number: return EqNode(EqKind::Number, t.text);
        case K::Operator: return symbol_for_operator(t.text);
        case K::Quoted: return EqNode(EqKind::Quoted, t.text);
        default: return EqNode(EqKind::Text, t.text);
    }
}

EqNode parse_eq_group(EqParser& p) {
    // Depth bounds the recursion and is shared with command words: at depth 127 a group still
    // opens, at 128 it is skipped whole.
    if (p.depth + 1 > kMaxEqNesting) return skip_group(p);
    ++p.depth;
    EqNode body = group_body(p);
    --p.depth;
    return body;
}

// Takes scripts in either order, each at most once, so "x_1^2" and "x^2_1" give the same SubSup. A
// repeated script ends the loop and stays for the next element.
EqNode attach_eq_scripts(EqParser& p, EqNode base) {
    EqChild sub, sup;
    while (!at_end(p)) {
        const EqToken& t = current(p);
        const bool is_sub = t.kind == K::Underscore || is_word(t, "sub");
        const bool is_sup = t.kind == K::Caret || is_word(t, "sup");
        if (is_sub && !sub) {
            ++p.pos;
            sub = eq_child(parse_eq_argument(p));
        } else if (is_sup && !sup) {
            ++p.pos;
            sup = eq_child(parse_eq_argument(p));
        } else {
            break;
        }
    }
    // Without scripts the base goes back as it came, with its levels untouched.
    if (!sub && !sup) return base;
    EqNode n(sub && sup ? EqKind::SubSup : sub ? EqKind::Subscript : EqKind::Superscript);
    n.a = eq_child(std::move(base));
    n.b = std::move(sub);
    n.c = std::move(sup);
    set_grouping_levels(n);
    return n;
}

bool try_eq_infix(EqParser& p, std::vector<EqNode>& items) {
    const EqToken& t = current(p);
    if (t.kind != K::Word) return false;
    const bool over = base::ascii_iequals(t.text, "over");
    const bool atop = base::ascii_iequals(t.text, "atop");
    const bool choose = base::ascii_iequals(t.text, "choose");
    if (!over && !atop && !choose) return false;
    ++p.pos;
    EqNode left(EqKind::Empty);
    // With nothing on the left, as in "over b", the left side is Empty. This does not clear ok;
    // eq_tree_operands_complete refuses such a node later.
    if (!items.empty()) {
        left = std::move(items.back());
        items.pop_back();
    }
    // A full element and not a bare operand, so the right side keeps its scripts and commands: "a
    // over b^2" has b^2 as its denominator.
    EqNode right = parse_eq_element(p);
    if (choose) {
        items.push_back(paren_atop(p, std::move(left), std::move(right)));
    } else {
        // The new node goes back as the last item, which makes chains group to the left: "a over b
        // over c" is a over b, all over c. Such a chain deepens the tree without any recursion, so
        // it is the levels set here, and not p.depth, that stop it.
        items.push_back(construct(p, make2(over ? EqKind::Fraction : EqKind::Atop, std::move(left), std::move(right))));
    }
    return true;
}

EqNode parse_eq_command(EqParser& p, std::string_view word) {
    // Tested before command_body runs, so the recursion cannot pass the limit. The operands stay
    // unread, and too_deep ends the loops above.
    if (p.depth + 1 > kMaxEqNesting) {
        p.ok = false;
        p.too_deep = true;
        return EqNode(EqKind::Empty);
    }
    ++p.depth;
    EqNode n = command_body(p, word);
    --p.depth;
    return n;
}

std::string read_eq_bracket(EqParser& p) {
    if (at_end(p)) return {};
    const EqToken& t = p.tokens[p.pos];
    switch (t.kind) {
        case K::LeftBrace:
        case K::RightBrace:
        case K::LeftParen:
        case K::RightParen:
        case K::LeftBracket:
        case K::RightBracket: ++p.pos; return t.text;
        case K::Word:
            // A word is consumed only if it names a symbol; another word stays in place and
            // becomes part of what follows the bracket.
            if (auto s = lookup_symbol(t.text)) {
                ++p.pos;
                return std::string(*s);
            }
            return {};
        case K::Operator:
            // A dot is consumed but gives no text, so "left . x right |" has an empty left side
            // and "|" on the right.
            if (t.text == ".") {
                ++p.pos;
                return {};
            }
            if (t.text == "|") {
                ++p.pos;
                return "|";
            }
            return {};
        default: return {};
    }
}

bool is_structural_keyword(std::string_view text) {
    // The comparison is exact, so a caller that wants "over" refused has to pass its upper-case
    // form too. Commands left out here, such as "FRAC", do not clear ok when they stand as an
    // operand.
    static constexpr std::string_view kWords[] = {
        "lim",    "Lim",    "REL",   "SUP",    "SUB",     "OVER",    "ATOP",    "SQRT",   "ROOT",    "LEFT",
        "BIGG",   "PILE",   "LSUB",  "LSUP",   "RIGHT",   "CASES",   "LPILE",   "RPILE",  "BINOM",   "COLOR",
        "MATRIX", "CHOOSE", "LADDER", "PMATRIX", "BMATRIX", "DMATRIX", "SLADDER", "LONGDIV", "BUILDREL"};
    return std::find(std::begin(kWords), std::end(kWords), text) != std::end(kWords);
}

EqNode parse_eq_script_tree(std::string_view script, EqParser* state) {
    EqParser p = make_eq_parser(tokenize_equation_str(script));
    EqNode n = parse_eq_expression(p);
    // Moved out after the parse, so the caller sees the final pos and flags; a null state just
    // drops them.
    if (state) *state = std::move(p);
    return n;
}

}  // namespace drel::equation

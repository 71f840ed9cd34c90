/*
 * Turns trees of math nodes into one line of text and supplies the tree walks used around that:
 * mapping child lists, merging runs, measuring depth, visiting runs. Writing is mutually
 * recursive: write_linear_math writes siblings in order through write_node, which picks the
 * symbols for a node and sends its child lists back to write_linear_math, write_math_operand or
 * write_script_argument, the last two deciding on parentheses. The depth counter grows by one per
 * node level, and the writers stop without output once it passes kMathDepthLimit. The tree walks
 * share each_child_list, so a node type is described there once. Lookup of preset dash names
 * stands apart at the end.
 */
#include "word/doc/math_ops.h"

#include <algorithm>

#include <unicode/uchar.h>

#include "base/utf.h"

namespace tressel::doc {

namespace {

using drel::base::append_utf8;
using drel::base::decode_utf8;

// Joins several lambdas into one visitor for std::visit; the using line brings all their call
// operators into one overload set.
template <class... F>
struct Overload : F... {
    using F::operator()...;
};
// Lets `Overload{...}` take the lambda types from its arguments, which call sites could not spell
// out.
template <class... F>
Overload(F...) -> Overload<F...>;

// Covers formatting only. Text is left out, and so is brk, which normalize_math_nodes tests itself
// because it matters on the second run alone.
bool same_run_props(const MRun& a, const MRun& b) {
    return a.sty == b.sty && a.scr == b.scr && a.nor == b.nor && a.lit == b.lit && a.size == b.size &&
           a.color == b.color && a.font == b.font;
}

const MRun* as_run(const MNode& n) { return std::get_if<MRun>(&n.v); }

bool is_plain_run(const MNode& n) {
    const MRun* r = as_run(n);
    return r && !r->nor && !r->lit;
}

// Calls f on every child list of the node, in member order.
template <class Node, class F>
void each_child_list(Node& node, F&& f) {
    // The const in each parameter type has to follow Node. A plain `math::Frac&` cannot bind to a
    // const node, so the generic `auto&` lambda would be chosen and the children silently skipped.
    // The same happens to a node type with child lists that gets no entry here. Runs end in the
    // generic lambda on purpose, having no children.
    std::visit(Overload{
                   [](auto&) {},
                   [&](std::conditional_t<std::is_const_v<Node>, const math::Frac, math::Frac>& x) {
                       f(x.num);
                       f(x.den);
                   },
                   [&](std::conditional_t<std::is_const_v<Node>, const math::Script, math::Script>& x) {
                       f(x.base);
                       f(x.sub);
                       f(x.sup);
                   },
                   [&](std::conditional_t<std::is_const_v<Node>, const math::Rad, math::Rad>& x) {
                       f(x.deg);
                       f(x.e);
                   },
                   [&](std::conditional_t<std::is_const_v<Node>, const math::Nary, math::Nary>& x) {
                       f(x.sub);
                       f(x.sup);
                       f(x.e);
                   },
                   [&](std::conditional_t<std::is_const_v<Node>, const math::Delim, math::Delim>& x) {
                       for (auto& el : x.elems) f(el);
                   },
                   [&](std::conditional_t<std::is_const_v<Node>, const math::Func, math::Func>& x) {
                       f(x.name);
                       f(x.e);
                   },
                   [&](std::conditional_t<std::is_const_v<Node>, const math::Lim, math::Lim>& x) {
                       f(x.e);
                       f(x.lim);
                   },
                   [&](std::conditional_t<std::is_const_v<Node>, const math::Acc, math::Acc>& x) { f(x.e); },
                   [&](std::conditional_t<std::is_const_v<Node>, const math::Bar, math::Bar>& x) { f(x.e); },
                   [&](std::conditional_t<std::is_const_v<Node>, const math::BorderBox, math::BorderBox>& x) {
                       f(x.e);
                   },
                   [&](std::conditional_t<std::is_const_v<Node>, const math::Boxed, math::Boxed>& x) { f(x.e); },
                   [&](std::conditional_t<std::is_const_v<Node>, const math::GroupChr, math::GroupChr>& x) {
                       f(x.e);
                   },
                   [&](std::conditional_t<std::is_const_v<Node>, const math::Phant, math::Phant>& x) { f(x.e); },
                   [&](std::conditional_t<std::is_const_v<Node>, const math::EqArr, math::EqArr>& x) {
                       for (auto& row : x.rows) f(row);
                   },
                   [&](std::conditional_t<std::is_const_v<Node>, const math::Matrix, math::Matrix>& x) {
                       for (auto& row : x.rows)
                           for (auto& cell : row) f(cell);
                   },
               },
               node.v);
}

// Number of code points, stopping early past `limit`.
size_t count_chars(std::string_view s, size_t limit) {
    size_t n = 0;
    // With limit 1, "sin" stops after two characters and gives 2, which is enough for callers that
    // only ask "one or more?".
    for (size_t pos = 0; pos < s.size() && n <= limit; ++n) decode_utf8(s, pos);
    return n;
}

bool is_ascii_alnum(char32_t c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_alphabetic(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC); }
// The N mask takes in letter-like and other numbers besides decimal digits, so "²" and "Ⅳ" count
// as numeric.
bool is_numeric(char32_t c) { return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_N_MASK) != 0; }

template <class Pred>
bool all_chars(std::string_view s, Pred pred) {
    // decode_utf8 moves pos forward, hence the empty loop step. Empty text gives true, so callers
    // rule it out first.
    for (size_t pos = 0; pos < s.size();)
        if (!pred(decode_utf8(s, pos))) return false;
    return true;
}

// Needs non-empty text, which each caller checks beforehand.
char32_t first_char(std::string_view s) {
    size_t pos = 0;
    return decode_utf8(s, pos);
}

char32_t last_char(std::string_view s) {
    // Needs non-empty text, as the subtraction would wrap round. The loop then backs over
    // continuation bytes, at most three of them: in "x²" (78 C2 B2) it steps from B2 to C2 and
    // decodes there.
    size_t start = s.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80 && s.size() - start < 4) --start;
    size_t pos = start;
    return decode_utf8(s, pos);
}

// A run made of just one of these is parenthesised as an operand, so "+" becomes "(+)" and cannot
// be read as joining its neighbours.
bool is_operator_char(char32_t c) {
    return c == ' ' || c == '+' || c == '-' || c == U'\u2212' || c == '=' || c == '/' || c == '^' || c == '_';
}

bool is_function_name(std::string_view s) {
    // Whole-string comparison with case: "Pr" matches, "pr" and "sinx" do not.
    for (std::string_view n : LINEAR_MATH_FUNCTION_NAMES)
        if (n == s) return true;
    return false;
}

// The pairs written as they are; any other delimiter goes between ├ and ┤.
bool is_known_pair(char32_t beg, char32_t end) {
    // Both sides must match as a pair, so a half-open interval "[" with ")" is not known and gets
    // the outer ├ ┤.
    static constexpr std::pair<char32_t, char32_t> kPairs[] = {
        {U'(', U')'}, {U'[', U']'}, {U'{', U'}'}, {U'\u2308', U'\u2309'}, {U'\u230A', U'\u230B'},
        {U'\u27E6', U'\u27E7'}, {U'\u27E8', U'\u27E9'}, {U'\u3008', U'\u3009'}, {U'\u3016', U'\u3017'}};
    for (const auto& [b, e] : kPairs)
        if (b == beg && e == end) return true;
    return false;
}

// The node a space decision looks at: through fractions, functions, limits
// and non-pre scripts to the first node of their first child list.
const MNode* leading_node(const MNode* n) {
    // Gives null for a null node or when a first child list on the way is empty. Other node types,
    // pre scripts included, are returned as they are.
    while (n) {
        const MList* first = nullptr;
        if (const auto* f = std::get_if<math::Frac>(&n->v))
            first = &f->num;
        else if (const auto* fn = std::get_if<math::Func>(&n->v))
            first = &fn->name;
        else if (const auto* l = std::get_if<math::Lim>(&n->v))
            first = &l->e;
        else if (const auto* s = std::get_if<math::Script>(&n->v); s && s->kind != ScriptKind::Pre)
            first = &s->base;
        else
            return n;
        if (first->empty()) return nullptr;
        n = &first->front();
    }
    return nullptr;
}

// Keeps a script or limit from swallowing the text after it: "x^2" followed by a run "y" becomes
// "x^2 y", since "x^2y" would read as one exponent. No space is added before "+", after a closing
// parenthesis or after the last sibling.
void space_before_next(const MList& nodes, size_t i, std::string& out) {
    if (out.empty() || i + 1 >= nodes.size() || !is_linear_word_char(last_char(out))) return;
    const MNode* next = leading_node(&nodes[i + 1]);
    const MRun* r = next ? as_run(*next) : nullptr;
    if (r && !r->text.empty() && is_linear_word_char(first_char(r->text))) out += ' ';
}

void write_node(const MList& nodes, size_t i, std::string& out, uint32_t depth) {
    // The only place where depth grows; an operand and the list inside it count as the same level.
    const uint32_t d = depth + 1;
    std::visit(
        Overload{
            [&](const MRun& r) { out += r.text; },
            [&](const math::Frac& f) {
                write_math_operand(f.num, out, d);
                switch (f.kind) {
                    case FracType::Bar: out += '/'; break;
                    case FracType::Skewed: out += "\u2044"; break;
                    case FracType::Linear: out += "\u2215"; break;
                    case FracType::NoBar: out += "\u00A6"; break;
                }
                write_math_operand(f.den, out, d);
            },
            [&](const math::Script& s) {
                // Pre scripts come before their base, with ▒ marking where the base begins:
                // "_a^b▒X". The early return also skips the spacing step, because here the base
                // comes last.
                if (s.kind == ScriptKind::Pre) {
                    out += '_';
                    write_script_argument(s.sub, out, d);
                    out += '^';
                    write_script_argument(s.sup, out, d);
                    out += "\u2592";
                    write_math_operand(s.base, out, d);
                    return;
                }
                write_math_operand(s.base, out, d);
                // The kind decides, not the content: an empty sub list still gives "_()".
                if (s.kind == ScriptKind::Sub || s.kind == ScriptKind::SubSup) {
                    out += '_';
                    write_script_argument(s.sub, out, d);
                }
                if (s.kind == ScriptKind::Sup || s.kind == ScriptKind::SubSup) {
                    out += '^';
                    write_script_argument(s.sup, out, d);
                }
                space_before_next(nodes, i, out);
            },
            [&](const math::Rad& r) {
                out += "\u221A";
                // With a degree the parentheses and "&" already delimit both parts, so they go
                // through the plain writer: "√(3&x)". A hidden or empty degree gives "√x".
                if (!r.deg_hide && !r.deg.empty()) {
                    out += '(';
                    write_linear_math(r.deg, out, d);
                    out += '&';
                    write_linear_math(r.e, out, d);
                    out += ')';
                } else {
                    write_math_operand(r.e, out, d);
                }
            },
            [&](const math::Nary& n) {
                append_utf8(out, n.chr);
                // Unlike in a script, an empty limit is dropped together with its "_" or "^". A
                // sum from "i=1" to "n" over "x" gives "∑_(i=1)^n▒x".
                if (!n.sub_hide && !n.sub.empty()) {
                    out += '_';
                    write_script_argument(n.sub, out, d);
                }
                if (!n.sup_hide && !n.sup.empty()) {
                    out += '^';
                    write_script_argument(n.sup, out, d);
                }
                out += "\u2592";
                write_math_operand(n.e, out, d);
            },
            [&](const math::Delim& m) {
                // Three cases: no delimiter on either side writes 〖 〗, a known pair stands by
                // itself, and anything else, such as a lone "{", is enclosed as "├{…┤". An absent
                // side adds no character of its own.
                const bool bare = !m.beg && !m.end;
                const bool known = m.beg && m.end && is_known_pair(*m.beg, *m.end);
                if (bare)
                    out += "\u3016";
                else if (!known)
                    out += "\u251C";
                if (m.beg) append_utf8(out, *m.beg);
                for (size_t k = 0; k < m.elems.size(); ++k) {
                    if (k) out += "\u2502";
                    write_linear_math(m.elems[k], out, d);
                }
                if (m.end) append_utf8(out, *m.end);
                if (bare)
                    out += "\u3017";
                else if (!known)
                    out += "\u2524";
            },
            [&](const math::Func& f) {
                write_linear_math(f.name, out, d);
                // U+2061 is the invisible function application sign; it separates name and
                // argument without a visible space.
                out += "\u2061";
                write_math_operand(f.e, out, d);
            },
            [&](const math::Lim& l) {
                write_math_operand(l.e, out, d);
                // A lower limit gives "lim┬(n→0)", an upper one uses ┴.
                out += l.upper ? "\u2534" : "\u252C";
                write_script_argument(l.lim, out, d);
                space_before_next(nodes, i, out);
            },
            [&](const math::Acc& a) {
                // The accent character follows its operand, while the bar, box and group
                // characters below go in front of theirs.
                write_math_operand(a.e, out, d);
                append_utf8(out, a.chr);
            },
            [&](const math::Bar& b) {
                out += b.top ? "\u00AF" : "\u2581";
                write_math_operand(b.e, out, d);
            },
            [&](const math::BorderBox& b) {
                out += "\u25AD";
                write_math_operand(b.e, out, d);
            },
            [&](const math::Boxed& b) {
                out += "\u25A1";
                write_math_operand(b.e, out, d);
            },
            [&](const math::GroupChr& g) {
                append_utf8(out, g.chr);
                write_math_operand(g.e, out, d);
            },
            [&](const math::EqArr& a) {
                // A single row with "#" in a plain run is written as the bare row, without the █(
                // ) wrapper. Other arrays separate rows with "@": "█(a@b)".
                if (a.rows.size() == 1 && math_runs_contain_hash(a.rows[0])) {
                    write_linear_math(a.rows[0], out, d);
                    return;
                }
                out += "\u2588(";
                for (size_t k = 0; k < a.rows.size(); ++k) {
                    if (k) out += '@';
                    write_linear_math(a.rows[k], out, d);
                }
                out += ')';
            },
            [&](const math::Matrix& m) {
                // "@" separates rows and "&" cells, so a two by two matrix reads "■(a&b@c&d)".
                // Cells need no parentheses of their own.
                out += "\u25A0(";
                for (size_t r = 0; r < m.rows.size(); ++r) {
                    if (r) out += '@';
                    for (size_t c = 0; c < m.rows[r].size(); ++c) {
                        if (c) out += '&';
                        write_linear_math(m.rows[r][c], out, d);
                    }
                }
                out += ')';
            },
            [&](const math::Phant& p) {
                out += "\u27E1";
                write_math_operand(p.e, out, d);
            },
        },
        nodes[i].v);
}

}  // namespace

// The array size must equal the number of names. With too few, the rest are empty views and
// is_function_name would accept empty text.
const std::array<std::string_view, 38> LINEAR_MATH_FUNCTION_NAMES = {
    "arccos", "arccot", "arccsc", "arcsec", "arcsin", "arctan", "arg",    "cos",    "cosh", "cot",
    "coth",   "csc",    "csch",   "deg",    "det",    "dim",    "exp",    "gcd",    "hom",  "inf",
    "ker",    "lg",     "lim",    "liminf", "limsup", "ln",     "log",    "max",    "min",  "mod",
    "Pr",     "sec",    "sech",   "sin",    "sinh",   "sup",    "tan",    "tanh"};

bool is_linear_alnum(char32_t c) {
    // ASCII is settled without a Unicode property lookup; beyond it, letters such as "α" and
    // numbers such as "²" both pass.
    if (c < 0x80) return is_ascii_alnum(c);
    return is_alphabetic(c) || is_numeric(c);
}

// The dot keeps decimals whole: "3.14" stays bare as an operand, while "3,14" is parenthesised.
bool is_linear_word_char(char32_t c) { return c == '.' || is_linear_alnum(c); }

MNode map_math_children(MNode node, const std::function<MList(MList)>& f) {
    // Applies f one level down only; going deeper is up to f. Each list is moved into f and
    // replaced by its result, so f must return the list even when it changes nothing. A run comes
    // back unchanged.
    each_child_list(node, [&](MList& list) { list = f(std::move(list)); });
    return node;
}

MList normalize_math_nodes(MList nodes) {
    MList out;
    out.reserve(nodes.size());
    for (MNode& n : nodes) {
        MRun* run = std::get_if<MRun>(&n.v);
        if (!run) {
            // Children are merged first and inside their own list; the node itself then separates
            // the runs on either side of it.
            each_child_list(n, [](MList& list) { list = normalize_math_nodes(std::move(list)); });
            out.push_back(std::move(n));
            continue;
        }
        // Looked up afresh on each pass, because out.back() changes as nodes are added.
        MRun* prev = out.empty() ? nullptr : std::get_if<MRun>(&out.back().v);
        // Only the later run's brk blocks a merge, so a run with brk starts a new one that can
        // still take in what follows. With equal properties, "a", "b", "c" with brk, "d" become
        // "ab" and "cd".
        if (prev && !run->brk && same_run_props(*prev, *run))
            prev->text += run->text;
        else
            out.push_back(std::move(n));
    }
    return out;
}

// Counts levels of non-empty child lists: runs alone give 0, a fraction of runs 1, a fraction
// inside that 2. The result never exceeds cap + 1, so "greater than cap" means too deep; with cap
// 2, five levels give 3.
uint32_t math_list_depth(const MList& nodes, uint32_t cap) {
    uint32_t deepest = 0;
    for (const MNode& n : nodes)
        each_child_list(n, [&](const MList& list) {
            if (list.empty() || deepest > cap) return;
            // Testing cap for zero first keeps cap - 1 from wrapping to a huge unsigned value.
            deepest = std::max(deepest, 1 + (cap == 0 ? 0 : math_list_depth(list, cap - 1)));
        });
    return deepest;
}

void for_each_math_run(const MList& nodes, const std::function<void(const MRun&)>& visit, uint32_t depth) {
    // Runs nested beyond the limit are not visited, in this overload and in the one for changing
    // runs.
    if (depth > kMathDepthLimit) return;
    for (const MNode& n : nodes) {
        if (const MRun* r = as_run(n)) visit(*r);
        each_child_list(n, [&](const MList& list) { for_each_math_run(list, visit, depth + 1); });
    }
}

void for_each_math_run(MList& nodes, const std::function<void(MRun&)>& visit, uint32_t depth) {
    if (depth > kMathDepthLimit) return;
    for (MNode& n : nodes) {
        // The callback may edit the run in place. It sees no list, so it cannot add or remove
        // nodes during the walk.
        if (MRun* r = std::get_if<MRun>(&n.v)) visit(*r);
        each_child_list(n, [&](MList& list) { for_each_math_run(list, visit, depth + 1); });
    }
}

void write_linear_math(const MList& nodes, std::string& out, uint32_t depth) {
    if (depth > kMathDepthLimit) return;
    // Passes the index rather than the node, because spacing after a script or limit depends on
    // the next sibling.
    for (size_t i = 0; i < nodes.size(); ++i) write_node(nodes, i, out, depth);
}

void write_math_operand(const MList& nodes, std::string& out, uint32_t depth) {
    // Checked before any parenthesis is written, so an operand that is too deep leaves no "()"
    // behind, whereas an empty one does.
    if (depth > kMathDepthLimit) return;
    // Built apart from out, so an empty result can be detected and the spacing check inside sees
    // only this operand's text.
    std::string t;
    write_linear_math(nodes, t, depth);
    bool bare = false;
    // Only a single node can go without parentheses: a delimiter, which has its own brackets, or a
    // run that is one non-operator character or all word characters. So "x" and "ab" stay bare,
    // "a+b" becomes "(a+b)" and a fraction "(1/2)". Two sibling runs are always enclosed.
    if (!t.empty() && nodes.size() == 1) {
        if (std::holds_alternative<math::Delim>(nodes[0].v)) {
            bare = true;
        } else if (const MRun* r = as_run(nodes[0]); r && !r->text.empty()) {
            if (count_chars(r->text, 1) == 1)
                bare = !is_operator_char(first_char(r->text));
            else
                bare = all_chars(r->text, is_linear_word_char);
        }
    }
    if (bare) {
        out += t;
    } else {
        out += '(';
        out += t;
        out += ')';
    }
}

void write_script_argument(const MList& nodes, std::string& out, uint32_t depth) {
    if (depth > kMathDepthLimit) return;
    if (nodes.size() == 1) {
        const MRun* r = as_run(nodes[0]);
        // Runs of several characters face a stricter test than ordinary operands; everything else
        // falls through to write_math_operand.
        if (r && count_chars(r->text, 1) > 1) {
            const char32_t c0 = first_char(r->text);
            // The first character sets the rule: after a digit dots are allowed, after a letter
            // they are not. So "2.5" passes, but "x.1" becomes "(x.1)", though as an operand it
            // would stay bare.
            const bool word =
                (c0 >= '0' && c0 <= '9') ? all_chars(r->text, is_linear_word_char)
                : (is_ascii_letter(c0) || (c0 >= 0x80 && is_alphabetic(c0))) ? all_chars(r->text, is_linear_alnum)
                                                                             : false;
            // In the Plain style even a proper word is enclosed unless it is a function name:
            // "max" stays bare, "abc" becomes "(abc)" and "12" becomes "(12)".
            if (!word || (r->sty == MathSty::Plain && !is_function_name(r->text))) {
                out += '(';
                out += r->text;
                out += ')';
                return;
            }
        }
    }
    write_math_operand(nodes, out, depth);
}

std::string linear_math_text(const MList& nodes) {
    std::string out;
    write_linear_math(nodes, out, 0);
    return out;
}

bool math_runs_contain_hash(const MList& nodes) {
    // Looks only at runs directly in this list, not inside nested nodes, and ignores "#" in runs
    // marked nor or lit.
    for (const MNode& n : nodes)
        if (is_plain_run(n) && as_run(n)->text.find('#') != std::string::npos) return true;
    return false;
}

std::optional<PresetDash> parse_preset_dash(std::string_view name) {
    // Relies on the enum values running from 0 without gaps. The name must match exactly;
    // otherwise the result is empty.
    for (size_t i = 0; i < enum_count<PresetDash>(); ++i)
        if (enum_name(static_cast<PresetDash>(i)) == name) return static_cast<PresetDash>(i);
    return std::nullopt;
}

// Unknown names become Solid, so a caller that must tell them from a real solid dash needs
// parse_preset_dash.
PresetDash parse_preset_dash_kind(std::string_view name) { return parse_preset_dash(name).value_or(PresetDash::Solid); }

}  // namespace tressel::doc

// Equations: an equation becomes word math with its linear form.

#include "worker/hwp_to_word/equations.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "base/utf.h"
#include "doc/math_ops.h"
#include "docx/math/omml.h"
#include "renderer/equation/parser.h"
#include "renderer/equation/semantic.h"

namespace mirn::hwp_to_word {

namespace {

using drel::equation::DecorationKind;
using drel::equation::EqKind;
using drel::equation::EqNode;
using drel::equation::FontStyleKind;
using drel::equation::MatrixStyle;
using drel::equation::SpaceKind;

std::optional<char32_t> first_char(std::string_view s) {
    if (s.empty()) return std::nullopt;
    size_t pos = 0;
    return drel::base::decode_utf8(s, pos);
}

struct Mapper {
    uint64_t depth;
    std::optional<doc::MathSty> style;
    std::optional<doc::Rgb> color;
    bool attach;  // scripts and big operators take their neighbours (see attach_operands)

    // A node of this list one level down, in the given style and colour,
    // its items not yet attached to each other.
    Result<doc::MList> item(const EqNode& node, std::optional<doc::MathSty> s, std::optional<doc::Rgb> c) const {
        return convert_equation_node_to_word(node, depth + 1, s, c, attach);
    }
    // A child one level down, in the same style and colour, that fills a
    // slot of its own. A missing child is an empty list.
    Result<doc::MList> child(const EqNode* node) const { return child(node, style, color); }
    Result<doc::MList> child(const EqNode* node, std::optional<doc::MathSty> s, std::optional<doc::Rgb> c) const {
        if (!node) return doc::MList{};
        auto list = item(*node, s, c);
        if (list) fill_empty_operands(*list);
        return list;
    }
    doc::MNode run(std::string text, bool plain) const { return make_math_run(std::move(text), style, color, plain); }

    // A big operator with nothing after it keeps a space as its operand: an
    // empty operand is a placeholder, which some office suites draw.
    void fill_empty_operands(doc::MList& list) const {
        for (doc::MNode& n : list)
            if (auto* op = std::get_if<doc::math::Nary>(&n.v); op && op->e.empty()) op->e.push_back(run(" ", true));
    }
};

const doc::MRun* lone_run(const doc::MList& unit) {
    return unit.size() == 1 ? std::get_if<doc::MRun>(&unit[0].v) : nullptr;
}

bool unit_is(const doc::MList& unit, std::string_view text) {
    const doc::MRun* r = lone_run(unit);
    return r && !r->brk && r->text == text;
}

// Spaces, alignment marks and line breaks stand between things, never as
// an operand.
bool is_spacing(const doc::MList& unit) {
    const doc::MRun* r = lone_run(unit);
    return r && (r->brk || r->text == " " || r->text == "\u2009" || r->text == "&");
}

// A relation, an additive operator or a separator: where the operand of a
// big operator ends.
bool ends_operand(const doc::MList& unit) {
    static constexpr std::string_view kEnds[] = {
        "+", "-", "\u2212", "\u00B1", "\u2213", "=", "\u2260", "<", ">", "\u2264", "\u2265", "\u2266", "\u2267",
        "\u226A", "\u226B", "\u2248", "\u2261", "\u2243", "\u2245", "\u223C", "\u221D", "\u2192", "\u2190",
        "\u2194", "\u21D2", "\u21D0", "\u21D4", "<=", ">=", "!=", "==", "->", "<-", "=>", "<=>", ",", ";"};
    if (is_spacing(unit) && !unit_is(unit, " ") && !unit_is(unit, "\u2009")) return true;
    const doc::MRun* r = lone_run(unit);
    return r && std::find(std::begin(kEnds), std::end(kEnds), r->text) != std::end(kEnds);
}

bool opens(const doc::MList& u) { return unit_is(u, "(") || unit_is(u, "["); }
bool closes(const doc::MList& u) { return unit_is(u, ")") || unit_is(u, "]"); }

void append_units(doc::MList& to, std::span<doc::MList> units) {
    for (doc::MList& u : units)
        for (doc::MNode& n : u) to.push_back(std::move(n));
}

// The items of one row (each item's nodes one unit), with what the equation
// engine draws next to each other put together as a word equation holds
// it: a script written after an item with nothing of its own before it
// ("(a+b)^2", "x^2^3") is set on that item, and after a closing bracket on
// the whole bracketed group; a big operator takes what follows it up to the
// next relation, additive operator or separator outside brackets (a braced
// group counting as one item) as its operand.
void attach_operands(std::vector<doc::MList>& units) {
    // Each unit's nesting added by attaching, so that a long chain
    // ("x^1^2^3…", "sum sum sum …") stops nesting at kAttachDepth; every
    // pass is linear in the row's length.
    constexpr uint32_t kAttachDepth = 16;
    constexpr size_t kNone = static_cast<size_t>(-1);
    std::vector<doc::MList> row;
    std::vector<uint32_t> added;
    std::vector<size_t> opener;   // per unit of `row`: a closing bracket's opening one
    std::vector<uint32_t> inner;  // per unit: for a closing bracket, the most added inside
    struct Open {
        size_t at;
        uint32_t most_added;
    };
    std::vector<Open> open;  // the opening brackets of `row` not closed yet
    row.reserve(units.size());
    for (doc::MList& u : units) {
        auto* script = u.size() == 1 ? std::get_if<doc::math::Script>(&u[0].v) : nullptr;
        uint32_t nesting = 0;
        if (script && script->base.empty() && !row.empty() && !is_spacing(row.back())) {
            const bool group = opener.back() != kNone;
            const size_t from = group ? opener.back() : row.size() - 1;
            nesting = 1 + (group ? inner.back() : added.back());
            if (nesting <= kAttachDepth) {
                append_units(script->base, std::span(row).subspan(from));
                row.resize(from);
                added.resize(from);
                opener.resize(from);
                inner.resize(from);
                while (!open.empty() && open.back().at >= from) open.pop_back();
            } else {
                nesting = 0;
            }
        }
        size_t match = kNone;
        uint32_t most = 0;
        if (opens(u)) {
            open.push_back({row.size(), 0});
        } else if (closes(u) && !open.empty()) {
            match = open.back().at;
            most = open.back().most_added;
            open.pop_back();
            if (!open.empty()) open.back().most_added = std::max(open.back().most_added, most);
        } else if (!open.empty()) {
            open.back().most_added = std::max(open.back().most_added, nesting);
        }
        row.push_back(std::move(u));
        added.push_back(nesting);
        opener.push_back(match);
        inner.push_back(most);
    }
    // Right to left, so that an operator's operand holds the operators after
    // it with theirs; `rest` holds the units after the current one, the next
    // one last.
    std::vector<doc::MList> rest;
    std::vector<uint32_t> rest_added;
    rest.reserve(row.size());
    for (size_t i = row.size(); i-- > 0;) {
        auto* op = std::get_if<doc::math::Nary>(&row[i].back().v);
        uint32_t nesting = added[i];
        if (op && op->e.empty()) {
            size_t take = 0;
            uint32_t deepest = 0;
            // The operand ends where it would nest too deep.
            for (int64_t depth = 0; take < rest.size(); ++take) {
                const doc::MList& next = rest[rest.size() - 1 - take];
                const uint32_t next_added = rest_added[rest.size() - 1 - take];
                if (next_added + 1 > kAttachDepth) break;
                if (opens(next)) ++depth;
                else if (closes(next) && depth-- == 0) break;
                else if (depth == 0 && ends_operand(next)) break;
                deepest = std::max(deepest, next_added);
            }
            if (take > 0) {
                for (size_t k = 0; k < take; ++k) {
                    for (doc::MNode& n : rest.back()) op->e.push_back(std::move(n));
                    rest.pop_back();
                    rest_added.pop_back();
                }
                nesting = std::max(nesting, deepest + 1);
            }
        }
        rest.push_back(std::move(row[i]));
        rest_added.push_back(nesting);
    }
    std::reverse(rest.begin(), rest.end());
    units = std::move(rest);
}

doc::MList one(doc::MNode n) {
    doc::MList out;
    out.push_back(std::move(n));
    return out;
}

char32_t accent_of(DecorationKind k) {
    switch (k) {
        case DecorationKind::Hat: return U'\u0302';
        case DecorationKind::Check: return U'\u030C';
        case DecorationKind::Tilde: return U'\u0303';
        case DecorationKind::Acute: return U'\u0301';
        case DecorationKind::Grave: return U'\u0300';
        case DecorationKind::Dot: return U'\u0307';
        case DecorationKind::DDot: return U'\u0308';
        case DecorationKind::Vec: return U'\u20D7';
        case DecorationKind::Dyad: return U'\u20E1';
        case DecorationKind::Arch: return U'\u0311';
        default: return 0;
    }
}

}  // namespace

doc::MNode make_math_run(std::string text, std::optional<doc::MathSty> style, std::optional<doc::Rgb> color, bool plain) {
    doc::MRun r;
    r.text = std::move(text);
    r.sty = plain ? std::optional(doc::MathSty::Plain) : style;
    r.color = color;
    return doc::MNode{std::move(r)};
}

doc::MNode make_math_delimiter(std::optional<char32_t> begin, std::optional<char32_t> end, doc::MList body) {
    doc::math::Delim d;
    d.beg = begin;
    d.end = end;
    d.grow = true;
    d.shp_match = false;
    d.elems.push_back(std::move(body));
    return doc::MNode{std::move(d)};
}

Result<doc::MList> convert_equation_node_to_word(const EqNode& n, uint64_t depth, std::optional<doc::MathSty> style,
                                                 std::optional<doc::Rgb> color, bool attach) {
    if (depth > kEquationDepthLimit) return fail("EQUATION_DEPTH");
    const Mapper m{depth, style, color, attach};
#define TRY_LIST(var, expr)                                       \
    auto var##_r = (expr);                                        \
    if (!var##_r) return std::unexpected(std::move(var##_r.error())); \
    doc::MList var = std::move(*var##_r)

    switch (n.kind) {
        case EqKind::Row: {
            std::vector<doc::MList> units;
            for (const EqNode& item : n.items) {
                TRY_LIST(part, m.item(item, style, color));
                if (!part.empty()) units.push_back(std::move(part));
            }
            if (attach) attach_operands(units);
            doc::MList out;
            append_units(out, units);
            m.fill_empty_operands(out);
            return out;
        }
        case EqKind::Text:
        case EqKind::Number:
        case EqKind::Symbol:
        case EqKind::MathSymbol:
            return one(m.run(n.text, false));
        case EqKind::Function:
        case EqKind::Quoted:
            return one(m.run(n.text, true));
        case EqKind::Fraction:
        case EqKind::Atop: {
            TRY_LIST(num, m.child(n.a.get()));
            TRY_LIST(den, m.child(n.b.get()));
            doc::math::Frac f;
            f.kind = n.kind == EqKind::Fraction ? doc::FracType::Bar : doc::FracType::NoBar;
            f.num = std::move(num);
            f.den = std::move(den);
            return one(doc::MNode{std::move(f)});
        }
        case EqKind::Sqrt: {
            doc::math::Rad r;
            if (n.b) {
                TRY_LIST(deg, m.child(n.b.get()));
                r.deg = std::move(deg);
            }
            r.deg_hide = !n.b;
            TRY_LIST(body, m.child(n.a.get()));
            r.e = std::move(body);
            return one(doc::MNode{std::move(r)});
        }
        case EqKind::Superscript:
        case EqKind::Subscript:
        case EqKind::SubSup: {
            doc::math::Script s;
            s.kind = n.kind == EqKind::Superscript ? doc::ScriptKind::Sup
                     : n.kind == EqKind::Subscript ? doc::ScriptKind::Sub
                                                   : doc::ScriptKind::SubSup;
            TRY_LIST(base, m.child(n.a.get()));
            s.base = std::move(base);
            if (n.kind != EqKind::Superscript) {
                TRY_LIST(sub, m.child(n.b.get()));
                s.sub = std::move(sub);
            }
            if (n.kind != EqKind::Subscript) {
                TRY_LIST(sup, m.child(n.c.get()));
                s.sup = std::move(sup);
            }
            return one(doc::MNode{std::move(s)});
        }
        case EqKind::BigOp: {
            const auto chr = first_char(n.text);
            if (!chr) return fail("EMPTY_OPERATOR");
            doc::math::Nary op;
            op.chr = *chr;
            op.grow = true;
            op.sub_hide = !n.b;
            op.sup_hide = !n.c;
            if (n.b) {
                TRY_LIST(sub, m.child(n.b.get()));
                op.sub = std::move(sub);
            }
            if (n.c) {
                TRY_LIST(sup, m.child(n.c.get()));
                op.sup = std::move(sup);
            }
            return one(doc::MNode{std::move(op)});
        }
        case EqKind::Limit: {
            // "Lim" and "lim" differ only in the letter written: both put
            // their condition below.
            doc::math::Lim l;
            l.upper = false;
            l.e = one(m.run(n.flag ? "Lim" : "lim", true));
            if (n.b) {
                TRY_LIST(sub, m.child(n.b.get()));
                l.lim = std::move(sub);
            }
            return one(doc::MNode{std::move(l)});
        }
        case EqKind::Matrix: {
            doc::math::Matrix mx;
            for (const auto& row : n.grid) {
                std::vector<doc::MList> cells;
                for (const EqNode& cell : row) {
                    TRY_LIST(c, m.child(&cell));
                    cells.push_back(std::move(c));
                }
                mx.rows.push_back(std::move(cells));
            }
            doc::MNode node{std::move(mx)};
            switch (static_cast<MatrixStyle>(n.style)) {
                case MatrixStyle::Paren: return one(make_math_delimiter(U'(', U')', one(std::move(node))));
                case MatrixStyle::Bracket: return one(make_math_delimiter(U'[', U']', one(std::move(node))));
                case MatrixStyle::Vert: return one(make_math_delimiter(U'|', U'|', one(std::move(node))));
                default: return one(std::move(node));
            }
        }
        case EqKind::Cases:
        case EqKind::Pile: {
            doc::math::EqArr arr;
            for (const EqNode& row : n.items) {
                TRY_LIST(r, m.child(&row));
                arr.rows.push_back(std::move(r));
            }
            doc::MNode node{std::move(arr)};
            if (n.kind == EqKind::Cases) return one(make_math_delimiter(U'{', std::nullopt, one(std::move(node))));
            return one(std::move(node));
        }
        case EqKind::EqAlign: {
            doc::math::EqArr arr;
            for (const auto& row : n.grid) {
                doc::MList line;
                for (size_t i = 0; i < row.size(); ++i) {
                    if (i == 1) line.push_back(m.run("&", true));
                    TRY_LIST(side, m.child(&row[i]));
                    for (doc::MNode& x : side) line.push_back(std::move(x));
                }
                arr.rows.push_back(std::move(line));
            }
            return one(doc::MNode{std::move(arr)});
        }
        case EqKind::Rel: {
            doc::math::Lim over;
            over.upper = true;
            over.e = one(m.run(n.text, false));
            TRY_LIST(top, m.child(n.a.get()));
            over.lim = std::move(top);
            if (!n.b) return one(doc::MNode{std::move(over)});
            TRY_LIST(bottom, m.child(n.b.get()));
            doc::math::Lim under;
            under.upper = false;
            under.e = one(doc::MNode{std::move(over)});
            under.lim = std::move(bottom);
            return one(doc::MNode{std::move(under)});
        }
        case EqKind::Paren: {
            const auto side = [](std::string_view s) -> std::optional<char32_t> {
                const auto c = first_char(s);
                if (!c || *c == U'.') return std::nullopt;
                return c;
            };
            const auto begin = side(n.text), end = side(n.text2);
            TRY_LIST(body, m.child(n.a.get()));
            return one(make_math_delimiter(begin, end, std::move(body)));
        }
        case EqKind::Decoration: {
            TRY_LIST(body, m.child(n.a.get()));
            const auto kind = static_cast<DecorationKind>(n.style);
            switch (kind) {
                case DecorationKind::Bar:
                case DecorationKind::Overline:
                case DecorationKind::Under:
                case DecorationKind::Underline: {
                    doc::math::Bar b;
                    b.top = kind == DecorationKind::Bar || kind == DecorationKind::Overline;
                    b.e = std::move(body);
                    return one(doc::MNode{std::move(b)});
                }
                case DecorationKind::StrikeThrough: {
                    doc::math::BorderBox box;
                    box.hide = {true, true, true, true};
                    box.strike = {true, false, false, false};
                    box.e = std::move(body);
                    return one(doc::MNode{std::move(box)});
                }
                default: {
                    doc::math::Acc acc;
                    acc.chr = accent_of(kind);
                    acc.e = std::move(body);
                    return one(doc::MNode{std::move(acc)});
                }
            }
        }
        case EqKind::FontStyle: {
            const auto s = static_cast<FontStyleKind>(n.style);
            const doc::MathSty sty = s == FontStyleKind::Roman  ? doc::MathSty::Plain
                                     : s == FontStyleKind::Bold ? doc::MathSty::Bold
                                                                : doc::MathSty::Italic;
            if (!n.a) return doc::MList{};
            return m.item(*n.a, sty, color);
        }
        case EqKind::Color:
            if (!n.a) return doc::MList{};
            return m.item(*n.a, style, doc::Rgb{n.r, n.g, n.bl});
        case EqKind::Space: {
            const auto s = static_cast<SpaceKind>(n.style);
            return one(m.run(s == SpaceKind::Thin ? "\u2009" : s == SpaceKind::Tab ? "&" : " ", true));
        }
        case EqKind::Newline: {
            doc::MRun r;
            r.brk = 0;
            return one(doc::MNode{std::move(r)});
        }
        case EqKind::Empty:
            return doc::MList{};
    }
#undef TRY_LIST
    return doc::MList{};
}

Result<doc::MList> convert_equation_to_word(std::string_view script) {
    if (script.size() > kEquationScriptLimit) return fail("INVALID_EQUATION");
    if (!drel::equation::parse_equation_script(script)) return fail("INVALID_EQUATION");
    const EqNode root = drel::equation::parse_eq_script_tree(script);
    // Attaching nests nodes one level deeper each time; math nested deeper
    // than a word equation holds keeps its items side by side.
    for (const bool attach : {true, false}) {
        auto nodes = convert_equation_node_to_word(root, 0, std::nullopt, std::nullopt, attach);
        if (!nodes) return nodes;
        const Mapper m{0, std::nullopt, std::nullopt, attach};
        m.fill_empty_operands(*nodes);
        if (!attach || doc::math_list_depth(*nodes) <= doc::kMathDepthLimit) return nodes;
    }
    return fail("EQUATION_DEPTH");
}

std::optional<float> equation_base_size(const model::Equation& equation) {
    if (equation.font_size == 0) return std::nullopt;
    // In whole half points, as a word run states its size.
    const float size = std::round(static_cast<float>(equation.font_size) / 50.0f) / 2.0f;
    if (!(size >= 1.0f) || size > tressel::docx::kOmmlMaxRunSize) return std::nullopt;
    return size;
}

Result<std::optional<doc::InlineObject>> convert_equation_to_word(HwpToWordContext&, const model::Equation& equation) {
    auto nodes = convert_equation_to_word(equation.script);
    if (!nodes) return std::unexpected(std::move(nodes.error()));
    // HWP sets an equation at its own base size, whatever the text around
    // it: every math run takes that size, which a DOCX reader gives the run
    // holding the equation.
    if (const std::optional<float> size = equation_base_size(equation))
        doc::for_each_math_run(*nodes, [&](doc::MRun& r) { r.size = *size; }, 0);
    doc::obj::Equation eq;
    // The object holds its math as a DOCX reader reads it back: neighbouring
    // runs of equal properties joined ("2", "a" is the run "2a"), so the
    // document and its reopened DOCX agree on the math and its linear text.
    eq.math.nodes = doc::normalize_math_nodes(std::move(*nodes));
    doc::write_linear_math(eq.math.nodes, eq.linear, 0);
    eq.display = (equation.attr & 1u) != 0;
    return std::optional<doc::InlineObject>(doc::InlineObject{std::move(eq)});
}

}  // namespace mirn::hwp_to_word

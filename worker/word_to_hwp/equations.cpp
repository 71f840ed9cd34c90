/*
 * Turns a tree of math nodes into equation script text and measures such text.
 * convert_omml_to_equation_script and node_script call each other: the first puts each node of a
 * list in braces and joins the groups with spaces, the second writes one node and returns to the
 * first, through list, for its child lists. Depth grows by one on each such step, which bounds the
 * recursion. A failure travels up unchanged as a reason code and the text built so far is dropped,
 * so a caller gets a whole script or none.
 */
#include "worker/word_to_hwp/equations.h"

#include <string_view>

#include "renderer/equation/layout.h"
#include "base/utf.h"
#include "renderer/equation/parser.h"
#include "worker/hwp_to_word/equation_escape.h"
#include "worker/word_to_hwp/value_functions.h"

namespace mirn::word_to_hwp {

namespace {

using Script = std::expected<std::string, std::string>;

std::unexpected<std::string> refuse(std::string_view code) { return std::unexpected(std::string(code)); }

// Goes through the public function so that the depth, list and size limits hold at each level, not
// just for the outermost list.
Script list(const doc::MList& nodes, uint32_t depth) { return convert_omml_to_equation_script(nodes, depth); }

// Script text for one run, without outer braces; the list function adds those. Formatting beyond
// the four styles is refused rather than lost.
Script run_script(const doc::MRun& r) {
    if (r.scr != doc::MathScr::Roman || r.size || r.color || r.font || r.brk)
        return refuse("EQUATION_RUN_FORMAT_MAPPING");
    // A quote would end the quoted literal below too early. Control characters, tab and line feed
    // among them, are refused for quoted and unquoted text alike.
    for (const unsigned char c : r.text)
        if (c == '"' || c < 0x20 || c == 0x7F) return refuse("EQUATION_LITERAL_MAPPING");
    // U+0080 … U+009F: C2 80 … C2 9F.
    for (size_t i = 0; i + 1 < r.text.size(); ++i)
        if (static_cast<unsigned char>(r.text[i]) == 0xC2 && static_cast<unsigned char>(r.text[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(r.text[i + 1]) <= 0x9F)
            return refuse("EQUATION_LITERAL_MAPPING");
    // Normal and literal text is quoted and so kept word for word; other text is escaped. A normal
    // run "if" in plain style becomes rm {"if"}.
    const std::string t = (r.nor || r.lit) ? "\"" + r.text + "\"" : mirn::hwp_to_word::escape_equation_text(r.text);
    if (!r.sty) return t;
    switch (*r.sty) {
        case doc::MathSty::Plain: return "rm {" + t + "}";
        case doc::MathSty::Bold: return "bold {rm {" + t + "}}";
        case doc::MathSty::Italic: return "it {" + t + "}";
        case doc::MathSty::BoldItalic: return "bold {it {" + t + "}}";
    }
    return t;
}

// Tries the node kinds one after another. A kind without a branch, or an enum value that its
// switch does not name, reaches the refusal at the end.
Script node_script(const doc::MNode& node, uint32_t depth) {
    namespace m = doc::math;
    const uint32_t inner = depth + 1;
    if (const auto* r = std::get_if<doc::MRun>(&node.v)) return run_script(*r);
    // Operands arrive with a brace group per node, so runs written a and b give {{a}} over {{b}}.
    // The outer pair keeps an operand of several nodes together.
    if (const auto* f = std::get_if<m::Frac>(&node.v)) {
        const auto a = list(f->num, inner);
        if (!a) return a;
        const auto b = list(f->den, inner);
        if (!b) return b;
        switch (f->kind) {
            case doc::FracType::Bar: return "{" + *a + "} over {" + *b + "}";
            case doc::FracType::Linear: return "{" + *a + "}/{" + *b + "}";
            case doc::FracType::NoBar: return "{" + *a + "} atop {" + *b + "}";
            case doc::FracType::Skewed: return refuse("SKEWED_FRACTION_MAPPING");
        }
    }
    if (const auto* s = std::get_if<m::Script>(&node.v)) {
        // The base is converted before the kind is looked at, so a failure inside it is reported
        // ahead of PRESCRIPT_MAPPING.
        const auto a = list(s->base, inner);
        if (!a) return a;
        switch (s->kind) {
            case doc::ScriptKind::Sup: {
                const auto sup = list(s->sup, inner);
                if (!sup) return sup;
                return "{" + *a + "}^{" + *sup + "}";
            }
            case doc::ScriptKind::Sub: {
                const auto sub = list(s->sub, inner);
                if (!sub) return sub;
                return "{" + *a + "}_{" + *sub + "}";
            }
            // Subscript first, then superscript: x with 1 below and 2 above gives
            // {{x}}_{{1}}^{{2}}.
            case doc::ScriptKind::SubSup: {
                const auto sub = list(s->sub, inner);
                if (!sub) return sub;
                const auto sup = list(s->sup, inner);
                if (!sup) return sup;
                return "{" + *a + "}_{" + *sub + "}^{" + *sup + "}";
            }
            case doc::ScriptKind::Pre: return refuse("PRESCRIPT_MAPPING");
        }
    }
    if (const auto* r = std::get_if<m::Rad>(&node.v)) {
        // A hidden or empty degree means a square root. A degree of 3 over x gives sqrt({3}) of
        // {{x}}.
        if (r->deg_hide || r->deg.empty()) {
            const auto e = list(r->e, inner);
            if (!e) return e;
            return "sqrt {" + *e + "}";
        }
        const auto d = list(r->deg, inner);
        if (!d) return d;
        const auto e = list(r->e, inner);
        if (!e) return e;
        return "sqrt(" + *d + ") of {" + *e + "}";
    }
    if (const auto* n = std::get_if<m::Nary>(&node.v)) {
        const bool integral = n->chr == U'\u222B' || n->chr == U'\u222C' || n->chr == U'\u222D' || n->chr == U'\u222E';
        // Only the usual place of the limits is accepted: beside the sign for integrals, above and
        // below for the others. An unset place passes. This test precedes the operator table, so
        // an unknown operator with limits at its side is refused for their position.
        if (n->lim_loc && *n->lim_loc != (integral ? doc::LimLoc::SubSup : doc::LimLoc::UndOvr))
            return refuse("NARY_LIMIT_POSITION_MAPPING");
        std::string keyword;
        switch (n->chr) {
            case U'\u2211': keyword = "sum"; break;
            case U'\u220F': keyword = "prod"; break;
            case U'\u222B': keyword = "int"; break;
            case U'\u222C': keyword = "dint"; break;
            case U'\u222D': keyword = "tint"; break;
            case U'\u222E': keyword = "oint"; break;
            default: return refuse("NARY_OPERATOR_MAPPING");
        }
        std::string lower, upper;
        // A hidden or empty limit writes nothing at all, not an empty group. A sum with only the
        // lower limit i over x gives sum_{{i}} {{x}}.
        if (!n->sub_hide && !n->sub.empty()) {
            const auto sub = list(n->sub, inner);
            if (!sub) return sub;
            lower = "_{" + *sub + "}";
        }
        if (!n->sup_hide && !n->sup.empty()) {
            const auto sup = list(n->sup, inner);
            if (!sup) return sup;
            upper = "^{" + *sup + "}";
        }
        // A lone space is what a big operator without an operand holds in
        // word math (an empty operand is drawn as a placeholder box): the
        // operator gets its empty operand back, not a space after it.
        const doc::MRun* lone = n->e.size() == 1 ? std::get_if<doc::MRun>(&n->e.front().v) : nullptr;
        const auto e = lone && !lone->brk && lone->text == " " ? Script(std::string()) : list(n->e, inner);
        if (!e) return e;
        return keyword + lower + upper + " {" + *e + "}";
    }
    if (const auto* d = std::get_if<m::Delim>(&node.v)) {
        if (d->shp_match) return refuse("DELIMITER_SHAPE_MAPPING");
        // Without a separator character the elements are joined directly. Elements a and b with a
        // bar between them give {a}|{b}.
        std::string separator;
        if (d->sep) drel::base::append_utf8(separator, *d->sep);
        std::string body;
        for (size_t i = 0; i < d->elems.size(); ++i) {
            const auto e = list(d->elems[i], inner);
            if (!e) return e;
            if (i) body += separator;
            body += *e;
        }
        // Both delimiters are mapped after the body, so a failure in the body is the one reported.
        // The mapping's error text is passed on as the reason code.
        const auto open = map_equation_delimiter(d->beg);
        if (!open) return refuse(open.error());
        const auto close = map_equation_delimiter(d->end);
        if (!close) return refuse(close.error());
        if (d->grow) return "left " + *open + " {" + body + "} right " + *close;
        return *open + " {" + body + "} " + *close;
    }
    if (const auto* f = std::get_if<m::Func>(&node.v)) {
        const auto name = list(f->name, inner);
        if (!name) return name;
        const auto e = list(f->e, inner);
        if (!e) return e;
        return "rm {" + *name + "} {" + *e + "}";
    }
    if (const auto* a = std::get_if<m::Acc>(&node.v)) {
        std::string keyword;
        // Circumflex and tilde each come as a spacing and a combining character; both forms give
        // the same keyword.
        switch (a->chr) {
            case U'\u02C6':
            case U'\u0302': keyword = "hat"; break;
            case U'\u02DC':
            case U'\u0303': keyword = "tilde"; break;
            case U'\u0304': keyword = "bar"; break;
            case U'\u0307': keyword = "dot"; break;
            case U'\u0308': keyword = "ddot"; break;
            case U'\u20D7': keyword = "vec"; break;
            default: return refuse("EQUATION_ACCENT_MAPPING");
        }
        const auto e = list(a->e, inner);
        if (!e) return e;
        return keyword + " {" + *e + "}";
    }
    if (const auto* b = std::get_if<m::Bar>(&node.v)) {
        const auto e = list(b->e, inner);
        if (!e) return e;
        return std::string(b->top ? "bar" : "under") + " {" + *e + "}";
    }
    // Only the grouping is written; the script gets no frame.
    if (const auto* b = std::get_if<m::Boxed>(&node.v)) {
        const auto e = list(b->e, inner);
        if (!e) return e;
        return "{" + *e + "}";
    }
    if (const auto* a = std::get_if<m::EqArr>(&node.v)) {
        std::string rows;
        for (size_t i = 0; i < a->rows.size(); ++i) {
            const auto r = list(a->rows[i], inner);
            if (!r) return r;
            // The mark goes between rows, never after the last; no rows at all give pile {}.
            if (i) rows += " # ";
            rows += *r;
        }
        return "pile {" + rows + "}";
    }
    if (const auto* mx = std::get_if<m::Matrix>(&node.v)) {
        // The script written below carries no column alignment, so only centred columns pass. An
        // empty alignment list passes too.
        for (const auto jc : mx->col_jc)
            if (jc != doc::ColJc::Center) return refuse("MATRIX_ALIGNMENT_MAPPING");
        // The test for no rows comes first because front() needs at least one. Both sides may be 1
        // to 128.
        if (mx->rows.empty() || mx->rows.size() > 128 || mx->rows.front().empty() || mx->rows.front().size() > 128)
            return refuse("INVALID_MATRIX");
        for (const auto& row : mx->rows)
            if (row.size() != mx->rows.front().size()) return refuse("INVALID_MATRIX");
        // Two rows of two cells come out as matrix {{a} & {b} # {c} & {d}}.
        std::string rows;
        for (size_t i = 0; i < mx->rows.size(); ++i) {
            if (i) rows += " # ";
            for (size_t k = 0; k < mx->rows[i].size(); ++k) {
                const auto c = list(mx->rows[i][k], inner);
                if (!c) return c;
                if (k) rows += " & ";
                rows += *c;
            }
        }
        return "matrix {" + rows + "}";
    }
    return refuse("EQUATION_NODE_MAPPING");
}

}  // namespace

std::expected<std::string, std::string> convert_omml_to_equation_script(const doc::MList& nodes, uint32_t depth) {
    // Depth 32 still passes and 33 is refused, checked before any node of the list is visited.
    if (depth > kEquationDepthLimit || nodes.size() > kEquationListLimit) return refuse("EQUATION_COMPLEXITY_LIMIT");
    std::string out;
    size_t group_bytes = 0;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const auto s = node_script(nodes[i], depth);
        if (!s) return s;
        // Counts the text of each group and its two braces, not the joining spaces. Nested lists
        // are held to the same limit on their own, so an oversized inner part stops the work
        // early.
        group_bytes += s->size() + 2;
        if (group_bytes > kEquationScriptLimit) return refuse("EQUATION_SIZE_LIMIT");
        if (i) out += ' ';
        out += '{';
        out += *s;
        out += '}';
    }
    // An empty list gives an empty string and no error, so an empty numerator is written as {}.
    return out;
}

// Takes the finished script, not the node tree, so what is measured is the text itself.
EquationMetrics measure_equation_script(std::string_view script, double size_pt) {
    const drel::equation::EqNode tree = drel::equation::parse_eq_script_tree(script);
    const drel::equation::EqLayoutBox box = drel::equation::layout_eq_node(tree, size_pt, false);
    return {box.width, box.height, box.ascent};
}

}  // namespace mirn::word_to_hwp

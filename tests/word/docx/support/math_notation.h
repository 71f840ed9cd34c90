/*
 * Prints equation trees as strings that a test can compare, and walks them to reach their runs or
 * check their scripts. math_tree and math_node call each other: the list function joins its nodes,
 * and the node function prints one structure and hands its child lists back. The two walkers use
 * map_math_children only to visit, returning each child list as it came.
 */
#pragma once
// A compact text form of equation trees for tests: runs in quotes ("sin"p
// for a plain-style run), structures as name[properties](lists), lists'
// nodes separated by spaces, child lists by ';', elements and cells by '|'
// and '&', rows by '@'. An absent character prints as '-'.

#include <string>
#include <variant>

#include "base/utf.h"
#include "word/doc/math_ops.h"
#include "word/doc/model.h"

namespace tressel::docx::testing {

// Declared ahead because math_node needs it for child lists, while its definition needs math_node.
inline std::string math_tree(const doc::MList& list);

inline std::string math_char(std::optional<char32_t> c) {
    if (!c) return "-";
    std::string s;
    drel::base::append_utf8(s, *c);
    return s;
}

inline std::string math_node(const doc::MNode& n) {
    namespace m = doc::math;
    using doc::MList;
    const auto L = [](const MList& l) { return math_tree(l); };
    // The branches are chosen at compile time by node type. The last one takes whatever is left
    // and reads the phantom's members, so a new node type needs its own branch before it.
    return std::visit(
        [&](const auto& x) -> std::string {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, doc::MRun>) {
                std::string s = "\"" + x.text + "\"";
                // The style's numeric value picks the letter, so the enum has to keep the order p,
                // b, i, B. A run without a style gets no letter.
                if (x.sty) s += "pbiB"[static_cast<int>(*x.sty)];
                if (x.nor) s += "n";
                return s;
            } else if constexpr (std::is_same_v<T, m::Frac>) {
                // Indexed by the numeric value of the kind, so the names must follow the enum's
                // order: value 1 prints skw.
                static const char* kinds[] = {"frac", "skw", "lin", "nobar"};
                return std::string(kinds[static_cast<int>(x.kind)]) + "(" + L(x.num) + ";" + L(x.den) + ")";
            } else if constexpr (std::is_same_v<T, m::Script>) {
                // Only the lists that belong to the kind are printed. A superscript with a filled
                // subscript list looks normal here; scripts_well_formed finds it.
                switch (x.kind) {
                    case doc::ScriptKind::Sup: return "sup(" + L(x.base) + ";" + L(x.sup) + ")";
                    case doc::ScriptKind::Sub: return "sub(" + L(x.base) + ";" + L(x.sub) + ")";
                    case doc::ScriptKind::SubSup:
                        return "subsup(" + L(x.base) + ";" + L(x.sub) + ";" + L(x.sup) + ")";
                    case doc::ScriptKind::Pre: return "pre(" + L(x.base) + ";" + L(x.sub) + ";" + L(x.sup) + ")";
                }
                return "?";
            } else if constexpr (std::is_same_v<T, m::Rad>) {
                // The star marks a hidden degree, but the degree list is still printed, so
                // rad*(;"x") has an empty one.
                return std::string(x.deg_hide ? "rad*" : "rad") + "(" + L(x.deg) + ";" + L(x.e) + ")";
            } else if constexpr (std::is_same_v<T, m::Nary>) {
                std::string p = math_char(x.chr);
                // The limit position is optional and prints nothing when absent. Hidden limits are
                // marked with -sub and -sup, while their lists still appear in the parentheses.
                if (x.lim_loc) p += x.lim_loc == doc::LimLoc::UndOvr ? " undovr" : " subsup";
                if (x.grow) p += " grow";
                if (x.sub_hide) p += " -sub";
                if (x.sup_hide) p += " -sup";
                return "nary[" + p + "](" + L(x.sub) + ";" + L(x.sup) + ";" + L(x.e) + ")";
            } else if constexpr (std::is_same_v<T, m::Delim>) {
                // Opening, closing and separator characters stand together in this order, so round
                // brackets without a separator print as d[()-]. Unlike for nary, the mark appears
                // when grow is off.
                std::string s = "d[" + math_char(x.beg) + math_char(x.end) + math_char(x.sep);
                if (!x.grow) s += " fixed";
                if (x.shp_match) s += " match";
                s += "](";
                for (size_t i = 0; i < x.elems.size(); ++i) s += (i ? "|" : "") + L(x.elems[i]);
                return s + ")";
            } else if constexpr (std::is_same_v<T, m::Func>) {
                return "func(" + L(x.name) + ";" + L(x.e) + ")";
            } else if constexpr (std::is_same_v<T, m::Lim>) {
                return std::string(x.upper ? "limupp(" : "limlow(") + L(x.e) + ";" + L(x.lim) + ")";
            } else if constexpr (std::is_same_v<T, m::Acc>) {
                return "acc[" + math_char(x.chr) + "](" + L(x.e) + ")";
            } else if constexpr (std::is_same_v<T, m::Bar>) {
                return std::string(x.top ? "bar[top](" : "bar[bot](") + L(x.e) + ")";
            } else if constexpr (std::is_same_v<T, m::BorderBox>) {
                std::string f;
                // One digit for each flag in stored order, the hide flags before the space and the
                // strike flags after it.
                for (bool b : x.hide) f += b ? '1' : '0';
                f += ' ';
                for (bool b : x.strike) f += b ? '1' : '0';
                return "borderbox[" + f + "](" + L(x.e) + ")";
            } else if constexpr (std::is_same_v<T, m::Boxed>) {
                return "box(" + L(x.e) + ")";
            } else if constexpr (std::is_same_v<T, m::GroupChr>) {
                return "groupchr[" + math_char(x.chr) + (x.top ? " top" : " bot") + "](" + L(x.e) + ")";
            } else if constexpr (std::is_same_v<T, m::EqArr>) {
                std::string s = "eqarr(";
                for (size_t i = 0; i < x.rows.size(); ++i) s += (i ? "@" : "") + L(x.rows[i]);
                return s + ")";
            } else if constexpr (std::is_same_v<T, m::Matrix>) {
                std::string s = "m(";
                // Each row runs to its own length, so uneven rows show as they are. Two by two
                // prints as m("a"&"b"@"c"&"d").
                for (size_t r = 0; r < x.rows.size(); ++r) {
                    if (r) s += "@";
                    for (size_t c = 0; c < x.rows[r].size(); ++c) s += (c ? "&" : "") + L(x.rows[r][c]);
                }
                return s + ")";
            } else {
                // Letters appear only for flags that are set, in the order s, w, a, d; with none
                // set the brackets stay empty.
                std::string f = std::string(x.show ? "s" : "") + (x.zero_wid ? "w" : "") + (x.zero_asc ? "a" : "") +
                                (x.zero_desc ? "d" : "");
                return "phant[" + f + "](" + L(x.e) + ")";
            }
        },
        n.v);
}

inline std::string math_tree(const doc::MList& list) {
    std::string s;
    // An empty list gives an empty string, so a fraction without a numerator prints as frac(;"x").
    for (size_t i = 0; i < list.size(); ++i) s += (i ? " " : "") + math_node(list[i]);
    return s;
}

// Calls f on every run of the tree, at any depth (the word model's visitor
// stops at 64 levels).
template <class F>
void each_run_at_any_depth(const doc::MList& list, F&& f) {
    for (const doc::MNode& n : list) {
        if (const auto* r = std::get_if<doc::MRun>(&n.v)) f(*r);
        // The callback owns the list it gets, so a run passed to f from a child list must not be
        // kept by address after the call. The same f is used at all levels, so its state carries
        // through the walk.
        doc::map_math_children(n, [&](doc::MList l) {
            each_run_at_any_depth(l, f);
            return l;
        });
    }
}

// Every superscript keeps its subscript list empty and every subscript its
// superscript list, at every level.
inline bool scripts_well_formed(const doc::MList& list, size_t depth = 0) {
    // Bounds the recursion. The outer list has depth 0, and lists deeper than 300 are accepted
    // without a look.
    if (depth > 300) return true;
    for (const doc::MNode& n : list) {
        if (const auto* s = std::get_if<doc::math::Script>(&n.v)) {
            if (s->kind == doc::ScriptKind::Sup && !s->sub.empty()) return false;
            if (s->kind == doc::ScriptKind::Sub && !s->sup.empty()) return false;
        }
        bool ok = true;
        doc::map_math_children(n, [&](doc::MList l) {
            // The callback can only return a list, so the verdict is kept in `ok`. After the first
            // failure the remaining children are handed back without being searched.
            ok = ok && scripts_well_formed(l, depth + 1);
            return l;
        });
        if (!ok) return false;
    }
    return true;
}

}  // namespace tressel::docx::testing

// Equation trees: linear text of every node kind, operand and script
// argument rules, spaces after scripts, nesting limits, run merging, the
// equation-number test, dash names, and random trees.
#include <random>

#include <gtest/gtest.h>

#include "base/utf.h"
#include "word/doc/math_ops.h"

using namespace tressel::doc;

namespace {

// Builds small equation trees by hand and compares the results of the operations on them with
// literal values. Short builders wrap text into runs and runs into nodes, so a table row can hold
// a whole tree beside its expected linear form. Other tests feed such trees to the run walk and to
// normalization, and plain tables check the character and dash lookups. The last test swaps
// literals for properties: a seeded generator makes trees, and its own counts of text bytes, nodes
// and lists bound the size of the output.
MNode run(std::string text, std::optional<MathSty> sty = std::nullopt) {
    MRun r;
    r.text = std::move(text);
    r.sty = sty;
    return MNode{r};
}
MList l(std::initializer_list<MNode> nodes) { return MList(nodes); }
// Holds one run even for empty text, so an operand with no nodes has to be written as MList{}
// instead.
MList t(std::string text) { return MList{run(std::move(text))}; }
MNode frac(MList num, MList den, FracType kind = FracType::Bar) { return MNode{math::Frac{kind, num, den}}; }
// The empty braces fill the lower script slot, which comes before the upper one in the aggregate.
MNode sup(MList base, MList s) { return MNode{math::Script{ScriptKind::Sup, base, {}, s}}; }
MNode sub(MList base, MList s) { return MNode{math::Script{ScriptKind::Sub, base, s, {}}}; }
// An unset beg or end is a case of its own, distinct from any character, and reaches the node as
// nullopt.
MNode delim(std::optional<char32_t> beg, std::optional<char32_t> end, std::vector<MList> elems) {
    math::Delim d;
    d.beg = beg;
    d.end = end;
    d.elems = std::move(elems);
    return MNode{d};
}
// sub_hide leaves the lower list filled, so a case can show that the flag wins over the content:
// with i=1 still stored, the expected text is ∑^n▒i.
MNode nary(char32_t chr, MList s, MList p, MList e, bool sub_hide = false) {
    math::Nary n;
    n.chr = chr;
    n.sub_hide = sub_hide;
    n.sub = std::move(s);
    n.sup = std::move(p);
    n.e = std::move(e);
    return MNode{n};
}

}  // namespace

TEST(LinearMath, Cases) {
    struct Case {
        const char* name;
        MList nodes;
        std::string expect;
    };
    // The degree comes first, then the hide flag, then the radicand. The third root below stores
    // the degree 3 and hides it, and must print like this one, which has no degree.
    math::Rad root{{}, false, t("x")};
    math::Rad root3{t("3"), false, t("x")};
    math::Rad hidden{t("3"), true, t("x")};
    math::Matrix matrix;
    matrix.rows = {{t("a"), t("b")}, {t("c"), t("d")}};
    math::EqArr rows{{t("x=1"), t("y=2")}};
    // A single row containing # is expected as bare text without the array sign. The two-row
    // variant also contains # and keeps the array form, so the row count matters as well as the
    // hash.
    math::EqArr numbered{{t("E=mc^2#(1)")}};
    math::EqArr two_numbered{{t("a#1"), t("b#2")}};
    // An operand that reads as one word stays bare and others gain parentheses: a+1 over b gives
    // (a+1)/b. A dot passes between digits (1.5) but not between letters (a.b). Upright text is
    // bracketed unless it is a function name, hence x^(ab) but x^max. After a script a space is
    // expected where the next text would otherwise run into it, as in x^2 y, and none before an
    // operator or after a closing bracket.
    const std::vector<Case> cases = {
        {"fraction", l({frac(t("a"), t("b"))}), "a/b"},
        {"fraction operand", l({frac(t("a+1"), t("b"))}), "(a+1)/b"},
        {"linear fraction", l({frac(t("x"), t("2"), FracType::Linear)}), "x\u22152"},
        {"skewed and no bar", l({frac(t("x"), t("2"), FracType::Skewed), frac(t("x"), t("2"), FracType::NoBar)}),
         "x\u20442x\u00A62"},
        {"space after script", l({sup(t("x"), t("2")), run("y")}), "x^2 y"},
        {"no space before operator", l({sup(t("x"), t("2")), run("+")}), "x^2+"},
        {"script word", l({sup(t("x"), t("ab"))}), "x^ab"},
        {"plain word", l({sup(t("x"), l({run("ab", MathSty::Plain)}))}), "x^(ab)"},
        {"plain function name", l({sup(t("x"), l({run("max", MathSty::Plain)}))}), "x^max"},
        {"italic word", l({sup(t("x"), l({run("ab", MathSty::Italic)}))}), "x^ab"},
        {"decimal subscript", l({sub(t("x"), t("1.5"))}), "x_1.5"},
        {"dotted word", l({sub(t("x"), t("a.b"))}), "x_(a.b)"},
        {"non-ASCII word", l({sub(t("x"), t("αβ"))}), "x_αβ"},
        {"empty operand", l({sup(MList{}, t("2"))}), "()^2"},
        {"operator operand", l({sup(t("+"), t("2"))}), "(+)^2"},
        {"root", l({MNode{root}}), "√x"},
        {"root with degree", l({MNode{root3}}), "√(3&x)"},
        {"hidden degree", l({MNode{hidden}}), "√x"},
        {"known pair", l({delim(U'(', U')', {t("a"), t("b")})}), "(a│b)"},
        {"unknown pair", l({delim(U'(', U']', {t("a")})}), "├(a]┤"},
        {"one side", l({delim(U'|', std::nullopt, {t("a")})}), "├|a┤"},
        {"no characters", l({delim(std::nullopt, std::nullopt, {t("a")})}), "〖a〗"},
        {"delimiter operand", l({sup(l({delim(U'(', U')', {t("a+b")})}), t("2"))}), "(a+b)^2"},
        {"matrix", l({MNode{matrix}}), "\u25A0(a&b@c&d)"},
        {"equation array", l({MNode{rows}}), "\u2588(x=1@y=2)"},
        {"numbered row", l({MNode{numbered}}), "E=mc^2#(1)"},
        {"two numbered rows", l({MNode{two_numbered}}), "\u2588(a#1@b#2)"},
        {"sum", l({nary(U'∑', t("i=1"), t("n"), t("i"))}), "∑_(i=1)^n▒i"},
        {"sum without lower limit", l({nary(U'∑', t("i=1"), t("n"), t("i"), true)}), "∑^n▒i"},
        {"function", l({MNode{math::Func{t("sin"), t("x")}}}), "sin\u2061x"},
        {"limit and space", l({MNode{math::Lim{false, t("lim"), t("n")}}, run("a")}), "lim┬n a"},
        {"no space after bracket", l({MNode{math::Lim{false, t("lim"), t("n→∞")}}, run("a")}), "lim┬(n→∞)a"},
        {"upper limit", l({MNode{math::Lim{true, t("x"), t("y")}}}), "x┴y"},
        {"accent", l({MNode{math::Acc{U'\u0302', t("a")}}}), "a\u0302"},
        {"bars", l({MNode{math::Bar{true, t("a")}}, MNode{math::Bar{false, t("b")}}}), "\u00AFa\u2581b"},
        {"boxes", l({MNode{math::BorderBox{{}, {}, t("a")}}, MNode{math::Boxed{t("b")}}}), "\u25ADa\u25A1b"},
        {"group character", l({MNode{math::GroupChr{U'\u23DF', false, t("ab")}}}), "\u23DFab"},
        {"phantom", l({MNode{math::Phant{true, false, false, false, t("x")}}}), "\u27E1x"},
        {"pre-script", l({MNode{math::Script{ScriptKind::Pre, t("C"), t("n"), t("k")}}}), "_n^k▒C"},
        {"sub-sup", l({MNode{math::Script{ScriptKind::SubSup, t("x"), t("i"), t("2")}}}), "x_i^2"},
        {"space through fraction", l({sup(t("x"), t("2")), frac(t("y"), t("z"))}), "x^2 y/z"},
        {"no space before pre-script",
         l({sup(t("x"), t("2")), MNode{math::Script{ScriptKind::Pre, t("C"), t("n"), t("k")}}}), "x^2_n^k▒C"},
        {"no space after closing bracket", l({sup(t("x"), l({delim(U'(', U')', {t("a")})})), run("y")}), "x^(a)y"},
        {"run text unescaped", l({run("a^b_c")}), "a^b_c"},
    };
    for (const Case& c : cases) EXPECT_EQ(linear_math_text(c.nodes), c.expect) << c.name;
}

namespace {

std::string rep_bars(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += i + 1 < n ? "\u00AF(" : "\u00AF";
    for (int i = 0; i + 1 < n; ++i) s += ')';
    return s;
}

}  // namespace

TEST(LinearMath, NestingLimit) {
    // A bar nested 65 deep around x: the innermost list is at depth 65.
    auto nest = [](int depth) {
        MList inner = t("x");
        // Each pass wraps the previous list once more, so nest(d) puts the list holding x exactly
        // d levels below the top list.
        for (int i = 0; i < depth; ++i) inner = MList{MNode{math::Bar{true, inner}}};
        return inner;
    };
    std::string deep = linear_math_text(nest(65));
    EXPECT_EQ(deep.find('x'), std::string::npos);
    // 65 bar signs, each operand but the skipped innermost one in parentheses.
    EXPECT_EQ(deep, rep_bars(65));
    // Level 64 is the last one written. Together with the 65 case this pins the limit from both
    // sides.
    std::string ok = linear_math_text(nest(64));
    EXPECT_NE(ok.find('x'), std::string::npos);

    // The counter is not reset between the two walks. It reaches 1 at depth 64 and has to stay
    // there at 65, so the run walk stops at the same level as the text output.
    int seen = 0;
    for_each_math_run(nest(64), [&](const MRun&) { ++seen; }, 0);
    EXPECT_EQ(seen, 1);
    for_each_math_run(nest(65), [&](const MRun&) { ++seen; }, 0);
    EXPECT_EQ(seen, 1);
}

// Pins the order in which callers see runs: a script gives base, lower, then upper, a fraction its
// numerator first, and a matrix goes row by row, here with rows of unequal length.
TEST(MathNodes, RunVisitOrder) {
    math::Script s{ScriptKind::SubSup, t("b"), t("s"), t("p")};
    math::Matrix m;
    m.rows = {{t("m1"), t("m2")}, {t("m3")}};
    const MList nodes = l({run("a"), MNode{s}, frac(t("n"), t("d")), MNode{m}, run("z")});
    std::string order;
    for_each_math_run(nodes, [&](const MRun& r) { order += r.text + ","; }, 0);
    EXPECT_EQ(order, "a,b,s,p,n,d,m1,m2,m3,z,");
}

TEST(MathNodes, Normalize) {
    MNode brk = run("b");
    // A brk value of 0 still counts as set. The run does not join the one before it, yet the plain
    // run after it may join it, which gives a and bc.
    std::get<MRun>(brk.v).brk = 0;
    MNode bold = run("c", MathSty::Bold);
    MNode nan_a = run("n");
    // NaN compares unequal to itself, so two runs that are copies of each other still count as
    // having different properties and stay apart.
    std::get<MRun>(nan_a.v).size = std::numeric_limits<float>::quiet_NaN();
    MNode nan_b = nan_a;
    struct Case {
        const char* name;
        MList in;
        std::vector<std::string> runs;  // texts of the top-level runs, "|" for another node
    };
    const std::vector<Case> cases = {
        {"merge", l({run("a"), run("b"), frac(t("x"), t("y"))}), {"ab", "|"}},
        {"break keeps apart", l({run("a"), brk, run("c")}), {"a", "bc"}},
        {"properties differ", l({run("a"), bold}), {"a", "c"}},
        {"other node between", l({run("a"), frac(t("x"), t("y")), run("b")}), {"a", "|", "b"}},
        {"NaN size never equal", l({nan_a, nan_b}), {"n", "n"}},
    };
    for (const Case& c : cases) {
        const MList out = normalize_math_nodes(c.in);
        std::vector<std::string> texts;
        // Nodes other than runs become a bar sign, so the expected list shows their place among
        // the runs as well as the merged texts.
        for (const MNode& n : out) texts.push_back(std::holds_alternative<MRun>(n.v) ? std::get<MRun>(n.v).text : "|");
        EXPECT_EQ(texts, c.runs) << c.name;
    }
    // Child lists are merged too.
    const MList nested = normalize_math_nodes(l({frac(l({run("1"), run("2")}), t("3"))}));
    EXPECT_EQ(std::get<MRun>(std::get<math::Frac>(nested[0].v).num[0].v).text, "12");
}

// Normalization has to cope with 256 nested levels, far past the 64 at which linear text stops.
// Each pass adds a box and two mergeable runs, so the top level must shrink from three nodes to
// two.
TEST(MathNodes, NormalizeDeepTree) {
    MList tree = l({run("a"), run("b")});
    for (int i = 0; i < 256; ++i) tree = MList{MNode{math::Boxed{tree}}, run("c"), run("d")};
    const MList out = normalize_math_nodes(tree);
    EXPECT_EQ(out.size(), 2u);
    EXPECT_EQ(std::get<MRun>(out[1].v).text, "cd");
}

TEST(MathNodes, HashAndDashes) {
    MNode literal = run("#");
    // The literal flag takes a hash out of the search, although the run's text is the same as that
    // of a matching run.
    std::get<MRun>(literal.v).lit = true;
    EXPECT_TRUE(math_runs_contain_hash(l({run("x"), run("(1)#")})));
    EXPECT_FALSE(math_runs_contain_hash(l({literal})));
    EXPECT_FALSE(math_runs_contain_hash(l({frac(t("#"), t("2"))})));  // child lists are not searched

    struct Case {
        const char* name;
        PresetDash kind;
        // The two parsers differ on unknown names: one falls back to Solid, the other returns
        // nullopt. Only the second can tell a real "solid" from a misspelt name, and the DASH row
        // shows that letter case matters.
        std::optional<PresetDash> drawing;
    };
    const Case cases[] = {{"dot", PresetDash::Dot, PresetDash::Dot},
                          {"lgDashDotDot", PresetDash::LgDashDotDot, PresetDash::LgDashDotDot},
                          {"sysDashDotDot", PresetDash::SysDashDotDot, PresetDash::SysDashDotDot},
                          {"solid", PresetDash::Solid, PresetDash::Solid},
                          {"DASH", PresetDash::Solid, std::nullopt},
                          {"", PresetDash::Solid, std::nullopt}};
    for (const Case& c : cases) {
        EXPECT_EQ(parse_preset_dash_kind(c.name), c.kind) << c.name;
        EXPECT_EQ(parse_preset_dash(c.name), c.drawing) << c.name;
    }
    // Pins the size of the name table, so adding or losing a function name fails here even if no
    // text case uses it.
    EXPECT_EQ(LINEAR_MATH_FUNCTION_NAMES.size(), 38u);
}

TEST(MathNodes, WordCharacters) {
    struct Case {
        char32_t c;
        bool word, alnum;
    };
    // The dot is the one row where the answers differ: it may stand in a word but is not
    // alphanumeric. Digits and letters of other scripts, the Roman numeral and the fraction pass
    // both tests, while a lone combining mark passes neither.
    const Case cases[] = {{U'.', true, false}, {U'7', true, true},  {U'Q', true, true},  {U'_', false, false},
                          {U'α', true, true},  {U'한', true, true}, {U'٣', true, true},  {U'Ⅻ', true, true},
                          {U'½', true, true},  {U'∑', false, false}, {U'→', false, false}, {U'\u0301', false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(is_linear_word_char(c.c), c.word) << static_cast<uint32_t>(c.c);
        EXPECT_EQ(is_linear_alnum(c.c), c.alnum) << static_cast<uint32_t>(c.c);
    }
}

namespace {

// node() and list() call each other, and depth grows only in list(). The counters add up over
// everything made since the caller last reset them.
struct TreeGen {
    // A fixed seed makes the sequence of trees repeat on each run, so a failing round number can
    // be reproduced.
    std::mt19937 rng{213};
    size_t text_bytes = 0, lists = 0, nodes = 0;
    int max_depth = 80;
    size_t budget = 0;  // nodes still to make; depth first, so early branches go deep

    std::string text() {
        // The pieces mix empty text, operators, a hash, a function name and multi-byte letters.
        // text_bytes grows by encoded size, so αβ adds 4, not 2.
        static const char* const pieces[] = {"x", "ab", "1.5", "+", "#", "αβ", "", "=", " ", "max", "∞", "한"};
        std::string s = pieces[rng() % std::size(pieces)];
        text_bytes += s.size();
        return s;
    }
    MList list(int depth) {
        ++lists;
        MList out;
        // Recursion ends here: at the depth limit or once the budget is spent the list stays
        // empty. Otherwise it gets one node, or two in a quarter of the draws. The budget is read
        // once, before the loop, so pending siblings can carry the total past it.
        const int n = depth >= max_depth || nodes >= budget ? 0 : 1 + static_cast<int>(rng() % 4 == 0);
        for (int i = 0; i < n; ++i) out.push_back(node(depth + 1));
        return out;
    }
    std::vector<MList> lists_of(int depth, int max) {
        std::vector<MList> v;
        // The maximum is exclusive: with 3, the result holds zero, one or two lists.
        for (int i = 0, n = static_cast<int>(rng() % max); i < n; ++i) v.push_back(list(depth));
        return v;
    }
    // Half the draws can land anywhere below 0x110000, including the surrogates D800 to DFFF,
    // which have no valid UTF-8 form. The validity check on the output depends on these being
    // handled.
    char32_t chr() { return rng() % 2 ? U'∑' : static_cast<char32_t>(rng() % 0x110000); }
    MNode node(int depth) {
        ++nodes;
        MRun r;
        switch (rng() % 16) {
            case 0: r.text = text(); if (rng() % 3 == 0) r.sty = MathSty::Plain; return MNode{r};
            case 1: return MNode{math::Frac{static_cast<FracType>(rng() % 4), list(depth), list(depth)}};
            // Fills all three lists whatever the kind, so a plain superscript may also carry a
            // lower script. Braced initialisers are evaluated left to right, which keeps the order
            // of the random draws fixed.
            case 2: return MNode{math::Script{static_cast<ScriptKind>(rng() % 4), list(depth), list(depth), list(depth)}};
            case 3: return MNode{math::Rad{list(depth), rng() % 2 == 0, list(depth)}};
            case 4: {
                math::Nary n;
                n.chr = chr();
                n.sub_hide = rng() % 2;
                n.sub = list(depth);
                n.sup = list(depth);
                n.e = list(depth);
                return MNode{n};
            }
            case 5: {
                math::Delim d;
                if (rng() % 2) d.beg = rng() % 2 ? U'(' : chr();
                if (rng() % 2) d.end = rng() % 2 ? U')' : chr();
                d.elems = lists_of(depth, 3);
                return MNode{d};
            }
            case 6: return MNode{math::Func{list(depth), list(depth)}};
            case 7: return MNode{math::Lim{rng() % 2 == 0, list(depth), list(depth)}};
            case 8: return MNode{math::Acc{chr(), list(depth)}};
            case 9: return MNode{math::Bar{rng() % 2 == 0, list(depth)}};
            case 10: return MNode{math::BorderBox{{}, {}, list(depth)}};
            case 11: return MNode{math::Boxed{list(depth)}};
            case 12: return MNode{math::GroupChr{chr(), false, list(depth)}};
            case 13: return MNode{math::EqArr{lists_of(depth, 3)}};
            case 14: {
                math::Matrix m;
                // Rows draw their lengths separately, so ragged rows, empty rows and a matrix
                // without rows all occur.
                for (int i = 0, rows = static_cast<int>(rng() % 3); i < rows; ++i) m.rows.push_back(lists_of(depth, 3));
                return MNode{m};
            }
            default: return MNode{math::Phant{true, false, false, false, list(depth)}};
        }
    }
};

}  // namespace

TEST(LinearMath, RandomTrees) {
    TreeGen gen;
    for (int round = 0; round < 1500; ++round) {
        // Only the counters restart. The generator's state runs on, so each round sees new draws.
        gen.text_bytes = gen.lists = gen.nodes = 0;
        // Depth limits run from 1 to 80, so some trees can go past the level at which linear text
        // stops.
        gen.max_depth = 1 + static_cast<int>(gen.rng() % 80);
        gen.budget = 50 + gen.rng() % 250;
        MList tree;
        for (int i = 0, n = 1 + static_cast<int>(gen.rng() % 3); i < n; ++i) tree.push_back(gen.node(0));
        const std::string text = linear_math_text(tree);
        ASSERT_TRUE(drel::base::is_valid_utf8(text)) << round;
        // Allows the text itself plus 32 bytes for each node and list, so output that repeated its
        // operands at each level would fail. A lone run x has 1 text byte, 1 node and no lists, a
        // bound of 33.
        ASSERT_LE(text.size(), gen.text_bytes + 32 * (gen.nodes + gen.lists)) << round;
        const MList once = normalize_math_nodes(tree);
        // A second pass must change nothing. Plain equality works here because the generator sets
        // no NaN sizes, which would make a tree unequal to itself.
        ASSERT_EQ(normalize_math_nodes(once), once) << round;
    }
}

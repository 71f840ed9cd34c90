// HWP equation scripts as word math: every tree variant, the run style and
// colour carried down, the limits, the equation object the dispatcher
// builds, and literal text escaped so that it parses back unchanged.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "base/utf.h"
#include "doc/math_ops.h"
#include "renderer/equation/parser.h"
#include "renderer/equation/semantic.h"
#include "support/ir_builder.h"
#include "worker/hwp_to_word/equation_escape.h"
#include "worker/hwp_to_word/equations.h"

namespace mirn::hwp_to_word {
namespace {

using namespace testing;
using drel::equation::EqKind;
using drel::equation::EqNode;

// A compact picture of a node list: runs as their text with a style letter
// (p, b, i) and "#rrggbb" when coloured, structures by name with their
// lists in brackets.
std::string shape(const doc::MList& list);

std::string chr(std::optional<char32_t> c) {
    if (!c) return "-";
    std::string s;
    drel::base::append_utf8(s, *c);
    return s;
}

std::string shape_node(const doc::MNode& n) {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, doc::MRun>) {
                std::string s = v.brk ? "BR" : "'" + v.text + "'";
                if (v.sty) s += "pbiB"[static_cast<int>(*v.sty)];
                if (v.color) s += fmt::format("#{:02x}{:02x}{:02x}", v.color->r, v.color->g, v.color->b);
                return s;
            } else if constexpr (std::is_same_v<T, doc::math::Frac>) {
                return std::string(v.kind == doc::FracType::Bar ? "frac" : "atop") + "[" + shape(v.num) + "|" +
                       shape(v.den) + "]";
            } else if constexpr (std::is_same_v<T, doc::math::Script>) {
                return std::string(v.kind == doc::ScriptKind::Sup ? "sup" : v.kind == doc::ScriptKind::Sub ? "sub" : "subsup") +
                       "[" + shape(v.base) + "|" + shape(v.sub) + "|" + shape(v.sup) + "]";
            } else if constexpr (std::is_same_v<T, doc::math::Rad>) {
                return std::string("rad") + (v.deg_hide ? "" : "+deg") + "[" + shape(v.deg) + "|" + shape(v.e) + "]";
            } else if constexpr (std::is_same_v<T, doc::math::Nary>) {
                return "nary " + chr(v.chr) + (v.grow ? "" : " fixed") + (v.lim_loc ? " loc" : "") +
                       (v.sub_hide ? " -sub" : "") + (v.sup_hide ? " -sup" : "") + "[" + shape(v.sub) + "|" +
                       shape(v.sup) + "|" + shape(v.e) + "]";
            } else if constexpr (std::is_same_v<T, doc::math::Delim>) {
                std::string s = "delim " + chr(v.beg) + chr(v.end) + (v.sep ? " sep" : "") + (v.grow ? "" : " fixed") +
                                (v.shp_match ? " match" : "");
                for (const auto& e : v.elems) s += "[" + shape(e) + "]";
                return s;
            } else if constexpr (std::is_same_v<T, doc::math::Lim>) {
                return std::string(v.upper ? "limupp" : "limlow") + "[" + shape(v.e) + "|" + shape(v.lim) + "]";
            } else if constexpr (std::is_same_v<T, doc::math::Acc>) {
                return "acc " + fmt::format("U+{:04X}", static_cast<uint32_t>(v.chr)) + "[" + shape(v.e) + "]";
            } else if constexpr (std::is_same_v<T, doc::math::Bar>) {
                return std::string(v.top ? "bartop" : "barbot") + "[" + shape(v.e) + "]";
            } else if constexpr (std::is_same_v<T, doc::math::BorderBox>) {
                std::string s = "box ";
                for (bool b : v.hide) s += b ? 'h' : '.';
                s += ' ';
                for (bool b : v.strike) s += b ? 's' : '.';
                return s + "[" + shape(v.e) + "]";
            } else if constexpr (std::is_same_v<T, doc::math::EqArr>) {
                std::string s = "eqarr";
                for (const auto& r : v.rows) s += "[" + shape(r) + "]";
                return s;
            } else if constexpr (std::is_same_v<T, doc::math::Matrix>) {
                std::string s = "matrix";
                for (const auto& r : v.rows) {
                    s += "(";
                    for (size_t i = 0; i < r.size(); ++i) s += (i ? "|" : "") + shape(r[i]);
                    s += ")";
                }
                if (!v.col_jc.empty()) s += " jc";
                return s;
            } else {
                return "?";
            }
        },
        n.v);
}

std::string shape(const doc::MList& list) {
    std::string s;
    for (size_t i = 0; i < list.size(); ++i) s += (i ? " " : "") + shape_node(list[i]);
    return s;
}

std::string converted(std::string_view script) {
    auto r = convert_equation_to_word(script);
    return r ? shape(*r) : "error " + r.error();
}

TEST(EquationConversion, Scripts) {
    struct Case {
        std::string_view script, want;
    };
    const Case cases[] = {
        {"a over b", "frac['a'|'b']"},
        // A script after ")" is set on the bracketed group.
        {"(a+b) ^{2} =a ^{2}", "sup['(' 'a' '+' 'b' ')'||'2'] '=' sup['a'||'2']"},
        {"a atop b", "atop['a'|'b']"},
        {"sqrt x", "rad[|'x']"},
        {"sqrt {2} of x", "rad+deg['2'|'x']"},
        {"x^2", "sup['x'||'2']"},
        {"x_i", "sub['x'|'i'|]"},
        {"x_i^2", "subsup['x'|'i'|'2']"},
        // The operand that follows the operator is its operand.
        {"sum_{i=1}^n i", "nary \xE2\x88\x91['i' '=' '1'|'n'|'i']"},
        {"prod_i x", "nary \xE2\x88\x8F -sup['i'||'x']"},
        {"lim_{x -> 0} x", "limlow['lim'p|'x' '\xE2\x86\x92' '0'] 'x'"},
        // A capital L is only the letter written: the condition stays below.
        {"Lim_{n} a", "limlow['Lim'p|'n'] 'a'"},
        {"matrix{a & b # c & d}", "matrix('a'|'b')('c'|'d')"},
        {"pmatrix{a}", "delim ()[matrix('a')]"},
        {"bmatrix{a}", "delim [][matrix('a')]"},
        {"dmatrix{a}", "delim ||[matrix('a')]"},
        {"cases{a # b}", "delim {-[eqarr['a']['b']]"},
        {"lpile{a # b}", "eqarr['a']['b']"},
        {"eqalign{a & b # c & d}", "eqarr['a' '&'p 'b']['c' '&'p 'd']"},
        {"left ( a right .", "delim (-['a']"},
        {"hat a", "acc U+0302['a']"},
        {"vec a", "acc U+20D7['a']"},
        {"bar a", "bartop['a']"},
        {"under a", "barbot['a']"},
        {"it {rm a bold b}", "'a'p 'b'b"},
        {"color {255,0,0} {a}", "'a'#ff0000"},
        {"sin x", "'sin'p 'x'"},
        {"\"q u\"", "'q u'p"},
        {"a ` b ~ c", "'a' '\xE2\x80\x89'p 'b' ' 'p 'c'"},
        {"a # b", "'a' BR 'b'"},
        {"", "error INVALID_EQUATION"},
        {"   ", "error INVALID_EQUATION"},
        {"\"a", "error INVALID_EQUATION"},
        {"{a", "error INVALID_EQUATION"},
    };
    for (const Case& c : cases) EXPECT_EQ(converted(c.script), c.want) << c.script;
}

// What the equation engine draws next to each other, put together as a
// word equation holds it, so that no slot stays empty where the drawing
// has something.
TEST(EquationConversion, NeighboursAttach) {
    struct Case {
        std::string_view script, want;
    };
    const Case cases[] = {
        // A script after an item with no base of its own is set on the item;
        // after a closing bracket, on the bracketed group.
        {"left ( a right ) ^2", "sup[delim ()['a']||'2']"},
        {"((a)+b)^2 c", "sup['(' '(' 'a' ')' '+' 'b' ')'||'2'] 'c'"},
        {"x [a] _i", "'x' sub['[' 'a' ']'|'i'|]"},
        {"x ^2 ^3", "sup[sup['x'||'2']||'3']"},
        {"a) ^2", "'a' sup[')'||'2']"},
        {"= ^2", "sup['='||'2']"},
        // Nothing before it, or a space: the drawing has no base either.
        {"^2 x", "sup[||'2'] 'x'"},
        {"a ~ ^2", "'a' ' 'p sup[||'2']"},
        {"a lsub {i} x", "'a' sub[|'i'|] 'x'"},
        // A big operator's operand runs to the next relation, additive
        // operator or separator outside brackets; a braced group is one item.
        {"sum_i a_i + b", "nary \xE2\x88\x91 -sup['i'||sub['a'|'i'|]] '+' 'b'"},
        {"sum_i {a_i + b}", "nary \xE2\x88\x91 -sup['i'||sub['a'|'i'|] '+' 'b']"},
        {"sum (a+b) c = d", "nary \xE2\x88\x91 -sub -sup[||'(' 'a' '+' 'b' ')' 'c'] '=' 'd'"},
        {"sum (a+b)^2", "nary \xE2\x88\x91 -sub -sup[||sup['(' 'a' '+' 'b' ')'||'2']]"},
        {"(sum x) y", "'(' nary \xE2\x88\x91 -sub -sup[||'x'] ')' 'y'"},
        {"sum_i sum_j a, b", "nary \xE2\x88\x91 -sup['i'||nary \xE2\x88\x91 -sup['j'||'a']] ',' 'b'"},
        {"sum_i ~ x", "nary \xE2\x88\x91 -sup['i'||' 'p 'x']"},
        {"sum_i x # y", "nary \xE2\x88\x91 -sup['i'||'x'] BR 'y'"},
        // Without an operand it holds a space, not an empty placeholder.
        {"{\"1\"} over {2} sum _{34} ^{12}", "frac['1'p|'2'] nary \xE2\x88\x91['34'|'12'|' 'p]"},
        {"sum = x", "nary \xE2\x88\x91 -sub -sup[||' 'p] '=' 'x'"},
        {"a over {sum_i}", "frac['a'|nary \xE2\x88\x91 -sup['i'||' 'p]]"},
    };
    for (const Case& c : cases) EXPECT_EQ(converted(c.script), c.want) << c.script;

    // A chain nests 16 levels at the most: "^1" … "^16" nest on "x^0",
    // "^17" starts over on an empty base.
    std::string chain = "x";
    for (int i = 0; i < 70; ++i) chain += " ^" + std::to_string(i);
    auto chained = convert_equation_to_word(chain);
    ASSERT_TRUE(chained);
    ASSERT_EQ(chained->size(), 5u);
    const auto* second = std::get_if<doc::math::Script>(&(*chained)[1].v);
    ASSERT_TRUE(second);
    EXPECT_EQ(shape(second->sup), "'33'");
    // Math nested deeper than a word equation holds keeps its items side by
    // side: five chains of 16, each on the group of the one before.
    std::string deep = "x";
    for (int level = 0; level < 5; ++level) {
        deep = "{" + deep + "}";
        for (int i = 0; i < 16; ++i) deep += " ^" + std::to_string(i);
    }
    auto flat = convert_equation_to_word(deep);
    ASSERT_TRUE(flat);
    EXPECT_LE(doc::math_list_depth(*flat), doc::kMathDepthLimit);
    ASSERT_EQ(flat->size(), 16u);
    EXPECT_EQ(shape_node(flat->back()), "sup[||'15']");
}

EqNode leaf(EqKind k, std::string text) { return EqNode(k, std::move(text)); }
EqNode with_a(EqKind k, EqNode a, uint8_t style = 0) {
    EqNode n(k);
    n.a = drel::equation::eq_child(std::move(a));
    n.style = style;
    return n;
}

std::string mapped(const EqNode& n) {
    auto r = convert_equation_node_to_word(n, 0, std::nullopt, std::nullopt);
    return r ? shape(*r) : "error " + r.error();
}

TEST(EquationConversion, TreeVariants) {
    using drel::equation::DecorationKind;
    // Each decoration kind.
    const std::pair<DecorationKind, std::string_view> decorations[] = {
        {DecorationKind::Hat, "acc U+0302['a']"},   {DecorationKind::Check, "acc U+030C['a']"},
        {DecorationKind::Tilde, "acc U+0303['a']"}, {DecorationKind::Acute, "acc U+0301['a']"},
        {DecorationKind::Grave, "acc U+0300['a']"}, {DecorationKind::Dot, "acc U+0307['a']"},
        {DecorationKind::DDot, "acc U+0308['a']"},  {DecorationKind::Vec, "acc U+20D7['a']"},
        {DecorationKind::Dyad, "acc U+20E1['a']"},  {DecorationKind::Arch, "acc U+0311['a']"},
        {DecorationKind::Bar, "bartop['a']"},       {DecorationKind::Overline, "bartop['a']"},
        {DecorationKind::Under, "barbot['a']"},     {DecorationKind::Underline, "barbot['a']"},
        {DecorationKind::StrikeThrough, "box hhhh s...['a']"},
    };
    for (const auto& [kind, want] : decorations)
        EXPECT_EQ(mapped(with_a(EqKind::Decoration, leaf(EqKind::Text, "a"), static_cast<uint8_t>(kind))), want);

    // Rel: the arrow with the text over it, and below it when there is more.
    EqNode rel(EqKind::Rel, "\xE2\x86\x92");
    rel.a = drel::equation::eq_child(leaf(EqKind::Text, "f"));
    EXPECT_EQ(mapped(rel), "limupp['\xE2\x86\x92'|'f']");
    rel.b = drel::equation::eq_child(leaf(EqKind::Text, "g"));
    EXPECT_EQ(mapped(rel), "limlow[limupp['\xE2\x86\x92'|'f']|'g']");

    // A big operator without a symbol; paren sides empty or "."; an empty
    // row and an Empty node add nothing.
    EXPECT_EQ(mapped(EqNode(EqKind::BigOp, "")), "error EMPTY_OPERATOR");
    EXPECT_EQ(mapped(EqNode(EqKind::BigOp, "\xE2\x88\x91x")), "nary \xE2\x88\x91 -sub -sup[||]");
    EqNode paren(EqKind::Paren, ".");
    paren.text2 = "";
    paren.a = drel::equation::eq_child(leaf(EqKind::Number, "1"));
    EXPECT_EQ(mapped(paren), "delim --['1']");
    EqNode row(EqKind::Row);
    row.items.push_back(EqNode(EqKind::Row));
    row.items.push_back(EqNode(EqKind::Empty));
    row.items.push_back(leaf(EqKind::Symbol, "+"));
    EXPECT_EQ(mapped(row), "'+'");

    // Pile alignment changes nothing.
    for (uint8_t align : {0, 1, 2}) {
        EqNode pile(EqKind::Pile);
        pile.style = align;
        pile.items.push_back(leaf(EqKind::Text, "a"));
        EXPECT_EQ(mapped(pile), "eqarr['a']");
    }

    // Bold inside italic is bold; a newline inside a colour has none, and
    // function names stay upright in any style.
    EqNode inner(EqKind::Row);
    inner.items.push_back(leaf(EqKind::Text, "x"));
    inner.items.push_back(EqNode(EqKind::Newline));
    inner.items.push_back(leaf(EqKind::Function, "sin"));
    inner.items.push_back(with_a(EqKind::FontStyle, leaf(EqKind::Text, "y"), 2));
    EqNode colored = with_a(EqKind::Color, with_a(EqKind::FontStyle, std::move(inner), 1));
    colored.r = 1;
    colored.g = 2;
    colored.bl = 3;
    EXPECT_EQ(mapped(colored), "'x'i#010203 BR 'sin'p#010203 'y'b#010203");
}

TEST(EquationConversion, Limits) {
    // A chain of decorations: the innermost node lies at the chain's length.
    const auto chain = [](int levels) {
        EqNode n = leaf(EqKind::Text, "a");
        for (int i = 0; i < levels; ++i) n = with_a(EqKind::Decoration, std::move(n));
        return n;
    };
    EXPECT_NE(mapped(chain(64)).substr(0, 5), "error");
    EXPECT_EQ(mapped(chain(65)), "error EQUATION_DEPTH");

    // Scripts of 1,000,000 bytes are read, a byte more is refused.
    std::string big(kEquationScriptLimit, ' ');
    big[0] = 'a';
    EXPECT_EQ(converted(big), "'a'");
    big.push_back(' ');
    EXPECT_EQ(converted(big), "error INVALID_EQUATION");

    // 33 nested fractions stay within the depth; past it the conversion stops.
    std::string nested = "a";
    for (int i = 0; i < 33; ++i) nested = "{" + nested + "} over b";
    EXPECT_NE(converted(nested).substr(0, 5), "error");
}

TEST(EquationConversion, EquationObject) {
    Fixture fx;
    model::Equation eq;
    eq.script = "a over {2b}";
    eq.attr = 1;
    auto r = convert_equation_to_word(fx.ctx, eq);
    ASSERT_TRUE(r && r->has_value()) << (r ? "" : r.error());
    const auto& e = std::get<doc::obj::Equation>((*r)->v);
    EXPECT_TRUE(e.display);
    // The runs "2" and "b" stand joined, as a DOCX reader gives them back.
    EXPECT_EQ(converted(eq.script), "frac['a'|'2' 'b']");
    EXPECT_EQ(shape(e.math.nodes), "frac['a'|'2b']");
    EXPECT_EQ(e.linear, "a/2b");
    EXPECT_TRUE(e.math.omml.empty());
    EXPECT_TRUE(fx.report.items.empty());
    eq.attr = 0;
    eq.script = "}";
    auto bad = convert_equation_to_word(fx.ctx, eq);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), "INVALID_EQUATION");
}

// An equation's math is set at its own base size, in whole half points:
// every math run and the run holding the equation take it, the text around
// keeping its own. One stating no size, or one no run can take, leaves the
// sizes unset.
TEST(EquationConversion, MathTakesTheEquationsBaseSize) {
    const struct {
        uint32_t base;
        std::optional<float> size;
    } cases[] = {{1100, 11.0f}, {1250, 12.5f}, {1075, 11.0f}, {0, std::nullopt}, {200000, std::nullopt}};
    for (const auto& c : cases) {
        Fixture fx;
        model::Equation eq;
        eq.script = "a over {2b} + sqrt {x}";
        eq.font_size = c.base;
        eq.common.treat_as_char = true;
        std::vector<model::HwpParagraph> list{
            ParaBuilder().text("x").control(make_control<model::ControlKind::Equation>(eq)).text("y").build()};
        auto blocks = convert_paragraphs_to_word(fx.ctx, list);
        ASSERT_TRUE(blocks) << c.base << ": " << blocks.error();
        const doc::Paragraph& p = para_at(*blocks, 0);
        ASSERT_EQ(p.objects.size(), 1u) << c.base;
        const auto& e = std::get<doc::obj::Equation>(p.objects[0].v);
        size_t runs = 0, sized = 0;
        doc::for_each_math_run(
            e.math.nodes,
            [&](const doc::MRun& r) {
                ++runs;
                if (r.size == c.size) ++sized;
            },
            0);
        EXPECT_GT(runs, 2u) << c.base;
        EXPECT_EQ(sized, runs) << c.base;
        // The runs by their text ("x", the object mark, "y"), in bytes.
        size_t at = 0;
        for (const doc::Run& r : p.runs) {
            const std::string text = p.text.substr(at, r.len);
            at += r.len;
            const bool holds = text == "\uFFFC";
            EXPECT_EQ(r.props->size, holds && c.size ? c.size : std::optional<float>(10.0f)) << c.base << " " << text;
        }
        EXPECT_EQ(at, p.text.size()) << c.base;
    }
}

// The literal text a parsed tree holds: its texts, and spaces as " ".
void literal_text(const EqNode& n, std::string& out) {
    switch (n.kind) {
        case EqKind::Text:
        case EqKind::Number:
        case EqKind::Symbol:
        case EqKind::MathSymbol:
        case EqKind::Quoted:
        case EqKind::Function:
            out += n.text;
            return;
        case EqKind::Space:
            out += ' ';
            return;
        default:
            break;
    }
    for (const EqNode& c : n.items) literal_text(c, out);
    for (const drel::equation::EqChild* c : {&n.a, &n.b, &n.c})
        if (*c) literal_text(**c, out);
}

TEST(EquationEscape, ParsesBackToTheText) {
    for (std::string_view text : {"sin over x", "x y", "a_1", "{}_#&^\\~`", "\xEA\xB0\x80\xEB\x82\x98 times",
                                  "Lim left right", "\xCE\xB1\xCE\xB2 + 2 = (3)"}) {
        const std::string script = escape_equation_text(text);
        ASSERT_TRUE(drel::equation::parse_equation_script(script)) << script;
        std::string back;
        literal_text(drel::equation::parse_eq_script_tree(script), back);
        EXPECT_EQ(back, text) << script;
    }
}

}  // namespace
}  // namespace mirn::hwp_to_word

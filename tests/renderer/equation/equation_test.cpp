// Equation engine: scripts through the parser to signatures, through the
// layout to boxes and through the drawing to SVG.
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "model/control.h"
#include "renderer/equation/layout.h"
#include "renderer/equation/parser.h"
#include "renderer/equation/semantic.h"
#include "renderer/equation/svg.h"
#include "renderer/equation/symbols.h"
#include "renderer/equation/tokenizer.h"
#include "renderer/svg/svg_raw.h"

namespace drel::equation {
namespace {

// One row of the signature table: a script and the exact JSON text it must give.
struct SignatureCase {
    const char* script;
    const char* signature;  // nullptr: no signature
};

// The text is compared byte for byte, so key order matters: "denom" comes before "numer" whatever
// the order in the script. Neighbouring raw strings join into one, and the ~ in their delimiter
// lets )" occur inside. Rows worth knowing before a change: "a over b over c" groups to the left,
// "4ac" splits into a Number and a Text, "a ~ b" merges to "ab", and in "(a+b) ^{2}" the script
// gets an Empty base.
const SignatureCase kSignatures[] = {
    // fractions
    {"a over b", R"~({"Fraction":{"denom":{"Text":"b"},"numer":{"Text":"a"}}})~"},
    {"{a+b} over c",
     R"~({"Fraction":{"denom":{"Text":"c"},"numer":{"Row":[{"Text":"a"},{"Symbol":"+"},{"Text":"b"}]}}})~"},
    {"x = {1} over {2} + 1",
     R"~({"Row":[{"Text":"x"},{"Symbol":"="},{"Fraction":{"denom":{"Number":"2"},"numer":{"Number":"1"}}},)~"
     R"~({"Symbol":"+"},{"Number":"1"}]})~"},
    {"a over b over c",
     R"~({"Fraction":{"denom":{"Text":"c"},"numer":{"Fraction":{"denom":{"Text":"b"},"numer":{"Text":"a"}}}}})~"},
    {"y={-b +- sqrt{b^2 - 4ac}}over{2a}",
     R"~({"Row":[{"Text":"y"},{"Symbol":"="},{"Fraction":{"denom":{"Row":[{"Number":"2"},{"Text":"a"}]},)~"
     R"~("numer":{"Row":[{"Symbol":"-"},{"Text":"b"},{"MathSymbol":"±"},{"Sqrt":{"body":{"Row":[)~"
     R"~({"Superscript":{"base":{"Text":"b"},"sup":{"Number":"2"}}},{"Symbol":"-"},{"Number":"4"},)~"
     R"~({"Text":"ac"}]},"index":null}}]}}}]})~"},
    {"rm{bar EG}over{bar BH} = it{m}over{n}",
     R"~({"Row":[{"Fraction":{"denom":{"Decoration":{"body":{"Text":"BH"},"kind":"Bar"}},"numer":{"FontStyle":)~"
     R"~({"body":{"Decoration":{"body":{"Text":"EG"},"kind":"Bar"}},"style":"Roman"}}}},{"Symbol":"="},)~"
     R"~({"Fraction":{"denom":{"Text":"n"},"numer":{"FontStyle":{"body":{"Text":"m"},"style":"Italic"}}}}]})~"},
    {"frac a b", R"~({"Fraction":{"denom":{"Text":"b"},"numer":{"Text":"a"}}})~"},
    // roots
    {"sqrt{b^2-4ac}",
     R"~({"Sqrt":{"body":{"Row":[{"Superscript":{"base":{"Text":"b"},"sup":{"Number":"2"}}},{"Symbol":"-"},)~"
     R"~({"Number":"4"},{"Text":"ac"}]},"index":null}})~"},
    {"root 3 of x", R"~({"Sqrt":{"body":{"Text":"x"},"index":{"Number":"3"}}})~"},
    {"root(3) of x", R"~({"Sqrt":{"body":{"Text":"x"},"index":{"Number":"3"}}})~"},
    {"sqrt[3]{x}", R"~({"Sqrt":{"body":{"Text":"x"},"index":{"Number":"3"}}})~"},
    // matrices, limits, big operators
    {"pmatrix{a&b#c&d}",
     R"~({"Matrix":{"rows":[[{"Text":"a"},{"Text":"b"}],[{"Text":"c"},{"Text":"d"}]],"style":"Paren"}})~"},
    {"sum_{i=1}^n a_i",
     R"~({"Row":[{"BigOp":{"sub":{"Row":[{"Text":"i"},{"Symbol":"="},{"Number":"1"}]},"sup":{"Text":"n"},)~"
     R"~("symbol":"∑"}},{"Subscript":{"base":{"Text":"a"},"sub":{"Text":"i"}}}]})~"},
    {"int_0^1 f(x)dx",
     R"~({"Row":[{"SubSup":{"base":{"MathSymbol":"∫"},"sub":{"Number":"0"},"sup":{"Number":"1"}}},{"Text":"f"},)~"
     R"~({"Symbol":"("},{"Text":"x"},{"Symbol":")"},{"Text":"dx"}]})~"},
    {"lim_{x->0}", R"~({"Limit":{"is_upper":false,"sub":{"Row":[{"Text":"x"},{"MathSymbol":"→"},{"Number":"0"}]}}})~"},
    {"Lim", R"~({"Limit":{"is_upper":true,"sub":null}})~"},
    // scripts
    {"e^{-x^2}",
     R"~({"Superscript":{"base":{"Text":"e"},"sup":{"Row":[{"Symbol":"-"},{"Superscript":{"base":{"Text":"x"},)~"
     R"~("sup":{"Number":"2"}}}]}}})~"},
    {"x_{i_j}^{2}",
     R"~({"SubSup":{"base":{"Text":"x"},"sub":{"Subscript":{"base":{"Text":"i"},"sub":{"Text":"j"}}},)~"
     R"~("sup":{"Number":"2"}}})~"},
    {"a sup 2 sub 1", R"~({"SubSup":{"base":{"Text":"a"},"sub":{"Number":"1"},"sup":{"Number":"2"}}})~"},
    {"a sup 2", R"~({"Superscript":{"base":{"Text":"a"},"sup":{"Number":"2"}}})~"},
    {"(a+b) ^{2}",
     R"~({"Row":[{"Symbol":"("},{"Text":"a"},{"Symbol":"+"},{"Text":"b"},{"Symbol":")"},)~"
     R"~({"Superscript":{"base":"Empty","sup":{"Number":"2"}}}]})~"},
    {"lsub 1 x", R"~({"Row":[{"Subscript":{"base":"Empty","sub":{"Number":"1"}}},{"Text":"x"}]})~"},
    {"lsup 2 x", R"~({"Row":[{"Superscript":{"base":"Empty","sup":{"Number":"2"}}},{"Text":"x"}]})~"},
    // brackets
    {"left( a over b right)",
     R"~({"Paren":{"body":{"Fraction":{"denom":{"Text":"b"},"numer":{"Text":"a"}}},"left":"(","right":")"}})~"},
    {"left ( a atop b right )",
     R"~({"Paren":{"body":{"Atop":{"bottom":{"Text":"b"},"top":{"Text":"a"}}},"left":"(","right":")"}})~"},
    {"n choose k",
     R"~({"Paren":{"body":{"Atop":{"bottom":{"Text":"k"},"top":{"Text":"n"}}},"left":"(","right":")"}})~"},
    {"binom n k",
     R"~({"Paren":{"body":{"Atop":{"bottom":{"Text":"k"},"top":{"Text":"n"}}},"left":"(","right":")"}})~"},
    // cases, piles, aligned equations
    {"cases{x & x>0 # -x & x<0}",
     R"~({"Cases":{"rows":[{"Row":[{"Text":"x"},{"Space":"Tab"},{"Text":"x"},{"Symbol":">"},{"Number":"0"}]},)~"
     R"~({"Row":[{"Symbol":"-"},{"Text":"x"},{"Space":"Tab"},{"Text":"x"},{"Symbol":"<"},{"Number":"0"}]}]}})~"},
    {"pile{a # b}", R"~({"Pile":{"align":"Center","rows":[{"Text":"a"},{"Text":"b"}]}})~"},
    {"lpile{a # b #}", R"~({"Pile":{"align":"Left","rows":[{"Text":"a"},{"Text":"b"}]}})~"},
    {"eqalign{x & = 1 # y & = 2}",
     R"~({"EqAlign":{"rows":[[{"Text":"x"},{"Row":[{"Symbol":"="},{"Number":"1"}]}],[{"Text":"y"},)~"
     R"~({"Row":[{"Symbol":"="},{"Number":"2"}]}]]}})~"},
    // decorations, styles, colour
    {"hat x", R"~({"Decoration":{"body":{"Text":"x"},"kind":"Hat"}})~"},
    {"vec{AB} + NOT a",
     R"~({"Row":[{"Decoration":{"body":{"Text":"AB"},"kind":"Vec"}},{"Symbol":"+"},)~"
     R"~({"Decoration":{"body":{"Text":"a"},"kind":"StrikeThrough"}}]})~"},
    {"rm x", R"~({"FontStyle":{"body":{"Text":"x"},"style":"Roman"}})~"},
    {"rmbold x",
     R"~({"FontStyle":{"body":{"FontStyle":{"body":{"Text":"x"},"style":"Bold"}},"style":"Roman"}})~"},
    {"color{255 0 0}{x}+y",
     R"~({"Row":[{"Color":{"b":0,"body":{"Text":"x"},"g":0,"r":255}},{"Symbol":"+"},{"Text":"y"}]})~"},
    // Korean, operators, line breaks, quoted text
    {"넓이 = 가로 times 세로",
     R"~({"Row":[{"Text":"넓이"},{"Symbol":"="},{"Text":"가로"},{"MathSymbol":"×"},{"Text":"세로"}]})~"},
    {"a <= b", R"~({"Row":[{"Text":"a"},{"MathSymbol":"≤"},{"Text":"b"}]})~"},
    {"a != b == c", R"~({"Row":[{"Text":"a"},{"MathSymbol":"≠"},{"Text":"b"},{"MathSymbol":"≡"},{"Text":"c"}]})~"},
    {"a -+ b", R"~({"Row":[{"Text":"a"},{"MathSymbol":"∓"},{"Text":"b"}]})~"},
    {"a # b", R"~({"Row":[{"Text":"a"},"Newline",{"Text":"b"}]})~"},
    {"a ~ b", R"~({"Text":"ab"})~"},
    {"\"say\" sin x", R"~({"Row":[{"Quoted":"say"},{"Function":"sin"},{"Text":"x"}]})~"},
    // nothing
    {"", nullptr},
    {"   ", nullptr},
    {"{a", nullptr},
    {"a}", nullptr},
    {"}{", nullptr},
    {"\"", nullptr},
    {"x_", nullptr},
    {"a over", nullptr},
    {"sqrt{}", nullptr},
    {"pile a", nullptr},
    {"frac over x", nullptr},
};

// The signature through the JSON value model, step by step.
std::optional<std::string> signature_through_json(const std::string& script) {
    // The parser object is passed in but its ok flag is not read here. A refused script comes back
    // as an empty tree and is caught by the check below.
    EqParser p;
    const EqNode tree = parse_eq_script_tree(script, &p);
    nlohmann::json v = normalize_eq_json(eq_node_to_json(tree));
    // Has to follow the normalising step, which drops blanks: a body holding just a space turns
    // into an empty row, and the operand check counts that as missing.
    if (v == "Empty" || !eq_json_operands_complete(v)) return std::nullopt;
    return eq_json_text(v);
}

// The tree pass the script entry uses.
std::optional<std::string> signature_through_tree(const std::string& script) {
    // Same order as the JSON route (parse, normalise, check, write), but on the nodes themselves,
    // so the two can be compared script by script.
    EqNode n = normalize_eq_tree(parse_eq_script_tree(script));
    if (n.is_empty() || !eq_tree_operands_complete(n)) return std::nullopt;
    std::string out;
    append_eq_json_text(out, n);
    return out;
}

// Runs each script three ways. The tree and JSON routes must agree with each other, and the public
// entry must give the text in the table.
TEST(EquationSignature, CaseTable) {
    for (const SignatureCase& c : kSignatures) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(signature_through_tree(c.script), signature_through_json(c.script));
        const auto sig = parse_equation_script(c.script);
        if (c.signature == nullptr) {
            // The streamed *sig is evaluated only when the check fails, which is when sig holds a
            // value.
            EXPECT_FALSE(sig.has_value()) << *sig;
        } else {
            // Guards the dereference below. A failure here leaves the whole test, so the later
            // rows are not run.
            ASSERT_TRUE(sig.has_value());
            EXPECT_EQ(*sig, c.signature);
        }
    }
}

TEST(EquationSignature, NormalisationAndEscapes) {
    using nlohmann::json;
    // Three steps show here: the normal space goes, the two Texts become "ab", and a row left with
    // one item gives way to that item.
    EXPECT_EQ(eq_json_text(normalize_eq_json(json::parse(R"~({"Row":[{"Text":"a"},{"Space":"Normal"},{"Text":"b"}]})~"))),
              R"~({"Text":"ab"})~");
    // A tab space carries meaning in cases and aligned rows, so it stays and keeps its neighbours
    // from merging.
    EXPECT_EQ(eq_json_text(normalize_eq_json(json::parse(R"~({"Row":[{"Text":"a"},{"Space":"Tab"},{"Text":"b"}]})~"))),
              R"~({"Row":[{"Text":"a"},{"Space":"Tab"},{"Text":"b"}]})~");
    // The inner row is spliced into the outer one before Texts merge, which lets "a" meet "b".
    // Text and Number stay apart.
    EXPECT_EQ(eq_json_text(normalize_eq_json(
                  json::parse(R"~({"Row":[{"Text":"a"},{"Row":[{"Text":"b"},{"Number":"2"}]}]})~"))),
              R"~({"Row":[{"Text":"ab"},{"Number":"2"}]})~");
    // A row that loses its last item stays a row with no items. It does not turn into "Empty", so
    // the operand check has to know both forms.
    EXPECT_EQ(eq_json_text(normalize_eq_json(json::parse(R"~({"Row":["Empty",{"Space":"Thin"}]})~"))), R"~({"Row":[]})~");
    EXPECT_FALSE(eq_json_operands_complete(json::parse(R"~({"Fraction":{"denom":{"Text":"b"},"numer":"Empty"}})~")));
    // A null index is no fault, as a square root has none. The empty body is what makes this one
    // incomplete.
    EXPECT_FALSE(eq_json_operands_complete(json::parse(R"~({"Sqrt":{"body":{"Row":[]},"index":null}})~")));
    // The base is the exception among the operands: scripts after a bracket and left scripts have
    // an Empty one.
    EXPECT_TRUE(
        eq_json_operands_complete(json::parse(R"~({"Superscript":{"base":"Empty","sup":{"Number":"2"}}})~")));
    // Quotation mark and control characters escaped minimally, DEL and
    // non-ASCII written as they are.
    EXPECT_EQ(parse_equation_script("\"a\" ~ \"b"), std::nullopt);  // odd number of quotes
    // The backslash does not escape the quotation mark after it. The text ends there and the
    // backslash itself is written doubled.
    EXPECT_EQ(*parse_equation_script("\"a\x01\x7f\xce\xb1\\\""), "{\"Quoted\":\"a\\u0001\x7f\xce\xb1\\\\\"}");
    EXPECT_EQ(*parse_equation_script("\"\t\n\""), R"~({"Quoted":"\t\n"})~");
}

TEST(EquationTokenizer, Edges) {
    struct Case {
        const char* script;
        std::vector<std::string> texts;
    };
    // The last entry in each list is the empty text of the End token. Operators take the longest
    // match from the left, so "<<<<" gives "<<<" and "<", while "-->" gives "-" first because "--"
    // is no operator. Style words are split off the front of a longer word, which is how
    // "bolditalic" ends up as "bold", "it" and "alic". A number takes one decimal point, and a
    // quoted text without its closing mark runs to the end.
    const Case cases[] = {
        {"x_1^2", {"x", "_", "1", "^", "2", ""}},
        {"\\alpha+1", {"alpha", "+", "1", ""}},
        {"a<<<<b", {"a", "<<<", "<", "b", ""}},
        {"-->", {"-", "->", ""}},
        {"<=>", {"<=", ">", ""}},
        {"a+-b-+c", {"a", "+-", "b", "-+", "c", ""}},
        {"3.14.15", {"3.14", ".", "15", ""}},
        {"rmboldx", {"rmbold", "x", ""}},
        {"bolditalic", {"bold", "it", "alic", ""}},
        {"가나 다a", {"가나", "다", "a", ""}},
        {"\"ab", {"ab", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        std::vector<std::string> texts;
        for (const EqToken& t : tokenize_equation_str(c.script)) texts.push_back(t.text);
        EXPECT_EQ(texts, c.texts);
    }
    const auto toks = tokenize_equation_str("가 x");
    // Positions count characters, not bytes: the Hangul syllable is one position although it takes
    // three bytes in UTF-8, so "x" is at 2 and the end at 3.
    EXPECT_EQ(toks[1].pos, 2u);
    EXPECT_EQ(toks.back().kind, EqTokenKind::End);
    EXPECT_EQ(toks.back().pos, 3u);
}

// Names are matched with their letter case. LARROW is a double arrow while Larrow is nothing, so
// folding the case before a lookup would change results.
TEST(EquationSymbols, Lookups) {
    EXPECT_EQ(lookup_symbol("alpha"), "α");
    EXPECT_EQ(lookup_symbol("ALPHA"), std::nullopt);
    EXPECT_EQ(lookup_symbol("inf"), "∞");
    EXPECT_EQ(lookup_symbol("lbrace"), "{");
    EXPECT_EQ(lookup_symbol("LARROW"), "⇐");
    EXPECT_EQ(lookup_symbol("Larrow"), std::nullopt);
    EXPECT_EQ(lookup_symbol("Image"), std::nullopt);
    EXPECT_TRUE(is_big_operator("SUM"));
    // A lower-case "sum" still parses to a BigOp, as the signature table shows, so this answer
    // alone does not tell what the parser accepts.
    EXPECT_FALSE(is_big_operator("sum"));
    EXPECT_EQ(lookup_decoration("NOT"), DecorationKind::StrikeThrough);
    EXPECT_EQ(lookup_font_style("RM"), std::nullopt);
}

// --- nesting limit ---------------------------------------------------------

std::string nested_groups(int depth, const std::string& inner) {
    // For depth 2 and "x" the result is "{a+{a+x}}". The "a+" gives each group more than one item,
    // so it remains a row of its own and adds to the depth of the tree.
    std::string s;
    for (int i = 0; i < depth; ++i) s += "{a+";
    s += inner;
    for (int i = 0; i < depth; ++i) s += "}";
    return s;
}

// Deep scripts have to pass through parsing, layout, drawing and signature alike. Scripts past the
// limit have to end as an empty tree with ok set to false.
TEST(EquationParser, NestingLimit) {
    const std::string deep = nested_groups(120, "x");
    EqParser p;
    const EqNode tree = parse_eq_script_tree(deep, &p);
    EXPECT_TRUE(p.ok);
    EXPECT_GT(eq_tree_depth(tree), 120u);
    const EqLayoutBox box = layout_eq_node(tree, 20, false);
    EXPECT_GT(box.width, 0);
    EXPECT_FALSE(render_eq_svg_string(box, "#000000", 20).empty());
    EXPECT_TRUE(parse_equation_script(deep).has_value());

    EqParser past;
    EXPECT_TRUE(parse_eq_script_tree(nested_groups(129, "x"), &past).is_empty());
    EXPECT_FALSE(past.ok);

    // 64 group levels, each holding a 64-long "over" chain: far past the limit.
    std::string chains = "x";
    // Neither part would be refused alone: 64 groups and 64 links are both below the limit.
    // Together they make some 64 x 64 = 4096 levels, so the parser has to count both kinds of
    // nesting in one depth.
    for (int level = 0; level < 64; ++level) {
        std::string s = "{" + chains;
        for (int i = 0; i < 64; ++i) s += " over y";
        chains = s + "}";
    }
    EqParser q;
    EXPECT_TRUE(parse_eq_script_tree(chains, &q).is_empty());
    EXPECT_FALSE(q.ok);
    EXPECT_FALSE(parse_equation_script(chains).has_value());
    model::Equation eq;
    eq.script = chains;
    eq.font_size = 1000;
    // A control with a refused script still gets a box. It has no width and draws nothing, so
    // callers need no error path.
    const EquationBox laid = layout_equation_control(eq, 96);
    EXPECT_EQ(laid.width, 0);
    EXPECT_EQ(render_eq_svg_string(laid.root, "#000000", 13), "");

    // A long chain alone stays within the limit; 129 in a row do not.
    std::string chain = "a";
    // Each "over" takes the fraction before it as its numerator, so the tree grows one level per
    // link even though the script has no brackets.
    for (int i = 0; i < 128; ++i) chain += " over b";
    EXPECT_TRUE(parse_equation_script(chain).has_value());
    EXPECT_FALSE(parse_equation_script(chain + " over b").has_value());
}

// --- layout ----------------------------------------------------------------

EqLayoutBox lay(const char* script, double s = 20) { return layout_eq_node(parse_eq_script_tree(script), s, false); }

// Every box with its absolute top-left corner.
void walk(const EqLayoutBox& b, double ox, double oy,
          const std::function<void(const EqLayoutBox&, double, double)>& f) {
    // A box stores its corner relative to its parent, so the offsets are added up on the way down.
    // The parent is visited before its children.
    const double x = ox + b.x, y = oy + b.y;
    f(b, x, y);
    // The three slots may be null. Their use depends on the kind: a fraction has numerator and
    // denominator in a and b, while scripts have the base in a, the lower one in b and the upper
    // one in c.
    for (const EqBoxChild* c : {&b.a, &b.b, &b.c})
        if (*c) walk(**c, x, y, f);
    for (const EqLayoutBox& i : b.items) walk(i, x, y, f);
    for (const auto& row : b.grid)
        for (const EqLayoutBox& i : row) walk(i, x, y, f);
}

// A hit from find_text with its absolute corner. The pointer leads into the searched tree, so that
// tree has to outlive it. Without a hit box is null and the corner is NAN, which makes ordered
// comparisons fail.
struct Found {
    double x = NAN, y = NAN;
    const EqLayoutBox* box = nullptr;
};

Found find_text(const EqLayoutBox& root, const std::string& text) {
    Found found;
    walk(root, 0, 0, [&](const EqLayoutBox& b, double x, double y) {
        // The walk does not stop at a hit, so the test on found.box is what keeps the first match.
        // The text must match as a whole: "a" does not find "bbb a". Paren boxes are passed over
        // even if their text fits.
        if (!found.box && b.text == text && b.kind != EqLayoutKind::Paren) found = {x, y, &b};
    });
    return found;
}

// Absolute baseline of a hit, which must exist. y grows downwards, so a raised script has the
// smaller value.
double baseline(const Found& f) { return f.y + f.box->ascent; }

TEST(EquationLayout, WorkedExamples) {
    const EqLayoutBox sup = lay("x^2");
    // At size 20 the "x" takes 11.55 and the raised "2" 7.7, together 19.25. The 7.7 is the 0.55
    // em of a digit at size 14.
    EXPECT_NEAR(sup.width, 19.25, 0.01);
    EXPECT_NEAR(sup.height, 20.2, 0.01);
    EXPECT_NEAR(sup.ascent, 16.2, 0.01);
    // The script reaches 0.2 above the base, so the base moves down by that much. This is also why
    // the ascent is 16.2 and not the plain 16.
    EXPECT_NEAR(sup.a->y, 0.2, 0.01);
    EXPECT_NEAR(sup.c->x, 11.55, 0.01);

    const EqLayoutBox frac = lay("1 over 2");
    EXPECT_EQ(frac.kind, EqLayoutKind::Fraction);
    // A digit of 11 with 3 on either side.
    EXPECT_NEAR(frac.width, 17, 0.01);
    EXPECT_NEAR(frac.a->x, 3, 0.01);
    EXPECT_NEAR(frac.a->y, 3, 0.01);
    EXPECT_NEAR(frac.b->y, 23.8, 0.01);
    // From the top: 3 of padding, 20 for the numerator, 0.8 for the bar, 20 for the denominator
    // and 3 below make 46.8.
    EXPECT_NEAR(frac.height, 46.8, 0.01);
    // The middle of the bar is at 23.4, and the baseline lies 6 below it. This keeps the bar level
    // with the middle of the surrounding text.
    EXPECT_NEAR(frac.ascent, 29.4, 0.01);

    EXPECT_NEAR(lay("=").width, 20, 0.01);
    EXPECT_NEAR(lay("+").width, 17.2, 0.01);
    EXPECT_NEAR(lay(",").width, 12, 0.01);
    EXPECT_NEAR(lay("가").width, 21, 0.01);
    EXPECT_NEAR(lay("bold x").width, 14.7, 0.01);
    EXPECT_NEAR(lay("lim").width, 33, 0.01);
    const EqLayoutBox integral = lay("int");
    // The integral sign is one and a half times the font size, and its ascent is 0.7 of that
    // height.
    EXPECT_NEAR(integral.height, 30, 0.01);
    EXPECT_NEAR(integral.ascent, 21, 0.01);
}

// Compares positions between boxes where the worked examples fix numbers, so these checks hold
// even if glyph widths are tuned.
TEST(EquationLayout, Placement) {
    {  // numerator above the bar, denominator below
        const EqLayoutBox b = lay("{a+b} over c");
        EXPECT_LT(b.a->y + b.a->height, b.b->y);
    }
    {  // a script after ")" is raised like one after a letter
        const EqLayoutBox b = lay("(a+b) ^{2}");
        const Found two = find_text(b, "2"), a = find_text(b, "a");
        // The tree gives this script an Empty base, so the bracket cannot lend it a height. It
        // still has to rise more than 3 px and start right of the bracket.
        EXPECT_LT(baseline(two), baseline(a) - 3);
        const Found close = find_text(b, ")");
        EXPECT_GE(two.x, close.x + close.box->width - 0.01);
    }
    {  // subscripts lowered, left scripts on the left
        const EqLayoutBox b = lay("a_i + lsub 1 x");
        EXPECT_GT(baseline(find_text(b, "i")), baseline(find_text(b, "a")) + 1);
        EXPECT_LT(find_text(b, "1").x, find_text(b, "x").x);
        EXPECT_GT(baseline(find_text(b, "1")), baseline(find_text(b, "x")));
    }
    {  // limits of a sum centred above and below
        const EqLayoutBox b = lay("sum_{i=1}^n");
        // Stops here on another kind, since the lines below follow slots that would then be null.
        ASSERT_EQ(b.kind, EqLayoutKind::BigOp);
        EXPECT_NEAR(b.b->x + b.b->width / 2, b.width / 2, 0.01);
        EXPECT_NEAR(b.c->x + b.c->width / 2, b.width / 2, 0.01);
        // The top of the lower limit lies below the bottom of the upper one.
        EXPECT_GT(b.b->y, b.c->y + b.c->height);
    }
    {  // limits of an integral to its right
        const EqLayoutBox b = lay("int_0^1");
        // The integral is a SubSup and not a BigOp, which is what puts its limits beside the sign
        // and not above and below it.
        ASSERT_EQ(b.kind, EqLayoutKind::SubSup);
        EXPECT_GE(b.b->x, b.a->width);
        EXPECT_GE(b.c->x, b.a->width);
        EXPECT_LT(b.c->y, b.b->y);
    }
    {  // matrix cells centred in their columns
        const EqLayoutBox b = lay("matrix{a & bbb # ccccc & d}");
        // In each column one cell is narrow and one wide, so left or right alignment would shift
        // the centres apart.
        const Found a = find_text(b, "a"), c = find_text(b, "ccccc");
        EXPECT_NEAR(a.x + a.box->width / 2, c.x + c.box->width / 2, 0.01);
        const Found bb = find_text(b, "bbb"), d = find_text(b, "d");
        EXPECT_NEAR(bb.x + bb.box->width / 2, d.x + d.box->width / 2, 0.01);
    }
    {  // "#" outside a pile stacks the lines, left aligned
        const EqLayoutBox b = lay("a # bb");
        const Found a = find_text(b, "a"), bb = find_text(b, "bb");
        EXPECT_GT(bb.y, a.y + a.box->height);
        EXPECT_NEAR(a.x, bb.x, 0.01);
    }
    {  // a pile or case list without rows is 0 high
        EXPECT_EQ(lay("pile{}").height, 0);
        EXPECT_EQ(lay("cases{}").height, 0);
    }
}

TEST(EquationSvg, Drawing) {
    const std::string red = render_eq_svg_string(lay("color{255 0 0}{x}+y"), "#000000", 20);
    // The colour covers its own group and no more: the "y" after it is back to the black passed
    // in. The match also pins the order of the attributes.
    EXPECT_NE(red.find(R"~(fill="#ff0000" font-style="italic">x</text>)~"), std::string::npos) << red;
    EXPECT_NE(red.find(R"~(fill="#000000" font-style="italic">y</text>)~"), std::string::npos) << red;

    const std::string x = render_eq_svg_string(lay("x"), "#000000", 20);
    // y is the baseline, 0.8 of the size 20. Numbers are written with two decimals.
    EXPECT_EQ(x, "<text x=\"0.00\" y=\"16.00\" font-size=\"20.00\" fill=\"#000000\" font-style=\"italic\">x</text>\n");
    const std::string hangul = render_eq_svg_string(lay("넓이 = 가로 times 세로"), "#000000", 20);
    // Latin letters slant by default, but Hangul and operators do not.
    EXPECT_EQ(hangul.find("italic"), std::string::npos) << hangul;

    const std::string frac = render_eq_svg_string(lay("1 over 2"), "#000000", 20);
    // The bar is 1 px short of the 17 px box on both sides, and 23.40 is the middle of the gap
    // between 23 and 23.8.
    EXPECT_NE(frac.find("<line x1=\"1.00\" y1=\"23.40\" x2=\"16.00\" y2=\"23.40\""), std::string::npos) << frac;

    // Control characters never reach the fragment: the page writer accepts it.
    for (const char* script : {"a\x01 b", "\"x\x02y\"", "a\x0b<b>&\"'\"", "\xef\xbf\xbe z"}) {
        SCOPED_TRACE(script);
        // The bytes EF BF BE are U+FFFE, which is not a control character but is just as forbidden
        // in XML. The markup characters test the escaping on the same path.
        const std::string svg = render_eq_svg_string(lay(script), "#000000", 20);
        EXPECT_TRUE(render::checked_svg_fragment(svg, "t-").has_value()) << svg;
    }
    EXPECT_EQ(escape_svg_text("a<b\x01"), "a&lt;b");
    // The value is laid out as 0x00BBGGRR: red is the lowest byte, so FF, 80, 00 reads as blue,
    // green, red.
    EXPECT_EQ(color_hex(0x00FF8000), "#0080ff");
    // The top byte does not enter the colour.
    EXPECT_EQ(color_hex(0xFF000000), "#000000");
}

// The radical sign is a path; text extraction reads it from a √ text element
// clipped to a speck that the path's up stroke covers, one per radical.
struct SignText {
    // Ties the clip path to the text that uses it. The clip is a square, so one side length is
    // enough, while x and y are the origin of the character on its baseline.
    std::string id;
    double clip_x, clip_y, clip_side;
    double x, y, size;
    std::string fill;
};

struct SignPath {
    // The corners in drawing order. Points 2 and 3 bound the long up stroke, and the bar over the
    // radicand runs from 3 to 4.
    double x[5], y[5];
    double width;
    std::string stroke;
};

// Collects the signs in drawing order. The clip path must come directly before its text in exactly
// this form. Markup that differs is not matched and shows up in the callers as a wrong count.
std::vector<SignText> sign_texts(const std::string& svg) {
    static const std::regex re(
        "<clipPath id=\"([^\"]+)\"><rect x=\"([-0-9.]+)\" y=\"([-0-9.]+)\" width=\"([0-9.]+)\" "
        "height=\"([0-9.]+)\"/></clipPath>\n<text x=\"([-0-9.]+)\" y=\"([-0-9.]+)\" font-size=\"([0-9.]+)\" "
        "fill=\"([^\"]+)\" clip-path=\"url\\(#([^\"]+)\\)\">\xE2\x88\x9A</text>\n");
    std::vector<SignText> out;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), re); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        // Group 10 is the id inside url(#...), so the text must refer to the clip path written
        // just before it.
        EXPECT_EQ(m[1], m[10]);
        EXPECT_EQ(m[4], m[5]);
        out.push_back({m[1], std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), std::stod(m[6]), std::stod(m[7]),
                       std::stod(m[8]), m[9]});
    }
    return out;
}

// Collects the drawn signs in the same order, so entry i belongs to entry i of sign_texts.
// Fraction bars are line elements and do not match.
std::vector<SignPath> sign_paths(const std::string& svg) {
    static const std::regex re(
        "<path d=\"M([-0-9.]+),([-0-9.]+) L([-0-9.]+),([-0-9.]+) L([-0-9.]+),([-0-9.]+) L([-0-9.]+),([-0-9.]+) "
        "L([-0-9.]+),([-0-9.]+)\" fill=\"none\" stroke=\"([^\"]+)\" stroke-width=\"([0-9.]+)\"/>");
    std::vector<SignPath> out;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), re); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        SignPath p;
        for (int i = 0; i < 5; ++i) {
            // Groups 1 to 10 are five pairs of x and y: for i = 2 they are groups 5 and 6.
            p.x[i] = std::stod(m[1 + 2 * i]);
            p.y[i] = std::stod(m[2 + 2 * i]);
        }
        p.stroke = m[11];
        p.width = std::stod(m[12]);
        out.push_back(p);
    }
    return out;
}

// Projects the point on the line through both ends and clamps the foot to the segment. The ends
// must differ, or the division is 0 by 0. Example: from (13, 4) to the segment (0, 0)-(10, 0) t is
// 1.3, clamped to 1, and the distance is hypot(3, 4) = 5.
double distance_to_segment(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

TEST(EquationSvg, EveryRadicalSignIsAlsoText) {
    struct Case {
        const char* script;
        size_t roots;
        std::vector<std::string> texts;  // other texts that stay as they are
    };
    // Nested, coloured and raised roots are covered, and a script without a root as the opposite
    // case. "sqrt{}" has no signature, yet its sign is still drawn.
    const Case cases[] = {
        {"sqrt x", 1, {">x</text>"}},
        {"root 3 of x", 1, {">3</text>", ">x</text>"}},
        {"sqrt{a over b}", 1, {">a</text>", ">b</text>"}},
        {"sqrt{sqrt{x}} + sqrt{y}^2", 3, {">x</text>", ">y</text>", ">2</text>"}},
        {"color{255 0 0}{sqrt 2}", 1, {">2</text>"}},
        {"x^{sqrt{2}}", 1, {">x</text>"}},
        {"sqrt{}", 1, {}},
        {"x over 2", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const std::string svg = render_eq_svg_string(lay(c.script), "#000000", 20);
        const std::vector<SignText> signs = sign_texts(svg);
        const std::vector<SignPath> paths = sign_paths(svg);
        // Both counts have to be right before the loop, which uses one index for both lists.
        ASSERT_EQ(signs.size(), c.roots) << svg;
        ASSERT_EQ(paths.size(), c.roots) << svg;
        std::set<std::string> ids;
        for (size_t i = 0; i < signs.size(); ++i) {
            const SignText& t = signs[i];
            const SignPath& p = paths[i];
            ids.insert(t.id);
            // In the sign's colour, and the clip square wholly inside the up stroke.
            EXPECT_EQ(t.fill, p.stroke);
            EXPECT_GT(t.clip_side, 0);
            const double cx = t.clip_x + t.clip_side / 2, cy = t.clip_y + t.clip_side / 2;
            // clip_side x M_SQRT1_2 is half the diagonal of the square, the way from its centre to
            // a corner. If that and the distance of the centre fit into half the stroke width, no
            // corner sticks out. The 0.01 allows for coordinates rounded to two decimals.
            EXPECT_LE(distance_to_segment(cx, cy, p.x[2], p.y[2], p.x[3], p.y[3]) + t.clip_side * M_SQRT1_2,
                      p.width / 2 + 0.01)
                << svg;
            // Left of the radicand, whose left edge the bar starts from, and
            // the square where the ink of the character is in any face.
            EXPECT_LT(t.x, p.x[3]);
            // At size 20 these four bounds put the centre 4.2 to 9.4 px right of the origin and
            // 0.2 to 12.2 px above the baseline.
            EXPECT_GE(cx - t.x, 0.21 * t.size - 0.01);
            EXPECT_LE(cx - t.x, 0.47 * t.size + 0.01);
            EXPECT_GE(t.y - cy, 0.01 * t.size - 0.01);
            EXPECT_LE(t.y - cy, 0.61 * t.size + 0.01);
        }
        // The set drops duplicates, so a repeated id would make it smaller than the list.
        EXPECT_EQ(ids.size(), signs.size());
        for (const std::string& text : c.texts) EXPECT_NE(svg.find(text), std::string::npos) << text << "\n" << svg;
        // The page writer keeps the ids and their uses together when it makes them its own.
        const auto checked = render::checked_svg_fragment(svg, "p-");
        ASSERT_TRUE(checked.has_value());
        // Reading the result with the same pattern compares id and reference once more, so a
        // prefix added to just one of them fails.
        const std::vector<SignText> prefixed = sign_texts(*checked);
        ASSERT_EQ(prefixed.size(), c.roots);
        for (const SignText& t : prefixed) EXPECT_TRUE(t.id.starts_with("p-eq-root-")) << t.id;
    }

    // On the radicand's baseline: the character reads as "√x".
    const std::string one = render_eq_svg_string(lay("sqrt x"), "#000000", 20);
    const std::vector<SignText> signs = sign_texts(one);
    ASSERT_EQ(signs.size(), 1u);
    EXPECT_NE(one.find(fmt::format("y=\"{:.2f}\" font-size=\"20.00\" fill=\"#000000\" font-style=\"italic\">x</text>",
                                   signs[0].y)),
              std::string::npos)
        << one;

    // Several boxes drawn into one string keep distinct ids.
    std::string both;
    // Drawing appends to the string, so the second call has to avoid the ids already in it. Ids
    // that started afresh with each call would leave two different ones here, not three.
    render_eq_box_svg(both, lay("sqrt a"), 0, 0, "#000000", 20, true, false);
    render_eq_box_svg(both, lay("sqrt b + sqrt c"), 0, 40, "#000000", 20, true, false);
    std::set<std::string> ids;
    for (const SignText& t : sign_texts(both)) ids.insert(t.id);
    EXPECT_EQ(ids.size(), 3u) << both;
}

// --- equation controls ------------------------------------------------------

model::Equation control(const char* script, uint32_t font_size, uint32_t w = 0, uint32_t h = 0,
                        int16_t baseline = 0) {
    // Font size, width and height are in HWPUNIT, 7200 to the inch, so 1000 is 10 pt. A width or
    // height of 0 means that none is stored.
    model::Equation eq;
    eq.script = script;
    eq.font_size = font_size;
    eq.common.width = w;
    eq.common.height = h;
    eq.baseline = baseline;
    return eq;
}

TEST(EquationControl, Measures) {
    const EquationBox x = layout_equation_control(control("x", 1000), 96);
    // 1000 x 96 / 7200 = 13.3333 px.
    EXPECT_NEAR(x.font_size, 13.3333, 0.001);
    // With no stored size, the box takes the measure of its layout.
    EXPECT_NEAR(x.width, x.root.width, 1e-9);
    EXPECT_NEAR(x.height, x.root.height, 1e-9);

    const EquationBox empty = layout_equation_control(control("", 1000), 96);
    EXPECT_EQ(empty.width, 0);
    EXPECT_EQ(empty.height, 0);
    EXPECT_EQ(empty.baseline, 0);

    // Up to 100 the baseline is a percentage of the height: 1500 units are 20 px, and 50 % of that
    // is 10.
    EXPECT_NEAR(layout_equation_control(control("x", 1000, 0, 1500, 50), 96).baseline, 10, 1e-9);
    EXPECT_NEAR(layout_equation_control(control("x", 1000, 0, 1500, 100), 96).baseline, 20, 1e-9);
    // From 101 on the value is a length in HWPUNIT, here about 1.35 px. The baseline therefore
    // jumps from 20 to 1.35 between 100 and 101.
    EXPECT_NEAR(layout_equation_control(control("x", 1000, 0, 1500, 101), 96).baseline, 101 * 96 / 7200.0, 1e-9);
    // 3000 units would be 40 px, so the result is held to the box height of 20.
    EXPECT_NEAR(layout_equation_control(control("x", 1000, 0, 1500, 3000), 96).baseline, 20, 1e-9);
    const EquationBox wide = layout_equation_control(control("x", 1000, 7200), 96);
    // The stored width wins for the box, while root keeps the natural width of the script.
    EXPECT_NEAR(wide.width, 96, 1e-9);
    EXPECT_LT(wide.root.width, 96);

    // A size of 0 or below is set at 10 pt instead of vanishing.
    for (uint32_t bad : {0u, 0xFFFFFC18u}) {
        // 0xFFFFFC18 is -1000 when read as a signed 32-bit number.
        const EquationBox b = layout_equation_control(control("a over b", bad), 96);
        EXPECT_NEAR(b.font_size, 13.3333, 0.001);
        EXPECT_GT(b.height, 0);
        EXPECT_GT(b.width, 0);
    }
    // A negative stored height counts as 0.
    const EquationBox neg = layout_equation_control(control("x", 1000, 0, 0x80000000u), 96);
    // Unlike a stored 0, which takes the height of the layout, a negative height leaves the box
    // with none.
    EXPECT_EQ(neg.height, 0);
    EXPECT_EQ(neg.baseline, 0);
}

// Scripts of real documents with the size the authoring program stored for
// each box (HWPUNIT; at 7200 dpi a pixel is one HWPUNIT). The layout's
// measure at the stored base size stays within the spread of face widths it
// does not have: no unit or base-size slip, which would scale both sides.
TEST(EquationControl, MeasureAgreesWithTheAuthoringProgramsBoxes) {
    struct Stored {
        // Serves to name the case when a check fails.
        const char* file;
        const char* script;
        uint32_t font_size;
        uint32_t width, height;
        bool box_narrowed;  // the box is narrower than its script can be set
    };
    const Stored cases[] = {
        {"hwplib__equation.hwp", "(a+b) ^{2} =a ^{2} +2ab+b ^{2}", 1000, 10105, 1163, false},
        {"nodehwp__naver-experiment_report.hwp", "{n(n-1)x  ^{2}} over {2!}", 800, 3961, 2016, false},
        {"nodehwp__sample-1-uncompressed-equation-ole.hwp", "y={-b +- sqrt{b^2 - 4ac}}over{2a}", 1000, 9530, 2588,
         false},
        {"hwpxlib__SimpleEquation.hwpx", "{\"123\"} over {123 sqrt {3466}} sum _{34} ^{12}", 1100, 3825, 3311, true},
    };
    for (const Stored& c : cases) {
        SCOPED_TRACE(c.file);
        // At 7200 dpi the scale is 1, so the results compare directly with the stored units.
        const EquationBox box = layout_equation_control(control(c.script, c.font_size, c.width, c.height), 7200);
        // Drawing and line room take the stored box.
        EXPECT_DOUBLE_EQ(box.width, c.width);
        EXPECT_DOUBLE_EQ(box.height, c.height);
        // The box repeats the stored size by rule, so root is what shows the layout's own measure.
        // It may be off by 15 %.
        EXPECT_NEAR(box.root.height / c.height, 1.0, 0.15);
        if (!c.box_narrowed) {
            EXPECT_NEAR(box.root.width / c.width, 1.0, 0.15);
            continue;
        }
        // Only the width is off, and by more than any face could explain:
        // the seven digits of the denominator alone, at half an em each,
        // take more than the stored width.
        EXPECT_GT(box.root.width / c.width, 1.5);
        // 7 x 0.5 x 1100 = 3850, just above the stored 3825.
        EXPECT_GT(7 * 0.5 * c.font_size, c.width);
    }
}

// A tree far deeper than any parse (built by hand, through child slots, row
// items and matrix cells in turn) is dropped without recursing per level.
TEST(EquationTree, DeepTreeDropsWithoutRecursion) {
    // The tree grows from the leaf upwards: each round wraps what exists so far in a new parent.
    EqNode tree(EqKind::Text, "leaf");
    for (int level = 0; level < 300000; ++level) {
        EqNode parent;
        switch (level % 3) {
            case 0:
                parent = EqNode(EqKind::Fraction);
                parent.a = eq_child(std::move(tree));
                parent.b = eq_child(EqNode(EqKind::Text, "b"));
                break;
            case 1:
                parent = EqNode(EqKind::Row);
                parent.items.push_back(EqNode(EqKind::Symbol, "+"));
                // Moved and not copied, since a copy per level would make building the tree
                // quadratic.
                parent.items.push_back(std::move(tree));
                break;
            default:
                parent = EqNode(EqKind::Matrix);
                parent.grid.emplace_back();
                parent.grid.back().push_back(std::move(tree));
                break;
        }
        tree = std::move(parent);
    }
    // One level for each round and one for the leaf. The depth count has to manage without a call
    // per level as well.
    EXPECT_EQ(eq_tree_depth(tree), 300001u);
    // The assignment destroys the old tree. A destructor that called itself for each of the 300000
    // levels could exhaust the stack here.
    tree = EqNode(EqKind::Empty);
    EXPECT_TRUE(tree.is_empty());
}

}  // namespace
}  // namespace drel::equation

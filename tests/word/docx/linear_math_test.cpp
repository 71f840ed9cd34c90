#include "docx/math/linear_math.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "base/utf.h"
#include "docx/math/omml.h"
#include "docx/xml_write.h"
#include "support/temp_dir.h"
#include "word/doc/math_ops.h"
#include "word/docx/support/math_notation.h"

namespace tressel::docx {
namespace {

using testing::math_tree;

struct Case {
    const char* input;
    const char* tree;
};

// Every example the format's description gives, with its tree.
const Case kCases[] = {
    {"", ""},
    {"a/b", R"~(frac("a";"b"))~"},
    {"a⁄b", R"~(skw("a";"b"))~"},
    {"a∕b", R"~(lin("a";"b"))~"},
    {"a¦b", R"~(nobar("a";"b"))~"},
    {"a+b/c", R"~("a+" frac("b";"c"))~"},
    {"(a+b)/c", R"~(frac("a+b";"c"))~"},
    {"a/b/c", R"~(frac(frac("a";"b");"c"))~"},
    {"a/bc+d", R"~(frac("a";"bc") "+d")~"},
    {"a/+", R"~(frac("a";"+"))~"},
    {"x_1^2", R"~(subsup("x";"1";"2"))~"},
    {"x^2_1", R"~(subsup("x";"1";"2"))~"},
    {"x^a^b", R"~(sup(sup("x";"a");"b"))~"},
    {"ab^2", R"~("a" sup("b";"2"))~"},
    {"12^2", R"~("1" sup("2";"2"))~"},
    {"x^-1", R"~(sup("x";"-1"))~"},
    {"sin x", R"~(func("sin"p;"x"))~"},
    {"sinx", R"~("sinx")~"},
    {"sin^2 x", R"~(func(sup("sin"p;"2");"x"))~"},
    {"sin(x)", R"~(func("sin"p;"x"))~"},
    {"lim_(n→∞) a_n", R"~(func(limlow("lim"p;"n→∞");sub("a";"n")))~"},
    {"x┬0", R"~(limlow("x";"0"))~"},
    {"√(n&x)", R"~(rad("n";"x"))~"},
    {"∛x", R"~(rad("3";"x"))~"},
    {"∜x", R"~(rad("4";"x"))~"},
    {"√x", R"~(rad*(;"x"))~"},
    {"∑_(i=1)^n▒i", R"~(nary[∑]("i=1";"n";"i"))~"},
    {"∑_i x", R"~(nary[∑ -sup]("i";;) "x")~"},
    {"∫x", R"~(nary[∫ -sub -sup](;;"x"))~"},
    {"■(a&b@c&d)", R"~(m("a"&"b"@"c"&"d"))~"},
    {"█(x&=1@y&=2)", R"~(eqarr("x&=1"@"y&=2"))~"},
    {"■x", R"~("■x")~"},
    {"|x|", R"~(d[||-]("x"))~"},
    {"|x", R"~("|x")~"},
    {"‖v‖", R"~(d[‖‖-]("v"))~"},
    {"(a", R"~(d[(--]("a"))~"},
    {"a)", R"~("a)")~"},
    {"(a│b)", R"~(d[()|]("a"|"b"))~"},
    {"〖a〗^2", R"~(sup(d[---]("a");"2"))~"},
    {"├(x┤", R"~(d[(--]("x"))~"},
    {"├[x]┤", R"~(d[[]-]("x"))~"},
    {"├(f(x)┤", R"~(d[(--]("f" d[()-]("x")))~"},
    {"├x)", R"~(d[-)-]("x"))~"},
    {"├(┤", R"~(d[(--]())~"},
    {"├a│b┤", R"~(d[--|]("a"|"b"))~"},
    {"x^(a+b)", R"~(sup("x";"a+b"))~"},
    {"(a+b)^2", R"~(sup(d[()-]("a+b");"2"))~"},
    {"E=mc^2#(1)", R"~(eqarr("E=m" sup("c";"2") "#" d[()-]("1")))~"},
    {"a ⬚ b", R"~("ab")~"},
    {"x̂", R"~(acc[̂]("x"))~"},
    {"¯x", R"~(bar[top]("x"))~"},
    {"▁x", R"~(bar[bot]("x"))~"},
    {"⏞x", R"~(groupchr[⏞ top]("x"))~"},
    {"⏟x", R"~(groupchr[⏟ bot]("x"))~"},
    {"□x", R"~(box("x"))~"},
    {"▭x", R"~(borderbox[0000 0000]("x"))~"},
    {"⟡x", R"~(phant[]("x"))~"},
    // A later script argument of the same kind is kept after the earlier one.
    {"∑_a_b x", R"~(nary[∑ -sup]("ab";;) "x")~"},
    {"_a_b^c x", R"~(pre(;"ab";"c") "x")~"},
};

TEST(LinearMath, CaseTable) {
    for (const Case& c : kCases) EXPECT_EQ(math_tree(parse_linear_math(c.input)), c.tree) << c.input;
}

TEST(LinearMath, StopCharacters) {
    for (char32_t c : {U' ', U'#', U'&', U')', U'*', U'+', U',', U'-', U'/', U':', U';', U'<', U'=', U'>', U'@', U']',
                       U'}', U'\u00A6', U'\u00B1', U'\u00B7', U'\u00D7', U'\u00F7', U'\u2044', U'\u2061', U'\u2215',
                       U'\u2309', U'\u230B', U'\u2502', U'\u2524', U'\u2592', U'\u27E7', U'\u27E9', U'\u3009',
                       U'\u3017', U'\u2190', U'\u2199', U'\u21DD', U'\u27FC', U'\u2212', U'\u2219', U'\u22ED',
                       U'\u2A3F', U'\u2A7D', U'\u2A7E'})
        EXPECT_TRUE(is_linear_math_stop_char(c)) << static_cast<uint32_t>(c);
    for (char32_t c : {U'a', U'0', U'(', U'[', U'{', U'|', U'.', U'!', U'"', U'$', U'%', U'\'', U'?', U'^', U'_',
                       U'\u219A', U'\u219B', U'\u21A1', U'\u220A', U'\u2211', U'\u221A', U'\u221E', U'\u2258',
                       U'\u22C7', U'\u2A7F', U'\u3008'})
        EXPECT_FALSE(is_linear_math_stop_char(c)) << static_cast<uint32_t>(c);
}

std::string repeat(std::string_view s, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
}

size_t count_delims(const doc::MList& list, std::string& rest) {
    if (list.size() == 1)
        if (const auto* d = std::get_if<doc::math::Delim>(&list[0].v); d && d->elems.size() == 1)
            return 1 + count_delims(d->elems[0], rest);
    rest = math_tree(list);
    return 0;
}

TEST(LinearMath, Limits) {
    // Characters past the first 20,000 are ignored.
    EXPECT_EQ(math_tree(parse_linear_math(std::string(20'000, 'a') + "b")), "\"" + std::string(20'000, 'a') + "\"");
    EXPECT_EQ(math_tree(parse_linear_math(std::string(25'000, 'a'))), "\"" + std::string(20'000, 'a') + "\"");

    // Seventy nested brackets: from depth 64 on the rest is one run.
    std::string rest;
    EXPECT_EQ(count_delims(parse_linear_math(std::string(70, '(') + "x"), rest), 64u);
    EXPECT_EQ(rest, "\"((((((x\"");

    // A script chain past the node guard keeps the operator as a run.
    std::string chain = "x";
    for (int i = 0; i < 40; ++i) chain += "^a";
    const doc::MList nodes = parse_linear_math(chain);
    ASSERT_FALSE(nodes.empty());
    // 31 scripts over x reach level 32; the next "^" stays a run and the
    // chain starts again from its argument.
    const std::string tree = math_tree(nodes);
    EXPECT_EQ(tree.find("sup(" + repeat("sup(", 30) + "\"x\""), 0u) << tree;
    EXPECT_NE(tree.find(") \"^\" sup(sup("), std::string::npos) << tree;
}

// A node nested `levels` deep through fraction numerators.
doc::MNode nested_fraction(size_t levels) {
    doc::MNode n{doc::MRun{}};
    for (size_t i = 1; i < levels; ++i) {
        doc::math::Frac f;
        f.num.push_back(std::move(n));
        n = doc::MNode{std::move(f)};
    }
    return n;
}

TEST(LinearMath, NodeGuardLevel) {
    EXPECT_FALSE(math_node_too_deep(nested_fraction(31)));
    EXPECT_TRUE(math_node_too_deep(nested_fraction(32)));
    // Deep trees are walked without recursion.
    EXPECT_TRUE(math_node_too_deep(nested_fraction(5000)));
}

size_t letters_and_digits(std::string_view s, std::map<char, size_t>& counts) {
    size_t n = 0;
    for (char c : s)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) ++counts[c], ++n;
    return n;
}

void count_run_chars(const doc::MList& list, std::map<char, size_t>& counts) {
    testing::each_run_at_any_depth(list, [&](const doc::MRun& r) { letters_and_digits(r.text, counts); });
}

// Every ASCII letter and digit of the first 20,000 characters is in the
// result's runs at least as often (∛ and ∜ add their degree).
void expect_letters_kept(const std::string& input) {
    std::string first;
    size_t chars = 0;
    for (size_t pos = 0; pos < input.size() && chars < kLinearMathMaxChars; ++chars)
        drel::base::append_utf8(first, drel::base::decode_utf8(input, pos));
    std::map<char, size_t> in, out;
    letters_and_digits(first, in);
    count_run_chars(parse_linear_math(input), out);
    for (const auto& [c, n] : in) EXPECT_GE(out[c], n) << "'" << c << "' in " << input.substr(0, 200);
}

const std::vector<std::string> kAlphabet = {
    "/", "⁄", "∕", "¦", "^", "_", "┬", "┴", "̂", "⃗", " ", "\u2061", "▒", "(", ")", "[", "]", "{", "}", "|", "‖",
    "⌈", "⌉", "⌊", "⌋", "⟦", "⟧", "⟨", "⟩", "〈", "〉", "〖", "〗", "├", "┤", "│", "¯", "▁", "⎴", "⎵", "⏜", "⏝",
    "⏞", "⏟", "□", "▭", "⟡", "√", "∛", "∜", "∑", "∫", "∏", "⋀", "⨀", "■", "█", "&", "@", "#", "+", "-", "−",
    "±", "=", "<", "→", "⬚", "a", "b", "x", "s", "i", "n", "l", "m", "0", "1", "2", "9", ".", "가", "漢", "ä"};

std::string random_text(std::mt19937& rng, size_t len) {
    std::uniform_int_distribution<size_t> pick(0, kAlphabet.size() - 1);
    std::string s;
    for (size_t i = 0; i < len; ++i) s += kAlphabet[pick(rng)];
    return s;
}

// Random texts over the format's special characters, letters, digits, CJK
// and spaces: letters and digits kept, scripts well formed, and the OMML of
// every result accepted by xmllint.
TEST(LinearMath, RandomTexts) {
    std::mt19937 rng(20261218);
    std::uniform_int_distribution<size_t> len(0, 60);
    std::string omml;
    for (int i = 0; i < 3000; ++i) {
        const std::string text = random_text(rng, len(rng));
        expect_letters_kept(text);
        const doc::MList nodes = parse_linear_math(text);
        EXPECT_TRUE(testing::scripts_well_formed(nodes)) << text;
        omml += "<m:oMath>";
        write_omml(omml, nodes, 0);
        omml += "</m:oMath>";
    }
    for (const Case& c : kCases) expect_letters_kept(c.input);
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint not installed";
    // A name of this process's own: other test runs on the machine write theirs at the same time.
    const auto file = ::drel::testing::temp_root() /
                      ("drel_linear_math_property-" + std::to_string(::getpid()) + ".xml");
    std::ofstream(file, std::ios::binary) << xml_declaration() << wrap_omml_fragment(omml);
    EXPECT_EQ(std::system(("xmllint --noout " + file.string()).c_str()), 0);
    std::filesystem::remove(file);
}

// The costliest inputs found: all stay within the work budget and keep
// their text.
std::vector<std::string> hostile_inputs() {
    // Found by fuzzing: groups and pre-scripts nested past 64 list levels.
    const std::string deep = "[[\xe2_[[\x1eYY[[_[[[\xe2_[[[_[[[\xe2_[[[[[_[[[\xe2_[[[[ln\xe2_[[[\xe2_[K[[[_[[[\xe2_[[[[[_"
                             "[[[\xe2_[[[[ln\xe2_\xe2\x90\x91\xe2\x88\x91";
    return {deep,
            repeat("├", 10'000) + repeat("┤", 10'000),
            repeat("├)", 10'000),
            repeat("├", 20'000),
            repeat("x^", 10'000),
            repeat("^", 20'000),
            repeat("|", 20'000),
            repeat("|a", 10'000),
            repeat("(", 20'000),
            repeat("a/", 10'000),
            repeat("√", 20'000),
            repeat("■(", 10'000),
            repeat("sin ", 5'000),
            repeat("x_1", 6'666),
            repeat("-", 20'000),
            "(" + repeat("a+", 9'000) + ")" + repeat("^2", 500),
            repeat("├(┤│", 5'000),
            repeat("∑_", 10'000),
            repeat("x̂", 10'000)};
}

// Speed is the benchmark's (bench_docx_math); here they only have to end
// and keep their text.
TEST(LinearMath, HostileInputsEndCleanly) {
    for (const std::string& s : hostile_inputs()) expect_letters_kept(s);
}

TEST(LinearMath, PruneDropsSpacesAndPlaceholdersAtEveryLevel) {
    doc::math::Frac f;
    f.num = {doc::MNode{doc::MRun{.text = "a"}}, doc::MNode{doc::MRun{.text = " "}}, doc::MNode{doc::MRun{.text = "b"}}};
    f.den = {doc::MNode{doc::MRun{.text = "⬚⬚"}}, doc::MNode{doc::MRun{}}, doc::MNode{doc::MRun{.text = "  "}}};
    doc::MList list{doc::MNode{std::move(f)}};
    EXPECT_EQ(math_tree(prune_math_runs(std::move(list))), R"~(frac("ab";"  "))~");
}

}  // namespace
}  // namespace tressel::docx

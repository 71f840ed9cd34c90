// Word math as HWP equation script: the script forms node by node, the
// refusals, the nesting limit, and the equation control a paragraph gets.

#include <gtest/gtest.h>

#include "renderer/equation/semantic.h"
#include "support/conversion_fixture.h"
#include "worker/hwp_to_word/equation_escape.h"
#include "worker/hwp_to_word/equations.h"
#include "worker/word_to_hwp/equations.h"
#include "worker/word_to_hwp/paragraphs.h"

namespace mirn::word_to_hwp {
namespace {

using testing::Conversion;
using testing::gap;
using testing::object_paragraph;
namespace m = doc::math;

// Checks the Word math converter at two levels: node trees turned straight into equation script,
// and whole paragraphs whose equation object becomes an equation control. The small builders make
// the node trees, and the two script overloads run the converter and fold script or refusal into
// one string, so a table row can hold either. The expected strings are built with the same
// escaping function that the opposite conversion uses, so they test structure and not the escaping
// itself. Script-level refusals appear as a bare code after "refused "; in the paragraph tests the
// expected codes are wrapped by gap.
doc::MNode run(std::string text, std::optional<doc::MathSty> sty = {}) {
    doc::MRun r;
    r.text = std::move(text);
    r.sty = sty;
    return {r};
}
doc::MList runs(std::initializer_list<const char*> texts) {
    doc::MList out;
    for (const char* t : texts) out.push_back(run(t));
    return out;
}
// The group of a run with unset style: its escaped text in braces.
std::string g(std::string_view text) { return "{" + mirn::hwp_to_word::escape_equation_text(text) + "}"; }

// Folds both results into one string. A refusal starts with "refused ", so a test can compare it
// like a script or look for the prefix, as the nesting test does.
std::string script(const doc::MList& nodes) {
    const auto got = convert_omml_to_equation_script(nodes, 0);
    return got ? *got : "refused " + got.error();
}
// Wraps a single node in a one-item list. The constraint leaves lists to the overload above.
template <class Node>
    requires(!std::is_same_v<std::decay_t<Node>, doc::MList>)
std::string script(Node node) {
    return script(doc::MList{doc::MNode{std::move(node)}});
}

// Braces come from three places: the node wraps itself, wraps its parts, and g adds the run's own
// pair. The limits of a sum over "34" and "12" therefore read _{{34}}^{{12}}, the inner pair
// belonging to the run.
TEST(EquationScript, Forms) {
    EXPECT_EQ(script(runs({"a", "b", "c"})), g("a") + " " + g("b") + " " + g("c"));
    EXPECT_EQ(script(doc::MList{}), "");
    EXPECT_EQ(script(m::Frac{doc::FracType::Bar, runs({"A"}), runs({"B"})}), "{{" + g("A") + "} over {" + g("B") + "}}");
    EXPECT_EQ(script(m::Frac{doc::FracType::Linear, runs({"A"}), runs({"B"})}), "{{" + g("A") + "}/{" + g("B") + "}}");
    EXPECT_EQ(script(m::Frac{doc::FracType::NoBar, runs({"A"}), runs({"B"})}), "{{" + g("A") + "} atop {" + g("B") + "}}");
    EXPECT_EQ(script(m::Script{doc::ScriptKind::SubSup, runs({"x"}), runs({"i"}), runs({"2"})}), "{{" + g("x") + "}_{" + g("i") + "}^{" + g("2") + "}}");

    m::Nary sum;
    sum.chr = U'\u2211';
    sum.sub = runs({"i"});
    sum.sup = runs({"n"});
    sum.e = runs({"x"});
    EXPECT_EQ(script(sum), "{sum_{" + g("i") + "}^{" + g("n") + "} {" + g("x") + "}}");
    // The lower limit still holds "i" here. The flag alone must drop it from the script, while the
    // upper limit stays.
    sum.sub_hide = true;
    EXPECT_EQ(script(sum), "{sum^{" + g("n") + "} {" + g("x") + "}}");

    m::Delim parens;
    parens.beg = U'(';
    parens.end = U')';
    parens.grow = true;
    parens.elems = {runs({"a"}), runs({"b"})};
    parens.sep = U'|';
    EXPECT_EQ(script(parens), "{left ( {" + g("a") + "|" + g("b") + "} right )}");
    // Two changes at once: without grow the words left and right go away, and the missing end
    // delimiter is written as a dot, so the closing place is never left empty.
    parens.end.reset();
    parens.grow = false;
    EXPECT_EQ(script(parens), "{( {" + g("a") + "|" + g("b") + "} .}");

    m::Matrix matrix;
    matrix.rows = {{runs({"a"}), runs({"b"})}, {runs({"c"}), runs({"d"})}};
    EXPECT_EQ(script(matrix), "{matrix {" + g("a") + " & " + g("b") + " # " + g("c") + " & " + g("d") + "}}");
    m::Rad root;
    root.e = runs({"x"});
    EXPECT_EQ(script(root), "{sqrt {" + g("x") + "}}");
    // A filled degree switches the form from plain sqrt to "sqrt(...) of". The empty degree of the
    // check before must not leave empty parentheses.
    root.deg = runs({"3"});
    EXPECT_EQ(script(root), "{sqrt(" + g("3") + ") of {" + g("x") + "}}");

    // With nor set, the text is written as a quoted literal under rm. Unquoted, letters such as
    // these could be read as script words.
    doc::MRun normal;
    normal.text = "if";
    normal.nor = true;
    normal.sty = doc::MathSty::Plain;
    EXPECT_EQ(script(normal), "{rm {\"if\"}}");
    EXPECT_EQ(script(run("x", doc::MathSty::BoldItalic)), "{bold {it {" + mirn::hwp_to_word::escape_equation_text("x") + "}}}");
    EXPECT_EQ(script(m::Func{runs({"sin"}), runs({"x"})}), "{rm {" + g("sin") + "} {" + g("x") + "}}");
    EXPECT_EQ(script(m::Acc{U'\u20D7', runs({"v"})}), "{vec {" + g("v") + "}}");
    EXPECT_EQ(script(m::Bar{false, runs({"v"})}), "{under {" + g("v") + "}}");
    EXPECT_EQ(script(m::EqArr{{runs({"a"}), runs({"b"})}}), "{pile {" + g("a") + " # " + g("b") + "}}");
}

// A big operator without an operand goes to word math holding a lone
// space; it comes back with an empty operand, so the script measures what
// it measured before (a space after the operator would widen the box).
TEST(EquationScript, BigOperatorsWithoutOperandComeBackWithout) {
    // A row gives an HWP script and the part expected after the trip to Word math and back. In
    // "sum = x" the operand stays empty because "= x" is not taken into it, while "sum_i x" does
    // take x.
    const struct {
        const char* source;
        std::string back;  // the operator's part of the script that comes back
    } cases[] = {
        {"{\"123\"} over {123 sqrt {3466}} sum _{34} ^{12}", "{sum_{{34}}^{{12}} {}}"},
        {"sum = x", "{sum {}}"},
        {"a over {prod_i}", "prod_{" + g("i") + "} {}"},
        {"sum_i x", "sum_{" + g("i") + "} {" + g("x") + "}"},
        {"sum_i ~ x", "sum_{" + g("i") + "} {{rm {~}} " + g("x") + "}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const auto word = mirn::hwp_to_word::convert_equation_to_word(c.source);
        ASSERT_TRUE(word);
        const std::string back = script(*word);
        // Looks for a substring, since what surrounds the operator, such as the fraction in the
        // first row, is not under test here.
        EXPECT_NE(back.find(c.back), std::string::npos) << back;
        // With a tilde the operand holds a real space beside x, so the row is checked for its
        // script and not for an equal measure.
        if (std::string_view(c.source).find('~') != std::string_view::npos) continue;
        // Both scripts are measured at the same size, 11, so a difference can come from the
        // scripts alone. The 1e-9 tolerance leaves room for floating-point rounding, not for a
        // real change of the box.
        const EquationMetrics before = measure_equation_script(c.source, 11);
        const EquationMetrics after = measure_equation_script(back, 11);
        EXPECT_NEAR(after.width, before.width, 1e-9) << back;
        EXPECT_NEAR(after.height, before.height, 1e-9) << back;
    }
    // A space run among other items is kept.
    m::Nary sum;
    // Counterpart of the empty-operand rule: a space is dropped when it is the whole operand. Here
    // x follows it, so it must come out as {rm {~}}.
    sum.chr = U'\u2211';
    sum.e = {run(" ", doc::MathSty::Plain), run("x")};
    EXPECT_EQ(script(sum), "{sum {{rm {~}} " + g("x") + "}}");
}

// Nodes with no script form must give a named refusal instead of an approximate script. The row
// with unset_integral is the accepted counterpart of the first: the same operator without a limit
// position passes.
TEST(EquationScript, Refusals) {
    // No operator character is set, and the accepted row shows that this means an integral. What
    // gets this node refused is the limit position set on the next line.
    m::Nary integral;
    integral.lim_loc = doc::LimLoc::UndOvr;
    integral.e = runs({"x"});
    m::Nary unset_integral;
    unset_integral.e = runs({"x"});
    m::Matrix ragged;
    // Rows of two cells and one cell: a matrix whose rows differ in length is refused, not padded.
    ragged.rows = {{runs({"a"}), runs({"b"})}, {runs({"c"})}};
    doc::MRun sized;
    sized.text = "x";
    // The converter is called without a holding run here, so a run with its own size has nothing
    // to agree with and is refused. Within a paragraph the same property can pass, as the last
    // test shows.
    sized.size = 12.0f;
    const struct {
        doc::MNode node;
        std::string want;
    } cases[] = {
        {{integral}, "refused NARY_LIMIT_POSITION_MAPPING"},
        {{unset_integral}, "{int {" + g("x") + "}}"},
        {{ragged}, "refused INVALID_MATRIX"},
        {run("say \"x\""), "refused EQUATION_LITERAL_MAPPING"},
        {run("a\tb"), "refused EQUATION_LITERAL_MAPPING"},
        {{sized}, "refused EQUATION_RUN_FORMAT_MAPPING"},
        {{m::Frac{doc::FracType::Skewed, runs({"a"}), runs({"b"})}}, "refused SKEWED_FRACTION_MAPPING"},
        {{m::Script{doc::ScriptKind::Pre, runs({"a"}), runs({"b"}), runs({"c"})}}, "refused PRESCRIPT_MAPPING"},
        {{m::Acc{U'x', runs({"a"})}}, "refused EQUATION_ACCENT_MAPPING"},
        {{m::Phant{}}, "refused EQUATION_NODE_MAPPING"},
        {{m::Delim{U'<', U'>', {}, false, false, {runs({"a"})}}}, "refused EQUATION_DELIMITER_MAPPING"},
    };
    for (const auto& k : cases) EXPECT_EQ(script(doc::MList{k.node}), k.want) << k.want;
}

// Builds n fractions, each the numerator of the next, around a single x; n = 0 gives just x and n
// = 2 gives (x/y)/y. The old list is moved into the new node before the assignment replaces it.
doc::MList nested_fractions(int n) {
    doc::MList list = runs({"x"});
    for (int i = 0; i < n; ++i) list = doc::MList{doc::MNode{m::Frac{doc::FracType::Bar, std::move(list), runs({"y"})}}};
    return list;
}

// Pins the depth limit from both sides: 32 nested fractions convert, 33 do not.
TEST(EquationScript, NestingAndSizeLimits) {
    const std::string deepest = script(nested_fractions(32));
    EXPECT_FALSE(deepest.starts_with("refused")) << deepest;
    // The deepest script that is accepted must also be readable by the renderer's own parser;
    // raising the converter's limit alone could break this.
    EXPECT_TRUE(drel::equation::parse_equation_script(deepest));
    EXPECT_EQ(script(nested_fractions(33)), "refused EQUATION_COMPLEXITY_LIMIT");
    // Parentheses pick the count constructor: 4097 sibling runs with no nesting, so breadth counts
    // as complexity too.
    EXPECT_EQ(script(doc::MList(4097, run("x"))), "refused EQUATION_COMPLEXITY_LIMIT");
    // A single flat run, so complexity is not the cause. The braces around its 32,767 letters
    // already push the script past that length.
    EXPECT_EQ(script(doc::MList(1, run(std::string(32767, 'x')))), "refused EQUATION_SIZE_LIMIT");
}

TEST(EquationControl, InlineAndDisplay) {
    // The display flag shows up twice in the control, reversed in treat_as_char and directly in
    // attr, so both values are run.
    for (const bool display : {false, true}) {
        Conversion c;
        doc::obj::Equation eq;
        eq.display = display;
        eq.math.nodes = {doc::MNode{m::Frac{doc::FracType::Bar, runs({"1"}), runs({"2"})}}};
        doc::Paragraph para = object_paragraph({{eq}});
        doc::CharProps ten;
        ten.size = 10.0f;
        para.runs[0].props = ten;  // measured at its run's size
        const auto got = convert_paragraph_content_to_hwp(c.ctx(), para, "s0/b0", 0);
        ASSERT_TRUE(got) << got.error();
        ASSERT_EQ(got->controls.size(), 1u);
        const model::Equation* e = got->controls[0].equation();
        // Fatal on null, because the lines below dereference the pointer.
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->common.treat_as_char, !display);
        EXPECT_EQ(e->attr, display ? 1u : 0u);
        EXPECT_EQ(e->script, "{{" + g("1") + "} over {" + g("2") + "}}");
        EXPECT_EQ(e->font_name, "HancomEQN");
        EXPECT_EQ(e->version, "Equation Version 60");
        // The 10 pt of the holding run become 1000, hundredths of a point.
        EXPECT_EQ(e->font_size, 1000u);
        EXPECT_GT(e->common.width, 0u);
        EXPECT_GT(e->common.height, 0u);
        EXPECT_LE(e->baseline, 100);
        EXPECT_EQ(c.report.output.equations, 1u);
        // The report path is the "s0/b0" passed in, with the object's index added.
        EXPECT_EQ(c.report.items.front(), (worker::ReportItem{"s0/b0/o0", "equation", "native", "NATIVE_OBJECT"}));
        EXPECT_EQ(got->char_count, 9u);
    }
    Conversion linear;
    doc::obj::Equation eq;
    eq.math.linear = true;
    EXPECT_EQ(convert_paragraph_content_to_hwp(linear.ctx(), object_paragraph({{eq}}), "s0/b0", 0).error(),
              gap("LINEAR_EQUATION_VIEW_MAPPING"));
    Conversion from_text;  // no nodes: the linear text is parsed
    doc::obj::Equation text_only;
    text_only.linear = "a/b";
    const auto parsed = convert_paragraph_content_to_hwp(from_text.ctx(), object_paragraph({{text_only}}), "p", 0);
    ASSERT_TRUE(parsed) << parsed.error();
    // "a/b" has to arrive as a fraction, not as literal text with a slash.
    EXPECT_NE(parsed->controls[0].equation()->script.find("over"), std::string::npos);
}

// Math runs of the size of the run holding the equation (as a DOCX reader
// gives it the one size all its runs share) have no size of their own: the
// equation takes it as its base size. A run of another size is refused.
TEST(EquationControl, MathRunsOfTheHoldingRunsSizeGiveTheBaseSize) {
    const struct {
        const char* name;
        std::optional<float> first, second;  // the math runs' sizes
        std::string result;                  // the base size, or the refusal
    } cases[] = {
        {"no sizes", std::nullopt, std::nullopt, "1200"},
        {"both of the run's size", 12.0f, 12.0f, "1200"},
        {"one of the run's size", 12.0f, std::nullopt, "1200"},
        {"one of another size", 12.0f, 10.0f, gap("EQUATION_RUN_FORMAT_MAPPING")},
    };
    for (const auto& k : cases) {
        Conversion c;
        doc::MRun a, b;
        a.text = "1";
        b.text = "2";
        a.size = k.first;
        b.size = k.second;
        doc::obj::Equation eq;
        eq.math.nodes = {doc::MNode{m::Frac{doc::FracType::Bar, {doc::MNode{a}}, {doc::MNode{b}}}}};
        doc::Paragraph para = object_paragraph({{eq}});
        doc::CharProps twelve;
        twelve.size = 12.0f;
        para.runs[0].props = twelve;
        const auto got = convert_paragraph_content_to_hwp(c.ctx(), para, "s0/b0", 0);
        // Folds size, refusal and missing equation into one string, so a single comparison serves
        // all rows; "no equation" matches no expected value.
        const std::string result =
            got ? (got->controls.size() == 1 && got->controls[0].equation()
                       ? std::to_string(got->controls[0].equation()->font_size)
                       : "no equation")
                : got.error();
        EXPECT_EQ(result, k.result) << k.name;
        // The script must be the one that unsized runs give: an agreeing size moves to the
        // control's font size and leaves no trace in the script.
        if (got && got->controls.size() == 1 && got->controls[0].equation())
            EXPECT_EQ(got->controls[0].equation()->script, "{{" + g("1") + "} over {" + g("2") + "}}") << k.name;
    }
}

}  // namespace
}  // namespace mirn::word_to_hwp

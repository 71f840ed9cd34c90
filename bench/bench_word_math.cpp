// Linear equation text speed: linear_math_text of 100,000 mid-size
// equations (about 40 nodes each: fractions, scripts, roots, a sum, a
// bracket, a function and a 2 x 2 matrix); target under 1 s.
//   build/bench/bench_word_math [rounds]
// Reports thread CPU time (the machine may be shared).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_support.h"
#include "word/doc/math_ops.h"

namespace {

using namespace tressel::doc;

// Wraps text in a run whose other fields keep their defaults.
MNode run(std::string text) {
    MRun r;
    r.text = std::move(text);
    return MNode{r};
}
MList t(std::string text) { return MList{run(std::move(text))}; }

// Adds one for each run the walk hands to the callback. A fraction, root or matrix counts only
// through the runs inside it, so the figure is lower than the number of nodes.
size_t count_nodes(const MList& list) {
    size_t n = 0;
    for_each_math_run(list, [&](const MRun&) { ++n; }, 0);
    return n;
}

// The index changes just two places, the leading letter and the exponent of the bracket, so the
// equations repeat every 18: 0 and 18 both start with y and raise the bracket to 2.
MList equation(int i) {
    const std::string v = i % 2 ? "x" : "y";
    MList out;
    out.push_back(run(v));
    out.push_back(run("="));
    // (-b ± √(b^2 - 4ac)) / 2a
    math::Script b2{ScriptKind::Sup, t("b"), {}, t("2")};
    math::Rad root{{}, false, MList{MNode{b2}, run("-4ac")}};
    math::Frac quad{FracType::Bar, MList{run("-b±"), MNode{root}}, t("2a")};
    out.push_back(MNode{quad});
    out.push_back(run("+"));
    // ∑_(k=1)^n k^2
    math::Nary sum;
    sum.chr = U'\u2211';
    sum.sub = t("k=1");
    sum.sup = t("n");
    sum.e = MList{MNode{math::Script{ScriptKind::Sup, t("k"), {}, t("2")}}};
    out.push_back(MNode{sum});
    out.push_back(run("+"));
    math::Delim d;
    d.beg = U'(';
    d.end = U')';
    d.elems = {MList{MNode{math::Func{t("sin"), t("θ")}}, run("+"), MNode{math::Func{t("cos"), t("θ")}}}};
    // The whole bracket is the base of the script. The exponent runs from 2 to 10, so when i % 9
    // is 8 it has two digits.
    out.push_back(MNode{math::Script{ScriptKind::Sup, MList{MNode{d}}, {}, t(std::to_string(i % 9 + 2))}});
    math::Matrix m;
    // A subscript fills the third slot and leaves the fourth empty, the reverse of the
    // superscripts above.
    m.rows = {{t("a"), t("b")}, {t("c"), MList{MNode{math::Script{ScriptKind::Sub, t("d"), t("ij"), {}}}}}};
    out.push_back(MNode{m});
    out.push_back(MNode{math::Lim{false, t("lim"), MList{run("n→∞")}}});
    out.push_back(MNode{math::Frac{FracType::Linear, t("1"), t("n")}});
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    // Text that is not a number gives 0 rounds: the sample equation is still printed, but nothing
    // is timed.
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    std::vector<MList> equations;
    for (int i = 0; i < 100'000; ++i) equations.push_back(equation(i));
    std::printf("%zu runs in the first equation: %s\n", count_nodes(equations[0]),
                linear_math_text(equations[0]).c_str());
    for (int round = 0; round < rounds; ++round) {
        size_t bytes = 0;
        const double t0 = drel::bench::thread_cpu_seconds();
        // Adding up the sizes puts each result to use, so the conversion cannot be dropped as dead
        // work.
        for (const MList& e : equations) bytes += linear_math_text(e).size();
        std::printf("round %d: %.3f s for 100,000 equations, %zu bytes\n", round,
                    drel::bench::thread_cpu_seconds() - t0, bytes);
    }
    return 0;
}

// Equation throughput (one core, CPU time): linear-format texts parsed,
// the costliest 20,000-character linear texts, OMML equations read and
// written from their nodes, and kept OMML written back.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "docx/math/linear_math.h"
#include "docx/math/omml.h"
#include "docx/xml.h"

namespace {

using namespace tressel;

// The table serves twice: its texts are parsed in turn for the parse rate, and their parsed forms
// become the OMML equations of the later loops.
const char* const kLinear[] = {
    "a/b", "a⁄b", "a∕b", "a¦b", "a+b/c", "(a+b)/c", "x_1^2", "x^2_1", "x^a^b", "12^2", "sin x", "sinx",
    "sin^2 x", "lim_(n→∞) a_n", "√(n&x)", "∛x", "√x", "∑_(i=1)^n▒i", "∑_i x", "■(a&b@c&d)", "█(x&=1@y&=2)",
    "■x", "|x|", "|x", "(a", "a)", "├(x┤", "├[x]┤", "├x)", "x^(a+b)", "(a+b)^2", "E=mc^2#(1)", "a ⬚ b",
};

// n counts repetitions, not bytes. For example, 20,000 times "├" is 20,000 characters but 60,000
// bytes in UTF-8.
std::string repeat(std::string_view s, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
}

double cpu_since(double start) { return drel::bench::thread_cpu_seconds() - start; }

}  // namespace

int main() {
    // The sizes of the results are summed and decide the exit status, so the compiler cannot drop
    // the measured calls as unused.
    size_t sink = 0;

    double t = drel::bench::thread_cpu_seconds();
    constexpr size_t kParses = 100'000;
    // The table has 33 texts, so 100,000 parses go through it about 3,030 times.
    for (size_t i = 0; i < kParses; ++i) sink += docx::parse_linear_math(kLinear[i % std::size(kLinear)]).size();
    std::printf("linear: %zu case-table equations parsed in %.3f s\n", kParses, cpu_since(t));

    // The repeat counts are chosen per pattern length to stay at or below 20,000 characters: "sin
    // " has four, so it is repeated 5,000 times. The group chain comes to 1 + 18,000 + 1 + 1,000 =
    // 19,002.
    const std::pair<const char*, std::string> hostile[] = {
        {"nested ├…┤", repeat("├", 10'000) + repeat("┤", 10'000)},
        {"├) pairs", repeat("├)", 10'000)},
        {"unclosed ├", repeat("├", 20'000)},
        {"^ chain", repeat("x^", 10'000)},
        {"bare ^", repeat("^", 20'000)},
        {"| run", repeat("|", 20'000)},
        {"|a run", repeat("|a", 10'000)},
        {"( nesting", repeat("(", 20'000)},
        {"a/ chain", repeat("a/", 10'000)},
        {"√ chain", repeat("√", 20'000)},
        {"■( chain", repeat("■(", 10'000)},
        {"sin chain", repeat("sin ", 5'000)},
        {"group ^2 chain", "(" + repeat("a+", 9'000) + ")" + repeat("^2", 500)},
        {"├(┤│", repeat("├(┤│", 5'000)},
        {"∑_ chain", repeat("∑_", 10'000)},
        {"letters", repeat("a", 20'000)},
        {"x̂ chain", repeat("x̂", 10'000)},
    };
    // The best of five runs: the first pays for fresh pages.
    for (const auto& [name, text] : hostile) {
        // The start value is larger than any real run, so the first run replaces it.
        double best = 1e9;
        for (int run = 0; run < 5; ++run) {
            t = drel::bench::thread_cpu_seconds();
            sink += docx::parse_linear_math(text).size();
            best = std::min(best, cpu_since(t));
        }
        std::printf("linear hostile %-16s %8.2f ms\n", name, best * 1000);
    }

    std::vector<std::string> omml;
    for (const char* s : kLinear) {
        // write_omml appends to the string, so the enclosing element is opened before the call and
        // closed when the text is stored.
        std::string o = "<m:oMath>";
        docx::write_omml(o, docx::parse_linear_math(s), 0);
        omml.push_back(o + "</m:oMath>");
    }
    constexpr size_t kEquations = 10'000;
    t = drel::bench::thread_cpu_seconds();
    size_t bytes = 0;
    for (size_t i = 0; i < kEquations; ++i) {
        const std::string& o = omml[i % omml.size()];
        bytes += o.size();
        // The fragment is wrapped first so that it can be parsed as a document of its own. The
        // equation is then the first child of the wrapping root.
        const auto root = docx::read_xml_limited(docx::wrap_omml_fragment(o));
        const auto* e = root ? root->children.front().element() : nullptr;
        if (!e) continue;
        doc::Math m = docx::read_omath(*e, doc::MathJc::CenterGroup);
        // With the kept markup cleared, write_equation has to build its output from the nodes. The
        // last loop leaves that markup in place and so measures the other path.
        m.omml.clear();
        std::string out;
        docx::write_equation(out, "", false, m, std::nullopt);
        sink += out.size();
    }
    std::printf("omml: %zu equations (%.0f bytes each) read and written from nodes in %.3f s\n", kEquations,
                static_cast<double>(bytes) / kEquations, cpu_since(t));

    // Reading happens before the clock is restarted, so the last figure covers writing alone.
    std::vector<doc::Math> kept;
    for (const std::string& o : omml) {
        const auto root = docx::read_xml_limited(docx::wrap_omml_fragment(o));
        kept.push_back(docx::read_omath(*root->children.front().element(), doc::MathJc::CenterGroup));
    }
    t = drel::bench::thread_cpu_seconds();
    // From here bytes counts what is written. In the loop before it counted the OMML that was
    // read.
    bytes = 0;
    for (size_t i = 0; i < kEquations; ++i) {
        std::string out;
        docx::write_equation(out, "", false, kept[i % kept.size()], std::nullopt);
        bytes += out.size();
    }
    const double s = cpu_since(t);
    std::printf("omml kept: %.1f MB written back in %.3f s: %.1f MB/s\n", static_cast<double>(bytes) / 1e6, s,
                static_cast<double>(bytes) / 1e6 / s);
    return sink == 0;
}

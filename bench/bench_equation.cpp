// Equation engine throughput: scripts parsed, laid out and drawn per second
// (one core), and the signatures of an 8 MiB input array.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "cli/equation_signatures.h"
#include "base/json_text.h"
#include "renderer/equation/layout.h"
#include "renderer/equation/parser.h"
#include "renderer/equation/semantic.h"
#include "renderer/equation/svg.h"

namespace {

// Cycles through a fixed set of scripts to measure three things: parsing with layout and drawing,
// parsing for signatures alone, and the full signature command on one large JSON array. The last
// two use the same sequence of scripts, so their times can be compared. The wall clock only limits
// how long the first loop runs; the reported figures rest on thread CPU time.
const char* const kScripts[] = {
    "a over b",
    "{a+b} over c",
    "x = {1} over {2} + 1",
    "sqrt{b^2-4ac}",
    "root 3 of x",
    "pmatrix{a&b#c&d}",
    "sum_{i=1}^n a_i",
    "int_0^1 f(x)dx",
    "lim_{x->0}",
    "e^{-x^2}",
    "x_{i_j}^{2}",
    "a sup 2 sub 1",
    "left( a over b right)",
    "cases{x & x>0 # -x & x<0}",
    "pile{a # b}",
    "eqalign{x & = 1 # y & = 2}",
    "hat x + vec{AB}",
    "rm x + bold y",
    "color{255 0 0}{x}+y",
    "넓이 = 가로 times 세로",
    "y={-b +- sqrt{b^2 - 4ac}}over{2a}",
    "n choose k",
};

double seconds_since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// CPU seconds since `start` (a thread_cpu_seconds() reading): the machine's
// other load does not count.
double cpu_since(double start) { return drel::bench::thread_cpu_seconds() - start; }

}  // namespace

int main() {
    using namespace drel::equation;
    size_t count = 0, bytes = 0;
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = drel::bench::thread_cpu_seconds();
    // The clock is checked between passes, so each script is run equally often.
    while (seconds_since(start) < 2.0) {
        for (const char* s : kScripts) {
            const EqNode tree = parse_eq_script_tree(s);
            const EqLayoutBox box = layout_eq_node(tree, 13.33, false);
            // Summing the sizes makes use of each drawing and gives a total to compare between
            // runs.
            bytes += render_eq_svg_string(box, "#000000", 13.33).size();
            ++count;
        }
    }
    const double secs = cpu_since(cpu_start);
    std::printf("parse+layout+draw: %.0f equations/s of CPU (%zu bytes drawn)\n", count / secs, bytes);

    std::string input = "[";
    size_t i = 0;
    // The margin of 200 bytes holds the last script with its quotes and comma, plus the closing
    // bracket, so the array stays below the limit.
    while (input.size() < drel::cli::kEquationInputLimit - 200) {
        // At size 1 the text is just the opening bracket, so the first element gets no comma.
        if (input.size() > 1) input += ',';
        // The index both picks the script, wrapping at the end of the table, and ends as the
        // number of scripts written.
        drel::base::append_json_string(input, kScripts[i++ % std::size(kScripts)]);
    }
    input += ']';
    {
        const double t0 = drel::bench::thread_cpu_seconds();
        size_t made = 0;
        // Parses the scripts in the order the array holds them, without the JSON work; only
        // successful parses are counted.
        for (size_t k = 0; k < i; ++k) made += drel::equation::parse_equation_script(kScripts[k % std::size(kScripts)]).has_value();
        std::printf("signatures alone: %zu in %.3f s CPU\n", made, cpu_since(t0));
    }
    // As the command does it: the output streamed in pieces, never held whole.
    const double t = drel::bench::thread_cpu_seconds();
    size_t out_bytes = 0;
    const auto out = drel::cli::write_equation_signatures(input, [&](std::string_view piece) {
        // Only the length of each piece is added up, so the benchmark itself stores no output.
        out_bytes += piece.size();
        return true;
    });
    std::printf("signatures: %zu input bytes, %zu scripts, %zu output bytes in %.3f s CPU (%s)\n", input.size(), i,
                out_bytes, cpu_since(t), out ? "ok" : out.error().c_str());
    return 0;
}

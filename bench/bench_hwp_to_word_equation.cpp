// Equation conversion speed: scripts of 1,000,000 bytes (the largest
// accepted) of fractions, scripts, matrices and plain text converted to word
// math (target < 1 s of one core each). Times are CPU seconds of this
// thread, best of three.
#include <algorithm>
#include <cstdio>
#include <string>

#include "bench_support.h"
#include "worker/hwp_to_word/equations.h"

using namespace mirn::hwp_to_word;

int main() {
    const std::pair<const char*, std::string> pieces[] = {
        {"fractions and scripts", "{a_i^2 + b} over {sqrt {x} + 1} + "},
        {"matrices", "pmatrix{a & b # c & d} times "},
        {"plain text", "x y z 1 2 3 + - = "},
        {"functions and limits", "lim_{n -> inf} sin {x_n} + "},
    };
    int status = 0;
    for (const auto& [name, piece] : pieces) {
        std::string script;
        while (script.size() + piece.size() + 1 < kEquationScriptLimit) script += piece;
        script += "x";
        double best = 1e9;
        size_t nodes = 0;
        for (int round = 0; round < 3; ++round) {
            const double t = drel::bench::thread_cpu_seconds();
            auto r = convert_equation_to_word(script);
            best = std::min(best, drel::bench::thread_cpu_seconds() - t);
            if (!r) {
                std::fprintf(stderr, "%s: refused: %s\n", name, r.error().c_str());
                status = 1;
                break;
            }
            nodes = r->size();
        }
        std::printf("%-22s %zu bytes, %zu top-level nodes: %.3f s (target < 1 s)\n", name, script.size(), nodes, best);
    }
    return status;
}

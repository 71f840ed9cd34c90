// Effective properties: runs and paragraphs per second of thread CPU time
// over the built-in style sheet.
//   bench_docx_effective
#include <cstdio>
#include <optional>
#include <string>

#include "bench_support.h"
#include "docx/styles/builtin_styles.h"
#include "docx/styles/effective.h"

using namespace drel::bench;
using namespace tressel::docx;

int main() {
    WordStyleSheet sheet = build_default_styles();
    sheet.implicit_defaults = true;
    tressel::doc::CharProps run;
    run.style = "Strong";
    run.size = 10;
    run.font = "Arial";
    const std::optional<std::string> para_style = std::string("Heading1");
    constexpr size_t kCalls = 400'000;
    float sink = 0;
    double t0 = thread_cpu_seconds();
    for (size_t i = 0; i < kCalls; ++i) sink += effective_run_props(sheet, para_style, nullptr, run).size;
    double dt = thread_cpu_seconds() - t0;
    std::printf("built-in sheet: %.0f runs/s (target 200,000)\n", kCalls / dt);
    tressel::doc::ParaProps para;
    para.style = "Heading1";
    t0 = thread_cpu_seconds();
    for (size_t i = 0; i < kCalls; ++i) sink += effective_paragraph_props(sheet, para, nullptr).space_after;
    dt = thread_cpu_seconds() - t0;
    std::printf("built-in sheet: %.0f paragraphs/s\n", kCalls / dt);
    if (sink == 0) std::puts("");
    return 0;
}

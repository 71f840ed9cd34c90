// Effective properties: runs and paragraphs per second of thread CPU time,
// over every paragraph and run of the DOCX corpus (their direct properties
// and style sheets read beforehand) and over the built-in style sheet.
//   bench_docx_effective [corpus-dir]
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "docx/styles/builtin_styles.h"
#include "docx/styles/effective.h"
#include "support/corpus_paragraphs.h"

using namespace drel::bench;
using namespace tressel::docx;

// Resolves properties in bulk, first over documents held in memory and then over one fixed run and
// one fixed paragraph, and prints calls per second. The corpus half is skipped when there is no
// docx directory; the second half needs no files. Every result is added to one sum, so that the
// calls cannot be dropped as unused.
int main(int argc, char** argv) {
    float sink = 0;
    const std::filesystem::path corpus = corpus_dir(argc, argv);
    if (!corpus.empty() && std::filesystem::is_directory(corpus / "docx")) {
        // All documents are loaded before the first clock reading, which keeps file access and
        // parsing out of the rates.
        std::vector<testing::CorpusDocument> docs;
        size_t paragraphs = 0, runs = 0;
        for (const auto& e : std::filesystem::directory_iterator(corpus / "docx")) {
            if (e.path().extension() != ".docx") continue;
            // A file that cannot be read is passed over and enters neither the counts nor the
            // rates. The counting has to come before the move into docs, which empties the
            // document.
            if (auto d = testing::read_corpus_document(e.path())) {
                for (const auto& p : d->paragraphs) runs += p.runs.size();
                paragraphs += d->paragraphs.size();
                docs.push_back(std::move(*d));
            }
        }
        // The rates multiply the counts by the rounds: 50,000 runs in 2 s would print 20 * 50,000
        // / 2 = 500,000 runs/s.
        constexpr int kRounds = 20;
        double t0 = thread_cpu_seconds();
        for (int round = 0; round < kRounds; ++round)
            for (const auto& d : docs)
                for (const auto& p : d.paragraphs)
                    for (const auto& r : p.runs) sink += effective_run_props(d.sheet, p.props.style, nullptr, r.props).size;
        double dt = thread_cpu_seconds() - t0;
        std::printf("corpus: %zu runs of %zu files, %.0f runs/s (target 200,000)\n", runs, docs.size(),
                    kRounds * runs / dt);
        t0 = thread_cpu_seconds();
        // Same documents and rounds as above, but one call for each paragraph, whether or not it
        // has runs.
        for (int round = 0; round < kRounds; ++round)
            for (const auto& d : docs)
                for (const auto& p : d.paragraphs) sink += effective_paragraph_props(d.sheet, p.props, nullptr).space_after;
        dt = thread_cpu_seconds() - t0;
        std::printf("corpus: %zu paragraphs, %.0f paragraphs/s\n", paragraphs, kRounds * paragraphs / dt);
    } else {
        std::puts("no corpus: corpus figures skipped");
    }

    WordStyleSheet sheet = build_default_styles();
    sheet.implicit_defaults = true;
    tressel::doc::CharProps run;
    // The run names a style and also sets size and font directly, under a paragraph style, so
    // several sources of properties have to be combined in each call.
    run.style = "Strong";
    run.size = 10;
    run.font = "Arial";
    // Made once outside the loop, so that building the string is not timed with the calls.
    const std::optional<std::string> para_style = std::string("Heading1");
    constexpr size_t kCalls = 400'000;
    double t0 = thread_cpu_seconds();
    for (size_t i = 0; i < kCalls; ++i) sink += effective_run_props(sheet, para_style, nullptr, run).size;
    double dt = thread_cpu_seconds() - t0;
    std::printf("built-in sheet: %.0f runs/s\n", kCalls / dt);
    tressel::doc::ParaProps para;
    para.style = "Heading1";
    t0 = thread_cpu_seconds();
    for (size_t i = 0; i < kCalls; ++i) sink += effective_paragraph_props(sheet, para, nullptr).space_after;
    dt = thread_cpu_seconds() - t0;
    std::printf("built-in sheet: %.0f paragraphs/s\n", kCalls / dt);
    // Reading the sum here gives it a visible use; without one, the compiler could remove the
    // loops being timed.
    if (sink == 0) std::puts("");
    return 0;
}

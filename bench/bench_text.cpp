// Text measurement and reflow speed over every paragraph of the corpus, on one core.
//   build/bench/bench_text [corpus folder]
// Without an argument: $DREL_CORPUS_DIR, else ../shared/corpus or ../../shared/corpus
// from the current folder (the project root or build/).
#include <chrono>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/utf.h"
#include "model/document.h"
#include "model/walk.h"
#include "parser/hwp5.h"
#include "renderer/composer.h"
#include "renderer/composer/reflow.h"
#include "renderer/layout/text_measurement.h"
#include "renderer/style_resolver.h"

namespace {

using Clock = std::chrono::steady_clock;

// One run of text with its style already resolved, so the timed loops pay for measuring and not
// for style lookup.
struct Job {
    std::string text;
    drel::text::TextStyle style;
};

// Keeps each document beside the styles resolved from it, since a run's char_shape_id is looked up
// in the style set of its own document.
struct Doc {
    drel::model::HwpDocument doc;
    drel::text::ResolvedStyleSet styles;
};

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    // Stays empty when no source gives a folder; root / kind is then a path relative to the
    // current folder.
    fs::path root;
    if (argc > 1)
        root = argv[1];
    else if (const char* env = std::getenv("DREL_CORPUS_DIR"))
        root = env;
    else
        for (const char* c : {"../shared/corpus", "../../shared/corpus"})
            if (fs::is_directory(c)) {
                root = c;
                break;
            }
    std::vector<Doc> docs;
    for (const char* kind : {"hwp5", "hwpx", "hwp3"}) {
        const fs::path dir = root / kind;
        if (!fs::is_directory(dir)) continue;
        for (const auto& e : fs::directory_iterator(dir)) {
            std::ifstream f(e.path(), std::ios::binary);
            const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), {});
            auto doc = drel::parser::parse_document(bytes);
            // Files that fail to parse are skipped without a message, so the figures cover only
            // the documents that parsed.
            if (!doc) continue;
            Doc d{std::move(*doc), {}};
            // Resolved from d.doc because *doc has been moved from by now. The 96 must match the
            // one in the width conversion and the reflow_paragraph call below.
            d.styles = drel::text::resolve_styles(d.doc.doc_info, 96);
            docs.push_back(std::move(d));
        }
    }
    if (docs.empty()) {
        std::fprintf(stderr, "no corpus documents under %s\n", root.c_str());
        return 1;
    }

    // Runs to measure, with their styles resolved beforehand.
    std::vector<Job> jobs;
    size_t run_chars = 0;
    for (const auto& d : docs) {
        drel::model::for_each_document_paragraph(d.doc, [&](const drel::model::HwpParagraph& p) {
            for (const auto& line : drel::text::compose_paragraph(p).lines)
                for (const auto& run : line.runs) {
                    // The job holds its own copy of the text and does not depend on the composed
                    // lines afterwards.
                    jobs.push_back({run.text, drel::text::resolve_text_style(d.styles, run.char_shape_id, run.lang_slot)});
                    run_chars += drel::base::char_count(run.text);
                }
        });
    }

    // Collects a result from every timed call and is printed at the end, so the compiler cannot
    // drop the calls as unused.
    double sink = 0;
    size_t rounds = 0;
    auto t0 = Clock::now();
    // The clock is read only between rounds: at least one full round runs, and run_chars * rounds
    // is the exact amount of work done.
    do {
        for (const auto& j : jobs) sink += drel::text::measure_text_width(j.text, j.style);
        ++rounds;
    } while (seconds_since(t0) < 1.0);
    const double measure_s = seconds_since(t0);
    std::printf("measure_text_width: %zu runs, %zu chars x %zu rounds in %.2f s = %.1f M chars/s\n", jobs.size(),
                run_chars, rounds, measure_s, run_chars * rounds / measure_s / 1e6);

    t0 = Clock::now();
    rounds = 0;
    do {
        // back() requires at least one position for every run.
        for (const auto& j : jobs) sink += drel::text::compute_char_positions(j.text, j.style).back();
        ++rounds;
    } while (seconds_since(t0) < 1.0);
    const double pos_s = seconds_since(t0);
    std::printf("compute_char_positions: %.1f M chars/s\n", run_chars * rounds / pos_s / 1e6);

    // Reflow every paragraph at its stored width.
    size_t para_chars = 0, paragraphs = 0;
    rounds = 0;
    t0 = Clock::now();
    do {
        // Reset on each round so the totals describe one round; the rate below multiplies by
        // rounds.
        para_chars = paragraphs = 0;
        for (auto& d : docs) {
            drel::model::for_each_document_paragraph(d.doc, [&](drel::model::HwpParagraph& p) {
                // The first line's stored width stands for the whole paragraph: 42520 becomes
                // 42520 * 96 / 7200 = 566.9. Paragraphs without stored lines use 600.
                const double width = p.line_segs.empty() ? 600.0 : p.line_segs[0].segment_width * 96.0 / 7200.0;
                // Reflow works on a copy, so p keeps its stored segments and every round starts
                // from the same width. The copying is part of the measured time.
                drel::model::HwpParagraph copy = p;
                // The lower bound of 1.0 covers stored widths of zero or less.
                drel::text::reflow_paragraph(copy, std::max(width, 1.0), d.styles, 96);
                para_chars += drel::base::char_count(p.text);
                ++paragraphs;
                sink += copy.line_segs.size();
            });
        }
        ++rounds;
    } while (seconds_since(t0) < 1.0);
    const double reflow_s = seconds_since(t0);
    std::printf("reflow_paragraph: %zu paragraphs, %zu chars x %zu rounds in %.2f s = %.2f M chars/s\n", paragraphs,
                para_chars, rounds, reflow_s, para_chars * rounds / reflow_s / 1e6);
    // The sum grows with the number of rounds, which depends on speed, so it can differ between
    // runs over the same corpus.
    std::printf("(checksum %.0f)\n", sink);
    return 0;
}

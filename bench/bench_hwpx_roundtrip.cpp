// One round of the HWPX round trip (write as HWPX, read the package back,
// compare the two documents) on a document of at least 200 pages:
//   bench_hwpx_roundtrip [pages]
// The document is the project's own sample (samples/sample.hwpx, built in
// memory by the same code) with its body repeated until it lays out on the
// asked number of pages. Times are the thread's CPU time, best of 5 rounds.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "bench_support.h"
#include "document_core/document_core.h"
#include "document_core/document_loading.h"
#include "document_core/review.h"
#include "serializer/hwpx/package.h"
#include "serializer/hwpx/roundtrip_compare.h"
#include "tools/sample_document.h"

namespace {

// The sample with its body paragraphs (all but the first) repeated n times.
drel::model::HwpDocument repeated_sample(const drel::model::HwpDocument& sample, size_t n) {
    drel::model::HwpDocument doc = sample;
    auto& paragraphs = doc.sections.at(0).paragraphs;
    const std::vector<drel::model::HwpParagraph> body(sample.sections[0].paragraphs.begin() + 1,
                                                       sample.sections[0].paragraphs.end());
    for (size_t i = 1; i < n; ++i) paragraphs.insert(paragraphs.end(), body.begin(), body.end());
    doc.sections[0].mark_modified();
    return doc;
}

uint32_t pages_of(const drel::model::HwpDocument& doc) {
    auto written = drel::serializer::hwpx::serialize_hwpx(doc);
    if (!written) return 0;
    auto core = drel::core::load_document(written->bytes);
    return core ? drel::core::page_count(*core) : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const uint32_t want_pages = argc > 1 ? uint32_t(std::max(1, std::atoi(argv[1]))) : 200;
    auto sample = drel::hwpx::parse_hwpx(drel::cli::build_sample_hwpx());
    if (!sample) {
        std::fprintf(stderr, "sample does not read\n");
        return 1;
    }
    // Grow by doubling, then settle on the first repeat count that reaches
    // the page count.
    size_t lo = 1, hi = 1;
    while (pages_of(repeated_sample(*sample, hi)) < want_pages) {
        lo = hi;
        hi *= 2;
        if (hi > (1u << 20)) return 1;
    }
    while (lo + 1 < hi) {
        const size_t mid = (lo + hi) / 2;
        (pages_of(repeated_sample(*sample, mid)) < want_pages ? lo : hi) = mid;
    }
    const drel::model::HwpDocument doc = repeated_sample(*sample, hi);
    const uint32_t pages = pages_of(doc);

    double best = 1e9, write_s = 0, read_s = 0, compare_s = 0;
    size_t bytes = 0, differences = 0;
    for (int round = 0; round < 5; ++round) {
        double t0 = drel::bench::thread_cpu_seconds();
        auto written = drel::serializer::hwpx::serialize_hwpx(doc);
        double t1 = drel::bench::thread_cpu_seconds();
        if (!written) return 1;
        auto back = drel::core::parse_hwpx_reviewed(written->bytes);
        double t2 = drel::bench::thread_cpu_seconds();
        if (!back) return 1;
        const auto diffs = drel::serializer::hwpx::compare_roundtrip_documents(doc, *back);
        double t3 = drel::bench::thread_cpu_seconds();
        if (t3 - t0 < best) {
            best = t3 - t0;
            write_s = t1 - t0;
            read_s = t2 - t1;
            compare_s = t3 - t2;
        }
        bytes = written->bytes.size();
        differences = diffs.size();
    }
    std::printf("document: %u pages, %zu paragraphs, package %zu bytes, %zu differences\n", pages,
                doc.sections[0].paragraphs.size(), bytes, differences);
    std::printf("one round: %.3f s (write %.3f s, read back %.3f s, compare %.4f s)\n", best, write_s, read_s,
                compare_s);
    return best < 1.0 ? 0 : 1;
}

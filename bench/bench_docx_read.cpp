// The DOCX reader over the corpus: megabytes of inflated XML read per second
// of thread CPU time (best of five reads of every file; target 20 MB/s on
// one core), and the peak heap of one read of each file.
//   bench_docx_read [CORPUS_DIR]
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_heap.h"
#include "bench_support.h"
#include "docx/package.h"
#include "docx/read/reader.h"

using namespace drel::bench;
using namespace tressel::docx;
namespace fs = std::filesystem;

namespace {

// Inflated bytes of the package's XML parts (relationships included).
size_t xml_bytes(const std::vector<uint8_t>& file) {
    const auto parts = open_package(file);
    if (!parts) return 0;
    size_t total = 0;
    for (const auto& [name, bytes] : *parts)
        if (name.ends_with(".xml") || name.ends_with(".rels")) total += bytes->size();
    return total;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path corpus = corpus_dir(argc, argv);
    if (corpus.empty() || !fs::is_directory(corpus / "docx")) {
        std::fprintf(stderr, "no corpus docx folder found\n");
        return 1;
    }
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(corpus / "docx"))
        if (e.path().extension() == ".docx") files.push_back(e.path());
    std::sort(files.begin(), files.end());

    size_t total_xml = 0;
    double total_seconds = 0;
    int failures = 0;
    for (const fs::path& path : files) {
        const std::vector<uint8_t> file = read_file(path);
        const size_t xml = xml_bytes(file);
        double best = 1e9;
        for (int run = 0; run < 5; ++run) {
            ReadReport report;
            const double t0 = thread_cpu_seconds();
            const auto doc = read_docx_with_report(file, report);
            best = std::min(best, thread_cpu_seconds() - t0);
            if (!doc && run == 0) ++failures;
        }
        const int64_t live0 = heap_live.load();
        heap_peak.store(live0);
        heap_counting.store(true);
        {
            ReadReport report;
            const auto doc = read_docx_with_report(file, report);
        }
        heap_counting.store(false);
        const double peak_mib = static_cast<double>(heap_peak.load() - live0) / (1 << 20);
        std::printf("%-48s %8.1f KB XML %8.2f ms %7.1f MB/s  peak %7.2f MiB\n", path.filename().c_str(), xml / 1e3,
                    best * 1e3, best > 0 ? xml / best / 1e6 : 0.0, peak_mib);
        total_xml += xml;
        total_seconds += best;
    }
    std::printf("all %zu files: %.1f MB XML in %.3f s: %.1f MB/s (target 20); %d failed\n", files.size(), total_xml / 1e6,
                total_seconds, total_xml / total_seconds / 1e6, failures);
    return failures == 0 ? 0 : 1;
}

// Opens every HWP 5 file of a folder (default ../shared/corpus/hwp5, or the
// folder given as the first argument) through format detection and reports,
// per file: input size, the decompressed DocInfo and section streams, the
// time per open, the input throughput and the peak heap in use during one
// open (counted by this program's own operator new/delete) and the heap the
// returned document keeps.
//
//   build/bench/bench_hwp5_open [FOLDER]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <vector>

#include <fmt/format.h>
#include <malloc.h>

#include "parser/hwp5.h"

namespace {

std::atomic<size_t> g_live{0};
std::atomic<size_t> g_peak{0};

void note_alloc(size_t n) {
    const size_t now = g_live.fetch_add(n) + n;
    size_t peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
}

}  // namespace

void* operator new(size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    note_alloc(malloc_usable_size(p));
    return p;
}
void* operator new[](size_t n) { return operator new(n); }
void operator delete(void* p) noexcept {
    if (!p) return;
    g_live.fetch_sub(malloc_usable_size(p));
    std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, size_t) noexcept { operator delete(p); }
void operator delete[](void* p, size_t) noexcept { operator delete(p); }

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::path("../shared/corpus/hwp5");
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        fmt::print(stderr, "no files in {}\n", dir.string());
        return 1;
    }
    std::FILE* quiet = std::freopen("/dev/null", "w", stderr);  // the reader's warning lines
    (void)quiet;

    fmt::print("{:<48} {:>9} {:>10} {:>9} {:>8} {:>10} {:>6} {:>10}\n", "file", "input", "streams", "ms/open",
               "MB/s", "peak", "peak/s", "document");
    double total_bytes = 0, total_seconds = 0;
    double worst_ratio = 0, worst_transient = 0, sum_ratio = 0;
    int counted = 0;
    for (const auto& path : files) {
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});

        // One open to measure the peak heap and the decompressed sizes.
        const size_t base = g_live.load();
        g_peak.store(base);
        size_t streams = 0;
        size_t kept = 0;
        bool ok = false;
        {
            auto doc = drel::parser::parse_document(bytes);
            kept = g_live.load() - base;
            if (doc) {
                ok = true;
                if (doc->doc_info.raw_stream) streams += doc->doc_info.raw_stream->size();
                for (const auto& s : doc->sections)
                    if (s.raw_stream) streams += s.raw_stream->size();
            }
        }
        const size_t peak = g_peak.load() - base;

        // Repeat until a quarter second has passed.
        int runs = 0;
        const auto start = std::chrono::steady_clock::now();
        double seconds = 0;
        do {
            auto doc = drel::parser::parse_document(bytes);
            ++runs;
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        } while (seconds < 0.25);
        const double per_open = seconds / runs;
        total_bytes += static_cast<double>(bytes.size()) * runs;
        total_seconds += seconds;
        const double ratio = streams ? static_cast<double>(peak) / static_cast<double>(streams) : 0;
        if (ok) worst_ratio = std::max(worst_ratio, ratio);
        if (ok && streams) {
            worst_transient = std::max(worst_transient, static_cast<double>(peak - std::min(peak, kept)) /
                                                            static_cast<double>(streams));
            sum_ratio += ratio;
            ++counted;
        }
        fmt::print("{:<48} {:>9} {:>10} {:>9.3f} {:>8.1f} {:>10} {:>6} {:>10}\n", path.filename().string(), bytes.size(),
                   ok ? fmt::format("{}", streams) : std::string("fails"), per_open * 1000,
                   static_cast<double>(bytes.size()) / per_open / 1e6, peak,
                   ok ? fmt::format("{:.2f}", ratio) : std::string("-"), kept);
    }
    fmt::print("\noverall {:.1f} MB/s of input on one core\n", total_bytes / total_seconds / 1e6);
    fmt::print("peak / decompressed streams: worst {:.2f}, mean {:.2f}\n", worst_ratio,
               counted ? sum_ratio / counted : 0.0);
    fmt::print("transient (peak - document kept) / decompressed streams: worst {:.2f}\n", worst_transient);
    return 0;
}

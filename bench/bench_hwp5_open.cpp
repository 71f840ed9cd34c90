// Opens every HWP 5 file of a folder (default ../shared/corpus/hwp5, or the
// folder given as the first argument) through format detection, handing the
// file bytes over without a copy, and reports per file: input size, the
// decompressed DocInfo and section streams, every stream the open reads and
// keeps (those plus FileHeader, previews and the streams kept for writing
// back), the time per open (freeing the document not counted), the input
// throughput, the peak heap in use
// during one open (counted by this program's own operator new/delete; the
// file bytes themselves are not counted) against both stream sizes, and the
// heap the returned document keeps. Targets: at least 100 MB/s of input,
// peak under 4 times the streams.
//
//   build/bench/bench_hwp5_open [FOLDER]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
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

// Signed: a block allocated while counting was off may be freed while it is on.
std::atomic<int64_t> g_live{0};
std::atomic<int64_t> g_peak{0};
// Counting is on only around the measured open, so that the timed opens do
// not pay for it (the count is read as a difference, so leaving it off
// between measurements does not matter).
std::atomic<bool> g_counting{false};

void note_alloc(int64_t n) {
    const int64_t now = g_live.fetch_add(n) + n;
    int64_t peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
}

}  // namespace

void* operator new(size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    if (g_counting.load(std::memory_order_relaxed)) note_alloc(static_cast<int64_t>(malloc_usable_size(p)));
    return p;
}
void* operator new[](size_t n) { return operator new(n); }
void operator delete(void* p) noexcept {
    if (!p) return;
    if (g_counting.load(std::memory_order_relaxed)) g_live.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)));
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

    constexpr double kTargetMBs = 100;
    constexpr double kTargetRatio = 4;
    fmt::print("{:<48} {:>8} {:>8} {:>8} {:>8} {:>7} {:>8} {:>6} {:>6} {:>8}\n", "file", "input", "streams", "all",
               "ms/open", "MB/s", "peak", "peak/s", "peak/a", "document");
    double total_bytes = 0, total_seconds = 0;
    double worst_ratio = 0, worst_all = 0, sum_ratio = 0, sum_all = 0;
    int opened = 0, fast = 0, small_peak = 0, small_peak_all = 0;
    for (const auto& path : files) {
        std::ifstream in(path, std::ios::binary);
        const auto bytes =
            std::make_shared<const std::vector<uint8_t>>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());

        // One open to measure the peak heap and the decompressed sizes.
        g_counting = true;
        const int64_t base = g_live.load();
        g_peak.store(base);
        size_t streams = 0;
        size_t all = 0;
        size_t kept = 0;
        bool ok = false;
        {
            auto doc = drel::parser::parse_document(bytes);
            kept = static_cast<size_t>(std::max<int64_t>(0, g_live.load() - base));
            if (doc) {
                ok = true;
                if (doc->doc_info.raw_stream) streams += doc->doc_info.raw_stream->size();
                for (const auto& s : doc->sections)
                    if (s.raw_stream) streams += s.raw_stream->size();
                all = streams;
                if (doc->header.raw_data) all += doc->header.raw_data->size();
                if (doc->preview) {
                    if (doc->preview->image) all += doc->preview->image->size();
                    if (doc->preview->text) all += doc->preview->text->size();
                }
                for (const auto& e : doc->extra_streams)
                    if (e.data) all += e.data->size();
            }
        }
        const size_t peak = static_cast<size_t>(std::max<int64_t>(0, g_peak.load() - base));
        g_counting = false;

        // Repeat until a quarter second of opening has passed. Only the open
        // is timed: freeing the returned document is not part of reading it.
        int runs = 0;
        double seconds = 0;
        do {
            const auto start = std::chrono::steady_clock::now();
            auto doc = drel::parser::parse_document(bytes);
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            ++runs;
        } while (seconds < 0.25);
        const double per_open = seconds / runs;
        const double mbs = static_cast<double>(bytes->size()) / per_open / 1e6;
        total_bytes += static_cast<double>(bytes->size()) * runs;
        total_seconds += seconds;
        const double ratio = streams ? static_cast<double>(peak) / static_cast<double>(streams) : 0;
        const double ratio_all = all ? static_cast<double>(peak) / static_cast<double>(all) : 0;
        if (ok && streams) {
            ++opened;
            worst_ratio = std::max(worst_ratio, ratio);
            worst_all = std::max(worst_all, ratio_all);
            sum_ratio += ratio;
            sum_all += ratio_all;
            fast += mbs >= kTargetMBs;
            small_peak += ratio < kTargetRatio;
            small_peak_all += ratio_all < kTargetRatio;
        }
        fmt::print("{:<48} {:>8} {:>8} {:>8} {:>8.3f} {:>7.1f} {:>8} {:>6} {:>6} {:>8}\n", path.filename().string(),
                   bytes->size(), ok ? fmt::format("{}", streams) : std::string("fails"), all, per_open * 1000, mbs,
                   peak, ok ? fmt::format("{:.2f}", ratio) : std::string("-"),
                   ok ? fmt::format("{:.2f}", ratio_all) : std::string("-"), kept);
    }
    fmt::print("\noverall {:.1f} MB/s of input on one core\n", total_bytes / total_seconds / 1e6);
    fmt::print("peak / decompressed DocInfo+sections: worst {:.2f}, mean {:.2f}\n", worst_ratio,
               opened ? sum_ratio / opened : 0.0);
    fmt::print("peak / all streams read and kept:     worst {:.2f}, mean {:.2f}\n", worst_all,
               opened ? sum_all / opened : 0.0);
    fmt::print("of {} opened files: {} at >= {:.0f} MB/s, {} with peak < {:.0f}x DocInfo+sections, {} with peak < "
               "{:.0f}x all streams\n",
               opened, fast, kTargetMBs, small_peak, kTargetRatio, small_peak_all, kTargetRatio);
    return 0;
}

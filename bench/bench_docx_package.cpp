// The DOCX package layer: opening speed over the inflated bytes of every
// corpus DOCX (rewritten together as one package of distinct parts, about
// 100 MB inflated), and writing speed at deflate level 6 on the same parts.
//   bench_docx_package [CORPUS_DIR]
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench_support.h"
#include "docx/package.h"

using namespace drel::bench;
using namespace tressel::docx;
namespace fs = std::filesystem;

namespace {

template <typename F>
double best_cpu_seconds(int runs, F&& f) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const double t0 = thread_cpu_seconds();
        f();
        best = std::min(best, thread_cpu_seconds() - t0);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path corpus = corpus_dir(argc, argv);
    if (corpus.empty() || !fs::is_directory(corpus / "docx")) {
        std::fprintf(stderr, "no corpus docx folder found\n");
        return 1;
    }
    // The parts of every corpus file, under a prefix per file and copy, until
    // about 100 MB of inflated bytes.
    std::vector<std::pair<std::string, PartBytes>> parts;
    uint64_t inflated = 0;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(corpus / "docx"))
        if (e.path().extension() == ".docx") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (int copy = 0; inflated < 100'000'000 && parts.size() < 18'000; ++copy) {
        for (const fs::path& f : files) {
            auto opened = open_package(read_file(f));
            if (!opened) continue;
            for (const auto& [name, body] : *opened) {
                parts.emplace_back(fmt::format("c{}/{}/{}", copy, f.stem().string(), name), body);
                inflated += body->size();
            }
        }
    }
    std::vector<PackageEntry> entries;
    for (const auto& [name, body] : parts) entries.push_back({name, *body});
    std::vector<uint8_t> archive;
    const double write_s = best_cpu_seconds(3, [&] { archive = *write_zip_package(entries); });
    size_t opened_parts = 0;
    const double open_s = best_cpu_seconds(5, [&] {
        auto map = open_package(archive);
        opened_parts = map ? map->size() : 0;
    });
    const double mb = static_cast<double>(inflated) / 1e6;
    std::printf("package: %zu parts, %.1f MB inflated, %.1f MB archive\n", parts.size(), mb,
                static_cast<double>(archive.size()) / 1e6);
    std::printf("open_package:      %7.1f MB/s inflated (%zu parts)   [target >= 300]\n", mb / open_s, opened_parts);
    std::printf("write_zip_package: %7.1f MB/s at level 6              [target >= 30]\n", mb / write_s);
    return 0;
}

// Where the time of `drel info` goes inside the process, per document:
// reading the model, composing and paginating it, and sizing its embedded
// items (each item inflated to learn its size). Thread CPU time, the least
// of several rounds, so that other programs on the machine matter little.
//
//   bench_info_phases [--rounds N] FILE...
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "document_core/document_loading.h"
#include "model/document.h"
#include "parser/hwp5.h"

#include "bench_support.h"

using namespace drel;

int main(int argc, char** argv) {
    int rounds = 20;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else
            files.emplace_back(argv[i]);
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: bench_info_phases [--rounds N] FILE...\n");
        return 2;
    }
    std::printf("%-44s %9s %9s %9s %9s\n", "file (ms of thread CPU, best round)", "parse", "pages", "items", "total");
    for (const auto& path : files) {
        // Shared with the document as `drel info` shares the file's bytes.
        const auto bytes = std::make_shared<const std::vector<uint8_t>>(bench::read_file(path));
        double best_parse = 1e9, best_pages = 1e9, best_items = 1e9, best_total = 1e9;
        uint64_t check = 0;
        for (int r = 0; r < rounds; ++r) {
            const double t0 = bench::thread_cpu_seconds();
            auto parsed = parser::parse_document(platform::SharedSpan(bytes));
            const double t1 = bench::thread_cpu_seconds();
            if (!parsed) {
                std::fprintf(stderr, "%s: %s\n", path.c_str(), model::to_string(parsed.error()).c_str());
                break;
            }
            auto core = core::load_model(std::move(*parsed), core::SourceFormat::Hwp5);
            const double t2 = bench::thread_cpu_seconds();
            if (!core) break;
            for (const auto& e : core->document.doc_info.bin_data_list)
                if (const auto* content = core->document.find_bin_data(e.id)) check += content->bin_data_size();
            const double t3 = bench::thread_cpu_seconds();
            best_parse = std::min(best_parse, t1 - t0);
            best_pages = std::min(best_pages, t2 - t1);
            best_items = std::min(best_items, t3 - t2);
            best_total = std::min(best_total, t3 - t0);
        }
        std::string name = path.substr(path.find_last_of('/') + 1);
        if (name.size() > 44) name.resize(44);
        std::printf("%-44s %9.3f %9.3f %9.3f %9.3f  (%llu)\n", name.c_str(), best_parse * 1e3, best_pages * 1e3,
                    best_items * 1e3, best_total * 1e3, static_cast<unsigned long long>(check / rounds));
    }
    return 0;
}

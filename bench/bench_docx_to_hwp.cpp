// DOCX to HWP conversion: the export-marker readers over a mebibyte of
// valid records (object and positional forms), and the corpus DOCX files
// through the DOCX reader and the conversion, the largest that converts
// timed on its own.
//   bench_docx_to_hwp [CORPUS_DIR]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_support.h"
#include "docx/read/reader.h"
#include "worker/word_to_hwp/driver.h"
#include "worker/word_to_hwp/export_markers.h"

using namespace mirn::word_to_hwp;
using drel::bench::thread_cpu_seconds;

namespace {

// Records until the payload passes 1 MiB.
std::string payload(bool positional) {
    std::string out = positional ? "[1,[" : R"({"version":1,"items":[)";
    for (unsigned i = 0; out.size() < (size_t{1} << 20); ++i) {
        if (i) out += ',';
        const std::string path = "[" + std::to_string(i % 7) + ",0,1," + std::to_string(i) + "]";
        const std::string digest(64, "0123456789abcdef"[i % 16]);
        out += positional ? "[{\"part\":" + std::to_string(i) + "}," + path + "," + std::to_string(i) + ",12,120.25,40," +
                                "\"" + digest + "\"]"
                          : "{\"story\":{\"part\":" + std::to_string(i) + "},\"path\":" + path + ",\"objectIndex\":" +
                                std::to_string(i) + ",\"textBoxId\":12,\"widthPt\":120.25,\"heightPt\":40," +
                                "\"targetModelHash\":\"" + digest + "\"}";
    }
    out += positional ? "]]" : "]}";
    return out;
}

void bench_markers() {
    for (const bool positional : {false, true}) {
        const std::string text = payload(positional);
        double best = 1e9;
        size_t records = 0;
        for (int run = 0; run < 20; ++run) {
            const double start = thread_cpu_seconds();
            const auto got = read_measured_box_markers(text);
            best = std::min(best, thread_cpu_seconds() - start);
            if (!got) std::abort();
            records = got->items.size();
        }
        std::printf("markers %-10s %zu bytes, %zu records: %.3f ms, %.0f MB/s\n",
                    positional ? "positional" : "object", text.size(), records, best * 1e3, text.size() / best / 1e6);
    }
}

void bench_corpus(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(dir / "docx"))
        if (e.path().extension() == ".docx") files.push_back(e.path());
    std::ranges::sort(files);
    size_t converted = 0;
    std::filesystem::path largest;
    uintmax_t largest_size = 0;
    double total = 0;
    for (const auto& file : files) {
        const auto bytes = drel::bench::read_file(file);
        const auto word = tressel::docx::read_docx(bytes);
        if (!word) continue;
        mirn::worker::ExportReport report;
        const double start = thread_cpu_seconds();
        const auto hwp = convert_word_to_hwp(*word, report);
        total += thread_cpu_seconds() - start;
        if (!hwp) continue;
        ++converted;
        if (std::filesystem::file_size(file) > largest_size) {
            largest_size = std::filesystem::file_size(file);
            largest = file;
        }
    }
    std::printf("corpus: %zu DOCX files, %zu convert, conversion %.3f ms in all\n", files.size(), converted,
                total * 1e3);
    if (largest.empty()) return;
    const auto bytes = drel::bench::read_file(largest);
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        const double start = thread_cpu_seconds();
        const auto word = tressel::docx::read_docx(bytes);
        mirn::worker::ExportReport report;
        const auto hwp = convert_word_to_hwp(*word, report);
        best = std::min(best, thread_cpu_seconds() - start);
    }
    std::printf("largest converting: %s (%ju bytes): read and convert %.3f ms\n", largest.filename().c_str(),
                largest_size, best * 1e3);
}

}  // namespace

int main(int argc, char** argv) {
    bench_markers();
    const auto dir = drel::bench::corpus_dir(argc, argv);
    if (!dir.empty()) bench_corpus(dir);
    return 0;
}

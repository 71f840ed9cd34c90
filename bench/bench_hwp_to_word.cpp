// HWP to DOCX conversion speed: every HWP 5 and HWPX document of the corpus
// read once, then converted and written as DOCX (targets: the whole corpus
// in at most 5 s of one core; the 1.6 MB document with 19 tables converted
// in under 0.5 s). Times are CPU seconds of this thread.
//   bench_hwp_to_word [CORPUS_DIR]
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "docx/write/docx_writer.h"
#include "parser/hwp5.h"
#include "worker/hwp_to_word/hwp_to_word.h"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const fs::path corpus = drel::bench::corpus_dir(argc, argv);
    if (corpus.empty()) {
        std::fprintf(stderr, "no corpus folder\n");
        return 1;
    }
    struct Doc {
        std::string name;
        drel::model::HwpDocument hwp;
    };
    std::vector<Doc> docs;
    std::vector<fs::path> files;
    for (const char* sub : {"hwp5", "hwpx"})
        for (const auto& e : fs::directory_iterator(corpus / sub)) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    double read = 0;
    for (const fs::path& f : files) {
        auto bytes = std::make_shared<const std::vector<uint8_t>>(drel::bench::read_file(f));
        const double t = drel::bench::thread_cpu_seconds();
        auto hwp = drel::parser::parse_document(bytes);
        read += drel::bench::thread_cpu_seconds() - t;
        if (hwp) docs.push_back({f.filename().string(), std::move(*hwp)});
    }
    double total = 0, largest = 0;
    size_t converted = 0, bytes_out = 0;
    for (const Doc& d : docs) {
        const double t = drel::bench::thread_cpu_seconds();
        mirn::worker::ExportReport report;
        auto word = mirn::hwp_to_word::convert_hwp_to_word(d.hwp, report);
        const double convert = drel::bench::thread_cpu_seconds() - t;
        if (word) {
            auto docx = tressel::docx::write_docx(*word);
            if (docx) bytes_out += docx->size();
            ++converted;
        }
        const double spent = drel::bench::thread_cpu_seconds() - t;
        total += spent;
        if (d.name == "hwplib__realworld-168034-19tables-1.6MB.hwp") {
            largest = convert;
            std::printf("%s: convert %.3f s, convert + write %.3f s (target < 0.5 s to convert)\n", d.name.c_str(),
                        convert, spent);
        }
    }
    std::printf("corpus: %zu documents read in %.3f s; %zu converted and written in %.3f s (target <= 5 s), %zu DOCX bytes\n",
                docs.size(), read, converted, total, bytes_out);
    return total <= 5.0 && largest < 0.5 ? 0 : 1;
}

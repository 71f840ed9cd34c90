// The DOCX writer over a generated document of 200 pages (mixed runs, 50
// tables, tracked changes, notes, a comment): the part list alone and the
// whole package, in thread CPU time.
//   bench_docx_write [pages] [rounds]
#include <cstdio>
#include <cstdlib>

#include "bench_support.h"
#include "docx/read/reader.h"
#include "docx/write/docx_writer.h"
#include "support/word_sample_document.h"

using namespace drel::bench;
using namespace tressel;

int main(int argc, char** argv) {
    const uint32_t pages = argc > 1 ? static_cast<uint32_t>(std::atoi(argv[1])) : 200;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    const doc::WordDocument d = drel::testing::sample_word_document(pages, 50);
    size_t xml_bytes = 0, package_bytes = 0;
    double parts_best = 1e9, package_best = 1e9;
    for (int r = 0; r < rounds; ++r) {
        docx::WriteReport report;
        double t = thread_cpu_seconds();
        auto parts = docx::build_docx_parts(d, docx::DocxPackageKind::Document, report);
        parts_best = std::min(parts_best, thread_cpu_seconds() - t);
        if (!parts) return 1;
        xml_bytes = 0;
        for (const auto& p : *parts) xml_bytes += p.bytes.size();
        t = thread_cpu_seconds();
        auto bytes = docx::write_docx(d);
        package_best = std::min(package_best, thread_cpu_seconds() - t);
        if (!bytes) return 1;
        package_bytes = bytes->size();
    }
    // Reading the package back and writing it again (the reader's story half,
    // when it is still a placeholder, reads only the package-level parts).
    const auto package = docx::write_docx(d);
    double read_write_best = 1e9;
    for (int r = 0; r < rounds; ++r) {
        const double t = thread_cpu_seconds();
        auto read = docx::read_docx(*package);
        if (!read) return 1;
        auto again = docx::write_docx(*read);
        if (!again) return 1;
        read_write_best = std::min(read_write_best, thread_cpu_seconds() - t);
    }
    const double mb = static_cast<double>(xml_bytes) / 1e6;
    std::printf("pages %u: %.2f MB of parts, package %.2f MB\n", pages, mb, static_cast<double>(package_bytes) / 1e6);
    std::printf("parts   %.3f s  %.1f MB/s\n", parts_best, mb / parts_best);
    std::printf("package %.3f s  %.1f MB/s of parts (deflate included)\n", package_best, mb / package_best);
    std::printf("read and write %.3f s\n", read_write_best);
    return 0;
}

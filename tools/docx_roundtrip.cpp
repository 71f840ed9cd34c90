// Reads a DOCX file, writes it again, reports what each step left out and
// how the document read back differs from the first read.
//   docx_roundtrip IN OUT [--json]
// IN may also be "sample:N", a generated document of about N pages. With
// --json the model of each read (or of the generated document) is printed
// as JSON after the reports.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "cli/console.h"
#include "docx/write/docx_writer.h"
#include "docx_roundtrip_compare.h"
#include "docx_roundtrip_read.h"
#include "support/word_sample_document.h"
#include "word/doc/json.h"
#include "word/doc/serialize.h"

using namespace tressel;

namespace {

std::vector<uint8_t> read_file(const char* path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void print_lines(const char* title, const std::vector<std::string>& lines) {
    std::printf("%s: %zu\n", title, lines.size());
    for (const auto& l : lines) std::printf("  %s\n", l.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: docx_roundtrip IN OUT [--json]\n");
        return 2;
    }
    const std::string_view in = argv[1];
    const bool json = argc > 3 && std::string_view(argv[3]) == "--json";
    doc::WordDocument first;
    std::vector<std::string> read_warnings;
    if (in.starts_with("sample:")) {
        const long pages = std::strtol(argv[1] + 7, nullptr, 10);
        first = drel::testing::sample_word_document(static_cast<uint32_t>(std::clamp(pages, 1L, 5000L)), 50);
    } else {
        bool ok = false;
        const auto bytes = read_file(argv[1], ok);
        if (!ok) {
            std::fprintf(stderr, "cannot read %s\n", argv[1]);
            return 1;
        }
        auto read = drel::tools::read_docx_for_roundtrip(bytes);
        if (!read) {
            std::fprintf(stderr, "read failed: %s\n", read.error().c_str());
            return 1;
        }
        first = std::move(read->document);
        read_warnings = std::move(read->warnings);
        print_lines("read warnings", read_warnings);
    }
    auto written = docx::write_docx_with_report(first);
    if (!written) {
        std::fprintf(stderr, "write failed: %s\n", docx::fmt_docx_error(written.error()).c_str());
        return 1;
    }
    print_lines("write report", written->report.warnings());
    // Written whole or not at all: a failed write leaves the file that was there.
    if (auto w = drel::cli::write_whole_file(argv[2], written->bytes); !w) {
        std::fprintf(stderr, "cannot write %s: %s\n", argv[2], w.error().c_str());
        return 1;
    }
    if (json) std::printf("%s\n", doc::to_json_text(doc::serialize_word_document(first)).c_str());
    // The written package read back, when a reader is linked.
    auto again = drel::tools::read_docx_for_roundtrip(written->bytes);
    if (again) {
        print_lines("second read warnings", again->warnings);
        if (json) std::printf("%s\n", doc::to_json_text(doc::serialize_word_document(again->document)).c_str());
        // A generated document is no read result: it has no differences to show.
        if (!in.starts_with("sample:"))
            print_lines("differences", drel::tools::roundtrip_differences(first, again->document, written->report, 40));
    } else {
        std::printf("second read: %s\n", again.error().c_str());
    }
    return 0;
}

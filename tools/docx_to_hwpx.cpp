// Converts one DOCX file to HWPX through the DOCX to HWP conversion and the
// HWPX writer, the way the export worker does, for checks by hand and by
// scripts. Prints the report items as TSV lines on standard output:
//   item <TAB> sourceId <TAB> kind <TAB> disposition <TAB> reasonCode
// Exit status 0 on success; 1 with the failure text on standard error.

#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "cli/console.h"
#include "docx/read/reader.h"
#include "document_core/hwpx_save.h"
#include "document_core/section_composition.h"
#include "worker/word_to_hwp/driver.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: docx_to_hwpx <input.docx> <output.hwpx>\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "INPUT_UNAVAILABLE\n";
        return 1;
    }
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    tressel::docx::ReadReport warnings;
    auto word = tressel::docx::read_docx_with_report(bytes, warnings);
    if (!word) {
        std::cerr << "INVALID_WORD_DOCUMENT\n";
        return 1;
    }
    mirn::worker::ExportReport report;
    auto hwp = mirn::word_to_hwp::convert_word_to_hwp(*word, report);
    for (const auto& i : report.items)
        std::cout << "item\t" << i.sourceId << '\t' << i.kind << '\t' << i.disposition << '\t' << i.reasonCode << '\n';
    if (!hwp) {
        std::cerr << hwp.error() << '\n';
        return 1;
    }
    drel::core::compose_built_document(*hwp);
    auto saved = drel::core::save_hwpx_keeping_review(*hwp);
    if (!saved) {
        std::cerr << "HWPX_WRITE_FAILED\n";
        return 1;
    }
    // Written whole or not at all: a failed write leaves the file that was there.
    if (auto w = drel::cli::write_whole_file(argv[2], saved->bytes); !w) {
        std::cerr << "cannot write " << argv[2] << ": " << w.error() << '\n';
        return 1;
    }
    return 0;
}

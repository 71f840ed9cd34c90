// Converts one HWP or HWPX file to DOCX through the HWP to DOCX conversion
// and the DOCX writer, the way the export worker does, for checks by hand
// and by scripts. Prints the report items and source counts as TSV lines
// on standard output:
//   item <TAB> sourceId <TAB> kind <TAB> disposition <TAB> reasonCode
//   count <TAB> name <TAB> value
// Exit status 0 on success; 1 with the reason code on standard error.

#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <vector>

#include "cli/console.h"
#include "docx/write/docx_writer.h"
#include "parser/hwp5.h"
#include "worker/hwp_to_word/hwp_to_word.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: hwp_to_docx <input.hwp|hwpx> <output.docx>\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "INPUT_UNAVAILABLE\n";
        return 1;
    }
    auto bytes = std::make_shared<const std::vector<uint8_t>>(std::istreambuf_iterator<char>(in),
                                                              std::istreambuf_iterator<char>());
    auto hwp = drel::parser::parse_document(bytes);
    if (!hwp) {
        std::cerr << "INVALID_HWP_DOCUMENT\n";
        return 1;
    }
    mirn::worker::ExportReport report;
    auto word = mirn::hwp_to_word::convert_hwp_to_word(*hwp, report);
    for (const auto& i : report.items)
        std::cout << "item\t" << i.sourceId << '\t' << i.kind << '\t' << i.disposition << '\t' << i.reasonCode << '\n';
    const auto& s = report.source;
    std::cout << "count\tparagraphs\t" << s.paragraphs << "\ncount\ttables\t" << s.tables << "\ncount\tequations\t"
              << s.equations << "\ncount\ttextCharacters\t" << s.textCharacters << '\n';
    if (!word) {
        std::cerr << word.error() << '\n';
        return 1;
    }
    auto docx = tressel::docx::write_docx(*word);
    if (!docx) {
        std::cerr << "WRITE_FAILED\n";
        return 1;
    }
    // Written whole or not at all: a failed write leaves the file that was there.
    if (auto w = drel::cli::write_whole_file(argv[2], *docx); !w) {
        std::cerr << "cannot write " << argv[2] << ": " << w.error() << '\n';
        return 1;
    }
    return 0;
}

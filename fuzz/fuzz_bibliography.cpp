// The bibliography reader and writer on arbitrary bytes as a custom XML
// item: read, write, read and write again, three times. The second and third
// writes are the same bytes, and every written part reads.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "docx/bibliography/bibliography.h"
#include "docx/xml.h"

using namespace tressel::docx;

static void check(bool ok) {
    if (!ok) std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto root = read_xml_limited(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!root) return 0;
    BibliographySeen seen;
    BibliographyRead read = read_bibliography(*root, seen, 200);
    std::string previous;
    for (int round = 0; round < 3; ++round) {
        const std::string written = write_bibliography_part(read.sources, read.style);
        if (round == 2) check(written == previous);
        previous = written;
        const auto again = read_xml_limited(written);
        check(again.has_value());
        BibliographySeen fresh;
        read = read_bibliography(*again, fresh, 200);
    }
    return 0;
}

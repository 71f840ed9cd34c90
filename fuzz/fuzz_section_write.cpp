// A BodyText section stream read, written from the model with every kept
// block dropped, read back and written again: the writer must not fail on
// what the reader made of arbitrary bytes (beyond refusing counts its
// fields cannot hold), and the second write must give the bytes of the first.
// Inputs are inflated section streams; small seeds cut from the corpus at
// record boundaries come from scripts/section-seeds, e.g.
//   scripts/section-seeds /tmp/section-seeds && scripts/fuzz-gcc fuzz_section_write 600 /tmp/section-seeds
#include <cstdio>
#include <cstdlib>

#include "parser/body_text.h"
#include "serializer/body_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] { return std::freopen("/dev/null", "w", stderr) != nullptr; }();
    (void)quiet;
    namespace ser = drel::serializer;
    drel::model::Section section = drel::parser::load_section(std::vector<uint8_t>(data, data + size), 0);
    ser::drop_kept_blocks(section);
    ser::LossReport losses;
    auto first = ser::serialize_section(section, true, 0x05010100, 0, losses);
    if (!first) return 0;
    auto back = drel::parser::parse_section(*first);
    if (!back) std::abort();  // the writer's own output must read
    ser::drop_kept_blocks(*back);
    auto second = ser::serialize_section(*back, true, 0x05010100, 0, losses);
    if (!second || *second != *first) std::abort();
    return 0;
}

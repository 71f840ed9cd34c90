// Format detection and the whole HWP 5 reader on arbitrary input, then every
// lazily held item fetched once under a small limit.
#include <cstdio>

#include "parser/hwp5.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] { return std::freopen("/dev/null", "w", stderr) != nullptr; }();
    (void)quiet;
    auto doc = drel::parser::parse_document(std::span<const uint8_t>(data, size));
    if (!doc) return 0;
    for (const auto& item : doc->bin_data_contents) (void)item.bin_data_bytes_limited(1 << 20);
    return 0;
}

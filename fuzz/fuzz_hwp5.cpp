// Thumbnail extraction, format detection and the whole HWP 5 reader on
// arbitrary input, then every lazily held item fetched once under a small
// limit. The reader writes warning lines; run with -close_fd_mask=2 to keep
// them out of the log.
#include "parser/hwp5.h"
#include "parser/preview.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> in(data, size);
    (void)drel::parser::extract_thumbnail(in);
    auto doc = drel::parser::parse_document(in);
    if (!doc) return 0;
    for (const auto& item : doc->bin_data_contents) (void)item.bin_data_bytes_limited(1 << 20);
    return 0;
}

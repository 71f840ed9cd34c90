// The HWP 3 reader on arbitrary input, through format detection. An input
// that does not begin with the signature is also read as the stored body of
// an otherwise empty file, so the paragraph lists are reached directly.
#include <cstring>
#include <vector>

#include "parser/hwp3/hwp3.h"
#include "parser/hwp5.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> in(data, size);
    auto doc = drel::parser::parse_document(in);
    if (doc)
        for (const auto& item : doc->bin_data_contents) (void)item.bin_data_bytes_limited(1 << 20);
    static constexpr char kSignature[] = "HWP Document File V3.00";
    if (size >= sizeof(kSignature) - 1 && std::memcmp(data, kSignature, sizeof(kSignature) - 1) == 0) return 0;
    std::vector<uint8_t> file(30 + 128 + 1008, 0);
    std::memcpy(file.data(), kSignature, sizeof(kSignature) - 1);
    file.insert(file.end(), data, data + size);
    (void)drel::hwp3::parse_hwp3(file);
    return 0;
}

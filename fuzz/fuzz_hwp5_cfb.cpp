// The compound-file reader in both modes on arbitrary input: open, walk,
// look up and read every entry.
#include "platform/cfb.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace drel::platform;
    std::span<const uint8_t> in(data, size);
    for (auto mode : {CfbMode::Strict, CfbMode::Tolerant}) {
        auto cf = CompoundFile::open(in, mode);
        if (!cf) continue;
        for (const auto& e : cf->walk()) {
            (void)cf->find(e.path);
            (void)cf->read(e.index, 1 << 24);
        }
        (void)cf->read("/FileHeader");
        (void)cf->is_stream("/BodyText/Section0");
    }
    return 0;
}

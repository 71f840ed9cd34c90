// The compound-file reader in both modes on arbitrary input: open, walk,
// look up and read every entry, copied and in place (the same bytes and
// failures). A strict container that keeps only one storage (as the BinData
// resolver's does) must read every path there as the whole container does.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/cfb.h"

namespace {

using namespace drel::platform;

bool same_read(const CompoundFile& a, const CompoundFile& b, const std::string& path, uint64_t limit) {
    auto x = a.read(path, limit);
    auto y = b.read(path, limit);
    return x.has_value() == y.has_value() && (x ? *x == *y : x.error() == y.error());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> in(data, size);
    for (auto mode : {CfbMode::Strict, CfbMode::Tolerant}) {
        auto cf = CompoundFile::open(in, mode);
        if (!cf) continue;
        const auto walk = cf->walk();
        for (const auto& e : walk) {
            (void)cf->find(e.path);
            auto copied = cf->read(e.index, 1 << 24);
            auto seen = cf->read_in_place(e.index, 1 << 24);
            if (copied.has_value() != seen.has_value()) std::abort();
            if (copied ? !std::ranges::equal(*copied, seen->bytes()) : copied.error() != seen.error()) std::abort();
        }
        (void)cf->read("/FileHeader");
        (void)cf->is_stream("/BodyText/Section0");
        if (mode != CfbMode::Strict) continue;
        // Keep the storage of the first walk entry below the root, or /BinData.
        const std::string top = walk.size() > 1 && size % 2 ? walk[1].path : std::string("/BinData");
        CompoundFile kept = *cf;
        kept.retain_subtree(top);
        for (const auto& e : walk) {
            if (e.path != top && e.path.compare(0, top.size() + 1, top + "/") != 0) continue;
            if (kept.is_stream(e.path) != cf->is_stream(e.path)) std::abort();
            const uint64_t full = cf->entries()[e.index].size;
            for (uint64_t limit : {uint64_t{0}, uint64_t{100}, full - 1, kCfbNoLimit})
                if (!same_read(*cf, kept, e.path, std::min<uint64_t>(limit, 1 << 24))) std::abort();
        }
    }
    return 0;
}

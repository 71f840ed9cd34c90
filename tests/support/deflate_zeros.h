#pragma once
// Raw deflate of many zero bytes, for archives that inflate far beyond their
// size. Made in 1 MiB steps, so a test never holds the inflated size.

#include <cstdint>
#include <vector>

#include <zlib.h>

namespace drel::testing {

inline std::vector<uint8_t> deflate_zeros(uint64_t n) {
    // One mebibyte of zeros ends in a full flush, so its bytes can be
    // repeated; a final empty block closes the stream.
    auto block = [](size_t size, int flush) {
        z_stream zs{};
        deflateInit2(&zs, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
        std::vector<uint8_t> in(size, 0), out(size / 2 + 1024);
        zs.next_in = in.data();
        zs.avail_in = static_cast<uInt>(in.size());
        zs.next_out = out.data();
        zs.avail_out = static_cast<uInt>(out.size());
        deflate(&zs, flush);
        out.resize(out.size() - zs.avail_out);
        deflateEnd(&zs);
        return out;
    };
    const std::vector<uint8_t> mib = block(1 << 20, Z_FULL_FLUSH);
    std::vector<uint8_t> out;
    out.reserve((n >> 20) * mib.size() + 2048);
    for (uint64_t i = 0; i < n >> 20; ++i) out.insert(out.end(), mib.begin(), mib.end());
    if (n & 0xFFFFF) {
        auto tail = block(static_cast<size_t>(n & 0xFFFFF), Z_FULL_FLUSH);
        out.insert(out.end(), tail.begin(), tail.end());
    }
    auto end = block(0, Z_FINISH);
    out.insert(out.end(), end.begin(), end.end());
    return out;
}

}  // namespace drel::testing

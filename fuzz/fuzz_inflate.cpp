// The inflater on arbitrary and on damaged streams: its result must not
// depend on what was decoded before on the thread (which sizes the fast
// decoder's buffer), and must be the streaming decoder's result, except
// that a stream the fast decoder reads in full below the limit may give
// that output where the streaming decoder finds the stream broken. Half of
// the inputs are first made into a valid stream and then damaged, so that
// the fuzzer reaches the paths where the fast decoder succeeds.
#include <cstdlib>

#include "base/inflate.h"

namespace {

using drel::base::Inflated;
using drel::base::InflateFormat;
using Result = std::expected<Inflated, std::string>;

bool equal(const Result& a, const Result& b) {
    if (a.has_value() != b.has_value()) return false;
    if (!a) return a.error() == b.error();
    return a->bytes == b->bytes && a->stream_end == b->stream_end && a->limit_reached == b->limit_reached;
}

// Decodes after the thread has seen a stream of the given expansion.
Result after(uint8_t expansion, std::span<const uint8_t> in, InflateFormat format, uint64_t limit) {
    const drel::base::InflateSizingScope scope;
    if (expansion > 0) {
        std::vector<uint8_t> plain(size_t(expansion) * 200);
        for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i % (expansion + 1) * 37);
        (void)drel::base::inflate(drel::base::deflate(plain, InflateFormat::Raw), InflateFormat::Raw);
    }
    return drel::base::inflate(in, format, limit);
}

void check(std::span<const uint8_t> in, InflateFormat format, uint64_t limit) {
    const Result fresh = after(0, in, format, limit);
    if (!equal(fresh, after(3, in, format, limit)) || !equal(fresh, after(40, in, format, limit))) std::abort();
    const Result slow = drel::base::inflate_streaming(in, format, limit);
    if (equal(fresh, slow)) return;
    const bool slow_broken = !slow || (!slow->stream_end && !slow->limit_reached);
    const bool fresh_whole = fresh && fresh->stream_end && !fresh->limit_reached && fresh->bytes.size() < limit;
    if (!slow_broken || !fresh_whole) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const uint8_t mode = data[0];
    const InflateFormat format = (mode & 1) ? InflateFormat::Zlib : InflateFormat::Raw;
    const uint64_t limit = (mode & 2) ? uint64_t(data[1]) * 64 : drel::base::kNoLimit;
    const std::span<const uint8_t> rest(data + 4, size - 4);
    if (!(mode & 4)) {
        check(rest, format, limit);
        return 0;
    }
    // A valid stream of the rest, damaged at a place the input picks.
    std::vector<uint8_t> stream = drel::base::deflate(rest, format, (mode >> 3) % 10);
    check(stream, format, limit);
    if (stream.empty()) return 0;
    std::vector<uint8_t> flipped = stream;
    flipped[data[2] % stream.size()] ^= static_cast<uint8_t>(1u << (data[3] & 7));
    check(flipped, format, limit);
    stream.resize(stream.size() - 1 - (data[3] >> 3) % stream.size());
    check(stream, format, limit);
    return 0;
}

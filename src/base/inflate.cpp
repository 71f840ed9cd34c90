#include "base/inflate.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace drel::base {

namespace {

// Output pieces, joined once at the end: growing one buffer would copy what
// was decoded at every step and hold old and new buffers together.
struct Piece {
    std::unique_ptr<uint8_t[]> bytes;
    size_t size = 0;
    size_t used = 0;
};

}  // namespace

std::expected<Inflated, std::string> inflate(std::span<const uint8_t> input, InflateFormat format,
                                             uint64_t max_output) {
    z_stream zs{};
    int rc = inflateInit2(&zs, format == InflateFormat::Raw ? -MAX_WBITS : MAX_WBITS);
    if (rc != Z_OK) return std::unexpected(std::string("inflate init failed"));

    Inflated result;
    const uint64_t cap = std::min<uint64_t>(max_output, std::numeric_limits<size_t>::max() / 2);
    std::vector<Piece> pieces;
    size_t produced = 0;
    // The first piece is a guess from the input size; each later one adds a
    // quarter of what is already there (at least 4 KiB), so that the pieces
    // never hold much more than the output and the join stays one copy.
    auto add_piece = [&] {
        const uint64_t want = pieces.empty() ? uint64_t(input.size()) * 4 + 256
                                             : std::max<uint64_t>(produced / 4, 4096);
        Piece p;
        p.size = static_cast<size_t>(std::min<uint64_t>(want, cap - produced));
        p.bytes = std::make_unique_for_overwrite<uint8_t[]>(p.size);
        pieces.push_back(std::move(p));
    };

    const uint8_t* in_ptr = input.data();
    size_t in_left = input.size();
    std::string error;

    for (;;) {
        if (pieces.empty() || pieces.back().used == pieces.back().size) {
            if (produced >= cap) {
                result.limit_reached = true;
                break;
            }
            add_piece();
        }
        if (zs.avail_in == 0 && in_left > 0) {
            zs.next_in = const_cast<Bytef*>(in_ptr);
            zs.avail_in = static_cast<uInt>(std::min<size_t>(in_left, UINT_MAX));
            in_ptr += zs.avail_in;
            in_left -= zs.avail_in;
        }
        Piece& piece = pieces.back();
        zs.next_out = piece.bytes.get() + piece.used;
        zs.avail_out = static_cast<uInt>(std::min<size_t>(piece.size - piece.used, UINT_MAX));
        uInt before_out = zs.avail_out;
        uInt before_in = zs.avail_in;
        rc = ::inflate(&zs, Z_NO_FLUSH);
        piece.used += before_out - zs.avail_out;
        produced += before_out - zs.avail_out;
        if (rc == Z_STREAM_END) {
            result.stream_end = true;
            break;
        }
        if (rc == Z_OK) continue;
        if (rc == Z_BUF_ERROR) {
            // No progress: either the input is used up (a truncated stream)
            // or the output piece is full, which the loop head handles.
            if (zs.avail_in == 0 && in_left == 0) break;
            if (zs.avail_out == 0) continue;
            if (before_in == zs.avail_in && before_out == zs.avail_out) break;
            continue;
        }
        if (rc == Z_NEED_DICT) {
            error = "preset dictionary required";
        } else {
            error = zs.msg ? zs.msg : "corrupt deflate stream";
        }
        break;
    }
    inflateEnd(&zs);
    if (!error.empty()) return std::unexpected(error);
    std::vector<uint8_t>& out = result.bytes;
    out.reserve(produced);
    for (Piece& p : pieces) {
        out.insert(out.end(), p.bytes.get(), p.bytes.get() + p.used);
        p.bytes.reset();
    }
    return result;
}

std::vector<uint8_t> deflate(std::span<const uint8_t> input, InflateFormat format, int level) {
    z_stream zs{};
    deflateInit2(&zs, level, Z_DEFLATED, format == InflateFormat::Raw ? -MAX_WBITS : MAX_WBITS, 9,
                 Z_DEFAULT_STRATEGY);
    std::vector<uint8_t> out(deflateBound(&zs, static_cast<uLong>(input.size())) + 16);
    const uint8_t* in_ptr = input.data();
    size_t in_left = input.size();
    size_t produced = 0;
    for (;;) {
        if (zs.avail_in == 0 && in_left > 0) {
            zs.next_in = const_cast<Bytef*>(in_ptr);
            zs.avail_in = static_cast<uInt>(std::min<size_t>(in_left, UINT_MAX));
            in_ptr += zs.avail_in;
            in_left -= zs.avail_in;
        }
        if (produced == out.size()) out.resize(out.size() * 2);
        zs.next_out = out.data() + produced;
        zs.avail_out = static_cast<uInt>(std::min<size_t>(out.size() - produced, UINT_MAX));
        uInt before = zs.avail_out;
        int rc = ::deflate(&zs, in_left == 0 ? Z_FINISH : Z_NO_FLUSH);
        produced += before - zs.avail_out;
        if (rc == Z_STREAM_END) break;
    }
    deflateEnd(&zs);
    out.resize(produced);
    return out;
}

}  // namespace drel::base

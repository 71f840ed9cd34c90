#include "base/inflate.h"

#include "base/prefault.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <limits>
#include <memory>
#include <new>

namespace drel::base {

namespace {

// Output pieces, joined once at the end: growing one buffer would copy what
// was decoded at every step and hold old and new buffers together.
struct Piece {
    std::unique_ptr<uint8_t[]> bytes;
    size_t size = 0;
    size_t used = 0;
};

// How much the last whole stream this thread decoded expanded, in 16ths
// (0: none yet). The streams of one document expand alike, so it sizes the
// fast decoder's buffer for the next one.
thread_local uint64_t t_last_expansion = 0;

// The fast decoder reads only inputs and outputs up to this size.
constexpr uint64_t kLargestWhole = uint64_t{32} << 20;

enum class Whole { Read, Rejected, NoRoom };

// The whole-buffer decoder and its output room, kept by each thread between
// calls: the streams of a document are decoded one after another, and a
// reused room is memory the system has already handed over, where a fresh
// one would be faulted in page by page again before the copy out of it.
struct WholeDecoder {
    libdeflate_decompressor* decoder = nullptr;
    WriteRoom room;
    size_t room_size = 0;
    ~WholeDecoder() {
        if (decoder != nullptr) libdeflate_free_decompressor(decoder);
    }
};
thread_local WholeDecoder t_whole;

// How many leading bytes a measurement keeps.
constexpr size_t kMeasuredHead = 16;

// Rooms up to this size stay with the thread; larger ones go after use.
constexpr size_t kKeptRoom = size_t{8} << 20;

// One call of the whole-buffer decoder with `room` bytes of output. On
// success the output is copied at its exact size into `out`, or, with
// `measured`, only its size there and its first bytes into `out`.
Whole decode_whole(std::span<const uint8_t> input, InflateFormat format, size_t room, Inflated& out,
                   uint64_t* measured = nullptr) {
    WholeDecoder& w = t_whole;
    if (w.decoder == nullptr) {
        w.decoder = libdeflate_alloc_decompressor();
        if (w.decoder == nullptr) throw std::bad_alloc();
    }
    WriteRoom once;
    uint8_t* buffer = nullptr;
    if (room <= kKeptRoom) {
        if (w.room_size < room) {
            // At least twice the old room: the streams of a document ask
            // for rooms of about one size, and each fresh room is handed
            // over by the system again, page by page.
            const size_t grown = std::min(std::max(room, w.room_size * 2), kKeptRoom);
            w.room.reset();
            w.room_size = 0;
            w.room = allocate_write_room(grown);
            if (!w.room) throw std::bad_alloc();
            w.room_size = grown;
        }
        buffer = w.room.get();
    } else {
        once = allocate_write_room(room);
        if (!once) throw std::bad_alloc();
        buffer = once.get();
    }
    size_t in_used = 0;
    size_t out_size = 0;
    const libdeflate_result rc =
        format == InflateFormat::Raw
            ? libdeflate_deflate_decompress_ex(w.decoder, input.data(), input.size(), buffer, room, &in_used, &out_size)
            : libdeflate_zlib_decompress_ex(w.decoder, input.data(), input.size(), buffer, room, &in_used, &out_size);
    if (rc == LIBDEFLATE_INSUFFICIENT_SPACE) return Whole::NoRoom;
    if (rc != LIBDEFLATE_SUCCESS) return Whole::Rejected;
    out.stream_end = true;
    out.limit_reached = false;
    if (measured != nullptr) {
        *measured = out_size;
        out.bytes.assign(buffer, buffer + std::min<size_t>(out_size, kMeasuredHead));
        return Whole::Read;
    }
    out.bytes.clear();
    out.bytes.reserve(out_size);
    prefault_for_write(out.bytes.data(), out_size);
    out.bytes.assign(buffer, buffer + out_size);
    return Whole::Read;
}

void remember_expansion(size_t in, const Inflated& out) {
    if (in > 0 && out.stream_end) t_last_expansion = uint64_t(out.bytes.size()) * 16 / in;
}

}  // namespace

InflateSizingScope::InflateSizingScope() : saved_(t_last_expansion) { t_last_expansion = 0; }
InflateSizingScope::~InflateSizingScope() { t_last_expansion = saved_; }

// A stream that the whole-buffer decoder (several times faster) reads in
// full with an output below the limit (and below kLargestWhole) gives that
// output; every other stream goes to the streaming decoder, which gives the
// error text, the partial output of a truncated stream and the stop at the
// limit. The result never depends on how the buffer was sized: the buffer
// starts from the last stream's expansion (an eighth more; 4 bytes per input
// byte without one, the streaming decoder's own first guess), with one more
// try at twice that, so that the memory held while decoding stays near what
// streaming holds; and when the streaming decoder then finds the stream
// broken — the whole-buffer decoder lets a few malformed codes pass — the
// whole-buffer decoder is asked again with room up to the bound.
std::expected<Inflated, std::string> inflate(std::span<const uint8_t> input, InflateFormat format,
                                             uint64_t max_output) {
    const uint64_t room_bound = std::min<uint64_t>(max_output, kLargestWhole + 1) - 1;  // output below the limit
    const bool fast = !input.empty() && input.size() <= kLargestWhole && max_output > 0;
    uint64_t room = 0;
    bool rejected = false;
    Inflated whole;
    if (fast) {
        constexpr uint64_t kMostExpansion16 = 12 * 16;
        const uint64_t per16 = std::max<uint64_t>(4 * 16, std::min(t_last_expansion * 9 / 8, kMostExpansion16));
        room = std::min<uint64_t>(uint64_t(input.size()) * per16 / 16 + 256, room_bound);
        // A second try with twice the room still costs less than streaming
        // after a failed first try, and holds under three times the output.
        for (int attempt = 0; attempt < 2 && room > 0 && !rejected; ++attempt) {
            if (attempt == 1) {
                if (room >= room_bound) break;
                room = std::min(room * 2, room_bound);
            }
            const Whole w = decode_whole(input, format, static_cast<size_t>(room), whole);
            if (w == Whole::Read) {
                remember_expansion(input.size(), whole);
                return whole;
            }
            rejected = w == Whole::Rejected;
        }
    }
    auto streamed = inflate_streaming(input, format, max_output);
    const bool broken = !streamed || (!streamed->stream_end && !streamed->limit_reached);
    if (broken && fast && !rejected) {
        while (room < room_bound) {
            room = std::min(std::max<uint64_t>(room * 2, 4096), room_bound);
            const Whole w = decode_whole(input, format, static_cast<size_t>(room), whole);
            if (w == Whole::Read) return whole;
            if (w == Whole::Rejected) break;
        }
    }
    if (streamed) remember_expansion(input.size(), *streamed);
    return streamed;
}

std::expected<Inflated, std::string> inflate_streaming(std::span<const uint8_t> input, InflateFormat format,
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

namespace {

// Feeds `input` to the stream, its output going on at out[produced] (the
// buffer doubling as needed). With `last`, the stream is finished; without,
// it returns once deflate has taken all of the input and has nothing more
// to give.
void deflate_into(z_stream& zs, std::vector<uint8_t>& out, size_t& produced, std::span<const uint8_t> input,
                  bool last) {
    const uint8_t* in_ptr = input.data();
    size_t in_left = input.size();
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
        const uInt before = zs.avail_out;
        const int rc = ::deflate(&zs, last && in_left == 0 ? Z_FINISH : Z_NO_FLUSH);
        produced += before - zs.avail_out;
        if (rc == Z_STREAM_END) return;
        if (!last && in_left == 0 && zs.avail_in == 0 && zs.avail_out > 0) return;
        if (rc != Z_OK && rc != Z_BUF_ERROR) return;
    }
}

}  // namespace

std::vector<uint8_t> deflate(std::span<const uint8_t> input, InflateFormat format, int level) {
    z_stream zs{};
    deflateInit2(&zs, level, Z_DEFLATED, format == InflateFormat::Raw ? -MAX_WBITS : MAX_WBITS, 9,
                 Z_DEFAULT_STRATEGY);
    // The buffer starts at a part of the worst case and grows as needed:
    // markup compresses many times over, and a buffer of the input's size
    // would hold as much again as a large input.
    const size_t bound = deflateBound(&zs, static_cast<uLong>(input.size())) + 16;
    std::vector<uint8_t> out(std::min(bound, std::max<size_t>(65'536, input.size() / 16)));
    size_t produced = 0;
    deflate_into(zs, out, produced, input, true);
    deflateEnd(&zs);
    out.resize(produced);
    if (out.capacity() - produced > 65'536) out.shrink_to_fit();
    return out;
}

struct DeflateStream::State {
    z_stream zs{};
};

DeflateStream::DeflateStream(InflateFormat format, int level) : state_(std::make_unique<State>()) {
    // The parameters of deflate(), so that the two give the same bytes.
    deflateInit2(&state_->zs, level, Z_DEFLATED, format == InflateFormat::Raw ? -MAX_WBITS : MAX_WBITS, 9,
                 Z_DEFAULT_STRATEGY);
    out_.resize(65'536);
}

DeflateStream::~DeflateStream() { deflateEnd(&state_->zs); }

void DeflateStream::push(std::span<const uint8_t> input) { run(input, false); }

std::vector<uint8_t> DeflateStream::finish() {
    run({}, true);
    out_.resize(produced_);
    if (out_.capacity() - produced_ > 65'536) out_.shrink_to_fit();
    return std::move(out_);
}

void DeflateStream::run(std::span<const uint8_t> input, bool last) {
    deflate_into(state_->zs, out_, produced_, input, last);
}

namespace {

// One try. Input that runs out before the stream ends keeps what was decoded
// (a truncated stream), but a "stream" that yields nothing at all before the
// input runs out was not deflate data: short stored items then fall back to
// their stored bytes.
std::expected<Inflated, std::string> inflate_try(std::span<const uint8_t> stored, InflateFormat format, uint64_t cap) {
    auto r = inflate(stored, format, cap);
    if (r && !r->stream_end && !r->limit_reached && r->bytes.empty() && !stored.empty())
        return std::unexpected(std::string("incomplete deflate data"));
    return r;
}

}  // namespace

std::expected<std::vector<uint8_t>, InflateFailure> inflate_raw_or_zlib(std::span<const uint8_t> stored,
                                                                        uint64_t limit, bool* ended) {
    // limit + 1 so that "more than the limit" is seen
    const uint64_t cap = limit == kNoLimit ? kNoLimit : limit + 1;
    bool over = false;
    auto raw = inflate_try(stored, InflateFormat::Raw, cap);
    if (raw) {
        if (raw->bytes.size() <= limit) {
            if (ended) *ended = raw->stream_end;
            return std::move(raw->bytes);
        }
        over = true;
    }
    auto zlib = inflate_try(stored, InflateFormat::Zlib, cap);
    if (zlib) {
        if (zlib->bytes.size() <= limit) {
            if (ended) *ended = zlib->stream_end;
            return std::move(zlib->bytes);
        }
        over = true;
    }
    if (over) return std::unexpected(InflateFailure{true, {}});
    return std::unexpected(InflateFailure{false, zlib.error()});
}

// A whole sound stream is what inflate() gives in full whatever room it
// tried, so a measurement that decodes it whole in one room agrees; any
// other stream takes the keeping path and is measured from its output.
std::expected<InflatedMeasure, InflateFailure> measure_raw_or_zlib(std::span<const uint8_t> stored, uint64_t limit) {
    const uint64_t cap = limit == kNoLimit ? kNoLimit : limit + 1;
    const uint64_t room_bound = std::min<uint64_t>(cap, kLargestWhole + 1) - 1;
    if (!stored.empty() && stored.size() <= kLargestWhole && cap > 0) {
        const uint64_t room = std::min<uint64_t>(
            std::max<uint64_t>({uint64_t(stored.size()) * 12 + 256, t_whole.room_size}), room_bound);
        // Raw deflate is tried first; a stream the fast decoder rejects or
        // cannot fit may still be read otherwise: the keeping path decides.
        Inflated head;
        uint64_t size = 0;
        if (room > 0 && decode_whole(stored, InflateFormat::Raw, static_cast<size_t>(room), head, &size) == Whole::Read &&
            size <= limit)
            return InflatedMeasure{size, std::move(head.bytes)};
    }
    auto whole = inflate_raw_or_zlib(stored, limit);
    if (!whole) return std::unexpected(std::move(whole.error()));
    InflatedMeasure m;
    m.size = whole->size();
    m.head.assign(whole->begin(), whole->begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(whole->size(), kMeasuredHead)));
    return m;
}

}  // namespace drel::base

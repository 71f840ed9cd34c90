/*
 * Exercises the deflate and inflate wrappers by compressing generated data and comparing what
 * comes back, for both raw and zlib framing. Limits, truncation, trailing bytes and a huge
 * expansion check how the result flags tell a finished stream from one that was cut short. The
 * fast decoder is then held against the streaming one, and piecewise compression against a single
 * call. The inputs are generated by fixed formulas, so a failure repeats on the next run.
 */
#include "base/inflate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>

#include <zlib.h>

namespace drel::base {
namespace {

// The literal has ten characters before its terminator, so `i % 10` never picks the zero byte. The
// short period makes the text highly compressible.
std::vector<uint8_t> text_bytes(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>("drel text "[i % 10]);
    return v;
}

TEST(Inflate, RawAndZlibRoundTrip) {
    auto plain = text_bytes(100000);
    for (auto fmt : {InflateFormat::Raw, InflateFormat::Zlib}) {
        auto packed = deflate(plain, fmt);
        auto r = inflate(packed, fmt);
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->stream_end);
        EXPECT_FALSE(r->limit_reached);
        EXPECT_EQ(r->bytes, plain);
    }
}

TEST(Inflate, WrongWrapperFails) {
    auto packed = deflate(text_bytes(1000), InflateFormat::Zlib);
    // The low four bits of a zlib header's first byte are 1000, so a raw decoder sees a stored
    // block. The next bytes are then taken as a length and its complement, which do not match.
    EXPECT_FALSE(inflate(packed, InflateFormat::Raw));
    std::vector<uint8_t> junk = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x01};
    auto r = inflate(junk, InflateFormat::Zlib);
    ASSERT_FALSE(r);
    EXPECT_FALSE(r.error().empty());
}

TEST(Inflate, LimitCases) {
    auto plain = text_bytes(10);
    auto packed = deflate(plain, InflateFormat::Raw);
    // Limit of 10 on exactly 10 bytes: the whole stream.
    auto at = inflate(packed, InflateFormat::Raw, 10);
    ASSERT_TRUE(at);
    EXPECT_EQ(at->bytes.size(), 10u);
    // Callers that must detect "longer than the limit" ask for limit + 1.
    auto over = inflate(deflate(text_bytes(11), InflateFormat::Raw), InflateFormat::Raw, 11);
    ASSERT_TRUE(over);
    EXPECT_EQ(over->bytes.size(), 11u);
    // Output remains beyond the limit here, so `limit_reached` must be set. Where the output
    // length equals the limit, as above, only the size is checked and the flag is left open.
    auto cut = inflate(deflate(text_bytes(50), InflateFormat::Raw), InflateFormat::Raw, 11);
    ASSERT_TRUE(cut);
    EXPECT_TRUE(cut->limit_reached);
    EXPECT_EQ(cut->bytes.size(), 11u);
    // Largest limit: no cap.
    auto nocap = inflate(packed, InflateFormat::Raw, kNoLimit);
    ASSERT_TRUE(nocap);
    EXPECT_EQ(nocap->bytes, plain);
}

TEST(Inflate, TruncatedStreamKeepsDecodedPart) {
    auto plain = text_bytes(200000);
    auto packed = deflate(plain, InflateFormat::Raw, 1);
    // Half a stream is not an error: the call succeeds, and `stream_end` being false is the only
    // sign that data is missing.
    packed.resize(packed.size() / 2);
    auto r = inflate(packed, InflateFormat::Raw);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->stream_end);
    EXPECT_GT(r->bytes.size(), 0u);
    // This form of `std::equal` has no end for the second range, so it relies on the decoded part
    // being no longer than `plain`.
    EXPECT_TRUE(std::equal(r->bytes.begin(), r->bytes.end(), plain.begin()));
}

TEST(Inflate, TrailingDataIgnored) {
    auto packed = deflate(text_bytes(500), InflateFormat::Raw);
    packed.insert(packed.end(), {1, 2, 3, 4});
    auto r = inflate(packed, InflateFormat::Raw);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->stream_end);
    EXPECT_EQ(r->bytes.size(), 500u);
}

// About 1 MB of raw deflate that expands to 1 GiB of zeros.
std::vector<uint8_t> zero_bomb() {
    // Zeroed allocator fields make zlib use its own allocation functions. The negative window size
    // selects raw deflate without header or checksum.
    z_stream zs{};
    deflateInit2(&zs, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_RLE);
    std::vector<uint8_t> zeros(1 << 20, 0), out, buf(1 << 16);
    // The same 1 MiB of zeros is fed 1024 times, giving 1 GiB without holding it in memory. Only
    // the last round passes Z_FINISH, so all rounds form one stream.
    for (int i = 0; i < 1024; ++i) {
        zs.next_in = zeros.data();
        zs.avail_in = static_cast<uInt>(zeros.size());
        int flush = i == 1023 ? Z_FINISH : Z_NO_FLUSH;
        // A full output buffer may mean more output is pending, so the call repeats until some
        // room is left over. By then zlib has taken in all of this round's input, and `next_in`
        // may be reset.
        do {
            zs.next_out = buf.data();
            zs.avail_out = static_cast<uInt>(buf.size());
            ::deflate(&zs, flush);
            out.insert(out.end(), buf.data(), buf.data() + (buf.size() - zs.avail_out));
        } while (zs.avail_out == 0);
    }
    deflateEnd(&zs);
    return out;
}

TEST(Inflate, BombStopsAtLimitWithBoundedMemory) {
    auto packed = zero_bomb();
    // Makes sure the input really is a bomb: under 1.1 MB for 1 GiB is an expansion of more than
    // 900 times.
    EXPECT_LT(packed.size(), 1100000u);
    const uint64_t limit = 1 << 20;
    auto r = inflate(packed, InflateFormat::Raw, limit + 1);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->limit_reached);
    EXPECT_FALSE(r->stream_end);
    EXPECT_EQ(r->bytes.size(), limit + 1);
    // Size alone would not show over-allocation. Capacity must stay within the limit too, so the
    // output buffer may not double past it.
    EXPECT_LE(r->bytes.capacity(), limit + 1);
}

// The fast decoder and the streaming decoder agree on whole streams of both
// wrappers, truncated ones, damaged ones and limits around the output size,
// whatever the expansion of the stream decoded before (which sizes the fast
// decoder's buffer); the one leeway: a damaged stream the fast decoder reads
// in full may give that output where the streaming decoder stops.
TEST(Inflate, FastPathAgreesWithStreamingDecoder) {
    using Result = std::expected<Inflated, std::string>;
    // Failures are equal only when their messages match as well, so both decoders must report the
    // same text.
    auto equal = [](const Result& a, const Result& b) {
        if (a.has_value() != b.has_value()) return false;
        if (!a) return a.error() == b.error();
        return a->bytes == b->bytes && a->stream_end == b->stream_end && a->limit_reached == b->limit_reached;
    };
    std::vector<uint8_t> noisy(3000);
    uint32_t x = 12345;
    // Unsigned arithmetic wraps by definition, so the sequence is the same everywhere. The top
    // byte is taken because the low bits of such a generator repeat after short periods.
    for (auto& b : noisy) b = static_cast<uint8_t>((x = x * 1103515245 + 12345) >> 24);
    const auto zeros = std::vector<uint8_t>(50000, 0);
    // Decodes `in` after an optional priming stream, both within one sizing scope. The priming
    // call must come first, since its expansion is what may affect the second call: `noisy` barely
    // compresses, while `zeros` expands enormously.
    auto after = [&](const std::vector<uint8_t>* before, std::span<const uint8_t> in, InflateFormat fmt,
                     uint64_t limit) {
        const InflateSizingScope scope;
        if (before) (void)inflate(deflate(*before, InflateFormat::Raw), InflateFormat::Raw);
        return inflate(in, fmt, limit);
    };
    size_t damaged_read_whole = 0;
    auto check = [&](std::span<const uint8_t> in, InflateFormat fmt, uint64_t limit, bool damaged) {
        const Result fresh = after(nullptr, in, fmt, limit);
        EXPECT_TRUE(equal(fresh, after(&noisy, in, fmt, limit)));
        EXPECT_TRUE(equal(fresh, after(&zeros, in, fmt, limit)));
        const Result slow = inflate_streaming(in, fmt, limit);
        if (equal(fresh, slow)) return;
        // Reached only when the decoders differ, which is allowed for damaged input alone. The
        // streaming decoder must then have failed or stopped before the end, and the fast one must
        // have read the stream through.
        ASSERT_TRUE(damaged);
        EXPECT_TRUE(!slow || (!slow->stream_end && !slow->limit_reached));
        ASSERT_TRUE(fresh);
        EXPECT_TRUE(fresh->stream_end);
        ++damaged_read_whole;
    };
    for (const auto& plain : {text_bytes(0), text_bytes(1), text_bytes(700), noisy, text_bytes(40000)}) {
        for (auto fmt : {InflateFormat::Raw, InflateFormat::Zlib}) {
            for (int level : {0, 1, 9}) {
                const auto packed = deflate(plain, fmt, level);
                // Small inputs bring the limits down to zero: one byte gives 1, 2 and 0, and empty
                // input gives 0, 1 and 0.
                for (uint64_t limit : {kNoLimit, uint64_t(plain.size()), uint64_t(plain.size()) + 1,
                                       uint64_t(plain.size() / 2)})
                    check(packed, fmt, limit, false);
                for (size_t cut : {size_t(1), packed.size() / 3, packed.size() - 1}) {
                    // A cut must remove at least one byte, or the stream would not be truncated. A
                    // cut of 0, as a third of a two-byte stream gives, stays in and tests empty
                    // input.
                    if (cut >= packed.size()) continue;
                    check(std::span<const uint8_t>(packed).first(cut), fmt, kNoLimit, false);
                }
                // The step gives at most seven positions whatever the size: 700 bytes give a step
                // of 101 and offsets 0 to 606. Offset 0 is always hit, which damages the header of
                // a zlib stream.
                for (size_t at = 0; at < packed.size(); at += 1 + packed.size() / 7) {
                    auto damaged = packed;
                    damaged[at] ^= 0x10;
                    check(damaged, fmt, kNoLimit, true);
                }
            }
        }
    }
    // Keeps the leeway rare: up to 210 damaged streams are tried, and a fast decoder that often
    // ran past damage would fail here.
    EXPECT_LT(damaged_read_whole, 20u);
}

// Measuring a run of streams on one thread, each asking for more room than
// the last (the room held by the thread grows), then smaller and far more
// expanding ones: every size is what inflating gives.
TEST(Inflate, MeasuresWhileTheThreadsRoomGrows) {
    std::vector<std::vector<uint8_t>> plains;
    uint32_t x = 99;
    for (size_t n : {size_t(20000), size_t(60000), size_t(61000), size_t(62000), size_t(300000), size_t(5000)}) {
        std::vector<uint8_t> v(n);
        // Every third byte follows a pattern and the others are noise, so these inputs compress
        // only a little and their packed size grows with n.
        for (size_t i = 0; i < n; ++i) v[i] = i % 3 == 0 ? uint8_t(i) : static_cast<uint8_t>((x = x * 1103515245 + 12345) >> 24);
        plains.push_back(std::move(v));
    }
    plains.push_back(std::vector<uint8_t>(3 << 20, 7));  // expands a thousandfold
    // A new thread starts without room left by earlier tests, so growth begins from nothing. The
    // join keeps `plains`, captured by reference, alive until the work is done.
    std::thread([&] {
        for (const auto& plain : plains) {
            const auto stored = deflate(plain, InflateFormat::Raw);
            const auto measured = measure_raw_or_zlib(stored);
            ASSERT_TRUE(measured);
            EXPECT_EQ(measured->size, plain.size());
            EXPECT_TRUE(std::equal(measured->head.begin(), measured->head.end(), plain.begin()));
            const auto whole = inflate_raw_or_zlib(stored);
            ASSERT_TRUE(whole);
            EXPECT_EQ(*whole, plain);
        }
    }).join();
}

// Pieces of any sizes give the bytes of one call over the whole input.
TEST(Inflate, DeflateInPiecesGivesTheBytesOfOneCall) {
    std::vector<uint8_t> plain = text_bytes(3'000'000);
    // Breaks the ten-byte repeat at scattered places, so the compressor has to emit more than one
    // endless match.
    for (size_t i = 0; i < plain.size(); i += 7919) plain[i] = static_cast<uint8_t>(i * 31);
    for (const int level : {1, 6, 9}) {
        const std::vector<uint8_t> whole = deflate(plain, InflateFormat::Raw, level);
        // 1,000,003 divides nothing evenly: it gives two full pieces and a last one of 999,994
        // bytes. `plain.size()` is the single-push case.
        for (const size_t piece : {size_t{1} << 20, size_t{65'536}, size_t{1'000'003}, plain.size()}) {
            DeflateStream stream(InflateFormat::Raw, level);
            for (size_t at = 0; at < plain.size(); at += piece)
                stream.push(std::span(plain).subspan(at, std::min(piece, plain.size() - at)));
            EXPECT_TRUE(stream.finish() == whole) << level << " " << piece;
        }
    }
    // Finishing without a push must still give a valid empty stream, the same as compressing no
    // bytes.
    DeflateStream none(InflateFormat::Raw, 6);
    EXPECT_TRUE(none.finish() == deflate({}, InflateFormat::Raw, 6));
}

}  // namespace
}  // namespace drel::base

#include "base/inflate.h"

#include <gtest/gtest.h>

#include <string>

#include <zlib.h>

namespace drel::base {
namespace {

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
    packed.resize(packed.size() / 2);
    auto r = inflate(packed, InflateFormat::Raw);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->stream_end);
    EXPECT_GT(r->bytes.size(), 0u);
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
    z_stream zs{};
    deflateInit2(&zs, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_RLE);
    std::vector<uint8_t> zeros(1 << 20, 0), out, buf(1 << 16);
    for (int i = 0; i < 1024; ++i) {
        zs.next_in = zeros.data();
        zs.avail_in = static_cast<uInt>(zeros.size());
        int flush = i == 1023 ? Z_FINISH : Z_NO_FLUSH;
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
    EXPECT_LT(packed.size(), 1100000u);
    const uint64_t limit = 1 << 20;
    auto r = inflate(packed, InflateFormat::Raw, limit + 1);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->limit_reached);
    EXPECT_FALSE(r->stream_end);
    EXPECT_EQ(r->bytes.size(), limit + 1);
    EXPECT_LE(r->bytes.capacity(), limit + 1);
}

}  // namespace
}  // namespace drel::base

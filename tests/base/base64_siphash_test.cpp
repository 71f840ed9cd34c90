/*
 * Pins the base64 codec and the SipHash-1-3 functions to fixed values. Text pairs are checked in
 * both directions, and malformed text must fail with one particular error. Digests are compared
 * with constants, and the incremental hasher must then reach the one-shot digest however its input
 * is split.
 */
#include "base/base64.h"
#include "base/siphash.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>

namespace drel::base {
namespace {

// The span only borrows the characters, so the string behind `s` must outlive its use.
std::span<const uint8_t> bytes_of(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

TEST(Base64, EncodeDecodeRoundTrip) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (auto [plain, coded] : cases) {
        EXPECT_EQ(base64_encode(bytes_of(plain)), coded);
        auto d = base64_decode(coded);
        ASSERT_TRUE(d) << coded;
        EXPECT_EQ(std::string(d->begin(), d->end()), plain);
    }
    std::vector<uint8_t> all(256);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(*base64_decode(base64_encode(all)), all);
}

TEST(Base64, StrictDecodingRejects) {
    // Where a text has several faults, the expected error fixes which check wins: "Zm9v\n" has
    // five characters and reports its length, not the newline. In "Zh==" the h is 33 (100001); one
    // output byte uses only its top two bits, so the leftover 0001 must be rejected.
    const std::pair<const char*, Base64Error> cases[] = {
        {"Zg=", Base64Error::InvalidLength},
        {"Zg", Base64Error::InvalidLength},
        {"Z===", Base64Error::InvalidPadding},
        {"=Zg=", Base64Error::InvalidPadding},
        {"Zg==Zg==", Base64Error::InvalidPadding},   // padding in the middle
        {"Zm=v", Base64Error::InvalidPadding},
        {"Zh==", Base64Error::TrailingBits},
        {"Zm9=", Base64Error::TrailingBits},
        {"Zm9v\n", Base64Error::InvalidLength},
        {"Zm 9", Base64Error::InvalidByte},
        {"Zm-_", Base64Error::InvalidByte},
    };
    for (auto [text, err] : cases) {
        auto d = base64_decode(text);
        ASSERT_FALSE(d) << text;
        EXPECT_EQ(d.error(), err) << text;
    }
}

// Expected values computed apart from this code; the first is the well-known
// hash of an empty message under SipHash-1-3 with zero keys
// (15130871412783076140).
TEST(SipHash13, KnownValues) {
    std::vector<uint8_t> seq15(15), seq64(64);
    std::iota(seq15.begin(), seq15.end(), 0);
    std::iota(seq64.begin(), seq64.end(), 0);
    EXPECT_EQ(siphash13(0, 0, {}), 0xd1fba762150c532cULL);
    EXPECT_EQ(siphash13(0, 0, bytes_of("drel")), 0x8ffadf649e3b16e9ULL);
    EXPECT_EQ(siphash13(0, 0, seq15), 0xf30eb725bb91c9eaULL);
    EXPECT_EQ(siphash13(0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL, seq64), 0xf17997ec4b4a6065ULL);
    EXPECT_EQ(siphash13(0, 0, bytes_of("hello world, this is longer")), 0xcfa8d92e81d367b9ULL);
}

TEST(SipHash13, IncrementalEqualsOneShot) {
    const std::string msg = "hello world, this is longer";
    // Both ends are included, so either update may be empty; most cuts fall inside an 8-byte word,
    // which the hasher must carry over.
    for (size_t cut = 0; cut <= msg.size(); ++cut) {
        SipHasher13 h(0, 0);
        h.update(bytes_of(std::string_view(msg).substr(0, cut)));
        h.update(bytes_of(std::string_view(msg).substr(cut)));
        EXPECT_EQ(h.finish(), 0xcfa8d92e81d367b9ULL) << cut;
    }
}

}  // namespace
}  // namespace drel::base

/*
 * Hashes a byte stream under a 128-bit key. The constructor mixes the key into four state words,
 * update folds in each full eight-byte word, and finish adds the leftover bytes and the length.
 * Partial words wait in tail_ between calls, so splitting the input differently gives the same
 * hash.
 */
#include "base/siphash.h"

namespace drel::base {
namespace {

inline uint64_t rotl(uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

inline void sipround(uint64_t& v0, uint64_t& v1, uint64_t& v2, uint64_t& v3) {
    v0 += v1; v1 = rotl(v1, 13); v1 ^= v0; v0 = rotl(v0, 32);
    v2 += v3; v3 = rotl(v3, 16); v3 ^= v2;
    v0 += v3; v3 = rotl(v3, 21); v3 ^= v0;
    v2 += v1; v1 = rotl(v1, 17); v1 ^= v2; v2 = rotl(v2, 32);
}

}  // namespace

SipHasher13::SipHasher13(uint64_t k0, uint64_t k1)
    : v0_(k0 ^ 0x736f6d6570736575ULL),
      v1_(k1 ^ 0x646f72616e646f6dULL),
      v2_(k0 ^ 0x6c7967656e657261ULL),
      v3_(k1 ^ 0x7465646279746573ULL) {}

void SipHasher13::update(std::span<const uint8_t> data) {
    length_ += data.size();
    for (uint8_t b : data) {
        tail_ |= uint64_t(b) << (8 * ntail_);
        if (++ntail_ == 8) {
            v3_ ^= tail_;
            sipround(v0_, v1_, v2_, v3_);
            v0_ ^= tail_;
            tail_ = 0;
            ntail_ = 0;
        }
    }
}

// Works on copies of the state, so more data can be added afterwards.
uint64_t SipHasher13::finish() const {
    uint64_t v0 = v0_, v1 = v1_, v2 = v2_, v3 = v3_;
    // At most seven bytes are pending, so the top byte is free for the length modulo 256.
    uint64_t b = (length_ << 56) | tail_;
    v3 ^= b;
    sipround(v0, v1, v2, v3);
    v0 ^= b;
    v2 ^= 0xff;
    sipround(v0, v1, v2, v3);
    sipround(v0, v1, v2, v3);
    sipround(v0, v1, v2, v3);
    return v0 ^ v1 ^ v2 ^ v3;
}

uint64_t siphash13(uint64_t k0, uint64_t k1, std::span<const uint8_t> data) {
    SipHasher13 h(k0, k1);
    h.update(data);
    return h.finish();
}

}  // namespace drel::base

#pragma once
// SipHash-1-3 (one compression round, three finalization rounds), 64-bit output.

#include <cstdint>
#include <span>

namespace drel::base {

uint64_t siphash13(uint64_t k0, uint64_t k1, std::span<const uint8_t> data);

// Incremental form, for hashing several pieces as one message.
class SipHasher13 {
public:
    SipHasher13(uint64_t k0, uint64_t k1);
    void update(std::span<const uint8_t> data);
    uint64_t finish() const;

private:
    uint64_t v0_, v1_, v2_, v3_;
    uint64_t tail_ = 0;   // pending bytes, little-endian
    unsigned ntail_ = 0;  // number of pending bytes
    uint64_t length_ = 0;
};

}  // namespace drel::base

#pragma once
// Agile encryption of password-protected Office packages: password hashing,
// key and IV derivation, the password verifier, the package key, the
// optional HMAC over the encrypted stream and the segment-wise decryption of
// the package. Also the small cryptographic operations these need (digests
// over several byte strings, HMAC, AES-CBC decryption) and the buffer type
// that wipes key material before its memory is released.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <string_view>
#include <vector>

#include "docx/error.h"

namespace tressel::docx {

enum class HashAlgorithm : uint8_t { Sha1, Sha256, Sha384, Sha512 };

// 20, 32, 48 or 64.
size_t hash_digest_size(HashAlgorithm hash);

// Called with every block a wiping buffer releases, after it was wiped and
// before it is freed (tests check that only zeros are released). Null by
// default.
using WipeReleaseHook = void (*)(const uint8_t* data, size_t size);
void set_wipe_release_hook(WipeReleaseHook hook);

// An allocator that overwrites a block with zeros over its whole size before
// releasing it, so that no key material stays behind in freed memory.
template <typename T>
struct WipingAllocator {
    using value_type = T;
    WipingAllocator() noexcept = default;
    template <typename U>
    WipingAllocator(const WipingAllocator<U>&) noexcept {}  // NOLINT: rebinding
    T* allocate(size_t n) { return std::allocator<T>().allocate(n); }
    void deallocate(T* p, size_t n) noexcept;
    // Sized buffers are left uninitialised: every user writes them whole
    // (decryption output, digests), so no pass of zeros goes first.
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        if constexpr (sizeof...(Args) == 0) ::new (static_cast<void*>(p)) U;
        else ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <typename U>
    friend bool operator==(const WipingAllocator&, const WipingAllocator<U>&) noexcept {
        return true;
    }
};

void wipe_and_release_block(void* p, size_t bytes) noexcept;

template <typename T>
void WipingAllocator<T>::deallocate(T* p, size_t n) noexcept {
    wipe_and_release_block(p, n * sizeof(T));
}

// Bytes of key material: wiped over their whole allocation when released.
using WipingBuffer = std::vector<uint8_t, WipingAllocator<uint8_t>>;

// Overwrites the whole allocation with zeros (spare capacity first, then the
// contents), releases it and leaves the buffer empty.
void wipe_buffer(WipingBuffer& buffer);

// One cipher description of the descriptor.
struct CipherParams {
    std::vector<uint8_t> salt;  // never empty
    uint64_t salt_size = 0;     // the length of `salt`
    uint64_t block_size = 16;
    uint64_t key_len = 16;  // 16, 24 or 32
    HashAlgorithm hash = HashAlgorithm::Sha1;

    friend bool operator==(const CipherParams&, const CipherParams&) = default;
};

struct IntegrityValues {
    std::vector<uint8_t> encrypted_hmac_key;
    std::vector<uint8_t> encrypted_hmac_value;

    friend bool operator==(const IntegrityValues&, const IntegrityValues&) = default;
};

// The parsed agile descriptor.
struct AgileEncryptionInfo {
    CipherParams key_data;
    std::optional<IntegrityValues> integrity;
    CipherParams password_key;
    uint32_t spin_count = 0;  // at most kMaxSpinCount
    std::vector<uint8_t> encrypted_verifier_hash_input;
    std::vector<uint8_t> encrypted_verifier_hash_value;
    std::vector<uint8_t> encrypted_key_value;
};

inline constexpr uint32_t kMaxSpinCount = 10'000'000;
inline constexpr size_t kAgileSegmentSize = 4096;

// The five block keys of agile encryption.
inline constexpr std::array<uint8_t, 8> kBlockKeyVerifierInput = {0xFE, 0xA7, 0xD2, 0x76, 0x3B, 0x4B, 0x9E, 0x79};
inline constexpr std::array<uint8_t, 8> kBlockKeyVerifierValue = {0xD7, 0xAA, 0x0F, 0x6D, 0x30, 0x61, 0x34, 0x4E};
inline constexpr std::array<uint8_t, 8> kBlockKeyKeyValue = {0x14, 0x6E, 0x0B, 0xE7, 0xAB, 0xAC, 0xD0, 0xD6};
inline constexpr std::array<uint8_t, 8> kBlockKeyHmacKey = {0x5F, 0xB2, 0xAD, 0x01, 0x0C, 0xB9, 0xE1, 0xF6};
inline constexpr std::array<uint8_t, 8> kBlockKeyHmacValue = {0xA0, 0x67, 0x7F, 0x02, 0xB2, 0x2C, 0x84, 0x33};

// The digest of the parts' concatenation (the concatenation is never built).
std::vector<uint8_t> digest_parts(HashAlgorithm hash, std::initializer_list<std::span<const uint8_t>> parts);
// HMAC (RFC 2104) with the given hash.
std::vector<uint8_t> hmac_digest(HashAlgorithm hash, std::span<const uint8_t> key, std::span<const uint8_t> message);

// The password as UTF-16LE code units (astral characters as surrogate pairs;
// invalid UTF-8 sequences as U+FFFD), no byte-order mark, no terminator.
WipingBuffer password_utf16le(std::string_view password);

// H0 = digest(salt + password), then `spin_count` rounds (at most
// kMaxSpinCount) of H = digest(LE32(i) + H).
WipingBuffer hash_password(HashAlgorithm hash, std::span<const uint8_t> salt, std::string_view password,
                           uint32_t spin_count);
// digest(H + block key), cut or filled with 0x36 to `key_len` bytes.
WipingBuffer derive_agile_key(HashAlgorithm hash, std::span<const uint8_t> password_hash,
                              std::span<const uint8_t> block_key, size_t key_len);
// digest(salt + suffix), cut or filled with 0x36 to `block_size` bytes.
std::vector<uint8_t> derive_agile_iv(HashAlgorithm hash, std::span<const uint8_t> salt,
                                     std::span<const uint8_t> suffix, size_t block_size);

// AES-CBC without padding removal: the plaintext has the ciphertext's length.
// Fails with Encrypted "unsupported AES key length {} bits", "encrypted data
// isn't a whole number of blocks" or "bad initialization vector", in that order.
std::expected<WipingBuffer, DocxError> aes_cbc_decrypt(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                                                       std::span<const uint8_t> ciphertext);

// The plain package from the whole EncryptedPackage stream (wiped when the
// caller releases it). An absent
// password gives PasswordRequired without hashing; an empty one is hashed.
std::expected<WipingBuffer, DocxError> decrypt_agile_package(const AgileEncryptionInfo& info,
                                                             std::optional<std::string_view> password,
                                                             std::span<const uint8_t> stream);

}  // namespace tressel::docx

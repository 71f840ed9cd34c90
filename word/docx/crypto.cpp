/*
 * Turns a password and a parsed agile descriptor into the plain package, using OpenSSL for
 * hashing, HMAC and AES-CBC. The password is hashed once with many rounds; that hash and different
 * block keys give the AES keys that open the verifier pair and the package key. The package key
 * then opens the optional HMAC values and the package, which is decrypted in segments that each
 * have an IV of their own. Wrong passwords, damaged data and truncation come back as `DocxError`
 * values. Passwords, keys and plaintext sit in `WipingBuffer`, whose blocks all go through one
 * wiping release function.
 */
#include "docx/crypto.h"

#include <algorithm>
#include <atomic>
#include <memory>

#include <fmt/format.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "base/utf.h"

namespace tressel::docx {

namespace {

// Atomic, so that a hook can be set while other threads are releasing buffers.
std::atomic<WipeReleaseHook> g_release_hook{nullptr};

const EVP_MD* evp_md(HashAlgorithm hash) {
    switch (hash) {
        case HashAlgorithm::Sha1: return EVP_sha1();
        case HashAlgorithm::Sha256: return EVP_sha256();
        case HashAlgorithm::Sha384: return EVP_sha384();
        case HashAlgorithm::Sha512: return EVP_sha512();
    }
    // Reached only by a value that is none of the enumerators, as the switch covers all four.
    return EVP_sha1();
}

// A null result marks an unsupported key length; `check_cbc_arguments` relies on it. The length is
// in bytes, so 32 picks AES-256.
const EVP_CIPHER* aes_cbc(size_t key_len) {
    switch (key_len) {
        case 16: return EVP_aes_128_cbc();
        case 24: return EVP_aes_192_cbc();
        case 32: return EVP_aes_256_cbc();
        default: return nullptr;
    }
}

struct MdCtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
// Freeing the context also clears the key schedule that OpenSSL keeps in it, on every return path.
struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

// Cut to n bytes, or filled up with 0x36 to n bytes.
template <typename Buffer>
void fit_to(Buffer& b, size_t n) {
    // A 64-byte SHA-512 digest cut to 32 bytes keeps its first 32; a 20-byte SHA-1 digest asked
    // for 32 gets 12 bytes of 0x36 at the end. A wiping buffer that has to grow releases its old
    // block through the wiping allocator.
    if (b.size() > n) b.resize(n);
    else b.resize(n, 0x36);
}

std::array<uint8_t, 4> le32(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}

// Compares two byte strings of one length over every byte, without an early
// exit.
bool same_bytes(std::span<const uint8_t> a, std::span<const uint8_t> b) {
    // Only the lengths can end the comparison early. Differences are gathered in `diff`, so the
    // time taken doesn't tell where the first one lies.
    if (a.size() != b.size()) return false;
    uint8_t diff = 0;
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<uint8_t>(a[i] ^ b[i]);
    return diff == 0;
}

// One AES-CBC pass with padding off, into `out` (room for in.size() bytes).
// The context is set up for the key already; only the IV changes.
bool cbc_pass(EVP_CIPHER_CTX* ctx, std::span<const uint8_t> iv, std::span<const uint8_t> in, uint8_t* out) {
    if (in.empty()) return true;
    // A null cipher and key keep the ones set by `cbc_context`. Only the chain restarts from `iv`,
    // which must hold 16 bytes.
    if (EVP_DecryptInit_ex(ctx, nullptr, nullptr, nullptr, iv.data()) != 1) return false;
    size_t done = 0;
    while (done < in.size()) {
        // EVP takes int lengths: large inputs go through in pieces of whole blocks.
        const size_t piece = std::min<size_t>(in.size() - done, size_t{1} << 30);
        int len = 0;
        if (EVP_DecryptUpdate(ctx, out + done, &len, in.data() + done, static_cast<int>(piece)) != 1) return false;
        done += static_cast<size_t>(len);
        // With padding off and whole blocks going in, each call gives back as many bytes as it
        // took. Any other count would leave part of `out` unwritten, so it fails the pass. The
        // chaining state carries over from one piece to the next.
        if (static_cast<size_t>(len) != piece) return false;
    }
    return true;
}

// Expands the key once, so that a caller with many segments can reuse the context through
// `cbc_pass`. Padding is turned off because the lengths are handled by the callers and the last
// block would otherwise be held back.
std::expected<CipherCtx, DocxError> cbc_context(std::span<const uint8_t> key) {
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), aes_cbc(key.size()), nullptr, key.data(), nullptr) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1)
        return std::unexpected(DocxError::encrypted("the AES cipher could not be set up"));
    return ctx;
}

std::expected<void, DocxError> check_cbc_arguments(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                                                   std::span<const uint8_t> ciphertext) {
    if (!aes_cbc(key.size()))
        return std::unexpected(DocxError::encrypted(fmt::format("unsupported AES key length {} bits", key.size() * 8)));
    // Zero bytes pass this test: empty ciphertext is valid and decrypts to nothing.
    if (ciphertext.size() % 16 != 0)
        return std::unexpected(DocxError::encrypted("encrypted data isn't a whole number of blocks"));
    if (iv.size() != 16) return std::unexpected(DocxError::encrypted("bad initialization vector"));
    return {};
}

}  // namespace

size_t hash_digest_size(HashAlgorithm hash) {
    // Indexed by the enumerator's value, so the order must stay that of `HashAlgorithm`.
    static constexpr size_t kSizes[] = {20, 32, 48, 64};
    return kSizes[static_cast<size_t>(hash)];
}

void set_wipe_release_hook(WipeReleaseHook hook) { g_release_hook.store(hook); }

void wipe_and_release_block(void* p, size_t bytes) noexcept {
    if (!p) return;
    // `OPENSSL_cleanse` is used because a plain memset just before a release may be optimised
    // away. The hook runs between the wipe and the release, while the block can still be read.
    OPENSSL_cleanse(p, bytes);
    if (WipeReleaseHook hook = g_release_hook.load()) hook(static_cast<const uint8_t*>(p), bytes);
    std::allocator<uint8_t>().deallocate(static_cast<uint8_t*>(p), bytes);
}

void wipe_buffer(WipingBuffer& buffer) {
    // The allocator wipes the whole block when it is released; spare
    // capacity and contents are overwritten here as well, so that a buffer
    // that is kept (for reuse) holds no secret either.
    if (buffer.capacity() > buffer.size())
        OPENSSL_cleanse(buffer.data() + buffer.size(), buffer.capacity() - buffer.size());
    if (!buffer.empty()) OPENSSL_cleanse(buffer.data(), buffer.size());
    buffer.clear();
    // `clear` keeps the allocation; swapping with a temporary hands the block over, and it is
    // released at the end of this statement.
    WipingBuffer().swap(buffer);
}

std::vector<uint8_t> digest_parts(HashAlgorithm hash, std::initializer_list<std::span<const uint8_t>> parts) {
    std::vector<uint8_t> out(hash_digest_size(hash));
    MdCtx ctx(EVP_MD_CTX_new());
    unsigned len = 0;
    bool ok = ctx && EVP_DigestInit_ex(ctx.get(), evp_md(hash), nullptr) == 1;
    for (const auto& part : parts) ok = ok && EVP_DigestUpdate(ctx.get(), part.data(), part.size()) == 1;
    ok = ok && EVP_DigestFinal_ex(ctx.get(), out.data(), &len) == 1;
    // A failed step gives zeros at the full digest length; no error is reported to the caller.
    if (!ok || len != out.size()) std::fill(out.begin(), out.end(), 0);
    return out;
}

std::vector<uint8_t> hmac_digest(HashAlgorithm hash, std::span<const uint8_t> key, std::span<const uint8_t> message) {
    std::vector<uint8_t> out(hash_digest_size(hash));
    unsigned len = 0;
    // An empty span may have a null data pointer, so a real byte with length 0 is passed in its
    // place.
    static const uint8_t kNone = 0;
    if (!HMAC(evp_md(hash), key.empty() ? &kNone : key.data(), static_cast<int>(key.size()),
              message.empty() ? &kNone : message.data(), message.size(), out.data(), &len) ||
        len != out.size())
        std::fill(out.begin(), out.end(), 0);
    return out;
}

WipingBuffer password_utf16le(std::string_view password) {
    WipingBuffer out;
    // Two output bytes per input byte are enough: ASCII grows from 1 byte to 2, and a four-byte
    // sequence becomes a 4-byte surrogate pair. Reserving first avoids leaving partial copies of
    // the password in blocks outgrown on the way.
    out.reserve(password.size() * 2 + 4);
    auto unit = [&](uint32_t u) {
        out.push_back(static_cast<uint8_t>(u));
        out.push_back(static_cast<uint8_t>(u >> 8));
    };
    for (size_t i = 0; i < password.size();) {
        uint32_t c = drel::base::decode_utf8(password, i);
        if (c >= 0x10000) {
            // U+1F600 leaves 0xF600 here, which gives the units 0xD83D and 0xDE00, stored as 3D D8
            // 00 DE.
            c -= 0x10000;
            unit(0xD800 + (c >> 10));
            unit(0xDC00 + (c & 0x3FF));
        } else {
            unit(c);
        }
    }
    return out;
}

WipingBuffer hash_password(HashAlgorithm hash, std::span<const uint8_t> salt, std::string_view password,
                           uint32_t spin_count) {
    const size_t n = hash_digest_size(hash);
    WipingBuffer h(n);
    MdCtx ctx(EVP_MD_CTX_new());
    const EVP_MD* md = evp_md(hash);
    unsigned len = 0;
    bool ok = static_cast<bool>(ctx);
    {
        // The inner scope ends the life of the UTF-16 password before the long loop starts.
        WipingBuffer pw = password_utf16le(password);
        ok = ok && EVP_DigestInit_ex(ctx.get(), md, nullptr) == 1 &&
             EVP_DigestUpdate(ctx.get(), salt.data(), salt.size()) == 1 &&
             EVP_DigestUpdate(ctx.get(), pw.data(), pw.size()) == 1 &&
             EVP_DigestFinal_ex(ctx.get(), h.data(), &len) == 1;
        wipe_buffer(pw);
    }
    // The cap bounds the work whatever count is passed in.
    const uint32_t rounds = std::min(spin_count, kMaxSpinCount);
    for (uint32_t i = 0; ok && i < rounds; ++i) {
        const auto idx = le32(i);
        // The round number goes in before the previous hash: round 0 digests 00 00 00 00 and then
        // H0. `h` can be both input and output, because its bytes are absorbed before the final
        // call overwrites them.
        ok = EVP_DigestInit_ex(ctx.get(), md, nullptr) == 1 && EVP_DigestUpdate(ctx.get(), idx.data(), 4) == 1 &&
             EVP_DigestUpdate(ctx.get(), h.data(), n) == 1 && EVP_DigestFinal_ex(ctx.get(), h.data(), &len) == 1;
    }
    if (!ok) OPENSSL_cleanse(h.data(), h.size());
    return h;
}

WipingBuffer derive_agile_key(HashAlgorithm hash, std::span<const uint8_t> password_hash,
                              std::span<const uint8_t> block_key, size_t key_len) {
    std::vector<uint8_t> d = digest_parts(hash, {password_hash, block_key});
    // `digest_parts` returns an ordinary vector, so the digest is copied to a wiping buffer and
    // the vector overwritten by hand.
    WipingBuffer key(d.begin(), d.end());
    OPENSSL_cleanse(d.data(), d.size());
    fit_to(key, key_len);
    return key;
}

std::vector<uint8_t> derive_agile_iv(HashAlgorithm hash, std::span<const uint8_t> salt, std::span<const uint8_t> suffix,
                                     size_t block_size) {
    std::vector<uint8_t> iv = digest_parts(hash, {salt, suffix});
    fit_to(iv, block_size);
    return iv;
}

std::expected<WipingBuffer, DocxError> aes_cbc_decrypt(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                                                       std::span<const uint8_t> ciphertext) {
    if (auto ok = check_cbc_arguments(key, iv, ciphertext); !ok) return std::unexpected(ok.error());
    // The bytes are uninitialised until `cbc_pass` writes them; on failure the buffer is dropped
    // and never returned.
    WipingBuffer out(ciphertext.size());
    if (ciphertext.empty()) return out;
    auto ctx = cbc_context(key);
    if (!ctx) return std::unexpected(ctx.error());
    if (!cbc_pass(ctx->get(), iv, ciphertext, out.data()))
        return std::unexpected(DocxError::encrypted("the AES cipher failed"));
    return out;
}

std::expected<WipingBuffer, DocxError> decrypt_agile_package(const AgileEncryptionInfo& info,
                                                                     std::optional<std::string_view> password,
                                                                     std::span<const uint8_t> stream) {
    if (!password) return std::unexpected(DocxError::password_required());
    const CipherParams& pk = info.password_key;
    const CipherParams& kd = info.key_data;
    const size_t pk_digest = hash_digest_size(pk.hash);

    WipingBuffer h = hash_password(pk.hash, pk.salt, *password, info.spin_count);
    WipingBuffer input_key = derive_agile_key(pk.hash, h, kBlockKeyVerifierInput, pk.key_len);
    WipingBuffer value_key = derive_agile_key(pk.hash, h, kBlockKeyVerifierValue, pk.key_len);
    // The password salt itself is the IV for all three password-encrypted values. A block size
    // other than 16 makes `aes_cbc_decrypt` refuse the IV.
    std::vector<uint8_t> iv_p(pk.salt.begin(), pk.salt.end());
    fit_to(iv_p, pk.block_size);

    auto v_in = aes_cbc_decrypt(input_key, iv_p, info.encrypted_verifier_hash_input);
    if (!v_in) return std::unexpected(v_in.error());
    if (v_in->size() < pk.salt_size) return std::unexpected(DocxError::encrypted("the password verifier is too short"));
    auto v_hash = aes_cbc_decrypt(value_key, iv_p, info.encrypted_verifier_hash_value);
    if (!v_hash) return std::unexpected(v_hash.error());
    if (v_hash->size() < pk_digest)
        return std::unexpected(DocxError::encrypted("the password verifier hash is too short"));
    {
        // The password is right when the digest of the decrypted input equals the decrypted hash.
        // Both are cut to their real lengths first, since ciphertext comes in whole blocks: a
        // 20-byte SHA-1 digest takes 32 bytes.
        std::vector<uint8_t> d = digest_parts(pk.hash, {std::span<const uint8_t>(v_in->data(), pk.salt_size)});
        const bool same = same_bytes(d, std::span<const uint8_t>(v_hash->data(), pk_digest));
        OPENSSL_cleanse(d.data(), d.size());
        if (!same) return std::unexpected(DocxError::password_incorrect());
    }

    WipingBuffer key_key = derive_agile_key(pk.hash, h, kBlockKeyKeyValue, pk.key_len);
    auto w = aes_cbc_decrypt(key_key, iv_p, info.encrypted_key_value);
    if (!w) return std::unexpected(w.error());
    // Must come before the copy below, which reads `key_len` bytes from `w`.
    if (w->size() < kd.key_len) return std::unexpected(DocxError::encrypted("the encrypted key is too short"));
    const WipingBuffer package_key(w->begin(), w->begin() + static_cast<std::ptrdiff_t>(kd.key_len));

    // The HMAC covers the whole stream, size prefix included, and is checked before any of the
    // package is decrypted. A descriptor without integrity values skips this step.
    if (info.integrity) {
        const size_t kd_digest = hash_digest_size(kd.hash);
        const auto iv_hk = derive_agile_iv(kd.hash, kd.salt, kBlockKeyHmacKey, kd.block_size);
        auto hk = aes_cbc_decrypt(package_key, iv_hk, info.integrity->encrypted_hmac_key);
        if (!hk) return std::unexpected(hk.error());
        const auto iv_hv = derive_agile_iv(kd.hash, kd.salt, kBlockKeyHmacValue, kd.block_size);
        auto hv = aes_cbc_decrypt(package_key, iv_hv, info.integrity->encrypted_hmac_value);
        if (!hv) return std::unexpected(hv.error());
        if (hv->size() < kd_digest)
            return std::unexpected(DocxError::encrypted("the integrity check value is too short"));
        const size_t hk_len = std::min(kd_digest, hk->size());
        std::vector<uint8_t> m = hmac_digest(kd.hash, std::span<const uint8_t>(hk->data(), hk_len), stream);
        const bool same = same_bytes(m, std::span<const uint8_t>(hv->data(), kd_digest));
        if (!same)
            return std::unexpected(DocxError::encrypted("the document is damaged (its integrity check failed)"));
    }

    const auto truncated = [] { return std::unexpected(DocxError::encrypted("the encrypted package is truncated")); };
    if (stream.size() < 8) return truncated();
    uint64_t size = 0;
    // The first 8 bytes are the plain size, little-endian: 88 13 and six zeros give 0x1388, or
    // 5000.
    for (int i = 7; i >= 0; --i) size = (size << 8) | stream[static_cast<size_t>(i)];
    const uint64_t body = stream.size() - 8;
    if (size > body) return truncated();
    // Size 5000 rounds up to 5008, the bytes that must be present and get decrypted, as one
    // segment of 4096 and one of 912.
    const uint64_t padded = (size + 15) / 16 * 16;  // size <= body, so no overflow
    if (padded > body) return truncated();

    WipingBuffer out(static_cast<size_t>(padded));
    if (padded > 0) {
        auto ctx = cbc_context(package_key);
        if (!ctx) return std::unexpected(ctx.error());
        // One digest context for every segment's IV.
        MdCtx md(EVP_MD_CTX_new());
        if (!md) return std::unexpected(DocxError::encrypted("the hash could not be set up"));
        std::array<uint8_t, 64> digest{};
        const size_t kd_digest = hash_digest_size(kd.hash);
        uint64_t done = 0;
        for (uint64_t index = 0; done < padded; ++index) {
            // The segment number enters the IV as 32 bits, so a larger one would wrap and repeat
            // earlier IVs.
            if (index > 0xFFFFFFFFu) return std::unexpected(DocxError::encrypted("the encrypted package is too large"));
            const size_t n = static_cast<size_t>(std::min<uint64_t>(padded - done, kAgileSegmentSize));
            // The IV: digest(salt + LE32(index)) fitted to the block size.
            const auto idx = le32(static_cast<uint32_t>(index));
            unsigned len = 0;
            if (EVP_DigestInit_ex(md.get(), evp_md(kd.hash), nullptr) != 1 ||
                EVP_DigestUpdate(md.get(), kd.salt.data(), kd.salt.size()) != 1 ||
                EVP_DigestUpdate(md.get(), idx.data(), idx.size()) != 1 ||
                EVP_DigestFinal_ex(md.get(), digest.data(), &len) != 1 || len != kd_digest)
                return std::unexpected(DocxError::encrypted("the hash failed"));
            std::array<uint8_t, 16> iv;
            for (size_t k = 0; k < iv.size(); ++k) iv[k] = k < kd_digest ? digest[k] : 0x36;
            // Each segment starts a new CBC chain with its own IV, while the key set up before the
            // loop stays in place. Input is offset by the 8-byte size prefix, output isn't.
            if (!cbc_pass(ctx->get(), iv, stream.subspan(8 + done, n), out.data() + done))
                return std::unexpected(DocxError::encrypted("the AES cipher failed"));
            done += n;
        }
    }
    // The tail past the declared size is padding: wiped before it is cut off.
    if (out.size() > size) OPENSSL_cleanse(out.data() + size, out.size() - size);
    out.resize(static_cast<size_t>(size));
    return out;
}

}  // namespace tressel::docx

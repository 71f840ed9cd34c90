/*
 * Encrypts a package under a random key, wraps that key under the password, and puts the two
 * resulting streams into a compound file. encrypt_agile_streams does the cryptography: it first
 * builds the encrypted package, then the password entries, then the optional integrity values,
 * which need the finished package stream, and last the XML that describes them. Each AES step
 * works on whole blocks without cipher padding, so input is filled up with pad16 unless it is
 * already 16 bytes long. Failures come back as text and stop the work.
 */
#include "agile_encrypt.h"

#include <memory>

#include <fmt/format.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "base/base64.h"
#include "platform/cfb_writer.h"

namespace drel::fixtures {

namespace {

using namespace tressel::docx;

const char* hash_name(HashAlgorithm h) {
    switch (h) {
        case HashAlgorithm::Sha1: return "SHA1";
        case HashAlgorithm::Sha256: return "SHA256";
        case HashAlgorithm::Sha384: return "SHA384";
        case HashAlgorithm::Sha512: return "SHA512";
    }
    return "SHA1";
}

std::vector<uint8_t> random_bytes(size_t n) {
    std::vector<uint8_t> b(n);
    if (n > 0 && RAND_bytes(b.data(), static_cast<int>(n)) != 1) b.assign(n, 0x5A);
    return b;
}

// Cuts a longer buffer to n bytes or fills a shorter one with 0x36.
template <typename Buffer>
std::vector<uint8_t> fit(const Buffer& b, size_t n) {
    std::vector<uint8_t> out(b.begin(), b.end());
    out.resize(n, 0x36);
    return out;
}

// Rounds up to whole AES blocks with zeros: 20 bytes become 32, while 32 stay 32 and empty stays
// empty. The real length is lost here, so a reader has to get it from elsewhere.
std::vector<uint8_t> pad16(std::span<const uint8_t> b) {
    std::vector<uint8_t> out(b.begin(), b.end());
    out.resize((out.size() + 15) / 16 * 16, 0);
    return out;
}

// The key length picks the cipher: 16 bytes AES-128, 24 AES-192, anything else AES-256. The input
// must be a multiple of 16 bytes and the IV 16 bytes long.
std::expected<std::vector<uint8_t>, std::string> aes_cbc_encrypt(std::span<const uint8_t> key,
                                                                 std::span<const uint8_t> iv,
                                                                 std::span<const uint8_t> plain) {
    const EVP_CIPHER* c = key.size() == 16 ? EVP_aes_128_cbc() : key.size() == 24 ? EVP_aes_192_cbc() : EVP_aes_256_cbc();
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    std::vector<uint8_t> out(plain.size());
    int len = 0;
    // With padding off and whole blocks given, the update call writes all the output, as long as
    // the input, so no final call is needed. Empty input skips the update and gives an empty
    // result.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), c, nullptr, key.data(), iv.data()) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1 ||
        (!plain.empty() &&
         EVP_EncryptUpdate(ctx.get(), out.data(), &len, plain.data(), static_cast<int>(plain.size())) != 1))
        return std::unexpected(std::string("AES encryption failed"));
    return out;
}

std::string b64(std::span<const uint8_t> b) { return base::base64_encode(b); }

// Serves both keyData and encryptedKey, which share key size and hash and differ in their salt.
// hashSize is the digest length in bytes, whereas keyBits is in bits.
std::string cipher_attrs(size_t salt_size, uint32_t key_bits, HashAlgorithm hash, std::span<const uint8_t> salt) {
    return fmt::format(
        R"(saltSize="{}" blockSize="16" keyBits="{}" hashSize="{}" cipherAlgorithm="AES" )"
        R"(cipherChaining="ChainingModeCBC" hashAlgorithm="{}" saltValue="{}")",
        salt_size, key_bits, hash_digest_size(hash), hash_name(hash), b64(salt));
}

std::array<uint8_t, 4> le32(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}

}  // namespace

std::expected<AgileStreams, std::string> encrypt_agile_streams(std::span<const uint8_t> package,
                                                               std::string_view password,
                                                               const AgileOptions& o) {
    // Checked before the division by 8, since aes_cbc_encrypt would take any other key length for
    // AES-256.
    if (o.key_bits != 128 && o.key_bits != 192 && o.key_bits != 256)
        return std::unexpected(fmt::format("unsupported key size {}", o.key_bits));
    const size_t key_len = o.key_bits / 8;
    const size_t digest = hash_digest_size(o.hash);
    const auto kd_salt = random_bytes(16);
    const auto pk_salt = random_bytes(16);
    const auto package_key = random_bytes(key_len);

    // The package, segment by segment.
    AgileStreams out;
    auto& stream = out.encrypted_package;
    const uint64_t size = package.size();
    // The unpadded size goes first, as eight little-endian bytes, because the last segment is
    // zero-filled. A package of 5000 bytes starts with 88 13 and six zeros, then has segments of
    // 4096 and 912 bytes (904 padded), 5016 in all.
    for (int i = 0; i < 8; ++i) stream.push_back(static_cast<uint8_t>(size >> (8 * i)));
    for (size_t done = 0, index = 0; done < package.size(); done += kAgileSegmentSize, ++index) {
        const size_t n = std::min(kAgileSegmentSize, package.size() - done);
        // Each segment gets its own IV from the salt and its index, counted from 0, so it can be
        // decrypted without the ones before it.
        const auto iv = derive_agile_iv(o.hash, kd_salt, le32(static_cast<uint32_t>(index)), 16);
        auto enc = aes_cbc_encrypt(package_key, iv, pad16(package.subspan(done, n)));
        if (!enc) return std::unexpected(enc.error());
        stream.insert(stream.end(), enc->begin(), enc->end());
    }

    // The password side.
    const auto h = hash_password(o.hash, pk_salt, password, o.spin_count);
    const auto iv_p = fit(pk_salt, 16);
    const auto verifier = random_bytes(16);
    // The hash is taken over the plain verifier; a reader can decrypt both and compare them to
    // test a password. A SHA-1 digest of 20 bytes is padded to 32 before encryption, a SHA-512 one
    // of 64 stays as it is.
    const auto verifier_hash = digest_parts(o.hash, {verifier});
    auto enc_input = aes_cbc_encrypt(derive_agile_key(o.hash, h, kBlockKeyVerifierInput, key_len), iv_p, verifier);
    auto enc_value =
        aes_cbc_encrypt(derive_agile_key(o.hash, h, kBlockKeyVerifierValue, key_len), iv_p, pad16(verifier_hash));
    // A 192-bit package key has 24 bytes and is wrapped as 32; keyBits tells how many of them
    // count.
    auto enc_key = aes_cbc_encrypt(derive_agile_key(o.hash, h, kBlockKeyKeyValue, key_len), iv_p, pad16(package_key));
    if (!enc_input || !enc_value || !enc_key) return std::unexpected(std::string("AES encryption failed"));

    std::string integrity;
    if (o.data_integrity) {
        const auto hmac_key = random_bytes(digest);
        // The HMAC covers the whole stream, size bytes included, in its encrypted form, so the
        // stream must not change after this point.
        const auto hmac_value = hmac_digest(o.hash, hmac_key, stream);
        // The HMAC key and value are encrypted under the package key, not a password key, each
        // with its own IV.
        auto enc_hk = aes_cbc_encrypt(package_key, derive_agile_iv(o.hash, kd_salt, kBlockKeyHmacKey, 16),
                                      pad16(hmac_key));
        auto enc_hv = aes_cbc_encrypt(package_key, derive_agile_iv(o.hash, kd_salt, kBlockKeyHmacValue, 16),
                                      pad16(hmac_value));
        if (!enc_hk || !enc_hv) return std::unexpected(std::string("AES encryption failed"));
        integrity = fmt::format(R"(<dataIntegrity encryptedHmacKey="{}" encryptedHmacValue="{}"/>)", b64(*enc_hk),
                                b64(*enc_hv));
    }

    // The arguments must follow the order of the placeholders. With integrity off, its text is
    // empty and the dataIntegrity element is absent.
    const std::string xml = fmt::format(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        R"(<encryption xmlns="http://schemas.microsoft.com/office/2006/encryption" )"
        R"(xmlns:p="http://schemas.microsoft.com/office/2006/keyEncryptor/password">)"
        R"(<keyData {}/>{}<keyEncryptors><keyEncryptor uri="http://schemas.microsoft.com/office/2006/keyEncryptor/password">)"
        R"(<p:encryptedKey spinCount="{}" {} encryptedVerifierHashInput="{}" encryptedVerifierHashValue="{}" )"
        R"(encryptedKeyValue="{}"/></keyEncryptor></keyEncryptors></encryption>)",
        cipher_attrs(kd_salt.size(), o.key_bits, o.hash, kd_salt), integrity, o.spin_count,
        cipher_attrs(pk_salt.size(), o.key_bits, o.hash, pk_salt), b64(*enc_input), b64(*enc_value), b64(*enc_key));
    // Eight fixed bytes stand before the XML, which therefore starts at offset 8.
    out.encryption_info = {4, 0, 4, 0, 0x40, 0, 0, 0};
    out.encryption_info.insert(out.encryption_info.end(), xml.begin(), xml.end());
    return out;
}

std::expected<std::vector<uint8_t>, std::string> agile_compound_file(const AgileStreams& s) {
    const platform::CfbStreamInput streams[] = {{"EncryptionInfo", s.encryption_info},
                                                {"EncryptedPackage", s.encrypted_package}};
    return platform::write_compound_file(streams);
}

std::expected<std::vector<uint8_t>, std::string> encrypt_agile_package(std::span<const uint8_t> package,
                                                                       std::string_view password,
                                                                       const AgileOptions& options) {
    auto streams = encrypt_agile_streams(package, password, options);
    if (!streams) return std::unexpected(streams.error());
    return agile_compound_file(*streams);
}

}  // namespace drel::fixtures

/*
 * Recognises password-protected Office packages, reads their key descriptor and hands it to the
 * decryption code. `open_package_with_password` is the way in for a file of either kind:
 * `is_encrypted_package` picks the path, `read_encrypted_package` loads both streams and has
 * `parse_encryption_info` check the descriptor, and the decrypted bytes then go to `open_package`.
 * The attribute readers return either a checked value or a refusal naming the attribute, and
 * callers pass the first refusal straight up. No state is kept between calls.
 */
#include "docx/encrypted.h"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "base/base64.h"
#include "platform/cfb.h"

namespace tressel::docx {

namespace {

constexpr uint8_t kCfbSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

DocxError refuse(std::string text) { return DocxError::encrypted(std::move(text)); }

std::string_view local_name(const XmlElement& e) { return xml_local_name(e.name.view()); }

// The first child element with this local name, whatever its namespace.
const XmlElement* first_child(const XmlElement& e, std::string_view local) {
    for (const XmlNode& n : e.children)
        if (const XmlElement* c = n.element(); c && local_name(*c) == local) return c;
    return nullptr;
}

bool is_xml_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_xml_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_xml_space(s.back())) s.remove_suffix(1);
    return s;
}

// An optional "+" then decimal digits only, within `max`.
std::optional<uint64_t> parse_unsigned(std::string_view s, uint64_t max) {
    // White space around the number is allowed, but none between the "+" and the digits; a lone
    // "+" or an empty text gives none.
    s = trim(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        const uint64_t d = static_cast<uint64_t>(c - '0');
        // Tests v * 10 + d > max without computing it, so nothing can overflow. With max
        // 4,294,967,295 and v 429,496,729, the digit 5 passes, since (max - 5) / 10 is
        // 429,496,729, while 6 fails, since (max - 6) / 10 is 429,496,728. `max` must be at least
        // 9, or max - d would wrap.
        if (v > (max - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    return v;
}

}  // namespace

bool is_encrypted_package(std::span<const uint8_t> bytes) {
    // The signature is compared first, so other input, such as a plain ZIP package, is turned away
    // without building a compound file. A compound file lacking either stream also gives false.
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kCfbSignature, 8) != 0) return false;
    auto cfb = drel::platform::CompoundFile::open(bytes);
    if (!cfb) return false;
    return cfb->is_stream("/EncryptionInfo") && cfb->is_stream("/EncryptedPackage");
}

std::expected<std::vector<uint8_t>, DocxError> read_cfb_stream_limited(const drel::platform::CompoundFile& cfb,
                                                                      std::string_view path, uint64_t limit) {
    // The name without its slash is for messages only; the lookups use `path` as given.
    const std::string_view name = path.starts_with('/') ? path.substr(1) : path;
    if (!cfb.is_stream(path))
        return std::unexpected(refuse(fmt::format("can't read {} (no such stream)", name)));
    // Asks for one byte more than allowed, so that a stream over the limit shows itself by its
    // size: with a limit of 1,048,576, getting 1,048,577 bytes means too large. The largest limit
    // is passed on unchanged because adding 1 would wrap to 0.
    const uint64_t want = limit == UINT64_MAX ? limit : limit + 1;
    auto data = cfb.read(path, want);
    if (!data) return std::unexpected(refuse(fmt::format("can't read {} ({})", name, data.error())));
    if (data->size() > limit) return std::unexpected(DocxError::limit_exceeded(fmt::format("{} is too large", name)));
    return std::move(*data);
}

std::optional<HashAlgorithm> parse_hash_algorithm(std::string_view text) {
    // Letters are folded to upper case and hyphens dropped before comparing, so "sha-256" and
    // "SHA256" both become "SHA256". Any other character stays and makes the match fail.
    std::string folded;
    folded.reserve(text.size());
    for (char c : text) {
        if (c == '-') continue;
        folded.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    }
    if (folded == "SHA1") return HashAlgorithm::Sha1;
    if (folded == "SHA256") return HashAlgorithm::Sha256;
    if (folded == "SHA384") return HashAlgorithm::Sha384;
    if (folded == "SHA512") return HashAlgorithm::Sha512;
    return std::nullopt;
}

std::expected<uint64_t, DocxError> read_uint_attr(const XmlElement& e, std::string_view name) {
    const auto value = xml_attr(e, name);
    if (value)
        if (auto v = parse_unsigned(*value, UINT64_MAX)) return *v;
    // A missing attribute and an unreadable number end in the same refusal.
    return std::unexpected(refuse(fmt::format("bad {}", name)));
}

std::expected<std::vector<uint8_t>, DocxError> read_base64_attr(const XmlElement& e, std::string_view name) {
    const auto value = xml_attr(e, name);
    if (!value) return std::unexpected(refuse(fmt::format("{} is missing", name)));
    // Base64 in XML may be wrapped over lines, so white space is removed before decoding.
    std::string compact;
    compact.reserve(value->size());
    for (char c : *value)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f') compact.push_back(c);
    auto bytes = drel::base::base64_decode(compact);
    if (!bytes) return std::unexpected(refuse(fmt::format("{} isn't valid base64", name)));
    return std::move(*bytes);
}

// Checks the cipher attributes of one element, used for both the `keyData` and the password's
// `encryptedKey`. Code that gets a `CipherParams` from here can count on AES in CBC mode, a known
// hash, 16-byte blocks, a key of 16, 24 or 32 bytes and a salt that isn't empty.
std::expected<CipherParams, DocxError> read_cipher_params(const XmlElement& e) {
    CipherParams p;
    const std::string_view cipher = xml_attr(e, "cipherAlgorithm").value_or("");
    // Setting bit 0x20 turns an ASCII capital into its small letter, so "AES" and "aes" both
    // match; the chaining mode below is compared in exact case.
    const bool aes = cipher.size() == 3 && (cipher[0] | 0x20) == 'a' && (cipher[1] | 0x20) == 'e' &&
                     (cipher[2] | 0x20) == 's';
    if (!aes) return std::unexpected(refuse(fmt::format("the {} cipher isn't supported", cipher)));
    const std::string_view chaining = xml_attr(e, "cipherChaining").value_or("");
    if (chaining != "ChainingModeCBC")
        return std::unexpected(refuse(fmt::format("the {} chaining mode isn't supported", chaining)));
    const std::string_view hash_name = xml_attr(e, "hashAlgorithm").value_or("");
    const auto hash = parse_hash_algorithm(hash_name);
    if (!hash) return std::unexpected(refuse(fmt::format("the {} hash algorithm isn't supported", hash_name)));
    p.hash = *hash;
    auto hash_size = read_uint_attr(e, "hashSize");
    if (!hash_size) return std::unexpected(hash_size.error());
    // The digest length follows from the algorithm, so a differing hashSize means the descriptor
    // contradicts itself.
    if (*hash_size != hash_digest_size(*hash))
        return std::unexpected(refuse("hashSize doesn't match the hash algorithm"));
    auto block_size = read_uint_attr(e, "blockSize");
    if (!block_size) return std::unexpected(block_size.error());
    if (*block_size != 16)
        return std::unexpected(refuse(fmt::format("AES needs a block size of {}, not {}", 16, *block_size)));
    auto key_bits = read_uint_attr(e, "keyBits");
    if (!key_bits) return std::unexpected(key_bits.error());
    if (*key_bits != 128 && *key_bits != 192 && *key_bits != 256)
        return std::unexpected(refuse(fmt::format("unsupported AES key size {}", *key_bits)));
    auto salt = read_base64_attr(e, "saltValue");
    if (!salt) return std::unexpected(salt.error());
    auto salt_size = read_uint_attr(e, "saltSize");
    if (!salt_size) return std::unexpected(salt_size.error());
    // An empty salt is refused even when saltSize is 0 and so agrees with it.
    if (salt->empty() || *salt_size != salt->size())
        return std::unexpected(refuse("the salt doesn't match saltSize"));
    p.salt = std::move(*salt);
    p.salt_size = *salt_size;
    p.block_size = 16;
    // Bits to bytes: 256 becomes 32.
    p.key_len = *key_bits / 8;
    return p;
}

const XmlElement* find_password_key_encryptor(const XmlElement& key_encryptors) {
    for (const XmlNode& n : key_encryptors.children) {
        const XmlElement* ke = n.element();
        if (!ke || local_name(*ke) != "keyEncryptor") continue;
        for (const XmlNode& m : ke->children) {
            const XmlElement* k = m.element();
            // The spinCount attribute is what tells a password entry from the others; the search
            // goes on past encryptors without one, so a certificate entry listed first does no
            // harm.
            if (k && local_name(*k) == "encryptedKey" && xml_attr(*k, "spinCount")) return k;
        }
    }
    return nullptr;
}

// The stream opens with two little-endian 16-bit version numbers: the bytes 04 00 04 00 give 4.4.
// The refusals follow the order of the checks, so an unsupported version is reported before the
// XML is looked at.
std::expected<AgileEncryptionInfo, DocxError> parse_encryption_info(std::span<const uint8_t> stream) {
    if (stream.size() < 4) return std::unexpected(refuse("EncryptionInfo is truncated"));
    const unsigned major = stream[0] | (stream[1] << 8);
    const unsigned minor = stream[2] | (stream[3] << 8);
    // The minor number tells the kinds of encryption apart, so these two cases come before the
    // general test and can give a more exact message.
    if ((major == 2 || major == 3 || major == 4) && minor == 2)
        return std::unexpected(
            refuse("this file uses Standard encryption (Office 2007), which MIRN WORD can't open yet"));
    if ((major == 3 || major == 4) && minor == 3)
        return std::unexpected(refuse("this file uses extensible encryption, which MIRN WORD can't open"));
    if (major != 4 || minor != 4)
        return std::unexpected(refuse(fmt::format("unknown encryption version {}.{}", major, minor)));

    AgileEncryptionInfo info;
    {
        // The element tree lives only while the descriptor is read.
        const std::string_view xml = stream.size() > 8
                                         ? std::string_view(reinterpret_cast<const char*>(stream.data()) + 8,
                                                            stream.size() - 8)
                                         : std::string_view();
        // The XML starts at byte 8; bytes 4 to 7 are skipped unread. A stream of 4 to 8 bytes
        // gives an empty text here, since taking 8 from a smaller size would wrap.
        auto root = read_xml_limited(xml);
        if (!root) return std::unexpected(root.error());
        if (local_name(*root) != "encryption")
            return std::unexpected(refuse("EncryptionInfo has no <encryption> element"));
        const XmlElement* key_data = first_child(*root, "keyData");
        if (!key_data) return std::unexpected(refuse("EncryptionInfo has no keyData"));
        auto kd = read_cipher_params(*key_data);
        if (!kd) return std::unexpected(kd.error());
        info.key_data = std::move(*kd);
        // The element may be absent, but once it is there both of its values must decode, or the
        // file is refused.
        if (const XmlElement* integrity = first_child(*root, "dataIntegrity")) {
            auto hmac_key = read_base64_attr(*integrity, "encryptedHmacKey");
            if (!hmac_key) return std::unexpected(hmac_key.error());
            auto hmac_value = read_base64_attr(*integrity, "encryptedHmacValue");
            if (!hmac_value) return std::unexpected(hmac_value.error());
            info.integrity = IntegrityValues{std::move(*hmac_key), std::move(*hmac_value)};
        }
        const XmlElement* encryptors = first_child(*root, "keyEncryptors");
        if (!encryptors) return std::unexpected(refuse("EncryptionInfo has no keyEncryptors"));
        const XmlElement* key = find_password_key_encryptor(*encryptors);
        if (!key)
            return std::unexpected(
                refuse("this file isn't protected with a password (only certificate encryption is listed)"));
        auto pk = read_cipher_params(*key);
        if (!pk) return std::unexpected(pk.error());
        info.password_key = std::move(*pk);
        // The search above returns only elements with a spinCount, so the empty fallback isn't
        // reached. Parsing within UINT32_MAX also makes the later cast lossless.
        const auto spin = parse_unsigned(xml_attr(*key, "spinCount").value_or(""), UINT32_MAX);
        if (!spin) return std::unexpected(refuse("bad spinCount"));
        // The file itself sets how many times the password is hashed, so this cap bounds the time
        // one attempt can take.
        if (*spin > kMaxSpinCount)
            return std::unexpected(refuse(fmt::format("spinCount {} is over the allowed maximum", *spin)));
        info.spin_count = static_cast<uint32_t>(*spin);
        // Each pair joins an attribute name with a pointer to the field of `info` it fills. All
        // three are required, and the first that is missing or not base64 ends the parse.
        for (auto [name, field] : {std::pair{"encryptedVerifierHashInput", &info.encrypted_verifier_hash_input},
                                   std::pair{"encryptedVerifierHashValue", &info.encrypted_verifier_hash_value},
                                   std::pair{"encryptedKeyValue", &info.encrypted_key_value}}) {
            auto bytes = read_base64_attr(*key, name);
            if (!bytes) return std::unexpected(bytes.error());
            *field = std::move(*bytes);
        }
    }
    return info;
}

std::expected<WipingBuffer, DocxError> read_encrypted_package(std::span<const uint8_t> bytes,
                                                              std::optional<std::string_view> password) {
    auto cfb = drel::platform::CompoundFile::open(bytes);
    if (!cfb) return std::unexpected(refuse(fmt::format("not a readable compound file ({})", cfb.error())));
    auto info_stream = read_cfb_stream_limited(*cfb, "/EncryptionInfo", kEncryptionInfoLimit);
    if (!info_stream) return std::unexpected(info_stream.error());
    // A sound compound file can't hold a stream longer than itself, so the size of the input
    // serves as the limit.
    auto package_stream = read_cfb_stream_limited(*cfb, "/EncryptedPackage", bytes.size());
    if (!package_stream) return std::unexpected(package_stream.error());
    // The descriptor is checked in full before the password is used, so an unsupported file is
    // refused as such even when no password was given.
    auto info = parse_encryption_info(*info_stream);
    if (!info) return std::unexpected(info.error());
    return decrypt_agile_package(*info, password, *package_stream);
}

std::expected<PartMap, DocxError> open_package_with_password(std::span<const uint8_t> bytes,
                                                             std::optional<std::string_view> password) {
    // Input that isn't an encrypted package goes on as it is, and a password given with it is
    // ignored.
    if (!is_encrypted_package(bytes)) return open_package(bytes);
    auto plain = read_encrypted_package(bytes, password);
    if (!plain) return std::unexpected(plain.error());
    auto parts = open_package(*plain);
    // The wipe has to follow `open_package`, which reads these bytes, and it runs whether or not
    // the package opened.
    wipe_buffer(*plain);
    return parts;
}

}  // namespace tressel::docx

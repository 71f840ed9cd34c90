#pragma once
// Password-protected Office packages: a compound file holding the streams
// EncryptionInfo (version and, for agile encryption, an XML descriptor of the
// keys) and EncryptedPackage (the encrypted ZIP package). Recognised, their
// descriptor read with a precise refusal for every unusable file, and
// decrypted; only agile encryption (version 4.4) is opened.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "docx/crypto.h"
#include "docx/error.h"
#include "docx/package.h"
#include "docx/xml.h"

namespace drel::platform {
class CompoundFile;
}

namespace tressel::docx {

inline constexpr uint64_t kEncryptionInfoLimit = 1'048'576;

// True when the bytes are a compound file with both streams EncryptionInfo
// and EncryptedPackage.
bool is_encrypted_package(std::span<const uint8_t> bytes);

// The decrypted package (wiped when released) or the refusal.
std::expected<WipingBuffer, DocxError> read_encrypted_package(std::span<const uint8_t> bytes,
                                                              std::optional<std::string_view> password);

// A whole stream of at most `limit` bytes ("limit exceeded: {name} is too large"
// beyond it).
std::expected<std::vector<uint8_t>, DocxError> read_cfb_stream_limited(const drel::platform::CompoundFile& cfb,
                                                                      std::string_view path, uint64_t limit);

std::expected<AgileEncryptionInfo, DocxError> parse_encryption_info(std::span<const uint8_t> stream);
std::expected<CipherParams, DocxError> read_cipher_params(const XmlElement& e);
// SHA-1 … SHA-512 in any ASCII case, hyphens anywhere.
std::optional<HashAlgorithm> parse_hash_algorithm(std::string_view text);
std::expected<uint64_t, DocxError> read_uint_attr(const XmlElement& e, std::string_view name);
std::expected<std::vector<uint8_t>, DocxError> read_base64_attr(const XmlElement& e, std::string_view name);
// The first encryptedKey (of any keyEncryptor) that carries a spinCount.
const XmlElement* find_password_key_encryptor(const XmlElement& key_encryptors);

// Opens a DOCX package that may be password-protected: an encrypted package
// is decrypted with the password (none: PasswordRequired once its descriptor
// is valid), opened, and the decrypted bytes wiped; any other input is opened
// as it is.
std::expected<PartMap, DocxError> open_package_with_password(std::span<const uint8_t> bytes,
                                                             std::optional<std::string_view> password);

}  // namespace tressel::docx

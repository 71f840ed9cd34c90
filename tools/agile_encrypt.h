#pragma once
// Makes password-protected Office packages with agile encryption, for test
// fixtures: the package is encrypted in 4096-byte segments under a random
// key, the key wrapped under the password, and both streams written into a
// compound file. Not part of the library: the library only decrypts.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "docx/crypto.h"

namespace drel::fixtures {

struct AgileOptions {
    tressel::docx::HashAlgorithm hash = tressel::docx::HashAlgorithm::Sha512;
    uint32_t key_bits = 256;
    uint32_t spin_count = 100'000;
    bool data_integrity = true;
};

// The compound file, or a text saying what failed.
std::expected<std::vector<uint8_t>, std::string> encrypt_agile_package(std::span<const uint8_t> package,
                                                                       std::string_view password,
                                                                       const AgileOptions& options);

// The EncryptionInfo stream and the EncryptedPackage stream of one encryption
// (what encrypt_agile_package writes into the compound file).
struct AgileStreams {
    std::vector<uint8_t> encryption_info;
    std::vector<uint8_t> encrypted_package;
};
std::expected<AgileStreams, std::string> encrypt_agile_streams(std::span<const uint8_t> package,
                                                               std::string_view password,
                                                               const AgileOptions& options);
// The two streams in a compound file.
std::expected<std::vector<uint8_t>, std::string> agile_compound_file(const AgileStreams& streams);

}  // namespace drel::fixtures

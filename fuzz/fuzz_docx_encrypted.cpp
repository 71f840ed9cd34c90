// Password-protected packages: detection, the whole decryption road with a
// fixed password, and the descriptor reader on raw bytes. Descriptors with
// more than 1,000 spins are only parsed (the hashing would dominate).
#include <cstddef>
#include <cstdint>
#include <span>

#include "docx/encrypted.h"
#include "platform/cfb.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tressel::docx;
    const std::span<const uint8_t> bytes(data, size);
    (void)parse_encryption_info(bytes);
    if (!is_encrypted_package(bytes)) return 0;
    auto cfb = drel::platform::CompoundFile::open(bytes);
    if (!cfb) return 0;
    auto info_stream = read_cfb_stream_limited(*cfb, "/EncryptionInfo", kEncryptionInfoLimit);
    if (info_stream) {
        auto info = parse_encryption_info(*info_stream);
        if (info && info->spin_count > 1000) return 0;
    }
    auto plain = read_encrypted_package(bytes, std::string_view("x"));
    if (plain) (void)open_package_with_password(bytes, std::string_view("x"));
    return 0;
}

#pragma once
// Standard base64 (RFC 4648 alphabet, with padding).

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace drel::base {

std::string base64_encode(std::span<const uint8_t> bytes);
void append_base64(std::string& out, std::span<const uint8_t> bytes);

enum class Base64Error { InvalidLength, InvalidByte, InvalidPadding, TrailingBits };

// Strict decoding: length a multiple of four, only alphabet characters, at
// most two '=' and only at the end, unused trailing bits zero.
std::expected<std::vector<uint8_t>, Base64Error> base64_decode(std::string_view text);

}  // namespace drel::base

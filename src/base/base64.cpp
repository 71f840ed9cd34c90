/*
 * Turns bytes into base64 text and back through lookup tables built at compile time. Encoding
 * appends after whatever the caller's string already holds, and base64_encode is that same append
 * onto an empty string. Decoding takes four characters at a time through the reverse table and
 * stops at the first fault, so a caller gets all the bytes or an error, with no partial output.
 */
#include "base/base64.h"

#include <array>
#include <cstring>

namespace drel::base {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Bytes outside the alphabet stay -1, '=' included, so the decoder must deal with padding before
// its lookup.
constexpr std::array<int8_t, 256> make_table() {
    std::array<int8_t, 256> t{};
    for (auto& v : t) v = -1;
    for (int i = 0; i < 64; ++i) t[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
    return t;
}
constexpr auto kTable = make_table();

// The two characters of every 12-bit group, so three bytes take two lookups.
constexpr std::array<std::array<char, 2>, 4096> make_pairs() {
    std::array<std::array<char, 2>, 4096> t{};
    for (int i = 0; i < 4096; ++i) t[i] = {kAlphabet[i >> 6], kAlphabet[i & 63]};
    return t;
}
constexpr auto kPairs = make_pairs();

}  // namespace

void append_base64(std::string& out, std::span<const uint8_t> b) {
    const size_t at = out.size();
    const size_t length = (b.size() + 2) / 3 * 4;
    // One growth, then the text is written in place: four characters for each
    // three bytes, the last group padded with "=".
    out.resize_and_overwrite(at + length, [&](char* buf, size_t) {
        char* p = buf + at;
        const uint8_t* in = b.data();
        const size_t whole = b.size() / 3 * 3;
        for (size_t i = 0; i < whole; i += 3, p += 4) {
            // For the bytes 4D 61 6E, v is 0x4D616E: the upper 12 bits, 0x4D6, pick "TW" and the
            // lower 12, 0x16E, pick "Fu".
            const uint32_t v = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8) | in[i + 2];
            std::memcpy(p, kPairs[v >> 12].data(), 2);
            std::memcpy(p + 2, kPairs[v & 4095].data(), 2);
        }
        const size_t rest = b.size() - whole;
        if (rest) {
            // An absent second byte counts as zero and is not read. A lone 4D gives "TQ==".
            const uint32_t v = (uint32_t(in[whole]) << 16) | (rest == 2 ? uint32_t(in[whole + 1]) << 8 : 0);
            p[0] = kAlphabet[v >> 18];
            p[1] = kAlphabet[(v >> 12) & 63];
            p[2] = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
            p[3] = '=';
            p += 4;
        }
        return static_cast<size_t>(p - buf);
    });
}

std::string base64_encode(std::span<const uint8_t> bytes) {
    std::string s;
    append_base64(s, bytes);
    return s;
}

std::expected<std::vector<uint8_t>, Base64Error> base64_decode(std::string_view t) {
    if (t.size() % 4 != 0) return std::unexpected(Base64Error::InvalidLength);
    std::vector<uint8_t> out;
    out.reserve(t.size() / 4 * 3);
    for (size_t i = 0; i < t.size(); i += 4) {
        bool last = i + 4 == t.size();
        int pad = 0;
        int v[4];
        for (int k = 0; k < 4; ++k) {
            char c = t[i + k];
            if (c == '=') {
                // Padding may stand only in the third or fourth place of the last group; the check
                // on pad below refuses a character after it, as in "TQ=A".
                if (!last || k < 2) return std::unexpected(Base64Error::InvalidPadding);
                ++pad;
                v[k] = 0;
                continue;
            }
            if (pad > 0) return std::unexpected(Base64Error::InvalidPadding);
            int x = kTable[static_cast<uint8_t>(c)];
            if (x < 0) return std::unexpected(Base64Error::InvalidByte);
            v[k] = x;
        }
        uint32_t w = (uint32_t(v[0]) << 18) | (uint32_t(v[1]) << 12) | (uint32_t(v[2]) << 6) | uint32_t(v[3]);
        // Bits that fill no whole byte must be zero, so each byte sequence has one accepted
        // spelling: "TQ==" passes, while "TR==" leaves 0x1000 in the low bits and fails.
        if (pad == 2 && (w & 0xFFFF) != 0) return std::unexpected(Base64Error::TrailingBits);
        if (pad == 1 && (w & 0xFF) != 0) return std::unexpected(Base64Error::TrailingBits);
        out.push_back(static_cast<uint8_t>(w >> 16));
        if (pad < 2) out.push_back(static_cast<uint8_t>(w >> 8));
        if (pad < 1) out.push_back(static_cast<uint8_t>(w));
    }
    return out;
}

}  // namespace drel::base

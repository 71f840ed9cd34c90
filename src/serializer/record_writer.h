#pragma once
// HWP 5 record framing and payload primitives.
//
// A record is a u32 header (tag id in bits 0-9, level in bits 10-19, payload
// size in bits 20-31, or 4095 with the size in a following u32 when the
// payload is 4095 bytes or longer) and the payload. Payload integers are
// little-endian; signed values are written as their two's-complement bits.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "model/doc_info.h"

namespace drel::serializer {

using Buffer = std::vector<uint8_t>;

// One framed record. Only the low ten bits of tag and level are written.
Buffer encode_record(uint16_t tag_id, uint16_t level, std::span<const uint8_t> payload);
// Appends one framed record to `out`.
void append_record(Buffer& out, uint16_t tag_id, uint16_t level, std::span<const uint8_t> payload);
// Records concatenated in list order, allocated once.
Buffer encode_records(std::span<const model::RawRecord> records);

inline void write_u8(Buffer& b, uint8_t v) { b.push_back(v); }
inline void write_u16(Buffer& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void write_u32(Buffer& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void write_i8(Buffer& b, int8_t v) { write_u8(b, static_cast<uint8_t>(v)); }
inline void write_i16(Buffer& b, int16_t v) { write_u16(b, static_cast<uint16_t>(v)); }
inline void write_i32(Buffer& b, int32_t v) { write_u32(b, static_cast<uint32_t>(v)); }
inline void write_bytes(Buffer& b, std::span<const uint8_t> bytes) { b.insert(b.end(), bytes.begin(), bytes.end()); }

// The longest text an HWP string holds, in UTF-16 units.
inline constexpr size_t kMaxHwpStringUnits = 65535;

// Appends an HWP string: a u16 count of UTF-16 units, then the units. A
// text over 65,535 units is cut there (one unit earlier when the cut would
// split a surrogate pair), and the result is false so that a caller who
// must not lose text can refuse; true when the whole text was written.
[[nodiscard]] bool write_hwp_string(Buffer& b, std::string_view utf8);

// Whether the text fits in an HWP string whole.
bool fits_hwp_string(std::string_view utf8);

}  // namespace drel::serializer

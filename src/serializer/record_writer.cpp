/*
 * Turns payloads into framed records and text into counted UTF-16. Single records and lists share
 * one header routine, so both give the same bytes, and the functions that return a new buffer
 * reserve its framed size first. Strings are appended as payload content, without a header.
 */
#include "serializer/record_writer.h"

#include "base/utf.h"

namespace drel::serializer {

namespace {

constexpr uint32_t kExtendedSize = 0xFFF;

void append_header(Buffer& out, uint16_t tag_id, uint16_t level, size_t size) {
    const uint32_t n = static_cast<uint32_t>(size);
    // A size of exactly 4095 must take the long form, since 0xFFF in the size bits is the marker:
    // tag 0x42, level 1, size 4095 gives 0xFFF00442, then 4095 as its own u32.
    const uint32_t header = (tag_id & 0x3FFu) | ((level & 0x3FFu) << 10) |
                            ((n >= kExtendedSize ? kExtendedSize : n) << 20);
    write_u32(out, header);
    if (n >= kExtendedSize) write_u32(out, n);
}

size_t framed_size(size_t payload) { return payload + (payload >= kExtendedSize ? 8 : 4); }

}  // namespace

Buffer encode_record(uint16_t tag_id, uint16_t level, std::span<const uint8_t> payload) {
    Buffer out;
    out.reserve(framed_size(payload.size()));
    append_header(out, tag_id, level, payload.size());
    write_bytes(out, payload);
    return out;
}

void append_record(Buffer& out, uint16_t tag_id, uint16_t level, std::span<const uint8_t> payload) {
    append_header(out, tag_id, level, payload.size());
    write_bytes(out, payload);
}

Buffer encode_records(std::span<const model::RawRecord> records) {
    size_t total = 0;
    for (const auto& r : records) total += framed_size(r.data.size());
    Buffer out;
    out.reserve(total);
    for (const auto& r : records) append_record(out, r.tag_id, r.level, r.data.span());
    return out;
}

bool write_hwp_string(Buffer& b, std::string_view utf8) {
    const std::u16string units = base::utf8_to_utf16(utf8);
    size_t count = units.size();
    const bool whole = count <= kMaxHwpStringUnits;
    if (!whole) {
        count = kMaxHwpStringUnits;
        // With a pair at units 65534 and 65535, the last unit kept would be a lone high surrogate,
        // so 65534 units are written.
        if ((units[count - 1] & 0xFC00) == 0xD800) --count;
    }
    b.reserve(b.size() + 2 + 2 * count);
    write_u16(b, static_cast<uint16_t>(count));
    for (size_t i = 0; i < count; ++i) write_u16(b, static_cast<uint16_t>(units[i]));
    return whole;
}

bool fits_hwp_string(std::string_view utf8) { return base::utf16_length(utf8) <= kMaxHwpStringUnits; }

}  // namespace drel::serializer

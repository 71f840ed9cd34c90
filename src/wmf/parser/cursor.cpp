/*
 * Turns bytes from the cursor into little-endian integers, fixed arrays and buffers, each paired
 * with the number of bytes used. The fixed-size readers go through one helper that checks for a
 * short input, and the signed readers reinterpret the unsigned ones. The FieldReader methods wrap
 * these functions and add each count to a running total.
 */
#include "wmf/parser/cursor.h"

#include <cstring>

namespace drel::wmf {
namespace {

template <size_t N>
WmfResult<std::array<uint8_t, N>> fixed(WmfCursor& c) {
    // take moves the cursor even when it returns fewer than N bytes, so the error reports what was
    // left and a retry would not see those bytes again.
    auto s = c.take(N);
    if (s.size() != N) return std::unexpected(WmfParseError::not_enough_bytes(N, s.size()));
    std::array<uint8_t, N> a;
    std::memcpy(a.data(), s.data(), N);
    return a;
}

}  // namespace

WmfResult<Read<uint8_t>> read_u8(WmfCursor& c) {
    auto a = fixed<1>(c);
    if (!a) return std::unexpected(std::move(a).error());
    return Read<uint8_t>{(*a)[0], 1};
}

WmfResult<Read<uint16_t>> read_u16(WmfCursor& c) {
    auto a = fixed<2>(c);
    if (!a) return std::unexpected(std::move(a).error());
    // The low byte comes first: 0x34 0x12 gives 0x1234.
    return Read<uint16_t>{static_cast<uint16_t>((*a)[0] | ((*a)[1] << 8)), 2};
}

WmfResult<Read<int16_t>> read_i16(WmfCursor& c) {
    auto v = read_u16(c);
    if (!v) return std::unexpected(std::move(v).error());
    // Keeps the bit pattern, so 0xFFFF becomes -1.
    return Read<int16_t>{static_cast<int16_t>(v->value), 2};
}

WmfResult<Read<uint32_t>> read_u32(WmfCursor& c) {
    auto a = fixed<4>(c);
    if (!a) return std::unexpected(std::move(a).error());
    const auto& b = *a;
    // Each byte is widened before its shift; as a promoted int, a top byte of 0x80 or more shifted
    // by 24 would reach the sign bit.
    return Read<uint32_t>{static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                              static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24,
                          4};
}

WmfResult<Read<int32_t>> read_i32(WmfCursor& c) {
    auto v = read_u32(c);
    if (!v) return std::unexpected(std::move(v).error());
    return Read<int32_t>{static_cast<int32_t>(v->value), 4};
}

WmfResult<Read<std::array<uint8_t, 6>>> read_byte_array6(WmfCursor& c) {
    auto a = fixed<6>(c);
    if (!a) return std::unexpected(std::move(a).error());
    return Read<std::array<uint8_t, 6>>{*a, 6};
}

WmfResult<Read<std::array<uint8_t, 18>>> read_byte_array18(WmfCursor& c) {
    auto a = fixed<18>(c);
    if (!a) return std::unexpected(std::move(a).error());
    return Read<std::array<uint8_t, 18>>{*a, 18};
}

WmfResult<Read<std::vector<uint8_t>>> read_bytes(WmfCursor& c, uint64_t n) {
    // The buffer is sized by what the input holds, never by n alone: a
    // damaged count costs no more memory than the rest of the picture.
    const auto s = c.take(n);
    std::vector<uint8_t> out(s.begin(), s.end());
    if (out.size() != n) return std::unexpected(WmfParseError::not_enough_bytes(n, out.size()));
    return Read<std::vector<uint8_t>>{std::move(out), n};
}

WmfResult<uint64_t> skip_bytes(WmfCursor& c, uint64_t n) {
    // The length of the span is all that is used; the bytes are not copied.
    const auto s = c.take(n);
    if (s.size() != n) return std::unexpected(WmfParseError::not_enough_bytes(n, s.size()));
    return n;
}

// These add to consumed only on success. After a short read the cursor has moved but the total has
// not, so the two no longer agree and the record cannot be resumed.
WmfResult<uint8_t> FieldReader::u8() { return take(read_u8(cursor)); }
WmfResult<uint16_t> FieldReader::u16() { return take(read_u16(cursor)); }
WmfResult<int16_t> FieldReader::i16() { return take(read_i16(cursor)); }
WmfResult<uint32_t> FieldReader::u32() { return take(read_u32(cursor)); }
WmfResult<int32_t> FieldReader::i32() { return take(read_i32(cursor)); }
WmfResult<std::vector<uint8_t>> FieldReader::bytes(uint64_t n) { return take(read_bytes(cursor, n)); }
WmfResult<void> FieldReader::skip(uint64_t n) {
    auto r = skip_bytes(cursor, n);
    if (!r) return std::unexpected(std::move(r).error());
    // skip_bytes returns a bare count and not a Read, so take cannot be used and the total is
    // updated here.
    consumed += *r;
    return {};
}

}  // namespace drel::wmf

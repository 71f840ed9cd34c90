#pragma once
// EMF pictures built record by record for the tests.

#include <cstdint>
#include <string_view>
#include <vector>

#include "wmf/wmf_bytes.h"

namespace drel::testing {

// One record: Type, Size (8 + body, unless given) and the body.
inline std::vector<uint8_t> emf_record(uint32_t type, const Bytes& body, int64_t size = -1) {
    Bytes r;
    r.u32(type).u32(size < 0 ? uint32_t(8 + body.b.size()) : uint32_t(size)).raw(body.b);
    return r.b;
}

// A header record of `size` bytes (at least 88) with the given Bounds; the
// bytes past the fields read are filled with 0xEE.
inline std::vector<uint8_t> emf_header(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                       uint32_t size = 88, uint32_t signature = 0x464D4520) {
    Bytes h;
    h.u32(1).u32(size).i32(left).i32(top).i32(right).i32(bottom);
    h.zeros(16).u32(signature).u32(0x10000).u32(0).u32(0).u16(1).u16(0).u32(0).u32(0).u32(0);
    h.i32(1920).i32(1080).i32(320).i32(240);
    if (size >= 100) h.u32(0).u32(0).u32(0);
    if (size >= 108) h.u32(320000).u32(240000);
    while (h.b.size() < size) h.u8(0xEE);
    return h.b;
}

inline std::vector<uint8_t> emf_eof() { return emf_record(14, Bytes().u32(0).u32(16).u32(20)); }

// Header (Bounds 0, 0, 100, 50), the records, EMR_EOF.
inline std::vector<uint8_t> emf_picture(const std::vector<std::vector<uint8_t>>& records,
                                        std::vector<uint8_t> header = emf_header(0, 0, 100, 50)) {
    std::vector<uint8_t> out = std::move(header);
    for (const auto& r : records) out.insert(out.end(), r.begin(), r.end());
    const auto eof = emf_eof();
    out.insert(out.end(), eof.begin(), eof.end());
    return out;
}

// Record builders of the drawing records the tests use.
inline std::vector<uint8_t> emf_rect_record(uint32_t type, int32_t l, int32_t t, int32_t r, int32_t b) {
    return emf_record(type, Bytes().i32(l).i32(t).i32(r).i32(b));
}
inline std::vector<uint8_t> emf_point_record(uint32_t type, int32_t x, int32_t y) {
    return emf_record(type, Bytes().i32(x).i32(y));
}
inline std::vector<uint8_t> emf_u32_record(uint32_t type, uint32_t v) { return emf_record(type, Bytes().u32(v)); }
inline std::vector<uint8_t> emf_pen(uint32_t index, uint32_t style, int32_t width, uint32_t color) {
    return emf_record(38, Bytes().u32(index).u32(style).i32(width).i32(0).u32(color));
}
inline std::vector<uint8_t> emf_brush(uint32_t index, uint32_t style, uint32_t color, uint32_t hatch = 0) {
    return emf_record(39, Bytes().u32(index).u32(style).u32(color).u32(hatch));
}
inline std::vector<uint8_t> emf_poly16(uint32_t type, const std::vector<std::pair<int16_t, int16_t>>& points,
                                       int64_t count = -1) {
    Bytes b;
    b.zeros(16).u32(count < 0 ? uint32_t(points.size()) : uint32_t(count));
    for (auto [x, y] : points) b.i16(x).i16(y);
    return emf_record(type, b);
}
// EMR_EXTCREATEFONTINDIRECTW with a LogFont and `extra` bytes after it.
inline std::vector<uint8_t> emf_font(uint32_t index, int32_t height, int32_t weight, uint8_t italic,
                                     std::u16string_view face, size_t extra = 0) {
    Bytes b;
    b.u32(index).i32(height).i32(0).i32(0).i32(0).i32(weight);
    b.u8(italic).u8(0).u8(0).u8(129).u8(0).u8(0).u8(0).u8(0);
    for (size_t i = 0; i < 32; ++i) b.u16(i < face.size() ? face[i] : 0);
    b.zeros(extra);
    return emf_record(82, b);
}
// EMR_EXTTEXTOUTW with the string right after the fixed fields (offString 76).
inline std::vector<uint8_t> emf_text(int32_t x, int32_t y, std::u16string_view text) {
    Bytes b;
    b.zeros(16).u32(1).u32(0).u32(0).i32(x).i32(y).u32(uint32_t(text.size())).u32(text.empty() ? 0 : 76);
    b.u32(0).zeros(16).u32(0);
    for (char16_t c : text) b.u16(c);
    while (b.b.size() % 4) b.u8(0);
    return emf_record(84, b);
}

}  // namespace drel::testing

#pragma once
// Little-endian byte builders for the metafile tests: records, DIB headers
// and colour tables written field by field.

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace drel::testing {

struct Bytes {
    std::vector<uint8_t> b;
    Bytes& u8(uint8_t v) {
        b.push_back(v);
        return *this;
    }
    Bytes& u16(uint16_t v) { return u8(uint8_t(v)).u8(uint8_t(v >> 8)); }
    Bytes& i16(int16_t v) { return u16(uint16_t(v)); }
    Bytes& u32(uint32_t v) { return u16(uint16_t(v)).u16(uint16_t(v >> 16)); }
    Bytes& i32(int32_t v) { return u32(uint32_t(v)); }
    Bytes& raw(std::initializer_list<uint8_t> v) {
        b.insert(b.end(), v);
        return *this;
    }
    Bytes& raw(const std::vector<uint8_t>& v) {
        b.insert(b.end(), v.begin(), v.end());
        return *this;
    }
    Bytes& zeros(size_t n) {
        b.insert(b.end(), n, 0);
        return *this;
    }
    Bytes& quad(uint8_t blue, uint8_t green, uint8_t red, uint8_t reserved = 0) {
        return u8(blue).u8(green).u8(red).u8(reserved);
    }
};

// One field of a record built by `record`: a 16-bit word (signed or not), a
// 32-bit value or raw bytes.
struct Field {
    std::vector<uint8_t> b;
    static Field w(int v) { return {Bytes{}.u16(uint16_t(v)).b}; }
    static Field d(uint32_t v) { return {Bytes{}.u32(v).b}; }
    static Field raw(std::vector<uint8_t> v) { return {std::move(v)}; }
};

// A whole record: RecordSize, RecordFunction and the fields. RecordSize is
// the words the fields fill (an odd field length padded with a zero) unless
// `size` gives one.
inline std::vector<uint8_t> record(uint16_t function, std::initializer_list<Field> fields, int64_t size = -1) {
    Bytes body;
    for (const auto& f : fields) body.raw(f.b);
    if (body.b.size() % 2) body.u8(0);
    const uint32_t words = size >= 0 ? uint32_t(size) : uint32_t(3 + body.b.size() / 2);
    Bytes out;
    out.u32(words).u16(function).raw(body.b);
    return out.b;
}

struct InfoFields {
    uint32_t header_size = 40;
    int32_t width = 1;
    int32_t height = 1;
    uint16_t planes = 1;
    uint16_t bit_count = 24;
    uint32_t compression = 0;
    uint32_t image_size = 0;
    uint32_t color_used = 0;
};

// An Info header (40 bytes whatever header_size says).
inline Bytes& info_header(Bytes& out, const InfoFields& f) {
    out.u32(f.header_size).i32(f.width).i32(f.height).u16(f.planes).u16(f.bit_count).u32(f.compression);
    out.u32(f.image_size).i32(0).i32(0).u32(f.color_used).u32(0);
    return out;
}

}  // namespace drel::testing

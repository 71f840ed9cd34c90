#pragma once
// Builders for BodyText fixtures: record payloads, record lists and whole
// section streams, written field by field the way the format stores them.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "base/byte_cursor.h"
#include "base/utf.h"
#include "model/common.h"
#include "parser/record.h"

namespace drel::parser::fixture {

// A little-endian payload.
struct Bytes {
    std::vector<uint8_t> v;

    Bytes& u8(uint8_t x) { return put(x); }
    Bytes& u16(uint16_t x) { return put(x); }
    Bytes& i16(int16_t x) { return put(x); }
    Bytes& u32(uint32_t x) { return put(x); }
    Bytes& i32(int32_t x) { return put(x); }
    Bytes& f64(double x) { return put(x); }
    Bytes& zeros(size_t n) {
        v.insert(v.end(), n, 0);
        return *this;
    }
    Bytes& raw(std::span<const uint8_t> b) {
        for (uint8_t x : b) v.push_back(x);
        return *this;
    }
    // A control id as stored (little-endian, so the characters appear reversed).
    Bytes& id(std::string_view four) { return u32(model::make_ctrl_id(four)); }
    // UTF-16LE code units of a UTF-8 text, without a count.
    Bytes& units(std::string_view utf8) {
        for (char16_t u : base::utf8_to_utf16(utf8)) u16(u);
        return *this;
    }
    // A u16 count and the units.
    Bytes& str(std::string_view utf8) {
        u16(static_cast<uint16_t>(base::utf8_to_utf16(utf8).size()));
        return units(utf8);
    }
    // An 8-unit control code in paragraph text: the code, the id, four zero
    // units and the code again.
    Bytes& ctrl(uint16_t code, std::string_view four) {
        u16(code);
        id(four);
        zeros(8);
        return u16(code);
    }
    operator std::vector<uint8_t>() const { return v; }
    operator std::span<const uint8_t>() const { return v; }

private:
    template <typename T>
    Bytes& put(T x) {
        base::put_le(v, x);
        return *this;
    }
};

// A copy of viewed bytes.
inline std::vector<uint8_t> bytes_of(std::span<const uint8_t> s) { return {s.begin(), s.end()}; }

// A record list built in stream order. The records view payloads held in
// shared buffers, which copies of the list share.
struct Records {
    std::vector<HwpRecord> list;
    std::vector<std::shared_ptr<const std::vector<uint8_t>>> payloads;

    Records& add(uint16_t tag, uint16_t level, std::vector<uint8_t> data = {}) {
        auto kept = std::make_shared<const std::vector<uint8_t>>(std::move(data));
        HwpRecord r;
        r.data = std::span<const uint8_t>(*kept);
        r.tag_id = tag;
        r.level = level;
        list.push_back(r);
        payloads.push_back(std::move(kept));
        return *this;
    }
    Records& add_all(const Records& other) {
        list.insert(list.end(), other.list.begin(), other.list.end());
        payloads.insert(payloads.end(), other.payloads.begin(), other.payloads.end());
        return *this;
    }
    std::span<const HwpRecord> span() const { return list; }

    // The whole stream, record headers included.
    std::vector<uint8_t> stream() const {
        std::vector<uint8_t> out;
        for (const auto& r : list) {
            const uint32_t size = static_cast<uint32_t>(r.data.size());
            const uint32_t field = size >= 4095 ? 4095 : size;
            base::put_le<uint32_t>(out, uint32_t(r.tag_id) | (uint32_t(r.level) << 10) | (field << 20));
            if (field == 4095) base::put_le<uint32_t>(out, size);
            out.insert(out.end(), r.data.begin(), r.data.end());
        }
        return out;
    }
};

// A PARA_HEADER payload of the usual 24 bytes.
inline std::vector<uint8_t> para_header(uint32_t char_count = 1) {
    return Bytes().u32(char_count).u32(0).u16(0).u8(0).u8(0).zeros(12);
}

// A plain paragraph: header and text at `level`.
inline Records paragraph(uint16_t level, std::vector<uint8_t> text) {
    Records r;
    r.add(tags::PARA_HEADER, level, para_header());
    r.add(tags::PARA_TEXT, level + 1, std::move(text));
    return r;
}

inline Records text_paragraph(uint16_t level, std::string_view utf8) {
    return paragraph(level, Bytes().units(utf8).u16(13));
}

// A CTRL_HEADER payload: the id and the header data.
inline std::vector<uint8_t> ctrl_header(std::string_view four, std::span<const uint8_t> data = {}) {
    return Bytes().id(four).raw(data);
}

// A cell LIST_HEADER payload at (row, col) spanning 1 × 1.
inline std::vector<uint8_t> cell_header(uint16_t row, uint16_t col) {
    return Bytes().u32(1).u32(0).u16(col).u16(row).u16(1).u16(1).u32(1000).u32(500).zeros(8).u16(1);
}

// A TABLE record for rows × cols.
inline std::vector<uint8_t> table_record(uint16_t rows, uint16_t cols) {
    Bytes b;
    b.u32(0).u16(rows).u16(cols).u16(0).zeros(8);
    for (uint16_t i = 0; i < rows; ++i) b.u16(cols);
    return b.u16(1).u16(0);
}

}  // namespace drel::parser::fixture

#pragma once
// Small builders for the project's own HWP 5 files (the sample document and
// the built-in blank document): payloads written field by field, record
// streams, and paragraphs with their text, run, line and control records.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/byte_cursor.h"
#include "base/utf.h"
#include "model/common.h"
#include "serializer/record_writer.h"

namespace drel::cli::records {

using Bytes = std::vector<uint8_t>;

// A little-endian payload written field by field.
struct Payload {
    Bytes b;
    template <class T>
    Payload& put(T v) {
        base::put_le<T>(b, v);
        return *this;
    }
    Payload& u8(uint8_t v) { return put(v); }
    Payload& u16(uint16_t v) { return put(v); }
    Payload& i16(int16_t v) { return put(v); }
    Payload& u32(uint32_t v) { return put(v); }
    Payload& i32(int32_t v) { return put(v); }
    Payload& zeros(size_t n) {
        b.insert(b.end(), n, 0);
        return *this;
    }
    // A u16 length and the UTF-16LE units.
    Payload& str(std::string_view utf8) {
        auto units = base::utf8_to_utf16(utf8);
        u16(static_cast<uint16_t>(units.size()));
        for (char16_t u : units) u16(u);
        return *this;
    }
};

// A record stream built in order.
struct Stream {
    Bytes b;
    void record(uint16_t tag, uint16_t level, const Bytes& data) { serializer::append_record(b, tag, level, data); }
};

// Record tags.
inline constexpr uint16_t DOCUMENT_PROPERTIES = 16, ID_MAPPINGS = 17, BIN_DATA = 18, FACE_NAME = 19,
                          BORDER_FILL = 20, CHAR_SHAPE = 21, TAB_DEF = 22, NUMBERING = 23, PARA_SHAPE = 25,
                          STYLE = 26, COMPATIBLE_DOCUMENT = 30, LAYOUT_COMPATIBILITY = 31, TRACK_CHANGE = 32,
                          FORBIDDEN_CHAR = 94;
inline constexpr uint16_t PARA_HEADER = 66, PARA_TEXT = 67, PARA_CHAR_SHAPE = 68, PARA_LINE_SEG = 69,
                          CTRL_HEADER = 71, LIST_HEADER = 72, PAGE_DEF = 73, FOOTNOTE_SHAPE = 74,
                          PAGE_BORDER_FILL = 75, TABLE = 77;

// A paragraph: header, text (with the paragraph end), one run, one line per
// entry of `lines` (text start, vertical position), and the controls' records.
struct ParagraphSpec {
    std::u16string units;  // the text units, controls included
    uint16_t para_shape = 0;
    uint32_t char_shape = 0;
    uint32_t control_mask = 0;
    int32_t line_height = 1000;
    std::vector<std::pair<uint32_t, int32_t>> lines = {{0, 0}};
    int32_t width = 0;
    bool last_in_list = false;
    uint8_t break_flags = 0;  // bit 0 on the paragraph that opens a section
};

inline void paragraph(Stream& s, uint16_t level, const ParagraphSpec& p, const std::function<void(Stream&)>& controls) {
    const uint32_t count = static_cast<uint32_t>(p.units.size() + 1);
    Payload header;
    header.u32(count | (p.last_in_list ? 0x80000000u : 0)).u32(p.control_mask).u16(p.para_shape).u8(0).u8(p.break_flags);
    header.u16(1).u16(0).u16(static_cast<uint16_t>(p.lines.size())).u32(0).u16(0);
    s.record(PARA_HEADER, level, header.b);
    Payload text;
    for (char16_t u : p.units) text.u16(u);
    text.u16(13);
    s.record(PARA_TEXT, level + 1, text.b);
    s.record(PARA_CHAR_SHAPE, level + 1, Payload{}.u32(0).u32(p.char_shape).b);
    Payload lines;
    for (auto [start, vpos] : p.lines) {
        const int32_t h = p.line_height;
        lines.u32(start).i32(vpos).i32(h).i32(h).i32(h * 85 / 100).i32(h * 60 / 100).i32(0).i32(p.width).u32(0x60000);
    }
    s.record(PARA_LINE_SEG, level + 1, lines.b);
    if (controls) controls(s);
}

// The 8 units of an extended control in paragraph text.
inline std::u16string control_units(uint16_t code, std::string_view id) {
    const uint32_t v = model::make_ctrl_id(id);
    return {char16_t(code), char16_t(v & 0xFFFF), char16_t(v >> 16), 0, 0, 0, 0, char16_t(code)};
}

inline std::u16string u16(std::string_view utf8) { return base::utf8_to_utf16(utf8); }

}  // namespace drel::cli::records

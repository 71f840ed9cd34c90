#pragma once
// The objects of HWP 3 text for the fixture writer: boxes with their cells,
// pictures, drawings with their records, headers, footers and notes.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "parser/hwp3/hwp3_fixture.h"

namespace drel::hwp3::fixture {

// ---- Boxes (code 10) -----------------------------------------------------------

struct CellFields {
    uint16_t x = 0, y = 0, w = 100, h = 100;
    uint8_t row = 0, col = 0;
    uint16_t colour = 0;
    uint8_t valign = 0;
    std::array<uint8_t, 4> borders{1, 1, 1, 1};
    uint8_t ratio = 0;
    uint8_t diagonal = 0;
};

inline Bytes cell(const CellFields& f) {
    Bytes b(27, 0);
    b[0] = f.row;
    b[1] = f.col;
    put_at16(b, 2, f.colour);
    put_at16(b, 4, f.x);
    put_at16(b, 6, f.y);
    put_at16(b, 8, f.w);
    put_at16(b, 10, f.h);
    b[19] = f.valign;
    for (size_t k = 0; k < 4; ++k) b[20 + k] = f.borders[k];
    b[24] = f.ratio;
    b[25] = f.diagonal;
    return b;
}

inline Bytes cells(const std::vector<CellFields>& v) {
    Bytes b;
    for (const auto& f : v) put(b, cell(f));
    return b;
}

struct BoxFields {
    uint16_t kind = 0;  // 0 table, 1 text box, 2 equation, 3 button
    uint8_t anchor = 0;
    uint8_t wrap = 0;
    int16_t h_offset = 0, v_offset = 0;
    bool hypertext = false;
    uint16_t width = 1000, height = 500, caption_width = 0, caption_side = 0;
    std::array<uint16_t, 4> margins{}, padding{};
    uint16_t holder_page = 0, start_page = 0;
    uint16_t size_value = 0;
};

inline Bytes box_record(const BoxFields& f, uint16_t cell_count) {
    Bytes b(84, 0);
    b[8] = f.anchor;
    b[9] = f.wrap;
    put_at16(b, 10, static_cast<uint16_t>(f.h_offset));
    put_at16(b, 12, static_cast<uint16_t>(f.v_offset));
    b[14] = f.hypertext ? 0x10 : 0;
    for (size_t k = 0; k < 4; ++k) {
        put_at16(b, 18 + 2 * k, f.margins[k]);
        put_at16(b, 34 + 2 * k, f.padding[k]);
    }
    put_at16(b, 42, f.width);
    put_at16(b, 44, f.height);
    put_at16(b, 46, f.caption_width);
    put_at16(b, 66, f.holder_page);
    put_at16(b, 68, f.start_page);
    put_at16(b, 70, f.caption_side);
    put_at16(b, 76, f.size_value);
    put_at16(b, 78, f.kind);
    put_at16(b, 80, cell_count);
    return b;
}

inline std::vector<Para> text_paras(const std::vector<std::string>& texts) {
    std::vector<Para> paras;
    for (const auto& t : texts) paras.push_back(text_para(t));
    return paras;
}

// Code 10 with its record, cells, one list per cell and the caption list.
inline Text box_code(const BoxFields& f, const std::vector<CellFields>& cs,
                     const std::vector<std::vector<std::string>>& texts, const std::vector<std::string>& caption = {}) {
    Bytes data = box_record(f, static_cast<uint16_t>(cs.size()));
    put(data, cells(cs));
    for (size_t i = 0; i < cs.size(); ++i) put(data, list(i < texts.size() ? text_paras(texts[i]) : std::vector<Para>{}));
    put(data, list(text_paras(caption)));
    return Text{}.generic(10, 0, data);
}

// ---- Pictures (code 11) ---------------------------------------------------------

struct PictureFields {
    uint8_t kind = 0;  // 0-2 image, 3 drawing
    std::string name;
    uint8_t anchor = 0;  // 0 character, 1 paragraph, 2 page, 3 paper
    uint8_t wrap = 0;    // 0 top and bottom, 1 in front, else square
    int16_t h_offset = 0, v_offset = 0;
    uint16_t width = 100, height = 50;
    std::array<uint16_t, 4> margins{};
    uint16_t caption_width = 30, caption_side = 1;
};

// The 348-byte record and the data behind it (a drawing for kind 3).
inline Bytes picture_record(const PictureFields& f, const Bytes& data = {}) {
    Bytes rec(348, 0);
    put_at16(rec, 0, static_cast<uint16_t>(data.size()));
    put_at16(rec, 2, static_cast<uint16_t>(data.size() >> 16));
    rec[8] = f.anchor;
    rec[9] = f.wrap;
    put_at16(rec, 10, static_cast<uint16_t>(f.h_offset));
    put_at16(rec, 12, static_cast<uint16_t>(f.v_offset));
    for (size_t k = 0; k < 4; ++k) put_at16(rec, 18 + 2 * k, f.margins[k]);
    put_at16(rec, 26, 5);
    put_at16(rec, 42, f.width);
    put_at16(rec, 44, f.height);
    put_at16(rec, 46, f.caption_width);
    put_at16(rec, 70, f.caption_side);
    rec[74] = f.kind;
    for (size_t i = 0; i < f.name.size() && i < 256; ++i) rec[83 + i] = static_cast<uint8_t>(f.name[i]);
    put(rec, data);
    return rec;
}

// Code 11 with its record, data and caption list.
inline Text picture_code(const PictureFields& f, const Bytes& data = {}, const std::vector<std::string>& caption = {}) {
    Bytes all = picture_record(f, data);
    put(all, list(text_paras(caption)));
    return Text{}.generic(11, 0, all);
}

// An extra block holding the embedded picture `name`.
inline Bytes picture_block(const std::string& name, const Bytes& data) {
    Bytes b = field(name, 32);
    put(b, data);
    return extra_block(1, b);
}

// ---- Drawings (picture kind 3) --------------------------------------------------

struct DrawingRecord {
    uint16_t kind = 2;  // 1 line, 2 rectangle, 3 ellipse, 6 text box, ...
    uint16_t link = 0;  // bit 0: sibling follows, bit 1: children follow
    int32_t x = 0, y = 0;
    uint32_t w = 10, h = 20;
    uint32_t line_attr = 0, line_color = 0, line_width = 0;
    uint32_t fill = 0, pattern_type = 0, pattern_color = 0;
    uint32_t margin_h = 0, margin_v = 0;
    uint32_t flags = 0;
    std::array<int32_t, 8> rotation{};
    Bytes data;  // kind data
};

inline Bytes drawing_record(const DrawingRecord& r) {
    Bytes b;
    put32(b, 0);
    put16(b, r.kind);
    put16(b, r.link);
    put32(b, static_cast<uint32_t>(r.x));
    put32(b, static_cast<uint32_t>(r.y));
    put32(b, r.w);
    put32(b, r.h);
    b.resize(48, 0);
    for (uint32_t v : {r.line_attr, 0u, 0u, r.line_color, r.line_width, r.fill, r.pattern_type, r.pattern_color,
                       r.margin_h, r.margin_v, r.flags})
        put32(b, v);
    if (r.flags & 0x20000)
        for (int32_t v : r.rotation) put32(b, static_cast<uint32_t>(v));
    if (r.flags & 0x10000) put(b, Bytes(28, 0));
    if (r.flags & 0x40000) put(b, Bytes(278, 0));
    put(b, r.data);
    return b;
}

// A drawing: its header (word 24: the first record at 28, else at 633), the
// object count and the records in tree order.
inline Bytes drawing(uint32_t header_word, uint32_t count, const std::vector<DrawingRecord>& recs) {
    Bytes b;
    put32(b, header_word);
    put32(b, 0);
    put32(b, count);
    b.resize(28, 0);
    if (header_word > 24) b.resize(633, 0);
    for (const auto& r : recs) put(b, drawing_record(r));
    return b;
}

// The kind data of a rectangle.
inline Bytes rectangle_data() { return Bytes(8, 0); }

// The kind data of a text box: its paragraph list.
inline Bytes text_box_data(const Bytes& list_bytes) {
    Bytes d;
    put32(d, 0);
    put32(d, static_cast<uint32_t>(list_bytes.size()));
    put(d, list_bytes);
    return d;
}

// ---- Lists in the text (codes 16 and 17) -------------------------------------

// A header (footer = false) or footer and its list.
inline Text header_code(bool footer, const std::vector<std::string>& texts) {
    Bytes d(10, 0);
    d[8] = footer ? 1 : 0;
    put(d, list(text_paras(texts)));
    return Text{}.generic(16, 0, d);
}

// A footnote (endnote = false) or endnote and its list.
inline Text note_code(bool endnote, const std::vector<std::string>& texts) {
    Bytes d(14, 0);
    put_at16(d, 10, endnote ? 1 : 0);
    put(d, list(text_paras(texts)));
    return Text{}.generic(17, 0, d);
}

}  // namespace drel::hwp3::fixture

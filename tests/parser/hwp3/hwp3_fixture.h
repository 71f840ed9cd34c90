/*
 * Builds HWP 3 byte streams in memory from plain structs whose defaults describe a small complete
 * document. The put functions append little-endian values to a buffer, and each record function
 * returns its own buffer, so records are nested from the inside out: text goes into a paragraph,
 * paragraphs into a list, and the list into the body of a Doc. body_of then adds the font and
 * style tables, and file puts the fixed headers in front. Counts and lengths come from the content
 * unless a test overrides them, which allows files that contradict themselves.
 */
#pragma once
// A small writer of HWP 3 files for the reader's tests: every record the
// reader knows, the body stored or compressed.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/inflate.h"

namespace drel::hwp3::fixture {

using Bytes = std::vector<uint8_t>;

inline void put8(Bytes& b, uint8_t v) { b.push_back(v); }
// The low byte goes first: 0x1234 is stored as 34 12.
inline void put16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void put32(Bytes& b, uint32_t v) {
    put16(b, static_cast<uint16_t>(v));
    put16(b, static_cast<uint16_t>(v >> 16));
}
// The two buffers must be different objects, since a vector cannot insert a range of itself.
inline void put(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }
// Overwrites two bytes in place and does not grow the buffer, so at + 1 must already be inside it.
inline void put_at16(Bytes& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
// A text field of n bytes: the text's bytes, zero-padded (cut at n).
inline Bytes field(std::string_view text, size_t n) {
    Bytes b(n, 0);
    // A text of n bytes or more fills the field completely and leaves no zero at its end.
    for (size_t i = 0; i < text.size() && i < n; ++i) b[i] = static_cast<uint8_t>(text[i]);
    return b;
}

struct CharShapeFields {
    uint16_t size = 250;
    uint8_t shade_color = 0;
    uint8_t text_color = 0;
    uint8_t shade_ratio = 0;
    uint8_t attr = 0;
    uint8_t font = 0;
};

// Always 31 bytes. Paragraphs and styles embed it without a length, so a change in size would
// shift everything behind it.
inline Bytes char_shape(const CharShapeFields& s = {}) {
    Bytes b;
    put16(b, s.size);
    // The same font number goes into all seven entries, as many as Doc::fonts has lists.
    for (int i = 0; i < 7; ++i) put8(b, s.font);
    for (int i = 0; i < 7; ++i) put8(b, 100);
    for (int i = 0; i < 7; ++i) put8(b, 0);
    put8(b, s.shade_color);
    put8(b, s.text_color);
    put8(b, s.shade_ratio);
    put8(b, s.attr);
    put32(b, 0);
    return b;
}

struct Tab {
    uint8_t type = 0;
    uint8_t leader = 0;
    uint16_t position = 0;
};

struct ParaShapeFields {
    uint16_t left = 0, right = 0;
    int16_t indent = 0;
    uint16_t line_spacing = 160;
    uint16_t after = 0, before = 0;
    uint8_t alignment = 0;
    uint8_t shading = 0;
    // Entries not given are default stops ((k + 1) × 1000, type and leader 0).
    std::vector<std::pair<size_t, Tab>> tabs = {};
};

// Always 187 bytes: 12 before the tabs, 40 tabs of 4 bytes, padding up to 180, then 7 more.
inline Bytes para_shape(const ParaShapeFields& s = {}) {
    Bytes b;
    put16(b, s.left);
    put16(b, s.right);
    put16(b, static_cast<uint16_t>(s.indent));
    put16(b, s.line_spacing);
    put16(b, s.after);
    put8(b, 0);
    put8(b, s.alignment);
    std::array<Tab, 40> tabs{};
    for (size_t k = 0; k < 40; ++k) tabs[k].position = static_cast<uint16_t>((k + 1) * 1000);
    // Replaces the whole entry, position included, so a tab given without a position lands at 0
    // and not at its default stop. The index must be below 40.
    for (const auto& [k, t] : s.tabs) tabs[k] = t;
    for (const auto& t : tabs) {
        put8(b, t.type);
        put8(b, t.leader);
        put16(b, t.position);
    }
    b.resize(180, 0);
    put8(b, s.shading);
    put8(b, 0);
    put8(b, 0);
    put16(b, s.before);
    put16(b, 0);
    return b;
}

// The slots of a paragraph's text and the bytes that hold them.
struct Text {
    Bytes bytes;
    // Becomes the paragraph's character count. It is kept apart from the byte size because data
    // behind a special code adds bytes but no slots.
    uint16_t slots = 0;

    Text& code(uint16_t c) {
        put16(bytes, c);
        ++slots;
        return *this;
    }
    // ASCII text, one code per character.
    Text& ascii(std::string_view s) {
        // Going through uint8_t keeps a char above 0x7F from being sign-extended into a code like
        // 0xFF80.
        for (char ch : s) code(static_cast<uint8_t>(ch));
        return *this;
    }
    // A special code with what follows it, covering `n` slots.
    Text& special(uint16_t c, const Bytes& data, uint16_t n) {
        put16(bytes, c);
        put(bytes, data);
        slots = static_cast<uint16_t>(slots + n);
        return *this;
    }
    // The generic 8-byte head (code, u32, code) and the data behind it.
    Text& generic(uint16_t c, uint32_t value = 0, const Bytes& data = {}) {
        Bytes head;
        put32(head, value);
        // The repeated code closes a head of 2 + 4 + 2 bytes, which is exactly 4 slots. A 348-byte
        // picture record behind it adds 348 bytes but no slots.
        put16(head, c);
        put(head, data);
        return special(c, head, 4);
    }
    // The slots of another text after these.
    Text& then(const Text& more) {
        put(bytes, more.bytes);
        slots = static_cast<uint16_t>(slots + more.slots);
        return *this;
    }
    // The end code takes a slot too, so the text "in" counts 3.
    Text& end() { return code(13); }
};

struct Para {
    Text text;
    std::optional<ParaShapeFields> shape;  // present: the header carries it
    CharShapeFields char_shape;
    std::vector<std::array<uint16_t, 7>> lines;
    bool char_shape_flag = false;
    // Written only if char_shape_flag is set.
    std::vector<std::pair<uint16_t, CharShapeFields>> runs;  // slot, shape
    uint8_t flags = 0;
    // Overrides the character count (default: the text's slots).
    std::optional<uint16_t> char_count;
};

// Twelve bytes of header and the 31-byte character shape come first, then the optional paragraph
// shape, the line records, the per-slot shapes and the text.
inline Bytes paragraph(const Para& p) {
    Bytes b;
    // The flag is inverted: 0 says that a paragraph shape follows, 1 that none does.
    put8(b, p.shape ? 0 : 1);
    put16(b, p.char_count.value_or(p.text.slots));
    put16(b, static_cast<uint16_t>(p.lines.size()));
    put8(b, p.char_shape_flag ? 1 : 0);
    put8(b, p.flags);
    put32(b, 0);
    put8(b, 0);
    put(b, char_shape(p.char_shape));
    if (p.shape) put(b, para_shape(*p.shape));
    for (const auto& l : p.lines)
        for (uint16_t v : l) put16(b, v);
    if (p.char_shape_flag) {
        // Each slot gets one byte, 0 if a shape follows and 1 if not. Three slots with a run at
        // slot 1 give 1, then 0 and 31 bytes, then 1: 34 bytes. The loop uses the same count as
        // the header, override included. If two runs name one slot, the later one wins.
        for (uint16_t s = 0; s < p.char_count.value_or(p.text.slots); ++s) {
            const CharShapeFields* run = nullptr;
            for (const auto& [slot, fields] : p.runs)
                if (slot == s) run = &fields;
            put8(b, run ? 0 : 1);
            if (run) put(b, char_shape(*run));
        }
    }
    put(b, p.text.bytes);
    return b;
}

// As long as a paragraph header with its character shape, 12 + 31 bytes; the zeros make its
// character count 0, which ends a list.
inline Bytes end_marker() { return Bytes(43, 0); }

inline Bytes list(const std::vector<Para>& paras) {
    Bytes b;
    for (const auto& p : paras) put(b, paragraph(p));
    put(b, end_marker());
    return b;
}

// A paragraph of ASCII text ending with the paragraph end code.
inline Para text_para(std::string_view s) {
    Para p;
    p.text.ascii(s).end();
    return p;
}

// The stored length covers the data only, not the 8 bytes of id and length.
inline Bytes extra_block(uint32_t id, const Bytes& data) {
    Bytes b;
    put32(b, id);
    put32(b, static_cast<uint32_t>(data.size()));
    put(b, data);
    return b;
}

struct Style {
    std::string name;
    CharShapeFields char_shape;
    ParaShapeFields para_shape;
};

struct Doc {
    uint16_t paper_width = 14882, paper_height = 21047;  // A4
    uint16_t margin_top = 1417, margin_bottom = 1063, margin_left = 2126, margin_right = 2126;
    uint16_t margin_header = 1063, margin_footer = 1063, gutter = 0;
    uint8_t landscape = 0;
    std::array<uint16_t, 4> border_gaps{};
    uint16_t border_kind = 0;
    uint8_t hide_empty_lines = 0;
    bool compressed = false;
    Bytes info_blocks;
    std::optional<uint16_t> info_length;  // default: the size of info_blocks
    std::array<std::vector<std::string>, 7> fonts{{{"A"}, {"B"}, {}, {}, {}, {}, {}}};
    std::vector<Style> styles{{"Normal", {}, {}}};
    Bytes body = list({text_para("")});  // the body paragraph list
    Bytes extra;                         // extra blocks behind it (with their end)
};

// The tables have no offsets and are found by reading in order. Each font name takes 40 bytes, and
// each style 20 + 31 + 187 = 238.
inline Bytes body_of(const Doc& d) {
    Bytes b;
    for (const auto& faces : d.fonts) {
        put16(b, static_cast<uint16_t>(faces.size()));
        for (const auto& f : faces) put(b, field(f, 40));
    }
    put16(b, static_cast<uint16_t>(d.styles.size()));
    for (const auto& s : d.styles) {
        put(b, field(s.name, 20));
        put(b, char_shape(s.char_shape));
        put(b, para_shape(s.para_shape));
    }
    put(b, d.body);
    put(b, d.extra);
    return b;
}

inline Bytes file(const Doc& d) {
    // The signature fills the 30 bytes exactly: 24 characters of text and 6 control bytes.
    Bytes b = field("HWP Document File V3.00 \x1A\x01\x02\x03\x04\x05", 30);
    Bytes info(128, 0);
    info[5] = d.landscape;
    // Height comes before width here, the reverse of their order in Doc. The nine words go to
    // offsets 6 to 22.
    const uint16_t words[] = {d.paper_height, d.paper_width, d.margin_top, d.margin_bottom, d.margin_left,
                              d.margin_right, d.margin_header, d.margin_footer, d.gutter};
    for (size_t i = 0; i < 9; ++i) put_at16(info, 6 + 2 * i, words[i]);
    for (size_t i = 0; i < 4; ++i) put_at16(info, 112 + 2 * i, d.border_gaps[i]);
    put_at16(info, 120, d.border_kind);
    info[122] = d.hide_empty_lines;
    info[124] = d.compressed ? 1 : 0;
    put_at16(info, 126, d.info_length.value_or(static_cast<uint16_t>(d.info_blocks.size())));
    put(b, info);
    put(b, Bytes(1008, 0));
    put(b, d.info_blocks);
    const Bytes body = body_of(d);
    // Only the body is compressed. The first 30 + 128 + 1008 bytes and the info blocks stay plain,
    // since the flag at info[124] has to be readable before anything is inflated.
    put(b, d.compressed ? base::deflate(body, base::InflateFormat::Raw) : body);
    return b;
}

}  // namespace drel::hwp3::fixture

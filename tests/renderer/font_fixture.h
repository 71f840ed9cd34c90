/*
 * The font is assembled in two steps: each table is first built as its own byte buffer, filled
 * from the spec, then a directory and the padded table bodies are joined into one vector. The
 * spec's character map ties the tables together, since its iteration order gives both the metrics
 * order and the glyph ids. Values are written big-endian, as TrueType requires. Optional spec
 * fields decide whether their table appears at all.
 */
#pragma once
// Builds small TrueType files in memory for the embedded-font tests.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace drel::testing {

struct FontSpec {
    uint16_t units_per_em = 2048;
    // Character -> advance; glyph ids are assigned in map order from 1.
    std::map<char32_t, uint16_t> advances;
    std::vector<std::u16string> family_names{u"Fixture Sans"};
    std::optional<size_t> os2_length = 96;  // nothing: no OS/2 table
    uint16_t weight = 400;
    uint16_t fs_selection = 0;
    // Written unchanged as 16.16 fixed point, so -12 degrees is -12 * 65536 = -786432.
    std::optional<int32_t> italic_angle;  // nothing: no post table
};

inline void put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
inline void put32(std::vector<uint8_t>& b, uint32_t v) {
    put16(b, uint16_t(v >> 16));
    put16(b, uint16_t(v));
}

inline std::vector<uint8_t> build_font(const FontSpec& spec) {
    std::map<uint32_t, std::vector<uint8_t>> tables;  // tag -> data (sorted by tag)
    // The extra glyph is .notdef, glyph 0, so an empty map still gives one glyph.
    const uint16_t glyphs = uint16_t(spec.advances.size() + 1);

    std::vector<uint8_t> head(54, 0);
    head[0] = 0; head[1] = 1;  // version 1.0
    head[12] = 0x5F; head[13] = 0x0F; head[14] = 0x3C; head[15] = 0xF5;
    head[18] = uint8_t(spec.units_per_em >> 8);
    head[19] = uint8_t(spec.units_per_em);
    tables[0x68656164] = head;

    std::vector<uint8_t> hhea(36, 0);
    hhea[1] = 1;
    // The metrics count equals the glyph count, so hmtx needs a full advance and bearing pair for
    // every glyph.
    hhea[34] = uint8_t(glyphs >> 8);
    hhea[35] = uint8_t(glyphs);
    tables[0x68686561] = hhea;

    std::vector<uint8_t> maxp;
    put32(maxp, 0x00005000);
    put16(maxp, glyphs);
    tables[0x6D617870] = maxp;

    std::vector<uint8_t> hmtx;
    put16(hmtx, spec.units_per_em / 2);  // .notdef
    put16(hmtx, 0);
    for (const auto& [c, adv] : spec.advances) {
        put16(hmtx, adv);
        put16(hmtx, 0);
    }
    tables[0x686D7478] = hmtx;

    // cmap: one format 12 subtable (3, 10) listing every character.
    std::vector<uint8_t> cmap;
    put16(cmap, 0);
    put16(cmap, 1);
    put16(cmap, 3);
    put16(cmap, 10);
    put32(cmap, 12);
    put16(cmap, 12);
    put16(cmap, 0);
    // The length covers the 16-byte subtable header and 12 bytes per group: two characters give
    // 40.
    put32(cmap, uint32_t(16 + 12 * spec.advances.size()));
    put32(cmap, 0);
    put32(cmap, uint32_t(spec.advances.size()));
    // Must walk the map in the same order as the hmtx loop, or characters would get each other's
    // advances.
    uint32_t gid = 1;
    for (const auto& [c, adv] : spec.advances) {
        put32(cmap, c);
        put32(cmap, c);
        put32(cmap, gid++);
    }
    tables[0x636D6170] = cmap;

    std::vector<uint8_t> name;
    std::vector<uint8_t> storage;
    put16(name, 0);
    put16(name, uint16_t(spec.family_names.size()));
    // Strings start after the 6-byte header and 12-byte records, at 30 for two names; each
    // record's offset counts from there.
    put16(name, uint16_t(6 + 12 * spec.family_names.size()));
    for (const auto& n : spec.family_names) {
        put16(name, 3);
        put16(name, 1);
        put16(name, 0x409);
        put16(name, 1);
        put16(name, uint16_t(n.size() * 2));
        put16(name, uint16_t(storage.size()));
        for (char16_t u : n) put16(storage, u);
    }
    name.insert(name.end(), storage.begin(), storage.end());
    tables[0x6E616D65] = name;

    if (spec.os2_length) {
        std::vector<uint8_t> os2(*spec.os2_length, 0);
        // A short length leaves out the fields it cannot hold: 10 bytes carry the weight but not
        // the selection flags.
        if (os2.size() >= 6) {
            os2[4] = uint8_t(spec.weight >> 8);
            os2[5] = uint8_t(spec.weight);
        }
        if (os2.size() >= 64) {
            os2[62] = uint8_t(spec.fs_selection >> 8);
            os2[63] = uint8_t(spec.fs_selection);
        }
        tables[0x4F532F32] = os2;
    }
    if (spec.italic_angle) {
        std::vector<uint8_t> post;
        put32(post, 0x00030000);
        put32(post, uint32_t(*spec.italic_angle));
        post.resize(32, 0);
        tables[0x706F7374] = post;
    }

    std::vector<uint8_t> out;
    put32(out, 0x00010000);
    put16(out, uint16_t(tables.size()));
    put16(out, 0);
    put16(out, 0);
    put16(out, 0);
    // Offsets count from the start of the file, past the directory: seven tables put the first at
    // 12 + 112 = 124.
    size_t offset = 12 + 16 * tables.size();
    std::vector<uint8_t> body;
    for (const auto& [tag, data] : tables) {
        put32(out, tag);
        put32(out, 0);
        put32(out, uint32_t(offset + body.size()));
        // The length is taken before padding, so a 54-byte table records 54 though the next one
        // starts 56 bytes on.
        put32(out, uint32_t(data.size()));
        body.insert(body.end(), data.begin(), data.end());
        while (body.size() % 4) body.push_back(0);
    }
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

}  // namespace drel::testing

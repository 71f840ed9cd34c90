/*
 * Reads TrueType and OpenType fonts straight from their bytes. Parsing comes first and splits a
 * font into views of its tables; the other functions use that face to map characters to glyphs,
 * find advance widths and extract names. The face points into the caller's bytes, so these must
 * outlive it. Character lookup picks one cmap subtable by rank and hands it to the reader for its
 * format.
 */
#include "renderer/sfnt.h"

#include <algorithm>

#include "base/utf.h"

namespace drel::text::sfnt {
namespace {

// Gives 0 when the two bytes don't fit, so an empty table reads as having no entries: with no name
// table the count is 0 and the loop in names never runs.
uint16_t be16(std::span<const uint8_t> b, size_t off) {
    if (off + 2 > b.size()) return 0;
    return static_cast<uint16_t>((b[off] << 8) | b[off + 1]);
}

uint32_t be32(std::span<const uint8_t> b, size_t off) {
    if (off + 4 > b.size()) return 0;
    return (uint32_t{b[off]} << 24) | (uint32_t{b[off + 1]} << 16) | (uint32_t{b[off + 2]} << 8) | b[off + 3];
}

constexpr uint32_t tag(char a, char b, char c, char d) {
    return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) |
           uint32_t(uint8_t(d));
}

std::span<const uint8_t> sub(std::span<const uint8_t> b, size_t off, size_t len) {
    // The length is compared with what is left after off, so no sum can wrap. A range that doesn't
    // fit gives an empty span, not a shortened one.
    if (off > b.size() || len > b.size() - off) return {};
    return b.subspan(off, len);
}

// Format 4: segment mapping to delta values (BMP only).
std::optional<uint16_t> lookup_format4(std::span<const uint8_t> t, char32_t c) {
    if (c > 0xFFFF) return std::nullopt;
    const size_t seg_x2 = be16(t, 6);
    const size_t segs = seg_x2 / 2;
    // Each array holds one 16-bit value per segment, with two padding bytes after the end codes.
    // With 4 segments seg_x2 is 8, so ends begin at 14, starts at 24, deltas at 32 and range
    // offsets at 40.
    const size_t ends = 14, starts = ends + seg_x2 + 2, deltas = starts + seg_x2, range_offs = deltas + seg_x2;
    if (range_offs + seg_x2 > t.size()) return std::nullopt;
    // Binary search for the first segment whose end >= c.
    size_t lo = 0, hi = segs;
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (be16(t, ends + 2 * mid) < c)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo >= segs) return std::nullopt;
    const uint16_t start = be16(t, starts + 2 * lo);
    if (c < start) return std::nullopt;
    const uint16_t delta = be16(t, deltas + 2 * lo);
    const uint16_t range_off = be16(t, range_offs + 2 * lo);
    uint16_t g;
    if (range_off == 0) {
        // The sum is meant to wrap at 65536, which lets delta act as a negative number: 0x41 +
        // 0xFFE2 is 0x10023, kept as glyph 0x23.
        g = static_cast<uint16_t>(c + delta);
    } else {
        // The offset counts from its own entry, not from the table's start. With range_offs 40,
        // segment 1, range_off 6 and c two past start, the glyph is read at 40 + 2 + 6 + 4 = 52.
        const size_t at = range_offs + 2 * lo + range_off + 2 * (c - start);
        if (at + 2 > t.size()) return std::nullopt;
        g = be16(t, at);
        // 0 means no glyph; adding delta to it would make it look like a real one.
        if (g != 0) g = static_cast<uint16_t>(g + delta);
    }
    if (g == 0) return std::nullopt;
    return g;
}

// Format 12: segmented coverage (full Unicode).
std::optional<uint16_t> lookup_format12(std::span<const uint8_t> t, char32_t c) {
    // Held in 64 bits so that 16 + n * 12 cannot wrap for a huge count and pass the size check.
    const uint64_t n = be32(t, 12);
    if (16 + n * 12 > t.size()) return std::nullopt;
    size_t lo = 0, hi = static_cast<size_t>(n);
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (be32(t, 16 + 12 * mid + 4) < c)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo >= n) return std::nullopt;
    const uint32_t first = be32(t, 16 + 12 * lo);
    if (c < first) return std::nullopt;
    // A group is 12 bytes: first character, last character, glyph of the first. A group starting
    // at 0x1F600 with glyph 500 gives 503 for 0x1F603.
    const uint64_t g = uint64_t{be32(t, 16 + 12 * lo + 8)} + (c - first);
    if (g == 0 || g > 0xFFFF) return std::nullopt;
    return static_cast<uint16_t>(g);
}

// Format 6: trimmed table (BMP).
std::optional<uint16_t> lookup_format6(std::span<const uint8_t> t, char32_t c) {
    const uint32_t first = be16(t, 6), count = be16(t, 8);
    // c < first is tested first because c - first is unsigned and would wrap. With first 32 and
    // count 95, characters 32 to 126 are covered, and 65 is read at 10 + 2 * 33 = 76.
    if (c < first || c - first >= count || 10 + 2 * size_t{count} > t.size()) return std::nullopt;
    const uint16_t g = be16(t, 10 + 2 * (c - first));
    if (g == 0) return std::nullopt;
    return g;
}

// Format 0: byte encoding table.
std::optional<uint16_t> lookup_format0(std::span<const uint8_t> t, char32_t c) {
    if (c > 0xFF || 6 + 256 > t.size()) return std::nullopt;
    const uint16_t g = t[6 + c];
    if (g == 0) return std::nullopt;
    return g;
}

struct Subtable {
    std::span<const uint8_t> data;
    uint16_t format = 0;
    bool symbol = false;
};

// Chooses the subtable: full-repertoire Unicode first, then BMP Unicode, then
// the Windows symbol encoding.
std::optional<Subtable> best_subtable(std::span<const uint8_t> cmap) {
    const uint16_t n = be16(cmap, 2);
    int best_rank = 0;
    Subtable best;
    for (size_t i = 0; i < n; ++i) {
        const size_t rec = 4 + 8 * i;
        if (rec + 8 > cmap.size()) break;
        const uint16_t platform = be16(cmap, rec), encoding = be16(cmap, rec + 2);
        const uint32_t off = be32(cmap, rec + 4);
        if (off >= cmap.size()) continue;
        const auto rest = cmap.subspan(off);
        const uint16_t format = be16(rest, 0);
        size_t len;
        if (format == 12 || format == 13)
            len = be32(rest, 4);
        else
            len = be16(rest, 2);
        // A stated length running past the table is cut to what remains, not refused; the lookups
        // check for the size they need.
        const auto data = sub(cmap, off, std::min<size_t>(len, rest.size()));
        int rank = 0;
        const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        if (unicode && format == 12) rank = 5;
        else if (unicode && format == 4) rank = 4;
        else if (unicode && (format == 6 || format == 0)) rank = 3;
        else if (platform == 3 && encoding == 0 && (format == 4 || format == 6)) rank = 2;
        else if (platform == 1 && encoding == 0 && (format == 0 || format == 6)) rank = 1;
        // Strictly greater, so the earliest record wins among equals, and a subtable of rank 0,
        // such as format 13, is not chosen.
        if (rank > best_rank) {
            best_rank = rank;
            best = Subtable{data, format, platform == 3 && encoding == 0};
        }
    }
    if (best_rank == 0) return std::nullopt;
    return best;
}

std::optional<uint16_t> lookup(const Subtable& st, char32_t c) {
    switch (st.format) {
        case 0: return lookup_format0(st.data, c);
        case 4: return lookup_format4(st.data, c);
        case 6: return lookup_format6(st.data, c);
        case 12: return lookup_format12(st.data, c);
        default: return std::nullopt;
    }
}

}  // namespace

std::optional<Face> parse(std::span<const uint8_t> bytes) {
    size_t dir = 0;
    uint32_t version = be32(bytes, 0);
    if (bytes.size() < 12) return std::nullopt;
    if (version == tag('t', 't', 'c', 'f')) {
        if (be32(bytes, 8) == 0) return std::nullopt;  // no faces
        // A collection lists the offsets of its faces from byte 12 on; the first face is taken.
        dir = be32(bytes, 12);
        version = be32(bytes, dir);
    }
    if (version != 0x00010000 && version != tag('O', 'T', 'T', 'O') && version != tag('t', 'r', 'u', 'e'))
        return std::nullopt;
    const uint16_t tables = be16(bytes, dir + 4);
    if (dir + 12 + size_t{tables} * 16 > bytes.size()) return std::nullopt;
    Face face;
    bool has_head = false;
    for (size_t i = 0; i < tables; ++i) {
        const size_t rec = dir + 12 + 16 * i;
        const uint32_t t = be32(bytes, rec);
        const size_t off = be32(bytes, rec + 8), len = be32(bytes, rec + 12);
        // Table offsets count from the start of the bytes even in a collection, so dir is not
        // added. A table that doesn't fit is treated as absent, which ends the parse only for
        // head.
        const bool ok = off <= bytes.size() && len <= bytes.size() - off;
        const auto data = ok ? bytes.subspan(off, len) : std::span<const uint8_t>{};
        switch (t) {
            case tag('h', 'e', 'a', 'd'): if (ok) { face.head = data; has_head = true; } break;
            case tag('h', 'h', 'e', 'a'): if (ok) face.hhea = data; break;
            case tag('h', 'm', 't', 'x'): if (ok) face.hmtx = data; break;
            case tag('m', 'a', 'x', 'p'): if (ok) face.maxp = data; break;
            case tag('c', 'm', 'a', 'p'): if (ok) face.cmap = data; break;
            case tag('n', 'a', 'm', 'e'): if (ok) face.name = data; break;
            case tag('O', 'S', '/', '2'): if (ok) { face.os2 = data; face.has_os2 = true; } break;
            case tag('p', 'o', 's', 't'): if (ok) { face.post = data; face.has_post = true; } break;
            default: break;
        }
    }
    if (!has_head || face.head.size() < 54) return std::nullopt;
    face.units_per_em = be16(face.head, 18);
    if (face.units_per_em < 16 || face.units_per_em > 16384) return std::nullopt;
    return face;
}

std::optional<uint16_t> glyph_index(const Face& face, char32_t c) {
    const auto st = best_subtable(face.cmap);
    if (!st) return std::nullopt;
    auto g = lookup(*st, c);
    // Symbol-encoded fonts place their glyphs at U+F000 + code.
    if (!g && st->symbol && c <= 0xFF) g = lookup(*st, 0xF000 + c);
    // Valid indexes lie below the glyph count at offset 4 of maxp. When maxp is absent or too
    // short, the index is returned unchecked.
    if (g && face.maxp.size() >= 6 && *g >= be16(face.maxp, 4)) return std::nullopt;
    return g;
}

std::optional<uint16_t> glyph_advance(const Face& face, uint16_t glyph) {
    if (face.hhea.size() < 36) return std::nullopt;
    const uint16_t metrics = be16(face.hhea, 34);
    if (metrics == 0) return std::nullopt;
    // Records are 4 bytes, advance first, and glyphs past the last record share its advance: with
    // 3 metrics, glyph 10 uses record 2, read at byte 8.
    const size_t index = std::min<size_t>(glyph, metrics - 1u);
    if (index * 4 + 2 > face.hmtx.size()) return std::nullopt;
    return be16(face.hmtx, index * 4);
}

// Names come out in the table's order, not that of ids, and one id can give several entries, since
// a font may store it per platform and language.
std::vector<std::string> names(const Face& face, std::span<const uint16_t> ids) {
    std::vector<std::string> out;
    const auto& t = face.name;
    const uint16_t count = be16(t, 2);
    const size_t storage = be16(t, 4);
    for (size_t i = 0; i < count; ++i) {
        const size_t rec = 6 + 12 * i;
        if (rec + 12 > t.size()) break;
        const uint16_t platform = be16(t, rec), encoding = be16(t, rec + 2), id = be16(t, rec + 6);
        if (std::ranges::find(ids, id) == ids.end()) continue;
        const bool utf16 = platform == 0 || (platform == 3 && (encoding == 0 || encoding == 1 || encoding == 10));
        if (!utf16) continue;
        const auto bytes = sub(t, storage + be16(t, rec + 10), be16(t, rec + 8));
        // A string outside the table came back from sub as an empty span, which the size
        // comparison catches.
        if (bytes.size() != be16(t, rec + 8) || bytes.size() % 2 != 0) continue;
        std::vector<uint16_t> units(bytes.size() / 2);
        for (size_t k = 0; k < units.size(); ++k) units[k] = be16(bytes, 2 * k);
        if (auto text = base::utf16_to_utf8_strict(units)) out.push_back(std::move(*text));
    }
    return out;
}

}  // namespace drel::text::sfnt

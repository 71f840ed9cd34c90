// Object records: brushes, fonts, pens, palettes, regions and pattern
// brushes, each case one row.
#include <string>

#include <gtest/gtest.h>

#include "wmf/parser/object_records.h"
#include "wmf/wmf_bytes.h"

namespace drel::wmf {
namespace {

using testing::Bytes;
using Kind = WmfParseError::Kind;

// The record's words for a body of `body` bytes after the 6-byte header.
uint32_t words(const Bytes& body) { return static_cast<uint32_t>((body.b.size() + 6 + 1) / 2); }

TEST(WmfObjects, PenStyleFallsBackPartByPart) {
    struct Case {
        uint16_t style, line, cap, join;
    };
    const Case cases[] = {{0x3F0F, 0, 0x0200, 0x2000}, {0x1105, 5, 0x0100, 0x1000}, {0x0008, 8, 0, 0}, {0x0209, 0, 0x0200, 0}};
    for (const auto& c : cases) {
        Bytes b;
        // The colour bytes 1, 2, 3, 0 are read low byte first, which gives the 0x030201 checked
        // below.
        b.u16(c.style).i16(3).i16(0).raw({1, 2, 3, 0});
        WmfCursor cur(b.b);
        auto r = read_meta_createpenindirect(cur, 6, words(b), record_type::META_CREATEPENINDIRECT);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->fields.line_style, c.line) << c.style;
        EXPECT_EQ(r->fields.end_cap, c.cap) << c.style;
        EXPECT_EQ(r->fields.join, c.join) << c.style;
        EXPECT_EQ(r->fields.width_x, 3);
        EXPECT_EQ(r->fields.color, 0x030201u);
    }
}

// A brush is 2 bytes of style, 4 of colour and 2 of hatch. The hatch is checked for style 2, where
// 5 passes and 6 does not. Styles 4 and 9 are refused by name, and 10 as an unknown value.
TEST(WmfObjects, LogBrushStyles) {
    struct Case {
        std::vector<uint8_t> bytes;
        // A null error marks a row that must succeed; brush is compared in those rows alone and
        // stays at its default in the others.
        const char* error;
        LogBrush brush;
    };
    const Case cases[] = {
        {Bytes{}.u16(0).raw({9, 8, 7, 0}).u16(0).b, nullptr, {0, 0x070809, 0}},
        {Bytes{}.u16(2).raw({9, 8, 7, 0}).u16(5).b, nullptr, {2, 0x070809, 5}},
        {Bytes{}.u16(1).zeros(6).b, nullptr, {1, 0, 0}},
        {Bytes{}.u16(6).zeros(6).b, nullptr, {6, 0, 0}},
        {Bytes{}.u16(2).raw({9, 8, 7, 0}).u16(6).b, "unexpected value as HatchStyle: 0x0006", {}},
        {Bytes{}.u16(4).zeros(6).b, "BrushStyle BS_INDEXED", {}},
        {Bytes{}.u16(9).zeros(6).b, "BrushStyle BS_MONOPATTERN", {}},
        {Bytes{}.u16(10).zeros(6).b, "unexpected value as BrushStyle: 0x000A", {}},
    };
    for (const auto& c : cases) {
        WmfCursor cur(c.bytes);
        auto r = read_log_brush(cur);
        if (c.error) {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().message, c.error);
        } else {
            ASSERT_TRUE(r);
            EXPECT_EQ(r->value, c.brush);
            // The count is 8 for the styles whose colour and hatch are plain zeros as well.
            EXPECT_EQ(r->count, 8u);
        }
    }
}

// The defaults are accepted by the reader, so a case names just the field it tests.
struct FontFields {
    uint8_t italic = 0, charset = 0, out_precision = 0, clip = 0, quality = 0, pitch_family = 0;
    // Written exactly as given, so the bytes must include the closing zero when a case wants one.
    std::vector<uint8_t> face{'A', 'r', 'i', 'a', 'l', 0};
};

// The fixed part is 18 bytes: five 16-bit fields and eight single bytes. The face name follows
// without any padding, so a caller that needs whole words has to add a byte itself.
Bytes font_body(const FontFields& f) {
    Bytes b;
    b.i16(-12).i16(0).i16(0).i16(0).i16(400).u8(f.italic).u8(0).u8(0);
    b.u8(f.charset).u8(f.out_precision).u8(f.clip).u8(f.quality).u8(f.pitch_family).raw(f.face);
    return b;
}

// The last byte carries the family in its high four bits and the pitch in its low two. 0x36 gives
// family 3 and pitch 2, so the bit worth 4 is ignored. 0x63 has a bad family and a bad pitch, and
// the error names the family, which is therefore checked first.
TEST(WmfObjects, FontFieldChecks) {
    struct Case {
        FontFields f;
        const char* error;
    };
    const Case cases[] = {
        {{.clip = 0x12}, "unexpected value as ClipPrecision: 0x12"},
        {{.clip = 0x10}, nullptr},
        {{.pitch_family = 0x36}, nullptr},
        {{.pitch_family = 0x63}, "unexpected value as FamilyFont: 0x06"},
        {{.pitch_family = 0x23}, "unexpected value as PitchFont: 0x03"},
        {{.out_precision = 2}, "unexpected value as OutPrecision: 0x02"},
        {{.quality = 6}, "unexpected value as FontQuality: 0x06"},
        {{.charset = 3}, "unexpected value as CharacterSet: 0x03"},
    };
    for (const auto& c : cases) {
        const Bytes b = font_body(c.f);
        WmfCursor cur(b.b);
        auto r = read_meta_createfontindirect(cur, 6, words(b), record_type::META_CREATEFONTINDIRECT);
        if (c.error) {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().kind, Kind::UnexpectedEnumValue);
            EXPECT_EQ(r.error().message, c.error);
        } else {
            ASSERT_TRUE(r) << r.error().message;
        }
    }
    // An italic byte of 1 turns italics on, but 0xFF does not: a test for a nonzero byte would get
    // this wrong.
    for (const auto& [byte, italic] : {std::pair{uint8_t{0xFF}, false}, std::pair{uint8_t{1}, true}}) {
        const Bytes b = font_body({.italic = byte, .pitch_family = 0x36});
        WmfCursor cur(b.b);
        auto r = read_meta_createfontindirect(cur, 6, words(b), record_type::META_CREATEFONTINDIRECT);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->fields.italic, italic);
        EXPECT_EQ(r->fields.family, 3);
        EXPECT_EQ(r->fields.pitch, 2);
    }
}

// Covers what the reader derives from a face name: the decoded name, other names to try, and a
// charset that the name can override.
TEST(WmfObjects, FaceNamesAndSymbolFonts) {
    // Without the zero a name can fill the field completely, as the 32 x characters do, and must
    // still come back whole.
    auto face = [](std::string s, bool zero = true) {
        std::vector<uint8_t> v(s.begin(), s.end());
        if (zero) v.push_back(0);
        return v;
    };
    struct Case {
        std::vector<uint8_t> face;
        uint8_t charset;
        const char* name;
        std::vector<std::string> alternates;
        // Both Symbol and MT Symbol turn charset 0 into 2, but the latter also gains Symbol as an
        // alternate. The Korean name is decoded with charset 129, and its alternate is the same
        // four bytes taken one byte to a character.
        uint8_t charset_after;
    };
    const Case cases[] = {
        {face("Wingdings"), 0, "Wingdings", {}, 0},
        {face("Symbol"), 0, "Symbol", {}, 2},
        {face("MT Symbol"), 0, "MT Symbol", {"Symbol"}, 2},
        {face(std::string(32, 'x'), false), 0, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", {}, 0},
        {face("Arial"), 0, "Arial", {}, 0},
        {{0xB1, 0xBC, 0xB8, 0xB2, 0}, 129, "굴림", {"±¼¸²"}, 129},
    };
    for (const auto& c : cases) {
        Bytes b = font_body({.charset = c.charset, .face = c.face});
        // words() rounds up, so an odd body would declare one byte more than it has: Symbol with
        // its zero makes 18 + 7 = 25 bytes, and the size would promise 26.
        if (b.b.size() % 2) b.u8(0);  // whole words
        WmfCursor cur(b.b);
        auto r = read_meta_createfontindirect(cur, 6, words(b), record_type::META_CREATEFONTINDIRECT);
        ASSERT_TRUE(r) << c.name << ": " << r.error().message;
        EXPECT_EQ(r->fields.facename, c.name);
        EXPECT_EQ(r->fields.alternate_facenames, c.alternates) << c.name;
        EXPECT_EQ(r->fields.charset, c.charset_after) << c.name;
    }
}

TEST(WmfObjects, FontStaysInsideItsRecord) {
    // Too short for the 18 fixed bytes: the next record's bytes are not read.
    Bytes b = font_body({});
    // Ten bytes and the header make 16, so words(b) is 8 and the declared end falls exactly at the
    // cut.
    b.b.resize(10);
    // A copy, so that words(b) below still measures the short record and not the bytes added after
    // it.
    Bytes stream = b;
    stream.u32(3).u16(0);  // META_EOF after it
    WmfCursor cur(stream.b);
    auto r = read_meta_createfontindirect(cur, 6, words(b), record_type::META_CREATEFONTINDIRECT);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, Kind::NotEnoughBytes);
    // The cursor stops at the end of its own record, although six more bytes are there to be read.
    EXPECT_EQ(cur.position(), 10u);

    // Ending right after them: an empty face name.
    Bytes exact = font_body({.face = {}});
    // The body is the 18 fixed bytes and nothing else, so the size leaves no room for a name.
    WmfCursor cur2(exact.b);
    auto e = read_meta_createfontindirect(cur2, 6, words(exact), record_type::META_CREATEFONTINDIRECT);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->fields.facename, "");

    // Five face-name bytes, no zero: those five.
    Bytes five = font_body({.face = {'C', 'o', 'u', 'r', 'i'}});
    five.u8(0);  // pads the record to whole words; read into the field
    WmfCursor cur3(five.b);
    auto f = read_meta_createfontindirect(cur3, 6, words(five), record_type::META_CREATEFONTINDIRECT);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->fields.facename, "Couri");
}

TEST(WmfObjects, RegionsAndScans) {
    // Writes 22 bytes of fixed fields with the rectangle 0, 0, 10, 10, then the scans as the case
    // built them. The scan count is given separately, so a case can make it disagree with the
    // data.
    auto region = [](uint16_t object_type, int16_t scan_count, const Bytes& scans) {
        Bytes b;
        b.u16(0).u16(object_type).u32(1).u16(30).i16(scan_count).u16(1).i16(0).i16(0).i16(10).i16(10).raw(scans.b);
        return b;
    };
    struct Case {
        Bytes bytes;
        const char* error;
        size_t scans;
    };
    // A scan is a count, its top and bottom, that many 16-bit values, and the count once more: 2,
    // 0, 5, 1, 9, 2 is one sound scan. An odd count fails, as does a closing count that differs
    // from the first. A scan count of -2 is refused as negative, not taken as 65534.
    const Case cases[] = {
        {region(6, 0, {}), nullptr, 0},
        {region(5, 0, {}), "The object_type field must be 0x0006", 0},
        {region(6, 1, Bytes{}.u16(2).u16(0).u16(5).u16(1).u16(9).u16(2)), nullptr, 1},
        {region(6, 1, Bytes{}.u16(3).u16(0).u16(5).zeros(8)), "The count field `3` must be even value", 0},
        {region(6, 1, Bytes{}.u16(2).u16(0).u16(5).u16(1).u16(9).u16(4)),
         "The count field `2` and count2 field `4` must have same value", 0},
        {region(6, -2, {}), "The scan_count field `-2` must not be negative", 0},
    };
    for (const auto& c : cases) {
        WmfCursor cur(c.bytes.b);
        auto r = read_meta_createregion(cur, 6, words(c.bytes), record_type::META_CREATEREGION);
        if (c.error) {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().kind, Kind::MismatchedField);
            EXPECT_EQ(r.error().message, c.error);
        } else {
            ASSERT_TRUE(r) << r.error().message;
            EXPECT_EQ(r->fields.scans.size(), c.scans);
            EXPECT_EQ(r->fields.bounding_rectangle, (WmfRect{0, 0, 10, 10}));
        }
    }
}

TEST(WmfObjects, PatternBrushes) {
    // Two bytes to a row and 8 rows make 16 bytes of pattern. A height of -8 gives an empty
    // pattern, so the record holds none.
    for (const auto& [height, pattern] : {std::pair{int16_t{8}, size_t{16}}, std::pair{int16_t{-8}, size_t{0}}}) {
        Bytes b;
        b.i16(0).i16(8).i16(height).i16(2).u8(1).u8(1).zeros(4).zeros(18).zeros(pattern);
        WmfCursor cur(b.b);
        auto r = read_meta_createpatternbrush(cur, 6, words(b), record_type::META_CREATEPATTERNBRUSH);
        ASSERT_TRUE(r) << r.error().message;
        EXPECT_EQ(r->fields.pattern.size(), pattern);
        // Shows that the reader passed the 18 bytes of padding and the pattern, with nothing left
        // over.
        EXPECT_TRUE(cur.at_end());
    }
    struct Case {
        uint16_t style, usage, style_after, usage_after;
    };
    // Style 3 is kept but its usage 1 becomes 0. Styles 0 and 5 both become 6 and keep the usage
    // they came with.
    for (const auto& c : {Case{3, 1, 3, 0}, Case{0, 1, 6, 1}, Case{5, 0, 6, 0}}) {
        Bytes b;
        b.u16(c.style).u16(c.usage);
        testing::info_header(b, {.width = 1, .height = 1, .bit_count = 1});
        // The colour table follows the usage the reader settles on, not the one in the record: two
        // 16-bit indices for 1, two 4-byte colours otherwise. A reader going by the stored usage
        // would take the wrong number of bytes for the table.
        if (c.usage_after == 1) b.u16(0).u16(1);
        else b.quad(0, 0, 0).quad(255, 255, 255);
        // One pixel of 1 bit, filled up to the 4-byte boundary on which a bitmap row ends.
        b.zeros(4);
        WmfCursor cur(b.b);
        auto r = read_meta_dibcreatepatternbrush(cur, 6, words(b), record_type::META_DIBCREATEPATTERNBRUSH);
        ASSERT_TRUE(r) << r.error().message;
        EXPECT_EQ(r->fields.style, c.style_after);
        EXPECT_EQ(r->fields.color_usage, c.usage_after);
        EXPECT_EQ(r->fields.dib.bitmap_buffer.size(), 4u);
    }
    Bytes bad;
    bad.u16(10).u16(0);
    WmfCursor cur(bad.b);
    // The body ends after these two fields although 20 words are declared, and the style is still
    // what gets reported, so it is checked before any bitmap is read.
    EXPECT_EQ(read_meta_dibcreatepatternbrush(cur, 6, 20, record_type::META_DIBCREATEPATTERNBRUSH).error().message,
              "unexpected value as BrushStyle: 0x000A");
}

TEST(WmfObjects, PaletteStartAndIndexRecords) {
    Bytes pal;
    pal.u16(0).u16(1).raw({1, 2, 3, 0});
    WmfCursor c1(pal.b);
    EXPECT_EQ(read_meta_createpalette(c1, 6, words(pal), record_type::META_CREATEPALETTE).error().message,
              "The start field in the palette object must be `0x0300`, but `0x0000`");
    Bytes ok;
    ok.u16(0x0300).u16(1).raw({1, 2, 3, 0});
    WmfCursor c2(ok.b);
    EXPECT_TRUE(read_meta_createpalette(c2, 6, words(ok), record_type::META_CREATEPALETTE));

    Bytes idx;
    idx.u16(7);
    WmfCursor c3(idx.b);
    // Four words are 8 bytes: the header and the index.
    auto d = read_meta_deleteobject(c3, 6, 4, record_type::META_DELETEOBJECT);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->fields, 7);
    WmfCursor c4(idx.b);
    // The fields would be readable, but the function word belongs to another record, and the
    // reader refuses it.
    EXPECT_FALSE(read_meta_selectobject(c4, 6, 4, record_type::META_SELECTCLIPREGION));
}

}  // namespace
}  // namespace drel::wmf

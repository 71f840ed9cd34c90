// The reading core of metafiles: primitives and their failures, the two
// headers, ColorRef and palettes, the record reader pattern and raster
// operations.
#include <cstdio>

#include <gtest/gtest.h>

#include "wmf/parser/records.h"
#include "wmf/parser/ternary_raster_operation.h"
#include "wmf/wmf_bytes.h"

namespace drel::wmf {
namespace {

using testing::Bytes;
using Kind = WmfParseError::Kind;

std::string fmt_hex8(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", v);
    return buf;
}

TEST(WmfPrimitives, ShortReadsNameWantedAndObtained) {
    struct Case {
        size_t input;
        int which;  // 0 u32, 1 u16, 2 u8, 3 array6, 4 array18
        const char* message;
        size_t left;
    };
    const Case cases[] = {
        {0, 0, "expected 4 bytes read, but 0 bytes read", 0},
        {3, 0, "expected 4 bytes read, but 3 bytes read", 0},
        {1, 1, "expected 2 bytes read, but 1 bytes read", 0},
        {0, 2, "expected 1 bytes read, but 0 bytes read", 0},
        {5, 3, "expected 6 bytes read, but 5 bytes read", 0},
        {17, 4, "expected 18 bytes read, but 17 bytes read", 0},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> in(c.input, 0xAB);
        WmfCursor cur(in);
        WmfParseError e;
        switch (c.which) {
            case 0: e = read_u32(cur).error(); break;
            case 1: e = read_u16(cur).error(); break;
            case 2: e = read_u8(cur).error(); break;
            case 3: e = read_byte_array6(cur).error(); break;
            default: e = read_byte_array18(cur).error(); break;
        }
        EXPECT_EQ(e.kind, Kind::NotEnoughBytes);
        EXPECT_EQ(e.message, c.message);
        EXPECT_EQ(cur.remaining(), c.left) << "a short read keeps what it took";
    }
}

TEST(WmfPrimitives, ValuesAreLittleEndianWithTheirCounts) {
    const std::vector<uint8_t> in{0x34, 0x12, 0xFE, 0xFF, 0x78, 0x56, 0x34, 0x12};
    WmfCursor cur(in);
    auto a = read_u16(cur);
    auto b = read_i16(cur);
    auto c = read_u32(cur);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->value, 0x1234);
    EXPECT_EQ(b->value, -2);
    EXPECT_EQ(c->value, 0x12345678u);
    EXPECT_EQ(a->count + b->count + c->count, 8u);
}

TEST(WmfPrimitives, ReadBytesBoundsItsBufferByTheInput) {
    std::vector<uint8_t> in(70000, 7);
    WmfCursor cur(in);
    auto none = read_bytes(cur, 0);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->value.empty());
    EXPECT_EQ(cur.remaining(), 70000u) << "n = 0 does not touch the input";

    auto e = read_bytes(cur, 100000);
    ASSERT_FALSE(e);
    EXPECT_EQ(e.error().kind, Kind::NotEnoughBytes);
    EXPECT_EQ(e.error().message, "expected 100000 bytes read, but 70000 bytes read");
    EXPECT_TRUE(cur.at_end());

    // A damaged count far beyond the input fails without allocating it.
    WmfCursor cur2(in);
    auto huge = read_bytes(cur2, uint64_t{1} << 62);
    ASSERT_FALSE(huge);
    EXPECT_EQ(huge.error().message, "expected 4611686018427387904 bytes read, but 70000 bytes read");
}

TEST(WmfParseError, TextFormsNameTheKind) {
    const std::pair<WmfParseError, const char*> cases[] = {
        {WmfParseError::not_enough_bytes(4, 3), "failed to read buffer: expected 4 bytes read, but 3 bytes read"},
        {WmfParseError::unsupported("BrushStyle BS_INDEXED"), "not supported: BrushStyle BS_INDEXED"},
        {unexpected_value("MapMode", 9, 4), "unexpected enum value: unexpected value as MapMode: 0x0009"},
        {WmfParseError::mismatched("x"), "unexpected bytes pattern: x"},
    };
    for (const auto& [e, text] : cases) EXPECT_EQ(to_text(e), text);
}

// META_HEADER after its first word: Version, SizeLow, SizeHigh,
// NumberOfObjects, MaxRecord, NumberOfMembers.
std::vector<uint8_t> header_rest(uint16_t version, uint16_t members) {
    return Bytes{}.u16(version).u16(0x1234).u16(0).u16(5).u32(77).u16(members).u16(0xFFFF).b;
}

TEST(WmfHeaders, MetaHeaderChecksTypeVersionAndMembers) {
    struct Case {
        uint32_t first_word;
        uint16_t version;
        uint16_t members;
        const char* error;  // nullptr: accepted
    };
    const Case cases[] = {
        {0x00090001, 0x0300, 0, nullptr},
        {0x00090002, 0x0100, 0, nullptr},
        {0x000C0001, 0x0300, 0, nullptr},  // HeaderSize 12: kept, not used to skip
        {0x00090003, 0x0300, 0, "unexpected value as MetafileType: 0x0003"},
        {0x00090001, 0x0200, 0, "unexpected value as MetafileVersion: 0x0200"},
        {0x00090001, 0x0300, 1, "The number_of_members field should be `0x0000`"},
    };
    for (const auto& c : cases) {
        const auto in = header_rest(c.version, c.members);
        WmfCursor cur(in);
        auto h = read_meta_header(cur, c.first_word);
        if (!c.error) {
            ASSERT_TRUE(h) << h.error().message;
            EXPECT_EQ(h->count, 14u);
            EXPECT_EQ(cur.position(), 14u) << "records start right after the 18 header bytes";
            EXPECT_EQ(h->value.header_size, c.first_word >> 16);
            EXPECT_EQ(h->value.number_of_objects, 5);
            EXPECT_EQ(h->value.max_record, 77u);
        } else {
            ASSERT_FALSE(h);
            EXPECT_EQ(h.error().message, c.error);
            EXPECT_EQ(h.error().kind, c.members ? Kind::MismatchedField : Kind::UnexpectedEnumValue);
        }
    }
}

TEST(WmfHeaders, PlaceableHeaderIsNotValidated) {
    const auto in = Bytes{}.i16(0).i16(-10).i16(20).i16(300).i16(-400).u16(1440).u32(0xDEADBEEF).u16(0x1111).b;
    WmfCursor cur(in);
    auto h = read_placeable_header(cur, kPlaceableKey);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->count, 18u);
    EXPECT_EQ(h->value.bounding_box, (WmfRect{-10, 20, 300, -400}));
    EXPECT_EQ(h->value.reserved, 0xDEADBEEFu);
    EXPECT_EQ(h->value.checksum, 0x1111);
}

TEST(WmfHeaders, ColorRefDropsReservedAndPaletteChecksFlags) {
    const auto a = Bytes{}.raw({0x11, 0x22, 0x33, 0x00}).b, b = Bytes{}.raw({0x11, 0x22, 0x33, 0xFF}).b;
    WmfCursor ca(a), cb(b);
    EXPECT_EQ(read_color_ref(ca)->value, 0x332211u);
    EXPECT_EQ(read_color_ref(cb)->value, 0x332211u);

    const auto good = Bytes{}.u16(0x0300).u16(2).raw({1, 2, 3, 0, 4, 5, 6, 4}).b;
    WmfCursor cg(good);
    auto p = read_palette(cg);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->count, 12u);
    ASSERT_EQ(p->value.entries.size(), 2u);
    EXPECT_EQ(p->value.entries[1], (PaletteEntry{4, 5, 6, 4}));

    const auto bad = Bytes{}.u16(0).u16(2).raw({1, 2, 3, 0, 4, 5, 6, 3}).b;
    WmfCursor cbad(bad);
    auto e = read_palette(cbad);
    ASSERT_FALSE(e);
    EXPECT_EQ(e.error().message, "invalid value 3 as PaletteEntryFlag");

    const auto short_list = Bytes{}.u16(0).u16(0xFFFF).raw({1, 2, 3, 0}).b;
    WmfCursor cs(short_list);
    EXPECT_EQ(read_palette(cs).error().kind, Kind::NotEnoughBytes);
}

// A record of one 16-bit field read through the shared pattern.
WmfResult<WmfRecord<uint16_t>> read_one_field(WmfCursor& c, uint32_t record_size, uint16_t function,
                                             FunctionCheck check = FunctionCheck::LowByte) {
    return read_record<uint16_t>(c, 6, record_size, function, record_type::META_RESIZEPALETTE, check,
                                 [](FieldReader& r) { return r.u16(); });
}

TEST(WmfRecordPattern, LowByteOfTheFunctionIsChecked) {
    const auto in = Bytes{}.u16(42).b;
    {
        WmfCursor cur(in);
        auto e = read_one_field(cur, 4, 0x0238);
        ASSERT_FALSE(e);
        EXPECT_EQ(e.error().kind, Kind::MismatchedField);
        EXPECT_EQ(e.error().message,
                  "The low-order byte of record_function `0x0238` field must be same as `0x0139`");
        EXPECT_EQ(cur.position(), 0u) << "nothing read after a failed check";
    }
    // Only the low byte is compared.
    for (uint16_t f : {uint16_t{0x1139}, uint16_t{0x0239}, uint16_t{0x0139}}) {
        WmfCursor cur(in);
        auto r = read_one_field(cur, 4, f);
        ASSERT_TRUE(r) << f;
        EXPECT_EQ(r->record_function, f);
        EXPECT_EQ(r->fields, 42);
    }
    {
        WmfCursor cur(in);
        auto r = read_one_field(cur, 4, 0x0238, FunctionCheck::None);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->record_function, 0x0139) << "an unchecked reader stores its own type";
    }
}

TEST(WmfRecordPattern, RestOfTheRecordIsDiscarded) {
    struct Case {
        uint32_t record_size;
        size_t input;
        size_t position;  // after the reader
        bool ok;
    };
    const Case cases[] = {
        {4, 10, 2, true},   // exactly the fields
        {7, 10, 8, true},   // 6 more bytes dropped
        {2, 10, 2, true},   // fields longer than the record: nothing dropped, no error
        {50, 10, 10, false},  // the rest runs past the input
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> in(c.input, 1);
        WmfCursor cur(in);
        auto r = read_one_field(cur, c.record_size, 0x0139);
        EXPECT_EQ(r.has_value(), c.ok) << c.record_size;
        EXPECT_EQ(cur.position(), c.position) << c.record_size;
        if (r) {
            EXPECT_EQ(r->consumed, 8u) << "the dropped bytes are not counted";
        } else {
            EXPECT_EQ(r.error().message, "expected 92 bytes read, but 8 bytes read");
        }
    }
}

TEST(WmfRasterOperation, NamedByFullValueOthersByIndex) {
    struct Case {
        uint32_t value;
        const char* name;  // nullptr: rejected
        bool source;
        bool pattern;
    };
    const Case cases[] = {
        {0x00CC0020, "SRCCOPY", true, false},      {0x00CC0021, nullptr, false, false},
        {0x00000042, "BLACKNESS", false, false},   {0x00FF0062, "WHITENESS", false, false},
        {0x00F00021, "PATCOPY", false, true},      {0x005A0049, "PATINVERT", false, true},
        {0x00550009, "DSTINVERT", false, false},   {0x008800C6, "SRCAND", true, false},
        {0x00C000CA, "MERGECOPY", true, true},     {0x00FB0A09, "PATPAINT", true, true},
        {0x006F0000, "ROP6F", true, true},  // PDSxnan
        {0x00FE0000, "ROPFE", true, true},  // DPSoo
        {0x00A000C9, "ROPA0", false, true},  // DPa
        {0x01CC0020, nullptr, false, false},
    };
    for (const auto& c : cases) {
        const auto in = Bytes{}.u32(c.value).b;
        WmfCursor cur(in);
        auto op = read_ternary_raster_operation(cur);
        if (!c.name) {
            ASSERT_FALSE(op);
            EXPECT_EQ(op.error().message,
                      std::string("unexpected value as TernaryRasterOperation: ") + fmt_hex8(c.value));
            continue;
        }
        ASSERT_TRUE(op) << c.name;
        EXPECT_EQ(op->count, 4u);
        EXPECT_EQ(rop_name(op->value), c.name);
        EXPECT_EQ(uses_source(op->value), c.source) << c.name;
        EXPECT_EQ(uses_pattern(op->value), c.pattern) << c.name;
    }
}

}  // namespace
}  // namespace drel::wmf

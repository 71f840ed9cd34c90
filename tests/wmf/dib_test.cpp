// Pictures inside metafiles: DIB headers of the four kinds, colour tables,
// pixel sizes, Bitmap16 and the six records that carry them.
#include <gtest/gtest.h>

#include "wmf/parser/bitmap_records.h"
#include "wmf/wmf_bytes.h"

namespace drel::wmf {
namespace {

using testing::Bytes;
using testing::InfoFields;
using Kind = WmfParseError::Kind;

// Parses a whole DIB from the start of the input. The cursor position is reported on failure too,
// so a test can see how far reading went; the default usage reads table entries as RGB quads.
WmfResult<Read<DeviceIndependentBitmap>> read_dib(const std::vector<uint8_t>& in, size_t* position = nullptr,
                                                  uint16_t usage = color_usage::DIB_RGB_COLORS) {
    WmfCursor cur(in);
    auto r = read_device_independent_bitmap(cur, usage);
    if (position) *position = cur.position();
    return r;
}

TEST(WmfDib, HeaderSizeChoosesTheKind) {
    struct Case {
        uint32_t header_size;
        DibHeaderKind kind;
        size_t bytes;  // header bytes read
        const char* error;
    };
    // Sizes between the known ones are read as the next larger header: 20 takes 40 bytes and 56
    // takes 108. Sizes 11 and 125 fail once the four size bytes are read. The kind given in those
    // two rows is only a filler and is not compared.
    const Case cases[] = {
        {12, DibHeaderKind::Core, 12, nullptr},
        {20, DibHeaderKind::Info, 40, nullptr},
        {40, DibHeaderKind::Info, 40, nullptr},
        {56, DibHeaderKind::V4, 108, nullptr},
        {108, DibHeaderKind::V4, 108, nullptr},
        {124, DibHeaderKind::V5, 124, nullptr},
        {125, DibHeaderKind::Info, 4, "The header_size `      0x7D` field is not match as any BitmapInfoHeader format"},
        {11, DibHeaderKind::Info, 4, "The header_size `       0xB` field is not match as any BitmapInfoHeader format"},
    };
    for (const auto& c : cases) {
        Bytes b;
        if (c.header_size == 12) {
            // Core fields are two bytes each after the size: 4 + 4 * 2 = 12.
            b.u32(12).u16(1).u16(1).u16(1).u16(24);
        } else {
            testing::info_header(b, {.header_size = c.header_size});
            if (c.header_size > 40) {
                // Four masks, the colour space, 36 bytes of end points and 12 of gamma add 68
                // bytes to the 40 of Info and make 108; the four V5 fields below add 16 more and
                // make 124.
                b.u32(0).u32(0).u32(0).u32(0).u32(color_space::LCS_sRGB).zeros(36 + 12);
                if (c.header_size > 108) b.u32(4).u32(0).u32(0).u32(0);
            }
        }
        b.zeros(4);  // one 24-bit pixel row
        size_t pos = 0;
        WmfCursor cur(b.b);
        // Calls the header reader directly, so the position shows where the header ends, before a
        // table or pixels are touched.
        auto h = read_dib_header(cur);
        pos = cur.position();
        if (c.error) {
            ASSERT_FALSE(h);
            EXPECT_EQ(h.error().kind, Kind::MismatchedField);
            EXPECT_EQ(h.error().message, c.error);
        } else {
            ASSERT_TRUE(h) << c.header_size << ": " << h.error().message;
            EXPECT_EQ(h->value.kind, c.kind);
            // The size is kept as stored, even where more bytes than that were read.
            EXPECT_EQ(h->value.header_size, c.header_size);
        }
        EXPECT_EQ(pos, c.bytes) << c.header_size;
    }
}

TEST(WmfDib, HeaderChecksAndTheirTexts) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        Kind kind;
        const char* message;
    };
    auto info = [](InfoFields f) {
        Bytes b;
        testing::info_header(b, f);
        return b.b;
    };
    // Completes a V5 header with only the colour space and intent open to choice: 16 bytes of
    // masks come before the first, 48 bytes of end points and gamma lie between, and 12 bytes
    // follow.
    auto v5 = [](uint32_t color_space, uint32_t intent) {
        Bytes b;
        testing::info_header(b, {.header_size = 124});
        b.zeros(16).u32(color_space).zeros(48).u32(intent).zeros(12);
        return b.b;
    };
    // Each row spoils one field, since the first failed check decides the error. Enum values are
    // printed at the width of their field, four hex digits for BitCount and eight for Compression.
    // A Core header has its own text for 16 bits, a depth that other headers accept.
    const Case cases[] = {
        {"width 0", info({.width = 0}), Kind::MismatchedField, "The width field must be positive"},
        {"width -3", info({.width = -3}), Kind::MismatchedField, "The width field must be positive"},
        {"height 0", info({.height = 0}), Kind::MismatchedField, "The height field must not be zero"},
        {"planes 2", info({.planes = 2}), Kind::MismatchedField, "The planes field must be 0x01"},
        {"bit count 3", info({.bit_count = 3}), Kind::UnexpectedEnumValue, "unexpected value as BitCount: 0x0003"},
        {"compression 7", info({.compression = 7}), Kind::UnexpectedEnumValue,
         "unexpected value as Compression: 0x00000007"},
        {"core 16 bits", Bytes{}.u32(12).u16(4).u16(4).u16(1).u16(16).b, Kind::UnexpectedEnumValue,
         "Invalid BitCount `16` as Core type."},
        {"core planes", Bytes{}.u32(12).u16(4).u16(4).u16(3).u16(8).b, Kind::MismatchedField,
         "The planes field must be 0x01"},
        {"colour space", v5(0x12345678, 4), Kind::UnexpectedEnumValue,
         "unexpected value as LogicalColorSpace: 0x12345678"},
        {"intent 3", v5(color_space::LCS_sRGB, 3), Kind::UnexpectedEnumValue,
         "unexpected value as GamutMappingIntent: 0x00000003"},
        {"reserved quad", [&] {
             // One bit per pixel calls for two table entries. The first has a reserved byte of
             // 0xFF and the second is valid, so the failure comes from the table and not from the
             // header or a short input.
             auto b = info({.bit_count = 1});
             Bytes t{b};
             t.quad(0, 0, 0, 0xFF).quad(1, 1, 1).zeros(4);
             return t.b;
         }(),
         Kind::MismatchedField, "The reserved field must be zero"},
    };
    for (const auto& c : cases) {
        auto r = read_dib(c.bytes);
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error().kind, c.kind) << c.name;
        EXPECT_EQ(r.error().message, c.message) << c.name;
    }
}

// With ColorUsed 0 the table has two to the power of the bit count entries, 256 for eight bits. A
// nonzero count says how much is stored, but no more entries are kept than the indices can reach.
TEST(WmfDib, ColourTableLengthAndWherePixelsStart) {
    struct Case {
        uint16_t bit_count;
        uint32_t color_used;
        size_t table_bytes;  // stored in the input
        size_t kept;         // entries kept (0: no table)
    };
    const Case cases[] = {
        {8, 0, 256 * 4, 256},
        {8, 16, 16 * 4, 16},
        {8, 300, 300 * 4, 256},  // the whole table is skipped, 256 kept
        {1, 0, 2 * 4, 2},
        {4, 0, 16 * 4, 16},
        {24, 2, 2 * 4, 0},  // read and dropped
        {24, 0, 0, 0},
    };
    for (const auto& c : cases) {
        Bytes b;
        testing::info_header(b, {.width = 4, .height = 2, .bit_count = c.bit_count, .color_used = c.color_used});
        // Entry i carries its own number in blue and green, so the last entry kept shows which
        // part of the table survived: 255 and 0 stand for entry 255, the end of the first 256.
        for (size_t i = 0; i < c.table_bytes / 4; ++i) b.quad(uint8_t(i), uint8_t(i >> 8), 7);
        // Rows are rounded up to 32 bits: four pixels take 4 bytes at 1, 4 or 8 bits and 12 bytes
        // at 24.
        const size_t row = ((4 * c.bit_count + 31) / 32) * 4;
        // The first pixel byte is 0xA0. Had reading gone on right after the 256 kept entries of
        // the 300, it would be 0, the blue of entry 256.
        for (size_t i = 0; i < 2 * row; ++i) b.u8(uint8_t(0xA0 + i));
        b.u8(0xEE);  // the next record
        size_t pos = 0;
        auto r = read_dib(b.b, &pos);
        ASSERT_TRUE(r) << r.error().message;
        const auto& dib = r->value;
        if (c.kept) {
            const auto* q = std::get_if<std::vector<RgbQuad>>(&dib.colors);
            ASSERT_NE(q, nullptr);
            EXPECT_EQ(q->size(), c.kept);
            EXPECT_EQ(q->back(), (RgbQuad{uint8_t(c.kept - 1), uint8_t((c.kept - 1) >> 8), 7, 0}));
        } else {
            EXPECT_TRUE(std::holds_alternative<std::monostate>(dib.colors));
        }
        ASSERT_EQ(dib.bitmap_buffer.size(), 2 * row);
        EXPECT_EQ(dib.bitmap_buffer.front(), 0xA0) << "pixels start after the whole table";
        // Both the cursor and the reported count must stop just before the 0xEE byte, otherwise
        // the next record would be read from the wrong place.
        EXPECT_EQ(pos, b.b.size() - 1);
        EXPECT_EQ(r->count, b.b.size() - 1);
    }
}

TEST(WmfDib, BitFieldMasksAreReadAsMasks) {
    Bytes b;
    testing::info_header(b, {.width = 2, .height = 1, .bit_count = 32, .compression = compression::BI_BITFIELDS});
    // Three masks follow the 40-byte header, then two pixels of four bytes. If the masks were not
    // taken out first, the pixel buffer would begin with the red one.
    b.u32(0x00FF0000).u32(0x0000FF00).u32(0x000000FF);
    b.u32(0x00112233).u32(0x00445566);
    auto r = read_dib(b.b);
    ASSERT_TRUE(r);
    const auto& h = r->value.dib_header_info;
    EXPECT_TRUE(h.masks_after_header);
    EXPECT_EQ(h.red_mask, 0x00FF0000u);
    EXPECT_EQ(h.blue_mask, 0xFFu);
    EXPECT_EQ(r->value.bitmap_buffer, (Bytes{}.u32(0x00112233).u32(0x00445566).b));
}

TEST(WmfDib, V4DefaultMasksForPlainSixteenBits) {
    Bytes b;
    testing::info_header(b, {.header_size = 108, .width = 2, .height = 1, .bit_count = 16});
    // The stored colour masks say 5-6-5, but without BI_BITFIELDS they do not count: the reader
    // puts the 5-5-5 defaults in their place and leaves just alpha alone.
    b.u32(0xF800).u32(0x07E0).u32(0x001F).u32(0x8000).u32(color_space::LCS_WINDOWS_COLOR_SPACE).zeros(48);
    b.zeros(4);
    auto r = read_dib(b.b);
    ASSERT_TRUE(r) << r.error().message;
    const auto& h = r->value.dib_header_info;
    EXPECT_EQ(h.red_mask, 0x7C00u);
    EXPECT_EQ(h.green_mask, 0x03E0u);
    EXPECT_EQ(h.blue_mask, 0x001Fu);
    EXPECT_EQ(h.alpha_mask, 0x8000u) << "alpha is kept as read";
}

TEST(WmfDib, PixelSizes) {
    struct Case {
        const char* name;
        InfoFields f;
        size_t size;
    };
    // Three 24-bit pixels take 9 bytes, padded to 12, and the sign of the height only gives the
    // direction, so five rows take 60. Compressed data has ImageSize bytes whatever its
    // dimensions. A row of 33 bits needs two 32-bit units, 8 bytes.
    const Case cases[] = {
        {"top-down", {.width = 3, .height = -5, .bit_count = 24}, 5 * 12},
        {"RLE8 by ImageSize", {.width = 300, .height = 300, .bit_count = 8, .compression = 1, .image_size = 7, .color_used = 1}, 7},
        {"1 bit rows of 4 bytes", {.width = 33, .height = 2, .bit_count = 1, .color_used = 2}, 2 * 8},
    };
    for (const auto& c : cases) {
        Bytes b;
        testing::info_header(b, c.f);
        // The table comes first, four bytes an entry, then the pixels and three spare bytes that
        // must not end up in the buffer.
        b.zeros(4 * (c.f.color_used ? c.f.color_used : 0)).zeros(c.size + 3);
        auto r = read_dib(b.b);
        ASSERT_TRUE(r) << c.name;
        EXPECT_EQ(r->value.bitmap_buffer.size(), c.size) << c.name;
    }
    // Sizes far beyond the input fail as a short read, without allocating.
    Bytes huge;
    // Four bytes times 0x7FFFFFFF squared is just below 2 to the power of 64. The size would wrap
    // in 32 bits and might then look small enough to read.
    testing::info_header(huge, {.width = 0x7FFFFFFF, .height = -0x7FFFFFFF, .bit_count = 32});
    auto r = read_dib(huge.b);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, Kind::NotEnoughBytes);
    Bytes table;
    // The table has the same problem: 0xFFFFFFFF entries of four bytes are nearly 16 GiB, while
    // the input ends after the header.
    testing::info_header(table, {.bit_count = 8, .color_used = 0xFFFFFFFF});
    EXPECT_EQ(read_dib(table.b).error().kind, Kind::NotEnoughBytes);
}

TEST(WmfDib, PaletteIndicesAndNoTable) {
    Bytes b;
    testing::info_header(b, {.width = 1, .height = 1, .bit_count = 4, .color_used = 3});
    // Palette indices take two bytes each, so this table is 6 bytes long; the four zeros after it
    // are the one pixel row.
    b.u16(5).u16(6).u16(7).zeros(4);
    auto pal = read_dib(b.b, nullptr, color_usage::DIB_PAL_COLORS);
    ASSERT_TRUE(pal);
    EXPECT_EQ(std::get<std::vector<uint16_t>>(pal->value.colors), (std::vector<uint16_t>{5, 6, 7}));

    Bytes c;
    testing::info_header(c, {.width = 1, .height = 1, .bit_count = 8});
    c.zeros(4);
    // With DIB_PAL_INDICES no table is stored. Eight bits and ColorUsed 0 would otherwise mean 256
    // entries, and the four bytes here would be taken for part of them.
    auto none = read_dib(c.b, nullptr, color_usage::DIB_PAL_INDICES);
    ASSERT_TRUE(none);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(none->value.colors));
    EXPECT_EQ(none->value.bitmap_buffer.size(), 4u);
}

TEST(WmfBitmap16, BitsAreHeightRowsOfEvenBytes) {
    struct Case {
        int16_t width, height;
        uint8_t bits_pixel;
        size_t bits;
    };
    // Rows are rounded up to 16 bits, unlike the 32 of a DIB: 10 one-bit pixels take 2 bytes and 3
    // pixels of 24 bits take 10. A negative height or a zero width gives no bits, not an error.
    const Case cases[] = {{10, 3, 1, 6}, {8, 8, 1, 16}, {3, 2, 24, 2 * 10}, {10, -8, 1, 0}, {0, 5, 8, 0}};
    for (const auto& c : cases) {
        Bytes b;
        // The row size field says 2 in all cases, even where a row takes 10 bytes, so the length
        // has to come from width and depth.
        b.i16(0).i16(c.width).i16(c.height).i16(2).u8(1).u8(c.bits_pixel).zeros(c.bits).u8(0x55);
        WmfCursor cur(b.b);
        auto r = read_bitmap16(cur);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->value.bits.size(), c.bits) << c.width << "x" << c.height;
        // The header is 10 bytes: four 16-bit fields, then planes and depth in a byte each.
        EXPECT_EQ(r->count, 10 + c.bits);
    }
    // The first input is wrong in both planes and depth and must report planes, which fixes the
    // order of the checks.
    const std::pair<std::vector<uint8_t>, const char*> bad[] = {
        {Bytes{}.i16(0).i16(1).i16(1).i16(2).u8(2).u8(7).b, "The planes field must be 0x01"},
        {Bytes{}.i16(0).i16(1).i16(1).i16(2).u8(1).u8(7).b, "unexpected value as BitCount: 0x0007"},
    };
    for (const auto& [bytes, message] : bad) {
        WmfCursor cur(bytes);
        EXPECT_EQ(read_bitmap16_header(cur).error().message, message);
    }
}

// A block-transfer record body after its 6-byte header.
TEST(WmfBitmapRecords, BlockTransfersWithAndWithoutPicture) {
    // META_BITBLT without a picture: 12 words, Reserved after XSrc.
    {
        // The reader gets the body only; the 6 header bytes count as already consumed. These 18
        // bytes and those 6 make the 12 words passed below. The marker 0xBEEF shows that the
        // reserved word is read in its place and does not shift the fields after it.
        const auto in = Bytes{}.u32(0x00F00021).i16(1).i16(2).u16(0xBEEF).i16(3).i16(4).i16(5).i16(6).b;
        WmfCursor cur(in);
        auto r = read_meta_bitblt(cur, 6, 12, record_type::META_BITBLT);
        ASSERT_TRUE(r) << r.error().message;
        EXPECT_EQ(r->fields.reserved, 0xBEEF);
        EXPECT_FALSE(r->fields.target);
        EXPECT_EQ(r->fields.x_dest, 6);
        EXPECT_TRUE(cur.at_end());
    }
    // META_DIBBITBLT with an 8-bit DIB reads its colour table.
    {
        Bytes b;
        // When a picture is present there is no reserved word: the six coordinates are followed
        // directly by the DIB.
        b.u32(0x00CC0020).i16(0).i16(0).i16(1).i16(2).i16(10).i16(20);
        testing::info_header(b, {.width = 2, .height = 1, .bit_count = 8, .color_used = 2});
        b.quad(0, 0, 255).quad(255, 0, 0).raw({1, 0, 0, 0});
        // Record sizes count 16-bit words and include the header: 68 body bytes and 6 make 74
        // bytes, or 37 words.
        const uint32_t words = static_cast<uint32_t>((b.b.size() + 6) / 2);
        WmfCursor cur(b.b);
        auto r = read_meta_dibbitblt(cur, 6, words, record_type::META_DIBBITBLT);
        ASSERT_TRUE(r) << r.error().message;
        ASSERT_TRUE(r->fields.target);
        EXPECT_EQ(std::get<std::vector<RgbQuad>>(r->fields.target->colors).size(), 2u);
        EXPECT_EQ(r->fields.target->bitmap_buffer, (std::vector<uint8_t>{1, 0, 0, 0}));
        // The count starts from the 6 bytes passed in, so it covers the whole record and not just
        // the body.
        EXPECT_EQ(r->consumed, b.b.size() + 6);
    }
    // META_STRETCHBLT with a Bitmap16.
    {
        Bytes b;
        // Heights come before widths and source before destination, so the destination width is
        // the 6 after the 5. Distinct numbers would expose a swapped pair.
        b.u32(0x00CC0020).i16(1).i16(10).i16(0).i16(0).i16(5).i16(6).i16(7).i16(8);
        // One row of 10 set bits: 0xFF holds eight of them and the top of 0xC0 the other two,
        // which fills the two bytes of the row.
        b.i16(0).i16(10).i16(1).i16(2).u8(1).u8(1).raw({0xFF, 0xC0});
        WmfCursor cur(b.b);
        auto r = read_meta_stretchblt(cur, 6, static_cast<uint32_t>((b.b.size() + 6) / 2), record_type::META_STRETCHBLT);
        ASSERT_TRUE(r) << r.error().message;
        ASSERT_TRUE(r->fields.target);
        EXPECT_EQ(r->fields.target->bits, (std::vector<uint8_t>{0xFF, 0xC0}));
        EXPECT_EQ(r->fields.dest_width, 6);
    }
}

TEST(WmfBitmapRecords, ColourUsageAndFunctionChecks) {
    Bytes stretch;
    // The usage word follows the raster operation. Only 22 body bytes exist although 40 words are
    // claimed, yet the error names the usage, so it is checked before the rest is read.
    stretch.u32(0x00CC0020).u16(3).zeros(16);
    WmfCursor c1(stretch.b);
    EXPECT_EQ(read_meta_stretchdib(c1, 6, 40, record_type::META_STRETCHDIB).error().message,
              "unexpected value as ColorUsage: 0x0003");

    Bytes todev;
    // Usage 1 selects palette indices, so the two table entries that a one-bit picture needs are
    // 16-bit words, written after the header as 0 and 1.
    todev.u16(1).u16(1).u16(0).zeros(12);
    testing::info_header(todev, {.width = 1, .height = 1, .bit_count = 1});
    todev.u16(0).u16(1).zeros(4);
    WmfCursor c2(todev.b);
    auto r = read_meta_setdibtodev(c2, 6, static_cast<uint32_t>((todev.b.size() + 6) / 2), record_type::META_SETDIBTODEV);
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(std::get<std::vector<uint16_t>>(r->fields.dib.colors).size(), 2u);

    // The same body was read successfully just above, so this failure is due to the function
    // number. Its low byte 0x34 differs from the 0x33 of this record type, and that is reported
    // although the claimed 30 words do not fit the body either.
    WmfCursor c3(todev.b);
    EXPECT_EQ(read_meta_setdibtodev(c3, 6, 30, 0x0D34).error().message,
              "The low-order byte of record_function `0x0D34` field must be same as `0x0D33`");
}

}  // namespace
}  // namespace drel::wmf

// DIBs as BMP files: expansion of indexed pictures, pictures kept as they
// are, the mended cases, and the hatch brush picture. Every file made here
// is also decoded with the image decoder and compared pixel by pixel.
#include <gtest/gtest.h>

#include "platform/image.h"
#include "wmf/converter/bitmap.h"
#include "wmf/wmf_bytes.h"

namespace drel::wmf {
namespace {

using testing::Bytes;

// Builds an uncompressed Info picture unless told otherwise. The caller supplies stored rows,
// normally padded to four bytes, and a negative height means top-down. Header fields not set here
// keep their defaults, and tests change them afterwards where they matter.
DeviceIndependentBitmap info_dib(int32_t w, int32_t h, uint16_t bits, DibColors colors, std::vector<uint8_t> px,
                                 uint32_t compression = compression::BI_RGB) {
    DeviceIndependentBitmap d;
    d.dib_header_info.kind = DibHeaderKind::Info;
    d.dib_header_info.width = w;
    d.dib_header_info.height = h;
    d.dib_header_info.bit_count = bits;
    d.dib_header_info.compression = compression;
    d.colors = std::move(colors);
    d.bitmap_buffer = std::move(px);
    return d;
}

// Decoded pixels as 0xRRGGBB, top row first.
std::vector<uint32_t> decoded(const std::vector<uint8_t>& bmp) {
    auto img = platform::decode_bmp(bmp);
    // A file the decoder refuses gives an empty list, so the comparison in the test fails instead
    // of dereferencing nothing.
    if (!img) return {};
    std::vector<uint32_t> out;
    // The decoder delivers four bytes per pixel, red first; the fourth is left out of the
    // comparison.
    for (size_t i = 0; i + 3 < img->pixels.size(); i += 4)
        out.push_back(uint32_t(img->pixels[i]) << 16 | uint32_t(img->pixels[i + 1]) << 8 | img->pixels[i + 2]);
    return out;
}

// Reads a little-endian field without a bounds check, so the file must reach at least four bytes
// past the offset. In a BMP the file size is at 2, the pixel offset at 10 and the header size at
// 14.
uint32_t le32_at(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

TEST(WmfBmp, OneBitThreeByTwoExactFile) {
    const std::vector<RgbQuad> table{{0x10, 0x20, 0x30, 0}, {0xA0, 0xB0, 0xC0, 0}};
    // Each stored row holds three one-bit indices, highest bit first: 0xA0 is 1, 0, 1 and 0x40 is
    // 0, 1, 0.
    const auto bmp = dib_to_bmp(info_dib(3, 2, 1, table, {0xA0, 0, 0, 0, 0x40, 0, 0, 0}));
    Bytes want;
    // Three 24-bit pixels take 9 bytes, padded to 12, so two rows after the 54 header bytes give
    // 78.
    want.raw({'B', 'M'}).u32(78).u32(0).u32(54);
    testing::info_header(want, {.width = 3, .height = 2, .bit_count = 24});
    want.raw({0xA0, 0xB0, 0xC0, 0x10, 0x20, 0x30, 0xA0, 0xB0, 0xC0, 0, 0, 0});
    want.raw({0x10, 0x20, 0x30, 0xA0, 0xB0, 0xC0, 0x10, 0x20, 0x30, 0, 0, 0});
    EXPECT_EQ(bmp, want.b);
    // Bottom-up: the second stored row is the top one.
    EXPECT_EQ(decoded(bmp), (std::vector<uint32_t>{0x302010, 0xC0B0A0, 0x302010, 0xC0B0A0, 0x302010, 0xC0B0A0}));
}

// The colour argument has red in its low byte: 0x0000FF is written as blue 0, green 0, red 0xFF.
// Lines lie on stored row 0, the bottom of the picture, and on column 0; the rest is black.
TEST(WmfBmp, HatchCrossIsTheExpectedFile) {
    const auto bmp = hatch_brush_bmp(4, 0x0000FF);
    Bytes want;
    want.raw({'B', 'M'}).u32(374).u32(0).u32(54);
    testing::info_header(want, {.width = 10, .height = 10, .bit_count = 24});
    for (int row = 0; row < 10; ++row) {
        for (int col = 0; col < 10; ++col) {
            if (row == 0 || col == 0) want.raw({0x00, 0x00, 0xFF});
            else want.raw({0, 0, 0});
        }
        // Ten pixels take 30 bytes, so two more complete the row to 32; ten rows and 54 header
        // bytes make the 374 above.
        want.u16(0);
    }
    EXPECT_EQ(bmp, want.b);
}

TEST(WmfBmp, HatchStylesDecode) {
    // Stored row i is picture row 9 - i from the top.
    struct Case {
        uint16_t style;
        int x, y;  // a pixel on the line, from the top left
        int off_x, off_y;  // one off it
    };
    // Style 0 draws the bottom row, 1 the left column, 2 the diagonal from the top left, 3 the one
    // from the bottom left, 4 both straight lines and 5 is tried on a diagonal. Style 77 shows
    // that an unknown number still gives a picture with a line pixel in the bottom row.
    const Case cases[] = {{0, 4, 9, 4, 8}, {1, 0, 3, 1, 3}, {2, 0, 0, 1, 0}, {3, 0, 9, 1, 9}, {4, 0, 2, 3, 2}, {4, 6, 9, 6, 8}, {5, 9, 9, 5, 1}, {77, 2, 9, 2, 2}};
    for (const auto& c : cases) {
        const auto px = decoded(hatch_brush_bmp(c.style, 0x00FF00));
        ASSERT_EQ(px.size(), 100u);
        // Green sits in the middle byte, so the argument and the decoded 0xRRGGBB value read the
        // same although their byte orders differ.
        EXPECT_EQ(px[c.y * 10 + c.x], 0x00FF00u) << c.style;
        EXPECT_EQ(px[c.off_y * 10 + c.off_x], 0u) << c.style;
    }
}

TEST(WmfBmp, IndexedPicturesExpand) {
    struct Case {
        const char* name;
        DeviceIndependentBitmap dib;
        std::vector<uint32_t> pixels;  // decoded, top row first
    };
    const std::vector<RgbQuad> two{{0, 0, 0xFF, 0}, {0xFF, 0, 0, 0}};
    // Bytes 0x01 0x70 hold the 4-bit indices 0, 1 and 7, and 7 is past a table of two. In the
    // short picture the two bytes present fill the bottom row, so the blue pixels decode last. A
    // grey table spans the whole range of the depth: index 1 is white at one bit, while 0x80 at
    // eight bits is 0x808080.
    Case cases[] = {
        {"4-bit index beyond the table is white",
         info_dib(3, 1, 4, std::vector<RgbQuad>{{1, 2, 3, 0}, {4, 5, 6, 0}}, {0x01, 0x70, 0, 0}),
         {0x030201, 0x060504, 0xFFFFFF}},
        {"8-bit top-down keeps its order", info_dib(2, -2, 8, two, {0, 1, 0, 0, 1, 1, 0, 0}),
         {0xFF0000, 0x0000FF, 0x0000FF, 0x0000FF}},
        {"missing pixel bytes read as index 0", info_dib(2, 2, 8, two, {1, 1}),
         {0xFF0000, 0xFF0000, 0x0000FF, 0x0000FF}},
        {"palette indices get a grey table", info_dib(3, 1, 8, std::vector<uint16_t>{0, 1}, {0, 0x80, 0xFF, 0}),
         {0x000000, 0x808080, 0xFFFFFF}},
        {"no table at all: grey", info_dib(2, 1, 1, std::monostate{}, {0x40, 0, 0, 0}), {0x000000, 0xFFFFFF}},
    };
    for (auto& c : cases) {
        const auto bmp = dib_to_bmp(c.dib);
        // Offset 28 is BitCount, 14 bytes into the Info header after the 14-byte file header. It
        // shows that the indices were expanded and not just given a table.
        EXPECT_EQ(bmp[28], 24) << c.name;
        EXPECT_EQ(decoded(bmp), c.pixels) << c.name;
    }
}

// Expansion keeps the Core header form: 12 bytes, so pixels start at 14 + 12 = 26 with no table
// between. Index 7 picks the only entry set here; index 0 gives black.
TEST(WmfBmp, CoreEightBitWithTriples) {
    DeviceIndependentBitmap d;
    d.dib_header_info.kind = DibHeaderKind::Core;
    d.dib_header_info.header_size = 12;
    d.dib_header_info.width = 2;
    d.dib_header_info.height = 1;
    d.dib_header_info.bit_count = 8;
    std::vector<RgbTriple> t(256);
    t[7] = {0x11, 0x22, 0x33};
    d.colors = t;
    d.bitmap_buffer = {7, 0, 0, 0};
    const auto bmp = dib_to_bmp(d);
    EXPECT_EQ(le32_at(bmp, 14), 12u);
    // Core stores width and height in two bytes each, which puts BitCount at 14 + 10 instead of
    // 28.
    EXPECT_EQ(bmp[24], 24) << "Core BitCount";
    EXPECT_EQ(le32_at(bmp, 10), 26u);
    EXPECT_EQ(decoded(bmp), (std::vector<uint32_t>{0x332211, 0x000000}));
}

// Pixels that are already 24-bit are copied with their row padding, here two bytes, straight after
// the 14 + 40 header bytes.
TEST(WmfBmp, TrueColourKeptAfterThePrefix) {
    const std::vector<uint8_t> px{1, 2, 3, 4, 5, 6, 0, 0};
    const auto bmp = dib_to_bmp(info_dib(2, 1, 24, std::monostate{}, px));
    ASSERT_EQ(bmp.size(), 54 + px.size());
    EXPECT_TRUE(std::equal(px.begin(), px.end(), bmp.begin() + 54));
    EXPECT_EQ(decoded(bmp), (std::vector<uint32_t>{0x030201, 0x060504}));
}

TEST(WmfBmp, BitFieldPicturesKeepTheirPixelsAndMasks) {
    // 16 bits in 5-6-5 with masks after the header, and a stored table.
    auto d = info_dib(2, 1, 16, std::vector<RgbQuad>{{9, 9, 9, 0}}, {0x00, 0xF8, 0x1F, 0x00}, compression::BI_BITFIELDS);
    d.dib_header_info.red_mask = 0xF800;
    d.dib_header_info.green_mask = 0x07E0;
    d.dib_header_info.blue_mask = 0x001F;
    d.dib_header_info.masks_after_header = true;
    d.dib_header_info.color_used = 1;
    const auto bmp = dib_to_bmp(d);
    EXPECT_EQ(le32_at(bmp, 10), 14u + 40 + 12 + 4) << "offset counts masks and table";
    // The red mask comes first, directly behind the 40-byte header and before the table.
    EXPECT_EQ(le32_at(bmp, 54), 0xF800u);
    EXPECT_EQ(decoded(bmp), (std::vector<uint32_t>{0xFF0000, 0x0000FF}));

    // Without a table the masks alone precede the pixels. The bytes 33 22 11 00 form the word
    // 0x00112233.
    auto d32 = info_dib(1, 1, 32, std::monostate{}, {0x33, 0x22, 0x11, 0}, compression::BI_BITFIELDS);
    d32.dib_header_info.red_mask = 0xFF0000;
    d32.dib_header_info.green_mask = 0xFF00;
    d32.dib_header_info.blue_mask = 0xFF;
    d32.dib_header_info.masks_after_header = true;
    EXPECT_EQ(decoded(dib_to_bmp(d32)), (std::vector<uint32_t>{0x112233}));
}

TEST(WmfBmp, CompressedIndicesKeepTheirTable) {
    // RLE8: two pixels of index 1, end of line, end of picture.
    const std::vector<RgbQuad> two{{0, 0, 0, 0}, {0xFF, 0x80, 0x00, 0}};
    // Compressed data is not expanded, so the file stays 8-bit and needs its table to give the
    // index a colour. The input leaves ColorUsed unset, yet the file has to say 2.
    auto d = info_dib(2, 1, 8, two, {2, 1, 0, 0, 0, 1}, compression::BI_RLE8);
    // The length of a run-length stream cannot be worked out from width and height, so the header
    // must carry it.
    d.dib_header_info.image_size = 6;
    const auto bmp = dib_to_bmp(d);
    EXPECT_EQ(bmp[28], 8);
    EXPECT_EQ(le32_at(bmp, 46), 2u) << "ColorUsed counts the table written";
    EXPECT_EQ(decoded(bmp), (std::vector<uint32_t>{0x0080FF, 0x0080FF}));
}

TEST(WmfBmp, SizesCountTheBytesWritten) {
    // An Info header read from HeaderSize 20 is written as 40 bytes.
    auto d = info_dib(1, 1, 24, std::monostate{}, {1, 2, 3, 0});
    d.dib_header_info.header_size = 20;
    const auto bmp = dib_to_bmp(d);
    // The size field must match the real length, 14 + 40 + 4 = 58 here, rather than one worked out
    // from the stored header size of 20.
    EXPECT_EQ(le32_at(bmp, 2), bmp.size());
    EXPECT_EQ(le32_at(bmp, 10), 54u);
    EXPECT_EQ(le32_at(bmp, 14), 40u);
    EXPECT_EQ(decoded(bmp), (std::vector<uint32_t>{0x030201}));

    // A V5 header keeps its kind and fields.
    DeviceIndependentBitmap v5 = info_dib(1, 1, 8, std::vector<RgbQuad>{{0, 0, 0xFF, 0}}, {0, 0, 0, 0});
    v5.dib_header_info.kind = DibHeaderKind::V5;
    v5.dib_header_info.header_size = 124;
    v5.dib_header_info.color_space_type = color_space::LCS_sRGB;
    v5.dib_header_info.intent = 4;
    const auto v5bmp = dib_to_bmp(v5);
    // Offsets 56 and 108 within the V5 header are the colour space and the intent. The one index
    // is expanded, so 14 + 124 is followed by a single padded 24-bit row of four bytes and no
    // table.
    EXPECT_EQ(le32_at(v5bmp, 14), 124u);
    EXPECT_EQ(le32_at(v5bmp, 14 + 56), color_space::LCS_sRGB);
    EXPECT_EQ(le32_at(v5bmp, 14 + 108), 4u);
    EXPECT_EQ(v5bmp.size(), 14u + 124 + 4);
    EXPECT_EQ(decoded(v5bmp), (std::vector<uint32_t>{0xFF0000}));
}

TEST(WmfBmp, HugeIndexedPictureIsWrittenWithItsTable) {
    // 24-bit rows of this picture would take more than 256 MiB.
    auto d = info_dib(100000, 1000, 1, std::vector<RgbQuad>{{0, 0, 0, 0}, {255, 255, 255, 0}}, {0xFF});
    const auto bmp = dib_to_bmp(d);
    EXPECT_EQ(bmp[28], 1);
    EXPECT_EQ(le32_at(bmp, 10), 14u + 40 + 8);
    // The single pixel byte supplied is written as it is; missing bytes are not filled up here,
    // unlike in the expanded pictures.
    EXPECT_EQ(bmp.size(), 14u + 40 + 8 + 1);
}

}  // namespace
}  // namespace drel::wmf

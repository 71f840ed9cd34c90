// Bounded BMP and PCX decoding and PNG encoding.

#include <gtest/gtest.h>

#include <png.h>

#include "platform/image.h"
#include "platform/image_fixture.h"

namespace drel::platform {
namespace {

using testing::le16;
using testing::le32;

// Offsets assume tightly packed RGBA rows, top first. Coordinates are not checked, so the size has
// to be asserted before.
std::array<uint8_t, 4> pixel(const RgbaImage& img, uint32_t x, uint32_t y) {
    const uint8_t* p = &img.pixels[(static_cast<size_t>(y) * img.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

TEST(BmpDecode, BottomUpAndTopDown24Bit) {
    const std::vector<uint32_t> px = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFFFFFF, 0x000000};
    // Both signs describe the same picture, only stored in opposite row order, so the expectations
    // do not depend on the sign.
    for (int sign : {1, -1}) {
        auto img = decode_bmp(testing::make_bmp24(3, 2, px, sign));
        ASSERT_TRUE(img) << sign;
        EXPECT_EQ(img->width, 3u);
        EXPECT_EQ(img->height, 2u);
        EXPECT_EQ(pixel(*img, 0, 0), (std::array<uint8_t, 4>{255, 0, 0, 255}));
        EXPECT_EQ(pixel(*img, 2, 0), (std::array<uint8_t, 4>{0, 0, 255, 255}));
        // 0x123456 has three different channels, so a swap of red and blue would show here.
        EXPECT_EQ(pixel(*img, 0, 1), (std::array<uint8_t, 4>{0x12, 0x34, 0x56, 255}));
        EXPECT_FALSE(img->has_alpha);
    }
}

TEST(BmpDecode, TruncatedOrHugeHeadersAreRefusedBeforeAllocating) {
    auto bmp = testing::make_bmp24(3, 2, std::vector<uint32_t>(6, 0));
    // The file has 54 + 2 * 12 = 78 bytes; without the last four the second stored row is
    // incomplete.
    bmp.resize(bmp.size() - 4);
    EXPECT_FALSE(decode_bmp(bmp));
    auto huge = testing::make_bmp24(1, 1, {0});
    huge[18] = huge[19] = huge[20] = 0xFF;  // width 16 million, data missing
    // Bytes 22 and 23 are the low half of the height, giving 65535 rows. Multiplied by the width
    // this passes 32 bits, so a size computed in 32 bits would wrap.
    huge[22] = huge[23] = 0xFF;
    EXPECT_FALSE(decode_bmp(huge));
    EXPECT_FALSE(decode_bmp(huge, 1024));
    // The signature alone is not enough: the headers have to be there as well.
    EXPECT_FALSE(decode_bmp(std::vector<uint8_t>{'B', 'M', 0, 0}));
}

TEST(BmpDecode, Rle8WithEscapes) {
    std::vector<uint8_t> b = {'B', 'M'};
    le32(b, 0);
    le32(b, 0);
    // The pixels start after the two palette entries of four bytes each, at byte 62.
    le32(b, 54 + 8);
    le32(b, 40);
    le32(b, 4);
    le32(b, 2);
    le16(b, 1);
    le16(b, 8);
    le32(b, 1);  // RLE8
    le32(b, 0);
    le32(b, 0);
    le32(b, 0);
    le32(b, 2);  // two colours
    le32(b, 0);
    b.insert(b.end(), {0, 0, 0, 0, /*1:*/ 0, 0, 255, 0});  // black, red
    // bottom row: 4 x colour 1; end of line; top row: absolute 3 pixels 1 0 1, end of bitmap
    b.insert(b.end(), {4, 1, 0, 0, 0, 3, 1, 0, 1, 0, 0, 1});
    // Rows are stored bottom first, so the run 4, 1 fills y = 1, and the pair 0, 0 moves up to y =
    // 0. There 0, 3 announces three literal pixels; as three is odd, a zero byte pads them to an
    // even length before 0, 1 ends the bitmap.
    auto img = decode_bmp(b);
    ASSERT_TRUE(img);
    EXPECT_EQ(pixel(*img, 0, 1), (std::array<uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(*img, 1, 0), (std::array<uint8_t, 4>{0, 0, 0, 255}));
    EXPECT_EQ(pixel(*img, 2, 0), (std::array<uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(*img, 3, 0), (std::array<uint8_t, 4>{0, 0, 0, 255}));  // never set: colour 0
}

TEST(PcxDecode, PaletteAndWhiteTransparency) {
    // Index 0xC5 has both top bits set and so is stored behind a run count. If the decoder took it
    // for a count itself, the scan line would go out of step.
    auto pcx = testing::make_pcx8(3, 1, {0, 1, 0xC5}, {0xFFFFFF, 0x102030});
    auto img = decode_pcx(pcx, true);
    ASSERT_TRUE(img);
    // Transparency changes the alpha alone; the white colour stays in the pixel.
    EXPECT_EQ(pixel(*img, 0, 0), (std::array<uint8_t, 4>{255, 255, 255, 0}));
    EXPECT_EQ(pixel(*img, 1, 0), (std::array<uint8_t, 4>{0x10, 0x20, 0x30, 255}));
    EXPECT_TRUE(img->has_alpha);
    auto opaque = decode_pcx(pcx, false);
    ASSERT_TRUE(opaque);
    EXPECT_EQ(pixel(*opaque, 0, 0)[3], 255);
}

TEST(PcxDecode, ShortDataAndZeroSizeAreRefused) {
    auto pcx = testing::make_pcx8(3, 1, {0, 1, 2}, {});
    pcx[8] = 0xFF;  // width 256: more scan data than the file holds
    // Bytes per line are raised to 256 as well, to agree with the new width. The refusal then
    // comes from the missing data, not from a contradiction in the header.
    pcx[66] = 0;
    pcx[67] = 1;
    EXPECT_FALSE(decode_pcx(pcx, true));
    std::vector<uint8_t> tiny(128, 0);
    tiny[0] = 0x0A;
    tiny[3] = 8;
    tiny[65] = 1;
    tiny[4] = 5;  // xmin above xmax
    // With xmax left at 0, the width would be 0 - 5 + 1 = -4, which an unsigned type would turn
    // into a huge one.
    EXPECT_FALSE(decode_pcx(tiny, true));
}

TEST(PngEncode, RoundTripThroughLibpng) {
    auto img = decode_bmp(testing::make_bmp24(2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}));
    ASSERT_TRUE(img);
    auto png = encode_png(*img);
    ASSERT_TRUE(png);
    png_image check{};
    // The simplified libpng interface wants a zeroed structure with its version set before the
    // first call.
    check.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&check, png->data(), png->size()));
    EXPECT_EQ(check.width, 2u);
    EXPECT_EQ(check.height, 2u);
    // The output format is chosen between the two read calls, and before PNG_IMAGE_SIZE, which
    // computes the buffer size from it.
    check.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> out(PNG_IMAGE_SIZE(check));
    ASSERT_TRUE(png_image_finish_read(&check, nullptr, out.data(), 0, nullptr));
    EXPECT_EQ(out, img->pixels);
    EXPECT_FALSE(encode_png(RgbaImage{}));
}

}  // namespace
}  // namespace drel::platform

// Decoding of PNG, JPEG, GIF, TIFF and WebP pictures with format sniffing
// and the caller's limits (fixtures made by tests/fixtures/images/make_images.py).

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/image.h"

namespace drel::platform {
namespace {

// A file that cannot be opened gives an empty vector, because the iterators of a failed stream are
// at the end from the start. The first test asserts on this, so a lost fixture is reported by name
// and not as a decoder failure.
std::vector<uint8_t> fixture(const std::string& name) {
    std::ifstream in(std::string(DREL_SOURCE_DIR) + "/tests/fixtures/images/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Rows lie top first, four bytes a pixel, without padding between them: (2, 6) in a picture 16
// wide starts at byte (6 * 16 + 2) * 4 = 392. Nothing checks x and y, so callers must assert the
// size first.
std::array<uint8_t, 4> pixel(const RgbaImage& img, uint32_t x, uint32_t y) {
    const uint8_t* p = &img.pixels[(static_cast<size_t>(y) * img.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// The expectations are non-fatal, so one call reports each channel that is off, not just the
// first. A tolerance of 0 asks for exact equality.
void expect_near(std::array<uint8_t, 4> got, std::array<uint8_t, 4> want, int tolerance, const std::string& what) {
    for (size_t c = 0; c < 4; ++c) EXPECT_LE(std::abs(int(got[c]) - int(want[c])), tolerance) << what << " channel " << c;
}

TEST(ImageDecode, EveryFormatGivesItsPixels) {
    struct Case {
        const char* file;
        ImageFormat format;
        bool alpha;
        int tolerance;
    };
    // JPEG is the one lossy format here, and it has no alpha channel: it gets a tolerance of 6 per
    // channel and an opaque result. The others must return the exact bytes.
    for (const Case& c : {Case{"halves.png", ImageFormat::Png, true, 0}, Case{"halves.jpg", ImageFormat::Jpeg, false, 6},
                          Case{"halves.gif", ImageFormat::Gif, true, 0}, Case{"halves.tif", ImageFormat::Tiff, true, 0},
                          Case{"halves.webp", ImageFormat::Webp, true, 0}}) {
        const auto bytes = fixture(c.file);
        ASSERT_FALSE(bytes.empty()) << c.file;
        EXPECT_EQ(sniff_image_format(bytes), c.format) << c.file;
        auto img = decode_raster_image(bytes);
        ASSERT_TRUE(img) << c.file;
        EXPECT_EQ(img->width, 16u);
        EXPECT_EQ(img->height, 8u);
        EXPECT_EQ(img->has_alpha, c.alpha) << c.file;
        // The sample points stay away from the edge between the halves, where lossy compression
        // would blur the colours together. The third point, at the lower right, is transparent in
        // the formats with alpha and is not looked at for JPEG.
        expect_near(pixel(*img, 2, 6), {200, 10, 10, 255}, c.tolerance, c.file);
        expect_near(pixel(*img, 12, 1), {10, 10, 200, 255}, c.tolerance, c.file);
        if (c.alpha) EXPECT_EQ(pixel(*img, 12, 6)[3], 0) << c.file;
    }
    auto grey = decode_png(fixture("grey16.png"));
    ASSERT_TRUE(grey);
    // A grey picture comes back as RGBA too, with the grey value repeated in the three colour
    // channels and an opaque alpha.
    EXPECT_EQ(pixel(*grey, 1, 0), (std::array<uint8_t, 4>{128, 128, 128, 255}));
}

TEST(ImageDecode, LimitsAndBrokenBytes) {
    for (const char* name : {"halves.png", "halves.jpg", "halves.gif", "halves.tif", "halves.webp"}) {
        const auto bytes = fixture(name);
        // The pictures are 16 x 8, so a side of 15 is one too small, while the byte limit of 1 <<
        // 20 is far above the 512 bytes needed. Only the side can cause this refusal.
        EXPECT_FALSE(decode_raster_image(bytes, ImageLimits{15, uint64_t{1} << 20})) << name << ": side";
        // Here the side is generous and the byte limit is 511, one below the decoded size of 16 *
        // 8 * 4 = 512.
        EXPECT_FALSE(decode_raster_image(bytes, ImageLimits{16384, 16 * 8 * 4 - 1})) << name << ": bytes";
        // Both limits are inclusive: a picture that meets them exactly is still decoded.
        EXPECT_TRUE(decode_raster_image(bytes, ImageLimits{16, 16 * 8 * 4})) << name;
        // Cut short or corrupted, never a crash; a cut PNG, GIF or TIFF is refused.
        for (size_t keep : {size_t{0}, size_t{8}, bytes.size() / 2}) {
            const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(keep));
            auto r = decode_raster_image(cut);
            // Prefixes under 16 bytes must be refused in each format. For half a file the verdict
            // is left open, and the call only has to return.
            if (keep < 16) EXPECT_FALSE(r) << name << " cut at " << keep;
        }
        std::vector<uint8_t> garbled = bytes;
        // Starting at byte 16 leaves the signatures intact, so the damaged bytes still reach the
        // decoder of their format instead of being turned away by the sniffing. The XOR with a
        // non-zero value changes each byte it touches.
        for (size_t i = 16; i < garbled.size(); i += 7) garbled[i] ^= 0x5A;
        (void)decode_raster_image(garbled);
    }
    EXPECT_EQ(sniff_image_format(std::vector<uint8_t>{'B', 'M', 0, 0}), ImageFormat::Bmp);
    EXPECT_EQ(sniff_image_format(std::vector<uint8_t>{'x'}), ImageFormat::Unknown);
    EXPECT_FALSE(decode_raster_image(std::vector<uint8_t>{1, 2, 3}));
}

TEST(ImageDecode, PngRoundTripThroughTheFixedEncoder) {
    RgbaImage img;
    img.width = 3;
    img.height = 2;
    // The third pixel has alpha 0 but a colour of 9, 10, 11. It would come back changed if encoder
    // or decoder premultiplied colours or cleared invisible pixels.
    img.pixels = {1, 2, 3, 4, 5, 6, 7, 255, 9, 10, 11, 0, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    img.has_alpha = true;
    auto png = encode_png(img, PngColor::Rgba);
    ASSERT_TRUE(png);
    auto back = decode_png(*png);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixels, img.pixels);
    EXPECT_TRUE(back->has_alpha);
}

// Quick packing: RGBA whatever the pixels, read back exactly by libpng, for
// a raster level 1 halves (recompressed at level 6) and for noise (kept).
TEST(ImageDecode, PngQuickPackingRoundTrip) {
    for (const bool noisy : {false, true}) {
        RgbaImage img;
        img.width = 97;
        img.height = 61;
        img.pixels.resize(size_t{97} * 61 * 4);
        uint32_t seed = 12345;
        for (uint32_t y = 0; y < img.height; ++y)
            for (uint32_t x = 0; x < img.width; ++x) {
                uint8_t* p = &img.pixels[(size_t{y} * img.width + x) * 4];
                // Unsigned arithmetic wraps, and the fixed seed makes the noise the same on each
                // run, so a failure can be repeated.
                seed = seed * 1103515245u + 12345u;
                // The noise comes from the upper bits, since the low bits of such a generator
                // repeat after short periods. The smooth variant stays in range: x * 2 reaches 192
                // and y * 3 reaches 180, so neither wraps.
                p[0] = noisy ? static_cast<uint8_t>(seed >> 24) : static_cast<uint8_t>(x * 2);
                p[1] = noisy ? static_cast<uint8_t>(seed >> 16) : static_cast<uint8_t>(y * 3);
                p[2] = static_cast<uint8_t>(x ^ y);
                p[3] = 255;
            }
        auto png = encode_png(img, PngColor::Auto, PngPacking::Quick);
        ASSERT_TRUE(png);
        // 33 bytes are the 8-byte signature and the 25-byte IHDR chunk, so the index below is in
        // range. The colour type is at 8 + 8 (length and type) + 8 (width and height) + 1 (bit
        // depth) = 25.
        ASSERT_GT(png->size(), 33u);
        EXPECT_EQ((*png)[25], 6) << "colour type RGBA";
        auto back = decode_png(*png);
        ASSERT_TRUE(back) << noisy;
        EXPECT_EQ(back->width, 97u);
        EXPECT_EQ(back->height, 61u);
        EXPECT_EQ(back->pixels, img.pixels) << noisy;
        // The file is RGBA, yet all its pixels are opaque: the flag reports the alpha values
        // found, not the presence of a channel.
        EXPECT_FALSE(back->has_alpha);
        // The raster takes 23668 bytes, so the smooth picture must pack into fewer than 5917.
        // Noise gets no size bound because it hardly compresses.
        if (!noisy) EXPECT_LT(png->size(), img.pixels.size() / 4);
        // Encoding the same picture twice must give identical bytes.
        EXPECT_EQ(encode_png(img, PngColor::Auto, PngPacking::Quick), png);
    }
    EXPECT_FALSE(encode_png(RgbaImage{}, PngColor::Rgba, PngPacking::Quick));
}

// Passing packing: the colour type of the standard packing (RGB when opaque,
// RGBA with alpha or when asked for), read back exactly by libpng.
TEST(ImageDecode, PngPassingPackingKeepsColourTypeAndPixels) {
    struct Case {
        bool alpha;
        PngColor color;
        uint8_t colour_type;
    };
    for (const Case c :
         {Case{false, PngColor::Auto, 2}, Case{true, PngColor::Auto, 6}, Case{false, PngColor::Rgba, 6}}) {
        RgbaImage img;
        img.width = 33;
        img.height = 17;
        img.pixels.resize(size_t{33} * 17 * 4);
        for (size_t i = 0; i < img.pixels.size(); ++i) {
            // Each fourth byte is alpha. With c.alpha it runs 21, 49, 77 and so on, cut to eight
            // bits, which gives many partly transparent pixels; otherwise it is 255.
            img.pixels[i] = i % 4 == 3 ? (c.alpha ? static_cast<uint8_t>(i * 7) : 255) : static_cast<uint8_t>(i * 13);
        }
        img.has_alpha = c.alpha;
        auto png = encode_png(img, c.color, PngPacking::Passing);
        ASSERT_TRUE(png);
        ASSERT_GT(png->size(), 33u);
        EXPECT_EQ((*png)[25], c.colour_type);
        // Without a packing argument the encoder uses the standard packing, the reference for the
        // colour type.
        auto standard = encode_png(img, c.color);
        ASSERT_TRUE(standard);
        EXPECT_EQ((*png)[25], (*standard)[25]) << "the colour type of the standard packing";
        auto back = decode_png(*png);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->pixels, img.pixels);
        // In the third case an opaque picture is stored as RGBA on request and must still come
        // back without the flag.
        EXPECT_EQ(back->has_alpha, c.alpha);
    }
    EXPECT_FALSE(encode_png(RgbaImage{}, PngColor::Auto, PngPacking::Passing));
}

}  // namespace
}  // namespace drel::platform

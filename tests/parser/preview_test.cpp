/*
 * Checks the preview text and image that parse_hwp5 stores in a document, and the thumbnail that
 * extract_thumbnail takes straight from file bytes. The png and bmp helpers make headers with no
 * real pixels, since only format and dimensions are read from them. hwp5_with and hwpx_package
 * then wrap such an image in the two container kinds that extract_thumbnail accepts.
 */
#include "parser/preview.h"

#include <gtest/gtest.h>

#include "parser/hwp5.h"
#include "parser/hwp5_fixture.h"
#include "platform/zip_writer.h"

namespace drel::parser {
namespace {

using testing::ByteList;

// Width and height are big-endian at offsets 16 and 20. The default 33 bytes hold the signature
// and a full IHDR chunk with a zero checksum; a smaller `size` cuts the header short.
ByteList png(uint32_t w, uint32_t h, size_t size = 33) {
    ByteList b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (uint32_t v : {w, h})
        for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
    b.resize(size, 0);
    return b;
}

ByteList bmp(int32_t w, int32_t h) {
    // put_le appends, so the 18 zero bytes place the width at offset 18 and the height at 22.
    ByteList b(18, 0);
    b[0] = 'B';
    b[1] = 'M';
    base::put_le<int32_t>(b, w);
    base::put_le<int32_t>(b, h);
    return b;
}

ByteList hwp5_with(std::vector<std::pair<std::string, ByteList>> streams) {
    testing::Hwp5Fixture f;
    f.streams = std::move(streams);
    return f.build();
}

TEST(Hwp5Preview, TextAndImage) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, ByteList>> streams;
        bool present;
        std::optional<std::string> text;
        std::optional<model::PreviewImageFormat> image;
    };
    // Text is little-endian UTF-16. A lone last byte is dropped, and surrogates are left out even
    // when they form a valid pair, so text made only of them counts as no preview. An image of
    // unknown format still counts as one.
    const Case cases[] = {
        {"odd_byte", {{"/PrvText", {0x41, 0x00, 0x42}}}, true, "A", std::nullopt},
        {"surrogates_only", {{"/PrvText", {0x3D, 0xD8, 0x00, 0xDE}}}, false, std::nullopt, std::nullopt},
        {"none", {}, false, std::nullopt, std::nullopt},
        {"image_only", {{"/PrvImage", {'G', 'I', 'F', '8', '9', 'a'}}}, true, std::nullopt,
         model::PreviewImageFormat::Gif},
        {"unknown_image", {{"/PrvImage", {'B'}}, {"/PrvText", {0x4B, 0xD5}}}, true, "\uD54B",
         model::PreviewImageFormat::Unknown},
    };
    for (const auto& c : cases) {
        auto doc = parse_hwp5(hwp5_with(c.streams));
        ASSERT_TRUE(doc) << c.name;
        // Must stop the test on a mismatch, because the lines below dereference the preview.
        ASSERT_EQ(doc->preview.has_value(), c.present) << c.name;
        if (!c.present) continue;
        EXPECT_EQ(doc->preview->text, c.text) << c.name;
        EXPECT_EQ(doc->preview->image.has_value(), c.image.has_value()) << c.name;
        if (c.image) {
            EXPECT_EQ(doc->preview->image_format, *c.image) << c.name;
        }
    }
}

TEST(Hwp5Thumbnail, FormatAndSize) {
    // Little-endian sizes follow the six signature bytes: 0x0120 = 288 and 0x0010 = 16.
    ByteList gif = {'G', 'I', 'F', '8', '9', 'a', 0x20, 0x01, 0x10, 0x00};
    struct Case { const char* name; ByteList image; const char* format; uint32_t w, h; };
    // The 20-byte PNG still has its width but lacks the height, and both are reported as 0. BMP
    // sizes are signed and come back as magnitudes; that of INT32_MIN fits only in the unsigned
    // type.
    const Case cases[] = {
        {"png", png(640, 480), "png", 640, 480},
        {"png_20_bytes", png(640, 480, 20), "png", 0, 0},
        {"bmp_top_down", bmp(200, -300), "bmp", 200, 300},
        {"bmp_min", bmp(INT32_MIN, 1), "bmp", 0x80000000u, 1},
        {"gif", gif, "gif", 288, 16},
        {"unknown", {'x', 'y', 'z'}, "unknown", 0, 0},
    };
    for (const auto& c : cases) {
        auto t = extract_thumbnail(hwp5_with({{"/PrvImage", c.image}}));
        ASSERT_TRUE(t) << c.name;
        EXPECT_EQ(t->format, c.format) << c.name;
        EXPECT_EQ(t->width, c.w) << c.name;
        EXPECT_EQ(t->height, c.h) << c.name;
        // The image bytes are returned unchanged, even when the format is unknown or the size
        // could not be read.
        EXPECT_EQ(t->data, c.image) << c.name;
    }
    EXPECT_FALSE(extract_thumbnail(hwp5_with({})));
    // The image itself is valid, so the refusal can come only from the container, whose header
    // holds byte 28.
    ByteList damaged = hwp5_with({{"/PrvImage", png(1, 1)}});
    damaged[28] = 0xFF;  // only the tolerant reader opens it: no thumbnail
    EXPECT_FALSE(extract_thumbnail(damaged));
    EXPECT_FALSE(extract_thumbnail(ByteList{1, 2, 3}));
}

// Passing nullopt leaves the preview part out. If the archive cannot be finished, the failure is
// recorded and an empty list returned.
ByteList hwpx_package(std::optional<ByteList> preview) {
    platform::ZipWriter z;
    z.add("mimetype", std::string_view("application/hwp+zip"), platform::ZipMethod::Stored);
    z.add("Contents/content.hpf", std::string_view("<opf/>"));
    z.add("Contents/header.xml", std::string_view("<head/>"));
    if (preview) z.add("Preview/PrvImage.png", *preview);
    auto bytes = z.finish();
    EXPECT_TRUE(bytes);
    return bytes ? *bytes : ByteList{};
}

TEST(Hwp5Thumbnail, HwpxPackage) {
    auto t = extract_thumbnail(hwpx_package(png(10, 20)));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->format, "png");
    EXPECT_EQ(t->width, 10u);
    EXPECT_EQ(t->height, 20u);
    EXPECT_FALSE(extract_thumbnail(hwpx_package(std::nullopt)));
    // A preview part that inflates past the bound is refused, not read whole.
    ByteList huge = png(1, 1);
    // One byte over the limit. The data still begins with a valid PNG header, so size is the sole
    // reason for refusal.
    huge.resize(kMaxHwpxPreviewSize + 1, 0);
    EXPECT_FALSE(extract_thumbnail(hwpx_package(huge)));
}

}  // namespace
}  // namespace drel::parser

/*
 * Builds small compound files in memory, feeds them to read_ole_chart and checks which of the
 * chart XML, preview metafile, native image and contents come back. Each test passes path and data
 * pairs to compound, with emf_at or a Bytes chain supplying stream data that needs exact offsets.
 * An empty result means no stream gave anything usable, so several tests add a root Contents
 * stream to see one part refused while the rest is still returned. The last test calls
 * sniff_ole_image directly, without a container.
 */
#include "parser/ole_container.h"

#include <gtest/gtest.h>

#include "parser/body_fixture.h"
#include "platform/cfb_writer.h"

namespace drel::parser {
namespace {

using fixture::Bytes;

std::vector<uint8_t> compound(std::vector<std::pair<std::string, std::vector<uint8_t>>> streams) {
    platform::CfbWriter w;
    for (auto& [path, data] : streams) EXPECT_TRUE(w.add_stream(path, std::move(data)));
    return w.finish();
}

// An EMF at `at` inside a stream of `size` bytes: a header record and an
// end-of-file record (with `whole` false, the record after the header is
// cut short, as in a copy cut among a metafile picture's comments).
std::vector<uint8_t> emf_at(size_t at, size_t size, bool whole = true) {
    std::vector<uint8_t> s(size, 0xAA);
    auto put = [&](size_t o, uint32_t v) {
        // Writes past the end are dropped, so a short stream simply lacks its later fields: with
        // size 63 the signature at 40 fits, but the record at 88 does not.
        if (o + 4 > s.size()) return;
        for (int i = 0; i < 4; ++i) s[o + i] = uint8_t(v >> (8 * i));
    };
    put(at, 1);
    // The header record is 88 bytes long, so the next record starts at `at` + 88. The signature at
    // offset 40 reads " EMF" in byte order.
    put(at + 4, 88);
    put(at + 40, 0x464D4520);
    // The whole form ends with a 20-byte record. The other form claims 26 bytes, after which a
    // reader stepping by record size meets only 0xAA filler.
    put(at + 88, whole ? 14 : 0x0626);
    put(at + 92, whole ? 20 : 0x1A);
    return s;
}

TEST(OleContents, ShortOrForeignInputGivesNothing) {
    EXPECT_FALSE(read_ole_chart(std::vector<uint8_t>(7, 0)));
    EXPECT_FALSE(read_ole_chart(std::vector<uint8_t>(600, 0x41)));
    EXPECT_FALSE(read_ole_chart(compound({{"/Other", {1, 2, 3}}})));
}

TEST(OleContents, ChartXmlAndEmfPreview) {
    auto r = read_ole_chart(compound({{"/OOXMLChartContents", {'<', 'c', '/', '>'}},
                                      {"/\x02OlePres000", emf_at(10, 200)},
                                      {"/Contents", {9, 9}}}));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->chart_xml, (std::vector<uint8_t>{'<', 'c', '/', '>'}));
    ASSERT_TRUE(r->preview_emf);
    // 200 - 10: the preview runs to the end of the stream, filler included, although its records
    // end after 88 + 20 = 108 bytes.
    EXPECT_EQ(r->preview_emf->size(), 190u);
    EXPECT_EQ((*r->preview_emf)[0], 1);
    EXPECT_EQ(r->contents, (std::vector<uint8_t>{9, 9}));
    EXPECT_FALSE(r->native_image);
}

// An object kept as stored, with its length in front of the compound file,
// reads as the bare compound file does.
TEST(OleContents, LengthBeforeTheCompoundFileIsPassedOver) {
    const auto bare = compound({{"/\x02OlePres000", emf_at(10, 200)}, {"/Contents", {9, 9}}});
    // A 32-bit little-endian length. The top byte is fixed at zero, which holds while the compound
    // file is under 16 MiB.
    std::vector<uint8_t> kept{uint8_t(bare.size()), uint8_t(bare.size() >> 8), uint8_t(bare.size() >> 16), 0};
    kept.insert(kept.end(), bare.begin(), bare.end());
    auto r = read_ole_chart(kept);
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->preview_emf);
    EXPECT_EQ(r->preview_emf->size(), 190u);
    EXPECT_EQ(r->contents, (std::vector<uint8_t>{9, 9}));
}

TEST(OleContents, EmfSearchWindow) {
    // 4051 is the last offset at which the header is found. The stream also sits inside a storage,
    // which is allowed here but not for Contents.
    auto found = read_ole_chart(compound({{"/Storage/\x02OlePres000", emf_at(4051, 5000)}}));
    ASSERT_TRUE(found);
    ASSERT_TRUE(found->preview_emf);
    EXPECT_EQ(found->preview_emf->size(), 5000u - 4051u);

    // Past the window, and too short to search: nothing usable.
    EXPECT_FALSE(read_ole_chart(compound({{"/\x02OlePres000", emf_at(4052, 5000)}})));
    auto small = emf_at(0, 63);
    EXPECT_FALSE(read_ole_chart(compound({{"/\x02OlePres000", small}})));
}

TEST(OleContents, AnEnhancedHeaderWhoseRecordsDoNotRunWholeIsNoPreview) {
    auto r = read_ole_chart(compound({{"/\x02OlePres000", emf_at(10, 200, false)}, {"/Contents", {9, 9}}}));
    ASSERT_TRUE(r);
    // Only the preview is dropped; the Contents stream keeps the result from being empty.
    EXPECT_FALSE(r->preview_emf);
    EXPECT_EQ(r->contents, (std::vector<uint8_t>{9, 9}));
}

TEST(OleContents, OnlyRootContentsCounts) {
    EXPECT_FALSE(read_ole_chart(compound({{"/Inner/Contents", {1}}})));
}

TEST(OleContents, NativeImages) {
    EXPECT_FALSE(read_ole_chart(compound({{"/\x01Ole10Native", {1, 2, 3, 4}}})));
    Bytes gif;
    gif.u32(6).units("");
    for (char c : std::string_view("GIF89a")) gif.u8(uint8_t(c));
    auto r = read_ole_chart(compound({{"/\x01Ole10Native", gif}}));
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->native_image);
    EXPECT_EQ(r->native_image->kind, OleImageKind::Gif);
    // The leading 32-bit length is not part of the image, which starts at the GIF signature.
    EXPECT_EQ(r->native_image->bytes.size(), 6u);
}

TEST(OleContents, BitmapRebuiltFromPresentationStream) {
    Bytes dib;
    // Three bytes to pass over, a 40-byte bitmap header and 64 bytes for palette and pixels, 107
    // in all. The height of -8 marks a top-down bitmap.
    dib.zeros(3).u32(40).u32(16).i32(-8).u16(1).u16(1).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).zeros(64);
    auto r = read_ole_chart(compound({{"/\x02OlePres000", dib}, {"/Contents", {7}}}));
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->native_image);
    const auto& bmp = r->native_image->bytes;
    EXPECT_EQ(r->native_image->kind, OleImageKind::Bmp);
    ASSERT_GE(bmp.size(), 14u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    // The size field of the added 14-byte file header: 107 - 3 + 14 = 118.
    EXPECT_EQ(base::ByteCursor::peek<uint32_t>(bmp, 2), uint32_t(dib.v.size() - 3 + 14));
    // Pixel data offset: 14 + 40 + 2 * 4 = 62.
    EXPECT_EQ(base::ByteCursor::peek<uint32_t>(bmp, 10), 62u);  // 1 bit: two palette entries
    EXPECT_EQ(bmp.size(), dib.v.size() - 3 + 14);
}

TEST(OleContents, SniffImage) {
    const std::vector<std::pair<std::vector<uint8_t>, OleImageKind>> cases = {
        {{'B', 'M', 0, 0}, OleImageKind::Bmp},
        {{0x89, 0x50, 0x4E, 0x47}, OleImageKind::Png},
        {{0xFF, 0xD8, 0xFF, 0xE0}, OleImageKind::Jpeg},
        {{'G', 'I', 'F', '8'}, OleImageKind::Gif},
    };
    for (const auto& [bytes, kind] : cases) {
        auto img = sniff_ole_image(bytes);
        ASSERT_TRUE(img);
        EXPECT_EQ(img->kind, kind);
        EXPECT_EQ(img->bytes, bytes);
    }
    // Four bytes are the least accepted, even when the two-letter signature already matches.
    EXPECT_FALSE(sniff_ole_image(std::vector<uint8_t>{'B', 'M', 0}));
    EXPECT_FALSE(sniff_ole_image(std::vector<uint8_t>{1, 2, 3, 4}));
}

}  // namespace
}  // namespace drel::parser

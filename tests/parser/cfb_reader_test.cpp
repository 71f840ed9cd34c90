/*
 * Checks that compressed streams unpack within a byte limit, and that a container built in memory
 * reads back in both the default and the tolerant mode. The tests pack patterned bytes with
 * base::deflate, write them through container() and open the result with open_cfb, so no sample
 * file on disk is needed. Failures are compared by their Korean text, which makes that wording
 * part of the behaviour held fixed here.
 */
#include "parser/cfb_reader.h"

#include <gtest/gtest.h>

#include "base/inflate.h"
#include "platform/cfb_writer.h"

namespace drel::parser {
namespace {

// The letters a to z repeat (index 26 is 'a' again), so the bytes depend on n alone and a test can
// rebuild what it expects instead of keeping a copy.
std::vector<uint8_t> text(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>('a' + i % 26);
    return v;
}

std::string error_text(const model::CfbError& e) { return model::to_string(e); }

TEST(Decompress, RawThenZlibAndLimits) {
    auto plain = text(10);
    auto raw = base::deflate(plain, base::InflateFormat::Raw);
    auto zlib = base::deflate(plain, base::InflateFormat::Zlib);
    // The call gets no hint of the format, so it has to cope with raw deflate and zlib by itself.
    for (const auto& packed : {raw, zlib}) {
        auto r = decompress_stream_limited(packed, 10);
        ASSERT_TRUE(r);
        EXPECT_EQ(*r, plain);
        // The limit counts unpacked bytes and is inclusive: ten bytes pass at 10 and fail at 9.
        auto over = decompress_stream_limited(packed, 9);
        ASSERT_FALSE(over);
        EXPECT_EQ(error_text(over.error()), "스트림이 9 바이트 상한을 초과했습니다");
        auto nolimit = decompress_stream_limited(packed, base::kNoLimit);
        ASSERT_TRUE(nolimit);
        EXPECT_EQ(*nolimit, plain);
    }
    // As raw deflate, the low three bits of 0xFF announce a final block of the reserved type 3,
    // and 0xFF 0xFF is no valid zlib header, so both readings fail.
    const std::vector<uint8_t> junk = {0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    auto bad = decompress_stream_limited(junk, 100);
    ASSERT_FALSE(bad);
    EXPECT_TRUE(std::holds_alternative<model::CfbError::DecompressError>(bad.error().value));
    // rfind from position 0 is a prefix test; the detail after the prefix is left open.
    EXPECT_EQ(error_text(bad.error()).rfind("압축 해제 실패: ", 0), 0u);
}

// A container with the streams given, built by our writer.
std::vector<uint8_t> container(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& streams) {
    platform::CfbWriter w;
    // The ASSERT macros of googletest return without a value, so this helper, which returns a
    // vector, has to use EXPECT.
    for (const auto& [path, data] : streams) EXPECT_TRUE(w.add_stream(path, data)) << path;
    return w.finish();
}

TEST(CfbReader, SectionsAndStreams) {
    auto packed = base::deflate(text(1000), base::InflateFormat::Raw);
    // /DocInfo is a storage here because it holds Inner, and Section2 is absent, so the count of
    // sections stops at 2 although Section3 exists.
    auto file = container({{"/FileHeader", text(256)},
                           {"/DocInfo/Inner", {1}},
                           {"/BodyText/Section0", packed},
                           {"/BodyText/Section1", packed},
                           {"/BodyText/Section3", packed},
                           {"/BinData/BIN0001.png", text(5000)}});
    auto opened = open_cfb(file);
    ASSERT_TRUE(opened);
    const StreamContainer& cfb = *opened;
    EXPECT_FALSE(cfb.tolerant());
    EXPECT_EQ(count_section_streams(cfb), 2u);
    auto s1 = read_section_stream(cfb, 1, true, kMaxStreamSize);
    ASSERT_TRUE(s1);
    EXPECT_EQ(*s1, text(1000));
    // With false the packed bytes come back as stored, and the limit of 3 below then applies to
    // those.
    auto stored = read_section_stream(cfb, 1, false);
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, packed);
    auto small = read_section_stream(cfb, 1, false, 3);
    ASSERT_FALSE(small);
    EXPECT_EQ(error_text(small.error()), "스트림이 3 바이트 상한을 초과했습니다");
    auto missing = read_section_stream(cfb, 2, true, kMaxStreamSize);
    ASSERT_FALSE(missing);
    EXPECT_EQ(error_text(missing.error()), "스트림 없음: Section2");
    auto doc_info = read_doc_info_stream(cfb, true, kMaxStreamSize);
    ASSERT_FALSE(doc_info);
    EXPECT_EQ(error_text(doc_info.error()), "스트림 없음: /DocInfo");

    auto bin = cfb.read("/BinData/BIN0001.png", 5000);
    ASSERT_TRUE(bin);
    EXPECT_EQ(bin->size(), 5000u);
    auto bin_over = cfb.read("/BinData/BIN0001.png", 4999);
    ASSERT_FALSE(bin_over);
    EXPECT_EQ(error_text(bin_over.error()), "스트림이 4999 바이트 상한을 초과했습니다");
    auto bin_missing = cfb.read("/BinData/BIN0002.png", 10);
    ASSERT_FALSE(bin_missing);
    EXPECT_EQ(error_text(bin_missing.error()), "스트림 없음: /BinData/BIN0002.png");
    // A storage is reported like a path that does not exist.
    auto storage = cfb.read("/BodyText");
    ASSERT_FALSE(storage);
    EXPECT_EQ(error_text(storage.error()), "스트림 없음: /BodyText");

    // The order is that of CFB directory entries, shorter names first: BinData and DocInfo (7
    // letters), BodyText (8), FileHeader (10), with a storage's streams listed in its place.
    const std::vector<std::string> want = {"/BinData/BIN0001.png", "/DocInfo/Inner", "/BodyText/Section0",
                                           "/BodyText/Section1", "/BodyText/Section3", "/FileHeader"};
    EXPECT_EQ(cfb.stream_paths(), want);
}

TEST(CfbReader, SectionAtRoot) {
    auto file = container({{"/FileHeader", text(256)}, {"/Section0", text(10)}});
    auto cfb = open_cfb(file);
    ASSERT_TRUE(cfb);
    // Sections are also found directly under the root, without a BodyText storage.
    EXPECT_EQ(count_section_streams(*cfb), 1u);
    auto s = read_section_stream(*cfb, 0, false);
    ASSERT_TRUE(s);
    EXPECT_EQ(*s, text(10));
}

TEST(CfbReader, OpenErrorText) {
    auto r = open_cfb(std::vector<uint8_t>(3, 0));
    ASSERT_FALSE(r);
    EXPECT_EQ(error_text(r.error()).rfind("CFB 열기 실패: ", 0), 0u);
}

// The tolerant reader finds entries by the last component of a path and
// names them so in its failures.
TEST(CfbReader, TolerantReadsByNameAnywhere) {
    auto packed = base::deflate(text(300), base::InflateFormat::Raw);
    auto file = container({{"/FileHeader", text(256)},
                           {"/DocInfo", packed},
                           {"/BodyText/Section0", packed},
                           {"/Elsewhere/Section1", packed}});
    auto opened = open_cfb(file, platform::CfbMode::Tolerant);
    ASSERT_TRUE(opened);
    const StreamContainer& cfb = *opened;
    EXPECT_TRUE(cfb.tolerant());
    EXPECT_EQ(cfb.tree(), nullptr);
    // Section1 lies under /Elsewhere and still counts, since the folder is ignored.
    EXPECT_EQ(count_section_streams(cfb), 2u);
    auto s1 = read_section_stream(cfb, 1, true, kMaxStreamSize);
    ASSERT_TRUE(s1);
    EXPECT_EQ(*s1, text(300));
    auto di = read_doc_info_stream(cfb, true, 299);
    ASSERT_FALSE(di);
    EXPECT_EQ(error_text(di.error()), "스트림이 299 바이트 상한을 초과했습니다");
    // Unlike the default mode, this one finds the storage's entry and fails on its type.
    auto storage = cfb.read("/BodyText");
    ASSERT_FALSE(storage);
    EXPECT_EQ(error_text(storage.error()), "스트림 읽기 실패: BodyText: 스트림이 아님 (type=1)");
    EXPECT_EQ(*cfb.read("/BodyText/Section0"), *cfb.read("Section0"));
    auto none = cfb.read("/Somewhere/Nothing");
    ASSERT_FALSE(none);
    EXPECT_EQ(error_text(none.error()), "스트림 없음: Nothing");
    // One byte short of the 512-byte CFB header.
    auto tiny = open_cfb(std::vector<uint8_t>(511, 0), platform::CfbMode::Tolerant);
    ASSERT_FALSE(tiny);
    EXPECT_EQ(error_text(tiny.error()), "CFB 열기 실패: 파일이 너무 작음");
}

}  // namespace
}  // namespace drel::parser

/*
 * Checks how a byte stream is split into tagged records, either all at once by read_records or
 * step by step by RecordCursor, and how length-prefixed UTF-16 strings are read. The header helper
 * packs the four header bytes, and each test appends the payload or extended size itself, which
 * makes truncated input easy to build. Fewer than four bytes left over are ignored, while a header
 * whose size or payload is incomplete is an error.
 */
#include "parser/record.h"

#include <gtest/gtest.h>

namespace drel::parser {
namespace {

// Copies the view into a vector, since spans have no equality operator.
std::vector<uint8_t> bytes_of(std::span<const uint8_t> s) { return {s.begin(), s.end()}; }

std::vector<uint8_t> header(uint32_t tag, uint32_t level, uint32_t size) {
    std::vector<uint8_t> v;
    // Tag in bits 0-9, level in bits 10-19, size in the top 12. Tag 67, level 1, size 3 gives
    // 0x00300443. Sizes from 4095 up are stored as 4095, and the caller must then append the real
    // size as 32 bits.
    base::put_le<uint32_t>(v, tag | (level << 10) | (std::min<uint32_t>(size, 4095) << 20));
    return v;
}

TEST(RecordStream, ShortBuffersYieldNothing) {
    for (size_t n = 0; n < 4; ++n) {
        const std::vector<uint8_t> s(n, 0x42);
        auto r = read_records(s);
        // Too few bytes for a header is a success with no records, not an error.
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->empty());
    }
}

TEST(RecordStream, SplitsRecordsAndIgnoresStrayTail) {
    auto s = header(66, 0, 0);
    s.push_back(1), s.push_back(2), s.push_back(3);
    auto r = read_records(s);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->size(), 1u);
    EXPECT_EQ((*r)[0].tag_id, 66);
    EXPECT_EQ((*r)[0].data.size(), 0u);
    EXPECT_TRUE((*r)[0].data.empty());

    auto two = header(67, 1, 3);
    two.insert(two.end(), {9, 8, 7});
    // Header 0xFFFFFFFF: tag 1023, level 1023, always the extended size.
    std::vector<uint8_t> more = {0xFF, 0xFF, 0xFF, 0xFF};
    // The extended size may be smaller than 4095; here it is 2.
    base::put_le<uint32_t>(more, 2);
    more.insert(more.end(), {5, 6});
    two.insert(two.end(), more.begin(), more.end());
    r = read_records(two);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->size(), 2u);
    EXPECT_EQ((*r)[0].level, 1);
    EXPECT_EQ(bytes_of((*r)[0].data), (std::vector<uint8_t>{9, 8, 7}));
    EXPECT_EQ((*r)[1].tag_id, 1023);
    EXPECT_EQ((*r)[1].level, 1023);
    EXPECT_EQ(bytes_of((*r)[1].data), (std::vector<uint8_t>{5, 6}));
}

TEST(RecordStream, ExtendedSize) {
    auto s = header(67, 0, 4095);
    base::put_le<uint32_t>(s, 5000);
    s.resize(s.size() + 5000, 0xAB);
    auto r = read_records(s);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->size(), 1u);
    EXPECT_EQ((*r)[0].data.size(), 5000u);
    EXPECT_EQ((*r)[0].data.size(), 5000u);

    // Only two of the four extended size bytes are present. After a complete header this is an
    // error, unlike a stray tail.
    auto cut = header(67, 0, 4095);
    cut.insert(cut.end(), {1, 2});
    auto e = read_records(cut);
    ASSERT_FALSE(e);
    EXPECT_EQ(model::to_string(e.error()), "레코드 IO 오류: failed to fill whole buffer");
}

TEST(RecordStream, RecordPastEndFails) {
    struct Case { uint16_t tag; uint32_t size; size_t left; const char* text; };
    const Case cases[] = {
        {67, 40, 12, "레코드 데이터 부족: tag=67, 필요=40, 가용=12"},
        {66, 10, 6, "레코드 데이터 부족: tag=66, 필요=10, 가용=6"},
        {70, 1, 0, "레코드 데이터 부족: tag=70, 필요=1, 가용=0"},
    };
    for (const auto& c : cases) {
        // A good record goes first, to show that a later bad one fails the whole read instead of
        // returning what was split so far.
        auto ok = header(66, 0, 0);
        auto s = header(c.tag, 0, c.size);
        s.resize(s.size() + c.left, 0);
        ok.insert(ok.end(), s.begin(), s.end());
        auto r = read_records(ok);
        ASSERT_FALSE(r);
        auto* eof = std::get_if<model::RecordError::UnexpectedEof>(&r.error().value);
        ASSERT_NE(eof, nullptr);
        EXPECT_EQ(eof->expected, c.size);
        // The available count starts after the four header bytes, so it equals `left`.
        EXPECT_EQ(eof->available, c.left);
        EXPECT_EQ(model::to_string(r.error()), c.text);
    }
}

TEST(RecordStream, CursorWalksRecordByRecord) {
    auto s = header(66, 0, 2);
    s.insert(s.end(), {1, 2});
    auto big = header(67, 1, 4095);
    base::put_le<uint32_t>(big, 5000);
    big.resize(big.size() + 5000, 0xCD);
    s.insert(s.end(), big.begin(), big.end());
    auto last = header(71, 2, 0);
    s.insert(s.end(), last.begin(), last.end());
    s.push_back(9);  // a stray tail byte

    const auto shared = model::make_shared_bytes(model::Bytes(s));
    // The second argument becomes the `owner` of every record, which lets keep_payload share the
    // buffer.
    RecordCursor cursor(*shared, &shared);
    std::vector<size_t> offsets;
    std::vector<HwpRecord> walked;
    while (!cursor.at_end()) {
        offsets.push_back(cursor.offset());
        auto r = cursor.next();
        ASSERT_TRUE(r);
        walked.push_back(*r);
    }
    // The first record takes 4 + 2 bytes, the second 4 + 4 + 5000, so the third starts at 6 + 5008
    // = 5014. The stray byte at 5018 does not keep the loop going.
    EXPECT_EQ(offsets, (std::vector<size_t>{0, 6, 5014}));
    auto split = read_records(shared);
    ASSERT_TRUE(split);
    ASSERT_EQ(walked.size(), split->size());
    for (size_t i = 0; i < walked.size(); ++i) {
        EXPECT_EQ(walked[i].tag_id, (*split)[i].tag_id);
        EXPECT_EQ(walked[i].level, (*split)[i].level);
        // Equal pointers, not just equal bytes: both readers return views into the one shared
        // buffer.
        EXPECT_EQ(walked[i].data.data(), (*split)[i].data.data());
        EXPECT_EQ(walked[i].data.size(), (*split)[i].data.size());
        EXPECT_EQ(walked[i].owner, &shared);
    }
    // A kept payload is a slice of the shared stream, not a copy.
    EXPECT_EQ(keep_payload(walked[1]).buffer().get(), shared.get());

    // A failure leaves the cursor at the end.
    auto cut = header(66, 0, 0);
    auto bad = header(67, 0, 10);
    cut.insert(cut.end(), bad.begin(), bad.end());
    cut.insert(cut.end(), {1, 2, 3, 4, 5, 6});
    RecordCursor broken(cut);
    ASSERT_TRUE(broken.next());
    auto e = broken.next();
    ASSERT_FALSE(e);
    EXPECT_EQ(model::to_string(e.error()), "레코드 데이터 부족: tag=67, 필요=10, 가용=6");
    // A loop on at_end therefore stops after an error instead of meeting the same bad record
    // again.
    EXPECT_TRUE(broken.at_end());
}

TEST(RecordStream, Utf16Strings) {
    struct Case { std::vector<uint8_t> bytes; const char* want; const char* error; size_t end_pos; };
    // The 16-bit prefix counts code units, not bytes, so a surrogate pair counts as 2. In the last
    // case a high surrogate is followed by 'A', which cannot be decoded.
    const Case cases[] = {
        {{0, 0}, "", nullptr, 2},
        {{2, 0, 'A', 0, 'B', 0}, "AB", nullptr, 6},
        {{2, 0, 0x3D, 0xD8, 0x00, 0xDE}, "\xF0\x9F\x98\x80", nullptr, 6},
        {{3, 0, 'A', 0, 'B', 0}, nullptr, "failed to fill whole buffer", 6},
        {{1}, nullptr, "failed to fill whole buffer", 1},
        {{2, 0, 0x00, 0xD8, 0x41, 0x00}, nullptr, "UTF-16 디코딩 실패: ", 6},
    };
    for (const auto& c : cases) {
        base::ByteCursor cur(c.bytes);
        auto r = read_utf16_string(cur);
        if (c.want) {
            ASSERT_TRUE(r);
            EXPECT_EQ(*r, c.want);
        } else {
            ASSERT_FALSE(r);
            // Compares only the start of the message, so detail after the prefix may vary.
            EXPECT_EQ(r.error().text.rfind(c.error, 0), 0u) << r.error().text;
        }
        // Holds on failure too: a short string consumes what is left, and an undecodable one is
        // consumed whole.
        EXPECT_EQ(cur.position(), c.end_pos);
    }
}

}  // namespace
}  // namespace drel::parser

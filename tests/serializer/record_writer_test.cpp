/*
 * Pins down the bytes of HWP 5 records and of strings with a length in front, and the wording of
 * serializer errors and losses. A record is a packed 32-bit header, a second size word for large
 * payloads, then the payload; u32_at() takes the header apart again. Strings are a 16-bit count of
 * UTF-16 units followed by the units, and the tests sit on both sides of the largest count. The
 * tests share no state.
 */
#include "serializer/record_writer.h"

#include <gtest/gtest.h>

#include "serializer/error.h"

namespace drel::serializer {
namespace {

// Little-endian. The top byte is made unsigned before the shift, since a value of 0x80 or more
// moved up 24 bits would not fit a signed int.
uint32_t u32_at(const Buffer& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// The size field has 12 bits, and its largest value, 0xFFF, says that the real size follows in
// four more bytes. A payload of 4095 therefore needs the long form already, although the number
// itself would fit.
TEST(RecordWriter, HeaderFormsAroundTheExtendedSize) {
    struct Case {
        size_t payload;
        size_t header_bytes;
        uint32_t size_field;
    } cases[] = {{0, 4, 0}, {22, 4, 22}, {4094, 4, 4094}, {4095, 8, 0xFFF}, {4096, 8, 0xFFF}, {70000, 8, 0xFFF}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payload);
        const Buffer payload(c.payload, 0xAB);
        const Buffer rec = encode_record(67, 2, payload);
        ASSERT_EQ(rec.size(), c.header_bytes + c.payload);
        // Equal capacity shows that the buffer was sized once for the whole record.
        EXPECT_EQ(rec.capacity(), rec.size());
        const uint32_t header = u32_at(rec, 0);
        EXPECT_EQ(header & 0x3FF, 67u);
        EXPECT_EQ((header >> 10) & 0x3FF, 2u);
        EXPECT_EQ(header >> 20, c.size_field);
        if (c.header_bytes == 8) {
            EXPECT_EQ(u32_at(rec, 4), c.payload);
        }
    }
}

TEST(RecordWriter, KnownHeaderBytesAndMaskedFields) {
    // 66 + (1 << 10) + (22 << 20) is 0x01600442, stored with the low byte first.
    Buffer expected{0x42, 0x04, 0x60, 0x01};
    expected.resize(26, 0);
    EXPECT_EQ(encode_record(66, 1, Buffer(22)), expected);
    // Tag and level keep their low ten bits only.
    EXPECT_EQ(encode_record(0x400 | 66, 0x400 | 1, Buffer(22)), expected);
}

TEST(RecordWriter, RecordsAreConcatenatedFromTheirData) {
    std::vector<model::RawRecord> records{{66, 0, model::ByteSlice{1, 2, 3}}, {67, 1, model::ByteSlice{}}};
    Buffer expected = encode_record(66, 0, Buffer{1, 2, 3});
    const Buffer second = encode_record(67, 1, {});
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(encode_records(records), expected);
    EXPECT_TRUE(encode_records({}).empty());
}

TEST(RecordWriter, HwpStrings) {
    Buffer b;
    EXPECT_TRUE(write_hwp_string(b, ""));
    EXPECT_EQ(b, (Buffer{0, 0}));
    b.clear();
    EXPECT_TRUE(write_hwp_string(b, "abc"));
    EXPECT_EQ(b, (Buffer{3, 0, 'a', 0, 'b', 0, 'c', 0}));
    b.clear();
    EXPECT_TRUE(write_hwp_string(b, "가\xF0\x9F\x98\x80"));  // U+AC00, U+1F600 as a surrogate pair
    // The count is 3 because the emoji takes two units.
    EXPECT_EQ(b, (Buffer{3, 0, 0x00, 0xAC, 0x3D, 0xD8, 0x00, 0xDE}));
}

TEST(RecordWriter, OverlongHwpStringsAreCutAndReported) {
    Buffer b;
    EXPECT_FALSE(write_hwp_string(b, std::string(70000, 'x')));
    EXPECT_EQ(b.size(), 2u + 2 * 65535);
    EXPECT_EQ(b[0], 0xFF);
    EXPECT_EQ(b[1], 0xFF);

    // The 65,535th unit is the first half of a pair: the pair is not split.
    b.clear();
    EXPECT_FALSE(write_hwp_string(b, std::string(65534, 'x') + "\xF0\x9F\x98\x80"));
    EXPECT_EQ(b[0] | (b[1] << 8), 65534);
    EXPECT_EQ(b.size(), 2u + 2 * 65534);

    b.clear();
    EXPECT_TRUE(write_hwp_string(b, std::string(65535, 'x')));
    EXPECT_TRUE(fits_hwp_string(std::string(65535, 'x')));
    EXPECT_TRUE(fits_hwp_string(std::string(65533, 'x') + "\xF0\x9F\x98\x80"));
    // 65534 units and a pair make 65536, one more than the count can hold.
    EXPECT_FALSE(fits_hwp_string(std::string(65534, 'x') + "\xF0\x9F\x98\x80"));
}

TEST(SerializeErrorText, PrefixesAndLossLines) {
    EXPECT_EQ(fmt_serialize_error(SerializeError::unsupported("section count exceeds the HWP u16 field")),
              "지원하지 않는 입력: section count exceeds the HWP u16 field");
    EXPECT_EQ(fmt_serialize_error(SerializeError::cfb_write("x")), "CFB 쓰기 실패: x");
    EXPECT_EQ(fmt_serialize_error(SerializeError::compression("x")), "압축 실패: x");
    EXPECT_EQ(fmt_serialize_error(SerializeError::zip_write("x")), "ZIP 쓰기 실패: x");
    EXPECT_EQ(fmt_serialize_error(SerializeError::xml_write("x")), "XML 쓰기 실패: x");
    EXPECT_EQ(fmt_write_loss({"chart", 0, 3, "no form"}), "chart (section 0, paragraph 3): no form");
    // Without a section and a paragraph the place is left out.
    EXPECT_EQ(fmt_write_loss({"font", std::nullopt, std::nullopt, "name too long"}), "font: name too long");
}

}  // namespace
}  // namespace drel::serializer

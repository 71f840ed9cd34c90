// The EMF reader: framing of the header and the records, the header's
// extensions, the readers with checks of their own, and failures naming the
// offset and byte count that ran out.
#include <gtest/gtest.h>

#include "emf/emf_bytes.h"
#include "emf/parser/records.h"

namespace drel::emf {
namespace {

using testing::Bytes;
using testing::emf_header;
using testing::emf_picture;
using testing::emf_record;

// Joins byte blocks in order, so a case can put one broken record straight after a good header.
std::vector<uint8_t> cat(std::vector<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// One bad input and the exact error it must give. The whole error is compared, so a right kind
// with a wrong offset or count still fails.
struct FailCase {
    const char* name;
    std::vector<uint8_t> data;
    EmfParseError error;
};

// Each case damages one thing in a valid 88-byte header or in the record after it. Type is the
// little-endian word at byte 0 and Size the one at byte 4, so writing one low byte is enough to
// change either. Size 6 is both below the minimum and no multiple of 4, and must be reported as
// too small, which fixes the order of those two checks.
TEST(EmfReader, FramingFailures) {
    auto header = emf_header(0, 0, 10, 10);
    auto reversed = emf_header(0, 0, 10, 10, 88, 0x20454D46);
    auto type2 = header;
    type2[0] = 2;
    auto size6 = header;
    size6[4] = 6;
    auto size90 = header;
    size90[4] = 90;
    const std::vector<uint8_t> tail4 = {1, 2, 3, 4};
    // The header claims 200 bytes but 150 are present. The known fields end at 108, so the failure
    // is reported there, with the 200 - 108 = 92 bytes still to be passed over.
    auto header200 = emf_header(0, 0, 10, 10, 200);
    header200.resize(150);
    // Framing errors count offsets from the start of the data, while errors inside a record count
    // from the start of its body. The record of Size 40 after the 88-byte header fails at 88 + 8 =
    // 96 and needs 40 - 8 = 32 bytes. The rectangle with 8 body bytes fails at 8, where its third
    // 4-byte field should begin. The font's face name starts at 4 + 28 = 32 and needs 64 bytes,
    // but 60 remain.
    const std::vector<FailCase> cases = {
        {"seven bytes", std::vector<uint8_t>(7, 0), EmfParseError::not_enough_data(0, 8)},
        {"first Size 6", size6, EmfParseError::size_too_small(6)},
        {"first Size 90", size90, EmfParseError::misaligned_size(90)},
        {"first record of type 2", type2, EmfParseError::not_header(2)},
        {"reversed signature", reversed, EmfParseError::bad_signature(0x20454D46)},
        {"header cut inside its fields", std::vector<uint8_t>(header.begin(), header.begin() + 60),
         EmfParseError::not_enough_data(60, 4)},
        {"header Size past the data", header200, EmfParseError::not_enough_data(108, 92)},
        {"four trailing bytes", cat({header, tail4}), EmfParseError::not_enough_data(88, 8)},
        {"record past the end", cat({header, emf_record(24, Bytes().u32(0), 40)}),
         EmfParseError::not_enough_data(96, 32)},
        {"record Size 4", cat({header, emf_record(24, Bytes().u32(0), 4)}), EmfParseError::size_too_small(4)},
        {"record Size 14", cat({header, emf_record(24, Bytes().u32(0).u32(0), 14)}),
         EmfParseError::misaligned_size(14)},
        {"rectangle body of 8 bytes", cat({header, emf_record(43, Bytes().i32(0).i32(0))}),
         EmfParseError::not_enough_data(8, 4)},
        {"text body under 68 bytes", cat({header, emf_record(84, Bytes().zeros(64))}),
         EmfParseError::not_enough_data(0, 68)},
        {"bitmap body under 72 bytes", cat({header, emf_record(81, Bytes().zeros(68))}),
         EmfParseError::not_enough_data(0, 72)},
        {"font without its face name", cat({header, emf_record(82, Bytes().zeros(4 + 28 + 60))}),
         EmfParseError::not_enough_data(32, 64)},
    };
    for (const auto& c : cases) {
        auto r = parse_emf_records(c.data);
        // Stops here when a parse succeeds, because the lines below read the error.
        ASSERT_FALSE(r.has_value()) << c.name;
        EXPECT_EQ(r.error(), c.error) << c.name << ": kind " << int(r.error().kind) << " value " << r.error().value
                                      << " offset " << r.error().offset << " needed " << r.error().needed;
    }
}

// Offsets and counts of the text and bitmap records are 32-bit fields: their
// sums are checked without wrapping.
TEST(EmfReader, OffsetChecksDoNotWrap) {
    auto header = emf_header(0, 0, 10, 10);
    // Builds a text record with a 72-byte body: 68 bytes of fixed fields, then 'a' and a zero
    // unit. The offset counts from the start of the record, 8 bytes before the body, so 76 points
    // at the 'a' at body offset 68. Three characters from there need 6 bytes and only 4 are left.
    auto text = [](uint32_t chars, uint32_t off) {
        Bytes b;
        b.zeros(16).u32(1).u32(0).u32(0).i32(0).i32(0).u32(chars).u32(off).u32(0).zeros(16).u32(0).u16('a').u16(0);
        return emf_record(84, b);
    };
    // Builds a bitmap record with an 80-byte body: 72 bytes of fixed fields and 8 spare ones. Both
    // offsets count from the start of the record, so 80 is the first byte after the fixed fields.
    auto bitmap = [](uint32_t off_bmi, uint32_t cb_bmi, uint32_t off_bits, uint32_t cb_bits) {
        Bytes b;
        b.zeros(16).i32(0).i32(0).zeros(16).u32(off_bmi).u32(cb_bmi).u32(off_bits).u32(cb_bits).zeros(8);
        b.i32(1).i32(1).zeros(8);
        return emf_record(81, b);
    };
    // An offset below 8 would point into the record's own type and size, and is refused even when
    // the count is 0. In the info case 0xFFFFFFF4 + 0x10 would wrap to 4 in 32 bits and seem to
    // fit the body; in the bits case 76 + 0xFFFFFFF0 would wrap to 60. The character count
    // 0x80000000 doubles to 0x100000000 bytes, so the needed count must be wider than 32 bits.
    const std::vector<FailCase> cases = {
        {"string offset below 8", cat({header, text(1, 4)}), EmfParseError::not_enough_data(0, 8)},
        {"string runs past the body", cat({header, text(3, 76)}), EmfParseError::not_enough_data(68, 6)},
        {"string offset that wraps", cat({header, text(0x80000000u, 0xFFFFFFF8u)}),
         EmfParseError::not_enough_data(0xFFFFFFF0u, 0x100000000ull)},
        {"bitmap info offset that wraps", cat({header, bitmap(0xFFFFFFFCu, 0x10, 80, 0)}),
         EmfParseError::not_enough_data(0xFFFFFFF4u, 0x10)},
        {"bitmap bits count that wraps", cat({header, bitmap(80, 0, 84, 0xFFFFFFF0u)}),
         EmfParseError::not_enough_data(76, 0xFFFFFFF0u)},
        {"bitmap bits offset below 8", cat({header, bitmap(80, 0, 0, 0)}), EmfParseError::not_enough_data(0, 8)},
    };
    for (const auto& c : cases) {
        auto r = parse_emf_records(c.data);
        ASSERT_FALSE(r.has_value()) << c.name;
        EXPECT_EQ(r.error(), c.error) << c.name << ": offset " << r.error().offset << " needed "
                                      << r.error().needed;
    }
}

TEST(EmfReader, HeaderExtensionsAndNextRecord) {
    struct Case {
        uint32_t size;
        bool ext1, ext2;
    };
    // Size alone decides which extensions are present: the first ends at byte 100, the second at
    // 108. The 200-byte header has 92 bytes beyond the known fields, and the next record must
    // still be found at byte 200.
    for (const Case& c : {Case{88, false, false}, Case{100, true, false}, Case{108, true, true},
                          Case{200, true, true}}) {
        auto data = emf_picture({testing::emf_u32_record(24, 0x123456)}, emf_header(1, 2, 30, 40, c.size));
        auto r = parse_emf_records(data);
        ASSERT_TRUE(r.has_value()) << c.size;
        // Three records: the header, the text colour and the end record that emf_picture appends.
        ASSERT_EQ(r->size(), 3u) << c.size;
        const auto& h = std::get<EmfHeader>((*r)[0]);
        EXPECT_EQ(h.bounds, (RectL{1, 2, 30, 40}));
        EXPECT_EQ(h.has_extension1, c.ext1) << c.size;
        EXPECT_EQ(h.has_extension2, c.ext2) << c.size;
        // Fields of an absent extension read as zero rather than as bytes of the next record.
        EXPECT_EQ(h.micrometers_x, c.ext2 ? 320000u : 0u);
        EXPECT_EQ(h.device, (SizeL{1920, 1080}));
        ASSERT_TRUE(std::holds_alternative<SetTextColor>((*r)[1])) << c.size;
        EXPECT_EQ(std::get<SetTextColor>((*r)[1]).color, 0x123456u);
        EXPECT_TRUE(std::holds_alternative<Eof>((*r)[2]));
    }
}

TEST(EmfReader, EndOfPicture) {
    // No EMR_EOF: the header alone.
    auto only_header = parse_emf_records(emf_header(0, 0, 1, 1));
    ASSERT_TRUE(only_header.has_value());
    EXPECT_EQ(only_header->size(), 1u);
    // Nothing after EMR_EOF is looked at, not even a broken record.
    auto data = emf_picture({});
    // Without an end record a short tail like this is an error, as the four trailing bytes in
    // FramingFailures show.
    data.insert(data.end(), {1, 2, 3, 4, 5, 6, 7});
    auto r = parse_emf_records(data);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->size(), 2u);
}

TEST(EmfReader, RecordReaders) {
    // Fills all 32 units of the face name field and leaves no terminator, so the reader has to
    // stop at the end of the field.
    std::u16string full_face(32, u'가');
    auto data = emf_picture({
        testing::emf_poly16(87, {{1, 2}, {3, 4}, {5, 6}}, 1000),  // body 28: two points fit
        testing::emf_text(5, 6, u""),
        testing::emf_font(7, -24, 700, 1, u"Dotum", 320 - 96),
        testing::emf_font(8, 10, 400, 0, full_face),
        emf_record(91, Bytes().u32(1).u32(2)),  // EMR_POLYPOLYGON16
        emf_record(83, Bytes().u32(3)),         // EMR_EXTTEXTOUTA
        testing::emf_text(1, 2, u"a\xD800" u"b"),
    });
    // Cut the polyline's body to 28 bytes: Bounds, Count, two points.
    const size_t poly_at = 88;
    // Size and bytes must shrink together, from 40 to 36, or every later record would be read from
    // the wrong place. One byte is enough because both sizes are below 256.
    data[poly_at + 4] = 36;
    data.erase(data.begin() + poly_at + 36, data.begin() + poly_at + 40);
    auto r = parse_emf_records(data);
    ASSERT_TRUE(r.has_value()) << int(r.error().kind) << " " << r.error().offset << " " << r.error().needed;
    // The header, the seven records above and the end record.
    ASSERT_EQ(r->size(), 9u);
    const auto& poly = std::get<Polyline16>((*r)[1]);
    // The points take (28 - 20) / 4 = 2 places, and the reader keeps those instead of failing on
    // the larger count.
    EXPECT_EQ(poly.points, (std::vector<PointS>{{1, 2}, {3, 4}}));
    EXPECT_EQ(std::get<ExtTextOutW>((*r)[2]).text, "");
    EXPECT_EQ(std::get<ExtTextOutW>((*r)[2]).reference, (PointL{5, 6}));
    const auto& font = std::get<ExtCreateFontIndirectW>((*r)[3]);
    EXPECT_EQ(font.ih_fonts, 7u);
    EXPECT_EQ(font.font.face_name, "Dotum");
    EXPECT_EQ(font.font.height, -24);
    EXPECT_EQ(font.font.weight, 700);
    EXPECT_EQ(font.font.italic, 1);
    EXPECT_EQ(font.font.char_set, 129);
    std::string full_utf8;
    for (int i = 0; i < 32; ++i) full_utf8 += "가";
    EXPECT_EQ(std::get<ExtCreateFontIndirectW>((*r)[4]).font.face_name, full_utf8);
    // Types without a reader of their own are kept as Unknown, with the body bytes unchanged and
    // without the 8 bytes of type and size.
    EXPECT_EQ(std::get<Unknown>((*r)[5]).type, 91u);
    EXPECT_EQ(std::get<Unknown>((*r)[5]).body, (std::vector<uint8_t>{1, 0, 0, 0, 2, 0, 0, 0}));
    EXPECT_EQ(std::get<Unknown>((*r)[6]).type, 83u);
    // The lone surrogate becomes U+FFFD, which is EF BF BD in UTF-8. The literal is split because
    // 'b' is a hex digit and would otherwise be taken into the escape.
    EXPECT_EQ(std::get<ExtTextOutW>((*r)[7]).text, "a\xEF\xBF\xBD" "b");
}

TEST(EmfReader, BitmapBytesAreCopied) {
    Bytes b;
    b.i32(0).i32(0).i32(9).i32(9).i32(3).i32(4).zeros(16);
    // The fixed fields end at body offset 72, which is record offset 80. The info is therefore the
    // first 4 raw bytes and the bits are the 8 bytes from record offset 84.
    b.u32(80).u32(4).u32(84).u32(8).zeros(8).i32(30).i32(40);
    b.raw({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    // The picture is a temporary that is gone after this statement, so the vectors checked below
    // must belong to the record.
    auto r = parse_emf_records(emf_picture({emf_record(81, b)}));
    ASSERT_TRUE(r.has_value());
    const auto& d = std::get<StretchDIBits>((*r)[1]);
    EXPECT_EQ(d.x_dest, 3);
    EXPECT_EQ(d.y_dest, 4);
    EXPECT_EQ(d.cx_dest, 30);
    EXPECT_EQ(d.cy_dest, 40);
    EXPECT_EQ(d.bitmap_info, (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(d.bits, (std::vector<uint8_t>{5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST(EmfReader, LooksLikeEmf) {
    EXPECT_TRUE(looks_like_emf(emf_header(0, 0, 1, 1)));
    auto other = emf_header(0, 0, 1, 1);
    // Byte 40 is the first of the four signature bytes.
    other[40] = 'X';
    EXPECT_FALSE(looks_like_emf(other));
    // 43 bytes end one short of the signature, which fills bytes 40 to 43.
    EXPECT_FALSE(looks_like_emf(std::vector<uint8_t>(43, 0)));
}

}  // namespace
}  // namespace drel::emf

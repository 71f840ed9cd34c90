// State, drawing and control records: each case one record built from its
// fields and read through the record table.
#include <string>

#include <gtest/gtest.h>

#include "wmf/parser/state_records.h"
#include "wmf/wmf_bytes.h"

namespace drel::wmf {
namespace {

using testing::Field;
using testing::record;
using Kind = WmfParseError::Kind;
using namespace record_type;
// Builds metafile records field by field, runs them through read_state_record and compares the
// decoded fields, the error or the byte counts with fixed values. A case goes from record(), which
// writes six header bytes and the fields, to read(), which takes the header apart again and gives
// the reader a cursor on the bytes after it. Two tables cover results and error kinds; the later
// tests cover how far the cursor and the consumed count move.
constexpr auto w = Field::w;
constexpr auto d = Field::d;

// The six bytes that open a record: its size in 16-bit words, these six bytes included, then its
// function. A record without fields has size 3.
struct Header {
    uint32_t size;
    uint16_t function;
};

// Puts the little-endian bytes together by hand; `rec` must hold at least six bytes, which
// record() provides. META_SETBKMODE with one word begins 04 00 00 00, so size is 3 + 1 = 4.
Header header_of(const std::vector<uint8_t>& rec) {
    return {uint32_t(rec[0]) | uint32_t(rec[1]) << 8 | uint32_t(rec[2]) << 16 | uint32_t(rec[3]) << 24,
            uint16_t(rec[4] | rec[5] << 8)};
}

// Reads `rec` as a record of `type` (its own function when 0xFFFF).
WmfResult<WmfRecord<StateRecord>> read(const std::vector<uint8_t>& rec, uint16_t type = 0xFFFF,
                                       size_t* position = nullptr) {
    const Header h = header_of(rec);
    // The cursor starts after the header, so the reader is told separately that 6 bytes are
    // already consumed. Positions therefore count from the first field, while the consumed count
    // includes the header.
    WmfCursor c(std::span<const uint8_t>(rec).subspan(6));
    auto r = read_state_record(type == 0xFFFF ? h.function : type, c, 6, h.size, h.function);
    // Set on failure too, since it is stored before the result is looked at.
    if (position) *position = c.position();
    return r;
}

// Adds no terminator and no padding, so a case with an odd text length has to spell out its
// padding byte, as "hello!" does for a length of 5.
std::vector<uint8_t> text(const std::string& s) { return {s.begin(), s.end()}; }

TEST(WmfStateRecords, TableHoldsTheFamily) {
    // The exact count makes an added or removed type fail here.
    EXPECT_EQ(state_record_types().size(), 46u);
    EXPECT_TRUE(is_state_record(META_EXTTEXTOUT));
    EXPECT_FALSE(is_state_record(META_ESCAPE));
    EXPECT_FALSE(is_state_record(META_CREATEFONTINDIRECT));
}

TEST(WmfStateRecords, FieldsAndChecks) {
    struct Case {
        const char* what;
        std::vector<uint8_t> rec;
        const char* error;  // the message, or nullptr when the read succeeds
        // Not compared when `error` is set, so failing rows leave it as {}.
        StateFields want;
        // The type to read the record as, where it differs from the header's function: 0x0202 read
        // as META_SETBKCOLOR fails because the low bytes 02 and 01 differ, while 0x0199 read as
        // META_SETROP2 passes.
        uint16_t type = 0xFFFF;
    };
    // Optional data depends on the room left in the record. A mode record of 4 words has no
    // reserved word, one of 5 has. META_EXTTEXTOUT takes its spacing the same way: with nothing
    // after the 3 characters and their padding the list is empty, but a single word there makes
    // the reader want one for each character, and the second read fails. Its rectangle is read
    // with the clipping option and is absent in the rows without it. The option bit 0x8000 is
    // dropped, so 0x8010 becomes ETO_GLYPH_INDEX.
    const Case cases[] = {
        {"bkmode without reserved", record(META_SETBKMODE, {w(1)}), nullptr, ModeFields{1, false, 0}},
        {"bkmode with reserved", record(META_SETBKMODE, {w(2), w(7)}), nullptr, ModeFields{2, true, 7}},
        {"bkmode 3", record(META_SETBKMODE, {w(3)}), "unexpected value as MixMode: 0x0003", {}},
        {"rop2 0", record(META_SETROP2, {w(0)}), "unexpected value as BinaryRasterOperation: 0x0000", {}},
        {"rop2 17", record(META_SETROP2, {w(17)}), "unexpected value as BinaryRasterOperation: 0x0011", {}},
        {"rop2 1", record(META_SETROP2, {w(1)}), nullptr, ModeFields{1, false, 0}},
        {"rop2 16", record(META_SETROP2, {w(16), w(0)}), nullptr, ModeFields{16, true, 0}},
        {"rop2 skips the function check", record(0x0199, {w(5)}), nullptr, ModeFields{5, false, 0}, META_SETROP2},
        {"polyfill 3", record(META_SETPOLYFILLMODE, {w(3)}), "unexpected value as PolyFillMode: 0x0003", {}},
        {"textalign any value", record(META_SETTEXTALIGN, {w(0xFFFF)}), nullptr, ModeFields{0xFFFF, false, 0}},
        {"layout 2", record(META_SETLAYOUT, {w(2), w(0)}), "unexpected value as Layout: 0x0002", {}},
        {"layout 8", record(META_SETLAYOUT, {w(8), w(0)}), nullptr, LayoutFields{8, 0}},
        {"layout reserved always read", record(META_SETLAYOUT, {w(1)}), "expected 2 bytes read, but 0 bytes read",
         {}},
        {"eof size 4", record(META_EOF, {w(0)}), "The record_size must be `3`", {}},
        {"eof function", record(0x0100, {}), "The record_function field must be `0x0000`", {}, META_EOF},
        {"eof", record(META_EOF, {}), nullptr, NoFields{}},
        {"low byte", record(0x0202, {d(0)}),
         "The low-order byte of record_function `0x0202` field must be same as `0x0201`", {}, META_SETBKCOLOR},
        {"bkcolor drops the high byte", record(META_SETBKCOLOR, {d(0xFF112233)}), nullptr, ColorFields{0x112233}},
        {"window origin", record(META_SETWINDOWORG, {w(-5), w(7)}), nullptr, YXFields{-5, 7}},
        {"offset window origin unchecked", record(0x0300, {w(1), w(2)}), nullptr, YXFields{1, 2},
         META_OFFSETWINDOWORG},
        {"ellipse unchecked", record(0x0001, {w(4), w(3), w(2), w(1)}), nullptr, BoxFields{4, 3, 2, 1}, META_ELLIPSE},
        {"restoredc", record(META_RESTOREDC, {w(-1)}), nullptr, SavedDcFields{-1}},
        {"justification", record(META_SETTEXTJUSTIFICATION, {w(3), w(-2)}), nullptr, JustificationFields{3, -2}},
        {"mapper flags", record(META_SETMAPPERFLAGS, {d(0x80000001)}), nullptr, MapperFields{0x80000001}},
        {"scale", record(META_SCALEWINDOWEXT, {w(0), w(1), w(2), w(3)}), nullptr, ScaleFields{0, 1, 2, 3}},
        {"setpixel", record(META_SETPIXEL, {d(0x00010203), w(9), w(8)}), nullptr, ColorPointFields{0x010203, 9, 8}},
        {"frame region", record(META_FRAMEREGION, {w(1), w(2), w(3), w(4)}), nullptr, FrameRegionFields{1, 2, 3, 4}},
        {"roundrect", record(META_ROUNDRECT, {w(1), w(2), w(3), w(4), w(5), w(6)}), nullptr,
         RoundRectFields{1, 2, 3, 4, 5, 6}},
        {"pie", record(META_PIE, {w(1), w(2), w(3), w(4), w(5), w(6), w(7), w(8)}), nullptr,
         ArcFields{1, 2, 3, 4, 5, 6, 7, 8}},
        {"extfloodfill 2", record(META_EXTFLOODFILL, {w(2), d(0), w(0), w(0)}), "unexpected value as FloodFill: 0x0002",
         {}},
        {"extfloodfill 1", record(META_EXTFLOODFILL, {w(1), d(0), w(0), w(0)}), nullptr, ExtFloodFillFields{1}},
        {"setpalentries", record(META_SETPALENTRIES, {w(0x0300), w(1), d(0x04030201)}), nullptr,
         PaletteFields{Palette{0x0300, 1, {{1, 2, 3, 4}}}}},
        {"polygon -1", record(META_POLYGON, {w(-1)}), "The number_of_points field `-1` must not be negative", {}},
        {"polygon 0", record(META_POLYGON, {w(0)}), nullptr, PointsFields{0, {}}},
        {"polyline", record(META_POLYLINE, {w(2), w(1), w(2), w(-3), w(-4)}), nullptr,
         PointsFields{2, {{1, 2}, {-3, -4}}}},
        {"polygon short", record(META_POLYGON, {w(2), w(1), w(2)}), "expected 2 bytes read, but 0 bytes read", {}},
        {"polypolygon none", record(META_POLYPOLYGON, {w(0)}), nullptr, PolyPolygonFields{}},
        {"polypolygon 3 + 4",
         record(META_POLYPOLYGON, {w(2), w(3), w(4), w(0), w(0), w(1), w(0), w(1), w(1), w(5), w(5), w(6), w(5),
                                   w(6), w(6), w(5), w(6)}),
         nullptr,
         PolyPolygonFields{2, {3, 4}, {{0, 0}, {1, 0}, {1, 1}, {5, 5}, {6, 5}, {6, 6}, {5, 6}}}},
        {"polypolygon huge count", record(META_POLYPOLYGON, {w(2), w(0xFFFF), w(0xFFFF), w(1), w(1)}),
         "expected 2 bytes read, but 0 bytes read", {}},
        // The padding byte of an odd length is read but is not text.
        {"textout 5", record(META_TEXTOUT, {w(5), Field::raw(text("hello!")), w(10), w(20)}), nullptr,
         TextOutFields{5, text("hello"), 10, 20}},
        {"textout 4", record(META_TEXTOUT, {w(4), Field::raw(text("abcd")), w(-1), w(-2)}), nullptr,
         TextOutFields{4, text("abcd"), -1, -2}},
        {"textout negative", record(META_TEXTOUT, {w(-2), w(0)}),
         "expected 18446744073709551615 bytes read, but 2 bytes read", {}},
        {"exttextout clipped", record(META_EXTTEXTOUT, {w(1), w(2), w(2), w(0x0004), w(1), w(2), w(3), w(4),
                                                         Field::raw(text("ab"))}),
         nullptr, ExtTextOutFields{1, 2, 2, eto::ETO_CLIPPED, WmfRect{1, 2, 3, 4}, text("ab"), {}}},
        {"exttextout glyph index", record(META_EXTTEXTOUT, {w(1), w(2), w(2), w(0x8010), Field::raw(text("ab"))}),
         nullptr, ExtTextOutFields{1, 2, 2, eto::ETO_GLYPH_INDEX, std::nullopt, text("ab"), {}}},
        {"exttextout no room for dx", record(META_EXTTEXTOUT, {w(0), w(0), w(3), w(0), Field::raw(text("abcX"))}),
         nullptr, ExtTextOutFields{0, 0, 3, 0, std::nullopt, text("abc"), {}}},
        {"exttextout dx", record(META_EXTTEXTOUT, {w(0), w(0), w(3), w(0), Field::raw(text("abcX")), w(7), w(8), w(-9)}),
         nullptr, ExtTextOutFields{0, 0, 3, 0, std::nullopt, text("abc"), {7, 8, -9}}},
        {"exttextout dx past the record", record(META_EXTTEXTOUT, {w(0), w(0), w(3), w(0), Field::raw(text("abcX")), w(7)}),
         "expected 2 bytes read, but 0 bytes read", {}},
    };
    for (const auto& c : cases) {
        auto r = read(c.rec, c.type);
        if (c.error) {
            // ASSERT ends the whole test at the first wrong outcome, because error() below needs a
            // failed result.
            ASSERT_FALSE(r) << c.what;
            EXPECT_EQ(r.error().message, c.error) << c.what;
        } else {
            ASSERT_TRUE(r) << c.what << ": " << r.error().message;
            EXPECT_TRUE(r->fields.fields == c.want) << c.what;
            EXPECT_EQ(r->record_size, header_of(c.rec).size) << c.what;
        }
    }
}

TEST(WmfStateRecords, ErrorKinds) {
    struct Case {
        std::vector<uint8_t> rec;
        Kind kind;
        uint16_t type = 0xFFFF;
    };
    // 0x0213 read as META_MOVETO fails on its low byte, as that type ends in 0x14. META_LINETO
    // with one word gets its first coordinate and runs out of bytes at the second.
    const Case cases[] = {
        {record(META_SETBKMODE, {w(0)}), Kind::UnexpectedEnumValue},
        {record(META_EOF, {w(0)}), Kind::MismatchedField},
        {record(META_POLYLINE, {w(-3)}), Kind::MismatchedField},
        {record(0x0213, {w(0), w(0)}), Kind::MismatchedField, META_MOVETO},
        {record(META_LINETO, {w(0)}), Kind::NotEnoughBytes},
    };
    for (const auto& c : cases) {
        auto r = read(c.rec, c.type);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().kind, c.kind) << r.error().message;
    }
}

// The rest of a record is skipped, so the next record starts where the
// header says; fields longer than the record skip nothing.
TEST(WmfStateRecords, RecordRestAndConsumedCount) {
    struct Case {
        std::vector<uint8_t> rec;
        // Header plus the bytes read as fields; a skipped rest is not counted.
        uint64_t consumed;
        // Bytes past the header where the cursor stops, a skipped rest included.
        size_t position;
    };
    // META_MOVETO has 4 words here and uses 2: consumed is 6 + 4 = 10, while the cursor goes on to
    // 8. The META_SETBKMODE row claims 3 words, the bare header, yet its mode word is still read:
    // 8 bytes consumed against 6 claimed, so the skip must come out as zero and not as a negative
    // length.
    const Case cases[] = {
        {record(META_MOVETO, {w(1), w(2), w(99), w(99)}), 10, 8},
        {record(META_SAVEDC, {w(0), w(0)}), 6, 4},
        {record(META_SETBKMODE, {w(1)}, 3), 8, 2},
        {record(META_TEXTOUT, {w(5), Field::raw(text("hello!")), w(0), w(0)}), 18, 12},
    };
    for (const auto& c : cases) {
        size_t position = 0;
        auto r = read(c.rec, 0xFFFF, &position);
        ASSERT_TRUE(r) << r.error().message;
        EXPECT_EQ(r->consumed, c.consumed);
        EXPECT_EQ(position, c.position);
    }
}

TEST(WmfStateRecords, LongestTextOut) {
    // 32767 is the largest count a signed 16-bit length holds. It is odd, so the buffer has one
    // byte more as padding, and that byte must not show up in the string.
    const std::vector<uint8_t> s(32768, 'q');
    auto r = read(record(META_TEXTOUT, {w(32767), Field::raw(s), w(3), w(4)}));
    ASSERT_TRUE(r) << r.error().message;
    const auto& f = std::get<TextOutFields>(r->fields.fields);
    EXPECT_EQ(f.string.size(), 32767u);
    EXPECT_EQ(f.y_start, 3);
    EXPECT_EQ(r->consumed, 6u + 2 + 32768 + 4);
}

}  // namespace
}  // namespace drel::wmf

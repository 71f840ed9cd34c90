// The readers of the records only the player reads: each case one record
// built from its fields.
#include <gtest/gtest.h>

#include "wmf/parser/player_records.h"
#include "wmf/wmf_bytes.h"

namespace drel::wmf {
namespace {

using testing::Field;
using testing::record;
using namespace record_type;
constexpr auto w = Field::w;
constexpr auto d = Field::d;

// A cursor after the record header, and the header's size and function.
struct Input {
    // Must stay the first member: members are initialised in the order they are declared, and the
    // cursor, size and function are all taken from these bytes.
    std::vector<uint8_t> bytes;
    WmfCursor c;
    uint32_t size;
    uint16_t function;
    explicit Input(std::vector<uint8_t> b)
        : bytes(std::move(b)),
          c(std::span<const uint8_t>(bytes).subspan(6)),
          size(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24),
          function(uint16_t(bytes[4] | bytes[5] << 8)) {}
};

TEST(WmfPlayerRecords, ModesAndSizes) {
    struct Case {
        uint32_t size;
        uint16_t value;
        size_t position;  // after the record
        const char* error;
    };
    // Four words hold the header and the mode, and five add a reserved word. Modes 0 and 9 lie
    // just outside the accepted range, and 8 is its upper end.
    for (const auto& c : {Case{4, 8, 2, ""}, Case{5, 8, 4, ""}, Case{4, 0, 2, "unexpected value as MapMode: 0x0000"},
                          Case{4, 9, 2, "unexpected value as MapMode: 0x0009"}}) {
        // The reserved word is in the data for both sizes; the declared size alone decides whether
        // the cursor passes it.
        Input in(record(META_SETMAPMODE, {w(c.value), w(0)}, c.size));
        auto r = read_set_map_mode(in.c, 6, in.size, in.function);
        if (*c.error) {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().message, c.error);
            continue;
        }
        ASSERT_TRUE(r) << r.error().message;
        EXPECT_EQ(r->fields, c.value);
        // Stays 8 for the five-word record too, since the skipped reserved word moves the cursor
        // without being counted.
        EXPECT_EQ(r->consumed, 8u);
        EXPECT_EQ(in.c.position(), c.position);
    }
    // A size of 7 words is 14 bytes, so the cursor has to end 8 bytes into the body, past the
    // words the reader has no use for.
    for (const auto& c : {Case{4, 2, 2, ""}, Case{5, 2, 4, ""}, Case{7, 2, 8, ""}}) {
        Input in(record(META_SETSTRETCHBLTMODE, {w(c.value), w(0), w(0), w(0)}, c.size));
        auto r = read_set_stretch_blt_mode(in.c, 6, in.size, in.function);
        ASSERT_TRUE(r) << r.error().message;
        EXPECT_EQ(r->fields.has_reserved, c.size >= 5);
        EXPECT_EQ(in.c.position(), c.position);
    }
    Input wrong(record(0x0104, {w(1)}));
    EXPECT_EQ(read_set_map_mode(wrong.c, 6, wrong.size, wrong.function).error().message,
              "The low-order byte of record_function `0x0104` field must be same as `0x0103`");
    // The declared size runs past the data.
    Input past(record(META_SETMAPMODE, {w(1)}, 40));
    // Forty words are 80 bytes; less the 6 of the header and the 2 of the mode, 72 remain to be
    // skipped and none are there.
    EXPECT_EQ(read_set_map_mode(past.c, 6, past.size, past.function).error().message,
              "expected 72 bytes read, but 0 bytes read");
}

TEST(WmfPlayerRecords, Fields) {
    Input ext(record(META_SETWINDOWEXT, {w(-600), w(800)}));
    auto e = read_set_window_ext(ext.c, 6, ext.size, ext.function);
    ASSERT_TRUE(e);
    // The record stores y before x, so -600 is the y extent.
    EXPECT_EQ(e->fields, (YXFields{-600, 800}));

    Input pat(record(META_PATBLT, {d(0x00F00021), w(1), w(2), w(3), w(4)}));
    auto p = read_pat_blt(pat.c, 6, pat.size, pat.function);
    ASSERT_TRUE(p);
    EXPECT_EQ(rop_name(p->fields.raster_operation), "PATCOPY");
    EXPECT_EQ(p->fields, (PatBltFields{{0x00F00021}, 1, 2, 3, 4}));

    // A header-only size still reads all eight fields.
    Input chord(record(META_CHORD, {w(1), w(2), w(3), w(4), w(5), w(6), w(7), w(8)}, 3));
    auto ch = read_chord(chord.c, 6, chord.size, chord.function);
    ASSERT_TRUE(ch);
    EXPECT_EQ(ch->fields, (ArcFields{1, 2, 3, 4, 5, 6, 7, 8}));
    // The 6 header bytes and eight 16-bit fields, although the declared size of 3 words covers the
    // header alone.
    EXPECT_EQ(ch->consumed, 22u);

    Input pal(record(META_SELECTPALETTE, {w(7)}));
    EXPECT_EQ(read_select_palette(pal.c, 6, pal.size, pal.function)->fields, 7);
    Input anim(record(META_ANIMATEPALETTE, {w(0), w(1), d(0x00030201)}));
    auto a = read_animate_palette(anim.c, 6, anim.size, anim.function);
    ASSERT_TRUE(a);
    ASSERT_EQ(a->fields.entries.size(), 1u);
    // The value is stored low byte first as 1, 2, 3, 0, so blue is the third byte.
    EXPECT_EQ(a->fields.entries[0].blue, 3);
}

}  // namespace
}  // namespace drel::wmf

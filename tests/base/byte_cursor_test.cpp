/*
 * Checks the little-endian cursor over a nine-byte buffer and its two ways of meeting a short
 * read. Plain readers return a default and jump to the end, while the try_ readers return nothing
 * and leave the position alone. The remaining tests cover clamped moves, `peek` at a fixed offset,
 * and values written by `put_le` and read back in the same order.
 */
#include "base/byte_cursor.h"

#include <gtest/gtest.h>

#include <vector>

namespace drel::base {
namespace {

// Byte i holds i + 1, so an expected value shows its offset. Nine bytes let the widest read, u64,
// fit at starts 0 and 1 and fall short from 2 on.
const std::vector<uint8_t> kBytes = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09};

TEST(ByteCursor, ReadsLittleEndian) {
    ByteCursor c(kBytes);
    EXPECT_EQ(c.u8(), 0x01);
    EXPECT_EQ(c.u16(), 0x0302);
    EXPECT_EQ(c.u32(), 0x07060504u);
    EXPECT_EQ(c.remaining(), 2u);
    EXPECT_EQ(c.i16(), 0x0908);
    EXPECT_TRUE(c.at_end());
}

// Every reader, started at every position of a short buffer: a short read
// yields the default and moves to the end so later fields default too.
TEST(ByteCursor, TruncatedAtEveryReadTakesDefault) {
    struct Case {
        const char* name;
        size_t width;
        std::function<uint64_t(ByteCursor&)> read;
    };
    // Signed results pass through the unsigned type of their own width, so -7 becomes 0xFFF9 and
    // is not sign-extended to 64 bits. `bytes` takes no default, so its lambda maps a short result
    // to 0xDEF.
    const Case cases[] = {
        {"u8", 1, [](ByteCursor& c) { return uint64_t(c.u8(0xAB)); }},
        {"u16", 2, [](ByteCursor& c) { return uint64_t(c.u16(0xABCD)); }},
        {"i16", 2, [](ByteCursor& c) { return uint64_t(uint16_t(c.i16(-7))); }},
        {"u32", 4, [](ByteCursor& c) { return uint64_t(c.u32(1000)); }},
        {"i32", 4, [](ByteCursor& c) { return uint64_t(uint32_t(c.i32(-1))); }},
        {"u64", 8, [](ByteCursor& c) { return c.u64(42); }},
        {"bytes3", 3, [](ByteCursor& c) { return uint64_t(c.bytes(3).size() == 3 ? 1 : 0xDEF); }},
    };
    // Matched to `cases` by index; a new case needs its default at the same place.
    const uint64_t defaults[] = {0xAB, 0xABCD, uint16_t(-7), 1000, uint32_t(-1), 42, 0xDEF};
    for (size_t k = 0; k < std::size(cases); ++k) {
        const auto& cs = cases[k];
        for (size_t start = 0; start <= kBytes.size(); ++start) {
            ByteCursor c(kBytes);
            c.seek(start);
            uint64_t v = cs.read(c);
            // `start` never exceeds the size, so the subtraction cannot wrap. For u32 at 6, three
            // bytes are left, and the read gives 1000 with the cursor at 9.
            bool fits = kBytes.size() - start >= cs.width;
            if (fits) {
                EXPECT_EQ(c.position(), start + cs.width) << cs.name << " at " << start;
            } else {
                EXPECT_EQ(v, defaults[k]) << cs.name << " at " << start;
                EXPECT_TRUE(c.at_end()) << cs.name << " at " << start;
                // Everything after a short read defaults too.
                EXPECT_EQ(c.u8(0x5A), 0x5A);
            }
        }
    }
}

TEST(ByteCursor, TryReadsLeaveCursorOnShortRead) {
    ByteCursor c(std::span<const uint8_t>(kBytes).first(3));
    EXPECT_EQ(c.try_u16(), 0x0201);
    EXPECT_FALSE(c.try_u16().has_value());
    EXPECT_EQ(c.position(), 2u);
    EXPECT_FALSE(c.try_bytes(2).has_value());
    EXPECT_EQ(c.try_u8(), 0x03);
}

TEST(ByteCursor, SkipAndSeekClamp) {
    ByteCursor c(kBytes);
    c.skip(100);
    EXPECT_TRUE(c.at_end());
    c.seek(1000);
    EXPECT_EQ(c.position(), kBytes.size());
    c.seek(2);
    EXPECT_EQ(c.bytes_upto(100).size(), kBytes.size() - 2);
    EXPECT_EQ(ByteCursor::peek<uint32_t>(kBytes, 6, 77), 77u);
    EXPECT_EQ(ByteCursor::peek<uint32_t>(kBytes, 5, 77), 0x09080706u);
    // Adding the width 2 to SIZE_MAX would wrap to 1 and look in range, so the bounds check must
    // not depend on that sum.
    EXPECT_EQ(ByteCursor::peek<uint16_t>(kBytes, SIZE_MAX, 5), 5);
}

TEST(ByteCursor, FloatsAndPut) {
    std::vector<uint8_t> out;
    put_le<double>(out, 1.5);
    put_le<uint16_t>(out, 0x1234);
    put_le<int32_t>(out, -2);
    ByteCursor c(out);
    EXPECT_EQ(c.f64(), 1.5);
    EXPECT_EQ(c.u16(), 0x1234);
    EXPECT_EQ(c.i32(), -2);
}

}  // namespace
}  // namespace drel::base

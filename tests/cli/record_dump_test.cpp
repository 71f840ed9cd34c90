// Lines of dump-records.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "cli/record_dump.h"

namespace drel::cli {
namespace {

// Pins the exact text of a record dump: the line for each record, the tag names and the hex rows.
TEST(RecordDump, RecordLines) {
    // The index is padded to three places and grows beyond that; each level adds two spaces before
    // the tag.
    EXPECT_EQ(record_line(0, 66, 0, 22), "[  0] tag=66  PARA_HEADER      lv=0 sz=22\n");
    EXPECT_EQ(record_line(1000, 91, 0, 0), "[1000] tag=91  ?                lv=0 sz=0\n");
    EXPECT_EQ(record_line(3, 71, 1, 20), "[  3]   tag=71  CTRL_HEADER      lv=1 sz=20\n");
    EXPECT_EQ(record_line(4, 76, 2, 1), "[  4]     tag=76  SHAPE_COMPONENT  lv=2 sz=1\n");
}

TEST(RecordDump, NamesAndHexTags) {
    EXPECT_EQ(record_tag_name(87), "CTRL_DATA");
    EXPECT_EQ(record_tag_name(84), "?");
    EXPECT_EQ(record_tag_name(88), "?");
    EXPECT_EQ(record_tag_name(65), "?");
    EXPECT_TRUE(record_is_hex_dumped(87));
    EXPECT_FALSE(record_is_hex_dumped(84));
    EXPECT_FALSE(record_is_hex_dumped(66));
}

TEST(RecordDump, HexLinesOfSixteen) {
    std::vector<uint8_t> data(20);
    // Counting wraps from 0xff to 0x00 after sixteen bytes, so the 20 bytes fill one row and leave
    // four for a second.
    std::iota(data.begin(), data.end(), uint8_t{0xf0});
    EXPECT_EQ(record_hex_lines(1, data),
              "         " "  f0 f1 f2 f3 f4 f5 f6 f7 f8 f9 fa fb fc fd fe ff\n"
              "         " "  00 01 02 03\n");
    EXPECT_EQ(record_hex_lines(0, {}), "");
}

}  // namespace
}  // namespace drel::cli

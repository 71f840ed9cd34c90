// dump-records on compound files built here.
#include <gtest/gtest.h>

#include <fstream>

#include "base/byte_cursor.h"
#include "base/inflate.h"
#include "cli/run_drel.h"
#include "platform/cfb_writer.h"

namespace drel::cli {
namespace {

using testing::make_temp_dir;
using testing::run_drel;

// Builds small HWP compound files byte by byte, runs dump-records on them and compares the listing
// or the error text. Records are packed into a section stream, which is stored as it is or
// deflated, and written into a temporary folder together with a header stream that says which of
// the two applies. Some files leave out the header or the section on purpose. The stored and the
// compressed form hold the same records, so both must give the same listing.
void put_record(std::vector<uint8_t>& s, uint16_t tag, uint16_t level, size_t size) {
    // The tag takes the low 10 bits, the level the next 10 and the size the top 12. Tag 66 at
    // level 0 with 22 bytes gives 0x01600042. Tag and level must stay below 1024 and size below
    // 4096, or the fields run into each other or lose bits.
    uint32_t header = tag | (uint32_t(level) << 10) | (uint32_t(size) << 20);
    // Least significant byte first, so 0x01600042 is stored as 42 00 60 01.
    for (int i = 0; i < 4; ++i) s.push_back(uint8_t(header >> (8 * i)));
    for (size_t i = 0; i < size; ++i) s.push_back(uint8_t(i));
}

std::vector<uint8_t> file_header(bool compressed) {
    std::vector<uint8_t> h(256, 0);
    std::string sig = "HWP Document File";
    std::copy(sig.begin(), sig.end(), h.begin());
    // The version takes four bytes from offset 32, lowest part first, so its major number 5 is the
    // last of them. The lowest bit of the byte at offset 36 marks compressed sections.
    h[32 + 3] = 5;
    h[36] = compressed ? 1 : 0;
    return h;
}

std::filesystem::path write_cfb(const std::filesystem::path& dir, const std::string& name,
                                const std::vector<std::pair<std::string, std::vector<uint8_t>>>& streams) {
    platform::CfbWriter w;
    for (const auto& [path, data] : streams) EXPECT_TRUE(w.add_stream(path, data));
    auto bytes = w.finish();
    auto p = dir / name;
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before drel opens it.
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return p;
}

// Covers the cases the listing tells apart: three levels, a tag it has no name for (84) and a
// record without data.
std::vector<uint8_t> sample_stream() {
    std::vector<uint8_t> s;
    put_record(s, 66, 0, 22);
    put_record(s, 71, 1, 20);
    put_record(s, 84, 1, 3);
    put_record(s, 87, 2, 0);
    return s;
}

// The tag column moves right by two spaces for each level. Of the records with data only the one
// with tag 71 has its bytes shown; its 20 bytes break into a row of 16 and a row of 4.
const char* kExpected =
    "[  0] tag=66  PARA_HEADER      lv=0 sz=22\n"
    "[  1]   tag=71  CTRL_HEADER      lv=1 sz=20\n"
    "           00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f\n"
    "           10 11 12 13\n"
    "[  2]   tag=84  ?                lv=1 sz=3\n"
    "[  3]     tag=87  CTRL_DATA        lv=2 sz=0\n";

TEST(DumpRecords, UncompressedSection) {
    auto dir = make_temp_dir("records");
    auto file = write_cfb(dir, "기록.hwp", {{"/FileHeader", file_header(false)}, {"/BodyText/Section0", sample_stream()}});
    auto r = run_drel({"dump-records", file.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kExpected);
    std::filesystem::remove_all(dir);
}

TEST(DumpRecords, CompressedSectionIsInflated) {
    auto dir = make_temp_dir("records");
    // Raw deflate has no zlib header or checksum around the data, which is the form compressed
    // sections have in such a file.
    auto packed = base::deflate(sample_stream(), base::InflateFormat::Raw);
    auto file = write_cfb(dir, "z.hwp", {{"/FileHeader", file_header(true)}, {"/BodyText/Section0", packed}});
    auto r = run_drel({"dump-records", file.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kExpected);
    // Without a readable header the stream is taken as stored.
    auto plain = write_cfb(dir, "noheader.hwp", {{"/BodyText/Section0", sample_stream()}});
    r = run_drel({"dump-records", plain.string()});
    EXPECT_EQ(r.out, kExpected);
    std::filesystem::remove_all(dir);
}

TEST(DumpRecords, Failures) {
    auto dir = make_temp_dir("records");
    auto r = run_drel({"dump-records"});
    EXPECT_EQ(r.status, 2);  // a command that cannot run fails as a usage error
    EXPECT_EQ(r.err, "사용법: drel dump-records <파일.hwp>\n");

    // The container and its header can be read here, so the error is about the section alone. From
    // here on the status is 1, for a file that can't be processed.
    auto nosection = write_cfb(dir, "nosection.hwp", {{"/FileHeader", file_header(false)}});
    r = run_drel({"dump-records", nosection.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "오류: StreamNotFound(\"Section0\")\n");

    std::vector<uint8_t> truncated;
    put_record(truncated, 67, 0, 120);
    // The record header still announces 120 bytes, but after its own 4 bytes only 40 are left,
    // which are the two numbers in the message.
    truncated.resize(4 + 40);
    auto bad = write_cfb(dir, "bad.hwp", {{"/BodyText/Section0", truncated}});
    r = run_drel({"dump-records", bad.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "오류: UnexpectedEof { tag_id: 67, expected: 120, available: 40 }\n");

    auto notcfb = dir / "x.hwpx";
    // Starts like a ZIP archive, as HWPX files do. Only the start of the message is checked, so
    // the detail after it may vary.
    std::ofstream(notcfb) << "PK\x03\x04 not a compound file";
    r = run_drel({"dump-records", notcfb.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.starts_with("오류: OpenError(\"")) << r.err;

    r = run_drel({"dump-records", (dir / "missing").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.starts_with("오류: ")) << r.err;
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace drel::cli

// info on documents built here: the report lines and the failures.
#include <gtest/gtest.h>

#include <fstream>

#include "cli/run_drel.h"
#include "parser/hwp5_fixture.h"
#include "model/common.h"
#include "parser/record.h"

namespace drel::cli {
namespace {

using testing::ByteList;
using testing::hwp_record;
using testing::make_temp_dir;
using testing::run_drel;

// Builds HWP 5 documents record by record and checks the reports that info and dump print for
// them. The helpers each return one encoded record or section, sample_document joins them into a
// file image, and write_file puts it on disk for the command. Strings are stored as a 16-bit
// length followed by their UTF-16 units. The counts in id_mappings must agree with the entries
// that follow it, and the numbers expected in the reports come from these same builders, so a
// change in one needs a change in the other.
ByteList u16str(std::u16string_view s) {
    ByteList b;
    base::put_le<uint16_t>(b, static_cast<uint16_t>(s.size()));
    for (char16_t u : s) base::put_le<uint16_t>(b, u);
    return b;
}

ByteList bin_data_entry(uint16_t attr, uint16_t id, std::u16string_view ext) {
    ByteList b;
    base::put_le<uint16_t>(b, attr);
    // The low four bits of attr give the kind: 0 link, 1 embedding, 2 storage. A link returns
    // early and leaves out id and ext, which is why info shows ID 0 for it.
    if ((attr & 0xF) == 0) {  // a link: two empty paths
        auto empty = u16str(u"");
        b.insert(b.end(), empty.begin(), empty.end());
        b.insert(b.end(), empty.begin(), empty.end());
        return hwp_record(parser::tags::BIN_DATA, 0, b);
    }
    base::put_le<uint16_t>(b, id);
    // Without an extension the field is left out entirely, and info prints a question mark.
    if (!ext.empty()) {
        auto e = u16str(ext);
        b.insert(b.end(), e.begin(), e.end());
    }
    return hwp_record(parser::tags::BIN_DATA, 0, b);
}

ByteList face(std::u16string_view name) {
    // One attribute byte, zero here, stands before the name.
    ByteList b = {0};
    auto s = u16str(name);
    b.insert(b.end(), s.begin(), s.end());
    return hwp_record(parser::tags::FACE_NAME, 0, b);
}

// The counts are in the order binary data, Hangul, Latin, Hanja. Face records do not name their
// script, so these counts alone assign them: with 3, 2, 0, 1 the first two faces are Hangul and
// the third is Hanja.
ByteList id_mappings(std::initializer_list<uint32_t> counts) {
    ByteList b;
    for (uint32_t v : counts) base::put_le<uint32_t>(b, v);
    return hwp_record(parser::tags::ID_MAPPINGS, 0, b);
}

// A section of one paragraph that holds the section definition (A4
// portrait, 30 mm side margins) and the text.
ByteList section_with_page(std::u16string_view text) {
    ByteList units;
    const uint32_t secd = model::make_ctrl_id("secd");
    // A control takes eight 16-bit units in the text: its code 2 at both ends, the id as low and
    // high half, and four units of zero.
    for (uint16_t u : {uint16_t(2), uint16_t(secd & 0xFFFF), uint16_t(secd >> 16), uint16_t(0), uint16_t(0),
                       uint16_t(0), uint16_t(0), uint16_t(2)})
        base::put_le<uint16_t>(units, u);
    for (char16_t u : text) base::put_le<uint16_t>(units, u);
    // Unit 13 ends the paragraph and is part of the character count: 8 + 2 + 1 = 11 for a text of
    // two characters.
    base::put_le<uint16_t>(units, 13);
    ByteList header;
    base::put_le<uint32_t>(header, static_cast<uint32_t>(units.size() / 2));
    // Bit 2 of the control mask announces the control with code 2.
    base::put_le<uint32_t>(header, 1u << 2);
    header.resize(12, 0);
    ByteList ctrl;
    base::put_le<uint32_t>(ctrl, secd);
    ctrl.resize(4 + 26, 0);
    ByteList page;
    // Paper width and height, then the left, right, top, bottom, header, footer and binding
    // margins; the last zero means portrait. A unit is 1/7200 inch, so 8504 is 30 mm.
    for (uint32_t v : {59528u, 84188u, 8504u, 8504u, 5668u, 4252u, 4252u, 4252u, 0u, 0u}) base::put_le<uint32_t>(page, v);
    // The second argument is the nesting level: the page record sits at 2, under the control at 1,
    // which sits under the paragraph at 0.
    return testing::concat({hwp_record(66, 0, header), hwp_record(67, 1, units), hwp_record(71, 1, ctrl),
                            hwp_record(73, 2, page)});
}

// Two sections of one paragraph each, three binary data entries (an
// embedded PNG of 7 bytes, a link, a storage without extension), two
// Hangul faces and one Hanja face.
ByteList sample_document() {
    testing::Hwp5Fixture f;
    // One byte for each part of the version, read as 5.1.2.0.
    f.version = 0x05010200;
    // The mappings come first because they tell how the records after them are to be counted.
    f.doc_info = testing::concat({id_mappings({3, 2, 0, 1}), bin_data_entry(1, 10, u"png"), bin_data_entry(0, 0, u""),
                                  bin_data_entry(2, 1, u""), face(u"바탕"), face(u"돋움"), face(u"한자체")});
    f.sections = {section_with_page(u"첫째"), section_with_page(u"둘째")};
    const ByteList picture = {0x89, 'P', 'N', 'G', 1, 2, 3};
    // The stream name holds the id in hexadecimal, so id 10 is BIN000A. The link has no stream and
    // loads 0 bytes.
    f.streams = {{"/BinData/BIN000A.png", f.pack(picture)}, {"/BinData/BIN0001.OLE", {0x07, 0xFF}}};
    return f.build();
}

std::filesystem::path write_file(const std::filesystem::path& p, const ByteList& bytes) {
    // The temporary stream closes with this statement, so the file is complete when the path is
    // returned.
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return p;
}

TEST(Info, ReportOfBuiltDocument) {
    auto dir = make_temp_dir("info");
    auto bytes = sample_document();
    auto file = write_file(dir / "보고서 샘플.hwp", bytes);
    // Arguments after the file name, even one that looks like an option, must not change the
    // report.
    auto r = run_drel({"info", file.string(), "ignored", "--also-ignored"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> expected = {
        "파일: " + file.string(),
        "크기: " + std::to_string(bytes.size()) + " bytes",
        "버전: 5.1.2.0",
        "압축: 예",
        "암호화: 아니오",
        "구역 수: 2",
        "페이지 수: 2",
        "구역0 용지: 59528×84188 HWPUNIT, 방향=세로 (여백: 좌8504 우8504 상5668 하4252)",
        "  머리말여백=4252 꼬리말여백=4252 제본여백=0",
        "구역1 용지: 59528×84188 HWPUNIT, 방향=세로 (여백: 좌8504 우8504 상5668 하4252)",
        "  머리말여백=4252 꼬리말여백=4252 제본여백=0",
        "폰트(한글): 바탕, 돋움",
        "폰트(한자): 한자체",
        "총 문단 수: 2",
        "BinData:",
        "  [0] Embedding (ID: 10, ext: png, loaded: 7 bytes)",
        "  [1] Link (ID: 0, ext: ?, loaded: 0 bytes)",
        "  [2] Storage (ID: 1, ext: ?, loaded: 2 bytes)",
    };
    EXPECT_EQ(testing::split_lines(r.out), expected) << r.out;
    std::filesystem::remove_all(dir);
}

TEST(Info, Failures) {
    auto dir = make_temp_dir("info");
    auto r = run_drel({"info"});
    EXPECT_EQ(r.status, 2);  // a command that cannot run fails as a usage error
    EXPECT_EQ(r.err, "오류: HWP 파일 경로를 지정해주세요.\n");

    auto missing = (dir / "없는 파일.hwp").string();
    r = run_drel({"info", missing});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "오류: 파일을 읽을 수 없습니다 - " + missing + ": No such file or directory\n");

    // Five bytes are too short for a compound file header.
    auto five = write_file(dir / "five.hwp", {'a', 'b', 'c', 'd', 'e'});
    r = run_drel({"info", five.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    auto lines = testing::split_lines(r.err);
    ASSERT_FALSE(lines.empty());
    // Only the last line is checked, and only up to the point where the detailed cause begins.
    EXPECT_TRUE(lines.back().starts_with("오류: HWP 파싱 실패 - 유효하지 않은 파일: CFB 오류: ")) << r.err;
    std::filesystem::remove_all(dir);
}

TEST(Dump, BuiltDocumentAndFilters) {
    auto dir = make_temp_dir("dump");
    auto file = write_file(dir / "문서.hwp", sample_document());
    auto r = run_drel({"dump", file.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    auto lines = testing::split_lines(r.out);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.back(), "=== 완료: 2 구역, 2 문단 ===");
    EXPECT_NE(r.out.find("=== 구역 1 ===\n"), std::string::npos);
    // cc=11 counts the control and the end mark, text_len=2 only the visible characters.
    EXPECT_NE(r.out.find("\n--- 문단 1.0 --- cc=11, text_len=2, controls=1 \n  텍스트: \"둘째\"\n"), std::string::npos)
        << r.out;

    // A section filter that matches nothing still prints the completion line.
    r = run_drel({"dump", file.string(), "--section", "5"});
    // The totals are those of the whole document, not of the filtered part.
    EXPECT_EQ(r.out, "\n=== 완료: 2 구역, 2 문단 ===\n");
    // A value that does not read leaves the filter unset; -p keeps paragraph 0 of every section.
    r = run_drel({"dump", file.string(), "-s", "x", "-p", "+0"});
    EXPECT_NE(r.out.find("=== 구역 0 ==="), std::string::npos);
    EXPECT_NE(r.out.find("=== 구역 1 ==="), std::string::npos);
    EXPECT_EQ(r.out.find("border_fill["), std::string::npos);

    r = run_drel({"dump"});
    // In contrast to info, dump without a file prints its usage and still exits with 0.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "오류: HWP 파일 경로를 지정해주세요.\n사용법: drel dump <파일.hwp> [--section <번호>] [--para <번호>]\n");
    r = run_drel({"dump", (dir / "none.hwp").string()});
    EXPECT_EQ(r.status, 1);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace drel::cli

// ir-diff on documents built here that differ in known ways.
#include <gtest/gtest.h>

#include <fstream>

#include "cli/run_drel.h"
#include "parser/hwp5_fixture.h"
#include "parser/record.h"

namespace drel::cli {
namespace {

using testing::ByteList;
using testing::hwp_record;
using testing::make_temp_dir;
using testing::run_drel;
using testing::split_lines;

// A paragraph: PARA_HEADER with char count and para shape id, PARA_TEXT,
// and one PARA_LINE_SEG per (text start, line height) pair.
ByteList paragraph(std::u16string_view text, uint16_t ps_id, std::vector<std::pair<uint32_t, int32_t>> segs = {}) {
    ByteList header;
    // The count includes the end mark that is written after the text.
    base::put_le<uint32_t>(header, static_cast<uint32_t>(text.size() + 1));
    base::put_le<uint32_t>(header, 0);
    base::put_le<uint16_t>(header, ps_id);
    // Ten bytes are written so far; the padding puts the next field at offset 12.
    header.resize(12, 0);
    base::put_le<uint16_t>(header, 1);  // char shape count
    base::put_le<uint16_t>(header, 0);
    // Must equal the number of line entries written below.
    base::put_le<uint16_t>(header, static_cast<uint16_t>(segs.size()));
    header.resize(22, 0);
    ByteList body;
    for (char16_t u : text) base::put_le<uint16_t>(body, u);
    base::put_le<uint16_t>(body, 13);
    // One pair of position and shape id: shape 0 from the first character on.
    ByteList shapes;
    base::put_le<uint32_t>(shapes, 0);
    base::put_le<uint32_t>(shapes, 0);
    ByteList lines;
    // Each line takes 36 bytes, nine fields of four: text start, vertical position, line height,
    // text height, baseline, spacing, column start, width and flags. The height is written twice,
    // for the line and for its text.
    for (auto [start, height] : segs) {
        base::put_le<uint32_t>(lines, start);
        base::put_le<int32_t>(lines, 0);
        base::put_le<int32_t>(lines, height);
        base::put_le<int32_t>(lines, height);
        base::put_le<int32_t>(lines, 850);
        base::put_le<int32_t>(lines, 600);
        base::put_le<int32_t>(lines, 0);
        base::put_le<int32_t>(lines, 42520);
        base::put_le<uint32_t>(lines, 0x60000);
    }
    auto out = testing::concat({hwp_record(66, 0, header), hwp_record(67, 1, body), hwp_record(68, 1, shapes)});
    // A paragraph without lines gets no line record at all, rather than an empty one.
    if (!segs.empty()) out = testing::concat({out, hwp_record(69, 1, lines)});
    return out;
}

// Each element becomes one section, so several paragraphs of the same section have to be joined
// with concat before the call.
std::filesystem::path write_doc(const std::filesystem::path& path, std::vector<ByteList> sections) {
    testing::Hwp5Fixture f;
    f.sections = std::move(sections);
    auto bytes = f.build();
    // The temporary stream closes here, before the command reads the file.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

TEST(IrDiff, IdenticalDocuments) {
    auto dir = make_temp_dir("irdiff");
    auto a = write_doc(dir / "같은.hwp", {paragraph(u"본문", 0, {{0, 1000}})});
    auto r = run_drel({"ir-diff", a.string(), a.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    // Only the file names are printed, not the folders, and without differences the title and the
    // total are all that remains.
    EXPECT_EQ(r.out, "=== IR 비교: 같은.hwp vs 같은.hwp ===\n\n=== 비교 완료: 차이 0 건 ===\n");
    std::filesystem::remove_all(dir);
}

TEST(IrDiff, KnownDifferences) {
    auto dir = make_temp_dir("irdiff");
    // The texts are 41 characters long and differ only in the last one. The report cuts them to 30
    // characters, so both sides look the same there although a difference is counted.
    const std::u16string long_a = u"0123456789012345678901234567890123456789A";
    const std::u16string long_b = u"0123456789012345678901234567890123456789B";
    // The second section exists only in this document and is reported just through the section
    // count.
    auto a = write_doc(dir / "a.hwpx.hwp",
                       {testing::concat({paragraph(u"같음", 0, {{0, 1000}}), paragraph(long_a, 0, {{0, 1000}}),
                                         paragraph(u"줄", 0, {{0, 1000}, {5, 1000}, {9, 1000}})}),
                        paragraph(u"둘째 구역", 0)});
    // The third paragraph differs in the start and height of all three lines, while the fourth has
    // no partner and shows only in the paragraph count.
    auto b = write_doc(dir / "b.hwp", {testing::concat({paragraph(u"같음", 0, {{0, 1000}}),
                                                         paragraph(long_b, 0, {{0, 1000}}),
                                                         paragraph(u"줄", 0, {{1, 900}, {6, 900}, {10, 900}}),
                                                         paragraph(u"더", 0)})});
    auto r = run_drel({"ir-diff", a.string(), b.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // The total of 9 is one for the sections, one for the paragraph count, one for the text and 3
    // × 2 = 6 for the lines. The text height differs as well but has no entry of its own.
    const std::vector<std::string> expected = {
        "=== IR 비교: a.hwpx.hwp vs b.hwp ===",
        "[차이] 구역 수: A=2 vs B=1",
        "[차이] 구역 0: 문단 수 A=3 vs B=4",
        "",
        "--- 문단 0.1 --- \"012345678901234567890123456789\"",
        "  [차이] text: A=\"012345678901234567890123456789\" vs B=\"012345678901234567890123456789\"",
        "",
        "--- 문단 0.2 --- \"줄\"",
        "  [차이] ls[0].ts: A=0 vs B=1",
        "  [차이] ls[0].lh: A=1000 vs B=900",
        "  [차이] ls[1].ts: A=5 vs B=6",
        "  [차이] ls[1].lh: A=1000 vs B=900",
        "  [차이] ls[2].ts: A=9 vs B=10",
        "  [차이] ls[2].lh: A=1000 vs B=900",
        "",
        "=== 비교 완료: 차이 9 건 ===",
    };
    EXPECT_EQ(split_lines(r.out), expected) << r.out;

    // Filters: section 1 of single-section documents compares no paragraphs;
    // a filter value that is not a number turns the filter off again.
    r = run_drel({"ir-diff", b.string(), b.string(), "-s", "1"});
    EXPECT_EQ(r.out, "=== IR 비교: b.hwp vs b.hwp ===\n\n=== 비교 완료: 차이 0 건 ===\n");
    // The second section option overrides the first and, being no number, leaves only the
    // paragraph filter active.
    r = run_drel({"ir-diff", a.string(), b.string(), "-s", "0", "--section", "x", "-p", "2"});
    EXPECT_NE(r.out.find("--- 문단 0.2 ---"), std::string::npos);
    EXPECT_EQ(r.out.find("--- 문단 0.1 ---"), std::string::npos);
    // The section and paragraph counts are still compared under the filter: 2 + 6 = 8, without the
    // text difference of paragraph 1.
    EXPECT_NE(r.out.find("차이 8 건"), std::string::npos) << r.out;
    std::filesystem::remove_all(dir);
}

TEST(IrDiff, Failures) {
    auto dir = make_temp_dir("irdiff");
    auto r = run_drel({"ir-diff", "only-one"});
    EXPECT_EQ(r.status, 2);  // a command that cannot run fails as a usage error
    EXPECT_EQ(r.err, "사용법: drel ir-diff <파일A> <파일B> [-s <구역>] [-p <문단>]\n");

    auto a = write_doc(dir / "a.hwp", {paragraph(u"x", 0)});
    auto missing = (dir / "없음.hwp").string();
    // The first file is readable, so the message must name the second one.
    r = run_drel({"ir-diff", a.string(), missing});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "오류: " + missing + " 읽기 실패: No such file or directory\n");

    auto bad = dir / "bad.hwp";
    std::ofstream(bad) << "abcde";
    r = run_drel({"ir-diff", bad.string(), a.string()});
    EXPECT_EQ(r.status, 1);
    // Nothing is printed on stdout, not even the title line, when a file fails to parse.
    EXPECT_EQ(r.out, "");
    // The message goes on with details after this point, so it is searched for instead of compared
    // whole.
    EXPECT_NE(r.err.find("오류: " + bad.string() + " 파싱 실패: CfbError(OpenError(\""), std::string::npos) << r.err;
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace drel::cli

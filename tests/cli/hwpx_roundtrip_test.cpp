// drel hwpx-roundtrip: arguments, the status of each kind of sample, the
// files it writes and its exit status.
#include <gtest/gtest.h>

#include <fstream>

#include <fmt/format.h>

#include "cli/run_drel.h"
#include "platform/zip_writer.h"

namespace drel::testing {
namespace {

namespace fs = std::filesystem;

// Runs drel hwpx-roundtrip on copies of the repository samples and on small packages made here,
// then checks the console lines, the written files and the exit status. Every test fills its own
// temporary folder first, runs the command on it and removes the folder at the end. The statuses
// form three groups: 2 when the arguments or the input folder cannot be used, 1 when a file fails
// to parse, and 0 when files pass or are skipped. The batch tests also read back inventory.tsv,
// whose rows follow the order of the console lines.
std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// The parent folders are made first because an output stream does not create them. The stream is a
// temporary and closes at the end of its statement, so the bytes are on disk before the command
// runs.
void put(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

std::string sample_hwpx() { return slurp(source_dir() / "samples" / "sample.hwpx"); }
// Also used under the name disguised.hwpx, as a file whose extension does not fit its content.
std::string sample_hwp5() { return slurp(source_dir() / "samples" / "sample.hwp"); }

TEST(HwpxRoundtripCommand, UsageAndInputErrors) {
    auto dir = make_temp_dir("rt-args");
    put(dir / "f.hwpx", sample_hwpx());
    const std::string usage = "오류: 사용법: drel hwpx-roundtrip <입력.hwpx | --batch 폴더> [-o 출력폴더]\n";
    struct Case {
        std::vector<std::string> args;
        std::string err;  // exact, or a prefix when it ends with "*"
    };
    // The star marks messages that go on with text from the system, which is not compared. "empty"
    // is not created anywhere, so reading it fails, while f.hwpx exists but is not a folder.
    const Case cases[] = {
        {{}, usage},
        {{"--batch"}, usage},
        {{"a.hwpx", "-o"}, "오류: -o 다음에 출력 폴더가 필요합니다\n"},
        {{"a.hwpx", "-x"}, "오류: 알 수 없는 옵션: -x\n"},
        {{"a", "b"}, "오류: 입력 경로가 중복 지정됨: b\n"},
        {{"--batch", (dir / "f.hwpx").string()}, "오류: 폴더 읽기 실패 " + (dir / "f.hwpx").string() + ": *"},
        {{"--batch", (dir / "empty").string()}, "오류: 폴더 읽기 실패 *"},
    };
    // This folder exists and stays empty, which leads to a different message from a folder that
    // cannot be read.
    fs::create_directories(dir / "none");
    for (const auto& c : cases) {
        // The lambda runs at once and puts the command name in front of the case's arguments, so
        // the first case runs the bare command.
        auto r = run_drel([&] {
            std::vector<std::string> a = {"hwpx-roundtrip"};
            a.insert(a.end(), c.args.begin(), c.args.end());
            return a;
        }());
        EXPECT_EQ(r.status, 2) << c.err;
        EXPECT_EQ(r.out, "") << c.err;
        // Cuts off the star and compares only the part in front of it.
        if (c.err.ends_with("*"))
            EXPECT_TRUE(r.err.starts_with(c.err.substr(0, c.err.size() - 1))) << r.err;
        else
            EXPECT_EQ(r.err, c.err);
    }
    auto none = run_drel({"hwpx-roundtrip", "--batch", (dir / "none").string(), "-o", (dir / "out").string()});
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.err, "오류: 처리할 .hwpx 파일이 없습니다: " + (dir / "none").string() + "\n");
    fs::remove_all(dir);
}

// One folder run over samples of every kind: the console lines, the
// inventory, the files written and the exit status.
TEST(HwpxRoundtripCommand, BatchStatusesFilesAndReports) {
    auto dir = make_temp_dir("rt-batch");
    const fs::path in = dir / "in", out = dir / "out" / "deep";
    put(in / "sub1" / "a.hwpx", sample_hwpx());
    // The same file name in two folders shows that the output keeps the subfolders; otherwise one
    // result would overwrite the other.
    put(in / "sub2" / "a.hwpx", sample_hwpx());
    // The extension counts in upper case too.
    put(in / "UPPER.HWPX", sample_hwpx());
    // The content is a valid package but the extension is .hwp, so the file must not appear in the
    // total of 6.
    put(in / "skipped.hwp", sample_hwpx());
    put(in / "disguised.hwpx", sample_hwp5());
    // Seven bytes that begin with the ZIP signature and hold nothing usable after it.
    put(in / "short.hwpx", "PK\x03\x04xyz");
    // A well-formed ZIP without any HWPX parts; it has to fail at parsing as well.
    platform::ZipWriter not_hwpx;
    not_hwpx.add("readme.txt", std::string_view("hello"));
    auto zip = not_hwpx.finish();
    ASSERT_TRUE(zip);
    put(in / "plain-zip.hwpx", std::string(zip->begin(), zip->end()));

    auto r = run_drel({"hwpx-roundtrip", "--batch", in.string(), "-o", out.string(), "--lineseg-report"});
    EXPECT_EQ(r.status, 1) << r.err;  // the two unreadable packages fail the run
    const auto lines = split_lines(r.out);
    ASSERT_GE(lines.size(), 10u) << r.out;
    // Sorted by path, component by component.
    auto starts = [&](size_t i, std::string_view status, std::string_view sample) {
        // An ASSERT inside a lambda leaves only the lambda, so the test itself goes on after a
        // failure here.
        ASSERT_LT(i, lines.size());
        // The status is right-aligned to 14 columns, the length of ENCRYPTED_SKIP; PASS gets 10
        // spaces in front.
        EXPECT_TRUE(lines[i].starts_with(fmt::format("[{:>14}] ", status))) << lines[i];
        EXPECT_TRUE(lines[i].ends_with("ms  " + std::string(sample))) << lines[i];
    };
    // Upper case sorts before lower case, so UPPER.HWPX comes first.
    starts(0, "PASS", "UPPER.HWPX");
    EXPECT_TRUE(lines[0].starts_with("[          PASS] diff=  0 r2=  0 ")) << lines[0];
    starts(1, "FORMAT_SKIP", "disguised.hwpx");
    EXPECT_TRUE(lines[1].starts_with("[   FORMAT_SKIP] diff=  - r2=  - ")) << lines[1];
    // Detail lines are indented by 17 columns, the width of the status field: one bracket, 14
    // characters, a bracket and a space.
    EXPECT_EQ(lines[2], std::string(17, ' ') + "└ 확장자 위장: 실체 HWP5(OLE/CFB) — HWPX 게이트 범위 밖");
    starts(3, "PARSE_FAIL", "plain-zip.hwpx");
    EXPECT_TRUE(lines[4].starts_with(std::string(17, ' ') + "└ 파싱 실패: ")) << lines[4];
    starts(5, "PARSE_FAIL", "short.hwpx");
    EXPECT_TRUE(lines[6].starts_with(std::string(17, ' ') + "└ 파싱 실패: ")) << lines[6];
    starts(7, "PASS", "sub1/a.hwpx");
    starts(8, "PASS", "sub2/a.hwpx");
    EXPECT_EQ(lines[9], "");
    EXPECT_EQ(lines[10], "TSV 저장: " + (out / "inventory.tsv").string());
    const std::vector<std::string> summary(lines.begin() + 11, lines.end());
    // The counts shown add up to 5, not 6: the skipped disguised.hwpx is part of the total but has
    // no line of its own.
    EXPECT_EQ(summary, (std::vector<std::string>{
                           "",
                           "=== hwpx-roundtrip 요약 ===",
                           "  총 파일        : 6",
                           "  PASS           : 3",
                           "  IR_DIFF        : 0",
                           "  PKG_FAIL       : 0",
                           "  ROUND2_DIFF    : 0",
                           "  ROUND2_FAIL    : 0",
                           "  ENCRYPTED_SKIP : 0",
                           "  PARSE_FAIL     : 2",
                           "  SERIALIZE_FAIL : 0",
                           "  REPARSE_FAIL   : 0",
                           "lineseg TSV 저장: " + (out / "lineseg_diff.tsv").string() + " (round1=0 round2=0 파일=0)",
                       }));

    // The output name gets .rt before the extension, under the same relative folder as the input.
    EXPECT_TRUE(fs::exists(out / "sub1" / "a.rt.hwpx"));
    EXPECT_TRUE(fs::exists(out / "sub2" / "a.rt.hwpx"));
    EXPECT_TRUE(fs::exists(out / "UPPER.rt.hwpx"));
    EXPECT_FALSE(fs::exists(out / "disguised.rt.hwpx"));
    EXPECT_FALSE(fs::exists(out / "skipped.rt.hwp"));

    const auto inventory = split_lines(slurp(out / "inventory.tsv"));
    // One header row and six samples. Skipped and failed files have rows too, so sub1/a.hwpx is
    // row 5.
    ASSERT_EQ(inventory.size(), 7u);
    // split_lines has taken off the newline, which is added back to compare the length of the
    // header row in bytes.
    EXPECT_EQ(inventory[0].size() + 1, 139u);
    EXPECT_TRUE(inventory[1].starts_with("UPPER.HWPX\tPASS\ttrue\ttrue\ttrue\t0\ttrue\t0\t")) << inventory[1];
    EXPECT_TRUE(inventory[2].starts_with("disguised.hwpx\tFORMAT_SKIP\tfalse\tfalse\tfalse\t-\t-\t-\t")) << inventory[2];
    EXPECT_TRUE(inventory[5].starts_with("sub1/a.hwpx\tPASS\t")) << inventory[5];
    // No line differences were found in either round, so the size of this report is fixed.
    EXPECT_EQ(slurp(out / "lineseg_diff.tsv").size(), 69u);
    fs::remove_all(dir);
}

// Without a single sample reaching its write step the output folder is
// still made for the inventory; an encrypted package is skipped, not failed.
TEST(HwpxRoundtripCommand, InventoryWithoutWrittenSamplesAndEncryptedPackage) {
    auto dir = make_temp_dir("rt-skip");
    // Neither level of this path exists before the run.
    const fs::path in = dir / "in", out = dir / "not" / "yet";
    put(in / "disguised.hwpx", sample_hwp5());
    platform::ZipWriter locked;
    // The package convention wants mimetype as the first entry and uncompressed.
    locked.add("mimetype", std::string_view("application/hwp+zip"), platform::ZipMethod::Stored);
    // The encryption-data element for section0.xml is what marks the package as encrypted; the
    // section itself holds only unreadable bytes.
    locked.add("META-INF/manifest.xml",
               std::string_view(R"(<?xml version="1.0"?><odf:manifest xmlns:odf="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0">)"
                                R"(<odf:file-entry odf:full-path="Contents/section0.xml" odf:media-type="application/xml">)"
                                R"(<odf:encryption-data odf:checksum-type="SHA1"/></odf:file-entry></odf:manifest>)"));
    locked.add("Contents/section0.xml", std::string_view("\x13\x99\x01garbage"));
    auto zip = locked.finish();
    ASSERT_TRUE(zip);
    put(in / "locked.hwpx", std::string(zip->begin(), zip->end()));
    auto r = run_drel({"hwpx-roundtrip", "--batch", in.string(), "-o", out.string()});
    // One sample is skipped for its format and one for encryption, and skips alone leave the
    // status at 0.
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("[ENCRYPTED_SKIP] diff=  - r2=  - "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  ENCRYPTED_SKIP : 1\n"), std::string::npos) << r.out;
    const auto inventory = split_lines(slurp(out / "inventory.tsv"));
    ASSERT_EQ(inventory.size(), 3u);
    EXPECT_TRUE(inventory[2].starts_with("locked.hwpx\tENCRYPTED_SKIP\tfalse\t")) << inventory[2];
    fs::remove_all(dir);
}

// A single input prints one line without a summary and shows the bare file name. --out is the long
// form of -o.
TEST(HwpxRoundtripCommand, SingleFileWritesNoInventory) {
    auto dir = make_temp_dir("rt-single");
    put(dir / "doc.hwpx", sample_hwpx());
    auto r = run_drel({"hwpx-roundtrip", (dir / "doc.hwpx").string(), "--out", (dir / "o").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    const auto lines = split_lines(r.out);
    ASSERT_EQ(lines.size(), 1u) << r.out;
    EXPECT_TRUE(lines[0].starts_with("[          PASS] diff=  0 r2=  0 ")) << lines[0];
    EXPECT_TRUE(lines[0].ends_with("ms  doc.hwpx"));
    EXPECT_TRUE(fs::exists(dir / "o" / "doc.rt.hwpx"));
    EXPECT_FALSE(fs::exists(dir / "o" / "inventory.tsv"));
    // A 7-byte file skips the format gate and fails to parse.
    put(dir / "seven.hwpx", "1234567");
    auto seven = run_drel({"hwpx-roundtrip", (dir / "seven.hwpx").string(), "-o", (dir / "o").string()});
    EXPECT_EQ(seven.status, 1);
    EXPECT_TRUE(seven.out.starts_with("[    PARSE_FAIL] diff=  - r2=  - ")) << seven.out;
    EXPECT_NE(seven.out.find("└ 파싱 실패: "), std::string::npos);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace drel::testing

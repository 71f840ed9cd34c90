// export-svg and dump-pages: argument handling and messages.
#include <gtest/gtest.h>

#include <filesystem>

#include "cli/run_drel.h"

namespace drel::testing {
namespace {

// Runs export-svg and dump-pages with arguments that end in an error and compares what lands on
// stdout and stderr, without building any document.
TEST(ExportSvg, WithoutAFilePrintsTwoErrorLines) {
    auto r = run_drel({"export-svg"});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "오류: HWP 파일 경로를 지정해주세요.\n사용법: drel export-svg <파일.hwp> [옵션] (drel --help 참조)\n");
}

// No step here creates missing.hwp, so a run that got as far as opening it would print a read
// error instead of the expected option message.
TEST(ExportSvg, OptionErrorsStopBeforeTheFileIsRead) {
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // The last four cases cover page values: a negative number, trailing text, a sign without
    // digits, and 4294967296, which is 2^32 and one past the 32-bit unsigned range.
    const Case cases[] = {
        {{"export-svg", "missing.hwp", "-o"}, "오류: --output 뒤에 폴더 경로가 필요합니다.\n"},
        {{"export-svg", "missing.hwp", "--page"}, "오류: --page 뒤에 페이지 번호가 필요합니다.\n"},
        {{"export-svg", "missing.hwp", "--font-path"}, "오류: --font-path 뒤에 경로가 필요합니다.\n"},
        {{"export-svg", "missing.hwp", "-p", "-1"}, "오류: 페이지 번호가 올바르지 않습니다.\n"},
        {{"export-svg", "missing.hwp", "-p", "1x"}, "오류: 페이지 번호가 올바르지 않습니다.\n"},
        {{"export-svg", "missing.hwp", "-p", "+"}, "오류: 페이지 번호가 올바르지 않습니다.\n"},
        {{"export-svg", "missing.hwp", "-p", "4294967296"}, "오류: 페이지 번호가 올바르지 않습니다.\n"},
    };
    for (const Case& c : cases) {
        auto r = run_drel(c.args);
        EXPECT_EQ(r.err, c.err) << c.args.back();
        EXPECT_EQ(r.out, "");
    }
}

TEST(ExportSvg, UnknownOptionIsReportedAndParsingGoesOn) {
    const auto dir = make_temp_dir("export_svg_unknown");
    // The value +2 and the trailing --font-style raise no message, so the read error comes
    // directly after the unknown option.
    auto r = run_drel({"export-svg", (dir / "missing.hwp").string(), "--frobnicate", "-p", "+2", "--embed-fonts",
                       "--font-style"});
    const auto lines = split_lines(r.err);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "알 수 없는 옵션: --frobnicate");
    // rfind with position 0 is a prefix test; the path and system message after it are left open.
    EXPECT_EQ(lines[1].rfind("오류: 파일을 읽을 수 없습니다 - ", 0), 0u);
    std::filesystem::remove_all(dir);
}

TEST(DumpPages, UsageAndIgnoredOptions) {
    auto r = run_drel({"dump-pages"});
    EXPECT_EQ(r.err, "사용법: drel dump-pages <파일.hwp> [-p <페이지번호>]\n");
    EXPECT_EQ(r.out, "");
    const auto dir = make_temp_dir("dump_pages_missing");
    auto m = run_drel({"dump-pages", (dir / "x.hwp").string(), "--what", "-p", "x", "-p"});
    EXPECT_EQ(split_lines(m.err).size(), 1u);  // only the read error: no option warnings
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace drel::testing

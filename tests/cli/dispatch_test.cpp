// The entry of drel: help, version, usage and the command table.
#include <gtest/gtest.h>

#include "cli/run_drel.h"

namespace drel::testing {
namespace {

// Runs drel with one argument list after another and compares exit status, standard output and
// standard error with fixed texts. Three kinds of outcome are kept apart: a missing or unknown
// command gets the usage on standard output with status 0, a known command with too few arguments
// gets its message on standard error with status 2, and export-png fails with status 1. Help and
// version go to standard output with status 0. The tests are independent and keep their expected
// texts in full, so a change of wording, version or order in the program has to be repeated here.
const std::vector<std::string> kUsage = {
    "drel v0.7.2",
    "사용법: drel <명령> [옵션]",
    "'drel --help'로 자세한 사용법을 확인하세요.",
};

// Names must match exactly. The list tries upper case, a known name with a suffix (info-x) and a
// long name with one letter too many, so matching by prefix or ignoring case would fail here. None
// of these counts as an error: the status stays 0 and standard error stays empty.
TEST(Dispatch, MissingOrUnknownCommandPrintsUsage) {
    const std::vector<std::vector<std::string>> cases = {
        {}, {"INFO"}, {"foo"}, {"--HELP"}, {"x"}, {"info-x"}, {"smart-export-hwpx-autoo"}};
    for (const auto& args : cases) {
        auto r = run_drel(args);
        // The first case has no arguments, so the label must not read args[0] of an empty vector.
        EXPECT_EQ(r.status, 0) << (args.empty() ? "" : args[0]);
        EXPECT_EQ(split_lines(r.out), kUsage) << (args.empty() ? "" : args[0]);
        EXPECT_EQ(r.err, "");
    }
}

TEST(Dispatch, TooFewArgumentsIsAUsageError) {
    // A command that cannot run at all says how to call it and fails with
    // status 2, as hwpx-roundtrip does; its texts stay as they were.
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // The texts differ in shape from command to command: info prints only an error line, diag adds
    // a usage line, dump-records and ir-diff print the usage alone, and hwpx-roundtrip joins both
    // on one line. ir-diff appears twice because one path is as insufficient as none.
    const std::vector<Case> cases = {
        {{"info"}, "오류: HWP 파일 경로를 지정해주세요.\n"},
        {{"diag"}, "오류: HWP 파일 경로를 지정해주세요.\n사용법: drel diag <파일.hwp>\n"},
        {{"dump-records"}, "사용법: drel dump-records <파일.hwp>\n"},
        {{"ir-diff"}, "사용법: drel ir-diff <파일A> <파일B> [-s <구역>] [-p <문단>]\n"},
        {{"ir-diff", "a.hwp"}, "사용법: drel ir-diff <파일A> <파일B> [-s <구역>] [-p <문단>]\n"},
        {{"hwpx-roundtrip"}, "오류: 사용법: drel hwpx-roundtrip <입력.hwpx | --batch 폴더> [-o 출력폴더]\n"},
    };
    for (const auto& c : cases) {
        auto r = run_drel(c.args);
        EXPECT_EQ(r.status, 2) << c.args[0];
        EXPECT_EQ(r.out, "") << c.args[0];
        EXPECT_EQ(r.err, c.err) << c.args[0];
    }
}

TEST(Dispatch, VersionIsOneLine) {
    for (const char* opt : {"-V", "--version"}) {
        // The extra argument shows that whatever follows the version option changes nothing. The
        // output is compared whole, so its single newline counts too.
        auto r = run_drel({opt, "ignored"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "drel v0.7.2\n");
    }
}

TEST(Dispatch, HelpMatchesLineByLine) {
    // These three lines are printed under more than one command: out and font for export-svg and
    // export-png, page for those two and export-pdf. export-pdf has its own wording for the output
    // file and the font folder, so those are written out in its block.
    const std::string out = "      -o, --output <폴더>     출력 폴더 (기본: output/)";
    const std::string page = "      -p, --page <번호>       특정 페이지만 내보내기 (0부터 시작)";
    const std::string font = "      --font-path <경로>      폰트 파일 탐색 경로 (여러 번 지정 가능)";
    const std::vector<std::string> expected = {
        "drel v0.7.2 - HWP 파일 뷰어",
        "",
        "사용법: drel <명령> [옵션]",
        "",
        "명령:",
        "  equation-signatures       JSON 배열의 HWP 수식 구조 비교 (stdin → stdout)",
        "  export-svg <파일.hwp> [옵션]",
        "      HWP 파일을 SVG로 내보내기",
        "",
        out,
        page,
        "      --show-para-marks       문단부호(↵/↓) 표시",
        "      --show-control-codes    조판부호 보이기 (문단부호 + 개체 마커 등)",
        "      --debug-overlay         디버그 오버레이 (문단/표 경계 + 인덱스 라벨)",
        "      --font-style            @font-face local() 참조 삽입 (폰트 데이터 미포함)",
        "      --embed-fonts           폰트 서브셋 임베딩 (사용 글자만 base64)",
        "      --embed-fonts=full      폰트 전체 임베딩 (base64)",
        font,
        "",
        "@  export-png <파일.hwp> [옵션]   (",
        "      HWP 파일을 PNG로 내보내기",
        "",
        out,
        page,
        font,
        "      --scale <배율>          렌더링 배율 (기본: 1.0)",
        "      --max-dimension <픽셀>  한 변 최대 픽셀",
        "@      --vlm-target <프리셋>   VLM 입력 프리셋 (",
        "",
        "  export-pdf <파일.hwp> [옵션]",
        "      HWP 파일을 PDF로 내보내기",
        "",
        "      -o, --output <파일>     출력 PDF 경로",
        page,
        "      --font-path <경로>      PDF 변환용 폰트 폴더 (여러 번 지정 가능)",
        "",
        "  info <파일.hwp>",
        "      HWP 파일 정보 표시",
        "",
        "  dump <파일.hwp> [--section <번호>] [--para <번호>]",
        "      문서 조판부호 구조 덤프 (디버깅용)",
        "",
        "  dump-pages <파일.hwp> [-p <번호>]",
        "      페이지네이션 결과 덤프 (페이지별 문단/표 배치 목록)",
        "",
        "  diag <파일.hwp>",
        "      문서 구조 진단 (번호/글머리표/개요 분석)",
        "",
        "  ir-diff <파일A.hwpx> <파일B.hwp> [-s <구역>] [-p <문단>]",
        "      두 파일의 IR(중간표현) 비교 (HWPX↔HWP 불일치 검출)",
        "",
        "  hwpx-roundtrip <파일.hwpx | --batch 폴더> [-o <출력폴더>] [--lineseg-report]",
        "      HWPX → IR → HWPX roundtrip 검증 (Task #1315 baseline)",
        "      재조립 .hwpx와 inventory.tsv를 출력 폴더(기본 output/poc/task1315)에 생성",
        "      --lineseg-report: 문단별 lineseg diff를 lineseg_diff.tsv로 산출 (#1380 측정)",
        "",
        "  thumbnail <파일.hwp> [옵션]",
        "      HWP 파일에서 썸네일(PrvImage) 추출",
        "",
        "      -o, --output <파일>       출력 파일 경로 (기본: 입력명_thumb.png)",
        "      --base64                  base64 문자열을 stdout에 출력",
        "      --data-uri                data:image/... URI 형식으로 stdout에 출력",
        "",
        "옵션:",
        "  -h, --help      도움말 표시",
        "  -V, --version   버전 표시",
    };
    for (const char* opt : {"-h", "--help"}) {
        auto r = run_drel({opt});
        EXPECT_EQ(r.status, 0);
        auto lines = split_lines(r.out);
        // This has to be fatal: the loop below indexes lines by positions of expected, and the
        // check of the last character needs output that isn't empty.
        ASSERT_EQ(lines.size(), expected.size()) << r.out;
        EXPECT_EQ(r.out.back(), '\n');
        // Commands left out of the help: the system-font list, the smart
        // exports (programs call them) and the developer commands.
        for (const char* hidden : {"system-fonts", "smart-export", "gen-table", "test-field", "test-shape", "test-caption"})
            EXPECT_EQ(r.out.find(hidden), std::string::npos) << hidden;
        for (size_t i = 0; i < expected.size(); ++i) {
            // "@" marks the two lines whose note after the opening parenthesis is free.
            if (expected[i].starts_with("@")) {
                // The marker is dropped before comparing. A line that stops at the opening
                // parenthesis still fails, since it must also end with a closing one.
                std::string prefix = expected[i].substr(1);
                EXPECT_TRUE(lines[i].starts_with(prefix) && lines[i].ends_with(")")) << "line " << i + 1;
            } else {
                EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
            }
        }
    }
}

TEST(Dispatch, ExportPngSaysRasterOutputIsNotBuiltIn) {
    // Whatever it is given, export-png writes nothing and says, in two lines,
    // which build option raster output needs and how to build with it; it
    // fails like every command that cannot do its work.
    const std::vector<std::string> expected = {
        "오류: export-png 명령은 DREL_RASTER 가 활성화되어야 합니다.",
        "       cmake -S . -B build -DDREL_RASTER=ON && cmake --build build",
    };
    // The program runs inside this empty folder, so a relative output such as "out" would turn up
    // here and break the emptiness check.
    const auto dir = make_temp_dir("export-png");
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"export-png"}, {"export-png", "missing.hwp", "-o", "out"}}) {
        auto r = run_drel(args, {}, {}, dir);
        // The argument count labels the failing case: 1 for the bare command, 4 for the one with a
        // file and an output folder.
        EXPECT_EQ(r.status, 1) << args.size();
        EXPECT_EQ(r.out, "") << args.size();
        EXPECT_EQ(split_lines(r.err), expected) << r.err;
        EXPECT_TRUE(std::filesystem::is_empty(dir));
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace drel::testing

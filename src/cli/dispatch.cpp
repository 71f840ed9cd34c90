/*
 * Turns the program's arguments into one command run and an exit status. dispatch_command looks
 * args[1] up in kCommands, calls the matching handler with the arguments behind the name, flushes
 * standard output and returns the handler's status. With no match it prints the usage text and
 * returns 0. The two smart export commands go through a function pointer that
 * set_smart_export_runner has to fill before dispatching; while it is null they end in
 * cmd_not_built. Handlers without parameters of their own are wrapped so that every table entry
 * has the same signature.
 */
#include "cli/dispatch.h"

#include <array>
#include <span>
#include <string_view>

#include "cli/commands.h"
#include "cli/console.h"
#include "cli/version.h"

namespace drel::cli {

std::string version_line() { return fmt::format("drel v{}", tool_version()); }

// The result ends in a line feed, and so does each line inside it, so it can go straight to out,
// which adds nothing. version_line has no line feed of its own.
std::string usage_text() {
    return version_line() + "\n" +
           "사용법: drel <명령> [옵션]\n"
           "'drel --help'로 자세한 사용법을 확인하세요.\n";
}

namespace {

// These option lines appear under several commands in help_text, so an edit here changes each of
// those places. export-pdf takes only kPageOption from them and words its output and font options
// itself.
constexpr std::string_view kOutputFolder = "      -o, --output <폴더>     출력 폴더 (기본: output/)";
constexpr std::string_view kPageOption = "      -p, --page <번호>       특정 페이지만 내보내기 (0부터 시작)";
constexpr std::string_view kFontPath = "      --font-path <경로>      폰트 파일 탐색 경로 (여러 번 지정 가능)";

}  // namespace

// The text is kept by hand, apart from kCommands: a new table entry does not show up here by
// itself. Some entries, such as dump-records and gen-table, run without being listed.
std::string help_text() {
    std::string s = fmt::format("drel v{} - HWP 파일 뷰어\n", tool_version());
    const std::string_view lines[] = {
        "",
        "사용법: drel <명령> [옵션]",
        "",
        "명령:",
        "  equation-signatures       JSON 배열의 HWP 수식 구조 비교 (stdin → stdout)",
        "  export-svg <파일.hwp> [옵션]",
        "      HWP 파일을 SVG로 내보내기",
        "",
        kOutputFolder,
        kPageOption,
        "      --show-para-marks       문단부호(↵/↓) 표시",
        "      --show-control-codes    조판부호 보이기 (문단부호 + 개체 마커 등)",
        "      --debug-overlay         디버그 오버레이 (문단/표 경계 + 인덱스 라벨)",
        "      --font-style            @font-face local() 참조 삽입 (폰트 데이터 미포함)",
        "      --embed-fonts           폰트 서브셋 임베딩 (사용 글자만 base64)",
        "      --embed-fonts=full      폰트 전체 임베딩 (base64)",
        kFontPath,
        "",
        "  export-png <파일.hwp> [옵션]   (래스터 출력 백엔드를 포함해 빌드해야 사용 가능)",
        "      HWP 파일을 PNG로 내보내기",
        "",
        kOutputFolder,
        kPageOption,
        kFontPath,
        "      --scale <배율>          렌더링 배율 (기본: 1.0)",
        "      --max-dimension <픽셀>  한 변 최대 픽셀",
        "      --vlm-target <프리셋>   VLM 입력 프리셋 (standard)",
        "",
        "  export-pdf <파일.hwp> [옵션]",
        "      HWP 파일을 PDF로 내보내기",
        "",
        "      -o, --output <파일>     출력 PDF 경로",
        kPageOption,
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
    // Each entry gets its line feed here, so entries carry none and an empty entry becomes a blank
    // line.
    for (std::string_view line : lines) {
        s.append(line);
        s.push_back('\n');
    }
    return s;
}

namespace {

// Tells dispatch_command whether a handler sees the arguments after the command name or gets an
// empty list.
enum class Takes { Nothing, Args };

struct Command {
    std::string_view name;
    Takes takes;
    int (*run)(Args);
};

int run_help(Args) {
    out(help_text());
    return 0;
}
int run_version(Args) {
    out(version_line() + "\n");
    return 0;
}
int run_system_fonts(Args) { return cmd_system_fonts(); }

int run_equation_signatures(Args) { return cmd_equation_signatures(); }
// Null until set_smart_export_runner stores a function; run_smart_export_command tests it on each
// call.
SmartExportRunner smart_export_runner = nullptr;

int run_smart_export_command(std::string_view name, bool auto_layout, std::string_view failure) {
    if (!smart_export_runner) return cmd_not_built(name);
    // The runner writes to standard output from its own library, so text still buffered here has
    // to leave first to keep the order.
    flush_out();
    // A failure is reported on standard error, which keeps the message out of the exported data,
    // and becomes status 1.
    if (auto r = smart_export_runner(auto_layout); !r) {
        errln("{}: {}", failure, r.error());
        return 1;
    }
    return 0;
}
int cmd_smart_export_hwpx(Args) {
    return run_smart_export_command("smart-export-hwpx", false, "Smart HWPX export failed");
}
int cmd_smart_export_hwpx_auto(Args) {
    return run_smart_export_command("smart-export-hwpx-auto", true, "Smart HWPX auto export failed");
}

// export-png needs the raster back end, which this build does not carry.
int run_export_png(Args) {
    err("오류: export-png 명령은 DREL_RASTER 가 활성화되어야 합니다.\n");
    err("       cmake -S . -B build -DDREL_RASTER=ON && cmake --build build\n");
    return 1;
}

// Searched from top to bottom by exact name, so the first match wins. An entry marked
// Takes::Nothing drops extra arguments without a message.
const Command kCommands[] = {
    {"-h", Takes::Nothing, run_help},
    {"--help", Takes::Nothing, run_help},
    {"-V", Takes::Nothing, run_version},
    {"--version", Takes::Nothing, run_version},
    {"info", Takes::Args, cmd_info},
    {"dump", Takes::Args, cmd_dump},
    {"diag", Takes::Args, cmd_diag},
    {"dump-records", Takes::Args, cmd_dump_records},
    {"thumbnail", Takes::Args, cmd_thumbnail},
    {"dump-pages", Takes::Args, cmd_dump_pages},
    {"export-svg", Takes::Args, cmd_export_svg},
    {"export-pdf", Takes::Args, cmd_export_pdf},
    {"export-png", Takes::Nothing, run_export_png},
    {"ir-diff", Takes::Args, cmd_ir_diff},
    {"hwpx-roundtrip", Takes::Args, cmd_hwpx_roundtrip},
    {"system-fonts", Takes::Nothing, run_system_fonts},
    {"equation-signatures", Takes::Nothing, run_equation_signatures},
    {"smart-export-hwpx", Takes::Nothing, cmd_smart_export_hwpx},
    {"smart-export-hwpx-auto", Takes::Nothing, cmd_smart_export_hwpx_auto},
    {"gen-table", Takes::Args, cmd_gen_table},
    {"test-field", Takes::Args, cmd_test_field},
    {"test-shape", Takes::Args, cmd_test_shape},
    {"test-caption", Takes::Args, cmd_test_caption},
};

}  // namespace

void set_smart_export_runner(SmartExportRunner runner) { smart_export_runner = runner; }

// Returns 1 so that a caller can pass the result on as its own exit status.
int cmd_not_built(std::string_view command) {
    errln("오류: {} 명령은 아직 이 빌드에 포함되지 않았습니다.", command);
    return 1;
}

int dispatch_command(const std::vector<std::string>& args) {
    if (args.size() >= 2) {
        const std::string& name = args[1];
        // The bounds are the shortest and longest names in kCommands: "-h" has 2 characters,
        // "smart-export-hwpx-auto" has 22. A command with a longer name is never found unless the
        // upper bound grows with it.
        if (name.size() >= 2 && name.size() <= 22) {
            for (const Command& c : kCommands) {
                if (c.name != name) continue;
                // Skips the program path and the command name: for {"drel", "info", "a.hwp"} the
                // handler gets {"a.hwp"}. The size check above keeps subspan(2) in range, and with
                // exactly two arguments the rest is empty.
                Args rest = c.takes == Takes::Args ? Args(args).subspan(2) : Args();
                int status = c.run(rest);
                flush_out();
                return status;
            }
        }
    }
    // Reached without a command as well as with an unknown one; both print to standard output and
    // give status 0.
    out(usage_text());
    flush_out();
    return 0;
}

}  // namespace drel::cli

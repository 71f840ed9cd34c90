// export-svg: one SVG file per page.

#include <filesystem>
#include <optional>
#include <vector>

#include "base/utf.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/load.h"
#include "cli/options.h"
#include "document_core/page_rendering.h"

namespace drel::cli {

namespace {

// Exports the pages of one document as separate SVG files, and carries on past a page that fails.
// The options extend the ones shared with other exports; the display switches are set on the
// loaded core before pages are counted or rendered, while the font mode chooses the rendering
// call. The exit status gathers page failures first and, when there are none, the partial-read
// status of the document.
struct ExportSvgOptions : ExportCommonOptions {
    bool show_para_marks = false;
    bool show_control_codes = false;
    bool debug_overlay = false;
    core::FontEmbedMode font_mode = core::FontEmbedMode::None;
};

// The stem of the input's file name; "page" when it has none or it is not UTF-8.
std::string page_file_stem(const std::string& input) {
    const std::string stem = path_from_arg(input).stem().string();
    if (stem.empty() || !base::is_valid_utf8(stem)) return "page";
    return safe_file_name(stem);
}

}  // namespace

int cmd_export_svg(Args args) {
    if (args.empty()) {
        err("오류: HWP 파일 경로를 지정해주세요.\n");
        err("사용법: drel export-svg <파일.hwp> [옵션] (drel --help 참조)\n");
        return 1;
    }
    const std::string& input = args[0];
    ExportSvgOptions o;
    // Set before the options are read, so that an output option replaces it.
    o.output = "output";
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        const OptionRead r = read_export_common_option(args, i, o, "폴더");
        if (r == OptionRead::Failed) return 1;
        if (r == OptionRead::Read) continue;
        if (a == "--font-style") {
            // The three font options write the same field, so the last one given wins.
            o.font_mode = core::FontEmbedMode::Style;
        } else if (a == "--embed-fonts") {
            o.font_mode = core::FontEmbedMode::Subset;
        } else if (a == "--embed-fonts=full") {
            o.font_mode = core::FontEmbedMode::Full;
        } else if (a == "--show-para-marks") {
            o.show_para_marks = true;
        } else if (a == "--show-control-codes") {
            o.show_control_codes = true;
        } else if (a == "--debug-overlay") {
            o.debug_overlay = true;
        } else {
            // An unknown option is reported and skipped; the export still runs and its status does
            // not change.
            errln("알 수 없는 옵션: {}", a);
        }
    }

    auto core = read_and_load(input);
    if (!core) return 1;
    if (o.show_para_marks) core::set_show_paragraph_marks(*core, true);
    if (o.show_control_codes) core::set_show_control_codes(*core, true);
    if (o.debug_overlay) core->debug_overlay = true;
    const uint32_t n = core::page_count(*core);
    if (core->document.read_losses.empty()) outln("문서 로드 완료: {} ({}페이지)", input, n);
    else outln("문서 일부 로드: {} ({}페이지)", input, n);

    const std::filesystem::path folder = path_from_arg(o.output);
    std::error_code ec;
    (void)std::filesystem::status(folder, ec);
    // Either a failed status query or an absent folder leads to the creation attempt, and its own
    // error decides whether the command stops.
    if (ec || !std::filesystem::exists(folder, ec)) {
        std::error_code cerr;
        std::filesystem::create_directories(folder, cerr);
        if (cerr) {
            errln("오류: 출력 폴더를 생성할 수 없습니다 - {}: {}", o.output, cerr.message());
            return 1;
        }
    }

    // Page numbers are zero-based here and in -p; the file names below count from one.
    std::vector<uint32_t> pages;
    if (o.page) {
        if (*o.page >= n) {
            errln("오류: 페이지 번호가 범위를 벗어났습니다 (0~{})", n - 1);
            return 1;
        }
        pages.push_back(*o.page);
    } else {
        for (uint32_t i = 0; i < n; ++i) pages.push_back(i);
    }

    const std::string stem = page_file_stem(input);
    int status = 0;
    for (uint32_t i : pages) {
        // Font paths reach the renderer just when an embedding mode was chosen; without one they
        // have no effect here.
        auto svg = o.font_mode == core::FontEmbedMode::None
                       ? core::render_page_svg(*core, i)
                       : core::export_page_svg(*core, i, o.font_mode, o.font_paths);
        if (!svg) {
            errln("오류: 페이지 {} 렌더링 실패 - {}", i, core::debug_string(svg.error()));
            // The failure is remembered and the loop goes on, so one bad page does not cost the
            // others their files.
            status = 1;
            continue;
        }
        // The test is on the document's page count, not on how many pages were selected. With stem
        // "report" and 12 pages, -p 4 gives "report_005.svg"; a document of one page gives
        // "report.svg". The number is padded to three digits but not cut, so index 999 gives
        // "_1000".
        const std::string name = n == 1 ? stem + ".svg" : fmt::format("{}_{:03}.svg", stem, i + 1);
        const std::filesystem::path file = folder / path_from_arg(name);
        auto written = write_whole_file(file, std::vector<uint8_t>(svg->begin(), svg->end()));
        if (!written) {
            errln("오류: SVG 저장 실패 - {}: {}", path_text(file), written.error());
            status = 1;
            continue;
        }
        outln("  → {}", path_text(file));
    }
    // The summary says the export is done: not after a page that failed,
    // nor for a document read only in part.
    if (status == 0) status = partial_export_status(core->document);
    if (status == 0) outln("내보내기 완료: {}개 SVG 파일 → {}/", pages.size(), o.output);
    return status;
}

}  // namespace drel::cli

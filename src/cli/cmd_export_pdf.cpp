// export-pdf: every page (or one) in one PDF file.

#include <filesystem>
#include <optional>
#include <vector>

#include "base/utf.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/load.h"
#include "cli/options.h"
#include "document_core/page_rendering.h"
#include "renderer/pdf/pdf_backend.h"
#include "renderer/pdf/pdf_export.h"

namespace drel::cli {

namespace {

// "output/" + the input's file stem + ".pdf"; the stem "output" when the
// input has none or it is not UTF-8.
std::string default_pdf_path(const std::string& input) {
    // With "docs/a.b.hwp" the stem is "a.b", so the result is "output/a.b.pdf"; the input's folder
    // is dropped.
    std::string stem = path_from_arg(input).stem().string();
    if (stem.empty() || !base::is_valid_utf8(stem)) stem = "output";
    return "output/" + stem + ".pdf";
}

}  // namespace

// Goes from arguments to a loaded core, to one SVG text per page, to one PDF held in memory, and
// writes the file last. An error return before that write therefore leaves an existing file at the
// output path as it was.
int cmd_export_pdf(Args args) {
    if (args.empty()) {
        err("오류: HWP 파일 경로를 지정해주세요.\n");
        err("사용법: drel export-pdf <파일.hwp> [-o 출력.pdf] [-p 페이지] [--font-path 경로]\n");
        return 1;
    }
    const std::string& input = args[0];
    ExportCommonOptions o;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        const OptionRead r = read_export_common_option(args, i, o, "파일");
        if (r == OptionRead::Failed) return 1;
        if (r == OptionRead::NotCommon) errln("알 수 없는 옵션: {}", a);
    }
    // Filled in after the options are read, because an empty output is what marks that no path was
    // given.
    if (o.output.empty()) o.output = default_pdf_path(input);

    // The drawing module loads while the document is read and laid out.
    const render::PdfBackendPreload preload;
    auto core = read_and_load(input);
    if (!core) return 1;
    const uint32_t n = core::page_count(*core);
    if (core->document.read_losses.empty()) outln("문서 로드 완료: {} ({}페이지)", input, n);
    else outln("문서 일부 로드: {} ({}페이지)", input, n);

    const std::filesystem::path file = path_from_arg(o.output);
    // A bare file name such as "a.pdf" has no parent path, so there is no folder to look for or
    // make.
    if (file.has_parent_path()) {
        std::error_code ec;
        (void)std::filesystem::status(file.parent_path(), ec);
        if (ec || !std::filesystem::exists(file.parent_path(), ec)) create_folders(file.parent_path());
    }

    std::vector<uint32_t> pages;
    if (o.page) {
        if (*o.page >= n) {
            // The signed cast matters for a document of 0 pages: the bound prints as -1, where
            // unsigned arithmetic would wrap to 4294967295.
            errln("오류: 페이지 번호가 범위를 벗어났습니다 (0~{})", static_cast<int64_t>(n) - 1);
            return 1;
        }
        pages.push_back(*o.page);
    } else {
        for (uint32_t i = 0; i < n; ++i) pages.push_back(i);
    }

    std::vector<std::string> svgs;
    svgs.reserve(pages.size());
    // One page that fails ends the command, so no PDF with a gap in its pages is produced.
    for (uint32_t i : pages) {
        auto svg = core::render_page_svg_for_pdf(*core, i);
        if (!svg) {
            errln("오류: 페이지 {} 렌더링 실패 - {}", i, core::debug_string(svg.error()));
            return 1;
        }
        svgs.push_back(std::move(*svg));
    }

    const auto fonts = core::collect_embedded_font_files(*core);
    // The process ends after this one export.
    render::keep_pdf_backend_state_until_exit();
    auto pdf = render::export_pdf(svgs, o.font_paths, fonts);
    if (!pdf) {
        errln("오류: PDF 변환 실패 - {}", render::format_pdf_export_error(pdf.error()));
        return 1;
    }
    if (auto written = write_whole_file(file, *pdf); !written) {
        errln("오류: PDF 저장 실패 - {}", written.error());
        return 1;
    }
    outln("  → {} ({}KB, {}페이지)", o.output, pdf->size() / 1024, pages.size());
    // A document read in part still gets its PDF; the status tells the caller, and the completion
    // line is printed for 0 alone.
    const int status = partial_export_status(core->document);
    if (status == 0) outln("PDF 내보내기 완료");
    // These moves come last because the size and the document's losses are read just above;
    // nothing may use the three objects afterwards.
    keep_until_exit(std::move(*core));
    keep_until_exit(std::move(svgs));
    keep_until_exit(std::move(*pdf));
    return status;
}

}  // namespace drel::cli

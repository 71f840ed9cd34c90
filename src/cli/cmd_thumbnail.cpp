// thumbnail: the preview picture of an HWP 5 file or HWPX package.
#include <optional>

#include "base/base64.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/options.h"
#include "cli/thumbnail.h"
#include "parser/preview.h"

namespace drel::cli {

// The match is exact and case-sensitive; any other format gets the generic binary type, so the
// data URI still carries a media type.
std::string_view thumbnail_mime(std::string_view kind) {
    if (kind == "png") return "image/png";
    if (kind == "bmp") return "image/bmp";
    if (kind == "gif") return "image/gif";
    return "application/octet-stream";
}

// The first word is always the input, even if it looks like an option. When both text modes are
// given the last one wins, and unknown words are skipped.
ThumbnailOptions parse_thumbnail_options(Args args) {
    ThumbnailOptions o;
    if (args.empty()) return o;
    o.input = args[0];
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--data-uri") {
            o.mode = ThumbnailMode::DataUri;
        } else if (a == "--base64") {
            o.mode = ThumbnailMode::Base64;
        } else if (a == "--output" || a == "-o") {
            // An output flag without a value ends the parsing and leaves output unset, so
            // cmd_thumbnail falls back to the default path.
            if (i + 1 >= args.size()) break;
            o.output = args[++i];
        }
    }
    return o;
}

// The path is relative to the current folder, not to the input: a stem of "a" with kind "png"
// gives output/a_thumb.png, as long as safe_file_name leaves the name as it is.
std::filesystem::path default_thumbnail_path(std::string_view input, std::string_view kind) {
    std::string name = file_stem_text(path_from_arg(input)) + "_thumb." + std::string(kind);
    return std::filesystem::path("output") / path_from_arg(safe_file_name(name));
}

int cmd_thumbnail(Args args) {
    if (args.empty()) {
        err("사용법: drel thumbnail <파일.hwp> [옵션]\n"
            "  -o, --output <파일>   출력 파일 경로\n"
            "  --base64              base64 문자열 출력\n"
            "  --data-uri            data:image/... URI 출력\n");
        return 1;
    }
    ThumbnailOptions opts = parse_thumbnail_options(args);
    auto bytes = read_whole_file(path_from_arg(opts.input));
    if (!bytes) {
        errln("오류: 파일을 읽을 수 없습니다: {} ({})", opts.input, bytes.error());
        return 1;
    }
    std::optional<parser::Thumbnail> thumb = parser::extract_thumbnail(*bytes);
    if (!thumb) {
        errln("오류: PrvImage 썸네일이 없습니다: {}", opts.input);
        return 1;
    }
    // The two text modes print to standard output and return here, so an output path given along
    // with them has no effect.
    switch (opts.mode) {
        case ThumbnailMode::DataUri:
            outln("data:{};base64,{}", thumbnail_mime(thumb->format), base::base64_encode(thumb->data));
            return 0;
        case ThumbnailMode::Base64:
            outln("{}", base::base64_encode(thumb->data));
            return 0;
        case ThumbnailMode::File: break;
    }
    std::filesystem::path target = opts.output ? path_from_arg(*opts.output)
                                               : default_thumbnail_path(opts.input, thumb->format);
    std::string shown = path_text(target);
    // A bare file name has no parent, and there is nothing to create. create_folders reports no
    // failure of its own; a folder that could not be made shows up as the write error below.
    if (target.has_parent_path()) {
        std::error_code ec;
        if (!std::filesystem::exists(target.parent_path(), ec)) create_folders(target.parent_path());
    }
    if (auto w = write_whole_file(target, thumb->data); !w) {
        errln("오류: 파일 저장 실패: {} ({})", shown, w.error());
        return 1;
    }
    outln("썸네일 추출 완료: {} ({}x{}, {} bytes, {})", shown, thumb->width, thumb->height, thumb->data.size(),
          thumb->format);
    return 0;
}

}  // namespace drel::cli

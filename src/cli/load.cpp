/*
 * Loads a command's document and reports what went wrong on the way. A file that cannot be opened
 * or parsed ends in an error line and no document; a partly read one is returned with warnings,
 * and partial_export_status later turns the same list of losses into the exit status.
 */
#include "cli/load.h"

#include "cli/console.h"
#include "document_core/document_loading.h"

namespace drel::cli {

std::optional<core::DocumentCore> read_and_load(const std::string& path) {
    auto bytes = read_shared_file(path_from_arg(path));
    if (!bytes) {
        errln("오류: 파일을 읽을 수 없습니다 - {}: {}", path, bytes.error());
        return std::nullopt;
    }
    auto core = core::document_from_bytes(std::move(*bytes));
    if (!core) {
        errln("오류: HWP 파싱 실패 - {}", core::to_string(core.error()));
        return std::nullopt;
    }
    report_read_losses(core->document);
    return std::move(*core);
}

std::string read_loss_text(const model::ReadLoss& loss) {
    // A loss outside the sections has no number, so its text starts with the part.
    if (loss.section) return fmt::format("구역 {} ({}): {}", *loss.section, loss.part, loss.reason);
    return fmt::format("{}: {}", loss.part, loss.reason);
}

void report_read_losses(const model::HwpDocument& doc) {
    for (const auto& loss : doc.read_losses)
        errln("경고: 문서를 다 읽지 못해 읽은 내용만 씁니다 - {}", read_loss_text(loss));
}

int partial_export_status(const model::HwpDocument& doc) {
    if (doc.read_losses.empty()) return 0;
    errln("오류: 문서를 다 읽지 못해 읽은 내용만 내보냈습니다 ({}곳)", doc.read_losses.size());
    return 1;
}

}  // namespace drel::cli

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
    return std::move(*core);
}

}  // namespace drel::cli

// The document load of the document core and the tool's reports (info,
// dump, diag, ir-diff against itself) on arbitrary input, all written into
// memory. The readers write warning lines; run with -close_fd_mask=2.
#include "cli/reports.h"
#include "document_core/document_loading.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> in(data, size);
    auto core = drel::core::load_document(in);
    if (!core) return 0;
    (void)drel::core::document_info_json(*core);
    std::string text = drel::cli::info_report("fuzz", size, *core);
    {
        drel::cli::dump::Out o(&text);
        drel::cli::write_dump(o, core->document, {});
        drel::cli::write_diag(o, core->document);
    }
    text += drel::cli::ir_diff_report("a", "b", core->document, core->document, {});
    return 0;
}

// dump-pages: the pagination of a document as text.

#include <optional>

#include "cli/commands.h"
#include "cli/console.h"
#include "cli/load.h"
#include "cli/options.h"
#include "document_core/page_dump.h"

namespace drel::cli {

// Loads one document, prints its path and page count, then a text dump of its pagination, passing
// on the page number that -p gave.
int cmd_dump_pages(Args args) {
    if (args.empty()) {
        err("사용법: drel dump-pages <파일.hwp> [-p <페이지번호>]\n");
        return 0;
    }
    const std::string& path = args[0];
    std::optional<uint32_t> page;
    for (size_t i = 1; i < args.size(); ++i) {
        if ((args[i] == "-p" || args[i] == "--page") && i + 1 < args.size()) {
            page = parse_u32(args[i + 1]);
            ++i;
        }
    }
    auto core = read_and_load(path);
    if (!core) return 1;
    outln("문서 로드: {} ({}페이지)", path, core::page_count(*core));
    // The flag tells a requested page 0 from no page at all, since both pass 0 as the number.
    out(core::format_page_dump(*core, page.has_value(), page.value_or(0)));
    return 0;
}

}  // namespace drel::cli

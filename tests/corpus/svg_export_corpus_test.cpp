// Every page of every HWP 5 and HWPX corpus document exports as SVG: each
// page is well-formed (and passes xmllint when installed), repeats no id,
// resolves every url(#…) and href="#…", and carries only decodable data URIs.
#include <fmt/format.h>

#include "corpus/corpus.h"
#include "document_core/document_loading.h"
#include "document_core/page_rendering.h"
#include "renderer/svg/svg_check.h"

namespace drel::testing {
namespace {

bool has_pages(const core::DocumentCore& core) {
    for (const auto& section : core.pagination) {
        if (!section.pages.empty()) return true;
    }
    return false;
}

TEST(SvgExportCorpus, EveryPageExportsCleanly) {
    DREL_REQUIRE_CORPUS();
    size_t paginated = 0;
    expect_corpus_clean({"hwp5", "hwpx"}, [&](const std::filesystem::path& p) -> std::string {
        const auto bytes = read_file(p);
        auto core = core::document_from_bytes(bytes);
        // Loading has its own corpus checks; a document that does not load has no pages to export.
        if (!core || !has_pages(*core)) return {};
        ++paginated;
        const uint32_t n = core::page_count(*core);
        for (uint32_t page = 0; page < n; ++page) {
            auto svg = core::render_page_svg(*core, page);
            if (!svg) return fmt::format("page {}: {}", page, core::debug_string(svg.error()));
            if (std::string problem = check_svg_document(*svg); !problem.empty())
                return fmt::format("page {}: {}", page, problem);
            if (std::string problem = xmllint_problem(*svg); !problem.empty())
                return fmt::format("page {}: xmllint: {}", page, problem);
        }
        return {};
    });
    if (paginated == 0) GTEST_SKIP() << "no corpus document is paginated at load yet";
}

}  // namespace
}  // namespace drel::testing

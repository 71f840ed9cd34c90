// Every page of every HWP 5 and HWPX corpus document exports as SVG: each
// page is well-formed (and passes xmllint when installed), repeats no id,
// resolves every url(#…) and href="#…", and carries only decodable data URIs.
#include <cmath>
#include <string>
#include <vector>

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

// The title of basicsReport is set in a 53 pt shape whose every language slot
// asks for 65 % and an offset of -12 %: its glyphs are drawn at 65 % of the
// size and 12 % of it above the stored baseline of each of its two lines (the
// document's own page image shows them so), while the lines keep their height.
TEST(SvgExportCorpus, TitleAtItsRelativeSizeAboveItsBaseline) {
    DREL_REQUIRE_CORPUS();
    const auto path = corpus_dir() / "hwp5" / "hwpjs__basicsReport.hwp";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "hwpjs__basicsReport.hwp not in the corpus";
    auto core = core::document_from_bytes(read_file(path));
    ASSERT_TRUE(core);
    ASSERT_FALSE(core->pagination.empty());
    ASSERT_FALSE(core->pagination[0].pages.empty());
    const auto& paragraphs = core->document.sections.at(0).paragraphs;
    ASSERT_GE(paragraphs.size(), 2u);
    ASSERT_FALSE(paragraphs[0].char_shapes.empty());
    const model::CharShape& title = core->document.doc_info.char_shapes.at(paragraphs[0].char_shapes[0].char_shape_id);
    ASSERT_EQ(title.rel_sizes[0], 65);
    ASSERT_EQ(title.offsets[0], -12);
    const auto px = [](double hwpunit) { return hwpunit * 96.0 / 7200.0; };
    const double size = px(title.base_size) * 0.65, raise = px(title.base_size) * 0.12;
    const double body_top = core->pagination[0].pages[0].areas.body_area.y;

    auto svg = core::render_page_svg(*core, 0);
    ASSERT_TRUE(svg);
    const std::string size_attr = fmt::format("font-size=\"{}\"", size);
    std::vector<double> ys;  // the y of every glyph drawn at the title's size
    for (size_t at = svg->find(size_attr); at != std::string::npos; at = svg->find(size_attr, at + 1)) {
        const size_t y = svg->rfind(" y=\"", at);
        ASSERT_NE(y, std::string::npos);
        ys.push_back(std::stod(svg->substr(y + 4)));
    }
    EXPECT_EQ(ys.size(), 11u);  // "리포트의 제목" and "두 줄로 작성" without their spaces
    for (size_t k = 0; k < 2; ++k) {
        ASSERT_FALSE(paragraphs[k].line_segs.empty());
        const model::LineSeg& seg = paragraphs[k].line_segs[0];
        EXPECT_EQ(seg.line_height, title.base_size);
        const double want = body_top + px(seg.vertical_pos + seg.baseline_distance) - raise;
        size_t on_line = 0;
        for (double y : ys) on_line += std::abs(y - want) < 0.01;
        EXPECT_EQ(on_line, k == 0 ? 6u : 5u) << "line " << k << " baseline " << want;
    }
}

}  // namespace
}  // namespace drel::testing

// Page layout over the real documents: every page of every file builds a
// render tree; a page built again after another page gives the same tree;
// on text-only documents the lines stand where the stored layout put them.
#include <cmath>
#include <cstdio>
#include <map>

#include <fmt/format.h>

#include "corpus/corpus.h"
#include "document_core/document_loading.h"
#include "document_core/page_tree.h"
#include "renderer/layout/render_tree_dump.h"

namespace drel::testing {
namespace {

std::expected<core::DocumentCore, std::string> load(const std::filesystem::path& path) {
    const auto bytes = read_file(path);
    auto core = core::load_document(bytes);
    if (!core) return std::unexpected(core::to_string(core.error()));
    return std::move(*core);
}

uint32_t pages_of(const core::DocumentCore& core) {
    uint64_t n = 0;
    for (const auto& r : core.pagination) n += r.pages.size();
    return static_cast<uint32_t>(n);
}

TEST(LayoutCorpus, EveryPageBuildsATree) {
    DREL_REQUIRE_CORPUS();
    size_t pages = 0;
    expect_corpus_clean({"hwp5", "hwpx", "hwp3"}, [&](const std::filesystem::path& path) -> std::string {
        auto core = load(path);
        if (!core) return "";  // files the readers refuse are the readers' business
        const uint32_t n = pages_of(*core);
        for (uint32_t i = 0; i < n; ++i) {
            auto tree = core::build_page_tree(*core, i, false);
            if (!tree) return fmt::format("page {}: {}", i, core::to_string(tree.error()));
            if (!tree->root.is(layout::RenderNodeKind::Page)) return fmt::format("page {}: root is not a Page", i);
            auto layers = core::build_page_layers(*core, i);
            if (!layers) return fmt::format("page {} (layers): {}", i, core::to_string(layers.error()));
        }
        auto beyond = core::build_page_tree(*core, n, false);
        if (beyond) return fmt::format("page {} beyond the document was built", n);
        pages += n;
        return "";
    });
    std::printf("layout corpus: %zu pages built\n", pages);
}

TEST(LayoutCorpus, APageBuiltAgainAfterAnotherIsTheSame) {
    DREL_REQUIRE_CORPUS();
    expect_corpus_clean({"hwp5", "hwpx", "hwp3"}, [](const std::filesystem::path& path) -> std::string {
        auto core = load(path);
        if (!core) return "";
        const uint32_t n = pages_of(*core);
        if (n == 0) return "";
        // Page 5 then 2 then 5 (or the last and first pages of shorter files).
        const uint32_t a = std::min<uint32_t>(4, n - 1), b = std::min<uint32_t>(1, n - 1);
        auto first = core::build_page_tree(*core, a, false);
        auto other = core::build_page_tree(*core, b, false);
        auto again = core::build_page_tree(*core, a, false);
        if (!first || !other || !again) return "a page failed to build";
        if (layout::dump_render_tree(*first) != layout::dump_render_tree(*again))
            return fmt::format("page {} differs after building page {}", a + 1, b + 1);
        return "";
    });
}

// Documents whose body holds text only (no tables, objects or notes).
bool text_only(const model::HwpDocument& doc) {
    using K = model::ControlKind;
    for (const auto& s : doc.sections)
        for (const auto& p : s.paragraphs)
            for (const auto& c : p.controls) switch (c.kind()) {
                    case K::SectionDef: case K::ColumnDef: case K::Header: case K::Footer: case K::AutoNumber:
                    case K::NewNumber: case K::PageNumberPos: case K::PageHide: case K::Bookmark: case K::Field:
                        break;
                    default:
                        return false;
                }
    return !doc.sections.empty();
}

TEST(LayoutCorpus, TextLinesStandAtTheirStoredPositions) {
    DREL_REQUIRE_CORPUS();
    size_t files = 0, lines = 0;
    expect_corpus_clean({"hwp5", "hwpx"}, [&](const std::filesystem::path& path) -> std::string {
        auto core = load(path);
        if (!core || !text_only(core->document)) return "";
        const uint32_t n = pages_of(*core);
        if (n < 2) return "";
        ++files;
        std::string failures;
        size_t bad = 0;
        uint32_t global = 0;
        for (size_t s = 0; s < core->pagination.size(); ++s) {
            const auto& paragraphs = core->document.sections[s].paragraphs;
            for (const auto& page : core->pagination[s].pages) {
                auto tree = core::build_page_tree(*core, global++, false);
                if (!tree) return "page failed";
                // The first line of each paragraph on the page is the item's start line.
                std::map<uint64_t, size_t> next_line;
                for (const auto& col : page.columns)
                    for (const auto& item : col.items) {
                        if (const auto* pp = item.get_if<text::PageItem::PartialParagraph>())
                            next_line.emplace(pp->para_index, pp->start_line);
                        else if (item.get_if<text::PageItem::FullParagraph>())
                            next_line.emplace(item.para_index(), 0);
                    }
                for (const auto& body : tree->root.children) {
                    if (!body.is(layout::RenderNodeKind::Body)) continue;
                    for (const auto& column : body.children) {
                        const double top = column.bbox.y;
                        for (const auto& line : column.children) {
                            const auto* tl = line.as<layout::TextLineNode>();
                            if (!tl || !tl->para_index || *tl->para_index >= paragraphs.size()) continue;
                            const auto& para = paragraphs[*tl->para_index];
                            size_t& k = next_line[*tl->para_index];
                            if (k >= para.line_segs.size()) continue;
                            const auto& seg = para.line_segs[k++];
                            const double want = top + (seg.vertical_pos + seg.baseline_distance) * 96.0 / 7200.0;
                            const double got = line.bbox.y + tl->baseline;
                            ++lines;
                            if (std::abs(got - want) > 1.0 && bad++ < 3)
                                failures += fmt::format("page {} para {} line {}: baseline {:.1f}, stored {:.1f}; ",
                                                        global, *tl->para_index, k - 1, got, want);
                        }
                    }
                }
            }
        }
        return bad ? fmt::format("{} lines off: {}", bad, failures) : "";
    });
    std::printf("stored positions: %zu text-only files, %zu lines\n", files, lines);
}

}  // namespace
}  // namespace drel::testing

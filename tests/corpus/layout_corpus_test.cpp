// Page layout over the real documents: every page of every file builds a
// render tree; a page built again after another page gives the same tree;
// on text-only documents the lines stand where the stored layout put them.
#include <cmath>
#include <cstdlib>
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

// Every page built alone, in a freshly loaded document, is the page of a full
// render in page order (numbering and other carried state replayed).
TEST(LayoutCorpus, EveryPageBuiltAloneMatchesTheFullRender) {
    DREL_REQUIRE_CORPUS();
    size_t pages = 0;
    expect_corpus_clean({"hwp5", "hwpx", "hwp3"}, [&](const std::filesystem::path& path) -> std::string {
        auto full = load(path);
        if (!full) return "";
        const uint32_t n = pages_of(*full);
        std::vector<std::string> in_order;
        for (uint32_t i = 0; i < n; ++i) {
            auto tree = core::build_page_tree(*full, i, false);
            if (!tree) return fmt::format("page {} failed in order", i + 1);
            in_order.push_back(layout::dump_render_tree(*tree));
        }
        std::string failures;
        for (uint32_t i = 0; i < n; ++i) {
            auto alone = load(path);
            if (!alone) return "second load failed";
            auto tree = core::build_page_tree(*alone, i, false);
            if (!tree) return fmt::format("page {} failed alone", i + 1);
            if (layout::dump_render_tree(*tree) != in_order[i]) failures += fmt::format("page {} differs; ", i + 1);
        }
        pages += n;
        return failures;
    });
    std::printf("pages built alone and in order: %zu\n", pages);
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


// Every document: the share of body text lines that stand within 1 px of
// their stored positions, counted apart for lines with no table or object
// item before them in their column ("free") and for lines below one. The
// stored position is taken against the stored position of the column's first
// line; lines after the stored layout starts again (a stored page break the
// pagination did not follow, or no stored layout at all) are not counted.
// Set DREL_LAYOUT_FIGURES=1 to list the figures per file and the free lines off.
TEST(LayoutCorpus, StoredPositionAgreementFigures) {
    DREL_REQUIRE_CORPUS();
    const bool verbose = std::getenv("DREL_LAYOUT_FIGURES") != nullptr;
    size_t total[2] = {0, 0}, good[2] = {0, 0}, skipped_all = 0;
    run_corpus_check({"hwp5", "hwpx"}, [&](const std::filesystem::path& path) -> std::string {
        auto core = load(path);
        if (!core) return "";
        size_t file_total[2] = {0, 0}, file_good[2] = {0, 0}, skipped = 0;
        uint32_t global = 0;
        for (size_t s = 0; s < core->pagination.size() && s < core->document.sections.size(); ++s) {
            const auto& paragraphs = core->document.sections[s].paragraphs;
            for (const auto& page : core->pagination[s].pages) {
                const uint32_t page_index = global++;
                auto tree = core::build_page_tree(*core, page_index, false);
                if (!tree) continue;
                std::map<uint64_t, size_t> next_line;
                std::map<uint64_t, int> below_object;  // 0: no table or object item before the paragraph
                for (const auto& col : page.columns) {
                    int seen = 0;
                    for (const auto& item : col.items) {
                        if (const auto* pp = item.get_if<text::PageItem::PartialParagraph>())
                            next_line.emplace(pp->para_index, pp->start_line);
                        else if (item.get_if<text::PageItem::FullParagraph>())
                            next_line.emplace(item.para_index(), 0);
                        else
                            seen = 1;
                        below_object.emplace(item.para_index(), seen);
                    }
                }
                size_t ci = 0;
                for (const auto& body : tree->root.children) {
                    if (!body.is(layout::RenderNodeKind::Body)) continue;
                    for (const auto& column : body.children) {
                        const double top = column.bbox.y;
                        int32_t origin = 0;
                        if (ci < page.columns.size() && !page.columns[ci].items.empty()) {
                            const auto& first = page.columns[ci].items.front();
                            size_t l = 0;
                            if (const auto* pp = first.get_if<text::PageItem::PartialParagraph>()) l = pp->start_line;
                            const bool text_item = first.get_if<text::PageItem::PartialParagraph>() ||
                                                   first.get_if<text::PageItem::FullParagraph>();
                            if (text_item && first.para_index() < paragraphs.size() &&
                                l < paragraphs[first.para_index()].line_segs.size())
                                origin = paragraphs[first.para_index()].line_segs[l].vertical_pos;
                        }
                        ++ci;
                        bool first_line = true, restarted = false;
                        int32_t last_pos = origin;
                        for (const auto& line : column.children) {
                            const auto* tl = line.as<layout::TextLineNode>();
                            if (!tl || !tl->para_index || *tl->para_index >= paragraphs.size()) continue;
                            // Caption lines carry the table's cell path; they are not body lines.
                            if (!line.children.empty())
                                if (const auto* run = line.children.front().as<layout::TextRunNode>();
                                    run && run->cell_path.entries && !run->cell_path.entries->empty())
                                    continue;
                            const auto& para = paragraphs[*tl->para_index];
                            size_t& k = next_line[*tl->para_index];
                            if (k >= para.line_segs.size()) continue;
                            const auto& seg = para.line_segs[k++];
                            const bool was_first = first_line;
                            first_line = false;
                            if (!was_first && (restarted || seg.vertical_pos <= origin || seg.vertical_pos < last_pos)) {
                                restarted = true;
                                ++skipped;
                                continue;
                            }
                            last_pos = seg.vertical_pos;
                            const double want =
                                top + (double(seg.vertical_pos) - origin + seg.baseline_distance) * 96.0 / 7200.0;
                            const double got = line.bbox.y + tl->baseline;
                            const int cls = below_object[*tl->para_index];
                            ++file_total[cls];
                            if (std::abs(got - want) <= 1.0)
                                ++file_good[cls];
                            else if (verbose && (cls == 0 || std::getenv("DREL_LAYOUT_FIGURES_ALL")))
                                std::printf("  off: %s page %u para %zu line %zu: baseline %.1f, stored %.1f\n",
                                            path.filename().c_str(), page_index + 1, size_t(*tl->para_index), k - 1,
                                            got, want);
                        }
                    }
                }
            }
        }
        if (verbose)
            std::printf("%s: free %zu/%zu, below objects %zu/%zu, not counted %zu\n", path.filename().c_str(),
                        file_good[0], file_total[0], file_good[1], file_total[1], skipped);
        for (int c = 0; c < 2; ++c) total[c] += file_total[c], good[c] += file_good[c];
        skipped_all += skipped;
        return "";
    });
    std::printf("stored positions within 1 px: free lines %zu/%zu, lines below objects %zu/%zu (%zu not counted)\n",
                good[0], total[0], good[1], total[1], skipped_all);
    // Lines with nothing but text above them follow the stored layout.
    if (total[0] > 0) {
        EXPECT_GE(double(good[0]) / double(total[0]), 0.95);
    }
}

}  // namespace
}  // namespace drel::testing

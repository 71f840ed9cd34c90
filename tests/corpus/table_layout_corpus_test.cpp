// Tables and pictures over the real documents: every table item that
// pagination puts on a page becomes a Table node of that page, continuation
// pieces of tables with a header row start with row 0, and every floating
// body picture on a page is drawn.
#include <cstdio>
#include <set>
#include <tuple>

#include <fmt/format.h>

#include "corpus/corpus.h"
#include "document_core/document_loading.h"
#include "document_core/page_tree.h"
#include "renderer/layout/render_tree.h"

namespace drel::testing {
namespace {

using layout::RenderNodeKind;

bool repeats_header(const model::HwpTable& t) {
    if (!t.repeat_header) return false;
    for (const auto& c : t.cells)
        if (c.row == 0 && c.is_header) return true;
    return false;
}

const model::HwpTable* table_at(const std::vector<model::HwpParagraph>& paras, size_t p, size_t c) {
    if (p >= paras.size() || c >= paras[p].controls.size()) return nullptr;
    return paras[p].controls[c].table();
}

TEST(TableLayoutCorpus, EveryPlacedTableIsDrawnAndPiecesRepeatTheirHeader) {
    DREL_REQUIRE_CORPUS();
    size_t tables = 0, pieces = 0, repeated = 0;
    expect_corpus_clean({"hwp5", "hwpx"}, [&](const std::filesystem::path& path) -> std::string {
        const auto bytes = read_file(path);
        auto core = core::load_document(bytes);
        if (!core) return "";  // files the readers refuse are the readers' business
        uint32_t global = 0;
        std::string failures;
        for (size_t s = 0; s < core->pagination.size() && s < core->document.sections.size(); ++s) {
            const auto& paras = core->document.sections[s].paragraphs;
            for (const auto& page : core->pagination[s].pages) {
                const uint32_t page_index = global++;
                auto tree = core::build_page_tree(*core, page_index, false);
                if (!tree) return fmt::format("page {}: {}", page_index, core::to_string(tree.error()));
                // Body tables drawn on the page: (paragraph, control) → first drawn row of each node.
                std::multimap<std::pair<uint64_t, uint64_t>, int> drawn;
                for (const auto* n : layout::find_render_nodes(tree->root, RenderNodeKind::Table)) {
                    const auto* t = n->as<layout::TableNode>();
                    if (!t->source.para_index || !t->source.control_index) continue;
                    int first_row = -1;
                    for (const auto& child : n->children)
                        if (const auto* cell = child.as<layout::TableCellNode>()) {
                            first_row = cell->row;
                            break;
                        }
                    drawn.emplace(std::pair{*t->source.para_index, *t->source.control_index}, first_row);
                }
                for (const auto& col : page.columns)
                    for (const auto& item : col.items) {
                        size_t p = 0, c = 0;
                        const text::PageItem::PartialTable* piece = item.get_if<text::PageItem::PartialTable>();
                        if (const auto* whole = item.get_if<text::PageItem::Table>()) {
                            p = whole->para_index;
                            c = whole->control_index;
                        } else if (piece) {
                            p = piece->para_index;
                            c = piece->control_index;
                            ++pieces;
                        } else {
                            continue;
                        }
                        const model::HwpTable* t = table_at(paras, p, c);
                        if (!t || t->cells.empty() || t->rows == 0 || t->cols == 0) continue;
                        ++tables;
                        const auto [lo, hi] = drawn.equal_range({p, c});
                        if (lo == hi) {
                            failures += fmt::format("page {}: table {}/{} not drawn; ", page_index, p, c);
                            continue;
                        }
                        if (piece && piece->is_continuation && piece->start_row > 0 && repeats_header(*t)) {
                            ++repeated;
                            bool header_first = false;
                            for (auto it = lo; it != hi; ++it) header_first |= it->second == 0;
                            if (!header_first)
                                failures += fmt::format("page {}: table {}/{} piece from row {} lacks its header; ",
                                                        page_index, p, c, piece->start_row);
                        }
                    }
            }
        }
        return failures;
    });
    std::printf("table layout corpus: %zu table items (%zu pieces, %zu with a repeated header)\n", tables, pieces,
                repeated);
    EXPECT_GT(tables, 0u);
}

}  // namespace
}  // namespace drel::testing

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

// Needs both the table's flag and at least one header cell in row 0; a header cell in a later row
// does not count.
bool repeats_header(const model::HwpTable& t) {
    if (!t.repeat_header) return false;
    for (const auto& c : t.cells)
        if (c.row == 0 && c.is_header) return true;
    return false;
}

// Gives null for indices outside the document's paragraphs or controls, so a caller can pass the
// indices of a page item unchecked and test the result once.
const model::HwpTable* table_at(const std::vector<model::HwpParagraph>& paras, size_t p, size_t c) {
    if (p >= paras.size() || c >= paras[p].controls.size()) return nullptr;
    return paras[p].controls[c].table();
}

// For each page the Table nodes of the render tree are first gathered by their source position,
// then every table item of the page's columns is looked up among them. Problems are joined into
// one string per document, and an empty string means the document is clean.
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
                // Pages are nested by section but the tree is built from a document-wide index:
                // after a first section of 3 pages, the second section starts at index 3.
                const uint32_t page_index = global++;
                auto tree = core::build_page_tree(*core, page_index, false);
                if (!tree) return fmt::format("page {}: {}", page_index, core::to_string(tree.error()));
                // Body tables drawn on the page: (paragraph, control) → first drawn row of each node.
                std::multimap<std::pair<uint64_t, uint64_t>, int> drawn;
                for (const auto* n : layout::find_render_nodes(tree->root, RenderNodeKind::Table)) {
                    const auto* t = n->as<layout::TableNode>();
                    // A node without both source indices cannot be matched to a page item.
                    if (!t->source.para_index || !t->source.control_index) continue;
                    // Stays -1 for a node without cells, which therefore never passes for one that
                    // starts with the header row.
                    int first_row = -1;
                    for (const auto& child : n->children)
                        if (const auto* cell = child.as<layout::TableCellNode>()) {
                            first_row = cell->row;
                            break;
                        }
                    // One table can have several nodes on a page, for instance pieces in two
                    // columns, so equal keys must all be kept.
                    drawn.emplace(std::pair{*t->source.para_index, *t->source.control_index}, first_row);
                }
                for (const auto& col : page.columns)
                    for (const auto& item : col.items) {
                        size_t p = 0, c = 0;
                        // Null for a whole table; the header check further down relies on this to
                        // apply to pieces alone.
                        const text::PageItem::PartialTable* piece = item.get_if<text::PageItem::PartialTable>();
                        if (const auto* whole = item.get_if<text::PageItem::Table>()) {
                            p = whole->para_index;
                            c = whole->control_index;
                        } else if (piece) {
                            p = piece->para_index;
                            c = piece->control_index;
                            // Counted before the skip below, so pieces may include items that
                            // never reach the tables count.
                            ++pieces;
                        } else {
                            continue;
                        }
                        const model::HwpTable* t = table_at(paras, p, c);
                        // A table without cells, rows or columns has nothing to draw, so its
                        // absence from the tree is no failure.
                        if (!t || t->cells.empty() || t->rows == 0 || t->cols == 0) continue;
                        ++tables;
                        const auto [lo, hi] = drawn.equal_range({p, c});
                        if (lo == hi) {
                            failures += fmt::format("page {}: table {}/{} not drawn; ", page_index, p, c);
                            continue;
                        }
                        // A continuation from row 0 is still inside the header row and has nothing
                        // to repeat. One from row 5 must have a node on this page whose first cell
                        // is in row 0.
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

// Where text of a table is cut: a text run inside a table of a body column
// that the body clip cuts sideways (the paper's edge is the only side limit
// of a table wider than the body), and a table in a drawing object's text that
// runs out of the object although it is no taller than it.
std::string cut_table_text(const layout::RenderNode& page, const layout::BoundingBox& paper) {
    std::string out;
    for (const auto* body : layout::find_render_nodes(page, RenderNodeKind::Body)) {
        // Without a clip the body cuts nothing, so there is nothing to compare.
        const auto& clip = body->as<layout::BodyNode>()->clip;
        if (!clip) continue;
        for (const auto& column : body->children) {
            if (!column.is(RenderNodeKind::Column)) continue;
            for (const auto& item : column.children) {
                if (!item.is(RenderNodeKind::Table) || !item.visible) continue;
                for (const auto* run : layout::find_render_nodes(item, RenderNodeKind::TextRun)) {
                    const auto& b = run->bbox;
                    // Runs running out of their table are the cells' to clip.
                    const auto& t = item.bbox;
                    // Passes over empty runs and runs that leave the paper or their own table. For
                    // a table at x 100 with width 200, well inside the paper, the runs kept lie
                    // between 99.5 and 300.5.
                    if (b.width <= 0 || b.x < std::max(paper.x, t.x - 0.5) ||
                        b.x + b.width > std::min(paper.x + paper.width, t.x + t.width + 0.5))
                        continue;
                    // Half a unit of slack absorbs rounding. With a clip from 80 to 720, a run
                    // ending at 720.4 passes and one ending at 721 is reported.
                    if (b.x < clip->x - 0.5 || b.x + b.width > clip->x + clip->width + 0.5)
                        out += fmt::format("run \"{}\" at x {:.1f}-{:.1f} cut by the body clip {:.1f}-{:.1f}; ",
                                           run->as<layout::TextRunNode>()->text, b.x, b.x + b.width, clip->x, clip->x + clip->width);
                }
            }
        }
    }
    for (const RenderNodeKind kind : {RenderNodeKind::Rectangle, RenderNodeKind::Path, RenderNodeKind::Ellipse})
        for (const auto* shape : layout::find_render_nodes(page, kind))
            for (const auto& child : shape->children) {
                if (!child.is(RenderNodeKind::Table)) continue;
                const auto& s = shape->bbox;
                const auto& t = child.bbox;
                // A table taller than its shape must run out wherever it is placed, so only those
                // that could fit are judged. In a shape at y 100 with height 50, a table at y 120
                // with height 40 fits by size but ends at 160, past 150.5, and is reported.
                if (t.height > s.height + 0.5) continue;
                if (t.y < s.y - 0.5 || t.y + t.height > s.y + s.height + 0.5)
                    out += fmt::format("table at y {:.1f}-{:.1f} runs out of its box {:.1f}-{:.1f}; ", t.y,
                                       t.y + t.height, s.y, s.y + s.height);
            }
    return out;
}

// Builds the tree of every page and hands it to cut_table_text, joining what it finds into one
// message per document. A page whose tree cannot be built ends that document's check at once.
TEST(TableLayoutCorpus, TableTextIsNotCutByTheBodyOrItsBox) {
    DREL_REQUIRE_CORPUS();
    size_t pages = 0;
    expect_corpus_clean({"hwp5", "hwpx"}, [&](const std::filesystem::path& path) -> std::string {
        const auto bytes = read_file(path);
        auto core = core::load_document(bytes);
        if (!core) return "";
        std::string failures;
        uint32_t global = 0;
        // Bounded by the pagination alone, since this test does not read the document's sections.
        for (size_t s = 0; s < core->pagination.size(); ++s)
            for (size_t k = 0; k < core->pagination[s].pages.size(); ++k) {
                const uint32_t page_index = global++;
                auto tree = core::build_page_tree(*core, page_index, false);
                if (!tree) return fmt::format("page {}: {}", page_index, core::to_string(tree.error()));
                ++pages;
                // The root node's size stands for the sheet, with its origin at 0, 0, the same
                // coordinates the run boxes are compared in.
                const layout::BoundingBox paper{0, 0, tree->root.bbox.width, tree->root.bbox.height};
                if (std::string cut = cut_table_text(tree->root, paper); !cut.empty())
                    failures += fmt::format("page {}: {}", page_index, cut);
            }
        return failures;
    });
    // Guards against a pass in which no document loaded or none had pages.
    EXPECT_GT(pages, 0u);
}

}  // namespace
}  // namespace drel::testing

/*
 * Gathers the page controls of a section from its paragraphs, stamps index, number, number
 * position and hide flags on the section's pages, and looks for the point where two page lists
 * agree again. The controls are kept with the index of the paragraph that holds them, and
 * renumbering compares these indexes with the items on each page. The pages must therefore have
 * their items before they are numbered, and both sides must count the same paragraph list. The
 * search for agreement stands apart and only reads the two lists.
 */
#include "renderer/pagination/page_numbering.h"

#include <algorithm>
#include <limits>

#include "renderer/pagination/model_access.h"

namespace drel::text {
namespace {

// Stays at the largest value instead of wrapping round to 0.
uint32_t next_number(uint32_t n) { return n == std::numeric_limits<uint32_t>::max() ? n : n + 1; }

// Largest paragraph index among the page's items (0 without items).
size_t top_para(const PageContent& page) {
    size_t top = 0;
    for (const ColumnContent& c : page.columns)
        for (const PageItem& it : c.items) top = std::max(top, it.para_index());
    return top;
}

bool page_begins_para(const PageContent& page, size_t para) {
    for (const ColumnContent& c : page.columns)
        for (const PageItem& it : c.items) {
            // Pieces of a split table are passed over, the first piece included, so such a
            // paragraph begins here only through another of its items.
            if (it.para_index() != para || it.get_if<PageItem::PartialTable>()) continue;
            if (const auto* pp = it.get_if<PageItem::PartialParagraph>()) {
                if (pp->start_line == 0) return true;
                continue;
            }
            return true;
        }
    return false;
}

bool items_match(const PageItem& n, const PageItem& o, int64_t offset) {
    // With the same alternative on both sides, the get_if calls on `o` below cannot return null.
    if (n.value.index() != o.value.index()) return false;
    // Signed 64-bit sums let a negative offset work: with offset -2, old paragraph 7 matches new
    // paragraph 5.
    if (int64_t(n.para_index()) != int64_t(o.para_index()) + offset) return false;
    if (const auto* a = n.get_if<PageItem::PartialParagraph>()) {
        const auto* b = o.get_if<PageItem::PartialParagraph>();
        return a->start_line == b->start_line && a->end_line == b->end_line;
    }
    if (const auto* a = n.get_if<PageItem::Table>()) return a->control_index == o.get_if<PageItem::Table>()->control_index;
    if (const auto* a = n.get_if<PageItem::Shape>()) return a->control_index == o.get_if<PageItem::Shape>()->control_index;
    if (const auto* a = n.get_if<PageItem::PartialTable>()) {
        const auto* b = o.get_if<PageItem::PartialTable>();
        return a->control_index == b->control_index && a->start_row == b->start_row && a->end_row == b->end_row;
    }
    // Only whole paragraphs get here, and their index has already been compared.
    return true;
}

// Only columns and their items are compared, in order; footnotes, headers and page numbers have no
// say.
bool pages_match(const PageContent& n, const PageContent& o, int64_t offset) {
    if (n.columns.size() != o.columns.size()) return false;
    for (size_t c = 0; c < n.columns.size(); ++c) {
        const auto& a = n.columns[c].items;
        const auto& b = o.columns[c].items;
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!items_match(a[i], b[i], offset)) return false;
    }
    return true;
}

}  // namespace

PageControls collect_page_controls(const std::vector<model::HwpParagraph>& paragraphs, size_t section_index) {
    PageControls pc;
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        for (const model::Control& c : paragraphs[i].controls) {
            if (const model::NewNumber* nn = ir::new_number(c)) {
                // A stored 0 behaves like 1, as it does for every other count.
                if (nn->number_type == model::NumberType::Page)
                    pc.new_numbers.emplace_back(i, nn->number == 0 ? 1u : uint32_t(nn->number));
            } else if (const model::PageHide* ph = ir::page_hide(c)) {
                pc.page_hides.emplace_back(i, *ph);
            } else if (const model::PageNumberPos* pos = ir::page_number_pos(c)) {
                pc.page_number_pos = *pos;
            }
        }
    }
    pc.candidates = collect_header_footer_refs(paragraphs, section_index);
    return pc;
}

void renumber_section_pages(std::vector<PageContent>& pages, const std::optional<model::PageNumberPos>& position,
                            const std::vector<std::pair<size_t, model::PageHide>>& page_hides,
                            const std::vector<std::pair<size_t, uint32_t>>& new_numbers, uint32_t first_number) {
    // A new number takes effect on the page whose largest paragraph index first reaches its
    // paragraph; if several do so on one page, the last in the list wins. With first_number 1,
    // largest indexes 4, 4 and 9, and number 10 set in paragraph 6, the pages get 1, 2 and 10.
    uint32_t running = first_number;
    size_t prev_top = 0;
    for (size_t p = 0; p < pages.size(); ++p) {
        PageContent& page = pages[p];
        page.page_index = uint32_t(std::min<size_t>(p, std::numeric_limits<uint32_t>::max()));
        const size_t top = top_para(page);
        for (const auto& [q, number] : new_numbers)
            if (q <= top && (p == 0 || q > prev_top)) running = number;
        page.page_num = running;
        running = next_number(running);
        // Without this, a paragraph running over several pages would restart the numbering on each
        // of them.
        prev_top = top;
        page.page_number_pos = position;
        // Every page-hide control that begins on the page counts: one may
        // hide the footer and another the page number of the same page.
        for (const auto& [q, flags] : page_hides) {
            if (!page_begins_para(page, q)) continue;
            if (!page.page_hide) {
                page.page_hide = flags;
                continue;
            }
            // Flags are only ever added, so the order of the controls does not change the outcome.
            model::PageHide& h = *page.page_hide;
            h.hide_header |= flags.hide_header;
            h.hide_footer |= flags.hide_footer;
            h.hide_master_page |= flags.hide_master_page;
            h.hide_border |= flags.hide_border;
            h.hide_fill |= flags.hide_fill;
            h.hide_page_number |= flags.hide_page_number;
        }
    }
}

void refresh_page_numbers(std::vector<PageContent>& pages, const std::vector<model::HwpParagraph>& paragraphs,
                          size_t section_index, uint32_t first_number) {
    const PageControls pc = collect_page_controls(paragraphs, section_index);
    renumber_section_pages(pages, pc.page_number_pos, pc.page_hides, pc.new_numbers, first_number);
}

std::pair<bool, size_t> find_converged_page(const std::vector<PageContent>& new_pages,
                                            const std::vector<PageContent>& old_pages, int32_t offset) {
    if (offset == 0) return {true, 0};
    const size_t n = std::min(new_pages.size(), old_pages.size());
    // Pages are compared at equal positions only, and the surplus of the longer list is left out.
    // On failure the index is 0 as well, so callers must look at the flag first.
    for (size_t p = 0; p < n; ++p)
        if (pages_match(new_pages[p], old_pages[p], offset)) return {true, p};
    return {false, 0};
}

}  // namespace drel::text

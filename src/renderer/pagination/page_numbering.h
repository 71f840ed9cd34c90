#pragma once
// Page-level bookkeeping of a section's pages: the page controls of the
// section (new page numbers, page-hide flags, the page-number position), page
// indexes and numbers, and where a new page list converges with an old one.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "renderer/pagination/header_footer.h"
#include "renderer/pagination/pagination.h"

namespace drel::text {

struct PageControls {
    std::vector<HeaderFooterCandidate> candidates;
    std::vector<std::pair<size_t, model::PageHide>> page_hides;  // paragraph index, flags
    std::optional<model::PageNumberPos> page_number_pos;         // the last one
    std::vector<std::pair<size_t, uint32_t>> new_numbers;        // paragraph index, number
};

PageControls collect_page_controls(const std::vector<model::HwpParagraph>& paragraphs, size_t section_index);

void renumber_section_pages(std::vector<PageContent>& pages, const std::optional<model::PageNumberPos>& position,
                            const std::vector<std::pair<size_t, model::PageHide>>& page_hides,
                            const std::vector<std::pair<size_t, uint32_t>>& new_numbers, uint32_t first_number);

void refresh_page_numbers(std::vector<PageContent>& pages, const std::vector<model::HwpParagraph>& paragraphs,
                          size_t section_index, uint32_t first_number);

// (found, index of the first page p where new page p matches old page p with
// paragraph indexes shifted by `offset`). An offset of 0 answers (true, 0).
std::pair<bool, size_t> find_converged_page(const std::vector<PageContent>& new_pages,
                                            const std::vector<PageContent>& old_pages, int32_t offset);

}  // namespace drel::text

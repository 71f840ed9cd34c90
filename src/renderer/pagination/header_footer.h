#pragma once
// Which header and footer each page of a section shows: the section's header
// and footer controls (also inside table cells) apply from the page on which
// they stand onwards, to both, even or odd pages.

#include <cstddef>
#include <utility>
#include <vector>

#include "renderer/pagination/pagination.h"

namespace drel::text {

struct MeasuredSection;
struct ResolvedStyleSet;

struct HeaderFooterCandidate {
    std::vector<CellPathStep> cell_path;
    size_t para_index = 0;
    size_t control_index = 0;
    size_t section_index = 0;
    bool is_header = true;
    model::HeaderFooterApply apply = model::HeaderFooterApply::Both;

    HeaderFooterRef to_ref() const { return HeaderFooterRef{cell_path, para_index, control_index, section_index}; }
};

// Every header and footer control of the section in document order.
std::vector<HeaderFooterCandidate> collect_header_footer_refs(const std::vector<model::HwpParagraph>& paragraphs,
                                                              size_t section_index);

// Per candidate: (found, index of the first page that holds it).
std::vector<std::pair<bool, size_t>> find_header_footer_pages(const std::vector<HeaderFooterCandidate>& candidates,
                                                              const std::vector<PageContent>& pages,
                                                              const std::vector<model::HwpParagraph>& paragraphs,
                                                              const text::MeasuredSection& measured,
                                                              const ResolvedStyleSet& styles, double dpi);

bool page_contains_candidate(const HeaderFooterCandidate& candidate, const PageContent& page,
                             const std::vector<model::HwpParagraph>& paragraphs, const text::MeasuredSection& measured,
                             const ResolvedStyleSet& styles, double dpi);

// Rewrites `header` and `footer` of every page; the last applicable candidate
// found on or before a page wins. Call after the pages have their final
// page numbers: even and odd follow `page_num`.
void assign_headers_footers(std::vector<PageContent>& pages, const std::vector<model::HwpParagraph>& paragraphs,
                            const text::MeasuredSection& measured, const ResolvedStyleSet& styles, double dpi,
                            const std::vector<HeaderFooterCandidate>& candidates);

// The lines of each cell paragraph shown in a window [start, start + height)
// of the cell's content (height <= 0: no limit), as half-open line ranges.
// Lines advance by their stored height and spacing (the cell's last line
// without its spacing), plus paragraph spacing between paragraphs.
std::vector<std::pair<size_t, size_t>> cell_line_ranges(const std::vector<model::HwpParagraph>& paragraphs,
                                                        double start, double height,
                                                        const ResolvedStyleSet& styles, double dpi);

}  // namespace drel::text

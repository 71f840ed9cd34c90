#pragma once
// The pagination engine: assigns one section's paragraphs to pages and
// columns from heights measured beforehand, following the line positions the
// document stores where it can and summing measured heights where it cannot.
// The endnotes set after the body follow it line by line, from where the body
// ends onto as many pages as they need.

#include <cstddef>
#include <expected>
#include <string>
#include <vector>

#include "renderer/pagination/pagination.h"

namespace drel::text {

struct MeasuredSection;
struct ResolvedStyleSet;
struct EndnoteFlow;

// Pagination stops with this error instead of looping when it stops making
// progress (a guard; well-formed and damaged documents alike never reach it
// while the engine works as designed), or when a section would need more
// than kMaxSectionPages pages (a damaged size, such as a table row millions
// of pixels tall, would otherwise fill memory with pages).
struct PaginationError {
    size_t section_index = 0;
    size_t para_index = 0;
    size_t page_count = 0;
    bool too_many_pages = false;
    std::string to_string() const;
};

inline constexpr size_t kMaxSectionPages = 20'000;

std::expected<PaginationResult, PaginationError> paginate_section(
    double dpi, const std::vector<model::HwpParagraph>& paragraphs, const text::MeasuredSection& measured,
    const model::PageDef& page_def, const model::ColumnDef& column_def, size_t section_index,
    const ResolvedStyleSet& styles, bool hide_empty_lines, const model::NoteShape* footnote_shape = nullptr,
    const EndnoteFlow* endnotes = nullptr);

}  // namespace drel::text

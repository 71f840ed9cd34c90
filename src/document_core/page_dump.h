#pragma once
// The page dump of the dump-pages command: per page its place, body area,
// columns and the items placed in them, with short details of paragraphs,
// tables and drawing objects. The layout of the text is exact so dumps can
// be compared.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "document_core/document_core.h"
#include "model/paragraph.h"
#include "renderer/pagination/pagination.h"

namespace drel::core {

// The measurement of one paragraph as the dump shows it.
struct DumpMeasure {
    double spacing_before = 0.0;
    double spacing_after = 0.0;
    std::span<const double> line_heights;
    std::span<const double> line_spacings;
};

// Everything the dump reads of one section.
struct DumpSection {
    const text::PaginationResult* pagination = nullptr;
    const std::vector<model::HwpParagraph>* paragraphs = nullptr;  // null when the section is missing
    // The measurement of a paragraph, or nothing when the section has none for it.
    std::function<std::optional<DumpMeasure>(size_t para_index)> measure;
};

// The dump of every page, or with `single_page` only of the page whose index
// over the whole document is `page_index` (empty when there is no such page).
std::string format_page_dump(std::span<const DumpSection> sections, double dpi, bool single_page,
                             uint32_t page_index);

// The dump of a loaded document: its pagination, paragraphs and measurements.
std::string format_page_dump(const DocumentCore& core, bool single_page, uint32_t page_index);

// The lines of one item (each ending with a line feed).
std::string page_dump_item_line(const text::PageItem& item, const DumpSection& section, double dpi);

}  // namespace drel::core

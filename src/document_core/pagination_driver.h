#pragma once
// Keeps a document's per-section pagination in step with the document:
// measures and paginates the sections that need it, numbers the pages across
// section boundaries, chooses master pages, headers and footers (inherited
// from earlier sections where a page has none) and records the column each
// paragraph ended up in.
//
// Incremental: sections before the first dirty one keep their results; the
// dirty section and every section after it are redone, but a clean section
// after a dirty one keeps its measurement and its page layout and only gets
// its page numbers, master pages, headers and footers again.

#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include "renderer/pagination/engine.h"
#include "renderer/pagination/pagination.h"
#include "renderer/pagination/section_measure.h"

namespace drel::model {
struct HwpDocument;
}
namespace drel::text {
struct ComposedParagraph;
struct ResolvedStyleSet;
}  // namespace drel::text

namespace drel::core {

// The parts of the document core that pagination reads and writes. Every
// per-section list is indexed by section and brought to the section count.
struct PaginationFields {
    model::HwpDocument& document;
    const std::vector<std::vector<text::ComposedParagraph>>& composed;
    const text::ResolvedStyleSet& styles;
    double dpi;
    std::vector<text::PaginationResult>& pagination;
    std::vector<text::MeasuredSection>& measured_sections;
    std::vector<bool>& dirty_sections;
    std::vector<std::optional<std::vector<bool>>>& dirty_paragraphs;
    std::vector<std::vector<uint16_t>>& para_column_index;
};

// How many sections a call measured and ran through the engine, and how many
// it only renumbered.
struct PaginationRunStats {
    size_t paginated = 0;
    size_t renumbered = 0;
};

// Fails only when the pagination engine stops for lack of progress.
std::expected<PaginationRunStats, text::PaginationError> paginate_document_fields(PaginationFields f);

}  // namespace drel::core

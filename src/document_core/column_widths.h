#pragma once
// Lines drel composes for the body of a section whose columns differ in
// width: composed first in the narrowest column (before the pages are
// known), they are composed again in the width of the column the pages put
// each paragraph in once they are.

#include <cstddef>
#include <expected>
#include <map>
#include <utility>
#include <vector>

#include "document_core/error.h"

namespace drel::model {
struct HwpParagraph;
struct Section;
}  // namespace drel::model

namespace drel::text {
struct PaginationResult;
struct ResolvedStyleSet;
}  // namespace drel::text

namespace drel::core {

struct DocumentCore;

// The widths a paragraph's lines were composed in, px: lines
// [0, first_lines) `first`, the others `rest`.
struct ColumnWidths {
    double first = 0.0;
    size_t first_lines = 0;
    double rest = 0.0;
    // Lines from `first` on in a further column `second` px wide.
    std::vector<std::pair<size_t, double>> later;
};

// Whether a column definition of the paragraphs sets columns of other
// widths than one another.
bool unequal_columns(const std::vector<model::HwpParagraph>& paragraphs);

// Whether the section's lines are set in the widths of their columns once
// the pages are known: its columns differ in width and drel composed every
// line of its body.
bool sets_lines_in_column_widths(const model::Section& section);

// Composes again the lines of the section's body paragraphs that `pages`
// sets in a column other than as wide as the one they were composed in
// (`composed` by paragraph index, updated; a paragraph missing from it was
// composed in its zone's narrowest column), the lines of a paragraph going
// on in the next column in that column's width, across the column: lines
// that ran beside an object are to be set beside it again. The paragraphs
// after one set again move with its end. Only sections that
// sets_lines_in_column_widths. True when any lines changed.
bool set_lines_in_column_widths(model::Section& section, const text::PaginationResult& pages,
                                const text::ResolvedStyleSet& styles, double dpi,
                                std::map<size_t, ColumnWidths>& composed);

// Sets the lines of the sections marked in `sections` (every section when
// it is empty) in the widths of the columns the pages put them in, and
// paginates again, a few rounds, until the columns hold what they were
// composed for; the lines of a section whose objects they keep clear of
// are set beside those objects again each round. The widths each paragraph
// was composed in are kept in the core, for the rounds after a later edit.
[[nodiscard]] std::expected<void, DocumentCoreError> settle_lines_in_column_widths(DocumentCore& core,
                                                                                   const std::vector<bool>& sections);
// The same in at most `rounds` rounds. Where the lines swing between a few
// layouts from round to round, the one kept is the same whichever of them
// the rounds start from, once they come round to it again.
[[nodiscard]] std::expected<void, DocumentCoreError> settle_lines_in_column_widths(DocumentCore& core,
                                                                                   const std::vector<bool>& sections,
                                                                                   int rounds);

}  // namespace drel::core

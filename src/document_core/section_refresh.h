#pragma once
// Bringing a section's derived data up to date after an edit.

#include <cstddef>
#include <expected>

#include "document_core/error.h"

namespace drel::core {

struct DocumentCore;

// Recomposes section `s` with the current styles into its entry of
// `composed`, marks it dirty for pagination, forgets its per-paragraph
// measure flags (every paragraph is measured again) and drops cached page
// renders. Does nothing for an index outside the sections.
void recompose_section(DocumentCore& core, size_t s);

// Resolves the styles again at the core's dpi, recomposes section `s` and
// repaginates, batch mode or not.
[[nodiscard]] std::expected<void, DocumentCoreError> restyle_and_paginate(DocumentCore& core, size_t s);

// Measures and paginates the dirty sections and those after them; the dirty
// ones whose columns differ in width take the lines of their columns
// (settle_lines_in_column_widths). A pagination that cannot finish is
// reported (the pages made so far stay).
[[nodiscard]] std::expected<void, DocumentCoreError> paginate_document(DocumentCore& core);

}  // namespace drel::core

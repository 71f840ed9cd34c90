#pragma once
// Lines drel composes for the body of a section whose columns differ in
// width: composed first in the narrowest column (before the pages are
// known), they are composed again in the width of the column the pages put
// each paragraph in once they are.

#include <cstddef>
#include <map>

namespace drel::model {
struct Section;
}

namespace drel::text {
struct PaginationResult;
struct ResolvedStyleSet;
}  // namespace drel::text

namespace drel::core {

// The widths a paragraph's lines were composed in, px: lines
// [0, first_lines) `first`, the others `rest`.
struct ColumnWidths {
    double first = 0.0;
    size_t first_lines = 0;
    double rest = 0.0;
};

// Composes again the lines of the section's body paragraphs that `pages`
// sets in a column other than as wide as the one they were composed in
// (`composed` by paragraph index, updated; a paragraph missing from it was
// composed in its zone's narrowest column), the lines of a paragraph going
// on in the next column in that column's width. The paragraphs after one
// set again move with its end. Only sections whose lines drel composed,
// every one, and whose paragraphs set no object square beside their lines.
// True when any lines changed.
bool set_lines_in_column_widths(model::Section& section, const text::PaginationResult& pages,
                                const text::ResolvedStyleSet& styles, double dpi,
                                std::map<size_t, ColumnWidths>& composed);

}  // namespace drel::core

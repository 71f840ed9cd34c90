#pragma once
// Columns inside a paragraph list of a text box or a table cell: which
// column every line of the list stands in. Table measuring and the layout of
// boxes and cells share it, so a cell is as tall as the columns it draws.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "model/control.h"
#include "model/paragraph.h"

namespace drel::text {

struct ResolvedStyleSet;

struct ListColumnFlow {
    model::ColumnDef def;
    // The paragraph holding the column definition; those before it run
    // across the whole list.
    size_t first_para = 0;
    // From first_para on: the column of every line, paragraph by paragraph
    // (one entry for a paragraph without lines).
    std::vector<std::vector<uint16_t>> line_column;
    // The lines stand at their stored positions in their columns. False
    // once our composer set any paragraph of the columns (lines composed for
    // a list that had none, or an edit): the lines have no stored place, and
    // follow one another down their column.
    bool stored = true;
    // Without stored positions: the height of the paragraphs before
    // first_para and of the lines in each column, px.
    double height_before = 0.0;
    std::vector<double> column_heights;

    // The column of line `line` of paragraph `para` (SIZE_MAX before
    // first_para).
    size_t column_of(size_t para, size_t line) const;
};

// Nothing when the list holds no column definition of two columns or more.
// With a stored layout, that layout says where a column ends: a stored line
// standing higher than the one before it starts the next column, and so does
// a paragraph with a column break; the last column takes what remains.
// Without one (a paragraph of the columns composed by us), the lines fill the
// columns by their heights: normal columns down to `height` px (the list's
// room; 0 or less: no bound, one column unless broken), balanced columns to
// equal heights, the first ones taking the odd line, parallel columns only at
// column breaks. `styles` (may be null) gives the paragraph spacing.
std::optional<ListColumnFlow> list_column_flow(std::span<const model::HwpParagraph> paras, double height, double dpi,
                                               const ResolvedStyleSet* styles);

// The height of a list's lines one below the other, with the paragraphs'
// spacing, px: the room a list our composer set takes, down to the bottom of
// its last line (the spacing after that line and after its paragraph lie
// below the content, as in a stored layout).
double stacked_list_height(std::span<const model::HwpParagraph> paras, double dpi, const ResolvedStyleSet* styles);

// The height of a list's columns, px: as tall as the tallest, down to the
// lowest of their stored lines' bottoms; for columns our composer filled (a
// flow that is not stored), the list above them and their tallest column,
// each column down to the bottom of its last line.
double columns_content_height(const ListColumnFlow& flow, std::span<const model::HwpParagraph> paras, double dpi,
                              const ResolvedStyleSet* styles);

// The width a list `width` px wide sets the paragraphs of a column
// definition in: its narrowest column's, so that lines composed once fit
// whichever column they land in.
double list_column_width(const model::ColumnDef& def, double width, double dpi);

}  // namespace drel::text

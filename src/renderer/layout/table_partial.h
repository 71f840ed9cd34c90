#pragma once
// One piece of a table split across pages or columns: its window of rows,
// the repeated header row, rows cut at the piece's top or bottom with the
// window of their cells' content, and the caption on the piece that carries it.

#include <cstdint>
#include <optional>
#include <span>

#include "model/bin_data.h"
#include "model/paragraph.h"
#include "renderer/height_measurer.h"
#include "renderer/layout/table_layout.h"
#include "renderer/pagination/pagination.h"

namespace drel::shape {

struct PartialTableArgs {
    uint64_t para_index = 0;
    uint64_t control_index = 0;
    uint64_t section_index = 0;
    double column_x = 0.0;
    double column_width = 0.0;
    double y = 0.0;
    uint64_t start_row = 0;
    uint64_t end_row = 0;  // exclusive
    bool is_continuation = false;
    double split_start_content_offset = 0.0;  // content of the first row shown on earlier pieces
    double split_end_content_limit = 0.0;     // content of the last row shown on this piece
    double para_left = 0.0;                   // host paragraph's left margin (+ positive indent)
    const text::MeasuredTable* measured = nullptr;
    bool header_left_out = false;  // the header row is not repeated (pagination found it too tall)
    // Cells merged down into the piece from rows of earlier pieces, as
    // pagination went on with them.
    std::span<const text::MergedCellResume> merged;
    // The columns of the cut first row's cells, and of the cells merged over
    // rows going on past the piece, that show their first line not yet shown
    // clipped, as pagination found it taller than any piece.
    std::span<const size_t> clipped_line_cols;
};

// The piece under parent; the y below it (the given y when nothing is drawn).
double layout_partial_table(LayoutEngine& engine, RenderTree& tree, RenderNode& parent,
                            std::span<const model::HwpParagraph> paragraphs, const text::ResolvedStyleSet& styles,
                            std::span<const model::BinDataContent> bin_data, const PartialTableArgs& args);

struct SplitCellArgs {
    BoundingBox box;
    std::optional<double> cut_top;     // content offset
    std::optional<double> cut_bottom;  // content limit
    bool header_copy = false;
    // The first line the cell goes on with is drawn even where it is taller
    // than the piece, clipped (pagination goes on past it).
    bool takes_taller_first_line = false;
    uint64_t cell_index = 0;
    uint64_t section_index = 0;
    uint64_t para_index = 0;
    uint64_t control_index = 0;
};

// The content of one cell of a piece, into cell_node.
void layout_split_cell_content(LayoutEngine& engine, RenderTree& tree, RenderNode& cell_node, const model::HwpCell& cell,
                               const model::HwpTable& table, const text::ResolvedStyleSet& styles,
                               std::span<const model::BinDataContent> bin_data, const SplitCellArgs& args);

}  // namespace drel::shape

#pragma once
// Table layout: a table control as a Table node with its backgrounds, one
// TableCell node per cell with the cell's content, the cells' diagonals and
// the grid's collapsed border lines, followed by the caption; and the table
// geometry behind it (column widths, row heights, cell content heights, the
// rows and lines that fall into a window of a table split across pages, cell
// paragraph composition with the numbering of paragraphs in cells, and the
// background of a box).
//
// Lengths are HWPUNIT in the model and px in the render tree:
// px = value × dpi / 7200 with the engine's dpi.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "model/bin_data.h"
#include "model/document.h"
#include "model/paragraph.h"
#include "renderer/composer.h"
#include "renderer/layout/layout_engine.h"
#include "renderer/layout/render_tree.h"
#include "renderer/style_resolver.h"

namespace drel::shape {

using layout::BoundingBox;
using layout::CellPath;
using layout::LayoutEngine;
using layout::RenderNode;
using layout::RenderTree;

// Tables nested deeper than this are neither measured nor laid out.
inline constexpr uint64_t kMaxTableNesting = 32;

// Paragraph alignment codes (model::Alignment).
enum : uint8_t { kAlignJustify = 0, kAlignLeft = 1, kAlignRight = 2, kAlignCenter = 3, kAlignDistribute = 4, kAlignSplit = 5 };

// The rows of a table split across pages: [start_row, end_row), at most
// height_limit px tall (0 or less: no limit), raised by y_offset.
struct SplitRowRange {
    uint64_t start_row = 0;
    uint64_t end_row = 0;
    double height_limit = 0.0;
    double y_offset = 0.0;

    bool operator==(const SplitRowRange&) const = default;
};

// ---- Geometry ------------------------------------------------------------------

// What a cell spanning several columns or rows needs of them: the entries
// [first, first + span) of a list of sizes, `required` together.
struct SpanConstraint {
    uint64_t first = 0;
    uint64_t span = 0;
    double required = 0.0;
};

// Adds a span's need to `list`; resolving keeps the larger need of a span
// listed more than once, where it was first listed.
void add_constraint(std::vector<SpanConstraint>& list, uint64_t first, uint64_t span, double required);

// Sizes (column widths, row heights) that only spans define, over `sizes`
// (0 where no single cell sets one; every span within it): shortest spans
// first, round by round, a span that leaves one entry at 0 gives it what
// the others leave of its need; then each span shares what it still needs
// evenly over the entries left at 0.
void resolve_constraints(std::vector<SpanConstraint>& list, std::vector<double>& sizes);

// The width in px of each column: single-column cells first, then the spans.
std::vector<double> compute_table_column_widths(const LayoutEngine& engine, const model::HwpTable& table,
                                                uint64_t column_count);

// The height in px of each row: the measured heights when given, else from
// declared heights and cell content. `depth` is the table's nesting level.
std::vector<double> compute_row_heights(LayoutEngine& engine, const model::HwpTable& table, uint64_t row_count,
                                        const std::vector<double>* measured, const text::ResolvedStyleSet& styles,
                                        uint64_t depth = 0);

// The heights compute_row_heights gives without measured heights, as kept
// by the engine (valid while its row heights are kept), with their sum.
const LayoutEngine::MeasuredRows& measured_rows(LayoutEngine& engine, const model::HwpTable& table, uint64_t row_count,
                                                const text::ResolvedStyleSet& styles, uint64_t depth = 0);

// The height a cell's content needs (text, block and inline objects, stored extent).
double measure_cell_content_height(LayoutEngine& engine, std::span<const text::ComposedParagraph> composed,
                                   std::span<const model::HwpParagraph> paragraphs, const text::ResolvedStyleSet& styles,
                                   uint64_t depth = 0);

// The room a caption above or below the table takes: its height and gap
// (0 without one, for one beside the table, or for one that measures nothing).
double stacked_caption_extent(const LayoutEngine& engine, const model::HwpTable& table);

// The room a table set in a line keeps around itself: its outer margins,
// none below zero. Documents make that line as tall as the table and its
// top and bottom margins; what follows the table in the line stands after
// its right margin, and in a cell's line the table stands inside all four.
struct InLineTableRoom {
    double left = 0.0, right = 0.0, top = 0.0, bottom = 0.0;
};
InLineTableRoom in_line_table_room(const LayoutEngine& engine, const model::HwpTable& table);

// The top of a table's room in a line of text (`height` the table's own):
// the room stands in the line as a character of its height does, 85 % of it
// above the baseline and the rest below, as documents store such lines (a
// line as tall as the room has its baseline at 85 % of it); it reaches no
// higher than the line's top.
double in_line_table_room_top(const LayoutEngine& engine, const model::HwpTable& table, double height,
                              double line_top, double baseline_y);

// The height of a table standing in a cell paragraph: its rows, the spacing
// between them, its outer top and bottom margins and a caption above or below.
double nested_table_height(LayoutEngine& engine, const model::HwpTable& table, const text::ResolvedStyleSet& styles,
                           uint64_t depth);

// The paragraphs of one cell composed, each with its numbering or bullet text
// (the engine's document-wide cell heads first); the document's numbering is
// left as it was.
std::vector<text::ComposedParagraph> compose_cell_paragraphs(LayoutEngine& engine,
                                                             std::span<const model::HwpParagraph> paragraphs,
                                                             const text::ResolvedStyleSet& styles);
text::ComposedParagraph compose_cell_paragraph(LayoutEngine& engine, const model::HwpParagraph& paragraph,
                                               const text::ResolvedStyleSet& styles);

// The rows that fall into the window `offset` px below the table's top,
// `available` px high.
SplitRowRange visible_row_range(const std::vector<double>& heights, double spacing, double offset, double available);
// The same for rows kept by the engine, without going over every row.
SplitRowRange visible_row_range(const LayoutEngine::MeasuredRows& rows, double offset, double available);

// For each paragraph of a cell, the half-open range of its composed lines in
// the window `skip` px below the top of the content, `available` px high
// (0 or less: no limit). With `takes_taller_first_line`, the window's first
// line that does not fit its room is taken all the same (drawn clipped to
// the cell) and ends the window: a cell of a later piece's first row whose
// line is taller than the piece. With the sums of `composed`'s line heights
// (kept_cell_line_sums), the lines well above the window are passed over
// without being counted one by one.
std::vector<std::pair<uint64_t, uint64_t>> cell_line_ranges(LayoutEngine& engine,
                                                            std::span<const model::HwpParagraph> paragraphs,
                                                            std::span<const text::ComposedParagraph> composed,
                                                            double skip, double available,
                                                            const text::ResolvedStyleSet& styles, uint64_t depth = 0,
                                                            const LayoutEngine::CellLineSums* sums = nullptr,
                                                            bool takes_taller_first_line = false);

// The background of a box (colour, hatch or gradient rectangle, then image) into parent.
void build_fill_nodes(RenderTree& tree, RenderNode& parent, const text::ResolvedBorderFill* fill, double x, double y,
                      double width, double height, std::span<const model::BinDataContent> bin_data);

// The border fill of a 1-based id, or null.
const text::ResolvedBorderFill* border_fill_of(const text::ResolvedStyleSet& styles, uint16_t id);

// The outer width of each table (columns and the spacing between them), appended to out.
void collect_table_widths(const LayoutEngine& engine, std::span<const model::HwpTable* const> tables,
                          std::vector<double>& out);

// ---- Whole table -----------------------------------------------------------------

struct TableLayoutArgs {
    uint64_t section_index = 0;
    BoundingBox area;                                    // the frame the table is placed in
    double y = 0.0;                                      // flow position
    const std::vector<double>* measured_heights = nullptr;
    uint64_t depth = 0;                                  // 0 for body tables and tables in a text line
    std::optional<std::pair<uint64_t, uint64_t>> source;  // (paragraph, control)
    uint8_t alignment = kAlignLeft;                      // of the host paragraph
    const CellPath* cell_path = nullptr;
    double margin_left = 0.0;   // host paragraph's left margin (+ positive indent)
    double margin_right = 0.0;
    std::optional<double> x;    // given x
    std::optional<SplitRowRange> rows;
    // With `rows`: px of the first row's content already shown on an earlier
    // piece (a row cut there); its cells show only what lies below that.
    double shown_above = 0.0;
    std::optional<double> para_y;  // y of the host paragraph's start
    // The band of the page (top, bottom y) in which what the table draws can
    // show: the boxes of the cells it stands in clip the rest. Cells lying
    // wholly farther outside it than a border line reaches are left out.
    std::optional<std::pair<double, double>> shown_band;
};

// Lays the table out under parent. Depth 0: the y where the flow continues;
// deeper: the table's height with its outer top and bottom margins.
double layout_table(LayoutEngine& engine, RenderTree& tree, RenderNode& parent, const model::HwpTable& table,
                    const text::ResolvedStyleSet& styles, std::span<const model::BinDataContent> bin_data,
                    const TableLayoutArgs& args);

}  // namespace drel::shape

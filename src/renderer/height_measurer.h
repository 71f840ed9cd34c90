#pragma once
// Table measurement before placement (row heights, row positions, the lines of
// every cell, the table's height with its caption) and the yes/no tests on a
// paragraph's tables (does a table sit in the text line, is the paragraph
// nothing but a table, is the table a small block below the text).
//
// Every result is in pixels at the caller's dpi: v HWPUNIT is v * dpi / 7200.
// Nothing here fails and nothing in the document is changed.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "model/control.h"
#include "model/paragraph.h"

namespace drel::text {

struct ResolvedStyleSet;

// Tables nested deeper than this are measured as empty.
inline constexpr size_t kMaxTableMeasureDepth = 10;

// A place in a cell holding tables (inside those tables, or a line of the
// cell's own between them) where a cut would leave a line (or the start of a
// row) out of both pieces around it: a cut below `top` and above `until`
// (content px) drops it from the piece above, so the piece below goes on
// from `top`.
struct NestedCut {
    double top = 0.0;
    double until = 0.0;
    // A line of the cell's own: its `until` holds for the cell's own cuts;
    // a line of a nested cell is shown by a cut a little above its foot.
    bool own_line = false;
    bool operator==(const NestedCut&) const = default;
};

struct MeasuredCell {
    // One entry per measured line of the cell's paragraphs, each including the
    // spacing that follows it and the paragraph spacing that belongs to it.
    std::vector<double> line_heights;
    // The part of each entry below its line and its line spacing (the
    // paragraph's spacing after, on its last line): a line fits at a cut
    // where its entry less this part fits.
    std::vector<double> line_trailing;
    std::vector<size_t> para_line_counts;  // entries per paragraph
    size_t row = 0;
    size_t col = 0;
    size_t row_span = 0;
    double padding_top = 0.0;
    double padding_bottom = 0.0;
    double content_height = 0.0;  // without padding
    bool has_nested_table = false;
    // The lines and row starts of the tables in the cell's flow, and the
    // lines of its paragraphs without tables, where the cell's content would
    // be cut through them, ordered by top (index_nested_cuts).
    std::vector<NestedCut> nested_cuts;
    // For each entry of nested_cuts, the lowest `until` of it and the
    // entries before it: where a cut at a given place begins to be found.
    std::vector<double> nested_cut_reach;
    // In such a cell, the spacing below each of its own lines (from where
    // the line stops counting as cut through to the next line's top), in
    // content order: a cut there shows the line, and the piece below goes
    // on from the next line, as the cut cell's line windows skip the
    // spacing with the line above it.
    std::vector<std::pair<double, double>> own_line_gaps;
    // Kept sums of line_heights, added from the first line down: line_tops[j]
    // is the top of line j in the content (one entry more than the lines,
    // the last their sum), line_reach[j] the lowest that a line up to j
    // reaches without its trailing part. Worked out by index_cell_lines; a
    // cell whose sums do not match its lines is gone over line by line.
    std::vector<double> line_tops;
    std::vector<double> line_reach;
    bool operator==(const MeasuredCell&) const = default;
};

struct MeasuredTable {
    std::vector<double> row_heights;
    // Top of each row relative to the table's top, plus a final entry.
    std::vector<double> row_offsets;
    std::vector<MeasuredCell> cells;  // cells whose row is below the row count
    // The cells each row holds, as indices into `cells` in table order: row
    // r's are row_cells[row_cell_begin[r], row_cell_begin[r + 1]), those
    // starting in it and those merged into it from rows above (a cell that
    // spans no row is listed in its own). Worked out by index_table_rows.
    std::vector<size_t> row_cell_begin;
    std::vector<size_t> row_cells;
    size_t para_index = 0;
    size_t control_index = 0;
    double total_height = 0.0;  // table + caption + caption gap
    double caption_height = 0.0;
    double cell_spacing = 0.0;
    bool repeat_header = false;
    bool has_header_cells = false;
    model::TablePageBreak page_break = model::TablePageBreak::None;
    bool operator==(const MeasuredTable&) const = default;
};

struct CellControlHeights {
    double stacked_height = 0.0;  // objects that take their own vertical room
    double first_lines = 0.0;     // of those, what their paragraphs' first lines count (first_line_object_room)
    double inline_height = 0.0;   // the tallest object that sits in a line
    bool has_nested_table = false;
};

// Works out the cell's kept line sums (line_tops, line_reach).
void index_cell_lines(MeasuredCell& cell);

// Works out the table's cells by row (row_cell_begin, row_cells).
void index_table_rows(MeasuredTable& table);

// Calls `f(cell)` for the cells that can lie in `row`, in table order: the
// row's cells when the table's cells are indexed by row, every cell of a
// table without that index (or past its last row). Callers still ask which
// rows each cell takes. `f` may return true to stop.
template <class F>
void for_each_cell_of_row(const MeasuredTable& table, size_t row, F&& f) {
    auto call = [&](const MeasuredCell& c) {
        if constexpr (std::is_same_v<decltype(f(c)), bool>)
            return f(c);
        else
            return f(c), false;
    };
    const auto& begin = table.row_cell_begin;
    if (begin.size() == table.row_heights.size() + 1 && row + 1 < begin.size() &&
        begin.back() == table.row_cells.size()) {
        for (size_t k = begin[row]; k < begin[row + 1]; ++k)
            if (call(table.cells[table.row_cells[k]])) return;
        return;
    }
    for (const MeasuredCell& c : table.cells)
        if (call(c)) return;
}

// depth is 0 for a top-level table. Nested tables are measured once per call
// however often the steps ask for them.
MeasuredTable measure_table(double dpi, const model::HwpTable& table, size_t para_index,
                            size_t control_index, const ResolvedStyleSet& styles, size_t depth = 0);

MeasuredCell measure_cell(const model::HwpCell& cell, const model::HwpTable& table, double dpi,
                          const ResolvedStyleSet& styles, size_t depth);

CellControlHeights measure_cell_controls(double dpi, const std::vector<model::HwpParagraph>& paragraphs,
                                         const ResolvedStyleSet& styles, size_t depth);

// 0 without a caption or caption paragraphs.
double measure_caption_height(double dpi, const model::Caption* caption, const ResolvedStyleSet& styles);

// Where a cut cell goes on after `shown` px of its content were placed: the
// first line not yet shown and the top of that line in the content. A line
// counts as shown when it fits without its line spacing and its paragraph's
// spacing after.
struct CellResume {
    size_t line = 0;
    double top = 0.0;
};
CellResume resume_cell_lines(const MeasuredCell& cell, double shown);

// Where the content shown by a piece of a cut row begins when the piece goes
// on from `shown`: the highest top of a line still to show among the cells
// starting in the row (each cell shows its lines from its own first line not
// yet shown, so the piece's cut is measured from there; a cell merged down
// from above goes on from where its own content was left).
double resume_row_offset(const MeasuredTable& table, size_t row, double shown);

// Where one cell of such a row goes on: the top of its first line not yet
// shown (infinite when it showed them all), of the highest line or row of
// its tables the cut left out, or `shown` for a cell whose content is not
// lines.
double resume_cell_offset(const MeasuredCell& cell, double shown);

// In a cell holding tables, its own line standing at `top` in the content:
// its height without the spacing below it and where its room ends (both 0
// where no such line stands there).
std::pair<double, double> nested_own_line_at(const MeasuredCell& cell, double top);

// Where the first line a cell has not shown after `shown` px of its content
// ends in that content: its first line not yet shown, or for a cell holding
// tables its own line standing where it goes on (0 for none).
double first_unshown_line_end(const MeasuredCell& cell, double shown);

// Where a cell holding tables goes on after `shown` px of its content were
// placed: the top of the highest line (its own, or a line or row start of
// those tables) that the cut at `shown` left out, the next line's top when
// it falls in the spacing below a line of the cell's own, or `shown` when it
// cuts through none.
double resume_nested_offset(const MeasuredCell& cell, double shown);

// The indices of the table's cells ordered by the row below their last
// one, in table order where that is the same: the order in which cells
// merged over rows grow the rows they end.
std::vector<size_t> cells_by_last_row(const model::HwpTable& table);

// Where a cell goes on after `shown` px of its content were placed: the
// top of its first line not yet shown, or for a cell holding tables the top
// of the highest line or row the cut left out (resume_nested_offset).
double resume_cell_top(const MeasuredCell& cell, double shown);

// The content a cell still shows from where it goes on after `shown` px
// (resume_cell_top) down to its end: for a cell of lines without the last
// line's trailing part.
double cell_content_left(const MeasuredCell& cell, double shown);

// Orders a cell's nested_cuts by top and works out nested_cut_reach, which
// lets resume_nested_offset find its answer in logarithmic time (a cell
// whose reach does not match its cuts is scanned whole).
void index_nested_cuts(MeasuredCell& cell);

// A cell merged over rows that an earlier piece of its table showed the
// top of: where its content goes on on a later piece (the content px the
// pieces before showed of it), and how much taller its last row stands on
// the piece that ends it, to hold what is left of it there.
struct MergedCellResume {
    size_t row = 0;
    size_t col = 0;
    size_t row_span = 0;
    double from = 0.0;
    double grow = 0.0;
    bool operator==(const MergedCellResume&) const = default;
};

// (height still needed by the row's cells after `consumed` px of the row was
// placed, the row's height or 0 past the end). A cell merged down into the
// row from an earlier piece goes on where `merged` says, when it says so.
std::pair<double, double> remaining_row_content_height(const MeasuredTable& table, size_t row,
                                                       double consumed,
                                                       std::span<const MergedCellResume> merged = {});

bool is_picture_only_cell(const model::HwpParagraph& paragraph, size_t cell_paragraph_count,
                          const model::Picture& picture);

// Indices in [begin, end) whose height is exactly 0.0.
std::vector<size_t> zero_height_rows(const std::vector<double>& row_heights, size_t begin, size_t end);

// Height of one equation in px as measurement and pagination use it.
double equation_height_px(const model::Equation& equation, double dpi);

// --- Table placement tests ---------------------------------------------------

// A code point that is not white space, not a control character, not U+FFFC.
bool is_visible_char(char32_t c);
bool has_visible_text(std::string_view utf8);

// The table's width (HWPUNIT): per column the widest single-column cell,
// 1800 for a column without one.
int32_t table_width_for_line(const model::HwpTable& table);

// The Table controls whose table flows as a character, in order.
std::vector<const model::HwpTable*> inline_tables(const std::vector<model::Control>& controls);

bool tables_fit_in_line(const model::HwpTable& table, int32_t available_width, std::string_view text,
                        const std::vector<model::Control>& controls);
bool is_table_only_paragraph(const model::HwpTable& table, const model::HwpParagraph& paragraph);
// The paragraph holds one object, a table, picture or drawing object set
// between lines (top and bottom, placed from the paragraph), and nothing to
// set in a line of its own: no character but controls. Its one line is the
// object's own, which documents store at the paragraph's top with no width
// (`line_is_block_objects` asks that of the stored line).
bool holds_only_block_objects(const model::HwpParagraph& paragraph);
bool line_is_block_objects(const model::HwpParagraph& paragraph);
// How far below its paragraph's top the band of a picture or drawing object
// set from the paragraph reaches (HWPUNIT): its offset and height, its outer
// margin below with what a turned object draws past its box, and a caption
// above or below it with the caption's gap.
// What a caption of an object `object_height` px tall takes in the object's
// band besides the object (px): above or below it, its lines and gap;
// beside it, what of it reaches below the object's foot.
double caption_band_extent(double dpi, const model::Caption* caption, double object_height,
                           const ResolvedStyleSet& styles);
// What a caption beside table `table`, whose rows are `rows_height` px
// tall, reaches below the rows where it is taller (px); 0 for a caption
// above or below it, or none.
double side_caption_reach(const model::HwpTable& table, double rows_height, const ResolvedStyleSet& styles,
                          double dpi);
// The caption of a picture or drawing object (none for other controls).
const model::Caption* object_caption(const model::Control& object);
// The room a caption beside an object set as a character takes in the
// object's line (HWPUNIT): its width and gap before the object for a
// caption at its left, after it for one at its right; nothing for a
// caption above or below it, or none. The line breaker, the line layout
// and the caption's layout all place the caption by it.
struct SideCaptionRoom {
    int64_t before = 0;
    int64_t after = 0;
    int64_t total() const { return before + after; }
};
SideCaptionRoom side_caption_room(const model::Caption* caption);
int64_t drawing_object_foot(const model::Control& object, const model::CommonObjAttr& common,
                            const ResolvedStyleSet& styles, double dpi);
// How far below its top a paragraph whose one line is that of the picture or
// drawing object it sets top and bottom (holding nothing else) reaches: the
// foot of the object's band; the next paragraph starts there. 0 for any
// other paragraph.
int64_t own_line_object_foot(const model::HwpParagraph& paragraph, const ResolvedStyleSet& styles, double dpi);

// The room the stored layout gives paragraph `i` of a cell when it holds a
// table in the cell's flow: from its first line down to the next
// paragraph's, in px (0 where either stores no line, it holds no such table
// or the stored positions start again between them). The paragraph takes
// at least that much of the cell's content, as a cell drawn whole sets what
// follows it at the stored place.
double stored_table_paragraph_room(std::span<const model::HwpParagraph> paragraphs, size_t i, double dpi);
// How far below its top the one line of a paragraph stands that holds
// nothing but several pictures or drawing objects set top and bottom from
// its top (HWPUNIT): below the lowest foot of their bands, where its line
// has a width of its own and the next paragraph follows that line. 0 for
// any other paragraph (one object has the line as its own, see above).
int64_t objects_over_line_foot(const model::HwpParagraph& paragraph, const ResolvedStyleSet& styles, double dpi);
// How far below its top a paragraph of text reaches whose pictures or
// drawing objects set top and bottom from its top all stand below its
// stored lines (HWPUNIT): the lowest foot of their bands, the next
// paragraph following there; 0 for any other paragraph.
int64_t objects_below_line_foot(const model::HwpParagraph& paragraph, const ResolvedStyleSet& styles, double dpi);
// The one line of a paragraph that is its object's own, as a cell's
// content counts it where
// another paragraph follows in the cell (`followed`), the objects standing
// over it: from the paragraph's top down to the foot of their band, or as
// far as the line itself reaches where that is lower; what the line and its
// spacing reach below the foot stays its spacing. `height` and `spacing` are
// the line's as counted otherwise (px); the line of a paragraph that
// objects stand over (objects_over_line_foot) counts their band above it
// too; any other line keeps them.
struct OwnLineRoom {
    double height = 0.0;
    double spacing = 0.0;
};
OwnLineRoom own_line_object_room(const model::HwpParagraph& paragraph, bool followed, double height, double spacing,
                                 const ResolvedStyleSet& styles, double dpi);
// Line `k` of the `count` lines of a paragraph as a cell's content counts
// it, `above` px below the paragraph's first line (the lines before it with
// their spacing): the one line as own_line_object_room counts it; the last
// of several, where another paragraph follows, down to the foot of the band
// of the objects standing below the paragraph's lines (objects_below_line_foot),
// so that what follows the paragraph is cut where it stands; any other
// line as it is. The first line besides counts the pictures and drawing
// objects standing from the paragraph's top besides its lines (not set as
// characters, nor over or under the text, nor in a band the lines count),
// with their captions: what follows them in the cell is cut below them, and
// they go with the piece the paragraph begins on, as they are drawn.
OwnLineRoom paragraph_line_object_room(const model::HwpParagraph& paragraph, size_t k, size_t count, double above,
                                       bool followed, double height, double spacing, const ResolvedStyleSet& styles,
                                       double dpi);
// Whether the pictures and drawing objects of the paragraph set top and
// bottom from its top stand below its lines, counted with its last line
// (paragraph_line_object_room) where another paragraph follows: a cut cell
// draws them with the piece that shows that line.
bool objects_go_with_last_line(const model::HwpParagraph& paragraph, size_t count, bool followed,
                               const ResolvedStyleSet& styles, double dpi);
// The room of picture or drawing object `object` of cell paragraph
// `paragraph` that stands from the paragraph's top besides its lines and
// whose room the paragraph's first line counts (paragraph_line_object_room)
// (px): its height and its caption's part of its band, as block_object_room
// gives it. 0 for any other object: one set as a character, one in front of
// the text or behind it, one whose band the lines count, the picture a cell
// holding only it shows as its line, and any of a paragraph without stored
// lines or whose lines lie under its table.
double first_line_object_room(const model::HwpParagraph& paragraph, const model::Control& object, bool followed,
                              const ResolvedStyleSet& styles, double dpi);
// The room a picture or drawing object `object` of paragraph `paragraph`
// set in the flow of a cell takes besides the paragraph's lines (px): its
// height, with what its caption takes above, below or past its foot (one set
// as a character: its height alone, its line holding the caption); one
// that is the paragraph's one line, or stands below its lines, reaches down to the foot of its band, less what the paragraph's last line
// counts of it (paragraph_line_object_room) where another paragraph follows
// (`followed`);
// none for objects standing over their paragraph's line, which counts them.
double block_object_room(const model::HwpParagraph& paragraph, const model::Control& object,
                         const model::CommonObjAttr& common, const ResolvedStyleSet& styles, double dpi,
                         bool followed);
bool is_table_below_text(const model::HwpTable& table, const model::HwpParagraph& paragraph);

}  // namespace drel::text

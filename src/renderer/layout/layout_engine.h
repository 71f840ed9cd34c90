#pragma once
// Per-document layout state handed to every layout operation: resolution,
// render switches, page counters, and the lists and caches that survive from
// one layout call to the next. The page-tree driver prepares it for each page.

#include <cstdint>
#include <map>
#include <optional>
#include <tuple>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "renderer/composer.h"
#include "renderer/layout/paragraph_layout/numbering.h"
#include "renderer/layout/paragraph_layout/paragraph_units.h"
#include "renderer/layout/render_tree.h"

namespace drel::model {
struct HwpParagraph;
struct NoteShape;
}

namespace drel::layout {

// One border segment of a paragraph, appended by paragraph layout and merged
// into boxes at the end of each column.
struct ParagraphBorderSegment {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    uint16_t border_fill_id = 0;
    double bottom = 0.0;
};

// An item that ends below its column.
struct LayoutOverflow {
    std::string item_kind;  // "FullParagraph", "PartialParagraph", "Table", "PartialTable", "Shape"
    size_t column_index = 0;
    size_t para_index = 0;
    double y = 0.0;
    double bottom = 0.0;
    double overflow = 0.0;  // y - bottom
    uint32_t page_index = 0;
};

// The field being edited, which paragraph layout marks.
struct ActiveField {
    size_t section_index = 0;
    size_t para_index = 0;
    size_t control_index = 0;
    CellPath cell_path;
};

// The head text of a paragraph in a table cell and the numbering it counts
// in (0: a bullet).
struct CellHead {
    std::string text;
    uint16_t numbering_id = 0;
};

struct LayoutEngine {
    std::string document_text;                          // replaces U+0017
    std::vector<ParagraphBorderSegment> paragraph_borders;
    std::vector<LayoutOverflow> overflows;
    double dpi = 96.0;
    NumberingState numbering;
    // Head texts of numbered paragraphs inside table cells, by paragraph identity.
    std::unordered_map<const model::HwpParagraph*, CellHead> cell_heads;
    // With `owner_drops_kept` on, the heads collected for a document stand
    // for every page laid out from it rather than being collected again on
    // each: `cell_heads_of` names the sections and style set they were
    // collected from. A copy collects its own. `cell_head_collections`
    // counts the collections made.
    struct CellHeadsSource {
        const void* sections = nullptr;
        size_t count = 0;
        const void* styles = nullptr;
        bool operator==(const CellHeadsSource&) const = default;
    };
    struct KeptCellHeadsSource : std::optional<CellHeadsSource> {
        KeptCellHeadsSource() = default;
        KeptCellHeadsSource(const KeptCellHeadsSource&) : std::optional<CellHeadsSource>() {}
        KeptCellHeadsSource& operator=(const KeptCellHeadsSource&) {
            reset();
            return *this;
        }
        KeptCellHeadsSource& operator=(const CellHeadsSource& s) {
            std::optional<CellHeadsSource>::operator=(s);
            return *this;
        }
    };
    // Set by an owner that drops what the engine keeps for its pages whenever
    // the document changes (the document core): the cell heads are then
    // collected once for a document, and a kept cell composition stands
    // without its fingerprint being taken again on every page.
    bool owner_drops_kept = false;
    KeptCellHeadsSource cell_heads_of;
    uint64_t cell_head_collections = 0;
    // Position spaces of the paragraphs set in pieces (off unless the
    // paragraphs' owner turns it on).
    ParagraphUnitsStore paragraph_units;
    std::set<std::pair<uint32_t, bool>> suppressed_header_footer;  // (page index, is header)
    std::unordered_set<size_t> pagination_paragraphs;
    std::optional<ActiveField> active_field;
    uint32_t total_page_count = 0;                      // replaces U+0016
    uint32_t current_page_number = 0;                   // replaces U+0015
    bool show_transparent_borders = false;
    bool clip_body = true;
    bool show_control_codes = false;
    // The note shapes of the page being laid out: the look of the note marks
    // in the body (none: decimal).
    const model::NoteShape* footnote_shape = nullptr;
    const model::NoteShape* endnote_shape = nullptr;

    // Read by table and picture layout: the width of the page being laid out
    // (0 when unset) and the top of the outermost table being laid out.
    double current_page_width = 0.0;
    std::optional<double> outer_table_y;
    // Read by body paragraph layout: how many columns the zone being laid
    // out has (0 when unset).
    size_t zone_columns = 0;
    // Read by body paragraph layout: whether a paragraph starting on the page
    // being laid out holds a square object set from the page or the paper
    // (set for each page's body).
    bool page_holds_page_set_object = false;

    // Row heights of tables measured from their cells, by (table, row count,
    // nesting depth, style set): a table cut over many pages, and every table
    // nested in it, is measured once rather than once a page. Kept until the
    // pages are dropped (with `paragraph_units`); `row_height_measures`
    // counts the measurements made.
    // A copy starts empty: its keys name the tables of the engine copied.
    // With the heights go their sum and the rows' tops (rows + 1 values, the
    // table's cell spacing between rows), which a page showing part of a
    // long table asks for without going over all its rows.
    struct MeasuredRows {
        std::vector<double> heights;
        double sum = 0.0;
        std::vector<double> tops;
        bool bottoms_ascending = true;  // no row ends above the one before it
    };
    using RowHeightMap = std::map<std::tuple<const void*, uint64_t, uint64_t, const void*>, MeasuredRows>;
    struct RowHeights : RowHeightMap {
        RowHeights() = default;
        RowHeights(const RowHeights&) : RowHeightMap() {}
        RowHeights& operator=(const RowHeights&) {
            clear();
            return *this;
        }
        RowHeights(RowHeights&&) noexcept = default;
        RowHeights& operator=(RowHeights&&) noexcept = default;
    };
    RowHeights row_heights;
    uint64_t row_height_measures = 0;

    // The composed paragraphs of the cells of tables cut over pages, by
    // (paragraph list, paragraph count, style set, with head texts): a cell
    // running over many pages is composed once and not once a page. Each
    // entry keeps a fingerprint of what it was composed from and stands only
    // while that matches (under `owner_drops_kept`, until dropped). Kept
    // until the pages are dropped; a copy starts empty. `cell_compositions`
    // counts the compositions made.
    // With it, once a page asks for them, the sums of its lines' heights as
    // the windows of a cut cell count them: per paragraph, the tops of its
    // lines from the paragraph's top (lines + 1 values, the first line
    // counting the spacing before, the last the spacing after; `regular`
    // when every line takes room of its own, none less than nothing) and
    // the height of the whole paragraph. A page then finds where its window
    // starts in a paragraph without going over the lines above it.
    struct CellLineSums {
        std::vector<std::vector<double>> tops;
        std::vector<bool> regular;
        std::vector<double> heights;
    };
    struct ComposedCell {
        uint64_t fingerprint = 0;
        std::vector<text::ComposedParagraph> paragraphs;
        std::optional<CellLineSums> line_sums;
    };
    using ComposedCellMap = std::map<std::tuple<const void*, size_t, const void*, bool>, ComposedCell>;
    struct ComposedCells : ComposedCellMap {
        ComposedCells() = default;
        ComposedCells(const ComposedCells&) : ComposedCellMap() {}
        ComposedCells& operator=(const ComposedCells&) {
            clear();
            return *this;
        }
        ComposedCells(ComposedCells&&) noexcept = default;
        ComposedCells& operator=(ComposedCells&&) noexcept = default;
    };
    ComposedCells composed_cells;
    uint64_t cell_compositions = 0;
    // The rows whose edges table layouts resolved (those the cells laid out
    // reach; where the guides of edges without a border are drawn, also the
    // rows standing where a clipped table shows, and every row of one drawn
    // whole): a page showing a few rows of a long table pays for those.
    uint64_t table_grid_rows = 0;

    // Under `owner_drops_kept`, the column widths of each table cut over
    // pages, by (table, column count), and its cells in the order of their
    // first rows (each row's in their order in the table), with the most
    // rows a cell spans: a piece of a long table goes over the cells its
    // rows hold, not over every cell. Kept until the pages are dropped; a
    // copy starts empty.
    struct TableCells {
        std::vector<double> column_widths;
        std::vector<uint32_t> by_row;
        uint64_t most_rows_spanned = 1;
    };
    using TableCellsMap = std::map<std::pair<const void*, uint64_t>, TableCells>;
    struct KeptTableCells : TableCellsMap {
        KeptTableCells() = default;
        KeptTableCells(const KeptTableCells&) : TableCellsMap() {}
        KeptTableCells& operator=(const KeptTableCells&) {
            clear();
            return *this;
        }
        KeptTableCells(KeptTableCells&&) noexcept = default;
        KeptTableCells& operator=(KeptTableCells&&) noexcept = default;
    };
    KeptTableCells table_cells;

    double px(double hwpunit) const { return hwpunit * dpi / 7200.0; }
};

LayoutEngine create_layout_engine(double dpi);

}  // namespace drel::layout

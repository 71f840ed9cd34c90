#pragma once
// What pagination hands to the rest of the system: for one section, its pages,
// and for each page its columns with the body items placed in them, the
// footnotes that fall on it, the endnotes set after the body, its header and footer, page number and geometry.
//
// Everything refers back into the document model by index (paragraph index in
// the section, control index in the paragraph, line index, table row), so a
// result is valid only as long as the section it was computed from is
// unchanged. All lengths are pixels at the dpi the section was paginated with.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <variant>
#include <vector>

#include "model/control.h"
#include "renderer/height_measurer.h"
#include "renderer/pagination/column_areas.h"

namespace drel::text {

using text::PageAreas;

// One body item of a column.
struct PageItem {
    // The whole paragraph.
    struct FullParagraph {
        size_t para_index = 0;
        bool operator==(const FullParagraph&) const = default;
    };
    // Lines [start_line, end_line) of the paragraph.
    struct PartialParagraph {
        size_t para_index = 0;
        size_t start_line = 0;
        size_t end_line = 0;
        bool operator==(const PartialParagraph&) const = default;
    };
    // The whole table (control `control_index` of the paragraph).
    struct Table {
        size_t para_index = 0;
        size_t control_index = 0;
        bool operator==(const Table&) const = default;
    };
    // Rows [start_row, end_row) of a table. A row cut at a page end shows up
    // as the last row of one piece (with a non-zero split_end_content_limit)
    // and the first row of the next (split_start_content_offset = what was
    // shown before).
    struct PartialTable {
        size_t para_index = 0;
        size_t control_index = 0;
        size_t start_row = 0;
        size_t end_row = 0;
        bool is_continuation = false;
        double split_start_content_offset = 0.0;
        double split_end_content_limit = 0.0;
        // The table asks for its header row on every later piece, but that
        // row leaves a column no room for any part of another row: the
        // pieces go on without it.
        bool header_left_out = false;
        // The cells merged down into the piece from rows of earlier pieces.
        std::vector<MergedCellResume> merged;
        // The columns of the cells of the cut first row of a later piece, and
        // of the cells merged over rows going on past the piece from its top,
        // that show their first line not yet shown, taller than any piece,
        // clipped to the piece: the next piece goes on past it.
        std::vector<size_t> clipped_line_cols;
        bool operator==(const PartialTable&) const = default;
    };
    // A drawing object, picture or equation, or a table wrapped behind or in
    // front of the text.
    struct Shape {
        size_t para_index = 0;
        size_t control_index = 0;
        bool operator==(const Shape&) const = default;
    };

    std::variant<FullParagraph, PartialParagraph, Table, PartialTable, Shape> value;

    PageItem() : value(FullParagraph{}) {}
    template <typename T>
    PageItem(T v) : value(std::move(v)) {}  // NOLINT: implicit from each variant

    size_t para_index() const {
        return std::visit([](const auto& v) { return v.para_index; }, value);
    }
    template <typename T>
    const T* get_if() const { return std::get_if<T>(&value); }
    bool operator==(const PageItem&) const = default;
};

// One step down through a table: table control, cell, cell paragraph.
struct CellPathStep {
    size_t control_index = 0;
    size_t cell_index = 0;
    size_t para_index = 0;
    bool operator==(const CellPathStep&) const = default;
};

// Where a footnote control stands. Every variant holds the number stored in
// the footnote control.
struct FootnoteRef {
    struct Body {
        size_t para_index = 0;
        size_t control_index = 0;
        uint16_t number = 0;
        bool operator==(const Body&) const = default;
    };
    struct TableCell {
        size_t para_index = 0;
        size_t control_index = 0;  // the table
        size_t cell_index = 0;
        size_t cell_para_index = 0;
        size_t cell_control_index = 0;
        uint16_t number = 0;
        // For a note in a table nested in the cell: the steps down from the
        // cell paragraph `cell_para_index` (a table control of the paragraph,
        // a cell, a paragraph of that cell, and so on); the note is then
        // control `cell_control_index` of the last step's paragraph.
        std::vector<CellPathStep> nested = {};
        bool operator==(const TableCell&) const = default;
    };
    struct ShapeText {
        size_t para_index = 0;
        size_t control_index = 0;  // the drawing object
        size_t text_para_index = 0;
        size_t text_control_index = 0;
        uint16_t number = 0;
        bool operator==(const ShapeText&) const = default;
    };

    std::variant<Body, TableCell, ShapeText> value;

    FootnoteRef() : value(Body{}) {}
    template <typename T>
    FootnoteRef(T v) : value(std::move(v)) {}  // NOLINT: implicit from each variant

    size_t para_index() const {
        return std::visit([](const auto& v) { return v.para_index; }, value);
    }
    uint16_t number() const {
        return std::visit([](const auto& v) { return v.number; }, value);
    }
    bool operator==(const FootnoteRef&) const = default;
};

// Where a header or footer control stands.
struct HeaderFooterRef {
    std::vector<CellPathStep> cell_path;  // empty for a top-level paragraph
    size_t para_index = 0;                // top-level paragraph
    size_t control_index = 0;             // in the innermost paragraph
    size_t section_index = 0;
    bool operator==(const HeaderFooterRef&) const = default;
};

// A paragraph set beside a square-wrapped object instead of being placed.
struct WrapAroundPara {
    size_t para_index = 0;
    size_t anchor_para_index = 0;
    bool has_content = false;
    bool operator==(const WrapAroundPara&) const = default;
};

// One step down from a paragraph to a paragraph it holds: a cell paragraph
// of a table, or a paragraph of a drawing object's text box.
struct NotePathStep {
    size_t control_index = 0;  // the table or the drawing object
    size_t cell_index = 0;     // the table's cell; 0 for a text box
    size_t para_index = 0;     // the paragraph in the cell or the text box
    bool text_box = false;
    bool operator==(const NotePathStep&) const = default;
};

// Where an endnote control stands, with the number stored in it.
struct EndnoteRef {
    size_t section_index = 0;
    size_t para_index = 0;          // top-level paragraph of the section
    std::vector<NotePathStep> path;  // empty for a control in a top-level paragraph
    size_t control_index = 0;       // in the innermost paragraph
    uint16_t number = 0;
    bool operator==(const EndnoteRef&) const = default;
};

// Lines [start_line, end_line) of paragraph `para_index` of endnote `note`
// (an index into the result's endnote list).
struct EndnoteLines {
    size_t note = 0;
    size_t para_index = 0;
    size_t start_line = 0;
    size_t end_line = 0;
    bool operator==(const EndnoteLines&) const = default;
};

// The endnotes a page shows, in the body below its text. On the page where
// they begin, `top` (below the body top) is where the body's text ends and the
// endnote separator is drawn; on the pages they run on to they start at the
// body top.
struct PageEndnotes {
    double top = 0.0;
    bool separator = false;
    std::vector<EndnoteLines> lines;
    bool operator==(const PageEndnotes&) const = default;
};

// A master page chosen for a page: section index and index in its list.
struct MasterPageRef {
    size_t section_index = 0;
    size_t master_index = 0;
    bool operator==(const MasterPageRef&) const = default;
};

// One column of one zone of a page.
struct ColumnContent {
    std::vector<PageItem> items;
    // Collected while the column is filled; moved to the result's list when
    // the section result is assembled.
    std::vector<WrapAroundPara> wrap_around_paras;
    // Areas of a zone opened by a multi-column break with its own column
    // definition; empty for the page's first zone.
    std::optional<PageAreas> zone_areas;
    double zone_y_offset = 0.0;  // top of the zone below the body top
    uint16_t column_index = 0;
    // How far below the body's top the column's lines start for objects set
    // from a paragraph starting a later column of the page that reach back
    // over its top (px); 0 without.
    double carried_floor = 0.0;
};

// One page.
struct PageContent {
    PageAreas areas;
    std::vector<ColumnContent> columns;  // all zones, top zone first
    std::vector<FootnoteRef> footnotes;
    // The column whose text holds each footnote's reference, in the order of
    // `footnotes`, when the section sets each column's notes below that
    // column; empty when the page's notes share one area across the body.
    std::vector<uint16_t> footnote_columns;
    std::optional<PageEndnotes> endnotes;
    std::optional<HeaderFooterRef> header;
    std::optional<HeaderFooterRef> footer;
    size_t section_index = 0;
    std::optional<model::PageNumberPos> page_number_pos;
    uint32_t page_index = 0;
    uint32_t page_num = 0;
    std::optional<model::PageHide> page_hide;
    // Filled by the document's pagination driver, never by the engine.
    std::optional<MasterPageRef> master_page;
    std::vector<MasterPageRef> overlay_master_pages;
};

// One section's pagination.
struct PaginationResult {
    std::vector<PageContent> pages;  // never empty once paginated
    std::vector<WrapAroundPara> wrap_around_paras;
    std::set<size_t> hidden_empty_paras;
    // Paragraphs whose text lines have items of their own apart from their
    // table's: the table moved on whole and left them where the paragraph
    // started, or it was cut over columns and they follow its last piece (in
    // paragraph order). Their table's items draw none of their text.
    std::vector<size_t> lines_before_moved_tables;
    // Paragraphs whose lines drel composed beside a square table of their
    // own and that run on past the column the table stands in: {paragraph,
    // end}, the table's column holding lines [0, end), the later columns the
    // rest (in paragraph order).
    std::vector<std::pair<size_t, size_t>> lines_past_square_tables;
    // The endnotes set after the section's body: its own when its endnote
    // shape places them at the end of the section, and in the document's last
    // section those of every section that places them at the end of the
    // document. Pages refer to them by index.
    std::vector<EndnoteRef> endnotes;
};

}  // namespace drel::text

#pragma once
// The pixel geometry of one page of a section: paper size, header, body,
// footnote and footer areas and one rectangle per text column, from the
// section's page definition and column definition.

#include <cstdint>
#include <span>
#include <vector>

namespace drel::model {
struct PageDef;
struct ColumnDef;
struct HwpParagraph;
}  // namespace drel::model

namespace drel::text {

// A rectangle in pixels relative to the paper's top-left corner.
struct Rect {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
    bool operator==(const Rect&) const = default;
};

struct PageAreas {
    std::vector<Rect> columns;  // left to right
    double page_width = 0.0;
    double page_height = 0.0;
    Rect header_area;
    Rect body_area;
    Rect footnote_area;  // all zeros; pagination grows the notes itself
    Rect footer_area;
    double dpi = 96.0;
    uint32_t separator_color = 0;
    uint8_t separator_type = 0;
    uint8_t separator_width = 0;
    bool operator==(const PageAreas&) const = default;
};

// The columns of `columns` side by side in `body` (a page body, or the inner
// area of a text box or cell): equal widths with the common gap, or the
// listed widths and gaps; the first at the right edge when they run right
// to left. Never empty.
std::vector<Rect> column_rects(const Rect& body, const model::ColumnDef& columns, double dpi);

// The columns of a definition that lists their own widths, set in `width`
// (at `dpi`, in its unit): each column's width and the gap after it, first
// column first. The listed values are relative weights scaled to `width`
// when the reader found an explicit width list, else lengths in HWPUNIT.
// Empty for one column, equal columns or a list shorter than the count.
struct ColumnExtent {
    double width = 0.0, gap = 0.0;
};
std::vector<ColumnExtent> listed_column_extents(const model::ColumnDef& columns, double width, double dpi);

// The columns a section's text starts in: the column definition of its first
// paragraph; else the first one of a paragraph that opens no new zone (a
// definition in a paragraph with a multi-column break starts that zone
// only); null for one column.
const model::ColumnDef* section_start_columns(std::span<const model::HwpParagraph> paragraphs);

// Never fails: margins larger than the paper give a negative body size.
PageAreas column_areas(const model::PageDef& page, const model::ColumnDef& columns, double dpi);

}  // namespace drel::text

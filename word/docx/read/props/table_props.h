#pragma once
// The readers of table, row and cell properties (`w:tblPr` and
// `w:tblPrEx`, `w:trPr`, `w:tcPr`). Change records and row exceptions are
// attached by the document reader; these readers leave them empty.

#include <cstdint>
#include <optional>
#include <utility>

#include "docx/read/theme_context.h"
#include "docx/xml.h"
#include "word/doc/model.h"

namespace tressel::docx {

inline constexpr uint32_t kMaxGridSpan = 63;

doc::TableProps read_table_properties(const ThemeContext& ctx, const XmlElement& tbl_pr);
doc::RowProps read_row_properties(const XmlElement& tr_pr);

struct CellPropsRead {
    doc::CellProps props;
    bool continues_horizontal_merge = false;  // `w:hMerge` other than "restart"
};
CellPropsRead read_cell_properties(const ThemeContext& ctx, const XmlElement& tc_pr);

// A width-like element (`w:tblCellSpacing`...): nil, auto, a percentage
// (0 to 1000) or points (never negative); none for an unreadable number or
// an unknown type.
std::optional<doc::CellSpacing> read_table_width(const XmlElement& e);

// The sides a margin element names among its children: bit 0 top, bit 1
// left or start, bit 2 bottom, bit 3 right or end; first whether a side is
// missing.
std::pair<bool, uint8_t> margin_side_mask(const XmlElement& margins);

}  // namespace tressel::docx

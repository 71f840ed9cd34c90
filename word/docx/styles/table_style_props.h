#pragma once
// The table part of a table style and its conditional formats (first and
// last rows and columns, bands, corner cells), with the operations that
// file a format into the style, give it back, and lay one record over
// another.
//
// Seven conditions (wholeTable, firstRow, lastRow, firstCol, lastCol,
// band1Vert, band1Horz) keep their run properties, border set and shading
// colour in members of their own; the rest of every format lives in
// `conditions`. Border sets keep three levels: unset; present with a side
// absent; present with the side present.

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>

#include "word/doc/model.h"

namespace tressel::docx {

enum class TableStyleCondition : uint8_t {
    WholeTable, FirstRow, LastRow, FirstCol, LastCol, Band1Vert, Band2Vert, Band1Horz, Band2Horz,
    NeCell, NwCell, SeCell, SwCell
};
inline constexpr uint8_t kTableConditionCount = 13;
// 0..12 for the thirteen `w:type` names (exact, case-sensitive), 13 for any
// other text.
uint8_t parse_table_style_condition(std::string_view text);

// Which conditional formats apply to a cell, one bit each, in the order the
// formats are laid over one another (a later bit wins).
enum CellConditionFlag : uint16_t {
    kCellWholeTable = 0x0001,
    kCellBand1Vert = 0x0002,
    kCellBand2Vert = 0x0004,
    kCellBand1Horz = 0x0008,
    kCellBand2Horz = 0x0010,
    kCellFirstCol = 0x0020,
    kCellLastCol = 0x0040,
    kCellFirstRow = 0x0080,
    kCellLastRow = 0x0100,
    kCellNeCell = 0x0200,
    kCellNwCell = 0x0400,
    kCellSeCell = 0x0800,
    kCellSwCell = 0x1000,
};
// The conditions in the order of their bits.
inline constexpr TableStyleCondition kConditionsInFlagOrder[kTableConditionCount] = {
    TableStyleCondition::WholeTable, TableStyleCondition::Band1Vert, TableStyleCondition::Band2Vert,
    TableStyleCondition::Band1Horz,  TableStyleCondition::Band2Horz, TableStyleCondition::FirstCol,
    TableStyleCondition::LastCol,    TableStyleCondition::FirstRow,  TableStyleCondition::LastRow,
    TableStyleCondition::NeCell,     TableStyleCondition::NwCell,    TableStyleCondition::SeCell,
    TableStyleCondition::SwCell};

// The flags of the cell in row `row` (of `row_count`) whose first grid
// column is `grid_col`, spanning `span` of `grid_count` columns. A band
// size of 0 switches its banding off; larger sizes count as 1..1000.
uint16_t cell_conditional_flags(const doc::TableLook& look, uint32_t row_band_size, uint32_t col_band_size,
                                uint32_t row, uint32_t row_count, uint32_t grid_col, uint32_t span,
                                uint32_t grid_count);

// What one conditional format sets.
struct TableConditionProps {
    doc::CharProps run_props;
    std::optional<doc::CellSpacing> cell_spacing;
    std::optional<doc::CellSpacing> row_cell_spacing;
    std::optional<doc::ShadingBinding> shading_binding;
    std::optional<doc::Borders> borders;
    std::optional<doc::Rgb> shading;
    std::optional<bool> fit_text;
    std::optional<doc::CellVAlign> valign;
    std::optional<doc::Justification> align;
    bool operator==(const TableConditionProps&) const = default;
};
using ConditionalFormat = TableConditionProps;

struct TableStyleProps {
    doc::CharProps first_row_run, band1_horz_run, first_col_run, last_row_run, last_col_run, band1_vert_run;
    std::optional<uint32_t> row_band_size;
    std::optional<uint32_t> col_band_size;
    std::optional<doc::CellSpacing> cell_spacing;
    std::optional<doc::CellSpacing> row_cell_spacing;
    std::optional<doc::Border> last_row_top_border;
    std::optional<doc::Borders> whole_table_borders, first_row_borders, band1_horz_borders, first_col_borders,
        last_col_borders, last_row_borders, band1_vert_borders;
    std::map<TableStyleCondition, TableConditionProps> conditions;
    std::optional<doc::Quad> cell_margins;  // top, left, bottom, right
    std::optional<doc::Rgb> whole_table_shading, first_row_shading, band1_horz_shading, first_col_shading,
        last_col_shading, last_row_shading, band1_vert_shading;
    std::optional<bool> fit_text;
    bool operator==(const TableStyleProps&) const = default;
};

// True when every member is unset (a present border set with every side
// absent is not unset).
bool is_empty_table_condition(const TableConditionProps& c);

// Files a format of any condition but wholeTable (which the styles reader
// lays into the style itself): a main condition's run properties, borders
// and shading go to their members (lastRow's top border apart, in
// `last_row_top_border`), the rest to `conditions`; an empty rest removes
// the entry.
void store_table_style_condition(TableStyleProps& props, TableStyleCondition condition, TableConditionProps format);
// The whole format of a condition, joined again from where it was filed.
TableConditionProps table_style_condition(const TableStyleProps& props, TableStyleCondition condition);

// Border sets merge side by side; a colour and its binding travel together.
void overlay_table_condition_props(TableConditionProps& base, const TableConditionProps& overlay);
void overlay_table_style_props(TableStyleProps& base, const TableStyleProps& overlay);

}  // namespace tressel::docx

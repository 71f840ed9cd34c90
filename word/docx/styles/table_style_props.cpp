#include "docx/styles/table_style_props.h"

#include <algorithm>
#include <array>
#include <utility>

#include "base/numeric.h"
#include "docx/styles/overlays.h"

namespace tressel::docx {

namespace {

using C = TableStyleCondition;

// Where a main condition keeps its run properties (none for the whole
// table, whose run properties are the style's own), border set and shading.
struct MainSlot {
    C condition;
    doc::CharProps TableStyleProps::*run;
    std::optional<doc::Borders> TableStyleProps::*borders;
    std::optional<doc::Rgb> TableStyleProps::*shading;
};

constexpr std::array<MainSlot, 7> kMainSlots{{
    {C::WholeTable, nullptr, &TableStyleProps::whole_table_borders, &TableStyleProps::whole_table_shading},
    {C::FirstRow, &TableStyleProps::first_row_run, &TableStyleProps::first_row_borders,
     &TableStyleProps::first_row_shading},
    {C::LastRow, &TableStyleProps::last_row_run, &TableStyleProps::last_row_borders,
     &TableStyleProps::last_row_shading},
    {C::FirstCol, &TableStyleProps::first_col_run, &TableStyleProps::first_col_borders,
     &TableStyleProps::first_col_shading},
    {C::LastCol, &TableStyleProps::last_col_run, &TableStyleProps::last_col_borders,
     &TableStyleProps::last_col_shading},
    {C::Band1Horz, &TableStyleProps::band1_horz_run, &TableStyleProps::band1_horz_borders,
     &TableStyleProps::band1_horz_shading},
    {C::Band1Vert, &TableStyleProps::band1_vert_run, &TableStyleProps::band1_vert_borders,
     &TableStyleProps::band1_vert_shading},
}};

const MainSlot* main_slot(C condition) {
    for (const MainSlot& s : kMainSlots)
        if (s.condition == condition) return &s;
    return nullptr;
}

// Unset over anything keeps the base; a set over an unset base is taken
// whole; two sets merge side by side.
void overlay_borders(std::optional<doc::Borders>& base, const std::optional<doc::Borders>& overlay) {
    if (!overlay) return;
    if (!base) {
        base = overlay;
        return;
    }
    doc::Borders& b = *base;
    const doc::Borders& o = *overlay;
    for (auto side : {&doc::Borders::top, &doc::Borders::left, &doc::Borders::bottom, &doc::Borders::right,
                      &doc::Borders::between, &doc::Borders::inside_v, &doc::Borders::diagonal_down,
                      &doc::Borders::diagonal_up})
        if (o.*side) b.*side = o.*side;
}

template <class T>
void take(std::optional<T>& base, const std::optional<T>& overlay) {
    if (overlay) base = overlay;
}

}  // namespace

uint8_t parse_table_style_condition(std::string_view text) {
    static constexpr std::array<std::string_view, kTableConditionCount> kNames{
        "wholeTable", "firstRow",  "lastRow",   "firstCol", "lastCol", "band1Vert", "band2Vert",
        "band1Horz",  "band2Horz", "neCell",    "nwCell",   "seCell",  "swCell"};
    for (uint8_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == text) return i;
    return kTableConditionCount;
}

uint16_t cell_conditional_flags(const doc::TableLook& look, uint32_t row_band_size, uint32_t col_band_size,
                                uint32_t row, uint32_t row_count, uint32_t grid_col, uint32_t span,
                                uint32_t grid_count) {
    auto divisor = [](uint32_t band) { return std::clamp<uint32_t>(band, 1, 1000); };
    uint16_t flags = kCellWholeTable;
    const bool first_row = row == 0 && look.header_row;
    const bool first_col = grid_col == 0 && look.first_column;
    if (!first_col && look.banded_columns && col_band_size != 0) {
        const uint32_t col = look.first_column && grid_col > 0 ? grid_col - 1 : grid_col;
        flags |= (col / divisor(col_band_size)) % 2 == 0 ? kCellBand1Vert : kCellBand2Vert;
    }
    if (!first_row && look.banded_rows && row_band_size != 0) {
        const uint32_t r = look.header_row && row > 0 ? row - 1 : row;
        flags |= (r / divisor(row_band_size)) % 2 == 0 ? kCellBand1Horz : kCellBand2Horz;
    }
    const bool last_col = look.last_column && drel::base::saturating_add(grid_col, span) >= grid_count && grid_count > 1;
    const bool last_row = look.total_row && row_count > 1 && row == row_count - 1;
    if (first_col) flags |= kCellFirstCol;
    if (last_col) flags |= kCellLastCol;
    if (first_row) flags |= kCellFirstRow;
    if (last_row) flags |= kCellLastRow;
    if (first_row && last_col) flags |= kCellNeCell;
    if (first_row && first_col) flags |= kCellNwCell;
    if (last_row && last_col) flags |= kCellSeCell;
    if (last_row && first_col) flags |= kCellSwCell;
    return flags;
}

bool is_empty_table_condition(const TableConditionProps& c) { return c == TableConditionProps{}; }

void store_table_style_condition(TableStyleProps& props, TableStyleCondition condition, TableConditionProps format) {
    if (const MainSlot* slot = main_slot(condition)) {
        // The whole table's run properties and alignment belong to the style
        // itself; a whole-table format handed here files only the rest.
        if (slot->run) props.*slot->run = std::move(format.run_props);
        if (condition == C::WholeTable) format.align.reset();
        if (condition == C::LastRow) {
            props.last_row_top_border = format.borders ? format.borders->top : std::nullopt;
            props.last_row_borders.reset();
            if (format.borders) {
                format.borders->top.reset();
                if (!(*format.borders == doc::Borders{})) props.last_row_borders = std::move(format.borders);
            }
        } else {
            props.*slot->borders = std::move(format.borders);
        }
        props.*slot->shading = format.shading;
        format.run_props = doc::CharProps{};
        format.borders.reset();
        format.shading.reset();
    }
    if (is_empty_table_condition(format))
        props.conditions.erase(condition);
    else
        props.conditions.insert_or_assign(condition, std::move(format));
}

TableConditionProps table_style_condition(const TableStyleProps& props, TableStyleCondition condition) {
    TableConditionProps out;
    if (auto it = props.conditions.find(condition); it != props.conditions.end()) out = it->second;
    const MainSlot* slot = main_slot(condition);
    if (!slot) return out;
    if (slot->run) {
        out.run_props = props.*slot->run;
    } else {
        out.run_props = doc::CharProps{};
        out.align.reset();
    }
    out.borders = props.*slot->borders;
    out.shading = props.*slot->shading;
    if (condition == C::LastRow) {
        if (out.borders) {
            if (!out.borders->top) out.borders->top = props.last_row_top_border;
        } else if (props.last_row_top_border) {
            out.borders.emplace().top = props.last_row_top_border;
        }
    }
    return out;
}

void overlay_table_condition_props(TableConditionProps& base, const TableConditionProps& overlay) {
    overlay_char_props(base.run_props, overlay.run_props);
    if (overlay.shading || overlay.shading_binding) {
        base.shading = overlay.shading;
        base.shading_binding = overlay.shading_binding;
    }
    overlay_borders(base.borders, overlay.borders);
    take(base.align, overlay.align);
    take(base.valign, overlay.valign);
    take(base.cell_spacing, overlay.cell_spacing);
    take(base.row_cell_spacing, overlay.row_cell_spacing);
    take(base.fit_text, overlay.fit_text);
}

void overlay_table_style_props(TableStyleProps& base, const TableStyleProps& overlay) {
    for (const MainSlot& slot : kMainSlots) {
        overlay_borders(base.*slot.borders, overlay.*slot.borders);
        if (slot.run) overlay_char_props(base.*slot.run, overlay.*slot.run);
    }
    take(base.row_band_size, overlay.row_band_size);
    take(base.col_band_size, overlay.col_band_size);
    take(base.cell_spacing, overlay.cell_spacing);
    take(base.row_cell_spacing, overlay.row_cell_spacing);
    take(base.last_row_top_border, overlay.last_row_top_border);
    take(base.cell_margins, overlay.cell_margins);
    take(base.fit_text, overlay.fit_text);

    // A main condition's colour (in its member) and binding (in its map
    // entry) travel as one.
    for (const MainSlot& slot : kMainSlots) {
        const auto over_entry = overlay.conditions.find(slot.condition);
        const doc::ShadingBinding* binding = over_entry != overlay.conditions.end() && over_entry->second.shading_binding
                                                 ? &*over_entry->second.shading_binding
                                                 : nullptr;
        if (!(overlay.*slot.shading) && !binding) continue;
        base.*slot.shading = overlay.*slot.shading;
        if (binding)
            base.conditions[slot.condition].shading_binding = *binding;
        else if (auto it = base.conditions.find(slot.condition); it != base.conditions.end())
            it->second.shading_binding.reset();
    }

    for (const auto& [condition, format] : overlay.conditions)
        overlay_table_condition_props(base.conditions[condition], format);
}

}  // namespace tressel::docx

/*
 * Finds how wide a table's grid has to be by starting from the declared grid size and raising it
 * to the widest row, with additions that stop at the maximum instead of wrapping.
 */
#include "docx/table_columns.h"

#include <algorithm>
#include <limits>

namespace tressel::docx {

namespace {

uint64_t saturating_add(uint64_t a, uint64_t b) {
    return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max() : a + b;
}

}  // namespace

uint64_t table_column_count(const doc::Table& table) {
    uint64_t columns = table.grid.size();
    for (const doc::Row& row : table.rows) {
        // A row with grid_before 2, spans 0 and 100 and grid_after 1 counts 2 + 1 + 63 + 1 = 67.
        uint64_t width = std::min<uint32_t>(row.props.grid_before, 63);
        for (const doc::Cell& cell : row.cells)
            width = saturating_add(width, cell.props.span == 0 ? 1 : std::min<uint32_t>(cell.props.span, 63));
        width = saturating_add(width, std::min<uint32_t>(row.props.grid_after, 63));
        columns = std::max(columns, width);
    }
    return columns;
}

}  // namespace tressel::docx

#include <algorithm>

#include "model/paragraph.h"

namespace drel::model {

namespace {

// row + span in 16 bits, 65535 when it overflows.
uint32_t span_end16(uint16_t start, uint16_t span) {
    const uint32_t sum = uint32_t(start) + span;
    return sum > 0xFFFF ? 0xFFFF : sum;
}

}  // namespace

const HwpCell* HwpTable::cell_at(uint32_t row, uint32_t col) const {
    if (col >= cols || row >= rows) return nullptr;
    const uint64_t slot = uint64_t(row) * cols + col;
    if (slot >= cell_grid.size() || !cell_grid[slot]) return nullptr;
    const uint32_t k = *cell_grid[slot];
    return k < cells.size() ? &cells[k] : nullptr;
}

HwpCell* HwpTable::cell_at(uint32_t row, uint32_t col) {
    return const_cast<HwpCell*>(static_cast<const HwpTable*>(this)->cell_at(row, col));
}

void rebuild_cell_grid(HwpTable& table) {
    const uint64_t cols = table.cols;
    uint64_t n = uint64_t(table.rows) * cols;
    if (n > kMaxCellGridSlots) {
        uint64_t needed = 0;
        for (const HwpCell& c : table.cells) {
            const uint64_t row_sum = uint64_t(c.row) + c.row_span;
            const uint64_t col_sum = uint64_t(c.col) + c.col_span;
            const uint64_t last_row = row_sum == 0 ? 0 : row_sum - 1;
            const uint64_t last_col = col_sum == 0 ? 0 : col_sum - 1;
            needed = std::max(needed, cols * last_row + last_col + 1);
        }
        n = std::min<uint64_t>(kMaxCellGridSlots, needed);
    }
    table.cell_grid.assign(size_t(n), std::nullopt);
    if (n == 0) return;

    // The slot of (i, j) is i × cols + j; a column past `cols` spills into
    // the next row, exactly as the stored spans say. Only slots below n are
    // written, and the loops stop where no further slot can be below n.
    for (size_t k = 0; k < table.cells.size(); ++k) {
        const HwpCell& c = table.cells[k];
        const uint64_t row_end = span_end16(c.row, c.row_span);
        const uint64_t col_end = span_end16(c.col, c.col_span);
        if (c.col >= col_end) continue;
        for (uint64_t i = c.row; i < row_end; ++i) {
            const uint64_t base = i * cols;
            if (base + c.col >= n) break;  // this and every later row lie past the grid
            const uint64_t j_end = std::min<uint64_t>(col_end, n - base);
            for (uint64_t j = c.col; j < j_end; ++j) table.cell_grid[size_t(base + j)] = uint32_t(k);
            if (cols == 0) break;  // every row maps to the same slots
        }
    }
}

void recompute_grid_sizes(HwpTable& table) {
    if (table.raw_ctrl_data.size() < 20) return;
    std::vector<uint32_t> col_w(table.cols, 0);
    std::vector<uint32_t> row_h(table.rows, 0);
    for (const HwpCell& c : table.cells) {
        if (c.col_span == 1 && c.col < table.cols) col_w[c.col] = std::max(col_w[c.col], c.width);
        if (c.row_span == 1 && c.row < table.rows) row_h[c.row] = std::max(row_h[c.row], c.height);
    }
    uint32_t total_w = 0;
    for (uint32_t w : col_w) total_w += w == 0 ? 1800 : w;  // wraps like the stored u32
    uint32_t total_h = 0;
    for (uint32_t h : row_h) total_h += h == 0 ? 400 : h;
    auto put = [&](size_t at, uint32_t v) {
        for (int b = 0; b < 4; ++b) table.raw_ctrl_data[at + b] = uint8_t(v >> (8 * b));
    };
    put(12, total_w);
    put(16, total_h);
}

}  // namespace drel::model

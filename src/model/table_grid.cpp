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

void fit_table_to_cells(HwpTable& table) {
    uint32_t rows = table.rows, cols = table.cols;
    for (const HwpCell& c : table.cells) {
        rows = std::max<uint32_t>(rows, std::min<uint32_t>(uint32_t(c.row) + 1, 0xFFFF));
        cols = std::max<uint32_t>(cols, std::min<uint32_t>(uint32_t(c.col) + 1, 0xFFFF));
    }
    table.cols = static_cast<uint16_t>(cols);
    if (rows == table.rows) return;
    const size_t first_new = std::min<size_t>(table.row_sizes.size(), table.rows);
    table.row_sizes.resize(first_new);
    table.row_sizes.resize(rows, 0);
    for (const HwpCell& c : table.cells)
        if (c.row >= first_new && c.row < rows && table.row_sizes[c.row] < 0xFFFF) ++table.row_sizes[c.row];
    table.rows = static_cast<uint16_t>(rows);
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
    // the next row, exactly as the stored spans say. A cell covers, row by
    // row, the slots [i × cols + col, i × cols + col_end) below n; a cell at
    // least as wide as the table overlaps its own next rows, so its rows join
    // into one run. A later cell takes the slots it shares with an earlier.
    auto for_each_run = [&](const HwpCell& c, auto&& run) {
        const uint64_t row_end = span_end16(c.row, c.row_span);
        const uint64_t col_end = span_end16(c.col, c.col_span);
        if (c.col >= col_end || c.row >= row_end) return;
        if (cols == 0) {  // every row maps to the same slots
            if (c.col < n) run(c.col, std::min<uint64_t>(col_end, n));
            return;
        }
        const uint64_t first = uint64_t(c.row) * cols + c.col;
        if (first >= n) return;
        if (col_end - c.col >= cols) {
            run(first, std::min<uint64_t>((row_end - 1) * cols + col_end, n));
            return;
        }
        for (uint64_t i = c.row; i < row_end; ++i) {
            const uint64_t base = i * cols;
            if (base + c.col >= n) break;  // this and every later row lie past the grid
            if (!run(base + c.col, std::min<uint64_t>(base + col_end, n))) return;
        }
    };

    // Cells that together cover the grid at most twice over (every sound
    // table: once) are written directly, in order.
    uint64_t covered = 0;
    for (const HwpCell& c : table.cells) {
        for_each_run(c, [&](uint64_t from, uint64_t to) {
            covered += to - from;
            return covered <= 2 * n;
        });
        if (covered > 2 * n) break;
    }
    if (covered <= 2 * n) {
        for (size_t k = 0; k < table.cells.size(); ++k)
            for_each_run(table.cells[k], [&](uint64_t from, uint64_t to) {
                for (uint64_t x = from; x < to; ++x) table.cell_grid[size_t(x)] = uint32_t(k);
                return true;
            });
        return;
    }

    // Heavily overlapping cells (only damaged files have them): the last
    // cell first, each slot written once, filled slots skipped through a
    // "next free slot" chain; the runs looked at are capped, so that a table
    // of many tall, overlapping cells cannot stall the reader (slots no
    // looked-at run reaches stay empty).
    std::vector<uint32_t> next_free(size_t(n) + 1);
    for (size_t x = 0; x <= n; ++x) next_free[x] = uint32_t(x);
    auto find = [&](uint64_t x) {
        while (next_free[x] != x) {
            next_free[x] = next_free[next_free[x]];
            x = next_free[x];
        }
        return x;
    };
    uint64_t runs_left = uint64_t{16} << 20;
    for (size_t k = table.cells.size(); k-- > 0 && runs_left > 0;)
        for_each_run(table.cells[k], [&](uint64_t from, uint64_t to) {
            for (uint64_t x = find(from); x < to; x = find(x + 1)) {
                table.cell_grid[size_t(x)] = uint32_t(k);
                next_free[x] = uint32_t(x + 1);
            }
            return --runs_left > 0;
        });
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

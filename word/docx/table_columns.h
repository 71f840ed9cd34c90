#pragma once
// The number of grid columns a table needs.

#include <cstdint>

#include "word/doc/model.h"

namespace tressel::docx {

// The larger of the declared grid and the widest row, a row counting its
// skipped columns before and after (each at most 63) and its cells (a span
// of 0 as 1, any other at most 63); sums saturate.
uint64_t table_column_count(const doc::Table& table);

}  // namespace tressel::docx

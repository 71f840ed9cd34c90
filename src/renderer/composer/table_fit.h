#pragma once
// Whether a treat-as-char table sits in its text line, as composition asks it.
// (The table placement tests of pagination answer the same question; these
// two stay in step with them.)

#include <cstdint>
#include <string_view>
#include <vector>

#include "model/paragraph.h"

namespace drel::text::detail {

// Per column the widest single-column cell (1800 HWPUNIT for a column
// without one), summed.
int32_t inline_table_width(const model::HwpTable& table);

bool inline_table_fits(const model::HwpTable& table, int32_t available_width, std::string_view text,
                       const std::vector<model::Control>& controls);

}  // namespace drel::text::detail

#pragma once
// The placement keywords of floating objects and tables.

#include <optional>
#include <string_view>

#include "word/doc/enums.h"

namespace tressel::docx {

// "left" and "top" Start, "center" Center, "right" and "bottom" End,
// "inside" Inside, "outside" Outside, whatever the axis; none for anything
// else (exact).
std::optional<doc::AnchorAlign> parse_pos_align(std::string_view keyword);

}  // namespace tressel::docx

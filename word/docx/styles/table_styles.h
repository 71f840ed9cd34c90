#pragma once
// Table styles flattened along their based-on chains, and the style that
// governs a table.

#include <optional>
#include <string>
#include <string_view>

#include "docx/styles/style_sheet.h"
#include "docx/styles/table_style_props.h"
#include "word/doc/model.h"

namespace tressel::docx {

struct ResolvedTableStyle {
    doc::ParaProps para;
    doc::CharProps run;
    TableStyleProps table;
    bool operator==(const ResolvedTableStyle&) const = default;
};

// The table styles of the chain (styles of other kinds skipped), laid over
// one another root first. None unless the last of them is the requested
// style.
std::optional<ResolvedTableStyle> resolve_table_style(const WordStyleSheet& sheet, std::string_view id);

// The table's own style when it resolves; else the last default table
// style; else "TableNormal" when that id names a table style.
std::optional<ResolvedTableStyle> effective_table_style(const WordStyleSheet& sheet,
                                                        const std::optional<std::string>& table_style);

}  // namespace tressel::docx

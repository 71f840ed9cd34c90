#pragma once
// A plain style for the style tests: the id as its name, an optional
// based-on id and a kind.

#include <optional>
#include <string>

#include "docx/styles/style_sheet.h"

namespace tressel::docx::testing {

inline WordStyle style(std::string id, std::optional<std::string> based_on = std::nullopt,
                       StyleKind kind = StyleKind::ParagraphStyle) {
    WordStyle s;
    s.id = std::move(id);
    s.name = s.id;
    s.based_on = std::move(based_on);
    s.kind = kind;
    return s;
}

}  // namespace tressel::docx::testing

#pragma once
// The reader of run properties (`w:rPr`), wherever they occur: document
// defaults, styles, table-style formats, numbering levels, content
// controls, runs, paragraph marks and change records.

#include <optional>
#include <string>
#include <string_view>

#include "docx/read/theme_context.h"
#include "docx/xml.h"
#include "word/doc/model.h"

namespace tressel::docx {

// The run properties of a `w:rPr`: children in order, a later child wins,
// unknown children ignored. Never sets the change marks, hyperlink fields or
// the symbol font: the document reader owns those.
doc::CharProps read_run_properties(const ThemeContext& ctx, const XmlElement& rpr);

// The typeface a theme-font attribute (`w:asciiTheme`, `w:eastAsiaTheme`...)
// of `e` stands for; none when the attribute is missing or the theme has no
// such typeface.
std::optional<std::string> resolve_theme_font(const ThemeContext& ctx, const XmlElement& e, std::string_view attr);

}  // namespace tressel::docx

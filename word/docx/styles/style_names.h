#pragma once
// Small decisions about style names shared by the reader, the writer and
// the converter: which paragraph styles belong to a table of contents, and
// the operator test of the linear math code.

#include <string_view>

#include "docx/styles/style_sheet.h"

namespace tressel::docx {

// "TOC" in any ASCII case followed, white space aside, by a level 1 to 9
// (digits only, at most one leading "+"): "TOC 1", "toc9", "TOC +3", "TOC 05".
bool is_toc_level_name(std::string_view text);
// The first style of this id decides: a paragraph style whose name or id is
// a TOC level name; any other kind is none. An id that names no style is
// judged by itself.
bool is_toc_style(const WordStyleSheet& sheet, std::string_view id);
// "toc heading" or "tocheading" in any ASCII case, no other spacing.
bool is_toc_heading_style_name(std::string_view name);

// True for a piece of the operator string "+-\u2212=/^_ " (the minus sign
// U+2212 among ASCII operators); false for the empty text.
bool is_math_operator_text(std::string_view text);

}  // namespace tressel::docx

#pragma once
// The built-in style set every new word document starts with, its two
// style constructors, and the completion of read style sheets that mark
// no quick style.

#include <cstdint>
#include <string>

#include "docx/styles/style_sheet.h"
#include "docx/styles/table_style_props.h"
#include "word/doc/model.h"

namespace tressel::docx {

// A built-in quick character style based on "DefaultParagraphFont".
WordStyle builtin_character_style(std::string id, std::string name, uint32_t ui_priority, doc::CharProps run);
// A built-in table style based on "TableNormal" (UI priority 60, no space
// after, single line spacing); band sizes the template leaves unset are 1.
WordStyle builtin_table_style(std::string id, std::string name, TableStyleProps table);

// The 54 built-in styles and the document defaults; a new value each call.
WordStyleSheet build_default_styles();

// For each built-in quick style that is not a table style: a read style
// that corresponds to it (same id, else same name ignoring ASCII case)
// becomes a quick style when it is built in and of the same kind, taking
// the built-in UI priority when it has none; when none corresponds, the
// built-in style and then its linked style are appended, each unless a
// read style already has its id, its name as id, or its name.
void add_builtin_quick_styles(WordStyleSheet& sheet);
inline void complete_quick_styles(WordStyleSheet& sheet) { add_builtin_quick_styles(sheet); }

}  // namespace tressel::docx

#pragma once
// The theme part of a DOCX package: name, colour scheme, font scheme and a
// format scheme whose effect styles follow the document's effects preset.

#include <string>

#include "word/doc/document.h"

namespace tressel::docx {

// False for a document read from a package without a theme whose theme is
// still the built-in one: such a package keeps its shape.
bool theme_part_needed(const doc::WordDocument& d);
// The text of word/theme/theme1.xml.
std::string write_theme_part(const doc::WordDocument& d);

}  // namespace tressel::docx

#pragma once
// The alternative text of a drawing (title, description and the decorative
// mark) from its non-visual properties (`wp:docPr`, `pic:cNvPr`).

#include <string>
#include <utility>

#include "docx/xml.h"
#include "word/doc/model.h"

namespace tressel::docx {

inline constexpr size_t kMaxAltTextChars = 10'000;
inline constexpr std::string_view kDecorativeExtensionUri = "{C183D7F6-B498-43B3-948B-1728B52AA6E4}";

// The description (the title when there is none), which goes to the drawing
// object itself, and the placement's alternative text: the title and the
// decorative mark, its own text left empty. Each text at most 10,000
// characters; nothing set without an element.
std::pair<std::string, doc::AltText> read_alt_text(const XmlElement* non_visual);

}  // namespace tressel::docx

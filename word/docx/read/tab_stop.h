#pragma once
// One custom tab stop of a paragraph's `w:tabs`.

#include <optional>

#include "docx/xml.h"
#include "word/doc/model.h"

namespace tressel::docx {

// A `w:tab`: none without a readable `w:pos` (twentieths of a point or a
// length with a unit); unknown or missing alignments give left, unknown or
// missing leaders none.
std::optional<doc::TabStop> read_tab_stop(const XmlElement& e);

}  // namespace tressel::docx

#pragma once
// The comparison of docx_roundtrip and of the writer's corpus test: a
// document as first read against the document read back from what the
// writer made of it. Compared through the model's JSON: the stories (body,
// final section, headers, footers, notes, comments, text boxes), the
// comments' own data, the glossary, the tracked-change list, the special
// notes, the document properties, the bibliography and the theme. What the
// write report names is left out: the objects of the kinds it lists, the
// text-box stories nothing refers to any more, and, while the theme or the
// settings part is not written, the values the theme decides. The ids and
// names the writer makes are not compared (relationship ids, drawing ids,
// media names, the "_N" of a kept part copied again for a second object),
// and free-form points may differ by the one EMU they are rounded to.

#include <cstddef>
#include <string>
#include <vector>

#include "docx/write/write_report.h"
#include "word/doc/document.h"

namespace drel::tools {

// One line per difference, "path: first vs second", at most `limit` lines
// (a last line says how many more there are).
std::vector<std::string> roundtrip_differences(const tressel::doc::WordDocument& first,
                                               const tressel::doc::WordDocument& second,
                                               const tressel::docx::WriteReport& report, size_t limit = 8);

}  // namespace drel::tools

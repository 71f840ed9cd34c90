#pragma once
// The bibliography items among the package's custom XML items.

#include "docx/read/read_state.h"

namespace tressel::docx {

inline constexpr size_t kMaxCustomXmlItems = 64;

// Reads every custom XML item whose root is `Sources` (at most 64 items
// looked at, 10,000 sources in all) into the document's bibliography; the
// model then holds those items, so they are not kept as parts.
void read_bibliography_items(ReadState& state, doc::WordDocument& doc);

}  // namespace tressel::docx

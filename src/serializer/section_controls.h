#pragma once
// A section must begin with its section definition: both section writers
// (HWP 5 and HWPX) ask here before writing a section's first paragraph.

#include <optional>

#include "model/document.h"

namespace drel::serializer {

// When no top-level paragraph of the section carries a section definition,
// a copy of the first paragraph with one inserted at control 0 (a copy of
// the section's own) and, when no top-level paragraph carries a column
// definition either, a one-column definition at control 1; positions of the
// copy move past the new 8-unit slots. None when nothing needs inserting, the
// section has no paragraphs or its paper has no size. The model is not
// changed.
std::optional<model::HwpParagraph> ensure_section_controls(const model::Section& section);

}  // namespace drel::serializer

#pragma once
// Field ends that close a field begun in an earlier paragraph.

#include <vector>

#include "model/paragraph.h"

namespace drel::parser {

// Gives each field end marker that names no beginning (a field closed in a
// later paragraph than the one that opened it) the id of the field it
// closes: the latest field of the earlier paragraphs still open, in list
// order. Markers with nothing open stay as they are.
void link_field_ends_across_paragraphs(std::vector<model::HwpParagraph>& paragraphs);

}  // namespace drel::parser

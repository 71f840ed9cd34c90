#pragma once
// Control records: everything a CTRL_HEADER can stand for besides the
// section and column definitions (which the paragraph reader reads itself):
// tables with cells and caption, headers and footers, notes, hidden comments,
// automatic and new numbers, page-number positions, page hiding, bookmarks,
// overlapped characters, equations, form objects, fields and drawing objects.

#include <cstdint>
#include <span>
#include <string_view>

#include "model/paragraph.h"
#include "parser/record.h"

namespace drel::parser {

// Builds the control from its id, the header data after the id and the
// records below the header. Never fails: short or missing data gives zeros,
// empty texts and the documented defaults.
model::Control parse_control(uint32_t ctrl_id, std::span<const uint8_t> data, std::span<const HwpRecord> subtree);

// A caption from its LIST_HEADER and the records after it; an empty slice
// gives the default caption.
model::Caption parse_caption(std::span<const HwpRecord> records);

// Stores one property of a form object's property text.
void set_form_property(std::string_view key, std::string_view value, model::FormObject& form);

}  // namespace drel::parser

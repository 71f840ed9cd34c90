#pragma once
// Shape checks on element trees, for markup that is kept only when it has one
// exact, known form.

#include <initializer_list>
#include <span>
#include <string_view>

#include "docx/xml.h"

namespace tressel::docx {

// The element is named `name` (byte for byte), has exactly the given
// attributes (each once, no others), exactly the given element children in
// order, and only white-space text (Unicode White_Space).
bool xml_matches_template(const XmlElement& e, std::string_view name, std::span<const std::string_view> attributes,
                          std::span<const std::string_view> children);
// Every named attribute is present and holds a signed 64-bit decimal integer
// (optional '+' or '-', at least one digit, nothing else, no overflow).
bool xml_attrs_are_integers(const XmlElement& e, std::span<const std::string_view> names);
// True when the text is Unicode White_Space only.
bool is_unicode_white_space(std::string_view text);

// Whether the DrawingML shape markup kept inside VML graphic data
// (`wp:e2oholder`) uses only allowed elements and attributes.
bool is_allowed_gfxdata_markup(const XmlElement& root);

}  // namespace tressel::docx

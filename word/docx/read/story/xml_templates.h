#pragma once
// Shape checks on element trees, for markup that is kept only when it has one
// exact, known form: element templates, fixed attribute values, integer
// attributes, and the allow-list of the DrawingML copy of a shape that VML
// graphic data (`o:gfxdata`) carries.

#include <span>
#include <string_view>
#include <utility>

#include "docx/xml.h"

namespace tressel::docx {

// The element is named `name` (byte for byte), has exactly the given
// attributes (each once, no others), exactly the given element children in
// order, and only white-space text (Unicode White_Space).
bool xml_matches_template(const XmlElement& e, std::string_view name, std::span<const std::string_view> attributes,
                          std::span<const std::string_view> children);
// Every named attribute is present with exactly that value.
bool xml_attrs_have_values(const XmlElement& e, std::span<const std::pair<std::string_view, std::string_view>> values);
// Every named attribute is present and holds a signed 64-bit decimal integer
// (optional '+' or '-', at least one digit, nothing else, no overflow).
bool xml_attrs_are_integers(const XmlElement& e, std::span<const std::string_view> names);

// Whether the DrawingML text-box shape inside VML graphic data (the root
// `wp:e2oholder` of its drawing part) has the one form word processors
// write: only listed elements, each with exactly its attributes and its
// children in order.
bool is_allowed_gfxdata_markup(const XmlElement& root);

}  // namespace tressel::docx

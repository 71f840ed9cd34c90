#pragma once
// The custom document properties part (docProps/custom.xml) read into the
// model's named, typed values.

#include <cstddef>
#include <string>
#include <vector>

#include "docx/xml.h"
#include "word/doc/custom_property.h"

namespace tressel::docx {

inline constexpr size_t kMaxCustomPropertyElements = 10'000;

// The properties in document order: each named `property` child with a
// value element; a value of one of the 22 types by its text, any other kept
// whole as "raw". At most 10,000 property elements are looked at, named or
// not.
std::vector<doc::CustomProperty> read_custom_properties(const XmlElement& root);

// Appends `e` as XML text: namespace declarations left out, prefixes as
// read, text and values escaped. Nothing below 256 levels.
void serialize_raw_property_value(const XmlElement& e, std::string& out, size_t depth = 0);

}  // namespace tressel::docx

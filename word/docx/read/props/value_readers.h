#pragma once
// Small readers of WordprocessingML attribute values shared by the property
// readers.

#include <span>
#include <string_view>

#include "docx/xml.h"
#include "word/doc/model.h"

namespace tressel::docx {

// The listed attributes that are present with a value of at most `limit`
// bytes, keyed by the name as listed (also when found by its local part).
doc::StringMap collect_attributes(const XmlElement& e, std::span<const std::string_view> names, size_t limit);

}  // namespace tressel::docx

#pragma once
// A section part of the package (Contents/section<n>.xml).

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "model/document.h"
#include "serializer/error.h"

namespace drel::serializer::hwpx {

struct HwpxWriteContext;

// The bytes of the section part for section `index` of `doc`.
std::expected<std::string, SerializeError> write_section_xml(const model::Section& section,
                                                             const model::HwpDocument& doc, size_t index,
                                                             HwpxWriteContext& ctx);

// The section document written for a section that holds nothing: an empty
// A4 portrait section with one empty paragraph.
std::string_view default_section_xml();

}  // namespace drel::serializer::hwpx

#pragma once
// The section parts of the package ("Contents/section<i>.xml").

#include <cstddef>
#include <expected>
#include <string>

#include "model/document.h"
#include "serializer/error.h"
#include "serializer/hwpx/context.h"

namespace drel::serializer::hwpx {

// The bytes of the part of section `index` (0-based).
std::expected<std::string, SerializeError> write_section_xml(const model::Section& section,
                                                             const model::HwpDocument& doc, size_t index,
                                                             HwpxWriteContext& ctx);

}  // namespace drel::serializer::hwpx

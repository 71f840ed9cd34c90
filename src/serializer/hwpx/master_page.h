#pragma once
// The master-page parts of the package ("Contents/masterpage<n>.xml").

#include <string>
#include <string_view>

#include "model/control.h"
#include "serializer/hwpx/context.h"

namespace drel::serializer::hwpx {

// The bytes of the part of one master page, `id` being its manifest id
// ("masterpage" + n). Never fails.
std::string write_master_page_xml(const model::MasterPage& master_page, std::string_view id, HwpxWriteContext& ctx);

}  // namespace drel::serializer::hwpx

#pragma once
// The master-page parts of the package ("Contents/masterpage<n>.xml").

#include <string>
#include <string_view>

#include "model/control.h"

namespace drel::serializer::hwpx {

struct HwpxWriteContext;

// The "type" word: "LAST_PAGE" or "OPTIONAL_PAGE" for an extended master
// page, else "BOTH", "EVEN" or "ODD" ("BOTH" for any other apply value).
std::string_view master_page_type_word(const model::MasterPage& master_page);

// The text of the part of one master page, `id` being its manifest id
// ("masterpage" + n): declaration, root masterPage with the content-part
// namespaces, one hp:subList holding the paragraphs. Paragraph ids and the
// referenced shape and style ids continue in the context. Never fails.
std::string write_master_page_xml(const model::MasterPage& master_page, std::string_view id, HwpxWriteContext& ctx);

}  // namespace drel::serializer::hwpx

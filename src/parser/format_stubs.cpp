#include "parser/format_stubs.h"

#include "parser/hwpx/package.h"

namespace drel::parser {

// The HWPX reader exists: detection forwards to it.
bool is_hwpx_package(std::span<const uint8_t> bytes) { return hwpx::is_hwpx_package(bytes); }

}  // namespace drel::parser

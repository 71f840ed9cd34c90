#pragma once
#include <string_view>

namespace drel::cli {
// The version string of the document library the tool is built with.
inline std::string_view tool_version() { return DREL_VERSION; }
}  // namespace drel::cli

#pragma once
#include <filesystem>
#include <string>

namespace drel::testing {

// Root of the source tree (for fixtures kept in the project).
inline std::filesystem::path source_dir() { return DREL_SOURCE_DIR; }
// The built drel program.
inline std::filesystem::path drel_binary() { return DREL_BINARY; }

}  // namespace drel::testing

#include "docx_roundtrip_read.h"

#include "docx/package.h"

namespace drel::tools {

// The DOCX reader is not part of the library yet: the package is opened to
// tell a broken file from a good one, and the read is refused.
std::expected<RoundtripRead, std::string> read_docx_for_roundtrip(std::span<const uint8_t> bytes) {
    auto parts = tressel::docx::open_package(bytes);
    if (!parts) return std::unexpected(tressel::docx::fmt_docx_error(parts.error()));
    return std::unexpected(std::string("no DOCX reader is linked"));
}

}  // namespace drel::tools

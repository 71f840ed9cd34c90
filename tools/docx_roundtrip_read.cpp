/*
 * Wraps the DOCX reader so its document and warnings come back as one value.
 */
#include "docx_roundtrip_read.h"

#include "docx/read/reader.h"

namespace drel::tools {

std::expected<RoundtripRead, std::string> read_docx_for_roundtrip(std::span<const uint8_t> bytes) {
    tressel::docx::ReadReport report;
    auto d = tressel::docx::read_docx_with_report(bytes, report);
    // A failed read returns only the error text; warnings gathered so far are dropped.
    if (!d) return std::unexpected(tressel::docx::fmt_docx_error(d.error()));
    return RoundtripRead{std::move(*d), std::move(report.warnings)};
}

}  // namespace drel::tools

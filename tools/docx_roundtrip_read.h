#pragma once
// The read step of docx_roundtrip and of the writer's corpus test: the DOCX
// reader with its warnings collected.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "word/doc/document.h"

namespace drel::tools {

struct RoundtripRead {
    tressel::doc::WordDocument document;
    std::vector<std::string> warnings;
};

// The document the DOCX reader makes of the bytes, or why there is none.
std::expected<RoundtripRead, std::string> read_docx_for_roundtrip(std::span<const uint8_t> bytes);

}  // namespace drel::tools

#pragma once
// Master-page parts of an HWPX package and the references to them that a
// section part holds.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/control.h"
#include "model/errors.h"

namespace drel::hwpx {

// One master-page part (root masterPage, paragraphs in its hp:subList).
// XmlError "masterpage: " + message on a reader error; a paragraph error
// is returned unchanged.
std::expected<model::MasterPage, model::HwpxError> read_master_page_xml(std::string_view text);

// The non-empty idRef values of every masterPage element of a section part,
// in document order. XmlError "section masterPage refs: " + message.
std::expected<std::vector<std::string>, model::HwpxError> section_master_page_refs(std::string_view text);

// masterPageCnt of the first secPr of a section part; nothing when absent,
// not a number, or on any reader error.
std::optional<uint32_t> section_master_page_count(std::string_view text);

}  // namespace drel::hwpx

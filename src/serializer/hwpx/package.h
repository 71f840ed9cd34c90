#pragma once
// The HWPX package writer: one HwpDocument into the bytes of an HWPX
// package (a ZIP archive of XML parts), and the check that reads a written
// package back against the document it came from.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "model/document.h"
#include "serializer/error.h"

namespace drel::serializer::hwpx {

// The largest BinData item loaded for writing; a larger one fails the save.
inline constexpr uint64_t kHwpxBinDataLimit = 268435456;  // 256 MiB

// The whole package. Fails (nothing written) on the first SerializeError.
std::expected<WrittenFile, SerializeError> serialize_hwpx(const model::HwpDocument& doc);

// Problems of a written package, as Korean texts; empty when it passes.
// Never fails: an unreadable archive is a problem like any other.
std::vector<std::string> check_hwpx_package(std::span<const uint8_t> bytes, const model::HwpDocument& doc);

}  // namespace drel::serializer::hwpx

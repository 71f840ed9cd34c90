#pragma once
// Access to the parts of an HWPX package (a ZIP archive): the package test
// and reading single parts as bytes or text under size limits, every
// failure turned into an HwpxError that names the part.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "model/common.h"
#include "model/errors.h"
#include "platform/zip_reader.h"

namespace drel::hwpx {

// Limit of every text part.
inline constexpr uint64_t kTextPartLimit = 0x10000000;  // 256 MiB
// Limit of the optional parts kept verbatim and of a binary item load.
inline constexpr uint64_t kKeptPartLimit = 0x20000000;  // 512 MiB

// Opens the archive over a copy of the bytes. ZipError with the archive's
// text on failure.
std::expected<platform::ZipArchive, model::HwpxError> open_zip_bytes(std::span<const uint8_t> bytes);

// The bytes open as a ZIP archive holding both "Contents/content.hpf" and
// "Contents/header.xml" (exact names; nothing is inflated).
bool is_hwpx_package(std::span<const uint8_t> bytes);

// One entry as bytes, at most `limit` of them. MissingFile "{name}: {why}"
// when absent; ZipError "{name} 읽기 실패: {why}" when unreadable or too
// large, the latter with "HWPX entry exceeds {limit} byte limit (possible
// decompression bomb)".
std::expected<model::Bytes, model::HwpxError> read_zip_entry_bytes(platform::ZipArchive& archive,
                                                                   std::string_view name, uint64_t limit);

// One entry as UTF-8 text (limit kTextPartLimit). Invalid UTF-8 is replaced
// by U+FFFD after the warning line "경고: {name} UTF-8 손상({why}) — 관용(lossy)
// 디코딩 적용 (U+FFFD 치환)".
std::expected<std::string, model::HwpxError> read_zip_entry_text(platform::ZipArchive& archive,
                                                                 std::string_view name);

// Where the first invalid UTF-8 sequence starts, as a message; nothing when
// the text is valid.
std::optional<std::string> utf8_error(std::string_view bytes);

}  // namespace drel::hwpx

/*
 * Looks up parts of a ZIP package by name and returns them as bytes or as UTF-8 text. Both readers
 * find the entry, read it under a limit and turn a failure into a missing-file or ZIP error that
 * carries the entry name. Text then passes through utf8_error, so damaged characters cost a
 * warning and a lossy decode, not the part.
 */
#include "parser/hwpx/package.h"

#include <fmt/format.h>

#include "base/utf.h"
#include "base/warnings.h"

namespace drel::hwpx {
namespace {

model::HwpxError zip_error(std::string text) { return model::HwpxError{model::HwpxError::ZipError{std::move(text)}}; }

model::HwpxError missing_file(std::string_view name) {
    return model::HwpxError{model::HwpxError::MissingFile{fmt::format("{}: file not found in archive", name)}};
}

model::HwpxError read_failure(std::string_view name, uint64_t limit, const platform::ZipReadError& e) {
    std::string why = e.kind == platform::ZipReadErrorKind::TooLarge
                          ? fmt::format("HWPX entry exceeds {} byte limit (possible decompression bomb)", limit)
                          : e.message;
    return zip_error(fmt::format("{} 읽기 실패: {}", name, why));
}

}  // namespace

std::expected<platform::ZipArchive, model::HwpxError> open_zip_bytes(std::span<const uint8_t> bytes) {
    // The archive is handed shared ownership of this copy, so the caller's span need not outlive
    // it.
    auto copy = std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end());
    auto zip = platform::ZipArchive::open(std::move(copy));
    if (!zip) return std::unexpected(zip_error(zip.error()));
    return std::move(*zip);
}

bool is_hwpx_package(std::span<const uint8_t> bytes) {
    // Opening without a copy is enough here, because the archive does not leave the function.
    auto zip = platform::ZipArchive::open_borrowed(bytes);
    return zip && zip->find("Contents/content.hpf") && zip->find("Contents/header.xml");
}

std::expected<model::Bytes, model::HwpxError> read_zip_entry_bytes(platform::ZipArchive& archive,
                                                                   std::string_view name, uint64_t limit) {
    auto index = archive.find(name);
    if (!index) return std::unexpected(missing_file(name));
    auto bytes = archive.read(*index, limit);
    if (!bytes) return std::unexpected(read_failure(name, limit, bytes.error()));
    return std::move(*bytes);
}

std::optional<std::string> utf8_error(std::string_view s) {
    size_t pos = 0;
    while (pos < s.size()) {
        size_t at = pos;
        // The decoder also yields U+FFFD for a real U+FFFD in the text, which takes three bytes
        // (EF BF BD). Only a step of one byte therefore counts as damage.
        if (base::decode_utf8(s, pos) == 0xFFFD && pos - at == 1)
            return fmt::format("invalid UTF-8 sequence at byte {}", at);
    }
    return std::nullopt;
}

std::expected<std::string, model::HwpxError> read_zip_entry_text(platform::ZipArchive& archive,
                                                                 std::string_view name) {
    auto index = archive.find(name);
    if (!index) return std::unexpected(missing_file(name));
    auto read = archive.read_string(*index, kTextPartLimit);
    if (!read) return std::unexpected(read_failure(name, kTextPartLimit, read.error()));
    std::string text = std::move(*read);
    // Checked before decoding, since the lossy result no longer shows where the damage was.
    if (auto why = utf8_error(text)) {
        base::warn(fmt::format("경고: {} UTF-8 손상({}) — 관용(lossy) 디코딩 적용 (U+FFFD 치환)", name, *why));
        return base::utf8_lossy(text);
    }
    return text;
}

}  // namespace drel::hwpx

#pragma once
// The HWP 5 container layer: opening the compound file, reading streams by
// path in the library's error vocabulary, finding the section streams and
// inflating compressed stream contents under byte limits. The tolerant
// reader serves containers that the standard reader refuses.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/errors.h"
#include "platform/cfb.h"

namespace drel::parser {

// Largest DocInfo or section stream after decompression.
inline constexpr size_t kMaxStreamSize = 0x10000000;  // 256 MiB
// DocInfo and all section streams together.
inline constexpr size_t kMaxTotalStreamSize = 0x20000000;  // 512 MiB

// The standard container: the strict compound-file reader over its own copy
// of the file bytes, or over bytes handed over without a copy.
using CfbContainer = platform::CompoundFile;

std::expected<CfbContainer, model::CfbError> open_cfb(std::span<const uint8_t> bytes);
std::expected<CfbContainer, model::CfbError> open_cfb(std::shared_ptr<const std::vector<uint8_t>> bytes);

// The stored bytes of the stream at a path ("/DocInfo"). A storage at the
// path counts as missing.
std::expected<std::vector<uint8_t>, model::CfbError> read_cfb_stream(const CfbContainer& cfb, std::string_view path);

std::expected<std::vector<uint8_t>, model::CfbError> read_doc_info_stream(const CfbContainer& cfb, bool compressed,
                                                                          size_t limit);

// Consecutive section numbers 0, 1, ... present at "/BodyText/SectionN" or
// at "/SectionN".
uint32_t count_section_streams(const CfbContainer& cfb);

std::expected<std::vector<uint8_t>, model::CfbError> read_section_stream(const CfbContainer& cfb, uint32_t index,
                                                                         bool compressed, size_t limit);
std::expected<std::vector<uint8_t>, model::CfbError> read_section_stream_default(const CfbContainer& cfb,
                                                                                 uint32_t index, bool compressed);

// The stored bytes of "/BinData/" + name, at most `limit` bytes.
std::expected<std::vector<uint8_t>, model::CfbError> read_bin_data_stream_limited(const CfbContainer& cfb,
                                                                                  std::string_view name,
                                                                                  size_t limit);

// Every stream path in depth-first order, "/" separated.
std::vector<std::string> list_cfb_streams(const CfbContainer& cfb);

// Raw deflate, then zlib-wrapped; no size limit.
std::expected<std::vector<uint8_t>, model::CfbError> decompress_stream(std::span<const uint8_t> bytes);
// The same, failing with LimitExceeded when the output would pass `limit`.
// Decoding stops after limit + 1 output bytes whatever the input holds.
std::expected<std::vector<uint8_t>, model::CfbError> decompress_stream_limited(std::span<const uint8_t> bytes,
                                                                               size_t limit);

// ---- Tolerant reader -------------------------------------------------------

struct LenientCfbEntry {
    std::string name;
    uint64_t size = 0;
    uint32_t start_sector = 0;
    uint8_t object_type = 0;
};

// The compound file read in tolerant mode: entries in directory order, found
// by the last component of a path.
class LenientCfbReader {
public:
    explicit LenientCfbReader(platform::CompoundFile file);
    const std::vector<LenientCfbEntry>& entries() const { return entries_; }
    const platform::CompoundFile& file() const { return file_; }

private:
    platform::CompoundFile file_;
    std::vector<LenientCfbEntry> entries_;
};

std::expected<LenientCfbReader, model::CfbError> parse_lenient_cfb(std::span<const uint8_t> bytes);
std::expected<LenientCfbReader, model::CfbError> parse_lenient_cfb(std::shared_ptr<const std::vector<uint8_t>> bytes);
std::optional<size_t> find_lenient_cfb_entry(const std::vector<LenientCfbEntry>& entries, std::string_view path);
std::expected<std::vector<uint8_t>, model::CfbError> read_lenient_cfb_stream(const LenientCfbReader& reader,
                                                                             std::string_view path);
uint32_t count_lenient_section_streams(const LenientCfbReader& reader);
std::expected<std::vector<uint8_t>, model::CfbError> read_doc_info_stream_lenient(const LenientCfbReader& reader,
                                                                                  bool compressed, size_t limit);
std::expected<std::vector<uint8_t>, model::CfbError> read_section_stream_lenient(const LenientCfbReader& reader,
                                                                                 uint32_t index, bool compressed,
                                                                                 size_t limit);

}  // namespace drel::parser

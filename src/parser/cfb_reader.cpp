#include "parser/cfb_reader.h"

#include <limits>
#include <unordered_set>

#include <fmt/format.h>

#include "base/inflate.h"
#include "model/bin_data_resolvers.h"

namespace drel::parser {
namespace {

using model::CfbError;

std::unexpected<CfbError> limit_exceeded(size_t limit) { return std::unexpected(CfbError{CfbError::LimitExceeded{limit}}); }

std::expected<std::vector<uint8_t>, CfbError> decompress_or_limit(std::vector<uint8_t> bytes, bool compressed,
                                                                  size_t limit) {
    if (compressed) return decompress_stream_limited(bytes, limit);
    if (bytes.size() > limit) return limit_exceeded(limit);
    return bytes;
}

std::string section_name(uint32_t index) { return fmt::format("Section{}", index); }

}  // namespace

std::expected<CfbContainer, CfbError> open_cfb(std::span<const uint8_t> bytes) {
    auto cf = platform::CompoundFile::open(bytes, platform::CfbMode::Strict);
    if (!cf) return std::unexpected(CfbError{CfbError::OpenError{cf.error()}});
    return std::move(*cf);
}

std::expected<CfbContainer, CfbError> open_cfb(std::shared_ptr<const std::vector<uint8_t>> bytes) {
    auto cf = platform::CompoundFile::open(std::move(bytes), platform::CfbMode::Strict);
    if (!cf) return std::unexpected(CfbError{CfbError::OpenError{cf.error()}});
    return std::move(*cf);
}

std::expected<std::vector<uint8_t>, CfbError> read_cfb_stream(const CfbContainer& cfb, std::string_view path) {
    auto index = cfb.find(path);
    if (!index || cfb.entries()[*index].object_type != platform::CfbObjectType::Stream)
        return std::unexpected(CfbError{CfbError::StreamNotFound{std::string(path)}});
    auto bytes = cfb.read(*index);
    if (!bytes) return std::unexpected(CfbError{CfbError::StreamError{fmt::format("{}: {}", path, bytes.error())}});
    return std::move(*bytes);
}

std::expected<std::vector<uint8_t>, CfbError> read_doc_info_stream(const CfbContainer& cfb, bool compressed,
                                                                   size_t limit) {
    auto bytes = read_cfb_stream(cfb, "/DocInfo");
    if (!bytes) return std::unexpected(bytes.error());
    return decompress_or_limit(std::move(*bytes), compressed, limit);
}

uint32_t count_section_streams(const CfbContainer& cfb) {
    uint32_t n = 0;
    while (n < std::numeric_limits<uint32_t>::max() &&
           (cfb.is_stream(fmt::format("/BodyText/Section{}", n)) || cfb.is_stream(fmt::format("/Section{}", n))))
        ++n;
    return n;
}

std::expected<std::vector<uint8_t>, CfbError> read_section_stream(const CfbContainer& cfb, uint32_t index,
                                                                  bool compressed, size_t limit) {
    const std::string in_body = fmt::format("/BodyText/Section{}", index);
    const std::string at_root = fmt::format("/Section{}", index);
    std::expected<std::vector<uint8_t>, CfbError> bytes;
    if (cfb.is_stream(in_body))
        bytes = read_cfb_stream(cfb, in_body);
    else if (cfb.is_stream(at_root))
        bytes = read_cfb_stream(cfb, at_root);
    else
        return std::unexpected(CfbError{CfbError::StreamNotFound{section_name(index)}});
    if (!bytes) return std::unexpected(bytes.error());
    return decompress_or_limit(std::move(*bytes), compressed, limit);
}

std::expected<std::vector<uint8_t>, CfbError> read_section_stream_default(const CfbContainer& cfb, uint32_t index,
                                                                          bool compressed) {
    return read_section_stream(cfb, index, compressed, kMaxStreamSize);
}

std::expected<std::vector<uint8_t>, CfbError> read_bin_data_stream_limited(const CfbContainer& cfb,
                                                                           std::string_view name, size_t limit) {
    return model::read_bin_data_stream_limited(cfb, name, limit);
}

std::vector<std::string> list_cfb_streams(const CfbContainer& cfb) {
    std::vector<std::string> out;
    for (const auto& e : cfb.walk()) {
        if (e.object_type != platform::CfbObjectType::Stream) continue;
        std::string p = e.path;
        for (char& c : p)
            if (c == '\\') c = '/';
        out.push_back(std::move(p));
    }
    return out;
}

std::expected<std::vector<uint8_t>, CfbError> decompress_stream(std::span<const uint8_t> bytes) {
    if (auto raw = base::inflate(bytes, base::InflateFormat::Raw)) return std::move(raw->bytes);
    auto z = base::inflate(bytes, base::InflateFormat::Zlib);
    if (!z) return std::unexpected(CfbError{CfbError::DecompressError{z.error()}});
    return std::move(z->bytes);
}

std::expected<std::vector<uint8_t>, CfbError> decompress_stream_limited(std::span<const uint8_t> bytes,
                                                                        size_t limit) {
    return model::decompress_stream_limited(bytes, limit);
}

// ---- Tolerant reader -------------------------------------------------------

LenientCfbReader::LenientCfbReader(platform::CompoundFile file) : file_(std::move(file)) {
    for (const auto& e : file_.entries())
        entries_.push_back({e.name, e.size, e.start_sector, e.raw_object_type});
}

std::expected<LenientCfbReader, CfbError> parse_lenient_cfb(std::span<const uint8_t> bytes) {
    auto cf = platform::CompoundFile::open(bytes, platform::CfbMode::Tolerant);
    if (!cf) return std::unexpected(CfbError{CfbError::OpenError{cf.error()}});
    return LenientCfbReader(std::move(*cf));
}

std::expected<LenientCfbReader, CfbError> parse_lenient_cfb(std::shared_ptr<const std::vector<uint8_t>> bytes) {
    auto cf = platform::CompoundFile::open(std::move(bytes), platform::CfbMode::Tolerant);
    if (!cf) return std::unexpected(CfbError{CfbError::OpenError{cf.error()}});
    return LenientCfbReader(std::move(*cf));
}

std::optional<size_t> find_lenient_cfb_entry(const std::vector<LenientCfbEntry>& entries, std::string_view path) {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    const size_t slash = path.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (last.empty()) return std::nullopt;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].name == last) return i;
    return std::nullopt;
}

std::expected<std::vector<uint8_t>, CfbError> read_lenient_cfb_stream(const LenientCfbReader& reader,
                                                                      std::string_view path) {
    auto index = reader.file().find(path);  // the same rule as find_lenient_cfb_entry, by hash
    if (!index) return std::unexpected(CfbError{CfbError::StreamNotFound{std::string(path)}});
    auto bytes = reader.file().read(*index);
    if (!bytes) return std::unexpected(CfbError{CfbError::StreamError{fmt::format("{}: {}", path, bytes.error())}});
    return std::move(*bytes);
}

uint32_t count_lenient_section_streams(const LenientCfbReader& reader) {
    std::unordered_set<std::string_view> names;
    for (const auto& e : reader.entries()) names.insert(e.name);
    uint32_t n = 0;
    while (n < std::numeric_limits<uint32_t>::max() && names.contains(section_name(n))) ++n;
    return n;
}

std::expected<std::vector<uint8_t>, CfbError> read_doc_info_stream_lenient(const LenientCfbReader& reader,
                                                                           bool compressed, size_t limit) {
    auto bytes = read_lenient_cfb_stream(reader, "DocInfo");
    if (!bytes) return std::unexpected(bytes.error());
    return decompress_or_limit(std::move(*bytes), compressed, limit);
}

std::expected<std::vector<uint8_t>, CfbError> read_section_stream_lenient(const LenientCfbReader& reader,
                                                                          uint32_t index, bool compressed,
                                                                          size_t limit) {
    auto bytes = read_lenient_cfb_stream(reader, section_name(index));
    if (!bytes) return std::unexpected(bytes.error());
    return decompress_or_limit(std::move(*bytes), compressed, limit);
}

}  // namespace drel::parser

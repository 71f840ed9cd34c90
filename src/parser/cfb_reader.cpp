/*
 * Resolves stream paths to entries of a compound file, reads their bytes under a limit and
 * inflates them when the caller says they are compressed. CfbStreams looks a path up once per call
 * through stream_index, so that reading and size queries agree on the entry and on the error. The
 * DocInfo and section readers work on the StreamContainer interface and share read_stream_checked,
 * which compares what was read with the directory's size before it decompresses. Damage that still
 * leaves usable bytes is described in `incomplete`, while the bytes are returned as a success.
 */
#include "parser/cfb_reader.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

namespace drel::parser {
namespace {

using model::CfbError;

// The error holds a size_t, so a 64-bit limit is clamped first; where size_t has 32 bits, a limit
// of 5 GiB is reported as SIZE_MAX instead of wrapping to 1 GiB.
std::unexpected<CfbError> limit_exceeded(uint64_t limit) {
    return std::unexpected(CfbError{CfbError::LimitExceeded{size_t(std::min<uint64_t>(limit, SIZE_MAX))}});
}

// One body for both open_cfb overloads: the argument type alone decides which CompoundFile::open
// is chosen.
template <typename Bytes>
std::expected<CfbStreams, CfbError> open_as(Bytes bytes, platform::CfbMode mode) {
    auto cf = platform::CompoundFile::open(std::move(bytes), mode);
    if (!cf) return std::unexpected(CfbError{CfbError::OpenError{cf.error()}});
    return CfbStreams(std::move(*cf));
}

// A stored stream read from `path`, decompressed or limited; `incomplete`
// (when given) learns of a stream that is not whole.
std::expected<std::vector<uint8_t>, CfbError> read_stream_checked(const StreamContainer& cfb, std::string_view path,
                                                                  bool compressed, size_t limit,
                                                                  std::string* incomplete) {
    auto bytes = cfb.read_in_place(path);
    if (!bytes) return std::unexpected(bytes.error());
    // This check comes before inflating because a cut stream often ends its deflate data early
    // too. decompress_stream_limited writes only into an empty description, so the cause found
    // here is the one kept.
    if (incomplete) {
        const uint64_t got = bytes->bytes().size();
        if (auto stored = cfb.stored_size(path); stored && got < *stored)
            *incomplete = fmt::format("스트림이 잘림: {}바이트 중 {}바이트만 읽음", *stored, got);
    }
    // For compressed data the limit applies to the inflated size, and the stored size is not
    // tested; for plain data the stored bytes are the result and are tested themselves.
    if (compressed) return decompress_stream_limited(bytes->bytes(), limit, incomplete);
    if (bytes->bytes().size() > limit) return limit_exceeded(limit);
    return std::move(*bytes).take();
}

}  // namespace

bool CfbStreams::has_stream(std::string_view path) const { return file_.is_stream(path); }

// In strict mode a storage found under the path counts as not found. The error carries the full
// path in strict mode and only the last component in tolerant mode, so "/BodyText/Section0"
// becomes "Section0".
std::expected<size_t, CfbError> CfbStreams::stream_index(std::string_view path) const {
    auto index = file_.find(path);
    // The tolerant reader takes whatever entry bears the name; reading
    // tells whether it is a stream.
    if (!index || (!tolerant() && file_.entries()[*index].object_type != platform::CfbObjectType::Stream))
        return std::unexpected(CfbError{CfbError::StreamNotFound{std::string(tolerant() ? last_component(path) : path)}});
    return *index;
}

std::expected<std::vector<uint8_t>, CfbError> CfbStreams::read(std::string_view path, uint64_t limit) const {
    auto index = stream_index(path);
    if (!index) return std::unexpected(std::move(index.error()));
    // One byte more than the limit is requested so that a stream of exactly `limit` bytes can be
    // told from a longer one: with a limit of 10, a longer stream yields 11 bytes and fails below.
    // kNoLimit means no bound and is passed on without the addition.
    auto bytes = file_.read(*index, limit == base::kNoLimit ? base::kNoLimit : limit + 1);
    if (!bytes) {
        return std::unexpected(CfbError{CfbError::StreamError{
            fmt::format("{}: {}", tolerant() ? last_component(path) : path, bytes.error())}});
    }
    if (bytes->size() > limit) return limit_exceeded(limit);
    return std::move(*bytes);
}

std::expected<platform::CfbStreamBytes, CfbError> CfbStreams::read_in_place(std::string_view path,
                                                                            uint64_t limit) const {
    auto index = stream_index(path);
    if (!index) return std::unexpected(std::move(index.error()));
    auto bytes = file_.read_in_place(*index, limit == base::kNoLimit ? base::kNoLimit : limit + 1);
    if (!bytes) {
        return std::unexpected(CfbError{CfbError::StreamError{
            fmt::format("{}: {}", tolerant() ? last_component(path) : path, bytes.error())}});
    }
    if (bytes->bytes().size() > limit) return limit_exceeded(limit);
    return std::move(*bytes);
}

std::optional<uint64_t> CfbStreams::stored_size(std::string_view path) const {
    auto index = stream_index(path);
    if (!index) return std::nullopt;
    // This is the size the directory claims, which can be more than a read yields;
    // read_stream_checked relies on that difference to notice a cut stream.
    return file_.entries()[*index].size;
}

std::vector<std::string> CfbStreams::stream_paths() const {
    std::vector<std::string> out;
    for (const auto& e : file_.walk()) {
        if (e.object_type != platform::CfbObjectType::Stream) continue;
        std::string p = e.path;
        std::replace(p.begin(), p.end(), '\\', '/');
        out.push_back(std::move(p));
    }
    return out;
}

// The null result doubles as the mode flag: StreamContainer::tolerant() is defined by it, and with
// it the lookup rule and the names in errors.
const platform::CompoundFile* CfbStreams::tree() const {
    return file_.mode() == platform::CfbMode::Strict ? &file_ : nullptr;
}

void CfbStreams::retain_subtree(std::string_view path) { file_.retain_subtree(path); }

// The result is a view into the argument and lives no longer than it. A path without a slash is
// returned whole.
std::string_view CfbStreams::last_component(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::expected<CfbStreams, CfbError> open_cfb(std::span<const uint8_t> bytes, platform::CfbMode mode) {
    return open_as(bytes, mode);
}

std::expected<CfbStreams, CfbError> open_cfb(platform::SharedSpan bytes,
                                            platform::CfbMode mode) {
    return open_as(std::move(bytes), mode);
}

std::expected<std::vector<uint8_t>, CfbError> decompress_stream_limited(std::span<const uint8_t> bytes,
                                                                        uint64_t limit, std::string* incomplete) {
    bool ended = true;
    auto inflated = base::inflate_raw_or_zlib(bytes, limit, &ended);
    if (inflated) {
        // Deflate data that stops early is still a success with the bytes decoded so far; a caller
        // that passes no `incomplete` cannot tell.
        if (!ended && incomplete && incomplete->empty())
            *incomplete = fmt::format("압축 데이터가 끝나기 전에 잘림 ({}바이트까지 풂)", inflated->size());
        return std::move(*inflated);
    }
    if (inflated.error().over_limit) return limit_exceeded(limit);
    return std::unexpected(CfbError{CfbError::DecompressError{std::move(inflated.error().text)}});
}

std::expected<std::vector<uint8_t>, CfbError> read_doc_info_stream(const StreamContainer& cfb, bool compressed,
                                                                   size_t limit, std::string* incomplete) {
    return read_stream_checked(cfb, "/DocInfo", compressed, limit, incomplete);
}

// Counting stops at the first gap: with sections 0, 1 and 3 present the result is 2. Each number
// may lie at either place, and the bound keeps the counter from wrapping.
uint32_t count_section_streams(const StreamContainer& cfb) {
    uint32_t n = 0;
    while (n < std::numeric_limits<uint32_t>::max() &&
           (cfb.has_stream(fmt::format("/BodyText/Section{}", n)) || cfb.has_stream(fmt::format("/Section{}", n))))
        ++n;
    return n;
}

std::expected<std::vector<uint8_t>, CfbError> read_section_stream(const StreamContainer& cfb, uint32_t index,
                                                                  bool compressed, size_t limit,
                                                                  std::string* incomplete) {
    const std::string in_body = fmt::format("/BodyText/Section{}", index);
    const std::string at_root = fmt::format("/Section{}", index);
    // The stream under BodyText wins when both places hold the same number. If it then fails to
    // read, that error is returned and the root one is not tried.
    if (cfb.has_stream(in_body)) return read_stream_checked(cfb, in_body, compressed, limit, incomplete);
    if (cfb.has_stream(at_root)) return read_stream_checked(cfb, at_root, compressed, limit, incomplete);
    return std::unexpected(CfbError{CfbError::StreamNotFound{fmt::format("Section{}", index)}});
}

}  // namespace drel::parser

#include "model/bin_data_resolvers.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>

#include <fmt/format.h>

#include "base/inflate.h"
#include "platform/cfb.h"
#include "platform/zip_reader.h"

namespace drel::model {

namespace {

constexpr std::array<uint8_t, 8> kCfbSignature = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::string_view kBinDataStorage = "/BinData";

// The output cap for a limit: limit + 1 so that "more than the limit" is
// seen, no cap when that overflows.
uint64_t cap_for(uint64_t limit) {
    return limit == std::numeric_limits<uint64_t>::max() ? base::kNoLimit : limit + 1;
}

void warn(std::string_view line) {
    std::fputs(std::string(line).append("\n").c_str(), stderr);
}

}  // namespace

// ---- Decoding ---------------------------------------------------------------

namespace {

// One inflate attempt. Input that runs out before the stream ends keeps what
// was decoded (a truncated stream), but a "stream" that yields nothing at all
// before the input runs out was not deflate data: that counts as an error,
// so that short stored items fall back to their stored bytes.
std::expected<base::Inflated, std::string> inflate_attempt(std::span<const uint8_t> stored,
                                                           base::InflateFormat format, uint64_t cap) {
    auto r = base::inflate(stored, format, cap);
    if (r && !r->stream_end && !r->limit_reached && r->bytes.empty() && !stored.empty()) {
        return std::unexpected(std::string("incomplete deflate data"));
    }
    return r;
}

}  // namespace

std::expected<Bytes, CfbError> decompress_stream_limited(std::span<const uint8_t> stored, uint64_t limit) {
    const uint64_t cap = cap_for(limit);
    bool over = false;
    auto raw = inflate_attempt(stored, base::InflateFormat::Raw, cap);
    if (raw) {
        if (raw->bytes.size() <= limit) return std::move(raw->bytes);
        over = true;
    }
    auto zlib = inflate_attempt(stored, base::InflateFormat::Zlib, cap);
    if (zlib) {
        if (zlib->bytes.size() <= limit) return std::move(zlib->bytes);
        over = true;
    }
    if (over) return std::unexpected(CfbError{CfbError::LimitExceeded{size_t(std::min<uint64_t>(limit, SIZE_MAX))}});
    return std::unexpected(CfbError{CfbError::DecompressError{zlib.error()}});
}

void strip_ole_length_prefix(Bytes& bytes) {
    if (bytes.size() < 12) return;
    if (std::equal(kCfbSignature.begin(), kCfbSignature.end(), bytes.begin())) return;
    if (!std::equal(kCfbSignature.begin(), kCfbSignature.end(), bytes.begin() + 4)) return;
    bytes.erase(bytes.begin(), bytes.begin() + 4);
}

std::optional<Bytes> decode_bin_data_stream(std::span<const uint8_t> stored, uint64_t limit, bool is_storage) {
    Bytes bytes;
    auto inflated = decompress_stream_limited(stored, limit);
    if (inflated) {
        bytes = std::move(*inflated);
    } else if (std::holds_alternative<CfbError::LimitExceeded>(inflated.error().value)) {
        return std::nullopt;
    } else {
        // Not deflate data: the item is stored as it is.
        if (stored.size() > limit) return std::nullopt;
        bytes.assign(stored.begin(), stored.end());
    }
    if (is_storage) strip_ole_length_prefix(bytes);
    if (bytes.size() > limit) return std::nullopt;
    return bytes;
}

// ---- HWP 5 ------------------------------------------------------------------

Hwp5BinResolverBase::Hwp5BinResolverBase(std::string_view type_name, std::string_view failure_words,
                                         const std::vector<std::string>& ole_streams,
                                         BinDataCompressionMap compression)
    : type_name_(type_name), failure_words_(failure_words) {
    items_.reserve(compression.size() + ole_streams.size());
    for (auto& [name, compressed] : compression) items_.push_back({name, compressed, false});
    for (const std::string& name : ole_streams) items_.push_back({name, false, true});
    // One entry a name: its compression from the map, storage when listed.
    std::stable_sort(items_.begin(), items_.end(), [](const ItemFlags& a, const ItemFlags& b) { return a.name < b.name; });
    std::vector<ItemFlags> merged;
    merged.reserve(items_.size());
    for (ItemFlags& f : items_) {
        if (!merged.empty() && merged.back().name == f.name) {
            merged.back().storage = merged.back().storage || f.storage;
            continue;
        }
        merged.push_back(std::move(f));
    }
    items_ = std::move(merged);
}

const Hwp5BinResolverBase::ItemFlags* Hwp5BinResolverBase::flags(std::string_view name) const {
    auto it = std::lower_bound(items_.begin(), items_.end(), name,
                               [](const ItemFlags& f, std::string_view key) { return f.name < key; });
    return it != items_.end() && it->name == name ? &*it : nullptr;
}

bool Hwp5BinResolverBase::is_ole_stream(std::string_view name) const {
    const ItemFlags* f = flags(name);
    return f && f->storage;
}

bool Hwp5BinResolverBase::is_compressed(std::string_view name) const {
    const ItemFlags* f = flags(name);
    return f && f->compressed;
}

std::string Hwp5BinResolverBase::debug_text() const {
    const auto storages = std::count_if(items_.begin(), items_.end(), [](const ItemFlags& f) { return f.storage; });
    return fmt::format("{} {{ ole_streams: {} }}", type_name_, storages);
}

Bytes Hwp5BinResolverBase::load(std::string_view name) const {
    auto fail = [&](const CfbError& e) {
        warn(fmt::format("경고: BinData '{}' {}: {}", name, failure_words_, to_string(e)));
        return Bytes{};
    };
    auto stored = read_stream("/BinData/" + std::string(name));
    if (!stored) return fail(stored.error());
    // Whole-item loads are still bounded: a small stream must not be able to
    // inflate without end.
    Bytes bytes;
    auto inflated = decompress_stream_limited(*stored, load_limit_);
    if (inflated) {
        bytes = std::move(*inflated);
    } else if (std::holds_alternative<CfbError::LimitExceeded>(inflated.error().value)) {
        return fail(inflated.error());
    } else {
        bytes = std::move(*stored);
    }
    if (is_ole_stream(name)) strip_ole_length_prefix(bytes);
    return bytes;
}

std::optional<Bytes> Hwp5BinResolverBase::load_limited(std::string_view name, uint64_t limit) const {
    auto stored = read_item_limited(name, limit);
    if (!stored) return std::nullopt;
    return decode_bin_data_stream(*stored, limit, is_ole_stream(name));
}

std::optional<RawBinData> Hwp5BinResolverBase::read_raw(std::string_view name) const {
    auto stored = read_stream("/BinData/" + std::string(name));
    if (!stored) return std::nullopt;
    return RawBinData{std::move(*stored), is_compressed(name)};
}

std::expected<Bytes, CfbError> read_bin_data_stream_limited(const platform::CompoundFile& container,
                                                            std::string_view name, uint64_t limit) {
    const std::string path = "/BinData/" + std::string(name);
    if (!container.is_stream(path)) return std::unexpected(CfbError{CfbError::StreamNotFound{path}});
    auto bytes = container.read(path, cap_for(limit));
    if (!bytes) return std::unexpected(CfbError{CfbError::StreamError{path + ": " + bytes.error()}});
    if (bytes->size() > limit) {
        return std::unexpected(CfbError{CfbError::LimitExceeded{size_t(std::min<uint64_t>(limit, SIZE_MAX))}});
    }
    return std::move(*bytes);
}

namespace {

std::expected<Bytes, CfbError> read_strict_stream(const platform::CompoundFile& container, std::string_view path) {
    if (!container.is_stream(path)) return std::unexpected(CfbError{CfbError::StreamNotFound{std::string(path)}});
    auto bytes = container.read(path);
    if (!bytes) return std::unexpected(CfbError{CfbError::StreamError{std::string(path) + ": " + bytes.error()}});
    return std::move(*bytes);
}

std::expected<Bytes, CfbError> read_tolerant_stream(const platform::CompoundFile& container, std::string_view path) {
    auto index = container.find(path);
    if (!index) return std::unexpected(CfbError{CfbError::StreamNotFound{std::string(path)}});
    auto bytes = container.read(*index);
    if (!bytes) return std::unexpected(CfbError{CfbError::StreamError{std::string(path) + ": " + bytes.error()}});
    return std::move(*bytes);
}

template <class R>
std::expected<std::shared_ptr<R>, CfbError> open_resolver(std::span<const uint8_t> file, platform::CfbMode mode,
                                                         const std::vector<BinDataEntry>& entries, bool compressed) {
    auto container = platform::CompoundFile::open(file, mode);
    if (!container) return std::unexpected(CfbError{CfbError::OpenError{container.error()}});
    return std::make_shared<R>(std::move(*container), bin_data_ole_streams(entries),
                               build_bin_data_compression_map(entries, compressed));
}

}  // namespace

Hwp5BinResolver::Hwp5BinResolver(platform::CompoundFile container, const std::vector<std::string>& ole_streams,
                                 BinDataCompressionMap compression)
    : Hwp5BinResolverBase("Hwp5BinResolver", "로드 실패", ole_streams, std::move(compression)),
      container_(std::make_unique<platform::CompoundFile>(std::move(container))) {
    // Items are read by path under "/BinData" only: the rest of the directory
    // and of the FAT need not stay for the document's lifetime.
    container_->retain_subtree(kBinDataStorage);
}

Hwp5BinResolver::~Hwp5BinResolver() = default;

std::expected<std::shared_ptr<Hwp5BinResolver>, CfbError> Hwp5BinResolver::open(
    std::span<const uint8_t> file, const std::vector<BinDataEntry>& entries, bool doc_compressed) {
    return open_resolver<Hwp5BinResolver>(file, platform::CfbMode::Strict, entries, doc_compressed);
}

std::expected<Bytes, CfbError> Hwp5BinResolver::read_stream(std::string_view path) const {
    std::lock_guard lock(mutex_);
    return read_strict_stream(*container_, path);
}

std::expected<Bytes, CfbError> Hwp5BinResolver::read_item_limited(std::string_view name, uint64_t limit) const {
    std::lock_guard lock(mutex_);
    return read_bin_data_stream_limited(*container_, name, limit);
}

LenientHwp5BinResolver::LenientHwp5BinResolver(platform::CompoundFile container,
                                               const std::vector<std::string>& ole_streams,
                                               BinDataCompressionMap compression)
    : Hwp5BinResolverBase("LenientHwp5BinResolver", "로드 실패 (lenient)", ole_streams, std::move(compression)),
      container_(std::make_unique<platform::CompoundFile>(std::move(container))) {}

LenientHwp5BinResolver::~LenientHwp5BinResolver() = default;

std::expected<std::shared_ptr<LenientHwp5BinResolver>, CfbError> LenientHwp5BinResolver::open(
    std::span<const uint8_t> file, const std::vector<BinDataEntry>& entries, bool doc_compressed) {
    return open_resolver<LenientHwp5BinResolver>(file, platform::CfbMode::Tolerant, entries, doc_compressed);
}

std::expected<Bytes, CfbError> LenientHwp5BinResolver::read_stream(std::string_view path) const {
    return read_tolerant_stream(*container_, path);
}

std::expected<Bytes, CfbError> LenientHwp5BinResolver::read_item_limited(std::string_view name,
                                                                          uint64_t limit) const {
    // The tolerant reader reads the whole stream, then applies the limit.
    auto bytes = read_tolerant_stream(*container_, "/BinData/" + std::string(name));
    if (!bytes) return bytes;
    if (bytes->size() > limit) {
        return std::unexpected(CfbError{CfbError::LimitExceeded{size_t(std::min<uint64_t>(limit, SIZE_MAX))}});
    }
    return bytes;
}

// ---- HWPX -------------------------------------------------------------------

HwpxBinResolver::HwpxBinResolver(EntryReader read_entry) : read_entry_(std::move(read_entry)) {}

HwpxBinResolver::HwpxBinResolver(platform::ZipArchive archive) {
    auto shared = std::make_shared<platform::ZipArchive>(std::move(archive));
    read_entry_ = [shared](std::string_view name, uint64_t limit) {
        return read_zip_entry_bytes(*shared, name, limit);
    };
}

std::expected<Bytes, HwpxError> read_zip_entry_bytes(platform::ZipArchive& archive, std::string_view name,
                                                     uint64_t limit) {
    auto bytes = archive.read(name, limit);
    if (bytes) return std::move(*bytes);
    if (bytes.error().kind == platform::ZipReadErrorKind::Missing) {
        return std::unexpected(HwpxError{HwpxError::MissingFile{fmt::format("{}: {}", name, bytes.error().message)}});
    }
    return std::unexpected(HwpxError{HwpxError::ZipError{fmt::format("{} 읽기 실패: {}", name, bytes.error().message)}});
}

std::string HwpxBinResolver::debug_text() const { return "HwpxBinResolver"; }

std::optional<Bytes> HwpxBinResolver::load_limited(std::string_view name, uint64_t limit) const {
    std::lock_guard lock(mutex_);
    if (!read_entry_) return std::nullopt;
    auto bytes = read_entry_(name, limit);
    if (!bytes) return std::nullopt;
    if (bytes->size() > limit) return std::nullopt;
    return std::move(*bytes);
}

Bytes HwpxBinResolver::load(std::string_view name) const {
    std::expected<Bytes, HwpxError> bytes = std::unexpected(HwpxError{HwpxError::MissingFile{std::string(name)}});
    {
        std::lock_guard lock(mutex_);
        if (read_entry_) bytes = read_entry_(name, kBinDataLoadLimit);
    }
    if (!bytes) {
        warn(fmt::format("경고: BinData '{}' 로드 실패: {}", name, to_string(bytes.error())));
        return {};
    }
    return std::move(*bytes);
}

// ---- In memory --------------------------------------------------------------

void InMemoryBinResolver::add(std::string name, Bytes bytes) {
    items_[std::move(name)] = make_shared_bytes(std::move(bytes));
}

std::string InMemoryBinResolver::debug_text() const { return fmt::format("InMemoryBinResolver {{ items: {} }}", items_.size()); }

SharedBytes InMemoryBinResolver::find(std::string_view name) const {
    auto it = items_.find(std::string(name));
    return it == items_.end() ? nullptr : it->second;
}

Bytes InMemoryBinResolver::load(std::string_view name) const {
    SharedBytes b = find(name);
    return b ? *b : Bytes{};
}

SharedBytes InMemoryBinResolver::load_shared(std::string_view name) const {
    SharedBytes b = find(name);
    return b ? b : make_shared_bytes({});
}

std::optional<Bytes> InMemoryBinResolver::load_limited(std::string_view name, uint64_t limit) const {
    SharedBytes b = find(name);
    if (!b || b->size() > limit) return std::nullopt;
    return *b;
}

SharedBytes InMemoryBinResolver::load_limited_shared(std::string_view name, uint64_t limit) const {
    SharedBytes b = find(name);
    return b && b->size() <= limit ? b : nullptr;
}

std::optional<Bytes> InMemoryBinResolver::cached(std::string_view name) const {
    SharedBytes b = find(name);
    if (!b) return std::nullopt;
    return *b;
}

}  // namespace drel::model

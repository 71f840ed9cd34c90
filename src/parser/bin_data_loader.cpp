/*
 * Finds the embedded item streams under "/BinData" and decodes them when they are asked for.
 * load_bin_data first reads the streams to learn which exist and which are damaged, then moves the
 * container into one resolver that the lazy items share. A later request reads the stored bytes
 * under the resolver's lock, tries to inflate them, falls back to the stored bytes when they are
 * not deflate data, and drops the length prefix of storage items. Measuring follows the same steps
 * as decoding, so both must change together.
 */
#include "parser/bin_data_loader.h"
#include "base/warnings.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <unordered_set>

#include <fmt/format.h>

namespace drel::parser {
namespace {

using model::Bytes;
using model::CfbError;

constexpr std::array<uint8_t, 8> kCfbSignature = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

std::string item_path(std::string_view name) { return "/BinData/" + std::string(name); }

// The extension an item's content carries: what follows "BINxxxx." in its
// stream name ("dat" or "OLE" for an entry without one).
std::string effective_extension(const std::string& stream_name) {
    // Cuts at the first dot, so "BIN0001.jpg" gives "jpg"; a name without a dot gives an empty
    // extension.
    const size_t dot = stream_name.find('.');
    return dot == std::string::npos ? std::string() : stream_name.substr(dot + 1);
}

}  // namespace

bool is_compound_file(std::span<const uint8_t> head) {
    // The size test comes first because std::equal reads eight bytes of `head` whatever its
    // length.
    return head.size() >= kCfbSignature.size() && std::equal(kCfbSignature.begin(), kCfbSignature.end(), head.begin());
}

bool has_ole_length_prefix(std::span<const uint8_t> head) {
    // Four length bytes plus the eight of the signature make 12.
    if (head.size() < 12) return false;
    // A signature at 0 means a bare file, whatever stands at 4; cutting four bytes off it would
    // destroy its header. The value of the length itself is not compared with the data.
    if (std::equal(kCfbSignature.begin(), kCfbSignature.end(), head.begin())) return false;
    return std::equal(kCfbSignature.begin(), kCfbSignature.end(), head.begin() + 4);
}

void strip_ole_length_prefix(Bytes& bytes) {
    // A second call changes nothing, since the signature then stands at 0.
    if (has_ole_length_prefix(bytes)) bytes.erase(bytes.begin(), bytes.begin() + 4);
}

bool holds_ole_compound_file(std::span<const uint8_t> head) {
    return is_compound_file(head) || has_ole_length_prefix(head);
}

Bytes ole_data_as_stored(std::span<const uint8_t> data) {
    Bytes out;
    // Data already behind its length is not a bare compound file, so it is copied unchanged and
    // never gets a second prefix. A size that does not fit a u32 is left without one too.
    if (!is_compound_file(data) || data.size() > 0xFFFFFFFFu) {
        out.assign(data.begin(), data.end());
        return out;
    }
    const auto n = static_cast<uint32_t>(data.size());
    out.reserve(data.size() + 4);
    // Lowest byte first: a size of 4608 (0x1200) is written as 00 12 00 00.
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(n >> shift));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::optional<uint64_t> measure_bin_data_stream(std::span<const uint8_t> stored, uint64_t limit, bool is_storage) {
    uint64_t size = 0;
    bool prefixed = false;
    auto measured = base::measure_raw_or_zlib(stored, limit);
    if (measured) {
        size = measured->size;
        // The prefix lies inside the compressed data, so it is looked for in the inflated head,
        // not in the stored bytes.
        prefixed = size >= 12 && has_ole_length_prefix(measured->head);
    } else if (measured.error().over_limit) {
        return std::nullopt;
    } else {
        if (stored.size() > limit) return std::nullopt;
        size = stored.size();
        // The min keeps first() within a stream shorter than 12 bytes, for which it would be
        // undefined.
        prefixed = has_ole_length_prefix(stored.first(std::min<size_t>(stored.size(), 12)));
    }
    // The limit has already been applied to the size with the prefix: with a limit of 100, a
    // storage item of 102 bytes is absent although 98 would remain.
    if (is_storage && prefixed) size -= 4;
    if (size > limit) return std::nullopt;
    return size;
}

std::optional<Bytes> decode_bin_data_stream(std::span<const uint8_t> stored, uint64_t limit, bool is_storage) {
    Bytes bytes;
    auto inflated = base::inflate_raw_or_zlib(stored, limit);
    if (inflated) {
        bytes = std::move(*inflated);
    } else if (inflated.error().over_limit) {
        return std::nullopt;
    } else {
        // Not deflate data: the item is stored as it is.
        if (stored.size() > limit) return std::nullopt;
        bytes.assign(stored.begin(), stored.end());
    }
    // Only after inflating can the prefix be seen. Other items keep their bytes even when a
    // signature happens to stand at 4.
    if (is_storage) strip_ole_length_prefix(bytes);
    if (bytes.size() > limit) return std::nullopt;
    return bytes;
}

Hwp5BinResolver::Hwp5BinResolver(std::unique_ptr<StreamContainer> container,
                                 const std::vector<std::string>& ole_streams, model::BinDataCompressionMap compression)
    : container_(std::move(container)) {
    // Items are read by path under "/BinData" only: the rest of the directory
    // and of the FAT need not stay for the document's lifetime.
    container_->retain_subtree("/BinData");
    items_.reserve(compression.size() + ole_streams.size());
    // Map entries go in before the listed storage names. The stable sort keeps that order among
    // equal names, so the entry that survives the merge is the one with the real compression flag.
    for (auto& [name, compressed] : compression) items_.push_back({name, compressed, false});
    for (const std::string& name : ole_streams) items_.push_back({name, false, true});
    // One entry a name: its compression from the map, storage when listed.
    std::stable_sort(items_.begin(), items_.end(), [](const ItemFlags& a, const ItemFlags& b) { return a.name < b.name; });
    std::vector<ItemFlags> merged;
    merged.reserve(items_.size());
    for (ItemFlags& f : items_) {
        if (!merged.empty() && merged.back().name == f.name) {
            // Only the storage flag is merged: {compressed, not storage} followed by {not
            // compressed, storage} becomes {compressed, storage}.
            merged.back().storage = merged.back().storage || f.storage;
            continue;
        }
        merged.push_back(std::move(f));
    }
    // Names are now sorted and unique, which the binary search in flags() relies on.
    items_ = std::move(merged);
}

Hwp5BinResolver::~Hwp5BinResolver() = default;

std::expected<std::shared_ptr<Hwp5BinResolver>, CfbError> Hwp5BinResolver::open(
    std::span<const uint8_t> file, const std::vector<model::BinDataEntry>& entries, bool doc_compressed,
    platform::CfbMode mode) {
    auto container = open_cfb(file, mode);
    if (!container) return std::unexpected(container.error());
    return std::make_shared<Hwp5BinResolver>(std::make_unique<CfbStreams>(std::move(*container)), model::bin_data_ole_streams(entries),
                                             model::build_bin_data_compression_map(entries, doc_compressed));
}

const Hwp5BinResolver::ItemFlags* Hwp5BinResolver::flags(std::string_view name) const {
    auto it = std::lower_bound(items_.begin(), items_.end(), name,
                               [](const ItemFlags& f, std::string_view key) { return f.name < key; });
    // lower_bound gives the first name not less than the key, so an unknown name may land on its
    // neighbour and needs the equality test.
    return it != items_.end() && it->name == name ? &*it : nullptr;
}

bool Hwp5BinResolver::is_ole_stream(std::string_view name) const {
    const ItemFlags* f = flags(name);
    return f && f->storage;
}

bool Hwp5BinResolver::is_compressed(std::string_view name) const {
    const ItemFlags* f = flags(name);
    return f && f->compressed;
}

std::expected<platform::CfbStreamBytes, CfbError> Hwp5BinResolver::read_item(std::string_view name,
                                                                             uint64_t limit) const {
    // The lock covers the container read alone; callers inflate after it is released, so a long
    // inflation does not hold up other reads.
    std::lock_guard lock(mutex_);
    return container_->read_in_place(item_path(name), limit);
}

std::string Hwp5BinResolver::debug_text() const {
    const auto storages = std::count_if(items_.begin(), items_.end(), [](const ItemFlags& f) { return f.storage; });
    return fmt::format("{}Hwp5BinResolver {{ ole_streams: {} }}", container_->tolerant() ? "Lenient" : "", storages);
}

// Failure gives empty bytes and a warning, so a caller cannot tell it from an empty item by the
// result. The compression flag is not consulted: inflating is tried on every item.
Bytes Hwp5BinResolver::load(std::string_view name) const {
    auto fail = [&](const CfbError& e) {
        base::warn(fmt::format("경고: BinData '{}' 로드 실패{}: {}", name, container_->tolerant() ? " (lenient)" : "",
                         to_string(e)));
        return Bytes{};
    };
    auto stored = read_item(name, base::kNoLimit);
    if (!stored) return fail(stored.error());
    // Whole-item loads are still bounded: a small stream must not be able to
    // inflate without end.
    Bytes bytes;
    auto inflated = decompress_stream_limited(stored->bytes(), load_limit_);
    if (inflated) {
        bytes = std::move(*inflated);
    } else if (std::holds_alternative<CfbError::LimitExceeded>(inflated.error().value)) {
        // Exceeding the limit must not reach the fallback below, which would return the still
        // compressed bytes as if they were the item.
        return fail(inflated.error());
    } else {
        bytes = std::move(*stored).take();
    }
    if (is_ole_stream(name)) strip_ole_length_prefix(bytes);
    return bytes;
}

std::optional<Bytes> Hwp5BinResolver::load_limited(std::string_view name, uint64_t limit) const {
    auto stored = read_item(name, limit);
    if (!stored) return std::nullopt;
    // The same limit bounds the stored read and the decoded result. Unlike load, failure is
    // reported as absence, without a warning.
    return decode_bin_data_stream(stored->bytes(), limit, is_ole_stream(name));
}

std::optional<uint64_t> Hwp5BinResolver::measure_limited(std::string_view name, uint64_t limit) const {
    auto stored = read_item(name, limit);
    if (!stored) return std::nullopt;
    return measure_bin_data_stream(stored->bytes(), limit, is_ole_stream(name));
}

std::optional<model::RawBinData> Hwp5BinResolver::read_raw(std::string_view name) const {
    auto stored = read_item(name, base::kNoLimit);
    if (!stored) return std::nullopt;
    // The bytes are neither inflated nor stripped of a length prefix; the flag tells the caller
    // which form they are in.
    return model::RawBinData{std::move(*stored).take(), is_compressed(name)};
}

std::vector<model::BinDataContent> load_bin_data(std::unique_ptr<StreamContainer> cfb,
                                                 const std::vector<model::BinDataEntry>& entries, bool compressed,
                                                 std::vector<model::ReadLoss>* losses) {
    // Taken now because `cfb` is moved into the resolver before the last loop, which still needs
    // the flag for its warnings.
    const bool tolerant = cfb->tolerant();
    std::unordered_set<std::string> present;
    for (const auto& entry : entries) {
        if (entry.data_type == model::BinDataType::Link) continue;
        std::string name = model::bin_data_stream_name(entry);
        if (!cfb->has_stream(item_path(name))) continue;
        // An item whose stream cannot be read whole is lost as surely as a
        // missing one: the strict reader refuses a broken chain, the
        // tolerant one serves what it holds.
        std::string reason;
        // Reads the whole stream just to test it; the bytes are dropped and fetched again on
        // demand.
        if (auto bytes = cfb->read_in_place(item_path(name)); !bytes) {
            reason = model::to_string(bytes.error());
        } else if (const auto stored = cfb->stored_size(item_path(name));
                   stored && bytes->bytes().size() < *stored) {
            // A tolerant read can succeed and still be short: 600 bytes read of a stored size of
            // 1000 is recorded as a loss.
            reason = fmt::format("스트림이 잘림: {}바이트 중 {}바이트만 읽음", *stored, bytes->bytes().size());
        }
        if (!reason.empty()) {
            base::warn(fmt::format("경고: BinData '{}' 손상{}: {}", name, tolerant ? " (lenient)" : "", reason));
            if (losses) losses->push_back({std::nullopt, item_path(name), std::move(reason)});
        }
        // A damaged item still counts as present, so it gets a lazy item as well as its loss
        // record.
        present.insert(std::move(name));
    }
    std::shared_ptr<Hwp5BinResolver> resolver;
    // With nothing present the resolver stays null, but then the loop below skips every entry and
    // no item is made with it.
    if (!present.empty())
        resolver = std::make_shared<Hwp5BinResolver>(std::move(cfb), model::bin_data_ole_streams(entries),
                                                     model::build_bin_data_compression_map(entries, compressed));
    std::vector<model::BinDataContent> out;
    for (const auto& entry : entries) {
        if (entry.data_type == model::BinDataType::Link) continue;
        const std::string name = model::bin_data_stream_name(entry);
        if (!present.contains(name)) {
            // Not a loss of its own: an entry no picture uses may have lost
            // its stream, and one a picture uses is missed where it is used.
            base::warn(fmt::format("경고: BinData '{}' 스트림 없음{}", name, tolerant ? " (lenient)" : ""));
            continue;
        }
        // Items keep the order of the entries. Two entries with the same stream name each get an
        // item under their own id.
        out.push_back(model::BinDataContent::lazy(entry.id, name, resolver, effective_extension(name)));
    }
    out.shrink_to_fit();  // kept for the document's lifetime
    return out;
}

}  // namespace drel::parser

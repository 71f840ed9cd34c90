#include "model/bin_data.h"

#include <fmt/format.h>

namespace drel::model {

// ---- SharedBufferCache ------------------------------------------------------

SharedBytes SharedBufferCache::find(std::string_view name) const {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(std::string(name));
    if (it == entries_.end()) return nullptr;
    return it->second.lock();
}

void SharedBufferCache::remember(std::string_view name, const SharedBytes& buffer) const {
    if (!buffer) return;
    std::lock_guard lock(mutex_);
    entries_[std::string(name)] = buffer;
    if (entries_.size() >= prune_at_) {
        std::erase_if(entries_, [](const auto& kv) { return kv.second.expired(); });
        prune_at_ = std::max<size_t>(64, entries_.size() * 2);
    }
}

// ---- BinDataResolver defaults -----------------------------------------------

SharedBytes BinDataResolver::load_shared(std::string_view name) const {
    if (SharedBytes live = shared_.find(name)) return live;
    SharedBytes b = make_shared_bytes(load(name));
    if (!b->empty()) shared_.remember(name, b);
    return b;
}

SharedBytes BinDataResolver::load_limited_shared(std::string_view name, uint64_t limit) const {
    if (SharedBytes live = shared_.find(name)) return live->size() <= limit ? live : nullptr;
    std::optional<Bytes> bytes = load_limited(name, limit);
    if (!bytes) return nullptr;
    SharedBytes b = make_shared_bytes(std::move(*bytes));
    if (!b->empty()) shared_.remember(name, b);
    return b;
}

uint64_t BinDataResolver::size(std::string_view name) const {
    if (SharedBytes live = shared_.find(name)) return live->size() <= kBinDataReadLimit ? live->size() : 0;
    return measure_limited(name, kBinDataReadLimit).value_or(0);
}

std::optional<uint64_t> BinDataResolver::measure_limited(std::string_view name, uint64_t limit) const {
    std::optional<Bytes> bytes = load_limited(name, limit);
    if (!bytes) return std::nullopt;
    return bytes->size();
}

bool BinDataResolver::is_empty(std::string_view name) const {
    if (SharedBytes live = shared_.find(name)) return live->empty() || live->size() > kBinDataReadLimit;
    std::optional<Bytes> bytes = load_limited(name, kBinDataReadLimit);
    return !bytes || bytes->empty();
}

std::optional<RawBinData> BinDataResolver::read_raw(std::string_view) const { return std::nullopt; }

std::optional<Bytes> BinDataResolver::cached(std::string_view) const { return std::nullopt; }

// ---- BinDataContent ---------------------------------------------------------

BinDataContent BinDataContent::in_memory(uint16_t id, Bytes bytes, std::string extension) {
    BinDataContent c;
    c.bin_data_id = id;
    c.data.value = BinDataPayload::InMemory{make_shared_bytes(std::move(bytes))};
    c.extension = std::move(extension);
    return c;
}

BinDataContent BinDataContent::lazy(uint16_t id, std::string stream_name,
                                    std::shared_ptr<const BinDataResolver> resolver, std::string extension) {
    BinDataContent c;
    c.bin_data_id = id;
    c.data.value = BinDataPayload::Lazy{std::move(stream_name), std::move(resolver)};
    c.extension = std::move(extension);
    return c;
}

namespace {

const Bytes& empty_bytes() {
    static const Bytes kEmpty;
    return kEmpty;
}

const Bytes& memory_of(const BinDataPayload::InMemory& m) { return m.bytes ? *m.bytes : empty_bytes(); }

}  // namespace

std::optional<Bytes> BinDataContent::bin_data_bytes_limited(uint64_t limit) const {
    if (auto* m = std::get_if<BinDataPayload::InMemory>(&data.value)) {
        const Bytes& b = memory_of(*m);
        if (b.size() > limit) return std::nullopt;
        return b;
    }
    const auto& lazy = std::get<BinDataPayload::Lazy>(data.value);
    if (!lazy.resolver) return std::nullopt;
    // A live shared buffer avoids decoding the item again.
    if (SharedBytes live = lazy.resolver->load_limited_shared(lazy.stream_name, limit)) return *live;
    return std::nullopt;
}

SharedBytes BinDataContent::bin_data_shared_bytes() const {
    if (auto* m = std::get_if<BinDataPayload::InMemory>(&data.value)) {
        return m->bytes ? m->bytes : make_shared_bytes({});
    }
    const auto& lazy = std::get<BinDataPayload::Lazy>(data.value);
    if (!lazy.resolver) return make_shared_bytes({});
    return lazy.resolver->load_shared(lazy.stream_name);
}

SharedBytes BinDataContent::bin_data_shared_bytes_limited(uint64_t limit) const {
    if (auto* m = std::get_if<BinDataPayload::InMemory>(&data.value)) {
        if (memory_of(*m).size() > limit) return nullptr;
        return m->bytes ? m->bytes : make_shared_bytes({});
    }
    const auto& lazy = std::get<BinDataPayload::Lazy>(data.value);
    if (!lazy.resolver) return nullptr;
    SharedBytes b = lazy.resolver->load_limited_shared(lazy.stream_name, limit);
    return b && b->size() <= limit ? b : nullptr;
}

std::optional<Bytes> BinDataContent::cached_bin_data_bytes() const {
    if (auto* m = std::get_if<BinDataPayload::InMemory>(&data.value)) return memory_of(*m);
    const auto& lazy = std::get<BinDataPayload::Lazy>(data.value);
    if (!lazy.resolver) return std::nullopt;
    return lazy.resolver->cached(lazy.stream_name);
}

uint64_t BinDataContent::bin_data_size() const {
    if (auto* m = std::get_if<BinDataPayload::InMemory>(&data.value)) return memory_of(*m).size();
    const auto& lazy = std::get<BinDataPayload::Lazy>(data.value);
    return lazy.resolver ? lazy.resolver->size(lazy.stream_name) : 0;
}

// ---- Naming -----------------------------------------------------------------

std::string bin_data_stream_name(uint16_t id, const std::optional<std::string>& extension, BinDataType type) {
    const std::string_view ext =
        extension ? std::string_view(*extension) : (type == BinDataType::Storage ? "OLE" : "dat");
    return fmt::format("BIN{:04X}.{}", id, ext);
}

std::string bin_data_stream_name(const BinDataEntry& entry) {
    return bin_data_stream_name(entry.id, entry.extension, entry.data_type);
}

BinDataCompressionMap build_bin_data_compression_map(const std::vector<BinDataEntry>& entries, bool doc_compressed) {
    BinDataCompressionMap map;
    for (const BinDataEntry& e : entries) {
        if (e.data_type == BinDataType::Link) continue;
        bool compressed = doc_compressed;
        if (e.compression == 1) compressed = true;
        if (e.compression == 2) compressed = false;
        map[bin_data_stream_name(e)] = compressed;
    }
    return map;
}

std::vector<std::string> bin_data_ole_streams(const std::vector<BinDataEntry>& entries) {
    std::vector<std::string> out;
    for (const BinDataEntry& e : entries) {
        if (e.data_type == BinDataType::Storage) out.push_back(bin_data_stream_name(e));
    }
    return out;
}

}  // namespace drel::model

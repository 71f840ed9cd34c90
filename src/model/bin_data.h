#pragma once
// Embedded binary items (pictures, OLE objects, fonts) and the resolver
// interface through which lazily held items are fetched from the container
// the document was read from.
//
// Items hand out shared immutable buffers: every holder of the same item's
// bytes shares one buffer (the resolver keeps weak references to what it
// handed out and returns a live buffer again instead of decoding anew).

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "model/common.h"
#include "model/doc_info.h"

namespace drel::model {

// Limit for item reads by layout, page output and the writers; also the
// largest item `size` and `is_empty` report.
inline constexpr uint64_t kBinDataReadLimit = 0x10000000;  // 256 MiB
// Limit of the "whole item" loads (`load`).
inline constexpr uint64_t kBinDataLoadLimit = 0x20000000;  // 512 MiB
// Limit for one embedded font file.
inline constexpr uint64_t kEmbeddedFontReadLimit = 0x2000000;  // 32 MiB

// The bytes of an item as stored in its container, with whether the item is
// stored compressed.
struct RawBinData {
    Bytes bytes;
    bool compressed = false;
};

// Remembers the buffers a resolver handed out (weakly), so that a second
// request for a live item returns the same buffer. Thread-safe.
class SharedBufferCache {
public:
    SharedBytes find(std::string_view name) const;
    void remember(std::string_view name, const SharedBytes& buffer) const;

private:
    mutable std::mutex mutex_;
    mutable std::unordered_map<std::string, std::weak_ptr<const Bytes>> entries_;
    mutable size_t prune_at_ = 64;
};

// Fetches item bytes by stream name. All items of one document share one
// resolver. No operation fails: a missing, unreadable or oversized item is
// absent (empty for `load`).
class BinDataResolver {
public:
    virtual ~BinDataResolver() = default;

    // Debugging text naming the resolver.
    virtual std::string debug_text() const = 0;

    // The whole item; empty when it cannot be read.
    virtual Bytes load(std::string_view name) const = 0;
    // `load` as a shared buffer (never null).
    virtual SharedBytes load_shared(std::string_view name) const;
    // The item, absent when missing, unreadable or longer than `limit`.
    virtual std::optional<Bytes> load_limited(std::string_view name, uint64_t limit) const = 0;
    // `load_limited` as a shared buffer; null when absent.
    virtual SharedBytes load_limited_shared(std::string_view name, uint64_t limit) const;
    // Decoded size; 0 when missing or longer than kBinDataReadLimit.
    virtual uint64_t size(std::string_view name) const;
    // Missing, longer than kBinDataReadLimit, or empty.
    virtual bool is_empty(std::string_view name) const;
    // The bytes as stored with their compression flag; absent by default.
    virtual std::optional<RawBinData> read_raw(std::string_view name) const;
    // Bytes already held by the resolver; absent by default.
    virtual std::optional<Bytes> cached(std::string_view name) const;

protected:
    // The decoded size of an item not held in memory, absent when it is
    // missing or longer than `limit`. By default the item is loaded to see;
    // a resolver that can tell without keeping the bytes says so here.
    virtual std::optional<uint64_t> measure_limited(std::string_view name, uint64_t limit) const;

    SharedBufferCache shared_;
};

// Where an item's bytes are.
struct BinDataPayload {
    // Bytes read eagerly (HWP 3, smart export, DOCX conversion).
    struct InMemory {
        SharedBytes bytes;  // null counts as empty
    };
    // Fetched on demand from the document's shared resolver.
    struct Lazy {
        std::string stream_name;
        std::shared_ptr<const BinDataResolver> resolver;
    };
    std::variant<InMemory, Lazy> value;
};

// One embedded binary item.
struct BinDataContent {
    uint16_t bin_data_id = 0;
    BinDataPayload data;
    std::string extension;  // "png", "jpg", …; HWP 5 without one: "dat" or "OLE"

    static BinDataContent in_memory(uint16_t id, Bytes bytes, std::string extension);
    static BinDataContent lazy(uint16_t id, std::string stream_name, std::shared_ptr<const BinDataResolver> resolver,
                               std::string extension);

    // A copy of the bytes when not longer than `limit`.
    std::optional<Bytes> bin_data_bytes_limited(uint64_t limit) const;
    // The bytes as a shared buffer (never null; empty when unreadable).
    SharedBytes bin_data_shared_bytes() const;
    // The shared buffer when not longer than `limit`; null otherwise.
    SharedBytes bin_data_shared_bytes_limited(uint64_t limit) const;
    // In-memory bytes, else what the resolver already holds.
    std::optional<Bytes> cached_bin_data_bytes() const;
    // The length (in memory) or the resolver's `size`.
    uint64_t bin_data_size() const;
};

// ---- HWP 5 item naming and decoding -----------------------------------------

// "BIN" + id as four upper-case hex digits + "." + extension; without an
// extension "dat" for an embedded item and "OLE" for a storage item.
std::string bin_data_stream_name(uint16_t id, const std::optional<std::string>& extension, BinDataType type);
std::string bin_data_stream_name(const BinDataEntry& entry);

using BinDataCompressionMap = std::unordered_map<std::string, bool>;
// Stream name → stored compressed, for every embedded or storage entry:
// mode 1 true, 2 false, otherwise the document's flag; later entries win.
BinDataCompressionMap build_bin_data_compression_map(const std::vector<BinDataEntry>& entries,
                                                     bool doc_compressed);
// The stream names of all storage (OLE) items.
std::vector<std::string> bin_data_ole_streams(const std::vector<BinDataEntry>& entries);

}  // namespace drel::model

#pragma once
// The embedded items of an HWP 5 file: one shared resolver over the file's
// container, and one lazily held item per embedded or storage entry whose
// stream exists. The bytes are fetched later, on demand, and decoded here.

#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/bin_data.h"
#include "model/document.h"
#include "parser/cfb_reader.h"

namespace drel::parser {

// The item bytes of a stored HWP 5 item stream: inflated when it inflates
// (absent when that exceeds `limit`), else the stored bytes; a storage item
// loses a 4-byte length before the compound-file signature; absent when
// longer than `limit`.
std::optional<model::Bytes> decode_bin_data_stream(std::span<const uint8_t> stored, uint64_t limit, bool is_storage);

// The size decode_bin_data_stream gives, without keeping the bytes.
std::optional<uint64_t> measure_bin_data_stream(std::span<const uint8_t> stored, uint64_t limit, bool is_storage);

// Whether the bytes start with a compound file's signature.
bool is_compound_file(std::span<const uint8_t> head);

// Whether the bytes are an embedded compound file behind a 4-byte length:
// its signature at 4, not at 0.
bool has_ole_length_prefix(std::span<const uint8_t> head);

// Drops a 4-byte length prefix in front of an embedded compound file.
void strip_ole_length_prefix(model::Bytes& bytes);

// Whether the bytes are the compound file of an OLE object, bare (as a
// storage item holds it once read) or behind its length (as the files
// store it).
bool holds_ole_compound_file(std::span<const uint8_t> head);

// The stored form of an OLE object's data: a bare compound file gets its
// length in front as a u32; anything else is returned as it is.
model::Bytes ole_data_as_stored(std::span<const uint8_t> data);

// Items read from "/BinData/<name>" of the file's container, which is the
// resolver's own (sharing the file bytes) and sits behind a lock; it keeps
// only what reading under "/BinData" needs, so items read exactly as
// through the whole container.
class Hwp5BinResolver final : public model::BinDataResolver {
public:
    Hwp5BinResolver(std::unique_ptr<StreamContainer> container, const std::vector<std::string>& ole_streams,
                    model::BinDataCompressionMap compression);
    ~Hwp5BinResolver() override;

    // Opens a container over the file bytes and builds the storage names
    // and compression map from the DocInfo entries.
    static std::expected<std::shared_ptr<Hwp5BinResolver>, model::CfbError> open(
        std::span<const uint8_t> file, const std::vector<model::BinDataEntry>& entries, bool doc_compressed,
        platform::CfbMode mode = platform::CfbMode::Strict);

    // Whether the item is a storage (OLE) item, whose bytes lose a length
    // prefix in front of the embedded compound file.
    bool is_ole_stream(std::string_view name) const;
    // Whether the item is stored compressed (false for unknown names).
    bool is_compressed(std::string_view name) const;

    // The most bytes a whole-item `load` inflates to (kBinDataLoadLimit);
    // an item that inflates further loads as empty with a warning.
    uint64_t load_limit() const { return load_limit_; }
    void set_load_limit(uint64_t limit) { load_limit_ = limit; }

    std::string debug_text() const override;
    model::Bytes load(std::string_view name) const override;
    std::optional<model::Bytes> load_limited(std::string_view name, uint64_t limit) const override;
    std::optional<model::RawBinData> read_raw(std::string_view name) const override;

protected:
    // Sizes an item by inflating it without keeping the bytes.
    std::optional<uint64_t> measure_limited(std::string_view name, uint64_t limit) const override;

private:
    // What the resolver knows of each item name, sorted by name (a few
    // bytes an item, kept for the document's lifetime).
    struct ItemFlags {
        std::string name;
        bool compressed = false;
        bool storage = false;
    };
    const ItemFlags* flags(std::string_view name) const;
    std::expected<platform::CfbStreamBytes, model::CfbError> read_item(std::string_view name, uint64_t limit) const;

    mutable std::mutex mutex_;
    std::unique_ptr<StreamContainer> container_;
    std::vector<ItemFlags> items_;
    uint64_t load_limit_ = model::kBinDataLoadLimit;
};

// The container goes over to the resolver; without any item to register no
// resolver is made and the container is simply dropped. An item whose
// stream is missing is warned of; one whose stream cannot be read or ends
// before the size the container's directory gives is warned of and appended
// to `losses` when given.
std::vector<model::BinDataContent> load_bin_data(std::unique_ptr<StreamContainer> cfb,
                                                 const std::vector<model::BinDataEntry>& entries, bool compressed,
                                                 std::vector<model::ReadLoss>* losses = nullptr);

}  // namespace drel::parser

#pragma once
// The BinData resolvers: HWP 5 items in a compound file (strict and tolerant
// readers) and HWPX items in the ZIP package; plus the decoding rules that
// turn stored HWP 5 item bytes into item bytes.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/bin_data.h"
#include "model/errors.h"

namespace drel::platform {
class CompoundFile;
class ZipArchive;
}

namespace drel::model {

// ---- Decoding ---------------------------------------------------------------

// Inflates raw deflate, then zlib-wrapped, producing at most `limit` bytes
// (no cap for the largest value). LimitExceeded when either attempt yields
// more; DecompressError with the second decoder's text when both fail.
std::expected<Bytes, CfbError> decompress_stream_limited(std::span<const uint8_t> stored, uint64_t limit);

// The item bytes of a stored HWP 5 item stream: inflated when it inflates
// (absent when that exceeds `limit`), else the stored bytes; a storage item
// loses a 4-byte length before the compound-file signature; absent when
// longer than `limit`.
std::optional<Bytes> decode_bin_data_stream(std::span<const uint8_t> stored, uint64_t limit, bool is_storage);

// Drops a 4-byte length prefix in front of an embedded compound file.
void strip_ole_length_prefix(Bytes& bytes);

// ---- HWP 5 ------------------------------------------------------------------

// What the two HWP 5 resolvers share: the storage-item names, the
// compression map and the decoding; subclasses only read streams.
class Hwp5BinResolverBase : public BinDataResolver {
public:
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
    Bytes load(std::string_view name) const override;
    std::optional<Bytes> load_limited(std::string_view name, uint64_t limit) const override;
    std::optional<RawBinData> read_raw(std::string_view name) const override;

protected:
    Hwp5BinResolverBase(std::string_view type_name, std::string_view failure_words,
                        const std::vector<std::string>& ole_streams, BinDataCompressionMap compression);

    // The stream at `path` as stored.
    virtual std::expected<Bytes, CfbError> read_stream(std::string_view path) const = 0;
    // The stored item stream "/BinData/" + name for a limited load.
    virtual std::expected<Bytes, CfbError> read_item_limited(std::string_view name, uint64_t limit) const = 0;

private:
    // What the resolver knows of each item name, sorted by name (a few
    // bytes an item, kept for the document's lifetime).
    struct ItemFlags {
        std::string name;
        bool compressed = false;
        bool storage = false;
    };
    const ItemFlags* flags(std::string_view name) const;

    std::string type_name_;
    std::string failure_words_;
    std::vector<ItemFlags> items_;
    uint64_t load_limit_ = kBinDataLoadLimit;
};

// Items of an HWP 5 file read through the strict compound-file reader. The
// container is the resolver's own (sharing the file bytes) and sits behind a
// lock; it keeps only what reading under "/BinData" needs (see
// CompoundFile::retain_subtree), so items read exactly as through the whole
// container.
class Hwp5BinResolver final : public Hwp5BinResolverBase {
public:
    Hwp5BinResolver(platform::CompoundFile container, const std::vector<std::string>& ole_streams,
                    BinDataCompressionMap compression);
    ~Hwp5BinResolver() override;

    // Opens a strict container over the file bytes and builds the storage
    // names and compression map from the DocInfo entries.
    static std::expected<std::shared_ptr<Hwp5BinResolver>, CfbError> open(
        std::span<const uint8_t> file, const std::vector<BinDataEntry>& entries, bool doc_compressed);

protected:
    std::expected<Bytes, CfbError> read_stream(std::string_view path) const override;
    std::expected<Bytes, CfbError> read_item_limited(std::string_view name, uint64_t limit) const override;

private:
    mutable std::mutex mutex_;
    std::unique_ptr<platform::CompoundFile> container_;
};

// Items of an HWP 5 file read through the tolerant compound-file reader
// (entries found by their bare name anywhere in the container).
class LenientHwp5BinResolver final : public Hwp5BinResolverBase {
public:
    LenientHwp5BinResolver(platform::CompoundFile container, const std::vector<std::string>& ole_streams,
                           BinDataCompressionMap compression);
    ~LenientHwp5BinResolver() override;

    static std::expected<std::shared_ptr<LenientHwp5BinResolver>, CfbError> open(
        std::span<const uint8_t> file, const std::vector<BinDataEntry>& entries, bool doc_compressed);

protected:
    std::expected<Bytes, CfbError> read_stream(std::string_view path) const override;
    std::expected<Bytes, CfbError> read_item_limited(std::string_view name, uint64_t limit) const override;

private:
    std::unique_ptr<platform::CompoundFile> container_;
};

// Reads "/BinData/" + name from a strict container: StreamNotFound when
// there is no stream, StreamError ("<path>: <reason>") when it cannot be
// read, LimitExceeded when longer than `limit`.
std::expected<Bytes, CfbError> read_bin_data_stream_limited(const platform::CompoundFile& container,
                                                            std::string_view name, uint64_t limit);

// ---- HWPX -------------------------------------------------------------------

// Items of an HWPX package, read by ZIP entry name through the package
// reader. The reader function is called under the resolver's lock; it must
// fail with MissingFile ("<name>: <reason>") when the entry cannot be
// opened and ZipError ("<name> 읽기 실패: <reason>") when reading fails or
// the entry is longer than the limit. ZIP entries are inflated by it.
class HwpxBinResolver final : public BinDataResolver {
public:
    using EntryReader = std::function<std::expected<Bytes, HwpxError>(std::string_view name, uint64_t limit)>;

    explicit HwpxBinResolver(EntryReader read_entry);
    // Reads entries of the package itself (the resolver keeps the archive).
    explicit HwpxBinResolver(platform::ZipArchive archive);

    std::string debug_text() const override;
    Bytes load(std::string_view name) const override;
    std::optional<Bytes> load_limited(std::string_view name, uint64_t limit) const override;

private:
    mutable std::mutex mutex_;
    EntryReader read_entry_;
};

// Reads a ZIP entry of at most `limit` bytes: MissingFile "<name>: <reason>"
// when there is no such entry, ZipError "<name> 읽기 실패: <reason>" when it
// cannot be read or is longer than the limit.
std::expected<Bytes, HwpxError> read_zip_entry_bytes(platform::ZipArchive& archive, std::string_view name,
                                                     uint64_t limit);

// ---- In memory --------------------------------------------------------------

// Items held in memory by name (for documents built in memory and tests).
class InMemoryBinResolver final : public BinDataResolver {
public:
    void add(std::string name, Bytes bytes);

    std::string debug_text() const override;
    Bytes load(std::string_view name) const override;
    SharedBytes load_shared(std::string_view name) const override;
    std::optional<Bytes> load_limited(std::string_view name, uint64_t limit) const override;
    SharedBytes load_limited_shared(std::string_view name, uint64_t limit) const override;
    std::optional<Bytes> cached(std::string_view name) const override;

private:
    SharedBytes find(std::string_view name) const;
    std::unordered_map<std::string, SharedBytes> items_;
};

}  // namespace drel::model

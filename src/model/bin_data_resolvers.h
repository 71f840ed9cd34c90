#pragma once
// The BinData resolvers of HWPX items in the ZIP package and of items held
// in memory. (HWP 5 items are resolved by the HWP 5 reader.)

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
class ZipArchive;
}

namespace drel::model {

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

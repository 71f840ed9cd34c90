#include "model/bin_data_resolvers.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>

#include <fmt/format.h>

#include "base/warnings.h"
#include "platform/zip_reader.h"

namespace drel::model {

namespace {


}  // namespace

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
        base::warn(fmt::format("경고: BinData '{}' 로드 실패: {}", name, to_string(bytes.error())));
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

#include "platform/zip_reader.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include <fmt/format.h>
#include <zip.h>

namespace drel::platform {

struct ZipArchive::Impl {
    std::shared_ptr<const std::vector<uint8_t>> owned;  // keeps the bytes alive when owned
    zip_t* zip = nullptr;
    std::vector<std::string> names;                   // raw names, archive order
    std::unordered_map<std::string, size_t> by_name;  // first index of each name

    ~Impl() {
        if (zip) zip_discard(zip);
    }
};

namespace {

std::string libzip_error_text(zip_error_t* e) { return zip_error_strerror(e); }

std::expected<std::unique_ptr<ZipArchive::Impl>, std::string> open_impl(std::span<const uint8_t> bytes) {
    // libzip takes zero bytes for a new, empty archive; here they are nothing.
    if (bytes.empty()) return std::unexpected(std::string("Not a zip archive"));
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err);
    if (!src) {
        std::string msg = libzip_error_text(&err);
        zip_error_fini(&err);
        return std::unexpected(msg);
    }
    zip_t* z = zip_open_from_source(src, ZIP_RDONLY, &err);
    if (!z) {
        std::string msg = libzip_error_text(&err);
        zip_error_fini(&err);
        zip_source_free(src);
        return std::unexpected(msg);
    }
    zip_error_fini(&err);
    auto impl = std::make_unique<ZipArchive::Impl>();
    impl->zip = z;
    zip_int64_t n = zip_get_num_entries(z, 0);
    if (n < 0) n = 0;
    impl->names.reserve(static_cast<size_t>(n));
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* name = zip_get_name(z, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (!name) return std::unexpected(fmt::format("entry {} has no readable name: {}", i, zip_strerror(z)));
        impl->names.emplace_back(name);
        impl->by_name.emplace(impl->names.back(), static_cast<size_t>(i));
    }
    return impl;
}

}  // namespace

ZipArchive::ZipArchive(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ZipArchive::ZipArchive(ZipArchive&&) noexcept = default;
ZipArchive& ZipArchive::operator=(ZipArchive&&) noexcept = default;
ZipArchive::~ZipArchive() = default;

std::expected<ZipArchive, std::string> ZipArchive::open(std::shared_ptr<const std::vector<uint8_t>> bytes) {
    static const std::vector<uint8_t> kEmpty;
    std::span<const uint8_t> view = bytes ? std::span<const uint8_t>(*bytes) : std::span<const uint8_t>(kEmpty);
    auto impl = open_impl(view);
    if (!impl) return std::unexpected(impl.error());
    (*impl)->owned = std::move(bytes);
    return ZipArchive(std::move(*impl));
}

std::expected<ZipArchive, std::string> ZipArchive::open_borrowed(std::span<const uint8_t> bytes) {
    auto impl = open_impl(bytes);
    if (!impl) return std::unexpected(impl.error());
    return ZipArchive(std::move(*impl));
}

size_t ZipArchive::entry_count() const { return impl_->names.size(); }

std::string ZipArchive::entry_name(size_t index) const {
    return index < impl_->names.size() ? impl_->names[index] : std::string();
}

std::vector<std::string> ZipArchive::entry_names() const { return impl_->names; }

std::optional<size_t> ZipArchive::find(std::string_view name) const {
    auto it = impl_->by_name.find(std::string(name));
    if (it == impl_->by_name.end()) return std::nullopt;
    return it->second;
}

uint64_t ZipArchive::declared_size(size_t index) const {
    zip_stat_t st;
    zip_stat_init(&st);
    if (index >= impl_->names.size() || zip_stat_index(impl_->zip, index, 0, &st) != 0) return 0;
    return (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
}

std::expected<ZipEntryInfo, std::string> ZipArchive::entry_info(size_t index) const {
    if (index >= impl_->names.size()) return std::unexpected(std::string("no such entry in the archive"));
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(impl_->zip, index, 0, &st) != 0) return std::unexpected(std::string(zip_strerror(impl_->zip)));
    ZipEntryInfo info;
    if (st.valid & ZIP_STAT_COMP_METHOD) info.method = static_cast<uint16_t>(st.comp_method);
    if (st.valid & ZIP_STAT_ENCRYPTION_METHOD) info.encrypted = st.encryption_method != ZIP_EM_NONE;
    if (st.valid & ZIP_STAT_COMP_SIZE) info.compressed_size = st.comp_size;
    if (st.valid & ZIP_STAT_SIZE) info.size = st.size;
    return info;
}

std::string zip_method_name(uint16_t method) {
    switch (method) {
        case 0: return "Stored";
        case 1: return "Shrink";
        case 6: return "Implode";
        case 8: return "Deflated";
        case 9: return "Deflate64";
        case 12: return "Bzip2";
        case 14: return "Lzma";
        case 93: return "Zstd";
        case 95: return "Xz";
        case 99: return "Aes";
        default: return fmt::format("Unknown({})", method);
    }
}

void ZipArchive::set_inflate_budget(uint64_t bytes) { budget_ = bytes; }

std::expected<std::vector<uint8_t>, ZipReadError> ZipArchive::read(std::string_view name, uint64_t limit) {
    auto index = find(name);
    if (!index) return std::unexpected(ZipReadError{ZipReadErrorKind::Missing, "no such entry in the archive"});
    return read(*index, limit);
}

std::expected<std::vector<uint8_t>, ZipReadError> ZipArchive::read(size_t index, uint64_t limit) {
    return read_into<std::vector<uint8_t>>(index, limit);
}

std::expected<std::string, ZipReadError> ZipArchive::read_string(size_t index, uint64_t limit) {
    return read_into<std::string>(index, limit);
}

template <typename Buffer>
std::expected<Buffer, ZipReadError> ZipArchive::read_into(size_t index, uint64_t limit) {
    using K = ZipReadErrorKind;
    if (index >= impl_->names.size()) return std::unexpected(ZipReadError{K::Missing, "no such entry in the archive"});
    zip_t* z = impl_->zip;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z, index, 0, &st) != 0) return std::unexpected(ZipReadError{K::Corrupt, zip_strerror(z)});
    if ((st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method != ZIP_CM_STORE && st.comp_method != ZIP_CM_DEFLATE)
        return std::unexpected(
            ZipReadError{K::Corrupt, fmt::format("unsupported compression method {}", st.comp_method)});
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
        return std::unexpected(ZipReadError{K::Corrupt, "encrypted entry"});

    const uint64_t budget_left = budget_ > inflated_total_ ? budget_ - inflated_total_ : 0;
    const uint64_t allowed = std::min(limit, budget_left);
    // At most `allowed` + 1 bytes are ever inflated: one byte past what may
    // be kept is enough to know the entry is too large.
    const uint64_t cap = allowed == kZipNoLimit ? kZipNoLimit : allowed + 1;

    zip_file_t* f = zip_fopen_index(z, index, 0);
    if (!f) return std::unexpected(ZipReadError{K::Corrupt, zip_strerror(z)});

    Buffer out;
    uint64_t declared = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
    // Trust the declared size only up to what the caller accepts anyway.
    uint64_t first = declared < cap ? declared + 1 : cap;
    if (first != kZipNoLimit) out.reserve(static_cast<size_t>(first));
    std::optional<ZipReadError> failure;
    // Inflate in chunks and append, so memory follows the bytes that really
    // arrive, whatever the headers claim.
    std::vector<char> chunk(64u << 10);
    while (out.size() < cap) {
        size_t want = static_cast<size_t>(std::min<uint64_t>(chunk.size(), cap - out.size()));
        zip_int64_t got = zip_fread(f, chunk.data(), want);
        if (got < 0) {
            failure = ZipReadError{K::Corrupt, zip_file_strerror(f)};
            break;
        }
        if (got == 0) break;
        size_t n = static_cast<size_t>(got);
        if (out.size() + n > out.capacity()) {
            uint64_t grow = std::max<uint64_t>(uint64_t{out.capacity()} * 2, out.size() + n);
            out.reserve(static_cast<size_t>(std::min(grow, cap)));
        }
        out.insert(out.end(), chunk.data(), chunk.data() + n);
    }
    zip_fclose(f);
    inflated_total_ += out.size();
    if (out.size() > allowed) {
        if (out.size() > limit) return std::unexpected(ZipReadError{K::TooLarge, fmt::format("entry exceeds {} byte limit", limit)});
        return std::unexpected(
            ZipReadError{K::BudgetExhausted, fmt::format("archive inflate budget of {} bytes exhausted", budget_)});
    }
    if (failure) return std::unexpected(*failure);
    return out;
}

}  // namespace drel::platform

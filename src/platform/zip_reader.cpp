/*
 * Reads ZIP archives held in memory through libzip, whose functions are reached through a table
 * filled when the first archive is opened. The three open functions share one builder, which
 * checks the bytes, opens the handle and copies the entry names into a list and a lookup table; an
 * entry's index is its position in that list. Reads check the directory's facts first, then
 * inflate in chunks and charge what came out to the archive's running total. The bytes must
 * outlive the handle, since libzip reads from them in place.
 */
#include "platform/zip_reader.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include <fmt/format.h>
#include <zip.h>

#include "platform/lazy_library.h"

namespace drel::platform {

namespace {

// libzip (and the crypto library it pulls in) is opened when the first
// archive is; programs that never read a ZIP never map it.
#define DREL_ZIP_FUNCTIONS(X) \
    X(zip_discard) \
    X(zip_error_init) \
    X(zip_error_code_zip) \
    X(zip_error_strerror) \
    X(zip_error_fini) \
    X(zip_source_buffer_create) \
    X(zip_open_from_source) \
    X(zip_source_free) \
    X(zip_get_num_entries) \
    X(zip_get_name) \
    X(zip_strerror) \
    X(zip_stat_init) \
    X(zip_stat_index) \
    X(zip_get_error) \
    X(zip_fopen_index) \
    X(zip_fread) \
    X(zip_file_strerror) \
    X(zip_fclose) \
    X(zip_get_archive_comment) \
    X(zip_file_get_comment)

// The same list is expanded here with DREL_LAZY_MEMBER and in zip_library() with DREL_LAZY_SYMBOL,
// so a libzip function that new code calls through this struct has to be added to the list first.
struct ZipLibrary {
    DREL_ZIP_FUNCTIONS(DREL_LAZY_MEMBER)
};

// The loaded library, or why it could not be loaded.
const std::expected<ZipLibrary, std::string>& zip_library() {
    // A function-local static is set once, even when several threads arrive together. A failed
    // load is kept as well: later calls return the same error without trying again.
    static const std::expected<ZipLibrary, std::string> loaded = []() -> std::expected<ZipLibrary, std::string> {
        ZipLibrary api;
        if (auto ok = open_lazy_library(DREL_LIBZIP_SONAME, {DREL_ZIP_FUNCTIONS(DREL_LAZY_SYMBOL)}); !ok)
            return std::unexpected(std::move(ok.error()));
        return api;
    }();
    return loaded;
}

}  // namespace

// Held through a unique_ptr, so moving a ZipArchive leaves the handle, the names and the lookup
// table where they are.
struct ZipArchive::Impl {
    std::shared_ptr<const std::vector<uint8_t>> owned;  // keeps the bytes alive when owned
    const ZipLibrary* lib = nullptr;  // set before `zip`, which it closes
    zip_t* zip = nullptr;
    std::vector<std::string> names;                   // raw names, archive order
    std::unordered_map<std::string, size_t> by_name;  // first index of each name

    // The body runs before the members are destroyed, so `owned` still holds the bytes while
    // libzip lets go of them. zip_discard closes the archive without writing anything back.
    ~Impl() {
        if (zip) lib->zip_discard(zip);
    }
};

namespace {

// Sorts libzip's codes into the classes callers see. An encrypted entry opened without a password
// (ZIP_ER_NOPASSWD) counts as Unsupported; WrongPassword is kept for one that was tried. Codes not
// listed, such as ZIP_ER_NOZIP or ZIP_ER_CRC, fall to Invalid.
ZipFault fault_of(int code) {
    switch (code) {
        case ZIP_ER_READ:
        case ZIP_ER_SEEK:
        case ZIP_ER_MEMORY:
        case ZIP_ER_OPEN:
        case ZIP_ER_TELL:
        case ZIP_ER_INTERNAL: return ZipFault::Io;
        case ZIP_ER_COMPNOTSUPP:
        case ZIP_ER_ENCRNOTSUPP:
        case ZIP_ER_NOPASSWD:
        case ZIP_ER_OPNOTSUPP:
        case ZIP_ER_MULTIDISK: return ZipFault::Unsupported;
        case ZIP_ER_NOENT: return ZipFault::NotFound;
        case ZIP_ER_WRONGPASSWD: return ZipFault::WrongPassword;
        default: return ZipFault::Invalid;
    }
}

// The Impl returned owns the libzip handle but not the bytes: `owned` is still empty, and open()
// alone fills it afterwards.
std::expected<std::unique_ptr<ZipArchive::Impl>, ZipOpenError> open_impl(std::span<const uint8_t> bytes) {
    // libzip takes zero bytes for a new, empty archive; here they are nothing.
    if (bytes.empty()) return std::unexpected(ZipOpenError{ZipFault::Invalid, "Not a zip archive"});
    const auto& library = zip_library();
    // A library that cannot be loaded is Unsupported, not Invalid, so callers of open_classified()
    // can tell it from a damaged archive.
    if (!library) return std::unexpected(ZipOpenError{ZipFault::Unsupported, library.error()});
    const ZipLibrary* zl = &*library;
    zip_error_t err;
    zl->zip_error_init(&err);
    // The text of zip_error_strerror belongs to `err`, so it is copied into the result before
    // zip_error_fini releases it. Each path out of the opening steps ends `err` once, here or
    // after success.
    auto failure = [&err, zl] {
        ZipOpenError e{fault_of(zl->zip_error_code_zip(&err)), zl->zip_error_strerror(&err)};
        zl->zip_error_fini(&err);
        return std::unexpected(std::move(e));
    };
    // The 0 tells libzip not to free the buffer, which belongs to the caller or to `owned`.
    zip_source_t* src = zl->zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err);
    if (!src) return failure();
    // On success the archive takes over `src` and frees it when it is closed. On failure `src` is
    // still ours, which is why zip_source_free stands in that branch alone.
    zip_t* z = zl->zip_open_from_source(src, ZIP_RDONLY, &err);
    if (!z) {
        zl->zip_source_free(src);
        return failure();
    }
    zl->zip_error_fini(&err);
    auto impl = std::make_unique<ZipArchive::Impl>();
    // The handle goes into the Impl before the names are read, so the early return in the loop
    // closes it through ~Impl.
    impl->lib = zl;
    impl->zip = z;
    zip_int64_t n = zl->zip_get_num_entries(z, 0);
    // A negative count must not reach the casts below: -1 as a size_t would ask for the largest
    // possible reserve.
    if (n < 0) n = 0;
    impl->names.reserve(static_cast<size_t>(n));
    impl->by_name.reserve(static_cast<size_t>(n));
    for (zip_int64_t i = 0; i < n; ++i) {
        // ZIP_FL_ENC_RAW hands back the stored bytes without converting them to UTF-8, which is
        // what lets find() match names byte for byte.
        const char* name = zl->zip_get_name(z, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        // One unreadable name fails the whole archive. Skipping it would shift `names` against
        // libzip's own indices, which are used interchangeably from here on.
        if (!name)
            return std::unexpected(ZipOpenError{ZipFault::Invalid,
                                                fmt::format("entry {} has no readable name: {}", i, zl->zip_strerror(z))});
        impl->names.emplace_back(name);
        // emplace leaves an existing key alone. With "a.xml" at 0 and again at 3, the table keeps
        // 0, and the later entry is reached by index.
        impl->by_name.emplace(impl->names.back(), static_cast<size_t>(i));
    }
    return impl;
}

}  // namespace

ZipArchive::ZipArchive(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// The moves and the destructor are defaulted here because unique_ptr needs the full Impl to delete
// it. The budget and the running total go along with a move; the archive moved from has no Impl,
// so it may be destroyed or assigned to, but not read.
ZipArchive::ZipArchive(ZipArchive&&) noexcept = default;
ZipArchive& ZipArchive::operator=(ZipArchive&&) noexcept = default;
ZipArchive::~ZipArchive() = default;

std::expected<ZipArchive, std::string> ZipArchive::open(std::shared_ptr<const std::vector<uint8_t>> bytes) {
    static const std::vector<uint8_t> kEmpty;
    // A null pointer is treated as no bytes and so ends in the "Not a zip archive" error.
    std::span<const uint8_t> view = bytes ? std::span<const uint8_t>(*bytes) : std::span<const uint8_t>(kEmpty);
    // The span is taken before `bytes` is moved into the Impl. Moving a shared_ptr does not move
    // the vector, so libzip's view of it stays valid.
    auto impl = open_impl(view);
    if (!impl) return std::unexpected(std::move(impl.error().detail));
    (*impl)->owned = std::move(bytes);
    return ZipArchive(std::move(*impl));
}

std::expected<ZipArchive, std::string> ZipArchive::open_borrowed(std::span<const uint8_t> bytes) {
    auto impl = open_impl(bytes);
    if (!impl) return std::unexpected(std::move(impl.error().detail));
    return ZipArchive(std::move(*impl));
}

std::expected<ZipArchive, ZipOpenError> ZipArchive::open_classified(std::span<const uint8_t> bytes) {
    auto impl = open_impl(bytes);
    if (!impl) return std::unexpected(std::move(impl.error()));
    return ZipArchive(std::move(*impl));
}

size_t ZipArchive::entry_count() const { return impl_->names.size(); }

// An index past the end gives an empty string, which an entry with an empty name gives too;
// compare with entry_count() to tell them apart.
std::string ZipArchive::entry_name(size_t index) const {
    return index < impl_->names.size() ? impl_->names[index] : std::string();
}

std::vector<std::string> ZipArchive::entry_names() const { return impl_->names; }

std::optional<size_t> ZipArchive::find(std::string_view name) const {
    auto it = impl_->by_name.find(std::string(name));
    if (it == impl_->by_name.end()) return std::nullopt;
    return it->second;
}

// Gives 0 for an index out of range, for a failed lookup and for a size libzip does not know, so 0
// does not prove that the entry is empty.
uint64_t ZipArchive::declared_size(size_t index) const {
    const ZipLibrary* zl = impl_->lib;
    zip_stat_t st;
    zl->zip_stat_init(&st);
    if (index >= impl_->names.size() || zl->zip_stat_index(impl_->zip, index, 0, &st) != 0) return 0;
    return (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
}

bool ZipArchive::has_archive_comment() const {
    int len = 0;
    const char* c = impl_->lib->zip_get_archive_comment(impl_->zip, &len, ZIP_FL_ENC_RAW);
    return c != nullptr && len > 0;
}

bool ZipArchive::entry_has_comment(size_t index) const {
    if (index >= impl_->names.size()) return false;
    zip_uint32_t len = 0;
    const char* c = impl_->lib->zip_file_get_comment(impl_->zip, index, &len, ZIP_FL_ENC_RAW);
    return c != nullptr && len > 0;
}

// Accepts encrypted entries and methods that read() refuses, so that a caller can describe an
// entry it cannot read.
std::expected<ZipEntryInfo, std::string> ZipArchive::entry_info(size_t index) const {
    if (index >= impl_->names.size()) return std::unexpected(std::string("no such entry in the archive"));
    const ZipLibrary* zl = impl_->lib;
    zip_stat_t st;
    zl->zip_stat_init(&st);
    if (zl->zip_stat_index(impl_->zip, index, 0, &st) != 0) return std::unexpected(std::string(zl->zip_strerror(impl_->zip)));
    ZipEntryInfo info;
    // libzip marks in st.valid which fields it filled. A field without its bit keeps the default
    // from ZipEntryInfo, so an unknown method shows as 0.
    if (st.valid & ZIP_STAT_COMP_METHOD) info.method = static_cast<uint16_t>(st.comp_method);
    if (st.valid & ZIP_STAT_ENCRYPTION_METHOD) info.encrypted = st.encryption_method != ZIP_EM_NONE;
    if (st.valid & ZIP_STAT_COMP_SIZE) info.compressed_size = st.comp_size;
    if (st.valid & ZIP_STAT_SIZE) info.size = st.size;
    return info;
}

// Covers more methods than read() opens, which are 0 and 8. A code outside the list keeps its
// number: 98 gives "Unknown(98)".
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

// The running total is not reset, so bytes already inflated count against the new budget: after
// 600 bytes, a budget of 1000 leaves 400.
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

namespace {

// The directory's facts of an entry that read() can open: stored or
// deflated, not encrypted.
std::expected<zip_stat_t, ZipReadError> readable_stat(const ZipLibrary* zl, zip_t* z, size_t count, size_t index) {
    using K = ZipReadErrorKind;
    if (index >= count)
        return std::unexpected(ZipReadError{K::Missing, "no such entry in the archive", ZipFault::NotFound});
    zip_stat_t st;
    zl->zip_stat_init(&st);
    if (zl->zip_stat_index(z, index, 0, &st) != 0)
        return std::unexpected(ZipReadError{K::Unopenable, zl->zip_strerror(z), fault_of(zl->zip_error_code_zip(zl->zip_get_error(z)))});
    // libzip may be built with further methods. Refusing them here keeps the set of readable
    // entries the same whichever build is loaded.
    if ((st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method != ZIP_CM_STORE && st.comp_method != ZIP_CM_DEFLATE)
        return std::unexpected(ZipReadError{
            K::Unopenable, fmt::format("unsupported compression method {}", st.comp_method), ZipFault::Unsupported});
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
        return std::unexpected(ZipReadError{K::Unopenable, "encrypted entry", ZipFault::Unsupported});
    return st;
}

}  // namespace

// Leaves the running total alone, so probing entries uses up none of the inflate budget.
std::expected<void, ZipReadError> ZipArchive::open_entry(size_t index) const {
    const ZipLibrary* zl = impl_->lib;
    zip_t* z = impl_->zip;
    auto st = readable_stat(zl, z, impl_->names.size(), index);
    if (!st) return std::unexpected(std::move(st.error()));
    // The first stored byte, not inflated: the local header must lead to
    // data inside the archive. (Reading no further keeps the checksum, which
    // is tested at the end of the data, for read().)
    zip_file_t* f = zl->zip_fopen_index(z, index, ZIP_FL_COMPRESSED);
    auto failure = [&](const char* text) {
        return std::unexpected(ZipReadError{ZipReadErrorKind::Unopenable, text,
                                            fault_of(zl->zip_error_code_zip(zl->zip_get_error(z)))});
    };
    if (!f) return failure(zl->zip_strerror(z));
    char first = 0;
    const zip_int64_t got = zl->zip_fread(f, &first, 1);
    // The error text belongs to the open entry and has to be copied before zip_fclose.
    std::string error = got < 0 ? zl->zip_file_strerror(f) : "";
    zl->zip_fclose(f);
    // A count of 0, as for an entry without stored data, passes as success.
    if (got < 0) return failure(error.c_str());
    return {};
}

// Instantiated by read() and read_string() in this file, so the body need not be in the header.
// Another Buffer type has to offer reserve(), capacity(), size() and insertion of a char range at
// its end.
template <typename Buffer>
std::expected<Buffer, ZipReadError> ZipArchive::read_into(size_t index, uint64_t limit) {
    using K = ZipReadErrorKind;
    zip_t* z = impl_->zip;
    const ZipLibrary* zl = impl_->lib;
    auto readable = readable_stat(zl, z, impl_->names.size(), index);
    if (!readable) return std::unexpected(std::move(readable.error()));
    const zip_stat_t& st = *readable;

    // The total can stand one past the budget because of the probe byte, and plain subtraction
    // would then wrap. With a budget of 1000, 900 bytes used and a limit of 500, 100 are left:
    // `allowed` is 100 and `cap` 101.
    const uint64_t budget_left = budget_ > inflated_total_ ? budget_ - inflated_total_ : 0;
    // At most `allowed` bytes are kept, and at most `allowed` + 1 are ever
    // inflated: one byte past what may be kept shows the entry is too large.
    const uint64_t allowed = std::min(limit, budget_left);
    // Adding 1 to kZipNoLimit would wrap to 0 and the loop would read nothing.
    const uint64_t cap = allowed == kZipNoLimit ? kZipNoLimit : allowed + 1;

    zip_file_t* f = zl->zip_fopen_index(z, index, 0);
    if (!f)
        return std::unexpected(ZipReadError{K::Unopenable, zl->zip_strerror(z), fault_of(zl->zip_error_code_zip(zl->zip_get_error(z)))});

    constexpr uint64_t kMaxReserve = 16u << 20;     // what a header alone can make us reserve
    constexpr uint64_t kMaxStraightGrow = 1u << 30;  // larger allowances grow by doubling
    Buffer out;
    const uint64_t declared = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
    // A header claiming 4 GiB reserves 16 MiB at most; the rest has to be earned by data that
    // arrives.
    out.reserve(static_cast<size_t>(std::min({declared, allowed, kMaxReserve})));
    std::optional<ZipReadError> failure;
    uint64_t inflated = 0;
    // Inflate in chunks and append, so memory follows the bytes that really
    // arrive, whatever the headers claim.
    std::vector<char> chunk(64u << 10);
    // Data of exactly `allowed` bytes still gets one more read, which returns 0 at the end.
    // Reaching that end is also what makes libzip compare the checksum.
    while (inflated < cap) {
        size_t want = static_cast<size_t>(std::min<uint64_t>(chunk.size(), cap - inflated));
        zip_int64_t got = zl->zip_fread(f, chunk.data(), want);
        if (got < 0) {
            // Kept rather than returned, so that the entry is closed and its bytes are charged
            // first.
            failure = ZipReadError{K::Corrupt, zl->zip_file_strerror(f)};
            break;
        }
        if (got == 0) break;
        inflated += static_cast<uint64_t>(got);
        // The probe byte past the allowance stays in the chunk.
        const size_t keep = static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(got), allowed - out.size()));
        const uint64_t need = uint64_t{out.size()} + keep;
        // Within the declared size, capacity doubles but stops at that size: 100 MiB declared goes
        // through about 16, 32, 64 and 100. Beyond it, an allowance up to 1 GiB is reserved in one
        // step, and a larger one by doubling up to `allowed`.
        if (need > out.capacity()) {
            uint64_t next;
            if (need <= declared)
                next = std::min(declared, std::max<uint64_t>(uint64_t{out.capacity()} * 2, need));
            else if (allowed <= kMaxStraightGrow)
                next = allowed;  // the header lied or was not given: no second copy on the way up
            else
                next = std::min(allowed, std::max<uint64_t>(uint64_t{out.capacity()} * 2, need));
            out.reserve(static_cast<size_t>(next));
        }
        out.insert(out.end(), chunk.data(), chunk.data() + keep);
    }
    zl->zip_fclose(f);
    // Charged before any of the error returns, so failed reads use up the budget too.
    inflated_total_ += inflated;
    if (inflated > allowed) {
        // The caller's limit is named first when both are passed. With a limit of 100 and 50 left
        // in the budget, 51 inflated bytes give BudgetExhausted; with both at 50 they give
        // TooLarge.
        if (inflated > limit)
            return std::unexpected(ZipReadError{K::TooLarge, fmt::format("entry exceeds {} byte limit", limit)});
        return std::unexpected(
            ZipReadError{K::BudgetExhausted, fmt::format("archive inflate budget of {} bytes exhausted", budget_)});
    }
    if (failure) return std::unexpected(*failure);
    return out;
}

}  // namespace drel::platform

#pragma once
// ZIP archive reader over bytes in memory.
//
// Entries are found by their exact raw name (the bytes stored in the central
// directory, letter case included; the first of two equal names wins) and
// read whole, stored or deflated. Every read stops after limit + 1 bytes have
// been inflated, whatever sizes the headers claim, and each archive can carry
// a budget on all bytes inflated through it, so a small archive that would
// inflate to gigabytes, or one part read again and again, is stopped early
// with bounded memory and time.
//
// An archive is not thread-safe; share it behind a lock.

#include <cstdint>
#include <expected>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace drel::platform {

enum class ZipReadErrorKind : uint8_t {
    Missing,          // no entry of that name
    TooLarge,         // more bytes than the read's limit
    BudgetExhausted,  // the archive's inflate budget is used up
    Corrupt,          // the entry's data cannot be inflated, or its CRC is wrong
    Unopenable,       // the entry cannot be opened (encrypted, unsupported method, damaged header)
};

// The class of a failure of the ZIP layer, for callers that word it in their
// own terms.
enum class ZipFault : uint8_t {
    Io,             // reading the bytes failed, or memory ran out
    Invalid,        // the archive's structure is broken
    Unsupported,    // a feature the reader does not handle (encryption, a method)
    NotFound,       // no such entry
    WrongPassword,  // a password was given and is wrong
};

struct ZipReadError {
    ZipReadErrorKind kind = ZipReadErrorKind::Corrupt;
    std::string message;
    ZipFault fault = ZipFault::Invalid;
};

// Why an archive could not be opened: the class and the reader's own text.
struct ZipOpenError {
    ZipFault fault = ZipFault::Invalid;
    std::string detail;
};

// What the central directory says of one entry.
struct ZipEntryInfo {
    uint16_t method = 0;  // 0 stored, 8 deflated, ...
    bool encrypted = false;
    uint64_t compressed_size = 0;
    uint64_t size = 0;
};

// The name of a compression method as written in messages ("Stored",
// "Deflated", "Bzip2", ...; "Unknown(n)" for others).
std::string zip_method_name(uint16_t method);

inline constexpr uint64_t kZipNoLimit = std::numeric_limits<uint64_t>::max();

class ZipArchive {
public:
    // Opens an archive over shared bytes, which it keeps alive.
    static std::expected<ZipArchive, std::string> open(std::shared_ptr<const std::vector<uint8_t>> bytes);
    // Opens an archive over borrowed bytes that must outlive it.
    static std::expected<ZipArchive, std::string> open_borrowed(std::span<const uint8_t> bytes);
    // The same, telling the class of a failure apart from its text.
    static std::expected<ZipArchive, ZipOpenError> open_classified(std::span<const uint8_t> bytes);

    ZipArchive(ZipArchive&&) noexcept;
    ZipArchive& operator=(ZipArchive&&) noexcept;
    ~ZipArchive();

    size_t entry_count() const;
    // Raw name of the entry at an index (archive order).
    std::string entry_name(size_t index) const;
    // Raw names of all entries in archive order.
    std::vector<std::string> entry_names() const;
    // Index of the first entry with exactly this name.
    std::optional<size_t> find(std::string_view name) const;
    // Method, encryption and sizes of an entry; the reader's text when it
    // cannot be had.
    std::expected<ZipEntryInfo, std::string> entry_info(size_t index) const;
    // The size the central directory claims (not trusted for limits).
    uint64_t declared_size(size_t index) const;
    // Whether the archive, or one entry, carries a comment.
    bool has_archive_comment() const;
    bool entry_has_comment(size_t index) const;

    // Opens an entry and reads its first stored byte, inflating nothing:
    // fails as read() would for an encrypted entry or an unsupported method,
    // and when the local header leads outside the archive. (Neither checks
    // the local header's signature; the checksum is left for read().)
    std::expected<void, ZipReadError> open_entry(size_t index) const;

    // Reads a whole entry, inflating at most limit + 1 bytes. The buffer is
    // reserved for the declared size up to 16 MiB; once the data outgrows the
    // declared size it grows straight to what may be kept (when that is at
    // most 1 GiB), and the one byte past it that shows an entry too large is
    // never stored, so a lying header costs at most the limit in memory.
    std::expected<std::vector<uint8_t>, ZipReadError> read(size_t index, uint64_t limit = kZipNoLimit);
    std::expected<std::vector<uint8_t>, ZipReadError> read(std::string_view name, uint64_t limit = kZipNoLimit);
    // The same into a string (no second copy for text parts).
    std::expected<std::string, ZipReadError> read_string(size_t index, uint64_t limit = kZipNoLimit);

    // Caps the bytes inflated by all later reads together; a read that would
    // go past it fails with BudgetExhausted. Bytes inflated count whether the
    // read succeeds or not.
    void set_inflate_budget(uint64_t bytes);
    uint64_t inflated_total() const { return inflated_total_; }

    struct Impl;  // opaque

private:
    explicit ZipArchive(std::unique_ptr<Impl> impl);
    template <typename Buffer>
    std::expected<Buffer, ZipReadError> read_into(size_t index, uint64_t limit);

    std::unique_ptr<Impl> impl_;
    uint64_t budget_ = kZipNoLimit;
    uint64_t inflated_total_ = 0;
};

}  // namespace drel::platform

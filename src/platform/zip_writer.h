#pragma once
// Deterministic ZIP writer: stored and deflated entries in the order added,
// every timestamp fixed at 1980-01-01 00:00, no extra fields, so the same
// entries always give the same bytes. Names are stored as given (the UTF-8
// flag is set for names that are not plain ASCII). No ZIP64: more than 65,535
// entries or sizes and offsets from 4 GiB up make finish() fail.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace drel::platform {

enum class ZipMethod : uint8_t { Stored, Deflated };

class ZipWriter {
public:
    ZipWriter() = default;
    // Deflated entries at this zlib level (1 fastest .. 9 best ratio).
    explicit ZipWriter(int level) : level_(level < 1 ? 1 : level > 9 ? 9 : level) {}

    // Adds an entry; deflated entries are compressed at the writer's level
    // (the best ratio unless one was given).
    void add(std::string_view name, std::span<const uint8_t> data, ZipMethod method = ZipMethod::Deflated);
    void add(std::string_view name, std::string_view data, ZipMethod method = ZipMethod::Deflated);
    // Adds an entry whose bytes are already in the method's stored form,
    // recording the given CRC-32 and uncompressed size as they are (which
    // lets tests build archives whose headers do not match their data).
    void add_precompressed(std::string_view name, std::span<const uint8_t> stored, ZipMethod method, uint32_t crc32,
                           uint64_t uncompressed_size);

    size_t entry_count() const { return central_.size(); }
    // The archive bytes, or why it cannot be written.
    std::expected<std::vector<uint8_t>, std::string> finish();

private:
    struct Central {
        std::string name;
        uint16_t method = 0;
        uint32_t crc = 0;
        uint64_t compressed = 0;
        uint64_t uncompressed = 0;
        uint64_t offset = 0;
    };
    std::vector<uint8_t> out_;
    std::vector<Central> central_;
    std::optional<std::string> error_;
    int level_ = 9;
};

// CRC-32 (the ZIP and PNG checksum) of bytes.
// The CRC-32 of data; given the CRC of the bytes before, that of the two
// joined.
uint32_t zip_crc32(std::span<const uint8_t> data, uint32_t before = 0);

}  // namespace drel::platform

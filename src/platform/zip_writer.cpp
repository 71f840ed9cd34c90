/*
 * Builds an archive in memory: each add appends a local header, the name and the data, and
 * remembers the entry; finish() then writes the central directory and the end record behind them.
 * Both add() overloads end in add_precompressed(), where the limits are checked and entry bytes
 * are appended. The first error sticks, so later adds change nothing and finish() returns it. The
 * local header and the directory record repeat the same facts and have to be changed together.
 */
#include "platform/zip_writer.h"

#include <fmt/format.h>
#include <zlib.h>

#include "base/byte_cursor.h"
#include "base/inflate.h"

namespace drel::platform {
namespace {

constexpr uint16_t kDosTime = 0;       // 00:00:00
// A DOS date holds the years since 1980 from bit 9 up, the month in bits 5 to 8 and the day in
// bits 0 to 4: 0x0021 is year 0, month 1, day 1. Zero would mean month 0 and day 0, which is no
// date.
constexpr uint16_t kDosDate = 0x0021;  // 1980-01-01
// Compared with >=, so 0xFFFFFFFF itself is refused too: ZIP uses that value to say that the real
// one is in a ZIP64 field.
constexpr uint64_t k32 = 0xFFFFFFFFu;

bool is_ascii(std::string_view s) {
    for (char c : s)
        if (static_cast<uint8_t>(c) >= 0x80) return false;
    return true;
}

uint16_t method_code(ZipMethod m) { return m == ZipMethod::Stored ? 0 : 8; }

}  // namespace

// zlib takes the length as a uInt, so the data goes in by pieces of at most 1 GiB, each carrying
// on from the CRC before: 3 GiB takes three calls. Empty data returns `before` unchanged.
uint32_t zip_crc32(std::span<const uint8_t> data, uint32_t before) {
    uLong crc = before;
    size_t pos = 0;
    while (pos < data.size()) {
        size_t n = std::min<size_t>(data.size() - pos, 1u << 30);
        crc = crc32(crc, data.data() + pos, static_cast<uInt>(n));
        pos += n;
    }
    return static_cast<uint32_t>(crc);
}

void ZipWriter::add(std::string_view name, std::string_view data, ZipMethod method) {
    add(name, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data.data()), data.size()), method);
}

void ZipWriter::add(std::string_view name, std::span<const uint8_t> data, ZipMethod method) {
    // ZIP records the checksum of the uncompressed data, so it is taken before deflating.
    uint32_t crc = zip_crc32(data);
    if (method == ZipMethod::Stored) {
        add_precompressed(name, data, method, crc, data.size());
    } else {
        // An entry holds a bare deflate stream, without the zlib header and trailer, hence Raw.
        std::vector<uint8_t> packed = base::deflate(data, base::InflateFormat::Raw, level_);
        add_precompressed(name, packed, method, crc, data.size());
    }
}

void ZipWriter::add_precompressed(std::string_view name, std::span<const uint8_t> stored, ZipMethod method,
                                  uint32_t crc, uint64_t uncompressed_size) {
    if (error_) return;
    if (name.size() > 0xFFFF) {
        error_ = "entry name longer than 65535 bytes";
        return;
    }
    // The checks come before the first byte is written, so a refused entry leaves no half record
    // in `out_`. The size of `out_` is tested because it becomes this entry's 32-bit offset.
    if (stored.size() >= k32 || uncompressed_size >= k32 || out_.size() >= k32) {
        error_ = fmt::format("entry {} does not fit a ZIP without ZIP64", name);
        return;
    }
    // The offset is the size of `out_` before the header is appended, which is where the local
    // header starts.
    Central c{std::string(name), method_code(method), crc, stored.size(), uncompressed_size, out_.size()};
    // Bit 11 (0x0800) declares the name to be UTF-8. finish() works it out again from the same
    // name, so both records agree.
    uint16_t flags = is_ascii(name) ? 0 : 0x0800;
    base::put_le<uint32_t>(out_, 0x04034b50);
    base::put_le<uint16_t>(out_, 20);
    base::put_le<uint16_t>(out_, flags);
    base::put_le<uint16_t>(out_, c.method);
    base::put_le<uint16_t>(out_, kDosTime);
    base::put_le<uint16_t>(out_, kDosDate);
    base::put_le<uint32_t>(out_, crc);
    base::put_le<uint32_t>(out_, static_cast<uint32_t>(c.compressed));
    base::put_le<uint32_t>(out_, static_cast<uint32_t>(c.uncompressed));
    base::put_le<uint16_t>(out_, static_cast<uint16_t>(name.size()));
    base::put_le<uint16_t>(out_, 0);
    out_.insert(out_.end(), name.begin(), name.end());
    out_.insert(out_.end(), stored.begin(), stored.end());
    central_.push_back(std::move(c));
}

// On success the bytes are moved out and the entries cleared, which leaves the writer empty and
// ready for another archive.
std::expected<std::vector<uint8_t>, std::string> ZipWriter::finish() {
    if (error_) return std::unexpected(*error_);
    // The end record counts entries in 16 bits.
    if (central_.size() > 0xFFFF) return std::unexpected(std::string("more than 65535 entries"));
    std::vector<uint8_t> out = std::move(out_);
    out_.clear();
    uint64_t cd_offset = out.size();
    for (const auto& c : central_) {
        uint16_t flags = is_ascii(c.name) ? 0 : 0x0800;
        base::put_le<uint32_t>(out, 0x02014b50);
        base::put_le<uint16_t>(out, 20);  // made by: MS-DOS, version 2.0
        base::put_le<uint16_t>(out, 20);
        base::put_le<uint16_t>(out, flags);
        base::put_le<uint16_t>(out, c.method);
        base::put_le<uint16_t>(out, kDosTime);
        base::put_le<uint16_t>(out, kDosDate);
        base::put_le<uint32_t>(out, c.crc);
        base::put_le<uint32_t>(out, static_cast<uint32_t>(c.compressed));
        base::put_le<uint32_t>(out, static_cast<uint32_t>(c.uncompressed));
        base::put_le<uint16_t>(out, static_cast<uint16_t>(c.name.size()));
        base::put_le<uint16_t>(out, 0);  // extra
        base::put_le<uint16_t>(out, 0);  // comment
        base::put_le<uint16_t>(out, 0);  // disk
        base::put_le<uint16_t>(out, 0);  // internal attributes
        base::put_le<uint32_t>(out, 0);  // external attributes
        base::put_le<uint32_t>(out, static_cast<uint32_t>(c.offset));
        out.insert(out.end(), c.name.begin(), c.name.end());
    }
    uint64_t cd_size = out.size() - cd_offset;
    if (cd_offset >= k32 || cd_size >= k32) return std::unexpected(std::string("archive does not fit a ZIP without ZIP64"));
    base::put_le<uint32_t>(out, 0x06054b50);
    base::put_le<uint16_t>(out, 0);
    base::put_le<uint16_t>(out, 0);
    // The count is written twice, for this disk and for the whole archive, which are the same in
    // an archive of one part.
    base::put_le<uint16_t>(out, static_cast<uint16_t>(central_.size()));
    base::put_le<uint16_t>(out, static_cast<uint16_t>(central_.size()));
    base::put_le<uint32_t>(out, static_cast<uint32_t>(cd_size));
    base::put_le<uint32_t>(out, static_cast<uint32_t>(cd_offset));
    base::put_le<uint16_t>(out, 0);
    central_.clear();
    return out;
}

}  // namespace drel::platform

#include "platform/cfb_writer.h"

#include <algorithm>
#include <functional>

#include <fmt/format.h>

#include "base/byte_cursor.h"
#include "base/utf.h"
#include "platform/cfb.h"

namespace drel::platform {
namespace {

constexpr uint64_t kMini = 64;
constexpr uint64_t kCutoff = 4096;

uint64_t ceil_div(uint64_t a, uint64_t b) { return (a + b - 1) / b; }

std::vector<std::string_view> split_path(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string_view::npos) end = path.size();
        if (end > pos) parts.push_back(path.substr(pos, end - pos));
        pos = end + 1;
    }
    return parts;
}

// The order of names in a sibling tree: shorter names first, then by code
// unit after upper-casing ASCII letters.
bool cfb_name_less(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) return a.size() < b.size();
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - u'a' + u'A');
        if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - u'a' + u'A');
        if (x != y) return x < y;
    }
    return false;
}

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

std::expected<size_t, std::string> CfbWriter::make_path(std::string_view path, bool last_is_stream) {
    auto parts = split_path(path);
    if (parts.empty()) return std::unexpected(fmt::format("경로에 이름이 없음: {}", path));
    size_t node = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        const std::string_view name = parts[i];
        if (base::utf8_to_utf16(name).size() > 31) return std::unexpected(fmt::format("이름이 31자를 넘음: {}", name));
        size_t found = SIZE_MAX;
        for (size_t c : nodes_[node].children)
            if (same_name(nodes_[c].name, name)) found = c;
        if (found == SIZE_MAX) {
            nodes_.push_back(Node{std::string(name), last && last_is_stream, {}, {}});
            found = nodes_.size() - 1;
            nodes_[node].children.push_back(found);
        } else if (nodes_[found].is_stream != (last && last_is_stream)) {
            return std::unexpected(fmt::format("스트림과 저장소가 겹치는 경로: {}", path));
        }
        node = found;
    }
    return node;
}

std::expected<void, std::string> CfbWriter::add_stream(std::string_view path, std::vector<uint8_t> data) {
    if (data.size() >= (uint64_t{1} << 32)) return std::unexpected(fmt::format("스트림이 너무 큼: {}", path));
    auto node = make_path(path, true);
    if (!node) return std::unexpected(node.error());
    nodes_[*node].data = std::move(data);
    return {};
}

std::expected<void, std::string> CfbWriter::add_storage(std::string_view path) {
    auto node = make_path(path, false);
    if (!node) return std::unexpected(node.error());
    return {};
}

std::vector<uint8_t> CfbWriter::finish() const {
    const bool v4 = version_ == CfbVersion::V4;
    const uint64_t kSector = v4 ? 4096 : 512;
    const uint64_t kPerFat = kSector / 4;
    const size_t n = nodes_.size();
    std::vector<uint32_t> start(n, kCfbEndOfChain);
    std::vector<uint32_t> fat;
    auto chain = [&](uint64_t first, uint64_t count) {
        for (uint64_t k = 0; k < count; ++k)
            fat[first + k] = k + 1 == count ? kCfbEndOfChain : static_cast<uint32_t>(first + k + 1);
    };

    // Mini stream: small streams, each padded to 64 bytes.
    std::vector<uint8_t> mini_stream;
    std::vector<uint32_t> mini_fat;
    uint64_t big_sectors = 0;
    for (size_t i = 1; i < n; ++i) {
        const Node& nd = nodes_[i];
        if (!nd.is_stream || nd.data.empty()) continue;
        if (nd.data.size() < kCutoff) {
            const uint64_t first = mini_stream.size() / kMini;
            const uint64_t count = ceil_div(nd.data.size(), kMini);
            start[i] = static_cast<uint32_t>(first);
            mini_stream.insert(mini_stream.end(), nd.data.begin(), nd.data.end());
            mini_stream.resize((first + count) * kMini, 0);
            for (uint64_t k = 0; k < count; ++k)
                mini_fat.push_back(k + 1 == count ? kCfbEndOfChain : static_cast<uint32_t>(first + k + 1));
        } else {
            big_sectors += ceil_div(nd.data.size(), kSector);
        }
    }
    const uint64_t mini_sectors = ceil_div(mini_stream.size(), kSector);
    const uint64_t mini_fat_sectors = ceil_div(mini_fat.size() * 4, kSector);
    const uint64_t dir_sectors = ceil_div(n, kSector / 128);
    const uint64_t base = big_sectors + mini_sectors + mini_fat_sectors + dir_sectors;
    uint64_t fat_sectors = 0, difat_sectors = 0;
    while (true) {
        const uint64_t f = ceil_div(base + fat_sectors + difat_sectors, kPerFat);
        const uint64_t d = f > 109 ? ceil_div(f - 109, kPerFat - 1) : 0;
        if (f == fat_sectors && d == difat_sectors) break;
        fat_sectors = f;
        difat_sectors = d;
    }
    const uint64_t total = base + fat_sectors + difat_sectors;
    fat.assign(fat_sectors * kPerFat, kCfbFreeSect);

    std::vector<uint8_t> out(kSector * (total + 1), 0);
    auto sector_at = [&](uint64_t s) { return out.data() + (s + 1) * kSector; };

    uint64_t next = 0;
    for (size_t i = 1; i < n; ++i) {
        const Node& nd = nodes_[i];
        if (!nd.is_stream || nd.data.size() < kCutoff) continue;
        const uint64_t count = ceil_div(nd.data.size(), kSector);
        start[i] = static_cast<uint32_t>(next);
        std::copy(nd.data.begin(), nd.data.end(), sector_at(next));
        chain(next, count);
        next += count;
    }
    const uint64_t mini_start = next;
    if (mini_sectors > 0) {
        std::copy(mini_stream.begin(), mini_stream.end(), sector_at(mini_start));
        chain(mini_start, mini_sectors);
        start[0] = static_cast<uint32_t>(mini_start);
    }
    next += mini_sectors;
    const uint64_t mini_fat_start = next;
    if (mini_fat_sectors > 0) {
        std::vector<uint8_t> bytes;
        for (uint32_t v : mini_fat) base::put_le<uint32_t>(bytes, v);
        bytes.resize(mini_fat_sectors * kSector, 0xFF);
        std::copy(bytes.begin(), bytes.end(), sector_at(mini_fat_start));
        chain(mini_fat_start, mini_fat_sectors);
    }
    next += mini_fat_sectors;
    const uint64_t dir_start = next;
    chain(dir_start, dir_sectors);
    next += dir_sectors;
    const uint64_t fat_start = next;
    for (uint64_t k = 0; k < fat_sectors; ++k) fat[fat_start + k] = kCfbFatSect;
    next += fat_sectors;
    const uint64_t difat_start = next;
    for (uint64_t k = 0; k < difat_sectors; ++k) fat[difat_start + k] = kCfbDifSect;

    // Directory: siblings as balanced trees in name order, all black.
    std::vector<uint32_t> left(n, kCfbNoStream), right(n, kCfbNoStream), child(n, kCfbNoStream);
    std::vector<std::u16string> names(n);
    for (size_t i = 0; i < n; ++i) names[i] = base::utf8_to_utf16(nodes_[i].name);
    for (size_t i = 0; i < n; ++i) {
        std::vector<size_t> kids = nodes_[i].children;
        std::sort(kids.begin(), kids.end(), [&](size_t a, size_t b) { return cfb_name_less(names[a], names[b]); });
        std::function<uint32_t(size_t, size_t)> build = [&](size_t lo, size_t hi) -> uint32_t {
            if (lo >= hi) return kCfbNoStream;
            const size_t mid = lo + (hi - lo) / 2;
            const size_t id = kids[mid];
            left[id] = build(lo, mid);
            right[id] = build(mid + 1, hi);
            return static_cast<uint32_t>(id);
        };
        child[i] = build(0, kids.size());
    }
    std::vector<uint8_t> dir(dir_sectors * kSector, 0);
    for (size_t i = 0; i < dir_sectors * (kSector / 128); ++i) {
        uint8_t* e = dir.data() + i * 128;
        std::vector<uint8_t> tail;
        if (i >= n) {
            base::put_le<uint32_t>(tail, kCfbNoStream);
            base::put_le<uint32_t>(tail, kCfbNoStream);
            base::put_le<uint32_t>(tail, kCfbNoStream);
            std::copy(tail.begin(), tail.end(), e + 68);
            continue;
        }
        const Node& nd = nodes_[i];
        for (size_t k = 0; k < names[i].size(); ++k) {
            e[2 * k] = static_cast<uint8_t>(names[i][k] & 0xFF);
            e[2 * k + 1] = static_cast<uint8_t>(names[i][k] >> 8);
        }
        const uint16_t name_len = static_cast<uint16_t>((names[i].size() + 1) * 2);
        e[64] = static_cast<uint8_t>(name_len & 0xFF);
        e[65] = static_cast<uint8_t>(name_len >> 8);
        e[66] = i == 0 ? 5 : (nd.is_stream ? 2 : 1);
        e[67] = 1;  // black
        base::put_le<uint32_t>(tail, left[i]);
        base::put_le<uint32_t>(tail, right[i]);
        base::put_le<uint32_t>(tail, child[i]);
        std::copy(tail.begin(), tail.end(), e + 68);
        tail.clear();
        const uint64_t size = i == 0 ? mini_stream.size() : (nd.is_stream ? nd.data.size() : 0);
        const uint32_t first = i == 0 ? (mini_sectors > 0 ? start[0] : kCfbEndOfChain)
                                      : (nd.is_stream ? start[i] : 0);
        base::put_le<uint32_t>(tail, first);
        base::put_le<uint64_t>(tail, size);
        std::copy(tail.begin(), tail.end(), e + 116);
    }
    std::copy(dir.begin(), dir.end(), sector_at(dir_start));

    // FAT and DIFAT sectors.
    for (uint64_t k = 0; k < fat_sectors; ++k) {
        uint8_t* p = sector_at(fat_start + k);
        for (uint64_t j = 0; j < kPerFat; ++j) {
            const uint32_t v = fat[k * kPerFat + j];
            for (int b = 0; b < 4; ++b) p[j * 4 + b] = static_cast<uint8_t>(v >> (8 * b));
        }
    }
    std::vector<uint32_t> difat_rest;
    for (uint64_t k = 109; k < fat_sectors; ++k) difat_rest.push_back(static_cast<uint32_t>(fat_start + k));
    for (uint64_t k = 0; k < difat_sectors; ++k) {
        uint8_t* p = sector_at(difat_start + k);
        std::vector<uint8_t> bytes;
        for (uint64_t j = 0; j < kPerFat - 1; ++j) {
            const uint64_t idx = k * (kPerFat - 1) + j;
            base::put_le<uint32_t>(bytes, idx < difat_rest.size() ? difat_rest[idx] : kCfbFreeSect);
        }
        base::put_le<uint32_t>(bytes, k + 1 < difat_sectors ? static_cast<uint32_t>(difat_start + k + 1)
                                                            : kCfbEndOfChain);
        std::copy(bytes.begin(), bytes.end(), p);
    }

    // Header.
    std::vector<uint8_t> h;
    for (uint8_t b : {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}) h.push_back(b);
    h.resize(24, 0);
    base::put_le<uint16_t>(h, 0x003E);  // minor version
    base::put_le<uint16_t>(h, v4 ? 4 : 3);   // major version
    base::put_le<uint16_t>(h, 0xFFFE);       // byte order
    base::put_le<uint16_t>(h, v4 ? 12 : 9);  // sector shift
    base::put_le<uint16_t>(h, 6);       // mini sector shift
    h.resize(40, 0);
    base::put_le<uint32_t>(h, v4 ? static_cast<uint32_t>(dir_sectors) : 0);  // directory sectors (0 for version 3)
    base::put_le<uint32_t>(h, static_cast<uint32_t>(fat_sectors));
    base::put_le<uint32_t>(h, static_cast<uint32_t>(dir_start));
    base::put_le<uint32_t>(h, 0);  // transaction signature
    base::put_le<uint32_t>(h, static_cast<uint32_t>(kCutoff));
    base::put_le<uint32_t>(h, mini_fat_sectors > 0 ? static_cast<uint32_t>(mini_fat_start) : kCfbEndOfChain);
    base::put_le<uint32_t>(h, static_cast<uint32_t>(mini_fat_sectors));
    base::put_le<uint32_t>(h, difat_sectors > 0 ? static_cast<uint32_t>(difat_start) : kCfbEndOfChain);
    base::put_le<uint32_t>(h, static_cast<uint32_t>(difat_sectors));
    for (uint64_t k = 0; k < 109; ++k)
        base::put_le<uint32_t>(h, k < fat_sectors ? static_cast<uint32_t>(fat_start + k) : kCfbFreeSect);
    std::copy(h.begin(), h.end(), out.begin());
    return out;
}

}  // namespace drel::platform

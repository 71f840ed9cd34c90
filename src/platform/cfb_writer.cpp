/*
 * Turns a set of slash-separated paths and their bytes into a complete compound file held in
 * memory. Paths first become a flat list of entries in which storages are created on demand; the
 * layout step then fixes the start of each stream, sizes the tables, and only after that allocates
 * the output once and fills it in place. Entry ids are indexes into that list and also the slot
 * numbers in the written directory, so entries must not be reordered between the two steps. One
 * entry point works from the caller's spans, while the owning writer collects vectors under the
 * same ids and attaches them when it finishes.
 */
#include "platform/cfb_writer.h"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "base/utf.h"
#include "platform/cfb.h"

namespace drel::platform {
namespace {

// Has to match the mini sector shift of 6 written at header offset 32 (1 << 6 = 64).
constexpr uint64_t kMiniSector = 64;
// Streams below this size go to the mini stream, the others to regular sectors. It is also written
// to the header, and the strict reader refuses any value but 4096.
constexpr uint64_t kMiniCutoff = 4096;
// 31 units plus the terminating zero fill the 64-byte name field of a directory entry exactly.
constexpr size_t kMaxNameUnits = 31;
// The header's FAT sector list starts at offset 76, and 109 numbers of 4 bytes end it at byte 512.
constexpr size_t kHeaderDifatEntries = 109;
// 13 February 2024, 14:47:00.18 UTC: the time every storage carries.
constexpr uint64_t kStorageTime = 0x01DA5E8B80000000ULL;

// Gives 0 for a = 0, so an empty stream or table takes no sectors. The sum a + b - 1 must not
// overflow.
uint64_t ceil_div(uint64_t a, uint64_t b) { return (a + b - 1) / b; }

char16_t ascii_upper(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - u'a' + u'A') : c; }

// The name as a directory entry holds it: at most 31 units, never ending in
// the first half of a surrogate pair.
std::u16string entry_name(std::string_view segment) {
    std::u16string units = base::utf8_to_utf16(segment);
    if (units.size() > kMaxNameUnits) {
        size_t keep = kMaxNameUnits;
        // units[keep - 1] is the last unit that would stay. If it is a high surrogate its partner
        // is being cut off, so the name ends at 30 units instead of 31.
        if ((units[keep - 1] & 0xFC00) == 0xD800) --keep;
        units.resize(keep);
    }
    return units;
}

// The put functions write the lowest byte first whatever the host's byte order, and need no
// alignment of p.
void put_u16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void put_u32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
void put_u64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = uint8_t(v >> (8 * i));
}

}  // namespace

// Empty segments are dropped, so "/a//b/" gives "a" and "b", and "" or "/" gives an empty list.
// The parts are views into `path`, whose characters must outlive them.
std::vector<std::string_view> split_cfb_path(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string_view::npos) end = path.size();
        if (end > pos) parts.push_back(path.substr(pos, end - pos));
        // When no slash is left, end is path.size(), so pos becomes size + 1 and the loop ends.
        pos = end + 1;
    }
    return parts;
}

// Shorter names sort first whatever their letters: "Z" comes before "AA". Names of equal length
// compare unit by unit with ASCII letters folded to upper case, so "data" and "DATA" are equal
// here.
bool compare_entry_names(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return a.size() < b.size();
    for (size_t i = 0; i < a.size(); ++i) {
        const char16_t x = ascii_upper(a[i]), y = ascii_upper(b[i]);
        if (x != y) return x < y;
    }
    return false;
}

std::string cfb_sector_count_error() { return "CFB sector count exceeds u32"; }

// ---- Directory ----------------------------------------------------------------

CfbDirectory::CfbDirectory() {
    // The root is always id 0. add() starts its descent there and the layout loops start at 1 to
    // skip it.
    Entry root;
    root.name = u"Root Entry";
    root.type = Type::Root;
    root.parent = kCfbNoStream;
    entries_.push_back(std::move(root));
}

// Walks down from the root, creating the segments that do not exist yet, and returns the id of the
// last one. A parent therefore has a lower id than its children. A type conflict can only come up
// while existing entries are being followed, because everything below a newly made entry is new
// too; a failed call thus leaves the directory unchanged.
std::expected<uint32_t, std::string> CfbDirectory::add(std::string_view given, bool stream) {
    std::string path(given);
    std::replace(path.begin(), path.end(), '\\', '/');
    const auto segments = split_cfb_path(path);
    if (segments.empty()) return std::unexpected(fmt::format("CFB 경로에 이름 세그먼트가 없다: {}", given));
    uint32_t node = 0;
    for (size_t i = 0; i < segments.size(); ++i) {
        // Only the last segment of a stream path may be a stream; the segments before it must be
        // storages, so "a/b" fails when "a" is already a stream.
        const Type wanted = stream && i + 1 == segments.size() ? Type::Stream : Type::Storage;
        const std::u16string name = entry_name(segments[i]);
        // The key is the parent id in two 16-bit units followed by the upper-cased name. The same
        // name can thus exist under different storages, while "Data" and "DATA" in one storage
        // meet in one entry, which keeps its first spelling. The name is shortened before the key
        // is made, so long names that agree after the cut share an entry as well.
        std::u16string key(2, u'\0');
        key[0] = char16_t(node & 0xFFFF);
        key[1] = char16_t(node >> 16);
        for (char16_t c : name) key.push_back(ascii_upper(c));
        // The id offered is the index the new entry gets from the push_back below, so nothing may
        // be appended to entries_ in between.
        auto [it, fresh] = lookup_.try_emplace(std::move(key), static_cast<uint32_t>(entries_.size()));
        uint32_t found = it->second;
        if (fresh) {
            Entry e;
            e.name = name;
            e.type = wanted;
            e.parent = node;
            entries_.push_back(std::move(e));
            entries_[node].children.push_back(found);
        } else if (entries_[found].type != wanted) {
            const char* kind = entries_[found].type == Type::Stream ? "스트림" : "스토리지";
            return std::unexpected(
                fmt::format("CFB 경로 충돌: {} 의 '{}' 가 이미 {}(으)로 존재한다", given, segments[i], kind));
        }
        node = found;
    }
    return node;
}

std::expected<uint32_t, std::string> CfbDirectory::add_stream(std::string_view path, std::span<const uint8_t> data) {
    auto id = add(path, true);
    // Adding a path that exists as a stream keeps its id and replaces its data, so the last one
    // given wins.
    if (id) entries_[*id].data = data;
    return id;
}

std::expected<uint32_t, std::string> CfbDirectory::add_storage(std::string_view path) { return add(path, false); }

// The middle element becomes the root and the halves its subtrees, which keeps the recursion depth
// logarithmic. For five sorted ids the third is the root, and for two the second is the root with
// the first on its left. The input must already be in compare_entry_names order, as a search
// through the tree relies on it.
uint32_t build_sibling_tree(std::span<const uint32_t> sorted, std::vector<uint32_t>& left,
                            std::vector<uint32_t>& right) {
    if (sorted.empty()) return kCfbNoStream;
    const size_t mid = sorted.size() / 2;
    const uint32_t id = sorted[mid];
    left[id] = build_sibling_tree(sorted.first(mid), left, right);
    right[id] = build_sibling_tree(sorted.subspan(mid + 1), left, right);
    return id;
}

void link_storage_children(const CfbDirectory& directory, uint32_t storage, std::vector<uint32_t>& left,
                           std::vector<uint32_t>& right, std::vector<uint32_t>& child) {
    // Storages nest only as deep as paths do; an explicit list keeps long
    // paths off the call stack.
    const auto& entries = directory.entries();
    std::vector<uint32_t> pending = {storage};
    while (!pending.empty()) {
        const uint32_t s = pending.back();
        pending.pop_back();
        // Sorting works on a copy, so the order of children in the directory itself stays as
        // added.
        std::vector<uint32_t> kids = entries[s].children;
        std::stable_sort(kids.begin(), kids.end(),
                         [&](uint32_t a, uint32_t b) { return compare_entry_names(entries[a].name, entries[b].name); });
        // Each pass writes only the child link of s and the sibling links of its children, so the
        // order in which pending storages are taken does not affect the result.
        child[s] = build_sibling_tree(kids, left, right);
        for (uint32_t k : entries[s].children)
            if (entries[k].type != CfbDirectory::Type::Stream) pending.push_back(k);
    }
}

// ---- Layout -----------------------------------------------------------------------

std::expected<std::vector<uint8_t>, std::string> lay_out_compound_file(const CfbDirectory& directory,
                                                                       CfbVersion version) {
    using Type = CfbDirectory::Type;
    const auto& entries = directory.entries();
    const bool v4 = version == CfbVersion::V4;
    const uint64_t sector = v4 ? 4096 : 512;
    const uint64_t per_fat = sector / 4;
    const uint64_t per_dir = sector / 128;
    const size_t n = entries.size();

    // Checked before any layout work because the directory entry below stores the size in 32 bits.
    for (const auto& e : entries)
        if (e.type == Type::Stream && e.data.size() > UINT32_MAX)
            return std::unexpected(fmt::format("CFB 스트림이 4 GiB 이상이다: {} 바이트", e.data.size()));

    // Mini stream: streams of 1 to 4095 bytes in directory order, each from
    // the next free mini sector, padded to whole mini sectors.
    std::vector<uint32_t> start(n, kCfbEndOfChain);
    uint64_t mini_size = 0;
    for (size_t i = 1; i < n; ++i) {
        const auto& e = entries[i];
        if (e.type != Type::Stream || e.data.empty() || e.data.size() >= kMiniCutoff) continue;
        // For streams of 100 and 10 bytes, the first takes mini sectors 0 and 1, the second starts
        // at 2, and mini_size ends at 192, which gives three mini FAT entries.
        start[i] = static_cast<uint32_t>(mini_size / kMiniSector);
        mini_size += ceil_div(e.data.size(), kMiniSector) * kMiniSector;
    }
    const uint64_t mini_fat_entries = mini_size / kMiniSector;

    // Regular sectors: directory, big streams, mini stream, mini FAT, FAT, DIFAT.
    const uint64_t dir_sectors = ceil_div(n, per_dir);
    // u is the next free sector. With 512-byte sectors and five entries the directory takes
    // sectors 0 and 1, a 5000-byte stream then starts at 2 and takes ten sectors, and the next big
    // stream starts at 12.
    uint64_t u = dir_sectors;
    for (size_t i = 1; i < n; ++i) {
        const auto& e = entries[i];
        if (e.type != Type::Stream || e.data.size() < kMiniCutoff) continue;
        // The clamp only keeps the cast defined; a layout that gets this far is refused by the
        // sector count check below before start is used.
        start[i] = static_cast<uint32_t>(std::min<uint64_t>(u, UINT32_MAX));
        u += ceil_div(e.data.size(), sector);
    }
    const uint64_t mini_stream_start = u;
    const uint64_t mini_stream_sectors = ceil_div(mini_size, sector);
    u += mini_stream_sectors;
    const uint64_t mini_fat_start = u;
    const uint64_t mini_fat_sectors = ceil_div(mini_fat_entries, per_fat);
    u += mini_fat_sectors;
    const uint64_t fat_start = u;
    uint64_t fat_sectors = 1, difat_sectors = 0;
    // The FAT must also describe its own sectors and the DIFAT's, so both counts are recomputed
    // until they stop changing. With 128 entries per FAT sector and fat_start = 128, one FAT
    // sector makes 129 sectors, which needs two; two make 130, which still fits. The counts only
    // grow from their starting values, so the loop either settles or hits the limit.
    for (;;) {
        const uint64_t total = fat_start + fat_sectors + difat_sectors;
        // Past this check every sector number fits in 32 bits and stays below the reserved
        // markers, which the casts further down depend on.
        if (total > kCfbMaxRegSect) return std::unexpected(cfb_sector_count_error());
        const uint64_t f = ceil_div(total, per_fat);
        // The last slot of each DIFAT sector is the link to the next, hence per_fat - 1. A 110th
        // FAT sector is the first to need a DIFAT sector.
        const uint64_t x = f > kHeaderDifatEntries ? ceil_div(f - kHeaderDifatEntries, per_fat - 1) : 0;
        if (f == fat_sectors && x == difat_sectors) break;
        fat_sectors = f;
        difat_sectors = x;
    }
    const uint64_t difat_start = fat_start + fat_sectors;
    const uint64_t total = difat_start + difat_sectors;

    // The extra sector is the header, which takes a full 4096 bytes in version 4. The zero fill
    // also serves as padding after streams and as the value of fields not written below.
    std::vector<uint8_t> out((total + 1) * sector, 0);
    auto sector_at = [&](uint64_t s) { return out.data() + (s + 1) * sector; };
    // FAT and mini FAT entries, written in place.
    for (uint64_t k = 0; k < fat_sectors; ++k) std::memset(sector_at(fat_start + k), 0xFF, sector);
    // With 128 entries per sector, sector 130 is described in the second FAT sector at byte 8.
    auto set_fat = [&](uint64_t s, uint32_t v) {
        put_u32(sector_at(fat_start + s / per_fat) + (s % per_fat) * 4, v);
    };
    // Links consecutive sectors and ends the last one. A count of 0 writes nothing, which covers
    // an absent mini stream or mini FAT.
    auto chain = [&](uint64_t first, uint64_t count) {
        for (uint64_t k = 0; k < count; ++k)
            set_fat(first + k, k + 1 == count ? kCfbEndOfChain : static_cast<uint32_t>(first + k + 1));
    };
    for (uint64_t k = 0; k < mini_fat_sectors; ++k) std::memset(sector_at(mini_fat_start + k), 0xFF, sector);
    auto set_mini_fat = [&](uint64_t s, uint32_t v) {
        put_u32(sector_at(mini_fat_start + s / per_fat) + (s % per_fat) * 4, v);
    };

    chain(0, dir_sectors);
    for (size_t i = 1; i < n; ++i) {
        const auto& e = entries[i];
        if (e.type != Type::Stream || e.data.empty()) continue;
        if (e.data.size() >= kMiniCutoff) {
            std::memcpy(sector_at(start[i]), e.data.data(), e.data.size());
            chain(start[i], ceil_div(e.data.size(), sector));
        } else {
            const uint64_t first = start[i];
            const uint64_t count = ceil_div(e.data.size(), kMiniSector);
            // The mini stream's sectors are consecutive, so its bytes are too.
            std::memcpy(sector_at(mini_stream_start) + first * kMiniSector, e.data.data(), e.data.size());
            for (uint64_t k = 0; k < count; ++k)
                set_mini_fat(first + k, k + 1 == count ? kCfbEndOfChain : static_cast<uint32_t>(first + k + 1));
        }
    }
    chain(mini_stream_start, mini_stream_sectors);
    chain(mini_fat_start, mini_fat_sectors);
    // FAT and DIFAT sectors are not chained through the FAT; each is marked with its own kind and
    // found through the header's lists instead.
    for (uint64_t k = 0; k < fat_sectors; ++k) set_fat(fat_start + k, kCfbFatSect);
    for (uint64_t k = 0; k < difat_sectors; ++k) set_fat(difat_start + k, kCfbDifSect);

    // DIFAT sectors: FAT sector numbers from the 110th on, then the next link.
    for (uint64_t k = 0; k < difat_sectors; ++k) {
        uint8_t* p = sector_at(difat_start + k);
        std::memset(p, 0xFF, sector);
        for (uint64_t j = 0; j + 1 < per_fat; ++j) {
            // With 512-byte sectors the first DIFAT sector covers FAT sectors 109 to 235 counted
            // from 0, and the second begins at 236.
            const uint64_t fat_index = kHeaderDifatEntries + k * (per_fat - 1) + j;
            if (fat_index < fat_sectors) put_u32(p + j * 4, static_cast<uint32_t>(fat_start + fat_index));
        }
        put_u32(p + (per_fat - 1) * 4,
                k + 1 < difat_sectors ? static_cast<uint32_t>(difat_start + k + 1) : kCfbEndOfChain);
    }

    // Directory.
    std::vector<uint32_t> left(n, kCfbNoStream), right(n, kCfbNoStream), child(n, kCfbNoStream);
    link_storage_children(directory, 0, left, right, child);
    uint8_t* dir = sector_at(0);
    for (size_t i = 0; i < n; ++i) {
        const auto& e = entries[i];
        uint8_t* p = dir + i * 128;
        for (size_t k = 0; k < e.name.size(); ++k) put_u16(p + 2 * k, e.name[k]);
        // The length is in bytes and counts the terminating zero: "Root Entry" gives 22, and 31
        // units give 64, the most the strict reader accepts.
        put_u16(p + 64, static_cast<uint16_t>((e.name.size() + 1) * 2));
        p[66] = static_cast<uint8_t>(e.type);
        p[67] = 1;  // black
        put_u32(p + 68, left[i]);
        put_u32(p + 72, right[i]);
        put_u32(p + 76, child[i]);
        // Plain storages keep 0 for both fields. An empty stream gets kCfbEndOfChain from start,
        // since no sector was assigned to it.
        uint32_t first = 0;
        uint64_t size = 0;
        if (e.type == Type::Stream) {
            first = start[i];
            size = e.data.size();
        } else if (e.type == Type::Root) {
            // The root entry is where a reader finds the mini stream, so it carries that stream's
            // start and length.
            first = mini_size > 0 ? static_cast<uint32_t>(mini_stream_start) : kCfbEndOfChain;
            size = mini_size;
        }
        if (e.type != Type::Stream) {
            put_u64(p + 100, kStorageTime);
            put_u64(p + 108, kStorageTime);
        }
        put_u32(p + 116, first);
        put_u32(p + 120, static_cast<uint32_t>(size));
    }
    // Unused slots of the last directory sector link nowhere.
    for (size_t i = n; i < dir_sectors * per_dir; ++i)
        for (size_t off : {68, 72, 76}) put_u32(dir + i * 128 + off, kCfbNoStream);

    // Header.
    uint8_t* h = out.data();
    static constexpr uint8_t kSignature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(h, kSignature, sizeof kSignature);
    put_u16(h + 24, 0x003E);
    put_u16(h + 26, v4 ? 4 : 3);
    // Stored low byte first this becomes FE FF, the byte-order mark the strict reader requires.
    put_u16(h + 28, 0xFFFE);
    // The shift must agree with the version and with `sector`: 1 << 9 is 512 and 1 << 12 is 4096.
    put_u16(h + 30, v4 ? 12 : 9);
    put_u16(h + 32, 6);
    // The number of directory sectors is given only in version 4; version 3 leaves it 0.
    put_u32(h + 40, v4 ? static_cast<uint32_t>(dir_sectors) : 0);
    put_u32(h + 44, static_cast<uint32_t>(fat_sectors));
    // The directory always starts at sector 0, as laid out above.
    put_u32(h + 48, 0);
    put_u32(h + 52, 0);
    put_u32(h + 56, static_cast<uint32_t>(kMiniCutoff));
    put_u32(h + 60, mini_fat_sectors > 0 ? static_cast<uint32_t>(mini_fat_start) : kCfbEndOfChain);
    put_u32(h + 64, static_cast<uint32_t>(mini_fat_sectors));
    put_u32(h + 68, difat_sectors > 0 ? static_cast<uint32_t>(difat_start) : kCfbEndOfChain);
    put_u32(h + 72, static_cast<uint32_t>(difat_sectors));
    for (uint64_t k = 0; k < kHeaderDifatEntries; ++k)
        put_u32(h + 76 + 4 * k, k < fat_sectors ? static_cast<uint32_t>(fat_start + k) : kCfbFreeSect);
    return out;
}

// Stops at the first path that cannot be added. The order of the inputs decides entry ids and,
// through them, the order of stream data in the file.
std::expected<std::vector<uint8_t>, std::string> write_compound_file(std::span<const CfbStreamInput> streams,
                                                                     CfbVersion version) {
    CfbDirectory directory;
    for (const auto& s : streams)
        if (auto id = directory.add_stream(s.path, s.data); !id) return std::unexpected(std::move(id.error()));
    return lay_out_compound_file(directory, version);
}

// ---- The owning writer ----------------------------------------------------------------

std::expected<void, std::string> CfbWriter::add_stream(std::string_view path, std::vector<uint8_t> data) {
    if (data.size() > UINT32_MAX) return std::unexpected(fmt::format("CFB 스트림이 4 GiB 이상이다: {}", path));
    std::string slashed(path);
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    // The names are checked before the directory is touched, so a name that is too long is refused
    // here instead of being cut by entry_name().
    for (std::string_view segment : split_cfb_path(slashed))
        if (base::utf16_length(segment) > kMaxNameUnits)
            return std::unexpected(fmt::format("CFB 이름이 31자를 넘는다: {}", segment));
    auto id = directory_.add_stream(path, {});
    if (!id) return std::unexpected(std::move(id.error()));
    // data_ is indexed by entry id. The slots of the root and of storages stay empty vectors, and
    // it may be shorter than the directory when storages were added last.
    if (data_.size() <= *id) data_.resize(*id + 1);
    data_[*id] = std::move(data);
    return {};
}

std::expected<void, std::string> CfbWriter::add_storage(std::string_view path) {
    auto id = directory_.add_storage(path);
    if (!id) return std::unexpected(std::move(id.error()));
    return {};
}

std::vector<uint8_t> CfbWriter::finish() const {
    // Contents are attached to a copy, so the writer itself does not change and can take more
    // streams and be finished again.
    CfbDirectory directory = directory_;
    for (size_t i = 0; i < data_.size(); ++i) directory.entries()[i].data = data_[i];
    auto file = lay_out_compound_file(directory, version_);
    // An empty vector means the layout failed. add_stream() has already refused streams over the
    // size limit, which leaves the sector count as the cause.
    return file ? std::move(*file) : std::vector<uint8_t>{};
}

}  // namespace drel::platform

/*
 * Opens a compound file held in memory and reads its streams by following sector chains. Opening
 * checks the header, loads the FAT, reads the directory through it, then loads the mini FAT and
 * the list of sectors that hold the mini stream; each of these steps needs the one before. Strict
 * mode refuses damage with an error, while tolerant mode skips what it cannot use and keeps the
 * rest. Path lookups search a sorted list of entry ids, and reads go through one chain walker for
 * regular sectors and another for mini sectors. Once loaded, the tables are turned into runs of
 * consecutive sectors where that saves memory.
 */
#include "platform/cfb.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include <fmt/format.h>

#include "base/byte_cursor.h"
#include "base/prefault.h"
#include "base/utf.h"

namespace drel::platform {
namespace {

constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr size_t kHeaderSize = 512;
constexpr size_t kDirEntrySize = 128;
// Mini offsets are computed with this constant in both modes. Strict opening insists on a shift of
// 6, which gives the same 64.
constexpr uint64_t kMiniSectorSize = 64;

uint16_t le16(std::span<const uint8_t> d, size_t off) { return base::ByteCursor::peek<uint16_t>(d, off); }
uint32_t le32(std::span<const uint8_t> d, size_t off) { return base::ByteCursor::peek<uint32_t>(d, off); }
uint64_t le64(std::span<const uint8_t> d, size_t off) { return base::ByteCursor::peek<uint64_t>(d, off); }

// Little-endian u32 values from `bytes` into `out`, as many as both hold;
// returns how many.
size_t read_u32s(std::span<const uint8_t> bytes, std::span<uint32_t> out) {
    // Bounded on both sides: 10 bytes give 2 values and the odd 2 bytes are dropped, and a table
    // cut to fewer entries than its last sector holds takes just what fits.
    const size_t n = std::min(bytes.size() / 4, out.size());
    const uint8_t* p = bytes.data();
    for (size_t i = 0; i < n; ++i, p += 4)
        out[i] = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
    return n;
}

// Bytes of multi-byte UTF-8 characters lie outside a to z and pass through unchanged.
char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Orders names by length, then without regard to ASCII case (folding keeps
// lengths, so names equal without regard to case compare equal here).
int compare_upper(std::string_view a, std::string_view b) {
    // Length decides first, so "B" sorts before "AA". The length is that of the UTF-8 bytes.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    for (size_t i = 0; i < a.size(); ++i) {
        // Compared as unsigned, so that bytes from 0x80 up sort after ASCII whether or not char is
        // signed.
        const auto x = static_cast<unsigned char>(ascii_upper(a[i]));
        const auto y = static_cast<unsigned char>(ascii_upper(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

// Name of a directory entry: the first name_len - 2 bytes (the count holds
// the terminating NUL), at most 62 bytes, UTF-16LE with U+FFFD for unpaired
// surrogates.
std::string entry_name(std::span<const uint8_t> entry, size_t name_len) {
    // A count of 0 to 2 leaves no room for a character beside the terminator, and the subtraction
    // below would wrap for 0 and 1.
    if (name_len < 3) return {};
    // A count of 12 gives 10 bytes, five code units. A count of 200, which tolerant mode lets
    // through, is clamped to 64 and gives 62 bytes.
    size_t n = std::min<size_t>(name_len, 64) - 2;
    return base::utf16le_to_utf8_lossy(entry.subspan(0, n));
}

// Unknown type bytes become Unused. A caller that must tell a free slot from a damaged one has to
// look at the raw byte, as open_strict does.
CfbObjectType object_type_of(uint8_t t) {
    switch (t) {
        case 1: return CfbObjectType::Storage;
        case 2: return CfbObjectType::Stream;
        case 5: return CfbObjectType::Root;
        default: return CfbObjectType::Unused;
    }
}

// The refusal of a file too short for the header or without the signature.
std::optional<std::string> header_refusal(std::span<const uint8_t> bytes, bool strict) {
    // Comes before the signature comparison, which reads 8 bytes without a check of its own. It
    // also covers the fixed header fields read later, the last of which, the 109th FAT sector
    // number, ends at 76 + 4 * 109 = 512.
    if (bytes.size() < kHeaderSize)
        return strict ? fmt::format("CFB 헤더보다 짧은 파일: {} 바이트", bytes.size()) : std::string("파일이 너무 작음");
    if (!std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin()))
        return strict ? std::string("CFB 시그니처 불일치") : std::string("CFB 매직 넘버 불일치");
    return std::nullopt;
}

}  // namespace

std::expected<CompoundFile, std::string> CompoundFile::open(std::span<const uint8_t> bytes, CfbMode mode) {
    // Checked before copying, so that a refused file costs no copy.
    if (auto refusal = header_refusal(bytes, mode == CfbMode::Strict)) return std::unexpected(std::move(*refusal));
    // The copy is owned by the result, so the caller's bytes need not outlive it.
    return open(std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end()), mode);
}

std::expected<CompoundFile, std::string> CompoundFile::open(SharedSpan shared, CfbMode mode) {
    const bool strict = mode == CfbMode::Strict;
    // Repeated here because callers can enter with a shared buffer directly, without passing
    // through the copying overload.
    if (auto refusal = header_refusal(shared.bytes(), strict)) return std::unexpected(std::move(*refusal));

    CompoundFile cf;
    cf.mode_ = mode;
    cf.data_ = std::move(shared);
    // Taken from cf.data_, since `shared` has been moved from by now.
    std::span<const uint8_t> d = cf.data_.bytes();
    const uint16_t sector_shift = le16(d, 30);
    const uint16_t mini_shift = le16(d, 32);
    if (!strict) {
        // Allows sectors of 512 to 4096 bytes, so the later divisions by the sector size and the
        // "entries per sector minus one" sums stay above zero.
        if (sector_shift < 9 || sector_shift > 12)
            return std::unexpected(fmt::format("CFB 섹터 크기 지수가 사양 범위를 벗어남: {}", sector_shift));
        if (mini_shift >= 64)
            return std::unexpected(fmt::format("CFB 미니 섹터 크기 지수가 사양 범위를 벗어남: {}", mini_shift));
        cf.sector_size_ = uint64_t{1} << sector_shift;
        cf.mini_cutoff_ = le32(d, 56);
        // Returns nothing to check: damage past this point shows as missing entries or shorter
        // data, not as a failed open.
        cf.open_tolerant();
        return cf;
    }
    auto r = cf.open_strict();
    if (!r) return std::unexpected(r.error());
    return cf;
}

// Reads every table with checks and stops at the first damage. The order matters: read_chain needs
// fat_ and sector_size_, the mini stream is found through the root entry, and trimming needs the
// mini stream's size.
std::expected<void, std::string> CompoundFile::open_strict() {
    std::span<const uint8_t> d = data_.bytes();
    const uint16_t major = le16(d, 26);
    const uint16_t byte_order = le16(d, 28);
    const uint16_t sector_shift = le16(d, 30);
    const uint16_t mini_shift = le16(d, 32);
    if (byte_order != 0xFFFE) return std::unexpected(fmt::format("CFB 바이트 순서 표시 오류: 0x{:04X}", byte_order));
    if (!((major == 3 && sector_shift == 9) || (major == 4 && sector_shift == 12)))
        return std::unexpected(fmt::format("CFB 버전과 섹터 크기 불일치: 버전 {}, 섹터 지수 {}", major, sector_shift));
    if (mini_shift != 6) return std::unexpected(fmt::format("CFB 미니 섹터 크기 지수 오류: {}", mini_shift));
    mini_cutoff_ = le32(d, 56);
    if (mini_cutoff_ != 4096) return std::unexpected(fmt::format("CFB 미니 스트림 기준 크기 오류: {}", mini_cutoff_));
    sector_size_ = uint64_t{1} << sector_shift;
    const uint64_t ss = sector_size_;
    // Sector s starts at (s + 1) * ss because the header takes the first slot. With 512-byte
    // sectors a file of 2600 bytes gives 5 - 1 = 4 sectors, numbered 0 to 3, and the 40 bytes left
    // over do not count.
    const uint64_t file_sectors = d.size() / ss > 0 ? d.size() / ss - 1 : 0;  // whole sectors after the header
    auto sector_inside = [&](uint32_t s) { return s <= kCfbMaxRegSect && s < file_sectors; };

    // FAT sector list: header DIFAT, then the DIFAT chain.
    const uint32_t num_fat = le32(d, 44);
    // Keeps the reserve below in proportion to the file, whatever count the header declares.
    if (num_fat > file_sectors)
        return std::unexpected(fmt::format("CFB FAT 섹터 수가 파일보다 큼: {}", num_fat));
    std::vector<uint32_t> fat_sectors;
    fat_sectors.reserve(num_fat);
    for (uint32_t i = 0; i < num_fat && i < 109; ++i) fat_sectors.push_back(le32(d, 76 + 4 * size_t{i}));
    if (num_fat > 109) {
        // Marks the DIFAT sectors already visited. A looping chain would otherwise list the same
        // FAT sectors again until num_fat was reached.
        std::vector<bool> seen(file_sectors, false);
        uint32_t s = le32(d, 68);
        while (fat_sectors.size() < num_fat) {
            if (!sector_inside(s)) return std::unexpected(fmt::format("CFB DIFAT 섹터가 파일 밖: {}", s));
            if (seen[s]) return std::unexpected(std::string("CFB DIFAT 체인 순환"));
            seen[s] = true;
            auto sec = d.subspan((uint64_t{s} + 1) * ss, ss);
            // The last u32 of a DIFAT sector links to the next one. A 512-byte sector thus holds
            // 127 FAT sector numbers, with the link at byte 508.
            const size_t per = ss / 4 - 1;
            for (size_t i = 0; i < per && fat_sectors.size() < num_fat; ++i) fat_sectors.push_back(le32(sec, 4 * i));
            s = le32(sec, 4 * per);
        }
    }
    // count is the size of the table as declared, while dense may hold fewer entries. One 512-byte
    // FAT sector gives a count of 128, but with 4 sectors in the file just 5 entries are stored.
    // Bounds checks on chains go by count.
    fat_.count = uint64_t{fat_sectors.size()} * (ss / 4);
    // Entries past the file's last (partial) sector are never followed: a
    // chain reaching one fails on the sector itself first.
    fat_.dense.resize(static_cast<size_t>(std::min<uint64_t>(fat_.count, file_sectors + 1)));
    size_t filled = 0;
    for (uint32_t s : fat_sectors) {
        if (!sector_inside(s)) return std::unexpected(fmt::format("CFB FAT 섹터가 파일 밖: {}", s));
        // `filled` never passes the end of dense: read_u32s stops at the space left, and once the
        // table is full the remaining sectors add 0.
        filled += read_u32s(d.subspan((uint64_t{s} + 1) * ss, ss), std::span(fat_.dense).subspan(filled));
    }

    // Directory.
    auto dir = read_chain(le32(d, 48), kCfbNoLimit, true);
    if (!dir) return std::unexpected("CFB 디렉터리: " + dir.error());
    const size_t count = dir->size() / kDirEntrySize;
    if (count == 0) return std::unexpected(std::string("CFB 디렉터리가 비어 있음"));
    entries_.resize(count);
    std::span<const uint8_t> dd = *dir;
    for (size_t i = 0; i < count; ++i) {
        auto e = dd.subspan(i * kDirEntrySize, kDirEntrySize);
        CfbDirEntry& out = entries_[i];
        out.raw_object_type = e[66];
        // A type byte of 0 is a free slot and is accepted; any other byte that maps to Unused is
        // damage.
        if (out.raw_object_type != 0 && object_type_of(out.raw_object_type) == CfbObjectType::Unused)
            return std::unexpected(fmt::format("CFB 디렉터리 항목 {}의 종류 오류: {}", i, out.raw_object_type));
        out.object_type = object_type_of(out.raw_object_type);
        // A free slot still keeps its place in entries_, because the left, right and child links
        // are indexes into this list.
        if (out.object_type == CfbObjectType::Unused) continue;
        const uint16_t name_len = le16(e, 64);
        if (name_len > 64 || name_len % 2 != 0)
            return std::unexpected(fmt::format("CFB 디렉터리 항목 {}의 이름 길이 오류: {}", i, name_len));
        out.name = entry_name(e, name_len);
        out.left = le32(e, 68);
        out.right = le32(e, 72);
        out.child = le32(e, 76);
        // visit_tree indexes entries_ with these links without a bounds check and relies on this
        // test.
        for (uint32_t id : {out.left, out.right, out.child})
            if (id != kCfbNoStream && id >= count)
                return std::unexpected(fmt::format("CFB 디렉터리 항목 {}의 연결 번호 오류: {}", i, id));
        out.start_sector = le32(e, 116);
        out.size = le64(e, 120);
        if (le16(d, 26) == 3) out.size &= 0xFFFFFFFFu;  // version 3 leaves the high half undefined
        if (out.object_type == CfbObjectType::Root && i != 0)
            return std::unexpected(fmt::format("CFB 루트 항목이 처음이 아님: {}", i));
    }
    if (entries_[0].object_type != CfbObjectType::Root)
        return std::unexpected(std::string("CFB 첫 디렉터리 항목이 루트가 아님"));

    // Tree: every storage's children in sibling-tree order, each entry once.
    if (auto tree = build_lookup(); !tree) return tree;

    // Mini FAT and mini stream.
    const uint32_t mini_fat_start = le32(d, 60);
    // A start above the regular sector range, such as the end-of-chain marker, means there is no
    // mini FAT, and mini_fat_ stays empty.
    if (mini_fat_start <= kCfbMaxRegSect) {
        auto mf = read_chain(mini_fat_start, kCfbNoLimit, true);
        if (!mf) return std::unexpected("CFB 미니 FAT: " + mf.error());
        mini_fat_.count = mf->size() / 4;
        mini_fat_.dense.resize(mf->size() / 4);
        read_u32s(*mf, mini_fat_.dense);
    }
    const CfbDirEntry& root = entries_[0];
    // The root entry's start and size describe the mini stream. The size is exact, so its last
    // sector may be cut short by the end of the file.
    if (root.size > 0) {
        auto ms = locate_mini_stream(root.start_sector, root.size, false);
        if (!ms) return std::unexpected("CFB 미니 스트림: " + ms.error());
    }
    // Follows locate_mini_stream, which sets mini_size_, and precedes compact(), since trimming
    // works on the dense table alone.
    trim_mini_fat();
    fat_.compact();
    mini_fat_.compact();
    return {};
}

// Follows the same steps as open_strict but drops whatever cannot be used. Chains end at the first
// bad link, and a missing table just stays empty.
void CompoundFile::open_tolerant() {
    std::span<const uint8_t> d = data_.bytes();
    const uint64_t ss = sector_size_;
    const uint64_t file_sectors = d.size() / ss > 0 ? d.size() / ss - 1 : 0;
    auto sector_inside = [&](uint32_t s) { return uint64_t{s} < file_sectors; };

    std::vector<uint32_t> fat_sectors;
    std::unordered_set<uint32_t> listed;
    // Skips end and free markers and sectors already listed. A sector taken twice would load its
    // entries twice and shift those of the sectors after it.
    auto add_fat_sector = [&](uint32_t v) {
        if (v >= kCfbEndOfChain) return;
        if (listed.insert(v).second) fat_sectors.push_back(v);
    };
    const uint32_t num_fat = le32(d, 44);
    for (uint32_t i = 0; i < num_fat && i < 109; ++i) add_fat_sector(le32(d, 76 + 4 * size_t{i}));
    const uint32_t num_difat = le32(d, 72);
    uint32_t s = le32(d, 68);
    if (num_difat != 0 && s != kCfbEndOfChain) {
        std::vector<bool> seen(file_sectors, false);
        uint32_t counted = 0;
        // Ends on a link out of the file, a repeated sector, an end or free marker, or after
        // num_difat sectors, whichever comes first. FAT sectors gathered up to then are kept.
        while (true) {
            if (!sector_inside(s) || seen[s]) break;
            seen[s] = true;
            ++counted;
            auto sec = d.subspan((uint64_t{s} + 1) * ss, ss);
            const size_t per = ss / 4 - 1;
            for (size_t i = 0; i < per; ++i) add_fat_sector(le32(sec, 4 * i));
            s = le32(sec, 4 * per);
            if (s == kCfbEndOfChain || s == kCfbFreeSect || counted >= num_difat) break;
        }
    }
    // Uses the same test as the filling loop below, so that count matches what is loaded. A sector
    // outside the file adds no entries.
    for (uint32_t fs : fat_sectors)
        if (sector_inside(fs)) fat_.count += ss / 4;
    // Only entries of sectors inside the file are ever followed.
    fat_.dense.resize(static_cast<size_t>(std::min<uint64_t>(fat_.count, file_sectors + 1)));
    size_t filled = 0;
    for (uint32_t fs : fat_sectors)
        if (sector_inside(fs))
            filled += read_u32s(d.subspan((uint64_t{fs} + 1) * ss, ss), std::span(fat_.dense).subspan(filled));

    auto dir = read_chain(le32(d, 48), kCfbNoLimit, true);  // tolerant reads never fail
    std::span<const uint8_t> dd = dir ? std::span<const uint8_t>(*dir) : std::span<const uint8_t>();
    // Free slots are dropped here, so an id in entries_ need not equal the slot's place in the
    // directory. The tree links, which number slots, are not copied for this mode; find() goes by
    // name alone. A partial entry at the end is ignored.
    for (size_t i = 0; i + kDirEntrySize <= dd.size(); i += kDirEntrySize) {
        auto e = dd.subspan(i, kDirEntrySize);
        const CfbObjectType t = object_type_of(e[66]);
        if (t == CfbObjectType::Unused) continue;
        CfbDirEntry out;
        out.raw_object_type = e[66];
        out.object_type = t;
        out.name = entry_name(e, le16(e, 64));
        out.start_sector = le32(e, 116);
        out.size = le64(e, 120);
        entries_.push_back(std::move(out));
    }

    const uint32_t num_mini_fat = le32(d, 64);
    const uint32_t mini_fat_start = le32(d, 60);
    if (num_mini_fat != 0 && mini_fat_start != kCfbEndOfChain) {
        auto mf = read_chain(mini_fat_start, kCfbNoLimit, true);
        if (mf) {
            mini_fat_.count = mf->size() / 4;
            mini_fat_.dense.resize(mf->size() / 4);
            read_u32s(*mf, mini_fat_.dense);
        }
    }
    // Takes the root's whole chain rather than its declared size, so mini_size_ becomes the full
    // length of the sectors found.
    if (!entries_.empty() && entries_[0].object_type == CfbObjectType::Root) {
        (void)locate_mini_stream(entries_[0].start_sector, kCfbNoLimit, true);  // never fails when tolerant
    }
    trim_mini_fat();
    fat_.compact();
    mini_fat_.compact();
    (void)build_lookup();  // no tree: cannot fail
}

// ---- Tables, tree and lookups -------------------------------------------------

uint32_t CompoundFile::Fat::at(uint32_t s) const {
    // A sector past the stored entries reads as free, which ends a chain.
    if (!sparse) return s < dense.size() ? dense[s] : kCfbFreeSect;
    const size_t r = run_of(s);
    return r < runs.size() ? in_run(r, s) : kCfbFreeSect;  // not on a kept chain: never asked for
}

// Gives the index of the run holding s, or runs.size() when none does. The search finds the first
// run starting after s, so the one before it is the sole candidate. With runs 0-4 and 8-9, s = 6
// lands on 0-4, whose last is too small, and the result is 2. This needs runs sorted by first and
// not overlapping.
size_t CompoundFile::Fat::run_of(uint32_t s) const {
    auto it = std::upper_bound(runs.begin(), runs.end(), s, [](uint32_t v, const FatRun& r) { return v < r.first; });
    if (it == runs.begin() || s > std::prev(it)->last) return runs.size();
    return static_cast<size_t>(std::prev(it) - runs.begin());
}

// Remembers the run it was last in, so that stepping through consecutive sectors costs a range
// check and not a binary search. A search happens when the chain jumps to another run.
uint32_t CompoundFile::Fat::Follower::operator()(uint32_t s) {
    if (!fat.sparse) return fat.at(s);
    if (run >= fat.runs.size() || s < fat.runs[run].first || s > fat.runs[run].last) {
        run = fat.run_of(s);
        if (run == fat.runs.size()) return kCfbFreeSect;
    }
    return fat.in_run(run, s);
}

// Replaces the table by the runs that the chains from `starts` pass through; entries off those
// chains are lost for good. `usable` bounds the sector numbers followed. count is left as it was,
// so the range checks in the chain walkers do not change.
void CompoundFile::Fat::keep_chains(const std::vector<uint32_t>& starts, uint64_t usable) {
    usable = std::min(usable, count);
    auto takes = [&](uint32_t s) { return s <= kCfbMaxRegSect && s < usable; };
    std::vector<FatRun> out;
    if (sparse) {
        // Whole runs at a time: a chain entering a run at s runs through
        // its end. Pieces kept from one run agree where they overlap; a run
        // entered before has had its continuation followed already.
        std::vector<bool> entered(runs.size(), false);
        for (uint32_t s : starts) {
            while (takes(s)) {
                const size_t r = run_of(s);
                if (r == runs.size()) break;  // no entry: never followed
                // Pushed even when the run was entered before, as this start may lie earlier in
                // it. For a run 10-20 and starts 15 and 10, the pieces are 15-20 and 10-20; after
                // sorting, the second comes first and the other is dropped.
                out.push_back({s, runs[r].last, runs[r].next});
                if (entered[r]) break;
                entered[r] = true;
                s = runs[r].next;
            }
        }
    } else {
        std::vector<bool> done(static_cast<size_t>(usable), false);
        for (uint32_t s : starts) {
            // Stopping at done sectors keeps the pieces apart and ends looping chains. A chain
            // that joins another ends its run there with `next` pointing into the other's piece.
            while (takes(s) && !done[s]) {
                FatRun run{s, s, 0};
                done[s] = true;
                uint32_t next = at(s);
                while (next == run.last + 1 && takes(next) && !done[next]) {
                    run.last = next;
                    done[next] = true;
                    next = at(next);
                }
                run.next = next;
                out.push_back(run);
                s = next;
            }
        }
    }
    // Both the merging below and the binary search in run_of need this order.
    std::sort(out.begin(), out.end(), [](const FatRun& a, const FatRun& b) { return a.first < b.first; });
    std::vector<FatRun> merged;
    merged.reserve(out.size());
    for (const FatRun& r : out) {
        if (!merged.empty() && r.first <= merged.back().last) {
            // Two pieces of one run: the same end.
            continue;
        }
        // Joins neighbours when the first also leads into the second. From the dense table, starts
        // 15 and 10 on a chain 10 to 20 give 15-20 and 10-14 with next 15, which become 10-20.
        // Runs that merely lie side by side stay apart, as their link goes elsewhere.
        if (!merged.empty() && merged.back().last + 1 == r.first && merged.back().next == r.first) {
            merged.back().last = r.last;
            merged.back().next = r.next;
        } else {
            merged.push_back(r);
        }
    }
    runs = std::move(merged);
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<uint32_t>().swap(dense);
    sparse = true;
}

// Turns the dense table into runs without losing an entry, or leaves it as it is when the runs
// would take as much room.
void CompoundFile::Fat::compact() {
    if (sparse) return;
    std::vector<FatRun> out;
    const size_t n = dense.size();
    for (size_t s = 0; s < n;) {
        size_t last = s;
        while (last + 1 < n && dense[last] == last + 1) ++last;
        // Entries 0, 1 and 2 holding 1, 2 and 7 become one run from 0 to 2 with next 7. The `next`
        // value may also be an end or free marker.
        out.push_back({static_cast<uint32_t>(s), static_cast<uint32_t>(last), dense[last]});
        // Dense is smaller for a table whose chains are cut up everywhere.
        if (out.size() * sizeof(FatRun) >= n * sizeof(uint32_t)) return;
        s = last + 1;
    }
    runs = std::move(out);
    runs.shrink_to_fit();
    std::vector<uint32_t>().swap(dense);
    sparse = true;
}

uint64_t CompoundFile::file_sectors() const {
    const uint64_t n = data_.bytes().size() / sector_size_;
    // Guards the subtraction: a 600-byte file with 4096-byte sectors gives n = 0, which would
    // wrap.
    return n > 0 ? n - 1 : 0;
}

void CompoundFile::trim_mini_fat() {
    if (mini_fat_.sparse) return;
    // Rounded up, as the last mini sector may be partly used: 130 bytes need (130 + 63) / 64 = 3
    // entries. Entries beyond these belong to mini sectors outside the mini stream, which the
    // reader rejects before asking for their next link. count stays at the full size.
    const uint64_t used = (mini_size_ + kMiniSectorSize - 1) / kMiniSectorSize;
    if (mini_fat_.dense.size() > used) {
        mini_fat_.dense.resize(static_cast<size_t>(used));
        mini_fat_.dense.shrink_to_fit();
    }
}

// Visits the entries reachable from the root, a storage before its children and siblings in the
// in-order sequence of their binary tree. Both levels use explicit stacks, so a deep tree cannot
// exhaust the call stack. `visit` may already have run for some entries when an error is returned.
// Needs a root at index 0.
template <typename Visit>
std::expected<void, std::string> CompoundFile::visit_tree(Visit&& visit) const {
    const size_t count = entries_.size();
    std::vector<bool> reached(count, false);
    // Marked up front, so that a link back to the root counts as a cycle.
    reached[0] = true;
    std::vector<uint32_t> stack;
    std::vector<uint32_t> kids;
    std::vector<std::pair<uint32_t, uint32_t>> todo = {{0, kCfbNoStream}};  // entry, its storage
    while (!todo.empty()) {
        const auto [id, parent] = todo.back();
        todo.pop_back();
        visit(id, parent);
        // A stream has no children, so its child link is not followed.
        if (entries_[id].object_type == CfbObjectType::Stream) continue;
        kids.clear();
        uint32_t node = entries_[id].child;
        stack.clear();
        while (node != kCfbNoStream || !stack.empty()) {
            while (node != kCfbNoStream) {
                // An entry may be reached once in the whole tree, which catches loops as well as
                // two parents sharing a child, and bounds the walk by the entry count.
                if (reached[node]) return std::unexpected(fmt::format("CFB 디렉터리 트리 순환: 항목 {}", node));
                if (entries_[node].object_type == CfbObjectType::Unused)
                    return std::unexpected(fmt::format("CFB 디렉터리 트리에 빈 항목: {}", node));
                reached[node] = true;
                stack.push_back(node);
                node = entries_[node].left;
            }
            node = stack.back();
            stack.pop_back();
            kids.push_back(node);
            node = entries_[node].right;
        }
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) todo.emplace_back(*it, id);
    }
    return {};
}

// Sorts entry ids by `less`, equal ones keeping their order (directories
// are small: insertion sort there, no buffer).
template <typename Less>
void stable_sort_ids(std::vector<uint32_t>& ids, Less less) {
    if (ids.size() > 32) {
        std::stable_sort(ids.begin(), ids.end(), less);
        return;
    }
    for (size_t i = 1; i < ids.size(); ++i) {
        const uint32_t id = ids[i];
        size_t j = i;
        // Moves on only past strictly greater ids, which is what keeps equal ones in order.
        for (; j > 0 && less(id, ids[j - 1]); --j) ids[j] = ids[j - 1];
        ids[j] = id;
    }
}

// Fills lookup_ in the order that find() searches by, so the comparisons here and there must
// change together. To be rebuilt whenever entries_ changes.
std::expected<void, std::string> CompoundFile::build_lookup() {
    lookup_.clear();
    lookup_.reserve(entries_.size());
    if (mode_ == CfbMode::Tolerant) {
        parent_.clear();
        // Listed in directory order before the stable sort, so that among equal names find() gives
        // the earliest entry.
        for (size_t i = 0; i < entries_.size(); ++i) lookup_.push_back(static_cast<uint32_t>(i));
        stable_sort_ids(lookup_, [&](uint32_t a, uint32_t b) { return entries_[a].name < entries_[b].name; });
        return {};
    }
    parent_.assign(entries_.size(), kCfbNoStream);
    auto tree = visit_tree([&](uint32_t id, uint32_t parent) {
        parent_[id] = parent;
        // The root is left out, since find() starts from it and never looks it up by name.
        if (parent != kCfbNoStream) lookup_.push_back(id);
    });
    if (!tree) return tree;
    // Sorting by parent first puts the children of a storage side by side, so one binary search
    // finds a name within a given storage.
    stable_sort_ids(lookup_, [&](uint32_t a, uint32_t b) {
        if (parent_[a] != parent_[b]) return parent_[a] < parent_[b];
        return compare_upper(entries_[a].name, entries_[b].name) < 0;
    });
    return {};
}

std::vector<CfbWalkEntry> CompoundFile::walk() const {
    std::vector<CfbWalkEntry> out;
    if (mode_ == CfbMode::Tolerant) {
        out.reserve(entries_.size());
        // Without a tree the paths are flat: an entry deep in a storage appears as "/" and its
        // name.
        for (size_t i = 0; i < entries_.size(); ++i) out.push_back({"/" + entries_[i].name, entries_[i].object_type, i});
        return out;
    }
    // Where each storage's path ends up in `out`.
    std::vector<size_t> at(entries_.size(), 0);
    (void)visit_tree([&](uint32_t id, uint32_t parent) {
        std::string path = "/";
        if (parent != kCfbNoStream) {
            // visit_tree gives a parent before its children, so its path is already in `out`. The
            // reference is used up before push_back, which may move the elements.
            const std::string& up = out[at[parent]].path;
            // The root's path already ends in a slash: "/" and "A" give "/A", then "B" below it
            // gives "/A/B".
            path = up == "/" ? up + entries_[id].name : up + "/" + entries_[id].name;
        }
        at[id] = out.size();
        out.push_back({std::move(path), entries_[id].object_type, id});
    });
    return out;
}

// Narrows the file to one entry, what lies below it and the storages leading to it; the rest can
// no longer be found or read. Ids change, so indexes obtained earlier do not apply afterwards. If
// the path is not found only the root remains, and the root's own path keeps the whole tree. Does
// nothing in tolerant mode, which has no tree.
void CompoundFile::retain_subtree(std::string_view path) {
    if (mode_ != CfbMode::Strict) return;
    const auto top = find(path);
    // The kept entries in tree order: the root and the storages on the way
    // (each now holding only the next one), then the entry and what lies
    // below it.
    std::vector<uint32_t> keep = {0};
    if (top && *top != 0) {
        std::vector<uint32_t> up;
        for (uint32_t a = parent_[*top]; a != kCfbNoStream && a != 0; a = parent_[a]) up.push_back(a);
        // Collected from the inside out, so added in reverse to put the outermost storage first.
        keep.insert(keep.end(), up.rbegin(), up.rend());
    }
    const size_t on_the_way = keep.size();
    if (top) {
        std::vector<bool> below(entries_.size(), false);
        (void)visit_tree([&](uint32_t id, uint32_t parent) {
            // Works in one pass because a parent is visited before its children. The root is
            // skipped as it is already in `keep`.
            below[id] = id == *top || (parent != kCfbNoStream && below[parent]);
            if (below[id] && id != 0) keep.push_back(id);
        });
    }
    std::vector<uint32_t> renumber(entries_.size(), kCfbNoStream);
    for (size_t i = 0; i < keep.size(); ++i) renumber[keep[i]] = static_cast<uint32_t>(i);
    // A link to an entry that is dropped becomes "none".
    auto map = [&](uint32_t id) { return id == kCfbNoStream || id >= renumber.size() ? kCfbNoStream : renumber[id]; };
    std::vector<CfbDirEntry> kept;
    kept.reserve(keep.size());
    std::vector<uint32_t> chains, mini_chains;
    for (uint32_t id : keep) {
        CfbDirEntry e = entries_[id];
        e.left = map(e.left);
        e.right = map(e.right);
        e.child = map(e.child);
        // The size decides which table the chain runs through, by the same test as in read().
        // Empty streams have no chain to keep, and the root's chain is not needed, as
        // mini_sectors_ already lists its sectors.
        if (e.object_type == CfbObjectType::Stream && e.size > 0)
            (e.size < mini_cutoff_ ? mini_chains : chains).push_back(e.start_sector);
        kept.push_back(std::move(e));
    }
    // Positions 0 to on_the_way - 1 are the storages on the path, followed by the entry itself, so
    // each one's child is the next position. For "/A/B" the root gets child 1 (A) and A gets child
    // 2 (B).
    if (top && *top != 0)
        for (size_t i = 0; i < on_the_way; ++i) kept[i].child = static_cast<uint32_t>(i + 1);
    entries_ = std::move(kept);
    // Reads of a kept stream follow its chain from its start and ask for an
    // entry only after reading its sector, which must lie in the file (in
    // the mini stream).
    fat_.keep_chains(chains, file_sectors() + 1);
    mini_fat_.keep_chains(mini_chains, (mini_size_ + kMiniSectorSize - 1) / kMiniSectorSize);
    // With no kept stream in the mini stream, its sector list is not used again.
    if (mini_chains.empty()) std::vector<uint32_t>().swap(mini_sectors_);
    (void)build_lookup();  // the kept tree is part of one that was checked
}

// Follows a FAT chain from `start` and hands each sector's file offset and length to `piece` until
// `need` bytes are covered or the chain ends. Returns the bytes covered, at most `need`. Strict
// mode fails on a bad link, a loop or a chain that is too short; tolerant mode stops there and
// keeps what came before.
template <typename Piece>
std::expected<uint64_t, std::string> CompoundFile::walk_chain(uint32_t start, uint64_t need, bool whole_sectors,
                                                              Piece&& piece) const {
    const uint64_t size = data_.bytes().size();
    const uint64_t ss = sector_size_;
    const uint64_t file_sectors = size / ss > 0 ? size / ss - 1 : 0;
    const bool strict = mode_ == CfbMode::Strict;
    // Sized to match the range check made before each index: count in strict mode, sectors in the
    // file in tolerant mode.
    std::vector<bool> seen(static_cast<size_t>(strict ? fat_.count : file_sectors), false);
    Fat::Follower next{fat_};
    uint64_t got = 0;
    uint32_t s = start;
    while (got < need) {
        if (s >= kCfbEndOfChain) break;
        if (strict) {
            if (s > kCfbMaxRegSect || s >= fat_.count)
                return std::unexpected(fmt::format("체인이 FAT 밖을 가리킴: {}", s));
            if (seen[s]) return std::unexpected(fmt::format("체인 순환: 섹터 {}", s));
            const uint64_t off = (uint64_t{s} + 1) * ss;
            // The last sector needs to hold just the bytes still wanted. For 1000 bytes in
            // 512-byte sectors the takes are 512 and 488, so a file ending right after the data
            // still reads.
            const uint64_t take = whole_sectors ? ss : std::min<uint64_t>(ss, need - got);
            // The first comparison keeps the subtraction from wrapping.
            if (off > size || size - off < take) return std::unexpected(fmt::format("섹터가 파일 밖: {}", s));
            seen[s] = true;
            piece(off, take);
            got += take;
            s = next(s);
        } else {
            if (uint64_t{s} >= file_sectors || seen[s]) break;
            seen[s] = true;
            piece((uint64_t{s} + 1) * ss, ss);
            got += ss;
            // Checked after the piece is handed over: a sector in the file but without a FAT entry
            // still counts, as the last one.
            if (s >= fat_.count) break;
            s = next(s);
        }
    }
    // With no limit given, the end marker is the normal end and no length can be missed.
    if (strict && need != kCfbNoLimit && got < need)
        return std::unexpected(fmt::format("체인이 크기보다 짧음: {} < {}", got, need));
    // Tolerant pieces are whole sectors, so 1000 wanted bytes may give got = 1024, and 1000 is
    // returned.
    return std::min(got, need);
}

std::expected<std::vector<uint8_t>, std::string> CompoundFile::read_chain(uint32_t start, uint64_t need,
                                                                          bool whole_sectors) const {
    const std::span<const uint8_t> d = data_.bytes();
    std::vector<uint8_t> out;
    if (need != kCfbNoLimit) {
        // Capped by the file's size, as the size in a directory entry can be far larger than the
        // data.
        out.reserve(static_cast<size_t>(std::min<uint64_t>(need, d.size())));
        base::prefault_for_write(out.data(), out.capacity());
    }
    auto got = walk_chain(start, need, whole_sectors, [&](uint64_t off, uint64_t take) {
        // The last piece is cut to what is needed.
        const uint64_t keep = std::min<uint64_t>(take, need - out.size());
        out.insert(out.end(), d.begin() + static_cast<ptrdiff_t>(off), d.begin() + static_cast<ptrdiff_t>(off + keep));
    });
    if (!got) return std::unexpected(std::move(got.error()));
    return out;
}

std::expected<void, std::string> CompoundFile::locate_mini_stream(uint32_t start, uint64_t need,
                                                                  bool whole_sectors) {
    std::vector<uint32_t> offsets;
    auto got = walk_chain(start, need, whole_sectors, [&](uint64_t off, uint64_t) {
        // Turns the offset back into the sector number: with 512-byte sectors, 2048 / 512 - 1 = 3.
        offsets.push_back(static_cast<uint32_t>(off / sector_size_ - 1));
    });
    if (!got) return std::unexpected(std::move(got.error()));
    mini_sectors_ = std::move(offsets);
    mini_size_ = *got;
    return {};
}

// Maps an offset in the mini stream to the file. With 512-byte sectors, offset 1088 is byte 64 of
// the stream's third sector; if that is sector 7, the bytes start at (7 + 1) * 512 + 64 = 4160.
// The range must lie within mini_size_ and inside one sector, which holds for pieces of at most 64
// bytes at multiples of 64.
std::span<const uint8_t> CompoundFile::mini_bytes(uint64_t off, uint64_t n) const {
    const uint64_t sector = off / sector_size_;
    const uint64_t at = (uint64_t{mini_sectors_[sector]} + 1) * sector_size_ + off % sector_size_;
    return data_.bytes().subspan(at, n);
}

// The counterpart of walk_chain for small streams: links come from the mini FAT and bytes from the
// mini stream, 64 at a time, with the same split between failing and stopping early.
std::expected<std::vector<uint8_t>, std::string> CompoundFile::read_mini_chain(uint32_t start,
                                                                               uint64_t need) const {
    const bool strict = mode_ == CfbMode::Strict;
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(std::min<uint64_t>(need, mini_size_)));
    std::vector<bool> seen(static_cast<size_t>(mini_fat_.count), false);
    Fat::Follower next{mini_fat_};
    uint32_t m = start;
    while (out.size() < need) {
        if (m >= kCfbEndOfChain) break;
        const uint64_t off = uint64_t{m} * kMiniSectorSize;
        if (strict) {
            if (m >= mini_fat_.count) return std::unexpected(fmt::format("미니 체인이 미니 FAT 밖을 가리킴: {}", m));
            if (seen[m]) return std::unexpected(fmt::format("미니 체인 순환: 섹터 {}", m));
            const uint64_t take = std::min<uint64_t>(kMiniSectorSize, need - out.size());
            if (off > mini_size_ || mini_size_ - off < take)
                return std::unexpected(fmt::format("미니 섹터가 미니 스트림 밖: {}", m));
            seen[m] = true;
            const auto piece = mini_bytes(off, take);
            out.insert(out.end(), piece.begin(), piece.end());
            m = next(m);
        } else {
            // A number past the mini FAT has no mark in `seen`, but cannot loop either: its piece
            // is taken and the walk ends below for lack of a link.
            if (m < seen.size() && seen[m]) break;
            if (off + kMiniSectorSize > mini_size_) break;
            if (m < seen.size()) seen[m] = true;
            const auto piece = mini_bytes(off, kMiniSectorSize);
            out.insert(out.end(), piece.begin(), piece.end());
            if (m >= mini_fat_.count) break;
            m = next(m);
        }
    }
    if (strict && out.size() < need)
        return std::unexpected(fmt::format("미니 체인이 크기보다 짧음: {} < {}", out.size(), need));
    // Tolerant pieces are whole mini sectors: 100 wanted bytes are gathered as 128 and cut back.
    if (out.size() > need) out.resize(static_cast<size_t>(need));
    return out;
}

// Resolves a path to an index in entries_. Tolerant mode compares only the last component, with
// exact case. Strict mode descends from the root one component at a time, ignoring ASCII case and
// empty components, so "" and "/" both give the root there.
std::optional<size_t> CompoundFile::find(std::string_view path) const {
    if (mode_ == CfbMode::Tolerant) {
        while (!path.empty() && path.front() == '/') path.remove_prefix(1);
        const size_t slash = path.rfind('/');
        std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
        if (last.empty()) return std::nullopt;
        auto it = std::lower_bound(lookup_.begin(), lookup_.end(), last,
                                   [&](uint32_t id, std::string_view key) { return entries_[id].name < key; });
        if (it == lookup_.end() || entries_[*it].name != last) return std::nullopt;
        return *it;
    }
    size_t node = 0;
    size_t pos = 0;
    while (pos < path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string_view::npos) end = path.size();
        std::string_view comp = path.substr(pos, end - pos);
        pos = end + 1;
        if (comp.empty()) continue;
        // Components are left but the current entry is a stream, which cannot contain anything.
        if (entries_[node].object_type == CfbObjectType::Stream) return std::nullopt;
        const auto parent = static_cast<uint32_t>(node);
        auto it = std::lower_bound(lookup_.begin(), lookup_.end(), comp, [&](uint32_t id, std::string_view key) {
            // Must order ids as build_lookup sorted them, by parent and then by compare_upper.
            return parent_[id] != parent ? parent_[id] < parent : compare_upper(entries_[id].name, key) < 0;
        });
        // lower_bound gives the first id not before the key, which may belong to another storage
        // or have another name.
        if (it == lookup_.end() || parent_[*it] != parent || compare_upper(entries_[*it].name, comp) != 0)
            return std::nullopt;
        node = *it;
    }
    return node;
}

bool CompoundFile::is_stream(std::string_view path) const {
    auto i = find(path);
    return i && entries_[*i].object_type == CfbObjectType::Stream;
}

bool CompoundFile::is_storage(std::string_view path) const {
    auto i = find(path);
    // The root counts as a storage, so in strict mode "/" answers true.
    return i && (entries_[*i].object_type == CfbObjectType::Storage || entries_[*i].object_type == CfbObjectType::Root);
}

std::expected<std::vector<uint8_t>, std::string> CompoundFile::read(size_t index, uint64_t max_bytes) const {
    if (index >= entries_.size()) return std::unexpected(fmt::format("없는 디렉터리 항목: {}", index));
    const CfbDirEntry& e = entries_[index];
    if (e.object_type != CfbObjectType::Stream)
        return std::unexpected(fmt::format("스트림이 아님 (type={})", e.raw_object_type));
    // max_bytes shortens the result without an error. An entry with nothing to read returns early,
    // so its start sector is not looked at.
    const uint64_t need = std::min(e.size, max_bytes);
    if (need == 0) return std::vector<uint8_t>{};
    // Goes by the full size, not by `need`: a 10000-byte stream read with a limit of 100 still
    // lies in regular sectors.
    if (e.size < mini_cutoff_) return read_mini_chain(e.start_sector, need);
    return read_chain(e.start_sector, need, false);
}

// Gives a view into the file's buffer when the stream's sectors lie one after another, which
// avoids a copy. Such a view points into the buffer held by data_.
std::expected<CfbStreamBytes, std::string> CompoundFile::read_in_place(size_t index, uint64_t max_bytes) const {
    if (index < entries_.size()) {
        const CfbDirEntry& e = entries_[index];
        const uint64_t need = std::min(e.size, max_bytes);
        if (e.object_type == CfbObjectType::Stream && need > 0 && e.size >= mini_cutoff_) {
            // read_chain's walk, keeping where the pieces lie instead of
            // their bytes.
            uint64_t begin = 0, end = 0, kept = 0;
            bool one_piece = true;
            auto got = walk_chain(e.start_sector, need, false, [&](uint64_t off, uint64_t take) {
                const uint64_t keep = std::min<uint64_t>(take, need - kept);
                // The first piece sets the start; each later one must begin where the previous
                // ended. With 512-byte sectors 5, 6 and 7 start at 3072, 3584 and 4096 and form
                // one piece, while 5, 6 and 9 do not.
                if (kept == 0) {
                    begin = off;
                } else if (off != end) {
                    one_piece = false;
                }
                end = off + keep;
                kept += keep;
            });
            if (!got) return std::unexpected(std::move(got.error()));
            if (one_piece) {
                return CfbStreamBytes::in_place(
                    data_.bytes().subspan(static_cast<size_t>(begin), static_cast<size_t>(kept)));
            }
        }
    }
    // Reached for streams in scattered pieces, mini streams and empty ones, and also for a bad
    // index or an entry that is not a stream, where read() supplies the error.
    auto copy = read(index, max_bytes);
    if (!copy) return std::unexpected(std::move(copy.error()));
    return CfbStreamBytes::copied(std::move(*copy));
}

std::expected<std::vector<uint8_t>, std::string> CompoundFile::read(std::string_view path, uint64_t max_bytes) const {
    auto i = find(path);
    if (!i) return std::unexpected(fmt::format("항목 없음: {}", path));
    return read(*i, max_bytes);
}

}  // namespace drel::platform

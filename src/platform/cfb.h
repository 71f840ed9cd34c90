#pragma once
// Compound-file (OLE2 structured storage) reader.
//
// One parser with two modes:
//
// Strict mode reads the container the way the format describes it and refuses
// anything it cannot trust. Callers that get a refusal fall back to the
// tolerant mode, and a document opened that way loses what only the strict
// reader offers (the tree of storages: previews and the streams kept for
// writing back), so every refusal below has a price for the user:
//   - a file shorter than the 512-byte header, or a wrong signature;
//   - a byte-order mark other than FE FF;
//   - a major version other than 3 (512-byte sectors) or 4 (4096-byte
//     sectors), or a sector shift that does not match the version;
//   - a mini sector shift other than 6 or a mini stream cutoff other than 4096;
//   - a FAT sector list (header DIFAT and DIFAT chain) that loops, points
//     outside the file or holds fewer FAT sectors than the header announces;
//   - a directory, mini FAT or mini stream chain that loops, leaves the FAT,
//     or points at a sector outside the file;
//   - a first directory entry that is not the root, an entry of an unknown
//     object type, a name length above 64 bytes or odd, a sibling or child
//     id past the end of the directory, or a directory tree that reaches an
//     entry twice;
//   - a mini stream shorter than the root entry says.
// A stream whose own chain is broken (loop, sector outside the file, chain
// shorter than the stream size) does not stop the container from opening;
// reading that stream fails.
//
// Tolerant mode gets streams out of damaged containers: it ignores the tree
// and serves entries by their last path component, stops every chain at the
// first repeated sector, sector outside the file or end marker, and returns
// short streams instead of failing. It refuses only a file shorter than
// 512 bytes, a wrong signature, a sector shift outside 9..12 and a mini
// sector shift of 64 or more.
//
// Both modes read from one immutable buffer of the file bytes, shared with
// the caller when handed over and with every copy of the container; the
// mini stream is read in place through its sector list. All size arithmetic
// is 64-bit; nothing is allocated beyond what the file itself can hold.

#include <cstdint>
#include <expected>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shared_span.h"

namespace drel::platform {

enum class CfbMode { Strict, Tolerant };

enum class CfbObjectType : uint8_t { Unused = 0, Storage = 1, Stream = 2, Root = 5 };

inline constexpr uint32_t kCfbMaxRegSect = 0xFFFFFFFA;
inline constexpr uint32_t kCfbDifSect = 0xFFFFFFFC;
inline constexpr uint32_t kCfbFatSect = 0xFFFFFFFD;
inline constexpr uint32_t kCfbEndOfChain = 0xFFFFFFFE;
inline constexpr uint32_t kCfbFreeSect = 0xFFFFFFFF;
inline constexpr uint32_t kCfbNoStream = 0xFFFFFFFF;
inline constexpr uint64_t kCfbNoLimit = std::numeric_limits<uint64_t>::max();

struct CfbDirEntry {
    std::string name;  // UTF-8
    CfbObjectType object_type = CfbObjectType::Unused;
    uint8_t raw_object_type = 0;
    uint32_t left = kCfbNoStream;
    uint32_t right = kCfbNoStream;
    uint32_t child = kCfbNoStream;
    uint32_t start_sector = kCfbEndOfChain;
    uint64_t size = 0;
};

// One entry of the depth-first walk: its path ("/" for the root, then
// "/Name" and "/Storage/Name") and the index of the entry in entries().
struct CfbWalkEntry {
    std::string path;
    CfbObjectType object_type = CfbObjectType::Unused;
    size_t index = 0;
};

// A stream's bytes as read(): seen in place in the file when the sectors
// they lie in follow one another there (as in a file written in one go),
// else copied out. A view lives as long as the container's file bytes.
class CfbStreamBytes {
public:
    static CfbStreamBytes in_place(std::span<const uint8_t> bytes) {
        CfbStreamBytes b;
        b.in_place_ = bytes;
        return b;
    }
    static CfbStreamBytes copied(std::vector<uint8_t> bytes) {
        CfbStreamBytes b;
        b.copy_ = std::move(bytes);
        b.copied_ = true;
        return b;
    }
    std::span<const uint8_t> bytes() const { return copied_ ? std::span<const uint8_t>(copy_) : in_place_; }
    // The bytes without a copy: a piece of `file` (the container's bytes,
    // which they were seen in) or the copy handed over.
    SharedSpan share(const SharedSpan& file) && {
        if (copied_) return SharedSpan(std::make_shared<const std::vector<uint8_t>>(std::move(copy_)));
        return SharedSpan(file.owner(), in_place_);
    }
    // The bytes in a vector of their own (a copy only when seen in place).
    std::vector<uint8_t> take() && {
        if (copied_) return std::move(copy_);
        return std::vector<uint8_t>(in_place_.begin(), in_place_.end());
    }

private:
    std::span<const uint8_t> in_place_;
    std::vector<uint8_t> copy_;
    bool copied_ = false;
};

class CompoundFile {
public:
    // Copies the bytes and parses the header, the FAT, the directory, the
    // mini FAT and the mini stream. Fails with a text naming the fault.
    static std::expected<CompoundFile, std::string> open(std::span<const uint8_t> bytes,
                                                         CfbMode mode = CfbMode::Strict);
    // The same over bytes the caller hands over: no copy is made, the
    // container (and every copy of it) shares them.
    static std::expected<CompoundFile, std::string> open(SharedSpan bytes, CfbMode mode = CfbMode::Strict);

    // The file bytes the container reads from.
    std::span<const uint8_t> bytes() const { return data_.bytes(); }
    const SharedSpan& shared_bytes() const { return data_; }

    CfbMode mode() const { return mode_; }
    uint64_t sector_size() const { return sector_size_; }
    uint32_t mini_stream_cutoff() const { return mini_cutoff_; }

    // Strict: every directory entry by directory id (unused ones included).
    // Tolerant: the entries of object type 1, 2 or 5 in directory order.
    const std::vector<CfbDirEntry>& entries() const { return entries_; }

    // Strict: the entry at a path through the tree ("/BodyText/Section0";
    // names compare without regard to ASCII case, "/" is the root).
    // Tolerant: the first entry whose name equals the last path component.
    std::optional<size_t> find(std::string_view path) const;
    bool is_stream(std::string_view path) const;
    bool is_storage(std::string_view path) const;

    // Reads at most max_bytes of a stream entry (the whole stream by
    // default). Strict mode fails on a broken chain; tolerant mode returns
    // what the chain holds.
    std::expected<std::vector<uint8_t>, std::string> read(size_t index,
                                                          uint64_t max_bytes = kCfbNoLimit) const;
    std::expected<std::vector<uint8_t>, std::string> read(std::string_view path,
                                                          uint64_t max_bytes = kCfbNoLimit) const;
    // read() without the copy where the stream's bytes lie in one piece in
    // the file: the same bytes, the same failures.
    std::expected<CfbStreamBytes, std::string> read_in_place(size_t index, uint64_t max_bytes = kCfbNoLimit) const;

    // Depth-first walk from the root, storages before their children and
    // siblings in tree order. Tolerant mode has no tree: its walk lists the
    // kept entries in directory order with "/" + name as the path. Built on
    // each call (the container keeps no paths).
    std::vector<CfbWalkEntry> walk() const;

    // Strict mode: gives up everything that reading at and below `path`
    // does not need, for a container kept for a long time to read a few
    // streams later. Kept: the root and the storages on the way (each with
    // only the next one as its child), the entry at the path and every entry
    // below it (renumbered: entries() and walk() list only those), the FAT
    // and mini FAT entries of their chains (as runs of consecutive sectors)
    // and, when a kept stream lies in it, the mini stream's sector list.
    // Afterwards every path through that entry finds, reads and fails exactly
    // as before, byte for byte and text for text; every other path is
    // missing. Without an entry at the path only the root is kept. Tolerant
    // mode (entries found by name anywhere) keeps everything.
    void retain_subtree(std::string_view path);

private:
    CompoundFile() = default;

    // A stretch of a FAT kept without the rest: entries first..last, each
    // pointing at the next sector except the last, which points at `next`.
    struct FatRun {
        uint32_t first = 0;
        uint32_t last = 0;
        uint32_t next = 0;
    };
    // A FAT (or mini FAT): the entries that can ever be followed (those of
    // sectors inside the file, or inside the mini stream) as a list or as
    // runs, whichever is smaller; after retain_subtree() only the runs the
    // kept chains pass through. `count` stays the number of entries the
    // file's table has, so that bounds checks answer as before.
    struct Fat {
        uint64_t count = 0;
        std::vector<uint32_t> dense;
        std::vector<FatRun> runs;  // sorted by first
        bool sparse = false;       // runs instead of dense
        uint32_t at(uint32_t s) const;
        // The index of the run holding sector s, or runs.size().
        size_t run_of(uint32_t s) const;
        // The entry of sector s inside run r.
        uint32_t in_run(size_t r, uint32_t s) const { return s == runs[r].last ? runs[r].next : s + 1; }
        // at() for walking a chain: remembers the run it found last, so that
        // following a run costs no search.
        struct Follower {
            const Fat& fat;
            size_t run = 0;
            uint32_t operator()(uint32_t s);
        };
        // Keeps only the entries of the chains from `starts`, walked while
        // their sectors are below `usable` (further entries are never read).
        void keep_chains(const std::vector<uint32_t>& starts, uint64_t usable);
        // Turns the list into runs when that is smaller (a file written in
        // one go has about one run per stream).
        void compact();
    };

    std::expected<void, std::string> open_strict();
    void open_tolerant();
    // Strict: visits the tree from the root, each storage's children in
    // sibling-tree order: visit(id, parent id) for the root (parent
    // kCfbNoStream) and every entry below it, storages before their
    // children. Fails on a loop or an unused entry in the tree.
    template <typename Visit>
    std::expected<void, std::string> visit_tree(Visit&& visit) const;
    // Builds parent_ and lookup_ (the search order of find()); strict mode
    // checks the tree on the way (see visit_tree).
    std::expected<void, std::string> build_lookup();
    // Drops mini FAT entries past the mini stream's last (partial) sector:
    // a mini chain reaching one fails (strict) or stops (tolerant) first.
    void trim_mini_fat();
    // Reads a regular-sector chain; strict mode fails where tolerant stops.
    std::expected<std::vector<uint8_t>, std::string> read_chain(uint32_t start, uint64_t need,
                                                                bool whole_sectors) const;
    std::expected<std::vector<uint8_t>, std::string> read_mini_chain(uint32_t start,
                                                                     uint64_t need) const;
    // Walks a regular-sector chain the way read_chain reads it, handing each
    // piece (file offset, length) to `piece`; returns the bytes covered.
    template <typename Piece>
    std::expected<uint64_t, std::string> walk_chain(uint32_t start, uint64_t need, bool whole_sectors,
                                                    Piece&& piece) const;
    // Locates the mini stream's sectors (read_chain's walk, nothing copied).
    std::expected<void, std::string> locate_mini_stream(uint32_t start, uint64_t need, bool whole_sectors);
    // The bytes of the mini stream at [off, off + n), which must lie inside
    // it and inside one mini sector.
    std::span<const uint8_t> mini_bytes(uint64_t off, uint64_t n) const;
    // Whole sectors in the file after the header.
    uint64_t file_sectors() const;

    CfbMode mode_ = CfbMode::Strict;
    SharedSpan data_;
    uint64_t sector_size_ = 512;
    uint32_t mini_cutoff_ = 4096;
    Fat fat_;
    Fat mini_fat_;
    // The mini stream in place: the file sector of each of its sectors and
    // its usable length (every sector but the last is whole).
    std::vector<uint32_t> mini_sectors_;
    uint64_t mini_size_ = 0;
    std::vector<CfbDirEntry> entries_;
    // strict: the storage each entry lies in (kCfbNoStream for the root and
    // entries outside the tree)
    std::vector<uint32_t> parent_;
    // The entries in find()'s search order: strict, by parent and then name
    // without regard to ASCII case; tolerant, by name. Equal keys keep tree
    // (strict) or directory (tolerant) order, so the first match wins.
    std::vector<uint32_t> lookup_;
};

}  // namespace drel::platform

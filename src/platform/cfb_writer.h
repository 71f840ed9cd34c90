#pragma once
// Compound-file (OLE2 structured storage) writer.
//
// One layout, computed whole before anything is written, filling one zeroed
// buffer of the final size:
//   header | directory | regular streams (directory order) | mini stream |
//   mini FAT | FAT | DIFAT
// Streams of 4096 bytes and more lie in regular sectors, smaller ones in the
// mini stream (64-byte mini sectors), empty ones nowhere. Sibling trees are
// balanced binary trees in directory order with every node black; storages
// and the root carry one fixed timestamp, streams none. Version 3 (512-byte
// sectors) is the file format of HWP 5 documents; version 4 (4096-byte
// sectors, the header padded to a whole sector) exists for reader tests.
//
// Paths are split at "/" and "\" with empty segments dropped; the storages
// on the way to a stream are created as needed. Names compare the way the
// reader looks them up (ASCII letters without regard to case, names cut to
// the 31 UTF-16 units a directory entry holds): two paths that differ only
// there name one entry, and the later data wins.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace drel::platform {

enum class CfbVersion { V3, V4 };

// One stream to write: its path and its bytes (borrowed for the call).
struct CfbStreamInput {
    std::string_view path;
    std::span<const uint8_t> data;
};

// The storages and streams of a file being built, in creation order (the
// index is the directory id; 0 is the root). Stream data is borrowed.
class CfbDirectory {
public:
    enum class Type : uint8_t { Storage = 1, Stream = 2, Root = 5 };
    struct Entry {
        std::u16string name;  // at most 31 UTF-16 units
        Type type = Type::Storage;
        uint32_t parent = 0;
        std::vector<uint32_t> children;  // creation order
        std::span<const uint8_t> data;   // streams only
    };

    CfbDirectory();

    // Adds the stream at `path` (or replaces the data of the stream already
    // there) and returns its id; the storages on the way are created. Fails
    // with the path-conflict or empty-path text.
    std::expected<uint32_t, std::string> add_stream(std::string_view path, std::span<const uint8_t> data);
    // Creates the storages of `path` (all of its segments).
    std::expected<uint32_t, std::string> add_storage(std::string_view path);

    const std::vector<Entry>& entries() const { return entries_; }
    std::vector<Entry>& entries() { return entries_; }

private:
    std::expected<uint32_t, std::string> add(std::string_view path, bool stream);
    std::vector<Entry> entries_;
    // (parent id, name with ASCII letters upper-cased) → entry id.
    std::unordered_map<std::u16string, uint32_t> lookup_;
};

// The whole file for the directory, or "CFB sector count exceeds u32" (or a
// stream too large for the size field) when it cannot be laid out.
std::expected<std::vector<uint8_t>, std::string> lay_out_compound_file(const CfbDirectory& directory,
                                                                       CfbVersion version = CfbVersion::V3);

// The file holding the streams, created in list order (a repeated path keeps
// its first place and the later bytes), or the error text of the first
// path that cannot be placed or of the layout.
std::expected<std::vector<uint8_t>, std::string> write_compound_file(std::span<const CfbStreamInput> streams,
                                                                     CfbVersion version = CfbVersion::V3);

// The name segments of a path: split at every "/", empty segments dropped.
// (write_compound_file turns "\" into "/" first.)
std::vector<std::string_view> split_cfb_path(std::string_view path);

// Directory order: fewer UTF-16 units first; names of one length by their
// units with ASCII letters upper-cased. True when `a` sorts before `b`.
bool compare_entry_names(std::u16string_view a, std::u16string_view b);

// The balanced sibling tree of a sorted run of ids: the middle element is
// the root, the elements before it its left subtree, those after it its
// right one. Writes left/right links into the arrays (indexed by id) and
// returns the root, or 0xFFFFFFFF for an empty run.
uint32_t build_sibling_tree(std::span<const uint32_t> sorted, std::vector<uint32_t>& left,
                            std::vector<uint32_t>& right);

// Sorts the children of `storage` into directory order, links them as a
// sibling tree and does the same below every child storage; child[] gets
// the root of each storage's tree.
void link_storage_children(const CfbDirectory& directory, uint32_t storage, std::vector<uint32_t>& left,
                           std::vector<uint32_t>& right, std::vector<uint32_t>& child);

std::string cfb_sector_count_error();

// Builds a file stream by stream, owning the data: the writer of test
// fixtures and of the project's own sample files. Stricter than
// write_compound_file: it refuses names over 31 UTF-16 units instead of
// cutting them, and streams of 4 GiB or more when they are added.
class CfbWriter {
public:
    explicit CfbWriter(CfbVersion version = CfbVersion::V3) : version_(version) {}

    // Adds a stream at a path such as "/BodyText/Section0". A later stream at
    // the same path replaces the earlier one. Fails for a path without a
    // name, a name over 31 UTF-16 units, a path through an existing stream
    // or one naming an existing storage, or a stream of 4 GiB or more.
    std::expected<void, std::string> add_stream(std::string_view path, std::vector<uint8_t> data);
    // Adds an (empty) storage; storages holding streams need not be added.
    std::expected<void, std::string> add_storage(std::string_view path);

    // The whole file (empty in the impossible case that it cannot be laid out).
    std::vector<uint8_t> finish() const;

private:
    CfbVersion version_ = CfbVersion::V3;
    CfbDirectory directory_;
    std::vector<std::vector<uint8_t>> data_;  // by directory id
};

}  // namespace drel::platform

#pragma once
// The package layer: a DOCX file (an Open Packaging Conventions package in a
// ZIP container) opened into a map of parts under hard limits, part lookup,
// content-type declarations, relationship parts with their targets resolved
// to part names, the relative targets the writer stores, and the
// deterministic package writer.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "docx/error.h"
#include "docx/xml.h"

namespace tressel::docx {

// Shared, immutable part bytes: a lookup hands out the handle, never a copy.
using PartBytes = std::shared_ptr<const std::vector<uint8_t>>;

// Where the package layer's warnings go. Nothing is logged when none is given;
// the reader's report installs one to collect them.
using WarningSink = std::function<void(std::string_view text)>;

// The parts of one package: part name (the entry name without leading '/')
// to bytes, in byte order of the names. Names are unique; an index of the
// ASCII-folded names serves case-insensitive lookups without a scan.
class PartMap {
public:
    using Map = std::map<std::string, PartBytes, std::less<>>;

    // Stores the bytes under the name; a name already present is replaced.
    void insert(std::string name, PartBytes bytes);
    // Exact lookup.
    PartBytes get(std::string_view name) const;
    // The first name in byte order that equals `name` with ASCII letters folded.
    const std::string* find_folded(std::string_view name) const;

    size_t size() const { return parts_.size(); }
    bool empty() const { return parts_.empty(); }
    Map::const_iterator begin() const { return parts_.begin(); }
    Map::const_iterator end() const { return parts_.end(); }

private:
    Map parts_;
    // ASCII-lower-cased name -> the first key in byte order that folds to it.
    std::unordered_map<std::string, const std::string*> folded_;
};

// Limits applied while opening a package.
inline constexpr size_t kPackageMaxEntries = 20'000;
inline constexpr uint64_t kPackageMaxPartBytes = 268'435'456;     // 256 MiB
inline constexpr uint64_t kPackageBudgetBytes = 536'870'912;      // 512 MiB, failed reads included
inline constexpr uint64_t kPackageMaxReserveBytes = 16'777'216;  // 16 MiB

// Opens the bytes of a whole ZIP archive into its parts. Fails with
// ZipInvalid (the ZIP layer's text) or LimitExceeded ("{n} zip entries",
// "part {name} declares {n} bytes", "part {name} decompresses past the size
// limit"). Entries that cannot be opened or read, and entries whose names
// cannot be written back safely, are left out with a warning.
std::expected<PartMap, DocxError> open_package(std::span<const uint8_t> bytes, const WarningSink& warn = {});

// A part by name; a leading '/' and differences of ASCII case are tolerated
// (an exact match wins, else the first folded match in byte order).
PartBytes find_part(const PartMap& parts, std::string_view name);

// None when the part is absent, else the part read with read_xml_limited.
std::optional<std::expected<XmlElement, DocxError>> read_part_xml(const PartMap& parts, std::string_view name);
// The same, telling `notes` what the XML reader dropped.
std::optional<std::expected<XmlElement, DocxError>> read_part_xml(const PartMap& parts, std::string_view name,
                                                                  XmlReadNotes& notes);

// The declarations of [Content_Types].xml: keys lower-cased (ASCII) without
// leading '/', values as written.
struct ContentTypes {
    std::unordered_map<std::string, std::string> overrides;  // part name -> content type
    std::unordered_map<std::string, std::string> defaults;   // extension -> content type
};

// Never fails: an absent declaration part gives empty maps silently, an
// unreadable one with a warning.
ContentTypes read_content_types(const PartMap& parts, const WarningSink& warn = {});
std::optional<std::string> content_type_of(const ContentTypes& types, std::string_view part_name);

struct Relationship {
    std::string id;
    std::string rel_type;  // empty when the Type attribute is absent
    std::string target;    // internal: the resolved part name; external: as written
    bool external = false;

    friend bool operator==(const Relationship&, const Relationship&) = default;
};

// The relationships of a source part (the empty name: of the package) in
// document order. Never fails: an absent part gives none silently, an
// unreadable one none with a warning.
std::vector<Relationship> read_relationships(const PartMap& parts, std::string_view source,
                                             const WarningSink& warn = {});
// The name of the relationships part of a source part ("_rels/.rels" for the package).
std::string relationships_part_name(std::string_view source);
// An internal target resolved against the folder of its source part.
std::string resolve_relationship_target(std::string_view source, std::string_view target);
const Relationship* find_relationship(std::span<const Relationship> rels, std::string_view id);

// Equal texts, or equal after their last '/' (so a Strict relationship type
// matches its transitional twin).
bool part_names_match(std::string_view a, std::string_view b);
// The Target text that leads from one part to another.
std::string relative_part_target(std::string_view source, std::string_view target);
// (folder, file name) split at the last '/', or none without a '/'.
std::optional<std::pair<std::string_view, std::string_view>> split_part_path(std::string_view name);

// 64-bit FNV-1a over a value's text rendering, as 16 lower-case hex digits.
// Texts render as themselves, numbers in decimal, lists as "[a, b]".
class FnvHasher {
public:
    void feed(std::string_view bytes);
    void render(std::string_view text) { feed(text); }
    void render(const std::string& text) { feed(text); }
    void render(const char* text) { feed(text); }
    void render(int64_t v);
    void render(uint64_t v);
    void render(int v) { render(static_cast<int64_t>(v)); }
    void render(bool v) { feed(v ? "true" : "false"); }
    template <typename List>
        requires requires(const List& l) { l.begin(); l.end(); }
    void render(const List& list) {
        feed("[");
        bool first = true;
        for (const auto& item : list) {
            if (!first) feed(", ");
            first = false;
            render(item);
        }
        feed("]");
    }
    std::string hex() const;

private:
    uint64_t hash_ = 0xcbf29ce484222325ull;
};

template <typename T>
std::string fnv_hash_id(const T& value) {
    FnvHasher h;
    h.render(value);
    return h.hex();
}

// One part to write: the name as it appears in the archive, and its bytes.
struct PackageEntry {
    std::string_view name;
    std::span<const uint8_t> bytes;
    // Set when `bytes` are the part already deflated (raw, at the level of
    // the package writer): the CRC-32 and the size of the part itself.
    std::optional<std::pair<uint32_t, uint64_t>> deflated_from;
};

struct PackageWriteOptions {
    int level = 6;  // deflate level of compressed entries
};

// A part name the package writer accepts (and the reader keeps): non-empty
// UTF-8 '/'-separated segments, none empty, "." or "..", no '\' and no
// control character.
bool is_safe_part_name(std::string_view name);

// The parts as a ZIP archive, in the given order: pictures (png, jpg, jpeg,
// gif, webp in any ASCII case) stored, the rest deflated, every time stamp
// 1980-01-01 00:00, no extra fields, no ZIP64. Every failure, an unsafe or
// repeated name included, is ZipInvalid; nothing partial is returned.
std::expected<std::vector<uint8_t>, DocxError> write_zip_package(std::span<const PackageEntry> parts,
                                                                 PackageWriteOptions options = {});

}  // namespace tressel::docx

#pragma once
// The embedded-parts manifest: the parts of a source package that the word
// model does not interpret (embedded objects and the like), with their content
// types and outgoing relationships, carried as text in the document's side
// data from reading to writing.
//
// Text form, UTF-8, one line per record, fields joined by TAB, each line
// ending in LF:
//   P <TAB> part name <TAB> content type
//   R <TAB> source part <TAB> id <TAB> type <TAB> target <TAB> E|I
// Part lines come first (in name order), then relationship lines grouped by
// source in name order. No header and no escaping: a field holds no TAB, CR
// or LF.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "docx/package.h"

namespace tressel::docx {

inline constexpr std::string_view kEmbeddedPartsKey = "tressel:embedded.parts";
inline constexpr size_t kManifestMaxEntries = 4'096;
inline constexpr size_t kManifestMaxRelationships = 1'024;

struct EmbeddedPartEntry {
    std::string content_type;
    std::vector<Relationship> relationships;  // ids unique within the entry

    friend bool operator==(const EmbeddedPartEntry&, const EmbeddedPartEntry&) = default;
};

// Part name (no leading '/') to entry, in byte order of the names.
using EmbeddedPartsManifest = std::map<std::string, EmbeddedPartEntry, std::less<>>;

// Never fails: unusable lines are ignored, the first part line of a name
// wins, a relationship line counts only after its source's part line, and
// the limits above drop later lines silently.
EmbeddedPartsManifest parse_embedded_parts_manifest(std::string_view text);
// Never fails: entries and relationships with an empty field or one holding
// TAB, CR or LF are left out.
std::string write_embedded_parts_manifest(const EmbeddedPartsManifest& manifest);

}  // namespace tressel::docx

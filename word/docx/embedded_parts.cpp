/*
 * Converts the embedded-parts manifest between its tab-separated text and a map from part name to
 * entry. Parsing makes one pass, in which a part line creates an entry and later relationship
 * lines attach to it. Writing therefore puts out the part lines before any relationship line.
 */
#include "docx/embedded_parts.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace tressel::docx {
namespace {

// Empty fields are kept, so the result has one more field than the line has tabs; an empty line
// gives a single empty field.
std::vector<std::string_view> split_fields(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    while (true) {
        const size_t tab = line.find('\t', start);
        if (tab == std::string_view::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
}

bool writable_field(std::string_view s) { return !s.empty() && s.find_first_of("\t\r\n") == std::string_view::npos; }

}  // namespace

EmbeddedPartsManifest parse_embedded_parts_manifest(std::string_view text) {
    EmbeddedPartsManifest manifest;
    // The ids each entry holds, so a repeated id is found without a scan.
    std::unordered_map<const EmbeddedPartEntry*, std::unordered_set<std::string>> ids;
    size_t start = 0;
    while (start < text.size()) {
        size_t lf = text.find('\n', start);
        std::string_view line = text.substr(start, lf == std::string_view::npos ? text.npos : lf - start);
        start = lf == std::string_view::npos ? text.size() : lf + 1;
        // A CR just before the LF is dropped, so text with CRLF line ends reads the same.
        if (lf != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        // A line has at most 6 fields worth splitting; a longer one is ignored anyway.
        if (std::count(line.begin(), line.end(), '\t') > 5) continue;
        const auto f = split_fields(line);
        if (f.size() == 3 && f[0] == "P") {
            if (manifest.size() >= kManifestMaxEntries) continue;
            // `try_emplace` leaves an existing entry alone, which is how the first part line of a
            // name wins.
            manifest.try_emplace(std::string(f[1]), EmbeddedPartEntry{std::string(f[2]), {}});
        } else if (f.size() == 6 && f[0] == "R") {
            auto it = manifest.find(f[1]);
            if (it == manifest.end()) continue;
            auto& rels = it->second.relationships;
            // The size test comes before the id is recorded. `ids` is keyed by the address of the
            // entry, which holds because `std::map` doesn't move its elements when others are
            // inserted.
            if (rels.size() >= kManifestMaxRelationships || !ids[&it->second].emplace(f[2]).second) continue;
            rels.push_back(Relationship{std::string(f[2]), std::string(f[3]), std::string(f[4]), f[5] == "E"});
        }
    }
    return manifest;
}

std::string write_embedded_parts_manifest(const EmbeddedPartsManifest& manifest) {
    std::string out;
    for (const auto& [name, entry] : manifest) {
        if (!writable_field(name) || !writable_field(entry.content_type)) continue;
        out.append("P\t").append(name).append("\t").append(entry.content_type).append("\n");
    }
    // A second pass is needed: the parser skips a relationship whose source has no entry yet.
    for (const auto& [name, entry] : manifest) {
        for (const Relationship& r : entry.relationships) {
            if (!writable_field(r.id) || !writable_field(r.rel_type) || !writable_field(r.target)) continue;
            out.append("R\t").append(name).append("\t").append(r.id).append("\t").append(r.rel_type);
            out.append("\t").append(r.target).append(r.external ? "\tE\n" : "\tI\n");
        }
    }
    return out;
}

}  // namespace tressel::docx

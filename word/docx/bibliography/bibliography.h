#pragma once
// The bibliography of a DOCX document: the custom XML item whose root is
// `b:Sources`, read into sources and written back in one fixed form.

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "docx/bibliography/source.h"
#include "docx/xml.h"

namespace tressel::docx {

inline constexpr size_t kMaxBibliographySources = 10'000;
inline constexpr std::string_view kBibliographyNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/bibliography";

// What the sources of a document read so far have used up: a tag or an
// untagged (title, persons) pair is kept once per document.
struct BibliographySeen {
    std::set<std::string, std::less<>> tags;
    std::set<std::pair<std::string, std::string>, std::less<>> title_names;
};

struct BibliographyRead {
    std::vector<BibliographySource> sources;
    std::optional<std::string> style;
    // The part held more sources than the allowance: the reader reads no
    // further part.
    bool truncated = false;
};

using BibliographyWarn = std::function<void(std::string_view text)>;

// Reads one `b:Sources` root. `limit` is how many sources the document may
// still take. Never fails; warns (text with its "docx: " prefix) once when
// sources are dropped for the limit and once per part for data that no
// field holds.
BibliographyRead read_bibliography(const XmlElement& root, BibliographySeen& seen, size_t limit,
                                   const BibliographyWarn& warn = {});

// The persons of a role element (`Author`, `Editor`): "Last, First Middle"
// joined with "; "; empty without persons.
std::string parse_person_list(const XmlElement& role);

std::string source_type_from_name(std::string_view text);
std::string_view source_type_name(std::string_view key);

// True for a DOI: "10." followed by a registrant and a "/".
bool is_doi(std::string_view identifier);

// The `b:Sources` part: sources in order, with the style (trimmed; "APA"
// when absent or blank). Empty `sources` give the style alone.
std::string write_bibliography_part(const std::vector<BibliographySource>& sources,
                                    const std::optional<std::string>& style);
// Appends the `b:NameList` of one person list.
void write_bibliography_name_list(std::string& out, std::string_view persons);
// The item-properties part that goes with the bibliography item.
std::string write_bibliography_item_props();

}  // namespace tressel::docx

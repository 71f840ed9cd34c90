/*
 * Collects the names of custom XML parts from the relationships, then reads those whose root is a
 * bibliography into the document. The names are gathered first and without repeats, so an item
 * linked from both relationship lists is read once. The seen set and the count of sources held
 * carry over from item to item.
 */
#include "docx/read/bibliography_reader.h"

#include <algorithm>
#include <string>
#include <vector>

#include "docx/bibliography/bibliography.h"
#include "docx/read/package_readers.h"

namespace tressel::docx {

void read_bibliography_items(ReadState& state, doc::WordDocument& doc) {
    std::vector<std::string> items;
    auto collect = [&](const std::vector<Relationship>& rels) {
        for (const Relationship& r : rels) {
            if (r.external || relationship_kind(r) != "customXml" || items.size() >= kMaxCustomXmlItems) continue;
            if (std::find(items.begin(), items.end(), r.target) == items.end()) items.push_back(r.target);
        }
    };
    // The main part's items come first, so they take places under the item cap first and their
    // style wins, since a later style never replaces one already set.
    collect(state.main_rels);
    collect(state.package_rels);

    BibliographySeen seen;
    const WarningSink sink = state.sink();
    for (const std::string& name : items) {
        if (!state.parts.get(name)) continue;  // the kept-roots step reports it
        auto xml = read_part_xml(state.parts, name);
        if (!xml || !*xml || xml_local_name((**xml).name.view()) != "Sources") continue;
        const size_t held = doc.bibliography_sources.size();
        BibliographyRead read = read_bibliography(**xml, seen, kMaxBibliographySources - held, sink);
        for (auto& s : read.sources) doc.bibliography_sources.push_back(std::move(s));
        if (!doc.bibliography_style && read.style) doc.bibliography_style = std::move(read.style);
        state.modelled_parts.insert(name);
        if (read.truncated) break;
    }
}

}  // namespace tressel::docx

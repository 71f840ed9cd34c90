// Parts the model does not hold, kept in the document's side data with
// their content types and relationships, and the markers that say how the
// roots among them hung in the package.
#include "docx/read/kept_parts.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "base/utf.h"
#include "docx/embedded_parts.h"
#include "docx/read/package_readers.h"
#include "docx/read/read_state.h"

namespace tressel::docx {
namespace {

// The markers written below are lines of tab-separated fields, so a tab or line break inside a
// value would shift the fields or split the line.
bool holds_tab_or_break(std::string_view s) { return s.find_first_of("\t\r\n") != std::string_view::npos; }

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = drel::base::ascii_lower(c);
    return out;
}

// Kinds of main-part relationships that story content refers to by id: the
// story readers keep their targets when they read the reference.
bool is_content_kind(std::string_view kind) {
    // Relationships of these kinds are skipped when roots are gathered, so an image used by the
    // text does not also become a root. The match is exact, including case.
    constexpr std::string_view kKinds[] = {
        "image",          "hyperlink",       "oleObject",     "package",      "chart",        "diagramData",
        "diagramLayout",  "diagramQuickStyle", "diagramColors", "diagramDrawing", "video",      "audio",
        "media",          "control",         "aFChunk",       "subDocument",  "chartUserShapes", "model3d",
        "ink",            "customXmlProps",  "frame",         "slide",        "chartEx",      "hdphoto"};
    return std::find(std::begin(kKinds), std::end(kKinds), kind) != std::end(kKinds);
}

// Kinds of main-part relationships whose parts the model holds.
bool is_modelled_kind(std::string_view kind) {
    // fontTable is listed so that it never becomes an unmodelled root. It has its own path through
    // keep_font_table, and note_modelled_parts leaves it out for that reason.
    constexpr std::string_view kKinds[] = {"styles",   "numbering", "settings", "theme", "footnotes",
                                           "endnotes", "comments",  "header",   "footer", "fontTable"};
    return std::find(std::begin(kKinds), std::end(kKinds), kind) != std::end(kKinds);
}

std::shared_ptr<const std::vector<uint8_t>> bytes_of(std::string_view text) {
    return std::make_shared<const std::vector<uint8_t>>(text.begin(), text.end());
}

// Why a part cannot be kept, or empty when it can.
std::string refusal(const ReadState& state, std::string_view name) {
    if (!is_keepable_part_name(name)) return "its name cannot be kept";
    if (state.modelled_parts.contains(name)) return "the model holds it";
    // The reserved names are written in lower case, so the name is folded first:
    // "docProps/app.xml" is caught as "docprops/app.xml".
    if (is_writer_reserved_part_name(lower(name))) return "the writer makes it";
    if (!state.parts.get(name)) return "it is missing";
    return {};
}

void report_limit(ReadState& state, std::string_view what) {
    // The flag belongs to the read state, so a document far past the limit gives one warning and
    // not one for each part.
    if (state.kept_limit_reported) return;
    state.kept_limit_reported = true;
    state.warn(std::string("kept parts stop at the limit of ") + std::string(what));
}

// Keeps `name` (under `kept_name`) and every part its relationships reach.
bool keep_closure(ReadState& state, doc::WordDocument& doc, std::string_view name, std::string_view kept_name) {
    // A part already kept counts as success and is not walked again, so several roots can share
    // parts. name is where the bytes and relationships are read from; kept_name is the key they
    // are stored under. The two differ only when a font table is moved to its fixed name.
    if (state.kept.contains(kept_name)) return true;
    if (const std::string why = refusal(state, name); !why.empty()) {
        state.warn("part not kept: " + std::string(name) + ": " + why);
        return false;
    }
    if (!is_keepable_part_name(kept_name)) {
        state.warn("part not kept: " + std::string(kept_name) + ": its name cannot be kept");
        return false;
    }
    if (state.kept.size() >= kMaxKeptParts) {
        report_limit(state, "4096 parts");
        return false;
    }
    // Each part is queued once, so the work list never outgrows the package.
    std::vector<std::pair<std::string, std::string>> work = {{std::string(name), std::string(kept_name)}};
    // Holds source names, not kept names. A part that points back at the starting part is thus not
    // taken a second time, even when the start is stored under another name, and cycles end.
    std::set<std::string, std::less<>> queued = {std::string(name)};
    while (!work.empty()) {
        auto [source, kept] = std::move(work.back());
        work.pop_back();
        if (state.kept.contains(kept)) continue;
        // The limit is tested again for each part, since one root can reach many. Parts stored
        // before the stop stay kept.
        if (state.kept.size() >= kMaxKeptParts) {
            report_limit(state, "4096 parts");
            break;
        }
        const PartBytes bytes = state.parts.get(source);
        if (!bytes) continue;
        EmbeddedPartEntry entry;
        // An unknown content type, or one that would not fit on a marker line, is stored as empty;
        // the part itself is still kept.
        entry.content_type = content_type_of(state.types, source).value_or("");
        if (holds_tab_or_break(entry.content_type)) entry.content_type.clear();
        for (const Relationship& r : read_relationships(state.parts, source, state.sink())) {
            // Only internal targets must be valid part names. An external target may be a web
            // address, whose ':' would fail that rule, so it is checked just for tabs and line
            // breaks.
            if (r.id.empty() || r.rel_type.empty() || r.target.empty() || holds_tab_or_break(r.id) ||
                holds_tab_or_break(r.rel_type) || holds_tab_or_break(r.target) ||
                (!r.external && !is_keepable_part_name(r.target))) {
                state.warn("relationship not kept: " + source + " " + r.id);
                continue;
            }
            // When an id is repeated, the first relationship with it stays and later ones are
            // dropped without a warning.
            if (std::any_of(entry.relationships.begin(), entry.relationships.end(),
                            [&](const Relationship& o) { return o.id == r.id; }))
                continue;
            if (entry.relationships.size() >= kMaxKeptRelationships) {
                state.warn("relationships of " + source + " stop at the limit of 1024");
                break;
            }
            // The relationship is recorded whether or not its target can be kept. A link to a part
            // the model holds therefore stays in the entry, while that part is not queued.
            entry.relationships.push_back(r);
            if (!r.external && !state.kept.contains(r.target) && !queued.contains(r.target) &&
                refusal(state, r.target).empty()) {
                queued.insert(r.target);
                work.emplace_back(r.target, r.target);
            }
        }
        // The bytes are stored before kept is moved into the map on the next line; the other way
        // round, the key would already have been emptied.
        doc.side_data[kept] = bytes;
        state.kept.emplace(std::move(kept), std::move(entry));
    }
    // Answers for the starting part alone: it can be true although some parts it reaches were left
    // out.
    return state.kept.contains(kept_name);
}

struct RootLines {
    std::string text;
    size_t count = 0;
};

void add_root(ReadState& state, doc::WordDocument& doc, RootLines& lines, char scope, const Relationship& r) {
    // Only the type needs this test. The target goes through keep_closure, which refuses control
    // characters in part names.
    if (holds_tab_or_break(r.rel_type) || r.rel_type.empty()) {
        state.warn("root not kept: " + r.target);
        return;
    }
    // Comes before keep_closure, so that a root past the limit does not bring in parts that no
    // marker line would name.
    if (lines.count >= kMaxRootLines) {
        state.warn("root not kept: " + r.target + ": past the limit of 2048 roots");
        return;
    }
    // The line is written only after the part is kept, so a marker never names a root that was
    // refused. A line holds the scope letter, the relationship type and the target, for example D,
    // then the type, then customXml/item1.xml.
    if (!keep_closure(state, doc, r.target, r.target)) return;
    lines.text.push_back(scope);
    lines.text.append("\t").append(r.rel_type).append("\t").append(r.target).append("\n");
    ++lines.count;
}

void keep_vba_project(ReadState& state, doc::WordDocument& doc, const Relationship& r) {
    constexpr std::string_view kVbaName = "word/vbaProject.bin";
    const PartBytes bytes = state.parts.get(r.target);
    if (!bytes) {
        state.warn("part not kept: " + r.target + ": it is missing");
        return;
    }
    // The project is stored under one fixed name wherever it lay in the package. It does not enter
    // state.kept, so it is neither in the manifest nor counted towards the part limit.
    doc.side_data[std::string(kVbaName)] = bytes;
    std::string related;
    for (const Relationship& v : read_relationships(state.parts, r.target, state.sink())) {
        // Only the project's direct relationships are followed. Each part kept this way gets a
        // line with its relationship type, target and content type, which takes the place of a
        // manifest entry.
        if (v.external || !is_keepable_part_name(v.target) || holds_tab_or_break(v.rel_type)) continue;
        const PartBytes part = state.parts.get(v.target);
        if (!part) continue;
        const std::string type = content_type_of(state.types, v.target).value_or("application/octet-stream");
        if (holds_tab_or_break(type)) continue;
        doc.side_data[v.target] = part;
        related.append(v.rel_type).append("\t").append(v.target).append("\t").append(type).append("\n");
    }
    if (!related.empty()) doc.side_data["tressel:vbaProject.related"] = bytes_of(related);
}

}  // namespace

bool is_keepable_part_name(std::string_view name) {
    if (name.empty() || name.size() > 2048 || name.front() == '/') return false;
    // The C1 control test further down relies on this check: in valid UTF-8 the byte after C2 is
    // at least 80, so testing its upper bound is enough. C2 85 is refused and C2 A0 is accepted.
    if (!drel::base::is_valid_utf8(name)) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F || c == '#' || c == '%' || c == ':' || c == '?' || c == '\\') return false;
        // U+0080..U+009F are C2 80..C2 9F in UTF-8.
        if (c == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) <= 0x9F) return false;
    }
    size_t start = 0;
    while (true) {
        const size_t slash = name.find('/', start);
        const std::string_view segment = name.substr(start, slash == std::string_view::npos ? name.npos : slash - start);
        // "word//a.xml" fails on its empty middle segment and "word/" on the empty one at its end.
        if (segment.empty() || segment == "." || segment == "..") return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return is_safe_part_name(name);
}

bool is_writer_reserved_part_name(std::string_view n) {
    // ".rels" is the shortest text that can match below, at five characters.
    if (n.size() < 5) return false;
    if (n.ends_with(".rels") || n.starts_with("_rels/")) return true;
    // The thumbnail prefix is 19 characters long, so a shorter name under docprops/ cannot be a
    // thumbnail. "docprops/thumbnail.jpeg" is free to keep and "docprops/core.xml" is reserved.
    if (n.starts_with("docprops/")) return n.size() < 19 || !n.starts_with("docprops/thumbnail.");
    return (n.starts_with("word/header") || n.starts_with("word/footer")) && n.ends_with(".xml");
}

bool keep_part(ReadState& state, doc::WordDocument& doc, std::string_view part_name) {
    return keep_closure(state, doc, part_name, part_name);
}

void keep_font_table(ReadState& state, doc::WordDocument& doc) {
    const Relationship* rel = find_relationship_of_kind(state.main_rels, "fontTable");
    if (!rel) return;
    // The writer writes back the font table it finds under this one name.
    constexpr std::string_view kFontTable = "word/fontTable.xml";
    // Storing the table under the fixed name would clash with a different part that already has
    // it, so in that case the table is given up with a warning.
    if (rel->target != kFontTable && state.parts.get(kFontTable)) {
        state.warn("part not kept: " + rel->target + ": another part holds the font table's name");
        return;
    }
    // read_font_table and the other font readers look under this fixed name, both in the side data
    // and in the manifest.
    keep_closure(state, doc, rel->target, kFontTable);
}

// Has to run before anything is kept, because refusal consults this set. Run later, parts the
// model holds could be kept a second time as raw bytes.
void note_modelled_parts(ReadState& state) {
    state.modelled_parts.insert(state.main_part);
    // Were the font table added here, refusal would turn it away and keep_font_table could not
    // store it.
    for (const Relationship& r : state.main_rels)
        if (!r.external && is_modelled_kind(relationship_kind(r)) && relationship_kind(r) != "fontTable")
            state.modelled_parts.insert(r.target);
    for (const Relationship& r : state.package_rels) {
        const std::string_view kind = relationship_kind(r);
        if (!r.external && (kind == "core-properties" || kind == "extended-properties" || kind == "custom-properties" ||
                            kind == "coreProperties" || kind == "extendedProperties" || kind == "customProperties"))
            state.modelled_parts.insert(r.target);
    }
}

void keep_unmodelled_roots(ReadState& state, doc::WordDocument& doc) {
    // Custom XML and the remaining roots go to separate markers, each with its own line count, so
    // filling one leaves the other's limit untouched.
    RootLines custom_xml, unmodelled;
    for (const Relationship& r : state.main_rels) {
        if (r.external) continue;
        const std::string_view kind = relationship_kind(r);
        if (is_modelled_kind(kind) || is_content_kind(kind)) continue;
        if (kind == "vbaProject") keep_vba_project(state, doc, r);
        else if (kind == "customXml") add_root(state, doc, custom_xml, 'D', r);
        else add_root(state, doc, unmodelled, 'D', r);
    }
    // Package relationships are marked P and those of the main part D, so a reader of the marker
    // can tell where each root hung. The main document and the property parts are skipped here.
    for (const Relationship& r : state.package_rels) {
        if (r.external) continue;
        const std::string_view kind = relationship_kind(r);
        if (kind == "officeDocument" || kind == "core-properties" || kind == "extended-properties" ||
            kind == "custom-properties" || kind == "coreProperties" || kind == "extendedProperties" ||
            kind == "customProperties")
            continue;
        if (kind == "origin" || kind == "signature") {
            state.warn("digital signature left out: " + r.target);
            continue;
        }
        if (kind == "customXml") add_root(state, doc, custom_xml, 'P', r);
        else add_root(state, doc, unmodelled, 'P', r);
    }
    // A marker is stored only when it has lines, so a document without such roots gets no empty
    // entry.
    if (!custom_xml.text.empty()) doc.side_data["tressel:customXml.roots"] = bytes_of(custom_xml.text);
    if (!unmodelled.text.empty()) doc.side_data["tressel:unmodelled.roots"] = bytes_of(unmodelled.text);
}

// Belongs after the last call that keeps a part: the manifest is a snapshot of state.kept, and
// anything kept later would have bytes in the side data but no entry for its type and
// relationships.
void finish_kept_parts(ReadState& state, doc::WordDocument& doc) {
    if (state.kept.empty()) return;
    doc.side_data[std::string(kEmbeddedPartsKey)] = bytes_of(write_embedded_parts_manifest(state.kept));
}

}  // namespace tressel::docx

// Core, application and custom properties of the package.
#include <array>
#include <memory>
#include <string>

#include "docx/read/package_readers.h"
#include "docx/read/story/custom_property_reader.h"
#include "docx/values.h"
#include "docx/xml_write.h"

namespace tressel::docx {
namespace {

// Local names without a prefix, as read_app_kept compares them. The comparison is exact, including
// case.
constexpr std::array<std::string_view, 8> kAppKeptKeys = {"Template",      "Manager",       "Company",   "HyperlinkBase",
                                                          "ScaleCrop",     "LinksUpToDate", "SharedDoc", "HyperlinksChanged"};

// The kept text uses a tab between key and value and a newline after each entry, so a value
// holding one of these characters would break its layout.
bool holds_line_break_or_tab(std::string_view s) { return s.find_first_of("\t\r\n") != std::string_view::npos; }

// Copies the text, so the caller's string may go away afterwards.
std::shared_ptr<const std::vector<uint8_t>> bytes_of(std::string_view text) {
    return std::make_shared<const std::vector<uint8_t>>(text.begin(), text.end());
}

// The part of the first package relationship of either kind (the Strict
// types spell some kinds in camel case).
std::optional<XmlElement> package_part_root(ReadState& state, std::string_view kind, std::string_view strict_kind) {
    // The second spelling is tried only when no relationship has the first. If the first one's
    // part turns out to be unreadable, there is no second attempt.
    const Relationship* rel = find_relationship_of_kind(state.package_rels, kind);
    if (!rel) rel = find_relationship_of_kind(state.package_rels, strict_kind);
    if (!rel) return std::nullopt;
    // Marked as modelled even if the read that follows gives nothing.
    state.modelled_parts.insert(rel->target);
    return read_part_root(state, rel->target);
}

}  // namespace

doc::CoreProperties read_core_properties(const XmlElement& root) {
    doc::CoreProperties p;
    for (const XmlNode& n : root.children) {
        const XmlElement* e = n.element();
        if (!e) continue;
        const std::string_view name = e->name;
        // Picks the destination string by full prefixed name. Null means the element is not one of
        // the text properties; the revision is handled apart because it is a number. If an element
        // is repeated, the last one wins.
        std::string* field = name == "dc:title"             ? &p.title
                             : name == "dc:subject"         ? &p.subject
                             : name == "dc:creator"         ? &p.creator
                             : name == "cp:keywords"        ? &p.keywords
                             : name == "dc:description"     ? &p.description
                             : name == "cp:lastModifiedBy"  ? &p.last_modified_by
                             : name == "cp:category"        ? &p.category
                             : name == "dcterms:created"    ? &p.created
                             : name == "dcterms:modified"   ? &p.modified
                                                            : nullptr;
        if (field) {
            *field = xml_text_content(*e);
        } else if (name == "cp:revision") {
            const auto v = parse_xml_int(xml_text_content(*e));
            // A negative or too large revision, such as 4294967296, leaves the field as it was.
            if (v && *v >= 0 && *v <= UINT32_MAX) p.revision = static_cast<uint32_t>(*v);
        }
    }
    return p;
}

// Entries follow the order of the part, not that of kAppKeptKeys. An element such as ScaleCrop
// with the text "false" becomes "ScaleCrop", a tab, "false" and a newline.
std::string read_app_kept(const XmlElement& root) {
    std::string out;
    for (const XmlNode& n : root.children) {
        const XmlElement* e = n.element();
        if (!e) continue;
        const std::string_view local = xml_local_name(e->name);
        if (std::find(kAppKeptKeys.begin(), kAppKeptKeys.end(), local) == kAppKeptKeys.end()) continue;
        const std::string value = xml_text_content(*e);
        // The whole property is left out rather than altered.
        if (holds_line_break_or_tab(value)) continue;
        out.append(local).append("\t").append(value).append("\n");
    }
    return out;
}

void read_properties(ReadState& state, doc::WordDocument& doc) {
    // Each of the three parts is optional and independent; a missing one leaves its portion of the
    // document untouched.
    if (const auto core = package_part_root(state, "core-properties", "coreProperties")) doc.core = read_core_properties(*core);
    if (const auto app = package_part_root(state, "extended-properties", "extendedProperties")) {
        const std::string kept = read_app_kept(*app);
        // No entry is made in the side data when nothing was kept.
        if (!kept.empty()) doc.side_data["tressel:app.kept"] = bytes_of(kept);
    }
    if (const auto custom = package_part_root(state, "custom-properties", "customProperties"))
        doc.custom_properties = read_custom_properties(*custom);
}

}  // namespace tressel::docx

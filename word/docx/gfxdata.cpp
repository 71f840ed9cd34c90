/*
 * Decides whether base64 text holds the one accepted four-entry package. is_valid_gfxdata decodes
 * it, opens the archive and takes the entries in archive order, each through a size check, an
 * event-level prescan, the building of a tree and then the check for that entry's name. The first
 * failure ends the work with false.
 */
#include "docx/gfxdata.h"

#include <array>
#include <string>
#include <vector>

#include "base/base64.h"
#include "docx/namespaces.h"
#include "docx/xml.h"
#include "docx/read/story/xml_templates.h"
#include "docx/text_filters.h"
#include "platform/xml_reader.h"
#include "platform/zip_reader.h"

namespace tressel::docx {
namespace {

using drel::platform::XmlEventKind;

constexpr size_t kMaxElements = 64;
constexpr size_t kMaxOpenAround = 11;  // 12 levels, the root being level 1
// Word writes text-body properties (wps:bodyPr) with 18 attributes; room for
// every attribute that element can carry, with its declarations.
constexpr size_t kMaxAttributes = 32;
constexpr size_t kMaxAttributeValue = 512;
constexpr size_t kMaxIdBytes = 64;

enum class Entry { ContentTypes, Rels, E2oDoc, DownRev };

// The table also sets how many entries an archive must have, and its size doubles as the "not
// found" index during lookup.
constexpr std::array<std::pair<std::string_view, Entry>, 4> kEntries = {{
    {"[Content_Types].xml", Entry::ContentTypes},
    {"_rels/.rels", Entry::Rels},
    {"drs/e2oDoc.xml", Entry::E2oDoc},
    {"drs/downrev.xml", Entry::DownRev},
}};

constexpr std::string_view kGraphicFrameDocType = "http://schemas.microsoft.com/office/2006/relationships/graphicFrameDoc";
constexpr std::string_view kDownRevType = "http://schemas.microsoft.com/office/2006/relationships/downRev";

// Used on the base64 text, on XML text and on the checksum; it accepts form feed, which XML
// doesn't count as white space.
bool is_blank_byte(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// True also for an element without attributes; the two package roots may carry namespace
// declarations and nothing else.
bool only_declarations(const XmlElement& e) {
    for (const XmlAttribute& a : e.attributes)
        if (a.name != "xmlns" && !a.name.starts_with("xmlns:")) return false;
    return true;
}

// Walks the events of a part once, without building a tree, and refuses
// anything outside the small plain form the parts have.
bool prescan(std::string_view xml) {
    drel::platform::XmlReader reader(xml);
    drel::platform::XmlNamespaceScope scope;
    // open counts the elements around the current position, so it is 0 both before the root and
    // after it.
    size_t open = 0, roots = 0, elements = 0;
    while (true) {
        auto ev = reader.next();
        if (!ev) return false;
        switch (ev->kind) {
            case XmlEventKind::Start:
            case XmlEventKind::Empty: {
                if (open > kMaxOpenAround) return false;
                if (open == 0 && ++roots > 1) return false;
                if (++elements > kMaxElements) return false;
                // The scope is pushed before the name is resolved, because an element's own
                // declarations apply to its own name.
                if (!scope.push(*ev)) return false;
                if (!scope.resolve_element(ev->name)) return false;
                size_t count = 0;
                for (const auto& attr : ev->attributes()) {
                    // Declarations count towards this limit and the value length limit too, as the
                    // loop skips them only afterwards.
                    if (!attr || ++count > kMaxAttributes) return false;
                    if (attr->raw_value.size() > kMaxAttributeValue) return false;
                    if (attr->name == "xmlns" || attr->name.starts_with("xmlns:")) continue;
                    if (!attr->prefix().empty() && !scope.resolve(attr->prefix())) return false;
                    if (!attr->value()) return false;
                }
                // An empty element gets no end event, so its scope is popped at once; otherwise
                // its declarations would leak to the siblings.
                if (ev->kind == XmlEventKind::Start)
                    ++open;
                else
                    scope.pop();
                break;
            }
            case XmlEventKind::End:
                if (open == 0) return false;
                --open;
                scope.pop();
                break;
            case XmlEventKind::Text:
                // These parts carry their data in attributes, so text may only be blank.
                for (char c : ev->content)
                    if (!is_blank_byte(c)) return false;
                break;
            case XmlEventKind::Decl:
                // An XML declaration is refused once a root has begun.
                if (roots != 0) return false;
                break;
            case XmlEventKind::Eof: return roots == 1 && open == 0;
            default: return false;  // CDATA, comments, PIs, DOCTYPE, references
        }
    }
}

// The ct prefix here, like pr in check_rels, is the one is_valid_gfxdata passes to
// read_xml_limited. The children must come in the order of the rows: two defaults, then two
// overrides.
bool check_content_types(const XmlElement& root) {
    if (root.name != "ct:Types" || !only_declarations(root)) return false;
    static constexpr std::string_view kChildren[] = {"ct:Default", "ct:Default", "ct:Override", "ct:Override"};
    struct Row {
        std::string_view key, key_value, content_type;
    };
    static constexpr Row kRows[] = {
        {"Extension", "rels", "application/vnd.openxmlformats-package.relationships+xml"},
        {"Extension", "xml", "application/xml"},
        {"PartName", "/drs/e2oDoc.xml", "application/vnd.ms-office.DrsE2oDoc+xml"},
        {"PartName", "/drs/downrev.xml", "application/vnd.ms-office.DrsDownRev+xml"},
    };
    // Only the order of element children and blank text matter here; the
    // attributes are checked child by child.
    size_t i = 0;
    for (const XmlNode& node : root.children) {
        const XmlElement* child = node.element();
        if (!child) {
            if (!is_unicode_blank(*node.text())) return false;
            continue;
        }
        // A fifth child is refused here, and a missing one by the count at the end.
        if (i >= std::size(kRows)) return false;
        const Row& row = kRows[i];
        const std::string_view attrs[] = {row.key, "ContentType"};
        if (!xml_matches_template(*child, kChildren[i], attrs, {})) return false;
        if (xml_attr(*child, row.key) != row.key_value || xml_attr(*child, "ContentType") != row.content_type)
            return false;
        ++i;
    }
    return i == std::size(kRows);
}

// Accepts the two relationships in either order. Each must match one of the two known pairs of
// type and target, and used refuses the same pair twice, so two accepted children mean that both
// pairs are there.
bool check_rels(const XmlElement& root) {
    if (root.name != "pr:Relationships" || !only_declarations(root)) return false;
    static constexpr std::string_view kChildren[] = {"pr:Relationship", "pr:Relationship"};
    static constexpr std::string_view kAttrs[] = {"Id", "Type", "Target"};
    bool used[2] = {false, false};
    std::string_view ids[2];
    size_t i = 0;
    for (const XmlNode& node : root.children) {
        const XmlElement* rel = node.element();
        if (!rel) {
            if (!is_unicode_blank(*node.text())) return false;
            continue;
        }
        if (i >= 2 || !xml_matches_template(*rel, kChildren[i], kAttrs, {})) return false;
        // The dereferences here and below depend on the template match above for the attributes
        // being present.
        const std::string_view id = *xml_attr(*rel, "Id");
        if (id.empty() || id.size() > kMaxIdBytes) return false;
        ids[i] = id;
        const std::string_view type = *xml_attr(*rel, "Type");
        const std::string_view target = *xml_attr(*rel, "Target");
        size_t row;
        if (type == kGraphicFrameDocType && target == "drs/e2oDoc.xml")
            row = 0;
        else if (type == kDownRevType && target == "drs/downrev.xml")
            row = 1;
        else
            return false;
        if (used[row]) return false;
        used[row] = true;
        ++i;
    }
    // Two relationships with the same Id would make a reference to it ambiguous.
    return i == 2 && ids[0] != ids[1];
}

bool is_base64_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

bool check_downrev(const XmlElement& root) {
    static constexpr std::string_view kAttrs[] = {"shapeCheckSum", "textCheckSum", "ver"};
    static constexpr std::string_view kChildren[] = {"a:bounds"};
    if (!xml_matches_template(root, "a:downRevStg", kAttrs, kChildren)) return false;
    std::string_view sum = *xml_attr(root, "shapeCheckSum");
    while (!sum.empty() && is_blank_byte(sum.front())) sum.remove_prefix(1);
    while (!sum.empty() && is_blank_byte(sum.back())) sum.remove_suffix(1);
    // 16 bytes in base64 are 22 characters and two padding signs, 24 in total. Surrounding blanks
    // are already trimmed; a blank inside fails the character test.
    if (sum.size() != 24 || !sum.ends_with("==")) return false;
    for (char c : sum.substr(0, 22))
        if (!is_base64_char(c)) return false;
    if (!xml_attr(root, "textCheckSum")->empty() || *xml_attr(root, "ver") != "1") return false;
    const XmlElement* bounds = xml_find_child(root, "a:bounds");
    static constexpr std::string_view kBounds[] = {"l", "t", "r", "b"};
    return bounds && xml_matches_template(*bounds, "a:bounds", kBounds, {}) && xml_attrs_are_integers(*bounds, kBounds);
}

}  // namespace

bool is_valid_gfxdata(std::string_view text) {
    // The limit applies to the text as given, blanks included, before anything is copied.
    if (text.size() > kGfxdataMaxText) return false;
    std::string compact;
    compact.reserve(text.size());
    for (char c : text)
        if (!is_blank_byte(c)) compact += c;
    auto decoded = drel::base::base64_decode(compact);
    if (!decoded) return false;
    auto zip = drel::platform::ZipArchive::open_borrowed(*decoded);
    // The exact count, together with the refusal of unknown and repeated names below, means that
    // each of the four names occurs once.
    if (!zip || zip->entry_count() != kEntries.size()) return false;

    static constexpr NamespacePrefix kExtra[] = {{"ct", kContentTypesNs}, {"pr", kPackageRelationshipsNs}};
    bool seen[kEntries.size()] = {};
    size_t total = 0;
    for (size_t i = 0; i < kEntries.size(); ++i) {
        const std::string name = zip->entry_name(i);
        size_t which = kEntries.size();
        for (size_t k = 0; k < kEntries.size(); ++k)
            if (kEntries[k].first == name) which = k;
        if (which == kEntries.size() || seen[which]) return false;
        seen[which] = true;
        auto info = zip->entry_info(i);
        // The declared size is tested before reading; the read has the same cap, and the total is
        // summed from the bytes actually read.
        if (!info || info->encrypted || info->size > kGfxdataMaxEntryBytes) return false;
        auto bytes = zip->read_string(i, kGfxdataMaxEntryBytes);
        if (!bytes) return false;
        total += bytes->size();
        if (total > kGfxdataMaxTotalBytes) return false;
        // Must come before read_xml_limited, so that a tree is built only from a part already
        // found small and plain.
        if (!prescan(*bytes)) return false;
        auto root = read_xml_limited(*bytes, kExtra);
        if (!root) return false;
        bool ok = false;
        switch (kEntries[which].second) {
            case Entry::ContentTypes: ok = check_content_types(*root); break;
            case Entry::Rels: ok = check_rels(*root); break;
            case Entry::E2oDoc: ok = root->name == "wp:e2oholder" && is_allowed_gfxdata_markup(*root); break;
            case Entry::DownRev: ok = check_downrev(*root); break;
        }
        if (!ok) return false;
    }
    return true;
}

}  // namespace tressel::docx

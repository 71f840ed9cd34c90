/*
 * Gathers the parts of a package in memory along with the relationships and content types that tie
 * them together. A relationship set is filled while its source part is built, and adding the part
 * to the list serialises the set at once, so later additions to the set would not reach the
 * package. The list also records a content-type override for each part it adds, which means the
 * content types must be produced after the last one. Media names and the duplicate check compare
 * names in ASCII lower case, as package part names are equivalent regardless of ASCII case.
 */
#include "docx/write/package_parts.h"

#include <algorithm>
#include <unordered_set>

#include "base/ascii.h"
#include "docx/namespaces.h"
#include "docx/write/prop_writers.h"
#include "docx/xml_write.h"

namespace tressel::docx {

std::string ascii_lower_text(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = drel::base::ascii_lower(c);
    return out;
}

std::string_view docx_package_kind_name(DocxPackageKind kind) {
    switch (kind) {
        case DocxPackageKind::Document: return "Document";
        case DocxPackageKind::MacroDocument: return "MacroDocument";
        case DocxPackageKind::Template: return "Template";
        case DocxPackageKind::MacroTemplate: return "MacroTemplate";
    }
    return "Document";
}

std::string_view main_document_content_type(DocxPackageKind kind) {
    switch (kind) {
        case DocxPackageKind::MacroDocument: return "application/vnd.ms-word.document.macroEnabled.main+xml";
        case DocxPackageKind::Template:
            return "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml";
        case DocxPackageKind::MacroTemplate: return "application/vnd.ms-word.template.macroEnabledTemplate.main+xml";
        case DocxPackageKind::Document: break;
    }
    return "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
}

std::string RelationshipSet::add(std::string_view type, std::string_view target, bool external) {
    // Type, target and external flag together make the identity, so the same target under two
    // types gets two ids.
    auto key = std::make_tuple(std::string(type), std::string(target), external);
    if (const auto it = lookup_.find(key); it != lookup_.end()) return it->second;
    // The number of entries plus one, past any id a kept entry already holds.
    size_t n = entries_.size() + 1;
    std::string id = "rId" + std::to_string(n);
    while (std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; }))
        id = "rId" + std::to_string(++n);
    entries_.push_back({id, std::string(type), std::string(target), external});
    lookup_.emplace(std::move(key), id);
    return id;
}

bool RelationshipSet::add_with_id(std::string_view id, std::string_view type, std::string_view target, bool external) {
    // Only the id is compared. The entry is not entered in `lookup_`, so an equal relationship
    // passed to `add` later gets an id of its own.
    if (std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; })) return false;
    entries_.push_back({std::string(id), std::string(type), std::string(target), external});
    return true;
}

std::string RelationshipSet::write() const {
    std::string out = xml_declaration();
    out.append("<Relationships");
    append_attr(out, "xmlns", kPackageRelationshipsNs);
    out.push_back('>');
    for (const auto& e : entries_) {
        out.append("<Relationship");
        append_attr(out, "Id", e.id);
        append_attr(out, "Type", e.type);
        append_attr(out, "Target", e.target);
        // Internal is the default target mode in the package format, so only external targets
        // state theirs.
        if (e.external) out.append(" TargetMode=\"External\"");
        out.append("/>");
    }
    out.append("</Relationships>");
    return out;
}

std::string_view media_content_type(std::string_view name) {
    const auto dot = name.rfind('.');
    // A name without a dot or with nothing after its last dot, such as "image.", has no extension
    // to judge.
    if (dot == std::string_view::npos || dot + 1 == name.size()) return "application/octet-stream";
    const std::string ext = ascii_lower_text(name.substr(dot + 1));
    if (ext == "png") return "image/png";
    if (ext == "jpg" || ext == "jpe" || ext == "jpeg") return "image/jpeg";
    if (ext == "gif") return "image/gif";
    if (ext == "bmp") return "image/bmp";
    if (ext == "tif" || ext == "tiff") return "image/tiff";
    if (ext == "webp") return "image/webp";
    if (ext == "svg") return "image/svg+xml";
    if (ext == "emf") return "image/x-emf";
    if (ext == "wmf") return "image/x-wmf";
    if (ext == "ico") return "image/x-icon";
    return "application/octet-stream";
}

std::string_view sniff_media_extension(std::span<const uint8_t> b) {
    // Compares as unsigned bytes, since signature characters above 0x7F may be negative where char
    // is signed.
    auto starts = [&](std::string_view sig) {
        return b.size() >= sig.size() && std::equal(sig.begin(), sig.end(), b.begin(),
                                                    [](char c, uint8_t x) { return static_cast<uint8_t>(c) == x; });
    };
    if (b.size() < 2) return "bin";
    // Two or three bytes can only be matched against the two-byte signatures; longer ones need at
    // least four.
    if (b.size() < 4) return starts("\xFF\xD8") ? "jpeg" : starts("BM") ? "bmp" : "bin";
    if (starts("\x89PNG")) return "png";
    if (starts("\xFF\xD8")) return "jpeg";
    if (starts("GIF8")) return "gif";
    if (starts("BM")) return "bmp";
    // RIFF is a container for several formats, so the form name at offset 8 has to say WEBP as
    // well.
    if (b.size() >= 12 && starts("RIFF") && std::string_view(reinterpret_cast<const char*>(b.data()) + 8, 4) == "WEBP")
        return "webp";
    // The lengths are given because these signatures hold a zero byte, at which a plain literal
    // would be cut short: "MM\0*" would shrink to "MM" and match far too much.
    if (starts(std::string_view("II*\0", 4)) || starts(std::string_view("MM\0*", 4))) return "tiff";
    if (starts("\xD7\xCD\xC6\x9A")) return "wmf";
    // An EMF header carries its signature at offset 40, so 44 bytes are needed before it can be
    // read.
    if (b.size() >= 44 && std::string_view(reinterpret_cast<const char*>(b.data()) + 40, 4) == " EMF") return "emf";
    if (starts("<svg") || (b.size() > 4 && starts("<?xml"))) return "svg";
    return "bin";
}

std::map<std::string, std::string> assign_media_names(
    const std::map<std::string, std::shared_ptr<const std::vector<uint8_t>>>& media) {
    std::map<std::string, std::string> names;
    std::unordered_set<std::string> taken;
    for (const auto& [key, bytes] : media) {
        // Keys of media read from a package are its part names: the file
        // name is the name's last segment.
        const std::string_view file = std::string_view(key).substr(key.rfind('/') == std::string::npos ? 0 : key.rfind('/') + 1);
        std::string clean;
        for (const char c : file) {
            // The limit counts characters kept, not read. A name of 90 letters plus ".png" is cut
            // to 80 letters, loses its extension and takes the branch that derives one from the
            // bytes.
            if (clean.size() == 80) break;
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_')
                clean.push_back(c);
        }
        const size_t last_dot = clean.rfind('.');
        std::string candidate;
        if (last_dot != std::string::npos && last_dot != 0 && clean.front() != '.' &&
            media_content_type(clean) != "application/octet-stream") {
            candidate = clean;
        } else {
            // The stem ends at the first dot here: "photo.v2.dat" holding PNG data becomes
            // "photo.png", and ".png" has an empty stem and becomes "image.png". Null bytes sniff
            // as "bin".
            std::string stem = clean.substr(0, clean.find('.'));
            if (stem.empty()) stem = "image";
            const std::span<const uint8_t> data = bytes ? std::span<const uint8_t>(*bytes) : std::span<const uint8_t>();
            candidate = stem + "." + std::string(sniff_media_extension(data));
        }
        const size_t dot = candidate.rfind('.');
        const std::string stem = candidate.substr(0, dot);
        const std::string ext = dot == std::string::npos ? std::string() : candidate.substr(dot);
        // Each try starts again from the original stem, so suffixes don't pile up: after "a.png"
        // is taken, "A.PNG" becomes "A_2.PNG", and a third one "_3". The loop ends because only
        // finitely many names are taken.
        for (size_t n = 2; taken.contains(ascii_lower_text(candidate)); ++n) candidate = stem + "_" + std::to_string(n) + ext;
        taken.insert(ascii_lower_text(candidate));
        names.emplace(key, std::move(candidate));
    }
    return names;
}

std::string rels_part_name_for(std::string_view part_name) {
    // "word/document.xml" gives "word/_rels/document.xml.rels": the folder goes between the part's
    // own folder and its file name.
    const auto slash = part_name.rfind('/');
    if (slash == std::string_view::npos) return "_rels/" + std::string(part_name) + ".rels";
    return std::string(part_name.substr(0, slash)) + "/_rels/" + std::string(part_name.substr(slash + 1)) + ".rels";
}

void PartList::add_part(std::string name, std::string bytes, std::string_view content_type, const RelationshipSet& rels) {
    if (!rels.empty()) parts.push_back({rels_part_name_for(name), rels.write()});
    // The override needs the leading slash that part names in the list lack, and has to be built
    // before `name` is moved from below.
    overrides.emplace_back("/" + name, std::string(content_type));
    parts.push_back({std::move(name), std::move(bytes)});
}

std::string PartList::content_types_xml() const {
    std::string out = xml_declaration();
    out.append("<Types");
    append_attr(out, "xmlns", kContentTypesNs);
    out.append("><Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
               "<Default Extension=\"xml\" ContentType=\"application/xml\"/>");
    for (const auto& [ext, type] : defaults) {
        // Both extensions are already written as fixed defaults, and an extension may be declared
        // only once.
        if (ext == "xml" || ext == "rels") continue;
        out.append("<Default");
        append_attr(out, "Extension", ext);
        append_attr(out, "ContentType", type);
        out.append("/>");
    }
    // An override takes precedence over the default of its extension, which is how an .xml part
    // gets a type more specific than "application/xml".
    for (const auto& [name, type] : overrides) {
        out.append("<Override");
        append_attr(out, "PartName", name);
        append_attr(out, "ContentType", type);
        out.append("/>");
    }
    out.append("</Types>");
    return out;
}

std::optional<std::string> first_case_duplicate(const std::vector<PackagePart>& parts) {
    std::unordered_set<std::string> seen;
    // The name returned is the later of the two, in its own spelling.
    for (const auto& p : parts)
        if (!seen.insert(ascii_lower_text(p.name)).second) return p.name;
    return std::nullopt;
}

}  // namespace tressel::docx

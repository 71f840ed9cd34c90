#pragma once
// Package assembly of the DOCX writer: relationship sets, the ordered part
// list with its content-type overrides and defaults, and the two
// package-level parts ([Content_Types].xml, relationships parts).

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "docx/error.h"

namespace tressel::docx {

enum class DocxPackageKind : uint8_t { Document, MacroDocument, Template, MacroTemplate };

std::string_view docx_package_kind_name(DocxPackageKind kind);
std::string_view main_document_content_type(DocxPackageKind kind);

// Relationship type URIs the writer uses.
namespace rel_type {
inline constexpr std::string_view kOfficeDocument =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
inline constexpr std::string_view kStyles = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
inline constexpr std::string_view kNumbering =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering";
inline constexpr std::string_view kHeader = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/header";
inline constexpr std::string_view kFooter = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer";
inline constexpr std::string_view kFootnotes =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footnotes";
inline constexpr std::string_view kEndnotes =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/endnotes";
inline constexpr std::string_view kComments =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments";
inline constexpr std::string_view kCommentsExtended =
    "http://schemas.microsoft.com/office/2011/relationships/commentsExtended";
inline constexpr std::string_view kCommentsIds = "http://schemas.microsoft.com/office/2016/09/relationships/commentsIds";
inline constexpr std::string_view kCommentsExtensible =
    "http://schemas.microsoft.com/office/2018/08/relationships/commentsExtensible";
inline constexpr std::string_view kCoreProperties =
    "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
inline constexpr std::string_view kExtendedProperties =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties";
inline constexpr std::string_view kCustomProperties =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties";
inline constexpr std::string_view kCustomXml = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXml";
inline constexpr std::string_view kCustomXmlProps =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXmlProps";
inline constexpr std::string_view kSettings = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings";
inline constexpr std::string_view kTheme = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme";
inline constexpr std::string_view kGlossaryDocument =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/glossaryDocument";
inline constexpr std::string_view kHyperlink =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";
inline constexpr std::string_view kImage = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
inline constexpr std::string_view kWorksheet =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
}  // namespace rel_type

inline constexpr std::string_view kWordContentTypePrefix = "application/vnd.openxmlformats-officedocument.wordprocessingml.";

// The relationships of one source part.
class RelationshipSet {
public:
    struct Entry {
        std::string id, type, target;
        bool external = false;
    };
    // The id of an equal relationship added before, else a new "rIdN".
    std::string add(std::string_view type, std::string_view target, bool external = false);
    // False (nothing added) when the id is taken.
    bool add_with_id(std::string_view id, std::string_view type, std::string_view target, bool external = false);
    const std::vector<Entry>& entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }
    // The bytes of the relationships part.
    std::string write() const;

private:
    std::vector<Entry> entries_;
    std::map<std::tuple<std::string, std::string, bool>, std::string> lookup_;
};

// The content type of a media file name by its extension (ASCII case ignored).
std::string_view media_content_type(std::string_view name);

struct PackagePart {
    std::string name;  // no leading '/'
    std::string bytes;
};

// The ordered part list with its overrides and defaults.
struct PartList {
    std::vector<PackagePart> parts;
    std::vector<std::pair<std::string, std::string>> overrides;  // "/name", content type
    std::map<std::string, std::string> defaults;                 // lower-case extension -> content type

    // Adds a finished part, its relationships part first when the set has
    // entries ("_rels/<name>.rels" for a part at the package root).
    void add_part(std::string name, std::string bytes, std::string_view content_type, const RelationshipSet& rels);
    std::string content_types_xml() const;
};

// The file names of the media items under "word/media/", by media key, in
// key order: the first 80 letters, digits, '-', '.' and '_' of the key's last '/' segment when they
// end in an extension of a known media type, else their stem before the
// first '.' ("image" when empty) with an extension from the bytes; made
// unique in ASCII case by "_2", "_3"... before the last '.'.
std::map<std::string, std::string> assign_media_names(
    const std::map<std::string, std::shared_ptr<const std::vector<uint8_t>>>& media);
// The extension of media bytes by their first bytes ("bin" when unknown).
std::string_view sniff_media_extension(std::span<const uint8_t> bytes);

// The text with ASCII letters in lower case.
std::string ascii_lower_text(std::string_view s);

// The name of the relationships part of a part ("_rels/x.rels" at the root).
std::string rels_part_name_for(std::string_view part_name);
// The first pair of names equal in ASCII case, or none.
std::optional<std::string> first_case_duplicate(const std::vector<PackagePart>& parts);

}  // namespace tressel::docx

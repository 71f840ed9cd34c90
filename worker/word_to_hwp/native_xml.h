#pragma once
// Checks of kept XML before the conversion carries it byte for byte (chart
// parts and their related parts, font tables, settings, SmartArt parts),
// and a canonical form of such XML for telling two parts equivalent.
//
// Every reader of kept XML here goes through `KeptXmlReader`: the
// platform's pull reader (end tags matched, references, empty elements and
// the document type as events of their own) with one namespace scope kept
// up to date beside it.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xml_reader.h"

namespace mirn::word_to_hwp {

namespace xml = drel::platform;

inline constexpr size_t kNativeXmlByteLimit = 8'000'000;
inline constexpr size_t kNativeXmlEventLimit = 100'000;
inline constexpr size_t kNativeXmlDepthLimit = 128;
inline constexpr size_t kNativeXmlRelationshipIdLimit = 1'024;

inline constexpr std::string_view kChartNamespace = "http://schemas.openxmlformats.org/drawingml/2006/chart";
inline constexpr std::string_view kRelationshipsNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr std::string_view kRelationshipsStrictNamespace = "http://purl.oclc.org/ooxml/officeDocument/relationships";
inline constexpr std::string_view kDiagramDrawingNamespace = "http://schemas.microsoft.com/office/drawing/2008/diagram";
inline constexpr std::string_view kMarkupCompatibilityNamespace =
    "http://schemas.openxmlformats.org/markup-compatibility/2006";
inline constexpr std::string_view kWordMainNamespace = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr std::string_view kWordMainStrictNamespace = "http://purl.oclc.org/ooxml/wordprocessingml/main";

// The pull reader over kept XML with its namespace scope: after a Start or
// Empty event the scope holds that tag's declarations, and after an Empty
// event its level is closed on the next call, so names of the event just
// read always resolve.
class KeptXmlReader {
public:
    explicit KeptXmlReader(std::string_view text);

    // The next event; an error for malformed markup, a mismatched end tag
    // or an invalid namespace declaration.
    std::expected<xml::XmlEvent, xml::XmlError> next();
    // Elements open after the last event (an Empty one is not counted).
    size_t depth() const { return depth_; }
    const xml::XmlNamespaceScope& scope() const { return scope_; }

    // The namespace of an element name: its prefix's, or the default
    // namespace; none for an undeclared prefix.
    // An unprefixed name outside any default namespace has none (empty).
    std::optional<std::string_view> element_namespace(std::string_view qname) const;
    // The namespace of a prefixed attribute name; empty for an unprefixed
    // one (it has no namespace); none for an undeclared prefix.
    std::optional<std::string_view> attribute_namespace(std::string_view qname) const;

private:
    xml::XmlReader reader_;
    xml::XmlNamespaceScope scope_;
    size_t depth_ = 0;
    bool pop_pending_ = false;
};

// Namespace declarations: `xmlns` and `xmlns:` followed by a prefix.
bool is_namespace_declaration(std::string_view qname);
// One of the two relationships namespaces of the office document.
bool is_relationships_namespace(std::string_view uri);

// A character reference to a space, TAB, LF or CR: white space written as
// a reference, which the kept-part readers take as white space text.
bool is_white_space_reference(const xml::XmlEvent& e);

// The text is UTF-8 and every character is TAB, LF, CR, or U+0020 and
// above other than U+FFFE and U+FFFF.
bool has_only_text_chars(std::string_view text);

// Bounds size, events and nesting, demands well-formed XML with one root
// (a chart space of the DrawingML chart namespace when `chart_root_required`)
// and declared prefixes, refuses the product's private session values, and
// gives the relationship ids the XML references, distinct, in ascending
// byte order. Codes: "CHART_XML_LIMIT", "INVALID_CHART_XML",
// "INVALID_CHART_XML_ROOT", "INVALID_CHART_XML_NAMESPACE",
// "CHART_XML_DEPTH_LIMIT", "PRIVATE_CHART_METADATA",
// "INVALID_CHART_RELATIONSHIP_ID".
std::expected<std::vector<std::string>, std::string> check_chart_xml(std::string_view text, bool chart_root_required);

// The part as a list of strings that ignores prefixes, namespace
// declarations, attribute order, comments and relationship ids, and keeps
// everything else (whitespace text included). The check's codes, or
// "INVALID_NATIVE_XML".
std::expected<std::vector<std::string>, std::string> canonicalize_native_xml(std::string_view text);

}  // namespace mirn::word_to_hwp

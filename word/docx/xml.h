#pragma once
// The element tree every XML part of a DOCX package is read into, and the
// queries its readers walk it with.
//
// Names are normalised by namespace: each element and attribute is named with
// the fixed prefix of its namespace (namespaces.h), whatever prefix the
// producer used, so `w:p` is `w:p` in a document that binds WordprocessingML
// to `ns0` or uses the Strict namespaces. A namespace no table lists gives
// the prefix `?` (never written back). Inside picture markup (`a:blip`,
// `pic:spPr`, `pic:cNvPr` and everything below them) the namespace
// declarations needed to write the markup back on its own are kept as
// `xmlns`/`xmlns:p` attributes at the end of each element's attribute list,
// and unknown namespaces get a stable generated prefix (`vext` + 24 hex
// digits) instead of `?`.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "docx/error.h"
#include "docx/namespaces.h"
#include "docx/xml_list.h"

namespace tressel::docx {

struct XmlNode;

struct XmlAttribute {
    std::string name;
    std::string value;

    friend bool operator==(const XmlAttribute&, const XmlAttribute&) = default;
};

using XmlAttributeList = XmlList<XmlAttribute>;

// One element with its whole subtree.
struct XmlElement {
    XmlName name;                   // normalised qualified name
    XmlAttributeList attributes;    // document order; duplicates possible
    XmlList<XmlNode> children;      // document order

    friend bool operator==(const XmlElement&, const XmlElement&) = default;
};

// A child of an element: an element or a text (character data, CDATA and
// resolved references, merged).
struct XmlNode {
    std::variant<XmlElement, std::string> value;

    XmlNode() = default;
    XmlNode(XmlElement e) : value(std::move(e)) {}     // NOLINT: a node is its element
    XmlNode(std::string text) : value(std::move(text)) {}  // NOLINT: or its text

    bool is_element() const { return value.index() == 0; }
    bool is_text() const { return value.index() == 1; }
    const XmlElement* element() const { return std::get_if<XmlElement>(&value); }
    XmlElement* element() { return std::get_if<XmlElement>(&value); }
    const std::string* text() const { return std::get_if<std::string>(&value); }
    std::string* text() { return std::get_if<std::string>(&value); }

    friend bool operator==(const XmlNode&, const XmlNode&) = default;
};

// Limits of one part.
inline constexpr uint64_t kXmlMaxElements = 8'000'000;
inline constexpr size_t kXmlMaxOpenElements = 256;
inline constexpr size_t kXmlMaxPictureBindings = 256;
inline constexpr size_t kXmlMaxPictureUriBytes = 16'384;
// Depth bound of the recursive queries and of the writer.
inline constexpr size_t kXmlMaxWalkDepth = 256;

// Reads one XML part into its root element. `extra` bindings (prefix, URI)
// are searched before the prefix tables; almost every caller passes none.
// Fails with MalformedXml (the reader's description with its byte offset,
// "cannot decode input using UTF-8: ...", "no root element") or
// LimitExceeded ("too many XML elements", "XML nesting too deep", "too many
// picture namespace bindings"). Reading stops at the end of the root.
std::expected<XmlElement, DocxError> read_xml_limited(std::string_view bytes,
                                                      std::span<const NamespacePrefix> extra = {});

// What a read passed over without failing: references in character data to
// entities that are not defined (no document type is read, so every name
// but the five predefined ones), which stand for no text and are dropped.
struct XmlReadNotes {
    uint64_t dropped_references = 0;
    std::string first_dropped;  // the name of the first one, without & and ;
};
// read_xml_limited, telling `notes` what it dropped.
std::expected<XmlElement, DocxError> read_xml_limited(std::string_view bytes, std::span<const NamespacePrefix> extra,
                                                      XmlReadNotes& notes);

// UTF-16 bytes in the given order to UTF-8 (an odd last byte ignored, lone
// surrogates as U+FFFD).
std::string decode_utf16_lossy(std::string_view bytes, bool big_endian);

// The qualified name G:local of a namespace no table lists, G being "vext"
// and the first 12 bytes of the URI's SHA-256 in lower-case hex; sets the
// declaration `xmlns:G` = uri on `bindings`.
std::string synthesize_namespace_prefix(std::string_view uri, std::string_view local, XmlAttributeList& bindings);
// Just the generated prefix of a URI.
std::string generated_namespace_prefix(std::string_view uri);

// Gives the first pair of that exact name the value, else appends the pair.
void set_xml_attr(XmlAttributeList& attrs, std::string_view name, std::string_view value);
// Appends text to the element's last child when that is a text, else adds
// a text child.
void xml_push_text(XmlElement& e, std::string_view text);

// The value of the first attribute of that exact name; failing that, when
// the name has a ':', of the first attribute named with the part after its
// last ':' (so `w:val` also finds `val`, never the reverse).
std::optional<std::string_view> xml_attr(const XmlElement& e, std::string_view name);
// The attribute `xml_attr` finds, as (the name asked for, its value), when
// the value has 1 to 255 bytes; none otherwise (a value of another length
// under the exact name hides one under the unprefixed name).
std::optional<std::pair<std::string, std::string>> xml_attr_pair(const XmlElement& e, std::string_view name);
// The first child element of that exact name.
const XmlElement* xml_find_child(const XmlElement& e, std::string_view name);
XmlElement* xml_find_child(XmlElement& e, std::string_view name);
// `w:val` (or `val`) of the first child of that name; none when there is no
// such child or that first child has no value.
std::optional<std::string_view> xml_child_val(const XmlElement& e, std::string_view name);
// The first descendant of that name in document order, down to 257 levels
// below `e` (callers pass depth 0).
const XmlElement* xml_find_descendant(const XmlElement& e, std::string_view name, size_t depth = 0);
// The element's own text children, concatenated.
std::string xml_direct_text(const XmlElement& e);
// All text below the element in document order (down to 256 levels).
std::string xml_text_content(const XmlElement& e);
// Appends the text below `e` to `out`; nothing when `level` exceeds 256.
void collect_xml_text(const XmlElement& e, std::string& out, size_t level);
// The part of a qualified name after its last ':' (the whole name when none).
std::string_view xml_local_name(std::string_view qname);
// The element's child elements have exactly these names, in this order.
bool xml_child_names_equal(const XmlElement& e, std::span<const std::string_view> names);

}  // namespace tressel::docx

#pragma once
// The namespace-resolved tree, for markup that is kept verbatim: each element
// with its namespace URI (for any namespace, listed or not), its attributes
// resolved, and the byte ranges it occupies in the source text, which the
// caller keeps beside the tree. Text is never stored; it is read back from the
// source through the ranges. The outer XML of a node is its exact source
// text with a start tag that also declares every prefix it inherits, so it
// stands on its own.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tressel::docx {

inline constexpr std::string_view XMLNS_NAMESPACE = "http://www.w3.org/2000/xmlns/";
inline constexpr std::string_view XML_NAMESPACE = "http://www.w3.org/XML/1998/namespace";

inline constexpr size_t kXmlNsMaxSource = 67'108'864;  // 64 MiB, also for spliced texts
inline constexpr size_t kXmlNsMaxNodes = 200'000;
inline constexpr size_t kXmlNsMaxDepth = 256;

struct XmlNsAttribute {
    std::string name;           // qualified, as written
    std::string namespace_uri;  // empty for unprefixed; XMLNS_NAMESPACE for declarations
    std::string local_name;     // after the first colon; the declared prefix; empty for `xmlns`
    std::string value;          // references replaced

    friend bool operator==(const XmlNsAttribute&, const XmlNsAttribute&) = default;
};

struct XmlNsElement {
    std::optional<uint32_t> parent;  // absent only for the root
    std::string local_name;
    std::string namespace_uri;  // empty: unprefixed with no default namespace in scope
    std::string name;           // qualified, as written
    std::vector<XmlNsAttribute> attributes;
    std::vector<uint32_t> children;  // child elements, ascending
    uint64_t start = 0;              // the '<' of the start (or empty-element) tag
    uint64_t content_start = 0;      // just past the start tag's '>'
    uint64_t content_end = 0;        // the '<' of the end tag
    uint64_t end = 0;                // just past the end tag's '>'
    bool self_closing = false;
};

// Node 0 is the root; nodes in the order of their start tags.
using XmlNsTree = std::vector<XmlNsElement>;

// One part read with the strict profile (end tags match, attributes once,
// every prefix declared, no document type declaration). Offsets count from the
// first byte given, a byte-order mark included. None on any failure, over
// 64 MiB, 200,000 elements or 256 levels, and for a second root.
std::optional<XmlNsTree> read_xml_ns_tree(std::string_view source);
// The root element alone (its children list left empty) of a text that
// read_xml_ns_tree accepts; none where it refuses. For a part of which only
// the root counts, without building the rest.
std::optional<XmlNsElement> read_xml_ns_root(std::string_view source);

// The value of the first attribute of that namespace and local name.
std::optional<std::string_view> xml_ns_attr(const XmlNsElement& e, std::string_view namespace_uri,
                                            std::string_view local_name);
// The value of the first attribute without namespace of that local name.
std::optional<std::string_view> xml_plain_attr(const XmlNsElement& e, std::string_view local_name);
// The node's content with references replaced; none for inconsistent
// offsets or a bad reference.
std::optional<std::string> xml_ns_text(std::string_view source, const XmlNsElement& e);

// Appends the text of every node of `rest` in namespace `namespace_uri` named
// `t` that lies inside `container`; raises `failed` and stops when one text is
// unavailable. The second half of reading a spreadsheet string item (its first
// half finds the first such node).
void append_sheet_cell_text(std::span<const XmlNsElement> rest, std::string_view namespace_uri,
                            const XmlNsElement& container, std::string_view source, std::string& out, bool& failed);

// The node's outer XML standing on its own: the source slice, its start tag
// rewritten to declare what it inherits (in byte order of the declarations'
// names, the node's own winning) and left untouched when nothing is added.
std::optional<std::string> xml_ns_outer_xml(const XmlNsTree& tree, std::string_view source, size_t node);

// An attribute edit: set (or add) the value, or remove with none.
struct XmlNsAttrEdit {
    std::string name;
    std::optional<std::string> value;
};

// The node's start tag rebuilt from its parsed attributes with the edits
// applied: attribute order kept, values escaped in double quotes.
std::string write_xml_ns_start_tag(const XmlNsElement& e, std::span<const XmlNsAttrEdit> edits);

struct TextSplice {
    uint64_t start = 0;
    uint64_t end = 0;
    std::string replacement;
};

// The text with the byte ranges replaced (edits applied in offset order);
// none for overlapping or out-of-range edits, ranges that cut a character, or
// a result over 64 MiB.
std::optional<std::string> splice_text(std::string_view text, std::span<const TextSplice> edits);

}  // namespace tressel::docx

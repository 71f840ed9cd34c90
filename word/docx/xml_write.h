#pragma once
// Writing XML parts: small functions that append to one output text. Names
// are written as given; values and character data always go through
// `escape_xml`, which writes TAB, LF and CR as character references (so they
// survive attribute-value normalisation) and drops the characters XML cannot
// hold.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "docx/xml.h"

namespace tressel::docx {

std::string escape_xml(std::string_view text);
// Appends the escaped text.
void append_escaped_xml(std::string& out, std::string_view text);

// " name=\"value\"" for each pair, values escaped.
void write_xml_attributes(std::string& out, std::span<const XmlAttribute> attrs);
void write_xml_start_tag(std::string& out, std::string_view name, std::span<const XmlAttribute> attrs = {});
void write_xml_empty_element(std::string& out, std::string_view name, std::span<const XmlAttribute> attrs = {});
void write_xml_end_tag(std::string& out, std::string_view name);
// Start tag, escaped text, end tag (the end tag also for an empty text).
void write_xml_text_element(std::string& out, std::string_view name, std::span<const XmlAttribute> attrs,
                            std::string_view text);
// <name w:val="value"/>
void write_xml_val_element(std::string& out, std::string_view name, std::string_view value);
void write_xml_escaped_text(std::string& out, std::string_view text);

// An element read by `read_xml_limited` written back: elements and
// attributes named `?:...` are left out (elements with their subtree),
// everything else as read. Nothing below depth 256 (callers pass 0).
void write_xml_element(const XmlElement& e, std::string& out, size_t depth = 0);
std::string xml_outer_xml(const XmlElement& e);
// The outer XML when it is at most 65,536 bytes; empty otherwise.
std::string xml_outer_xml_capped(const XmlElement* e);
// The outer XML with every known namespace the element does not declare
// itself declared on its start tag (before its own attributes); none when
// the element itself is left out or the result exceeds 1 MiB.
std::optional<std::string> xml_outer_xml_with_namespaces(const XmlElement& e);
// An attribute that names a relationship of its part by id: `r:*`, and
// VML's `o:relid`.
bool is_relationship_attribute(std::string_view name);
// The picture a VML `v:imagedata` names: its `r:id`, or the `o:relid` some
// writers give instead.
std::optional<std::string_view> vml_imagedata_rel_id(const XmlElement& data);
// Collects the distinct values of `r:*` and `o:relid` attributes below the
// element into `ids`; false when a 65th distinct value turns up.
bool collect_markup_rel_ids(const XmlElement& e, std::vector<std::string>& ids, size_t depth = 0);

inline constexpr size_t kXmlOuterCap = 65'536;
inline constexpr size_t kXmlOuterWithNamespacesCap = 1'048'576;
inline constexpr size_t kXmlMaxMarkupRelIds = 64;

// The declarations of every known namespace, in table order, then
// `mc:Ignorable` = "w14 w15 wp14" (35 pairs): the attributes of written roots.
XmlAttributeList root_namespace_attrs();
// <?xml version="1.0" encoding="UTF-8" standalone="yes"?> and a line feed.
std::string xml_declaration();
// " xmlns:p=\"uri\"" for each pair named `xmlns:...`, values as they are.
std::string next_xmlns_decl_text(std::span<const XmlAttribute> attrs);

}  // namespace tressel::docx

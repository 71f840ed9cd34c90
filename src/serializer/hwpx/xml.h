#pragma once
// XML primitives shared by every HWPX part writer: escaping (the five
// predefined entities; characters XML cannot carry become U+FFFD), number
// texts, the part writer with its declaration and namespace declarations,
// and the element-content check for kept XML.

#include <concepts>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "platform/xml_writer.h"
#include "serializer/error.h"

namespace drel::serializer::hwpx {

using XmlWriter = platform::XmlWriter;
using XmlResult = std::expected<void, SerializeError>;

// & < > " ' as the five predefined entities, tab, line feed and carriage
// return as character references (&#9; &#10; &#13;), characters XML 1.0
// cannot carry (U+0001-U+0008, U+000B, U+000C, U+000E-U+001F, U+0000,
// U+FFFE, U+FFFF) and invalid UTF-8 as U+FFFD. Safe in element content and
// in double- or single-quoted attribute values.
std::string escape_xml(std::string_view text);
// Appends escape_xml(text).
void append_escaped_xml(std::string& out, std::string_view text);
// A copy with every character XML 1.0 cannot carry replaced by U+FFFD (tab,
// line feed and carriage return stay); nothing is escaped.
std::string sanitize_xml_text(std::string_view text);

// A writer for one part: the predefined-entity profile, no indentation.
inline XmlWriter part_writer() { return XmlWriter(platform::XmlEscaping::PredefinedEntities); }

// <?xml version="1.0" encoding="UTF-8" standalone="yes" ?> (with the blank
// before "?>": the form of the fixed parts).
inline constexpr std::string_view kXmlDeclaration = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>)";
// The same without the blank (header.xml, content.hpf).
inline constexpr std::string_view kXmlDeclarationTight = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";

// xmlns:<prefix>="<uri>" for each prefix, from the namespace table, on the
// start tag that is open.
void declare_namespaces(XmlWriter& w, std::span<const std::string_view> prefixes);
// The fifteen declarations of section and master-page roots
// (kContentPartPrefixes).
void declare_content_namespaces(XmlWriter& w);

// An attribute with an integer value in plain decimal.
template <std::integral T>
void attr_int(XmlWriter& w, std::string_view name, T value) {
    if constexpr (std::same_as<T, bool>)
        w.attribute(name, value ? "1" : "0");
    else
        w.attribute(name, fmt::format("{}", value));
}
// "1" / "0".
inline void attr_bool(XmlWriter& w, std::string_view name, bool value) { w.attribute(name, value ? "1" : "0"); }
// The shortest text that reads back as the same double ("0.5019607843137255",
// "1", "-0.25"); NaN and infinities as "0".
std::string format_double(double value);

// The colour text of a model colour 0xAABBGGRR: "none" for 0xFFFFFFFF,
// "#RRGGBB" when the alpha byte is 0, else "#AARRGGBB" (upper-case hex).
std::string format_hwpx_color(uint32_t color);
// The text of an opacity code: "0" for 0, else code / 255 as format_double
// (255 "1", 128 "0.5019607843137255").
std::string format_alpha(uint8_t alpha);

// True when the text can stand as element content: with a wrapping element
// it is a well-formed document (no DOCTYPE, balanced tags, defined
// references, allowed characters).
bool is_xml_element_content(std::string_view fragment);

// True when every element and attribute prefix of a kept fragment is one of
// `prefixes` (those the part declares on its root) or one the fragment
// declares itself: a fragment kept from a package that bound the same
// namespaces to other prefixes would be unbound where it is pasted.
bool uses_only_prefixes(std::string_view fragment, std::span<const std::string_view> prefixes);


}  // namespace drel::serializer::hwpx

/*
 * Decides whether a kept fragment can be pasted verbatim into a written part, and answers with the
 * reason for a refusal or nothing. Cheap byte searches run first, then the fragment is placed in a
 * wrapper element and read three times: for well-formedness, for namespace bindings, and into a
 * tree. The rules about count, name, level and relationship attributes are judged on that tree
 * alone, so they rely on the earlier steps having passed.
 */
#include "docx/write/fragment_check.h"

#include <algorithm>
#include <array>

#include "docx/xml.h"
#include "docx/text_filters.h"
#include "docx/xml_write.h"
#include "platform/xml_reader.h"
#include "platform/xml_wellformed.h"

namespace tressel::docx {

namespace {

// Markup that can never stand inside a paragraph.
constexpr std::array<std::string_view, 12> kNotRunLevel = {
    "w:p", "w:tbl", "w:tr", "w:tc", "w:body", "w:document", "w:sectPr", "w:pPr", "w:hdr", "w:ftr", "w:sdtContent", "w:sdtPr"};

bool has_relationship_attribute(const XmlElement& e, size_t depth) {
    // Markup nested past the walk limit counts as holding a relationship attribute, so what can't
    // be searched to the bottom is refused.
    if (depth > kXmlMaxWalkDepth) return true;
    for (const auto& a : e.attributes) {
        if (is_relationship_attribute(a.name)) return true;
    }
    for (const auto& c : e.children)
        if (const auto* child = c.element(); child && has_relationship_attribute(*child, depth + 1)) return true;
    return false;
}

}  // namespace

std::optional<std::string> check_kept_fragment(std::string_view xml, FragmentKind kind, std::string_view expected) {
    if (xml.find("<?") != std::string_view::npos) return std::string("holds a processing instruction or declaration");
    // CDATA sections are refused here as well, since they too open with "<!".
    if (xml.find("<!") != std::string_view::npos) return std::string("holds a declaration or comment");
    // Parse inside a wrapper that binds what the written root binds: a prefix
    // bound neither there nor by the fragment fails the parse.
    std::string wrapped = "<tressel-check";
    for (const auto& a : root_namespace_attrs()) {
        if (!a.name.starts_with("xmlns")) continue;
        wrapped.push_back(' ');
        wrapped.append(a.name);
        wrapped.append("=\"");
        wrapped.append(a.value);
        wrapped.push_back('"');
    }
    wrapped.push_back('>');
    wrapped.append(xml);
    wrapped.append("</tressel-check>");
    // A fragment that closes the wrapper and reopens it would leave several root elements, which
    // fails here.
    if (!drel::platform::xml_check_well_formed(wrapped)) return std::string("is not well formed");
    // The events themselves are not used; reading to the end only brings out prefixes that nothing
    // binds.
    drel::platform::XmlNsReader reader(wrapped, drel::platform::XmlNsProfile::Strict);
    for (;;) {
        auto ev = reader.next();
        if (!ev) return std::string("is not namespace-correct");
        if (ev->kind == drel::platform::XmlEventKind::Eof) {
            if (reader.depth() != 0) return std::string("is not namespace-correct");
            break;
        }
    }
    auto root = read_xml_limited(wrapped);
    if (!root) return std::string("does not parse");
    const XmlElement* only = nullptr;
    size_t elements = 0;
    for (const auto& c : root->children) {
        if (const auto* e = c.element()) {
            ++elements;
            only = e;
        } else if (const auto* t = c.text(); t && !is_unicode_blank(*t)) {
            return std::string("has text outside its element");
        }
    }
    if (elements != 1 || !only) return std::string(elements == 0 ? "holds no element" : "holds more than one element");
    const std::string_view name = only->name.view();
    // A "?:" prefix marks a namespace the tree reader doesn't know, and a name without a colon has
    // none; both are refused for every kind, Any included.
    if (name.starts_with("?:") || name.find(':') == std::string_view::npos)
        return std::string("element in an unknown namespace");
    if (kind == FragmentKind::Named && name != expected) return "is " + std::string(name) + ", not " + std::string(expected);
    if (kind == FragmentKind::RunLevel &&
        std::find(kNotRunLevel.begin(), kNotRunLevel.end(), name) != kNotRunLevel.end())
        return "is " + std::string(name) + ", which cannot stand inside a paragraph";
    if (has_relationship_attribute(*only, 0)) return std::string("names a relationship nothing remaps");
    return std::nullopt;
}

}  // namespace tressel::docx

#pragma once
// XML fragments for property-reader tests: the root of `xml` gets the
// WordprocessingML, w14, DrawingML and relationship namespaces declared, so
// cases can be written with their usual prefixes.

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "docx/xml.h"
#include "docx/xml_write.h"

namespace tressel::docx::testing {

inline constexpr std::string_view kFragmentNamespaces =
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
    " xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

inline XmlElement fragment(std::string_view xml) {
    std::string text(xml);
    const size_t name_end = text.find_first_of(" />", 1);
    text.insert(name_end == std::string::npos ? text.size() : name_end, kFragmentNamespaces);
    auto e = read_xml_limited(text);
    EXPECT_TRUE(e.has_value()) << text;
    return e ? *std::move(e) : XmlElement{};
}

// The first element of `xml`, read inside a root that declares every known
// namespace (so VML, Office and drawing prefixes can be used as written).
inline XmlElement known_fragment(std::string_view xml) {
    std::string text;
    write_xml_start_tag(text, "w:document", root_namespace_attrs());
    text.append(xml);
    text.append("</w:document>");
    auto root = read_xml_limited(text);
    EXPECT_TRUE(root.has_value()) << xml;
    if (root)
        for (const XmlNode& n : root->children)
            if (const XmlElement* e = n.element()) return *e;
    return {};
}

// A chain of `levels` + 1 elements named `name`, each the only child of the
// one before, built without recursion.
inline XmlElement deep_element(std::string_view name, size_t levels) {
    XmlElement deep;
    deep.name = name;
    for (size_t i = 0; i < levels; ++i) {
        XmlElement outer;
        outer.name = name;
        outer.children.push_back(XmlNode(std::move(deep)));
        deep = std::move(outer);
    }
    return deep;
}

// Takes such a chain apart level by level; the element's own destruction
// would recurse once per level.
inline void tear_down_element(XmlElement& e) {
    while (!e.children.empty()) {
        XmlElement* first = e.children.begin()->element();
        if (!first) break;
        XmlElement inner = std::move(*first);
        e = std::move(inner);
    }
}

}  // namespace tressel::docx::testing

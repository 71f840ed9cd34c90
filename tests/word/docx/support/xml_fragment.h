#pragma once
// XML fragments for property-reader tests: the root of `xml` gets the
// WordprocessingML, w14, DrawingML and relationship namespaces declared, so
// cases can be written with their usual prefixes.

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "docx/xml.h"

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

}  // namespace tressel::docx::testing

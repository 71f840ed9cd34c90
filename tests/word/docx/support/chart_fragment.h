#pragma once
// Chart markup for chart reader tests: the root of `xml` gets the chart,
// DrawingML and relationship namespaces declared, so cases are written with
// their usual prefixes ("c:", "a:", "r:").

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "docx/xml.h"

namespace tressel::docx::testing {

inline constexpr std::string_view kChartNamespaces =
    " xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

inline std::string with_chart_namespaces(std::string_view xml) {
    std::string text(xml);
    const size_t name_end = text.find_first_of(" />", 1);
    text.insert(name_end == std::string::npos ? text.size() : name_end, kChartNamespaces);
    return text;
}

inline XmlElement chart_fragment(std::string_view xml) {
    const std::string text = with_chart_namespaces(xml);
    auto e = read_xml_limited(text);
    EXPECT_TRUE(e.has_value()) << text;
    return e ? *std::move(e) : XmlElement{};
}

}  // namespace tressel::docx::testing

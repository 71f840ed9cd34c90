#pragma once
// XML fragments for drawing tests: the root gets every known namespace
// declared (wp, mc, v, o, w10 among them), so cases use their usual prefixes.

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "docx/xml.h"
#include "docx/xml_write.h"

namespace tressel::docx::testing {

inline XmlElement drawing_fragment(std::string_view xml) {
    std::string text(xml);
    std::string decls;
    write_xml_attributes(decls, root_namespace_attrs());
    const size_t name_end = text.find_first_of(" />", 1);
    text.insert(name_end == std::string::npos ? text.size() : name_end, decls);
    auto e = read_xml_limited(text);
    EXPECT_TRUE(e.has_value()) << text;
    return e ? *std::move(e) : XmlElement{};
}

}  // namespace tressel::docx::testing

// The test builder of minimal documents: what it writes opens with the
// package layer and reads back to the body and header it was given.
#include "support/minimal_docx.h"

#include <gtest/gtest.h>

#include "docx/read/props/run_props.h"
#include "docx/read/props/section_props.h"

namespace tressel::docx {
namespace {

// Builds a document in memory from one body and one header, then follows the package's own links
// back to both. The root relationships lead to the main part, the section properties in its body
// give a relationship id, and the main part's relationships turn that id into the header part. The
// header's content type is checked last, because a part can be found through its link and still be
// declared as another kind.
TEST(MinimalDocx, ReadsBackThroughThePackageLayer) {
    testing::MinimalDocx spec;
    spec.body = R"(<w:p><w:r><w:rPr><w:color w:val="FF0000" w:themeColor="accent2"/></w:rPr><w:t>red</w:t></w:r></w:p>)";
    spec.header = R"(<w:p><w:r><w:t>head</w:t></w:r></w:p>)";
    const auto bytes = testing::build_minimal_docx(spec);
    auto parts = open_package(bytes);
    ASSERT_TRUE(parts);
    const auto rels = read_relationships(*parts, "");
    ASSERT_EQ(rels.size(), 1u);
    EXPECT_EQ(rels[0].target, "word/document.xml");
    auto document = read_part_xml(*parts, rels[0].target);
    ASSERT_TRUE(document && *document);
    const XmlElement* body = xml_find_child(**document, "w:body");
    ASSERT_TRUE(body);
    const XmlElement* rpr = xml_find_descendant(*body, "w:rPr");
    ASSERT_TRUE(rpr);
    // The theme context is default-built, yet a binding is still expected, because the run names a
    // theme colour beside its plain FF0000.
    EXPECT_TRUE(read_run_properties(ThemeContext{}, *rpr).color_binding);

    const XmlElement* sect = xml_find_child(*body, "w:sectPr");
    ASSERT_TRUE(sect);
    const auto section = read_section_properties(*sect);
    ASSERT_EQ(section.refs.size(), 1u);
    const auto doc_rels = read_relationships(*parts, "word/document.xml");
    const Relationship* header = find_relationship(doc_rels, section.refs[0].rel_id);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->target, "word/header1.xml");
    auto hdr = read_part_xml(*parts, header->target);
    ASSERT_TRUE(hdr && *hdr);
    EXPECT_EQ(xml_text_content(**hdr), "head");
    const ContentTypes types = read_content_types(*parts);
    EXPECT_EQ(content_type_of(types, "word/header1.xml"),
              "application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml");
}

}  // namespace
}  // namespace tressel::docx

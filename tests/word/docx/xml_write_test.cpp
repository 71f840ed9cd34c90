/*
 * Checks XML writing by exact output, from escaping single strings up to whole element trees. The
 * write_xml functions append to the string they are given, so the cases clear it between outputs
 * or chain calls to build one nested element. Tree tests build elements with el() and serialize
 * them through the xml_outer_xml functions, and one reads the result back. The rest pin size caps
 * and the limit on collected relationship ids.
 */
#include "docx/xml_write.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tressel::docx {
namespace {

TEST(EscapeXml, Cases) {
    struct Case {
        std::string in, want;
    };
    // U+0001, U+001F, U+FFFE and U+FFFF are dropped, while U+FFFD, U+200B, U+007F and U+0085 pass
    // unchanged. One literal is split before its b because a hex escape would take that letter as
    // another digit.
    const Case cases[] = {
        {"", ""},
        {"a\tb", "a&#9;b"},
        {"\n\r", "&#10;&#13;"},
        {"<&>", "&lt;&amp;&gt;"},
        {"\"'", "&quot;&apos;"},
        {"x\x01y\x1Fz", "xyz"},
        {"a\xEF\xBF\xBF" "b\xEF\xBF\xBE", "ab"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"\xEF\xBF\xBD\xE2\x80\x8B", "\xEF\xBF\xBD\xE2\x80\x8B"},
        {"\x7F\xC2\x85", "\x7F\xC2\x85"},
    };
    for (const auto& c : cases) EXPECT_EQ(escape_xml(c.in), c.want) << c.in;
}

TEST(XmlWriting, Functions) {
    std::string out;
    write_xml_val_element(out, "w:sz", "24");
    EXPECT_EQ(out, "<w:sz w:val=\"24\"/>");
    EXPECT_EQ(out.size(), 18u);

    const XmlAttribute preserve[] = {{"xml:space", "preserve"}};
    out.clear();
    write_xml_text_element(out, "w:t", preserve, " a ");
    EXPECT_EQ(out, "<w:t xml:space=\"preserve\"> a </w:t>");
    out.clear();
    write_xml_text_element(out, "w:t", preserve, "");
    EXPECT_EQ(out, "<w:t xml:space=\"preserve\"></w:t>");

    const XmlAttribute two[] = {{"a", "1<"}, {"b", "\""}};
    out.clear();
    write_xml_start_tag(out, "x", two);
    write_xml_escaped_text(out, "t&");
    write_xml_empty_element(out, "y");
    write_xml_end_tag(out, "x");
    EXPECT_EQ(out, "<x a=\"1&lt;\" b=\"&quot;\">t&amp;<y/></x>");

    EXPECT_EQ(xml_declaration(), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
    EXPECT_EQ(xml_declaration().size(), 56u);

    auto root = root_namespace_attrs();
    ASSERT_EQ(root.size(), 35u);
    EXPECT_EQ(root[0].name, "xmlns:w");
    EXPECT_EQ(root[34].name, "mc:Ignorable");
    EXPECT_EQ(root[34].value, "w14 w15 wp14");
    const std::string decls = next_xmlns_decl_text(root);
    EXPECT_TRUE(decls.starts_with(" xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" xmlns:r="));
    EXPECT_EQ(decls.find("Ignorable"), std::string::npos);
    // Only prefixed declarations are copied, so the default xmlns and k stay out. The value goes
    // through as it stands, with its ampersand unescaped.
    const XmlAttribute mixed[] = {{"xmlns", "urn:d"}, {"xmlns:p", "a&b"}, {"k", "v"}};
    EXPECT_EQ(next_xmlns_decl_text(mixed), " xmlns:p=\"a&b\"");
}

XmlElement el(std::string name, XmlAttributeList attrs = {}, XmlList<XmlNode> children = {}) {
    return XmlElement{XmlName(name), std::move(attrs), std::move(children)};
}

TEST(WriteXmlElement, LeavesOutUnknownNamespaces) {
    // A "?:" name drops an attribute alone but an element with its whole subtree, so "hidden" goes
    // too. Both b, holding an empty text, and c, whose only child is dropped, still get separate
    // start and end tags.
    XmlElement e = el("a", {{"?:x", "1"}, {"k", "a\tb"}},
                      {XmlNode(std::string("t1")), XmlNode(el("?:gone", {}, {XmlNode(std::string("hidden"))})),
                       XmlNode(el("b", {}, {XmlNode(std::string(""))})), XmlNode(el("c", {}, {XmlNode(el("?:z"))}))});
    EXPECT_EQ(xml_outer_xml(e), "<a k=\"a&#9;b\">t1<b></b><c></c></a>");
    EXPECT_EQ(xml_outer_xml(el("?:x")), "");
    EXPECT_EQ(xml_outer_xml_with_namespaces(el("?:x")), std::nullopt);
}

TEST(WriteXmlElement, WrittenTreesReadBack) {
    const std::string in = "<w:p xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                           "w:a=\"x&#10;y&#9;\"><w:t xml:space=\"preserve\"> a\r\nb &lt;</w:t><w:br/></w:p>";
    auto first = read_xml_limited(in);
    ASSERT_TRUE(first);
    XmlElement wrapped = *first;
    // The written text must bind the w prefix itself. The comparison with the first tree, which
    // lacks this added entry, holds only if reading keeps declarations out of the attributes.
    wrapped.attributes.push_back({"xmlns:w", "http://schemas.openxmlformats.org/wordprocessingml/2006/main"});
    auto again = read_xml_limited(xml_outer_xml(wrapped));
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *first);
}

TEST(XmlOuterXml, Caps) {
    // <a>...</a> with a text making exactly the cap.
    auto sized = [](size_t total) {
        // The tags take 7 bytes, so 65536 needs 65529 of text; that size is still written, and one
        // byte more gives an empty string.
        return el("a", {}, {XmlNode(std::string(total - 7, 'x'))});
    };
    EXPECT_EQ(xml_outer_xml_capped(nullptr), "");
    EXPECT_EQ(xml_outer_xml_capped(&static_cast<const XmlElement&>(sized(65536))).size(), 65536u);
    XmlElement over = sized(65537);
    EXPECT_EQ(xml_outer_xml_capped(&over), "");

    XmlElement own = el("x:e", {{"xmlns:a", "urn:mine"}, {"k", "1"}});
    auto s = xml_outer_xml_with_namespaces(own);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->starts_with("<x:e xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""));
    EXPECT_TRUE(s->ends_with(" xmlns:a=\"urn:mine\" k=\"1\"/>"));
    size_t decls = 0;
    for (size_t p = s->find(" xmlns:"); p != std::string::npos; p = s->find(" xmlns:", p + 1)) ++decls;
    // The root list has 34 declarations before mc:Ignorable; the element's own xmlns:a replaces
    // one, leaving 33 to add.
    EXPECT_EQ(decls, 34u);  // 33 added and its own
    EXPECT_EQ(s->find("xmlns:a=\"http"), std::string::npos);

    XmlElement big = el("a", {}, {XmlNode(std::string(1'048'576, 'x'))});
    EXPECT_EQ(xml_outer_xml_with_namespaces(big), std::nullopt);
}

TEST(CollectMarkupRelIds, SixtyFourDistinctIds) {
    XmlElement e = el("w:object");
    for (int i = 0; i < 64; ++i) {
        // The repeated rId0 counts once and w:id is not collected, so 128 children yield 64 ids. A
        // 65th distinct id makes the call return false with the 64 kept.
        e.children.emplace_back(el("v:imagedata", {{"r:id", "rId" + std::to_string(i)}, {"o:relid", "rId0"}}));
        e.children.emplace_back(el("a:blip", {{"r:embed", "rId" + std::to_string(i)}, {"w:id", "other"}}));
    }
    std::vector<std::string> ids;
    EXPECT_TRUE(collect_markup_rel_ids(e, ids));
    EXPECT_EQ(ids.size(), 64u);
    e.children.emplace_back(el("x", {{"o:relid", "rId64"}}));
    ids.clear();
    EXPECT_FALSE(collect_markup_rel_ids(e, ids));
    EXPECT_EQ(ids.size(), 64u);
}

}  // namespace
}  // namespace tressel::docx

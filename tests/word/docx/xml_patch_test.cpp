#include "docx/xml_patch.h"

#include <tuple>

#include <gtest/gtest.h>

namespace tressel::docx {
namespace {

const XmlNsElement* find_named(const XmlNsTree& tree, std::string_view name) {
    for (const auto& e : tree)
        if (e.name == name) return &e;
    return nullptr;
}

TEST(XmlNsTree, InheritedDeclarationsAreAddedInNameOrder) {
    const std::string src = R"(<a xmlns="urn:u" xmlns:p="urn:v"><p:b k="1"/></a>)";
    auto tree = read_xml_ns_tree(src);
    ASSERT_TRUE(tree);
    ASSERT_EQ(tree->size(), 2u);
    const XmlNsElement& b = (*tree)[1];
    EXPECT_EQ(b.parent, 0u);
    EXPECT_EQ(b.namespace_uri, "urn:v");
    EXPECT_EQ(b.local_name, "b");
    EXPECT_EQ(b.name, "p:b");
    ASSERT_EQ(b.attributes.size(), 1u);
    EXPECT_EQ(b.attributes[0].namespace_uri, "");
    EXPECT_TRUE(b.self_closing);
    EXPECT_EQ(b.content_start, b.end);
    EXPECT_EQ(xml_ns_outer_xml(*tree, src, 1), R"(<p:b k="1" xmlns="urn:u" xmlns:p="urn:v"/>)");
    // The root's default declaration.
    const XmlNsAttribute& d = (*tree)[0].attributes[0];
    EXPECT_EQ(d.namespace_uri, XMLNS_NAMESPACE);
    EXPECT_EQ(d.local_name, "");
    EXPECT_EQ((*tree)[0].children, std::vector<uint32_t>{1});
}

TEST(XmlNsTree, OwnDeclarationsWinAndUntouchedSlicesStay) {
    const std::string src =
        "<r xmlns:p='urn:outer' xmlns:q='urn:q'><p:x xmlns:p='urn:own' a = 'x&amp;y'>t&#65;<p:y/></p:x>"
        "<z  b='&lt;'  >text</z></r>";
    auto tree = read_xml_ns_tree(src);
    ASSERT_TRUE(tree);
    const XmlNsElement* x = find_named(*tree, "p:x");
    ASSERT_TRUE(x);
    EXPECT_EQ(x->namespace_uri, "urn:own");
    EXPECT_EQ(xml_plain_attr(*x, "a"), "x&y");
    // One declaration added (q); p stays the node's own, the content byte for byte.
    EXPECT_EQ(xml_ns_outer_xml(*tree, src, x - tree->data()),
              R"(<p:x xmlns:p="urn:own" a="x&amp;y" xmlns:q="urn:q">t&#65;<p:y/></p:x>)");
    // A node of a tree without inherited declarations: its slice unchanged.
    const std::string plain = "<r><z  b='&lt;'  >te&#x41;xt</z></r>";
    auto t2 = read_xml_ns_tree(plain);
    ASSERT_TRUE(t2);
    EXPECT_EQ(xml_ns_outer_xml(*t2, plain, 1), "<z  b='&lt;'  >te&#x41;xt</z>");
    EXPECT_EQ(xml_ns_text(plain, (*t2)[1]), "teAxt");
}

TEST(XmlNsTree, AttributeNamespaces) {
    const std::string src = "<a xmlns=\"urn:d\" xmlns:p=\"urn:p\" k=\"1\" p:k=\"2\" xml:lang=\"en\" t=\"a\tb\r\nc&#9;\"/>";
    auto tree = read_xml_ns_tree(src);
    ASSERT_TRUE(tree);
    const XmlNsElement& a = (*tree)[0];
    EXPECT_EQ(a.namespace_uri, "urn:d");
    EXPECT_EQ(xml_plain_attr(a, "k"), "1");
    EXPECT_EQ(xml_ns_attr(a, "urn:d", "k"), std::nullopt);
    EXPECT_EQ(xml_ns_attr(a, "urn:p", "k"), "2");
    EXPECT_EQ(xml_ns_attr(a, XML_NAMESPACE, "lang"), "en");
    EXPECT_EQ(xml_ns_attr(a, XMLNS_NAMESPACE, "p"), "urn:p");
    // Literal white space reads as spaces, a character reference as itself.
    EXPECT_EQ(xml_plain_attr(a, "t"), "a b c\t");
}

TEST(XmlNsTree, RefusedDocuments) {
    const std::string_view refused[] = {
        "", "<a/><b/>", "<!DOCTYPE a><a/>", "<p:a/>", "<a p:k='1'/>", "<a><b></a>", "<a k='1' k='2'/>",
        "<a k='&bogus;'/>", "<a>", "</a>", "<a xmlns:p=''/>", "text only",
        // Values that could not be written back as read.
        "<a k='\xde\xde'/>", "<a><b/>\x80</a>", std::string_view("<a k='\0'/>", 10), "<a k='&#1;'/>",
    };
    for (std::string_view src : refused) {
        EXPECT_FALSE(read_xml_ns_tree(src)) << src;
        EXPECT_FALSE(read_xml_ns_root(src)) << src;
    }
    // Faults below the root refuse the root alone as well.
    const std::string_view refused_inside[] = {
        "<a><p:b/></a>", "<a><b p:k='1'/></a>", "<a><b k='&bogus;'/></a>", "<a><b k='&#1;'/></a>",
        "<a><b k='\xde\xde'/></a>", "<a><b><c></b></a>", "<a><b xmlns:p=''/></a>", "<a><b k='1' k='1'/></a>",
    };
    for (std::string_view src : refused_inside) {
        EXPECT_FALSE(read_xml_ns_tree(src)) << src;
        EXPECT_FALSE(read_xml_ns_root(src)) << src;
    }
    EXPECT_TRUE(read_xml_ns_tree("<?xml version='1.0'?><!-- c --><a><![CDATA[x]]><?pi?></a>\n"));
}

TEST(XmlNsTree, RootAloneAsTheTreeReadsIt) {
    const std::string_view accepted[] = {
        "<a/>",
        "\xEF\xBB\xBF<d:a xmlns:d=\"urn:d\" uniqueId=\"x&amp;y\" d:k=\"1\"><d:b xmlns:q=\"urn:q\" q:z=\"2\"/>t</d:a>",
        "<a xmlns=\"urn:d\" t=\"a\tb\"><b><c/></b><b/></a>",
    };
    for (std::string_view src : accepted) {
        const auto tree = read_xml_ns_tree(src);
        const auto root = read_xml_ns_root(src);
        ASSERT_TRUE(tree && root) << src;
        XmlNsElement want = (*tree)[0];
        want.children.clear();
        EXPECT_EQ(root->name, want.name) << src;
        EXPECT_EQ(root->namespace_uri, want.namespace_uri) << src;
        EXPECT_EQ(root->local_name, want.local_name) << src;
        EXPECT_EQ(root->attributes, want.attributes) << src;
        EXPECT_EQ(root->children, want.children) << src;
        EXPECT_EQ(root->parent, want.parent) << src;
        EXPECT_EQ(std::tuple(root->start, root->content_start, root->content_end, root->end, root->self_closing),
                  std::tuple(want.start, want.content_start, want.content_end, want.end, want.self_closing))
            << src;
    }
}

TEST(XmlNsTree, NodeAndDepthLimits) {
    auto flat = [](size_t n) {
        std::string s = "<r>";
        for (size_t i = 1; i < n; ++i) s += "<e/>";
        return s + "</r>";
    };
    EXPECT_TRUE(read_xml_ns_tree(flat(200'000)));
    EXPECT_FALSE(read_xml_ns_tree(flat(200'001)));
    EXPECT_TRUE(read_xml_ns_root(flat(200'000)));
    EXPECT_FALSE(read_xml_ns_root(flat(200'001)));
    auto deep = [](size_t n) {
        std::string s;
        for (size_t i = 0; i < n; ++i) s += "<e>";
        for (size_t i = 0; i < n; ++i) s += "</e>";
        return s;
    };
    EXPECT_TRUE(read_xml_ns_tree(deep(256)));
    EXPECT_FALSE(read_xml_ns_tree(deep(257)));
    EXPECT_TRUE(read_xml_ns_root(deep(256)));
    EXPECT_FALSE(read_xml_ns_root(deep(257)));
}

TEST(XmlNsTree, OffsetsCountTheByteOrderMark) {
    const std::string src = "\xEF\xBB\xBF<a>x<b/></a>";
    auto tree = read_xml_ns_tree(src);
    ASSERT_TRUE(tree);
    const XmlNsElement& a = (*tree)[0];
    EXPECT_EQ(a.start, 3u);
    EXPECT_EQ(a.content_start, 6u);
    EXPECT_EQ(a.content_end, src.size() - 4);
    EXPECT_EQ(a.end, src.size());
    EXPECT_EQ((*tree)[1].start, 7u);
}

TEST(SpliceText, Cases) {
    struct Case {
        std::string_view what;
        std::string text;
        std::vector<TextSplice> edits;
        std::optional<std::string> result;
    } cases[] = {
        {"out of order", "abcdef", {{4, 5, "E"}, {0, 1, "A"}}, "AbcdEf"},
        {"overlapping", "abcdef", {{0, 3, "x"}, {2, 4, "y"}}, std::nullopt},
        {"append at the end", "abc", {{3, 3, "!"}}, "abc!"},
        {"insert twice at one place", "abc", {{1, 1, "x"}, {1, 1, "y"}}, "axybc"},
        {"past the end", "abc", {{2, 4, ""}}, std::nullopt},
        {"reversed", "abc", {{2, 1, ""}}, std::nullopt},
        {"inside a character", "a\xC3\xA9z", {{2, 3, "e"}}, std::nullopt},
        {"whole characters", "a\xC3\xA9z", {{1, 3, "e"}}, "aez"},
        {"no edits", "abc", {}, "abc"},
    };
    for (const auto& c : cases) EXPECT_EQ(splice_text(c.text, c.edits), c.result) << c.what;
    const TextSplice huge{0, 0, std::string(kXmlNsMaxSource, 'x')};
    EXPECT_FALSE(splice_text("a", std::span(&huge, 1)));
}

TEST(XmlNsTree, StartTagEditsAndSheetText) {
    const std::string src =
        R"(<sst xmlns="urn:s"><si><r><t>a</t></r><r><t xml:space="preserve">b&lt;</t></r></si><si/></sst>)";
    auto tree = read_xml_ns_tree(src);
    ASSERT_TRUE(tree);
    const XmlNsElement& si = (*tree)[1];
    std::string text;
    bool failed = false;
    append_sheet_cell_text(std::span(*tree).subspan(2), "urn:s", si, src, text, failed);
    EXPECT_FALSE(failed);
    EXPECT_EQ(text, "ab<");
    std::string none;
    append_sheet_cell_text(std::span(*tree), "urn:s", tree->back(), src, none, failed);
    EXPECT_EQ(none, "");
    const XmlNsAttrEdit edits[] = {{"xml:space", std::nullopt}, {"n", "\"&"}, {"missing", std::nullopt}};
    EXPECT_EQ(write_xml_ns_start_tag((*tree)[5], edits), R"(<t n="&quot;&amp;">)");
}

}  // namespace
}  // namespace tressel::docx

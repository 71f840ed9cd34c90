#include "docx/xml.h"

#include <chrono>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "docx/namespaces.h"
#include "docx/xml_write.h"

namespace tressel::docx {
namespace {

constexpr std::string_view kDml = "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr std::string_view kStrictWml = "http://purl.oclc.org/ooxml/wordprocessingml/main";

// A compact dump of a tree: name[attr=value ...]{children}, texts quoted.
void dump(const XmlElement& e, std::string& out) {
    out += e.name.view();
    if (!e.attributes.empty()) {
        out += '[';
        for (size_t i = 0; i < e.attributes.size(); ++i) {
            if (i) out += ' ';
            out += e.attributes[i].name + "=" + e.attributes[i].value;
        }
        out += ']';
    }
    if (e.children.empty()) return;
    out += '{';
    for (const auto& c : e.children) {
        if (const std::string* t = c.text()) out.append(1, '"').append(*t).append(1, '"');
        else dump(*c.element(), out);
    }
    out += '}';
}

std::string dump(const XmlElement& e) {
    std::string s;
    dump(e, s);
    return s;
}

// The dump of the tree, or "error: " and the display text.
std::string read_dump(std::string_view in, std::span<const NamespacePrefix> extra = {}) {
    auto r = read_xml_limited(in, extra);
    if (!r) return "error: " + fmt_docx_error(r.error());
    return dump(*r);
}

std::string utf16(std::string_view ascii, bool big_endian) {
    std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : ascii) {
        if (big_endian) out += '\0', out += c;
        else out += c, out += '\0';
    }
    return out;
}

TEST(ReadXmlLimited, EdgeCases) {
    const std::string ns0 = "<ns0:document xmlns:ns0=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                            "<ns0:body/></ns0:document>";
    const std::string strict = "<x:document xmlns:x=\"" + std::string(kStrictWml) + "\"><x:body/></x:document>";
    struct Case {
        std::string name;
        std::string in;
        std::string want;
    };
    const std::vector<Case> cases = {
        {"empty input", "", "error: malformed XML: no root element"},
        {"white space only", " \r\n\t ", "error: malformed XML: no root element"},
        {"declaration and comment only", "<?xml version=\"1.0\"?><!-- c -->\n", "error: malformed XML: no root element"},
        {"end tag closes the innermost element", "<a><b></a>", "a{b}"},
        {"mismatched end tags close in order", "<a><b><c></x></y></z>", "a{b{c}}"},
        {"garbage after an empty root", "<a/>garbage <<<& </x>", "a"},
        {"garbage after a closed root", "<a>t</a><b/>&", "a{\"t\"}"},
        {"text before the root is ignored", "xx<a/>", "a"},
        {"merged text node", "<p>x&amp;y<![CDATA[<z]]>&#65;&nbsp;</p>", "p{\"x&y<zA\"}"},
        {"empty CDATA alone is an empty text", "<p><![CDATA[]]></p>", "p{\"\"}"},
        {"empty CDATA after text adds nothing", "<p>a<![CDATA[]]><b/></p>", "p{\"a\"b}"},
        {"rejected character references dropped", "<p>a&#0;&#xD800;&#1;&#xZZ;&#;b</p>", "p{\"ab\"}"},
        {"white space between elements kept", "<a>\r\n <b/>\n</a>", "a{\"\r\n \"b\"\n\"}"},
        {"ns0 document", ns0, "w:document{w:body}"},
        {"Strict document", strict, "w:document{w:body}"},
        {"default namespace", "<document xmlns=\"" + std::string(kStrictWml) + "\"><body/></document>",
         "w:document{w:body}"},
        {"undeclared prefix keeps the local name", "<foo:bar/>", "bar"},
        {"unknown namespace outside pictures", "<a xmlns:u=\"urn:x\"><u:b u:c=\"1\"/></a>", "a{?:b[?:c=1]}"},
        {"xml prefix and unprefixed attributes", "<a xml:space=\"preserve\" val=\"1\"/>", "a[xml:space=preserve val=1]"},
        {"literal line end vs reference", "<a v=\"x\ny\" c=\"p\r\nq\" w=\"x&#10;y\" t=\"\t&#9;\"/>",
         "a[v=x y c=p q w=x\ny t= \t]"},
        {"bad attribute value kept raw", "<a v=\"x&bogus;y\" w=\"&lt;&\"/>", "a[v=x&bogus;y w=&lt;&]"},
        {"a repeated attribute keeps its first value", "<a x=\"1\" x=\"2\"/>", "a[x=1]"},
        {"malformed attribute skipped", "<a x y=\"2\" z=3 k=\"4\"/>", "a[y=2 k=4]"},
        {"attribute names that are not qualified names skipped", "<a p:q:r=\"1\" :s=\"2\" 9=\"3\" t=\"4\"/>", "a[t=4]"},
        {"undeclared prefix on xmlns skipped", "<a q:xmlns=\"urn:x\" q:k=\"1\"/>", "a[k=1]"},
        {"element name that is not a qualified name", "<a><b:c:d/></a>",
         "error: malformed XML: invalid element name b:c:d at byte 4"},
        {"namespace declarations are not attributes", "<a xmlns=\"urn:q\" xmlns:b=\"urn:r\" k=\"v\"/>", "?:a[k=v]"},
        {"stray end tag", "</a><a/>", "error: malformed XML: unmatched end tag </a> at byte 0"},
        {"ampersand without semicolon", "<a>x & y</a>",
         "error: malformed XML: malformed reference: '&' without ';' at byte 5"},
        {"cut inside a tag", "<a><b", "error: malformed XML: unexpected end of input inside a tag at byte 3"},
        {"cut between markup closes everything", "<a><b>text", "a{b{\"text\"}}"},
        {"bad UTF-8 in text", "<a>x\xFFy</a>",
         "error: malformed XML: cannot decode input using UTF-8: invalid leading byte at byte 4"},
        {"bad UTF-8 in a reference name", "<a>&\xFF;</a>",
         "error: malformed XML: cannot decode input using UTF-8: invalid leading byte at byte 4"},
        {"bad UTF-8 in attribute and CDATA", "<a v=\"\xFF\"><![CDATA[\xC3]]></a>", "a[v=\xEF\xBF\xBD]{\"\xEF\xBF\xBD\"}"},
        {"bad UTF-8 in a name", "<a\xFF/>", "a\xEF\xBF\xBD"},
        {"UTF-8 byte order mark", "\xEF\xBB\xBF<a>t</a>", "a{\"t\"}"},
        {"UTF-16 little endian", utf16("<a v=\"1\">t</a>", false), "a[v=1]{\"t\"}"},
        {"UTF-16 big endian", utf16("<a v=\"1\">t</a>", true), "a[v=1]{\"t\"}"},
        {"namespace name with a control character", "<a xmlns:p=\"u\x01\"/>",
         "error: malformed XML: xmlns:p declares a namespace name with a character XML does not allow at byte 12"},
        {"bad prefix declaration", "<a xmlns:xml=\"urn:x\"/>",
         "error: malformed XML: xmlns:xml binds the reserved prefix or namespace of xml at byte 3"},
        {"billion laughs", "<!DOCTYPE l [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                           "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><l>&c;&c;&b;</l>",
         "l"},
        {"external entity", "<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><a>&e;x</a>", "a{\"x\"}"},
    };
    for (const auto& c : cases) EXPECT_EQ(read_dump(c.in), c.want) << c.name;
}

TEST(ReadXmlLimited, DroppedReferencesAreToldToTheCaller) {
    // References to entities nothing defines stand for no text and are
    // dropped; with notes given the read says how many and the first name.
    // A character reference the reader refuses names no text to begin with.
    struct Case {
        const char* xml;
        uint64_t dropped;
        const char* first;
    };
    const Case cases[] = {
        {"<p>x&amp;y&#65;</p>", 0, ""},
        {"<p>a&nbsp;b<q>&copy;&nbsp;</q></p>", 3, "nbsp"},
        {"<p>a&#0;&#xD800;b</p>", 0, ""},
        {"<p a=\"&undefined;\">x</p>", 0, ""},  // attribute values keep the reference as written
    };
    for (const auto& c : cases) {
        XmlReadNotes notes;
        auto root = read_xml_limited(c.xml, {}, notes);
        ASSERT_TRUE(root) << c.xml;
        EXPECT_EQ(notes.dropped_references, c.dropped) << c.xml;
        EXPECT_EQ(notes.first_dropped, c.first) << c.xml;
    }
}

TEST(ReadXmlLimited, ExtraBindingsComeFirst) {
    const NamespacePrefix extra[] = {{"pr", kPackageRelationshipsNs}};
    const std::string in = "<Relationships xmlns=\"" + std::string(kPackageRelationshipsNs) +
                           "\"><Relationship Id=\"r1\"/></Relationships>";
    EXPECT_EQ(read_dump(in, extra), "pr:Relationships{pr:Relationship[Id=r1]}");
    EXPECT_EQ(read_dump(in), "rel:Relationships{rel:Relationship[Id=r1]}");
}

// An attribute named twice, literally or through two prefixes bound to one
// namespace, keeps its first value; written back, the element reads again.
TEST(ReadXmlLimited, AnAttributeNamedTwiceKeepsTheFirst) {
    const std::string w = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
    struct Case {
        std::string attrs;
        std::string want;
    };
    const Case cases[] = {
        {"w:val=\"1\" x:val=\"2\"", "w:p[w:val=1]"},
        {"b=\"3\" b=\"4\" w:val=\"5\"", "w:p[b=3 w:val=5]"},
        {"x:val=\"6\" w:val=\"7\" val=\"8\"", "w:p[w:val=6 val=8]"},
    };
    for (const auto& c : cases) {
        const std::string in = "<w:p xmlns:w=\"" + w + "\" xmlns:x=\"" + w + "\" " + c.attrs + "/>";
        SCOPED_TRACE(in);
        auto r = read_xml_limited(in);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(dump(*r), c.want);
        std::string out;
        write_xml_element(*r, out);
        ASSERT_TRUE(out.starts_with("<w:p")) << out;
        out.insert(4, " xmlns:w=\"" + w + "\"");
        auto again = read_xml_limited(out);
        ASSERT_TRUE(again.has_value()) << out;
        EXPECT_EQ(dump(*again), c.want);
    }
    // Many attributes, the repeat far down the list.
    std::string many = "<w:p xmlns:w=\"" + w + "\" xmlns:x=\"" + w + "\"";
    for (int i = 0; i < 40; ++i) many += fmt::format(" w:a{}=\"{}\"", i, i);
    many += " x:a7=\"dup\" w:a39=\"dup\"/>";
    auto r = read_xml_limited(many);
    ASSERT_TRUE(r.has_value());
    ASSERT_EQ(r->attributes.size(), 40u);
    EXPECT_EQ(xml_attr(*r, "w:a7"), "7");
    EXPECT_EQ(xml_attr(*r, "w:a39"), "39");
}

TEST(ReadXmlLimited, RequiresIsRewrittenToCanonicalPrefixes) {
    auto requires_of = [](std::string decls, std::string value) {
        std::string in = "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" " +
                         decls + "><mc:Choice Requires=\"" + value + "\"/></mc:AlternateContent>";
        auto r = read_xml_limited(in);
        if (!r) return std::string("error");
        const XmlElement* choice = xml_find_child(*r, "mc:Choice");
        return choice && xml_attr(*choice, "Requires") ? std::string(*xml_attr(*choice, "Requires")) : "none";
    };
    const std::string wps = "xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"";
    const std::string w16 = "xmlns:q=\"http://schemas.microsoft.com/office/word/2018/wordml\"";
    std::string many;
    for (int i = 0; i < 65; ++i) many += "wps ";
    struct Case {
        std::string decls, value, want;
    };
    const Case cases[] = {
        {wps, "wps", "wps"},
        {w16, "q", "w16"},
        {wps, "undeclared", "?"},
        {"xmlns:u=\"urn:nobody\"", "u", "?"},
        {wps + " " + w16, " wps\t q\xE3\x80\x80wps ", "wps w16 wps"},
        {wps, "", ""},
        {wps, many, "?"},
        {wps, std::string(129, 'x'), "?"},
        {"xmlns:x=\"" + std::string(kStrictWml) + "\"", "x:anything", "w"},
    };
    for (const auto& c : cases) EXPECT_EQ(requires_of(c.decls, c.value), c.want) << c.value;
    // Only on mc:Choice.
    EXPECT_EQ(read_dump("<a Requires=\"x y\"/>"), "a[Requires=x y]");
}

TEST(ReadXmlLimited, PictureMarkupKeepsItsDeclarations) {
    const std::string in =
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" xmlns:x=\"" +
        std::string(kDml) +
        "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" xmlns=\"\">"
        "<x:blip r:embed=\"rId1\"><x:extLst><u:ext xmlns:u=\"urn:foo\" u:k=\"1\"/></x:extLst></x:blip>"
        "<u:after xmlns:u=\"urn:foo\"/></w:document>";
    auto r = read_xml_limited(in);
    ASSERT_TRUE(r) << fmt_docx_error(r.error());
    const std::string g = "vext1efd7e2155d0a963eb13ec14";
    EXPECT_EQ(dump(*r),
              "w:document{a:blip[r:embed=rId1 xmlns:w=http://schemas.openxmlformats.org/wordprocessingml/2006/main "
              "xmlns:x=" + std::string(kDml) +
                  " xmlns:r=http://schemas.openxmlformats.org/officeDocument/2006/relationships xmlns:a=" +
                  std::string(kDml) + "]{a:extLst[xmlns:a=" + std::string(kDml) + "]{" + g + ":ext[" + g +
                  ":k=1 xmlns:u=urn:foo xmlns:" + g + "=urn:foo]}}?:after}");
    // The same namespace in another part gets the same prefix.
    auto other = read_xml_limited("<pic:cNvPr xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\" "
                                  "xmlns:z=\"urn:foo\" z:q=\"2\"/>");
    ASSERT_TRUE(other);
    EXPECT_EQ(xml_attr(*other, g + ":q"), "2");
    EXPECT_EQ(generated_namespace_prefix("urn:foo"), g);

    // An element without namespace inside picture markup that records a
    // default namespace undeclares it, so that it reads back the same.
    auto undeclared = read_xml_limited("<a:blip xmlns:a=\"" + std::string(kDml) +
                                       "\" xmlns=\"urn:d\"><q:foo/><bar/></a:blip>");
    ASSERT_TRUE(undeclared);
    auto own = read_xml_limited("<a:blip xmlns:a=\"" + std::string(kDml) + "\"><q:foo xmlns=\"urn:d\"/></a:blip>");
    ASSERT_TRUE(own);
    EXPECT_EQ(dump(*own), "a:blip[xmlns:a=" + std::string(kDml) + "]{foo[xmlns=]}");
    EXPECT_EQ(dump(*undeclared), "a:blip[xmlns:a=" + std::string(kDml) +
                                     " xmlns=urn:d]{foo[xmlns=]vext1a2026d82cd194a1a740868d:bar[xmlns:vext1a2026d82cd194a1a740868d=urn:d]}");
}

std::string blip_with_declarations(size_t prefixes, bool default_ns, size_t uri_bytes = 5) {
    std::string s = "<a:blip xmlns:a=\"" + std::string(kDml) + "\"";
    for (size_t i = 1; i < prefixes; ++i) s += " xmlns:p" + std::to_string(i) + "=\"urn:" + std::to_string(i) + "\"";
    if (default_ns) s += " xmlns=\"urn:d\"";
    if (uri_bytes > 5) s += " xmlns:long=\"" + std::string(uri_bytes, 'u') + "\"";
    return s + "/>";
}

TEST(ReadXmlLimited, PictureBindingLimit) {
    EXPECT_EQ(read_dump(blip_with_declarations(256, false)).substr(0, 7), "a:blip[");
    EXPECT_EQ(read_dump(blip_with_declarations(255, true)).substr(0, 7), "a:blip[");
    EXPECT_EQ(read_dump(blip_with_declarations(257, false)), "error: limit exceeded: too many picture namespace bindings");
    EXPECT_EQ(read_dump(blip_with_declarations(256, true)), "error: limit exceeded: too many picture namespace bindings");
    EXPECT_EQ(read_dump(blip_with_declarations(1, false, 16384)).substr(0, 7), "a:blip[");
    EXPECT_EQ(read_dump(blip_with_declarations(1, false, 16385)),
              "error: limit exceeded: too many picture namespace bindings");
}

TEST(ReadXmlLimited, NestingLimit) {
    auto nested = [](size_t starts, bool inner_empty) {
        std::string s;
        for (size_t i = 0; i < starts; ++i) s += "<e>";
        if (inner_empty) s += "<x/>";
        return s;
    };
    auto r = read_xml_limited(nested(256, true));
    ASSERT_TRUE(r);
    size_t depth = 1;
    for (const XmlElement* e = &*r; !e->children.empty(); e = e->children[0].element()) ++depth;
    EXPECT_EQ(depth, 257u);
    EXPECT_EQ(read_dump(nested(257, false)), "error: limit exceeded: XML nesting too deep");
}

TEST(ReadXmlLimited, ElementLimit) {
    auto many = [](size_t n) {
        std::string s = "<r>";
        s.reserve(n * 4 + 8);
        for (size_t i = 1; i < n; ++i) s += "<a/>";
        return s + "</r>";
    };
    auto r = read_xml_limited(many(8'000'000));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->children.size(), 7'999'999u);
    EXPECT_EQ(read_dump(many(8'000'001)), "error: limit exceeded: too many XML elements");
}

TEST(ReadXmlLimited, HostileDeclarationsStayFast) {
    // Thousands of prefixes declared on the root, then many prefixed elements:
    // a prefix lookup must not scan the declarations.
    std::string s = "<r";
    for (int i = 0; i < 20000; ++i) s += " xmlns:p" + std::to_string(i) + "=\"urn:" + std::to_string(i) + "\"";
    s += ">";
    for (int i = 0; i < 200000; ++i) s += "<p7:a p9:b=\"1\"/>";
    s += "</r>";
    auto t0 = std::chrono::steady_clock::now();
    auto r = read_xml_limited(s);
    auto secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ASSERT_TRUE(r);
    EXPECT_LT(secs, 5.0);
}

TEST(DecodeUtf16Lossy, LoneSurrogatesBecomeReplacement) {
    EXPECT_EQ(decode_utf16_lossy(std::string("\x00\xD8\x41\x00", 4), false), "\xEF\xBF\xBD" "A");
    EXPECT_EQ(decode_utf16_lossy(std::string("\x00\xDC", 2), false), "\xEF\xBF\xBD");
    EXPECT_EQ(decode_utf16_lossy(std::string("\xD8\x3D\xDE\x00\x00", 5), true), "\xF0\x9F\x98\x80");
}

XmlElement parse(std::string_view in) {
    auto r = read_xml_limited(in);
    EXPECT_TRUE(r);
    return r ? std::move(*r) : XmlElement{};
}

TEST(XmlQueries, AttributesChildrenAndText) {
    XmlElement e = parse(
        "<w:p xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" val=\"u\" w:x=\"1\">"
        "<w:jc/><w:jc w:val=\"center\"/><w:r>a<w:t>b<w:i>c</w:i></w:t>d</w:r>e</w:p>");
    EXPECT_EQ(xml_attr(e, "w:val"), "u");
    EXPECT_EQ(xml_attr(e, "val"), "u");
    EXPECT_EQ(xml_attr(e, "x"), std::nullopt);
    EXPECT_EQ(xml_attr(e, "w:x"), "1");
    EXPECT_EQ(xml_child_val(e, "w:jc"), std::nullopt);
    ASSERT_NE(xml_find_child(e, "w:r"), nullptr);
    EXPECT_EQ(xml_find_child(e, "w:t"), nullptr);
    EXPECT_NE(xml_find_descendant(e, "w:i"), nullptr);
    EXPECT_EQ(xml_direct_text(e), "e");
    EXPECT_EQ(xml_text_content(e), "abcde");
    const std::string_view names[] = {"w:jc", "w:jc", "w:r"};
    EXPECT_TRUE(xml_child_names_equal(e, names));
    EXPECT_FALSE(xml_child_names_equal(e, std::span(names, 2)));
    EXPECT_EQ(xml_local_name("a:b:c"), "c");
    EXPECT_EQ(xml_local_name("c"), "c");

    XmlAttributeList attrs;
    set_xml_attr(attrs, "a", "1");
    set_xml_attr(attrs, "b", "2");
    set_xml_attr(attrs, "a", "3");
    ASSERT_EQ(attrs.size(), 2u);
    EXPECT_EQ(attrs[0].value, "3");
}

TEST(XmlQueries, DepthBounds) {
    // 300 nested elements built by hand, the innermost holding a text.
    XmlElement root{"n0", {}, {}};
    std::vector<XmlElement*> chain{&root};
    for (int i = 1; i < 300; ++i) {
        std::string name = std::to_string(i);
        name.insert(name.begin(), 'n');
        chain.back()->children.emplace_back(XmlElement{name, {}, {}});
        chain.push_back(chain.back()->children.back().element());
    }
    // Deepest first: a text added to an element may move its children.
    xml_push_text(*chain.back(), "deep");
    xml_push_text(*chain[257], "y");
    xml_push_text(*chain[256], "x");
    // Levels 0..256 are collected; level 257 and deeper are not.
    EXPECT_EQ(xml_text_content(root), "x");
    EXPECT_NE(xml_find_descendant(root, "n257"), nullptr);
    EXPECT_EQ(xml_find_descendant(root, "n258"), nullptr);
}

TEST(XmlTree, NamesAndListsOwnTheirContent) {
    // Names of up to 15 bytes live inline, longer ones on the heap.
    for (std::string text : {std::string(), std::string("w:p"), std::string(15, 'n'), std::string(16, 'n'),
                             std::string(300, 'x')}) {
        XmlName a(text);
        XmlName b = a;
        XmlName c = std::move(b);
        EXPECT_EQ(a, text);
        EXPECT_EQ(c, text);
        EXPECT_EQ(b.view(), "");
        c = "mc:AlternateContent";
        EXPECT_EQ(c.view(), "mc:AlternateContent");
        a = c;
        EXPECT_EQ(a, c);
    }
    XmlList<std::string> l;
    for (int i = 0; i < 10; ++i) l.push_back(std::string(20, static_cast<char>('a' + i)));
    l.push_back(l[0]);  // an element of the list itself while it grows
    EXPECT_EQ(l.back(), l.front());
    XmlList<std::string> copy = l;
    l.erase(l.begin() + 1, l.begin() + 9);
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[1], std::string(20, 'j'));
    l.insert(l.begin(), "first");
    EXPECT_EQ(l.front(), "first");
    EXPECT_EQ(copy.size(), 11u);
    XmlList<std::string> moved = std::move(copy);
    EXPECT_TRUE(copy.empty());
    EXPECT_EQ(moved[9], std::string(20, 'j'));
    moved.clear();
    EXPECT_TRUE(moved.empty());
}

TEST(XmlTree, EmptyElementsAreCheap) {
    EXPECT_LE(sizeof(XmlElement), 48u);
    EXPECT_LE(sizeof(XmlNode), 56u);
    XmlElement e{"w:document", {}, {}};
    EXPECT_EQ(e.children.capacity(), 0u);
}

}  // namespace
}  // namespace tressel::docx

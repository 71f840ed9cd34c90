// Kept XML checks and the canonical form of kept XML.

#include <gtest/gtest.h>

#include "worker/word_to_hwp/native_xml.h"

namespace mirn::word_to_hwp {
namespace {

// Both declarations name the transitional namespaces. The strict ones, under purl.oclc.org, are
// spelled out in the tests that need them, because the checker treats the two differently at the
// root.
constexpr const char* kC = "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"";
constexpr const char* kR = "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// The `<b/>` sits inside all `depth` open elements, one level further down. With 128 it still
// passes while 129 nested `<a>` fail, so the depth limit counts open elements and an empty element
// does not add to it.
std::string nested(size_t depth, bool innermost_empty) {
    std::string s;
    for (size_t i = 0; i < depth; ++i) s += "<a>";
    if (innermost_empty) s += "<b/>";
    for (size_t i = 0; i < depth; ++i) s += "</a>";
    return s;
}

// Exactly `size` bytes: a root padded with whitespace text.
std::string padded(size_t size) {
    std::string s = "<a>";
    // The tags take 7 bytes, 3 for `<a>` and 4 for `</a>`. A `size` below 7 would wrap around,
    // since size_t is unsigned.
    s.append(size - 7, ' ');
    s += "</a>";
    return s;
}

TEST(CheckChartXml, Cases) {
    struct Case {
        std::string name;
        std::string xml;
        // When true, the root must be `chartSpace` in the transitional namespace; the strict one
        // is then refused, though it passes as an ordinary root when this is false.
        bool chart_root;
        std::string code;  // empty: passes
    };
    const std::string chart = std::string("<c:chartSpace ") + kC + "/>";
    // Limits are tested on both sides: 8,000,000 bytes pass and one more fails. The private value
    // is looked for in attribute values after decoding, so `&#45;` counts as a hyphen, while the
    // same string as element text passes.
    const Case cases[] = {
        {"declaration, root, whitespace", "<?xml version=\"1.0\"?>\n<a/>\n", false, ""},
        {"comment before the root", "<!-- x --><a/>", false, ""},
        {"second root", "<a/><b/>", false, "INVALID_CHART_XML_ROOT"},
        {"empty part", "", false, "INVALID_CHART_XML"},
        {"only whitespace", "  \n", false, "INVALID_CHART_XML"},
        {"text outside the root", "<a/>x", false, "INVALID_CHART_XML"},
        {"cdata outside the root", "<a/><![CDATA[x]]>", false, "INVALID_CHART_XML"},
        {"document type", "<!DOCTYPE a><a/>", false, "INVALID_CHART_XML"},
        {"unclosed", "<a>", false, "INVALID_CHART_XML"},
        {"mismatched end", "<a></b>", false, "INVALID_CHART_XML"},
        {"forbidden character", "<a>\x01</a>", false, "INVALID_CHART_XML"},
        {"not UTF-8", "<a>\xff</a>", false, "INVALID_CHART_XML"},
        {"U+FFFF", "<a>\xEF\xBF\xBF</a>", false, "INVALID_CHART_XML"},
        {"repeated attribute", "<a x=\"1\" x=\"2\"/>", false, "INVALID_CHART_XML"},
        {"undecodable value", "<a x=\"&bogus;\"/>", false, "INVALID_CHART_XML"},
        {"undeclared element prefix", "<p:a/>", false, "INVALID_CHART_XML_NAMESPACE"},
        {"undeclared attribute prefix", "<a p:x=\"1\"/>", false, "INVALID_CHART_XML_NAMESPACE"},
        {"chart root required", chart, true, ""},
        {"strict chart root", "<c:chartSpace xmlns:c=\"http://purl.oclc.org/ooxml/drawingml/chart\"/>", true,
         "INVALID_CHART_XML_ROOT"},
        {"other root when required", "<a/>", true, "INVALID_CHART_XML_ROOT"},
        {"strict root when not required", "<c:chartSpace xmlns:c=\"http://purl.oclc.org/ooxml/drawingml/chart\"/>",
         false, ""},
        {"128 nested", nested(128, false), false, ""},
        {"empty element at depth 128", nested(128, true), false, ""},
        {"129 nested", nested(129, false), false, "CHART_XML_DEPTH_LIMIT"},
        {"private value", "<a><b v=\"urn:mirn:smart-session\"/></a>", false, "PRIVATE_CHART_METADATA"},
        {"private value as text", "<a>urn:mirn:smart-session</a>", false, ""},
        {"private value decoded", "<a v=\"urn:mirn:ai&#45;conversation\"/>", false, "PRIVATE_CHART_METADATA"},
        {"empty r:id", std::string("<a ") + kR + " r:id=\"\"/>", false, "INVALID_CHART_RELATIONSHIP_ID"},
        {"8,000,000 bytes", padded(8'000'000), false, ""},
        {"8,000,001 bytes", padded(8'000'001), false, "CHART_XML_LIMIT"},
    };
    for (const Case& c : cases) {
        const auto got = check_chart_xml(c.xml, c.chart_root);
        if (c.code.empty()) EXPECT_TRUE(got.has_value()) << c.name << ": " << (got ? "" : got.error());
        else EXPECT_EQ(got ? std::string("passed") : got.error(), c.code) << c.name;
    }
}

TEST(CheckChartXml, RelationshipIdsDistinctAndSorted) {
    // In document order the ids are rId2, rId1, rId1, rId9, rId0. The strict namespace counts as
    // well, while `r:other` and the `id` without a prefix add nothing.
    const std::string xml = std::string("<a ") + kR +
                            " r:id=\"rId2\"><b r:id=\"rId1\"/><b r:embed=\"rId1\" r:link=\"rId9\" r:other=\"x\"/>"
                            "<s:b xmlns:s=\"http://purl.oclc.org/ooxml/officeDocument/relationships\" s:id=\"rId0\"/>"
                            "<b id=\"plain\"/></a>";
    const auto got = check_chart_xml(xml, false);
    ASSERT_TRUE(got.has_value()) << got.error();
    EXPECT_EQ(*got, (std::vector<std::string>{"rId0", "rId1", "rId2", "rId9"}));
}

TEST(CheckChartXml, EventAndIdLimits) {
    std::string many = "<a>";
    // This comes to about 400,000 bytes and a depth of two, well inside the size and depth limits,
    // so only the number of elements can cause the refusal.
    for (int i = 0; i < 100'000; ++i) many += "<b/>";
    many += "</a>";
    EXPECT_EQ(check_chart_xml(many, false).error(), "CHART_XML_LIMIT");

    std::string ids = std::string("<a ") + kR + ">";
    // The root stays open here so that each check below can append one more element and close it.
    // The ids i0 to i1023 fill the limit exactly: repeating i0 passes because distinct ids are
    // counted, and a 1,025th is refused.
    for (int i = 0; i < 1'024; ++i) ids += "<b r:id=\"i" + std::to_string(i) + "\"/>";
    EXPECT_TRUE(check_chart_xml(ids + "<b r:id=\"i0\"/></a>", false).has_value());
    EXPECT_EQ(check_chart_xml(ids + "<b r:id=\"new\"/></a>", false).error(), "INVALID_CHART_RELATIONSHIP_ID");
}

TEST(CanonicalizeNativeXml, BlindToPrefixesOrderCommentsAndIds) {
    // The two documents differ in prefixes, attribute order, the comment, the relationship id and
    // the spelling of the ampersand, and in nothing else.
    const std::string a = std::string("<c:chartSpace ") + kC + " " + kR +
                          " a=\"1\" b=\"&amp;\"><!-- note --><c:chart r:id=\"rId1\">t&lt;</c:chart></c:chartSpace>";
    const std::string b =
        "<x:chartSpace xmlns:x=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
        "xmlns:q=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" b=\"&#38;\" a=\"1\">"
        "<x:chart q:id=\"rId7\">t&lt;</x:chart></x:chartSpace>";
    const auto ca = canonicalize_native_xml(a), cb = canonicalize_native_xml(b);
    ASSERT_TRUE(ca.has_value() && cb.has_value());
    EXPECT_EQ(*ca, *cb);
    // An element or attribute name is its namespace, a bar and its local name, so an attribute
    // without a namespace starts with `@|`. Attribute values are decoded, but a reference in text
    // stays an item of its own: `t&lt;` gives `Tt` and then `Rlt`. Namespace declarations and
    // `r:id` leave no item.
    EXPECT_EQ(*ca, (std::vector<std::string>{"<http://schemas.openxmlformats.org/drawingml/2006/chart|chartSpace",
                                             "@|a=1", "@|b=&", ">",
                                             "<http://schemas.openxmlformats.org/drawingml/2006/chart|chart", ">",
                                             "Tt", "Rlt", "/", "/"}));
}

TEST(CanonicalizeNativeXml, WhitespaceAndDiagramRelIdCount) {
    // Whitespace between elements is kept as text, so reindenting a part changes its canonical
    // form.
    EXPECT_NE(*canonicalize_native_xml("<a><b/></a>"), *canonicalize_native_xml("<a> <b/></a>"));
    const char* dsp = "xmlns:dsp=\"http://schemas.microsoft.com/office/drawing/2008/diagram\"";
    // `relId` has no prefix, so it is the element that decides: on one in the diagram namespace
    // the value is ignored, on a plain `<a>` it counts.
    EXPECT_EQ(*canonicalize_native_xml(std::string("<dsp:a ") + dsp + " relId=\"1\"/>"),
              *canonicalize_native_xml(std::string("<dsp:a ") + dsp + " relId=\"2\"/>"));
    EXPECT_NE(*canonicalize_native_xml("<a relId=\"1\"/>"), *canonicalize_native_xml("<a relId=\"2\"/>"));
    EXPECT_EQ(canonicalize_native_xml("<a/><b/>").error(), "INVALID_CHART_XML_ROOT");
}

}  // namespace
}  // namespace mirn::word_to_hwp

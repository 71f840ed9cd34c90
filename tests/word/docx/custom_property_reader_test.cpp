/*
 * Runs read_custom_properties over property parts built in memory and compares the name, kind and
 * value of what comes back. The helpers supply the namespaces and the wrapping element, so a case
 * states little more than its value markup. Further tests check how many places are read and that
 * serialize_raw_property_value gives markup fit to go back into a part.
 */
#include "docx/read/story/custom_property_reader.h"

#include <gtest/gtest.h>

#include "docx/custom_properties.h"
#include "support/xml_fragment.h"

namespace tressel::docx {
namespace {

// The vt prefix is bound on the root, so raw values expected below carry no declaration of their
// own. A parse failure is recorded and an empty element returned, which lets the calling test go
// on and fail on its result.
XmlElement custom_part(const std::string& properties) {
    auto root = read_xml_limited(
        R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/custom-properties")"
        R"( xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">)" +
        properties + "</Properties>");
    EXPECT_TRUE(root.has_value());
    return root ? *std::move(root) : XmlElement{};
}

std::string property(std::string_view name, std::string_view value) {
    return R"(<property fmtid="{D5CDD505-2E9C-101B-9397-08002B2CF9AE}" pid="2" name=")" + std::string(name) + "\">" +
           std::string(value) + "</property>";
}

TEST(CustomPropertyReader, KindsAndRawValues) {
    const XmlElement root = custom_part(
        property("Text", "<vt:lpwstr>Kim &amp; Lee</vt:lpwstr>") + property("Flag", "<vt:bool>true</vt:bool>") +
        property("Other", R"(<x:lpwstr xmlns:x="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">y</x:lpwstr>)") +
        property("Mixed", "<vt:i4>1<vt:i4>2</vt:i4>3</vt:i4><vt:lpwstr>ignored</vt:lpwstr>") +
        property("List", R"(<vt:vector size="2" baseType="lpwstr"><vt:lpwstr>a&lt;b</vt:lpwstr><vt:lpwstr/></vt:vector>)") +
        property("Unknown", "<vt:blob>AAAA</vt:blob>") + property("", "<vt:i4>1</vt:i4>") +
        "<property pid=\"9\"><vt:i4>1</vt:i4></property>" + property("Empty", "") + property("Blank", " ") +
        "<other name=\"o\"><vt:i4>1</vt:i4></other>");
    const auto props = read_custom_properties(root);
    // Eleven entries go in and six come out: an empty or missing name, no element child, or an
    // element not called property gives nothing. Other shows that the namespace counts and not the
    // prefix. Mixed keeps the first child's own text, 1 and 3, without the nested 2.
    const std::vector<doc::CustomProperty> want = {
        {"Text", "lpwstr", "Kim & Lee"},
        {"Flag", "bool", "true"},
        {"Other", "lpwstr", "y"},
        {"Mixed", "i4", "13"},
        {"List", "raw", R"(<vt:vector size="2" baseType="lpwstr"><vt:lpwstr>a&lt;b</vt:lpwstr><vt:lpwstr/></vt:vector>)"},
        {"Unknown", "raw", "<vt:blob>AAAA</vt:blob>"},
    };
    EXPECT_EQ(props, want);
    // What is read as raw goes back into the part as it is.
    for (const auto& p : props)
        if (p.kind == "raw") EXPECT_TRUE(is_kept_variant_markup(p.value)) << p.value;
    for (std::string_view k : {"i1", "i2", "i4", "i8", "int", "ui1", "ui2", "ui4", "ui8", "uint", "r4", "r8", "cy", "bstr",
                               "bool", "date", "lpstr", "lpwstr", "error", "clsid", "decimal", "filetime"})
        EXPECT_TRUE(is_custom_property_kind(k)) << k;
    EXPECT_FALSE(is_custom_property_kind("vector"));
    EXPECT_FALSE(is_custom_property_kind("raw"));
}

TEST(CustomPropertyReader, TenThousandPlaces) {
    std::string many = "<property pid=\"1\"><vt:i4>0</vt:i4></property>";  // no name: uses a place
    // The nameless entry and P1 to P10000 make 10,001 elements. Ten thousand are looked at, so the
    // last one read is P9999 and 9,999 have a name.
    for (int i = 1; i < 10'001; ++i) many += property("P" + std::to_string(i), "<vt:i4>1</vt:i4>");
    const auto props = read_custom_properties(custom_part(many));
    ASSERT_EQ(props.size(), 9'999u);
    EXPECT_EQ(props.back().name, "P9999");
}

TEST(CustomPropertyReader, RawValueWriting) {
    auto e = read_xml_limited(
        R"(<vt:vector xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes" size="1">)"
        R"(<vt:lpwstr>"&amp;"&#9;</vt:lpwstr></vt:vector>)");
    ASSERT_TRUE(e);
    // The writer appends, so the x stays in front. The namespace declaration is not repeated, and
    // quotes and the tab come out as references.
    std::string out = "x";
    serialize_raw_property_value(*e, out);
    EXPECT_EQ(out, R"(x<vt:vector size="1"><vt:lpwstr>&quot;&amp;&quot;&#9;</vt:lpwstr></vt:vector>)");
    XmlElement deep = testing::deep_element("vt:v", 300);
    std::string deep_out;
    serialize_raw_property_value(deep, deep_out);
    EXPECT_EQ(deep_out.find("<vt:v/>"), std::string::npos);  // nothing below 256 levels
    testing::tear_down_element(deep);
}

}  // namespace
}  // namespace tressel::docx

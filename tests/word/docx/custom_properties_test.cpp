/*
 * Pins the exact text write_custom_properties gives for a list of entries, and which raw markup
 * is_kept_variant_markup lets through. The expected part is put together by hand from a fixed
 * head, the properties and the closing tag, so a change to the writer's attribute order or header
 * has to be made here too. The first test covers ids, escaping and types. The second gives the
 * same refused markup to the check and to the writer, so the two must agree.
 */
#include "docx/custom_properties.h"

#include <gtest/gtest.h>

#include "docx/xml.h"
#include "platform/xml_wellformed.h"

namespace tressel::docx {
namespace {

// The properties of a written part as (pid, name, variant outer text).
std::string head() {
    // The root binds `vt` for the whole part, so a variant can use that prefix without declaring
    // it; other prefixes, such as `q` below, stay unbound.
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n") +
           "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties\" "
           "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">";
}

// Name and variant go in unchanged, so callers pass text that is already escaped, such as `say
// &quot;hi&quot;`.
std::string prop(int pid, std::string_view name, std::string_view variant) {
    return "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"" + std::to_string(pid) + "\" name=\"" +
           std::string(name) + "\">" + std::string(variant) + "</property>";
}

// Ids start at 2. An entry with an empty name takes none, so A, an unnamed entry and C give 2 and
// 3. A refused raw variant does use one up: A would have had 2 and is left out, and B still gets
// 3.
TEST(CustomProperties, IdsEscapingAndTypes) {
    struct Case {
        std::string_view what;
        std::vector<CustomProperty> entries;
        std::string body;
    } cases[] = {
        {"an empty name uses no id",
         {{"A", "lpwstr", "1"}, {"", "lpwstr", "2"}, {"C", "i4", "3"}},
         prop(2, "A", "<vt:lpwstr>1</vt:lpwstr>") + prop(3, "C", "<vt:i4>3</vt:i4>")},
        {"a refused kept variant keeps its id",
         {{"A", "raw", "<vt:lpwstr>a</vt:lpwstr"}, {"B", "lpwstr", "b"}},
         prop(3, "B", "<vt:lpwstr>b</vt:lpwstr>")},
        {"an unknown type is lpwstr", {{"F", "foo", "x"}}, prop(2, "F", "<vt:lpwstr>x</vt:lpwstr>")},
        {"values and names escaped",
         {{"say \"hi\"", "lpwstr", "a & b < c"}},
         prop(2, "say &quot;hi&quot;", "<vt:lpwstr>a &amp; b &lt; c</vt:lpwstr>")},
        {"a kept variant byte for byte",
         {{"V", "raw", " <vt:vector size='1' baseType='lpwstr'><vt:lpwstr>&amp;x</vt:lpwstr></vt:vector>\n"}},
         prop(2, "V", " <vt:vector size='1' baseType='lpwstr'><vt:lpwstr>&amp;x</vt:lpwstr></vt:vector>\n")},
        {"no entries", {}, ""},
    };
    for (const auto& c : cases) {
        const std::string text = write_custom_properties(c.entries);
        EXPECT_EQ(text, head() + c.body + "</Properties>") << c.what;
        // Checks the output apart from the expected text, which could itself have been typed with
        // a mistake.
        EXPECT_TRUE(drel::platform::xml_check_well_formed(text)) << c.what;
    }
}

// A raw value is written into the property as it stands, without escaping. It must therefore be
// exactly one well-formed element with nothing but white space around it, or it could end the
// property early or spoil the whole part.
TEST(CustomProperties, KeptVariantsThatWouldBreakThePartAreLeftOut) {
    const std::string_view refused[] = {
        "<vt:lpwstr>a</vt:lpwstr></x><y>",         // closes the wrapper and opens another element
        "<vt:lpwstr>a</vt:lpwstr></x>",            // closes the wrapper
        "<vt:lpwstr>a</vt:i4>",                    // mismatched end tag
        "<q:lpwstr>a</q:lpwstr>",                  // undeclared prefix
        "<vt:lpwstr>a</vt:lpwstr><vt:i4>1</vt:i4>",  // two elements
        "text<vt:lpwstr>a</vt:lpwstr>",            // text beside the variant
        "<!-- c --><vt:lpwstr>a</vt:lpwstr>",      // a comment beside it
        "&amp;<vt:lpwstr>a</vt:lpwstr>",           // a reference beside it
        "",                                         // no element
        "<vt:lpwstr a='1' a='2'/>",                 // an attribute twice
        "<vt:lpwstr>&bogus;</vt:lpwstr>",           // an unknown entity
        "<vt:vector><vt:\x8c/></vt:vector>",          // a name that is not UTF-8
        "<vt:lpwstr>\x01</vt:lpwstr>",              // a character XML cannot hold
    };
    for (std::string_view raw : refused) {
        EXPECT_FALSE(is_kept_variant_markup(raw)) << raw;
        const CustomProperty entries[] = {{"R", "raw", std::string(raw)}};
        const std::string text = write_custom_properties(entries);
        // The refused entry is the only one, so the part must come out with an empty root and no
        // trace of the property.
        EXPECT_EQ(text, head() + "</Properties>") << raw;
    }
    // Shows what the rule still allows: line breaks and spaces around the element, nested elements
    // and an empty element.
    const std::string_view accepted[] = {"<vt:bool>true</vt:bool>", "\n <vt:i4>1</vt:i4> \n",
                                         "<vt:vector size=\"2\"><vt:i4>1</vt:i4><vt:i4>2</vt:i4></vt:vector>",
                                         "<vt:empty/>"};
    for (std::string_view raw : accepted) EXPECT_TRUE(is_kept_variant_markup(raw)) << raw;
}

}  // namespace
}  // namespace tressel::docx

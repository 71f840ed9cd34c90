/*
 * Checks that add_font_alt_names inserts an alternate name into matching entries of a font table
 * and leaves the other bytes as they were. An empty optional covers both an input with nothing to
 * change and one that is refused, so callers cannot tell the two apart from the result. Small
 * helpers build the XML around each case, and successful results are also tested for
 * well-formedness.
 */
#include "docx/font_table.h"

#include <gtest/gtest.h>

#include "platform/xml_wellformed.h"

namespace tressel::docx {
namespace {

constexpr std::string_view kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr std::string_view kStrict = "http://purl.oclc.org/ooxml/wordprocessingml/main";

std::string table(std::string_view body, std::string_view uri = kW, std::string_view prefix = "w") {
    const std::string p(prefix);
    return "<?xml version=\"1.0\"?>\n<" + p + ":fonts xmlns:" + p + "=\"" + std::string(uri) + "\">" +
           std::string(body) + "</" + p + ":fonts>";
}

// The inserted element declares the w prefix itself, so it is valid even where the root uses
// another prefix. Its namespace must match the root's, transitional or strict.
std::string alt(std::string_view uri = kW) {
    return "<w:altName xmlns:w=\"" + std::string(uri) + "\" w:val=\"Nanum Myeongjo\"/>";
}

TEST(FontTable, Cases) {
    // Names are compared after character references are decoded, yet the reference stays as
    // written in the output. An empty-element tag is opened up to hold the new child, keeping any
    // space before its slash. In the last row both matching entries are patched and font a is
    // untouched.
    struct Case {
        std::string_view what;
        std::string input;
        std::optional<std::string> output;
    } cases[] = {
        {"before the first child",
         table(R"(<w:font w:name="나눔명조"><w:panose1 w:val="0"/></w:font>)"),
         table(R"(<w:font w:name="나눔명조">)" + alt() + R"(<w:panose1 w:val="0"/></w:font>)")},
        {"an empty-element entry",
         table(R"(<w:font w:name="나눔명조" />)"),
         table(R"(<w:font w:name="나눔명조" >)" + alt() + "</w:font>")},
        {"another prefix and the strict namespace",
         table(R"(<x:font x:name="&#xB098;눔명조"/>)", kStrict, "x"),
         table(R"(<x:font x:name="&#xB098;눔명조">)" + alt(kStrict) + "</x:font>", kStrict, "x")},
        {"an existing alternate name", table(R"(<w:font w:name="나눔명조"><w:altName w:val="X"/></w:font>)"), std::nullopt},
        {"another font", table(R"(<w:font w:name="바탕"/>)"), std::nullopt},
        {"an unprefixed name", table(R"(<w:font name="나눔명조"/>)"), std::nullopt},
        {"not a child of the root", table(R"(<w:x><w:font w:name="나눔명조"/></w:x>)"), std::nullopt},
        {"a document type", "<!DOCTYPE x>" + table(R"(<w:font w:name="나눔명조"/>)"), std::nullopt},
        {"a mismatched end tag", table(R"(<w:font w:name="나눔명조"></w:fnt>)"), std::nullopt},
        {"a byte order mark",
         "\xEF\xBB\xBF" + table(R"(<w:font w:name="나눔명조"></w:font>)"),
         "\xEF\xBB\xBF" + table(R"(<w:font w:name="나눔명조">)" + alt() + "</w:font>")},
        {"two fonts, one patched",
         table(R"(<w:font w:name="a"/><w:font w:name="나눔명조"></w:font><w:font w:name="나눔명조"/>)"),
         table(R"(<w:font w:name="a"/><w:font w:name="나눔명조">)" + alt() + R"(</w:font><w:font w:name="나눔명조">)" +
               alt() + "</w:font>")},
    };
    for (const auto& c : cases) {
        auto out = add_font_alt_names(c.input);
        EXPECT_EQ(out, c.output) << c.what;
        if (out) EXPECT_TRUE(drel::platform::xml_check_well_formed(*out)) << c.what;
    }
}

TEST(FontTable, Limits) {
    // The matching font comes first, so at 1,025 entries the refusal shows that the whole table is
    // rejected, not just the entries past the limit.
    auto fonts = [](size_t n) {
        std::string body = R"(<w:font w:name="나눔명조"/>)";
        for (size_t i = 1; i < n; ++i) body += R"(<w:font w:name="a"/>)";
        return table(body);
    };
    EXPECT_TRUE(add_font_alt_names(fonts(1'024)));
    EXPECT_FALSE(add_font_alt_names(fonts(1'025)));
    // The root and 255 nested elements are 256 levels; one more is refused.
    std::string deep = "<w:x></w:x>";
    // The string starts one level deep and gains 254, making 255 below the root. The second call
    // wraps it once more to pass the limit.
    for (int i = 0; i < 254; ++i) deep = "<w:x>" + deep + "</w:x>";
    EXPECT_TRUE(add_font_alt_names(table(R"(<w:font w:name="나눔명조"/>)" + deep)));
    EXPECT_FALSE(add_font_alt_names(table(R"(<w:font w:name="나눔명조"/>)" + ("<w:x>" + deep + "</w:x>"))));
    EXPECT_FALSE(add_font_alt_names(table(std::string(8'388'608, ' '))));
    EXPECT_FALSE(add_font_alt_names(table("<w:font w:name=\"\xff\"/>")));
}

}  // namespace
}  // namespace tressel::docx

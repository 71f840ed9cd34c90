// A chart's own colour scheme from its theme override part.
#include "docx/read/chart/theme_override.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docx/read/chart/render_context.h"
#include "support/package_fixture.h"

namespace tressel::docx {
namespace {

using testing::PackageFixture;
using Colors = std::array<doc::Rgb, 12>;

// A std::string_view, so the relationship lists below wrap it in std::string each time they put it
// beside plain string fields.
constexpr std::string_view kOverrideType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/themeOverride";

// Puts the given entries into a colour scheme under a root of the caller's choice. Both arguments
// go in unescaped, so they must already be well-formed XML. The prefix a is declared even when the
// root name has no prefix: root "themeOverride" then sits in no namespace while the entries inside
// still resolve, so the root is all that such a case changes.
std::string override_xml(std::string_view scheme, std::string_view root = "a:themeOverride") {
    return "<" + std::string(root) + " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
           "<a:clrScheme name=\"x\">" + std::string(scheme) + "</a:clrScheme></" + std::string(root) + ">";
}

// Takes the array by value, so the caller's set stays as it was and calls can be nested to change
// several slots. The index is not checked and must be below 12.
Colors with(Colors c, size_t i, doc::Rgb v) {
    c[i] = v;
    return c;
}

// Covers the start colours, which are what the reader returns when no override applies: the
// caller's base list laid over the built-in set.
TEST(ChartThemeOverride, BuiltInAndBaseColours) {
    const Colors builtin = chart_builtin_colors();
    EXPECT_EQ(builtin[0], (doc::Rgb{0, 0, 0}));
    EXPECT_EQ(builtin[4], (doc::Rgb{0x15, 0x60, 0x82}));
    EXPECT_EQ(builtin[11], (doc::Rgb{0x96, 0x60, 0x7D}));
    // No override text and an empty base list leave the built-in set untouched.
    EXPECT_EQ(read_theme_override_colors(std::nullopt, {}), builtin);
    const std::vector<doc::Rgb> five(5, doc::Rgb{1, 2, 3});
    const Colors start = read_theme_override_colors(std::nullopt, five);
    // A base list shorter than twelve fills only its own slots. With five entries, slots 0 to 4
    // are {1, 2, 3} and slot 5 onwards keeps the built-in value.
    for (size_t i = 0; i < 12; ++i) EXPECT_EQ(start[i], (i < 5 ? doc::Rgb{1, 2, 3} : builtin[i])) << i;
}

// The rows pass an empty base list, so each expected set is the built-in one with the named slots
// changed. The slots follow from the entry names: dk1 0, dk2 2, lt2 3, accent1 4, accent2 5, hlink
// 10, folHlink 11.
TEST(ChartThemeOverride, SchemeEntries) {
    const Colors b = chart_builtin_colors();
    // The wanted value is the full set of twelve, so a colour written to a neighbouring slot fails
    // the row too.
    struct Case {
        const char* name;
        std::string xml;
        Colors want;
    };
    // In the two accent2 rows a present but unreadable val ends the search, while a missing val
    // lets the system colour through. The four rows at the end show that a rejected root, broken
    // XML or an absent scheme gives back the start colours and no error.
    const Case cases[] = {
        {"accent1 red", override_xml("<a:accent1><a:srgbClr val=\"FF0000\"/></a:accent1>"), with(b, 4, {255, 0, 0})},
        {"system colour's last colour",
         override_xml("<a:dk1><a:sysClr val=\"windowText\" lastClr=\"102030\"/></a:dk1>"), with(b, 0, {16, 32, 48})},
        {"a bad RGB value does not fall to the system colour",
         override_xml("<a:accent2><a:srgbClr val=\"XYZ\"/><a:sysClr lastClr=\"00FF00\"/></a:accent2>"), b},
        {"an RGB colour without value does",
         override_xml("<a:accent2><a:srgbClr/><a:sysClr lastClr=\"00FF00\"/></a:accent2>"), with(b, 5, {0, 255, 0})},
        {"every entry by name",
         override_xml("<a:folHlink><a:srgbClr val=\"#010203\"/></a:folHlink><a:hlink><a:srgbClr val=\"040506\"/>"
                      "</a:hlink><a:lt2><a:srgbClr val=\"070809\"/></a:lt2>"),
         with(with(with(b, 11, {1, 2, 3}), 10, {4, 5, 6}), 3, {7, 8, 9})},
        {"the first entry of a name",
         override_xml("<a:dk2><a:srgbClr val=\"111111\"/></a:dk2><a:dk2><a:srgbClr val=\"222222\"/></a:dk2>"),
         with(b, 2, {0x11, 0x11, 0x11})},
        {"root without prefix", override_xml("<a:accent1><a:srgbClr val=\"FF0000\"/></a:accent1>", "themeOverride"), b},
        {"a theme is no override", override_xml("<a:accent1><a:srgbClr val=\"FF0000\"/></a:accent1>", "a:theme"), b},
        {"malformed", "<a:themeOverride", b},
        {"no scheme", "<a:themeOverride xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"/>", b},
    };
    for (const Case& c : cases) EXPECT_EQ(read_theme_override_colors(c.xml, {}), c.want) << c.name;
}

// Pads a valid override with spaces after the root element. Trailing white space is legal in XML,
// so length is the one thing that differs between the accepted and the refused text.
TEST(ChartThemeOverride, SizeLimit) {
    const std::string body = override_xml("<a:accent1><a:srgbClr val=\"FF0000\"/></a:accent1>");
    // The body must be shorter than the limit, or this unsigned subtraction would wrap to a huge
    // count.
    std::string at_limit = body + std::string(kChartOverrideMaxBytes - body.size(), ' ');
    // Fixes the limit itself at 1024 x 1024 bytes, so changing the constant breaks this test on
    // purpose.
    ASSERT_EQ(at_limit.size(), 1'048'576u);
    EXPECT_EQ(read_theme_override_colors(at_limit, {})[4], (doc::Rgb{255, 0, 0}));
    // One byte more, 1,048,577, and the whole text is ignored: accent1 returns to its built-in
    // value.
    at_limit += ' ';
    EXPECT_EQ(read_theme_override_colors(at_limit, {}), chart_builtin_colors());
}

TEST(ChartThemeOverride, FromTheChartRelationships) {
    // A base unlike the built-in set, so a result equal to start also shows that the caller's base
    // was used.
    const std::vector<doc::Rgb> base(12, doc::Rgb{9, 9, 9});
    const Colors start = read_theme_override_colors(std::nullopt, base);
    const std::string red = override_xml("<a:accent1><a:srgbClr val=\"FF0000\"/></a:accent1>");

    PackageFixture none;
    none.add("word/charts/chart1.xml", "<c:chartSpace/>");
    EXPECT_EQ(read_chart_theme_override(none.part_map(), "word/charts/chart1.xml", base), start);

    PackageFixture internal;
    internal.add("word/charts/chart1.xml", "<c:chartSpace/>");
    internal.add("word/theme/themeOverride1.xml", red);
    // The unrelated package relationship comes first and has to be passed over. The override's
    // target is relative to the chart's folder: from word/charts, ../theme/themeOverride1.xml
    // leads to word/theme/themeOverride1.xml.
    internal.add_rels("word/charts/chart1.xml", {{"rId1", "package", "../embeddings/x.xlsx"},
                                                 {"rId2", std::string(kOverrideType), "../theme/themeOverride1.xml"}});
    EXPECT_EQ(read_chart_theme_override(internal.part_map(), "word/charts/chart1.xml", base), with(start, 4, {255, 0, 0}));
    // A Strict type matches by its last segment.
    internal.add_rels("word/charts/chart1.xml",
                      {{"rId2", "http://purl.oclc.org/ooxml/officeDocument/relationships/themeOverride",
                        "/word/theme/themeOverride1.xml"}});
    // This target starts with a slash and so counts from the package root, not from word/charts.
    EXPECT_EQ(read_chart_theme_override(internal.part_map(), "word/charts/chart1.xml", base)[4], (doc::Rgb{255, 0, 0}));

    // Only the first matching relationship counts: external or missing, it gives the start colours.
    PackageFixture external = internal;
    // The fourth field marks rId1 as external. rId2 is usable and would turn accent1 red if the
    // reader went on to it. The expected result also needs this list to replace the one copied
    // from internal.
    external.add_rels("word/charts/chart1.xml",
                      {{"rId1", std::string(kOverrideType), "http://example.com/o.xml", true},
                       {"rId2", std::string(kOverrideType), "../theme/themeOverride1.xml"}});
    EXPECT_EQ(read_chart_theme_override(external.part_map(), "word/charts/chart1.xml", base), start);
    PackageFixture missing = internal;
    // The copied package still holds themeOverride1.xml, so rId2 could be resolved; rId1 names a
    // part that was never added.
    missing.add_rels("word/charts/chart1.xml", {{"rId1", std::string(kOverrideType), "../theme/none.xml"},
                                                {"rId2", std::string(kOverrideType), "../theme/themeOverride1.xml"}});
    EXPECT_EQ(read_chart_theme_override(missing.part_map(), "word/charts/chart1.xml", base), start);
}

}  // namespace
}  // namespace tressel::docx

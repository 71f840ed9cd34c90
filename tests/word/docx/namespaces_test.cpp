/*
 * Pins how namespace URIs map to short prefixes, through a case table for prefix_for_namespace and
 * fixed entry counts for four namespace tables. The last check shows that
 * table_prefix_for_namespace answers with an empty string for a URI that prefix_for_namespace
 * resolves to w16.
 */
#include "docx/namespaces.h"

#include <gtest/gtest.h>

namespace tressel::docx {
namespace {

TEST(PrefixTables, SizesAndLookups) {
    EXPECT_EQ(KNOWN_NAMESPACES.size(), 34u);
    EXPECT_EQ(PACKAGE_NAMESPACES.size(), 11u);
    EXPECT_EQ(STRICT_NAMESPACES.size(), 7u);
    EXPECT_EQ(REQUIRES_NAMESPACES.size(), 5u);
    struct Case {
        std::string_view uri, want;
    };
    // Matching is exact: a change of letter case, a trailing slash and an empty URI each give "?"
    // instead of the nearest known prefix.
    const Case cases[] = {
        {"http://schemas.openxmlformats.org/wordprocessingml/2006/main", "w"},
        {"http://purl.oclc.org/ooxml/wordprocessingml/main", "w"},
        // Strict chart parts read like transitional ones.
        {"http://purl.oclc.org/ooxml/drawingml/chart", "c"},
        {"http://schemas.microsoft.com/office/word/2018/wordml", "w16"},
        {"http://schemas.microsoft.com/office/word/2020/wordml/sdtdatahash", "w16sdtdh"},
        {"urn:schemas-microsoft-com:office:office", "o"},
        {"http://www.w3.org/XML/1998/namespace", "xml"},
        {"http://schemas.openxmlformats.org/package/2006/relationships", "rel"},
        {"http://SCHEMAS.openxmlformats.org/wordprocessingml/2006/main", "?"},
        {"http://schemas.openxmlformats.org/wordprocessingml/2006/main/", "?"},
        {"", "?"},
    };
    for (const auto& c : cases) EXPECT_EQ(prefix_for_namespace(c.uri), c.want) << c.uri;
    // The element tree never names with the Requires-only table.
    EXPECT_EQ(table_prefix_for_namespace("http://schemas.microsoft.com/office/word/2018/wordml"), "");
}

}  // namespace
}  // namespace tressel::docx

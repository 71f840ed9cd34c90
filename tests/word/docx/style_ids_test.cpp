/*
 * Checks that map_style_id looks the id up in the context's style_ids and returns it unchanged
 * when there is no entry.
 */
#include "docx/styles/style_ids.h"

#include <gtest/gtest.h>

namespace tressel::docx {
namespace {

TEST(StyleIds, MapsThroughTheContextOrKeepsTheId) {
    ThemeContext ctx;
    EXPECT_EQ(map_style_id(ctx, "Heading1"), "Heading1");
    ctx.style_ids = {{"Heading1", "Heading1_0"}, {"Gone", ""}};
    EXPECT_EQ(map_style_id(ctx, "Heading1"), "Heading1_0");
    // An entry with an empty target still counts as a mapping.
    EXPECT_EQ(map_style_id(ctx, "Gone"), "");
    EXPECT_EQ(map_style_id(ctx, "Title"), "Title");
    EXPECT_EQ(map_style_id(ctx, ""), "");
}

}  // namespace
}  // namespace tressel::docx

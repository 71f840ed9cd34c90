/*
 * Checks the predicates that recognise TOC level names, TOC styles, TOC heading names and math
 * operator text. The name and operator tests run tables of accepted and refused strings, streaming
 * the string so a failure tells which entry broke. The TOC style test builds a sheet, because
 * there the id, name and kind of a style decide together.
 */
#include "docx/styles/style_names.h"

#include <gtest/gtest.h>

namespace tressel::docx {
namespace {

TEST(StyleNames, TocLevelNames) {
    for (const char* yes : {"TOC 1", "toc9", "TOC +3", "TOC 05", "Toc 9 ", "tOc\t2", "TOC 0000007"})
        EXPECT_TRUE(is_toc_level_name(yes)) << yes;
    // 4294967297 is 2^32 + 1 and would wrap to the valid level 1 in 32-bit arithmetic.
    for (const char* no : {"TOC", "TOC 0", "TOC 10", "TOC-1", "TOC 255", "TOC 256", "TOC ++1", "TOC +", "TOC 1a",
                           "TOC 4294967297", "TO 1", "", "xTOC 1", "TOC 1 2"})
        EXPECT_FALSE(is_toc_level_name(no)) << no;
}

TEST(StyleNames, TocStyles) {
    WordStyleSheet sheet;
    WordStyle chars;
    chars.id = "TOC1Char";
    chars.name = "TOC 1";
    chars.kind = StyleKind::CharacterStyle;
    sheet.upsert(chars);
    WordStyle mine;
    mine.id = "MyToc";
    mine.name = "toc 3";
    sheet.upsert(mine);
    WordStyle by_id;
    by_id.id = "TOC4";
    by_id.name = "Contents four";
    sheet.upsert(by_id);
    WordStyle plain;
    plain.id = "Plain";
    plain.name = "Plain";
    sheet.upsert(plain);

    // The kind outweighs the name: "TOC 1" is a level name, but this is a character style.
    EXPECT_FALSE(is_toc_style(sheet, "TOC1Char"));
    EXPECT_TRUE(is_toc_style(sheet, "TOC 2"));  // names no style: the id alone decides
    EXPECT_TRUE(is_toc_style(sheet, "MyToc"));
    EXPECT_TRUE(is_toc_style(sheet, "TOC4"));
    EXPECT_FALSE(is_toc_style(sheet, "Plain"));
    EXPECT_FALSE(is_toc_style(sheet, "Nothing"));
}

TEST(StyleNames, TocHeadingNames) {
    for (const char* yes : {"toc heading", "TOC Heading", "TocHeading", "tocheading"})
        EXPECT_TRUE(is_toc_heading_style_name(yes)) << yes;
    for (const char* no : {"toc  heading", "toc heading ", "toc-heading", "TOC", ""})
        EXPECT_FALSE(is_toc_heading_style_name(no)) << no;
}

TEST(StyleNames, MathOperators) {
    for (const char* yes : {"\xE2\x88\x92", "+", "-", "=", "/", "^", "_", " ", "+-", "=/^_ "})
        EXPECT_TRUE(is_math_operator_text(yes)) << yes;
    // "+=" is refused though "+" and "=" each pass alone, so passing characters do not make a
    // passing text.
    for (const char* no : {"*", "\xE2\x80\x93", "a", "+=", "", "\xC3\x97"}) EXPECT_FALSE(is_math_operator_text(no)) << no;
}

}  // namespace
}  // namespace tressel::docx

// Paragraph revision stamps. A process of its own: the first stamp of a
// process must be 1, so nothing may create a paragraph before this test.
#include <gtest/gtest.h>

#include "word/doc/paragraph.h"

using namespace tressel::doc;

TEST(ParagraphStamps, OrderOfCreationAndEditing) {
    Paragraph first = new_paragraph();
    EXPECT_EQ(first.rev, 1u);
    Paragraph a = new_paragraph();
    Paragraph b = new_paragraph();
    EXPECT_EQ(b.rev, a.rev + 1);

    Paragraph p = paragraph_from_text("hello world", {});
    auto tail = para_split_off(p, 5);
    ASSERT_TRUE(tail);
    EXPECT_LT(tail->rev, p.rev);
    EXPECT_GT(tail->rev, b.rev);

    Paragraph copy = p;
    EXPECT_EQ(copy.rev, p.rev);
    uint64_t rev = p.rev;
    para_normalize_runs(p);
    para_insert_run(p, 0, {}, 0);
    EXPECT_EQ(p.rev, rev);
}

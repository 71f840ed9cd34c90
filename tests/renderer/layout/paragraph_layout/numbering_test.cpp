/*
 * Checks how paragraph counters advance per level and per numbering. All calls in a case share one
 * state, so their order matters: each expected value builds on the calls before it.
 */
#include "renderer/layout/paragraph_layout/numbering.h"

#include <gtest/gtest.h>

namespace drel::layout {
namespace {

TEST(Numbering, ContinuesAndResetsDeeperLevels) {
    NumberingState s;
    EXPECT_EQ(advance_numbering(s, 1, 0, 2, 0)[0], 1u);
    EXPECT_EQ(advance_numbering(s, 1, 1, 2, 0)[1], 1u);
    EXPECT_EQ(advance_numbering(s, 1, 1, 2, 0)[1], 2u);
    auto c = advance_numbering(s, 1, 0, 2, 0);
    EXPECT_EQ(c[0], 2u);
    EXPECT_EQ(c[1], 0u);
}

TEST(Numbering, RestartUsesStartOrOne) {
    NumberingState s;
    advance_numbering(s, 1, 0, 2, 0);
    // Mode 1 restarts at the given start, mode 3 at one, and mode 2 counts on from whatever the
    // last call left.
    EXPECT_EQ(advance_numbering(s, 1, 0, 1, 5)[0], 5u);
    EXPECT_EQ(advance_numbering(s, 1, 0, 3, 0)[0], 1u);
    EXPECT_EQ(advance_numbering(s, 1, 0, 2, 0)[0], 2u);
}

TEST(Numbering, SwitchingNumberingsSavesAndRestoresCounters) {
    NumberingState s;
    advance_numbering(s, 1, 0, 2, 0);
    advance_numbering(s, 1, 0, 2, 0);
    // A new numbering keeps the levels above the paragraph's and clears the rest.
    auto other = advance_numbering(s, 2, 1, 2, 0);
    // Level 0 still shows the 2 reached under numbering 1, while numbering 1's own count is saved
    // and resumes at 3 below.
    EXPECT_EQ(other[0], 2u);
    EXPECT_EQ(other[1], 1u);
    EXPECT_EQ(advance_numbering(s, 1, 0, 2, 0)[0], 3u);
    EXPECT_EQ(advance_numbering(s, 2, 1, 2, 0)[1], 2u);
}

TEST(Numbering, LevelAboveSixUsesTheLastLevel) {
    NumberingState s;
    EXPECT_EQ(advance_numbering(s, 1, 9, 2, 0)[6], 1u);
}

}  // namespace
}  // namespace drel::layout

// The compact containers of the paragraph model: CharOffsets (positions kept
// as breakpoints), RareList (a usually empty list) and OptionalBox (a
// usually absent value) read and write like the standard types they stand
// for.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/char_offsets.h"
#include "model/common.h"
#include "model/rare_list.h"

namespace drel::model {
namespace {

// Reads through the iterators, which makes it a separate check from operator[] and to_vector.
std::vector<uint32_t> as_vector(const CharOffsets& o) { return std::vector<uint32_t>(o.begin(), o.end()); }

// A breakpoint is a position that is not the previous one plus 1. In {0, 1, 9, 10} only 9 breaks
// the run, so the count is 1. The first value is never counted, which is why {8, 9, 10} has none.
// In {5, 3, 3, 4, 0} both 3s and the 0 break it, and 4 does not. The step is taken modulo 2^32, so
// 0 follows 0xFFFFFFFF without a break.
TEST(CharOffsets, KeepsOnlyBreakpoints) {
    struct Case {
        const char* name;
        std::vector<uint32_t> values;
        size_t breakpoints;
    };
    const Case cases[] = {
        {"empty", {}, 0},
        {"plain text", {0, 1, 2, 3, 4}, 0},
        {"control before the text", {8, 9, 10}, 0},
        {"tab then text", {0, 1, 9, 10}, 1},
        {"astral character", {0, 2, 3}, 1},
        {"control slots between characters", {0, 1, 10, 11, 12, 21}, 2},
        {"disordered positions", {5, 3, 3, 4, 0}, 3},
        {"wrapping past the largest position", {0xFFFFFFFEu, 0xFFFFFFFFu, 0, 1}, 0},
        {"largest then smallest", {0xFFFFFFFFu, 0xFFFFFFFFu}, 1},
    };
    for (const Case& c : cases) {
        const CharOffsets o(c.values);
        EXPECT_EQ(o.size(), c.values.size()) << c.name;
        EXPECT_EQ(o.breakpoint_count(), c.breakpoints) << c.name;
        EXPECT_EQ(as_vector(o), c.values) << c.name;
        EXPECT_EQ(o, c.values) << c.name;
        EXPECT_EQ(o.to_vector(), c.values) << c.name;
        for (size_t i = 0; i < c.values.size(); ++i) EXPECT_EQ(o[i], c.values[i]) << c.name << " at " << i;
        // The empty case has no first or last value to ask for.
        if (!c.values.empty()) {
            EXPECT_EQ(o.front(), c.values.front()) << c.name;
            EXPECT_EQ(o.back(), c.values.back()) << c.name;
        }
        // A list that is one unbroken run takes no heap memory, however long it is.
        EXPECT_EQ(o.heap_bytes() == 0, c.breakpoints == 0) << c.name;
    }
}

TEST(CharOffsets, EditsAgreeWithAVector) {
    // A fixed pseudo-random walk of pushes, pops and reassignments.
    uint32_t seed = 12345;
    // Unsigned arithmetic wraps by definition, so the sequence is the same on every platform.
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    CharOffsets o;
    std::vector<uint32_t> v;
    for (int step = 0; step < 4000; ++step) {
        // Drops the low 8 bits, which repeat with short periods in a generator of this kind.
        const uint32_t r = next() >> 8;
        if (r % 7 == 0 && !v.empty()) {
            o.pop_back();
            v.pop_back();
        } else if (r % 97 == 0) {
            // Halving the list now and then also runs assign over a list that already holds
            // breakpoints.
            v.resize(v.size() / 2);
            o.assign(v.begin(), v.end());
        } else {
            const uint32_t last = v.empty() ? 0 : v.back();
            // About one push in five jumps to an arbitrary value, backwards ones included. The
            // others add 8, which makes a breakpoint, or 1, which continues the run.
            const uint32_t value = r % 5 == 0 ? next() : last + (r % 3 == 0 ? 8 : 1);
            o.push_back(value);
            v.push_back(value);
        }
        // ASSERT ends the walk at the first step that differs, before later steps bury the cause.
        ASSERT_EQ(o.size(), v.size());
        if (!v.empty()) {
            ASSERT_EQ(o.back(), v.back());
        }
    }
    EXPECT_EQ(as_vector(o), v);
    // The same values built in one go compare equal to the edited list.
    EXPECT_EQ(CharOffsets(v), o);
    const CharOffsets copy = o;
    EXPECT_EQ(copy, o);
    CharOffsets moved = std::move(o);
    EXPECT_EQ(moved, copy);
    EXPECT_TRUE(o.empty());  // NOLINT: a moved-from list is empty
}

TEST(CharOffsets, ComparesByValue) {
    EXPECT_EQ(CharOffsets({0, 1, 9}), CharOffsets({0, 1, 9}));
    EXPECT_FALSE(CharOffsets({0, 1, 9}) == CharOffsets({0, 1, 10}));
    EXPECT_FALSE(CharOffsets({0, 1}) == CharOffsets({0, 1, 2}));
    // Same length and no breakpoints on either side, so only the first value tells them apart.
    EXPECT_FALSE(CharOffsets({1, 2}) == CharOffsets({0, 1}));
    CharOffsets popped{0, 1, 9};
    popped.pop_back();
    EXPECT_EQ(popped, CharOffsets({0, 1}));
    // Popping 9 has to remove its breakpoint too, or the list would differ from a fresh {0, 1}.
    EXPECT_EQ(popped.breakpoint_count(), 0u);
    CharOffsets cleared{3, 4, 20};
    cleared.clear();
    // The old first value 3 must not survive in the comparison.
    EXPECT_EQ(cleared, CharOffsets{});
}

TEST(CharOffsets, IteratesAtRandom) {
    const CharOffsets o{0, 1, 9, 10, 12};
    auto it = o.begin();
    EXPECT_EQ(it[2], 9u);
    EXPECT_EQ(*(it + 4), 12u);
    EXPECT_EQ(o.end() - o.begin(), 5);
    EXPECT_EQ(std::vector<uint32_t>(o.begin() + 1, o.begin() + 3), (std::vector<uint32_t>{1, 9}));
    // The binary search needs ascending positions, which this list has.
    EXPECT_EQ(*std::lower_bound(o.begin(), o.end(), 10u), 10u);
}

TEST(RareList, EmptyCostsOnePointerAndNoBlock) {
    static_assert(sizeof(RareList<uint64_t>) == sizeof(void*));
    RareList<int> a;
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(a.capacity(), 0u);
    EXPECT_EQ(a.begin(), a.end());
    // The conversion must yield a real vector to refer to even while the list has no block of its
    // own.
    const std::vector<int>& view = a;
    EXPECT_TRUE(view.empty());
    // Inserts at an iterator taken from a list that has no block yet.
    a.insert(a.begin(), 2, 7);
    a.push_back(9);
    EXPECT_EQ(a, (std::vector<int>{7, 7, 9}));
    a.erase(a.begin());
    EXPECT_EQ(a, (std::vector<int>{7, 9}));
    RareList<int> b = a;
    b[0] = 1;
    EXPECT_EQ(a, (std::vector<int>{7, 9}));  // copies are deep
    // b is {1, 9} here, so one element goes and the returned count is 1.
    EXPECT_EQ(erase_if(b, [](int x) { return x > 5; }), 1u);
    EXPECT_EQ(b, (std::vector<int>{1}));
    b.resize(0);
    // Emptying the list gives its block back, unlike a plain vector, which keeps its capacity.
    EXPECT_EQ(b.capacity(), 0u);
    // size_t{0} gives the two arguments different types, so they cannot be taken for an iterator
    // pair.
    a.assign(size_t{0}, 0);
    EXPECT_EQ(a.capacity(), 0u);
    a = std::vector<int>{4, 5};
    EXPECT_EQ(a.size(), 2u);
    a.clear();
    EXPECT_EQ(a, RareList<int>{});
}

TEST(OptionalBox, ReadsLikeAnOptional) {
    static_assert(sizeof(OptionalBox<std::string>) == sizeof(void*));
    OptionalBox<std::string> a;
    EXPECT_FALSE(a);
    EXPECT_EQ(a, std::nullopt);
    EXPECT_EQ(a.value_or("none"), "none");
    a = "x";
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a, "x");
    EXPECT_EQ(*a, "x");
    EXPECT_EQ(a->size(), 1u);
    // The copy gets its own string, so the write through b on the next line must not reach a.
    OptionalBox<std::string> b = a;
    *b = "y";
    EXPECT_EQ(a, "x");  // copies are deep
    EXPECT_FALSE(a == b);
    // Assigning to a box that already holds a value must replace it.
    b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, std::optional<std::string>("x"));
    a = std::nullopt;
    EXPECT_FALSE(a.has_value());
    // An empty box throws the same exception as std::optional; the cast discards the unused
    // result.
    EXPECT_THROW((void)a.value(), std::bad_optional_access);
}

}  // namespace
}  // namespace drel::model

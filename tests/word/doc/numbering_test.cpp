// Numbering container: format names, level lookup, fresh list ids (cases and
// a property over random id sets), the id index against a plain scan, and the
// empty cell.
#include <algorithm>
#include <limits>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "word/doc/numbering.h"

using namespace tressel::doc;

namespace {

// Builds small numbering containers by hand or at random and checks what the library answers about
// them. with_ids and level_text make the data, and scan_level is the reference lookup the index
// must agree with, down to the address returned. The random tests use fixed seeds and take raw
// generator output with a modulus, so a failing round comes back on the next run. Containers are
// local to each test, so no state passes from one to another.
constexpr uint32_t kTop = std::numeric_limits<uint32_t>::max();

// Keeps duplicates and order as given, since the id tests depend on both. The instances all point
// at abstract id 0, whether or not the list holds such a definition.
WordNumbering with_ids(std::vector<uint32_t> abstract_ids, std::vector<uint32_t> num_ids) {
    WordNumbering n;
    for (uint32_t id : abstract_ids) n.abstract_nums.push_back(AbstractNum{id});
    for (uint32_t id : num_ids) n.nums.push_back(NumInstance{id, 0});
    return n;
}

ListLevel level_text(std::string text) {
    ListLevel l;
    l.text = std::move(text);
    return l;
}

// The definition of first match by plain scan, as the container describes it.
const ListLevel* scan_level(const WordNumbering& n, uint32_t num, uint8_t level) {
    auto inst = std::find_if(n.nums.begin(), n.nums.end(), [&](const NumInstance& i) { return i.id == num; });
    if (inst == n.nums.end()) return nullptr;
    // Overrides are tried before the abstract definition is looked up, so an instance that names a
    // missing definition can still answer for the levels it overrides.
    for (const LevelOverride& o : inst->level_overrides)
        if (o.level == level) return &o.definition;
    auto abs = std::find_if(n.abstract_nums.begin(), n.abstract_nums.end(),
                            [&](const AbstractNum& a) { return a.id == inst->abstract_id; });
    // The level is a position in the list: a definition with three levels answers 0 to 2, and 3 is
    // absent rather than clamped.
    if (abs == n.abstract_nums.end() || level >= abs->levels.size()) return nullptr;
    return &abs->levels[level];
}

}  // namespace

TEST(NumberingFormats, NamesReadBack) {
    struct Case {
        const char* name;
        NumFmt fmt;
    };
    // Unknown names read as Decimal. The telling rows are "upperroman" and "ganada ": a match that
    // ignored case or trimmed spaces would return another format there.
    const Case cases[] = {{"decimalZero", NumFmt::DecimalZero}, {"none", NumFmt::None},
                          {"bullet", NumFmt::Bullet},           {"dollarText", NumFmt::DollarText},
                          {"custom", NumFmt::Decimal},          {"", NumFmt::Decimal},
                          {"Decimal", NumFmt::Decimal},         {"upperroman", NumFmt::Decimal},
                          {"ganada ", NumFmt::Decimal}};
    for (const Case& c : cases) EXPECT_EQ(parse_num_fmt(c.name), c.fmt) << c.name;
    // Pins the numeric values, which the name checks alone would not notice if an enumerator were
    // inserted ahead of these.
    EXPECT_EQ(static_cast<int>(parse_num_fmt("decimalZero")), 8);
    EXPECT_EQ(static_cast<int>(parse_num_fmt("none")), 10);
    EXPECT_EQ(num_fmt_name(static_cast<NumFmt>(61)), "dollarText");
    // An unnamed format would come back as Decimal through the fallback, and two formats sharing a
    // name would come back as one, so either slip fails at its number.
    for (size_t i = 0; i < enum_count<NumFmt>(); ++i) {
        const auto f = static_cast<NumFmt>(i);
        EXPECT_EQ(parse_num_fmt(num_fmt_name(f)), f) << i;
    }
}

TEST(NumberingLevels, DefaultLevel) {
    const ListLevel l = default_list_level();
    EXPECT_EQ(l.text, "%1.");
    EXPECT_EQ(l.fmt, NumFmt::Decimal);
    EXPECT_EQ(l.start, 1u);
    EXPECT_EQ(l.indent_left, 36.0f);
    EXPECT_EQ(l.hanging, 18.0f);
    EXPECT_TRUE(l.restart);
    EXPECT_FALSE(l.restart_level);
    EXPECT_FALSE(l.is_legal);
    EXPECT_EQ(l.suffix, ListSuffix::Tab);
    EXPECT_EQ(l.justification, Justification::Left);
    EXPECT_FALSE(l.tab_pos || l.para_style || l.pic_bullet_id);
}

TEST(NumberingLevels, LookupFirstMatch) {
    WordNumbering n;
    n.abstract_nums.push_back(AbstractNum{7, {level_text("a0"), level_text("a1"), level_text("a2")}});
    n.abstract_nums.push_back(AbstractNum{7, {level_text("second 7")}});  // never reached
    n.abstract_nums.push_back(AbstractNum{9, {level_text("b0")}});
    n.nums.push_back(NumInstance{1, 7, {}, {LevelOverride{2, level_text("override 2")}}});
    n.nums.push_back(NumInstance{1, 9});  // duplicate id: the first wins
    n.nums.push_back(NumInstance{2, 8});  // no such abstract definition
    n.nums.push_back(NumInstance{3, 8, {}, {LevelOverride{4, level_text("override without abstract")}}});
    struct Case {
        uint32_t num;
        uint8_t level;
        const char* expect;  // null: absent
    };
    // Instance 1 at level 2 must give its override although definition 7 has "a2" there, and level
    // 3 lies past the three levels. Instance 3 answers for level 4 alone, because its definition 8
    // does not exist.
    const Case cases[] = {
        {1, 0, "a0"},        {1, 1, "a1"},  {1, 2, "override 2"}, {1, 3, nullptr}, {1, 200, nullptr},
        {2, 0, nullptr},     {3, 4, "override without abstract"}, {3, 0, nullptr}, {4, 0, nullptr},
        {0, 0, nullptr},
    };
    // Built only after the last push_back, because growing a vector may move its elements and
    // leave earlier pointers into it dangling.
    const NumberingIndex index(n);
    for (const Case& c : cases) {
        const ListLevel* got = numbering_level(n, c.num, c.level);
        const ListLevel* indexed = index.level(c.num, c.level);
        // Compares addresses, not texts, so both lookups must find the very same level object.
        EXPECT_EQ(got, indexed) << c.num << "/" << int(c.level);
        if (!c.expect) {
            EXPECT_EQ(got, nullptr) << c.num << "/" << int(c.level);
        } else {
            ASSERT_NE(got, nullptr) << c.num << "/" << int(c.level);
            EXPECT_EQ(got->text, c.expect);
        }
    }
}

TEST(NumberingLevels, IndexMatchesScanOnRandomContainers) {
    std::mt19937 rng(49);
    for (int round = 0; round < 200; ++round) {
        WordNumbering n;
        // Up to 11 entries share ids 0 to 5, so duplicate ids and references to missing
        // definitions come up often.
        const int abstracts = rng() % 12, nums = rng() % 12;
        for (int i = 0; i < abstracts; ++i) {
            AbstractNum a{static_cast<uint32_t>(rng() % 6)};
            for (uint32_t l = 0, count = rng() % 4; l < count; ++l) a.levels.push_back(level_text(std::to_string(i)));
            n.abstract_nums.push_back(a);
        }
        for (int i = 0; i < nums; ++i) {
            NumInstance inst{static_cast<uint32_t>(rng() % 6), static_cast<uint32_t>(rng() % 6)};
            if (rng() % 3 == 0) inst.level_overrides.push_back(LevelOverride{static_cast<uint8_t>(rng() % 4)});
            n.nums.push_back(inst);
        }
        const NumberingIndex index(n);
        // Id 6 and level 4 are never generated, so every container is also asked for something it
        // lacks.
        for (uint32_t num = 0; num < 7; ++num)
            for (uint8_t level = 0; level < 5; ++level)
                ASSERT_EQ(index.level(num, level), scan_level(n, num, level)) << round;
    }
}

TEST(ListIds, Cases) {
    struct Case {
        const char* name;
        std::vector<uint32_t> abstract_ids, num_ids;
        uint32_t abstract_expect, num_expect;
    };
    // The abstract search starts at 0 and the instance search at 1. The normal answer is one past
    // the largest id; with kTop in use the search looks for a gap. For {0, kTop} from 1, id 0
    // moves the candidate to 2, while a repeated id moves it only once.
    const Case cases[] = {
        {"empty", {}, {}, 0, 1},
        {"after the largest", {0, 3}, {5}, 4, 6},
        {"top id in use: first gap", {0, 1, 2, kTop}, {5, kTop}, 3, 1},
        {"ids below the start take part", {kTop}, {0, kTop}, 0, 2},
        {"duplicates", {1, 1, 0, kTop, kTop}, {1, 1, 2, kTop}, 2, 3},
        {"largest below start", {}, {0}, 0, 1},
    };
    for (const Case& c : cases) {
        WordNumbering n = with_ids(c.abstract_ids, c.num_ids);
        auto r = add_list_definition(n, std::string("list"), {default_list_level()});
        ASSERT_TRUE(r) << c.name;
        EXPECT_EQ(*r, c.num_expect) << c.name;
        EXPECT_EQ(n.abstract_nums.back().id, c.abstract_expect) << c.name;
        EXPECT_EQ(n.abstract_nums.back().name, "list") << c.name;
        EXPECT_EQ(n.nums.back().abstract_id, c.abstract_expect) << c.name;
        EXPECT_EQ(n.nums.back().id, c.num_expect) << c.name;
        EXPECT_TRUE(n.nums.back().start_overrides.empty() && n.nums.back().level_overrides.empty());
        EXPECT_EQ(n.abstract_nums.back().levels.size(), 1u);
    }
}

TEST(ListIds, SearchRunsOut) {
    // Exhausting the ids of a container is out of reach of a test; the search
    // is the same function for both lists, so exhaust it through its start.
    struct Case {
        std::vector<uint32_t> ids;
        uint32_t start;
        std::optional<uint32_t> expect;
    };
    // An empty result means the candidate would have to pass kTop. From kTop - 1 with both top ids
    // in use nothing is left, but kTop - 2 is free and is returned as it stands.
    const Case cases[] = {
        {{kTop - 1, kTop}, kTop - 1, std::nullopt},
        {{kTop}, kTop, std::nullopt},
        {{kTop - 1, kTop}, kTop - 2, kTop - 2},
        // An id below the start still advances the candidate: kTop - 1 is
        // skipped although free.
        {{kTop - 2, kTop}, kTop - 1, std::nullopt},
        {{0, kTop}, 1, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(first_free_list_id(c.ids, c.start), c.expect) << c.start;
}

TEST(ListIds, NeverAnIdInUse) {
    std::mt19937 rng(4949);
    for (int round = 0; round < 2000; ++round) {
        std::vector<uint32_t> ids;
        const int count = rng() % 20;
        for (int i = 0; i < count; ++i) {
            switch (rng() % 4) {
                case 0: ids.push_back(kTop); break;
                case 1: ids.push_back(kTop - rng() % 4); break;
                default: ids.push_back(rng() % 12); break;
            }
        }
        if (rng() % 2) ids.push_back(kTop);
        for (uint32_t start : {0u, 1u}) {
            auto r = first_free_list_id(ids, start);
            // There are at most 20 ids, so a search from 0 or 1 cannot run out.
            ASSERT_TRUE(r);
            EXPECT_EQ(std::count(ids.begin(), ids.end(), *r), 0) << round;
            // The guard also keeps the + 1 from wrapping to 0. With largest id 7 the answer is 8;
            // with only id 0 and start 1 it is 1.
            if (!ids.empty() && *std::max_element(ids.begin(), ids.end()) < kTop) {
                EXPECT_EQ(*r, std::max(start, *std::max_element(ids.begin(), ids.end()) + 1));
            }
        }
    }
}

TEST(ListIds, RepeatedAdditionsAfterOutsideChanges) {
    WordNumbering n = with_ids({4}, {2});
    EXPECT_EQ(add_list_definition(n, std::nullopt, {}).value(), 3u);
    // Entries appended by hand, a replaced list and a copy are all seen.
    n.nums.push_back(NumInstance{10, 0});
    EXPECT_EQ(add_list_definition(n, std::nullopt, {}).value(), 11u);
    n.abstract_nums = {AbstractNum{20}};
    EXPECT_EQ(add_list_definition(n, std::nullopt, {}).value(), 12u);
    EXPECT_EQ(n.abstract_nums.back().id, 21u);
    WordNumbering copy = n;
    // The copy holds kTop, so its search turns to gaps and finds 1 free. The original must not
    // notice and goes on from 12 to 13.
    copy.nums.push_back(NumInstance{kTop, 0});
    EXPECT_EQ(add_list_definition(copy, std::nullopt, {}).value(), 1u);
    EXPECT_EQ(add_list_definition(n, std::nullopt, {}).value(), 13u);
    std::set<uint32_t> seen;
    for (const NumInstance& i : copy.nums) EXPECT_TRUE(seen.insert(i.id).second) << i.id;
}

TEST(NumberingCells, NewEmptyCell) {
    const Cell c = new_empty_cell();
    EXPECT_EQ(c.props, CellProps{});
    EXPECT_EQ(c.props.span, 1u);
    EXPECT_TRUE(c.controls.empty());
    // Stops the test here on a wrong size, as the next line indexes the first block.
    ASSERT_EQ(c.blocks.size(), 1u);
    const auto* p = std::get_if<Paragraph>(&c.blocks[0]->v);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->text.empty() && p->runs.empty() && p->objects.empty());
    EXPECT_GT(p->rev, 0u);
    EXPECT_NE(new_empty_cell().blocks[0], c.blocks[0]);
}

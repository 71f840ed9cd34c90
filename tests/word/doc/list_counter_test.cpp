// List labels over a walk: the worked sequence, restarts, overrides, level
// text placeholders, and a naive reference walk on random containers.
#include <cctype>
#include <limits>
#include <map>
#include <random>
#include <set>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "word/doc/list_counter.h"
#include "word/doc/list_format.h"

using namespace tressel::doc;

namespace {

// Checks the labels that next_list_label gives to a sequence of list paragraphs. Each test builds
// a WordNumbering, starts with an empty ListCounterState and feeds paragraphs in document order;
// that state carries the counts from one call to the next, so the order of calls decides the
// result. The first tests use sequences worked by hand. The last one runs random numberings
// through both next_list_label and Reference, a plain second implementation, and demands the same
// label or the same absence of one.
constexpr uint32_t kTop = std::numeric_limits<uint32_t>::max();

ListLevel lvl(std::string text, NumFmt fmt = NumFmt::Decimal, uint32_t start = 1) {
    ListLevel l;
    l.text = std::move(text);
    l.fmt = fmt;
    l.start = start;
    return l;
}

// One list paragraph: num is looked up among the instance ids, and level counts from zero, so
// level 1 is the one that %2 refers to.
struct Para {
    uint32_t num;
    uint8_t level;
    const char* expect;  // null: no label
};

void walk(const WordNumbering& n, const std::vector<Para>& paras, const char* what) {
    // One state serves the whole sequence, so a wrong count early on also shows up in later
    // paragraphs.
    ListCounterState state;
    for (size_t i = 0; i < paras.size(); ++i) {
        const auto label = next_list_label(state, n, paras[i].num, paras[i].level);
        if (!paras[i].expect) {
            // The message may read label->text because gtest evaluates the streamed part only when
            // the check fails, which here means that a label exists.
            EXPECT_FALSE(label) << what << " paragraph " << i << ": " << label->text;
        } else {
            // The fatal form guards the dereference below. It leaves only this helper, so a caller
            // looping over cases goes on with the next one.
            ASSERT_TRUE(label) << what << " paragraph " << i;
            EXPECT_EQ(label->text, paras[i].expect) << what << " paragraph " << i;
        }
    }
}

// Abstract definition 0 with the given levels, used by instance 1.
WordNumbering one_list(std::vector<ListLevel> levels) {
    WordNumbering n;
    n.abstract_nums.push_back(AbstractNum{0, std::move(levels)});
    n.nums.push_back(NumInstance{1, 0});
    return n;
}

}  // namespace

TEST(ListLabels, WorkedSequence) {
    WordNumbering n;
    n.abstract_nums.push_back(AbstractNum{0, {lvl("%1."), lvl("%1.%2.")}});
    n.nums.push_back(NumInstance{1, 0});
    n.nums.push_back(NumInstance{2, 0, {StartOverride{0, 5}}});
    // The first label shows level 0 as 1 without starting it, so the next paragraph is still "1."
    // and not "2.". Both instances share the counters of definition 0: instance 2 sets level 0 to
    // 5 on its first use, instance 1 goes on with 6, and instance 2 then gives 7 because its
    // override is spent.
    walk(n,
         {{1, 1, "1.1."}, {1, 0, "1."}, {1, 1, "1.1."}, {1, 1, "1.2."}, {1, 0, "2."}, {1, 1, "2.1."},
          {2, 0, "5."}, {1, 0, "6."}, {2, 0, "7."}},
         "worked");
}

TEST(ListLabels, LevelBehaviours) {
    struct Case {
        const char* name;
        WordNumbering numbering;
        std::vector<Para> paras;
    };
    auto legal = [](bool on) {
        ListLevel l1 = lvl("%1.%2");
        l1.is_legal = on;
        return one_list({lvl("%1", NumFmt::UpperRoman), l1});
    };
    auto restart_at_1 = [] {
        ListLevel l2 = lvl("%3");
        // With restart_level 1, only a paragraph at level 0 resets level 2. The expected labels
        // show it: level 2 goes 1, 2, then 3 after a level 1 paragraph, and returns to 1 after a
        // level 0 paragraph.
        l2.restart_level = 1;
        return one_list({lvl("%1"), lvl("%2"), l2});
    };
    auto never_restart = [] {
        ListLevel l1 = lvl("%2");
        l1.restart = false;
        return one_list({lvl("%1"), l1});
    };
    auto override_zero = [] {
        WordNumbering n = one_list({lvl("%1.")});
        n.nums[0].start_overrides.push_back(StartOverride{0, 0});
        return n;
    };
    auto nine_levels = [] {
        std::vector<ListLevel> levels;
        // Every level starts at 7 and shows %9, the counter of level 8. Levels 12 and 255 must
        // land on that same counter, which gives 7, 8, 9 across the three paragraphs.
        for (int i = 0; i < 9; ++i) levels.push_back(lvl(fmt::format("L{} %9", i), NumFmt::Decimal, 7));
        return one_list(levels);
    };
    auto legal_zero = [] {
        ListLevel l1 = lvl("%1-%2");
        l1.is_legal = true;
        return one_list({lvl("%1", NumFmt::DecimalZero), l1});
    };
    auto instance_override = [] {
        WordNumbering n = one_list({lvl("%1."), lvl("%2)")});
        n.nums[0].level_overrides.push_back(LevelOverride{1, lvl("(%2)", NumFmt::LowerLetter, 3)});
        return n;
    };
    std::vector<Case> cases;
    cases.push_back({"is_legal shows decimal", legal(true), {{1, 0, "I"}, {1, 0, "II"}, {1, 1, "2.1"}}});
    cases.push_back({"without is_legal", legal(false), {{1, 0, "I"}, {1, 0, "II"}, {1, 1, "II.1"}}});
    cases.push_back({"is_legal keeps decimalZero", legal_zero(), {{1, 0, "01"}, {1, 1, "01-1"}}});
    cases.push_back({"restart_level 1 on level 2", restart_at_1(),
                     {{1, 0, "1"}, {1, 2, "1"}, {1, 2, "2"}, {1, 1, "1"}, {1, 2, "3"}, {1, 0, "2"}, {1, 2, "1"}}});
    cases.push_back({"restart false counts on", never_restart(),
                     {{1, 0, "1"}, {1, 1, "1"}, {1, 1, "2"}, {1, 0, "2"}, {1, 1, "3"}, {1, 0, "3"}, {1, 1, "4"}}});
    cases.push_back({"start override 0", override_zero(), {{1, 0, "0."}, {1, 0, "1."}}});
    cases.push_back({"level 12 counts as 8", nine_levels(), {{1, 12, "L8 7"}, {1, 8, "L8 8"}, {1, 255, "L8 9"}}});
    // A percent sign counts as a placeholder only when a digit follows. In "%%1" the first sign is
    // literal and "%1" becomes 1; "%0" is read like "%1"; the sign at the end of the text stays as
    // it is.
    cases.push_back({"placeholder text", one_list({lvl("%%1|100%|%a|%0|%"), lvl("%2%1")}),
                     {{1, 0, "%1|100%|%a|1|%"}, {1, 1, "11"}}});
    cases.push_back({"level override", instance_override(), {{1, 0, "1."}, {1, 1, "(c)"}, {1, 1, "(d)"}}});
    // A referenced level of format none shows as nothing.
    cases.push_back({"none level neither counts nor restarts", one_list({lvl("x", NumFmt::None), lvl("%1/%2)")}),
                     {{1, 1, "/1)"}, {1, 0, nullptr}, {1, 1, "/2)"}, {1, 0, nullptr}}});
    cases.push_back({"bullet keeps its text, counts and restarts", one_list({lvl("%1•", NumFmt::Bullet), lvl("%2.")}),
                     {{1, 1, "1."}, {1, 1, "2."}, {1, 0, "%1•"}, {1, 1, "1."}}});
    // Level 2 has no definition here, so %3 falls back to decimal 1.
    cases.push_back({"referenced level without definition", one_list({lvl("%3.%1")}), {{1, 0, "1.1"}}});
    // The three paragraphs without a label must not advance anything, so the last one still gets
    // 1.
    cases.push_back({"missing pieces", one_list({lvl("%1")}),
                     {{0, 0, nullptr}, {2, 0, nullptr}, {1, 1, nullptr}, {1, 0, "1"}}});
    for (const Case& c : cases) walk(c.numbering, c.paras, c.name);
}

TEST(ListLabels, MissingPiecesLeaveStateAlone) {
    // Each call below stops at a different lookup. Instance 2 points to definition 5, which does
    // not exist, and level 1 exists but has format none.
    WordNumbering n = one_list({lvl("%1"), lvl("%2", NumFmt::None)});
    n.nums.push_back(NumInstance{2, 5});
    ListCounterState state;
    EXPECT_FALSE(next_list_label(state, n, 9, 0));  // no instance
    EXPECT_FALSE(next_list_label(state, n, 2, 0));  // no abstract definition
    EXPECT_FALSE(next_list_label(state, n, 1, 3));  // no level
    EXPECT_FALSE(next_list_label(state, n, 1, 1));  // format none
    EXPECT_TRUE(state.empty());
    // A level marked as seen by a failed call would later miss its start override, so these marks
    // are checked as well as the counters.
    for (uint16_t seen : state.seen_levels) EXPECT_EQ(seen, 0);
}

TEST(ListLabels, CounterSaturates) {
    WordNumbering n = one_list({lvl("%1", NumFmt::Decimal, kTop - 1)});
    ListCounterState state;
    const std::string top = std::to_string(kTop);
    // Starting at 4294967294, the count reaches 4294967295 and stays there; a plain increment
    // would wrap to 0.
    const std::vector<std::string> expect = {std::to_string(kTop - 1), top, top, top};
    for (const std::string& e : expect) EXPECT_EQ(next_list_label(state, n, 1, 0)->text, e);
}

TEST(ListLabels, LabelCarriesLevel) {
    ListLevel l = lvl("%1)", NumFmt::LowerRoman, 4);
    l.suffix = ListSuffix::Space;
    l.run_props.bold = true;
    WordNumbering n = one_list({l});
    ListCounterState state;
    const auto label = next_list_label(state, n, 1, 0);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text, "iv)");
    // The label must hand back the whole level definition, including the suffix and run properties
    // set above, not just the text.
    EXPECT_EQ(label->level, l);
}

TEST(ListLabels, NewWalkAppliesOverridesAgain) {
    WordNumbering n = one_list({lvl("%1")});
    // Whether an override has been used is recorded in the state and not in the numbering, so a
    // second walk over the same numbering begins at 3 again.
    n.nums[0].start_overrides.push_back(StartOverride{0, 3});
    for (int walk = 0; walk < 2; ++walk) {
        ListCounterState state;
        EXPECT_EQ(next_list_label(state, n, 1, 0)->text, "3");
        EXPECT_EQ(next_list_label(state, n, 1, 0)->text, "4");
    }
}

// ---- Reference walk ------------------------------------------------------------

namespace {

// The label algorithm written the slow, plain way: linear scans, ordered maps.
struct Reference {
    std::map<uint32_t, std::array<uint32_t, 9>> counters;
    std::map<uint32_t, std::array<LevelState, 9>> states;
    std::set<std::pair<uint32_t, uint8_t>> seen;

    // An instance's own level definition wins over the abstract one. Null means that neither has
    // the level, and callers must handle it.
    static const ListLevel* def(const NumInstance& inst, const AbstractNum& abs, uint8_t l) {
        for (const auto& o : inst.level_overrides)
            if (o.level == l) return &o.definition;
        return l < abs.levels.size() ? &abs.levels[l] : nullptr;
    }

    std::optional<std::string> next(const WordNumbering& n, uint32_t num, uint8_t level) {
        const NumInstance* inst = nullptr;
        for (const auto& i : n.nums)
            if (i.id == num) { inst = &i; break; }
        if (!inst) return std::nullopt;
        const AbstractNum* abs = nullptr;
        for (const auto& a : n.abstract_nums)
            if (a.id == inst->abstract_id) { abs = &a; break; }
        if (!abs) return std::nullopt;
        // Clamping comes before the lookups and keeps the index inside the nine-element arrays.
        const uint8_t l = level > 8 ? 8 : level;
        const ListLevel* d = def(*inst, *abs, l);
        // This is the last early exit. Nothing has been written so far, so a paragraph without a
        // label leaves the counters and the seen set untouched.
        if (!d || d->fmt == NumFmt::None) return std::nullopt;
        auto& c = counters[abs->id];
        auto& s = states[abs->id];
        // The insert succeeds only on the first use of this level by this instance. The override
        // then discards a count already running under another instance, and the start value is
        // taken in the step below. If several overrides name the level, the first wins.
        if (seen.insert({num, l}).second)
            for (const auto& o : inst->start_overrides)
                if (o.level == l) {
                    c[l] = 0;
                    s[l] = {true, o.start, false};
                    break;
                }
        // A started level goes up by one and stops at kTop. A level not yet started takes the
        // pending override, or else the start of its definition, without adding one.
        if (s[l].started)
            c[l] = c[l] == kTop ? kTop : c[l] + 1;
        else
            c[l] = s[l].override_pending ? s[l].override_start : d->start;
        s[l].override_pending = false;
        s[l].started = true;
        // Deeper levels are cleared unless their definition says otherwise: restart false keeps
        // the count, and restart_level r clears it only when l is below r. The seen set stays as
        // it is, so a cleared level begins again at the start of its definition, not at its
        // override.
        for (int e = l + 1; e <= 8; ++e) {
            const ListLevel* ed = def(*inst, *abs, static_cast<uint8_t>(e));
            if (!ed || (ed->restart && (!ed->restart_level || l < *ed->restart_level))) {
                c[e] = 0;
                s[e] = {};
            }
        }
        // Bullets return their text with placeholders unread, but only after counting and clearing
        // deeper levels like a numbered paragraph.
        if (d->fmt == NumFmt::Bullet) return d->text;
        std::string out;
        for (size_t i = 0; i < d->text.size(); ++i) {
            if (d->text[i] == '%' && i + 1 < d->text.size() && std::isdigit(static_cast<unsigned char>(d->text[i + 1]))) {
                const int digit = d->text[++i] - '0';
                // Digits 1 to 9 map to levels 0 to 8, and 0 also maps to level 0, so r stays
                // within the arrays.
                const uint8_t r = static_cast<uint8_t>(digit == 0 ? 0 : digit - 1);
                const ListLevel* rd = def(*inst, *abs, r);
                NumFmt f = rd ? rd->fmt : NumFmt::Decimal;
                // The legal switch turns formats other than DecimalZero into decimal, so even a
                // referenced level of format none then shows its number.
                if (d->is_legal && f != NumFmt::DecimalZero) f = NumFmt::Decimal;
                // A level that has not started shows its start value but is not started by being
                // shown. Without a definition the value is 1.
                out += format_list_number(f, s[r].started ? c[r] : rd ? rd->start : 1);
            } else {
                out += d->text[i];
            }
        }
        return out;
    }
};

}  // namespace

TEST(ListLabels, MatchesReferenceWalkOnRandomLists) {
    // The fixed seed makes a failure repeatable; the round and paragraph numbers in the messages
    // locate it.
    std::mt19937 rng(205);
    const NumFmt fmts[] = {NumFmt::Decimal, NumFmt::None, NumFmt::Bullet, NumFmt::UpperRoman, NumFmt::DecimalZero};
    for (int round = 0; round < 300; ++round) {
        WordNumbering n;
        // Up to four definitions draw ids from 0 to 3, so duplicates occur and both sides must
        // pick the first match. Instances may ask for definition 4, which is never created.
        for (int a = 0, count = 1 + rng() % 4; a < count; ++a) {
            AbstractNum abs{static_cast<uint32_t>(rng() % 4)};
            // The level count runs from 0 to 9, so some definitions are empty. About a third of
            // the levels start at one of the two highest values, to reach saturation within a few
            // paragraphs.
            for (int l = 0, levels = rng() % 10; l < levels; ++l) {
                ListLevel level = lvl(fmt::format("%{}.%{}", rng() % 10, l + 1),
                                      fmts[rng() % std::size(fmts)], rng() % 3 == 0 ? kTop - rng() % 2 : rng() % 5);
                level.restart = rng() % 4 != 0;
                if (rng() % 3 == 0) level.restart_level = static_cast<uint8_t>(1 + rng() % 9);
                level.is_legal = rng() % 5 == 0;
                abs.levels.push_back(level);
            }
            n.abstract_nums.push_back(abs);
        }
        for (int i = 0, count = 1 + rng() % 5; i < count; ++i) {
            NumInstance inst{static_cast<uint32_t>(1 + rng() % 5), static_cast<uint32_t>(rng() % 5)};
            // An override drawn for level 9 can never apply, because paragraph levels are clamped
            // to 8 before the comparison.
            if (rng() % 2) inst.start_overrides.push_back(StartOverride{static_cast<uint8_t>(rng() % 10), static_cast<uint32_t>(rng() % 9)});
            if (rng() % 3 == 0)
                inst.level_overrides.push_back(LevelOverride{static_cast<uint8_t>(rng() % 9), lvl("<%1>")});
            n.nums.push_back(inst);
        }
        ListCounterState state;
        Reference ref;
        for (int p = 0; p < 60; ++p) {
            // Number 0 matches no instance, and levels 9 and 10 exercise the clamping.
            const uint32_t num = rng() % 6;
            const auto level = static_cast<uint8_t>(rng() % 11);
            const auto got = next_list_label(state, n, num, level);
            const auto want = ref.next(n, num, level);
            // Presence is compared first, so both optionals are known to hold a value before they
            // are dereferenced.
            ASSERT_EQ(got.has_value(), want.has_value()) << round << "/" << p;
            if (got) {
                ASSERT_EQ(got->text, *want) << round << "/" << p;
            }
        }
    }
}

#pragma once
// List labels in reading order: the running counters of every list over one
// walk of a story, start overrides, restarts of deeper levels, and the level
// text with its placeholders expanded.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "word/doc/numbering.h"

namespace tressel::doc {

struct LevelState {
    bool override_pending = false;  // a start override waits to be applied
    uint32_t override_start = 0;
    bool started = false;  // the level has produced a number since its last reset
};

// The counters of one list (abstract definition) during a walk.
struct ListCounters {
    uint32_t abstract_id = 0;
    std::array<uint32_t, 9> counters{};
    std::array<LevelState, 9> states{};
};

// The counters of one walk. Counters belong to the abstract definition, so two
// instances of one definition continue each other's numbering. The numbering
// container must not change during the walk other than by appending.
struct ListCounterState {
    std::vector<ListCounters> lists;  // in order of first use
    // By position of the first entry of an id in the numbering lists:
    std::vector<uint32_t> list_of_abstract;  // abstract position -> index in `lists` + 1 (0: none yet)
    std::vector<uint16_t> seen_levels;       // instance position -> bit l: (instance, l) has had a label
    NumberingIndex index;                    // built on first use in the walk

    // The counters of an abstract definition, null before its first use.
    const ListCounters* find(uint32_t abstract_id) const;
    bool empty() const { return lists.empty(); }
};

struct ListLabel {
    std::string text;
    ListLevel level;  // the level definition used
};

// The label of the next paragraph of list instance `num` at `level` (levels
// above 8 count as 8). None when the instance, its definition or the level is
// missing, or the level's format is none; then the state is unchanged.
std::optional<ListLabel> next_list_label(ListCounterState& state, const WordNumbering& numbering, uint32_t num,
                                         uint8_t level);

}  // namespace tressel::doc

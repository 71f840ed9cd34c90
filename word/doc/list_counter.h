#pragma once
// List labels in reading order: the running counters of every list over one
// walk of a story, start overrides, restarts of deeper levels, and the level
// text with its placeholders expanded.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "word/doc/numbering.h"

namespace tressel::doc {

struct LevelState {
    bool override_pending = false;  // a start override waits to be applied
    uint32_t override_start = 0;
    bool started = false;  // the level has produced a number since its last reset
};

// The counters of one walk. Counters belong to the abstract definition, so two
// instances of one definition continue each other's numbering. The numbering
// container must not change during the walk.
struct ListCounterState {
    std::unordered_map<uint32_t, std::array<uint32_t, 9>> counters;
    std::unordered_map<uint32_t, std::array<LevelState, 9>> level_states;
    std::unordered_set<uint64_t> seen;  // (instance id << 8) | level
    NumberingIndex index;               // built on first use in the walk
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

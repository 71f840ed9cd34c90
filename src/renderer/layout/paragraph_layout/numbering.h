#pragma once
// Per-level counters of paragraph numbering, advanced in reading order.

#include <array>
#include <cstdint>
#include <map>
#include <optional>

namespace drel::layout {

using NumberingCounters = std::array<uint32_t, 7>;

struct NumberingState {
    NumberingCounters counters{};                       // levels 1-7 of the numbering used last
    std::optional<uint16_t> current_numbering_id;      // numbering that `counters` belongs to
    std::map<uint16_t, NumberingCounters> saved_counters;  // numberings left for another one

    void reset() { *this = NumberingState{}; }
};

// Steps the counters for one numbered paragraph of `level` (0-based) in the
// numbering `numbering_id`. Bit 0 of `restart` restarts the level at `start`
// (1 when 0); otherwise the level's counter grows by one. Returns the counters.
NumberingCounters advance_numbering(NumberingState& state, uint16_t numbering_id, uint8_t level, uint32_t restart,
                                    uint32_t start);

}  // namespace drel::layout

/*
 * Steps the counters of one numbering and sets the others' aside, so that a numbering interrupted
 * by another goes on where it stopped.
 */
#include "renderer/layout/paragraph_layout/numbering.h"

#include <algorithm>

namespace drel::layout {

NumberingCounters advance_numbering(NumberingState& state, uint16_t numbering_id, uint8_t level, uint32_t restart,
                                    uint32_t start) {
    // Levels past 6 share the last of the seven counters.
    const size_t lvl = std::min<size_t>(level, 6);
    if (state.current_numbering_id != numbering_id) {
        if (state.current_numbering_id) state.saved_counters[*state.current_numbering_id] = state.counters;
        if (auto it = state.saved_counters.find(numbering_id); it != state.saved_counters.end()) {
            state.counters = it->second;
        } else {
            // Levels above the paragraph's carry over from the numbering used before.
            for (size_t i = lvl; i < 7; ++i) state.counters[i] = 0;
        }
        state.current_numbering_id = numbering_id;
    }
    if (restart & 1u) {
        state.counters[lvl] = start == 0 ? 1 : start;
    } else {
        state.counters[lvl] += 1;  // wraps at 2^32
    }
    // Deeper levels begin again under the stepped one: counters 2, 3, 1 stepped at level 1 become
    // 2, 4, 0.
    for (size_t i = lvl + 1; i < 7; ++i) state.counters[i] = 0;
    return state.counters;
}

}  // namespace drel::layout

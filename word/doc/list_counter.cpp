/*
 * Produces list labels one paragraph at a time, advancing counters kept in the caller's state.
 * Each call finds the instance and its definition, applies a first-use start override, steps the
 * level's counter, resets deeper levels and then expands the level text from the updated counters.
 * The result therefore depends on calling it once per list paragraph, in reading order.
 */
#include "word/doc/list_counter.h"

#include <algorithm>
#include <limits>

#include "word/doc/list_format.h"

namespace tressel::doc {

namespace {

constexpr uint32_t kMaxCounter = std::numeric_limits<uint32_t>::max();

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

const ListCounters* ListCounterState::find(uint32_t abstract_id) const {
    for (const ListCounters& c : lists)
        if (c.abstract_id == abstract_id) return &c;
    return nullptr;
}

std::optional<ListLabel> next_list_label(ListCounterState& state, const WordNumbering& numbering, uint32_t num,
                                         uint8_t level) {
    if (!state.index.covers(numbering)) {
        state.index = NumberingIndex(numbering);
        // Resized, not cleared: entries already in use keep their values and new ones start at
        // zero.
        state.list_of_abstract.resize(numbering.abstract_nums.size());
        state.seen_levels.resize(numbering.nums.size());
    }
    const NumberingIndex& index = state.index;

    const int64_t inst_pos = index.num_position(num);
    if (inst_pos < 0) return std::nullopt;
    const NumInstance* inst = &numbering.nums[static_cast<size_t>(inst_pos)];
    const int64_t abs_pos = index.abstract_position(inst->abstract_id);
    if (abs_pos < 0) return std::nullopt;
    const AbstractNum* abs = &numbering.abstract_nums[static_cast<size_t>(abs_pos)];
    const uint8_t l = std::min<uint8_t>(level, 8);

    const ListLevel* d = instance_level(*inst, abs, l);
    // The last early return; beyond it the counters change.
    if (!d || d->fmt == NumFmt::None) return std::nullopt;

    uint32_t& slot = state.list_of_abstract[static_cast<size_t>(abs_pos)];
    if (slot == 0) {
        state.lists.push_back(ListCounters{abs->id});
        slot = static_cast<uint32_t>(state.lists.size());
    }
    ListCounters& list = state.lists[slot - 1];
    auto& counters = list.counters;
    auto& levels = list.states;

    // A start override applies once per instance and level, at first use.
    uint16_t& seen = state.seen_levels[static_cast<size_t>(inst_pos)];
    if (!(seen & (1u << l))) {
        seen = static_cast<uint16_t>(seen | (1u << l));
        // If instance A has given 1 and 2 and B of the same definition starts at 5, B gives 5 and
        // 6, and A then goes on with 7.
        for (const StartOverride& o : inst->start_overrides)
            if (o.level == l) {
                counters[l] = 0;
                levels[l] = LevelState{true, o.start, false};
                break;
            }
    }

    LevelState& ls = levels[l];
    // The first number is the start value itself; later ones add one and stick at the maximum
    // instead of wrapping to 0.
    if (ls.started)
        counters[l] = counters[l] == kMaxCounter ? kMaxCounter : counters[l] + 1;
    else
        counters[l] = ls.override_pending ? ls.override_start : d->start;
    ls.override_pending = false;
    ls.started = true;

    // Deeper levels restart unless they never restart or restart only below
    // a level higher than this one.
    for (uint8_t e = l + 1; e <= 8; ++e) {
        const ListLevel* def = instance_level(*inst, abs, e);
        // With restart_level 2 on level 3, a label at level 0 or 1 resets it and one at level 2
        // does not.
        if (!def || (def->restart && (!def->restart_level || l < *def->restart_level))) {
            counters[e] = 0;
            levels[e] = LevelState{};
        }
    }

    ListLabel label;
    if (d->fmt == NumFmt::Bullet) {
        label.text = d->text;
    } else {
        const std::string& t = d->text;
        label.text.reserve(t.size() + 8);
        for (size_t i = 0; i < t.size(); ++i) {
            if (t[i] != '%') {
                label.text += t[i];
                continue;
            }
            // A percent sign without a digit after it is literal text. One digit at most is read,
            // so "%10" is level text 1 followed by "0".
            if (i + 1 >= t.size() || !is_digit(t[i + 1])) {
                label.text += '%';
                continue;
            }
            const int digit = t[++i] - '0';
            // Placeholders count from 1 and levels from 0; "%0" is read like "%1".
            const uint8_t r = static_cast<uint8_t>(digit == 0 ? 0 : digit - 1);
            const ListLevel* rd = instance_level(*inst, abs, r);
            // A level without a number yet shows its start value but is not marked as started.
            const uint32_t value = levels[r].started ? counters[r] : rd ? rd->start : 1;
            NumFmt fmt = rd ? rd->fmt : NumFmt::Decimal;
            // Legal style turns a parent's "II" into "2" but keeps the leading zero of
            // DecimalZero.
            if (d->is_legal && fmt != NumFmt::DecimalZero) fmt = NumFmt::Decimal;
            append_list_number(label.text, fmt, value);
        }
    }
    label.level = *d;
    return label;
}

}  // namespace tressel::doc

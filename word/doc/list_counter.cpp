#include "word/doc/list_counter.h"

#include <algorithm>
#include <limits>

#include "word/doc/list_format.h"

namespace tressel::doc {

namespace {

constexpr uint32_t kMaxCounter = std::numeric_limits<uint32_t>::max();

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<ListLabel> next_list_label(ListCounterState& state, const WordNumbering& numbering, uint32_t num,
                                         uint8_t level) {
    if (!state.index.covers(numbering)) state.index = NumberingIndex(numbering);
    const NumberingIndex& index = state.index;

    const NumInstance* inst = index.find_num(num);
    if (!inst) return std::nullopt;
    const AbstractNum* abs = index.find_abstract(inst->abstract_id);
    if (!abs) return std::nullopt;
    const uint32_t a = abs->id;
    const uint8_t l = std::min<uint8_t>(level, 8);

    const ListLevel* d = instance_level(*inst, abs, l);
    if (!d || d->fmt == NumFmt::None) return std::nullopt;

    auto& counters = state.counters.try_emplace(a).first->second;
    auto& levels = state.level_states.try_emplace(a).first->second;

    // A start override applies once per instance and level, at first use.
    if (state.seen.insert((static_cast<uint64_t>(num) << 8) | l).second) {
        for (const StartOverride& o : inst->start_overrides)
            if (o.level == l) {
                counters[l] = 0;
                levels[l] = LevelState{true, o.start, false};
                break;
            }
    }

    LevelState& ls = levels[l];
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
            if (i + 1 >= t.size() || !is_digit(t[i + 1])) {
                label.text += '%';
                continue;
            }
            const int digit = t[++i] - '0';
            const uint8_t r = static_cast<uint8_t>(digit == 0 ? 0 : digit - 1);
            const ListLevel* rd = instance_level(*inst, abs, r);
            const uint32_t value = levels[r].started ? counters[r] : rd ? rd->start : 1;
            NumFmt fmt = rd ? rd->fmt : NumFmt::Decimal;
            if (d->is_legal && fmt != NumFmt::DecimalZero) fmt = NumFmt::Decimal;
            append_list_number(label.text, fmt, value);
        }
    }
    label.level = *d;
    return label;
}

}  // namespace tressel::doc

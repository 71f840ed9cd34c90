#include "renderer/layout/paragraph_layout/paragraph_units.h"

#include <algorithm>

#include "base/utf.h"
#include "renderer/pagination/control_position.h"

namespace drel::layout {

namespace {

bool is_object(const model::Control& c) {
    using K = model::ControlKind;
    return c.kind() == K::Table || c.kind() == K::Shape || c.kind() == K::Picture || c.kind() == K::Equation;
}

// A field whose closing mark takes a slot of its own in the stored text.
bool closing_mark_takes_slot(const model::HwpParagraph& p, const model::FieldRange& r) {
    if (r.control_idx >= p.controls.size()) return false;
    const model::Field* f = p.controls[r.control_idx].field();
    return f && (f->field_type == model::FieldType::ClickHere || f->field_type == model::FieldType::Hyperlink ||
                 f->field_type == model::FieldType::Memo);
}

}  // namespace

ParagraphUnits::ParagraphUnits(const model::HwpParagraph* p) {
    if (!p) return;
    size_t pos = 0;
    while (pos < p->text.size()) chars_.push_back(base::decode_utf8(p->text, pos));
    const size_t n = chars_.size();
    control_chars_ = text::control_char_indices(*p);
    control_chars_.resize(p->controls.size(), n);

    // Closing marks of fields that take a slot, by the character they precede.
    std::vector<std::pair<size_t, size_t>> closing;  // (character, field control index)
    for (const auto& r : p->field_ranges)
        if (closing_mark_takes_slot(*p, r)) closing.emplace_back(r.end_char_idx, r.control_idx);
    std::sort(closing.begin(), closing.end());

    bool stored = p->char_offsets.size() == n && n > 0;
    for (size_t i = 1; stored && i < n; ++i)
        if (p->char_offsets[i] <= p->char_offsets[i - 1]) stored = false;

    starts_.resize(n + 1);
    ends_.resize(n);
    if (stored) {
        for (size_t i = 0; i < n; ++i) {
            starts_[i] = p->char_offsets[i];
            ends_[i] = starts_[i] + base::utf16_units(chars_[i]);
        }
    } else {
        // Rebuild: controls and counted closing marks take 8 units before the
        // character they precede.
        std::vector<size_t> slots_before(n + 1, 0);
        for (size_t k : control_chars_) ++slots_before[std::min(k, n)];
        for (const auto& [k, c] : closing) ++slots_before[std::min(k, n)];
        uint64_t u = 0;
        for (size_t i = 0; i < n; ++i) {
            u += 8 * uint64_t(slots_before[i]);
            starts_[i] = u;
            u += base::utf16_units(chars_[i]);
            ends_[i] = u;
        }
    }
    starts_[n] = n > 0 ? ends_[n - 1] : 0;

    // Control slots: after the character before them, after the earlier
    // controls and counted closing marks that stand at the same place.
    controls_.resize(p->controls.size());
    std::vector<uint64_t> used(n + 1, 0);
    for (size_t c = 0; c < p->controls.size(); ++c) {
        const size_t k = std::min(control_chars_[c], n);
        // Closing marks at the same place that belong to earlier controls.
        const auto first = std::lower_bound(closing.begin(), closing.end(), std::make_pair(k, size_t{0}));
        const auto last = std::lower_bound(closing.begin(), closing.end(), std::make_pair(k, c));
        const uint64_t extra = static_cast<uint64_t>(last - first);
        controls_[c] = gap_before(k) + 8 * (used[k] + extra);
        ++used[k];
    }

    for (size_t c = 0; c < p->controls.size(); ++c)
        if (is_object(p->controls[c])) object_chars_.push_back(control_chars_[c]);
    std::sort(object_chars_.begin(), object_chars_.end());

    tab_prefix_.resize(n + 1);
    size_t tabs = 0;
    for (size_t i = 0; i < n; ++i) {
        tab_prefix_[i] = tabs;
        if (chars_[i] == U'\t') ++tabs;
    }
    tab_prefix_[n] = tabs;
}

uint64_t ParagraphUnits::char_position(size_t i) const {
    if (starts_.empty()) return i;
    return starts_[std::min(i, starts_.size() - 1)];
}

uint64_t ParagraphUnits::gap_before(size_t i) const {
    if (starts_.empty()) return i;
    if (i == 0) return 0;
    const size_t n = ends_.size();
    return i <= n ? ends_[i - 1] : starts_[n];
}

uint64_t ParagraphUnits::control_position(size_t c) const {
    if (c < controls_.size()) return controls_[c];
    return starts_.empty() ? 0 : starts_.back();
}

size_t ParagraphUnits::chars_before(uint64_t pos, size_t first, size_t end) const {
    size_t count = 0;
    for (size_t j = first; j < end; ++j)
        if (char_position(j) < pos) ++count;
        else break;
    return count;
}

size_t ParagraphUnits::tabs_before(size_t i) const {
    if (tab_prefix_.empty()) return 0;
    return tab_prefix_[std::min(i, tab_prefix_.size() - 1)];
}

size_t ParagraphUnits::objects_before(size_t i) const {
    return static_cast<size_t>(std::lower_bound(object_chars_.begin(), object_chars_.end(), i) - object_chars_.begin());
}

}  // namespace drel::layout

/*
 * Turns one paragraph's characters, controls and field ranges into a single table of text
 * positions, and keeps recently built tables for reuse. The constructor does all the work in a
 * fixed order: character starts come first, control slots are measured from them, and the stored
 * line of each control is found from its slot. The query methods then read the finished arrays
 * without changing them. The store matches a table by paragraph address and by the sizes it was
 * built from, and hands it out through shared pointers, so a table dropped from the store lives on
 * while a caller holds it.
 */
#include "renderer/layout/paragraph_layout/paragraph_units.h"

#include <algorithm>

#include "base/utf.h"
#include "model/paragraph.h"
#include "renderer/pagination/control_position.h"
#include "renderer/pagination/line_metrics.h"

namespace drel::layout {

namespace {

bool is_object(const model::Control& c) {
    using K = model::ControlKind;
    return c.kind() == K::Table || c.kind() == K::Shape || c.kind() == K::Picture || c.kind() == K::Equation;
}

// A field whose closing mark takes a slot of its own in the stored text.
bool closing_mark_takes_slot(const model::HwpParagraph& p, const model::FieldRange& r) {
    // A range may name a control the paragraph does not hold; it then counts as having no closing
    // slot.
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
    // Controls with no known following character are put at the end of the text, so later loops
    // can index one entry per control.
    control_chars_.resize(p->controls.size(), n);

    // Closing marks of fields that take a slot, by the character they precede.
    std::vector<std::pair<size_t, size_t>> closing;  // (character, field control index)
    for (const auto& r : p->field_ranges)
        if (closing_mark_takes_slot(*p, r)) closing.emplace_back(r.end_char_idx, r.control_idx);
    // The binary searches below need this order: by character, then by field control index.
    std::sort(closing.begin(), closing.end());

    // Stored offsets are used when there is one per character and they strictly rise; a repeated
    // or falling value sends the whole paragraph to the rebuild.
    bool stored = p->char_offsets.size() == n && n > 0;
    for (size_t i = 1; stored && i < n; ++i)
        if (p->char_offsets[i] <= p->char_offsets[i - 1]) stored = false;

    starts_.resize(n + 1);
    if (stored) {
        for (size_t i = 0; i < n; ++i) starts_[i] = p->char_offsets[i];
    } else {
        // Rebuild: controls and counted closing marks take 8 units before the
        // character they precede.
        std::vector<size_t> slots_before(n + 1, 0);
        // Slots at the end of the text land in entry n, which the loop below does not read, so
        // they move no character.
        for (size_t k : control_chars_) ++slots_before[std::min(k, n)];
        for (const auto& [k, c] : closing) ++slots_before[std::min(k, n)];
        uint64_t u = 0;
        for (size_t i = 0; i < n; ++i) {
            u += 8 * uint64_t(slots_before[i]);
            starts_[i] = u;
            u += base::utf16_units(chars_[i]);
        }
    }
    // The end is where the last character stops; slots of trailing controls lie at or after it.
    starts_[n] = n > 0 ? char_end(n - 1) : 0;

    // Control slots: after the character before them, after the earlier
    // controls and counted closing marks that stand at the same place.
    controls_.resize(p->controls.size());
    std::vector<uint64_t> used(n + 1, 0);
    for (size_t c = 0; c < p->controls.size(); ++c) {
        const size_t k = std::min(control_chars_[c], n);
        // Closing marks at the same place that belong to earlier controls.
        const auto first = std::lower_bound(closing.begin(), closing.end(), std::make_pair(k, size_t{0}));
        // The pairs from (k, 0) up to (k, c) are the closing marks at this place whose field
        // control comes before control c.
        const auto last = std::lower_bound(closing.begin(), closing.end(), std::make_pair(k, c));
        const uint64_t extra = static_cast<uint64_t>(last - first);
        // For "ab" with two controls before b and no stored offsets, the gap starts at 1, the
        // controls get 1 and 9, and b starts at 17.
        controls_[c] = gap_before(k) + 8 * (used[k] + extra);
        ++used[k];
    }

    for (size_t c = 0; c < p->controls.size(); ++c)
        if (is_object(p->controls[c])) object_chars_.push_back(control_chars_[c]);
    // objects_before searches this list by halves, so it has to be ascending.
    std::sort(object_chars_.begin(), object_chars_.end());

    for (size_t i = 0; i < n; ++i)
        if (chars_[i] == U'\t') tab_chars_.push_back(i);

    const auto& segs = p->line_segs;
    const auto text_start = [&](size_t s) { return uint64_t(uint32_t(segs[s].text_start)); };
    bool ascending = true;
    for (size_t s = 1; s < segs.size() && ascending; ++s) ascending = text_start(s - 1) <= text_start(s);
    control_lines_.assign(p->controls.size(), 0);
    for (size_t c = 0; c < p->controls.size(); ++c) {
        const uint64_t pos = controls_[c];
        size_t line = 0;
        if (ascending) {
            // The segments starting at or before pos are a prefix.
            size_t lo = 0, hi = segs.size();
            // With segments starting at 0, 20 and 40 and a slot at 25, lo ends at 2 and the line
            // is 1. Of segments sharing a start, the last one wins.
            while (lo < hi) {
                const size_t mid = lo + (hi - lo) / 2;
                if (text_start(mid) <= pos) lo = mid + 1;
                else hi = mid;
            }
            line = lo > 0 ? lo - 1 : 0;
        } else {
            // Out-of-order starts rule out halving, so all segments are scanned and the last match
            // in stored order is taken.
            for (size_t s = 0; s < segs.size(); ++s)
                if (text_start(s) <= pos) line = s;
        }
        control_lines_[c] = line;
    }
    row_pieces_ = text::has_row_pieces(segs);
}

uint64_t ParagraphUnits::char_end(size_t i) const { return starts_[i] + base::utf16_units(chars_[i]); }

uint64_t ParagraphUnits::char_position(size_t i) const {
    // The table is empty when built from null, and positions are then plain character indices.
    if (starts_.empty()) return i;
    return starts_[std::min(i, starts_.size() - 1)];
}

// Differs from char_position(i) by the slots standing between character i - 1 and character i.
uint64_t ParagraphUnits::gap_before(size_t i) const {
    if (starts_.empty()) return i;
    if (i == 0) return 0;
    const size_t n = chars_.size();
    return i <= n ? char_end(i - 1) : starts_[n];
}

uint64_t ParagraphUnits::control_position(size_t c) const {
    if (c < controls_.size()) return controls_[c];
    return starts_.empty() ? 0 : starts_.back();
}

// Stops at the first character at or past pos, which relies on positions rising with the index.
size_t ParagraphUnits::chars_before(uint64_t pos, size_t first, size_t end) const {
    size_t count = 0;
    for (size_t j = first; j < end; ++j)
        if (char_position(j) < pos) ++count;
        else break;
    return count;
}

size_t ParagraphUnits::tabs_before(size_t i) const {
    // lower_bound leaves out a TAB at i itself.
    return static_cast<size_t>(std::lower_bound(tab_chars_.begin(), tab_chars_.end(), i) - tab_chars_.begin());
}

size_t ParagraphUnits::objects_before(size_t i) const {
    return static_cast<size_t>(std::lower_bound(object_chars_.begin(), object_chars_.end(), i) - object_chars_.begin());
}

void ParagraphUnitsStore::keep(bool on) {
    on_ = on;
    if (!on) kept_.clear();
}

ParagraphUnitsStore::Shape ParagraphUnitsStore::shape_of(const model::HwpParagraph& p) {
    return Shape{p.text.size(), p.char_offsets.size(), p.controls.size(), p.field_ranges.size(), p.line_segs.size()};
}

std::shared_ptr<const ParagraphUnits> ParagraphUnitsStore::find(const model::HwpParagraph* paragraph) {
    if (!paragraph) return nullptr;
    for (size_t i = kept_.size(); i-- > 0;) {
        if (kept_[i].paragraph != paragraph) continue;
        if (!(kept_[i].shape == shape_of(*paragraph))) {
            kept_.erase(kept_.begin() + std::ptrdiff_t(i));
            return nullptr;
        }
        const auto at = kept_.begin() + std::ptrdiff_t(i);
        // Moves the match to the back while the others keep their order, so the front stays the
        // entry used longest ago.
        std::rotate(at, at + 1, kept_.end());
        return kept_.back().units;
    }
    return nullptr;
}

// A null paragraph still gets a table, the plain index space, but it is not kept.
std::shared_ptr<const ParagraphUnits> ParagraphUnitsStore::get(const model::HwpParagraph* paragraph) {
    if (auto kept = find(paragraph)) return kept;
    auto units = std::make_shared<const ParagraphUnits>(paragraph);
    if (on_ && paragraph) {
        if (kept_.size() >= kKept) kept_.erase(kept_.begin());
        kept_.push_back(Kept{paragraph, shape_of(*paragraph), units});
    }
    return units;
}

}  // namespace drel::layout

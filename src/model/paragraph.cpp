#include "model/paragraph.h"

#include <algorithm>
#include <limits>
#include <tuple>

#include "base/utf.h"

namespace drel::model {

namespace {

constexpr uint32_t kU32Max = std::numeric_limits<uint32_t>::max();

uint32_t add_sat(uint32_t a, uint64_t b) {
    const uint64_t s = uint64_t(a) + b;
    return s > kU32Max ? kU32Max : uint32_t(s);
}
uint32_t sub_sat(uint32_t a, uint32_t b) { return a > b ? a - b : 0; }
uint32_t clamp_u32(uint64_t v) { return v > kU32Max ? kU32Max : uint32_t(v); }

// The code point at character index i (U+0000 sentinel with `found` false
// when the text is shorter).
char32_t char_at(std::string_view text, size_t i, bool* found) {
    const size_t at = base::utf8_offset_of_char(text, i);
    if (at >= text.size()) {
        if (found) *found = false;
        return 0;
    }
    if (found) *found = true;
    size_t pos = at;
    return base::decode_utf8(text, pos);
}

size_t count_tabs(std::string_view s) { return size_t(std::count(s.begin(), s.end(), '\t')); }

// The paragraph units of a UTF-8 text (tab 8, astral 2, else 1).
uint64_t text_units(std::string_view s) {
    uint64_t d = 0;
    size_t pos = 0;
    while (pos < s.size()) d += paragraph_units(base::decode_utf8(s, pos));
    return d;
}

// The id of the last run (in order) whose start is at most p; the first
// run's id when p lies before every run; absent without runs.
std::optional<uint32_t> run_id_at(std::span<const CharShapeRef> runs, uint32_t p) {
    if (runs.empty()) return std::nullopt;
    std::optional<uint32_t> id;
    for (const CharShapeRef& r : runs) {
        if (r.start <= p) id = r.char_shape_id;
    }
    return id ? id : runs.front().char_shape_id;
}

// Whether a field range names a control the text holds a slot for: its
// begin and end then stand in the text.
bool slotted(const HwpParagraph& p, const FieldRange& f) {
    return f.control_idx < p.controls.size() && control_in_text(p.controls[f.control_idx]);
}

// Where the gap of slots before character i (0 < i <= the offsets) begins:
// after character i - 1, or after the slot of the control that it shows.
uint32_t gap_start(const HwpParagraph& p, size_t i) {
    bool found = false;
    const char32_t c = char_at(p.text, i - 1, &found);
    uint32_t at = add_sat(p.char_offsets[i - 1], found ? paragraph_units(c) : 1);
    if (!p.controls.empty())
        for (const HwpParagraph::ControlPlace& place : p.control_places())
            if (place.shown && place.char_index == i - 1) at = std::max(at, add_sat(p.char_offsets[i - 1], 8));
    return at;
}

}  // namespace

HwpParagraph HwpParagraph::new_empty() {
    HwpParagraph p;
    p.line_segs.push_back(LineSeg{0, 0, 1000, 1000, 850, 600, 0, 0, 0x60000});
    p.char_count = 1;
    return p;
}

HwpParagraph new_empty_paragraph() { return HwpParagraph::new_empty(); }

void insert_line_breaks(HwpParagraph& p, std::span<const size_t> idx) {
    if (idx.empty()) return;
    const size_t n = p.text_char_count();
    const size_t m = p.char_offsets.size();
    // The one-pass form needs a position for every insertion point and
    // positions that grow; anything else takes the plain route.
    // A field range with slots decides by its slots where text at its edges
    // goes: those paragraphs take the plain route too.
    bool batch = m == n && idx.back() < m &&
                 std::none_of(p.field_ranges.begin(), p.field_ranges.end(),
                              [&](const FieldRange& f) { return slotted(p, f); });
    for (size_t k = 1; batch && k < idx.size(); ++k) batch = idx[k - 1] < idx[k];
    for (size_t x = 1; batch && x < m; ++x) batch = p.char_offsets[x - 1] < p.char_offsets[x];
    if (!batch) {
        for (size_t k = idx.size(); k-- > 0;) p.insert_text_at_char(idx[k], "\n");
        return;
    }

    std::vector<uint32_t> at_units(idx.size());
    for (size_t k = 0; k < idx.size(); ++k) at_units[k] = p.char_offsets[idx[k]];
    // Breaks at units <= v, and at character indexes < / <= c.
    auto units_upto = [&](uint32_t v) {
        return uint64_t(std::upper_bound(at_units.begin(), at_units.end(), v) - at_units.begin());
    };
    auto chars_below = [&](size_t c) { return size_t(std::lower_bound(idx.begin(), idx.end(), c) - idx.begin()); };
    auto chars_upto = [&](size_t c) { return size_t(std::upper_bound(idx.begin(), idx.end(), c) - idx.begin()); };

    std::string text;
    text.reserve(p.text.size() + idx.size());
    std::vector<uint32_t> offsets;
    offsets.reserve(m + idx.size());
    size_t next = 0;
    size_t byte = 0;
    for (size_t x = 0; x < n; ++x) {
        if (next < idx.size() && idx[next] == x) {
            text.push_back('\n');
            offsets.push_back(add_sat(at_units[next], next));
            ++next;
        }
        const size_t start = byte;
        base::decode_utf8(p.text, byte);
        text.append(p.text, start, byte - start);
        offsets.push_back(add_sat(p.char_offsets[x], next));
    }
    text.append(p.text, byte, std::string::npos);
    p.text = std::move(text);
    p.char_offsets.assign(offsets.begin(), offsets.end());

    // Text inserted at a start joins the run before it (at 0 the first run).
    auto shift_start = [&](uint32_t& v) {
        if (v != 0) v = add_sat(v, units_upto(v));
    };
    for (CharShapeRef& r : p.char_shapes) shift_start(r.start);
    for (LineSeg& l : p.line_segs) shift_start(l.text_start);
    for (RangeTag& t : p.range_tags) {
        t.start = add_sat(t.start, units_upto(t.start));
        t.end = add_sat(t.end, units_upto(t.end));
    }
    // A break at a mark's start goes before it, one at its end after it.
    for (TrackChangeMark& t : p.track_changes) {
        t.start = add_sat(t.start, units_upto(t.start));
        t.end = add_sat(t.end, t.end == 0 ? 0 : units_upto(t.end - 1));
    }
    for (FieldRange& f : p.field_ranges) {
        f.start_char_idx += chars_below(f.start_char_idx);
        f.end_char_idx += chars_upto(f.end_char_idx);
    }
    for (FieldEndMarker& mk : p.field_end_markers) mk.char_position += chars_upto(mk.char_position);
    p.char_count = add_sat(p.char_count, idx.size());
}

size_t HwpParagraph::text_char_count() const { return base::char_count(text); }

uint32_t HwpParagraph::utf16_position_of_char(size_t i) const {
    const size_t m = char_offsets.size();
    if (i < m) return char_offsets[i];
    if (m == 0) return 0;
    bool found = false;
    const char32_t last = char_at(text, m - 1, &found);
    return add_sat(char_offsets[m - 1], found ? paragraph_units(last) : 1);
}

std::optional<uint32_t> HwpParagraph::char_shape_id_at(size_t char_index) const {
    if (char_shapes.empty()) return std::nullopt;
    return run_id_at(char_shapes, utf16_position_of_char(char_index));
}

void HwpParagraph::insert_text_at_char(size_t i, std::string_view s) {
    if (s.empty()) return;
    const size_t n = text_char_count();
    const size_t m = char_offsets.size();
    // The end of the text: a last character that is the space showing a
    // control ends after that control's slot, so text added after it leaves
    // the control where it stands.
    const auto text_end = [&] { return gap_start(*this, m); };
    // Text inserted where a field with text ends falls inside the field:
    // before that end's slot, which comes first in the gap of slots there.
    const auto field_ends_at = [&](size_t x) {
        return std::any_of(field_ranges.begin(), field_ranges.end(), [&](const FieldRange& f) {
            return f.start_char_idx < x && f.end_char_idx == x && slotted(*this, f);
        });
    };
    uint32_t u;
    if (m == 0) {
        // The text follows every slot: the controls' and the field ends'.
        u = clamp_u32(uint64_t(8) * (controls.size() + field_ranges.size() + field_end_markers.size()));
    } else if (i > n) {
        u = add_sat(text_end(), uint64_t(8) * (i - n));
    } else if (i < m) {
        u = i > 0 && field_ends_at(i) ? gap_start(*this, i) : char_offsets[i];
    } else {
        u = text_end();
    }
    insert_text_utf16(std::min(i, n), u, s);
}

void HwpParagraph::insert_text_utf16(size_t i, uint32_t u, std::string_view s_in) {
    if (s_in.empty()) return;
    std::string repaired;
    std::string_view s = s_in;
    if (!base::is_valid_utf8(s)) {
        repaired = base::utf8_lossy(s);
        s = repaired;
    }
    const size_t n = text_char_count();
    i = std::min(i, n);
    const size_t w = base::char_count(s);
    const uint64_t d = text_units(s);

    // The end of a field with text at i stands in the first slots of the gap
    // before character i, the k-th of them at the gap's start + 8k: text put
    // at or before it is the field's, text put after it is not.
    std::vector<bool> end_stays(field_ranges.size(), false);
    if (i > 0 && i <= char_offsets.size()) {
        std::optional<uint32_t> g;
        uint64_t k = 0;
        for (size_t r = 0; r < field_ranges.size(); ++r) {
            const FieldRange& f = field_ranges[r];
            if (f.start_char_idx >= i || f.end_char_idx != i || !slotted(*this, f)) continue;
            if (!g) g = gap_start(*this, i);
            end_stays[r] = uint64_t(u) > *g + 8 * k;
            ++k;
        }
    }

    // Tab extensions stay one group per tab: new tabs get empty groups.
    const size_t at = base::utf8_offset_of_char(text, i);
    const size_t tabs_before = count_tabs(std::string_view(text).substr(0, at));
    const size_t new_tabs = count_tabs(s);
    if (new_tabs > 0 && tabs_before <= tab_ext.size()) {
        tab_ext.insert(tab_ext.begin() + std::ptrdiff_t(tabs_before), new_tabs, TabExt{});
    }

    // 1. Text.
    text.insert(at, s);

    // 2. Offsets (only where the offsets reach the insertion point).
    if (i <= char_offsets.size()) {
        std::vector<uint32_t> offsets;
        offsets.reserve(char_offsets.size() + w);
        offsets.insert(offsets.end(), char_offsets.begin(), char_offsets.begin() + std::ptrdiff_t(i));
        uint64_t pos = u;
        size_t p = 0;
        while (p < s.size()) {
            offsets.push_back(clamp_u32(pos));
            pos += paragraph_units(base::decode_utf8(s, p));
        }
        for (size_t k = i; k < char_offsets.size(); ++k) offsets.push_back(add_sat(char_offsets[k], d));
        char_offsets.assign(offsets.begin(), offsets.end());
    }

    // 3. Runs and line segments: text inserted at u joins the run before it
    // (at position 0 it joins the first run).
    auto shift_start = [&](uint32_t& v) {
        if (v > u || (v == u && v != 0)) v = add_sat(v, d);
    };
    for (CharShapeRef& r : char_shapes) shift_start(r.start);
    for (LineSeg& l : line_segs) shift_start(l.text_start);

    // 4. Range tags.
    for (RangeTag& t : range_tags) {
        if (t.start >= u) t.start = add_sat(t.start, d);
        if (t.end >= u) t.end = add_sat(t.end, d);
    }
    // Tracked-change marks: text inserted at a mark's start or end is not
    // part of the change; inside it, it is.
    for (TrackChangeMark& t : track_changes) {
        if (t.start >= u) t.start = add_sat(t.start, d);
        if (t.end > u) t.end = add_sat(t.end, d);
    }

    // 5, 6. Field ranges and field-end markers (character indexes). Text
    // inserted at a field's start or end falls inside the field, as far as
    // its position puts it beside the field's slots: the range follows its
    // begin slot (below) and its end slot (above), and an empty range stays
    // empty at its slot. A range without slots takes in the text at its end.
    std::vector<size_t> at_begin;
    for (size_t r = 0; r < field_ranges.size(); ++r) {
        FieldRange& f = field_ranges[r];
        if (f.start_char_idx == i && slotted(*this, f)) {
            at_begin.push_back(r);
            // Taken first as text before the begin slot.
            f.start_char_idx += w;
            f.end_char_idx += w;
            continue;
        }
        if (f.start_char_idx > i) f.start_char_idx += w;
        if (f.end_char_idx >= i && !end_stays[r]) f.end_char_idx += w;
    }
    if (!at_begin.empty()) {
        // A begin slot that still stands before the inserted text keeps the
        // range start (and an empty range's end) where it was.
        const std::vector<ControlPlace> places = control_places();
        for (const size_t r : at_begin) {
            FieldRange& f = field_ranges[r];
            if (places[f.control_idx].char_index >= i + w) continue;
            f.start_char_idx = i;
            if (f.end_char_idx == i + w) f.end_char_idx = i;
        }
    }
    for (FieldEndMarker& mk : field_end_markers) {
        if (mk.char_position >= i) mk.char_position += w;
    }

    // 7. Header count: UTF-16 units, as the positions count them (a tab
    // takes 8, a character outside the BMP 2).
    char_count = add_sat(char_count, d);
}

size_t HwpParagraph::delete_text_range(size_t i, size_t k) {
    const size_t n = text_char_count();
    if (k == 0 || i >= n) return 0;
    const size_t r = std::min(n - i, k);
    const size_t j = i + r;

    // What stands inside the deleted text goes with it: a control shown by a
    // deleted character, a control or a kept field end in a slot between two
    // deleted characters, and a field whose begin and end both lie there. A
    // field with only one of them inside stays, closing up around the
    // deletion, and keeps that slot.
    const std::vector<ControlPlace> places = control_places();
    const auto between = [&](size_t x) { return x > i && x < j; };
    std::vector<bool> field(controls.size(), false), field_kept(controls.size(), false);
    std::vector<bool> range_gone(field_ranges.size(), false);
    size_t kept_slots = 0;
    for (size_t q = 0; q < field_ranges.size(); ++q) {
        const FieldRange& fr = field_ranges[q];
        const bool known = fr.control_idx < controls.size();
        const bool begin_in = known && between(places[fr.control_idx].char_index);
        const bool end_in = between(fr.end_char_idx);
        if (known) field[fr.control_idx] = true;
        if (begin_in && end_in) {
            range_gone[q] = true;
        } else {
            if (known) field_kept[fr.control_idx] = true;
            kept_slots += end_in;
        }
    }
    std::vector<bool> gone(controls.size(), false);
    bool last_shows = false;
    for (size_t c = 0; c < controls.size(); ++c) {
        const ControlPlace& at = places[c];
        if (field[c]) {
            gone[c] = !field_kept[c];
            if (field_kept[c] && between(at.char_index)) ++kept_slots;
        } else if (at.shown) {
            gone[c] = at.char_index >= i && at.char_index < j;
            if (at.char_index + 1 == j) last_shows = true;
        } else {
            gone[c] = between(at.char_index);
        }
    }

    const uint32_t e = utf16_position_of_char(i);
    const size_t bi = base::utf8_offset_of_char(text, i);
    const size_t bj = base::utf8_offset_of_char(text, j);
    // The span ends with the last deleted character (with the slot of the
    // control it shows): slots between it and character j (a field end, a
    // control after the text) stay.
    const size_t blast = base::utf8_offset_of_char(text, j - 1);
    size_t scan = blast;
    const char32_t last = base::decode_utf8(text, scan);
    const uint32_t last_units = last_shows ? 8 : paragraph_units(last);
    uint32_t f = std::min(add_sat(utf16_position_of_char(j - 1), last_units), utf16_position_of_char(j));
    if (f < e) f = e;  // disordered offsets: remove nothing from the position space
    // The slots that stay are gathered where the deleted text began.
    const uint32_t kept = clamp_u32(std::min<uint64_t>(uint64_t(8) * kept_slots, f - e));
    const uint32_t delta = f - e - kept;

    // Text and tab extensions.
    const size_t tabs_before = count_tabs(std::string_view(text).substr(0, bi));
    const size_t tabs_gone = count_tabs(std::string_view(text).substr(bi, bj - bi));
    if (tabs_gone > 0 && tabs_before < tab_ext.size()) {
        const size_t last = std::min(tab_ext.size(), tabs_before + tabs_gone);
        tab_ext.erase(tab_ext.begin() + std::ptrdiff_t(tabs_before), tab_ext.begin() + std::ptrdiff_t(last));
    }
    text.erase(bi, bj - bi);

    // Offsets.
    if (i < char_offsets.size()) {
        const size_t stop = std::min(j, char_offsets.size());
        std::vector<uint32_t> offsets(char_offsets.begin(), char_offsets.begin() + std::ptrdiff_t(i));
        for (size_t x = stop; x < char_offsets.size(); ++x) offsets.push_back(sub_sat(char_offsets[x], delta));
        char_offsets.assign(offsets.begin(), offsets.end());
    }

    // Stored positions.
    auto move_pos = [&](uint32_t& v) {
        if (v >= f) {
            v -= delta;
        } else if (v > e) {
            v = e;
        }
    };
    for (CharShapeRef& run : char_shapes) move_pos(run.start);
    for (LineSeg& l : line_segs) move_pos(l.text_start);
    for (RangeTag& t : range_tags) {
        move_pos(t.start);
        move_pos(t.end);
    }
    for (TrackChangeMark& t : track_changes) {
        move_pos(t.start);
        move_pos(t.end);
    }
    erase_if(track_changes, [](const TrackChangeMark& t) { return t.end <= t.start; });

    // Character indexes.
    auto move_idx = [&](size_t& x) {
        if (x >= j) {
            x -= r;
        } else if (x > i) {
            x = i;
        }
    };
    for (FieldRange& fr : field_ranges) {
        move_idx(fr.start_char_idx);
        move_idx(fr.end_char_idx);
    }
    erase_if(field_end_markers, [&](const FieldEndMarker& mk) { return between(mk.char_position); });
    for (FieldEndMarker& mk : field_end_markers) move_idx(mk.char_position);

    // The controls that went, their kept data and their fields; the fields
    // left name their controls anew.
    std::vector<size_t> new_index(controls.size());
    size_t left = 0;
    for (size_t c = 0; c < controls.size(); ++c) new_index[c] = gone[c] ? left : left++;
    std::vector<FieldRange> ranges;
    for (size_t q = 0; q < field_ranges.size(); ++q) {
        FieldRange fr = field_ranges[q];
        if (range_gone[q] || fr.end_char_idx < fr.start_char_idx) continue;
        if (fr.control_idx < controls.size()) fr.control_idx = new_index[fr.control_idx];
        ranges.push_back(fr);
    }
    field_ranges.assign(ranges.begin(), ranges.end());
    if (left < controls.size()) {
        std::vector<Control> kept_controls;
        std::vector<std::optional<Bytes>> kept_data;
        for (size_t c = 0; c < controls.size(); ++c) {
            if (!gone[c]) kept_controls.push_back(std::move(controls[c]));
            if (c < control_data.size() && !gone[c]) kept_data.push_back(std::move(control_data[c]));
        }
        for (size_t c = controls.size(); c < control_data.size(); ++c) kept_data.push_back(std::move(control_data[c]));
        controls.assign(std::make_move_iterator(kept_controls.begin()), std::make_move_iterator(kept_controls.end()));
        control_data.assign(std::make_move_iterator(kept_data.begin()), std::make_move_iterator(kept_data.end()));
    }

    // The count loses the units the positions lost.
    char_count = char_count > delta ? uint32_t(char_count - delta) : 0;
    return r;
}

bool control_in_text(const Control& c) {
    switch (c.kind()) {
        case ControlKind::Hyperlink: return false;
        case ControlKind::FormObject: return c.form_object()->text_code != 0;
        case ControlKind::Unknown: return c.unknown()->ctrl_id != 0 && c.unknown()->text_code != 0;
        default: return true;
    }
}

bool control_shown_as_space(const Control& c) {
    switch (c.kind()) {
        case ControlKind::AutoNumber: return true;
        case ControlKind::FormObject: return c.form_object()->text_code == 18;
        case ControlKind::Unknown:
            return c.unknown()->text_code == 18 && c.unknown()->ctrl_id != 0 &&
                   c.unknown()->ctrl_id != ctrl_id::kNewNumber;
        default: return false;
    }
}

std::vector<HwpParagraph::ControlPlace> HwpParagraph::control_places() const {
    return control_places_of(*this, std::span<const Control>(controls.data(), controls.size()));
}

std::vector<HwpParagraph::ControlPlace> control_places_of(const HwpParagraph& p, std::span<const Control> controls) {
    using ControlPlace = HwpParagraph::ControlPlace;
    // A paragraph without controls is not counted through (a long one is
    // asked again for every piece of the cell it is cut in).
    if (controls.empty()) return {};
    const std::string& text = p.text;
    const CharOffsets& char_offsets = p.char_offsets;
    const size_t n = p.text_char_count();
    const size_t m = char_offsets.size();
    std::vector<ControlPlace> out(controls.size(), ControlPlace{n, false});

    // Field ends occupy 8-unit slots of their own in the gap before the
    // character they precede; they are set aside so that a control after a
    // field end keeps its own character index.
    auto ends_at = [&](size_t x) {
        size_t c = 0;
        for (const FieldRange& fr : p.field_ranges) c += fr.end_char_idx == x;
        for (const FieldEndMarker& mk : p.field_end_markers) c += mk.char_position == x;
        return c;
    };
    const bool any_ends = !p.field_ranges.empty() || !p.field_end_markers.empty();

    // The next control the text holds an entry for.
    size_t u = 0;
    const auto skip = [&] {
        while (u < controls.size() && !control_in_text(controls[u])) ++u;
    };
    skip();
    uint64_t q = 0;
    size_t x = 0;
    size_t pos = 0;
    while (pos < text.size() && u < controls.size()) {
        const char32_t c = base::decode_utf8(text, pos);
        const uint64_t o = x < m ? char_offsets[x] : q;
        const bool whole_slots = o >= q && (o - q) % 8 == 0;
        if (o >= q + 8) {
            uint64_t slots = (o - q) / 8;
            if (any_ends) {
                const size_t set_aside = ends_at(x);
                slots = slots > set_aside ? slots - set_aside : 0;
            }
            for (; slots > 0 && u < controls.size(); --slots) {
                out[u++] = {x, false};
                skip();
            }
        }
        q = o + paragraph_units(c);
        // A space at the slot of a control shown by one, with the slot's
        // eight units clear of the next character, is that control: the
        // writers write its entry there.
        if (c == U' ' && whole_slots && u < controls.size() && control_shown_as_space(controls[u])) {
            const uint64_t next = x + 1 < m ? char_offsets[x + 1] : uint64_t(p.char_count);
            if (next >= o + 8) {
                out[u++] = {x, true};
                skip();
                q = o + 8;
            }
        }
        ++x;
    }
    // A control the text holds no entry for stands with the next one it
    // holds (after the last character when none follows).
    size_t next_place = n;
    for (size_t k = controls.size(); k-- > 0;) {
        if (control_in_text(controls[k])) next_place = out[k].char_index;
        else out[k] = {next_place, false};
    }
    return out;
}

std::vector<size_t> HwpParagraph::control_char_positions() const {
    std::vector<size_t> out;
    out.reserve(controls.size());
    for (const ControlPlace& place : control_places()) out.push_back(place.char_index);
    return out;
}

HwpParagraph HwpParagraph::split_paragraph_at(size_t a) {
    const size_t n = text_char_count();
    const size_t m = char_offsets.size();
    const size_t h = std::min(a, n);
    const uint32_t e = m == 0 ? clamp_u32(h) : utf16_position_of_char(h);

    // Which controls go: those at or after h, except the controls of fields
    // that start in the head (they stay with their field).
    // A control shown by a character goes with that character; its slot is
    // the character's own place.
    const std::vector<ControlPlace> places = control_places();
    std::vector<bool> stays_for_field(controls.size(), false);
    for (const FieldRange& fr : field_ranges) {
        if (fr.start_char_idx < h && fr.control_idx < controls.size()) stays_for_field[fr.control_idx] = true;
    }
    std::vector<bool> moves(controls.size(), false);
    size_t t = 0;
    size_t head_shown = 0, tail_shown = 0;
    for (size_t k = 0; k < controls.size(); ++k) {
        moves[k] = places[k].char_index >= h && !stays_for_field[k];
        if (moves[k] && places[k].char_index == h && h < n && !places[k].shown) ++t;
        if (places[k].shown) ++(moves[k] ? tail_shown : head_shown);
    }
    // The end of an empty field begun at h goes with its begin: its slot, in
    // the same gap, is the tail's too.
    for (const FieldRange& fr : field_ranges)
        if (fr.start_char_idx == h && fr.end_char_idx == h && h < n && fr.control_idx < controls.size() &&
            moves[fr.control_idx])
            ++t;
    const uint32_t b = h == n ? e : sub_sat(e, clamp_u32(uint64_t(8) * t));
    // The end of a field cut at h stays with the field in the head: its slot
    // leaves the positions of the tail, which are based on b and lose eight
    // units from the character after that end on.
    std::vector<uint32_t> cut_ends;
    for (const FieldRange& fr : field_ranges)
        if (fr.start_char_idx < h && fr.end_char_idx > h && fr.end_char_idx < n)
            cut_ends.push_back(utf16_position_of_char(fr.end_char_idx));
    const auto rebase = [&](uint32_t v) {
        uint64_t d = b;
        for (const uint32_t c : cut_ends) d += v >= c ? 8 : 0;
        return sub_sat(v, clamp_u32(d));
    };

    HwpParagraph tail;

    // Text.
    const size_t bh = base::utf8_offset_of_char(text, h);
    tail.text = text.substr(bh);
    const size_t head_tabs = count_tabs(std::string_view(text).substr(0, bh));
    text.resize(bh);

    // Offsets.
    if (h < m) {
        std::vector<uint32_t> offsets;
        offsets.reserve(m - h);
        for (size_t x = h; x < m; ++x) offsets.push_back(rebase(char_offsets[x]));
        tail.char_offsets.assign(offsets.begin(), offsets.end());
        offsets.assign(char_offsets.begin(), char_offsets.begin() + std::ptrdiff_t(h));
        char_offsets.assign(offsets.begin(), offsets.end());
    }

    // Runs.
    const uint32_t in_effect = run_id_at(char_shapes, e).value_or(0);
    std::vector<CharShapeRef> head_runs;
    bool tail_has_run_at_e = false;
    for (const CharShapeRef& r : char_shapes) {
        if (r.start < e) {
            head_runs.push_back(r);
        } else {
            if (r.start == e) tail_has_run_at_e = true;
            tail.char_shapes.push_back(CharShapeRef{rebase(r.start), r.char_shape_id});
        }
    }
    if (head_runs.empty()) head_runs.push_back(CharShapeRef{0, in_effect});
    if (!tail_has_run_at_e) tail.char_shapes.insert(tail.char_shapes.begin(), CharShapeRef{0, in_effect});
    char_shapes = std::move(head_runs);

    // The head keeps its own numbering restart (a list restarted here still
    // restarts); the tail continues the counting. Both lose any stored line
    // geometry with their fresh segments.
    tail.numbering_restart = 2;
    tail.numbering_start = 0;
    line_geometry_flag = 0;
    tail.line_geometry_flag = 0;

    // Line segments: one fresh segment each, shaped like the first one; the
    // head's stands where its first line stood.
    LineSeg seg{0, 0, 400, 400, 320, 0, 0, 0, 0x60000};
    int32_t head_pos = 0;
    if (!line_segs.empty() && line_segs.front().line_height >= 1) {
        const LineSeg& f = line_segs.front();
        seg = LineSeg{0, 0, f.line_height, f.text_height, f.baseline_distance, f.line_spacing, 0, f.segment_width, f.tag};
        head_pos = f.vertical_pos;
    }
    tail.line_segs.assign(1, seg);
    seg.vertical_pos = head_pos;
    line_segs.assign(1, seg);

    // Range tags.
    std::vector<RangeTag> head_tags;
    for (const RangeTag& tg : range_tags) {
        if (tg.start >= e) {
            tail.range_tags.push_back(RangeTag{rebase(tg.start), rebase(tg.end), tg.tag});
        } else if (tg.end <= e) {
            head_tags.push_back(tg);
        }
    }
    range_tags = std::move(head_tags);

    // Tracked-change marks: one that spans the split goes on in the tail.
    std::vector<TrackChangeMark> head_marks;
    for (const TrackChangeMark& t : track_changes) {
        if (t.start < e) head_marks.push_back(TrackChangeMark{t.start, std::min(t.end, e), t.change_id, t.deletion});
        if (t.end > e)
            tail.track_changes.push_back(
                TrackChangeMark{rebase(std::max(t.start, e)), rebase(t.end), t.change_id, t.deletion});
    }
    erase_if(head_marks, [](const TrackChangeMark& t) { return t.end <= t.start; });
    track_changes = std::move(head_marks);

    // Controls and their kept data, renumbered in both halves.
    constexpr size_t kNone = std::numeric_limits<size_t>::max();
    std::vector<size_t> new_index(controls.size(), kNone);
    std::vector<Control> head_controls;
    std::vector<std::optional<Bytes>> head_data;
    const bool has_data = !control_data.empty();
    if (has_data && control_data.size() < controls.size()) control_data.resize(controls.size());
    for (size_t k = 0; k < controls.size(); ++k) {
        if (moves[k]) {
            new_index[k] = tail.controls.size();
            tail.controls.push_back(std::move(controls[k]));
            if (has_data) tail.control_data.push_back(std::move(control_data[k]));
        } else {
            new_index[k] = head_controls.size();
            head_controls.push_back(std::move(controls[k]));
            if (has_data) head_data.push_back(std::move(control_data[k]));
        }
    }
    // Kept data of controls beyond the control list stays with the head.
    for (size_t k = controls.size(); k < control_data.size(); ++k) head_data.push_back(std::move(control_data[k]));
    controls = std::move(head_controls);
    control_data = std::move(head_data);

    // Field ranges.
    std::vector<FieldRange> head_ranges;
    for (const FieldRange& fr : field_ranges) {
        const bool known = fr.control_idx < moves.size();
        if (fr.start_char_idx < h) {
            FieldRange nr = fr;
            nr.end_char_idx = std::min(fr.end_char_idx, h);
            if (known) nr.control_idx = new_index[fr.control_idx];
            head_ranges.push_back(nr);
        } else if (known && moves[fr.control_idx]) {
            tail.field_ranges.push_back(
                FieldRange{fr.start_char_idx - h, fr.end_char_idx - h, new_index[fr.control_idx]});
        }
    }
    field_ranges = std::move(head_ranges);

    // Field-end markers.
    std::vector<FieldEndMarker> head_markers;
    for (const FieldEndMarker& mk : field_end_markers) {
        if (mk.char_position > h) {
            FieldEndMarker nm = mk;
            nm.char_position -= h;
            tail.field_end_markers.push_back(nm);
        } else {
            head_markers.push_back(mk);
        }
    }
    field_end_markers = std::move(head_markers);
    std::sort(tail.field_end_markers.begin(), tail.field_end_markers.end(),
              [](const FieldEndMarker& x, const FieldEndMarker& y) {
                  return std::tie(x.char_position, x.begin_id_ref, x.field_id, x.end_data) <
                         std::tie(y.char_position, y.begin_id_ref, y.field_id, y.end_data);
              });

    // Tab extensions follow their tabs.
    if (tab_ext.size() > head_tabs) {
        tail.tab_ext.assign(tab_ext.begin() + std::ptrdiff_t(head_tabs), tab_ext.end());
        tab_ext.resize(head_tabs);
    }

    // Headers; a character that shows a control takes no units beside its slot.
    char_count = clamp_u32(text_units(text) - head_shown +
                           8 * uint64_t(controls.size() + field_ranges.size() + field_end_markers.size()) + 1);
    if (text.empty() && controls.empty()) has_para_text = false;

    tail.char_count = clamp_u32(text_units(tail.text) - tail_shown +
                                8 * uint64_t(tail.controls.size() + tail.field_ranges.size() +
                                             tail.field_end_markers.size()) +
                                1);
    tail.control_mask = 0;
    tail.para_shape_id = para_shape_id;
    tail.style_id = style_id;
    tail.break_type = 0;
    tail.break_flags = 0;
    tail.char_count_msb = false;
    tail.has_para_text = !tail.text.empty();
    tail.line_segs_reflowed = line_segs_reflowed;
    tail.raw_extra = raw_extra;
    return tail;
}

void HwpParagraph::append_paragraph(HwpParagraph tail) {
    const size_t n = text_char_count();
    // Positions of the tail start after everything this paragraph holds.
    const uint32_t from = char_count > 0 ? char_count - 1 : 0;
    const size_t c = controls.size();

    // Offsets: missing ones of this paragraph are filled in first.
    if (!tail.char_offsets.empty() || !char_offsets.empty()) {
        std::vector<uint32_t> offsets = char_offsets.to_vector();
        size_t pos = base::utf8_offset_of_char(text, offsets.size());
        uint32_t q = offsets.empty() ? 0 : utf16_position_of_char(offsets.size());
        while (offsets.size() < n) {
            offsets.push_back(q);
            q = add_sat(q, paragraph_units(base::decode_utf8(text, pos)));
        }
        uint32_t t = 0;
        size_t tpos = 0;
        for (size_t x = 0; x < tail.text_char_count(); ++x) {
            const uint32_t o = x < tail.char_offsets.size() ? tail.char_offsets[x] : t;
            offsets.push_back(add_sat(from, o));
            t = add_sat(o, paragraph_units(base::decode_utf8(tail.text, tpos)));
        }
        char_offsets.assign(offsets.begin(), offsets.end());
    }
    text += tail.text;

    // Runs: the tail's first run is dropped when it repeats the one in effect.
    std::vector<CharShapeRef> runs(char_shapes.begin(), char_shapes.end());
    for (const CharShapeRef& r : tail.char_shapes) {
        const CharShapeRef moved{add_sat(from, r.start), r.char_shape_id};
        if (!runs.empty() && runs.back().start == moved.start) runs.back() = moved;
        else if (runs.empty() || runs.back().char_shape_id != moved.char_shape_id) runs.push_back(moved);
    }
    char_shapes.assign(runs.begin(), runs.end());

    for (const RangeTag& tg : tail.range_tags)
        range_tags.push_back(RangeTag{add_sat(from, tg.start), add_sat(from, tg.end), tg.tag});
    for (const TrackChangeMark& t : tail.track_changes)
        track_changes.push_back(TrackChangeMark{add_sat(from, t.start), add_sat(from, t.end), t.change_id, t.deletion});

    // Controls, their kept data and the fields that name them.
    if (!control_data.empty() || !tail.control_data.empty()) {
        control_data.resize(c);
        tail.control_data.resize(tail.controls.size());
        for (auto& d : tail.control_data) control_data.push_back(std::move(d));
    }
    for (Control& ctrl : tail.controls) controls.push_back(std::move(ctrl));
    for (const FieldRange& fr : tail.field_ranges)
        field_ranges.push_back(FieldRange{fr.start_char_idx + n, fr.end_char_idx + n, fr.control_idx + c});
    for (FieldEndMarker mk : tail.field_end_markers) {
        mk.char_position += n;
        field_end_markers.push_back(mk);
    }
    for (const TabExt& ext : tail.tab_ext) tab_ext.push_back(ext);

    char_count = add_sat(from, std::max<uint32_t>(tail.char_count, 1));
    has_para_text = has_para_text || tail.has_para_text || !text.empty() || !controls.empty();
}

}  // namespace drel::model

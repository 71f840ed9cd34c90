/*
 * Turns a stored paragraph into lines of runs, where a run has one char shape and one
 * font-language slot. compose_paragraph() works in a fixed order: it cuts the text into lines by
 * the stored segments, records the controls, inserts overlap and ruby runs, isolates special
 * symbols and fills the display text last. Stored positions count UTF-16 units; they become
 * character indices through the paragraph's offsets, and byte offsets through a table made once
 * for the paragraph. Later calls write numbers into placeholders of composed lines, and separate
 * helpers word note numbers and look up footnotes.
 */
#include "renderer/composer.h"

#include <algorithm>
#include <cmath>

#include "base/utf.h"
#include "renderer/equation/layout.h"
#include "renderer/height_measurer.h"
#include "renderer/number_formats.h"
#include "renderer/pagination/pagination.h"
#include "renderer/pagination/control_position.h"
#include "renderer/pua_oldhangul.h"
#include "renderer/style_resolver.h"

namespace drel::text {
namespace {

// Punctuation, space, control characters and the Latin-1 signs have no language of their own.
// Digits are left out on purpose of the ranges: '.' is neutral, while '3' gets a slot from
// classify_char_language().
bool is_neutral(char32_t c) {
    return c <= 0x2F || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7F) ||
           (c >= 0xA0 && c <= 0xBF);
}

// The language class of a character: kNeutral, or its font-language slot.
constexpr uint8_t kNeutral = 0xFF;
uint8_t language_class(char32_t c) { return is_neutral(c) ? kNeutral : classify_char_language(c); }

// A paragraph's characters: the byte offset where each opens in the UTF-8
// text (one more entry than characters, the last the text's size) and its
// language class. The tables live in per-thread room that keeps its size
// from paragraph to paragraph (a table made while another is in use has its
// own).
class CharTable {
public:
    std::string_view text;
    std::span<const size_t> bytes;
    std::span<const uint8_t> classes;
    bool white_space_only = true;  // every character is white space

    // The thread's shared room is used when it is free; a table made while another is alive falls
    // back to `own_`, so it cannot overwrite the spans of the first.
    explicit CharTable(std::string_view t) : text(t), room_(t_room.busy ? own_ : t_room) {
        room_.busy = true;
        // A character takes at least one byte, so the byte count bounds the character count and
        // the loop needs no checks of its own. The extra entry is for the end of the text. The
        // room grows but is not shrunk.
        if (room_.bytes.size() < text.size() + 1) {
            room_.bytes.resize(text.size() + 1);
            room_.classes.resize(text.size());
        }
        size_t* out = room_.bytes.data();
        uint8_t* cls = room_.classes.data();
        size_t n = 0;
        for (size_t pos = 0; pos < text.size(); ++n) {
            out[n] = pos;
            const char32_t c = base::decode_utf8(text, pos);
            cls[n] = language_class(c);
            if (white_space_only && !is_white_space(c)) white_space_only = false;
        }
        // The closing entry makes `bytes[b] - bytes[a]` work up to b == size(). A one-byte letter
        // followed by a three-byte syllable gives the offsets 0, 1, 4 and two classes.
        out[n] = text.size();
        bytes = std::span<const size_t>(out, n + 1);
        classes = std::span<const uint8_t>(cls, n);
    }
    // Hands the room back. Spans taken from this table must not be used afterwards, as the next
    // table writes over the same storage.
    ~CharTable() { room_.busy = false; }
    // A copy would share the room and its spans, and the first of the two to be destroyed would
    // mark the room free while the other still used it.
    CharTable(const CharTable&) = delete;
    CharTable& operator=(const CharTable&) = delete;

    size_t size() const { return classes.size(); }
    // Whether character `i` is the ASCII character `c`.
    bool is(size_t i, char c) const { return text[bytes[i]] == c; }

private:
    struct Room {
        std::vector<size_t> bytes;
        std::vector<uint8_t> classes;
        bool busy = false;
    };
    static thread_local Room t_room;
    Room own_;
    Room& room_;
};

thread_local CharTable::Room CharTable::t_room;

// Index of the first character whose offset is at least `pos`.
size_t first_offset_at_least(const model::CharOffsets& offsets, uint64_t pos) {
    // Binary search, so the offsets must not descend. Gives offsets.size() when all of them are
    // below `pos`.
    size_t lo = 0, hi = offsets.size();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (offsets[mid] < pos)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// A UTF-16 position as a character index: by the offsets when there are
// any, else the position itself; never beyond `count`.
size_t position_to_index(const model::CharOffsets& offsets, uint64_t pos, size_t count) {
    // A position inside the gap that a control leaves goes to the character after it: with offsets
    // 0, 1, 9, position 5 gives index 2.
    if (!offsets.empty()) return std::min(first_offset_at_least(offsets, pos), count);
    return static_cast<size_t>(std::min<uint64_t>(pos, count));
}

bool is_isolated_symbol(char32_t c) { return c >= 0xF02CE && c <= 0xF02E1; }

bool has_inline_table(const model::HwpParagraph& p) {
    for (const auto& c : p.controls)
        if (const auto* t = c.table(); t && t->common.treat_as_char) return true;
    return false;
}

size_t char_length(std::string_view s) { return base::char_count(s); }

// The height is passed in because compose_lines() may use another than the stored one. The start,
// the runs and the line-break flag are left for the caller to set.
ComposedLine line_from_segment(const model::LineSeg& seg, int32_t line_height) {
    ComposedLine l;
    l.line_height = line_height;
    l.baseline_distance = seg.baseline_distance;
    l.segment_width = seg.segment_width;
    l.column_start = seg.column_start;
    l.line_spacing = seg.line_spacing;
    return l;
}

// Declared ahead for runs_for(); the body stands further down, next to the language splitting it
// uses.
std::vector<ComposedRun> line_runs(std::string_view line_text, std::string_view text, std::span<const size_t> bytes,
                                   std::span<const uint8_t> classes, size_t first, size_t end,
                                   const model::CharOffsets& char_offsets,
                                   std::span<const model::CharShapeRef> char_shapes);

// The character-shape runs of `p` with a run also starting at every empty
// click-here field that shows a guide text: the guide is drawn where the
// field stands and the text after it makes room for it, which it can only
// do as a run of its own. Empty when no field needs one.
std::vector<model::CharShapeRef> runs_split_at_guides(const model::HwpParagraph& p) {
    std::vector<model::CharShapeRef> out;
    if (p.char_shapes.empty()) return out;
    const size_t count = p.text_char_count();
    for (const auto& r : p.field_ranges) {
        // Looks for ranges of no length. One at character 0 needs no split because a run starts
        // there anyway, and one at or past the end has no text after it to make room.
        if (r.start_char_idx != r.end_char_idx || r.start_char_idx == 0 || r.start_char_idx >= count ||
            r.control_idx >= p.controls.size())
            continue;
        const model::Field* f = p.controls[r.control_idx].field();
        if (!f || f->field_type != model::FieldType::ClickHere || !model::field_command_value(*f, "Direction:"))
            continue;
        // The list is copied when the first such field is found; until then it stays empty, which
        // tells compose_lines() to use the paragraph's own shapes.
        if (out.empty()) out.assign(p.char_shapes.begin(), p.char_shapes.end());
        // Char shapes start at UTF-16 positions, so the field's character index is turned back
        // into one.
        const uint32_t at = r.start_char_idx < p.char_offsets.size() ? p.char_offsets[r.start_char_idx]
                                                                      : static_cast<uint32_t>(r.start_char_idx);
        // The shape in effect there goes on: the split changes no style. It
        // goes after the runs that start there or before, so that one of them
        // starting at the same character still gives the shape.
        auto pos = std::upper_bound(out.begin(), out.end(), at,
                                    [](uint32_t v, const model::CharShapeRef& ref) { return v < ref.start; });
        const uint32_t id = pos == out.begin() ? out.front().char_shape_id : std::prev(pos)->char_shape_id;
        out.insert(pos, model::CharShapeRef{at, id});
    }
    return out;
}

// Cuts characters [a, b) out of the table. The offsets keep one entry more than the classes, for
// the end of the last character, and still count from the start of the whole text, which is why
// that text is passed along.
std::vector<ComposedRun> runs_for(const CharTable& ct, size_t a, size_t b, const model::HwpParagraph& p,
                                  std::span<const model::CharShapeRef> shapes) {
    if (a >= b) return {};
    const std::string_view line = ct.text.substr(ct.bytes[a], ct.bytes[b] - ct.bytes[a]);
    return line_runs(line, ct.text, ct.bytes.subspan(a, b - a + 1), ct.classes.subspan(a, b - a), a, b,
                     p.char_offsets, shapes);
}

// Picks the segments that become lines. A paragraph of nothing but white space, without controls,
// whose segments stand side by side (same vertical position, column starts rising) uses the first
// alone and so gives one line; otherwise all are used in order.
std::vector<size_t> used_segments(const model::HwpParagraph& p, const CharTable& ct) {
    std::vector<size_t> used;
    const auto& segs = p.line_segs;
    const bool whitespace_only = p.controls.empty() && ct.white_space_only;
    if (whitespace_only && !segs.empty()) {
        bool same_row = true;
        for (size_t i = 1; i < segs.size(); ++i)
            if (segs[i].vertical_pos != segs[i - 1].vertical_pos ||
                !(segs[i].column_start > segs[i - 1].column_start)) {
                same_row = false;
                break;
            }
        if (same_row) return {0};
    }
    used.resize(segs.size());
    for (size_t i = 0; i < segs.size(); ++i) used[i] = i;
    return used;
}

void compose_lines(const model::HwpParagraph& p, const CharTable& ct, ComposedParagraph& out) {
    const size_t v = ct.size();
    const auto& segs = p.line_segs;
    // Without stored segments the text becomes one line with fixed metrics and the first char
    // shape throughout. Empty text gives no line at all, a case place_overlaps() has to handle.
    if (segs.empty()) {
        if (v == 0) return;
        ComposedLine l;
        l.line_height = 400;
        l.baseline_distance = 320;
        ComposedRun r;
        r.text = p.text;
        r.char_shape_id = p.char_shapes.empty() ? 0 : p.char_shapes.front().char_shape_id;
        l.runs = split_runs_by_language({r});
        out.lines.push_back(std::move(l));
        return;
    }
    const bool inline_table = has_inline_table(p);
    const std::vector<size_t> used = used_segments(p, ct);
    const std::vector<model::CharShapeRef> split = runs_split_at_guides(p);
    const std::span<const model::CharShapeRef> shapes =
        split.empty() ? std::span<const model::CharShapeRef>(p.char_shapes)
                      : std::span<const model::CharShapeRef>(split);
    // A line never starts before the end of the line above it: a damaged
    // file whose line starts go back would draw the text again on each.
    size_t done = 0;
    for (size_t k = 0; k < used.size(); ++k) {
        const model::LineSeg& seg = segs[used[k]];
        const uint64_t start_pos = seg.text_start;
        // A line ends where the next used segment starts, and the last one at the paragraph's
        // character count: starts 0 and 20 with a count of 35 give the positions [0, 20) and [20,
        // 35).
        const uint64_t end_pos = k + 1 < used.size() ? uint64_t{segs[used[k + 1]].text_start}
                                 : p.char_count != 0 ? uint64_t{p.char_count}
                                                     : uint64_t{v} + 1;
        if (k > 0 && seg.text_start < segs[used[k - 1]].text_start) out.stored_starts_in_order = false;
        // With starts 0, 10, 5 in a text of 20 characters (no offsets, count 21), the lines get
        // [0, 10), an empty [10, 10) and [10, 20), so no character appears twice.
        const size_t a = std::max(done, position_to_index(p.char_offsets, start_pos, v));
        const size_t b = std::max(a, position_to_index(p.char_offsets, end_pos, v));
        done = b;

        // Text taller than the stored line height (a ruby over it, a border
        // around it) makes the line that tall: the next line starts below it.
        const int32_t line_height = std::max(seg.line_height, seg.text_height);
        // Beside an inline table, a text height below a third of the stored line height takes its
        // place: 1000 in a line of 9000 gives 1000. The test is strict, so a text height of 3000
        // there leaves 9000.
        const int32_t table_height = (inline_table && seg.text_height > 0 && seg.text_height < seg.line_height / 3)
                                         ? seg.text_height
                                         : line_height;
        size_t first = a;
        int32_t height = table_height;
        // In such a paragraph the first newline splits the segment: what stands before it closes
        // the line above, and the rest starts a new line. After a line "x", a segment "ab\ncd"
        // adds "ab" to that line and makes a new line "cd".
        if (inline_table) {
            size_t lf = a;
            while (lf < b && !ct.is(lf, '\n')) ++lf;
            if (lf < b) {
                // A newline at the very start has nothing before it, so the line above is left as
                // it is.
                if (lf > a) {
                    auto runs = runs_for(ct, a, lf, p, shapes);
                    if (!out.lines.empty()) {
                        ComposedLine& prev = out.lines.back();
                        prev.runs.insert(prev.runs.end(), std::make_move_iterator(runs.begin()),
                                         std::make_move_iterator(runs.end()));
                        prev.has_line_break = true;
                    } else {
                        // With no line above, the text before the newline makes a line of its own.
                        ComposedLine l = line_from_segment(seg, table_height);
                        l.char_start = a;
                        l.runs = std::move(runs);
                        l.has_line_break = true;
                        out.lines.push_back(std::move(l));
                    }
                }
                // The newline goes into neither line's runs, and the line after it gets the full
                // height instead of the reduced one.
                first = lf + 1;
                height = line_height;
            }
        }
        size_t end = std::max(first, b);
        bool line_break = false;
        // Newlines at the end are dropped from the runs and kept as a flag; several in a row are
        // all dropped.
        while (end > first && ct.is(end - 1, '\n')) {
            --end;
            line_break = true;
        }
        ComposedLine l = line_from_segment(seg, height);
        l.char_start = first;
        l.has_line_break = line_break;
        l.runs = runs_for(ct, first, end, p, shapes);
        // Pushed even when it has no runs, so that an empty stored line still takes up its height.
        out.lines.push_back(std::move(l));
    }
}

// Records for the layout what each control is and where it stands: a kind code, a width if it sits
// in the line, and a marker if it is a note. The lines themselves are not touched.
void compose_controls(const model::HwpParagraph& p, ComposedParagraph& out) {
    if (p.controls.empty()) return;
    const std::vector<size_t> positions = control_char_indices(p);
    for (size_t k = 0; k < p.controls.size(); ++k) {
        const model::Control& c = p.controls[k];
        using K = model::ControlKind;
        // The codes group the controls: 0 for tables, 1 for shapes, pictures and equations, 2 for
        // section and column definitions. Other kinds get no entry, so the index stored with the
        // code is needed to find the control again.
        switch (c.kind()) {
            case K::Table: out.control_kinds.push_back({k, 0}); break;
            case K::Shape:
            case K::Picture:
            case K::Equation: out.control_kinds.push_back({k, 1}); break;
            case K::SectionDef:
            case K::ColumnDef: out.control_kinds.push_back({k, 2}); break;
            default: break;
        }
        const size_t pos = k < positions.size() ? positions[k] : 0;
        // inline_object_width() sets the position and the width; the control's index is known only
        // here.
        if (auto ic = inline_object_width(c, pos, p)) {
            ic->control_index = k;
            out.inline_controls.push_back(*ic);
        }
        if (c.kind() == K::Footnote || c.kind() == K::Endnote) {
            const auto* note = c.note();
            out.footnote_markers.push_back({pos, note ? note->number : uint16_t{0}, c.kind() == K::Endnote});
        }
    }
}

// Places the runs of overlapped characters and of ruby controls at their
// positions; neither belongs to the paragraph's text.
void place_overlaps(const model::HwpParagraph& p, ComposedParagraph& out) {
    // An overlap or ruby run waiting to be inserted, with the character position it belongs at.
    struct Pending {
        size_t position;
        ComposedRun run;
    };
    std::vector<Pending> pending;
    std::vector<size_t> positions;
    for (size_t k = 0; k < p.controls.size(); ++k) {
        const auto* ov = p.controls[k].get_if<model::ControlKind::CharOverlap>();
        const auto* dm = p.controls[k].get_if<model::ControlKind::Dutmal>();
        // Controls with nothing to draw are passed over, so they leave no empty run behind.
        if (ov && ov->chars.empty()) continue;
        if (dm && dm->main_text.empty() && dm->sub_text.empty()) continue;
        if (!ov && !dm) continue;
        // The positions are worked out when the first control needs them, which spares paragraphs
        // that have none.
        if (positions.empty()) positions = control_char_indices(p);
        ComposedRun r;
        if (ov) {
            for (char32_t ch : ov->chars) base::append_utf8(r.text, ch);
            r.char_shape_id = 0;
            // The first id other than 0xFFFFFFFF gives the shape; 0 stays when there is none.
            for (uint32_t id : ov->char_shape_ids)
                if (id != 0xFFFFFFFFu) {
                    r.char_shape_id = id;
                    break;
                }
            r.char_overlap = ComposedRun::Overlap{ov->border_type, ov->inner_char_size};
        } else {
            r.text = dm->main_text;
            // The char shape in effect where the control stands; set below
            // from the neighbouring run when the control lands in a line.
            r.char_shape_id = p.char_shapes.empty() ? 0 : p.char_shapes.front().char_shape_id;
            // The ruby's main text goes into one run with one slot: that of its first character
            // whose slot is not 0. If there is none, the run keeps its default slot.
            for (size_t pos = 0; pos < r.text.size();) {
                const uint8_t slot = classify_char_language(base::decode_utf8(r.text, pos));
                if (slot != 0) {
                    r.lang_slot = slot;
                    break;
                }
            }
            r.ruby = ComposedRun::Ruby{dm->sub_text, dm->position_bottom, dm->alignment, dm->size_ratio};
        }
        pending.push_back({k < positions.size() ? positions[k] : 0, std::move(r)});
    }
    if (pending.empty()) return;
    // A stable sort, so controls at the same position keep the order they have in the paragraph.
    std::stable_sort(pending.begin(), pending.end(),
                     [](const Pending& x, const Pending& y) { return x.position < y.position; });

    // A paragraph of controls alone has no composed line yet, so one is made for them, with the
    // first segment's metrics if there is one.
    if (out.lines.empty()) {
        ComposedLine l;
        if (!p.line_segs.empty()) {
            l.line_height = p.line_segs[0].line_height;
            l.baseline_distance = p.line_segs[0].baseline_distance;
            l.line_spacing = p.line_segs[0].line_spacing;
        } else {
            l.line_height = 400;
            l.baseline_distance = 340;
        }
        for (auto& pr : pending) l.runs.push_back(std::move(pr.run));
        out.lines.push_back(std::move(l));
        return;
    }

    // Characters of the ordinary runs before each line; placing overlap runs never changes them.
    std::vector<size_t> before(out.lines.size() + 1, 0);
    // Running totals, with one entry more than lines: lines of 5 and 3 characters give 0, 5, 8.
    // Overlap and ruby runs are left out, because they are not part of the text.
    for (size_t li = 0; li < out.lines.size(); ++li) {
        size_t len = 0;
        for (const auto& r : out.lines[li].runs)
            if (!r.char_overlap && !r.ruby) len += char_length(r.text);
        before[li + 1] = before[li] + len;
    }
    for (auto& pr : pending) {
        // The first line whose start count equals the position or whose end
        // count exceeds it; past the end, the last line.
        size_t lo = 0, hi = out.lines.size();
        // With totals 0, 5, 8, position 5 finds the second line, so a control on the boundary
        // opens the line below instead of closing the one above. Position 8 runs past the end and
        // is brought back to the last line.
        while (lo < hi) {
            const size_t mid = lo + (hi - lo) / 2;
            if (before[mid] < pr.position && before[mid + 1] <= pr.position)
                lo = mid + 1;
            else
                hi = mid;
        }
        const size_t line_index = std::min(lo, out.lines.size() - 1);
        size_t c = before[line_index];  // characters before the line
        auto& runs = out.lines[line_index].runs;
        bool placed = false;
        // A ruby's main text takes the char shape of the text it stands in.
        const auto take_shape = [&](const ComposedRun& from) {
            if (pr.run.ruby) pr.run.char_shape_id = from.char_shape_id;
        };
        for (size_t ri = 0; ri < runs.size(); ++ri) {
            // Runs inserted earlier are passed over without counting. A second control at the same
            // position therefore goes in behind the first.
            if (runs[ri].char_overlap || runs[ri].ruby) continue;
            const size_t len = char_length(runs[ri].text);
            if (pr.position == c) {
                // At a boundary the run before gives the shape. The run after gives it when there
                // is none before, or when that one is itself an overlap or a ruby.
                take_shape(ri > 0 && !runs[ri - 1].char_overlap && !runs[ri - 1].ruby ? runs[ri - 1] : runs[ri]);
                runs.insert(runs.begin() + ri, std::move(pr.run));
                placed = true;
                break;
            }
            // Inside a run, the run is cut in two around the control: position 2 in "abcd" leaves
            // "ab", the new run and "cd". Both halves keep the shape and the slot.
            if (pr.position > c && pr.position < c + len) {
                take_shape(runs[ri]);
                ComposedRun tail = runs[ri];
                // The position counts characters, so it is turned into a byte offset before
                // cutting; otherwise a multi-byte character could be split.
                const size_t cut = base::utf8_offset_of_char(runs[ri].text, pr.position - c);
                tail.text = runs[ri].text.substr(cut);
                runs[ri].text.resize(cut);
                // Indexed afresh for both insertions, since the first may move the whole vector.
                // The tail goes in second, behind the control.
                runs.insert(runs.begin() + ri + 1, std::move(pr.run));
                runs.insert(runs.begin() + ri + 2, std::move(tail));
                placed = true;
                break;
            }
            c += len;
        }
        // Reached when the position is at or past the end of the line's text, or when the line has
        // no ordinary run. The control goes last and takes the shape of the nearest ordinary run
        // before it, if there is one.
        if (!placed) {
            for (size_t ri = runs.size(); ri-- > 0;)
                if (!runs[ri].char_overlap && !runs[ri].ruby) {
                    take_shape(runs[ri]);
                    break;
                }
            runs.push_back(std::move(pr.run));
        }
    }
}

// Moves each isolated symbol of an ordinary run into a run of its own.
void isolate_symbols(ComposedParagraph& out) {
    // A first pass looks for a symbol at all, so that lines without one keep their runs untouched.
    for (auto& line : out.lines) {
        bool any = false;
        for (const auto& r : line.runs) {
            if (r.char_overlap || r.ruby) continue;
            // Their UTF-8 forms open with 0xF3.
            if (r.text.find('\xF3') == std::string::npos) continue;
            for (size_t pos = 0; pos < r.text.size() && !any;)
                if (is_isolated_symbol(base::decode_utf8(r.text, pos))) any = true;
        }
        if (!any) continue;
        std::vector<ComposedRun> runs;
        for (auto& r : line.runs) {
            if (r.char_overlap || r.ruby) {
                runs.push_back(std::move(r));
                continue;
            }
            // Both copies start from `r`, so the pieces keep its shape and slot. "a", a symbol and
            // "b" in one run become three runs; text that is empty before or after a symbol adds
            // none.
            ComposedRun cur = r;
            cur.text.clear();
            size_t pos = 0;
            while (pos < r.text.size()) {
                const size_t start = pos;
                const char32_t ch = base::decode_utf8(r.text, pos);
                if (is_isolated_symbol(ch)) {
                    if (!cur.text.empty()) runs.push_back(cur);
                    cur.text.clear();
                    ComposedRun sym = r;
                    sym.text = r.text.substr(start, pos - start);
                    // The symbol is drawn as an overlap of border type 4. From here on it counts
                    // as an overlap run, so later passes that skip those skip it too.
                    sym.char_overlap = ComposedRun::Overlap{4, 0};
                    runs.push_back(std::move(sym));
                } else {
                    cur.text.append(r.text, start, pos - start);
                }
            }
            if (!cur.text.empty()) runs.push_back(std::move(cur));
        }
        line.runs = std::move(runs);
    }
}

// Gives the text back unchanged when there is nothing to convert.
std::string pua_table_text(const std::string& text) {
    auto converted = convert_pua_table_only(text);
    return converted ? std::move(*converted) : text;
}

// display_text is set just where the conversion yields something; left unset, it means that `text`
// has no converted form.
void fill_display_text(ComposedParagraph& out) {
    for (auto& line : out.lines)
        for (auto& r : line.runs)
            if (auto converted = convert_pua_table_only(r.text)) r.display_text = std::move(*converted);
}

}  // namespace

// Takes in the no-break space (0xA0) and the ideographic space (0x3000), but not the zero-width
// space (0x200B).
bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

namespace {

// A stretch of a run's text in one font-language slot.
struct LanguagePiece {
    // Byte offsets into the text being cut, with `end` one past the last byte.
    size_t begin, end, slot;
};

// The characters of a text one after another: where each opens and its
// language class, decoded as they come or read from a paragraph's tables.
struct DecodedChars {
    std::string_view text;
    size_t pos = 0;
    bool next(size_t& start, uint8_t& cls) {
        if (pos >= text.size()) return false;
        start = pos;
        cls = language_class(base::decode_utf8(text, pos));
        return true;
    }
};
// Starts come out relative to the first offset, as DecodedChars gives them for the same text: the
// offsets 10, 11, 14 give the starts 0 and 1.
struct TabledChars {
    std::span<const size_t> bytes;  // one more entry than classes
    std::span<const uint8_t> classes;
    size_t i = 0;
    bool next(size_t& start, uint8_t& cls) {
        if (i >= classes.size()) return false;
        start = bytes[i] - bytes[0];
        cls = classes[i++];
        return true;
    }
};

// Cuts a text of `size` bytes where the font-language slot changes, in one
// pass. The slot in effect at the start is that of the first character with
// a slot other than 0 (neutral characters never have one); characters of
// slot 0 before it open a stretch of their own, after any neutral
// characters leading the text, which keep that first slot.
template <class Chars>
void language_pieces(Chars chars, size_t size, std::vector<LanguagePiece>& pieces) {
    pieces.clear();
    size_t current = 0;
    size_t cut = 0;
    bool first_slot_known = false;  // a character with a slot other than 0 was seen
    bool any_language = false;      // a character that is not neutral was seen
    size_t lead_end = 0;            // end of the neutral characters before the first of slot 0
    size_t start = 0;
    uint8_t slot = 0;
    while (chars.next(start, slot)) {
        // A neutral character never cuts: it stays with the stretch before it, or with the first
        // slot when it leads the text.
        if (slot == kNeutral) continue;
        if (!first_slot_known) {
            if (slot == 0) {
                // Set at the first character of slot 0 alone, so it marks where the leading
                // neutral characters end.
                if (!any_language) lead_end = start;
                any_language = true;
                continue;
            }
            first_slot_known = true;
            // The text before this character is settled now that the first slot is known. For one
            // byte each of neutral, slot 0 and slot 1, `lead_end` is 1 and `start` 2: the pieces
            // are [0, 1) in slot 1, [1, 2) in slot 0 and, at the end, [2, 3) in slot 1.
            if (any_language) {
                if (lead_end > 0) pieces.push_back({0, lead_end, slot});
                if (start > lead_end) pieces.push_back({lead_end, start, 0});
                cut = start;
            }
            any_language = true;
            current = slot;
            continue;
        }
        if (slot != current) {
            if (start > cut) pieces.push_back({cut, start, current});
            cut = start;
            current = slot;
        }
    }
    // Pushed without a test, so there is at least one piece: a text of only neutral or slot 0
    // characters comes out whole in slot 0, and an empty one as an empty piece.
    pieces.push_back({cut, size, current});
}

// Appends the runs of `text` in one char shape, one a language stretch.
// With `classes` (and `bytes`, one more entry), the characters of `text`
// are read from the paragraph's tables.
void append_language_runs(std::string_view text, std::span<const size_t> bytes, std::span<const uint8_t> classes,
                          uint32_t char_shape_id, const std::optional<ComposedRun::Overlap>& overlap,
                          std::vector<ComposedRun>& out) {
    // Kept per thread to save an allocation for each run; language_pieces() clears it before use.
    thread_local std::vector<LanguagePiece> pieces;
    if (classes.empty())
        language_pieces(DecodedChars{text}, text.size(), pieces);
    else
        language_pieces(TabledChars{bytes, classes}, text.size(), pieces);
    for (const LanguagePiece& piece : pieces) {
        ComposedRun& r = out.emplace_back();
        r.text.assign(text.substr(piece.begin, piece.end - piece.begin));
        r.lang_slot = piece.slot;
        r.char_shape_id = char_shape_id;
        r.char_overlap = overlap;
    }
}

// build_line_runs over the byte offsets of the line's characters and the
// one after them (`bytes`, into `text`, of which `line_text` is a part) and,
// when known, the characters' language classes.
std::vector<ComposedRun> line_runs(std::string_view line_text, std::string_view text, std::span<const size_t> bytes,
                                   std::span<const uint8_t> classes, size_t first, size_t end,
                                   const model::CharOffsets& char_offsets,
                                   std::span<const model::CharShapeRef> char_shapes) {
    std::vector<ComposedRun> runs;
    // Without any shape the line still gets its language runs, in shape 0.
    if (char_shapes.empty()) {
        append_language_runs(line_text, bytes, classes, 0, std::nullopt, runs);
        return runs;
    }
    const size_t len = end - first;
    struct Boundary {
        size_t offset;
        uint32_t id;
    };
    thread_local std::vector<Boundary> bounds;
    bounds.clear();
    // Maps each shape to an offset in the line. Shapes starting before the line land on 0, and
    // those at or past its end are dropped. For characters [10, 20) and starts 0 (id 1), 5 (id 2)
    // and 14 (id 3), without offsets, this gives 0, 0 and 4.
    for (const auto& ref : char_shapes) {
        const size_t idx = char_offsets.empty() ? static_cast<size_t>(ref.start)
                                                : first_offset_at_least(char_offsets, ref.start);
        if (idx >= end) continue;
        bounds.push_back({idx < first ? 0 : idx - first, ref.char_shape_id});
    }
    std::stable_sort(bounds.begin(), bounds.end(),
                     [](const Boundary& x, const Boundary& y) { return x.offset < y.offset; });
    // One boundary an offset: the last of those at the same offset.
    size_t unique = 0;
    // Compacts in place. In the example above, id 2 replaces id 1 at offset 0, which leaves the
    // shape really in effect where the line starts: [0, 4) gets id 2 and [4, 10) id 3. This relies
    // on the stable sort keeping the stored order at equal offsets.
    for (size_t i = 0; i < bounds.size(); ++i) {
        if (unique > 0 && bounds[unique - 1].offset == bounds[i].offset)
            bounds[unique - 1] = bounds[i];
        else
            bounds[unique++] = bounds[i];
    }
    bounds.resize(unique);

    // The shape for text ahead of the first boundary: the last one starting at or before the line,
    // or the paragraph's first when there is none. It is compared in UTF-16 positions, the unit
    // the shapes are stored in.
    const uint64_t start_pos = first < char_offsets.size() ? uint64_t{char_offsets[first]} : uint64_t{first};
    uint32_t in_effect = char_shapes.front().char_shape_id;
    for (const auto& ref : char_shapes)
        if (ref.start <= start_pos) in_effect = ref.char_shape_id;

    // The characters [a, b) of the line in char shape `id`.
    const auto add = [&](size_t a, size_t b, uint32_t id) {
        const std::string_view piece = text.substr(bytes[a], bytes[b] - bytes[a]);
        // Happens when the offsets hold padding past the end of the text, as build_line_runs() can
        // make. An empty run is added so that the shape is not lost.
        if (piece.empty()) {
            ComposedRun& r = runs.emplace_back();
            r.char_shape_id = id;
        } else {
            append_language_runs(piece, bytes.subspan(a, b - a + 1),
                                 classes.empty() ? classes : classes.subspan(a, b - a), id, std::nullopt, runs);
        }
    };
    bool any = false;
    if (!bounds.empty() && bounds.front().offset > 0) {
        add(0, std::min(bounds.front().offset, len), in_effect);
        any = true;
    }
    for (size_t i = 0; i < bounds.size(); ++i) {
        const size_t a = std::min(bounds[i].offset, len);
        const size_t b = i + 1 < bounds.size() ? std::min(bounds[i + 1].offset, len) : len;
        if (a >= b) continue;
        add(a, b, bounds[i].id);
        any = true;
    }
    // No shape starts before the end of the line, so all of it takes the shape found above.
    if (!any) append_language_runs(line_text, bytes, classes, in_effect, std::nullopt, runs);
    return runs;
}

}  // namespace

std::vector<ComposedRun> build_line_runs(std::string_view line_text, size_t first, size_t end,
                                         const model::CharOffsets& char_offsets,
                                         std::span<const model::CharShapeRef> char_shapes) {
    if (line_text.empty() || end <= first) return {};
    // Byte offset of each character of the line.
    const size_t len = end - first;
    // These offsets count from the start of the line, which is why the line is then passed as the
    // whole text as well.
    std::vector<size_t> bytes;
    bytes.reserve(len + 1);
    for (size_t pos = 0; pos < line_text.size();) {
        bytes.push_back(pos);
        base::decode_utf8(line_text, pos);
    }
    // Makes the table fit the range given. Three ASCII characters for a range of five give 0, 1,
    // 2, 3, 3, 3, so the missing ones are empty; characters beyond the range are cut off.
    bytes.resize(len + 1, line_text.size());
    return line_runs(line_text, line_text, bytes, {}, first, end, char_offsets, char_shapes);
}

std::vector<ComposedRun> split_runs_by_language(std::vector<ComposedRun> runs) {
    std::vector<ComposedRun> out;
    out.reserve(runs.size());
    thread_local std::vector<LanguagePiece> pieces;
    for (auto& run : runs) {
        // An empty run is passed on as it is, because it can carry a shape for a place without
        // text.
        if (run.text.empty()) {
            out.push_back(std::move(run));
            continue;
        }
        language_pieces(DecodedChars{run.text}, run.text.size(), pieces);
        for (const LanguagePiece& piece : pieces) {
            ComposedRun& r = out.emplace_back();
            // A run in one language keeps its text as it is.
            r.text = pieces.size() == 1 ? std::move(run.text) : run.text.substr(piece.begin, piece.end - piece.begin);
            r.lang_slot = piece.slot;
            r.char_shape_id = run.char_shape_id;
            r.char_overlap = run.char_overlap;
        }
    }
    return out;
}

std::optional<InlineControl> inline_object_width(const model::Control& control, size_t position,
                                                 const model::HwpParagraph& paragraph) {
    using K = model::ControlKind;
    // Kept in 64 bits and clamped at the end, so that an oversized width stops at the int32_t
    // limit instead of wrapping to the other sign.
    int64_t width = 0;
    switch (control.kind()) {
        case K::Table: {
            const auto* t = control.table();
            if (!t || !t->common.treat_as_char) return std::nullopt;
            // The room is that of the first segment, or 0 without segments. A table that does not
            // fit in the line by this measure is not an inline object, even though it is marked as
            // one.
            const int32_t avail = paragraph.line_segs.empty() ? 0 : paragraph.line_segs[0].segment_width;
            if (!tables_fit_in_line(*t, avail, paragraph.text, paragraph.controls)) return std::nullopt;
            width = table_width_for_line(*t);
            break;
        }
        case K::Shape: {
            const auto* s = control.get_if<K::Shape>();
            if (!s || !s->common().treat_as_char) return std::nullopt;
            // A caption at the side takes part of the line too, so its room is added to the
            // object's own width.
            width = s->common().width + side_caption_room(s->caption()).total();
            break;
        }
        case K::Picture: {
            const auto* pic = control.get_if<K::Picture>();
            if (!pic || !pic->common.treat_as_char) return std::nullopt;
            width = pic->common.width + side_caption_room(pic->caption ? &*pic->caption : nullptr).total();
            break;
        }
        case K::Equation: {
            // Unlike tables, shapes and pictures, equations and form objects are taken as inline
            // without looking at treat_as_char.
            const auto* eq = control.get_if<K::Equation>();
            if (!eq) return std::nullopt;
            // Without a stored width the equation is as wide as its layout
            // (laid out at 7200 dpi, px are HWPUNIT).
            width = eq->common.width != 0 ? int64_t(eq->common.width)
                                          : std::llround(equation::layout_equation_control(*eq, 7200.0).width);
            break;
        }
        case K::FormObject: {
            const auto* f = control.get_if<K::FormObject>();
            if (!f) return std::nullopt;
            width = f->width;
            break;
        }
        default:
            return std::nullopt;
    }
    InlineControl ic;
    ic.position = position;
    ic.width = static_cast<int32_t>(std::clamp<int64_t>(width, INT32_MIN, INT32_MAX));
    return ic;
}

// Each step works on what the one before left in `out`, so the order matters; the notes below say
// where.
ComposedParagraph compose_paragraph(const model::HwpParagraph& paragraph) {
    ComposedParagraph out;
    out.para_shape_id = paragraph.para_shape_id;
    out.tab_ext.assign(paragraph.tab_ext.begin(), paragraph.tab_ext.end());
    // Lives to the end of the function, so the thread's shared room stays taken while the lines
    // are composed.
    const CharTable ct(paragraph.text);
    compose_lines(paragraph, ct, out);
    compose_controls(paragraph, out);
    // Needs the finished lines, as it counts their characters to find where a control belongs.
    place_overlaps(paragraph, out);
    // Must follow place_overlaps(): isolated symbols become overlap runs, which that step does not
    // count, and every control behind one would land too late.
    isolate_symbols(out);
    // Last, because the steps before still cut runs, and a display text made earlier would no
    // longer match its run.
    fill_display_text(out);
    return out;
}

std::vector<ComposedParagraph> compose_paragraphs(const std::vector<model::HwpParagraph>& paragraphs) {
    std::vector<ComposedParagraph> out;
    out.reserve(paragraphs.size());
    for (const auto& p : paragraphs) out.push_back(compose_paragraph(p));
    return out;
}

// A missing suffix and a suffix of 0 both give a closing parenthesis, so 3 in plain digits becomes
// "3)".
std::string format_auto_number_text(uint32_t number, uint8_t number_shape, std::optional<char32_t> suffix) {
    std::string out = format_hwp_number(number, number_shape);
    if (suffix && *suffix != 0)
        base::append_utf8(out, *suffix);
    else
        out.push_back(')');
    return out;
}

// The two ends differ: a prefix of 0 adds nothing, while a suffix of 0 still adds a closing
// parenthesis.
std::string note_number_text(uint32_t number, const model::NoteShape& shape) {
    std::string out;
    if (shape.prefix_char != 0) base::append_utf8(out, shape.prefix_char);
    out += format_hwp_number(number, shape.number_format, shape.user_symbol);
    if (shape.suffix_char != 0)
        base::append_utf8(out, shape.suffix_char);
    else
        out.push_back(')');
    return out;
}

// Without a note shape the number is written in plain decimal: 3 gives "3)".
std::string note_mark_text(uint32_t number, const model::NoteShape* shape) {
    return shape ? note_number_text(number, *shape) : std::to_string(number) + ")";
}

// Returns a reference into `paragraphs`, which must outlive its use, or one to a shared empty
// list. An index out of range, or a control of another kind on the way, gives the empty list, so
// callers need no separate error case.
const std::vector<model::HwpParagraph>& resolve_footnote_path(const FootnoteRef& ref,
                                                              std::span<const model::HwpParagraph> paragraphs) {
    // Static so that a reference to it can be returned.
    static const std::vector<model::HwpParagraph> kNone;
    using K = model::ControlKind;
    const auto note_at = [](std::span<const model::HwpParagraph> list, size_t para,
                            size_t control) -> const std::vector<model::HwpParagraph>& {
        if (para >= list.size() || control >= list[para].controls.size()) return kNone;
        // Asks for a footnote, so an endnote at the same place gives the empty list.
        const auto* note = list[para].controls[control].get_if<K::Footnote>();
        return note ? note->paragraphs : kNone;
    };
    const auto control_at = [&](size_t para, size_t control) -> const model::Control* {
        if (para >= paragraphs.size() || control >= paragraphs[para].controls.size()) return nullptr;
        return &paragraphs[para].controls[control];
    };
    if (const auto* body = std::get_if<FootnoteRef::Body>(&ref.value))
        return note_at(paragraphs, body->para_index, body->control_index);
    if (const auto* cell = std::get_if<FootnoteRef::TableCell>(&ref.value)) {
        const model::Control* c = control_at(cell->para_index, cell->control_index);
        const model::HwpTable* t = c ? c->table() : nullptr;
        if (!t || cell->cell_index >= t->cells.size()) return kNone;
        const std::vector<model::HwpParagraph>* list = &t->cells[cell->cell_index].paragraphs;
        size_t para = cell->cell_para_index;
        // Each step goes one table deeper: its control and cell are looked up in the current
        // paragraph, and its paragraph index serves the next step or the final lookup. From
        // paragraph 2, a step of control 0, cell 3, paragraph 1 opens the table in control 0 and
        // goes on in paragraph 1 of its cell 3.
        for (const CellPathStep& step : cell->nested) {
            if (para >= list->size() || step.control_index >= (*list)[para].controls.size()) return kNone;
            const model::HwpTable* inner = (*list)[para].controls[step.control_index].table();
            if (!inner || step.cell_index >= inner->cells.size()) return kNone;
            list = &inner->cells[step.cell_index].paragraphs;
            para = step.para_index;
        }
        return note_at(*list, para, cell->cell_control_index);
    }
    if (const auto* shape = std::get_if<FootnoteRef::ShapeText>(&ref.value)) {
        const model::Control* c = control_at(shape->para_index, shape->control_index);
        const model::ShapeObject* so = c ? c->get_if<K::Shape>() : nullptr;
        const model::DrawingObjAttr* d = so ? so->drawing() : nullptr;
        if (!d || !d->text_box) return kNone;
        return note_at(d->text_box->paragraphs, shape->text_para_index, shape->text_control_index);
    }
    return kNone;
}

namespace {

// Writes the texts `text_of` gives the paragraph's auto-number controls into
// the space placeholders they left in its text (one 8-unit slot each), in the
// composed runs. Returns whether any text was written.
template <typename TextOf>
bool fill_auto_number_placeholders(std::vector<ComposedLine>& lines, const model::HwpParagraph& p, TextOf text_of) {
    // Runs in step with `texts`: entry k of both belongs to the paragraph's k-th auto-number
    // control, and later to the k-th placeholder.
    std::vector<const model::AutoNumber*> numbers;
    std::vector<std::optional<std::string>> texts;
    bool any = false;
    for (const auto& c : p.controls)
        if (const auto* n = c.get_if<model::ControlKind::AutoNumber>()) {
            numbers.push_back(n);
            texts.push_back(text_of(*n));
            any = any || texts.back().has_value();
        }
    if (!any) return false;

    const CharTable ct(p.text);
    std::vector<size_t> placeholders;
    for (size_t i = 0; i < ct.size() && i < p.char_offsets.size(); ++i) {
        // A placeholder is told from an ordinary space by the UTF-16 room up to the next
        // character. With offsets 0, 8, 9, the space at 0 spans 8 and counts, while one spanning 1
        // does not. The last character is measured up to char_count - 1.
        if (!ct.is(i, ' ')) continue;
        const int64_t next = i + 1 < p.char_offsets.size() ? int64_t{p.char_offsets[i + 1]}
                                                          : int64_t{p.char_count} - 1;
        const int64_t span = std::max<int64_t>(next - p.char_offsets[i], 0);
        if (span >= 8 && span % 8 == 0) placeholders.push_back(i);
    }
    // Numbers and placeholders are paired by order alone. If their counts differ the pairing
    // cannot be known, so nothing is written.
    if (placeholders.size() != numbers.size()) return false;

    bool filled = false;
    for (auto& line : lines) {
        // From here on positions are counted run by run, in the paragraph's character indices, so
        // `char_start` has to be right for each line.
        size_t index = line.char_start;
        for (auto& run : line.runs) {
            const size_t count = base::char_count(run.text);
            bool inside = false;
            // Runs without a placeholder to fill are left as they are and not rebuilt.
            for (size_t k = 0; k < placeholders.size(); ++k)
                inside = inside || (texts[k] && placeholders[k] >= index && placeholders[k] < index + count);
            if (inside) {
                std::string rebuilt;
                size_t i = index;
                // `i` follows the characters of the old text, so a longer replacement does not
                // shift the positions of the placeholders after it.
                for (size_t pos = 0; pos < run.text.size(); ++i) {
                    const size_t start = pos;
                    const char32_t c = base::decode_utf8(run.text, pos);
                    bool replaced = false;
                    if (c == U' ')
                        for (size_t k = 0; k < placeholders.size(); ++k)
                            if (placeholders[k] == i && texts[k]) {
                                rebuilt += *texts[k];
                                replaced = filled = true;
                                break;
                            }
                    if (!replaced) rebuilt.append(run.text, start, pos - start);
                }
                run.text = std::move(rebuilt);
                // Worked out again from the new text, or the old placeholder would still be drawn.
                // A run without a display text stays without one.
                if (run.display_text) run.display_text = pua_table_text(run.text);
            }
            // Uses the count taken before the replacement: a space that became "12" still moves
            // the index on by one.
            index += count;
        }
    }
    return filled;
}

}  // namespace

bool fill_page_number_placeholders(std::vector<ComposedLine>& lines, const model::HwpParagraph& p, uint32_t page,
                                   uint32_t total) {
    return fill_auto_number_placeholders(lines, p, [&](const model::AutoNumber& n) -> std::optional<std::string> {
        if (n.number_type == model::NumberType::Page) return format_hwp_number(page, n.format, n.user_symbol);
        // A total of 0 means it is not known, so the space is left in place.
        if (n.number_type == model::NumberType::TotalPage && total != 0)
            return format_hwp_number(total, n.format, n.user_symbol);
        return std::nullopt;
    });
}

bool fill_note_number_placeholder(std::vector<ComposedLine>& lines, const model::HwpParagraph& p,
                                  model::NumberType type, const std::string& number) {
    // The texts are asked for once per control, in paragraph order, so this flag picks out the
    // first number of the type; later ones keep their space.
    bool first = true;
    return fill_auto_number_placeholders(lines, p, [&](const model::AutoNumber& n) -> std::optional<std::string> {
        if (n.number_type != type || !first) return std::nullopt;
        first = false;
        return number;
    });
}

bool fill_auto_number_placeholder(std::vector<ComposedLine>& lines, const model::HwpParagraph& p,
                                  const model::AutoNumber& number, const std::string& text) {
    return fill_auto_number_placeholders(lines, p, [&](const model::AutoNumber& n) -> std::optional<std::string> {
        // Compared by address, so `number` has to be the object held in the paragraph's controls;
        // an equal copy matches nothing.
        if (&n != &number) return std::nullopt;
        return text;
    });
}

// Reads characters from five private-use ranges as digits and joins them. One character outside
// those ranges makes the whole sequence unreadable and gives nullopt, as does an empty one.
std::optional<std::string> decode_pua_digit_sequence(std::u32string_view chars) {
    if (chars.empty()) return std::nullopt;
    struct Digit {
        uint8_t style;
        char digit;
    };
    std::vector<Digit> digits;
    digits.reserve(chars.size());
    for (char32_t c : chars) {
        // Style 0 has the digits 1 to 9 and no zero, so its ranges start at '1'; those of styles 1
        // and 2 start at '0'. Two ranges map to style 0 and two to style 1, so the same digit can
        // come from either.
        if (c >= 0xF0289 && c <= 0xF0291)
            digits.push_back({0, static_cast<char>('1' + (c - 0xF0289))});
        else if (c >= 0xF0292 && c <= 0xF029B)
            digits.push_back({1, static_cast<char>('0' + (c - 0xF0292))});
        else if (c >= 0xF0491 && c <= 0xF0499)
            digits.push_back({0, static_cast<char>('1' + (c - 0xF0491))});
        else if (c >= 0xF049A && c <= 0xF04A3)
            digits.push_back({1, static_cast<char>('0' + (c - 0xF049A))});
        else if (c >= 0xF04A4 && c <= 0xF04AD)
            digits.push_back({2, static_cast<char>('0' + (c - 0xF04A4))});
        else
            return std::nullopt;
    }
    // Puts the digits of style 0 first, then 1, then 2, keeping the order within a style: 0xF0293
    // (style 1, digit 1) followed by 0xF028A (style 0, digit 2) gives "21".
    std::stable_sort(digits.begin(), digits.end(), [](const Digit& a, const Digit& b) { return a.style < b.style; });
    std::string out;
    for (const auto& d : digits) out.push_back(d.digit);
    return out;
}

}  // namespace drel::text

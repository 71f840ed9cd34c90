/*
 * Finds the fields of a document by walking its paragraphs, table cells and text boxes, and
 * rewrites the text of one of them in place. A lookup by name works on a snapshot of entries,
 * whose path of steps leads back to the live paragraph. An edit then has to keep two coordinate
 * systems in step: character indexes into the text, and unit positions in which a control mark or
 * a tab takes 8. Checks come before the paragraph is changed, and layout is refreshed after the
 * text and its positions agree. Failures travel as plain strings and become InvalidField at the
 * by-name entry point.
 */
#include "document_core/field_query.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "base/utf.h"
#include "document_core/document_core.h"
#include "document_core/section_refresh.h"
#include "document_core/text_editing.h"
#include "platform/xml_reader.h"
#include "renderer/pagination/control_position.h"

namespace drel::core {

namespace {

using model::HwpParagraph;

// Nested lists deeper than this are not searched for fields (hostile files).
constexpr size_t kMaxFieldDepth = 256;

// Saturates instead of wrapping: -3 gives 0 and anything above the 32-bit maximum gives that
// maximum, so signed position arithmetic cannot turn a small negative into a huge position.
uint32_t clamp_u32(int64_t v) {
    if (v < 0) return 0;
    if (v > int64_t{std::numeric_limits<uint32_t>::max()}) return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(v);
}

std::unexpected<std::string> fail(std::string text) { return std::unexpected(std::move(text)); }

std::unexpected<DocumentCoreError> field_error(std::string text) {
    return std::unexpected(DocumentCoreError{DocumentCoreError::InvalidField{std::move(text)}});
}

// The character index of control i: the start of the first field range of
// that control, else its index from the control positions.
size_t control_index_of(const HwpParagraph& p, size_t i, const std::vector<size_t>& positions) {
    // The recorded range wins over the computed positions. The largest size_t marks a control
    // whose index is unknown, and callers must test for it before using the result as an index.
    for (const auto& r : p.field_ranges)
        if (r.control_idx == i) return r.start_char_idx;
    return i < positions.size() ? positions[i] : std::numeric_limits<size_t>::max();
}

// Appends the fields of one paragraph, then recurses into the lists its controls hold. `path` is
// one shared stack: each recursion pushes a step and pops it afterwards, and entries take a copy.
// `section` and `paragraph` stay those of the top-level paragraph at any depth.
void collect_paragraph_fields(const HwpParagraph& p, std::vector<PathStep>& path, uint64_t section,
                              uint64_t paragraph, std::vector<FieldEntry>& out) {
    std::u32string chars;
    bool have_chars = false;
    for (size_t k = 0; k < p.field_ranges.size(); ++k) {
        const model::FieldRange& r = p.field_ranges[k];
        // A range may name a control that does not exist or is no field. Such ranges are passed
        // over, but k still counts them, so the stored index fits field_ranges directly.
        if (r.control_idx >= p.controls.size()) continue;
        const model::Field* f = p.controls[r.control_idx].field();
        if (!f) continue;
        // The text is decoded once, and only when a real field turns up, since most of the walk
        // needs no characters.
        if (!have_chars) {
            chars = base::utf8_to_utf32(p.text);
            have_chars = true;
        }
        std::string value;
        // An empty, reversed or overlong range leaves the value empty rather than reading outside
        // the text.
        if (r.start_char_idx < r.end_char_idx && r.end_char_idx <= chars.size())
            value = base::utf32_to_utf8(
                std::u32string_view(chars).substr(r.start_char_idx, r.end_char_idx - r.start_char_idx));
        out.push_back(FieldEntry{*f, path, section, paragraph, std::move(value), k});
    }
    // The check comes after the paragraph's own ranges, so a paragraph at the depth limit still
    // lists its fields and only its nested lists are skipped.
    if (path.size() >= kMaxFieldDepth) return;
    for (size_t d = 0; d < p.controls.size(); ++d) {
        const model::Control& c = p.controls[d];
        if (const auto* t = c.table()) {
            for (size_t g = 0; g < t->cells.size(); ++g) {
                const model::HwpCell& cell = t->cells[g];
                if (cell.name) {
                    model::Field f;
                    f.ctrl_id = 0;
                    f.name = *cell.name;
                    f.attr = 0;
                    // The id is made from the control index above the cell index: control 2, cell
                    // 5 gives 2 * 65536 + 5 = 131077.
                    f.id = static_cast<uint32_t>((uint64_t{d} << 16) | g);
                    f.field_type = model::FieldType::ClickHere;
                    FieldEntry e{std::move(f), path, section, paragraph,
                                 cell.paragraphs.empty() ? std::string() : cell.paragraphs.front().text, 0};
                    // The cell's step goes on the entry's own copy of the path, not on the shared
                    // stack. Its paragraph index 0 matches the value taken from the cell's first
                    // paragraph, which is also the paragraph that a write by name replaces and
                    // reflows.
                    e.path.push_back(PathStep{PathStep::Kind::InCell, d, g, 0});
                    out.push_back(std::move(e));
                }
                for (size_t l = 0; l < cell.paragraphs.size(); ++l) {
                    path.push_back(PathStep{PathStep::Kind::InCell, d, g, l});
                    collect_paragraph_fields(cell.paragraphs[l], path, section, paragraph, out);
                    path.pop_back();
                }
            }
        } else if (const auto* s = c.shape()) {
            const model::DrawingObjAttr* drawing = s->drawing();
            if (!drawing || !drawing->text_box) continue;
            const auto& list = drawing->text_box->paragraphs;
            for (size_t l = 0; l < list.size(); ++l) {
                // A text box has no cells, so the cell index is a plain 0 that resolve_field_path
                // does not read for this kind.
                path.push_back(PathStep{PathStep::Kind::InTextBox, d, 0, l});
                collect_paragraph_fields(list[l], path, section, paragraph, out);
                path.pop_back();
            }
        }
    }
}

// Counts the controls after control c that sit at character index s. set_field_text uses it to
// step back over their marks when an empty field has no character to give its position.
size_t count_controls_at(const HwpParagraph& p, size_t c, size_t s, const std::vector<size_t>& positions) {
    size_t n = 0;
    for (size_t i = c + 1; i < p.controls.size(); ++i)
        if (control_index_of(p, i, positions) == s) ++n;
    return n;
}

// Counts the empty ranges of later controls at s. Each has an end mark there besides the control
// mark that count_controls_at covers.
size_t count_empty_fields_at(const HwpParagraph& p, size_t c, size_t s) {
    size_t n = 0;
    for (const auto& r : p.field_ranges)
        if (r.control_idx > c && r.start_char_idx == s && r.end_char_idx == s) ++n;
    return n;
}

// Ranges are half-open, so neighbours that only touch do not overlap: for [2,5), a range [5,7)
// passes while an empty one at 3 is reported. A range that encloses the edited one is reported
// too.
bool overlapping_field_range(const HwpParagraph& p, size_t k, size_t s, size_t e) {
    for (size_t i = 0; i < p.field_ranges.size(); ++i) {
        if (i == k) continue;
        const auto& r = p.field_ranges[i];
        if (r.start_char_idx < e && s < r.end_char_idx) return true;
    }
    return false;
}

// Moves a position by the edit of units [e0, end) to `delta` more units.
uint32_t moved(uint32_t x, uint32_t e0, uint64_t end, int64_t delta) {
    // With e0 = 10, end = 16 and delta = -2, position 9 stays, 12 falls inside the replaced units
    // and collapses to 10, and 16 becomes 14. For an empty edit e0 equals end, so a position
    // exactly there moves by delta.
    if (x < e0) return x;
    if (x < end) return e0;
    return clamp_u32(int64_t{x} + delta);
}

// The paragraph (section, paragraph) and the steps before the last, with the
// messages of resolve_field_path.
std::expected<HwpParagraph*, std::string> paragraph_holding_last_step(HwpParagraph& top,
                                                                     const std::vector<PathStep>& path) {
    // Needs a non-empty path, because it copies up to one before the end. The caller tests this
    // first when it recognizes a named cell.
    std::vector<PathStep> head(path.begin(), path.end() - 1);
    return resolve_field_path(top, head);
}

// Lays out the edited paragraph again by the depth of its path: body paragraph, one level down, or
// deeper. Section and paragraph must already be known to be in range, as they are indexed
// unchecked.
std::optional<std::string> refresh_after_field_edit(DocumentCore& core, const std::vector<PathStep>& path,
                                                    size_t section, size_t paragraph) {
    std::optional<std::string> error;
    auto& paras = core.document.sections[section].paragraphs;
    if (path.size() == 1) {
        const PathStep& step = path.front();
        // A path through a table marks that table dirty before the reflow; a shape has no table
        // and is left alone.
        if (step.control_index < paras[paragraph].controls.size())
            if (auto* t = paras[paragraph].controls[step.control_index].table()) t->dirty = true;
        const size_t cell = step.kind == PathStep::Kind::InCell ? step.cell_index : 0;
        reflow_sub_paragraph(core, {section, paragraph, step.control_index, cell, step.paragraph_index});
    } else if (!path.empty()) {
        std::vector<CellPathStep> steps;
        for (const auto& s : path)
            steps.push_back({s.control_index, s.kind == PathStep::Kind::InCell ? s.cell_index : 0, s.paragraph_index,
                             s.kind == PathStep::Kind::InTextBox});
        error = reflow_nested_cell_paragraph(core, section, paragraph, steps);
    } else {
        reflow_body_paragraph(core, section, paragraph);
    }
    // Composition follows the reflow so that it sees the new lines, and pagination comes last.
    // Batch mode leaves pagination out. A reflow error is kept even if pagination fails as well.
    recompose_section(core, section);
    if (!core.batch_mode)
        if (auto paged = paginate_document(core); !paged && !error) error = to_string(paged.error());
    return error;
}

// Offsets 0, 1, 2, … by the characters' widths, the char count raised to
// cover them.
void write_named_cell_text(HwpParagraph& p, std::string_view value) {
    p.text = std::string(value);
    p.char_offsets.clear();
    // Positions start again at 0 because the whole text is replaced. For "a", a tab and "b" the
    // offsets are 0, 1 and 9, the tab taking 8 units.
    uint32_t at = 0;
    size_t pos = 0;
    while (pos < p.text.size()) {
        const char32_t ch = base::decode_utf8(p.text, pos);
        p.char_offsets.push_back(at);
        at = clamp_u32(int64_t{at} + model::paragraph_units(ch));
    }
    recompute_char_count(p);
}

}  // namespace

uint64_t utf16_units(std::string_view text) {
    uint64_t n = 0;
    size_t pos = 0;
    while (pos < text.size()) n += model::paragraph_units(base::decode_utf8(text, pos));
    return n;
}

// Gives the position just behind the last character and the marks that stand at the end of the
// text. With "abc" at offsets 8, 9, 10 inside a field that ends at index 3, this is 10 + 1 for the
// last character and 8 for the field end, so 19.
uint32_t paragraph_end_position(const HwpParagraph& p) {
    const std::u32string chars = base::utf8_to_utf32(p.text);
    const size_t n = chars.size();
    int64_t end = 0;
    if (n > 0 && !p.char_offsets.empty())
        end = int64_t{p.char_offsets.back()} + model::paragraph_units(chars.back());
    const std::vector<size_t> positions = text::control_char_indices(p);
    for (size_t i = 0; i < p.controls.size(); ++i) {
        const size_t at = control_index_of(p, i, positions);
        // The unknown index is the largest size_t and would pass the test against n, so it is
        // excluded by name.
        if (at != std::numeric_limits<size_t>::max() && at >= n) end += 8;
    }
    for (const auto& r : p.field_ranges)
        if (r.end_char_idx == n) end += 8;
    for (const auto& m : p.field_end_markers)
        if (m.char_position == n) end += 8;
    return clamp_u32(end);
}

// Counts one unit for the paragraph end, the text up to its last character, and the field starts
// and ends at the end of the text. Offsets 8, 9, 10 with a field end behind them give 10 + 1 + 1 +
// 8 = 20.
void recompute_char_count(HwpParagraph& p) {
    const std::u32string chars = base::utf8_to_utf32(p.text);
    const size_t n = chars.size();
    int64_t l = 1;
    if (n > 0 && !p.char_offsets.empty())
        l = int64_t{p.char_offsets.back()} + model::paragraph_units(chars.back()) + 1;
    for (const auto& r : p.field_ranges) {
        if (r.start_char_idx == n) l += 8;
        if (r.end_char_idx == n) l += 8;
    }
    for (const auto& m : p.field_end_markers)
        if (m.char_position == n) l += 8;
    // The stored count is only ever raised here, since it may cover marks this sum does not look
    // at. Shrinking after a shorter text is done by set_field_text through its delta.
    p.char_count = std::max(p.char_count, clamp_u32(l));
}

std::string json_quote(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('"');
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20)
                    out += fmt::format("\\u{:04x}", static_cast<unsigned>(static_cast<unsigned char>(c)));
                else
                    out.push_back(c);
        }
    }
    out.push_back('"');
    return out;
}

std::vector<FieldEntry> collect_fields(const DocumentCore& core) {
    std::vector<FieldEntry> out;
    std::vector<PathStep> path;
    const auto& sections = core.document.sections;
    for (size_t s = 0; s < sections.size(); ++s)
        for (size_t p = 0; p < sections[s].paragraphs.size(); ++p)
            collect_paragraph_fields(sections[s].paragraphs[p], path, s, p, out);
    return out;
}

// Follows the steps through the live model; an empty path yields `top` itself. The returned
// pointer refers into the paragraph vectors and is valid only until one of those on the way is
// resized or replaced.
std::expected<HwpParagraph*, std::string> resolve_field_path(HwpParagraph& top, const std::vector<PathStep>& path) {
    HwpParagraph* p = &top;
    for (const PathStep& step : path) {
        // An index past the controls becomes null, so it ends in the same message as a control of
        // the wrong kind.
        model::Control* c = step.control_index < p->controls.size() ? &p->controls[step.control_index] : nullptr;
        if (step.kind == PathStep::Kind::InTextBox) {
            model::ShapeObject* s = c ? c->shape() : nullptr;
            if (!s) return fail("예상된 Shape 컨트롤이 아님");
            model::DrawingObjAttr* d = s->drawing();
            if (!d || !d->text_box || step.paragraph_index >= d->text_box->paragraphs.size())
                return fail("중첩 필드 문단 위치 초과");
            p = &d->text_box->paragraphs[step.paragraph_index];
        } else {
            model::HwpTable* t = c ? c->table() : nullptr;
            if (!t) return fail("예상된 Table 컨트롤이 아님");
            if (step.cell_index >= t->cells.size() ||
                step.paragraph_index >= t->cells[step.cell_index].paragraphs.size())
                return fail("중첩 필드 문단 위치 초과");
            p = &t->cells[step.cell_index].paragraphs[step.paragraph_index];
        }
    }
    return p;
}

std::expected<void, std::string> set_field_text(std::vector<model::Section>& sections,
                                                const std::vector<PathStep>& path, uint64_t section_index,
                                                uint64_t paragraph_index, uint64_t range_index,
                                                std::string_view value_in) {
    if (section_index >= sections.size()) return fail("필드 문단 위치 초과");
    // The checks below run before the paragraph itself is touched, so a refused edit leaves its
    // text and positions as they were, though the section is already marked modified.
    sections[section_index].mark_modified();
    auto& paras = sections[section_index].paragraphs;
    if (paragraph_index >= paras.size()) return fail("필드 문단 위치 초과");
    auto target = resolve_field_path(paras[paragraph_index], path);
    if (!target) return fail(target.error());
    HwpParagraph& p = **target;
    if (range_index >= p.field_ranges.size()) return fail("field_range 인덱스 초과");
    // A copy, because the range in the paragraph is rewritten further down while s, e and c must
    // keep the old values throughout.
    const model::FieldRange range = p.field_ranges[range_index];
    const size_t s = range.start_char_idx;
    const size_t e = range.end_char_idx;
    const size_t c = range.control_idx;
    const std::u32string chars = base::utf8_to_utf32(p.text);
    // s and e index both the characters and their offsets, so the two must have equal length.
    if (e < s || e > chars.size() || chars.size() != p.char_offsets.size())
        return fail("필드 텍스트 범위가 올바르지 않습니다");

    const std::vector<size_t> positions = text::control_char_indices(p);
    // A control strictly inside the range would be lost with the text, so the edit is refused.
    // Controls at either edge are outside it, and the field's own control is skipped.
    for (size_t i = 0; i < p.controls.size(); ++i) {
        if (i == c) continue;
        const size_t at = control_index_of(p, i, positions);
        if (at != std::numeric_limits<size_t>::max() && s < at && at < e)
            return fail("개체나 중첩 필드를 포함한 필드는 직접 편집해 주세요");
    }
    if (overlapping_field_range(p, range_index, s, e)) return fail("개체나 중첩 필드를 포함한 필드는 직접 편집해 주세요");

    // Invalid UTF-8 is repaired before anything is measured, so the units, the offsets and the
    // stored text come from the same characters.
    const std::string value = base::is_valid_utf8(value_in) ? std::string(value_in) : base::utf8_lossy(value_in);
    const std::u32string new_chars = base::utf8_to_utf32(value);
    uint64_t u_old = 0;
    for (size_t i = s; i < e; ++i) u_old += model::paragraph_units(chars[i]);
    const uint64_t u_new = utf16_units(value);
    // Replacing "ab" by "a", a tab and "c" gives u_old = 2, u_new = 10 and delta = 8, the amount
    // that positions behind the field move.
    const int64_t delta = static_cast<int64_t>(u_new) - static_cast<int64_t>(u_old);

    uint32_t start_pos = 0;
    if (s < e) {
        start_pos = p.char_offsets[s];
    } else {
        // An empty field has no character whose offset could be used, so its start is found
        // backwards from what follows: the next character or the paragraph end, less the marks of
        // later controls and empty fields at s, less 8 for this field's own end. For "ab" at 0 and
        // 1 with an empty field behind it, the end is 18 and the start 18 - 8 = 10, right after
        // the field's control mark.
        const uint64_t f = s < p.char_offsets.size() ? p.char_offsets[s] : paragraph_end_position(p);
        const uint64_t g = 8 * count_controls_at(p, c, s, positions) + 8 * count_empty_fields_at(p, c, s) + 8;
        start_pos = g > f ? 0 : static_cast<uint32_t>(f - g);
    }

    // Text.
    const size_t b0 = base::utf8_offset_of_char(p.text, s);
    // Both byte offsets must be taken from the old text, before the replacement changes its
    // length.
    const size_t b1 = base::utf8_offset_of_char(p.text, e);
    p.text.replace(b0, b1 - b0, value);

    // Character offsets.
    std::vector<uint32_t> offsets(p.char_offsets.begin(), p.char_offsets.begin() + static_cast<std::ptrdiff_t>(s));
    // New characters get running positions from start_pos and the tail shifts by delta. With
    // offsets 8, 9, 18 and the first two characters replaced by "a", a tab and "c", the result is
    // 8, 9, 17 and then 18 + 8 = 26, which leaves room for the field end at 18.
    uint64_t at = start_pos;
    for (char32_t ch : new_chars) {
        offsets.push_back(clamp_u32(static_cast<int64_t>(at)));
        at += model::paragraph_units(ch);
    }
    for (size_t i = e; i < p.char_offsets.size(); ++i) offsets.push_back(clamp_u32(int64_t{p.char_offsets[i]} + delta));
    p.char_offsets = std::move(offsets);

    // Tab groups follow the tabs of the text.
    if (!p.tab_ext.empty()) {
        // Tab entries are matched to tabs by order, so those of the replaced tabs are removed at
        // their place and default ones are inserted for the new tabs. If the list has fewer
        // entries than the tabs up to e, the match is unknown and it stays untouched.
        size_t tabs_before = 0, tabs_in = 0;
        for (size_t i = 0; i < e; ++i)
            if (chars[i] == U'\t') ++(i < s ? tabs_before : tabs_in);
        const size_t new_tabs = static_cast<size_t>(std::count(new_chars.begin(), new_chars.end(), U'\t'));
        if (tabs_before + tabs_in <= p.tab_ext.size()) {
            auto first = p.tab_ext.begin() + static_cast<std::ptrdiff_t>(tabs_before);
            first = p.tab_ext.erase(first, first + static_cast<std::ptrdiff_t>(tabs_in));
            p.tab_ext.insert(first, new_tabs, model::TabExt{});
        }
    }

    // Stored positions.
    const uint64_t end_pos = uint64_t{start_pos} + u_old;
    // A start of 0 is the head of the paragraph and must stay; an insertion into an empty field at
    // position 0 would otherwise push the first run, or below it the first line, away from the
    // start.
    for (auto& cs : p.char_shapes)
        if (cs.start != 0) cs.start = moved(cs.start, start_pos, end_pos, delta);
    for (auto& ls : p.line_segs)
        if (ls.text_start != 0) ls.text_start = moved(ls.text_start, start_pos, end_pos, delta);
    for (auto& rt : p.range_tags) {
        rt.start = moved(rt.start, start_pos, end_pos, delta);
        rt.end = moved(rt.end, start_pos, end_pos, delta);
    }
    // The count never falls below 1, the unit of the paragraph end.
    p.char_count = std::max<uint32_t>(1, clamp_u32(int64_t{p.char_count} + delta));
    p.has_para_text = true;

    // Character indexes of the field ranges and stray field ends.
    const size_t n = new_chars.size();
    // j is the change in characters, not units: [2,5) replaced by one character gives 1 + 2 - 5 =
    // -2, so a range starting at 5 then starts at 3.
    const int64_t j = static_cast<int64_t>(n) + static_cast<int64_t>(s) - static_cast<int64_t>(e);
    auto shift = [j](size_t x) { return static_cast<size_t>(std::max<int64_t>(0, static_cast<int64_t>(x) + j)); };
    for (size_t i = 0; i < p.field_ranges.size(); ++i) {
        auto& r = p.field_ranges[i];
        if (i == range_index) {
            r.end_char_idx = s + n;
            continue;
        }
        // Overlaps were refused above, so a range that starts before e also ends at or before s
        // and keeps its indexes.
        if (r.start_char_idx < e) continue;
        // Empty fields at the same index are told apart by control order. With two at 4, filling
        // the first with three characters makes it [4,7) and moves the second to 7; filling the
        // second leaves the first at 4.
        if (s == e && r.start_char_idx == s && r.control_idx <= c) continue;
        r.start_char_idx = shift(r.start_char_idx);
        r.end_char_idx = shift(r.end_char_idx);
    }
    for (auto& m : p.field_end_markers)
        if (m.char_position >= e) m.char_position = shift(m.char_position);

    if (c < p.controls.size()) {
        if (model::Field* f = p.controls[c].field()) {
            // The flag is set in the model and copied into the kept XML so that both say the same.
            // If the XML cannot be edited, it stays as it was.
            f->attr |= 0x8000u;
            if (f->hwpx_texts[1])
                if (auto xml = set_prop_parameter(*f->hwpx_texts[1], f->attr)) f->hwpx_texts[1] = std::move(*xml);
        }
    }
    // Runs last, as it reads the new text, offsets and range indexes.
    recompute_char_count(p);
    return {};
}

// Splices the number into the original string instead of writing the XML anew, so the text around
// the edit is copied byte for byte. It handles a Prop element with content, an empty Prop element,
// and a missing one, which is added before the root ends. A read error, an end of input before
// that point or a self-closing root gives nothing.
std::optional<std::string> set_prop_parameter(std::string_view xml, uint32_t value) {
    platform::XmlReader reader(xml);
    const std::string number = std::to_string(value);
    std::optional<platform::XmlEvent> root;
    size_t level = 0;
    size_t children = 0;
    std::optional<size_t> prop_content;  // where the text of a Prop start tag begins
    for (;;) {
        auto ev = reader.next();
        if (!ev) return std::nullopt;
        const platform::XmlEvent& e = *ev;
        if (e.kind == platform::XmlEventKind::Eof) return std::nullopt;
        if (!root) {
            if (e.kind == platform::XmlEventKind::Empty) return std::nullopt;
            if (e.kind == platform::XmlEventKind::Start) {
                root = e;
                level = 1;
            }
            continue;
        }
        // Compares the local name, so a namespace prefix does not matter. An unreadable attribute
        // before the name counts as no match.
        const auto is_prop = [&]() {
            if (e.local_name() != "integerParam") return false;
            for (auto a : e.attributes()) {
                if (!a) return false;
                if (a->name == "name") {
                    auto v = a->value();
                    return v && *v == "Prop";
                }
            }
            return false;
        };
        switch (e.kind) {
            case platform::XmlEventKind::Start:
                // Level 1 means directly inside the root. Deeper parameters of the same name are
                // neither counted nor changed, and the first direct match wins.
                if (level == 1) {
                    ++children;
                    if (!prop_content && is_prop()) prop_content = e.end;
                }
                ++level;
                break;
            case platform::XmlEventKind::Empty:
                if (level == 1) {
                    ++children;
                    if (!prop_content && is_prop()) {
                        // The closing "/>" is cut off and the element opened up: with value 9,
                        // <integerParam name="Prop"/> becomes <integerParam
                        // name="Prop">9</integerParam>.
                        if (!e.raw.ends_with("/>")) return std::nullopt;
                        std::string out(xml.substr(0, e.begin));
                        out += e.raw.substr(0, e.raw.size() - 2);
                        out += ">" + number + "</" + std::string(e.name) + ">";
                        out += xml.substr(e.end);
                        return out;
                    }
                }
                break;
            case platform::XmlEventKind::End:
                --level;
                // Once Prop has been opened, the first end tag that returns to level 1 is its own.
                // Whatever stood between its tags is replaced by the number.
                if (level == 1 && prop_content) {
                    std::string out(xml.substr(0, *prop_content));
                    out += number;
                    out += xml.substr(e.begin);
                    return out;
                }
                if (level == 0) {
                    // No Prop parameter: rebuild the root start tag with one
                    // more child and add the parameter before the root ends.
                    std::string out = "<" + std::string(root->name);
                    for (auto a : root->attributes()) {
                        if (!a) return std::nullopt;
                        // The old cnt is dropped here and a fresh one appended from the children
                        // counted: two children give cnt="3". The other attributes keep their raw
                        // value and quote character.
                        if (a->name == "cnt") continue;
                        out += " " + std::string(a->name) + "=" + a->quote + std::string(a->raw_value) + a->quote;
                    }
                    out += fmt::format(" cnt=\"{}\">", children + 1);
                    out += xml.substr(root->end, e.begin - root->end);
                    // The added element takes the root's prefix, so it lands in the same namespace
                    // as the root.
                    const std::string prefix = root->prefix().empty() ? "" : std::string(root->prefix()) + ":";
                    out += fmt::format("<{0}integerParam name=\"Prop\">{1}</{0}integerParam>", prefix, number);
                    out += xml.substr(e.begin);
                    return out;
                }
                break;
            default: break;
        }
    }
}

std::expected<std::string, DocumentCoreError> set_field_value_by_name(DocumentCore& core, std::string_view name,
                                                                      std::string_view value) {
    // The entries are copies made before the edit. `entry` points into this vector, which
    // therefore must outlive its use, and it still supplies the old value after the text has
    // changed.
    const std::vector<FieldEntry> entries = collect_fields(core);
    const FieldEntry* entry = nullptr;
    for (const auto& e : entries) {
        if (e.field.field_type != model::FieldType::ClickHere) continue;
        auto n = model::field_control_name(e.field);
        if (n && *n == name) {
            entry = &e;
            break;
        }
    }
    if (!entry) return field_error(fmt::format("필드 이름 '{}' 없음", name));

    auto& sections = core.document.sections;
    // ctrl_id 0 with a path ending in a cell is how collect_paragraph_fields marks a named cell.
    // Such an entry has no field range, so it cannot go through set_field_text.
    const bool named_cell =
        entry->field.ctrl_id == 0 && !entry->path.empty() && entry->path.back().kind == PathStep::Kind::InCell;
    if (named_cell) {
        if (entry->section_index >= sections.size()) return field_error("구역 초과");
        auto& paras = sections[entry->section_index].paragraphs;
        if (entry->paragraph_index >= paras.size()) return field_error("문단 초과");
        // The last step names the cell itself, so only the steps before it are resolved, giving
        // the paragraph that holds the table.
        auto holder = paragraph_holding_last_step(paras[entry->paragraph_index], entry->path);
        if (!holder) return field_error(holder.error());
        const PathStep& last = entry->path.back();
        model::HwpTable* t =
            last.control_index < (*holder)->controls.size() ? (*holder)->controls[last.control_index].table() : nullptr;
        if (!t) return field_error("컨트롤이 표가 아님");
        if (last.cell_index >= t->cells.size()) return field_error("셀 인덱스 초과");
        auto& cell = t->cells[last.cell_index];
        if (!cell.paragraphs.empty()) {
            const std::string clean = base::is_valid_utf8(value) ? std::string(value) : base::utf8_lossy(value);
            write_named_cell_text(cell.paragraphs.front(), clean);
        }
    } else {
        auto r = set_field_text(sections, entry->path, entry->section_index, entry->paragraph_index,
                                entry->field_range_index, value);
        if (!r) return field_error(r.error());
    }
    sections[entry->section_index].mark_modified();
    // The text is already in place at this point; an error from the layout is returned without
    // undoing the edit.
    if (auto err = refresh_after_field_edit(core, entry->path, entry->section_index, entry->paragraph_index))
        return field_error(*err);
    return fmt::format("{{\"ok\":true,\"fieldId\":{},\"oldValue\":{},\"newValue\":{}}}", entry->field.id,
                       json_quote(entry->value), json_quote(value));
}

}  // namespace drel::core

#include "document_core/load_passes.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <type_traits>

#include "base/utf.h"
#include "renderer/pagination/control_position.h"

namespace drel::core {

namespace {

using ParagraphList = std::vector<model::HwpParagraph>;

// The paragraph lists of a drawing object in walk order: group children
// first (depth first), then the group's caption; for other kinds their own
// list, text box and caption.
void collect_shape_lists(model::ShapeObject& root, std::vector<ParagraphList*>& out) {
    struct Frame {
        model::ShapeObject* shape;
        size_t next_child;
    };
    std::vector<Frame> stack{{&root, 0}};
    while (!stack.empty()) {
        Frame& f = stack.back();
        model::ShapeObject& s = *f.shape;
        if (auto* g = s.get_if<model::GroupShape>()) {
            if (f.next_child < g->children.size()) {
                model::ShapeObject* child = &g->children[f.next_child++];
                stack.push_back({child, 0});
                continue;
            }
            if (g->caption) out.push_back(&g->caption->paragraphs);
            stack.pop_back();
            continue;
        }
        if (auto* c = s.get_if<model::ChartShape>(); c && c->paragraphs) out.push_back(&*c->paragraphs);
        if (auto* o = s.get_if<model::OleShape>(); o && o->paragraphs) out.push_back(&*o->paragraphs);
        if (auto* d = s.drawing(); d && d->text_box) out.push_back(&d->text_box->paragraphs);
        if (auto* cap = s.caption()) out.push_back(&cap->paragraphs);
        stack.pop_back();
    }
}

void collect_control_lists(model::Control& c, std::vector<ParagraphList*>& out) {
    using K = model::ControlKind;
    switch (c.kind()) {
        case K::Table: {
            auto* t = c.table();
            for (auto& cell : t->cells) out.push_back(&cell.paragraphs);
            if (t->caption) out.push_back(&t->caption->paragraphs);
            break;
        }
        case K::Shape: collect_shape_lists(*c.shape(), out); break;
        case K::Picture:
            if (auto& cap = c.picture()->caption) out.push_back(&cap->paragraphs);
            break;
        case K::Header:
        case K::Footer: out.push_back(&c.header_footer()->paragraphs); break;
        case K::Footnote:
        case K::Endnote: out.push_back(&c.note()->paragraphs); break;
        case K::HiddenComment: out.push_back(&c.hidden_comment()->paragraphs); break;
        case K::Field:
            if (!c.field()->memo_paragraphs.empty()) out.push_back(&c.field()->memo_paragraphs);
            break;
        default: break;
    }
}

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::u32string_view trim_trailing_white_space(std::u32string_view s) {
    while (!s.empty() && is_white_space(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

void for_each_paragraph_preorder(ParagraphList& paragraphs, model::ParagraphVisitor visit) {
    struct Frame {
        ParagraphList* list;
        size_t next;
    };
    std::vector<Frame> stack{{&paragraphs, 0}};
    std::vector<ParagraphList*> children;
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next >= f.list->size()) {
            stack.pop_back();
            continue;
        }
        model::HwpParagraph& p = (*f.list)[f.next++];
        visit(p);
        children.clear();
        for (auto& c : p.controls) collect_control_lists(c, children);
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back({*it, 0});
    }
}

void clear_excess_line_segs(model::HwpParagraph& paragraph) {
    const uint64_t n = paragraph.line_segs.size();
    if (n > 64 && n > uint64_t{paragraph.char_count} + 64) paragraph.line_segs.clear();
}

void clear_click_here_guide_text(model::HwpParagraph& paragraph) {
    std::u32string chars;
    bool chars_ready = false;
    std::vector<std::pair<size_t, size_t>> marked;
    for (const auto& range : paragraph.field_ranges) {
        if (range.start_char_idx >= range.end_char_idx || range.control_idx >= paragraph.controls.size()) continue;
        const model::Field* field = paragraph.controls[range.control_idx].field();
        if (!field || field->field_type != model::FieldType::ClickHere || (field->attr & 0x8000)) continue;
        auto guide = model::field_command_value(*field, "Direction:");
        if (!guide) continue;
        if (!chars_ready) {
            chars = base::utf8_to_utf32(paragraph.text);
            chars_ready = true;
        }
        if (chars.size() < range.end_char_idx) continue;
        std::u32string_view span(chars.data() + range.start_char_idx, range.end_char_idx - range.start_char_idx);
        std::u32string want = base::utf8_to_utf32(*guide);
        if (trim_trailing_white_space(span) == want || span == want)
            marked.emplace_back(range.start_char_idx, range.end_char_idx);
    }
    for (auto it = marked.rbegin(); it != marked.rend(); ++it)
        paragraph.delete_text_range(it->first, it->second - it->first);
}

namespace {

// The guide text of range `r` when it names an untouched click-here field
// left empty.
std::optional<std::string> emptied_guide(const model::HwpParagraph& p, const model::FieldRange& r) {
    if (r.start_char_idx != r.end_char_idx || r.control_idx >= p.controls.size()) return std::nullopt;
    const model::Field* field = p.controls[r.control_idx].field();
    if (!field || field->field_type != model::FieldType::ClickHere || (field->attr & 0x8000)) return std::nullopt;
    auto guide = model::field_command_value(*field, "Direction:");
    if (!guide || guide->empty() || r.start_char_idx > p.text_char_count()) return std::nullopt;
    return guide;
}

uint32_t add_units(uint32_t v, uint64_t d) { return uint32_t(std::min<uint64_t>(uint64_t(v) + d, UINT32_MAX)); }

// Where the text of range `r`'s field starts: right after the slot of the
// field's begin, which follows the end of the character before it, the
// slots of the controls before it there and the ends of the fields with
// text that close there (an empty field begun before it there holds it, see
// fill_field). A paragraph without text holds every control at its start.
uint32_t field_text_position(const model::HwpParagraph& p, const model::FieldRange& r) {
    const size_t i = r.start_char_idx;
    const size_t t = r.control_idx;
    if (!p.text.empty() && p.char_offsets.size() < p.text_char_count()) return p.utf16_position_of_char(i);
    uint64_t at = 0;
    if (i > 0) {
        size_t byte = base::utf8_offset_of_char(p.text, i - 1);
        at = uint64_t(p.char_offsets[i - 1]) + model::paragraph_units(base::decode_utf8(p.text, byte));
    }
    const std::vector<size_t> places =
        p.text.empty() ? std::vector<size_t>(p.controls.size(), 0) : text::control_char_indices(p);
    for (size_t c = 0; c < t && c < places.size(); ++c) at += 8 * (places[c] == i);
    for (const auto& q : p.field_ranges) at += 8 * (q.control_idx < t && q.end_char_idx == i && q.start_char_idx < i);
    return add_units(0, at + 8);
}

// Inserts `guide` into the empty field of range `r` at `u` (UTF-16). A field
// with text that ends where it begins stays before it; a field begun after
// it there moves on with the text after it; an empty one begun before it
// there holds it, as the writer writes such a field: its end after every
// begin at that place. The ranges are filled in list order, the order of
// their ends, so of two empty fields side by side the first is filled
// first and the second then follows its text. A character-shape run, line
// or range tag that starts at `u` started at the guide text, and does again.
void fill_field(model::HwpParagraph& p, size_t r, uint32_t u, std::string_view guide) {
    const model::FieldRange target = p.field_ranges[r];
    const size_t i = target.start_char_idx;
    const size_t t = target.control_idx;
    std::vector<model::FieldRange> ranges = p.field_ranges.vec();
    std::vector<model::FieldEndMarker> markers = p.field_end_markers.vec();
    std::vector<model::CharShapeRef> runs(p.char_shapes.begin(), p.char_shapes.end());
    std::vector<model::LineSeg> lines = p.line_segs;
    std::vector<model::RangeTag> tags = p.range_tags.vec();
    const uint32_t units_before = p.char_count;
    const size_t chars_before = p.text_char_count();

    p.insert_text_utf16(i, u, guide);
    const size_t w = p.text_char_count() - chars_before;
    const uint64_t d = uint64_t(p.char_count) - units_before;

    for (size_t k = 0; k < ranges.size(); ++k) {
        model::FieldRange& q = ranges[k];
        if (k == r) {
            q.end_char_idx = i + w;
            continue;
        }
        const bool empty_here = q.start_char_idx == i && q.end_char_idx == i;
        if (q.start_char_idx > i || (q.start_char_idx == i && q.control_idx > t)) q.start_char_idx += w;
        if (q.end_char_idx > i || empty_here) q.end_char_idx += w;
    }
    for (auto& m : markers)
        if (m.char_position > i) m.char_position += w;
    bool first_at_u = true;
    for (auto& run : runs) {
        if (run.start == u && first_at_u) {
            first_at_u = false;
        } else if (run.start >= u) {
            run.start = add_units(run.start, d);
        }
    }
    for (auto& l : lines)
        if (l.text_start > u) l.text_start = add_units(l.text_start, d);
    for (auto& tag : tags) {
        if (tag.start > u) tag.start = add_units(tag.start, d);
        if (tag.end >= u) tag.end = add_units(tag.end, d);
    }
    p.field_ranges = std::move(ranges);
    p.field_end_markers = std::move(markers);
    p.char_shapes.assign(runs.begin(), runs.end());
    p.line_segs = std::move(lines);
    p.range_tags = std::move(tags);
}

template <class Paragraph, class Visit>
void walk_guide_paragraphs(std::span<Paragraph> paragraphs, Visit&& visit) {
    using Table = std::conditional_t<std::is_const_v<Paragraph>, const model::HwpTable, model::HwpTable>;
    struct Frame {
        Table* table;
        size_t cell;
        size_t paragraph;
    };
    std::vector<Frame> stack;
    // A paragraph's tables are walked in order, before the paragraph after it.
    auto push_tables = [&](Paragraph& p) {
        const size_t from = stack.size();
        for (auto& c : p.controls)
            if (Table* t = c.table()) stack.push_back({t, 0, 0});
        std::reverse(stack.begin() + std::ptrdiff_t(from), stack.end());
    };
    for (Paragraph& p : paragraphs) {
        visit(p);
        push_tables(p);
        while (!stack.empty()) {
            Frame& f = stack.back();
            if (f.cell >= f.table->cells.size()) {
                stack.pop_back();
                continue;
            }
            auto& cell_paragraphs = f.table->cells[f.cell].paragraphs;
            if (f.paragraph >= cell_paragraphs.size()) {
                ++f.cell;
                f.paragraph = 0;
                continue;
            }
            Paragraph& q = cell_paragraphs[f.paragraph++];
            visit(q);
            push_tables(q);
        }
    }
}

}  // namespace

void for_each_click_here_guide_paragraph(std::vector<model::HwpParagraph>& paragraphs,
                                         model::ParagraphVisitor visit) {
    walk_guide_paragraphs(std::span<model::HwpParagraph>(paragraphs), visit);
}

void for_each_click_here_guide_paragraph(const std::vector<model::HwpParagraph>& paragraphs,
                                         model::ConstParagraphVisitor visit) {
    walk_guide_paragraphs(std::span<const model::HwpParagraph>(paragraphs), visit);
}

size_t emptied_click_here_fields(const model::HwpParagraph& paragraph) {
    size_t n = 0;
    for (const auto& r : paragraph.field_ranges) n += emptied_guide(paragraph, r).has_value();
    return n;
}

size_t restore_click_here_guide_text(model::HwpParagraph& paragraph) {
    size_t filled = 0;
    // Each insertion moves the ranges after it; the list keeps its order.
    for (size_t r = 0; r < paragraph.field_ranges.size(); ++r) {
        const auto guide = emptied_guide(paragraph, paragraph.field_ranges[r]);
        if (!guide) continue;
        fill_field(paragraph, r, field_text_position(paragraph, paragraph.field_ranges[r]), *guide);
        ++filled;
    }
    return filled;
}

}  // namespace drel::core

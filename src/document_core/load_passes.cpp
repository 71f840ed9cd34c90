#include "document_core/load_passes.h"

#include <algorithm>
#include <string_view>

#include "base/utf.h"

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

void clear_click_here_guide_text_in_table(model::HwpTable& table) {
    // Tables are handled in document order: a nested table right after the
    // paragraph that holds it.
    struct Frame {
        model::HwpTable* table;
        size_t cell;
        size_t paragraph;
    };
    std::vector<Frame> stack{{&table, 0, 0}};
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.cell >= f.table->cells.size()) {
            stack.pop_back();
            continue;
        }
        auto& paras = f.table->cells[f.cell].paragraphs;
        if (f.paragraph >= paras.size()) {
            ++f.cell;
            f.paragraph = 0;
            continue;
        }
        model::HwpParagraph& p = paras[f.paragraph++];
        clear_click_here_guide_text(p);
        std::vector<model::HwpTable*> nested;
        for (auto& c : p.controls)
            if (auto* t = c.table()) nested.push_back(t);
        for (auto it = nested.rbegin(); it != nested.rend(); ++it) stack.push_back({*it, 0, 0});
    }
}

}  // namespace drel::core

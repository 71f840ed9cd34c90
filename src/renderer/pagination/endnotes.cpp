#include "renderer/pagination/endnotes.h"

#include "model/shape.h"

namespace drel::text {
namespace {

// Tables nested deeper than this are not searched (the readers bound nesting
// well below it).
constexpr size_t kMaxNoteDepth = 64;

void collect_in(std::span<const model::HwpParagraph> paragraphs, EndnoteRef& at, size_t depth,
                std::vector<EndnoteRef>& out) {
    for (size_t p = 0; p < paragraphs.size(); ++p) {
        if (at.path.empty())
            at.para_index = p;
        else
            at.path.back().para_index = p;
        const auto& controls = paragraphs[p].controls;
        for (size_t c = 0; c < controls.size(); ++c) {
            const model::Control& ctrl = controls[c];
            if (ctrl.kind() == model::ControlKind::Endnote) {
                if (const model::Note* n = ctrl.note()) {
                    EndnoteRef ref = at;
                    ref.control_index = c;
                    ref.number = n->number;
                    out.push_back(std::move(ref));
                }
                continue;
            }
            if (depth >= kMaxNoteDepth) continue;
            if (const model::HwpTable* t = ctrl.table()) {
                for (size_t ci = 0; ci < t->cells.size(); ++ci) {
                    at.path.push_back(NotePathStep{c, ci, 0, false});
                    collect_in(t->cells[ci].paragraphs, at, depth + 1, out);
                    at.path.pop_back();
                }
            } else if (const model::ShapeObject* s = ctrl.shape()) {
                const model::DrawingObjAttr* d = s->drawing();
                if (d && d->text_box) {
                    at.path.push_back(NotePathStep{c, 0, 0, true});
                    collect_in(d->text_box->paragraphs, at, depth + 1, out);
                    at.path.pop_back();
                }
            }
        }
    }
}

}  // namespace

std::vector<EndnoteRef> collect_endnotes(std::span<const model::HwpParagraph> paragraphs, size_t section_index) {
    std::vector<EndnoteRef> out;
    EndnoteRef at;
    at.section_index = section_index;
    collect_in(paragraphs, at, 0, out);
    return out;
}

const model::Note* resolve_endnote(const EndnoteRef& ref, std::span<const model::HwpParagraph> paragraphs) {
    if (ref.para_index >= paragraphs.size()) return nullptr;
    const model::HwpParagraph* p = &paragraphs[ref.para_index];
    for (const NotePathStep& step : ref.path) {
        if (step.control_index >= p->controls.size()) return nullptr;
        const model::Control& c = p->controls[step.control_index];
        const std::vector<model::HwpParagraph>* list = nullptr;
        if (step.text_box) {
            const model::ShapeObject* s = c.shape();
            const model::DrawingObjAttr* d = s ? s->drawing() : nullptr;
            if (d && d->text_box) list = &d->text_box->paragraphs;
        } else if (const model::HwpTable* t = c.table(); t && step.cell_index < t->cells.size()) {
            list = &t->cells[step.cell_index].paragraphs;
        }
        if (!list || step.para_index >= list->size()) return nullptr;
        p = &(*list)[step.para_index];
    }
    if (ref.control_index >= p->controls.size()) return nullptr;
    const model::Control& c = p->controls[ref.control_index];
    return c.kind() == model::ControlKind::Endnote ? c.note() : nullptr;
}

}  // namespace drel::text

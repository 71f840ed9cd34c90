/*
 * Calls a visitor on paragraphs and on those nested in their controls, such as table cells, notes,
 * captions and text boxes. An explicit stack replaces recursion: run() pops a step and pushes
 * steps for what lies one level down, so deep nesting costs heap, not call stack. Nested
 * paragraphs come before the one that holds them: a paragraph with a table of cells A and B and
 * caption C gives A, B, C, then itself. Steps are raw pointers into the document, so a visitor
 * must not add or remove elements in a vector that has steps pending.
 */
#include "model/walk.h"

#include "model/document.h"

namespace drel::model {

namespace {

// One pending step of the walk. Steps are pushed in reverse so that they are
// taken in document order.
template <bool Const>
struct Walker {
    template <class T>
    using Ref = std::conditional_t<Const, const T, T>;
    using Para = Ref<HwpParagraph>;
    using List = Ref<std::vector<HwpParagraph>>;
    using Visitor = std::conditional_t<Const, ConstParagraphVisitor, ParagraphVisitor>;

    enum class Kind : uint8_t { Visit, Expand, ExpandList, ExpandShape, ExpandControl };
    // The real type of item follows from kind: a paragraph for Visit and Expand, a paragraph list
    // for ExpandList, a ShapeObject or Control for the other two. The compiler can't catch a wrong
    // pairing.
    struct Step {
        Kind kind;
        void* item;
    };

    std::vector<Step> stack;

    // Drops const so that both walkers can use the same untyped pointer; run() casts back to the
    // Ref type, which restores const in the const walk.
    static void* erase(const void* p) { return const_cast<void*>(p); }

    void push_list(List& list) {
        if (!list.empty()) stack.push_back({Kind::ExpandList, erase(&list)});
    }
    // In the mutable walker the cast gives back write access to a caption whose owner is mutable;
    // in the const one List is const already.
    void push_caption(const std::optional<Caption>& caption) {
        if (caption) push_list(const_cast<List&>(caption->paragraphs));
    }

    // Lists of a control, pushed in reverse of their walk order.
    void push_control(Ref<Control>& c) {
        switch (c.kind()) {
            case ControlKind::SectionDef: {
                auto& pages = c.section_def()->master_pages;
                for (size_t i = pages.size(); i-- > 0;) push_list(pages[i].paragraphs);
                break;
            }
            case ControlKind::Table: {
                auto& t = *c.table();
                push_caption(t.caption);
                for (size_t i = t.cells.size(); i-- > 0;) push_list(t.cells[i].paragraphs);
                break;
            }
            case ControlKind::Shape:
                stack.push_back({Kind::ExpandShape, erase(c.shape())});
                break;
            case ControlKind::Picture:
                push_caption(c.picture()->caption);
                break;
            case ControlKind::Header:
            case ControlKind::Footer:
                push_list(c.header_footer()->paragraphs);
                break;
            case ControlKind::Footnote:
            case ControlKind::Endnote:
                push_list(c.note()->paragraphs);
                break;
            case ControlKind::HiddenComment:
                push_list(c.hidden_comment()->paragraphs);
                break;
            case ControlKind::Equation:
                push_caption(c.equation()->caption);
                break;
            case ControlKind::Field:
                push_list(c.field()->memo_paragraphs);
                break;
            // Other kinds add no steps. A new kind that holds paragraphs needs its own case, or
            // the walk silently passes over them.
            default:
                break;
        }
    }

    void push_drawing(Ref<DrawingObjAttr>& d) {
        push_caption(d.caption);
        if (d.text_box) push_list(d.text_box->paragraphs);
    }

    // Lists of a drawing object, pushed in reverse of their walk order.
    void push_shape(Ref<ShapeObject>& s) {
        switch (s.kind()) {
            case ShapeKind::Group: {
                auto& g = *s.template get_if<GroupShape>();
                push_caption(g.caption);
                for (size_t i = g.children.size(); i-- > 0;) stack.push_back({Kind::ExpandShape, erase(&g.children[i])});
                break;
            }
            case ShapeKind::Picture:
                push_caption(s.template get_if<Picture>()->caption);
                break;
            case ShapeKind::Chart: {
                auto& ch = *s.template get_if<ChartShape>();
                // Pushed first, so the chart's own paragraphs are walked before its text box and
                // caption.
                push_drawing(ch.drawing);
                if (ch.paragraphs) push_list(*ch.paragraphs);
                break;
            }
            case ShapeKind::Ole: {
                auto& o = *s.template get_if<OleShape>();
                push_drawing(o.drawing);
                if (o.paragraphs) push_list(*o.paragraphs);
                break;
            }
            default:
                // drawing() is null for groups and pictures, so those two must keep their own
                // cases above.
                push_drawing(*s.drawing());
                break;
        }
    }

    void run(Visitor visit) {
        while (!stack.empty()) {
            // Copied before the pop, as the cases below push onto the same vector.
            const Step step = stack.back();
            stack.pop_back();
            switch (step.kind) {
                case Kind::Visit:
                    visit(*static_cast<Para*>(step.item));
                    break;
                case Kind::Expand: {
                    auto& p = *static_cast<Para*>(step.item);
                    // Lies under the control steps pushed next, so it is reached after everything
                    // inside them. By then no pending step points into this paragraph, and the
                    // visitor may change its controls.
                    stack.push_back({Kind::Visit, step.item});
                    for (size_t i = p.controls.size(); i-- > 0;) {
                        stack.push_back({Kind::ExpandControl, erase(&p.controls[i])});
                    }
                    break;
                }
                case Kind::ExpandList: {
                    auto& list = *static_cast<List*>(step.item);
                    for (size_t i = list.size(); i-- > 0;) stack.push_back({Kind::Expand, erase(&list[i])});
                    break;
                }
                case Kind::ExpandShape:
                    push_shape(*static_cast<Ref<ShapeObject>*>(step.item));
                    break;
                case Kind::ExpandControl:
                    push_control(*static_cast<Ref<Control>*>(step.item));
                    break;
            }
        }
    }
};

}  // namespace

void for_each_paragraph_deep(std::vector<HwpParagraph>& paragraphs, ParagraphVisitor visit) {
    Walker<false> w;
    w.push_list(paragraphs);
    w.run(visit);
}

void for_each_paragraph_deep(const std::vector<HwpParagraph>& paragraphs, ConstParagraphVisitor visit) {
    Walker<true> w;
    w.push_list(paragraphs);
    w.run(visit);
}

// Starts from the shape's contents, so the paragraph that holds the shape is not visited.
void for_each_shape_paragraph(ShapeObject& shape, ParagraphVisitor visit) {
    Walker<false> w;
    w.push_shape(shape);
    w.run(visit);
}

void for_each_shape_paragraph(const ShapeObject& shape, ConstParagraphVisitor visit) {
    Walker<true> w;
    w.push_shape(shape);
    w.run(visit);
}

void for_each_control_paragraph(Control& control, ParagraphVisitor visit) {
    Walker<false> w;
    w.push_control(control);
    w.run(visit);
}

void for_each_control_paragraph(const Control& control, ConstParagraphVisitor visit) {
    Walker<true> w;
    w.push_control(control);
    w.run(visit);
}

// Each section is walked to its end before the next one starts. The visitor must not add or remove
// sections while this loop iterates over them.
void for_each_document_paragraph(HwpDocument& doc, ParagraphVisitor visit) {
    for (Section& s : doc.sections) for_each_paragraph_deep(s.paragraphs, visit);
}

void for_each_document_paragraph(const HwpDocument& doc, ConstParagraphVisitor visit) {
    for (const Section& s : doc.sections) for_each_paragraph_deep(s.paragraphs, visit);
}

}  // namespace drel::model

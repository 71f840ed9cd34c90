#pragma once
// Depth-first walks over every paragraph of a paragraph list, including the
// paragraphs held inside controls at any depth.
//
// Order (post-order): for each paragraph, first the lists its controls hold,
// in control order — SectionDef: master pages; Table: cells in order, then
// the caption; Shape: the drawing object's lists (for_each_shape_paragraph);
// Picture: caption; Header, Footer, Footnote, Endnote, HiddenComment: their
// paragraphs; Equation: caption; Field: memo paragraphs — then the paragraph
// itself.
//
// The walks use an explicit stack, so nesting depth costs heap, not call
// stack. A visitor may change the paragraph it is given (its nested
// paragraphs were already visited) but must not add or remove paragraphs
// of lists that are still being walked.

#include <type_traits>
#include <utility>
#include <vector>

#include "model/paragraph.h"

namespace drel::model {

struct HwpDocument;

// A non-owning reference to a callable (valid for the duration of a call).
template <class Sig>
class FunctionRef;

template <class R, class... Args>
class FunctionRef<R(Args...)> {
public:
    template <class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef> && std::is_invocable_r_v<R, F&, Args...>)
    FunctionRef(F&& f)  // NOLINT: implicit by design
        : obj_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
          call_([](void* o, Args... args) -> R {
              return (*static_cast<std::remove_reference_t<F>*>(o))(std::forward<Args>(args)...);
          }) {}

    R operator()(Args... args) const { return call_(obj_, std::forward<Args>(args)...); }

private:
    void* obj_;
    R (*call_)(void*, Args...);
};

using ParagraphVisitor = FunctionRef<void(HwpParagraph&)>;
using ConstParagraphVisitor = FunctionRef<void(const HwpParagraph&)>;

void for_each_paragraph_deep(std::vector<HwpParagraph>& paragraphs, ParagraphVisitor visit);
void for_each_paragraph_deep(const std::vector<HwpParagraph>& paragraphs, ConstParagraphVisitor visit);

// The drawing-object part: Group — each child in order, then the group's
// caption; Picture — its caption; Chart, Ole — their own paragraph list,
// then text box and caption; plain shapes — text box, then caption.
void for_each_shape_paragraph(ShapeObject& shape, ParagraphVisitor visit);
void for_each_shape_paragraph(const ShapeObject& shape, ConstParagraphVisitor visit);

// Every paragraph list one control holds, walked deep (nothing for controls
// without paragraphs).
void for_each_control_paragraph(Control& control, ParagraphVisitor visit);
void for_each_control_paragraph(const Control& control, ConstParagraphVisitor visit);

// Every section's paragraphs, deep, in section order.
void for_each_document_paragraph(HwpDocument& doc, ParagraphVisitor visit);
void for_each_document_paragraph(const HwpDocument& doc, ConstParagraphVisitor visit);

}  // namespace drel::model

#pragma once
// Small typed views on controls and drawing objects, shared by measurement,
// pagination and header/footer placement. Each returns null when the control
// is of another kind.

#include "model/control.h"
#include "model/paragraph.h"
#include "model/shape.h"

namespace drel::text::ir {

using model::ControlKind;

inline const model::HwpTable* table(const model::Control& c) { return c.table(); }
inline const model::ShapeObject* shape(const model::Control& c) { return c.shape(); }
inline const model::Picture* picture(const model::Control& c) { return c.picture(); }
inline const model::Equation* equation(const model::Control& c) { return c.equation(); }
inline const model::Note* footnote(const model::Control& c) {
    return c.kind() == ControlKind::Footnote ? c.note() : nullptr;
}
inline const model::HeaderFooter* header(const model::Control& c) {
    return c.kind() == ControlKind::Header ? c.header_footer() : nullptr;
}
inline const model::HeaderFooter* footer(const model::Control& c) {
    return c.kind() == ControlKind::Footer ? c.header_footer() : nullptr;
}
inline const model::ColumnDef* column_def(const model::Control& c) { return c.column_def(); }
inline const model::NewNumber* new_number(const model::Control& c) { return c.new_number(); }
inline const model::PageHide* page_hide(const model::Control& c) { return c.page_hide(); }
inline const model::PageNumberPos* page_number_pos(const model::Control& c) { return c.page_number_pos(); }
inline const model::Field* field(const model::Control& c) { return c.field(); }

// An object set in front of the text or behind it, not in its line: it
// takes no room in the flow and stands where its offsets put it.
inline bool over_text(const model::CommonObjAttr& c) {
    return !c.treat_as_char &&
           (c.text_wrap == model::TextWrap::BehindText || c.text_wrap == model::TextWrap::InFrontOfText);
}

// Placement of any drawing object.
inline const model::CommonObjAttr& shape_common(const model::ShapeObject& s) { return s.common(); }
// The text box of a plain shape, chart or OLE object; null for groups and pictures.
inline const model::DrawText* shape_text_box(const model::ShapeObject& s) {
    const model::DrawingObjAttr* d = s.drawing();
    return d && d->text_box ? &*d->text_box : nullptr;
}
// A picture drawing object.
inline bool shape_is_picture(const model::ShapeObject& s) { return s.kind() == model::ShapeKind::Picture; }

}  // namespace drel::text::ir

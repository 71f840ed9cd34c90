#pragma once
// The reader of paragraph properties (`w:pPr`), wherever they occur:
// document defaults, styles, table-style formats, paragraphs of every story
// and change records.

#include "docx/read/theme_context.h"
#include "docx/xml.h"
#include "word/doc/model.h"

namespace tressel::docx {

struct ParagraphPropsRead {
    doc::ParaProps para;
    doc::CharProps mark;  // the paragraph mark's `w:rPr`
};

// The paragraph properties of a `w:pPr` with its mark's run properties:
// children in order, a later child wins, unknown children ignored. Never
// sets the change records or the drop-cap font: the document reader owns
// those, and the section properties inside.
ParagraphPropsRead read_paragraph_properties(const ThemeContext& ctx, const XmlElement& ppr);

}  // namespace tressel::docx

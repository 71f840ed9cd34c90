#pragma once
// Paragraph passes the document-core load runs over a freshly read document.

#include <vector>

#include "model/model.h"
#include "model/walk.h"

namespace drel::core {

// Calls `visit` on every paragraph of the list and, right after each
// paragraph, on the lists its controls hold (table cells then caption, the
// lists of drawing objects, picture caption, header/footer/note and hidden
// comment paragraphs, field memo paragraphs). Master pages of a section
// definition control are not visited. Runs on an explicit stack.
void for_each_paragraph_preorder(std::vector<model::HwpParagraph>& paragraphs, model::ParagraphVisitor visit);

// Empties the line segments of a paragraph that has more than 64 of them and
// more than its character count + 64, so that composition makes new ones.
void clear_excess_line_segs(model::HwpParagraph& paragraph);

// Removes the guide text still standing in untouched click-here fields of
// the paragraph (field content bit 15 clear, text equal to the "Direction:"
// value, trailing white space ignored).
void clear_click_here_guide_text(model::HwpParagraph& paragraph);
// The same for every cell paragraph of a table, nested tables included.
void clear_click_here_guide_text_in_table(model::HwpTable& table);

}  // namespace drel::core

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

// The paragraphs whose guide texts the load clears, in its order: every
// paragraph of the list, each followed by the cell paragraphs of its tables
// (nested tables included). Captions, drawing objects, headers, footers,
// notes and master pages are not visited.
void for_each_click_here_guide_paragraph(std::vector<model::HwpParagraph>& paragraphs,
                                         model::ParagraphVisitor visit);
void for_each_click_here_guide_paragraph(const std::vector<model::HwpParagraph>& paragraphs,
                                         model::ConstParagraphVisitor visit);

// The click-here fields of the paragraph whose guide text the load took out:
// untouched (field content bit 15 clear), empty, with a "Direction:" value.
size_t emptied_click_here_fields(const model::HwpParagraph& paragraph);

// Puts the guide text back into those fields, as a file holds an untouched
// field: the text stands between the field's begin and end, in the character
// shape that starts there, and every position after it moves on. The
// inverse of clear_click_here_guide_text for a field it emptied. Returns the
// number of fields filled.
size_t restore_click_here_guide_text(model::HwpParagraph& paragraph);

}  // namespace drel::core

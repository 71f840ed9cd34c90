#pragma once
// Passes over a whole HWP 3 document after it is read.

#include <vector>

#include "model/document.h"

namespace drel::hwp3 {

// Gives the picture numbers in picture captions the number of their own
// picture, counting pictures in document order (table cells, table captions,
// headers and footers included; notes and drawings not).
void number_hwp3_picture_captions(model::HwpDocument& doc);

// Makes the bullets of the two legacy bulleted layouts visible: a paragraph
// of such a layout whose text starts with a space gets "○ " or "◦ " after
// that space; text-box paragraphs starting with a space get "○ ".
void normalize_hwp3_bullets(model::HwpDocument& doc);
void normalize_hwp3_bullet_text(model::HwpParagraph& para, const std::vector<model::ParaShape>& shapes);

}  // namespace drel::hwp3

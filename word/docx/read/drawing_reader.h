#pragma once
// The drawing reader of the stories: a `w:drawing`, `w:pict` or
// `w:object` into the inline objects that stand for it.

#include <cstddef>
#include <vector>

#include "docx/xml.h"
#include "word/doc/model.h"

namespace tressel::docx {

class StoryReader;

// The objects of one drawing element, in order; what the model cannot
// express is kept as markup (an `Opaque` object) and reported.
std::vector<doc::InlineObject> read_drawing_objects(StoryReader& story, const XmlElement& e, size_t depth);

}  // namespace tressel::docx

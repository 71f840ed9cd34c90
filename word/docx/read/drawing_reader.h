#pragma once
// The drawing reader of the stories: a `w:drawing`, `w:pict` or
// `w:object` into the inline objects that stand for it.

#include <cstddef>
#include <optional>
#include <vector>

#include "docx/xml.h"
#include "word/doc/model.h"

namespace tressel::docx {

class StoryReader;

// The objects of one drawing element, in order; what the model cannot
// express is kept as markup (an `Opaque` object) and reported.
std::vector<doc::InlineObject> read_drawing_objects(StoryReader& story, const XmlElement& e, size_t depth);

// The 3D model of an `mc:AlternateContent` whose first choice requiring the
// 3D model prefix (beside prefixes the reader takes anyway) holds one
// drawing of a model this system wrote; none otherwise, and the caller
// chooses a branch as usual.
std::optional<doc::InlineObject> read_model3d_choice(StoryReader& story, const XmlElement& alternate);

}  // namespace tressel::docx

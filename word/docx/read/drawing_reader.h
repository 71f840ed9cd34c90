#pragma once
// The drawing reader of the stories: a `w:drawing`, `w:pict` or
// `w:object` into the inline objects that stand for it.

#include <cstddef>
#include <optional>
#include <span>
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
// The objects of an `mc:AlternateContent` in a run whose branch to read
// holds nothing the model has a form of (a choice whose requirements the
// reader does not take, such as a 2016 chart or another 3D model; ink; a
// drawing that stays markup) while its fallback is one picture: that
// picture, carrying the whole alternate content (choices and fallback) as
// its kept markup, with the parts it names kept. A skipped choice that
// cannot be kept so is reported. None when the caller reads the branch as
// usual.
std::optional<std::vector<doc::InlineObject>> read_kept_alternate_content(StoryReader& story,
                                                                          const XmlElement& alternate, size_t depth);
// What a picture's `pic:spPr` gives its appearance: the outline, effects,
// geometry and corner (`theme` resolves scheme colours). The writer keeps
// the markup only while the picture still looks like this.
doc::PictureAppearance read_picture_properties(const XmlElement& sp_pr, float w, float h, std::span<const doc::Rgb> theme);
// The transparency (percent) an `a:blip`'s opacity gives; 0 without one.
float read_blip_transparency(const XmlElement& blip);

}  // namespace tressel::docx

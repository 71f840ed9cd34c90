// The plain shapes that form objects and character overlaps are drawn with.

#include "worker/hwp_to_word/context.h"

namespace mirn::hwp_to_word {

doc::obj::Shape make_simple_shape(float w, float h, doc::ShapeKind kind, std::optional<doc::Rgb> fill,
                                  std::optional<doc::Rgb> outline, std::optional<uint32_t> story) {
    doc::obj::Shape s;
    s.kind = kind;
    s.w = w;
    s.h = h;
    s.story = story;
    if (fill) s.fill = doc::SolidFill{*fill, 0.0f};
    s.stroke = outline;
    s.stroke_width = outline ? 0.6f : 0.0f;
    return s;
}

}  // namespace mirn::hwp_to_word

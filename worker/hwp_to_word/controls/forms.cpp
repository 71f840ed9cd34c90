// Form objects. Not carried into the word document yet: each is recorded
// as blocked, so the export refuses rather than losing the form. The plain
// shapes that forms and character overlaps are drawn with are built here.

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

Result<std::optional<doc::InlineObject>> convert_form_to_word(HwpToWordContext& ctx, const model::FormObject&) {
    record_item(ctx.report, "form/", "form", "blocked", "UNSUPPORTED_FORM");
    return std::optional<doc::InlineObject>{};
}

}  // namespace mirn::hwp_to_word

// The chart and OLE branches of the drawing conversion: the object itself,
// then its caption, as for every drawing object.

#include "worker/hwp_to_word/charts/charts.h"
#include "worker/hwp_to_word/drawing/drawing.h"

namespace mirn::hwp_to_word {

namespace {

// Converts a chart or an OLE object by running its inner conversion first and then handing the
// result to the caption step, which both kinds share. The inner result carries either the inline
// object or a reason code, and a reason code ends the work before the caption is looked at.
Result<std::optional<doc::InlineObject>> with_caption(HwpToWordContext& ctx, Result<doc::InlineObject> object,
                                                      const std::optional<model::Caption>& caption) {
    if (!object) return std::unexpected(std::move(object.error()));
    // The object is moved into the caption step, which returns the one to use from here on; an
    // object without a caption passes a null pointer.
    auto done = convert_caption_to_word(ctx, std::move(*object), caption ? &*caption : nullptr);
    if (!done) return std::unexpected(std::move(done.error()));
    return std::optional<doc::InlineObject>{std::move(*done)};
}

}  // namespace

Result<std::optional<doc::InlineObject>> convert_chart_object_to_word(HwpToWordContext& ctx, const model::ChartShape& chart,
                                                                      doc::Float placement) {
    return with_caption(ctx, convert_chart_object_to_word_inner(ctx, chart, placement), chart.drawing.caption);
}

Result<std::optional<doc::InlineObject>> convert_ole_object_to_word(HwpToWordContext& ctx, const model::OleShape& ole,
                                                                    doc::Float placement) {
    return with_caption(ctx, convert_ole_object_to_word_inner(ctx, ole, placement), ole.drawing.caption);
}

}  // namespace mirn::hwp_to_word

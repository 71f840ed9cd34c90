// Charts and OLE objects inside drawings. Not carried into the word
// document yet: each is recorded as blocked, so the export refuses rather
// than delivering a document without them.

#include "worker/hwp_to_word/drawing/drawing.h"

namespace mirn::hwp_to_word {

Result<std::optional<doc::InlineObject>> convert_chart_object_to_word(HwpToWordContext& ctx, const model::ChartShape&,
                                                                      doc::Float) {
    record_drawing_item(ctx.report, "chart", "blocked", "UNSUPPORTED_DRAWING");
    return std::optional<doc::InlineObject>{};
}

Result<std::optional<doc::InlineObject>> convert_ole_object_to_word(HwpToWordContext& ctx, const model::OleShape&,
                                                                    doc::Float) {
    record_drawing_item(ctx.report, "ole", "blocked", "UNSUPPORTED_DRAWING");
    return std::optional<doc::InlineObject>{};
}

}  // namespace mirn::hwp_to_word

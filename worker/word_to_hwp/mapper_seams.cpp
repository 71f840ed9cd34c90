// Stand-ins for the mappers not written yet. Each succeeds when the
// document gives it nothing to carry and otherwise records its blocked item
// and fails, so a document is never converted with content left out. A
// mapper replaces its stand-in here with the same signature.

#include "worker/word_to_hwp/mappers.h"

namespace mirn::word_to_hwp {

namespace {

std::unexpected<std::string> unavailable(worker::ExportReport& report, std::string_view source_id,
                                         std::string_view kind) {
    return fail(record_mapping_gap(report, source_id, kind, kMapperUnavailable));
}

}  // namespace

Result<model::Picture> convert_picture_to_hwp(WordToHwpContext& ctx, const doc::InlineObject&,
                                              std::string_view source_id) {
    return unavailable(ctx.report, source_id, "picture");
}

Result<model::ShapeObject> convert_group_to_hwp(WordToHwpContext& ctx, const doc::InlineObject&,
                                                std::string_view source_id, uint32_t) {
    return unavailable(ctx.report, source_id, "drawing");
}

}  // namespace mirn::word_to_hwp

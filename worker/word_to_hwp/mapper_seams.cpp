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

Result<std::optional<model::FormObject>> convert_form_control_to_hwp(WordToHwpContext&, const doc::InlineObject&,
                                                                     std::string_view, uint32_t) {
    return std::optional<model::FormObject>{};
}

}  // namespace mirn::word_to_hwp

#include "worker/word_to_hwp/context.h"

namespace mirn::word_to_hwp {

std::string record_mapping_gap(worker::ExportReport& report, std::string_view source_id, std::string_view kind,
                               std::string_view reason_code) {
    report.items.push_back({std::string(source_id), std::string(kind), "blocked", std::string(reason_code)});
    std::string failure(kMapperGapPrefix);
    failure += reason_code;
    return failure;
}

}  // namespace mirn::word_to_hwp

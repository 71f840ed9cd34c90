#include "worker/main/fidelity_report.h"

#include <utility>

namespace mirn::worker {

void record_native_object(std::vector<ReportItem>& items, std::string source_id, std::string_view kind) {
    items.push_back({std::move(source_id), std::string(kind), "native", "NATIVE_OBJECT"});
}

void record_native_item(std::vector<ReportItem>& items, std::string_view source_id, std::string_view kind) {
    items.push_back({std::string(source_id), std::string(kind), "native", "NATIVE_OBJECT"});
}

}  // namespace mirn::worker

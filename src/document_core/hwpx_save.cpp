#include "document_core/hwpx_save.h"

#include <utility>

#include "document_core/review.h"
#include "serializer/hwpx/package.h"

namespace drel::core {

std::expected<SavedHwpx, serializer::SerializeError> save_hwpx_keeping_review(const model::HwpDocument& doc) {
    auto kept = kept_review_package(doc);
    if (!kept) return std::unexpected(serializer::SerializeError::xml_write(std::move(kept.error())));
    if (*kept) return SavedHwpx{std::move(**kept), true, {}};
    auto written = serializer::hwpx::serialize_hwpx(doc);
    if (!written) return std::unexpected(std::move(written.error()));
    return SavedHwpx{std::move(written->bytes), false, std::move(written->losses)};
}

}  // namespace drel::core

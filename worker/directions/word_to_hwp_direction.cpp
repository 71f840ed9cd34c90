#include "document_core/section_composition.h"
#include "worker/directions/library_directions.h"
#include "worker/word_to_hwp/driver.h"

namespace mirn::directions {

std::expected<worker::HwpHandle, std::string> LibraryDirections::convert_word_to_hwp(
    const tressel::doc::WordDocument& document, worker::ExportReport& report) {
    auto converted = word_to_hwp::convert_word_to_hwp(document, report);
    if (!converted) return std::unexpected(std::move(converted.error()));
    // The conversion leaves every paragraph without lines; the document is
    // written with the lines drel composes for it.
    drel::core::compose_built_document(*converted);
    return std::make_unique<HeldHwpDocument>(std::move(*converted));
}

}  // namespace mirn::directions

#include "document_core/hwpx_save.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "document_core/hwp5_export_passes.h"
#include "document_core/review.h"
#include "document_core/section_composition.h"
#include "document_core/square_wrap.h"
#include "serializer/hwpx/package.h"

namespace drel::core {

std::expected<SavedHwpx, serializer::SerializeError> save_hwpx_keeping_review(const model::HwpDocument& doc) {
    auto kept = kept_review_package(doc);
    if (!kept) return std::unexpected(serializer::SerializeError::xml_write(std::move(kept.error())));
    if (*kept) return SavedHwpx{std::move(**kept), true, {}};
    // The guide text of an untouched click-here field, which loading took
    // out, goes back into the text before writing: the stored lines count it,
    // as the file read held it. The package writer writes every section from
    // its paragraphs, also one that keeps the HWP 5 stream it was read from.
    std::optional<model::HwpDocument> guided;
    if (has_emptied_click_here_fields(doc, GuideTextTarget::Hwpx)) {
        guided = doc;
        restore_click_here_guide_texts(*guided, GuideTextTarget::Hwpx);
    }
    auto written = serializer::hwpx::serialize_hwpx(guided ? *guided : doc);
    if (!written) return std::unexpected(std::move(written.error()));
    return SavedHwpx{std::move(written->bytes), false, std::move(written->losses)};
}

std::optional<model::HwpDocument> composed_lines_restarted(const DocumentCore& core) {
    if (std::ranges::none_of(core.document.sections,
                             [](const model::Section& s) { return lines_composed_here(s.paragraphs); }) &&
        !holds_drel_lines_among_stored(core.document))
        return std::nullopt;
    model::HwpDocument copy = core.document;
    size_composed_tables_as_drawn(copy, core);
    restart_composed_sections(copy, core);
    restart_drel_lines_at_column_tops(copy, core);
    return copy;
}

std::expected<SavedHwpx, serializer::SerializeError> save_hwpx(const DocumentCore& core) {
    const std::optional<model::HwpDocument> restarted = composed_lines_restarted(core);
    return save_hwpx_keeping_review(restarted ? *restarted : core.document);
}

}  // namespace drel::core

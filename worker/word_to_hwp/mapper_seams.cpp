// Stand-ins for the mappers not written yet. Each succeeds when the
// document gives it nothing to carry and otherwise records its blocked item
// and fails, so a document is never converted with content left out. A
// mapper replaces its stand-in here with the same signature.

#include <algorithm>
#include <array>

#include "worker/word_to_hwp/mappers.h"

namespace mirn::word_to_hwp {

namespace {

std::unexpected<std::string> unavailable(worker::ExportReport& report, std::string_view source_id,
                                         std::string_view kind) {
    return fail(record_mapping_gap(report, source_id, kind, kMapperUnavailable));
}

}  // namespace

Result<model::SectionDef> convert_section_to_hwp(const doc::WordDocument&, worker::ExportReport& report,
                                                 const doc::SectionProps&, std::string_view section_id) {
    return unavailable(report, section_id, "section");
}

Result<std::vector<model::HwpParagraph>> convert_blocks_to_hwp(WordToHwpContext& ctx,
                                                               std::span<const doc::BlockRef> blocks,
                                                               std::string_view parent_id, uint32_t) {
    if (blocks.empty()) return std::vector<model::HwpParagraph>{};
    const bool table = std::holds_alternative<doc::Table>(blocks.front()->v);
    return unavailable(ctx.report, std::string(parent_id) + "/b0", table ? "table" : "paragraph");
}

Result<model::HwpParagraph> empty_hwp_paragraph(WordToHwpContext& ctx) {
    return unavailable(ctx.report, "empty", "paragraph");
}

Result<model::ColumnDef> convert_columns_to_hwp(worker::ExportReport& report, const doc::SectionProps&,
                                                std::string_view section_id) {
    return unavailable(report, section_id, "columns");
}

Result<std::vector<model::HwpParagraph>> convert_story_to_hwp(WordToHwpContext& ctx, uint32_t,
                                                              std::string_view parent_id, uint32_t) {
    return unavailable(ctx.report, parent_id, "story");
}

}  // namespace mirn::word_to_hwp

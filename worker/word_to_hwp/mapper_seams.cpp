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

bool is_marker_property(std::string_view name) {
    return name == kMeasuredTextBoxesProperty || name == kVisualFallbacksProperty;
}

bool has_metadata(const doc::WordDocument& word) {
    const doc::CoreProperties& c = word.core;
    const bool core = !c.title.empty() || !c.subject.empty() || !c.creator.empty() || !c.keywords.empty() ||
                      !c.description.empty() || !c.last_modified_by.empty() || !c.category.empty() ||
                      !c.created.empty() || !c.modified.empty() || c.revision != 0;
    return core || std::ranges::any_of(word.custom_properties,
                                       [](const doc::CustomProperty& p) { return !is_marker_property(p.name); });
}

}  // namespace

Status apply_export_markers(const doc::WordDocument& word, worker::ExportReport& report) {
    for (const auto& property : word.custom_properties)
        if (is_marker_property(property.name)) return unavailable(report, property.name, "export-preprocessing");
    return {};
}

Status convert_metadata_to_hwp(WordToHwpContext& ctx) {
    if (has_metadata(ctx.word)) return unavailable(ctx.report, "document", "metadata");
    return {};
}

Status convert_embedded_fonts_to_hwp(WordToHwpContext& ctx) {
    constexpr std::string_view kFontTable = "word/fontTable.xml";
    if (ctx.word.side_data.contains(std::string(kFontTable))) return unavailable(ctx.report, kFontTable, "font");
    return {};
}

Status convert_settings_to_hwp(WordToHwpContext& ctx) {
    static constexpr std::array<std::string_view, 4> kSettingsData = {
        "tressel:app.kept", "tressel:settings.orig", "tressel:unmodelled.roots", "word/webSettings.xml"};
    for (const auto key : kSettingsData)
        if (ctx.word.side_data.contains(std::string(key))) return unavailable(ctx.report, key, "settings");
    return {};
}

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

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

Result<std::optional<model::FormObject>> convert_form_control_to_hwp(WordToHwpContext&, const doc::InlineObject&,
                                                                     std::string_view, uint32_t) {
    return std::optional<model::FormObject>{};
}

Result<model::Picture> convert_picture_to_hwp(WordToHwpContext& ctx, const doc::InlineObject&,
                                              std::string_view source_id) {
    return unavailable(ctx.report, source_id, "picture");
}

Result<model::ShapeObject> convert_group_to_hwp(WordToHwpContext& ctx, const doc::InlineObject&,
                                                std::string_view source_id, uint32_t) {
    return unavailable(ctx.report, source_id, "drawing");
}

}  // namespace mirn::word_to_hwp

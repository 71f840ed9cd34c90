#pragma once
// The mappers the driver calls, one per construct of the word document.
// Whatever a mapper cannot carry it records as a blocked item and fails,
// so no content is ever dropped without a report.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "worker/word_to_hwp/context.h"

namespace mirn::word_to_hwp {

// The custom properties of the host's export markers.
inline constexpr std::string_view kMeasuredTextBoxesProperty = "MirnExportMeasuredTextBoxesV1";
inline constexpr std::string_view kVisualFallbacksProperty = "MirnExportVisualFallbacksV1";

// ---- Document level ---------------------------------------------------------

// Checks and applies the export markers; nothing to do for a document
// without either property.
Status apply_export_markers(const doc::WordDocument& word, worker::ExportReport& report);
// Core, application and custom document properties into the package
// metadata.
Status convert_metadata_to_hwp(WordToHwpContext& ctx);
// The fonts embedded in the kept font table.
Status convert_embedded_fonts_to_hwp(WordToHwpContext& ctx);
// Kept settings, web settings and application data.
Status convert_settings_to_hwp(WordToHwpContext& ctx);

// ---- Objects of a paragraph ---------------------------------------------------

// The form object an inline object stands for (a text box whose story holds
// one content control); none when the object is no form control.
Result<std::optional<model::FormObject>> convert_form_control_to_hwp(WordToHwpContext& ctx,
                                                                     const doc::InlineObject& object,
                                                                     std::string_view source_id, uint32_t depth);
// An inline picture.
Result<model::Picture> convert_picture_to_hwp(WordToHwpContext& ctx, const doc::InlineObject& object,
                                              std::string_view source_id);
// A drawing (graphic frame, shape or group) as one drawing object.
Result<model::ShapeObject> convert_group_to_hwp(WordToHwpContext& ctx, const doc::InlineObject& object,
                                                std::string_view source_id, uint32_t depth);

// ---- Sections -------------------------------------------------------------

// The section definition of one section's properties (outline numbering
// reference 0).
Result<model::SectionDef> convert_section_to_hwp(const doc::WordDocument& word, worker::ExportReport& report,
                                                 const doc::SectionProps& props, std::string_view section_id);
// Body blocks (paragraphs and tables) as HWP paragraphs; block k gets the
// source id parent_id + "/b" + k. Depth 0 at section level.
Result<std::vector<model::HwpParagraph>> convert_blocks_to_hwp(WordToHwpContext& ctx,
                                                               std::span<const doc::BlockRef> blocks,
                                                               std::string_view parent_id, uint32_t depth);
// One paragraph with empty text and one character-shape run at 0, mapped
// from the default run and paragraph properties (source id "empty").
Result<model::HwpParagraph> empty_hwp_paragraph(WordToHwpContext& ctx);
// The same with these paragraph properties.
Result<model::HwpParagraph> empty_hwp_paragraph(WordToHwpContext& ctx, const doc::ParaProps& props);
// The section's column definition.
Result<model::ColumnDef> convert_columns_to_hwp(worker::ExportReport& report, const doc::SectionProps& props,
                                                std::string_view section_id);
// One story of the story map as paragraphs (depth 1 for headers and
// footers).
Result<std::vector<model::HwpParagraph>> convert_story_to_hwp(WordToHwpContext& ctx, uint32_t story_id,
                                                              std::string_view parent_id, uint32_t depth);

// The page-number paragraph our HWP to DOCX conversion writes for a
// section's page-number position: default paragraph properties but the
// alignment (left, centre or right), no run properties, and one page-number
// field alone or between two of the same character. Its position control
// (the top positions in a header, the bottom ones in a footer; the number
// shape of the field's switch, else the section's), or none for any other
// paragraph.
std::optional<model::PageNumberPos> page_number_position(const doc::Paragraph& para, bool footer,
                                                         uint8_t section_format);

// A section's page number as its header and footer stories hold it: the
// page-number paragraph (page_number_position) that ends the default story
// of a set without an even story. The first set that holds one takes it;
// a later set's stays text of its story.
struct SectionPageNumber {
    bool taken = false;
    // The position control the section writes (none where it carries the
    // stories, and so the number, of the section before).
    std::optional<model::PageNumberPos> control;
    bool hidden_on_first_page = false;
};

// The header (footer when `footer`) controls of one set, appended to
// `controls`: the default story applies to odd pages when an even story
// exists and to both otherwise, and the even story follows for even pages.
// A default story that ends with the section's page number gives the
// `number` its position control and leaves that paragraph out (and adds no
// control when it holds nothing else).
// With a title page, the first page shows the default story or nothing:
// a first-page story of the default's content, or none where the default
// shows nothing, leaves `hidden_on_first_page` false; a first-page story
// that shows nothing, or none beside a default that shows something, sets
// it (the section's first page hides the header or footer), and hides the
// page number the story holds. A first-page story that is the default with
// its page number paragraph left empty hides the number alone; one with
// everything but it left empty hides the story and shows the number (HWP
// draws the page number apart from the header and footer). Any other
// first-page story, or one without a title page, is the blocked item
// (section id, "header-footer", "FIRST_PAGE_HEADER_MAPPING").
Status convert_header_footer_set_to_hwp(WordToHwpContext& ctx, const doc::HeaderSet& set, bool footer,
                                        bool title_page, std::string_view section_id,
                                        std::vector<model::Control>& controls, bool& hidden_on_first_page,
                                        SectionPageNumber* number = nullptr);

// Puts the controls, in order, in front of the paragraph's own. Each takes
// an 8-unit slot: every character position and run start moves by 8 × n
// (the first run then starts at 0 again), the character count grows by
// 8 × n and references to controls by index move up by n. "TEXT_LIMIT"
// (paragraph unchanged, controls dropped) when a position would pass the
// 32-bit range.
Status prepend_section_controls(model::HwpParagraph& paragraph, std::vector<model::Control> controls);

}  // namespace mirn::word_to_hwp

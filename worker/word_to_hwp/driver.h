#pragma once
// DOCX to HWP conversion: one word document, as the DOCX reader made it,
// becomes one HWP document model for the HWPX writer.
//
// The driver refuses documents whose review records, document parts or
// settings HWP cannot hold before any mapping; runs the document-level
// mappers (export markers, metadata, embedded fonts, settings); builds one
// section per section of the body ("s0", "s1", …: definition, paragraphs,
// columns, headers and footers at the head of the first paragraph); checks
// that no story and no side data was left behind; and completes the
// document properties and the closing checks. A conversion yields the whole
// document or fails as a whole with one failure text; a failure always
// leaves a blocked item in the report.

#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "worker/word_to_hwp/context.h"

namespace mirn::word_to_hwp {

struct SectionPageNumber;

std::expected<model::HwpDocument, std::string> convert_word_to_hwp(const doc::WordDocument& word,
                                                                   worker::ExportReport& report);

// The mappers one conversion calls; the defaults are the library's own.
// Tests put stand-ins in to watch the driver alone.
struct WordToHwpMappers {
    Status (*apply_export_markers)(const doc::WordDocument&, worker::ExportReport&);
    Status (*convert_metadata_to_hwp)(WordToHwpContext&);
    Status (*convert_embedded_fonts_to_hwp)(WordToHwpContext&);
    Status (*convert_settings_to_hwp)(WordToHwpContext&);
    Result<model::SectionDef> (*convert_section_to_hwp)(const doc::WordDocument&, worker::ExportReport&,
                                                        const doc::SectionProps&, std::string_view);
    Result<std::vector<model::HwpParagraph>> (*convert_blocks_to_hwp)(WordToHwpContext&,
                                                                      std::span<const doc::BlockRef>,
                                                                      std::string_view, uint32_t);
    Result<model::HwpParagraph> (*empty_hwp_paragraph)(WordToHwpContext&);
    Result<model::ColumnDef> (*convert_columns_to_hwp)(worker::ExportReport&, const doc::SectionProps&,
                                                       std::string_view);
    // Header and footer stories (convert_header_footer_set_to_hwp calls it).
    Result<std::vector<model::HwpParagraph>> (*convert_story_to_hwp)(WordToHwpContext&, uint32_t,
                                                                     std::string_view, uint32_t);
};
const WordToHwpMappers& default_word_to_hwp_mappers();

std::expected<model::HwpDocument, std::string> convert_word_to_hwp(const doc::WordDocument& word,
                                                                   worker::ExportReport& report,
                                                                   const WordToHwpMappers& mappers);

// The document every conversion starts from: seven empty font-face lists,
// one tab definition without stops or automatic tabs, everything else
// empty and every document property 0.
model::HwpDocument initial_hwp_document();

// The same as convert_header_footer_set_to_hwp, with the story converter
// given; with the set of the section before (`previous`), a set that names
// the same default and even stories adds no control (HWP carries the
// earlier section's on, and its page number).
Status header_footer_set_controls(WordToHwpContext& ctx, const doc::HeaderSet& set, bool footer, bool title_page,
                                  std::string_view section_id, std::vector<model::Control>& controls,
                                  bool& hidden_on_first_page, const doc::HeaderSet* previous,
                                  decltype(WordToHwpMappers::convert_story_to_hwp) convert_story,
                                  SectionPageNumber& number);

}  // namespace mirn::word_to_hwp

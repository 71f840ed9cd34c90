#include "worker/word_to_hwp/driver.h"

#include <algorithm>
#include <utility>

#include "word/doc/serialize.h"
#include "worker/word_to_hwp/mappers.h"
#include "worker/word_to_hwp/lists.h"
#include "worker/word_to_hwp/sections.h"
#include "worker/word_to_hwp/value_functions.h"

namespace mirn::word_to_hwp {

namespace {

constexpr size_t kFontLanguageCount = 7;

bool specials_kept(const doc::SpecialNotes& notes) {
    return notes.separator || notes.continuation_separator || notes.continuation_notice;
}

// A document-wide setting HWP has no form for, as far as the word model
// records it.
bool has_unmapped_setting(const doc::WordDocument& word) {
    const doc::DocumentSettings& s = word.settings;
    // An enforced protection (an edit restriction, formatting protection)
    // and its password hashes have no HWP form.
    const bool protection = s.protection_edit.has_value() || s.protection_formatting || !s.protection_attributes.empty();
    return protection || s.track_revisions || s.mirror_margins || s.auto_hyphenation || s.do_not_use_html_paragraph_auto_spacing ||
           s.allow_space_of_same_style_in_table || s.balance_single_byte_double_byte_width.value_or(false) ||
           s.do_not_wrap_text_with_punct.value_or(false) || s.attached_template.has_value() || s.link_styles ||
           !is_carried_page_background(s) || s.watermark.has_value() ||
           !s.footnote_pr.empty() || !s.endnote_pr.empty() || specials_kept(word.footnote_specials) ||
           specials_kept(word.endnote_specials);
}

// The refusals that come before any mapping, the first that applies.
Status check_document_gates(const doc::WordDocument& word, worker::ExportReport& report) {
    if (!word.revisions.empty() || !word.comments.empty())
        return fail(record_mapping_gap(report, "document", "review", "REVIEW_RECORD_MAPPING"));
    if (!word.glossary.empty() || !word.bibliography_sources.empty())
        return fail(record_mapping_gap(report, "document", "document", "DOCUMENT_PART_MAPPING"));
    if (has_unmapped_setting(word))
        return fail(record_mapping_gap(report, "document", "settings", "DOCUMENT_SETTING_MAPPING"));
    return {};
}

// A word section that goes on on the page of the one before in other
// columns, and is that one in all else (our HWP to DOCX conversion writes
// one where HWP changes the columns within a section): HWP says it with a
// column definition in the paragraph the new columns begin with, in the
// same section. Only the section before may have a first page or a page
// number start of its own.
bool continues_in_other_columns(const doc::SectionProps& props, const doc::SectionProps* previous) {
    if (!previous || props.start != doc::SectionStart::Continuous || props.title_page || props.headers.first ||
        props.footers.first || props.page_num_start)
        return false;
    doc::SectionProps same = props;
    same.columns = previous->columns;
    same.start = previous->start;
    same.title_page = previous->title_page;
    same.headers.first = previous->headers.first;
    same.footers.first = previous->footers.first;
    same.page_num_start = previous->page_num_start;
    return doc::serialize_section_props(same) == doc::serialize_section_props(*previous);
}

// The paragraphs of a word section's blocks in the body (an empty one where
// it holds none) and the column definition its first paragraph begins with;
// `range_start` moves on past the section's blocks.
struct SectionBody {
    std::vector<model::HwpParagraph> paragraphs;
    model::ColumnDef columns;
};

Result<SectionBody> convert_section_body(WordToHwpContext& ctx, const WordToHwpMappers& m, std::string_view id,
                                         const doc::SectionRange& range, size_t& range_start) {
    const doc::WordDocument& word = ctx.word;
    const size_t range_end = range.block + 1;
    if (range_end < range_start || range_end > word.body.size()) return fail("INVALID_SECTION_RANGE");
    const std::span<const doc::BlockRef> blocks(word.body.data() + range_start, range_end - range_start);
    auto paragraphs = m.convert_blocks_to_hwp(ctx, blocks, id, 0);
    if (!paragraphs) return std::unexpected(std::move(paragraphs.error()));
    if (paragraphs->empty()) {
        auto empty = m.empty_hwp_paragraph(ctx);
        if (!empty) return std::unexpected(std::move(empty.error()));
        paragraphs->push_back(std::move(*empty));
    }
    auto columns = m.convert_columns_to_hwp(ctx.report, *range.props, id);
    if (!columns) return std::unexpected(std::move(columns.error()));
    range_start = range_end;
    return SectionBody{std::move(*paragraphs), std::move(*columns)};
}

Status convert_section(WordToHwpContext& ctx, const WordToHwpMappers& m, size_t index, const doc::SectionRange& range,
                       size_t& range_start) {
    const doc::WordDocument& word = ctx.word;
    const doc::SectionProps& props = *range.props;
    std::string id("s");
    id += std::to_string(index);
    if (index > 0 && !ctx.document.sections.empty() && continues_in_other_columns(props, ctx.previous_section)) {
        auto body = convert_section_body(ctx, m, id, range, range_start);
        if (!body) return std::unexpected(std::move(body.error()));
        std::vector<model::Control> controls;
        controls.push_back(model::Control::make<model::ControlKind::ColumnDef>(std::move(body->columns)));
        if (auto placed = prepend_section_controls(body->paragraphs.front(), std::move(controls)); !placed)
            return placed;
        // The paragraph opens a zone of other columns below the lines
        // before it: a multi-column break, as files mark it, so that drel
        // composes and pages its lines in those columns and the writers
        // store the break.
        body->paragraphs.front().break_type = 2;
        body->paragraphs.front().break_flags |= 0x02;
        auto& into = ctx.document.sections.back().paragraphs;
        for (auto& p : body->paragraphs) into.push_back(std::move(p));
        ctx.previous_section = &props;
        worker::record_native_object(ctx.report.items, id, "section");
        return {};
    }

    auto def = m.convert_section_to_hwp(word, ctx.report, props, id);
    if (!def) return std::unexpected(std::move(def.error()));
    // The section's page numbers show in its page number format.
    const auto page_number_format = hwp_number_shape(props.page_num_format);
    ctx.page_number_format = page_number_format ? *page_number_format : 0;
    model::Section section;
    section.section_def = std::move(*def);

    auto body = convert_section_body(ctx, m, id, range, range_start);
    if (!body) return std::unexpected(std::move(body.error()));
    section.paragraphs = std::move(body->paragraphs);
    std::vector<model::Control> controls;
    controls.push_back(model::Control::make<model::ControlKind::ColumnDef>(std::move(body->columns)));
    model::PageHide first_page;
    SectionPageNumber number;
    const doc::SectionProps* previous = index > 0 ? ctx.previous_section : nullptr;
    if (auto headers = header_footer_set_controls(ctx, props.headers, false, props.title_page, id, controls,
                                                  first_page.hide_header, previous ? &previous->headers : nullptr,
                                                  m.convert_story_to_hwp, number);
        !headers)
        return headers;
    if (auto footers = header_footer_set_controls(ctx, props.footers, true, props.title_page, id, controls,
                                                  first_page.hide_footer, previous ? &previous->footers : nullptr,
                                                  m.convert_story_to_hwp, number);
        !footers)
        return footers;
    ctx.previous_section = &props;
    // HWP carries a section's page number on into the sections after it
    // that give none: a section whose stories hold none says so.
    if (number.control) {
        controls.push_back(model::Control::make<model::ControlKind::PageNumberPos>(*number.control));
        ctx.page_number_shown = true;
    } else if (!number.taken && ctx.page_number_shown) {
        controls.push_back(model::Control::make<model::ControlKind::PageNumberPos>(model::PageNumberPos{}));
        ctx.page_number_shown = false;
    }
    first_page.hide_page_number = number.hidden_on_first_page;
    // The section's first paragraph stands on its first page.
    if (first_page.hide_header || first_page.hide_footer || first_page.hide_page_number)
        controls.push_back(model::Control::make<model::ControlKind::PageHide>(first_page));
    if (auto placed = prepend_section_controls(section.paragraphs.front(), std::move(controls)); !placed)
        return placed;

    ctx.document.sections.push_back(std::move(section));
    worker::record_native_object(ctx.report.items, id, "section");
    return {};
}

Result<model::HwpDocument> convert(const doc::WordDocument& word, worker::ExportReport& report,
                                   const WordToHwpMappers& m) {
    report.source = {};
    report.output = {};
    WordToHwpContext ctx(word, report, initial_hwp_document());

    if (auto gates = check_document_gates(word, report); !gates) return std::unexpected(std::move(gates.error()));
    if (auto markers = m.apply_export_markers(word, report); !markers)
        return std::unexpected(std::move(markers.error()));
    for (auto* mapper : {m.convert_metadata_to_hwp, m.convert_embedded_fonts_to_hwp, m.convert_settings_to_hwp})
        if (auto mapped = mapper(ctx); !mapped) return std::unexpected(std::move(mapped.error()));
    auto page_background = convert_page_background_to_hwp(ctx);
    if (!page_background) return std::unexpected(std::move(page_background.error()));

    const std::vector<doc::SectionRange> ranges = doc::section_ranges(word);
    size_t range_start = 0;
    for (size_t i = 0; i < ranges.size(); ++i)
        if (auto converted = convert_section(ctx, m, i, ranges[i], range_start); !converted)
            return std::unexpected(std::move(converted.error()));

    if (ctx.outline_numbering_id)
        for (auto& section : ctx.document.sections) section.section_def.outline_numbering_id = *ctx.outline_numbering_id;
    if (*page_background)
        for (auto& section : ctx.document.sections) section.section_def.page_border_fill = **page_background;
    if (has_unreferenced_story(word.parts, ctx.referenced_stories))
        return fail(record_mapping_gap(report, "document", "story", "UNREFERENCED_STORY_MAPPING"));
    if (const auto key = first_unhandled_side_data_key(word.side_data, ctx.handled_names))
        return fail(record_mapping_gap(report, *key, "metadata", "CUSTOM_DOCUMENT_DATA_MAPPING"));

    const auto count = count_to_u16(ctx.document.sections.size());
    if (!count) return std::unexpected(count.error());
    model::DocProperties& props = ctx.document.doc_properties;
    props.section_count = *count;
    props.page_start_num = 1;
    props.footnote_start_num = 1;
    props.endnote_start_num = 1;

    worker::record_check(report, "document-only", true);
    worker::record_check(report, "native-object-mapping", true);
    return std::move(ctx.document);
}

}  // namespace

model::HwpDocument initial_hwp_document() {
    model::HwpDocument document;
    document.doc_info.font_faces.resize(kFontLanguageCount);
    document.doc_info.tab_defs.emplace_back();
    return document;
}

const WordToHwpMappers& default_word_to_hwp_mappers() {
    static const WordToHwpMappers mappers{&apply_export_markers,  &convert_metadata_to_hwp,
                                          &convert_embedded_fonts_to_hwp, &convert_settings_to_hwp,
                                          &convert_section_to_hwp, &convert_blocks_to_hwp,
                                          &empty_hwp_paragraph,    &convert_columns_to_hwp,
                                          &convert_story_to_hwp};
    return mappers;
}

std::expected<model::HwpDocument, std::string> convert_word_to_hwp(const doc::WordDocument& word,
                                                                   worker::ExportReport& report) {
    return convert_word_to_hwp(word, report, default_word_to_hwp_mappers());
}

std::expected<model::HwpDocument, std::string> convert_word_to_hwp(const doc::WordDocument& word,
                                                                   worker::ExportReport& report,
                                                                   const WordToHwpMappers& mappers) {
    auto converted = convert(word, report, mappers);
    if (converted) return converted;
    // Every failure leaves a blocked item: a bare code becomes the reason
    // of one for the whole document.
    const bool blocked = std::ranges::any_of(report.items, [](const worker::ReportItem& item) {
        return item.disposition == "blocked";
    });
    if (!blocked) report.items.push_back({"document", "document", "blocked", converted.error()});
    return converted;
}

}  // namespace mirn::word_to_hwp

// Section properties as HWP section definitions (page setup, page
// numbering, note number shapes) and column definitions.

#include <array>
#include <cmath>

#include "word/doc/document.h"
#include "word/doc/serialize.h"
#include "worker/word_to_hwp/lengths.h"
#include "worker/word_to_hwp/lists.h"
#include "worker/word_to_hwp/mappers.h"
#include "worker/word_to_hwp/borders.h"
#include "worker/word_to_hwp/pictures.h"
#include "worker/word_to_hwp/records.h"
#include "worker/word_to_hwp/property_checks.h"
#include "worker/word_to_hwp/sections.h"

namespace mirn::word_to_hwp {

namespace {

// Columns, headers, footers and the title page are let through here but not put into the
// SectionDef; other functions convert them.
constexpr std::array<std::string_view, 18> kCarriedSectionKeys = {
    "start",  "pageW",  "pageH",   "landscape", "marginTop", "marginBottom", "marginLeft", "marginRight", "header",
    "footer", "gutter", "columns", "headers",   "footers",   "titlePage",    "pageNumStart", "pageNumFormat",
    "pageNumSet"};

// Built once, on first use, from the final section of a new document, and then shared by every
// call.
const doc::Json& default_section_form() {
    static const doc::Json form = doc::serialize_section_props(doc::new_word_document().final_section);
    return form;
}

// Notes the gap in the report and returns the failure made from it, so a caller can return the
// result directly.
std::unexpected<std::string> refuse_section(worker::ExportReport& report, std::string_view id,
                                            std::string_view reason) {
    return fail(record_mapping_gap(report, id, "section", reason));
}

}  // namespace

// Gives HWP's number format code for footnotes and endnotes. It has no report to write to, so an
// unsupported format comes back only as an error code.
std::expected<uint8_t, std::string> map_note_number_format(doc::NumFmt format) {
    switch (format) {
        case doc::NumFmt::Decimal: return 0;
        case doc::NumFmt::UpperRoman: return 2;
        case doc::NumFmt::LowerRoman: return 3;
        case doc::NumFmt::UpperLetter: return 4;
        case doc::NumFmt::LowerLetter: return 5;
        default: return std::unexpected(std::string("NOTE_NUMBER_FORMAT_MAPPING"));
    }
}

// Works on a section's page setup and numbering, with the note formats and tab interval taken from
// the document's settings. Nothing in the word document is changed; the first problem found ends
// the conversion, and no partly filled definition is returned.
Result<model::SectionDef> convert_section_to_hwp(const doc::WordDocument& word, worker::ExportReport& report,
                                                 const doc::SectionProps& props, std::string_view id) {
    doc::Json form = doc::serialize_section_props(props);
    // A document grid of the default type lays nothing out (its pitches
    // apply only to a line or character grid): nothing is lost without it.
    if (props.doc_grid && props.doc_grid->kind == doc::DocGridType::Default) form.erase("docGrid");
    // Runs after the erase above because docGrid is not a carried key: a grid of another type
    // stays in the form and is judged here.
    if (auto checked = check_json_props_mapped(report, form, default_section_form(), kCarriedSectionKeys, id);
        !checked)
        return std::unexpected(std::move(checked.error()));

    model::SectionDef def;
    // Start types other than these three, a continuous one among them, are refused rather than
    // turned into a page break.
    switch (props.start) {
        case doc::SectionStart::NextPage: def.page_starts_on = 0; break;
        case doc::SectionStart::OddPage: def.page_starts_on = 1; break;
        case doc::SectionStart::EvenPage: def.page_starts_on = 2; break;
        default: return refuse_section(report, id, "SECTION_START_MAPPING");
    }
    // Page numbers take the format as their number shape.
    if (!hwp_number_shape(props.page_num_format)) return refuse_section(report, id, "PAGE_NUMBER_FORMAT_MAPPING");

    // HWP stores the default tab interval as twice its length in HWPUNIT
    // (40 pt is 8000), as every document it writes shows.
    const auto tab = pt_to_hwpunit(word.settings.default_tab_stop);
    if (!tab) return std::unexpected(tab.error());
    def.default_tab_stop = *tab * 2;  // at most 21,474,800 pt: no overflow
    if (props.page_num_start) {
        // Checked before the cast, which would otherwise wrap 65,536 round to 0. Without a start
        // number the field keeps its default.
        if (*props.page_num_start > UINT16_MAX) return fail("PAGE_NUMBER_RANGE");
        def.page_start_number = static_cast<uint16_t>(*props.page_num_start);
    }

    model::PageDef& page = def.page_def;
    // A negative top or bottom margin puts the body at its magnitude whatever
    // the header or footer holds, which is where HWP always puts it.
    const float top = std::fabs(props.margin_top), bottom = std::fabs(props.margin_bottom);
    // HWP keeps the portrait size and a landscape flag, so a landscape page of 842 by 595 pt is
    // stored as 595 by 842. Its top margin runs from the paper edge to the header, and its header
    // margin from there to the body: a Word top margin of 72 pt with the header at 36 pt becomes
    // 36 and 36, which together put the body at 72 again.
    const std::array<float, 9> lengths = {props.landscape ? props.page_h : props.page_w,
                                          props.landscape ? props.page_w : props.page_h,
                                          props.margin_left,
                                          props.margin_right,
                                          props.header,
                                          props.footer,
                                          top - props.header,
                                          bottom - props.footer,
                                          props.gutter};
    // Paired with lengths by index, so the two lists must change together. Note that margin_top
    // takes Word's header distance and margin_header the remainder.
    std::array<uint32_t*, 9> fields = {&page.width,      &page.height,        &page.margin_left,
                                       &page.margin_right, &page.margin_top,  &page.margin_bottom,
                                       &page.margin_header, &page.margin_footer, &page.margin_gutter};
    for (size_t i = 0; i < lengths.size(); ++i) {
        // Points become HWPUNIT, 100 to the point, so 36 pt is stored as 3600.
        const auto v = pt_to_hwpunit(lengths[i]);
        if (!v) return std::unexpected(v.error());
        *fields[i] = *v;
    }
    page.landscape = props.landscape;

    // An unset format counts as decimal. Every section gets the same note formats, since they come
    // from the document's settings.
    const auto footnote = map_note_number_format(word.settings.footnote_pr.num_fmt.value_or(doc::NumFmt::Decimal));
    if (!footnote) return std::unexpected(footnote.error());
    const auto endnote = map_note_number_format(word.settings.endnote_pr.num_fmt.value_or(doc::NumFmt::Decimal));
    if (!endnote) return std::unexpected(endnote.error());
    def.footnote_shape.start_number = 1;
    def.footnote_shape.number_format = *footnote;
    def.endnote_shape.start_number = 1;
    def.endnote_shape.number_format = *endnote;
    return def;
}

// Tells whether convert_page_background_to_hwp can express the background. That function does not
// ask this itself: it fits any picture that is not tiled to the page and does not look at the
// title, so the answer is needed before calling it.
bool is_carried_page_background(const doc::DocumentSettings& s) {
    if (!s.background_color && !s.background_picture) return true;
    if (s.background_beyond_held || !s.display_background_shape) return false;
    // A fill of the HWPX form shows its colour or its picture, not both.
    if (const auto& p = s.background_picture)
        return !s.background_color && (p->fill_type == "frame" || p->fill_type == "tile") && p->title.empty();
    return true;
}

// No background gives an empty optional, which is a success and adds no border fill.
Result<std::optional<model::PageBorderFill>> convert_page_background_to_hwp(WordToHwpContext& ctx) {
    const doc::DocumentSettings& s = ctx.word.settings;
    if (!s.background_color && !s.background_picture) return std::nullopt;
    // The fill is made without borders. For a picture there is no colour to pass, and the image is
    // put into the new record further down.
    auto id = convert_borders_to_hwp(ctx, std::nullopt, s.background_color, "document");
    if (!id) return std::unexpected(std::move(id.error()));
    if (const auto& picture = s.background_picture) {
        const auto bytes = picture_media_bytes(ctx, picture->media);
        if (!bytes) return std::unexpected(bytes.error());
        const auto format = picture_format(picture->media);
        if (!format) return fail(record_mapping_gap(ctx.report, "document", "settings", "IMAGE_FORMAT_MAPPING"));
        auto bin_id = carry_media_bin_data(ctx, picture->media, *bytes, *format);
        if (!bin_id) return std::unexpected(std::move(bin_id.error()));
        // Border fill ids are 1-based, hence the -1. Changing the record in place affects nothing
        // else, because border fills are never shared.
        model::FillInfo& fill = ctx.document.doc_info.border_fills[*id - 1].fill;
        fill.image = model::ImageFill{*bin_id, 0, 0, 0,
                                      picture->fill_type == "tile" ? model::ImageFillMode::TileAll
                                                                   : model::ImageFillMode::FitToSize};
        // The type is set along with the image, so that the record is marked as an image fill.
        fill.fill_type = model::FillType::Image;
    }
    model::PageBorderFill page;
    page.attr = 1;  // offsets from the paper; the fill covers the paper
    // HWPUNIT is 1/7200 inch: 5 / 25.4 * 7200 = 1417.3, rounded to 1417.
    page.offset_left = page.offset_right = page.offset_top = page.offset_bottom = 1417;  // 5 mm
    page.border_fill_id = *id;
    return page;
}

// Without widths the columns are equal: two columns give same_width, the common spacing, and empty
// widths and gaps. With widths, each column adds one entry to both lists.
Result<model::ColumnDef> convert_columns_to_hwp(worker::ExportReport& report, const doc::SectionProps& props,
                                                std::string_view id) {
    const doc::Columns& c = props.columns;
    if (c.count < 1 || c.count > 64) return fail(record_mapping_gap(report, id, "columns", "INVALID_COLUMN_COUNT"));
    // Widths are all or nothing: a list that covers only some of the columns is an error.
    if (!c.widths.empty() && c.widths.size() != c.count) return fail("INVALID_COLUMN_WIDTHS");
    const auto gap = pt_to_hwpunit_i16(c.space);
    if (!gap) return std::unexpected(gap.error());
    model::ColumnDef def;
    def.column_type = 0;
    def.column_count = static_cast<uint16_t>(c.count);
    def.spacing = static_cast<uint16_t>(*gap);
    // The opposite of explicit_widths below; both follow from whether any widths were given.
    def.same_width = c.widths.empty();
    for (const auto& [width, after] : c.widths) {
        const auto v = pt_to_hwpunit_i16(width);
        if (!v) return std::unexpected(v.error());
        def.widths.push_back(static_cast<uint16_t>(*v));
    }
    // Keeps the order of the widths, so gaps[i] is the space after column i, and the last column
    // has an entry too.
    for (const auto& [width, after] : c.widths) {
        const auto v = pt_to_hwpunit_i16(after);
        if (!v) return std::unexpected(v.error());
        def.gaps.push_back(static_cast<uint16_t>(*v));
    }
    def.explicit_widths = !c.widths.empty();
    def.separator_type = c.separator ? 1 : 0;
    return def;
}

}  // namespace mirn::word_to_hwp

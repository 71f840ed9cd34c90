// The controls at the head of a section's first paragraph: its header and
// footer controls, and putting the list in front of the paragraph.

#include <utility>

#include "worker/word_to_hwp/driver.h"
#include "worker/word_to_hwp/mappers.h"

namespace mirn::word_to_hwp {

namespace {

Status append_header_footer(WordToHwpContext& ctx, uint32_t story, bool footer, model::HeaderFooterApply apply,
                            std::string_view section_id, std::vector<model::Control>& controls,
                            decltype(WordToHwpMappers::convert_story_to_hwp) convert_story) {
    auto paragraphs = convert_story(ctx, story, section_id, 1);
    if (!paragraphs) return std::unexpected(std::move(paragraphs.error()));
    model::HeaderFooter hf;
    hf.apply = apply;
    hf.attr = static_cast<uint32_t>(apply);
    hf.paragraphs = std::move(*paragraphs);
    controls.push_back(footer ? model::Control::make<model::ControlKind::Footer>(std::move(hf))
                              : model::Control::make<model::ControlKind::Header>(std::move(hf)));
    return {};
}

}  // namespace

Status convert_header_footer_set_to_hwp(WordToHwpContext& ctx, const doc::HeaderSet& set, bool footer,
                                        bool title_page, std::string_view section_id,
                                        std::vector<model::Control>& controls) {
    return header_footer_set_controls(ctx, set, footer, title_page, section_id, controls, &convert_story_to_hwp);
}

Status header_footer_set_controls(WordToHwpContext& ctx, const doc::HeaderSet& set, bool footer, bool title_page,
                                  std::string_view section_id, std::vector<model::Control>& controls,
                                  decltype(WordToHwpMappers::convert_story_to_hwp) convert_story) {
    if (title_page || set.first)
        return fail(record_mapping_gap(ctx.report, section_id, "header-footer", "FIRST_PAGE_HEADER_MAPPING"));
    if (set.default_) {
        const auto apply = set.even ? model::HeaderFooterApply::Odd : model::HeaderFooterApply::Both;
        if (auto added = append_header_footer(ctx, *set.default_, footer, apply, section_id, controls, convert_story); !added)
            return added;
    }
    if (set.even)
        return append_header_footer(ctx, *set.even, footer, model::HeaderFooterApply::Even, section_id, controls,
                                    convert_story);
    return {};
}

Status prepend_section_controls(model::HwpParagraph& paragraph, std::vector<model::Control> controls) {
    const uint64_t n = controls.size();
    if (n == 0) return {};
    if (n >= (uint64_t{1} << 29)) return fail("TEXT_LIMIT");
    const uint64_t shift = 8 * n;
    const auto fits = [shift](uint64_t position) { return position + shift <= UINT32_MAX; };

    // Every position is checked before anything changes.
    if (!fits(paragraph.char_count)) return fail("TEXT_LIMIT");
    for (const uint32_t offset : paragraph.char_offsets)
        if (!fits(offset)) return fail("TEXT_LIMIT");
    for (const auto& run : paragraph.char_shapes)
        if (!fits(run.start)) return fail("TEXT_LIMIT");
    for (const auto& tag : paragraph.range_tags)
        if (!fits(tag.start) || !fits(tag.end)) return fail("TEXT_LIMIT");
    for (const auto& seg : paragraph.line_segs)
        if (!fits(seg.text_start)) return fail("TEXT_LIMIT");

    const auto s = static_cast<uint32_t>(shift);
    std::vector<uint32_t> offsets = paragraph.char_offsets.to_vector();
    for (uint32_t& offset : offsets) offset += s;
    paragraph.char_offsets.assign(offsets.begin(), offsets.end());
    std::vector<model::CharShapeRef> runs(paragraph.char_shapes.begin(), paragraph.char_shapes.end());
    for (auto& run : runs) run.start += s;
    if (!runs.empty()) runs.front().start = 0;  // the first run covers the controls
    paragraph.char_shapes.assign(runs.begin(), runs.end());
    for (auto& tag : paragraph.range_tags) {
        tag.start += s;
        tag.end += s;
    }
    // The first line starts with the controls; later lines move with the text.
    for (auto& seg : paragraph.line_segs)
        if (seg.text_start != 0) seg.text_start += s;
    for (auto& range : paragraph.field_ranges) range.control_idx += n;
    paragraph.char_count += s;

    if (!paragraph.control_data.empty())
        paragraph.control_data.insert(paragraph.control_data.begin(), n, std::nullopt);
    for (auto& own : paragraph.controls) controls.push_back(std::move(own));
    paragraph.controls = std::move(controls);
    return {};
}

}  // namespace mirn::word_to_hwp

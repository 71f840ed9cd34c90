// The controls at the head of a section's first paragraph: its header and
// footer controls, and putting the list in front of the paragraph.

#include <utility>

#include "word/doc/serialize.h"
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

const doc::BlockList* story_blocks(const WordToHwpContext& ctx, const std::optional<uint32_t>& id) {
    if (!id) return nullptr;
    const auto it = ctx.word.parts.find(*id);
    return it == ctx.word.parts.end() ? nullptr : &it->second.blocks;
}

// A story that shows nothing: no block but paragraphs without text or objects.
bool shows_nothing(const doc::BlockList* blocks) {
    if (!blocks) return true;
    for (const doc::BlockRef& b : *blocks) {
        const auto* p = std::get_if<doc::Paragraph>(&b->v);
        if (!p || !p->text.empty() || !p->objects.empty()) return false;
    }
    return true;
}

// The same paragraph content, whatever ids its shapes have: a DOCX package
// gives each drawing an id of its own, so a copy of a story reads back with
// others.
bool same_paragraph_content(const doc::Paragraph& p, const doc::Paragraph& q) {
    if (p.text != q.text || p.runs != q.runs || p.props != q.props || p.mark != q.mark || p.section != q.section ||
        p.objects.size() != q.objects.size())
        return false;
    for (size_t i = 0; i < p.objects.size(); ++i) {
        const auto* a = std::get_if<doc::obj::Shape>(&p.objects[i].v);
        const auto* b = std::get_if<doc::obj::Shape>(&q.objects[i].v);
        if (!a || !b) {
            if (!(p.objects[i] == q.objects[i])) return false;
            continue;
        }
        doc::obj::Shape x = *a, y = *b;
        x.extra.id.reset();
        y.extra.id.reset();
        if (!(x == y)) return false;
    }
    return true;
}

bool same_content(const doc::BlockList& a, const doc::BlockList& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i] || doc::serialize_block(*a[i]) == doc::serialize_block(*b[i])) continue;
        const auto* p = std::get_if<doc::Paragraph>(&a[i]->v);
        const auto* q = std::get_if<doc::Paragraph>(&b[i]->v);
        if (!p || !q || !same_paragraph_content(*p, *q)) return false;
    }
    return true;
}

// What a distinct first page shows of the set's story, in the terms HWP has
// for it: the section's own story (false), or nothing, which a page-hide
// control on the section's first page says (true; also where the section
// has no story, so that the first page stays distinct). A first-page story
// of other content, or one without a title page, has no HWP form; so also
// the section's story with only its page number left out, or with all but
// it left out (what our HWP to DOCX writes for a page hiding the number, or
// the footer but not the number): the number comes back as a field of the
// story, which a page hide neither hides alone nor keeps when it hides the
// story.
Result<bool> first_page_hidden(WordToHwpContext& ctx, const doc::HeaderSet& set, bool title_page,
                               std::string_view section_id) {
    if (!title_page && !set.first) return false;
    const auto refuse = [&] {
        return fail(record_mapping_gap(ctx.report, section_id, "header-footer", "FIRST_PAGE_HEADER_MAPPING"));
    };
    if (!title_page) return refuse();
    const doc::BlockList* own = story_blocks(ctx, set.default_);
    if (!set.first) return !shows_nothing(own);
    const doc::BlockList* first = story_blocks(ctx, set.first);
    if (!first) return refuse();
    ctx.referenced_stories.insert(*set.first);
    if (shows_nothing(first)) return true;
    if (own && same_content(*own, *first)) return false;
    return refuse();
}

}  // namespace

Status convert_header_footer_set_to_hwp(WordToHwpContext& ctx, const doc::HeaderSet& set, bool footer,
                                        bool title_page, std::string_view section_id,
                                        std::vector<model::Control>& controls, bool& hidden_on_first_page) {
    return header_footer_set_controls(ctx, set, footer, title_page, section_id, controls, hidden_on_first_page,
                                      nullptr, &convert_story_to_hwp);
}

Status header_footer_set_controls(WordToHwpContext& ctx, const doc::HeaderSet& set, bool footer, bool title_page,
                                  std::string_view section_id, std::vector<model::Control>& controls,
                                  bool& hidden_on_first_page, const doc::HeaderSet* previous,
                                  decltype(WordToHwpMappers::convert_story_to_hwp) convert_story) {
    auto hidden = first_page_hidden(ctx, set, title_page, section_id);
    if (!hidden) return std::unexpected(std::move(hidden.error()));
    hidden_on_first_page = *hidden;
    // HWP keeps a section's header or footer in the sections after it until
    // one of them gives another: the stories the section before named
    // already stand on this section's pages.
    if (previous && previous->default_ == set.default_ && previous->even == set.even) {
        if (set.default_) ctx.referenced_stories.insert(*set.default_);
        if (set.even) ctx.referenced_stories.insert(*set.even);
        return {};
    }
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

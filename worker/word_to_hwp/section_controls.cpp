// The controls at the head of a section's first paragraph: its header and
// footer controls, and putting the list in front of the paragraph.

#include <utility>

#include "word/doc/serialize.h"
#include "worker/word_to_hwp/driver.h"
#include "worker/word_to_hwp/mappers.h"

namespace mirn::word_to_hwp {

namespace {

// `number_last`: the story's last paragraph is the section's page number,
// which HWP draws apart from the story; a story of nothing else adds no
// control.
Status append_header_footer(WordToHwpContext& ctx, uint32_t story, bool footer, model::HeaderFooterApply apply,
                            std::string_view section_id, std::vector<model::Control>& controls,
                            decltype(WordToHwpMappers::convert_story_to_hwp) convert_story, bool number_last) {
    auto paragraphs = convert_story(ctx, story, section_id, 1);
    if (!paragraphs) return std::unexpected(std::move(paragraphs.error()));
    if (number_last && !paragraphs->empty()) {
        paragraphs->pop_back();
        if (paragraphs->empty()) return {};
    }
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

bool same_block(const doc::BlockRef& a, const doc::BlockRef& b) {
    if (a == b || doc::serialize_block(*a) == doc::serialize_block(*b)) return true;
    const auto* p = std::get_if<doc::Paragraph>(&a->v);
    const auto* q = std::get_if<doc::Paragraph>(&b->v);
    return p && q && same_paragraph_content(*p, *q);
}

// `blank` stands empty in the place of `of`: no text nor objects, the same
// paragraph and mark properties (the page keeps the room of the others).
bool blanks(const doc::BlockRef& blank, const doc::BlockRef& of) {
    const auto* b = std::get_if<doc::Paragraph>(&blank->v);
    const auto* o = std::get_if<doc::Paragraph>(&of->v);
    return b && o && b->text.empty() && b->objects.empty() && b->props == o->props && b->mark == o->mark;
}

struct FirstPageShows {
    bool story_hidden = false;   // the set's own content
    bool number_hidden = false;  // the section's page number its story holds
};

// What a distinct first page shows of the set's story, in the terms HWP has
// for it: the section's own story, or nothing, which a page-hide control on
// the section's first page says (also where the section has no story, so
// that the first page stays distinct). Where the story's last paragraph is
// the section's page number (`numbered`), HWP draws the number apart from
// the story and hides it apart: a first page that shows nothing hides both;
// one that shows the story with the number left empty hides the number; one
// that shows the number with the rest left empty hides the story. A
// first-page story of other content, or one without a title page, has no
// HWP form.
Result<FirstPageShows> first_page_shows(WordToHwpContext& ctx, const doc::HeaderSet& set, bool title_page,
                                        std::string_view section_id, bool numbered) {
    if (!title_page && !set.first) return FirstPageShows{};
    const auto refuse = [&] {
        return fail(record_mapping_gap(ctx.report, section_id, "header-footer", "FIRST_PAGE_HEADER_MAPPING"));
    };
    if (!title_page) return refuse();
    const doc::BlockList* own = story_blocks(ctx, set.default_);
    if (!set.first) return FirstPageShows{.story_hidden = !shows_nothing(own), .number_hidden = numbered};
    const doc::BlockList* first = story_blocks(ctx, set.first);
    if (!first) return refuse();
    ctx.referenced_stories.insert(*set.first);
    if (shows_nothing(first)) return FirstPageShows{.story_hidden = true, .number_hidden = numbered};
    if (!own || own->size() != first->size()) return refuse();
    const size_t n = own->size();
    bool rest_shown = true, rest_left = true;
    for (size_t i = 0; i + (numbered ? 1 : 0) < n; ++i) {
        rest_shown = rest_shown && same_block((*own)[i], (*first)[i]);
        rest_left = rest_left && blanks((*first)[i], (*own)[i]);
    }
    if (!numbered) return rest_shown ? Result<FirstPageShows>(FirstPageShows{}) : refuse();
    const bool number_shown = same_block(own->back(), first->back());
    if (rest_shown && number_shown) return FirstPageShows{};
    if (rest_shown && blanks(first->back(), own->back())) return FirstPageShows{.number_hidden = true};
    if (rest_left && number_shown) return FirstPageShows{.story_hidden = true};
    return refuse();
}

}  // namespace

Status convert_header_footer_set_to_hwp(WordToHwpContext& ctx, const doc::HeaderSet& set, bool footer,
                                        bool title_page, std::string_view section_id,
                                        std::vector<model::Control>& controls, bool& hidden_on_first_page,
                                        SectionPageNumber* number) {
    SectionPageNumber own;
    return header_footer_set_controls(ctx, set, footer, title_page, section_id, controls, hidden_on_first_page,
                                      nullptr, &convert_story_to_hwp, number ? *number : own);
}

Status header_footer_set_controls(WordToHwpContext& ctx, const doc::HeaderSet& set, bool footer, bool title_page,
                                  std::string_view section_id, std::vector<model::Control>& controls,
                                  bool& hidden_on_first_page, const doc::HeaderSet* previous,
                                  decltype(WordToHwpMappers::convert_story_to_hwp) convert_story,
                                  SectionPageNumber& number) {
    // Word shows a section's even-page story only where the document sets
    // even and odd pages apart, and then the default story stands on odd
    // pages alone, even pages without a story of their own showing nothing;
    // even pages that name the default story show what odd pages show, one
    // story for both, as HWP gives it. Without the setting the default story
    // stands on every page and the even story on none: it is left
    // unconverted (and so refused as a story nothing shows) unless it shows
    // nothing anyway.
    const bool apart = ctx.word.settings.even_and_odd_headers;
    const auto shown = [&](const doc::HeaderSet& s) {
        doc::HeaderSet out = s;
        if (!apart || out.even == out.default_) out.even.reset();
        return out;
    };
    const doc::HeaderSet own_set = shown(set);
    const bool default_everywhere = !apart || (set.even && set.even == set.default_);
    if (!apart && set.even && shows_nothing(story_blocks(ctx, set.even))) ctx.referenced_stories.insert(*set.even);
    // The section's page number, as our HWP to DOCX conversion puts it at
    // the end of the default story; it stands on every page, so only where
    // the default story does.
    std::optional<model::PageNumberPos> position;
    if (const doc::BlockList* own = story_blocks(ctx, own_set.default_);
        own && !own->empty() && !number.taken && default_everywhere)
        if (const auto* last = std::get_if<doc::Paragraph>(&own->back()->v))
            position = page_number_position(*last, footer, ctx.page_number_format);
    if (position) number.taken = true;
    auto shows = first_page_shows(ctx, set, title_page, section_id, position.has_value());
    if (!shows) return std::unexpected(std::move(shows.error()));
    hidden_on_first_page = shows->story_hidden;
    if (shows->number_hidden) number.hidden_on_first_page = true;
    // HWP keeps a section's header or footer in the sections after it until
    // one of them gives another: the stories the section before named
    // already stand on this section's pages (and so does its page number).
    if (previous && shown(*previous).default_ == own_set.default_ && shown(*previous).even == own_set.even) {
        if (own_set.default_) ctx.referenced_stories.insert(*own_set.default_);
        if (own_set.even) ctx.referenced_stories.insert(*own_set.even);
        return {};
    }
    if (position) number.control = *position;
    if (own_set.default_) {
        const auto apply = default_everywhere ? model::HeaderFooterApply::Both : model::HeaderFooterApply::Odd;
        if (auto added = append_header_footer(ctx, *own_set.default_, footer, apply, section_id, controls,
                                              convert_story, position.has_value());
            !added)
            return added;
    }
    if (own_set.even)
        return append_header_footer(ctx, *own_set.even, footer, model::HeaderFooterApply::Even, section_id, controls,
                                    convert_story, false);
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

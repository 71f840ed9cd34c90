// Headers, footers, notes, comments and text boxes as stories of the word
// document, the reference mark every note begins with, and exact line
// spacing for content of fixed height.

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <utility>

#include "worker/hwp_to_word/context.h"
#include "worker/roundtrip/note_marks.h"

namespace mirn::hwp_to_word {

namespace {

// Nesting bound of the walks over word tables (deeper than any conversion builds).
constexpr uint32_t kWalkDepthLimit = 64;

// The ids are the keys of an ordered map, so the last key is the largest. {1, 2, 7} gives 8, gaps
// are not refilled, and an empty map starts at 1. The addition would wrap to 0 past 4294967295, so
// a caller checks the largest key first.
uint32_t next_id(const auto& map) { return map.empty() ? 1 : map.rbegin()->first + 1; }

bool paragraph_has_note_ref(const doc::Paragraph& p, doc::NoteKind kind, uint32_t story) {
    for (const doc::InlineObject& o : p.objects)
        if (const auto* r = std::get_if<doc::obj::NoteRef>(&o.v); r && r->kind == kind && r->id == story) return true;
    return false;
}

// True when the blocks hold a table, text or an object.
bool blocks_hold_content(const doc::BlockList& blocks) {
    for (const doc::BlockRef& b : blocks) {
        // A block that is no paragraph counts as content, even a table with empty cells.
        const auto* p = std::get_if<doc::Paragraph>(&b->v);
        if (!p || !p->text.empty() || !p->objects.empty()) return true;
    }
    return false;
}

// HWP sets a footnote's lines at their pitch, ends the note at its last
// line's text and leaves the note shape's spacing between notes before the
// next one. A word processor gives the room an exact line has over its
// text to the space above it, so the room above a note's first line is all
// there is between it and the note before: a first paragraph of one line of
// text takes the spacing between notes there instead of its own line
// spacing. A first line of several (one pitch for all of them) keeps it.
void gap_before_footnote(const HwpToWordContext& ctx, doc::BlockList& blocks,
                         std::span<const model::HwpParagraph> paragraphs) {
    if (blocks.empty() || paragraphs.empty() || !single_text_line(ctx, paragraphs.front())) return;
    // single_text_line has made sure there is exactly one stored segment, so front() exists.
    const model::LineSeg& line = paragraphs.front().line_segs.front();
    const int64_t pitch = int64_t{line.line_height} + line.line_spacing;
    auto* p = std::get_if<doc::Paragraph>(&doc::make_unique_block(blocks.front()).v);
    if (!p || !p->props.line_spacing || p->props.line_spacing->rule != doc::LineSpacing::Rule::Exactly ||
        std::lround(p->props.line_spacing->value * 100.0f) != pitch)
        return;
    // The spacing is read as a signed 16-bit number, and a negative one counts as none: 65436 is
    // -100 and gives 0.
    const int32_t between = std::max<int32_t>(static_cast<int16_t>(ctx.footnote_shape.note_spacing), 0);
    p->props.line_spacing->value = static_cast<float>(int64_t{line.line_height} + between) / 100.0f;
}

}  // namespace

// Only the link ids are noted here, as the box that continues this one may not have its story yet;
// link_text_box_stories resolves them later. A link id of 0 is no link, the first story to claim
// an id keeps it, and a box that names itself as its next is left out.
void record_text_box_link(HwpToWordContext& ctx, const model::DrawText& box, uint32_t story) {
    if (box.link_id != 0) ctx.text_box_by_link.try_emplace(box.link_id, story);
    if (box.next_link_id != 0 && box.next_link_id != box.link_id) ctx.text_box_next_links.emplace_back(story, box.next_link_id);
}

// Must run once the boxes are recorded and their stories filled, since it looks up both ends and
// tests the target's blocks. A story gets at most one next story and continues at most one other;
// where two boxes name the same target, the first recorded wins.
void link_text_box_stories(HwpToWordContext& ctx) {
    std::set<uint32_t> continued;
    for (const auto& [story, next_link] : ctx.text_box_next_links) {
        const auto target = ctx.text_box_by_link.find(next_link);
        if (target == ctx.text_box_by_link.end() || target->second == story || continued.contains(target->second))
            continue;
        const auto from = ctx.document.parts.find(story);
        // A target with content of its own is not linked, so that content stays a story by itself.
        // Only an empty one can take the overflow of the box before it.
        const auto to = ctx.document.parts.find(target->second);
        if (from == ctx.document.parts.end() || to == ctx.document.parts.end() || from->second.body.next ||
            blocks_hold_content(to->second.blocks))
            continue;
        from->second.body.next = target->second;
        continued.insert(target->second);
    }
}

Result<uint32_t> insert_word_story(HwpToWordContext& ctx, doc::StoryKind kind,
                                   std::span<const model::HwpParagraph> paragraphs) {
    auto& parts = ctx.document.parts;
    // Every id up to the largest is taken once the largest is 4294967295.
    if (!parts.empty() && parts.rbegin()->first == std::numeric_limits<uint32_t>::max()) return fail("STORY_ID_LIMIT");
    const uint32_t id = next_id(parts);
    // The id is taken before the paragraphs are converted, because notes or boxes inside them come
    // through this function too and would otherwise be given the same id.
    doc::StoryPart reserved;
    reserved.kind = kind;
    parts[id] = std::move(reserved);

    // The conversion can come back here for a nested story, so the context is saved now and put
    // back right after it, before the error check, and a failed story leaves the caller's state as
    // it was.
    const bool old_in_header_footer = ctx.in_header_footer;
    const bool old_in_footer = ctx.in_footer;
    const std::optional<CurrentNote> old_note = ctx.current_note;
    // A story stands outside the table whose cell holds its anchor.
    const TableAddresses* old_table = std::exchange(ctx.table, nullptr);
    // The flags are set but not cleared for other kinds: a text box anchored in a footer still
    // counts as in the footer.
    if (kind == doc::StoryKind::Header || kind == doc::StoryKind::Footer) {
        ctx.in_header_footer = true;
        ctx.in_footer = kind == doc::StoryKind::Footer;
    }
    const bool old_in_text_box = std::exchange(ctx.in_text_box, ctx.in_text_box || kind == doc::StoryKind::TextBox);
    // Other kinds keep the outer note, so a text box inside a footnote still sees that footnote as
    // the current one.
    if (kind == doc::StoryKind::Footnote) ctx.current_note = CurrentNote{doc::NoteKind::Footnote, id};
    if (kind == doc::StoryKind::Endnote) ctx.current_note = CurrentNote{doc::NoteKind::Endnote, id};
    auto blocks = convert_paragraphs_to_word(ctx, paragraphs);
    ctx.in_header_footer = old_in_header_footer;
    ctx.in_footer = old_in_footer;
    ctx.current_note = old_note;
    ctx.table = old_table;
    ctx.in_text_box = old_in_text_box;
    if (!blocks) return std::unexpected(std::move(blocks.error()));

    if (kind != doc::StoryKind::Footnote && kind != doc::StoryKind::Endnote && kind != doc::StoryKind::Comment)
        apply_exact_line_spacing(*blocks, paragraphs);
    if ((kind == doc::StoryKind::Header || kind == doc::StoryKind::Footer) && !blocks->empty() &&
        std::holds_alternative<doc::Table>(blocks->back()->v)) {
        // A table that ends a header or footer gets a paragraph after it, 0.1 pt high and without
        // spacing so that it takes almost no room. It is added after apply_exact_line_spacing,
        // which does nothing unless blocks and paragraphs are equal in number.
        doc::Paragraph closing = doc::new_paragraph();
        closing.props.space_before = 0.0f;
        closing.props.space_after = 0.0f;
        closing.props.line_spacing = doc::LineSpacing{doc::LineSpacing::Rule::Exactly, 0.1f};
        blocks->push_back(doc::make_block(std::move(closing)));
    }
    auto it = parts.find(id);
    if (it == parts.end()) return fail("MISSING_RESERVED_PART");
    it->second.blocks = std::move(*blocks);
    if (kind == doc::StoryKind::Header || kind == doc::StoryKind::Footer)
        ctx.furniture_heights[id] = stored_lines_height(paragraphs);
    return id;
}

int64_t stored_lines_height(std::span<const model::HwpParagraph> paragraphs) {
    int64_t height = 0;
    for (const model::HwpParagraph& p : paragraphs)
        for (const model::LineSeg& seg : p.line_segs)
            height = std::max(height, int64_t{seg.vertical_pos} + int64_t{std::max(seg.line_height, 0)});
    return height;
}

// In a word file a negative margin keeps the body text at that distance even where the header or
// footer is taller than its area, instead of being pushed away. A margin already negative or zero
// is left alone, so a second call changes nothing.
void let_tall_furniture_overlap(doc::SectionProps& section, const std::map<uint32_t, int64_t>& heights,
                                bool even_pages) {
    const auto tallest = [&](const doc::HeaderSet& set) {
        // The first-page and even-page stories count only where the section or document uses them;
        // an id without a stored height adds nothing.
        int64_t h = 0;
        for (const std::optional<uint32_t>& id :
             {set.default_, section.title_page ? set.first : std::nullopt, even_pages ? set.even : std::nullopt})
            if (id)
                if (auto it = heights.find(*id); it != heights.end()) h = std::max(h, it->second);
        return h;
    };
    // Margins are in points and heights in 1/100 pt: a margin of 56.7 with the header at 28.35
    // leaves 2835, so a header 3000 high turns the margin into -56.7.
    const auto area = [](float margin, float distance) { return std::lround((margin - distance) * 100.0f); };
    if (section.margin_top > 0.0f && tallest(section.headers) > area(section.margin_top, section.header))
        section.margin_top = -section.margin_top;
    if (section.margin_bottom > 0.0f && tallest(section.footers) > area(section.margin_bottom, section.footer))
        section.margin_bottom = -section.margin_bottom;
}

Result<uint32_t> convert_note_to_word(HwpToWordContext& ctx, doc::NoteKind kind,
                                      std::span<const model::HwpParagraph> paragraphs, char32_t before, char32_t after) {
    const bool foot = kind == doc::NoteKind::Footnote;
    auto id = insert_word_story(ctx, foot ? doc::StoryKind::Footnote : doc::StoryKind::Endnote, paragraphs);
    if (!id) return id;
    const model::NoteShape& shape = foot ? ctx.footnote_shape : ctx.endnote_shape;
    const NoteRefDecoration deco = note_ref_decoration(shape, before, after, (shape.attr >> 12) & 1);
    auto it = ctx.document.parts.find(*id);
    if (it == ctx.document.parts.end()) return fail("MISSING_NOTE_PART");
    doc::BlockList& blocks = it->second.blocks;
    if (foot) gap_before_footnote(ctx, blocks, paragraphs);
    // If the converted text already holds this note's own mark, even inside a table, the note is
    // done; going on would give it a second one.
    for (const doc::BlockRef& b : blocks) {
        if (const auto* p = std::get_if<doc::Paragraph>(&b->v)) {
            if (paragraph_has_note_ref(*p, kind, *id)) return id;
        } else if (const auto* t = std::get_if<doc::Table>(&b->v)) {
            for (const doc::Row& row : t->rows)
                for (const doc::Cell& cell : row.cells)
                    if (cell_has_note_ref(kind, *id, cell)) return id;
        }
    }
    // The mark needs a paragraph to stand in, so a note without one gets an empty paragraph at its
    // end.
    doc::Paragraph* first = roundtrip::first_paragraph(blocks);
    if (!first) {
        blocks.push_back(doc::make_block(doc::new_paragraph()));
        first = roundtrip::first_paragraph(blocks);
    }
    if (!first) return fail("MISSING_NOTE_PARAGRAPH");
    // A copy, not a reference, since inserting the mark changes the paragraph it is taken from.
    // The mark looks like the first run, or like the paragraph mark where there are no runs.
    const doc::CharProps base = first->runs.empty() ? first->mark : first->runs.front().props.get();
    if (auto r = insert_note_ref(*first, 0, doc::obj::NoteRef{kind, *id, ""}, base, deco); !r)
        return std::unexpected(std::move(r.error()));
    return id;
}

// Returns the comment's id, which is numbered apart from the story ids; the comment itself holds
// the id of its story.
Result<uint32_t> insert_word_comment(HwpToWordContext& ctx, std::span<const model::HwpParagraph> paragraphs,
                                     std::vector<uint32_t>& within) {
    auto& comments = ctx.document.comments;
    if (!comments.empty() && comments.rbegin()->first == std::numeric_limits<uint32_t>::max())
        return fail("COMMENT_ID_LIMIT");
    // The comment's id comes before those of the memos in its text.
    const uint32_t id = next_id(comments);
    comments[id] = doc::WordComment{};
    // While this comment's text is converted the context points at the caller's list. The outer
    // list is put back before the error check, so a failure does not leave the pointer on
    // `within`.
    std::vector<uint32_t>* const outer = std::exchange(ctx.comments_within, &within);
    auto story = insert_word_story(ctx, doc::StoryKind::Comment, paragraphs);
    ctx.comments_within = outer;
    if (!story) return story;
    auto it = comments.find(id);
    if (it == comments.end()) return fail("MISSING_RESERVED_PART");
    it->second.story = *story;
    return id;
}

void apply_exact_line_spacing(doc::BlockList& blocks, std::span<const model::HwpParagraph> paragraphs,
                              const std::function<bool(const model::HwpParagraph&)>& keep) {
    // Blocks and paragraphs are paired by index, which holds only when their numbers agree;
    // otherwise every block keeps its spacing.
    if (blocks.size() != paragraphs.size() || blocks.empty()) return;
    for (size_t i = 0; i < blocks.size(); ++i) {
        const model::HwpParagraph& p = paragraphs[i];
        // Objects may need a taller line than the stored pitch, and an exact spacing would not
        // grow for them, so paragraphs with controls are passed over.
        if (!p.controls.empty() || (keep && keep(p))) continue;
        const std::optional<int32_t> h = uniform_line_pitch(p);
        if (!h) continue;
        if (auto* para = std::get_if<doc::Paragraph>(&doc::make_unique_block(blocks[i]).v))
            para->props.line_spacing = doc::LineSpacing{doc::LineSpacing::Rule::Exactly, static_cast<float>(*h) / 100.0f};
    }
}

// Searches nested tables depth first. Past the depth limit a mark counts as absent, which bounds
// the recursion.
bool cell_has_note_ref(doc::NoteKind kind, uint32_t story, const doc::Cell& cell, uint32_t depth) {
    if (depth > kWalkDepthLimit) return false;
    for (const doc::BlockRef& b : cell.blocks) {
        if (const auto* p = std::get_if<doc::Paragraph>(&b->v)) {
            if (paragraph_has_note_ref(*p, kind, story)) return true;
        } else if (const auto* t = std::get_if<doc::Table>(&b->v)) {
            for (const doc::Row& row : t->rows)
                for (const doc::Cell& c : row.cells)
                    if (cell_has_note_ref(kind, story, c, depth + 1)) return true;
        }
    }
    return false;
}

}  // namespace mirn::hwp_to_word

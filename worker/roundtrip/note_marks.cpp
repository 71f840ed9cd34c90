/*
 * Brings block lists into a form that ends with a paragraph and gives notes their reference mark,
 * changing the document in place. check_note_marks runs the trailing-paragraph repair on a story
 * before it looks for marks, since that pass also bounds the nesting and guarantees that a first
 * paragraph can be found. Counting only reads, while the repair and the search for the first
 * paragraph make blocks unique because their caller may write to them. One block budget is shared
 * by the body and all stories.
 */
#include "worker/roundtrip/note_marks.h"

#include <algorithm>
#include <variant>

#include "word/doc/paragraph.h"

namespace mirn::roundtrip {

namespace doc = tressel::doc;

namespace {

constexpr size_t kStoryLimit = 4096;
constexpr uint64_t kBlockBudget = 100'000;
constexpr uint32_t kDepthLimit = 32;

std::unexpected<std::string> fail(std::string_view code) { return std::unexpected(std::string(code)); }

// Kind and id must both match, so a mark pointing to another note does not count.
bool is_mark_of(const doc::InlineObject& o, doc::NoteKind kind, uint32_t story) {
    const auto* r = std::get_if<doc::obj::NoteRef>(&o.v);
    return r && r->kind == kind && r->id == story;
}

uint64_t count_in_rows(const std::vector<doc::Row>& rows, uint64_t total, doc::NoteKind kind, uint32_t story,
                       uint32_t depth) {
    // Deeper rows are left out without an error. Within check_note_marks no mark is lost by this,
    // as ensure_trailing_paragraph has already refused nesting beyond the limit.
    if (depth > kDepthLimit) return total;
    for (const doc::Row& row : rows)
        for (const doc::Cell& cell : row.cells)
            for (const doc::BlockRef& b : cell.blocks) {
                if (const auto* t = std::get_if<doc::Table>(&b->v)) {
                    total = count_in_rows(t->rows, total, kind, story, depth + 1);
                    continue;
                }
                for (const doc::InlineObject& o : std::get<doc::Paragraph>(b->v).objects)
                    total += is_mark_of(o, kind, story);
            }
    return total;
}

doc::Paragraph* first_paragraph_at(doc::BlockList& blocks, uint32_t depth) {
    if (depth > kDepthLimit) return nullptr;
    for (doc::BlockRef& ref : blocks) {
        // Done before the pointer is taken, because the caller may edit the paragraph and a later
        // copy would leave the pointer in the old block.
        doc::Block& b = doc::make_unique_block(ref);
        if (auto* p = std::get_if<doc::Paragraph>(&b.v)) return p;
        for (doc::Row& row : std::get<doc::Table>(b.v).rows)
            for (doc::Cell& cell : row.cells)
                if (doc::Paragraph* p = first_paragraph_at(cell.blocks, depth + 1)) return p;
    }
    return nullptr;
}

}  // namespace

std::expected<void, std::string> ensure_trailing_paragraph(doc::BlockList& blocks, uint32_t depth, uint64_t& budget) {
    // The budget is compared before the subtraction, since the unsigned value would otherwise wrap
    // to a huge one.
    if (depth > kDepthLimit || budget < blocks.size()) return fail("SNAPSHOT_LIMIT");
    budget -= blocks.size();
    // Cells are repaired before this list is. For a body holding one table whose single cell has
    // one paragraph, the budget goes from 100,000 to 99,999 for the body, 99,998 for the cell and
    // 99,997 for the paragraph appended after the table.
    for (doc::BlockRef& ref : blocks) {
        doc::Block& b = doc::make_unique_block(ref);
        if (auto* t = std::get_if<doc::Table>(&b.v))
            for (doc::Row& row : t->rows)
                for (doc::Cell& cell : row.cells)
                    if (auto r = ensure_trailing_paragraph(cell.blocks, depth + 1, budget); !r) return r;
    }
    // The empty test must come first, as back() on an empty list is undefined.
    if (!blocks.empty() && std::holds_alternative<doc::Paragraph>(blocks.back()->v)) return {};
    if (budget == 0) return fail("SNAPSHOT_LIMIT");
    budget -= 1;
    blocks.push_back(doc::make_block(doc::new_paragraph()));
    return {};
}

doc::Paragraph* first_paragraph(doc::BlockList& blocks) { return first_paragraph_at(blocks, 0); }

uint64_t count_note_marks(const std::vector<doc::Row>& rows, uint64_t total, doc::NoteKind kind, uint32_t story) {
    return count_in_rows(rows, total, kind, story, 0);
}

std::expected<void, std::string> check_note_marks(doc::WordDocument& document) {
    if (document.parts.size() > kStoryLimit) return fail("SNAPSHOT_LIMIT");
    uint64_t budget = kBlockBudget;
    if (auto r = ensure_trailing_paragraph(document.body, 0, budget); !r) return r;
    for (auto& [id, part] : document.parts) {
        if (auto r = ensure_trailing_paragraph(part.blocks, 0, budget); !r) return r;
        // Other stories, such as headers, need the trailing paragraph but no mark.
        if (part.kind != doc::StoryKind::Footnote && part.kind != doc::StoryKind::Endnote) continue;
        const doc::NoteKind kind =
            part.kind == doc::StoryKind::Footnote ? doc::NoteKind::Footnote : doc::NoteKind::Endnote;
        const uint32_t story = id;
        uint64_t count = 0;
        for (const doc::BlockRef& b : part.blocks) {
            if (const auto* t = std::get_if<doc::Table>(&b->v)) {
                count = count_note_marks(t->rows, count, kind, story);
                continue;
            }
            for (const doc::InlineObject& o : std::get<doc::Paragraph>(b->v).objects) count += is_mark_of(o, kind, story);
        }
        // The list ends with a paragraph now, so there is a first one.
        doc::Paragraph* first = first_paragraph(part.blocks);
        // This paragraph may lie in a table cell: when a note opens with a table, the first cell's
        // paragraph is the one that must carry the mark.
        if (!first) return fail("SNAPSHOT_NOTE_MARK_POSITION");
        const bool first_has = std::any_of(first->objects.begin(), first->objects.end(),
                                           [&](const doc::InlineObject& o) { return is_mark_of(o, kind, story); });
        // A single mark in the second paragraph gives a count of 1 with first_has false and is
        // refused, not moved.
        if (count > 1 || (count == 1 && !first_has)) return fail("SNAPSHOT_NOTE_MARK_POSITION");
        if (count == 0) {
            // Inserted at position 0, ahead of the paragraph's existing content.
            auto inserted = doc::para_insert_object(*first, 0, doc::InlineObject{doc::obj::NoteRef{kind, story, ""}}, {});
            if (!inserted) return std::unexpected(doc::fmt_model_edit_error(inserted.error()));
        }
    }
    return {};
}

}  // namespace mirn::roundtrip

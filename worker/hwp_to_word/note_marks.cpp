// The closing check of a converted document: every block list ends with a
// paragraph, and each note's text carries its own reference mark exactly
// once, in its first paragraph. Blocks visited are made unique first, so a
// repair never reaches another holder of a shared block.

#include "worker/hwp_to_word/context.h"

namespace mirn::hwp_to_word {

namespace {

constexpr size_t kStoryLimit = 4096;
// Shared by the body and all parts of one document, nested cell blocks and added paragraphs
// included.
constexpr uint64_t kBlockBudget = 100'000;
constexpr uint32_t kListDepthLimit = 32;

// Charges the whole list before walking it, then does the same for the lists in table cells. A
// story's own list is depth 0 and a cell in it depth 1, so depth 32 passes and 33 fails.
Result<void> ensure_trailing_paragraph(doc::BlockList& blocks, uint32_t depth, uint64_t& budget) {
    if (depth > kListDepthLimit || budget < blocks.size()) return fail("SNAPSHOT_LIMIT");
    budget -= blocks.size();
    for (doc::BlockRef& ref : blocks) {
        doc::Block& b = doc::make_unique_block(ref);
        if (auto* t = std::get_if<doc::Table>(&b.v))
            for (doc::Row& row : t->rows)
                for (doc::Cell& cell : row.cells)
                    if (auto r = ensure_trailing_paragraph(cell.blocks, depth + 1, budget); !r) return r;
    }
    // An empty list or one ending in a table falls through and gains an empty paragraph.
    if (!blocks.empty() && std::holds_alternative<doc::Paragraph>(blocks.back()->v)) return {};
    if (budget == 0) return fail("SNAPSHOT_LIMIT");
    budget -= 1;
    blocks.push_back(doc::make_block(doc::new_paragraph()));
    return {};
}

}  // namespace

Result<void> check_note_marks(doc::WordDocument& document) {
    if (document.parts.size() > kStoryLimit) return fail("SNAPSHOT_LIMIT");
    uint64_t budget = kBlockBudget;
    if (auto r = ensure_trailing_paragraph(document.body, 0, budget); !r) return r;
    for (auto& [id, part] : document.parts) {
        // Must come before the mark check, which may insert into a block made unique here.
        if (auto r = ensure_trailing_paragraph(part.blocks, 0, budget); !r) return r;
        if (part.kind != doc::StoryKind::Footnote && part.kind != doc::StoryKind::Endnote) continue;
        const doc::NoteKind kind = part.kind == doc::StoryKind::Footnote ? doc::NoteKind::Footnote : doc::NoteKind::Endnote;
        // Kind and id must both match, so a reference to another note does not count.
        auto is_mark = [&](const doc::InlineObject& o) {
            const auto* r = std::get_if<doc::obj::NoteRef>(&o.v);
            return r && r->kind == kind && r->id == id;
        };
        uint64_t count = 0;
        for (const doc::BlockRef& b : part.blocks) {
            // The running count goes in and the new total comes back. A block that is no table
            // must be a paragraph, or std::get throws.
            if (const auto* t = std::get_if<doc::Table>(&b->v)) count = count_note_marks(t->rows, count, kind, id);
            else
                for (const doc::InlineObject& o : std::get<doc::Paragraph>(b->v).objects) count += is_mark(o);
        }
        doc::Paragraph* first = first_story_paragraph(part.blocks);
        if (!first) return fail("SNAPSHOT_NOTE_MARK_POSITION");
        const bool first_has = std::any_of(first->objects.begin(), first->objects.end(), is_mark);
        // Two marks fail even when both are in the first paragraph; a single one elsewhere is
        // refused, not moved.
        if (count > 1 || (count == 1 && !first_has)) return fail("SNAPSHOT_NOTE_MARK_POSITION");
        if (count == 0) {
            // Offset 0 puts the missing mark ahead of the note's text.
            if (auto r = doc::para_insert_object(*first, 0, doc::InlineObject{doc::obj::NoteRef{kind, id, ""}}, {}); !r)
                return std::unexpected(edit_error_text(r.error()));
        }
    }
    return {};
}

}  // namespace mirn::hwp_to_word

#pragma once
// The closing check of a word document built from HWP content: every block
// list (the body, each story, each table cell) ends with a paragraph, and
// the text of every footnote and endnote carries exactly one reference mark
// to its own note, in its first paragraph. What can be repaired is repaired
// (a trailing paragraph appended, a missing mark inserted); anything else is
// refused.
//
// Blocks are shared between documents by reference count: every block the
// check visits is first made unique to this document, so a repair never
// reaches another holder of the block.

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "word/doc/document.h"

namespace mirn::roundtrip {

// Success, "SNAPSHOT_LIMIT" (more than 4,096 stories, block lists nested
// deeper than 32, more than 100,000 blocks visited and appended in all),
// "SNAPSHOT_NOTE_MARK_POSITION" (a note holding its own mark twice, or once
// outside its first paragraph), or the text of the edit error when a mark
// cannot be inserted. A failure leaves the repairs made so far.
std::expected<void, std::string> check_note_marks(tressel::doc::WordDocument& document);

// Makes every block of the list unique, walks into table cells one level
// deeper, and appends an empty paragraph to a list that is empty or ends in
// a table; each list takes its number of blocks from the budget and an
// appended paragraph one more. "SNAPSHOT_LIMIT" past depth 32 or when the
// budget runs out.
std::expected<void, std::string> ensure_trailing_paragraph(tressel::doc::BlockList& blocks, uint32_t depth,
                                                           uint64_t& budget);

// The first paragraph of the list, depth first through table cells, every
// block on the way made unique; null when there is none within 32 levels.
tressel::doc::Paragraph* first_paragraph(tressel::doc::BlockList& blocks);

// The number of note reference marks of the kind and note story id in the
// paragraphs of all cells of the rows, nested tables included (at most 32
// levels down), added to `total`.
uint64_t count_note_marks(const std::vector<tressel::doc::Row>& rows, uint64_t total, tressel::doc::NoteKind kind,
                          uint32_t story);

}  // namespace mirn::roundtrip

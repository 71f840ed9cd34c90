#pragma once
// Complex fields kept as a FieldStart and a FieldEnd object at their own
// U+FFFC placeholders, possibly in different paragraphs: pairing them into
// spans, finding markers without partner, and removing those.
//
// A begin and an end pair only within one block list (a table between them
// is fine, a cell boundary is not). Block lists at table nesting 0 to 16
// are scanned; deeper content is ignored.

#include <cstddef>
#include <string>
#include <vector>

#include "word/doc/document.h"

namespace tressel::doc {

struct FieldSpan {
    std::string instr;
    bool locked = false;
    DocPosition start;  // the FieldStart's placeholder
    DocPosition end;    // the FieldEnd's placeholder
    size_t depth = 0;   // fields of the same list still open around this one when it closed
    bool operator==(const FieldSpan&) const = default;
};

struct UnmatchedFieldMarker {
    std::vector<uint32_t> path;
    uint64_t offset = 0;
    bool operator==(const UnmatchedFieldMarker&) const = default;
};

struct FieldMarkerScan {
    std::vector<FieldSpan> spans;                  // by start: path, then offset
    std::vector<UnmatchedFieldMarker> unmatched;  // in discovery order
};

// Pairs the field markers of one story.
FieldMarkerScan collect_field_spans(const StoryId& story, const BlockList& blocks);
// The worker: scans `blocks` under `path` (restored on return) at table
// nesting `depth`, appending to `out` unsorted.
void scan_field_markers(const StoryId& story, const BlockList& blocks, std::vector<uint32_t>& path, size_t depth,
                        FieldMarkerScan& out);

// Whether a story (the body, then the parts by id) holds a marker without
// partner.
bool has_unmatched_field_markers(const WordDocument& doc);
bool stories_have_unmatched_field_markers(const std::vector<StoryId>& stories, const WordDocument& doc);
// Deletes every marker without partner (placeholder and object) from every
// story; returns how many were deleted. Shared blocks are copied first.
size_t remove_unmatched_field_markers(WordDocument& doc);

}  // namespace tressel::doc

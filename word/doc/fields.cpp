/*
 * Pairs field start and end objects into spans by walking a story's block tree, and deletes the
 * ones left without a partner. collect_field_spans sizes the result, runs the recursive scan and
 * puts the spans in document order; the check and the removal both read its unmatched list.
 * Pairing uses one stack per block list, while the path and the result are shared by the whole
 * recursion. Removal gathers a story's markers before it edits that story.
 */
#include "word/doc/fields.h"

#include <algorithm>
#include <string_view>
#include <tuple>

namespace tressel::doc {

namespace {

// The UTF-8 form takes three bytes; offsets and deletion ranges in this code count bytes, not
// characters.
constexpr std::string_view kPlaceholder = "\xEF\xBF\xBC";

struct OpenField {
    std::string instr;
    bool locked = false;
    uint64_t offset = 0;
    // A copy of the scan's path, which goes on changing after the start is pushed.
    std::vector<uint32_t> path;
};

std::vector<StoryId> document_stories(const WordDocument& doc) {
    std::vector<StoryId> stories{StoryId::body()};
    stories.reserve(doc.parts.size() + 1);
    for (const auto& [id, part] : doc.parts) stories.push_back(StoryId::part(id));
    return stories;
}

// Paths compare element by element, so a marker at {1, 0, 2, 0}, inside a table, sorts before one
// at {2}.
bool marker_less(const UnmatchedFieldMarker& a, const UnmatchedFieldMarker& b) {
    return std::tie(a.path, a.offset) < std::tie(b.path, b.offset);
}

// Field ends within the scanned nesting: room for every span at once.
size_t count_field_ends(const BlockList& blocks, size_t depth) {
    // The limit has to match the one in scan_field_markers. A span uses up one FieldEnd, so the
    // count is an upper bound; ends without a start only make it too high.
    if (depth > 16) return 0;
    size_t n = 0;
    for (const BlockRef& ref : blocks) {
        if (!ref) continue;
        if (const auto* t = std::get_if<Table>(&ref->v)) {
            for (const Row& row : t->rows)
                for (const Cell& cell : row.cells) n += count_field_ends(cell.blocks, depth + 1);
            continue;
        }
        for (const InlineObject& o : std::get<Paragraph>(ref->v).objects) n += std::holds_alternative<obj::FieldEnd>(o.v);
    }
    return n;
}

}  // namespace

void scan_field_markers(const StoryId& story, const BlockList& blocks, std::vector<uint32_t>& path, size_t depth,
                        FieldMarkerScan& out) {
    if (depth > 16) return;
    std::vector<OpenField> open;  // this list's own stack
    for (uint32_t b = 0; b < blocks.size(); ++b) {
        if (!blocks[b]) continue;
        path.push_back(b);
        if (const auto* t = std::get_if<Table>(&blocks[b]->v)) {
            for (uint32_t r = 0; r < t->rows.size(); ++r)
                for (uint32_t c = 0; c < t->rows[r].cells.size(); ++c) {
                    path.push_back(r);
                    path.push_back(c);
                    scan_field_markers(story, t->rows[r].cells[c].blocks, path, depth + 1, out);
                    // Drops the row and cell index only; the block index stays until this block is
                    // done.
                    path.resize(path.size() - 2);
                }
        } else {
            const Paragraph& p = std::get<Paragraph>(blocks[b]->v);
            const std::string_view text = p.text;
            // The nth placeholder in the text belongs to the nth object. The loop header advances
            // both, so they stay in step after a continue as well.
            size_t index = 0;
            for (size_t at = text.find(kPlaceholder); at != std::string_view::npos;
                 at = text.find(kPlaceholder, at + kPlaceholder.size()), ++index) {
                if (index >= p.objects.size()) continue;
                const InlineObject& o = p.objects[index];
                if (const auto* s = std::get_if<obj::FieldStart>(&o.v)) {
                    open.push_back({s->instr, s->locked, at, path});
                } else if (std::holds_alternative<obj::FieldEnd>(o.v)) {
                    if (open.empty()) {
                        out.unmatched.push_back({path, at});
                        continue;
                    }
                    OpenField f = std::move(open.back());
                    open.pop_back();
                    // open.size() is read after the pop: for start A, start B, end, end, B is
                    // stored first with depth 1, then A with depth 0.
                    out.spans.push_back({std::move(f.instr), f.locked, DocPosition{story, std::move(f.path), f.offset},
                                         DocPosition{story, path, at}, open.size()});
                }
            }
        }
        path.pop_back();
    }
    // Starts left over are known only once the list ends, so they land behind unmatched ends that
    // come later in the text. Whoever needs document order must sort.
    for (OpenField& f : open) out.unmatched.push_back({std::move(f.path), f.offset});
}

FieldMarkerScan collect_field_spans(const StoryId& story, const BlockList& blocks) {
    FieldMarkerScan scan;
    scan.spans.reserve(count_field_ends(blocks, 0));
    std::vector<uint32_t> path;
    scan_field_markers(story, blocks, path, 0, scan);
    // No two fields start at one placeholder, so the order is total and an
    // in-place sort keeps no buffer. Fields that nest close inner first;
    // everything else is found in order already.
    auto by_start = [](const FieldSpan& a, const FieldSpan& b) {
        return std::tie(a.start.path, a.start.offset) < std::tie(b.start.path, b.start.offset);
    };
    if (!std::is_sorted(scan.spans.begin(), scan.spans.end(), by_start))
        std::sort(scan.spans.begin(), scan.spans.end(), by_start);
    return scan;
}

bool stories_have_unmatched_field_markers(const std::vector<StoryId>& stories, const WordDocument& doc) {
    for (const StoryId& story : stories) {
        const BlockList* blocks = story_blocks(doc, story);
        if (blocks && !collect_field_spans(story, *blocks).unmatched.empty()) return true;
    }
    return false;
}

bool has_unmatched_field_markers(const WordDocument& doc) {
    return stories_have_unmatched_field_markers(document_stories(doc), doc);
}

size_t remove_unmatched_field_markers(WordDocument& doc) {
    size_t removed = 0;
    for (const StoryId& story : document_stories(doc)) {
        const BlockList* blocks = story_blocks(doc, story);
        if (!blocks) continue;
        // The blocks pointer is not used past this line; the edits below go through doc and the
        // collected paths.
        std::vector<UnmatchedFieldMarker> markers = collect_field_spans(story, *blocks).unmatched;
        std::sort(markers.begin(), markers.end(), marker_less);
        // Last first, so a deletion never moves a marker still to come.
        for (auto m = markers.rbegin(); m != markers.rend(); ++m) {
            auto p = paragraph_at_mut(doc, story, m->path);
            if (!p) continue;
            if (para_delete_range(**p, m->offset, m->offset + kPlaceholder.size())) ++removed;
        }
    }
    return removed;
}

}  // namespace tressel::doc

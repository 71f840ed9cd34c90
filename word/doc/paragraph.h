#pragma once
// Paragraph construction, queries and text edits of the word model.
//
// Offsets are byte offsets into a paragraph's UTF-8 text. Every edit checks
// all its offsets before it changes anything and leaves the paragraph with
// its invariants restored: run lengths add up to the text length, runs end
// on character boundaries, no run is empty, neighbouring runs differ, and
// each U+FFFC of the text stands for the object of the same index (a
// placeholder without an object reads as no object).

#include <compare>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "word/doc/model.h"

namespace tressel::doc {

// ---- Story ids and positions -------------------------------------------------

// Which story of a document: the body, or one entry of the story-part map.
// Body sorts before every part, parts by id.
struct StoryId {
    enum class Kind : uint8_t { Body, Part };
    Kind kind = Kind::Body;
    uint32_t id = 0;  // meaningful for Part only

    static StoryId body() { return {}; }
    static StoryId part(uint32_t id) { return {Kind::Part, id}; }
    bool is_body() const { return kind == Kind::Body; }
    friend bool operator==(const StoryId& a, const StoryId& b) {
        return a.kind == b.kind && (a.kind == Kind::Body || a.id == b.id);
    }
    friend std::strong_ordering operator<=>(const StoryId& a, const StoryId& b) {
        if (a.kind != b.kind) return a.kind <=> b.kind;
        return a.kind == Kind::Body ? std::strong_ordering::equal : a.id <=> b.id;
    }
};
// "Body" or "Part(12)".
std::string story_id_text(const StoryId& s);

// A place in a document: story, block path through nested tables (block
// index, then row, cell and block index for each table level), byte offset.
struct DocPosition {
    StoryId story;
    std::vector<uint32_t> path;
    uint64_t offset = 0;
    bool operator==(const DocPosition&) const = default;
};
// Story, then path element by element (a prefix first), then offset.
std::strong_ordering compare_positions(const DocPosition& a, const DocPosition& b);
// The two positions as copies, the earlier first (given order when equal).
std::pair<DocPosition, DocPosition> order_position_pair(const DocPosition& a, const DocPosition& b);
// The indices joined by "/" ("3/0/2/1"; empty for an empty path).
std::string format_block_path(const std::vector<uint32_t>& path);

// ---- Edit errors ---------------------------------------------------------------

namespace edit_error {
struct NotCharBoundary {
    uint64_t offset = 0;
    bool operator==(const NotCharBoundary&) const = default;
};
struct NoParagraph {
    std::string path;  // path text, see format_block_path
    bool operator==(const NoParagraph&) const = default;
};
struct NoStory {
    StoryId story;
    bool operator==(const NoStory&) const = default;
};
struct Other {
    std::string text;
    bool operator==(const Other&) const = default;
};
}  // namespace edit_error

struct ModelEditError {
    std::variant<edit_error::NotCharBoundary, edit_error::NoParagraph, edit_error::NoStory, edit_error::Other> v;
    bool operator==(const ModelEditError&) const = default;
};
std::string fmt_model_edit_error(const ModelEditError& e);

template <class T>
using EditResult = std::expected<T, ModelEditError>;

// ---- Revision stamps -------------------------------------------------------

// Takes the next process-wide paragraph stamp (the first is 1; atomic).
uint64_t take_paragraph_rev();

// ---- Construction and queries ----------------------------------------------------

Paragraph new_paragraph();
// The text without U+FFFC, one run with `props` (none for an empty text), mark = props.
Paragraph paragraph_from_text(std::string_view text, CharProps props);
// Byte offsets of every U+FFFC in `text`.
std::vector<uint64_t> object_placeholder_offsets(std::string_view text);
// The object whose placeholder starts at `offset`, or null.
const InlineObject* para_object_at(const Paragraph& p, uint64_t offset);
// What an object shows in its paragraph's visible text: TAB for a
// positional tab, a field's result, an equation's linear text, a ruby's base
// text, an opaque object's text, nothing for the others.
std::string_view object_visible_text(const InlineObject& o);
// The text with each placeholder replaced by what its object shows.
std::string paragraph_visible_text(const Paragraph& p);

// The text with every U+FFFC removed.
std::string strip_object_placeholders(std::string_view text);
// A copy without hyperlink (and without the "Hyperlink" style it brought).
CharProps char_props_without_link(const CharProps& p);

// True when `offset` is at most the length and not on a continuation byte.
bool is_char_boundary(std::string_view text, uint64_t offset);

// ---- Edits ---------------------------------------------------------------------

void para_normalize_runs(Paragraph& p);
// Splices a run of `len` bytes in at `offset` (the text is already there). Unchecked.
void para_insert_run(Paragraph& p, uint64_t offset, CharProps props, uint64_t len);
EditResult<uint64_t> para_insert_text(Paragraph& p, uint64_t offset, std::string_view text, const CharProps& props);
// Appends `text` at the end as the runs `runs`, in one edit: run i covers the
// next runs[i].len bytes of the text (cut at its end; text past the last run
// is not appended). Like para_insert_text at the end once per run, U+FFFC is
// removed from each run's text, a run left empty adds nothing and equal
// neighbouring runs merge; one new revision is stamped when anything was
// appended. Returns the number of bytes appended.
uint64_t para_append_runs(Paragraph& p, std::string_view text, std::vector<Run> runs);
EditResult<void> para_insert_object(Paragraph& p, uint64_t offset, InlineObject object, const CharProps& props);
EditResult<void> para_delete_range(Paragraph& p, uint64_t a, uint64_t b);

namespace detail {
EditResult<std::pair<uint64_t, uint64_t>> check_range(const Paragraph& p, uint64_t a, uint64_t b);
// Cuts the runs at lo and hi; `inside` marks the pieces within lo..hi.
void split_runs_for_format(Paragraph& p, uint64_t lo, uint64_t hi, std::vector<uint8_t>& inside);
void finish_format(Paragraph& p);
}  // namespace detail

// Applies `action(CharProps&)` to the formatting of every byte in a..b.
template <class F>
EditResult<void> para_format_range(Paragraph& p, uint64_t a, uint64_t b, F&& action) {
    auto r = detail::check_range(p, a, b);
    if (!r) return std::unexpected(r.error());
    auto [lo, hi] = *r;
    if (lo == hi) return {};
    std::vector<uint8_t> inside;
    detail::split_runs_for_format(p, lo, hi, inside);
    for (size_t i = 0; i < p.runs.size(); ++i)
        if (inside[i]) p.runs[i].props.modify(action);
    detail::finish_format(p);
    return {};
}

// Cuts the paragraph at `offset`; returns the tail.
EditResult<Paragraph> para_split_off(Paragraph& p, uint64_t offset);
// Joins `other` to the end of `p`.
void para_append(Paragraph& p, Paragraph other);

}  // namespace tressel::doc

#pragma once
// Walks over the paragraphs of one story: formatting the text between two
// positions, the block paths of paragraphs, paragraph and word counts.
//
// Walks enter nested tables down to 16 levels: block lists at nesting 0 to
// 16 are visited, anything deeper is skipped.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "word/doc/document.h"
#include "word/doc/list_counter.h"

namespace tressel::doc {

inline constexpr size_t kMaxWalkNesting = 16;

using BlockPath = std::vector<uint32_t>;
using CharPropsChange = std::function<void(CharProps&)>;

// Applies `change` to every run piece between the two positions (in either
// order) and to the mark of each paragraph that lies wholly inside; a mark
// never keeps a hyperlink the change gives it. Positions in different
// stories change nothing. The first failing paragraph ends the call; the
// paragraphs before it stay changed.
EditResult<void> format_span(WordDocument& doc, const DocPosition& a, const DocPosition& b,
                             const CharPropsChange& change);

// The paths of the paragraphs from the earlier position's path to the later
// one's, in document order; empty across stories or for a missing part.
std::vector<BlockPath> paragraph_paths_between(const WordDocument& doc, const DocPosition& a, const DocPosition& b);

// Appends the path of every paragraph of `blocks` under `prefix` (restored
// on return), in document order.
void collect_paragraph_paths(const BlockList& blocks, BlockPath& prefix, std::vector<BlockPath>& out, size_t depth);
size_t count_body_paragraphs(const WordDocument& doc);

// The words of a block list, list labels other than bullets included,
// counters advancing in document order; saturating. A paragraph without a
// list reference of its own takes that of its effective properties.
size_t count_story_words(const BlockList& blocks, const WordNumbering& numbering, const docx::WordStyleSheet& styles,
                         ListCounterState& counters, size_t depth);
// count_story_words of a story with fresh counters; 0 for a missing part.
size_t story_word_count(const WordDocument& doc, const StoryId& story);

// Pieces of text between white space and U+FFFC that hold at least one
// letter or digit (ASCII, or a non-ASCII alphabetic or numeric character).
size_t count_words(std::string_view text);

}  // namespace tressel::doc

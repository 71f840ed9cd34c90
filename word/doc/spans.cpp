/*
 * Finds the paragraphs of a story, tables included, and formats or counts what they hold. A
 * paragraph is addressed by a path of indexes; range formatting first collects the paths between
 * two ordered positions, then looks up and changes each paragraph in turn. Word counting walks the
 * same tree by itself, because list labels depend on counters that must advance in document order.
 */
#include "word/doc/spans.h"

#include <algorithm>
#include <optional>
#include <string>

#include "base/numeric.h"
#include "base/utf.h"
#include "docx/styles/effective.h"
#include "word/doc/math_ops.h"

namespace tressel::doc {

namespace {

using drel::base::decode_utf8;
using drel::base::saturating_add;
using drel::base::is_unicode_white_space;

constexpr char32_t kObjectPlaceholder = 0xFFFC;

// Compares the two paths over their common length only.
int compare_common(const BlockPath& a, const BlockPath& b) {
    // A path and its own prefix compare equal: {2} against {2,0,1,3} gives 0. This lets the walk
    // enter a table that holds the start or the end instead of skipping it.
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}

struct RangeWalk {
    const BlockPath& start;
    const BlockPath& end;
    std::vector<BlockPath>& out;
    BlockPath path;

    void walk(const BlockList& blocks, size_t depth) {
        if (depth > kMaxWalkNesting) return;
        for (uint32_t n = 0; n < blocks.size(); ++n) {
            path.push_back(n);
            // Later siblings have larger indexes, so nothing further in this list can be in range.
            // The path is popped on every way out, because the caller goes on using it.
            if (compare_common(path, end) > 0) {
                path.pop_back();
                return;
            }
            if (compare_common(path, start) < 0 || !blocks[n]) {
                path.pop_back();
                continue;
            }
            if (const auto* t = std::get_if<Table>(&blocks[n]->v)) {
                for (uint32_t r = 0; r < t->rows.size(); ++r)
                    for (uint32_t c = 0; c < t->rows[r].cells.size(); ++c) {
                        path.push_back(r);
                        path.push_back(c);
                        if (compare_common(path, start) >= 0 && compare_common(path, end) <= 0)
                            walk(t->rows[r].cells[c].blocks, depth + 1);
                        path.resize(path.size() - 2);
                    }
            } else if (start <= path && path <= end) {
                out.push_back(path);
            }
            path.pop_back();
        }
    }
};

void apply_to_mark(CharProps& mark, const CharPropsChange& change) {
    // The style is saved before the change runs, as the change may overwrite it. If the mark then
    // has a link, link and frame are cleared and the saved style returns, except "Hyperlink",
    // which is dropped; other effects of the change stay.
    const std::optional<std::string> kept = mark.style;
    change(mark);
    if (!mark.link) return;
    mark.link.reset();
    mark.link_target_frame.reset();
    mark.style = kept == "Hyperlink" ? std::nullopt : kept;
}

}  // namespace

EditResult<void> format_span(WordDocument& doc, const DocPosition& a, const DocPosition& b,
                             const CharPropsChange& change) {
    auto [start, end] = order_position_pair(a, b);
    // Positions in different stories give no paths, so the loop is skipped and the call succeeds.
    for (const BlockPath& path : paragraph_paths_between(doc, start, end)) {
        auto p = paragraph_at_mut(doc, start.story, path);
        if (!p) return std::unexpected(p.error());
        Paragraph& para = **p;
        const uint64_t from = path == start.path ? start.offset : 0;
        const uint64_t to = path == end.path ? end.offset : para.text.size();
        auto r = para_format_range(para, from, to, change);
        if (!r) return r;
        // An empty paragraph inside the range has from = to = 0 = its length, so its mark takes
        // the change as well.
        if (from == 0 && to == para.text.size()) apply_to_mark(para.mark, change);
    }
    return {};
}

std::vector<BlockPath> paragraph_paths_between(const WordDocument& doc, const DocPosition& a, const DocPosition& b) {
    std::vector<BlockPath> out;
    auto [start, end] = order_position_pair(a, b);
    if (!(start.story == end.story)) return out;
    const BlockList* blocks = story_blocks(doc, start.story);
    if (!blocks) return out;
    RangeWalk w{start.path, end.path, out, {}};
    w.walk(*blocks, 0);
    return out;
}

// A path has one index at the top level and three more per table entered: {2,0,1,3} is block 3 in
// cell 1 of row 0 of the table at block 2.
void collect_paragraph_paths(const BlockList& blocks, BlockPath& prefix, std::vector<BlockPath>& out, size_t depth) {
    if (depth > kMaxWalkNesting) return;
    for (uint32_t n = 0; n < blocks.size(); ++n) {
        if (!blocks[n]) continue;
        prefix.push_back(n);
        if (const auto* t = std::get_if<Table>(&blocks[n]->v)) {
            for (uint32_t r = 0; r < t->rows.size(); ++r)
                for (uint32_t c = 0; c < t->rows[r].cells.size(); ++c) {
                    prefix.push_back(r);
                    prefix.push_back(c);
                    collect_paragraph_paths(t->rows[r].cells[c].blocks, prefix, out, depth + 1);
                    prefix.resize(prefix.size() - 2);
                }
        } else {
            out.push_back(prefix);
        }
        prefix.pop_back();
    }
}

size_t count_body_paragraphs(const WordDocument& doc) {
    std::vector<BlockPath> paths;
    BlockPath prefix;
    collect_paragraph_paths(doc.body, prefix, paths, 0);
    return paths.size();
}

size_t count_story_words(const BlockList& blocks, const WordNumbering& numbering, const docx::WordStyleSheet& styles,
                         ListCounterState& counters, size_t depth) {
    if (depth > kMaxWalkNesting) return 0;
    size_t total = 0;
    for (const BlockRef& ref : blocks) {
        if (!ref) continue;
        if (const auto* t = std::get_if<Table>(&ref->v)) {
            for (const Row& row : t->rows)
                for (const Cell& cell : row.cells)
                    total = saturating_add(total, count_story_words(cell.blocks, numbering, styles, counters, depth + 1));
            continue;
        }
        // A block that is not a table must be a paragraph here; std::get throws for any other
        // alternative.
        const Paragraph& p = std::get<Paragraph>(ref->v);
        // The paragraph's own reference wins even when its num is 0, which then switches off a
        // list that its style would give.
        const std::optional<NumRef> num =
            p.props.numbering ? p.props.numbering : docx::effective_paragraph_props(styles, p.props, nullptr).numbering;
        if (num && num->num != 0) {
            // The label is requested before its format is tested, so bullet levels advance the
            // shared counters too.
            const auto label = next_list_label(counters, numbering, num->num, num->level);
            if (label && label->level.fmt != NumFmt::Bullet && label->level.fmt != NumFmt::None)
                total = saturating_add(total, count_words(label->text));
        }
        total = saturating_add(total, count_words(paragraph_visible_text(p)));
    }
    return total;
}

size_t story_word_count(const WordDocument& doc, const StoryId& story) {
    const BlockList* blocks = story_blocks(doc, story);
    if (!blocks) return 0;
    // One counter state serves the whole story, so numbering continues through table cells and
    // back out of them.
    ListCounterState counters;
    return count_story_words(*blocks, doc.numbering, doc.styles, counters, 0);
}

size_t count_words(std::string_view text) {
    size_t words = 0;
    bool counted = false;  // the current piece already holds a letter or digit
    for (size_t pos = 0; pos < text.size();) {
        const unsigned char b = static_cast<unsigned char>(text[pos]);
        char32_t c;
        if (b < 0x80) {
            c = b;
            ++pos;
        } else {
            c = decode_utf8(text, pos);
        }
        // Only a separator ends a piece: "a - b" counts 2, since the lone hyphen has no letter or
        // digit, while "don't" counts 1.
        if (is_unicode_white_space(c) || c == kObjectPlaceholder) {
            counted = false;
        } else if (!counted && is_linear_alnum(c)) {
            counted = true;
            words = saturating_add<size_t>(words, 1);
        }
    }
    return words;
}

}  // namespace tressel::doc

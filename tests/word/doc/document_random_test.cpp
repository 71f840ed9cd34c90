// Random documents (fixed seed; tables nested to depth 20, story parts,
// random field markers) checked against flat references: span formatting,
// marker removal and closing paragraphs.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document_fixtures.h"
#include "word/doc/fields.h"
#include "word/doc/spans.h"

using namespace tressel::doc;
using namespace tressel::doc::fixtures;

namespace {

using Path = std::vector<uint32_t>;

// One random engine serves both the document shapes and the choices the tests make between
// documents. An added, removed or reordered draw therefore changes every later document of that
// run.
struct Gen {
    std::mt19937 rng;
    bool markers = false;  // put field markers into paragraphs

    explicit Gen(uint32_t seed) : rng(seed) {}
    // Gives 0 to n - 1. `n` must be at least 1, because for 0 the unsigned n - 1 wraps to the
    // largest value.
    uint32_t below(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(rng); }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng); }

    // Keeps two rules the tests depend on: one object is added for each placeholder in the text,
    // and the run lengths add up to the text size. With n == 0 the paragraph has no text, runs or
    // objects.
    BlockRef paragraph() {
        // Characters of one, two and three bytes are mixed, so a cut at an arbitrary byte could
        // land inside a character.
        static const char* pieces[] = {"word ", "ab", "\xC3\xA9", "\xED\x95\x9C", " ", "x1", "."};
        Paragraph p = new_paragraph();
        const uint32_t n = below(7);
        for (uint32_t i = 0; i < n; ++i) {
            if (chance(0.3)) {
                p.text += kObj;
                // Without `markers` the choice is fixed at 2, a bookmark start, and no number is
                // drawn. With it, starts and ends are drawn independently, so many of them have no
                // partner.
                const uint32_t k = markers ? below(3) : 2;
                p.objects.push_back(k == 0   ? field_start("F")
                                    : k == 1 ? field_end()
                                             : InlineObject{obj::BookmarkStart{"b"}});
            } else {
                p.text += pieces[below(7)];
            }
        }
        // Runs cut at random character boundaries, alternately bold.
        uint64_t at = 0;
        bool bold = chance(0.5);
        while (at < p.text.size()) {
            uint64_t len = 1 + below(6);
            // Moves the cut forward past UTF-8 continuation bytes. For a two-byte character at 0
            // with len 1, end starts at 1, sees a byte of the form 10xxxxxx and moves to 2. As len
            // is at least 1, the loop advances each time.
            uint64_t end = std::min<uint64_t>(at + len, p.text.size());
            while (end < p.text.size() && (static_cast<unsigned char>(p.text[end]) & 0xC0) == 0x80) ++end;
            CharProps c;
            if (bold) c.bold = true;
            p.runs.push_back(Run{end - at, c});
            bold = !bold;
            at = end;
        }
        return make_block(std::move(p));
    }

    // Returns 0 to 3 blocks, so empty cells and empty story parts do occur. The depth test stands
    // first and ends the recursion at 20, where no chance is drawn either.
    BlockList list(size_t depth) {
        BlockList out;
        const uint32_t n = below(4);
        for (uint32_t i = 0; i < n; ++i) out.push_back(depth < 20 && chance(0.25) ? table(depth) : paragraph());
        return out;
    }

    BlockRef table(size_t depth) {
        std::vector<std::vector<Cell>> rows(1 + below(2));
        for (auto& r : rows)
            for (uint32_t c = 0, n = 1 + below(2); c < n; ++c) r.push_back(cell(list(depth + 1)));
        // The qualified name is needed because the member `table` hides the fixture function of
        // the same name.
        return fixtures::table(std::move(rows));
    }

    WordDocument document() {
        WordDocument d = new_word_document();
        d.body = list(0);
        // A chain of 20 nested tables with paragraphs at every level.
        BlockRef deep = fixtures::table({{cell({paragraph()})}});
        // The chain starts with one table and the loop wraps it 19 times, which makes 20 levels.
        // Braced lists evaluate left to right, so the order of the paragraph draws is fixed.
        for (int i = 1; i < 20; ++i) deep = fixtures::table({{cell({paragraph(), deep, paragraph()})}});
        // The + 1 allows insertion after the last block and keeps the argument of `below` above
        // zero when the body is empty.
        d.body.insert(d.body.begin() + below(static_cast<uint32_t>(d.body.size() + 1)), deep);
        if (chance(0.7)) d.body.push_back(paragraph());
        // Ids fall in 1 to 10 and may repeat. A repeated id replaces the earlier part, so the map
        // can hold fewer parts than the loop has rounds.
        for (uint32_t i = 0, n = below(4); i < n; ++i)
            d.parts[1 + below(10)] = StoryPart{list(0), static_cast<StoryKind>(below(6)), {}};
        return d;
    }
};

// A path has 3 * nesting + 1 indices: block, then row, cell and block for each table entered. `p`
// points into the document's own block, so an entry is usable only while some document still holds
// that block.
struct FlatParagraph {
    Path path;
    size_t nesting = 0;
    const Paragraph* p = nullptr;
};

// Every paragraph, with no depth limit.
void flatten(const BlockList& blocks, Path& path, size_t nesting, std::vector<FlatParagraph>& out) {
    // `path` is one scratch vector for the whole recursion. Each level takes off what it pushed,
    // and entries store a copy, so the output comes in document order with independent paths.
    for (uint32_t b = 0; b < blocks.size(); ++b) {
        path.push_back(b);
        if (const auto* t = std::get_if<Table>(&blocks[b]->v)) {
            for (uint32_t r = 0; r < t->rows.size(); ++r)
                for (uint32_t c = 0; c < t->rows[r].cells.size(); ++c) {
                    path.push_back(r);
                    path.push_back(c);
                    flatten(t->rows[r].cells[c].blocks, path, nesting + 1, out);
                    path.resize(path.size() - 2);
                }
        } else {
            out.push_back({path, nesting, &std::get<Paragraph>(blocks[b]->v)});
        }
        path.pop_back();
    }
}

std::vector<FlatParagraph> flat(const BlockList& blocks) {
    std::vector<FlatParagraph> out;
    Path path;
    flatten(blocks, path, 0, out);
    return out;
}

// Per byte: does the formatting carry the marker size?
std::vector<bool> marked_bytes(const Paragraph& p) {
    std::vector<bool> out;
    // Spreads each run over its bytes, so two run lists that split the same formatting differently
    // compare equal. `Gen` sets only bold, which leaves size 7 as the mark of the span test.
    for (const Run& r : p.runs) out.insert(out.end(), r.len, r.props->size == 7.0f);
    return out;
}

uint64_t boundary_offset(Gen& g, const std::string& text) {
    std::vector<uint64_t> cuts;
    // The end of the text is tested first and is a cut too, so empty text still offers offset 0. A
    // single two-byte character offers 0 and 2, but not 1.
    for (uint64_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) cuts.push_back(i);
    return cuts[g.below(static_cast<uint32_t>(cuts.size()))];
}

// Computes the expected bytes from plain path comparisons over the flattened story, independently
// of how `format_span` walks the blocks.
TEST(RandomDocuments, FormatSpanChangesExactlyTheReferenceRanges) {
    Gen g(61);
    int spans = 0;
    for (int round = 0; round < 300; ++round) {
        const WordDocument source = g.document();
        const std::string source_json = json_text(source);
        const bool in_part = !source.parts.empty() && g.chance(0.3);
        const StoryId story = in_part ? StoryId::part(std::next(source.parts.begin(), g.below(source.parts.size()))->first)
                                      : StoryId::body();
        const std::vector<FlatParagraph> before = flat(*story_blocks(source, story));
        // Only a story part can be without paragraphs here, since the nested chain puts some into
        // every body.
        if (before.empty()) continue;
        auto pick = [&]() {
            const FlatParagraph& f = before[g.below(static_cast<uint32_t>(before.size()))];
            DocPosition pos{story, f.path, boundary_offset(g, f.p->text)};
            // The second index from the end is the innermost cell: 1/0/1/0 becomes 1/0/51/0.
            // Generated rows have at most two cells, so the position names no paragraph yet still
            // has a place in path order.
            if (g.chance(0.1) && pos.path.size() >= 4) pos.path[pos.path.size() - 2] += 50;  // a cell past the end
            return pos;
        };
        const DocPosition a = pick(), b = pick();
        const auto [start, end] = order_position_pair(a, b);

        WordDocument d = source;
        // The positions go in as drawn, possibly last one first, while the reference below uses
        // the ordered pair.
        ASSERT_TRUE(format_span(d, a, b, [](CharProps& c) { c.size = 7.0f; })) << round;
        ++spans;
        EXPECT_EQ(json_text(source), source_json);

        const std::vector<FlatParagraph> after = flat(*story_blocks(d, story));
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i) {
            const FlatParagraph& f = after[i];
            ASSERT_EQ(f.p->text, before[i].p->text);
            // Vector comparison is lexicographic, which matches document order. Paragraphs nested
            // deeper than `kMaxWalkNesting` are expected to stay unformatted even between the two
            // ends.
            const bool listed = f.nesting <= kMaxWalkNesting && start.path <= f.path && f.path <= end.path;
            // An offset counts only in the paragraph its path names. If the path was pushed past
            // the last cell, no paragraph equals it and those in range are covered whole.
            const uint64_t from = f.path == start.path ? start.offset : 0;
            const uint64_t to = f.path == end.path ? end.offset : f.p->text.size();
            std::vector<bool> expected(f.p->text.size(), false);
            if (listed)
                for (uint64_t k = from; k < to; ++k) expected[k] = true;
            EXPECT_EQ(marked_bytes(*f.p), expected) << round << " " << format_block_path(f.path);
            // The paragraph mark takes the size only when the whole text is covered. An empty
            // paragraph in range meets this with from and to both 0.
            EXPECT_EQ(f.p->mark.size == 7.0f, listed && from == 0 && to == f.p->text.size())
                << round << " " << format_block_path(f.path);
        }
    }
    EXPECT_GT(spans, 250);
}

size_t placeholder_count(const WordDocument& d, size_t& objects) {
    size_t n = 0;
    objects = 0;
    auto count = [&](const BlockList& blocks) {
        for (const FlatParagraph& f : flat(blocks)) {
            // Steps by 3 because the placeholder is three bytes long. Text placeholders and stored
            // objects are counted apart, so a removal that touches only one of them shows up.
            for (size_t at = f.p->text.find(kObj); at != std::string::npos; at = f.p->text.find(kObj, at + 3)) ++n;
            objects += f.p->objects.size();
        }
    };
    count(d.body);
    for (const auto& [id, part] : d.parts) count(part.blocks);
    return n;
}

TEST(RandomDocuments, RemovingUnmatchedMarkersLeavesNone) {
    Gen g(6112);
    g.markers = true;
    size_t total = 0;
    for (int round = 0; round < 300; ++round) {
        const WordDocument source = g.document();
        const std::string source_json = json_text(source);
        size_t objects_before = 0, objects_after = 0;
        const size_t placeholders_before = placeholder_count(source, objects_before);
        WordDocument d = source;
        const size_t removed = remove_unmatched_field_markers(d);
        total += removed;
        const size_t placeholders_after = placeholder_count(d, objects_after);
        EXPECT_FALSE(has_unmatched_field_markers(d)) << round;
        // The counts are unsigned. If placeholders had been gained, the difference would wrap to a
        // huge number and still fail the comparison.
        EXPECT_EQ(placeholders_before - placeholders_after, removed) << round;
        EXPECT_EQ(objects_before - objects_after, removed) << round;
        EXPECT_EQ(json_text(source), source_json) << round;
    }
    // Keeps the test from passing on documents that hold hardly any unmatched markers.
    EXPECT_GT(total, 300u);
}

TEST(RandomDocuments, ClosingParagraphsAddOnlyWhatIsMissing) {
    Gen g(6161);
    for (int round = 0; round < 300; ++round) {
        WordDocument source = g.document();
        if (g.chance(0.2)) source.body.clear();
        if (g.chance(0.3)) source.body.push_back(g.table(1));
        // `document` uses ids up to 10, so part 11 is new and surely empty.
        if (g.chance(0.3)) source.parts[11] = StoryPart{{}, StoryKind::Footnote, {}};
        const std::string source_json = json_text(source);
        WordDocument d = source;
        ensure_closing_paragraphs(d);
        EXPECT_EQ(json_text(source), source_json);

        auto is_empty_paragraph = [](const BlockRef& b) {
            const auto* p = std::get_if<Paragraph>(&b->v);
            return p && p->text.empty() && p->runs.empty() && p->objects.empty();
        };
        auto ends_with_paragraph = [](const BlockList& l) { return !l.empty() && std::holds_alternative<Paragraph>(l.back()->v); };
        ASSERT_TRUE(ends_with_paragraph(d.body)) << round;
        // Undo exactly the additions; what remains is the source.
        WordDocument undone = d;
        const bool body_needed =
            std::none_of(source.body.begin(), source.body.end(),
                         [](const BlockRef& b) { return std::holds_alternative<Paragraph>(b->v); }) ||
            !ends_with_paragraph(source.body);
        if (body_needed) {
            ASSERT_TRUE(is_empty_paragraph(undone.body.back()));
            undone.body.pop_back();
        }
        ASSERT_EQ(undone.body.size(), source.body.size());
        // Only tables directly in the body are undone. A paragraph added in a deeper table would
        // stay behind and fail the JSON comparison at the end.
        for (size_t i = 0; i < undone.body.size(); ++i) {
            if (!std::holds_alternative<Table>(undone.body[i]->v)) continue;
            const Table& src = table_of(source.body[i]);
            // `undone` shares its blocks with `d`, so the table has to be made its own before
            // paragraphs are taken out of it.
            Table& t = std::get<Table>(make_unique_block(undone.body[i]).v);
            for (size_t r = 0; r < t.rows.size(); ++r)
                for (size_t c = 0; c < t.rows[r].cells.size(); ++c) {
                    BlockList& blocks = t.rows[r].cells[c].blocks;
                    EXPECT_TRUE(ends_with_paragraph(blocks)) << round;
                    if (src.rows[r].cells[c].blocks.empty() || !ends_with_paragraph(src.rows[r].cells[c].blocks)) {
                        ASSERT_TRUE(is_empty_paragraph(blocks.back()));
                        blocks.pop_back();
                    }
                }
        }
        for (auto& [id, part] : undone.parts) {
            EXPECT_FALSE(part.blocks.empty());
            // Parts gain a paragraph only when they were empty. One that ends in a table must come
            // through unchanged.
            if (source.parts.at(id).blocks.empty()) {
                ASSERT_EQ(part.blocks.size(), 1u);
                part.blocks.clear();
            }
        }
        EXPECT_EQ(json_text(undone), source_json) << round;
    }
}

}  // namespace

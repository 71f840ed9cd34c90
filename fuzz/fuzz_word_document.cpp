// Word document walks on arbitrary documents: a byte string builds a block
// tree (tables nested past the walk limit, story parts, field markers,
// shapes, text-box links) and a sequence of positions; then span
// formatting, position lookups, field pairing and marker removal, closing
// paragraphs, shape ids, text-box chains and word counts run on it. A copy
// taken first keeps its JSON form byte for byte; after marker removal no
// marker is unmatched; after closing paragraphs the body ends with one.
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "word/doc/document.h"
#include "word/doc/fields.h"
#include "word/doc/serialize.h"
#include "word/doc/spans.h"

using namespace tressel::doc;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// A read position over the bytes that never fails: past the end it yields zeros. Every input, even
// an empty one, therefore describes a complete document, and counts drawn after the end are zero,
// which stops the building.
struct Input {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t u8() { return at < size ? data[at++] : 0; }
    uint32_t u16() { return u8() | (uint32_t(u8()) << 8); }
};

// Caps the blocks of the body and all story parts together, as one Builder makes them all and its
// counter is never reset.
constexpr size_t kMaxBlocks = 4000;

struct Builder {
    Input& in;
    size_t blocks = 0;

    BlockRef paragraph() {
        // The pieces take one, two or three bytes in UTF-8, so byte offsets and character counts
        // differ. The one ending in BC is U+FFFC, the placeholder for an inline object.
        static constexpr std::string_view kPieces[] = {"a", " ", "\xC3\xA9", "\xEA\xB0\x80", "\xEF\xBF\xBC", ".", "7"};
        Paragraph p = new_paragraph();
        for (size_t n = in.u8() % 8; n > 0; --n) p.text += kPieces[in.u8() % std::size(kPieces)];
        // Steps over the three bytes of each placeholder. The text isn't changed inside the loop,
        // so the positions stay valid. Objects are added in the order of their placeholders, but
        // some placeholders get none, so there can be fewer objects than placeholders.
        for (size_t at = p.text.find("\xEF\xBF\xBC"); at != std::string::npos; at = p.text.find("\xEF\xBF\xBC", at + 3)) {
            const uint8_t k = in.u8();
            if (k % 5 == 0) continue;  // a placeholder without object
            if (k % 5 == 1) p.objects.push_back(InlineObject{obj::FieldStart{"F", false, false}});
            if (k % 5 == 2) p.objects.push_back(InlineObject{obj::FieldEnd{}});
            if (k % 5 == 3) {
                obj::Shape s;
                // A zero byte, including one read past the end, gives the largest 32-bit id.
                // Adding 1 to that would wrap to 0, which the check on next_shape_id below would
                // catch.
                s.extra.id = in.u8() == 0 ? 0xFFFFFFFFu : in.u16();
                p.objects.push_back(InlineObject{std::move(s)});
            }
            if (k % 5 == 4) p.objects.push_back(InlineObject{obj::BookmarkStart{"b"}});
        }
        // A single run covers the whole text, with its extent in bytes. An empty paragraph gets no
        // run.
        if (!p.text.empty()) {
            CharProps c;
            if (in.u8() & 1) c.bold = true;
            p.runs.push_back(Run{p.text.size(), c});
        }
        return make_block(std::move(p));
    }

    // Recursion stops at depth 24, where only paragraphs are made, and the shared block count
    // limits the breadth. A cell may end up with no blocks at all, which the later walks have to
    // cope with.
    BlockList list(size_t depth) {
        BlockList out;
        for (size_t n = in.u8() % 4; n > 0 && blocks < kMaxBlocks; --n) {
            ++blocks;
            const uint8_t k = in.u8();
            if (depth < 24 && k % 3 == 0) {
                Table t;
                // One byte sets the kind and both dimensions: 0 gives one row of one cell, 3 two
                // rows of one cell, 6 one row of two cells, and 9 two rows of two.
                for (size_t r = 1 + k / 3 % 2; r > 0; --r) {
                    Row row;
                    for (size_t c = 1 + k / 6 % 2; c > 0; --c) {
                        Cell cell;
                        cell.blocks = list(depth + 1);
                        row.cells.push_back(std::move(cell));
                    }
                    t.rows.push_back(std::move(row));
                }
                out.push_back(make_block(std::move(t)));
            } else {
                out.push_back(paragraph());
            }
        }
        return out;
    }
};

// Positions are drawn without looking at the document, so many name a missing story, a path that
// leads nowhere or an offset beyond the text. A byte of 8 selects part 2, while 9 selects the
// body.
DocPosition position(Input& in) {
    DocPosition p;
    const uint8_t s = in.u8();
    p.story = s % 4 == 0 ? StoryId::part(s / 4 % 6) : StoryId::body();
    for (size_t n = in.u8() % 11; n > 0; --n) p.path.push_back(in.u8() % 4);
    p.offset = in.u8() % 12;
    return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in{data, size};
    Builder b{in};
    WordDocument d = new_word_document();
    d.body = b.list(0);
    // The keys run from 0 to 5, so a later part can replace an earlier one. The next link is drawn
    // independently, so it may name a part that doesn't exist or close a loop.
    for (size_t n = in.u8() % 4; n > 0; --n) {
        StoryPart part{b.list(0), static_cast<StoryKind>(in.u8() % 6), {}};
        if (in.u8() & 1) part.body.next = in.u8() % 6;
        d.parts[in.u8() % 6] = std::move(part);
    }
    // Must be taken before any edit. If a later edit to d reached blocks that this copy also
    // holds, the JSON comparisons below would show it.
    const WordDocument source = d;
    const std::string source_json = to_json_text(serialize_word_document(source));

    for (size_t n = in.u8() % 6; n > 0; --n) {
        const DocPosition a = position(in), z = position(in);
        (void)paragraph_at_position(d, a.story, a.path);
        auto p = paragraph_at_mut(d, a.story, a.path);
        // The mutable and the read-only lookup must agree on whether the paragraph exists.
        check(p.has_value() == (paragraph_at_position(d, a.story, a.path) != nullptr));
        (void)format_span(d, a, z, [](CharProps& c) { c.italic = true; });
        // The paths carry no story of their own, so they are resolved in the story of the first
        // position. Each must still lead to a paragraph after the formatting.
        for (const auto& path : paragraph_paths_between(d, a, z)) check(paragraph_at_position(d, a.story, path));
    }
    // Compared here and again at the end, so a failure shows whether span formatting or one of the
    // later repairs touched the copy.
    check(to_json_text(serialize_word_document(source)) == source_json);

    (void)has_unmatched_field_markers(d);
    (void)remove_unmatched_field_markers(d);
    check(!has_unmatched_field_markers(d));
    ensure_closing_paragraphs(d);
    // Also holds for a body that was built empty or that ended in a table. Story parts are only
    // required not to be empty.
    check(!d.body.empty() && std::holds_alternative<Paragraph>(d.body.back()->v));
    for (const auto& [id, part] : d.parts) check(!part.blocks.empty());
    const uint32_t next = next_shape_id(d);
    check(next >= 1);
    // A lone text box doesn't count as a chain, and the upper bound must hold even where the links
    // form a loop.
    for (const auto& chain : linked_text_box_chains(d)) check(chain.size() >= 2 && chain.size() <= kMaxTextBoxChain);
    (void)story_word_count(d, StoryId::body());
    (void)count_body_paragraphs(d);
    check(to_json_text(serialize_word_document(source)) == source_json);
    return 0;
}

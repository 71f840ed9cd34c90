// The note-mark check: missing marks inserted where the note's text begins,
// misplaced or doubled marks refused, every block list closed by a
// paragraph, the limits, and repairs that never reach a copy sharing the
// document's blocks.

#include "worker/roundtrip/note_marks.h"

#include <gtest/gtest.h>

#include <string>

#include "snapshot_support.h"
#include "word/doc/json.h"
#include "word/doc/serialize.h"

namespace mirn::roundtrip {
namespace {

using namespace testing;

// A paragraph's text with each object shown by its kind and note id.
std::string shown(const doc::Paragraph& p) {
    // Walks the text byte by byte with k counting the placeholders met so far, so the k-th
    // placeholder is paired with p.objects[k]. A paragraph holding the footnote mark 5 and then
    // "a" comes out as "[f5]a", which lets a test compare marks, their order and the text in one
    // string.
    std::string out;
    size_t k = 0;
    for (size_t at = 0; at < p.text.size();) {
        // These three bytes are U+FFFC, the object replacement character, in UTF-8. Other
        // multi-byte characters fail this comparison and are copied through one byte at a time,
        // which leaves them intact.
        if (p.text.compare(at, 3, "\xEF\xBF\xBC") == 0) {
            // The bounds test keeps a placeholder without an object from reading past the list. It
            // prints "[obj]", just as an object that is no note reference does.
            const auto* r = k < p.objects.size() ? std::get_if<doc::obj::NoteRef>(&p.objects[k].v) : nullptr;
            out += r ? (r->kind == doc::NoteKind::Footnote ? "[f" : "[e") + std::to_string(r->id) + "]" : "[obj]";
            ++k;
            at += 3;
        } else {
            out += p.text[at++];
        }
    }
    return out;
}

// at() and std::get both throw on a wrong index or on a block that is not a paragraph, so a wrong
// structure fails the test instead of being read as something else.
const doc::Paragraph& para(const doc::BlockList& blocks, size_t i) { return std::get<doc::Paragraph>(blocks.at(i)->v); }

// Two documents are compared through their serialized text, so a change in any serialized part
// shows up without naming the field.
std::string document_text(const doc::WordDocument& d) { return doc::to_json_text(doc::serialize_word_document(d)); }

// Each case becomes note 5 of a new document and goes through check_note_marks twice when it
// should pass. A mark counts as the note's own only if both kind and id match: footnote 5 holding
// a mark for 6 still gains its own and reads "[f5][f6]a".
TEST(NoteMarks, CaseTable) {
    const uint32_t kNote = 5;
    struct Case {
        const char* what;
        doc::StoryKind kind;
        doc::BlockList blocks;
        const char* error;       // the failure, or null
        // Null in the failing cases, where the loop moves on before reading it.
        const char* first_text;  // the story's first paragraph afterwards
    };
    // Builds a note that opens with a table: the given cell comes first, a cell with "c" beside
    // it, and the paragraph "after" behind the table. The first paragraph of such a note lies
    // inside the first cell, not at the top level.
    const auto table_first = [&](doc::BlockList cell) {
        return doc::BlockList{doc::make_block(table_of({std::move(cell), {para_block({"c"})}})), para_block({"after"})};
    };
    const std::vector<Case> cases = {
        {"a mark is inserted into an empty note", doc::StoryKind::Footnote, {para_block({})}, nullptr, "[f5]"},
        {"an empty note gains a paragraph and its mark", doc::StoryKind::Endnote, {}, nullptr, "[e5]"},
        {"a mark already in front is kept", doc::StoryKind::Footnote, {para_block({note_ref(kNote), "a"})}, nullptr,
         "[f5]a"},
        {"a mark later in the first paragraph is kept", doc::StoryKind::Footnote,
         {para_block({"a", note_ref(kNote)}), para_block({"b"})}, nullptr, "a[f5]"},
        {"a mark in the second paragraph", doc::StoryKind::Footnote,
         {para_block({"a"}), para_block({note_ref(kNote), "b"})}, "SNAPSHOT_NOTE_MARK_POSITION", nullptr},
        {"two marks in the first paragraph", doc::StoryKind::Footnote,
         {para_block({note_ref(kNote), note_ref(kNote)})}, "SNAPSHOT_NOTE_MARK_POSITION", nullptr},
        {"a mark in the first paragraph and one in a table", doc::StoryKind::Footnote,
         {para_block({note_ref(kNote)}), doc::make_block(table_of({{para_block({note_ref(kNote)})}}))},
         "SNAPSHOT_NOTE_MARK_POSITION", nullptr},
        {"another note's mark does not count", doc::StoryKind::Footnote, {para_block({note_ref(6), "a"})}, nullptr,
         "[f5][f6]a"},
        {"the other kind's mark does not count", doc::StoryKind::Footnote,
         {para_block({note_ref(kNote, doc::NoteKind::Endnote)})}, nullptr, "[f5][e5]"},
        {"a note opening with a table takes the mark in its first cell", doc::StoryKind::Footnote,
         table_first({para_block({"x"})}), nullptr, "[f5]x"},
        {"a mark in the first cell of an opening table is its first paragraph's", doc::StoryKind::Footnote,
         table_first({para_block({note_ref(kNote)})}), nullptr, "[f5]"},
        {"a header is only closed", doc::StoryKind::Header, {para_block({"h"})}, nullptr, "h"},
    };
    for (const Case& c : cases) {
        doc::WordDocument d = doc::new_word_document();
        // The map key is the id a mark must name, so storing the story under kNote is what makes
        // note_ref(kNote) its own mark.
        d.parts[kNote] = doc::StoryPart{c.blocks, c.kind, {}};
        // A second footnote that already has its mark in place, so a failure can only come from
        // the story under test.
        d.parts[6] = doc::StoryPart{{para_block({note_ref(6)})}, doc::StoryKind::Footnote, {}};
        auto r = check_note_marks(d);
        if (c.error) {
            ASSERT_FALSE(r) << c.what;
            EXPECT_EQ(r.error(), c.error) << c.what;
            continue;
        }
        ASSERT_TRUE(r) << c.what << ": " << r.error();
        // For a note opening with a table this must descend into the first cell: the expected
        // "[f5]x" is text from there.
        doc::Paragraph* first = first_paragraph(d.parts[kNote].blocks);
        ASSERT_NE(first, nullptr) << c.what;
        EXPECT_EQ(shown(*first), c.first_text) << c.what;
        // A second check changes nothing.
        const std::string once = document_text(d);
        // The first run's own mark must be recognised here; otherwise "[f5]" would grow to
        // "[f5][f5]" or be refused as doubled.
        ASSERT_TRUE(check_note_marks(d)) << c.what;
        EXPECT_EQ(document_text(d), once) << c.what;
    }
}

TEST(NoteMarks, EveryBlockListEndsWithAParagraph) {
    // One row with the three endings a cell can have: no blocks at all, a nested table last, and a
    // paragraph last. Only the first two need a paragraph appended, giving 1, 2 and 1 blocks.
    doc::Table t = table_of({{}, {doc::make_block(table_of({{para_block({"x"})}}))}, {para_block({"y"})}});
    doc::WordDocument d = document_with({doc::make_block(std::move(t))});
    d.parts[1] = doc::StoryPart{{}, doc::StoryKind::Header, {}};
    ASSERT_TRUE(check_note_marks(d));
    // The body held just the table, so the second block is the appended paragraph. The size is
    // asserted because the next lines index into the list.
    ASSERT_EQ(d.body.size(), 2u);
    EXPECT_EQ(shown(para(d.body, 1)), "");
    const doc::Table& table = std::get<doc::Table>(d.body[0]->v);
    EXPECT_EQ(table.rows[0].cells[0].blocks.size(), 1u);  // empty cell
    EXPECT_EQ(table.rows[0].cells[1].blocks.size(), 2u);  // a cell ending in a table
    EXPECT_EQ(table.rows[0].cells[2].blocks.size(), 1u);
    EXPECT_EQ(d.parts[1].blocks.size(), 1u);  // an empty header
}

TEST(NoteMarks, Limits) {
    doc::WordDocument many = doc::new_word_document();
    // Ids 1 to 4097 make one story more than the limit allows; erasing the last one below leaves
    // 4096, which passes.
    for (uint32_t i = 1; i <= 4097; ++i) many.parts[i] = doc::StoryPart{{}, doc::StoryKind::Footnote, {}};
    const std::string before = document_text(many);
    EXPECT_EQ(check_note_marks(many).error(), "SNAPSHOT_LIMIT");
    EXPECT_EQ(document_text(many), before);  // refused before anything changed
    many.parts.erase(4097);
    EXPECT_TRUE(check_note_marks(many).has_value());

    // Each turn puts the list so far into a one-cell table and closes it with an empty paragraph.
    // The lists therefore already end properly, and depth alone decides: 32 tables pass and 33 are
    // refused.
    auto nested = [](int depth) {
        doc::BlockList inner = {para_block({"x"})};
        for (int i = 0; i < depth; ++i) inner = {doc::make_block(table_of({inner})), para_block({})};
        return document_with(inner);
    };
    doc::WordDocument ok = nested(32);
    EXPECT_TRUE(check_note_marks(ok).has_value());
    doc::WordDocument deep = nested(33);
    EXPECT_EQ(check_note_marks(deep).error(), "SNAPSHOT_LIMIT");

    // 100,000 blocks visited and appended in all: a body of 99,999
    // paragraphs and one empty header (one appended paragraph) pass.
    doc::WordDocument big = document_with(doc::BlockList(99'999, para_block({})));
    big.parts[1] = doc::StoryPart{{}, doc::StoryKind::Header, {}};
    EXPECT_TRUE(check_note_marks(big).has_value());
    // One paragraph more than the passing body: 100,000 visited and one appended for the header
    // make 100,001.
    doc::WordDocument over = document_with(doc::BlockList(100'000, para_block({})));
    over.parts[1] = doc::StoryPart{{}, doc::StoryKind::Header, {}};
    EXPECT_EQ(check_note_marks(over).error(), "SNAPSHOT_LIMIT");
}

TEST(NoteMarks, RepairsNeverReachASharingCopy) {
    doc::WordDocument d = doc::new_word_document();
    // The empty second cell and the body ending in a table both call for an appended paragraph, so
    // the body is repaired at two levels.
    doc::Table t = table_of({{para_block({"x"})}, {}});
    d.body = {doc::make_block(std::move(t))};
    // The note's text begins inside a table cell, so its mark has to be inserted below the
    // top-level block that the copy shares.
    d.parts[3] = doc::StoryPart{{doc::make_block(table_of({{para_block({"n"})}}))}, doc::StoryKind::Footnote,
                                {}};
    const doc::WordDocument copy = d;  // shares every block
    const std::string copy_before = document_text(copy);
    ASSERT_TRUE(check_note_marks(d));
    EXPECT_EQ(document_text(copy), copy_before);
    // Shows that repairs did take place; without it, a check that did nothing would pass the
    // comparison above.
    EXPECT_NE(document_text(d), copy_before);
    const doc::Table& note_table = std::get<doc::Table>(d.parts[3].blocks[0]->v);
    EXPECT_EQ(shown(para(note_table.rows[0].cells[0].blocks, 0)), "[f3]n");
    const doc::Table& copy_table = std::get<doc::Table>(copy.parts.at(3).blocks[0]->v);
    EXPECT_EQ(shown(para(copy_table.rows[0].cells[0].blocks, 0)), "n");
}

TEST(NoteMarks, CountsMarksThroughNestedTables) {
    doc::Table inner = table_of({{para_block({note_ref(2), note_ref(3)})}});
    // Footnote mark 2 stands once in the nested table and once beside it in the first cell. The
    // second cell holds mark 2 as an endnote, which must not be added to the footnote count.
    doc::Table outer = table_of({{doc::make_block(std::move(inner)), para_block({note_ref(2)})}, {para_block({note_ref(2, doc::NoteKind::Endnote)})}});
    EXPECT_EQ(count_note_marks(outer.rows, 0, doc::NoteKind::Footnote, 2), 2u);
    // The second argument is a count to add to: 10 plus the single endnote mark gives 11.
    EXPECT_EQ(count_note_marks(outer.rows, 10, doc::NoteKind::Endnote, 2), 11u);
    EXPECT_EQ(count_note_marks(outer.rows, 0, doc::NoteKind::Footnote, 4), 0u);
}

}  // namespace
}  // namespace mirn::roundtrip

// Pairing complex-field markers, unmatched markers and their removal.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document_fixtures.h"
#include "word/doc/fields.h"

using namespace tressel::doc;
using namespace tressel::doc::fixtures;

namespace {

using Path = std::vector<uint32_t>;

// An object that isn't a field marker, put between markers to show that removal leaves it and its
// place in the object list alone.
InlineObject bookmark() { return InlineObject{obj::BookmarkStart{"b"}}; }

TEST(FieldSpans, OneFieldInOneParagraph) {
    const BlockList body = {para_with(kObj + "result" + kObj, {field_start(" PAGE "), field_end()})};
    const FieldMarkerScan scan = collect_field_spans(StoryId::body(), body);
    ASSERT_EQ(scan.spans.size(), 1u);
    EXPECT_EQ(scan.spans[0].instr, " PAGE ");
    // A position is story, path and offset. The path {0} is the index of the block in the body.
    EXPECT_EQ(scan.spans[0].start, (DocPosition{StoryId::body(), {0}, 0}));
    // Offsets count bytes: the placeholder kObj takes 3 and "result" 6, so the end marker sits at
    // 9.
    EXPECT_EQ(scan.spans[0].end, (DocPosition{StoryId::body(), {0}, 9}));
    EXPECT_EQ(scan.spans[0].depth, 0u);
    EXPECT_TRUE(scan.unmatched.empty());
}

TEST(FieldSpans, NestedFieldsSortByStart) {
    // An end closes the innermost open begin, so B is complete before A. The spans are still
    // ordered by start, which puts A first.
    const BlockList body = {para_with(kObj + kObj + "x" + kObj + kObj, {field_start("A"), field_start("B"), field_end(),
                                                                        field_end()})};
    const FieldMarkerScan scan = collect_field_spans(StoryId::part(4), body);
    ASSERT_EQ(scan.spans.size(), 2u);
    EXPECT_EQ(scan.spans[0].instr, "A");
    EXPECT_EQ(scan.spans[0].depth, 0u);
    // Two placeholders, "x" and B's end come before A's end: 3 + 3 + 1 + 3 = 10.
    EXPECT_EQ(scan.spans[0].end.offset, 10u);
    EXPECT_EQ(scan.spans[1].instr, "B");
    EXPECT_EQ(scan.spans[1].depth, 1u);
    EXPECT_EQ(scan.spans[1].start, (DocPosition{StoryId::part(4), {0}, 3}));
}

TEST(FieldSpans, AcrossParagraphsAndTables) {
    // Begin in paragraph 0, end in paragraph 3, a table as block 2.
    const BlockList across = {para_with(kObj, {field_start("TOC")}), para("text"), table({{cell({para("in")})}}),
                              para_with("end" + kObj, {field_end()})};
    const FieldMarkerScan a = collect_field_spans(StoryId::body(), across);
    // Begin and end may lie in different paragraphs as long as both belong to the same block list;
    // the table between them doesn't break the pair.
    ASSERT_EQ(a.spans.size(), 1u);
    EXPECT_EQ(a.spans[0].start.path, Path{0});
    EXPECT_EQ(a.spans[0].end.path, Path{3});
    EXPECT_EQ(a.spans[0].end.offset, 3u);

    // A begin in a cell never meets an end after the table.
    const BlockList split = {table({{cell({para_with(kObj, {field_start("X")})})}}),
                             para_with(kObj, {field_end()})};
    const FieldMarkerScan s = collect_field_spans(StoryId::body(), split);
    EXPECT_TRUE(s.spans.empty());
    // A cell's blocks are paired on their own, so both markers are left over. The path {0, 0, 0,
    // 0} leads through table, row and cell to the block in the cell.
    EXPECT_EQ(s.unmatched, (std::vector<UnmatchedFieldMarker>{{{0, 0, 0, 0}, 0}, {{1}, 0}}));

    // An end before any begin; an object index past the list is skipped.
    const BlockList early = {para_with("ab" + kObj + kObj, {field_end()})};
    // The 2 is the byte offset after "ab", not an object index. The second placeholder has no
    // entry in the one-object list and adds no marker.
    EXPECT_EQ(collect_field_spans(StoryId::body(), early).unmatched, (std::vector<UnmatchedFieldMarker>{{{0}, 2}}));

    // Fields 17 tables deep are ignored; 16 deep they pair.
    const BlockList deep17 = {nested_tables(17, {para_with(kObj, {field_end()})})};
    const BlockList deep16 = {nested_tables(16, {para_with(kObj, {field_end()})})};
    EXPECT_TRUE(collect_field_spans(StoryId::body(), deep17).unmatched.empty());
    // A lone end is reported wherever the scan reaches it, so one result here and none above mark
    // the depth limit.
    EXPECT_EQ(collect_field_spans(StoryId::body(), deep16).unmatched.size(), 1u);
}

TEST(FieldSpans, UnmatchedInDocuments) {
    BlockList many;
    for (int i = 0; i < 50; ++i) many.push_back(para_with(kObj + "r" + kObj, {field_start("F"), field_end()}));
    WordDocument d = doc_with_body(many);
    EXPECT_FALSE(has_unmatched_field_markers(d));
    // The body is balanced, so the check has to look into the parts to find this one.
    d.parts[7] = StoryPart{{para_with(kObj, {field_end()})}, StoryKind::TextBox, {}};
    EXPECT_TRUE(has_unmatched_field_markers(d));
    // Listing part 3, which this test doesn't add, counts as nothing to report, and part 7 isn't
    // looked at because it isn't listed.
    EXPECT_FALSE(stories_have_unmatched_field_markers({StoryId::body(), StoryId::part(3)}, d));
    EXPECT_TRUE(stories_have_unmatched_field_markers({StoryId::part(3), StoryId::part(7)}, d));
}

TEST(FieldSpans, RemovingUnmatchedMarkers) {
    // end, bookmark, a matched pair, a dangling begin.
    const BlockRef p = para_with("a" + kObj + "b" + kObj + kObj + "c" + kObj + kObj,
                                 {field_end(), bookmark(), field_start("OK"), field_end(), field_start("LOST")});
    WordDocument source = doc_with_body({p});
    source.parts[2] = StoryPart{{para_with(kObj, {field_end()})}, StoryKind::Comment, {}};
    const std::string before = json_text(source);
    WordDocument d = source;
    // The three are the leading end, the LOST begin and the end in the comment story.
    EXPECT_EQ(remove_unmatched_field_markers(d), 3u);
    // The copy must not write through to the source: a block that both documents refer to has to
    // be replaced, not edited in place.
    EXPECT_EQ(json_text(source), before);
    const Paragraph& out = para_of(d.body[0]);
    // A removed marker loses its placeholder in the text as well as its object. Both must go
    // together, because the n-th placeholder stands for the n-th object.
    EXPECT_EQ(out.text, "ab" + kObj + kObj + "c" + kObj);
    ASSERT_EQ(out.objects.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<obj::BookmarkStart>(out.objects[0].v));
    EXPECT_EQ(std::get<obj::FieldStart>(out.objects[1].v).instr, "OK");
    EXPECT_TRUE(std::holds_alternative<obj::FieldEnd>(out.objects[2].v));
    // The paragraph stays in its story even when its text becomes empty.
    EXPECT_TRUE(para_of(d.parts[2].blocks[0]).text.empty());
    EXPECT_FALSE(has_unmatched_field_markers(d));
    // A second pass finds nothing, so removal can be repeated without further change.
    EXPECT_EQ(remove_unmatched_field_markers(d), 0u);
}

}  // namespace

// Paragraph construction, queries and text edits, checked against case
// tables and against a naive model over code-point arrays.
#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "word/doc/paragraph.h"

using namespace tressel::doc;

namespace {

// U+FFFC takes three bytes in UTF-8, so each placeholder moves later byte offsets by 3. The nth
// placeholder in a paragraph's text belongs to the nth entry of its objects list.
const std::string kObj = "\xEF\xBF\xBC";

CharProps bold() { CharProps c; c.bold = true; return c; }
CharProps italic() { CharProps c; c.italic = true; return c; }
CharProps sized(float s) { CharProps c; c.size = s; return c; }

// Tests give each bookmark its own name, so after an edit they can tell which object survived and
// in what order, not just how many.
InlineObject bookmark(std::string name) { return InlineObject{obj::BookmarkStart{std::move(name)}}; }
// std::get throws if the object is not a BookmarkStart, so use this only on paragraphs whose
// objects all came from bookmark().
std::string name_of(const InlineObject& o) { return std::get<obj::BookmarkStart>(o.v).name; }

std::vector<uint64_t> lens(const Paragraph& p) {
    std::vector<uint64_t> out;
    for (const Run& r : p.runs) out.push_back(r.len);
    return out;
}

// Stores text and runs exactly as given, with no normalising. That lets a test start from run
// lists that are empty, too short, too long or hold zero lengths. Objects, mark and rev keep their
// defaults unless the test sets them.
Paragraph with_runs(std::string text, std::vector<Run> runs) {
    Paragraph p;
    p.text = std::move(text);
    p.runs = std::move(runs);
    return p;
}

// Checks the run invariants every edit must restore.
void expect_runs_sound(const Paragraph& p) {
    // End offset in bytes of the runs seen so far. Together the checks mean that runs tile the
    // text exactly: none empty, no two neighbours with equal props, each ending on a character
    // boundary. For empty text this leaves an empty run list as the one valid state.
    uint64_t at = 0;
    for (size_t i = 0; i < p.runs.size(); ++i) {
        EXPECT_GT(p.runs[i].len, 0u) << "run " << i;
        if (i) {
            EXPECT_FALSE(p.runs[i].props == p.runs[i - 1].props) << "runs " << i - 1 << " and " << i << " equal";
        }
        at += p.runs[i].len;
        EXPECT_TRUE(is_char_boundary(p.text, at)) << "run " << i << " ends at " << at;
    }
    EXPECT_EQ(at, p.text.size());
}

}  // namespace

TEST(ParagraphBuild, FromTextAndQueries) {
    // With no text there is no run to hold the props, so they must show up in the mark.
    Paragraph empty = paragraph_from_text("", bold());
    EXPECT_TRUE(empty.text.empty());
    EXPECT_TRUE(empty.runs.empty());
    EXPECT_EQ(empty.mark, bold());

    // Plain text brings no objects, so placeholders in it are stripped: five bytes go in, two
    // remain, and the run length is counted after stripping.
    Paragraph ab = paragraph_from_text("a" + kObj + "b", bold());
    EXPECT_EQ(ab.text, "ab");
    EXPECT_EQ(lens(ab), (std::vector<uint64_t>{2}));
    EXPECT_TRUE(ab.objects.empty());

    Paragraph only = paragraph_from_text(kObj + kObj, {});
    EXPECT_TRUE(only.text.empty());
    EXPECT_TRUE(only.runs.empty());

    // The two-byte é puts the first placeholder at 2. It ends at 5, "a" fills byte 5, and the
    // second placeholder starts at 6.
    EXPECT_EQ(object_placeholder_offsets("\xC3\xA9" + kObj + "a" + kObj), (std::vector<uint64_t>{2, 6}));
    EXPECT_TRUE(object_placeholder_offsets("plain").empty());
}

TEST(ParagraphBuild, ObjectAt) {
    // Layout in bytes: placeholder at 0, euro sign at 3, placeholders at 6, 9 and 12, end at 15.
    // The object index is the number of placeholders before the offset, so offset 9 has two before
    // it and yields object "2".
    Paragraph p = with_runs(kObj + "\xE2\x82\xAC" + kObj + kObj + kObj, {});
    p.objects = {bookmark("0"), bookmark("1"), bookmark("2")};
    ASSERT_NE(para_object_at(p, 9), nullptr);
    EXPECT_EQ(name_of(*para_object_at(p, 9)), "2");
    EXPECT_EQ(name_of(*para_object_at(p, 0)), "0");
    EXPECT_EQ(para_object_at(p, 12), nullptr);  // fourth placeholder, no object
    EXPECT_EQ(para_object_at(p, p.text.size()), nullptr);
    EXPECT_EQ(para_object_at(p, 4), nullptr);  // inside the euro sign
    EXPECT_EQ(para_object_at(p, 3), nullptr);  // a character, not a placeholder
    EXPECT_EQ(para_object_at(p, 1000), nullptr);
}

TEST(ParagraphBuild, VisibleText) {
    // Each case puts one placeholder between "x" and "y"; want shows what the object contributes
    // to the visible text. A bookmark adds nothing, and a placeholder with no object vanishes
    // instead of showing as U+FFFC.
    struct Case {
        const char* name;
        std::vector<InlineObject> objects;
        std::string want;
    };
    const Case cases[] = {
        {"tab", {InlineObject{obj::PositionalTab{}}}, "x\ty"},
        {"field", {InlineObject{obj::Field{.instr = "PAGE", .result = "12"}}}, "x12y"},
        {"bookmark", {bookmark("b")}, "xy"},
        {"missing object", {}, "xy"},
        {"ruby", {InlineObject{obj::Ruby{.base = "BASE"}}}, "xBASEy"},
        {"equation", {InlineObject{obj::Equation{.linear = "a+b"}}}, "xa+by"},
        {"opaque", {InlineObject{obj::Opaque{.text = "o"}}}, "xoy"},
    };
    for (const Case& c : cases) {
        Paragraph p = with_runs("x" + kObj + "y", {});
        p.objects = c.objects;
        EXPECT_EQ(paragraph_visible_text(p), c.want) << c.name;
    }
}

TEST(ParagraphEdit, Normalisation) {
    // Here want lists run lengths after normalising. In the "run inside a character" case the text
    // has 7 bytes: the first run ends at 1, inside the euro sign, and grows to 3. The next keeps
    // its length of 2, now counted from 3, and the last is cut from 9 to 2. In the saturating case
    // the first run takes all 3 bytes and the second, left with none, is dropped; adding the two
    // lengths would wrap.
    struct Case {
        const char* name;
        std::string text;
        std::vector<tressel::doc::Run> runs;
        std::vector<uint64_t> want;
    };
    const std::string euro = "\xE2\x82\xAC";
    const Case cases[] = {
        {"empty run dropped", "abcde", {{2, bold()}, {0, italic()}, {3, italic()}}, {2, 3}},
        {"equal neighbours merge", "abcde", {{2, bold()}, {0, italic()}, {3, bold()}}, {5}},
        {"short runs: last grows", "abcdef", {{2, bold()}, {2, italic()}}, {2, 4}},
        {"long runs: cut at the end", "abcdef", {{4, bold()}, {4, italic()}}, {4, 2}},
        {"no runs: one with the mark", "abc", {}, {3}},
        {"empty text: no runs", "", {{2, bold()}, {3, italic()}}, {}},
        {"run inside a character grows", euro + "abcd", {{1, bold()}, {2, italic()}, {9, sized(3)}}, {3, 2, 2}},
        {"huge length saturates", "abc", {{UINT64_MAX, bold()}, {UINT64_MAX, italic()}}, {3}},
    };
    for (const Case& c : cases) {
        Paragraph p = with_runs(c.text, c.runs);
        // The mark differs from the props in the table, so a run made from it cannot be mistaken
        // for one of the given runs.
        p.mark = sized(9);
        para_normalize_runs(p);
        EXPECT_EQ(lens(p), c.want) << c.name;
        expect_runs_sound(p);
    }
    // The table compares lengths only, so this repeats the case without runs to check that the new
    // run takes its props from the mark.
    Paragraph p = with_runs("abc", {});
    p.mark = sized(9);
    para_normalize_runs(p);
    EXPECT_EQ(p.runs[0].props, sized(9));
}

TEST(ParagraphEdit, InsertText) {
    Paragraph p = new_paragraph();
    // On success the result holds the number of bytes inserted, not characters.
    ASSERT_EQ(para_insert_text(p, 0, "abc", bold()), 3u);
    ASSERT_EQ(p.runs.size(), 1u);
    EXPECT_EQ(p.runs[0].props, bold());
    // Offset 3 is the end of the text, where the new bytes have the same props as the run before
    // them, so one run of 5 results, not 3 and 2.
    ASSERT_EQ(para_insert_text(p, 3, "de", bold()), 2u);
    EXPECT_EQ(lens(p), (std::vector<uint64_t>{5}));

    Paragraph q = paragraph_from_text("\xE2\x82\xAC", {});
    Paragraph before = q;
    auto r = para_insert_text(q, 1, "x", bold());
    ASSERT_FALSE(r);
    EXPECT_EQ(fmt_model_edit_error(r.error()), "offset 1 is not a character boundary in the paragraph");
    EXPECT_EQ(q, before);  // rev included
    // The text is three bytes long, so 4 lies past the end and is refused too, while 3, the end
    // itself, is accepted below.
    EXPECT_FALSE(para_insert_text(q, 4, "x", bold()));
    ASSERT_EQ(para_insert_text(q, 3, "x", bold()), 1u);
    EXPECT_GT(q.rev, before.rev);

    // Objects enter only through para_insert_object, so placeholders in inserted text are dropped.
    // If nothing is left, the call succeeds with 0 and rev must not move. In the mixed case below,
    // five bytes go in and the result is 2.
    uint64_t rev = q.rev;
    EXPECT_EQ(para_insert_text(q, 0, kObj + kObj, bold()), 0u);
    EXPECT_EQ(para_insert_text(q, 0, "", bold()), 0u);
    EXPECT_EQ(q.rev, rev);
    EXPECT_EQ(para_insert_text(q, 0, "a" + kObj + "b", bold()), 2u);
    EXPECT_EQ(q.text, "ab\xE2\x82\xAC" "x");
}

TEST(ParagraphEdit, InsertRunInsideAndAtEmptyRun) {
    Paragraph p = with_runs("abXcd", {{2, bold()}, {2, italic()}});
    // para_insert_run changes the runs alone; the caller must have put the bytes into the text
    // first. That is why the runs start out covering four of the five bytes.
    para_insert_run(p, 2, sized(5), 1);  // text "X" already at 2
    EXPECT_EQ(lens(p), (std::vector<uint64_t>{2, 1, 2}));
    Paragraph q = with_runs("abXcd", {{4, bold()}});
    // Offset 2 falls inside the single run of 4, which is split into 2 and 2 around the new run.
    // The second half must keep the old props.
    para_insert_run(q, 2, italic(), 1);
    EXPECT_EQ(lens(q), (std::vector<uint64_t>{2, 1, 2}));
    EXPECT_EQ(q.runs[2].props, bold());
}

TEST(ParagraphEdit, InsertObject) {
    Paragraph p = with_runs("a" + kObj + "b", {{5, {}}});
    p.objects = {bookmark("old")};
    // The text is "a" at 0, the placeholder at 1 and "b" at 4. One placeholder lies before offset
    // 4, so the new object goes to index 1, behind "old". The insert at 0 then goes to index 0 and
    // shifts both by one place and three bytes.
    ASSERT_TRUE(para_insert_object(p, 4, bookmark("after"), {}));
    ASSERT_TRUE(para_insert_object(p, 0, bookmark("first"), {}));
    ASSERT_EQ(p.objects.size(), 3u);
    EXPECT_EQ(name_of(p.objects[0]), "first");
    EXPECT_EQ(name_of(p.objects[1]), "old");
    EXPECT_EQ(name_of(p.objects[2]), "after");
    EXPECT_EQ(object_placeholder_offsets(p.text), (std::vector<uint64_t>{0, 4, 7}));

    // A short object list: the index is clamped, nothing traps.
    Paragraph s = with_runs(kObj + kObj, {{6, {}}});
    // Two placeholders lie before offset 6, which would give index 2 in an empty list; the clamp
    // makes it 0.
    ASSERT_TRUE(para_insert_object(s, 6, bookmark("x"), {}));
    EXPECT_EQ(s.objects.size(), 1u);
    Paragraph before = s;
    // Offset 2 is inside the first placeholder, so the insert is refused and neither text, runs
    // nor objects may change.
    EXPECT_FALSE(para_insert_object(s, 2, bookmark("y"), {}));
    EXPECT_EQ(s, before);
}

TEST(ParagraphEdit, DeleteWholeTextKeepsMarkOwnTracking) {
    // The leading zero-length run checks that an empty run does not supply the mark's formatting
    // once the text is gone; the bold run after it does.
    Paragraph p = with_runs("ab" + kObj, {{0, sized(1)}, {2, bold()}, {3, sized(2)}});
    p.objects = {bookmark("o")};
    p.mark = italic();
    p.mark.ins = 7;
    CharProps bold_ins = bold();
    bold_ins.del = 3;
    p.runs[1].props = bold_ins;
    // The offsets are passed high to low on purpose; either order names the same range.
    ASSERT_TRUE(para_delete_range(p, p.text.size(), 0));
    EXPECT_TRUE(p.text.empty());
    EXPECT_TRUE(p.runs.empty());
    EXPECT_TRUE(p.objects.empty());
    // The mark takes the bold of the first non-empty run, but tracking stays its own: ins remains
    // 7 and the run's del of 3 is not copied over.
    CharProps want = bold();
    want.ins = 7;
    EXPECT_EQ(p.mark, want);
}

TEST(ParagraphEdit, DeleteRanges) {
    // Byte layout: "a" 0, placeholder 1, "b" 4, placeholder 5, "c" 8, placeholder 9, end 12.
    // Deleting 1 to 8 takes seven bytes from the italic run, leaving 11 - 7 = 4, and drops objects
    // "0" and "1".
    Paragraph p = with_runs("a" + kObj + "b" + kObj + "c" + kObj, {{1, bold()}, {11, italic()}});
    p.objects = {bookmark("0"), bookmark("1"), bookmark("2")};
    Paragraph same = p;
    // An empty range succeeds without touching the paragraph, rev included.
    ASSERT_TRUE(para_delete_range(p, 4, 4));
    EXPECT_EQ(p, same);
    ASSERT_TRUE(para_delete_range(p, 8, 1));  // both placeholders 0 and 1, reversed order
    EXPECT_EQ(p.text, "ac" + kObj);
    ASSERT_EQ(p.objects.size(), 1u);
    EXPECT_EQ(name_of(p.objects[0]), "2");
    EXPECT_EQ(lens(p), (std::vector<uint64_t>{1, 4}));
    EXPECT_GT(p.rev, same.rev);

    // Too few objects to cover the placeholders before hi: none removed.
    Paragraph s = with_runs(kObj + kObj + "x", {{7, {}}});
    s.objects = {bookmark("0")};
    ASSERT_TRUE(para_delete_range(s, 3, 6));
    EXPECT_EQ(s.objects.size(), 1u);

    Paragraph e = with_runs("\xE2\x82\xAC", {{3, {}}});
    Paragraph before = e;
    // Both offsets are inside the euro sign. The error names 1, the lower one, although it was
    // passed second.
    auto r = para_delete_range(e, 2, 1);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), (ModelEditError{edit_error::NotCharBoundary{1}}));
    EXPECT_EQ(e, before);
}

TEST(ParagraphEdit, FormatRange) {
    Paragraph p = with_runs("abcdef", {{6, {}}});
    int calls = 0;
    // The range is reversed here as well. Bytes 2 to 4 are split off into one run before the
    // callback sees its props, so it is called once and the text on either side keeps its
    // formatting.
    ASSERT_TRUE(para_format_range(p, 4, 2, [&](CharProps& c) { ++calls; c.bold = true; }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(lens(p), (std::vector<uint64_t>{2, 2, 2}));
    EXPECT_EQ(p.runs[1].props, bold());
    // Now all three runs become bold, so they must merge back into one. The mark stays as it was
    // even though the range reaches the end of the text.
    ASSERT_TRUE(para_format_range(p, 0, 6, [](CharProps& c) { c.bold = true; }));
    EXPECT_EQ(lens(p), (std::vector<uint64_t>{6}));
    EXPECT_EQ(p.mark, CharProps{});

    uint64_t rev = p.rev;
    // An empty range must not call the callback or move rev.
    ASSERT_TRUE(para_format_range(p, 3, 3, [&](CharProps&) { ++calls; }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(p.rev, rev);
    Paragraph q = paragraph_from_text("\xE2\x82\xAC", {});
    // Offset 2 is inside the euro sign. The offsets are checked before any formatting, so the
    // callback count stays at 1.
    auto r = para_format_range(q, 0, 2, [&](CharProps&) { ++calls; });
    ASSERT_FALSE(r);
    EXPECT_EQ(calls, 1);
}

TEST(ParagraphEdit, SplitOff) {
    CharProps link = bold();
    link.link = "https://example.org";
    link.style = "Hyperlink";
    Paragraph p = with_runs("ab" + kObj, {{2, italic()}, {3, link}});
    p.objects = {bookmark("o")};
    p.mark = sized(4);
    p.section.emplace();
    p.source_run_boundaries.emplace();
    p.props.keep_next = true;

    // Splitting at 0 moves the text, runs, objects, mark and section to the tail. The paragraph
    // props appear in both parts, while source_run_boundaries stays with the head and is not
    // copied. The head ends up with a higher rev than the tail.
    Paragraph at0 = p;
    auto tail0 = para_split_off(at0, 0);
    ASSERT_TRUE(tail0);
    EXPECT_TRUE(at0.text.empty());
    EXPECT_TRUE(at0.runs.empty());
    EXPECT_EQ(tail0->text, p.text);
    EXPECT_EQ(tail0->objects, p.objects);
    EXPECT_EQ(tail0->runs, p.runs);
    EXPECT_EQ(tail0->mark, p.mark);
    EXPECT_TRUE(tail0->section);
    EXPECT_FALSE(at0.section);
    EXPECT_FALSE(tail0->source_run_boundaries);
    EXPECT_TRUE(at0.source_run_boundaries);
    EXPECT_EQ(tail0->props, p.props);
    EXPECT_LT(tail0->rev, at0.rev);

    // At the end of the text the tail has no runs, so its mark comes from the last run. The link
    // and its style are removed so that text typed there does not continue the hyperlink.
    Paragraph atEnd = p;
    auto tailEnd = para_split_off(atEnd, atEnd.text.size());
    ASSERT_TRUE(tailEnd);
    EXPECT_TRUE(tailEnd->text.empty());
    EXPECT_TRUE(tailEnd->runs.empty());
    EXPECT_EQ(tailEnd->mark, bold());  // no link, no hyperlink style
    EXPECT_EQ(atEnd.text, p.text);

    Paragraph mid = p;
    // The split at 1 cuts the italic run into 1 and 1. The tail's mark is italic, from the run
    // that was cut, not the size 4 of the paragraph's own mark.
    auto tailMid = para_split_off(mid, 1);
    ASSERT_TRUE(tailMid);
    EXPECT_EQ(lens(mid), (std::vector<uint64_t>{1}));
    EXPECT_EQ(lens(*tailMid), (std::vector<uint64_t>{1, 3}));
    EXPECT_EQ(tailMid->mark, italic());
    EXPECT_EQ(tailMid->objects.size(), 1u);

    Paragraph bad = p;
    // The placeholder fills bytes 2 to 5, so 3 is inside it and the split is refused.
    EXPECT_FALSE(para_split_off(bad, 3));
    EXPECT_EQ(bad, p);

    // Empty text: the tail's mark comes from the paragraph's mark, without link.
    Paragraph e = new_paragraph();
    e.mark = link;
    auto te = para_split_off(e, 0);
    ASSERT_TRUE(te);
    EXPECT_EQ(te->mark, bold());

    // Fewer objects than placeholders before the offset: the tail gets none.
    Paragraph s = with_runs(kObj + kObj + "x", {{7, {}}});
    s.objects = {bookmark("0")};
    // Two placeholders come before offset 6 but there is just one object, so the head keeps it.
    auto ts = para_split_off(s, 6);
    ASSERT_TRUE(ts);
    EXPECT_TRUE(ts->objects.empty());
    EXPECT_EQ(s.objects.size(), 1u);
}

TEST(ParagraphEdit, Append) {
    Paragraph p = with_runs("ab", {{2, bold()}});
    p.section.emplace();
    p.section->title_page = true;
    p.mark = italic();
    Paragraph o = with_runs("cd" + kObj, {{2, bold()}, {3, italic()}});
    o.objects = {bookmark("o")};
    o.mark = sized(3);
    o.source_run_boundaries.emplace();
    // The bold runs meet at the seam and merge into 4. As o has no section, p keeps its own; p
    // also keeps its own mark, and o's source_run_boundaries is not taken over.
    para_append(p, o);
    EXPECT_EQ(p.text, "abcd" + kObj);
    EXPECT_EQ(lens(p), (std::vector<uint64_t>{4, 3}));
    EXPECT_EQ(p.objects.size(), 1u);
    ASSERT_TRUE(p.section);
    EXPECT_TRUE(p.section->title_page);
    EXPECT_EQ(p.mark, italic());
    EXPECT_FALSE(p.source_run_boundaries);

    Paragraph with_section = with_runs("e", {{1, {}}});
    with_section.section.emplace();
    // When the appended paragraph does have a section, it replaces the one in p, which shows in
    // title_page going back to false.
    para_append(p, with_section);
    ASSERT_TRUE(p.section);
    EXPECT_FALSE(p.section->title_page);
}

// Appending several runs at once gives the paragraph that one
// para_insert_text at the end per run gives.
TEST(ParagraphEdit, AppendRunsMatchesInsertPerRun) {
    // Each case is appended to "ab" with one bold run of 2, so expect_text and expect_lens include
    // those two bytes. In the last case the run of 1 ends inside a three-byte character and grows
    // to 3, leaving one byte for the bold run: 2, 3, 1.
    struct Case {
        const char* name;
        std::string text;
        std::vector<tressel::doc::Run> runs;
        std::string expect_text;
        std::vector<uint64_t> expect_lens;
    };
    const std::vector<Case> cases = {
        {"merges with the last run and between new runs", "cdef", {{1, bold()}, {1, bold()}, {2, italic()}},
         "abcdef", {4, 2}},
        {"placeholder removed inside a run", "c" + kObj + "d", {{5, italic()}}, "abcd", {2, 2}},
        {"run of only a placeholder adds nothing", kObj + "c", {{3, italic()}, {1, italic()}}, "abc", {2, 1}},
        {"empty runs add nothing", "c", {{0, italic()}, {1, bold()}, {0, italic()}}, "abc", {3}},
        {"a run past the text is cut", "cd", {{1, italic()}, {9, sized(3)}}, "abcd", {2, 1, 1}},
        {"text past the last run is not appended", "cdef", {{2, italic()}}, "abcd", {2, 2}},
        {"a run ending inside a character ends after it", "\xEA\xB0\x80x", {{1, italic()}, {3, bold()}},
         "ab\xEA\xB0\x80x", {2, 3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Paragraph p = with_runs("ab", {{2, bold()}});
        Paragraph ref = p;
        uint64_t at = 0;
        for (const tressel::doc::Run& r : c.runs) {
            // Cutting n to what is left keeps at within the text, so the subtraction cannot wrap
            // and substr cannot throw, even for a run of 9 over one remaining byte.
            const uint64_t n = std::min<uint64_t>(r.len, c.text.size() - at);
            std::string piece = c.text.substr(at, n);
            at += n;
            if (piece.empty()) continue;
            // This checks for success, not for a count: a piece made only of placeholders succeeds
            // with 0 bytes.
            ASSERT_TRUE(para_insert_text(ref, ref.text.size(), piece, r.props));
        }
        const uint64_t rev = p.rev;
        const uint64_t added = para_append_runs(p, c.text, c.runs);
        EXPECT_EQ(p.text, c.expect_text);
        EXPECT_EQ(lens(p), c.expect_lens);
        // The return value counts the bytes kept after stripping and cutting; the 2 is the "ab"
        // already there.
        EXPECT_EQ(added, c.expect_text.size() - 2);
        EXPECT_NE(p.rev, rev);
        expect_runs_sound(p);
        // Inserting half a character has no meaning, so that case has no reference.
        if (std::string_view(c.name) != "a run ending inside a character ends after it") {
            EXPECT_EQ(p.text, ref.text);
            EXPECT_EQ(p.runs, ref.runs);
        }
    }
}

TEST(ParagraphEdit, AppendRunsOfNothingLeavesTheParagraph) {
    Paragraph p = with_runs("ab", {{2, bold()}});
    // A known rev shows that appending nothing does not count as an edit, whether the text is only
    // a placeholder or empty.
    p.rev = 7;
    EXPECT_EQ(para_append_runs(p, kObj, {{3, italic()}}), 0u);
    EXPECT_EQ(para_append_runs(p, "", {}), 0u);
    EXPECT_EQ(p.text, "ab");
    EXPECT_EQ(lens(p), (std::vector<uint64_t>{2}));
    EXPECT_EQ(p.rev, 7u);
}

TEST(ParagraphEdit, ErrorTexts) {
    EXPECT_EQ(fmt_model_edit_error({edit_error::NotCharBoundary{5}}),
              "offset 5 is not a character boundary in the paragraph");
    EXPECT_EQ(fmt_model_edit_error({edit_error::NoStory{StoryId::part(9)}}), "no story Part(9)");
    EXPECT_EQ(fmt_model_edit_error({edit_error::NoStory{StoryId::body()}}), "no story Body");
    EXPECT_EQ(fmt_model_edit_error({edit_error::NoParagraph{format_block_path({1, 0, 3, 2})}}),
              "no paragraph at 1/0/3/2");
    // An empty path formats to an empty string, so the message ends in a space.
    EXPECT_EQ(fmt_model_edit_error({edit_error::NoParagraph{format_block_path({})}}), "no paragraph at ");
    EXPECT_EQ(format_block_path({3, 1, 0}), "3/1/0");
    EXPECT_EQ(format_block_path({0}), "0");
    // The largest 32-bit unsigned index must print in full and not as a negative number.
    EXPECT_EQ(format_block_path({4294967295u, 10}), "4294967295/10");
    EXPECT_EQ(fmt_model_edit_error({edit_error::Other{"no free part id"}}), "no free part id");
}

TEST(ParagraphEdit, CopyOnWriteOfSharedBlocks) {
    BlockList a{make_block(paragraph_from_text("one", {}))};
    BlockList b = a;  // shares the handle
    // Both lists hold the same block at this point, so make_unique_block puts a copy into b[0] and
    // returns that copy. Edits must go through the returned reference; a keeps the old block and
    // its text.
    Block& mine = make_unique_block(b[0]);
    ASSERT_TRUE(para_insert_text(std::get<Paragraph>(mine.v), 3, "!", {}));
    EXPECT_EQ(std::get<Paragraph>(a[0]->v).text, "one");
    EXPECT_EQ(std::get<Paragraph>(b[0]->v).text, "one!");
    Block* again = &make_unique_block(b[0]);
    EXPECT_EQ(again, b[0].get());  // already unique: no further copy
}

// ---- Reference check against a naive model ---------------------------------------

namespace {

// The model stores one entry per code point, each with its own props. Edits become plain vector
// inserts and erases, with no runs, byte offsets or object indices that could go wrong in the same
// way as the code under test.
struct NaiveChar {
    char32_t cp;
    CharProps props;
    std::string object;  // for U+FFFC
};

// Appends c as UTF-8. For U+20AC the top four bits give E2, the middle six give 82 and the low six
// give AC. Surrogates and values above U+10FFFF are not checked, so callers must not pass them.
void encode(std::string& out, char32_t c) {
    if (c < 0x80) out += static_cast<char>(c);
    else if (c < 0x800) { out += static_cast<char>(0xC0 | (c >> 6)); out += static_cast<char>(0x80 | (c & 0x3F)); }
    else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}
// These limits must match those in encode, or byte_offset and the per-byte props would drift from
// the encoded text.
size_t utf8_len(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// Turns a character index in the model into a byte offset in the paragraph. An index equal to
// v.size() is allowed and gives the total length.
uint64_t byte_offset(const std::vector<NaiveChar>& v, size_t index) {
    uint64_t n = 0;
    for (size_t i = 0; i < index; ++i) n += utf8_len(v[i].cp);
    return n;
}

// Rebuilds text, objects and props from the model and compares them with the paragraph. Props are
// compared byte by byte, which does not depend on where runs are cut; expect_runs_sound checks the
// cuts. A failed ASSERT leaves only this function, so callers must look at HasFatalFailure
// themselves.
void expect_same(const Paragraph& p, const std::vector<NaiveChar>& v, int step) {
    std::string text;
    std::vector<std::string> objects;
    std::vector<CharProps> per_byte;
    for (const NaiveChar& c : v) {
        encode(text, c.cp);
        for (size_t i = 0; i < utf8_len(c.cp); ++i) per_byte.push_back(c.props);
        if (c.cp == 0xFFFC) objects.push_back(c.object);
    }
    ASSERT_EQ(p.text, text) << "step " << step;
    std::vector<std::string> got;
    for (const InlineObject& o : p.objects) got.push_back(name_of(o));
    ASSERT_EQ(got, objects) << "step " << step;
    expect_runs_sound(p);
    size_t at = 0;
    for (const Run& r : p.runs)
        for (uint64_t i = 0; i < r.len; ++i, ++at)
            ASSERT_EQ(r.props, per_byte.at(at)) << "step " << step << " byte " << at;
}

char32_t random_char(std::mt19937& rng) {
    // The pool mixes characters of one to four bytes with the placeholder, so that character
    // indices and byte offsets differ often.
    static const char32_t pool[] = {U'a', U'b', U'\u00E9', U'\u20AC', U'\uAC00', U'\U0001F600', U'\U00010348',
                                    U'\uFFFC'};
    return pool[rng() % std::size(pool)];
}

}  // namespace

TEST(ParagraphReference, RandomEditsMatchNaiveModel) {
    // The fixed seed makes a failure repeatable. The values come straight from mt19937, whose
    // sequence the standard defines, and not from a distribution, whose results may vary between
    // libraries.
    std::mt19937 rng(4242);
    const CharProps palette[] = {CharProps{}, bold(), italic(), sized(8), sized(12)};
    int object_counter = 0;
    for (int round = 0; round < 60; ++round) {
        Paragraph p = new_paragraph();
        std::vector<NaiveChar> v;
        for (int step = 0; step < 120; ++step) {
            // Both indices run from 0 to v.size() inclusive, so edits also hit the very end. They
            // are not sorted, so ranges come in either order.
            size_t i = v.empty() ? 0 : rng() % (v.size() + 1);
            size_t j = v.empty() ? 0 : rng() % (v.size() + 1);
            uint64_t bi = byte_offset(v, i), bj = byte_offset(v, j);
            const CharProps& props = palette[rng() % std::size(palette)];
            uint64_t rev = p.rev;
            switch (rng() % 6) {
                case 0: {
                    std::string s;
                    std::vector<NaiveChar> add;
                    // k starts at 0 to 3 and counts down to 0, giving one to four characters.
                    for (int k = static_cast<int>(rng() % 4); k >= 0; --k) {
                        char32_t c = random_char(rng);
                        encode(s, c);
                        // A placeholder goes into s but not into add, because the insert drops it.
                        // If only placeholders were drawn, add stays empty and rev must not rise.
                        if (c != 0xFFFC) add.push_back({c, props, {}});
                    }
                    auto r = para_insert_text(p, bi, s, props);
                    ASSERT_TRUE(r);
                    EXPECT_EQ(*r, [&] { uint64_t n = 0; for (auto& c : add) n += utf8_len(c.cp); return n; }());
                    EXPECT_EQ(p.rev > rev, !add.empty());
                    v.insert(v.begin() + static_cast<std::ptrdiff_t>(i), add.begin(), add.end());
                    break;
                }
                case 1: {
                    std::string name = std::to_string(object_counter++);
                    ASSERT_TRUE(para_insert_object(p, bi, bookmark(name), props));
                    v.insert(v.begin() + static_cast<std::ptrdiff_t>(i), NaiveChar{0xFFFC, props, name});
                    break;
                }
                case 2: {
                    ASSERT_TRUE(para_delete_range(p, bi, bj));
                    // std::minmax returns references to its arguments. That works here because i
                    // and j are named variables that outlive lo and hi.
                    auto [lo, hi] = std::minmax(i, j);
                    v.erase(v.begin() + static_cast<std::ptrdiff_t>(lo), v.begin() + static_cast<std::ptrdiff_t>(hi));
                    break;
                }
                case 3: {
                    // With only three sizes, neighbouring runs often become equal and have to
                    // merge.
                    float size = static_cast<float>(rng() % 3);
                    ASSERT_TRUE(para_format_range(p, bi, bj, [&](CharProps& c) { c.size = size; }));
                    auto [lo, hi] = std::minmax(i, j);
                    for (size_t k = lo; k < hi; ++k) v[k].props.size = size;
                    break;
                }
                case 4: {
                    auto tail = para_split_off(p, bi);
                    ASSERT_TRUE(tail);
                    EXPECT_LT(tail->rev, p.rev);
                    // Both halves are checked on their own before being joined again. v itself is
                    // not changed, so the check after the switch also proves that split followed
                    // by append restores text, runs and objects.
                    std::vector<NaiveChar> vt(v.begin() + static_cast<std::ptrdiff_t>(i), v.end());
                    std::vector<NaiveChar> vh(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(i));
                    expect_same(p, vh, step);
                    expect_same(*tail, vt, step);
                    para_append(p, std::move(*tail));
                    break;
                }
                default: {
                    // An offset inside a character is refused without change.
                    uint64_t off = rng() % (p.text.size() + 2);
                    if (is_char_boundary(p.text, off)) break;
                    Paragraph before = p;
                    EXPECT_FALSE(para_insert_text(p, off, "z", props));
                    // The bad offset is the second argument here and the first in the format call,
                    // so both positions are checked.
                    EXPECT_FALSE(para_delete_range(p, 0, off));
                    EXPECT_FALSE(para_format_range(p, off, 0, [](CharProps& c) { c.bold = true; }));
                    EXPECT_FALSE(para_split_off(p, off));
                    EXPECT_FALSE(para_insert_object(p, off, bookmark("no"), props));
                    ASSERT_EQ(p, before);
                    break;
                }
            }
            expect_same(p, v, step);
            // A failed ASSERT inside expect_same does not end this test. Without the return, later
            // steps would go on from a paragraph and model that already differ and report
            // follow-on failures.
            if (HasFatalFailure()) return;
        }
    }
}

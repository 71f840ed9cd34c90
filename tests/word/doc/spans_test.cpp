// Formatting spans across paragraphs and cells, paragraph paths, paragraph
// and word counts.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document_fixtures.h"
#include "docx/styles/effective.h"
#include "word/doc/spans.h"

using namespace tressel::doc;
using namespace tressel::doc::fixtures;

namespace {

using Path = std::vector<uint32_t>;

void make_bold(CharProps& c) { c.bold = true; }

// (length, bold) of each run.
std::vector<std::pair<uint64_t, bool>> bold_runs(const Paragraph& p) {
    std::vector<std::pair<uint64_t, bool>> out;
    // An unset bold and an explicit false both read as false here, so the run checks cannot tell
    // them apart.
    for (const Run& r : p.runs) out.push_back({r.len, r.props->bold.value_or(false)});
    return out;
}

using Runs = std::vector<std::pair<uint64_t, bool>>;

// A path starts with a block index in the story and adds row, cell and block index for each table
// entered. {1, 0, 1, 0} is block 1, its row 0, cell 1, and the first block in that cell.
DocPosition at(Path path, uint64_t offset, StoryId story = StoryId::body()) { return {story, std::move(path), offset}; }

TEST(FormatSpan, WithinOneParagraph) {
    WordDocument d = doc_with_body({para("abcdefgh")});
    // The ends are given in reverse, and the span is still 2 to 5: "ab" plain, "cde" bold, "fgh"
    // plain. The paragraph mark stays as it was because the paragraph is only partly covered.
    ASSERT_TRUE(format_span(d, at({0}, 5), at({0}, 2), make_bold));
    EXPECT_EQ(bold_runs(para_of(d.body[0])), (Runs{{2, false}, {3, true}, {3, false}}));
    EXPECT_FALSE(para_of(d.body[0]).mark.bold);

    // Full coverage also formats the mark. The three runs now have equal properties and must come
    // back merged into one of length 8.
    ASSERT_TRUE(format_span(d, at({0}, 0), at({0}, 8), make_bold));
    EXPECT_EQ(bold_runs(para_of(d.body[0])), (Runs{{8, true}}));
    EXPECT_EQ(para_of(d.body[0]).mark.bold, true);

    // The text has 8 characters, so 8 is the last valid offset and 9 is an error, not clamped.
    auto bad = format_span(d, at({0}, 0), at({0}, 9), make_bold);
    ASSERT_FALSE(bad);
    EXPECT_EQ(fmt_model_edit_error(bad.error()), "offset 9 is not a character boundary in the paragraph");
}

TEST(FormatSpan, AcrossParagraphsAndCells) {
    // 0 "abcdef", 1 table (cell "cell"), 2 "", 3 "xyz".
    WordDocument d = doc_with_body({para("abcdef"), table({{cell({para("cell")})}}), para(""), para("xyz")});
    // The span runs past the end of paragraph 0, yet that mark stays plain: a mark changes only
    // when its paragraph is covered from offset 0 to its end.
    ASSERT_TRUE(format_span(d, at({0}, 3), at({3}, 3), make_bold));
    EXPECT_EQ(bold_runs(para_of(d.body[0])), (Runs{{3, false}, {3, true}}));
    EXPECT_FALSE(para_of(d.body[0]).mark.bold);
    const Paragraph& in_cell = para_of(table_of(d.body[1]).rows[0].cells[0].blocks[0]);
    EXPECT_EQ(bold_runs(in_cell), (Runs{{4, true}}));
    EXPECT_EQ(in_cell.mark.bold, true);
    EXPECT_EQ(para_of(d.body[2]).mark.bold, true);  // an empty paragraph inside the span
    EXPECT_EQ(bold_runs(para_of(d.body[3])), (Runs{{3, true}}));
    EXPECT_EQ(para_of(d.body[3]).mark.bold, true);

    // From the middle of paragraph 0 to the end of paragraph 2.
    WordDocument e = doc_with_body({para("one"), para("two"), para("three"), para("four")});
    // Offset 5 is the full length of "three", so paragraph 2 counts as wholly covered and its mark
    // turns bold, while paragraph 3 lies outside.
    ASSERT_TRUE(format_span(e, at({0}, 1), at({2}, 5), make_bold));
    EXPECT_FALSE(para_of(e.body[0]).mark.bold);
    EXPECT_EQ(para_of(e.body[1]).mark.bold, true);
    EXPECT_EQ(para_of(e.body[2]).mark.bold, true);
    EXPECT_FALSE(para_of(e.body[3]).mark.bold);
    EXPECT_EQ(bold_runs(para_of(e.body[3])), (Runs{{4, false}}));
}

TEST(FormatSpan, MarksNeverKeepAHyperlink) {
    WordDocument d = doc_with_body({para("a"), para("b"), para("c")});
    std::get<Paragraph>(d.body[0]->v).mark.style = "Heading1";
    // A mark that already carries the Hyperlink style loses it, while the Heading1 mark of
    // paragraph 0 must survive an edit that sets another style.
    std::get<Paragraph>(d.body[1]->v).mark.style = "Hyperlink";
    auto link = [](CharProps& c) {
        c.link = "rId7";
        c.style = "Hyperlink";
    };
    // All three paragraphs are wholly covered, so their marks would take the link too if it were
    // not kept out. The runs do take it.
    ASSERT_TRUE(format_span(d, at({0}, 0), at({2}, 1), link));
    const std::optional<std::string> styles[] = {"Heading1", std::nullopt, std::nullopt};
    for (size_t i = 0; i < 3; ++i) {
        const Paragraph& p = para_of(d.body[i]);
        EXPECT_FALSE(p.mark.link) << i;
        EXPECT_EQ(p.mark.style, styles[i]) << i;
        EXPECT_EQ(p.runs[0].props->link, "rId7");
    }
}

TEST(FormatSpan, OtherStoriesAndUnreachableStarts) {
    WordDocument d = doc_with_body({para("abc")});
    d.parts[1] = StoryPart{{para("part")}, StoryKind::Footnote, {}};
    const std::string before = json_text(d);
    // Ends in two different stories make no span: the call succeeds and changes nothing. The same
    // holds below for a story the document does not have.
    EXPECT_TRUE(format_span(d, at({0}, 0), at({0}, 2, StoryId::part(1)), make_bold));
    EXPECT_EQ(json_text(d), before);
    EXPECT_TRUE(format_span(d, at({0}, 0, StoryId::part(4)), at({0}, 2, StoryId::part(4)), make_bold));
    EXPECT_EQ(json_text(d), before);

    // The start names a cell past the last one; the paragraphs after it
    // up to the end are changed from offset 0.
    WordDocument e = doc_with_body({table({{cell({para("c0")}), cell({para("c1")})}}), para("after"), para("last")});
    // The missing cell 5 still has a place in document order, after cell 1 and before block 1. So
    // cell 1 stays plain, and the start offset 1 is not carried over to "after", which turns bold
    // from its first character.
    ASSERT_TRUE(format_span(e, at({0, 0, 5, 0}, 1), at({2}, 2), make_bold));
    EXPECT_EQ(bold_runs(para_of(table_of(e.body[0]).rows[0].cells[1].blocks[0])), (Runs{{2, false}}));
    EXPECT_EQ(bold_runs(para_of(e.body[1])), (Runs{{5, true}}));
    EXPECT_EQ(bold_runs(para_of(e.body[2])), (Runs{{2, true}, {2, false}}));
}

TEST(FormatSpan, ChangesInACopyLeaveTheSourceAlone) {
    const WordDocument source = doc_with_body({para("abc"), table({{cell({para("in")})}}), para("def")});
    const std::string before = json_text(source);
    // BlockRef is a shared pointer, so a copied body can point at the same blocks as the source.
    // An edit has to replace a shared block instead of writing into it, or the source would change
    // too.
    WordDocument copy = source;
    ASSERT_TRUE(format_span(copy, at({0}, 1), at({2}, 1), make_bold));
    EXPECT_EQ(json_text(source), before);
    // Without this check, a format_span that did nothing would pass.
    EXPECT_NE(json_text(copy), before);
}

TEST(ParagraphPaths, DocumentOrderAndNesting) {
    BlockRef inner = table({{cell({para("deep")})}});
    const WordDocument d =
        doc_with_body({para("zero"), table({{cell({para("a")}), cell({para("b"), inner})}}), para("two")});
    std::vector<Path> paths;
    Path prefix;
    // prefix is a working buffer that grows and shrinks during the walk and must be empty again at
    // the end. The longest expected path reads: block 1, row 0, cell 1, block 1 (the inner table),
    // row 0, cell 0, block 0.
    collect_paragraph_paths(d.body, prefix, paths, 0);
    EXPECT_TRUE(prefix.empty());
    EXPECT_EQ(paths, (std::vector<Path>{{0}, {1, 0, 0, 0}, {1, 0, 1, 0}, {1, 0, 1, 1, 0, 0, 0}, {2}}));
    EXPECT_EQ(count_body_paragraphs(d), 5u);
    // The ends are in reverse order again; the result is in document order and includes both end
    // paragraphs.
    EXPECT_EQ(paragraph_paths_between(d, at({2}, 0), at({1, 0, 1, 0}, 1)),
              (std::vector<Path>{{1, 0, 1, 0}, {1, 0, 1, 1, 0, 0, 0}, {2}}));

    // 16 nested tables are entered, 17 are not.
    const WordDocument deep16 = doc_with_body({nested_tables(16, {para("in")})});
    // The extra "x" shows that passing the nesting limit skips just that table: the count of 1
    // below is "x", not "in".
    const WordDocument deep17 = doc_with_body({nested_tables(17, {para("in")}), para("x")});
    EXPECT_EQ(count_body_paragraphs(deep16), 1u);
    EXPECT_EQ(count_body_paragraphs(deep17), 1u);
    WordDocument f = deep17;
    Path end = {1};
    ASSERT_TRUE(format_span(f, at({0}, 0), at(end, 1), make_bold));
    // The start {0} names the table itself, which is no paragraph, and the text inside is past the
    // limit, so only {1} is left between the ends.
    std::vector<Path> found = paragraph_paths_between(deep17, at({0}, 0), at(end, 1));
    EXPECT_EQ(found, (std::vector<Path>{{1}}));
}

TEST(CountWords, Cases) {
    struct Case {
        std::string text;
        size_t words;
    };
    const Case cases[] = {
        {"Hello, world!", 2},
        {"a \u2014 b", 2},
        {"x" + kObj + "y", 2},
        {"3.14", 1},
        {"", 0},
        {"\u2014 \u2026 !!", 0},
        {"\uD55C\uAD6D\uC5B4 \uD14D\uC2A4\uD2B8", 2},
        {"\u65E5\u672C\u8A9E", 1},
        {"a\u3000b\u00A0c\u2028d\u0085e", 5},
        {"\u0661\u0662\u0663", 1},
        {"\u2167", 1},  // a letter number
        {"caf\u00E9 na\u00EFve", 2},
        {"  lead and trail  ", 3},
        {"\t\n\r", 0},
        {"x\u200By", 1},  // a zero-width space is no white space
    };
    for (const Case& c : cases) EXPECT_EQ(count_words(c.text), c.words) << c.text;
}

TEST(CountStoryWords, ListLabels) {
    WordDocument d = new_word_document();
    EXPECT_EQ(story_word_count(d, StoryId::body()), 0u);
    // A part that does not exist counts as 0 words, not as an error.
    EXPECT_EQ(story_word_count(d, StoryId::part(1)), 0u);
    ListLevel decimal = default_list_level();
    ListLevel bullet = default_list_level();
    bullet.fmt = NumFmt::Bullet;
    // A bullet label has no letter or digit and adds no word, whereas a decimal label adds one.
    // Hence 2 words for the numbered "word" below and 1 for the bulleted one.
    bullet.text = "\u2022";
    const uint32_t numbered = *add_list_definition(d.numbering, std::nullopt, {decimal});
    const uint32_t bulleted = *add_list_definition(d.numbering, std::nullopt, {bullet});
    auto listed = [](std::string text, uint32_t num) {
        Paragraph p = paragraph_from_text(text, {});
        p.props.numbering = NumRef{num, 0};
        return make_block(std::move(p));
    };
    d.body = {listed("word", numbered)};
    EXPECT_EQ(story_word_count(d, StoryId::body()), 2u);
    d.body = {listed("word", bulleted)};
    EXPECT_EQ(story_word_count(d, StoryId::body()), 1u);
    // List number 0 means no list, so no label is counted.
    d.body = {listed("word", 0)};
    EXPECT_EQ(story_word_count(d, StoryId::body()), 1u);

    // Numbering through the paragraph style.
    tressel::docx::WordStyle listed_style;
    listed_style.id = "Listed";
    listed_style.kind = tressel::docx::StyleKind::ParagraphStyle;
    listed_style.para.edit().numbering = NumRef{numbered, 0};
    d.styles.upsert(listed_style);
    Paragraph styled = paragraph_from_text("two words", {});
    styled.props.style = "Listed";
    d.body = {make_block(styled), make_block(styled)};
    // Two paragraphs, each with one label and two words: 2 * (1 + 2) = 6. The label is found
    // although the paragraphs have no numbering of their own.
    EXPECT_EQ(story_word_count(d, StoryId::body()), 6u);
    EXPECT_EQ(story_word_count(d, StoryId::part(3)), 0u);

    // Counters advance in document order; cells count, 17 nested tables do not.
    d.body = {listed("a", numbered), table({{cell({listed("b", numbered)})}}), nested_tables(17, {para("hidden")})};
    ListCounterState counters;
    // "a" and "b" each count with their label, giving 4; "hidden" lies beyond the nesting limit.
    EXPECT_EQ(count_story_words(d.body, d.numbering, d.styles, counters, 0), 4u);
}

}  // namespace

namespace {

// The list reference count_story_words takes for a paragraph without one.
TEST(CountStoryWords, ListReferenceThroughStylesAndDefaults) {
    namespace dx = tressel::docx;
    auto style = [](std::string id, dx::StyleKind kind, std::optional<std::string> based_on,
                    std::optional<NumRef> num, bool is_default = false) {
        dx::WordStyle s;
        s.id = std::move(id);
        s.kind = kind;
        s.based_on = std::move(based_on);
        // Numbering is written only when given. Leaving it unset is what lets "Child" inherit from
        // "Body", while "Cancel" sets list 0 to stop the inheritance.
        if (num) s.para.edit().numbering = num;
        s.is_default = is_default;
        return s;
    };
    dx::WordStyleSheet sheet = dx::empty_style_sheet();
    sheet.append(style("Body", dx::StyleKind::ParagraphStyle, std::nullopt, NumRef{4, 1}, true));
    sheet.append(style("Child", dx::StyleKind::ParagraphStyle, "Body", std::nullopt));
    sheet.append(style("Cancel", dx::StyleKind::ParagraphStyle, "Body", NumRef{0, 0}));
    // The numbering on this character style is a decoy: it must not reach a paragraph that names
    // the style by mistake.
    sheet.append(style("Emphasis", dx::StyleKind::CharacterStyle, std::nullopt, NumRef{9, 0}));
    auto with = [](std::optional<std::string> id, std::optional<NumRef> own = std::nullopt) {
        ParaProps p;
        p.style = std::move(id);
        p.numbering = own;
        return p;
    };
    struct Case {
        ParaProps props;
        std::optional<NumRef> expected;
    };
    const Case cases[] = {
        {with("Child"), NumRef{4, 1}},                // inherited along the chain
        {with("Cancel"), std::nullopt},               // list 0 is no list
        {with("Emphasis"), NumRef{4, 1}},             // a character style id: the default paragraph style
        {with(std::nullopt), NumRef{4, 1}},           // no style: "Normal", missing, so the default style
        {with("Child", NumRef{7, 2}), NumRef{7, 2}},  // the paragraph's own wins
    };
    auto numbering = [](const dx::WordStyleSheet& s, const ParaProps& p) {
        return dx::effective_paragraph_props(s, p, nullptr).numbering;
    };
    for (const Case& c : cases) EXPECT_EQ(numbering(sheet, c.props), c.expected);

    // Without a default paragraph style, "Normal"; then the document defaults.
    dx::WordStyleSheet plain = dx::empty_style_sheet();
    // This sheet has neither a default paragraph style nor "Normal" yet, so an unknown style id
    // falls through to the document defaults.
    plain.default_para.numbering = NumRef{3, 0};
    EXPECT_EQ(numbering(plain, with("Missing")), (NumRef{3, 0}));
    // Not flagged as default, so it can only be found by its id; once present it wins over the
    // document defaults.
    plain.append(style("Normal", dx::StyleKind::ParagraphStyle, std::nullopt, NumRef{5, 0}));
    EXPECT_EQ(numbering(plain, with("Missing")), (NumRef{5, 0}));
}

}  // namespace

/*
 * Runs small WordprocessingML fragments through the story reader and checks the document model
 * that results. The cases put parts and relationships in a StoryFixture and then call read with
 * body markup; both have to be registered before that call, since the body refers to them by id.
 * Stories outside the body, such as headers, notes, comments and text boxes, land in doc.parts
 * under an id that the model keeps where they are used. Content the model cannot hold is kept as
 * markup objects, reported in the fixture's warnings, or both. One case instead builds a whole
 * package, writes it out and reads it again.
 */
#include <algorithm>
#include <array>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "docx/glossary_fingerprint.h"
#include "docx/read/color_services.h"
#include "docx/read/reader.h"
#include "docx/read/story_reader.h"
#include "docx/write/docx_writer.h"
#include "support/minimal_docx.h"
#include "support/story_fixture.h"
#include "support/xml_fragment.h"
#include "word/doc/fields.h"
#include "word/doc/json.h"
#include "word/doc/serialize.h"

namespace tressel::docx {
namespace {

using testing::objects_of;
using testing::para;
using testing::StoryFixture;
using testing::table;

// Puts the runs in one paragraph of a fresh fixture and returns its visible text, so a row in a
// table of cases depends on no earlier one.
std::string run_text(const std::string& runs) {
    StoryFixture f;
    const auto& doc = f.read("<w:p>" + runs + "</w:p>");
    return doc::paragraph_visible_text(para(doc.body, 0));
}

// Breaks become single control characters: a page break is a form feed, a column break 0x0E, and a
// plain break, a textWrapping break or a carriage return is LF. A raw U+0001 or U+FFFC in the text
// is dropped. U+FFFC is the character the model itself puts in the text where an object stands, so
// a literal one would be taken for an object. A symbol whose code is not hexadecimal adds nothing.
// Smart tags and custom XML vanish around their runs, and deleted text stays in the paragraph
// text, as the last row shows.
TEST(StoryText, RunContentBecomesModelText) {
    const struct {
        const char* runs;
        const char* text;
    } cases[] = {
        {"<w:r><w:t>a</w:t><w:tab/><w:t>b</w:t></w:r>", "a\tb"},
        {"<w:r><w:t>a</w:t><w:br/><w:t>b</w:t><w:cr/></w:r>", "a\nb\n"},
        {"<w:r><w:br w:type=\"page\"/><w:br w:type=\"column\"/><w:br w:type=\"textWrapping\"/></w:r>", "\f\x0E\n"},
        {"<w:r><w:t>x</w:t><w:noBreakHyphen/><w:softHyphen/></w:r>", "x\u2011\u00AD"},
        {"<w:r><w:t xml:space=\"preserve\"> a\x01\xEF\xBF\xBC b </w:t></w:r>", " a b "},
        {"<w:r><w:sym w:font=\"Symbol\" w:char=\"F061\"/><w:sym w:char=\"zz\"/></w:r>", "\uF061"},
        {"<w:r><w:t>a</w:t></w:r><w:proofErr w:type=\"spellStart\"/><w:smartTag><w:r><w:t>b</w:t></w:r></w:smartTag>"
         "<w:customXml><w:r><w:t>c</w:t></w:r></w:customXml>",
         "abc"},
        {"<w:r><w:ptab w:alignment=\"right\" w:relativeTo=\"margin\" w:leader=\"dot\"/></w:r>", "\t"},
        {"<w:del w:author=\"A\"><w:r><w:delText>gone</w:delText></w:r></w:del><w:r><w:t>kept</w:t></w:r>", "gonekept"},
    };
    for (const auto& c : cases) EXPECT_EQ(run_text(c.runs), c.text) << c.runs;
}

// Runs with equal properties are joined, so a and b make one run of 2 bytes. The symbol's font is
// part of the run properties and starts a new run. The positional tab is an object in the
// paragraph and also has a run of its own, the third.
TEST(StoryText, SymbolsKeepTheirFontAndRunsMerge) {
    StoryFixture f;
    const auto& doc = f.read(
        "<w:p><w:r><w:t>a</w:t></w:r><w:r><w:t>b</w:t></w:r>"
        "<w:r><w:sym w:font=\"Wingdings\" w:char=\"F04A\"/></w:r>"
        "<w:r><w:ptab w:alignment=\"center\" w:relativeTo=\"indent\" w:leader=\"middleDot\"/></w:r></w:p>");
    const doc::Paragraph& p = para(doc.body, 0);
    ASSERT_EQ(p.runs.size(), 3u);
    EXPECT_EQ(p.runs[0].len, 2u);
    EXPECT_EQ(p.runs[1].props->sym_font, "Wingdings");
    const auto tabs = objects_of<doc::obj::PositionalTab>(p);
    ASSERT_EQ(tabs.size(), 1u);
    EXPECT_EQ(tabs[0]->align, doc::PtabAlign::Center);
    EXPECT_EQ(tabs[0]->relative_to, doc::PtabRelativeTo::Indent);
    EXPECT_EQ(tabs[0]->leader, doc::TabLeader::MiddleDot);
}

// Joining runs loses where one source run ended, so the paragraph remembers it as byte offsets of
// the later source runs: ab, cd and e start at 0, 2 and 4, which gives 2 and 4. Offset 4 is listed
// although the bold run starts there too. The empty run adds no offset. The digest ties the
// offsets to the exact text they were taken from. In the second paragraph the model's runs are the
// source runs, so nothing is stored.
TEST(StoryText, SourceRunBoundariesOnlyWhereRunsMerged) {
    StoryFixture f;
    const auto& doc = f.read(
        "<w:p><w:r><w:t>ab</w:t></w:r><w:r><w:t>cd</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>e</w:t></w:r>"
        "<w:r/></w:p>"
        "<w:p><w:r><w:t>ab</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>c</w:t></w:r></w:p>");
    const doc::Paragraph& merged = para(doc.body, 0);
    ASSERT_EQ(merged.runs.size(), 2u);
    ASSERT_TRUE(merged.source_run_boundaries);
    EXPECT_EQ(merged.source_run_boundaries->offsets, (std::vector<uint64_t>{2, 4}));
    EXPECT_EQ(merged.source_run_boundaries->text_sha256, doc::sha256("abcde"));
    EXPECT_FALSE(para(doc.body, 1).source_run_boundaries);
}

// A relationship gives its target as the link, and an anchor gives # plus the bookmark name. When
// the id has no relationship, the text is kept without a link rather than dropped. The three runs
// have different links, so they are not joined although their formatting is the same. The last
// value in the relationship marks the target as external, not a part of the package.
TEST(StoryText, HyperlinksTakeTargetOrAnchor) {
    StoryFixture f;
    f.rels.push_back({"rIdL", "hyperlink", "http://example.com/x", true});
    const auto& doc = f.read(
        "<w:p><w:hyperlink r:id=\"rIdL\" w:tgtFrame=\"_blank\"><w:r><w:t>ext</w:t></w:r></w:hyperlink>"
        "<w:hyperlink w:anchor=\"mark\"><w:r><w:t>in</w:t></w:r></w:hyperlink>"
        "<w:hyperlink r:id=\"rIdMissing\"><w:r><w:t>plain</w:t></w:r></w:hyperlink></w:p>");
    const doc::Paragraph& p = para(doc.body, 0);
    ASSERT_EQ(p.runs.size(), 3u);
    EXPECT_EQ(p.runs[0].props->link, "http://example.com/x");
    ASSERT_TRUE(p.runs[0].props->link_target_frame);
    EXPECT_EQ(p.runs[0].props->link_target_frame->frame, "_blank");
    EXPECT_EQ(p.runs[1].props->link, "#mark");
    EXPECT_FALSE(p.runs[1].props->link_target_frame);
    EXPECT_FALSE(p.runs[2].props->link);
}

// A simple field becomes one Field object that holds its instruction and result. A complex one
// becomes a start and an end mark with the result as ordinary paragraph content between them,
// which lets a result run over several paragraphs. Instruction pieces are joined first and trimmed
// at the outer ends afterwards, so inner spaces stay: the two pieces of the TOC field keep the
// double space before "1-3".
TEST(StoryFields, SimpleAndComplexFields) {
    StoryFixture f;
    const auto& doc = f.read(
        "<w:p><w:fldSimple w:instr=\" PAGE  \\* MERGEFORMAT \"><w:r><w:t>3</w:t></w:r></w:fldSimple></w:p>"
        // A complex field whose result runs over two paragraphs.
        "<w:p><w:r><w:fldChar w:fldCharType=\"begin\" w:dirty=\"true\"/></w:r>"
        "<w:r><w:instrText> TOC \\o</w:instrText></w:r><w:r><w:instrText xml:space=\"preserve\">  \"1-3\" </w:instrText></w:r>"
        "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>entry one</w:t></w:r></w:p>"
        "<w:p><w:r><w:t>entry two</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>"
        // A field inside another's instruction adds nothing; a field without
        // a result still gives its pair of marks.
        "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>IF </w:instrText></w:r>"
        "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>MERGEFIELD x</w:instrText></w:r>"
        "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>inner</w:t></w:r>"
        "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:r><w:instrText> = 1 \"y\"</w:instrText></w:r>"
        "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>y</w:t></w:r>"
        "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"
        "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>DATE</w:instrText></w:r>"
        "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>");
    const auto simple = objects_of<doc::obj::Field>(para(doc.body, 0));
    ASSERT_EQ(simple.size(), 1u);
    EXPECT_EQ(simple[0]->instr, "PAGE  \\* MERGEFORMAT");
    EXPECT_EQ(simple[0]->result, "3");

    // Pairs the marks across the body's blocks. The path is the block's index, so the TOC field
    // starts in block 1 and ends in block 2. The simple field has no marks and is not among the
    // three spans, and neither is the field inside the IF instruction.
    const auto scan = doc::collect_field_spans(doc::StoryId::body(), doc.body);
    EXPECT_TRUE(scan.unmatched.empty());
    ASSERT_EQ(scan.spans.size(), 3u);
    EXPECT_EQ(scan.spans[0].instr, "TOC \\o  \"1-3\"");
    EXPECT_EQ(scan.spans[0].start.path, std::vector<uint32_t>{1});
    EXPECT_EQ(scan.spans[0].end.path, std::vector<uint32_t>{2});
    // Both pieces around the inner field are kept: the space after IF and the one before the
    // equals sign now stand together.
    EXPECT_EQ(scan.spans[1].instr, "IF  = 1 \"y\"");
    EXPECT_EQ(scan.spans[2].instr, "DATE");
    // The inner field's result belongs to the instruction and is left out of the text.
    EXPECT_EQ(doc::paragraph_visible_text(para(doc.body, 3)), "y");
    EXPECT_TRUE(objects_of<doc::obj::FieldStart>(para(doc.body, 1))[0]->dirty);
    // The IF field says that its instruction held a field the text lacks.
    const auto starts = objects_of<doc::obj::FieldStart>(para(doc.body, 3));
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_TRUE(starts[0]->instruction_held_field);
    EXPECT_FALSE(starts[1]->instruction_held_field);
    EXPECT_FALSE(objects_of<doc::obj::FieldStart>(para(doc.body, 1))[0]->instruction_held_field);
}

// The marks of a field without an end are taken out again and the loss is reported, while the
// result 1 stays as plain text. A start left alone in the paragraph would have no partner when the
// marks are paired into spans.
TEST(StoryFields, UnclosedFieldMarksAreRemovedAndReported) {
    StoryFixture f;
    const auto& doc = f.read(
        "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>PAGE</w:instrText></w:r>"
        "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>1</w:t></w:r></w:p>");
    EXPECT_TRUE(para(doc.body, 0).objects.empty());
    EXPECT_EQ(doc::paragraph_visible_text(para(doc.body, 0)), "1");
    EXPECT_FALSE(f.report.warnings.empty());
}

// Bookmark marks that stand between paragraphs have no block of their own in the model: the start
// goes in front of the next paragraph's content and the end after the content of the preceding
// one, so the body still has one block. The end element carries just an id; its name comes from
// the start with the same id.
TEST(StoryMarkers, BookmarksCommentsPermissionsAndBlockMarkers) {
    StoryFixture f;
    const auto& doc = f.read(
        "<w:bookmarkStart w:id=\"0\" w:name=\"top\"/>"
        "<w:p><w:commentRangeStart w:id=\"4\"/><w:r><w:t>a</w:t></w:r><w:commentRangeEnd w:id=\"4\"/>"
        "<w:permStart w:id=\"7\" w:edGrp=\"everyone\"/><w:r><w:t>b</w:t></w:r><w:permEnd w:id=\"7\"/></w:p>"
        "<w:bookmarkEnd w:id=\"0\"/>");
    ASSERT_EQ(doc.body.size(), 1u);
    const doc::Paragraph& p = para(doc.body, 0);
    ASSERT_EQ(p.objects.size(), 6u);
    EXPECT_EQ(std::get<doc::obj::BookmarkStart>(p.objects[0].v).name, "top");
    EXPECT_EQ(std::get<doc::obj::CommentStart>(p.objects[1].v).id, 4u);
    EXPECT_EQ(std::get<doc::obj::CommentEnd>(p.objects[2].v).id, 4u);
    EXPECT_EQ(std::get<doc::obj::PermStart>(p.objects[3].v).group, "everyone");
    EXPECT_EQ(std::get<doc::obj::PermEnd>(p.objects[4].v).id, 7u);
    EXPECT_EQ(std::get<doc::obj::BookmarkEnd>(p.objects[5].v).name, "top");
}

// A comment given by its reference alone, with no range (as some writers
// give a comment on a point), is anchored there; a reference after the
// comment's range, or to a comment the document lacks, adds nothing.
TEST(StoryMarkers, CommentWithoutRangeIsAnchoredAtItsReference) {
    StoryFixture f;
    f.add_related("rC", "comments", "comments.xml", "w:comments",
                  "<w:comment w:id=\"1\" w:author=\"A\"><w:p><w:r><w:t>point</w:t></w:r></w:p></w:comment>"
                  "<w:comment w:id=\"2\" w:author=\"A\"><w:p><w:r><w:t>range</w:t></w:r></w:p></w:comment>");
    const auto& doc = f.read(
        "<w:p><w:r><w:t>a</w:t></w:r><w:r><w:commentReference w:id=\"1\"/></w:r><w:r><w:t>b</w:t></w:r>"
        "<w:commentRangeStart w:id=\"2\"/><w:r><w:t>c</w:t></w:r><w:commentRangeEnd w:id=\"2\"/>"
        "<w:r><w:commentReference w:id=\"2\"/></w:r><w:r><w:commentReference w:id=\"9\"/></w:r></w:p>");
    ASSERT_EQ(doc.comments.size(), 2u);
    const doc::Paragraph& p = para(doc.body, 0);
    EXPECT_EQ(doc::paragraph_visible_text(p), "abc");
    ASSERT_EQ(p.objects.size(), 4u);
    EXPECT_EQ(std::get<doc::obj::CommentStart>(p.objects[0].v).id, 1u);
    EXPECT_EQ(std::get<doc::obj::CommentEnd>(p.objects[1].v).id, 1u);
    EXPECT_EQ(std::get<doc::obj::CommentStart>(p.objects[2].v).id, 2u);
    EXPECT_EQ(std::get<doc::obj::CommentEnd>(p.objects[3].v).id, 2u);
    // Both objects of the point stand between "a" and "b".
    EXPECT_EQ(doc::object_placeholder_offsets(p.text), (std::vector<uint64_t>{1, 4, 8, 12}));
}

// Tracked changes the model does not give on their element (a row or cell
// inserted, deleted or merged, custom XML marks inserted or deleted) are
// still tracked changes of the document.
TEST(StoryRevisions, RowCellAndCustomXmlMarksAreTrackedChanges) {
    using K = doc::RevisionKind;
    // Attributes shared by the tracked elements. The id is fixed at 1, which the custom XML range
    // ends below repeat to close their ranges.
    const auto mark = [](std::string_view who) {
        return " w:id=\"1\" w:author=\"" + std::string(who) + "\" w:date=\"2020-01-01T00:00:00Z\"";
    };
    // The first argument goes inside the cell properties, which is where cell-level marks stand;
    // row marks go in the row properties instead.
    const auto cell = [](std::string_view pr, std::string_view text) {
        return "<w:tc><w:tcPr>" + std::string(pr) + "</w:tcPr><w:p><w:r><w:t>" + std::string(text) +
               "</w:t></w:r></w:p></w:tc>";
    };
    const std::string table_head = "<w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid>";
    struct Case {
        const char* what;
        std::string body;
        K kind;
    };
    // Each row expects exactly one entry, with insertions and deletions keeping their kind. A
    // merged cell has no kind of its own and counts as a formatting change. The text itself is not
    // tracked, so the entry can come from nowhere but the mark.
    const std::vector<Case> cases = {
        {"row deleted", table_head + "<w:tr><w:trPr><w:del" + mark("A") + "/></w:trPr>" + cell("", "a") + "</w:tr></w:tbl><w:p/>",
         K::Deletion},
        {"row inserted", table_head + "<w:tr><w:trPr><w:ins" + mark("A") + "/></w:trPr>" + cell("", "a") + "</w:tr></w:tbl><w:p/>",
         K::Insertion},
        {"cell inserted", table_head + "<w:tr>" + cell("<w:cellIns" + mark("A") + "/>", "a") + "</w:tr></w:tbl><w:p/>",
         K::Insertion},
        {"cell deleted", table_head + "<w:tr>" + cell("<w:cellDel" + mark("A") + "/>", "a") + "</w:tr></w:tbl><w:p/>",
         K::Deletion},
        {"cell merged", table_head + "<w:tr>" + cell("<w:cellMerge" + mark("A") + " w:vMerge=\"rest\"/>", "a") +
                            "</w:tr></w:tbl><w:p/>",
         K::Formatting},
        {"custom XML inserted", "<w:p><w:customXmlInsRangeStart" + mark("A") +
                                    "/><w:r><w:t>a</w:t></w:r><w:customXmlInsRangeEnd w:id=\"1\"/></w:p>",
         K::Insertion},
        {"custom XML deleted", "<w:p><w:customXmlDelRangeStart" + mark("A") +
                                   "/><w:r><w:t>a</w:t></w:r><w:customXmlDelRangeEnd w:id=\"1\"/></w:p>",
         K::Deletion},
    };
    for (const Case& c : cases) {
        StoryFixture f;
        const auto& doc = f.read(c.body);
        ASSERT_EQ(doc.revisions.size(), 1u) << c.what;
        EXPECT_EQ(doc.revisions[0].author, "A") << c.what;
        EXPECT_EQ(doc.revisions[0].kind, c.kind) << c.what;
    }
}

// Revisions are listed once and referred to by index from runs, paragraph marks and properties.
// Changes share an entry when author, date, move name and kind agree; the element's own id plays
// no part, so ids 1, 2 and 5 point to entry 0. Entries stand in order of first appearance. A move
// is stored as a deletion where the text left and an insertion where it arrived, and both carry
// the name of the enclosing range, which links the two halves.
TEST(StoryRevisions, EqualChangesShareOneEntry) {
    StoryFixture f;
    const auto& doc = f.read(
        "<w:p><w:ins w:id=\"1\" w:author=\"Ann\" w:date=\"2020-01-01T00:00:00Z\"><w:r><w:t>a</w:t></w:r></w:ins>"
        "<w:ins w:id=\"2\" w:author=\"Ann\" w:date=\"2020-01-01T00:00:00Z\"><w:r><w:t>b</w:t></w:r></w:ins>"
        "<w:del w:id=\"3\" w:author=\"Ann\" w:date=\"2020-01-01T00:00:00Z\"><w:r><w:delText>c</w:delText></w:r></w:del>"
        "<w:r><w:rPr><w:b/><w:rPrChange w:id=\"4\" w:author=\"Bo\"><w:rPr><w:i/></w:rPr></w:rPrChange></w:rPr>"
        "<w:t>d</w:t></w:r></w:p>"
        "<w:p><w:pPr><w:jc w:val=\"center\"/><w:rPr><w:ins w:id=\"5\" w:author=\"Ann\" w:date=\"2020-01-01T00:00:00Z\"/>"
        "</w:rPr><w:pPrChange w:id=\"6\" w:author=\"Bo\"><w:pPr/></w:pPrChange></w:pPr>"
        "<w:moveFromRangeStart w:id=\"7\" w:name=\"move1\" w:author=\"Ann\"/>"
        "<w:moveFrom w:id=\"8\" w:author=\"Ann\"><w:r><w:t>m</w:t></w:r></w:moveFrom>"
        "<w:moveFromRangeEnd w:id=\"7\"/><w:moveToRangeStart w:id=\"9\" w:name=\"move1\" w:author=\"Ann\"/>"
        "<w:moveTo w:id=\"10\" w:author=\"Ann\"><w:r><w:t>m</w:t></w:r></w:moveTo><w:moveToRangeEnd w:id=\"9\"/></w:p>");
    using K = doc::RevisionKind;
    const std::vector<doc::Revision> expected = {
        {"Ann", "2020-01-01T00:00:00Z", {}, K::Insertion},
        {"Ann", "2020-01-01T00:00:00Z", {}, K::Deletion},
        {"Bo", "", {}, K::Formatting},
        {"Ann", "", "move1", K::Deletion},
        {"Ann", "", "move1", K::Insertion},
    };
    EXPECT_EQ(doc.revisions, expected);
    const doc::Paragraph& p = para(doc.body, 0);
    ASSERT_EQ(p.runs.size(), 3u);
    EXPECT_EQ(p.runs[0].len, 2u);  // both insertions: one run
    EXPECT_EQ(p.runs[0].props->ins, 0u);
    EXPECT_EQ(p.runs[1].props->del, 1u);
    ASSERT_TRUE(p.runs[2].props->fmt_change);
    EXPECT_EQ(p.runs[2].props->fmt_change->rev, 2u);
    // old holds the formatting before the change: italic, where the run is now bold.
    EXPECT_EQ(p.runs[2].props->fmt_change->old.italic, true);
    const doc::Paragraph& q = para(doc.body, 1);
    // The inserted paragraph mark has the same author and date as the insertions in the first
    // paragraph and reuses entry 0; the paragraph's format change reuses entry 2 in the same way.
    EXPECT_EQ(q.mark.ins, 0u);
    ASSERT_TRUE(q.props.fmt_change);
    EXPECT_EQ(q.props.fmt_change->rev, 2u);
    EXPECT_EQ(q.runs[0].props->del, 3u);
    EXPECT_EQ(q.runs[1].props->ins, 4u);
}

// Grid widths are in twentieths of a point, so 2000 becomes 100. A horizontally merged cell is
// folded into the cell that starts the merge: the span becomes 2 and the blocks of both are kept,
// a first and b second. Content controls around rows or cells are not blocks of their own, so they
// are recorded on what they enclose, opened at the first row or cell and counted as closed at the
// last.
TEST(StoryTables, MergesNestingAndControls) {
    StoryFixture f;
    const auto& doc = f.read(
        "<w:tbl><w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"1000\"/>"
        "<w:tblGridChange w:id=\"1\" w:author=\"A\"><w:tblGrid><w:gridCol w:w=\"3000\"/></w:tblGrid></w:tblGridChange>"
        "</w:tblGrid>"
        "<w:tr><w:tc><w:tcPr><w:hMerge w:val=\"restart\"/></w:tcPr><w:p><w:r><w:t>a</w:t></w:r></w:p></w:tc>"
        "<w:tc><w:tcPr><w:hMerge/></w:tcPr><w:p><w:r><w:t>b</w:t></w:r></w:p></w:tc></w:tr>"
        "<w:sdt><w:sdtPr><w:tag w:val=\"rows\"/></w:sdtPr><w:sdtContent>"
        "<w:tr><w:tblPrEx><w:jc w:val=\"center\"/></w:tblPrEx>"
        "<w:sdt><w:sdtPr><w:tag w:val=\"cell\"/></w:sdtPr><w:sdtContent><w:tc>"
        "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>inner</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
        "</w:tc></w:sdtContent></w:sdt></w:tr>"
        "<w:tr><w:tc><w:tcPr><w:hMerge/></w:tcPr><w:p/></w:tc></w:tr>"
        "</w:sdtContent></w:sdt></w:tbl>");
    const doc::Table& t = table(doc.body, 0);
    EXPECT_EQ(t.grid, (std::vector<float>{100, 50}));
    ASSERT_TRUE(t.grid_change);
    EXPECT_EQ(t.grid_change->old, std::vector<float>{150});
    ASSERT_EQ(t.rows.size(), 3u);
    ASSERT_EQ(t.rows[0].cells.size(), 1u);
    EXPECT_EQ(t.rows[0].cells[0].props.span, 2u);
    ASSERT_EQ(t.rows[0].cells[0].blocks.size(), 2u);
    EXPECT_EQ(doc::paragraph_visible_text(para(t.rows[0].cells[0].blocks, 1)), "b");
    // The control around the second and third row opens on row 1 and closes on row 2; the one
    // around the cell opens and closes on that same cell.
    ASSERT_EQ(t.rows[1].controls.open.size(), 1u);
    EXPECT_EQ(t.rows[1].controls.open[0].tag, "rows");
    EXPECT_EQ(t.rows[2].controls.close, 1u);
    ASSERT_TRUE(t.rows[1].props.exceptions);
    ASSERT_EQ(t.rows[1].cells.size(), 1u);
    const doc::Cell& cell = t.rows[1].cells[0];
    EXPECT_EQ(cell.controls.open.at(0).tag, "cell");
    EXPECT_EQ(cell.controls.close, 1u);
    const doc::Table& inner = table(cell.blocks, 0);
    EXPECT_EQ(doc::paragraph_visible_text(para(inner.rows.at(0).cells.at(0).blocks, 0)), "inner");
    // A header ending in a table and a cell of a nested table ending in one
    // get closing paragraphs too.
    {
        // Three tables are nested with nothing after them. The header, the outer cell and the
        // middle cell each end up with the table and one added paragraph, which makes 2 blocks at
        // each of the three depths.
        StoryFixture g;
        g.add_related("rH", "header", "header1.xml", "w:hdr",
                      "<w:tbl><w:tr><w:tc><w:tbl><w:tr><w:tc><w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>"
                      "</w:tc></w:tr></w:tbl></w:tc></w:tr></w:tbl>");
        const auto& d = g.read("<w:p/><w:sectPr><w:headerReference r:id=\"rH\"/></w:sectPr>");
        const doc::BlockList& head = d.parts.at(*d.final_section.headers.default_).blocks;
        ASSERT_EQ(head.size(), 2u);
        const doc::BlockList& inner = table(head, 0).rows.at(0).cells.at(0).blocks;
        ASSERT_EQ(inner.size(), 2u);
        EXPECT_EQ(table(inner, 0).rows.at(0).cells.at(0).blocks.size(), 2u);
    }
    // A continuation in the first column has nothing to fold into; it stays.
    EXPECT_EQ(t.rows[2].cells.size(), 1u);
    // The cell ending in a table and the body ending in one get closing paragraphs.
    EXPECT_EQ(cell.blocks.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<doc::Paragraph>(doc.body.back()->v));
}

// A table has no paragraphs between its rows or cells, so a mark there has to move into a cell.
// Marks met before a cell go to the front of that cell's first paragraph, in source order; end
// marks after the last cell go to the end of it. Here that cell ends in a nested table, so the
// closing paragraph takes both ends: comment first, then bookmark.
TEST(StoryTables, MarksBetweenRowsAndCellsReachTheCells) {
    StoryFixture f;
    const auto& doc = f.read(
        "<w:tbl><w:bookmarkStart w:id=\"1\" w:name=\"t\"/><w:tr><w:commentRangeStart w:id=\"2\"/>"
        "<w:tc><w:p><w:r><w:t>a</w:t></w:r></w:p></w:tc><w:tc><w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl></w:tc>"
        "<w:commentRangeEnd w:id=\"2\"/></w:tr><w:bookmarkEnd w:id=\"1\"/></w:tbl>");
    const doc::Row& row = table(doc.body, 0).rows.at(0);
    const doc::Paragraph& first = para(row.cells.at(0).blocks, 0);
    ASSERT_EQ(first.objects.size(), 2u);
    EXPECT_EQ(std::get<doc::obj::BookmarkStart>(first.objects[0].v).name, "t");
    EXPECT_EQ(std::get<doc::obj::CommentStart>(first.objects[1].v).id, 2u);
    EXPECT_EQ(doc::paragraph_visible_text(first), "a");
    const doc::BlockList& last = row.cells.at(1).blocks;
    ASSERT_EQ(last.size(), 2u);  // the table, then the paragraph holding the ends
    const doc::Paragraph& end = para(last, 1);
    ASSERT_EQ(end.objects.size(), 2u);
    EXPECT_EQ(std::get<doc::obj::CommentEnd>(end.objects[0].v).id, 2u);
    EXPECT_EQ(std::get<doc::obj::BookmarkEnd>(end.objects[1].v).name, "t");
}

// Block controls are flattened into start and end objects inside the paragraphs they enclose. The
// first paragraph gets the outer start, the inner start and the inner end. The second gets the run
// control's start and end and then the outer end. The block flag tells a control around whole
// paragraphs from one around runs, since both are the same type of object.
TEST(StoryControls, BlockAndRunLevel) {
    StoryFixture f;
    const auto& doc = f.read(
        "<w:sdt><w:sdtPr><w:tag w:val=\"outer\"/></w:sdtPr><w:sdtContent>"
        "<w:sdt><w:sdtPr><w:tag w:val=\"inner\"/></w:sdtPr><w:sdtContent><w:p><w:r><w:t>a</w:t></w:r></w:p>"
        "</w:sdtContent></w:sdt><w:p><w:sdt><w:sdtPr><w:tag w:val=\"run\"/></w:sdtPr><w:sdtContent>"
        "<w:r><w:t>b</w:t></w:r></w:sdtContent></w:sdt></w:p></w:sdtContent></w:sdt>"
        "<w:sdt><w:sdtContent/></w:sdt>");
    ASSERT_EQ(doc.body.size(), 3u);
    const doc::Paragraph& a = para(doc.body, 0);
    ASSERT_EQ(a.objects.size(), 3u);
    EXPECT_EQ(std::get<doc::obj::ControlStart>(a.objects[0].v).control.tag, "outer");
    EXPECT_TRUE(std::get<doc::obj::ControlStart>(a.objects[0].v).control.block);
    EXPECT_EQ(std::get<doc::obj::ControlStart>(a.objects[1].v).control.tag, "inner");
    EXPECT_TRUE(std::holds_alternative<doc::obj::ControlEnd>(a.objects[2].v));
    const doc::Paragraph& b = para(doc.body, 1);
    ASSERT_EQ(b.objects.size(), 3u);
    EXPECT_FALSE(std::get<doc::obj::ControlStart>(b.objects[0].v).control.block);
    EXPECT_EQ(doc::paragraph_visible_text(b), "b");
    // An empty block control still opens and closes, in a paragraph of its own.
    EXPECT_EQ(para(doc.body, 2).objects.size(), 2u);
}

// A section's properties sit in its last paragraph, and those of the final section in the document
// itself. Header and footer references are resolved to story ids, and a part named several times
// is read once: three references to the header give the same id, so doc.parts holds 2 stories. A
// reference whose relationship does not exist leaves the slot unset and adds a warning. Page sizes
// come in twentieths of a point, so 11906 gives 595.3.
TEST(StorySections, ParagraphSectionsHeadersAndFinalSection) {
    StoryFixture f;
    f.add_related("rH1", "header", "header1.xml", "w:hdr", "<w:p><w:r><w:t>head</w:t></w:r></w:p>");
    f.add_related("rF1", "footer", "footer1.xml", "w:ftr", "<w:p><w:r><w:t>foot</w:t></w:r></w:p>");
    const auto& doc = f.read(
        "<w:p><w:pPr><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rH1\"/>"
        "<w:headerReference w:type=\"first\" r:id=\"rH1\"/><w:pgSz w:w=\"12240\" w:h=\"15840\"/></w:sectPr></w:pPr>"
        "<w:r><w:t>one</w:t></w:r></w:p>"
        "<w:p><w:r><w:t>two</w:t></w:r></w:p>"
        "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rH1\"/><w:footerReference w:type=\"even\" r:id=\"rF1\"/>"
        "<w:footerReference w:type=\"default\" r:id=\"rMissing\"/><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr>");
    ASSERT_TRUE(para(doc.body, 0).section);
    const doc::SectionProps& s1 = *para(doc.body, 0).section;
    ASSERT_TRUE(s1.headers.default_);
    EXPECT_EQ(s1.headers.first, s1.headers.default_);
    EXPECT_EQ(doc.final_section.headers.default_, s1.headers.default_);
    ASSERT_TRUE(doc.final_section.footers.even);
    EXPECT_FALSE(doc.final_section.footers.default_);
    EXPECT_NEAR(doc.final_section.page_w, 595.3f, 0.1f);
    EXPECT_EQ(doc.parts.size(), 2u);  // one story per part
    const auto& head = doc.parts.at(*s1.headers.default_);
    EXPECT_EQ(head.kind, doc::StoryKind::Header);
    EXPECT_EQ(doc::paragraph_visible_text(para(head.blocks, 0)), "head");
    EXPECT_EQ(doc.parts.at(*doc.final_section.footers.even).kind, doc::StoryKind::Footer);
    EXPECT_FALSE(f.report.warnings.empty());  // the missing footer reference
    EXPECT_EQ(doc::section_ranges(doc).size(), 2u);
}

// Inside a note, its own mark is kept as a NoteRef that carries the note's own id. The reader
// supplies one where it is absent: footnote 2 has no mark, and the endnote begins with a table, so
// a paragraph in front has to hold it. The reference to endnote 9, which does not exist, is
// dropped, which leaves 3. A custom mark moves from the run text into the reference, so the
// visible text is just a.
TEST(StoryNotes, NotesMarksAndSpecialNotes) {
    StoryFixture f;
    f.add_related("rFn", "footnotes", "footnotes.xml", "w:footnotes",
                  // A plain separator stays unset, a formatted one is kept.
                  "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:pPr><w:spacing w:after=\"0\"/></w:pPr>"
                  "<w:r><w:separator/></w:r></w:p></w:footnote>"
                  "<w:footnote w:type=\"continuationSeparator\" w:id=\"0\"><w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr>"
                  "<w:r><w:continuationSeparator/></w:r></w:p></w:footnote>"
                  "<w:footnote w:id=\"1\"><w:p><w:r><w:footnoteRef/></w:r><w:r><w:t>note one</w:t></w:r></w:p></w:footnote>"
                  "<w:footnote w:id=\"2\"><w:p><w:r><w:t>no mark</w:t></w:r></w:p></w:footnote>");
    f.add_related("rEn", "endnotes", "endnotes.xml", "w:endnotes",
                  "<w:endnote w:id=\"1\"><w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl></w:endnote>");
    const auto& doc = f.read(
        "<w:p><w:r><w:t>a</w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r>"
        "<w:r><w:footnoteReference w:customMarkFollows=\"1\" w:id=\"2\"/><w:t>*</w:t></w:r>"
        "<w:r><w:endnoteReference w:id=\"1\"/></w:r><w:r><w:endnoteReference w:id=\"9\"/></w:r></w:p>");
    EXPECT_FALSE(doc.footnote_specials.separator);
    ASSERT_TRUE(doc.footnote_specials.continuation_separator);
    EXPECT_FALSE(doc.endnote_specials.separator);
    const doc::Paragraph& p = para(doc.body, 0);
    const auto refs = objects_of<doc::obj::NoteRef>(p);
    ASSERT_EQ(refs.size(), 3u);
    EXPECT_EQ(refs[1]->custom, "*");
    EXPECT_EQ(doc::paragraph_visible_text(p), "a");
    size_t notes = 0;
    // The loop runs over the whole parts map, so the count of 3 also shows that the separators are
    // not stored as parts.
    for (const auto& [id, part] : doc.parts) {
        ++notes;
        const doc::Paragraph& first = para(part.blocks, 0);
        const auto own = objects_of<doc::obj::NoteRef>(first);
        ASSERT_EQ(own.size(), 1u) << id;
        EXPECT_EQ(own[0]->id, id);
    }
    EXPECT_EQ(notes, 3u);
    EXPECT_EQ(refs[0]->kind, doc::NoteKind::Footnote);
    EXPECT_EQ(refs[2]->kind, doc::NoteKind::Endnote);
    EXPECT_EQ(doc.parts.at(refs[2]->id).kind, doc::StoryKind::Endnote);
}

// Comment data is spread over four parts joined by keys: the paragraph id leads from a comment to
// its done flag, its parent and its durable id, and the durable id leads on to the UTC date.
// Parents are given by paragraph id too and are turned into the comment id, so reply 5 gets parent
// 3. A comment without an id cannot be referred to and is skipped. The comment's text is a story
// in doc.parts.
TEST(StoryComments, CommentsWithExtendedIdsAndDates) {
    StoryFixture f;
    f.add_related("rC", "comments", "comments.xml", "w:comments",
                  "<w:comment w:id=\"3\" w:author=\"Ann\" w:initials=\"A\" w:date=\"2021-02-03T04:05:06Z\">"
                  "<w:p w14:paraId=\"0000AAAA\"><w:r><w:t>first</w:t></w:r></w:p></w:comment>"
                  "<w:comment w:id=\"5\" w:author=\"Bo\"><w:p w14:paraId=\"0000BBBB\"><w:r><w:t>reply</w:t></w:r></w:p>"
                  "</w:comment><w:comment w:author=\"no id\"/>");
    f.add_related("rCx", "commentsExtended", "commentsExtended.xml", "w15:commentsEx",
                  "<w15:commentEx w15:paraId=\"0000AAAA\" w15:done=\"1\"/>"
                  "<w15:commentEx w15:paraId=\"0000BBBB\" w15:paraIdParent=\"0000AAAA\" w15:done=\"0\"/>");
    f.add_related("rCi", "commentsIds", "commentsIds.xml", "w16cid:commentsIds",
                  "<w16cid:commentId w16cid:paraId=\"0000AAAA\" w16cid:durableId=\"1234ABCD\"/>");
    f.add_related("rCe", "commentsExtensible", "commentsExtensible.xml", "w16cex:commentsExtensible",
                  "<w16cex:commentExtensible w16cex:durableId=\"1234ABCD\" w16cex:dateUtc=\"2021-02-03T03:05:06Z\"/>");
    const auto& doc = f.read("<w:p><w:r><w:t>x</w:t></w:r></w:p>");
    ASSERT_EQ(doc.comments.size(), 2u);
    const doc::WordComment& a = doc.comments.at(3);
    EXPECT_EQ(a.author, "Ann");
    EXPECT_EQ(a.initials, "A");
    EXPECT_TRUE(a.done);
    EXPECT_EQ(a.durable_id, "1234ABCD");
    EXPECT_EQ(a.date_utc, "2021-02-03T03:05:06Z");
    const doc::WordComment& b = doc.comments.at(5);
    EXPECT_EQ(b.parent, 3u);
    EXPECT_FALSE(b.done);
    EXPECT_EQ(doc.parts.at(a.story).kind, doc::StoryKind::Comment);
    EXPECT_EQ(doc::paragraph_visible_text(para(doc.parts.at(b.story).blocks, 0)), "reply");
}

// Reads building blocks with their gallery data and content; one without a body is kept with no
// blocks. Beside the list the reader stores a fingerprint in side_data, against which a later list
// can be compared to tell whether it is still the one that was read.
TEST(StoryGlossary, BuildingBlocksAndTheirFingerprint) {
    StoryFixture f;
    f.add_related("rG", "glossaryDocument", "glossary/document.xml", "w:glossaryDocument",
                  "<w:docParts><w:docPart><w:docPartPr><w:name w:val=\"Block\"/><w:style w:val=\"S\"/>"
                  "<w:category><w:name w:val=\"General\"/><w:gallery w:val=\"placeholder\"/></w:category>"
                  "<w:types><w:type w:val=\"bbPlcHdr\"/></w:types><w:behaviors><w:behavior w:val=\"content\"/>"
                  "</w:behaviors><w:guid w:val=\"{G}\"/></w:docPartPr><w:docPartBody><w:p><w:r><w:t>text</w:t></w:r>"
                  "</w:p></w:docPartBody></w:docPart><w:docPart><w:docPartPr><w:name w:val=\"Empty\"/></w:docPartPr>"
                  "</w:docPart></w:docParts>");
    const auto& doc = f.read("<w:p/>");
    ASSERT_EQ(doc.glossary.size(), 2u);
    const doc::BuildingBlock& b = doc.glossary[0];
    EXPECT_EQ(b.name, "Block");
    EXPECT_EQ(b.style, "S");
    EXPECT_EQ(b.category, "General");
    EXPECT_EQ(b.gallery, "placeholder");
    EXPECT_EQ(b.types, std::vector<std::string>{"bbPlcHdr"});
    EXPECT_EQ(b.behaviors, std::vector<std::string>{"content"});
    EXPECT_EQ(b.guid, "{G}");
    EXPECT_EQ(doc::paragraph_visible_text(para(b.blocks, 0)), "text");
    EXPECT_TRUE(doc.glossary[1].blocks.empty());
    // The stored fingerprint is that of the list as stored; any change moves it.
    const auto stored = doc.side_data.at(std::string(kGlossaryReadKey));
    const std::string print = glossary_fingerprint(doc.glossary);
    EXPECT_EQ(std::string(stored->begin(), stored->end()), print);
    EXPECT_EQ(print.size(), 16u);
    auto changed = doc.glossary;
    changed[1].description = "x";
    EXPECT_NE(glossary_fingerprint(changed), print);
    changed = doc.glossary;
    // Copying the list copies pointers to blocks, so make_unique_block is called before the text
    // is changed; editing through a shared pointer would alter doc.glossary as well.
    std::get<doc::Paragraph>(doc::make_unique_block(changed[0].blocks[0]).v).text = "texT";
    EXPECT_NE(glossary_fingerprint(changed), print);
    EXPECT_NE(glossary_fingerprint({}), print);
}

// In the visible text an equation counts as its linear form and ruby as its base alone, which
// gives x, K, fb, yes. Of alternate content just one branch is read: the choice if its required
// namespace is understood, otherwise the fallback. Reading both would double the text. Ruby size
// is in half points, so 10 becomes 5. An equation paragraph outside a w:p gets a paragraph of its
// own and is marked as display.
TEST(StoryInline, EquationsRubyAndAlternateContent) {
    StoryFixture f;
    const auto& doc = f.read(
        "<w:p><m:oMath><m:r><m:t>x</m:t></m:r></m:oMath>"
        "<w:r><w:ruby><w:rubyPr><w:rubyAlign w:val=\"left\"/><w:hps w:val=\"10\"/></w:rubyPr>"
        "<w:rt><w:r><w:t>kan</w:t></w:r></w:rt><w:rubyBase><w:r><w:rPr><w:b/></w:rPr><w:t>K</w:t></w:r></w:rubyBase>"
        "</w:ruby></w:r>"
        "<mc:AlternateContent><mc:Choice Requires=\"unknown\"><w:r><w:t>no</w:t></w:r></mc:Choice>"
        "<mc:Fallback><w:r><w:t>fb</w:t></w:r></mc:Fallback></mc:AlternateContent>"
        "<mc:AlternateContent><mc:Choice Requires=\"w14\"><w:r><w:t>yes</w:t></w:r></mc:Choice>"
        "<mc:Fallback><w:r><w:t>no</w:t></w:r></mc:Fallback></mc:AlternateContent></w:p>"
        "<m:oMathPara><m:oMath><m:r><m:t>y</m:t></m:r></m:oMath></m:oMathPara>");
    const doc::Paragraph& p = para(doc.body, 0);
    const auto eq = objects_of<doc::obj::Equation>(p);
    ASSERT_EQ(eq.size(), 1u);
    EXPECT_EQ(eq[0]->linear, "x");
    EXPECT_FALSE(eq[0]->display);
    const auto ruby = objects_of<doc::obj::Ruby>(p);
    ASSERT_EQ(ruby.size(), 1u);
    EXPECT_EQ(ruby[0]->base, "K");
    EXPECT_EQ(ruby[0]->ruby, "kan");
    EXPECT_EQ(ruby[0]->align, doc::RubyAlign::Left);
    EXPECT_EQ(ruby[0]->size, 5.0f);
    EXPECT_EQ(ruby[0]->props.bold, true);
    EXPECT_EQ(doc::paragraph_visible_text(p), "xKfbyes");
    const auto display = objects_of<doc::obj::Equation>(para(doc.body, 1));
    ASSERT_EQ(display.size(), 1u);
    EXPECT_TRUE(display[0]->display);
}

// An unknown element is kept as an Opaque object with its name and markup, at its place in the
// paragraph or, for the block-level one, in a paragraph of its own. Both are reported, so the
// content survives and the reader of the report knows that it was not understood.
TEST(StoryUnknown, UnknownContentIsKeptAndReported) {
    StoryFixture f;
    const auto& doc = f.read("<w:p><w:r><w:unknownThing>t</w:unknownThing></w:r></w:p><w:altChunk r:id=\"x\"/>");
    const auto kept = objects_of<doc::obj::Opaque>(para(doc.body, 0));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0]->format, "w:unknownThing");
    EXPECT_NE(kept[0]->xml.find("unknownThing"), std::string::npos);
    EXPECT_EQ(objects_of<doc::obj::Opaque>(para(doc.body, 1)).size(), 1u);
    EXPECT_GE(f.report.warnings.size(), 2u);
}

// Nesting as deep as the element tree allows: tables in cells, controls in
// controls, every level read or cut off with one report line, never a crash.
TEST(StoryDepth, DeepestNestingIsBounded) {
    // A table adds three elements per level, a control two and custom XML one, so the kinds reach
    // different depths at 200 levels. The closing strings put a paragraph after the inner content
    // at each level, so no cell ends in a table and the reader has no closing paragraphs to add.
    const struct {
        const char* open;
        const char* close;
    } cases[] = {
        {"<w:tbl><w:tr><w:tc>", "<w:p/></w:tc></w:tr></w:tbl>"},
        {"<w:sdt><w:sdtContent>", "<w:p/></w:sdtContent></w:sdt>"},
        {"<w:customXml>", "<w:p/></w:customXml>"},
    };
    for (const auto& c : cases) {
        std::string body;
        for (int i = 0; i < 200; ++i) body += c.open;
        body += "<w:p><w:r><w:t>deep</w:t></w:r></w:p>";
        for (int i = 0; i < 200; ++i) body += c.close;
        StoryFixture f;
        const auto& doc = f.read(body);
        // Read to the bottom, or cut off (by the element tree's limit or the
        // walk bound) with a report line.
        bool found = false;
        // An explicit work list keeps the search itself from recursing as deep as the document.
        // Only table cells are entered, since controls and custom XML leave their paragraphs in
        // the surrounding list.
        std::vector<const doc::BlockList*> lists{&doc.body};
        while (!lists.empty() && !found) {
            const doc::BlockList* l = lists.back();
            lists.pop_back();
            for (const auto& b : *l) {
                if (const auto* p = std::get_if<doc::Paragraph>(&b->v)) found |= p->text == "deep";
                if (const auto* t = std::get_if<doc::Table>(&b->v))
                    for (const auto& r : t->rows)
                        for (const auto& cell : r.cells) lists.push_back(&cell.blocks);
            }
        }
        // Either outcome passes; what fails is text lost without a warning.
        EXPECT_TRUE(found || !f.report.warnings.empty()) << c.open;
    }
    // 83 tables in tables fit the element tree (document, body and three
    // elements a level, then paragraph, run and text): read to the bottom.
    std::string body;
    // 83 x 3 + 2 + 3 makes 254 nested elements.
    for (int i = 0; i < 83; ++i) body += "<w:tbl><w:tr><w:tc>";
    body += "<w:p><w:r><w:t>deep</w:t></w:r></w:p>";
    for (int i = 0; i < 83; ++i) body += "</w:tc></w:tr></w:tbl>";
    StoryFixture f;
    const doc::BlockList* blocks = &f.read(body).body;
    for (int i = 0; i < 83; ++i) blocks = &table(*blocks, 0).rows.at(0).cells.at(0).blocks;
    EXPECT_EQ(para(*blocks, 0).text, "deep");
    EXPECT_TRUE(f.report.warnings.empty());
}

// Wraps graphic data in an inline drawing. Sizes are in English Metric Units (EMU), 12700 to the
// point, so the frame is 10 by 20 pt. The uri names the kind of graphic, so it has to agree with
// the markup passed as graphic_data.
std::string inline_frame(const std::string& graphic_data, const std::string& uri) {
    return "<w:r><w:drawing><wp:inline><wp:extent cx=\"127000\" cy=\"254000\"/><wp:docPr id=\"1\" name=\"p\" "
           "descr=\"alt text\"/><a:graphic><a:graphicData uri=\"" + uri + "\">" + graphic_data +
           "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
}

// inner takes the place between the shape's properties and its body properties, where a text box
// or a link to one belongs.
std::string box(const std::string& inner) {
    return inline_frame("<wps:wsp><wps:spPr/>" + inner + "<wps:bodyPr/></wps:wsp>",
                        "http://schemas.microsoft.com/office/word/2010/wordprocessingShape");
}

// The crop is in thousandths of a percent and is held between 0 and 1: 10000 gives 0.1, -5 gives 0
// and 200000 gives 1. Offsets and distances are divided by 12700, so 254000 gives 20 pt. An anchor
// without wrapping lies behind the text when behindDoc is set. Vertical alignment is stored
// without naming a direction, so bottom becomes End. Both pictures name the same part, which is
// stored once in doc.media.
TEST(StoryDrawings, PicturesFloatsAndKeptObjects) {
    StoryFixture f;
    f.add_raw("word/media/image1.png", "PNGDATA");
    f.rels.push_back({"rImg", "image", "media/image1.png"});
    f.rels.push_back({"rChart", "chart", "charts/chart1.xml"});
    f.add_part("word/charts/chart1.xml", "c:chartSpace", "");
    const std::string pic = "<pic:pic><pic:nvPicPr/><pic:blipFill><a:blip r:embed=\"rImg\"/>"
                            "<a:srcRect l=\"10000\" t=\"-5\" r=\"200000\"/></pic:blipFill><pic:spPr/></pic:pic>";
    const std::string pic_uri = "http://schemas.openxmlformats.org/drawingml/2006/picture";
    const auto& doc = f.read(
        "<w:p>" + inline_frame(pic, pic_uri) +
        "<w:r><w:drawing><wp:anchor behindDoc=\"1\" allowOverlap=\"0\" relativeHeight=\"7\" distL=\"12700\">"
        "<wp:positionH relativeFrom=\"page\"><wp:posOffset>254000</wp:posOffset></wp:positionH>"
        "<wp:positionV relativeFrom=\"margin\"><wp:align>bottom</wp:align></wp:positionV>"
        "<wp:extent cx=\"12700\" cy=\"12700\"/><wp:wrapNone/><wp:docPr id=\"2\" name=\"q\"/><a:graphic>"
        "<a:graphicData uri=\"" + pic_uri + "\">" + pic + "</a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>" +
        inline_frame("<c:chart r:id=\"rChart\"/>", "http://schemas.openxmlformats.org/drawingml/2006/chart") +
        inline_frame("<pic:pic><pic:blipFill><a:blip r:embed=\"rNone\"/></pic:blipFill></pic:pic>", pic_uri) +
        "</w:p>");
    const doc::Paragraph& p = para(doc.body, 0);
    const auto images = objects_of<doc::obj::Image>(p);
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0]->media, "word/media/image1.png");
    EXPECT_EQ(images[0]->w, 10.0f);
    EXPECT_EQ(images[0]->h, 20.0f);
    EXPECT_EQ(images[0]->alt, "alt text");
    EXPECT_EQ(images[0]->crop, (doc::Quad{0.1f, 0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(images[0]->float_.wrap, doc::WrapKind::Inline);
    const doc::Float& fl = images[1]->float_;
    EXPECT_EQ(fl.wrap, doc::WrapKind::BehindText);
    EXPECT_EQ(fl.h_rel, doc::RelativeFrom::Page);
    EXPECT_EQ(fl.x, 20.0f);
    EXPECT_EQ(fl.v_rel, doc::RelativeFrom::Margin);
    EXPECT_EQ(fl.v_align, doc::AnchorAlign::End);
    EXPECT_TRUE(fl.disallow_overlap);
    EXPECT_EQ(fl.z, 7u);
    EXPECT_EQ(fl.dist, 1.0f);
    ASSERT_EQ(doc.media.size(), 1u);
    EXPECT_EQ(doc.media.at("word/media/image1.png")->size(), 7u);
    // The chart is a graphic holding its markup (its part gives no spec),
    // the chart part kept beside it; the picture whose image is missing
    // stays as markup, reported.
    const auto graphics = objects_of<doc::obj::Graphic>(p);
    ASSERT_EQ(graphics.size(), 1u);
    EXPECT_EQ(graphics[0]->graphic->kind, doc::GraphicKind::Chart);
    EXPECT_FALSE(graphics[0]->graphic->chart);
    ASSERT_TRUE(graphics[0]->graphic->source);
    // The markup's relationship is kept as a resolved package path, and the part itself is found
    // under the same path in side_data.
    EXPECT_EQ((*graphics[0]->graphic->source)->refs.at(0).target, "word/charts/chart1.xml");
    EXPECT_EQ(objects_of<doc::obj::Opaque>(p).size(), 1u);
    EXPECT_TRUE(doc.side_data.contains("word/charts/chart1.xml"));
    EXPECT_GE(f.report.warnings.size(), 1u);
}

// A linked box names the head's id and its place in the chain, and the reader turns that into next
// pointers between stories. Order comes from seq, not from position: the third box has seq 1 and
// the second seq 2, so the chain runs through shapes 0, 2, 1. Where two links claim the same place
// the chain is left unlinked, and linked_text_box_chains finds just the one. The VML box is shape
// 6, and its 72pt and 1in are the same length.
TEST(StoryDrawings, TextBoxesAndTheirChains) {
    StoryFixture f;
    const auto& doc = f.read(
        "<w:p>" + box("<wps:txbx id=\"5\"><w:txbxContent><w:p><w:r><w:t>flows</w:t></w:r></w:p></w:txbxContent></wps:txbx>") +
        box("<wps:linkedTxbx id=\"5\" seq=\"2\"/>") + box("<wps:linkedTxbx id=\"5\" seq=\"1\"/>") +
        // A chain whose links repeat a place would loop: refused.
        box("<wps:txbx id=\"6\"><w:txbxContent><w:p/></w:txbxContent></wps:txbx>") +
        box("<wps:linkedTxbx id=\"6\" seq=\"1\"/>") + box("<wps:linkedTxbx id=\"6\" seq=\"1\"/>") +
        "<w:r><w:pict><v:shape style=\"width:72pt;height:1in\"><v:textbox><w:txbxContent><w:p><w:r><w:t>vml</w:t>"
        "</w:r></w:p></w:txbxContent></v:textbox></v:shape></w:pict></w:r></w:p>");
    const auto shapes = objects_of<doc::obj::Shape>(para(doc.body, 0));
    ASSERT_EQ(shapes.size(), 7u);
    auto story = [&](size_t i) { return *shapes[i]->story; };
    EXPECT_EQ(doc::paragraph_visible_text(para(doc.parts.at(story(0)).blocks, 0)), "flows");
    EXPECT_EQ(doc.parts.at(story(0)).body.next, story(2));
    EXPECT_EQ(doc.parts.at(story(2)).body.next, story(1));
    EXPECT_FALSE(doc.parts.at(story(1)).body.next);
    EXPECT_FALSE(doc.parts.at(story(3)).body.next);
    EXPECT_EQ(doc::linked_text_box_chains(doc).size(), 1u);
    EXPECT_EQ(shapes[6]->w, 72.0f);
    EXPECT_EQ(shapes[6]->h, 72.0f);
    EXPECT_EQ(doc.parts.at(story(6)).kind, doc::StoryKind::TextBox);
    EXPECT_EQ(doc::paragraph_visible_text(para(doc.parts.at(story(6)).blocks, 0)), "vml");
}

// The three arguments fill the picture's shape properties, its image element and its non-visual
// properties. The image is named rImg, so the test has to register that relationship.
std::string picture_frame(const std::string& sp_pr, const std::string& blip_inner = "",
                          const std::string& cnv_inner = "") {
    return inline_frame("<pic:pic><pic:nvPicPr><pic:cNvPr id=\"1\" name=\"Picture 1\">" + cnv_inner +
                            "</pic:cNvPr><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"rImg\">" + blip_inner +
                            "</a:blip></pic:blipFill><pic:spPr>" + sp_pr + "</pic:spPr></pic:pic>",
                        "http://schemas.openxmlformats.org/drawingml/2006/picture");
}

// Pictures carry their outline, effects, geometry and opacity; their markup
// is kept beside them only where it says more than that.
TEST(StoryDrawings, PictureAppearanceKeepsOnlyWhatTheModelLacks) {
    StoryFixture f;
    f.add_raw("word/media/image1.png", "PNGDATA");
    f.rels.push_back({"rImg", "image", "media/image1.png"});
    f.rels.push_back({"rLink", "hyperlink", "https://example.test/", true});
    const std::string plain_sp = R"(<a:xfrm rot="5400000"><a:off x="0" y="0"/><a:ext cx="127000" cy="254000"/></a:xfrm>)"
                                 R"(<a:prstGeom prst="rect"><a:avLst/></a:prstGeom>)";
    // The three pictures are a plain one, one whose look the model covers, and one with elements
    // it has no fields for. The extension list in the plain picture's image element does not count
    // as something to keep.
    const auto& doc = f.read(
        "<w:p>" + picture_frame(plain_sp, R"(<a:extLst><a:ext uri="{28A0092B-C50C-407E-A947-70E740481C1C}"/></a:extLst>)") +
        picture_frame(R"(<a:prstGeom prst="roundRect"><a:avLst><a:gd name="adj" fmla="val 90000"/></a:avLst></a:prstGeom>)"
                      R"(<a:ln w="25400"><a:solidFill><a:srgbClr val="FF0000"/></a:solidFill><a:prstDash val="dash"/></a:ln>)",
                      R"(<a:alphaModFix amt="70000"/>)") +
        picture_frame(R"(<a:prstGeom prst="rect"><a:avLst/></a:prstGeom><a:scene3d/>)", "<a:grayscl/>",
                      "<a:hlinkClick r:id=\"rLink\"/>") +
        "</w:p>");
    const auto images = objects_of<doc::obj::Image>(para(doc.body, 0));
    ASSERT_EQ(images.size(), 3u);
    // A plain picture: no appearance, its turn read into the placement.
    EXPECT_FALSE(images[0]->appearance);
    // Angles are in 60000ths of a degree: 5400000 / 60000 = 90.
    EXPECT_EQ(images[0]->float_.rot, 90.0f);
    // Outline, corner and opacity are the model's own: no markup kept.
    ASSERT_TRUE(images[1]->appearance);
    const doc::PictureAppearance& a = **images[1]->appearance;
    EXPECT_EQ(a.stroke, (doc::Rgb{255, 0, 0}));
    EXPECT_EQ(a.stroke_width, 2.0f);
    EXPECT_TRUE(a.line.dash);
    EXPECT_EQ(a.geometry, doc::ShapeKind::RoundedRectangle);
    // The corner adjustment 90000 is held at 50000, where the radius reaches half the shorter
    // side.
    EXPECT_EQ(a.corner, 50000u);
    // The amount 70000 is 70 percent opacity, hence 30 percent transparency.
    EXPECT_FLOAT_EQ(a.transparency, 30.0f);
    EXPECT_FALSE(a.source || a.blip || a.nonvisual);
    // A 3D scene, a grey-scale image and a link keep their elements.
    ASSERT_TRUE(images[2]->appearance);
    const doc::PictureAppearance& kept = **images[2]->appearance;
    // Three separate elements are kept, for shape properties, image and non-visual data, so one of
    // them can be present without the others.
    ASSERT_TRUE(kept.source && kept.blip && kept.nonvisual);
    EXPECT_NE((*kept.source)->xml.find("a:scene3d"), std::string::npos);
    EXPECT_EQ(kept.blip->media, "word/media/image1.png");
    EXPECT_NE(kept.blip->source->xml.find("a:grayscl"), std::string::npos);
    // The kept image element goes without its reference: the writer gives a fresh one.
    EXPECT_EQ(kept.blip->source->xml.find("r:embed"), std::string::npos);
    EXPECT_TRUE(kept.blip->source->refs.empty());
    // The link's target stays with the kept element and is marked external, so it is not taken for
    // a part of the package.
    ASSERT_EQ((*kept.nonvisual)->refs.size(), 1u);
    EXPECT_TRUE((*kept.nonvisual)->refs[0].external);
}

// The extent is 20 by 10 pt. The id goes to docPr, and connectors name the shapes they join by it.
// frame picks the drawing's wrapper element.
std::string shape_frame(const std::string& wsp_inner, const std::string& frame = "wp:inline", const std::string& id = "4") {
    return "<w:r><w:drawing><" + frame + "><wp:extent cx=\"254000\" cy=\"127000\"/><wp:docPr id=\"" + id +
           "\" name=\"s\"/><a:graphic><a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\">"
           "<wps:wsp>" + wsp_inner + "</wps:wsp></a:graphicData></a:graphic></" + frame + "></w:drawing></w:r>";
}

// The first shape takes fill and line from its own properties; the second has neither and falls
// back to its style references. Opacity is stored as transparency, so an alpha of 60000 gives 40.
// A connector has no inside, so its solid fill is not taken, and its two ends name the joined
// shape's id and the connection site. The tail end of a DrawingML line is the end of its path, so
// a triangle there sets arrow_end and leaves arrow_start unset.
TEST(StoryDrawings, ShapesAndConnectors) {
    StoryFixture f;
    const auto& doc = f.read(
        "<w:p>" +
        // A rounded rectangle filled and outlined from its own properties.
        shape_frame(R"(<wps:cNvSpPr><a:spLocks noMove="1"/></wps:cNvSpPr><wps:spPr><a:xfrm flipH="1"/>)"
                    R"(<a:prstGeom prst="roundRect"><a:avLst><a:gd name="adj" fmla="val 12000"/></a:avLst></a:prstGeom>)"
                    R"(<a:solidFill><a:srgbClr val="00FF00"><a:alpha val="60000"/></a:srgbClr></a:solidFill>)"
                    R"(<a:ln w="12700"><a:solidFill><a:srgbClr val="0000FF"/></a:solidFill><a:tailEnd type="triangle"/></a:ln>)"
                    R"(<a:effectLst><a:glow rad="63500"><a:srgbClr val="FFFF00"/></a:glow></a:effectLst></wps:spPr><wps:bodyPr/>)") +
        // Fill and line from the shape's style references.
        shape_frame(R"(<wps:spPr><a:prstGeom prst="ellipse"><a:avLst/></a:prstGeom></wps:spPr>)"
                    R"(<wps:style><a:lnRef idx="2"><a:srgbClr val="112233"/></a:lnRef><a:fillRef idx="1"><a:srgbClr val="445566"/>)"
                    R"(</a:fillRef><a:effectRef idx="0"/><a:fontRef idx="minor"/></wps:style><wps:bodyPr/>)",
                    "wp:inline", "5") +
        // A connector between the two, with a gradient ignored for its kind.
        shape_frame(R"(<wps:cNvCnPr><a:stCxn id="4" idx="3"/><a:endCxn id="5" idx="1"/></wps:cNvCnPr><wps:spPr>)"
                    R"(<a:prstGeom prst="bentConnector3"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val="000000"/></a:solidFill>)"
                    R"(<a:ln><a:noFill/></a:ln></wps:spPr><wps:bodyPr/>)",
                    "wp:inline", "6") +
        // A preset the model has no kind for: drawn from its outline, its
        // markup kept so it goes back as that preset.
        shape_frame(R"(<wps:spPr><a:prstGeom prst="star7"><a:avLst/></a:prstGeom><a:noFill/></wps:spPr><wps:bodyPr/>)") +
        // A gradient fill.
        shape_frame(R"(<wps:spPr><a:prstGeom prst="rect"/><a:gradFill><a:gsLst><a:gs pos="0"><a:srgbClr val="FF0000"/></a:gs>)"
                    R"(<a:gs pos="100000"><a:srgbClr val="0000FF"/></a:gs></a:gsLst><a:lin ang="5400000"/></a:gradFill></wps:spPr>)"
                    R"(<wps:bodyPr><a:prstTxWarp prst="textArchUp"><a:avLst/></a:prstTxWarp></wps:bodyPr>)") +
        "</w:p>");
    const auto shapes = objects_of<doc::obj::Shape>(para(doc.body, 0));
    ASSERT_EQ(shapes.size(), 5u);
    const doc::obj::Shape& round = *shapes[0];
    EXPECT_EQ(round.kind, doc::ShapeKind::RoundedRectangle);
    EXPECT_EQ(round.w, 20.0f);
    EXPECT_EQ(round.h, 10.0f);
    EXPECT_EQ(round.extra.corner, 12000u);
    ASSERT_TRUE(round.fill && std::holds_alternative<doc::SolidFill>(*round.fill));
    EXPECT_EQ(std::get<doc::SolidFill>(*round.fill).color, (doc::Rgb{0, 255, 0}));
    EXPECT_FLOAT_EQ(std::get<doc::SolidFill>(*round.fill).transparency, 40.0f);
    EXPECT_EQ(round.stroke, (doc::Rgb{0, 0, 255}));
    EXPECT_EQ(round.stroke_width, 1.0f);
    EXPECT_TRUE(round.extra.arrow_end);
    EXPECT_FALSE(round.extra.arrow_start);
    EXPECT_TRUE(round.effects.glow);
    EXPECT_TRUE(round.float_.flip_h);
    ASSERT_TRUE(round.float_.object_locks);
    EXPECT_TRUE(round.float_.object_locks->no_move);
    EXPECT_EQ(round.extra.id, 4u);
    // Nothing in this shape is beyond the model, so no markup is kept; the star below is the
    // opposite case.
    EXPECT_FALSE(round.extra.source);

    const doc::obj::Shape& styled = *shapes[1];
    EXPECT_EQ(styled.kind, doc::ShapeKind::Ellipse);
    ASSERT_TRUE(styled.fill);
    EXPECT_EQ(std::get<doc::SolidFill>(*styled.fill).color, (doc::Rgb{0x44, 0x55, 0x66}));
    EXPECT_EQ(styled.stroke, (doc::Rgb{0x11, 0x22, 0x33}));
    // The shape gives no width, so it comes from the line style that the reference's index picks.
    EXPECT_EQ(styled.stroke_width, 0.75f);

    const doc::obj::Shape& connector = *shapes[2];
    EXPECT_EQ(connector.kind, doc::ShapeKind::ElbowConnector);
    EXPECT_FALSE(connector.fill);
    EXPECT_FALSE(connector.stroke);
    EXPECT_EQ(connector.extra.start, (doc::ConnEnd{4, 3}));
    EXPECT_EQ(connector.extra.end, (doc::ConnEnd{5, 1}));

    const doc::obj::Shape& star = *shapes[3];
    // star7 has no kind of its own, so the shape is a rectangle by kind with the preset's outline
    // as its freeform. The source records that kind and the geometry next to the markup, which
    // still names the preset.
    EXPECT_EQ(star.kind, doc::ShapeKind::Rectangle);
    EXPECT_TRUE(star.freeform);
    EXPECT_FALSE(star.fill);
    ASSERT_TRUE(star.extra.source);
    EXPECT_EQ(star.extra.source->kind, doc::ShapeKind::Rectangle);
    EXPECT_NE(star.extra.source->properties->xml.find("star7"), std::string::npos);
    EXPECT_TRUE(star.extra.source->geometry);

    const doc::obj::Shape& gradient = *shapes[4];
    ASSERT_TRUE(gradient.fill && std::holds_alternative<doc::GradientFill>(*gradient.fill));
    const auto& g = std::get<doc::GradientFill>(*gradient.fill);
    ASSERT_EQ(g.stops.size(), 2u);
    // The direction 5400000 is again in 60000ths of a degree, so the gradient runs at 90.
    EXPECT_EQ(std::get<doc::LinearGradient>(g.kind).angle, 90.0f);
    ASSERT_TRUE(gradient.extra.warp);
    EXPECT_EQ(gradient.extra.warp->preset, "textArchUp");
}

// The frame is 100 by 50 pt. A group may have a child space of another size, which then scales its
// members.
std::string group_frame(const std::string& uri, const std::string& inner) {
    return "<w:r><w:drawing><wp:inline><wp:extent cx=\"1270000\" cy=\"635000\"/><wp:docPr id=\"9\" name=\"g\"/>"
           "<a:graphic><a:graphicData uri=\"" + uri + "\">" + inner + "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
}

// Values are in EMU and, for a member, count in the child space of the group around it.
std::string xfrm(int x, int y, int cx, int cy) {
    return "<a:xfrm><a:off x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"/><a:ext cx=\"" +
           std::to_string(cx) + "\" cy=\"" + std::to_string(cy) + "\"/></a:xfrm>";
}

// Groups hold their members at their offsets in the group's child space;
// a canvas is a group with its own background; a group with a member the
// model has no form of stays markup.
TEST(StoryDrawings, GroupsAndCanvases) {
    StoryFixture f;
    f.add_raw("word/media/image1.png", "PNG");
    f.rels.push_back({"rImg", "image", "media/image1.png"});
    const std::string group_uri = "http://schemas.microsoft.com/office/word/2010/wordprocessingGroup";
    // The same rectangle is used in the group, in the nested group and on the canvas, so its
    // stored position differs just through the child space it stands in.
    const std::string rect = "<wps:wsp><wps:cNvPr id=\"11\" name=\"r\"/><wps:cNvSpPr/><wps:spPr>" + xfrm(127000, 254000, 254000, 127000) +
                             "<a:prstGeom prst=\"ellipse\"/></wps:spPr><wps:bodyPr/></wps:wsp>";
    const std::string picture = "<pic:pic><pic:nvPicPr><pic:cNvPr id=\"12\" name=\"p\" descr=\"member\"/><pic:cNvPicPr/></pic:nvPicPr>"
                                "<pic:blipFill><a:blip r:embed=\"rImg\"/></pic:blipFill><pic:spPr>" +
                                xfrm(127000, 127000, 127000, 127000) + "<a:prstGeom prst=\"rect\"/></pic:spPr></pic:pic>";
    const std::string nested = "<wpg:grpSp><wpg:nvGrpSpPr><wpg:cNvPr id=\"13\" name=\"n\"/><wpg:cNvGrpSpPr/></wpg:nvGrpSpPr>"
                               "<wpg:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"127000\" cy=\"127000\"/>"
                               "<a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"254000\" cy=\"254000\"/></a:xfrm></wpg:grpSpPr>" + rect +
                               "</wpg:grpSp>";
    const auto& doc = f.read(
        "<w:p>" +
        group_frame(group_uri, "<wpg:wgp><wpg:cNvGrpSpPr/><wpg:grpSpPr><a:xfrm rot=\"5400000\"><a:off x=\"0\" y=\"0\"/>"
                               "<a:ext cx=\"1270000\" cy=\"635000\"/><a:chOff x=\"127000\" y=\"127000\"/><a:chExt cx=\"2540000\" "
                               "cy=\"1270000\"/></a:xfrm></wpg:grpSpPr>" + rect + picture + nested + "</wpg:wgp>") +
        group_frame("http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas",
                    "<wpc:wpc><wpc:bg><a:solidFill><a:srgbClr val=\"EEEEEE\"/></a:solidFill></wpc:bg><wpc:whole><a:ln>"
                    "<a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill></a:ln></wpc:whole>" + rect + "</wpc:wpc>") +
        group_frame(group_uri, "<wpg:wgp><wpg:grpSpPr/>" + rect + "<wpg:graphicFrame/></wpg:wgp>") + "</w:p>");
    const doc::Paragraph& p = para(doc.body, 0);
    const auto groups = objects_of<doc::obj::Group>(p);
    ASSERT_EQ(groups.size(), 2u);
    // One graphicFrame sends the whole third group to markup; dropping just that member would lose
    // content from the document.
    EXPECT_EQ(objects_of<doc::obj::Opaque>(p).size(), 1u);

    const doc::obj::Group& g = *groups[0];
    // The frame's size and the child space are kept apart: 200 by 100 units of child space are
    // shown in 100 by 50 pt, which is half size. Members keep their sizes in child units, so the
    // ellipse below is still 20 wide, not 10.
    EXPECT_EQ(g.w, 100.0f);
    EXPECT_EQ(g.h, 50.0f);
    EXPECT_EQ(g.ch_w, 200.0f);
    EXPECT_EQ(g.ch_h, 100.0f);
    EXPECT_EQ(g.float_.rot, 90.0f);
    EXPECT_FALSE(g.canvas);
    ASSERT_EQ(g.children.size(), 3u);
    // Offsets count from the child space's origin at (10 pt, 10 pt).
    EXPECT_EQ(g.children[0].x, 0.0f);
    EXPECT_EQ(g.children[0].y, 10.0f);
    const auto* shape = std::get_if<doc::obj::Shape>(&g.children[0].obj->v);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->kind, doc::ShapeKind::Ellipse);
    EXPECT_EQ(shape->w, 20.0f);
    EXPECT_EQ(shape->extra.id, 11u);
    const auto* pic = std::get_if<doc::obj::Image>(&g.children[1].obj->v);
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->w, 10.0f);
    EXPECT_EQ(pic->alt, "member");
    const auto* inner = std::get_if<doc::obj::Group>(&g.children[2].obj->v);
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->ch_w, 20.0f);
    ASSERT_EQ(inner->children.size(), 1u);
    // The nested group's child space starts at 0, so 127000 stays 10 here, where the outer group
    // gave 0.
    EXPECT_EQ(inner->children[0].x, 10.0f);

    const doc::obj::Group& c = *groups[1];
    ASSERT_TRUE(c.canvas);
    EXPECT_EQ(c.canvas->fill, (std::optional<doc::ShapeFill>(doc::SolidFill{{0xEE, 0xEE, 0xEE}, 0})));
    EXPECT_EQ(c.canvas->stroke, (doc::Rgb{0, 0, 0}));
    // This canvas gives no child transform: its child space is as large as the frame and starts at
    // 0, so the rectangle is at 10.
    EXPECT_EQ(c.ch_w, c.w);
    ASSERT_EQ(c.children.size(), 1u);
    EXPECT_EQ(c.children[0].x, 10.0f);
}

std::string pict(const std::string& inner) { return "<w:r><w:pict>" + inner + "</w:pict></w:r>"; }

// VML pictures, rectangles, rules, lines and text boxes keep the markup they
// came from with the values read from it, so an untouched one can go back in
// its own form.
TEST(StoryDrawings, VmlShapesKeepTheirSource) {
    StoryFixture f;
    f.add_raw("word/media/image2.png", "PNG2");
    f.rels.push_back({"rV", "image", "media/image2.png"});
    // The connector's shape type is given in an earlier picture, so the reader has to remember
    // shape types from one w:pict to the next. The picture that holds the type alone draws nothing
    // and stays markup.
    const auto& doc = f.read(
        "<w:p>" +
        pict(R"(<v:shapetype id="_x0000_t75" coordsize="21600,21600" o:spt="75"/>)"
             R"(<v:shape id="p1" type="#_x0000_t75" style="width:36pt;height:18pt" alt="logo"><v:imagedata r:id="rV" o:title=""/></v:shape>)") +
        pict(R"(<v:rect style="width:100pt;height:50pt" fillcolor="#abc" strokecolor="red [3]" strokeweight="2pt">)"
             R"(<v:fill opacity="50%"/></v:rect>)") +
        pict(R"(<v:rect style="width:0;height:1.5pt" o:hralign="center" o:hrstd="t" o:hr="t" o:hrpct="500" fillcolor="#a0a0a0" stroked="f"/>)") +
        pict(R"x(<v:line style="position:absolute" from="0,0" to="100pt,50pt" strokecolor="rgb(1,2,3)"/>)x") +
        // A line off the origin is a line shape without kept markup.
        pict(R"(<v:line style="position:absolute" from="1pt,0" to="100pt,50pt"/>)") +
        // A straight connector drawn with a shape type given earlier.
        pict(R"(<v:shapetype id="_x0000_t32" coordsize="21600,21600" o:spt="32" o:oned="t" path="m,l21600,21600e" filled="f">)"
             R"(<v:path arrowok="t" fillok="f" o:connecttype="none"/><o:lock v:ext="edit" shapetype="t"/></v:shapetype>)") +
        pict(R"(<v:shape id="c1" type="#_x0000_t32" style="position:absolute;width:30pt;height:0" o:connectortype="straight"/>)") +
        // A rectangle naming a relationship stays markup.
        pict(R"(<v:rect style="width:1pt;height:1pt" r:id="rV"/>)") +
        pict(R"(<v:shape style="width:72pt;height:36pt" filled="f"><v:textbox><w:txbxContent><w:p><w:r><w:t>in vml</w:t>)"
             R"(</w:r></w:p></w:txbxContent></v:textbox></v:shape>)") +
        // Two shapes in one w:pict stay markup.
        pict(R"(<v:rect style="width:1pt;height:1pt"/><v:rect style="width:2pt;height:2pt"/>)") + "</w:p>");
    const doc::Paragraph& p = para(doc.body, 0);
    const auto images = objects_of<doc::obj::Image>(p);
    const auto shapes = objects_of<doc::obj::Shape>(p);
    ASSERT_EQ(images.size(), 1u);
    // The six are the rectangle, the rule, two lines, the connector and the text box, in source
    // order.
    ASSERT_EQ(shapes.size(), 6u);
    // The lone shape type, the rectangle with a relationship and the two shapes in one picture.
    EXPECT_EQ(objects_of<doc::obj::Opaque>(p).size(), 3u);

    const doc::obj::Image& img = *images[0];
    EXPECT_EQ(img.w, 36.0f);
    EXPECT_EQ(img.alt, "logo");
    ASSERT_TRUE(img.appearance && (*img.appearance)->vml);
    // The kept source repeats the values that were read from it. Comparing them with the object's
    // present values shows whether the object is untouched, and thus whether the markup still
    // describes it; the digest does the same for the image bytes.
    const doc::VmlPictureSource& vp = *(*(*img.appearance)->vml);
    EXPECT_EQ(vp.media, img.media);
    EXPECT_EQ(vp.w, img.w);
    EXPECT_EQ(vp.h, img.h);
    EXPECT_EQ(vp.alt, img.alt);
    EXPECT_EQ(vp.float_, img.float_);
    EXPECT_EQ(vp.data_sha256, doc::sha256("PNG2"));
    // The opening tag of the kept fragment, up to the first >, is replaced by a w:pict that
    // declares the prefixes, so the fragment can be parsed by itself. The scan of the result gives
    // the picture's relationship id, which shows that the markup still has its reference.
    EXPECT_EQ(scan_vml_shape(*read_xml_limited("<w:pict " + std::string(testing::kFragmentNamespaces) +
                                                   " xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\">" +
                                                   vp.frame->xml.substr(vp.frame->xml.find('>') + 1))),
              "rV");
    ASSERT_EQ(vp.frame->refs.size(), 1u);
    EXPECT_EQ(vp.frame->refs[0].target, "word/media/image2.png");

    const doc::obj::Shape& rect = *shapes[0];
    EXPECT_EQ(rect.kind, doc::ShapeKind::Rectangle);
    // The short form #abc doubles its digits to AABBCC, and the index in brackets after red is
    // ignored. The opacity is not in the fill's transparency, which is 0, but in fill_alpha: 50%
    // is 50000.
    EXPECT_EQ(rect.fill, (std::optional<doc::ShapeFill>(doc::SolidFill{{0xAA, 0xBB, 0xCC}, 0})));
    EXPECT_EQ(rect.stroke, (doc::Rgb{255, 0, 0}));
    EXPECT_EQ(rect.stroke_width, 2.0f);
    EXPECT_EQ(rect.extra.fill_alpha, 50000u);
    ASSERT_TRUE(rect.extra.vml_rect);
    const doc::VmlRectSource& rs = *rect.extra.vml_rect;
    EXPECT_EQ(std::tie(rs.w, rs.h, rs.fill, rs.stroke, rs.stroke_width, rs.fill_alpha),
              std::tie(rect.w, rect.h, rect.fill, rect.stroke, rect.stroke_width, rect.extra.fill_alpha));
    EXPECT_EQ(rs.float_, rect.float_);
    EXPECT_TRUE(rs.frame->refs.empty());

    const doc::obj::Shape& rule = *shapes[1];
    ASSERT_TRUE(rule.extra.horizontal_rule);
    EXPECT_TRUE(rule.extra.horizontal_rule->standard);
    EXPECT_EQ(rule.extra.horizontal_rule->align, doc::TextAlign::Center);
    // The rule's percentage is given in tenths, so 500 is 50.
    EXPECT_EQ(rule.extra.horizontal_rule->percent, 50.0f);
    EXPECT_FALSE(rule.stroke);

    const doc::obj::Shape& line = *shapes[2];
    EXPECT_EQ(line.kind, doc::ShapeKind::Line);
    // The size comes from the two end points, as the style gives none.
    EXPECT_EQ(line.w, 100.0f);
    EXPECT_EQ(line.h, 50.0f);
    EXPECT_EQ(line.stroke, (doc::Rgb{1, 2, 3}));
    ASSERT_TRUE(line.extra.vml_line);
    EXPECT_EQ(line.extra.vml_line->w, 100.0f);
    EXPECT_EQ(line.extra.vml_line->stroke, line.stroke);

    EXPECT_FALSE(shapes[3]->extra.vml_line);
    EXPECT_EQ(shapes[3]->kind, doc::ShapeKind::Line);
    const doc::obj::Shape& connector = *shapes[4];
    EXPECT_EQ(connector.kind, doc::ShapeKind::Line);
    EXPECT_EQ(connector.w, 30.0f);
    ASSERT_TRUE(connector.extra.vml_line);
    // The kept copy carries the shape type it was drawn with.
    EXPECT_NE(connector.extra.vml_line->frame->xml.find("_x0000_t32\""), std::string::npos);
    // With the type inside, the kept copy does not depend on the earlier picture that defined it.
    EXPECT_NE(connector.extra.vml_line->frame->xml.find("v:shapetype"), std::string::npos);

    const doc::obj::Shape& box = *shapes[5];
    EXPECT_EQ(box.kind, doc::ShapeKind::TextBox);
    EXPECT_FALSE(box.fill);
    ASSERT_TRUE(box.story && box.extra.vml_textbox);
    EXPECT_EQ(doc::paragraph_visible_text(para(doc.parts.at(*box.story).blocks, 0)), "in vml");
    EXPECT_EQ(box.extra.vml_textbox->w, 72.0f);
    EXPECT_EQ(box.extra.vml_textbox->stroke, box.stroke);
    // Kept with the content emptied: the story holds the text.
    EXPECT_EQ(box.extra.vml_textbox->frame->xml.find("in vml"), std::string::npos);
    EXPECT_NE(box.extra.vml_textbox->frame->xml.find("w:txbxContent"), std::string::npos);
}

// An embedded object is its preview picture with the object's markup, and
// the object's own part is kept.
TEST(StoryDrawings, EmbeddedObjectIsItsPreview) {
    // The object has two relationships, one for the preview image and one for the embedded data,
    // and both stay with the kept markup, hence 2 refs. The preview goes to the media like another
    // picture, while the data has no type in the model and its part is kept in side_data.
    StoryFixture f;
    f.add_raw("word/media/image3.emf", "EMF");
    f.add_raw("word/embeddings/oleObject1.bin", "OLE");
    f.rels.push_back({"rPrev", "image", "media/image3.emf"});
    f.rels.push_back({"rOle", "oleObject", "embeddings/oleObject1.bin"});
    const auto& doc = f.read(
        R"(<w:p><w:r><w:object w:dxaOrig="1440" w:dyaOrig="720"><v:shape id="o1" style="width:72pt;height:36pt">)"
        R"(<v:imagedata r:id="rPrev" o:title=""/></v:shape><o:OLEObject Type="Embed" ProgID="Equation.3" ShapeID="o1" )"
        R"(DrawAspect="Content" ObjectID="_1" r:id="rOle"/></w:object></w:r></w:p>)");
    const auto images = objects_of<doc::obj::Image>(para(doc.body, 0));
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0]->media, "word/media/image3.emf");
    EXPECT_EQ(images[0]->w, 72.0f);
    ASSERT_TRUE(images[0]->ole);
    EXPECT_NE((*images[0]->ole)->xml.find("OLEObject"), std::string::npos);
    EXPECT_EQ((*images[0]->ole)->refs.size(), 2u);
    EXPECT_TRUE(doc.side_data.contains("word/embeddings/oleObject1.bin"));
}

// VML names its picture by `r:id` or by `o:relid`: either way an embedded
// object is its preview and a picture is one, with the parts they name kept,
// and both are written back with their pictures.
TEST(StoryDrawings, VmlPicturesNamedByEitherIdAttribute) {
    for (const std::string attr : {"r:id", "o:relid"}) {
        // Names the attribute in failure messages, since both rounds run the same checks.
        SCOPED_TRACE(attr);
        // Works on a whole package instead of the fixture, because the writer takes part as well.
        // Part names are given from the package root, while relationship targets are relative to
        // the word folder. Relationship types are written out in full here, hence the rel prefix,
        // and the defaults give the content type for each file extension used.
        testing::MinimalDocx d;
        const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
        d.parts.emplace_back("word/media/image3.emf", std::vector<uint8_t>{'E', 'M', 'F'});
        d.parts.emplace_back("word/media/image4.png", std::vector<uint8_t>{'P', 'N', 'G'});
        d.parts.emplace_back("word/embeddings/oleObject1.bin", std::vector<uint8_t>{'O', 'L', 'E'});
        d.defaults = {{"emf", "image/x-emf"}, {"png", "image/png"}, {"bin", "application/vnd.openxmlformats-officedocument.oleObject"}};
        d.relationships = {{"rPrev", rel + "image", "media/image3.emf"},
                           {"rPic", rel + "image", "media/image4.png"},
                           {"rOle", rel + "oleObject", "embeddings/oleObject1.bin"}};
        d.body = R"(<w:p><w:r><w:object w:dxaOrig="1440" w:dyaOrig="720"><v:shape id="o1" style="width:72pt;height:36pt">)"
                 R"(<v:imagedata )" + attr + R"(="rPrev" o:title=""/></v:shape><o:OLEObject Type="Embed" ProgID="Equation.3" )"
                 R"(ShapeID="o1" DrawAspect="Content" ObjectID="_1" r:id="rOle"/></w:object></w:r>)"
                 R"(<w:r><w:pict><v:shape id="p1" style="width:20pt;height:10pt"><v:imagedata )" + attr +
                 R"(="rPic"/></v:shape></w:pict></w:r></w:p>)";
        const auto first = read_docx(testing::build_minimal_docx(d));
        ASSERT_TRUE(first);
        const auto images = objects_of<doc::obj::Image>(para(first->body, 0));
        ASSERT_EQ(images.size(), 2u);
        EXPECT_EQ(images[0]->media, "word/media/image3.emf");
        ASSERT_TRUE(images[0]->ole);
        EXPECT_EQ((*images[0]->ole)->refs.size(), 2u);
        EXPECT_EQ(images[1]->media, "word/media/image4.png");
        EXPECT_TRUE(first->side_data.contains("word/embeddings/oleObject1.bin"));
        // Writing and reading again shows that the references survive. The writer is free to
        // number relationships anew, so the checks below count refs and media instead of comparing
        // ids.
        const auto bytes = write_docx(*first);
        ASSERT_TRUE(bytes);
        const auto again = read_docx(*bytes);
        ASSERT_TRUE(again);
        const auto back = objects_of<doc::obj::Image>(para(again->body, 0));
        ASSERT_EQ(back.size(), 2u);
        ASSERT_TRUE(back[0]->ole);
        EXPECT_NE((*back[0]->ole)->xml.find("OLEObject"), std::string::npos);
        EXPECT_EQ((*back[0]->ole)->refs.size(), 2u);
        EXPECT_EQ(again->media.size(), 2u);
    }
}

}  // namespace
}  // namespace tressel::docx

namespace tressel::docx {
namespace {

using testing::objects_of;
using testing::para;
using testing::StoryFixture;

// Offsets and digest have to describe the text after the marks have been put in; taken earlier,
// they would point to the wrong place and the digest would not match. In the first paragraph the
// placeholder takes three bytes, so the boundary between ab and cd moves from 2 to 5.
TEST(StoryText, SourceRunBoundariesFollowObjectsPutIntoTheParagraph) {
    StoryFixture f;
    const auto& doc = f.read(
        "<w:bookmarkStart w:id=\"1\" w:name=\"m\"/>"
        "<w:p><w:r><w:t>ab</w:t></w:r><w:r><w:t>cd</w:t></w:r></w:p>"
        "<w:p><w:r><w:t>ab</w:t></w:r><w:bookmarkEnd w:id=\"1\"/><w:r><w:t>cd</w:t></w:r></w:p>");
    // The mark before the paragraph is put in front of its text: the
    // boundary moves with the text and the digest is of the new text.
    const doc::Paragraph& first = para(doc.body, 0);
    ASSERT_EQ(first.text, "\xEF\xBF\xBC" "abcd");
    ASSERT_TRUE(first.source_run_boundaries);
    EXPECT_EQ(first.source_run_boundaries->offsets, (std::vector<uint64_t>{5}));
    EXPECT_EQ(first.source_run_boundaries->text_sha256, doc::sha256(first.text));
    // Next to an object a run starts in any case: no boundary is kept there.
    EXPECT_FALSE(para(doc.body, 1).source_run_boundaries);
}

// Colour and size that the math runs agree on are lifted to the run that holds the equation; a
// value they do not share stays inside the equation. The first equation's two runs have the same
// RGB value, and the theme name on one of them does not count as a difference or show in the
// result. 28 half points give 14 pt. Justification comes from the equation paragraph's own
// properties, here left.
TEST(StoryInline, EquationSizeAndColourBelongToTheHoldingRun) {
    StoryFixture f;
    const auto& doc = f.read(
        "<w:p><m:oMath><m:r><w:rPr><w:color w:val=\"4F81BD\" w:themeColor=\"accent1\"/><w:sz w:val=\"28\"/></w:rPr>"
        "<m:t>x</m:t></m:r><m:r><w:rPr><w:color w:val=\"4F81BD\"/><w:sz w:val=\"28\"/></w:rPr><m:t>y</m:t></m:r></m:oMath>"
        "<m:oMath><m:r><w:rPr><w:color w:val=\"FF0000\"/></w:rPr><m:t>a</m:t></m:r><m:r><m:t>b</m:t></m:r></m:oMath></w:p>"
        "<m:oMathPara><m:oMathParaPr><m:jc m:val=\"left\"/></m:oMathParaPr><m:oMath><m:r><m:t>z</m:t></m:r></m:oMath>"
        "</m:oMathPara>");
    const doc::Paragraph& p = para(doc.body, 0);
    ASSERT_EQ(p.runs.size(), 2u);
    EXPECT_EQ(p.runs[0].props->color, (doc::Color{doc::Rgb{0x4F, 0x81, 0xBD}}));
    EXPECT_EQ(p.runs[0].props->size, 14.0f);
    // One run without colour among coloured ones leaves the colours in the math.
    EXPECT_FALSE(p.runs[1].props->color);
    const auto display = objects_of<doc::obj::Equation>(para(doc.body, 1));
    ASSERT_EQ(display.size(), 1u);
    EXPECT_EQ(display[0]->math.jc, doc::MathJc::Left);
}

// The whole message has to match, prefix included, so the wording here and in the reader must
// change together.
bool warned(const ReadReport& r, std::string_view text) {
    return std::any_of(r.warnings.begin(), r.warnings.end(),
                       [&](const std::string& w) { return w == "docx: " + std::string(text); });
}

constexpr std::string_view kBodyNotRead =
    "text box body properties beyond flow, anchoring, insets, wrapping and fitting not read";

// A text box's body (flow, anchoring, insets, wrapping, fitting) goes with
// its story; what the model cannot hold of it is reported.
TEST(StoryDrawings, TextBoxBodies) {
    using doc::TextBody;
    using Vert = doc::TextBodyVert;
    using Anchor = doc::TextBodyAnchor;
    using Insets = std::array<uint32_t, 4>;
    // Insets are left, top, right and bottom in EMU, with defaults of 91440 at the sides and 45720
    // above and below. They stay unset in the rows that give none. A value that is not a number
    // falls back to its default without a report, while one out of range is moved to 0 or 20116800
    // and reported; 20116800 itself is accepted. Attributes that spell out the defaults read as an
    // empty body, and a text warp does not count as an unread body property.
    const struct {
        const char* body;
        TextBody want;
        bool reported;
    } cases[] = {
        {"<wps:bodyPr/>", {}, false},
        {R"(<wps:bodyPr rot="0" vert="horz" wrap="square" anchor="t" anchorCtr="0" numCol="1" upright="0"><a:noAutofit/></wps:bodyPr>)",
         {}, false},
        {R"(<wps:bodyPr vert="vert270" wrap="none" lIns="0" tIns="12700" anchor="ctr"><a:spAutoFit/></wps:bodyPr>)",
         {.vert = Vert::Vert270, .anchor = Anchor::Center, .inset = Insets{0, 12700, 91440, 45720}, .auto_fit = true,
          .no_wrap = true},
         false},
        {R"(<wps:bodyPr vert="wordArtVert" anchor="b" lIns="x" bIns="20116800"/>)",
         {.vert = Vert::Stacked, .anchor = Anchor::Bottom, .inset = Insets{91440, 45720, 91440, 20116800}}, false},
        {R"(<wps:bodyPr vert="vert"><a:prstTxWarp prst="textArchUp"><a:avLst/></a:prstTxWarp></wps:bodyPr>)",
         {.vert = Vert::Vert}, false},
        // Beyond the model: East Asian flow, a justified anchor, columns,
        // shrunk text, an inset below 0 or past what is written.
        {R"(<wps:bodyPr vert="eaVert"/>)", {}, true},
        {R"(<wps:bodyPr anchor="just"/>)", {}, true},
        {R"(<wps:bodyPr numCol="2"/>)", {}, true},
        {R"(<wps:bodyPr><a:normAutofit fontScale="90000"/></wps:bodyPr>)", {}, true},
        {R"(<wps:bodyPr lIns="-5" rIns="99999999"/>)", {.inset = Insets{0, 45720, 20116800, 45720}}, true},
    };
    for (const auto& c : cases) {
        StoryFixture f;
        const auto& doc = f.read("<w:p>" +
                                 inline_frame(std::string("<wps:wsp><wps:spPr/><wps:txbx><w:txbxContent><w:p/>"
                                                          "</w:txbxContent></wps:txbx>") + c.body + "</wps:wsp>",
                                              "http://schemas.microsoft.com/office/word/2010/wordprocessingShape") +
                                 "</w:p>");
        const auto shapes = objects_of<doc::obj::Shape>(para(doc.body, 0));
        ASSERT_EQ(shapes.size(), 1u) << c.body;
        ASSERT_TRUE(shapes[0]->story) << c.body;
        EXPECT_EQ(doc.parts.at(*shapes[0]->story).body, c.want) << c.body;
        // Checked in both directions: a row the model covers must give no such warning.
        EXPECT_EQ(warned(f.report, kBodyNotRead), c.reported) << c.body;
    }

    // A VML text box: insets from its `v:textbox`, flow and fitting from
    // the box's style, anchoring and wrapping from the shape's; the kept
    // source holds the same body.
    StoryFixture f;
    // The empty third inset takes the default 91440, and points are turned into EMU: 1pt is 12700
    // and 2pt is 25400. A vertical flow with bottom-to-top as its alternative becomes Vert270. The
    // second box sets nothing and must compare equal to a default-made body, as an empty
    // wps:bodyPr does.
    const auto& doc = f.read(
        "<w:p>" +
        pict(R"(<v:shape style="width:72pt;height:36pt;v-text-anchor:middle;mso-wrap-style:none">)"
             R"(<v:textbox inset="0,1pt,,2pt" style="layout-flow:vertical;mso-layout-flow-alt:bottom-to-top;)"
             R"(mso-fit-shape-to-text:t"><w:txbxContent><w:p/></w:txbxContent></v:textbox></v:shape>)") +
        pict(R"(<v:shape style="width:72pt;height:36pt"><v:textbox><w:txbxContent><w:p/></w:txbxContent>)"
             R"(</v:textbox></v:shape>)") +
        "</w:p>");
    const auto shapes = objects_of<doc::obj::Shape>(para(doc.body, 0));
    ASSERT_EQ(shapes.size(), 2u);
    const TextBody want{.vert = Vert::Vert270, .anchor = Anchor::Center, .inset = Insets{0, 12700, 91440, 25400},
                        .auto_fit = true, .no_wrap = true};
    EXPECT_EQ(doc.parts.at(*shapes[0]->story).body, want);
    ASSERT_TRUE(shapes[0]->extra.vml_textbox);
    EXPECT_EQ(shapes[0]->extra.vml_textbox->body, want);
    EXPECT_EQ(doc.parts.at(*shapes[1]->story).body, TextBody{});
    EXPECT_FALSE(warned(f.report, kBodyNotRead));
    // The body is part of the story's own form.
    const std::string form = doc::to_json_text(doc::serialize_shape_story(doc.parts.at(*shapes[0]->story)));
    EXPECT_NE(form.find("\"body\":{\"anchor\":\"center\",\"autoFit\":true,\"inset\":[0,12700,91440,25400]"),
              std::string::npos)
        << form;
}

// Builds a watermark run in which just the id and the text vary. The rotation of 315 degrees is
// what reads as diagonal, the opacity of .5 as semitransparent, and silver as C0C0C0. The font
// name stands in escaped quotes inside the style, and the reader has to strip them: Calibri comes
// out bare.
std::string watermark_pict(std::string_view id, std::string_view text) {
    return std::string("<w:r><w:rPr><w:noProof/></w:rPr><w:pict>") +
           R"(<v:shapetype id="_x0000_t136" coordsize="21600,21600" o:spt="136" path="m@7,l@8,m@5,21600l@6,21600e"/>)" +
           "<v:shape id=\"" + std::string(id) + "\" type=\"#_x0000_t136\" " +
           R"(style="position:absolute;margin-left:0;margin-top:0;width:468pt;height:117pt;rotation:315;)"
           R"(z-index:-251655168;mso-position-horizontal:center;mso-position-horizontal-relative:margin;)"
           R"(mso-position-vertical:center;mso-position-vertical-relative:margin" o:allowincell="f" fillcolor="silver" )"
           R"(stroked="f"><v:fill opacity=".5"/><v:textpath style="font-family:&quot;Calibri&quot;;font-size:1pt" )"
           "string=\"" + std::string(text) + "\"/></v:shape></w:pict></w:r>";
}

// The first text watermark of the headers is the document's; the same one
// in another header is that one again; any other watermark stays markup.
TEST(StoryHeaders, TextWatermarkIsTheDocuments) {
    StoryFixture f;
    // Four watermarks with four ids: two say DRAFT in different headers, one says SECRET, and one
    // stands in the body. The id plays no part in telling whether two are the same; otherwise the
    // second DRAFT would be left as markup in its header. The settings have one slot for a
    // watermark, so SECRET cannot be held beside DRAFT.
    f.add_related("rH1", "header", "header1.xml", "w:hdr",
                  "<w:p><w:r><w:t>head</w:t></w:r>" + watermark_pict("PowerPlusWaterMarkObject1", "DRAFT") + "</w:p>");
    f.add_related("rH2", "header", "header2.xml", "w:hdr",
                  "<w:p>" + watermark_pict("PowerPlusWaterMarkObject2", "DRAFT") + "</w:p>");
    f.add_related("rH3", "header", "header3.xml", "w:hdr",
                  "<w:p>" + watermark_pict("PowerPlusWaterMarkObject3", "SECRET") + "</w:p>");
    const auto& doc = f.read(
        "<w:p>" + watermark_pict("PowerPlusWaterMarkObject4", "BODY") + "</w:p>"
        "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rH1\"/><w:headerReference w:type=\"first\" r:id=\"rH2\"/>"
        "<w:headerReference w:type=\"even\" r:id=\"rH3\"/></w:sectPr>");
    ASSERT_TRUE(doc.settings.watermark);
    const doc::TextWatermark& wm = *doc.settings.watermark;
    EXPECT_EQ(wm.text, "DRAFT");
    EXPECT_EQ(wm.font, "Calibri");
    EXPECT_EQ(wm.size, (std::pair{468.0f, 117.0f}));
    EXPECT_TRUE(wm.diagonal);
    EXPECT_TRUE(wm.semitransparent);
    EXPECT_EQ(wm.color, (doc::Rgb{0xC0, 0xC0, 0xC0}));
    const doc::SectionProps& s = doc.final_section;
    const doc::Paragraph& head = para(doc.parts.at(*s.headers.default_).blocks, 0);
    EXPECT_EQ(doc::paragraph_visible_text(head), "head");
    // The watermark has moved to the settings, so the header keeps just its text; left in place as
    // well, it would stand in the model twice.
    EXPECT_TRUE(head.objects.empty());
    EXPECT_TRUE(para(doc.parts.at(*s.headers.first).blocks, 0).objects.empty());
    EXPECT_EQ(objects_of<doc::obj::Opaque>(para(doc.parts.at(*s.headers.even).blocks, 0)).size(), 1u);
    // A watermark in the body is not taken for the document's, even with the same form of markup.
    EXPECT_EQ(objects_of<doc::obj::Opaque>(para(doc.body, 0)).size(), 1u);
    EXPECT_TRUE(warned(f.report, "text watermark kept as markup"));
}

// The page background: its colour and its picture, the picture's bytes in
// the media store; a fill the model cannot hold is reported.
TEST(StoryBackground, ColourAndPicture) {
    {
        StoryFixture f;
        f.add_raw("word/media/paper.png", "PNG");
        f.rels.push_back({"rBg", "image", "media/paper.png"});
        // The background element stands before w:body, so it goes in through before_body, which
        // has to be set ahead of read. Its picture is named by a relationship like those of the
        // drawings.
        f.before_body = R"(<w:background w:color="FF0000"><v:background id="_x0000_s1025" o:bwmode="white">)"
                        R"(<v:fill r:id="rBg" type="frame" o:title="paper"/></v:background></w:background>)";
        const auto& doc = f.read("<w:p/>");
        EXPECT_EQ(doc.settings.background_color, (doc::Rgb{255, 0, 0}));
        ASSERT_TRUE(doc.settings.background_picture);
        // The three values are the part the picture came from, the fill type and the title.
        EXPECT_EQ(*doc.settings.background_picture, (doc::BackgroundPicture{"word/media/paper.png", "frame", "paper"}));
        ASSERT_TRUE(doc.media.contains("word/media/paper.png"));
        EXPECT_EQ(doc.media.at("word/media/paper.png")->size(), 3u);
        EXPECT_FALSE(warned(f.report, "page background beyond its colour and picture not read"));
    }
    // No row leaves a usable value: auto and nonsense are not colours, the gradient has no
    // picture, and the tiled picture's relationship does not exist. So both settings stay unset,
    // and the warning is what tells this apart from a document without a background.
    const char* beyond[] = {
        // A gradient without a picture, an automatic colour.
        R"(<w:background w:color="auto"><v:background id="b" o:bwmode="white" fillcolor="red">)"
        R"(<v:fill color2="blue" type="gradient"/></v:background></w:background>)",
        // A picture that is not in the package.
        R"(<w:background><v:background id="b"><v:fill r:id="rGone" type="tile"/></v:background></w:background>)",
        R"(<w:background w:color="nonsense"/>)",
    };
    for (const char* bg : beyond) {
        StoryFixture f;
        f.before_body = bg;
        const auto& doc = f.read("<w:p/>");
        EXPECT_FALSE(doc.settings.background_color) << bg;
        EXPECT_FALSE(doc.settings.background_picture) << bg;
        EXPECT_TRUE(warned(f.report, "page background beyond its colour and picture not read")) << bg;
    }
}

}  // namespace
}  // namespace tressel::docx

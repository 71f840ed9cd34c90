/*
 * Checks the helpers that turn WordprocessingML into the document model: run and object appending,
 * field instruction handling, attribute and alternate-content rules, unwrapping of tables, element
 * comparison, font collection and the pass over inline objects. Most tests hand a small XML
 * fragment or string straight to one helper and compare the result with a table of cases. Where a
 * rule shows up in the finished model, a StoryFixture reads a whole body and the test looks at the
 * resulting blocks and warnings. The last tests build models by hand from shapes, paragraphs and
 * tables, because they check which blocks a changed document still shares with an earlier copy of
 * itself.
 */
#include "docx/read/story/story_helpers.h"

#include <pthread.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docx/read/story_reader.h"
#include "support/story_fixture.h"
#include "support/xml_fragment.h"

namespace tressel::docx {
namespace {

using testing::StoryFixture;


doc::CharProps bold() {
    doc::CharProps p;
    p.bold = true;
    return p;
}

// Run lengths count UTF-8 bytes, and an object takes the three bytes of U+FFFC in the text. Text
// or objects with the same properties as the last run extend it: 3 for the object plus 2 for "ab"
// gives 5. A change of properties opens a new run, here 2 for "cd" plus 3 for the second object.
TEST(StoryHelpers, AppendingTextAndObjects) {
    doc::Paragraph p;
    p.rev = 41;
    push_inline_object(p, {doc::obj::FieldEnd{}}, {});
    EXPECT_EQ(p.text, "\xEF\xBF\xBC");
    ASSERT_EQ(p.runs.size(), 1u);
    EXPECT_EQ(p.runs[0].len, 3u);
    EXPECT_EQ(p.objects.size(), 1u);
    push_run_text(p, "ab", {});
    // Empty text adds no run even though its properties differ, so a run of length zero does not
    // appear.
    push_run_text(p, "", bold());
    ASSERT_EQ(p.runs.size(), 1u);
    EXPECT_EQ(p.runs[0].len, 5u);
    push_run_text(p, "cd", bold());
    push_inline_object(p, {doc::obj::FieldEnd{}}, bold());
    ASSERT_EQ(p.runs.size(), 2u);
    EXPECT_EQ(p.runs[1].len, 5u);
    EXPECT_TRUE(p.runs[1].props->bold == true);
    EXPECT_EQ(p.text, "\xEF\xBF\xBC" "abcd" "\xEF\xBF\xBC");
    EXPECT_EQ(p.objects.size(), 2u);
    // Appending leaves the revision alone; a caller that edits an existing paragraph has to see to
    // it separately.
    EXPECT_EQ(p.rev, 41u);
}

// Case and leading blanks, including the ideographic space U+3000, do not matter. The two words
// follow different rules: TOC has to end there, so "TOCX" fails, while ADDIN is a mere prefix, so
// "ADDINX" passes.
TEST(StoryHelpers, TocAndAddinFields) {
    const struct {
        std::string_view instr;
        bool yes;
    } cases[] = {
        {"TOC \\o \"1-3\"", true}, {"  toc", true}, {"TOCX", false}, {"  addin EN.CITE", true},
        {"ADDINX", true}, {"xADDIN", false}, {"\u3000ADDIN ZOTERO", true}, {"", false}, {"ADDI", false},
        {"PAGE", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_toc_or_addin_field(c.instr), c.yes) << c.instr;
}

// Tab, carriage return and line feed each become one space and runs of spaces are not collapsed,
// so "\r\n " inside the HYPERLINK case leaves three spaces. The ends are trimmed, U+3000 and
// U+00A0 included. The result is cut to 1024 bytes, here one "A" and 1023 of the 2000 "b"s.
TEST(StoryHelpers, FieldInstructionCleanup) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {{"", ""},
                 {"  PAGE  ", "PAGE"},
                 {" HYPERLINK\t\"x\"\r\n \\l ", "HYPERLINK \"x\"   \\l"},
                 {"\u3000DATE\u00A0", "DATE"},
                 {"A" + std::string(2000, 'b'), "A" + std::string(1023, 'b')}};
    for (const auto& c : cases) EXPECT_EQ(clean_field_instruction(c.in), c.out) << c.in;
}

// A missing attribute is off, but a present one is on unless it reads exactly "0", "off" or
// "false". The comparison is case-sensitive, so "False" counts as on, and so does an empty value.
TEST(StoryHelpers, OnOffAttributes) {
    const struct {
        const char* attrs;
        bool on;
    } cases[] = {{"", false},         {"w:dirty=\"0\"", false}, {"w:dirty=\"off\"", false},
                 {"w:dirty=\"false\"", false}, {"w:dirty=\"False\"", true}, {"w:dirty=\"\"", true},
                 {"w:dirty=\"1\"", true}};
    for (const auto& c : cases)
        EXPECT_EQ(xml_attr_on_off(testing::fragment(std::string("<w:fldChar ") + c.attrs + "/>"), "w:dirty"), c.on)
            << c.attrs;
}

// A choice is taken when each prefix in its Requires list is supported, and a choice without
// Requires qualifies at once. Prefixes are compared with case and may be separated by several
// spaces. If no choice qualifies, the fallback is used; without a fallback the unsupported choice
// is still returned, so its content is not lost.
TEST(StoryHelpers, AlternateContentChoice) {
    const struct {
        const char* xml;
        const char* chosen;  // name of the chosen element's first child, or empty for none
    } cases[] = {
        {"<mc:Choice Requires=\"wps\"><w:a/></mc:Choice>", "w:a"},
        {"<mc:Choice Requires=\"wps x\"><w:a/></mc:Choice><mc:Fallback><w:b/></mc:Fallback>", "w:b"},
        {"<mc:Choice Requires=\"wps x\"><w:a/></mc:Choice>", "w:a"},
        {"<mc:Choice><w:a/></mc:Choice><mc:Choice Requires=\"wps\"><w:b/></mc:Choice>", "w:a"},
        {"<mc:Choice Requires=\"WPS\"><w:a/></mc:Choice><mc:Fallback><w:b/></mc:Fallback>", "w:b"},
        {"<mc:Choice Requires=\" w14  wps \"><w:a/></mc:Choice><mc:Fallback><w:b/></mc:Fallback>", "w:a"},
        {"", ""},
    };
    for (const auto& c : cases) {
        const XmlElement e = testing::fragment(
            std::string("<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"") +
            " xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\" xmlns:x=\"urn:x\">" +
            c.xml + "</mc:AlternateContent>");
        // An empty mc:AlternateContent gives no element at all, which leaves first null and
        // compares as the empty name below.
        const XmlElement* chosen = select_mc_choice(e);
        const XmlElement* first = nullptr;
        // The assignment inside the condition is intended: child nodes that yield no element are
        // passed over, and the loop stops at the first one that does.
        if (chosen)
            for (const XmlNode& n : chosen->children)
                if ((first = n.element())) break;
        EXPECT_EQ(first ? std::string(first->name.view()) : std::string(), c.chosen) << c.xml;
    }
}

// Enclosed characters read through the story reader: the instruction is
// written again in one form, enlarged when the glyph's run is larger.
TEST(StoryHelpers, EnclosedCharacterFieldsOfTheReader) {
    // The instruction is spread over three runs so that the circle can have a size of its own. The
    // reader has to join the pieces before it can recognise the field.
    auto field = [](const std::string& glyph_rpr) {
        return "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> EQ \\o\\ac(</w:instrText></w:r>"
               "<w:r>" + glyph_rpr + "<w:instrText>\u25EF</w:instrText></w:r><w:r><w:instrText>,\\(1\\))</w:instrText></w:r>"
               "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>";
    };
    for (const bool large : {true, false}) {
        StoryFixture f;
        // The w:sz value counts half-points, so 30 is 15 points and exceeds this default of 10.
        // Without run properties the glyph has the default size and no enlarge switch is expected.
        f.doc.styles.default_run.size = 10.0f;
        const auto& doc = f.read(field(large ? "<w:rPr><w:sz w:val=\"30\"/></w:rPr>" : ""));
        const auto& p = std::get<doc::Paragraph>(doc.body.at(0)->v);
        ASSERT_FALSE(p.objects.empty());
        const auto* start = std::get_if<doc::obj::FieldStart>(&p.objects[0].v);
        ASSERT_TRUE(start);
        // The rewritten form has a lower-case "eq", no outer blanks, and U+25CB in place of the
        // U+25EF that was read. The size of the glyph's run survives only as the trailing switch.
        EXPECT_EQ(start->instr, large ? "eq \\o\\ac(\u25CB,\\(1\\)) \\* enlarge" : "eq \\o\\ac(\u25CB,\\(1\\))");
    }
    // Any other field keeps its instruction as cleaned.
    StoryFixture f;
    // The outer blanks go, but the upper-case name and the switch stay as they were, which shows
    // that the rewriting is confined to enclosed characters.
    const auto& doc = f.read(
        "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> PAGE \\* roman </w:instrText></w:r>"
        "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>");
    const auto& p = std::get<doc::Paragraph>(doc.body.at(0)->v);
    EXPECT_EQ(std::get<doc::obj::FieldStart>(p.objects.at(0).v).instr, "PAGE \\* roman");
}

TEST(StoryHelpers, AlternativeTextOfTheReader) {
    StoryFixture f;
    // The bytes are not a real picture. The image object is still expected, so reading must not
    // depend on the data being decodable.
    f.add_raw("word/media/image1.png", "PNGDATA");
    // The id has to match the r:embed of the blip, and the target is relative to the word folder
    // in which the part was added.
    f.rels.push_back({"rImg", "image", "media/image1.png"});
    const auto& doc = f.read(
        "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"12700\" cy=\"12700\"/>"
        "<wp:docPr id=\"1\" name=\"Picture 1\" title=\"Logo\"><a:extLst><a:ext uri=\"{C183D7F6-B498-43B3-948B-1728B52AA6E4}\">"
        "<adec:decorative xmlns:adec=\"http://schemas.microsoft.com/office/drawing/2017/decorative\" val=\"1\"/></a:ext></a:extLst>"
        "</wp:docPr><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic>"
        "<pic:nvPicPr><pic:cNvPr id=\"1\" name=\"Picture 1\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill>"
        "<a:blip r:embed=\"rImg\"/></pic:blipFill><pic:spPr/></pic:pic></a:graphicData></a:graphic></wp:inline>"
        "</w:drawing></w:r></w:p>");
    const auto& p = std::get<doc::Paragraph>(doc.body.at(0)->v);
    ASSERT_EQ(p.objects.size(), 1u);
    const auto* img = std::get_if<doc::obj::Image>(&p.objects[0].v);
    ASSERT_TRUE(img);
    // The drawing has a title but no descr attribute, so the title also serves as the alternative
    // text. The decorative flag comes from the extension inside wp:docPr and does not suppress
    // that text.
    EXPECT_EQ(img->alt, "Logo");
    EXPECT_EQ(img->float_.alt.title, "Logo");
    EXPECT_TRUE(img->float_.alt.decorative);
}

// The rows of a table read by the unwrapping alone: the name of each row's
// first cell's first paragraph text is not needed, the rows are numbered by
// a w:val on their w:trPr's w:jc.
std::vector<WrappedTableItem> rows_of(const XmlElement& tbl, std::vector<doc::ContentControl>& pending,
                                      size_t* unrecorded = nullptr) {
    std::vector<WrappedTableItem> found;
    // The walk starts at depth 0 and returns how many controls it met but did not record, a count
    // that most callers here ignore.
    const size_t n = unwrap_table_sdt(tbl, "w:tr", found, pending, 0);
    if (unrecorded) *unrecorded = n;
    return found;
}

std::string tag_of(const doc::ContentControl& c) { return c.tag; }

// A control around several rows is opened on its first row and closed on its last: "pair" opens on
// row 2 and closes on row 3. The controls "empty" and "no content" wrap no row, so they show up on
// none of the rows.
TEST(StoryHelpers, ControlsAroundRows) {
    const XmlElement tbl = testing::known_fragment(
        R"(<w:tbl><w:tblPr/><w:tr w:rsidR="1"/><w:sdt><w:sdtPr><w:tag w:val="pair"/></w:sdtPr>)"
        R"(<w:sdtEndPr><w:rPr><w:b/></w:rPr></w:sdtEndPr><w:sdtContent><w:tr w:rsidR="2"/>)"
        R"(<w:bookmarkStart w:id="0" w:name="m"/><w:tr w:rsidR="3"/></w:sdtContent></w:sdt>)"
        R"(<w:sdt><w:sdtPr><w:tag w:val="empty"/></w:sdtPr><w:sdtContent><w:tblGrid/></w:sdtContent></w:sdt>)"
        R"(<w:sdt><w:sdtPr><w:tag w:val="no content"/></w:sdtPr></w:sdt><w:bookmarkEnd w:id="0"/></w:tbl>)");
    std::vector<doc::ContentControl> pending;
    const auto rows = rows_of(tbl, pending);
    // Controls without a row must not linger here either, or they would be carried over to
    // whatever is read next with the same list.
    EXPECT_TRUE(pending.empty());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_TRUE(rows[0].controls.empty());
    ASSERT_EQ(rows[1].controls.open.size(), 1u);
    EXPECT_EQ(tag_of(rows[1].controls.open[0]), "pair");
    EXPECT_EQ(rows[1].controls.open[0].end_pr_xml, "<w:sdtEndPr><w:rPr><w:b/></w:rPr></w:sdtEndPr>");
    EXPECT_EQ(rows[1].controls.close, 0u);
    EXPECT_TRUE(rows[2].controls.open.empty());
    EXPECT_EQ(rows[2].controls.close, 1u);
    // Nesting counts the elements around a row: w:tbl, w:sdt and w:sdtContent make 3 here, while a
    // row directly in the table has 1.
    EXPECT_EQ(rows[1].nesting, 3u);
    EXPECT_EQ(rows[0].nesting, 1u);
    // Range marks between rows stay with the rows around them.
    ASSERT_EQ(rows[2].marks_before.size(), 1u);
    ASSERT_EQ(rows[2].marks_after.size(), 1u);
    EXPECT_EQ(rows[2].marks_after[0]->name, "w:bookmarkEnd");

    // End properties past 64 KiB are dropped; the control stays.
    const std::string big = R"(<w:tbl><w:sdt><w:sdtPr><w:tag w:val="big"/></w:sdtPr><w:sdtEndPr><w:rPr><w:rFonts w:ascii=")" +
                            std::string(65'536, 'x') + R"("/></w:rPr></w:sdtEndPr><w:sdtContent><w:tr/></w:sdtContent></w:sdt></w:tbl>)";
    const auto big_rows = rows_of(testing::known_fragment(big), pending);
    ASSERT_EQ(big_rows.size(), 1u);
    ASSERT_EQ(big_rows[0].controls.open.size(), 1u);
    EXPECT_EQ(tag_of(big_rows[0].controls.open[0]), "big");
    EXPECT_TRUE(big_rows[0].controls.open[0].end_pr_xml.empty());
}

TEST(StoryHelpers, RowsBelowDeepWrappersAreFound) {
    // Below eight wrappers the rows are still found (the element tree bounds
    // the walk); only the controls of the deeper wrappers are not recorded.
    for (const int levels : {8, 9, 40}) {
        for (const bool sdt : {false, true}) {
            std::string xml = "<w:tbl>";
            // Tags are numbered from the outside in, so the tags found later tell which levels
            // were recorded.
            for (int i = 0; i < levels; ++i)
                xml += sdt ? "<w:sdt><w:sdtPr><w:tag w:val=\"" + std::to_string(i) + "\"/></w:sdtPr><w:sdtContent>"
                           : "<w:customXml w:element=\"x\">";
            xml += "<w:tr/><w:tr/>";
            for (int i = 0; i < levels; ++i) xml += sdt ? "</w:sdtContent></w:sdt>" : "</w:customXml>";
            xml += "</w:tbl>";
            std::vector<doc::ContentControl> pending;
            size_t unrecorded = 0;
            const auto rows = rows_of(testing::known_fragment(xml), pending, &unrecorded);
            ASSERT_EQ(rows.size(), 2u) << levels << sdt;
            // A control adds two elements per level and a w:customXml one. Forty levels thus give
            // 81 for controls and 41 for custom XML.
            EXPECT_EQ(rows[0].nesting, static_cast<size_t>(1 + levels * (sdt ? 2 : 1)));
            if (!sdt) {
                // Custom XML wrappers are no content controls: they are walked through without
                // being recorded and without adding to the count of unrecorded ones.
                EXPECT_TRUE(rows[0].controls.empty() && rows[1].controls.empty());
                EXPECT_EQ(unrecorded, 0u);
                continue;
            }
            // With 40 levels the outer eight are kept, tagged "0" to "7" with the outermost first,
            // and 32 are reported as unrecorded. All eight open on the first row and close on the
            // second, so opens and closes stay balanced.
            const size_t recorded = std::min(levels, 8);
            ASSERT_EQ(rows[0].controls.open.size(), recorded) << levels;
            EXPECT_EQ(tag_of(rows[0].controls.open.front()), "0");
            EXPECT_EQ(tag_of(rows[0].controls.open.back()), std::to_string(recorded - 1));
            EXPECT_EQ(rows[1].controls.close, recorded);
            EXPECT_EQ(unrecorded, static_cast<size_t>(levels) - recorded);
        }
    }
}

TEST(StoryHelpers, TableWrappersOfTheReader) {
    // Through the story reader: rows inside eight and nine wrappers are read,
    // and only controls past the eighth level are reported.
    for (const int levels : {8, 9}) {
        for (const bool sdt : {false, true}) {
            std::string body = "<w:tbl>";
            for (int i = 0; i < levels; ++i)
                body += sdt ? "<w:sdt><w:sdtContent>" : "<w:customXml>";
            body += "<w:tr><w:tc><w:p/></w:tc></w:tr>";
            for (int i = 0; i < levels; ++i) body += sdt ? "</w:sdtContent></w:sdt>" : "</w:customXml>";
            body += "</w:tbl>";
            StoryFixture f;
            const auto& doc = f.read(body);
            const auto& t = std::get<doc::Table>(doc.body.at(0)->v);
            ASSERT_EQ(t.rows.size(), 1u) << levels << sdt;
            EXPECT_EQ(t.rows[0].controls.open.size(), sdt ? 8u : 0u);
            // A warning is due in just one of the four combinations, nine levels of controls,
            // where the ninth is read through but not kept.
            EXPECT_EQ(f.report.warnings.empty(), !(sdt && levels == 9)) << levels << sdt;
        }
    }
}

// Attribute order is ignored, but text keeps its place among the child elements. Blank text beside
// child elements is dropped, while in an element that holds nothing else it counts, so a:t with
// one space differs from an empty a:t. Blanks at the edge of real text count too.
TEST(StoryHelpers, ElementComparison) {
    const struct {
        std::string_view a, b;
        bool equal;
    } cases[] = {
        {R"(<a:x a="1" b="2"/>)", R"(<a:x b="2" a="1"/>)", true},
        {R"(<a:x a="1"/>)", R"(<a:x a="2"/>)", false},
        {R"(<a:x a="1"/>)", R"(<a:x a="1" b="2"/>)", false},
        {R"(<a:x/>)", R"(<a:y/>)", false},
        {"<a:x>\n <a:y/> </a:x>", "<a:x><a:y/></a:x>", true},
        {"<a:x><a:t>one</a:t></a:x>", "<a:x><a:t>one </a:t></a:x>", false},
        {"<a:x><a:t> </a:t></a:x>", "<a:x><a:t/></a:x>", false},
        {"<a:x>t</a:x>", "<a:x> t</a:x>", false},
        {"<a:x>t<a:y/></a:x>", "<a:x><a:y/>t</a:x>", false},
        {"<a:x><a:y/></a:x>", "<a:x><a:y/><a:y/></a:x>", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(xml_element_equal_unordered(testing::known_fragment(c.a), testing::known_fragment(c.b), 0), c.equal) << c.a << " / " << c.b;
    // Past 256 levels the answer is no.
    XmlElement deep = testing::deep_element("a:x", 300);
    // The element is compared with itself, so the depth limit alone makes the answer false;
    // equality cannot be assumed for deep trees.
    EXPECT_FALSE(xml_element_equal_unordered(deep, deep, 0));
    testing::tear_down_element(deep);
}

// A font is taken when its first w:charset reads "81". Arial fails because "00" comes first, and
// "0x81" is not accepted as a spelling. Fonts with an empty name or one of 257 characters are
// skipped. For Gulim the charset is found behind another child element.
TEST(StoryHelpers, FontsOfTheHangulCharacterSet) {
    const XmlElement fonts = testing::known_fragment(
        R"(<w:fonts><w:font w:name="Batang"><w:charset w:val="81"/></w:font>)"
        R"(<w:font w:name="Arial"><w:charset w:val="00"/><w:charset w:val="81"/></w:font>)"
        R"(<w:font w:name="NoSet"/><w:font w:name=""><w:charset w:val="81"/></w:font>)"
        R"(<w:font w:name=")" + std::string(257, 'n') + R"("><w:charset w:val="81"/></w:font>)"
        R"(<w:font w:name="Hex"><w:charset w:val="0x81"/></w:font>)"
        R"(<w:font w:name="Gulim"><w:family w:val="swiss"/><w:charset w:val="81"/></w:font></w:fonts>)");
    // The position is carried from call to call by reference, so each call resumes behind the font
    // returned before. At the end of the list the result is nullopt.
    size_t pos = 0;
    EXPECT_EQ(next_korean_charset_font(fonts, pos), "Batang");
    EXPECT_EQ(next_korean_charset_font(fonts, pos), "Gulim");
    EXPECT_EQ(next_korean_charset_font(fonts, pos), std::nullopt);
    EXPECT_EQ(collect_korean_charset_fonts(fonts), (std::vector<std::string>{"Batang", "Gulim"}));

    std::string many = "<w:fonts>";
    for (int i = 0; i < 2500; ++i) many += "<w:font w:name=\"F" + std::to_string(i) + "\"><w:charset w:val=\"81\"/></w:font>";
    many += "</w:fonts>";
    const auto names = collect_korean_charset_fonts(testing::known_fragment(many));
    // The list stops at 2000 names in document order, so of F0 to F2499 the last one kept is
    // F1999.
    ASSERT_EQ(names.size(), 2000u);
    EXPECT_EQ(names.back(), "F1999");
}

// A model for the pass over inline objects: objects are shapes whose story
// names a kept story or none.
doc::InlineObject shape(uint32_t story) {
    doc::obj::Shape s;
    s.story = story;
    return {s};
}

// Objects go through push_inline_object so that the text, the runs and the object list agree, as
// they would in a paragraph that was read.
doc::BlockRef paragraph_with(std::vector<doc::InlineObject> objects) {
    doc::Paragraph p = doc::new_paragraph();
    for (auto& o : objects) push_inline_object(p, std::move(o), {});
    return doc::make_block(std::move(p));
}

// Builds a single row with one cell per block, so the index of a block in the argument is also its
// cell index in the checks below.
doc::BlockRef table_of(std::vector<doc::BlockRef> cell_blocks) {
    doc::Table t;
    doc::Row row;
    for (auto& b : cell_blocks) {
        doc::Cell c;
        c.blocks.push_back(std::move(b));
        row.cells.push_back(std::move(c));
    }
    t.rows.push_back(std::move(row));
    return doc::make_block(std::move(t));
}

bool names_story_9(const doc::InlineObject& o) {
    const auto* s = std::get_if<doc::obj::Shape>(&o.v);
    return s && s->story == 9u;
}
// Valid just for objects that names_story_9 accepted: std::get throws if the object is not a
// shape. Story 0 stands for none.
void clear_story(doc::InlineObject& o) { std::get<doc::obj::Shape>(o.v).story = 0; }

// Both accessors return references into the block, so the BlockRef has to stay alive and in place
// while the result is used.
const doc::Paragraph& para_of(const doc::BlockRef& b) { return std::get<doc::Paragraph>(b->v); }
const doc::Table& table_in(const doc::BlockRef& b) { return std::get<doc::Table>(b->v); }

// The pass must copy a block before changing it, since other documents may hold the same block.
// Matches are placed in a plain paragraph, in a table within a table and in a story part; blocks 0
// and 3 have none.
TEST(StoryHelpers, ChangingInlineObjectsCopiesOnlyWhatMatches) {
    doc::WordDocument doc = doc::new_word_document();
    doc.body.clear();
    doc.body.push_back(paragraph_with({shape(3)}));
    doc.body.push_back(paragraph_with({shape(9), shape(3), shape(9)}));
    doc.body.push_back(table_of({paragraph_with({shape(3)}), table_of({paragraph_with({shape(9)}), paragraph_with({})})}));
    doc.body.push_back(table_of({paragraph_with({shape(3)})}));
    const uint32_t story = doc::add_story_part(doc, doc::StoryKind::TextBox, {paragraph_with({shape(9)})});
    // Taken after the model is complete and before the pass, so at this point both documents hold
    // the same blocks and any difference later comes from the pass.
    const doc::WordDocument before = doc;
    // Kept as a number, because the pass replaces this block in doc. The copy must get a higher
    // revision, so that anything keyed on the old one does not take it for unchanged.
    const uint64_t rev = para_of(doc.body[1]).rev;

    for_each_inline_object(doc, names_story_9, clear_story);

    // Untouched blocks are still the ones the copy holds.
    EXPECT_EQ(doc.body[0], before.body[0]);
    EXPECT_EQ(doc.body[3], before.body[3]);
    EXPECT_NE(doc.body[1], before.body[1]);
    EXPECT_NE(doc.body[2], before.body[2]);
    const auto& changed = para_of(doc.body[1]);
    EXPECT_GT(changed.rev, rev);
    EXPECT_EQ(std::get<doc::obj::Shape>(changed.objects[0].v).story, 0u);
    EXPECT_EQ(std::get<doc::obj::Shape>(changed.objects[1].v).story, 3u);
    EXPECT_EQ(std::get<doc::obj::Shape>(changed.objects[2].v).story, 0u);
    // The copy sees nothing of it.
    EXPECT_EQ(std::get<doc::obj::Shape>(para_of(before.body[1]).objects[0].v).story, 9u);
    // In the table only the path to the match was copied.
    const auto& t = table_in(doc.body[2]);
    const auto& t0 = table_in(before.body[2]);
    // Cell 0 holds story 3 and stays shared. Cell 1 leads to the match, so the inner table and its
    // first paragraph are new, while the empty paragraph beside it is still the old one.
    EXPECT_EQ(t.rows[0].cells[0].blocks[0], t0.rows[0].cells[0].blocks[0]);
    EXPECT_NE(t.rows[0].cells[1].blocks[0], t0.rows[0].cells[1].blocks[0]);
    const auto& inner = table_in(t.rows[0].cells[1].blocks[0]);
    const auto& inner0 = table_in(t0.rows[0].cells[1].blocks[0]);
    EXPECT_NE(inner.rows[0].cells[0].blocks[0], inner0.rows[0].cells[0].blocks[0]);
    EXPECT_EQ(inner.rows[0].cells[1].blocks[0], inner0.rows[0].cells[1].blocks[0]);
    EXPECT_EQ(std::get<doc::obj::Shape>(para_of(inner.rows[0].cells[0].blocks[0]).objects[0].v).story, 0u);
    // Stories too.
    EXPECT_EQ(std::get<doc::obj::Shape>(para_of(doc.parts.at(story).blocks[0]).objects[0].v).story, 0u);
    EXPECT_EQ(std::get<doc::obj::Shape>(para_of(before.parts.at(story).blocks[0]).objects[0].v).story, 9u);
}

// Drops a chain of nested tables one level at a time; the model's own
// destruction would recurse once per level.
void tear_down(doc::BlockRef ref) {
    while (ref) {
        doc::BlockRef next;
        // Contents may be moved out only by the sole owner. If another reference remains, next
        // stays empty, the reset merely gives up this share and the loop ends.
        if (ref.use_count() == 1)
            if (auto* t = std::get_if<doc::Table>(&ref->v))
                for (auto& row : t->rows)
                    for (auto& cell : row.cells)
                        for (auto& b : cell.blocks)
                            if (b && std::holds_alternative<doc::Table>(b->v)) next = std::move(b);
        // The inner table has already been moved out, so releasing the outer one destroys a single
        // level.
        ref.reset();
        ref = std::move(next);
    }
}

// A walk that used a stack frame per level would run out here: 256 KiB over 10,000 levels leaves
// about 26 bytes each. The pass therefore has to keep its own list of what is still to be visited
// or rebuilt.
TEST(StoryHelpers, TenThousandNestedTablesOnASmallStack) {
    constexpr int kLevels = 10'000;
    doc::WordDocument doc = doc::new_word_document();
    doc.body.clear();
    // Level by level from the inside out: each table holds an unmatched
    // paragraph beside the next table inside it.
    std::vector<doc::BlockRef> siblings;
    // The innermost table holds the only match, so each table around it lies on the path and has
    // to be copied.
    doc::BlockRef chain = table_of({paragraph_with({shape(9)})});
    for (int i = 0; i < kLevels; ++i) {
        siblings.push_back(paragraph_with({shape(3)}));
        // The sibling list keeps a second reference to each paragraph, which lets the checks below
        // recognise it. The last one added sits in the outermost table.
        chain = table_of({siblings.back(), std::move(chain)});
    }
    doc.body.push_back(std::move(chain));
    doc.body.push_back(paragraph_with({}));
    doc::WordDocument before = doc;

    // Carries the document through the untyped thread argument. It lives in this stack frame, so
    // the thread must be joined before the frame is left.
    struct Job {
        doc::WordDocument* doc;
    } job{&doc};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, 256 * 1024), 0);
    pthread_t thread;
    auto run = [](void* p) -> void* {
        for_each_inline_object(*static_cast<Job*>(p)->doc, names_story_9, clear_story);
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, run, &job), 0);
    // The join also orders the thread's writes before the reads below; doc must not be touched
    // between the start of the thread and this point.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);

    EXPECT_EQ(doc.body[1], before.body[1]);
    // Down the copied chain: every sibling is still shared, and at the
    // bottom the shape names no story.
    const doc::BlockRef* at = &doc.body[0];
    // Both chains are walked in step through pointers to the references, so no extra owner is
    // added.
    const doc::BlockRef* old = &before.body[0];
    for (int i = 0; i < kLevels; ++i) {
        ASSERT_NE(*at, *old) << i;
        const auto& cells = table_in(*at).rows[0].cells;
        // Siblings were added from the inside out and are met from the outside in, so the index
        // runs backwards: step 0 expects number 9999 and the last step number 0.
        ASSERT_EQ(cells[0].blocks[0], siblings[static_cast<size_t>(kLevels - 1 - i)]) << i;
        at = &cells[1].blocks[0];
        old = &table_in(*old).rows[0].cells[1].blocks[0];
    }
    const auto& bottom = table_in(*at).rows[0].cells[0].blocks[0];
    EXPECT_EQ(std::get<doc::obj::Shape>(para_of(bottom).objects[0].v).story, 0u);
    EXPECT_EQ(std::get<doc::obj::Shape>(para_of(table_in(*old).rows[0].cells[0].blocks[0]).objects[0].v).story, 9u);

    // The pass left two separate chains of tables, one per document. Both have to be taken apart
    // here, before the documents go out of scope and destroy them recursively.
    tear_down(std::move(doc.body[0]));
    tear_down(std::move(before.body[0]));
}

}  // namespace
}  // namespace tressel::docx

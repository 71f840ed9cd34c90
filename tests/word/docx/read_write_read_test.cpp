// A DOCX read, written and read again keeps what the first read gave: drop
// caps of several letters, simple fields (each result run's formatting),
// groups holding a chart, the descriptions of both branches of kept
// alternate content, the links of kept picture frames and of kept groups
// holding linked pictures, fields nested in a field's instruction, tracked
// changes of whole rows and cells, where page borders are measured from, and
// text-box stories that no drawing writes.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docx/package.h"
#include "docx/read/reader.h"
#include "docx/write/docx_writer.h"
#include "support/minimal_docx.h"
#include "word/doc/document.h"
#include "word/doc/json.h"
#include "word/doc/paragraph.h"
#include "word/doc/serialize.h"

namespace tressel::docx {
namespace {

// Common start of the relationship types; the tests append "image", "chart" or "footnotes".
constexpr std::string_view kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// Made from a string view, so a literal passed here ends at its first zero byte. Binary data that
// holds zeros, such as kPng below, has to be copied from its array instead.
std::vector<uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

// A failed read is recorded and gives an empty document, so callers check sizes before they index
// into the body.
doc::WordDocument read(const std::vector<uint8_t>& package) {
    auto d = read_docx(package);
    EXPECT_TRUE(d.has_value());
    return d ? std::move(*d) : doc::WordDocument{};
}

struct RoundTrip {
    doc::WordDocument first, second;
    std::string document_xml;  // the written main part
};

// Reads the source, writes the model, takes the main part out of the written package and reads
// that package again. If writing fails, the second document and the text stay empty and the checks
// of the caller fail on them.
RoundTrip round_trip(const testing::MinimalDocx& source) {
    RoundTrip r;
    r.first = read(testing::build_minimal_docx(source));
    auto written = write_docx(r.first);
    EXPECT_TRUE(written.has_value());
    if (!written) return r;
    auto parts = open_package(*written);
    EXPECT_TRUE(parts.has_value());
    if (parts)
        if (const auto main = find_part(*parts, "word/document.xml")) r.document_xml.assign(main->begin(), main->end());
    r.second = read(*written);
    return r;
}

// Covers the paragraphs directly in the body; those inside table cells are passed over. The texts
// still hold the placeholders of inline objects, so equal lists also mean that objects stand at
// the same places.
std::vector<std::string> paragraph_texts(const doc::WordDocument& d) {
    std::vector<std::string> out;
    for (const auto& b : d.body)
        if (const auto* p = std::get_if<doc::Paragraph>(&b->v)) out.push_back(p->text);
    return out;
}

// Gathers the inline objects of the body's own paragraphs in reading order. A caller can thus name
// an object by its index, as long as the body holds no table with objects of interest.
std::vector<doc::InlineObject> body_objects(const doc::WordDocument& d) {
    std::vector<doc::InlineObject> out;
    for (const auto& b : d.body)
        if (const auto* p = std::get_if<doc::Paragraph>(&b->v)) out.insert(out.end(), p->objects.begin(), p->objects.end());
    return out;
}

// Counts matches in written markup, moving on by one character each time. An exact count shows
// both a lost element and one written twice, which a plain search would miss.
size_t count(std::string_view hay, std::string_view needle) {
    size_t n = 0;
    for (size_t at = hay.find(needle); at != std::string_view::npos; at = hay.find(needle, at + 1)) ++n;
    return n;
}

TEST(ReadWriteRead, DropCapFramesComeBackWhole) {
    const struct Case {
        const char* name;
        std::string letters;
    } cases[] = {{"one letter", "D"}, {"two letters", "AB"}, {"a word", "Once"}, {"after a tab", "\tX"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A tab cannot stand as a character in w:t here, so the last case is turned into a w:tab
        // element followed by the letter; the name of the case and its letters otherwise go in as
        // they are.
        const std::string text = c.letters == "\tX" ? "<w:tab/><w:t>X</w:t>" : "<w:t>" + c.letters + "</w:t>";
        testing::MinimalDocx d;
        d.body = R"(<w:p><w:pPr><w:framePr w:dropCap="drop" w:lines="3" w:wrap="around" w:vAnchor="text" w:hAnchor="text"/>)"
                 R"(</w:pPr><w:r>)" + text + R"(</w:r></w:p><w:p><w:r><w:t>and the text</w:t></w:r></w:p>)";
        const RoundTrip r = round_trip(d);
        EXPECT_EQ(paragraph_texts(r.second), paragraph_texts(r.first));
        // The cap must stay a paragraph of its own: if it were joined with the text after it, one
        // body block would be left. The frame must also not spread to the second paragraph, which
        // the checks below look at.
        ASSERT_EQ(r.second.body.size(), 2u);
        const auto& cap = std::get<doc::Paragraph>(r.second.body[0]->v);
        EXPECT_EQ(cap.props.drop_cap, std::optional<uint8_t>(3));
        EXPECT_FALSE(std::get<doc::Paragraph>(r.second.body[1]->v).props.drop_cap);
        EXPECT_EQ(count(r.document_xml, "w:dropCap="), 1u);
    }
}

// The same field takes two forms in the model. A w:fldSimple whose runs share one formatting reads
// as a single Field holding its result as a string; the writer puts it out as a complex field,
// which reads back as a FieldStart and a FieldEnd with the result as ordinary text between them.
TEST(ReadWriteRead, SimpleFieldsKeepInstructionResultAndFlags) {
    const struct Case {
        const char* name;
        std::string field;
        std::string instr, result;
        // The two bold runs "20" and "26" give one result, "2026". The instruction is stored
        // without its outer spaces and with its entities resolved, so " PAGE " becomes "PAGE".
        bool locked, dirty;
    } cases[] = {
        {"page number", R"(<w:fldSimple w:instr=" PAGE "><w:r><w:t>3</w:t></w:r></w:fldSimple>)", "PAGE", "3", false,
         false},
        {"locked and dirty, two runs",
         R"(<w:fldSimple w:instr="DATE \@ &quot;yyyy&quot;" w:fldLock="1" w:dirty="true"><w:r><w:rPr><w:b/></w:rPr>)"
         R"(<w:t>20</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>26</w:t></w:r></w:fldSimple>)",
         "DATE \\@ \"yyyy\"", "2026", true, true},
        {"no result", R"(<w:fldSimple w:instr="NUMPAGES"/>)", "NUMPAGES", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::MinimalDocx d;
        d.body = "<w:p><w:r><w:t>a </w:t></w:r>" + c.field + "<w:r><w:t> b</w:t></w:r></w:p>";
        const RoundTrip r = round_trip(d);
        const auto first = body_objects(r.first);
        // One object on the first read and two on the second, as described above; the checks on
        // instruction and flags are made on both forms.
        ASSERT_EQ(first.size(), 1u);
        const auto* f = std::get_if<doc::obj::Field>(&first[0].v);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->instr, c.instr);
        EXPECT_EQ(f->result, c.result);
        EXPECT_EQ(f->locked, c.locked);
        EXPECT_EQ(f->dirty, c.dirty);
        // Written as a complex field: begin, instruction, result, end.
        const auto again = body_objects(r.second);
        ASSERT_EQ(again.size(), 2u);
        const auto* start = std::get_if<doc::obj::FieldStart>(&again[0].v);
        ASSERT_TRUE(start);
        EXPECT_TRUE(std::holds_alternative<doc::obj::FieldEnd>(again[1].v));
        EXPECT_EQ(start->instr, c.instr);
        EXPECT_EQ(start->locked, c.locked);
        EXPECT_EQ(start->dirty, c.dirty);
        const auto& p = std::get<doc::Paragraph>(r.second.body.at(0)->v);
        // The result is now part of the paragraph text. With no result the two outer runs meet,
        // and the expected text has two spaces in a row.
        EXPECT_EQ(doc::paragraph_visible_text(p), "a " + c.result + " b");
    }
}

// The runs of a paragraph between its first field start and its last field
// end: each run's text there with its bold and italic flags.
std::vector<std::string> result_runs(const doc::Paragraph& p) {
    std::vector<std::string> out;
    // The i-th placeholder in the text belongs to the i-th object, so the offsets and the objects
    // can be walked side by side.
    const auto offsets = doc::object_placeholder_offsets(p.text);
    uint64_t from = 0, to = 0;
    for (size_t i = 0; i < offsets.size() && i < p.objects.size(); ++i) {
        // A placeholder takes three bytes in UTF-8, so the result starts three bytes after the
        // start mark. Once set, `from` is at least 3, so testing it against 0 keeps the first
        // field start, while `to` is overwritten and ends at the last field end.
        if (std::holds_alternative<doc::obj::FieldStart>(p.objects[i].v) && from == 0) from = offsets[i] + 3;
        if (std::holds_alternative<doc::obj::FieldEnd>(p.objects[i].v)) to = offsets[i];
    }
    // Runs carry only a length, so their places come from a running sum. For "a ", a mark, "2026",
    // a mark and " b", the marks are at 2 and 9 and the result covers bytes 5 to 9: a bold run of
    // two bytes there gives "20|b" and the next gives "26".
    uint64_t at = 0;
    for (const auto& r : p.runs) {
        const uint64_t start = at;
        at += r.len;
        const uint64_t a = std::max(start, from), b = std::min(at, to);
        // Drops runs outside the result and the runs of the marks themselves, whose overlap with
        // it is empty. Without a field end `to` stays 0 and the list comes back empty.
        if (b <= a) continue;
        const std::string text = p.text.substr(a, b - a);
        const bool bold = r.props->bold.value_or(false), italic = r.props->italic.value_or(false);
        out.push_back(text + (bold ? "|b" : "") + (italic ? "|i" : ""));
    }
    return out;
}

// When the result runs differ in formatting, or hold an object, a single string could not carry
// them, so the first read already gives a FieldStart and a FieldEnd. Both documents can therefore
// go through the same checks, unlike in the test before this one.
TEST(ReadWriteRead, SimpleFieldResultRunsKeepTheirFormatting) {
    const struct Case {
        const char* name;
        std::string runs;
        std::string result;             // the result's text
        std::vector<std::string> want;  // its runs, when no object is inside
    } cases[] = {
        {"bold then plain", R"(<w:r><w:rPr><w:b/></w:rPr><w:t>20</w:t></w:r><w:r><w:t>26</w:t></w:r>)", "2026", {"20|b", "26"}},
        {"plain, italic, plain",
         R"(<w:r><w:t>Fig. </w:t></w:r><w:r><w:rPr><w:i/></w:rPr><w:t>1</w:t></w:r><w:r><w:t>.</w:t></w:r>)", "Fig. 1.",
         {"Fig. ", "1|i", "."}},
        {"a bookmark inside",
         R"(<w:r><w:t>A</w:t></w:r><w:bookmarkStart w:id="0" w:name="mark"/><w:r><w:t>B</w:t></w:r><w:bookmarkEnd w:id="0"/>)",
         "AB", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::MinimalDocx d;
        d.body = R"(<w:p><w:r><w:t>a </w:t></w:r><w:fldSimple w:instr=" SEQ Figure " w:dirty="true">)" + c.runs +
                 R"(</w:fldSimple><w:r><w:t> b</w:t></w:r></w:p>)";
        const RoundTrip r = round_trip(d);
        for (const auto* doc : {&r.first, &r.second}) {
            const auto& p = std::get<doc::Paragraph>(doc->body.at(0)->v);
            const auto objects = body_objects(*doc);
            // Checked before front() and back() are used. At least two objects are needed here;
            // the bookmark case has four.
            ASSERT_GE(objects.size(), 2u);
            const auto* start = std::get_if<doc::obj::FieldStart>(&objects.front().v);
            ASSERT_TRUE(start);
            EXPECT_EQ(start->instr, "SEQ Figure");
            EXPECT_TRUE(start->dirty);
            EXPECT_TRUE(std::holds_alternative<doc::obj::FieldEnd>(objects.back().v));
            EXPECT_EQ(doc::strip_object_placeholders(p.text), "a " + c.result + " b");
            // An empty list of runs marks the case with an object inside the result, where the
            // order of the objects is checked instead: field start, bookmark start, bookmark end,
            // field end.
            if (c.want.empty()) {
                // The bookmark stays inside the result.
                ASSERT_EQ(objects.size(), 4u);
                EXPECT_TRUE(std::holds_alternative<doc::obj::BookmarkStart>(objects[1].v));
                EXPECT_TRUE(std::holds_alternative<doc::obj::BookmarkEnd>(objects[2].v));
            } else {
                EXPECT_EQ(result_runs(p), c.want);
            }
        }
    }
}

// The smallest chart part these tests need, with a plot area that holds no series.
constexpr std::string_view kChartPart =
    R"(<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart"><c:chart><c:plotArea><c:layout/>)"
    R"(</c:plotArea></c:chart></c:chartSpace>)";

// A group 1828800 by 914400 units, at 12700 to the point 144 by 72 points, with a box in its left
// half. The child coordinates have the same origin and size as the group, so members are not
// scaled. The frame text goes in after the box and has to place itself in the right half.
std::string group_with_chart(std::string_view frame) {
    return R"(<w:p><w:r><w:drawing><wp:inline><wp:extent cx="1828800" cy="914400"/><wp:docPr id="1" name="Group 1" descr="two things"/>)"
           R"(<wp:cNvGraphicFramePr/><a:graphic><a:graphicData uri="http://schemas.microsoft.com/office/word/2010/wordprocessingGroup">)"
           R"(<wpg:wgp><wpg:cNvGrpSpPr/><wpg:grpSpPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="1828800" cy="914400"/>)"
           R"(<a:chOff x="0" y="0"/><a:chExt cx="1828800" cy="914400"/></a:xfrm></wpg:grpSpPr>)"
           R"(<wps:wsp><wps:cNvPr id="2" name="Box"/><wps:cNvSpPr/><wps:spPr><a:xfrm><a:off x="0" y="0"/>)"
           R"(<a:ext cx="914400" cy="914400"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></wps:spPr><wps:bodyPr/></wps:wsp>)" +
           std::string(frame) + "</wpg:wgp></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>";
}

// A group with a chart reads as a Graphic that carries its source markup, and the chart travels
// with it as a part. The last section removes the part and shows the other path, where the group
// stays as opaque markup.
TEST(ReadWriteRead, GroupHoldingAChartGoesBackWithItsChart) {
    const std::string frame =
        R"(<wpg:graphicFrame><wpg:cNvPr id="3" name="Chart 3"/><wpg:cNvFrPr/><wpg:xfrm><a:off x="914400" y="0"/>)"
        R"(<a:ext cx="914400" cy="914400"/></wpg:xfrm><a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/chart">)"
        R"(<c:chart r:id="rIdChart"/></a:graphicData></a:graphic></wpg:graphicFrame>)";
    testing::MinimalDocx d;
    d.body = group_with_chart(frame);
    // The part, its content type and the relationship named by r:id have to agree on one path; the
    // case at the end passes none of the three.
    d.parts.emplace_back("word/charts/chart1.xml", bytes(kChartPart));
    d.overrides = {{"word/charts/chart1.xml", "application/vnd.openxmlformats-officedocument.drawingml.chart+xml"}};
    d.relationships = {{"rIdChart", std::string(kRel) + "chart", "charts/chart1.xml"}};
    const RoundTrip r = round_trip(d);
    for (const auto* doc : {&r.first, &r.second}) {
        const auto objects = body_objects(*doc);
        ASSERT_EQ(objects.size(), 1u);
        const auto* g = std::get_if<doc::obj::Graphic>(&objects[0].v);
        ASSERT_TRUE(g);
        EXPECT_EQ(g->alt, "two things");
        // 1828800 / 12700 = 144 points, the width given by the frame's extent.
        EXPECT_EQ(g->w, 144.0f);
        ASSERT_TRUE((*g->graphic).source);
        const std::string& xml = (**(*g->graphic).source).xml;
        EXPECT_NE(xml.find("<wpg:wgp>"), std::string::npos);
        EXPECT_NE(xml.find("<wps:wsp>"), std::string::npos);
        // The text stops before the id, because the id may be another one after writing.
        EXPECT_NE(xml.find("<c:chart r:id="), std::string::npos);
    }
    // The group, its shape and its chart, with the chart part beside it.
    EXPECT_EQ(count(r.document_xml, "<wpg:wgp>"), 1u);
    EXPECT_EQ(count(r.document_xml, "<wpg:graphicFrame>"), 1u);
    EXPECT_EQ(count(r.document_xml, "<wps:wsp>"), 1u);
    // The second read finds the chart part under the same path as in the source.
    EXPECT_EQ(r.second.side_data.count("word/charts/chart1.xml"), 1u);

    // A member whose chart part is missing leaves the group markup, as before.
    testing::MinimalDocx missing;
    missing.body = group_with_chart(frame);
    // With no relationship for rIdChart the chart cannot be resolved, so the object is Opaque and
    // not a Graphic.
    const auto objects = body_objects(read(testing::build_minimal_docx(missing)));
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<doc::obj::Opaque>(objects[0].v));
}

// The choice holds a chart of a newer kind and the fallback a picture of it. The model shows the
// picture, and the description of the choice survives in the kept markup, so neither branch may
// take over the other's text.
TEST(ReadWriteRead, KeptAlternateContentKeepsTheDescriptionOfEachBranch) {
    // Both branches come from the same template and have the same name "Object"; they differ in
    // the attributes put after the name. The checks below rely on this to find each frame in the
    // written text.
    const auto frame = [](std::string_view uri, std::string_view data, std::string_view doc_pr) {
        return R"(<w:drawing><wp:inline><wp:extent cx="914400" cy="457200"/><wp:docPr id="1" name="Object")" +
               std::string(doc_pr) + R"(/><wp:cNvGraphicFramePr/><a:graphic><a:graphicData uri=")" + std::string(uri) +
               "\">" + std::string(data) + "</a:graphicData></a:graphic></wp:inline></w:drawing>";
    };
    const std::string choice_pr = R"( descr="the chart" title="title of the chart")";
    const std::string choice = frame("http://schemas.microsoft.com/office/drawing/2014/chartex", R"(<cx:chart r:id="rIdCx"/>)",
                                     choice_pr);
    // The picture's description is taken from the frame's descr, then from its title, and
    // otherwise from the picture's own pic:cNvPr. In the first row descr wins over title.
    const struct Case {
        const char* name;
        std::string frame_pr, picture_pr;  // attributes of the fallback's wp:docPr and pic:cNvPr
        std::string alt;                   // the picture's description as read
    } cases[] = {
        {"description and title", R"( descr="its picture" title="title of its picture")", "", "its picture"},
        {"title alone", R"( title="picture title")", "", "picture title"},
        {"the picture's own", "", R"( descr="inner")", "inner"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string fallback = frame(
            "http://schemas.openxmlformats.org/drawingml/2006/picture",
            R"(<pic:pic><pic:nvPicPr><pic:cNvPr id="0" name="Fallback")" + c.picture_pr +
                R"(/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed="rIdPic"/><a:stretch><a:fillRect/></a:stretch>)"
                R"(</pic:blipFill><pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="914400" cy="457200"/></a:xfrm>)"
                R"(<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr></pic:pic>)",
            c.frame_pr);
        testing::MinimalDocx d;
        d.body = R"(<w:p><w:r><mc:AlternateContent><mc:Choice Requires="cx1">)" + choice + "</mc:Choice><mc:Fallback>" +
                 fallback + "</mc:Fallback></mc:AlternateContent></w:r></w:p>";
        d.parts.emplace_back("word/media/fallback.png", bytes("PNG-FALLBACK"));
        d.parts.emplace_back("word/charts/chartEx1.xml",
                             bytes(R"(<cx:chartSpace xmlns:cx="http://schemas.microsoft.com/office/drawing/2014/chartex"/>)"));
        d.defaults = {{"png", "image/png"}};
        d.overrides = {{"word/charts/chartEx1.xml", "application/vnd.ms-office.chartex+xml"}};
        d.relationships = {{"rIdPic", std::string(kRel) + "image", "media/fallback.png"},
                           {"rIdCx", "http://schemas.microsoft.com/office/2014/relationships/chartEx", "charts/chartEx1.xml"}};
        // Not const, because the first document is edited further down and written a second time.
        RoundTrip r = round_trip(d);
        const auto objects = body_objects(r.second);
        ASSERT_EQ(objects.size(), 1u);
        const auto* img = std::get_if<doc::obj::Image>(&objects[0].v);
        // The image is the fallback picture; its `ole` member carries the markup kept from the
        // alternate content, where the text of the choice is looked for.
        ASSERT_TRUE(img && img->ole);
        EXPECT_EQ(img->alt, c.alt);
        EXPECT_NE((**img->ole).xml.find(choice_pr), std::string::npos);
        // Each frame as it was read.
        EXPECT_EQ(count(r.document_xml, R"(name="Object")" + choice_pr + "/>"), 1u);
        // In the last row the frame had no attributes of its own, so this looks for a bare
        // name="Object"/>: the description read from inside the picture must not be written onto
        // the frame while the model is unchanged.
        EXPECT_EQ(count(r.document_xml, R"(name="Object")" + c.frame_pr + "/>"), 1u);

        // A description changed in the model goes to both branches.
        for (auto& b : r.first.body) {
            // The edit goes through the reference given by make_unique_block and not through the
            // pointer in the body, and it happens after the first round trip, whose results are
            // already checked.
            auto& p = std::get<doc::Paragraph>(doc::make_unique_block(b).v);
            std::get<doc::obj::Image>(p.objects[0].v).alt = "changed";
        }
        auto written = write_docx(r.first);
        ASSERT_TRUE(written);
        auto parts = open_package(*written);
        ASSERT_TRUE(parts);
        const auto main = find_part(*parts, "word/document.xml");
        ASSERT_TRUE(main);
        // Exactly two in each row: one for the choice and one for the fallback, also where the old
        // text had been read from pic:cNvPr.
        EXPECT_EQ(count(std::string(main->begin(), main->end()), R"(descr="changed")"), 2u);
    }
}

// A picture whose image is a link outside the package (no image inside it):
// the frame is kept whole and its link goes back as the same URI, never
// fetched. A reference to a missing part inside the package is dropped.
TEST(ReadWriteRead, KeptPictureFrameKeepsItsLinkOutsideThePackage) {
    // The second target holds a space, an ampersand, angle brackets and both quotes, so it comes
    // back equal only if it is escaped on writing and resolved again on reading. The third is a
    // relative path that is still marked as external.
    const struct Case {
        const char* name;
        std::string target;
        std::string blip;      // attributes of a:blip
        bool missing_dropped;  // a reference into the package that cannot be kept
    } cases[] = {
        {"file link", "file://localhost/Users/someone/pictures/monty-truth.png", R"(r:link="rIdLink")", false},
        {"link needing escapes", "http://example.com/a b&c=<1>\"'.png", R"(r:link="rIdLink")", false},
        {"link beside a missing image", "../pictures/icon.jpeg", R"(r:embed="rIdGone" r:link="rIdLink")", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::MinimalDocx d;
        d.body = R"(<w:p><w:r><w:drawing><wp:inline><wp:extent cx="914400" cy="914400"/><wp:docPr id="7" name="linked.png")"
                 R"( descr="a linked picture"/><wp:cNvGraphicFramePr/><a:graphic><a:graphicData)"
                 R"( uri="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:pic><pic:nvPicPr><pic:cNvPr id="0")"
                 R"( name="linked.png"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip )" + c.blip +
                 R"(/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x="0" y="0"/>)"
                 R"(<a:ext cx="914400" cy="914400"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr>)"
                 R"(</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>)";
        d.external_relationships = {{"rIdLink", std::string(kRel) + "image", c.target}};
        // The relationship exists but the part it points to is never added to the package, which
        // is what makes the reference impossible to keep.
        if (c.missing_dropped) d.relationships = {{"rIdGone", std::string(kRel) + "image", "media/gone.jpeg"}};
        const doc::WordDocument first = read(testing::build_minimal_docx(d));
        auto written = write_docx_with_report(first);
        ASSERT_TRUE(written);
        // Dropping the reference must be reported as "kept markup", and the two rows in which
        // nothing is dropped must give no such entry.
        const bool reported = std::ranges::any_of(written->report.entries, [](const WriteReportEntry& e) {
            return e.kind == "kept markup";
        });
        EXPECT_EQ(reported, c.missing_dropped);
        auto parts = open_package(written->bytes);
        ASSERT_TRUE(parts);
        const auto rels = find_part(*parts, "word/_rels/document.xml.rels");
        ASSERT_TRUE(rels);
        const std::string rels_xml(rels->begin(), rels->end());
        // The link must be written once, and the dropped image must not come back as an external
        // relationship.
        EXPECT_EQ(count(rels_xml, "TargetMode=\"External\""), 1u);
        const doc::WordDocument second = read(written->bytes);
        for (const auto* doc : {&first, &second}) {
            const auto objects = body_objects(*doc);
            ASSERT_EQ(objects.size(), 1u);
            const auto* kept = std::get_if<doc::obj::Opaque>(&objects[0].v);
            ASSERT_TRUE(kept);
            EXPECT_EQ(kept->format, "wp:inline");
            // One link also in the row with the missing image, on both reads: the reference to the
            // absent part is not in the list even before writing.
            ASSERT_EQ(kept->links.size(), 1u);
            EXPECT_EQ(kept->links[0].target, c.target);
            EXPECT_TRUE(kept->links[0].external);
            // The markup and the list of links are joined by the id alone. The test takes the id
            // from the list instead of expecting rIdLink, so the writer is free to number it anew.
            EXPECT_NE(kept->xml.find("r:link=\"" + kept->links[0].id + "\""), std::string::npos);
            // The markup of the first read may still name the missing image; the reference is
            // taken out when writing, so just the second read is held to this.
            if (doc == &second) {
                EXPECT_EQ(kept->xml.find("r:embed"), std::string::npos) << kept->xml;
            }
        }
    }
}

// A 1x1 PNG for pictures embedded beside a linked one.
constexpr unsigned char kPng[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
                                  0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
                                  0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78,
                                  0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF, 0x89, 0x99,
                                  0x3D, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

// A square picture of 914400 units, which is 72 points a side. With x at 0 and at 914400 two of
// them stand side by side and fill the group. The blip text goes in as attributes, so the caller
// decides between r:link and r:embed.
std::string group_member_picture(int id, std::string_view blip, int x) {
    return R"(<pic:pic><pic:nvPicPr><pic:cNvPr id=")" + std::to_string(id) + R"(" name="Picture )" + std::to_string(id) +
           R"("/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip )" + std::string(blip) +
           R"(/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=")" + std::to_string(x) +
           R"(" y="0"/><a:ext cx="914400" cy="914400"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr></pic:pic>)";
}

// A group (or, with `canvas`, a drawing canvas) of the given members.
std::string group_frame(std::string_view frame, std::string_view members, bool canvas = false) {
    // Has to match the start tag chosen next, as the two are joined around the same content. A
    // frame name other than wp:anchor gives an inline one.
    const std::string end = frame == "wp:anchor" ? "</wp:anchor>" : "</wp:inline>";
    const std::string start =
        frame == "wp:anchor"
            ? R"(<wp:anchor distT="0" distB="0" distL="0" distR="0" simplePos="0" relativeHeight="2" behindDoc="0" locked="0")"
              R"( layoutInCell="1" allowOverlap="1"><wp:simplePos x="0" y="0"/><wp:positionH relativeFrom="column">)"
              R"(<wp:posOffset>0</wp:posOffset></wp:positionH><wp:positionV relativeFrom="paragraph"><wp:posOffset>0</wp:posOffset>)"
              R"(</wp:positionV><wp:extent cx="1828800" cy="914400"/><wp:effectExtent l="0" t="0" r="0" b="0"/><wp:wrapNone/>)"
            : R"(<wp:inline><wp:extent cx="1828800" cy="914400"/>)";
    // The canvas and the group differ in their container and in what comes before the members: the
    // group has its own transform with child coordinates, the canvas a background and an outline
    // element.
    return "<w:p><w:r><w:drawing>" + start +
           R"(<wp:docPr id="1" name="Group 1" descr="pictures side by side"/><wp:cNvGraphicFramePr/><a:graphic>)" +
           (canvas ? R"(<a:graphicData uri="http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas"><wpc:wpc>)"
                     R"(<wpc:bg/><wpc:whole/>)" +
                         std::string(members) + "</wpc:wpc>"
                   : R"(<a:graphicData uri="http://schemas.microsoft.com/office/word/2010/wordprocessingGroup"><wpg:wgp>)"
                     R"(<wpg:cNvGrpSpPr/><wpg:grpSpPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="1828800" cy="914400"/>)"
                     R"(<a:chOff x="0" y="0"/><a:chExt cx="1828800" cy="914400"/></a:xfrm></wpg:grpSpPr>)" +
                         std::string(members) + "</wpg:wgp>") +
           "</a:graphicData></a:graphic>" + end + "</w:drawing></w:r></w:p>";
}

// The blip references of markup, in order, as attribute=value texts.
std::vector<std::string> blip_references(std::string_view xml) {
    std::vector<std::string> out;
    for (size_t at = xml.find("<a:blip "); at != std::string_view::npos; at = xml.find("<a:blip ", at + 1)) {
        // The tag ends at the first closing bracket, which holds as long as no attribute value
        // contains a bare one; the ids looked for here do not.
        const size_t end = xml.find('>', at);
        const std::string_view tag = xml.substr(at, end - at);
        // An embed is listed before a link when a tag has both, whatever their order in it. The
        // text taken runs from the attribute name through the closing quote, so that it can be
        // compared with a text built from an id.
        for (std::string_view attr : {"r:embed=\"", "r:link=\""})
            if (const size_t a = tag.find(attr); a != std::string_view::npos)
                out.emplace_back(tag.substr(a, tag.find('"', a + attr.size()) + 1 - a));
    }
    return out;
}

// Groups and canvases with a linked picture are kept as opaque markup. The rows vary the frame,
// the number of links, an embedded picture beside the linked one, and the container.
TEST(ReadWriteRead, GroupHoldingALinkedPictureComesBackWhole) {
    // Holds an ampersand, which must be escaped in the relationships part, and %20, which must
    // come through as it is and not be turned into a space.
    const std::string link = "file:///C:/Pictures/a%20linked%20picture&more.png";
    const struct Case {
        const char* name;
        std::string frame;
        std::string members;
        size_t links, embedded;  // pictures linked outside and embedded in the package
        bool canvas = false;
    } cases[] = {
        {"inline, one linked picture", "wp:inline", group_member_picture(2, R"(r:link="rIdLink")", 0), 1, 0},
        {"anchored, two linked pictures", "wp:anchor",
         group_member_picture(2, R"(r:link="rIdLink")", 0) + group_member_picture(3, R"(r:link="rIdLink")", 914400), 2, 0},
        {"a linked and an embedded picture", "wp:inline",
         group_member_picture(2, R"(r:link="rIdLink")", 0) + group_member_picture(3, R"(r:embed="rIdPng")", 914400), 1, 1},
        {"a canvas holding a linked picture", "wp:inline", group_member_picture(2, R"(r:link="rIdLink")", 0), 1, 0, true},
    };
    // Each row is read, written and read again by hand instead of through round_trip, because the
    // write report and the relationships part are needed as well.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::MinimalDocx d;
        d.body = group_frame(c.frame, c.members, c.canvas);
        d.external_relationships = {{"rIdLink", std::string(kRel) + "image", link}};
        // The PNG, its default content type and its relationship are added just for the row that
        // uses them; in the other rows the link is the one image reference.
        if (c.embedded) {
            d.parts.emplace_back("word/media/dot.png", std::vector<uint8_t>(std::begin(kPng), std::end(kPng)));
            d.defaults = {{"png", "image/png"}};
            d.relationships = {{"rIdPng", std::string(kRel) + "image", "media/dot.png"}};
        }
        const doc::WordDocument first = read(testing::build_minimal_docx(d));
        auto written = write_docx_with_report(first);
        ASSERT_TRUE(written);
        // These groups can be written whole, so each entry in the report counts as a failure and
        // is shown with its reason.
        for (const WriteReportEntry& e : written->report.entries) ADD_FAILURE() << e.kind << ": " << e.reason;
        auto parts = open_package(written->bytes);
        ASSERT_TRUE(parts);
        const auto main = find_part(*parts, "word/document.xml");
        const auto rels = find_part(*parts, "word/_rels/document.xml.rels");
        ASSERT_TRUE(main && rels);
        const std::string main_xml(main->begin(), main->end()), rels_xml(rels->begin(), rels->end());
        const std::string container = c.canvas ? "<wpc:wpc>" : "<wpg:wgp>";
        EXPECT_EQ(count(main_xml, container), 1u);
        EXPECT_EQ(count(main_xml, "<pic:pic>"), c.links + c.embedded);
        // An anchor has attributes and an inline frame is written without them, so the character
        // after the name differs. Including it counts start tags of exactly this form.
        EXPECT_EQ(count(main_xml, "<" + c.frame + (c.frame == "wp:anchor" ? " " : ">")), 1u);
        // One external relationship, escaped, to the same file, named by every linked picture.
        EXPECT_EQ(count(rels_xml, "TargetMode=\"External\""), 1u);
        EXPECT_EQ(count(rels_xml, "Target=\"file:///C:/Pictures/a%20linked%20picture&amp;more.png\""), 1u);
        const doc::WordDocument second = read(written->bytes);
        for (const auto* doc : {&first, &second}) {
            const auto objects = body_objects(*doc);
            ASSERT_EQ(objects.size(), 1u);
            const auto* kept = std::get_if<doc::obj::Opaque>(&objects[0].v);
            ASSERT_TRUE(kept);
            EXPECT_EQ(kept->format, c.frame);
            EXPECT_EQ(count(kept->xml, container), 1u);
            EXPECT_NE(kept->xml.find("descr=\"pictures side by side\""), std::string::npos);
            // Finds the entry by its flag and not by its place, as the row with an embedded
            // picture has both an external and an internal link.
            const auto link_ref = std::ranges::find_if(kept->links, [](const doc::EmbeddedRef& r) { return r.external; });
            ASSERT_NE(link_ref, kept->links.end());
            EXPECT_EQ(link_ref->target, link);
            const auto refs = blip_references(kept->xml);
            ASSERT_EQ(refs.size(), c.links + c.embedded) << kept->xml;
            // In the row with two linked pictures both must use the same id, which matches the
            // single external relationship counted above. The cast is there because the count is a
            // signed number.
            EXPECT_EQ(std::ranges::count(refs, "r:link=\"" + link_ref->id + "\""), static_cast<long>(c.links));
            if (c.embedded) {
                const auto embed_ref =
                    std::ranges::find_if(kept->links, [](const doc::EmbeddedRef& r) { return !r.external; });
                ASSERT_NE(embed_ref, kept->links.end());
                // The embedded picture is the last member in its row, so its reference is the last
                // one found in the markup.
                EXPECT_EQ(refs.back(), "r:embed=\"" + embed_ref->id + "\"");
                // The embedded picture's bytes are in the package it names.
                const auto png = find_part(*parts, embed_ref->target);
                // Checked for the second document alone: `parts` is the written package, and its
                // part names are the ones that document was read from.
                if (doc == &second) {
                    ASSERT_TRUE(png) << embed_ref->target;
                    EXPECT_TRUE(std::ranges::equal(*png, kPng));
                }
            }
        }
    }

    // A member naming a part that is gone (a chart) would leave a broken
    // group: it is left out and reported, not written half.
    testing::MinimalDocx broken;
    // The picture link is good, but rIdChart has neither a relationship nor a part, so one bad
    // member stands beside one that could be kept.
    broken.body = group_frame(
        "wp:inline",
        group_member_picture(2, R"(r:link="rIdLink")", 0) +
            R"(<wpg:graphicFrame><wpg:cNvPr id="3" name="Chart 3"/><wpg:cNvFrPr/><wpg:xfrm><a:off x="914400" y="0"/>)"
            R"(<a:ext cx="914400" cy="914400"/></wpg:xfrm><a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/chart">)"
            R"(<c:chart r:id="rIdChart"/></a:graphicData></a:graphic></wpg:graphicFrame>)");
    broken.external_relationships = {{"rIdLink", std::string(kRel) + "image", link}};
    const doc::WordDocument first = read(testing::build_minimal_docx(broken));
    // Reading still gives the group as one object; it is the writer that leaves it out.
    ASSERT_EQ(body_objects(first).size(), 1u);
    auto written = write_docx_with_report(first);
    ASSERT_TRUE(written);
    EXPECT_TRUE(std::ranges::any_of(written->report.entries, [](const WriteReportEntry& e) { return e.kind == "kept markup"; }));
    auto parts = open_package(written->bytes);
    ASSERT_TRUE(parts);
    const auto main = find_part(*parts, "word/document.xml");
    ASSERT_TRUE(main);
    // With the report above this makes sure that the loss is stated and that no group without its
    // chart gets into the main part.
    EXPECT_EQ(count(std::string(main->begin(), main->end()), "<wpg:wgp>"), 0u);
}

// One run with one field character. Run properties, if given, come before it, as the schema orders
// the content of a run.
std::string fld(std::string_view type, std::string_view props = "") {
    return "<w:r>" + std::string(props) + "<w:fldChar w:fldCharType=\"" + std::string(type) + "\"/></w:r>";
}

// The spaces at both ends matter for finding the pieces again, hence xml:space. The text goes in
// as it is, so a caller must pass text that is already valid as XML.
std::string instr(std::string_view text) {
    return "<w:r><w:instrText xml:space=\"preserve\">" + std::string(text) + "</w:instrText></w:r>";
}

TEST(ReadWriteRead, FieldsNestedInAnInstructionComeBack) {
    // A complete field with its own begin, separator, result and end. The cases place it before
    // the outer separator, so it belongs to the instruction of the outer field and not to its
    // result.
    const std::string ref = fld("begin") + instr(" REF name \\h ") + fld("separate") + "<w:r><w:t>Kim</w:t></w:r>" + fld("end");
    const struct Case {
        const char* name;
        std::string field;
        std::vector<std::string> kept;  // what the written instruction holds, in order
    } cases[] = {
        {"one field in an IF", fld("begin") + instr(" IF ") + ref + instr(" = Kim yes no ") + fld("separate") +
                                   "<w:r><w:t>yes</w:t></w:r>" + fld("end"),
         {" IF ", "REF name", "Kim", "= Kim yes"}},
        {"two deep, bold", fld("begin", "<w:rPr><w:b/></w:rPr>") + instr(" IF ") + fld("begin") + instr(" IF ") + ref +
                               instr(" = 1 a ") + fld("separate") + "<w:r><w:t>a</w:t></w:r>" + fld("end") +
                               instr(" = a b ") + fld("separate") + "<w:r><w:t>b</w:t></w:r>" + fld("end"),
         {" IF ", " IF ", "REF name", "Kim", "= 1 a", "= a b"}},
        {"no separator", fld("begin") + instr(" SET x ") + ref + fld("end"), {" SET x ", "REF name", "Kim"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::MinimalDocx d;
        // The first paragraph gives the REF field a bookmark to point to. Its text, "Kim", is the
        // same as the result of the inner field.
        d.body = R"(<w:p><w:bookmarkStart w:id="1" w:name="name"/><w:r><w:t>Kim</w:t></w:r><w:bookmarkEnd w:id="1"/></w:p>)"
                 "<w:p><w:r><w:t xml:space=\"preserve\">a </w:t></w:r>" + c.field + "<w:r><w:t xml:space=\"preserve\"> b</w:t></w:r></w:p>";
        const RoundTrip r = round_trip(d);
        const auto first = body_objects(r.first);
        const auto second = body_objects(r.second);
        EXPECT_EQ(second, first);
        // The bookmark of the first paragraph comes first in the list, so the field start has to
        // be searched for instead of taken from the front.
        const auto start = std::find_if(first.begin(), first.end(), [](const doc::InlineObject& o) {
            return std::holds_alternative<doc::obj::FieldStart>(o.v);
        });
        ASSERT_NE(start, first.end());
        // The flag records that another field stood inside the instruction.
        EXPECT_TRUE(std::get<doc::obj::FieldStart>(start->v).instruction_held_field);
        // The search starts at the second paragraph, as "Kim" in the first would otherwise be
        // found too. Each piece is then looked for from where the one before it was found, which
        // ties the pieces to their order.
        size_t at = r.document_xml.find("a </w:t>");
        for (const auto& k : c.kept) {
            SCOPED_TRACE(k);
            at = r.document_xml.find(k, at);
            ASSERT_NE(at, std::string::npos);
        }
        // Compared with the source, so that an inner field can neither be flattened into text nor
        // written twice: the row with two levels needs three begins and three ends.
        EXPECT_EQ(count(r.document_xml, "fldCharType=\"begin\""), count(d.body, "fldCharType=\"begin\""));
        EXPECT_EQ(count(r.document_xml, "fldCharType=\"end\""), count(d.body, "fldCharType=\"end\""));
        EXPECT_EQ(paragraph_texts(r.second), paragraph_texts(r.first));
    }
}

// One table covers the kinds of change: an inserted row, a deleted row that also must not split,
// an inserted and a deleted cell, and a cell with a changed vertical merge.
TEST(ReadWriteRead, TrackedRowAndCellChangesComeBack) {
    const std::string who = R"(w:author="Ann" w:date="2024-05-01T10:00:00Z")";
    // The mark goes inside w:tcPr, after the width; an empty mark gives an ordinary cell.
    const auto cell = [](std::string_view mark, std::string_view text) {
        return "<w:tc><w:tcPr><w:tcW w:w=\"3000\" w:type=\"dxa\"/>" + std::string(mark) + "</w:tcPr><w:p><w:r><w:t>" +
               std::string(text) + "</w:t></w:r></w:p></w:tc>";
    };
    testing::MinimalDocx d;
    d.body = "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"3000\"/>"
             "<w:gridCol w:w=\"3000\"/></w:tblGrid>"
             "<w:tr><w:trPr><w:ins w:id=\"1\" " + who + "/></w:trPr>" + cell("", "new row") + cell("", "b") + "</w:tr>"
             "<w:tr><w:trPr><w:cantSplit/><w:del w:id=\"2\" " + who + "/></w:trPr>" + cell("", "old row") + cell("", "d") +
             "</w:tr><w:tr>" + cell("<w:cellIns w:id=\"3\" " + who + "/>", "new cell") +
             cell("<w:cellDel w:id=\"4\" " + who + "/>", "old cell") + "</w:tr><w:tr>" +
             cell("<w:vMerge/><w:cellMerge w:id=\"5\" w:vMerge=\"cont\" w:vMergeOrig=\"rest\" " + who + "/>", "merged") +
             cell("", "plain") + "</w:tr></w:tbl><w:p/>";
    const RoundTrip r = round_trip(d);
    ASSERT_FALSE(r.first.body.empty());
    const auto* first = std::get_if<doc::Table>(&r.first.body.front()->v);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->rows.size(), 4u);
    // The row holds ids here, not the changes themselves. Both must be set before they are
    // dereferenced for the lookups below.
    ASSERT_TRUE(first->rows[0].props.ins && first->rows[1].props.del);
    EXPECT_FALSE(first->rows[0].props.del || first->rows[1].props.ins);
    EXPECT_TRUE(first->rows[1].props.cant_split);
    // at() throws when the id is not in the document's table of revisions, so a row pointing to no
    // revision would fail the test too.
    EXPECT_EQ(r.first.revisions.at(*first->rows[0].props.ins).kind, doc::RevisionKind::Insertion);
    EXPECT_EQ(r.first.revisions.at(*first->rows[1].props.del).author, "Ann");
    const struct Expect {
        size_t row, cell;
        doc::CellChangeKind kind;
        std::optional<std::string> vmerge, vmerge_orig;
    } expected[] = {{2, 0, doc::CellChangeKind::Insertion, {}, {}},
                    {2, 1, doc::CellChangeKind::Deletion, {}, {}},
                    {3, 0, doc::CellChangeKind::Merge, "cont", "rest"}};
    for (const Expect& e : expected) {
        // Gives row and cell as one number in a failure: 20, 21 and 30.
        SCOPED_TRACE(e.row * 10 + e.cell);
        const auto& change = first->rows[e.row].cells[e.cell].props.cell_change;
        ASSERT_TRUE(change);
        EXPECT_EQ(change->kind, e.kind);
        EXPECT_EQ(change->vmerge, e.vmerge);
        EXPECT_EQ(change->vmerge_orig, e.vmerge_orig);
    }
    // The cell beside the merged one must not pick up its change.
    EXPECT_FALSE(first->rows[3].cells[1].props.cell_change);
    for (const char* mark : {"<w:cellIns ", "<w:cellDel ", "<w:cellMerge "}) EXPECT_EQ(count(r.document_xml, mark), 1u) << mark;
    ASSERT_FALSE(r.second.body.empty());
    const auto* second = std::get_if<doc::Table>(&r.second.body.front()->v);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->rows.size(), first->rows.size());
    // Whole rows are compared as JSON text, so properties that have no check of their own here
    // take part too, and a failure shows the two texts.
    for (size_t i = 0; i < first->rows.size(); ++i)
        EXPECT_EQ(doc::to_json_text(doc::serialize_row(second->rows[i])), doc::to_json_text(doc::serialize_row(first->rows[i])));
    // The tables of revisions must match as a whole, which includes their ids: a renumbering on
    // writing would break this line.
    EXPECT_EQ(r.second.revisions, r.first.revisions);
}

// Measuring from the text is the default and is not stored: a missing value, "text" and the
// unknown "sideways" all read as unset. The writer nevertheless puts w:offsetFrom="text" out for
// them, so reading that back gives unset again.
TEST(ReadWriteRead, PageBordersKeepWhereTheyAreMeasuredFrom) {
    const struct Case {
        const char* attrs;
        std::optional<std::string> offset_from, display, z_order;
        const char* written;  // the start tag written
    } cases[] = {
        {R"( w:offsetFrom="page" w:display="firstPage" w:zOrder="back")", "page", "firstPage", "back",
         R"(<w:pgBorders w:offsetFrom="page" w:display="firstPage" w:zOrder="back">)"},
        {"", {}, {}, {}, R"(<w:pgBorders w:offsetFrom="text">)"},
        {R"( w:offsetFrom="text" w:zOrder="front")", {}, {}, "front", R"(<w:pgBorders w:offsetFrom="text" w:zOrder="front">)"},
        {R"( w:offsetFrom="sideways" w:display="notFirstPage")", {}, "notFirstPage", {},
         R"(<w:pgBorders w:offsetFrom="text" w:display="notFirstPage">)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attrs);
        testing::MinimalDocx d;
        d.body = "<w:p><w:r><w:t>framed</w:t></w:r></w:p>";
        // Added to the section markup the fixture already has, not put in its place.
        d.section += std::string("<w:pgBorders") + c.attrs +
                     R"(><w:top w:val="single" w:sz="8" w:space="24" w:color="auto"/></w:pgBorders>)";
        const RoundTrip r = round_trip(d);
        const doc::SectionProps& first = r.first.final_section;
        ASSERT_TRUE(first.page_borders);
        EXPECT_EQ(first.page_borders_offset_from, c.offset_from);
        EXPECT_EQ(first.page_borders_display, c.display);
        EXPECT_EQ(first.page_borders_z_order, c.z_order);
        // The whole start tag is searched for, which fixes the order of the attributes and shows
        // that display and zOrder are left out when unset.
        EXPECT_NE(r.document_xml.find(c.written), std::string::npos);
        // Compares the full section properties of both reads, so the borders cannot come back at
        // the cost of another property.
        EXPECT_EQ(doc::to_json_text(doc::serialize_section_props(r.second.final_section)),
                  doc::to_json_text(doc::serialize_section_props(first)));
    }
}

// Counts the story parts of the text-box kind in the whole document, whether or not an object in
// the body refers to them. That is what lets the test below see a story left behind.
size_t text_box_stories(const doc::WordDocument& d) {
    return static_cast<size_t>(std::ranges::count_if(d.parts, [](const auto& p) { return p.second.kind == doc::StoryKind::TextBox; }));
}

// A group that the model cannot hold (a member it has no form of) is kept as
// its markup, text boxes and all: the boxes read on the way are no stories of
// their own, and a story that no drawing writes is reported, not dropped unsaid.
TEST(ReadWriteRead, TextBoxesOfADrawingKeptAsMarkupAreNoStoriesOfTheirOwn) {
    // An ordinary box with text that could be read as a story by itself. The unknown member placed
    // after it in the group is what forces the whole drawing to stay as markup.
    const std::string box = R"(<wps:wsp><wps:cNvPr id="2" name="Box"/><wps:cNvSpPr txBox="1"/><wps:spPr><a:xfrm>)"
                            R"(<a:off x="0" y="0"/><a:ext cx="914400" cy="457200"/></a:xfrm><a:prstGeom prst="rect">)"
                            R"(<a:avLst/></a:prstGeom></wps:spPr><wps:txbx><w:txbxContent><w:p><w:r><w:t>boxed words</w:t>)"
                            R"(</w:r></w:p></w:txbxContent></wps:txbx><wps:bodyPr/></wps:wsp>)";
    testing::MinimalDocx d;
    d.body = "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"1828800\" cy=\"457200\"/><wp:docPr id=\"1\" name=\"Group\"/>"
             "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:graphicData "
             "uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\"><wpg:wgp "
             "xmlns:wpg=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\" "
             "xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"><wpg:cNvGrpSpPr/>"
             "<wpg:grpSpPr/>" + box + "<wpg:unknownMember/></wpg:wgp></a:graphicData></a:graphic></wp:inline>"
             "</w:drawing></w:r></w:p>";
    const RoundTrip r = round_trip(d);
    // No story may be left from reading the box, or its words would exist twice: in the markup and
    // in the story.
    EXPECT_EQ(text_box_stories(r.first), 0u);
    EXPECT_EQ(count(r.document_xml, "boxed words"), 1u);
    EXPECT_EQ(body_objects(r.second), body_objects(r.first));

    // A copy gets a text-box story that no object refers to. The original stays as it was for the
    // last check.
    doc::WordDocument orphan = r.first;
    const uint32_t id = doc::add_story_part(orphan, doc::StoryKind::TextBox, {});
    ASSERT_NE(id, 0u);
    const auto written = write_docx_with_report(orphan);
    ASSERT_TRUE(written.has_value());
    // The entry must name the story by its id, so that a reader of the report can tell which one
    // was not written.
    EXPECT_TRUE(std::ranges::any_of(written->report.entries, [&](const WriteReportEntry& e) {
        return e.kind == "story" && e.story.find(std::to_string(id)) != std::string::npos;
    }));
    // The same document without the added story gives an empty report, so the entry above comes
    // from that story and not from the kept group.
    EXPECT_TRUE(write_docx_with_report(r.first)->report.empty());
}

// Alternate content whose chosen branch the reader cannot read (a namespace
// it does not know) gives its fallback, which then comes back.
TEST(ReadWriteRead, AlternateContentInAnUnknownNamespaceGivesItsFallback) {
    // The prefix named by Requires is the same in both rows; what differs is the namespace behind
    // it. The reader takes the fallback either way.
    const struct Case {
        const char* name;
        std::string declared;  // on the main part's root, or on the alternate content
    } cases[] = {{"symbol of a known vocabulary", R"(xmlns:w16se="http://schemas.microsoft.com/office/word/2015/wordml/symex")"},
                 {"unknown vocabulary", R"(xmlns:w16se="urn:example:not-known")"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::MinimalDocx d;
        // Both namespaces are declared on the alternate content itself, so the prefix is not known
        // outside it.
        d.body = "<w:p><w:r><w:t xml:space=\"preserve\">smile: </w:t></w:r><w:r><mc:AlternateContent "
                 "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" " + c.declared +
                 "><mc:Choice Requires=\"w16se\"><w16se:symEx w16se:font=\"Segoe UI Emoji\" w16se:char=\"1F600\"/>"
                 "</mc:Choice><mc:Fallback><w:t>\xF0\x9F\x98\x80</w:t></mc:Fallback></mc:AlternateContent></w:r>"
                 "<w:r><w:t xml:space=\"preserve\"> end</w:t></w:r></w:p>";
        const RoundTrip r = round_trip(d);
        // The text has no placeholder, so the alternate content leaves no object behind: the
        // fallback is joined to the runs around it as plain text.
        EXPECT_EQ(paragraph_texts(r.first), std::vector<std::string>{"smile: \xF0\x9F\x98\x80 end"});
        EXPECT_EQ(paragraph_texts(r.second), paragraph_texts(r.first));
        EXPECT_EQ(body_objects(r.second), body_objects(r.first));
    }
}

// A note's own mark keeps its place: a text mark goes with its reference, a
// symbol mark (which the model has no form of) stays as text right after a
// numbered reference, and the text after it is not taken for a mark.
TEST(ReadWriteRead, NoteMarksOfTheirOwnKeepTheTextInOrder) {
    testing::MinimalDocx d;
    const std::string note = "<w:p><w:r><w:t>note</w:t></w:r></w:p>";
    // The ids 5 and 6 do not start at 1, and the references in the body have to name the same
    // ones.
    const std::string notes = "<w:footnotes xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                              "<w:footnote w:id=\"5\">" + note + "</w:footnote><w:footnote w:id=\"6\">" + note +
                              "</w:footnote></w:footnotes>";
    d.parts.push_back({"word/footnotes.xml", bytes(notes)});
    d.overrides.push_back({"word/footnotes.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml"});
    d.relationships.push_back({"rIdNotes", std::string(kRel) + "footnotes", "footnotes.xml"});
    // Each reference asks for a mark of its own: the first is followed by a star in a w:t, the
    // second by a w:sym. Both marks stand in the run of their reference, and the text after them
    // in a run of its own.
    d.body = "<w:p><w:r><w:t xml:space=\"preserve\">a</w:t></w:r><w:r><w:footnoteReference w:customMarkFollows=\"1\" "
             "w:id=\"5\"/><w:t>*</w:t></w:r><w:r><w:t xml:space=\"preserve\"> b </w:t></w:r><w:r><w:footnoteReference "
             "w:customMarkFollows=\"1\" w:id=\"6\"/><w:sym w:font=\"Symbol\" w:char=\"F0A7\"/></w:r><w:r>"
             "<w:t xml:space=\"preserve\"> c</w:t></w:r></w:p>";
    const RoundTrip r = round_trip(d);
    // The three bytes that stand for an inline object in a paragraph's text.
    const std::string placeholder = "\xEF\xBF\xBC";
    EXPECT_EQ(paragraph_texts(r.first),
              std::vector<std::string>{"a" + placeholder + " b " + placeholder + "\xEF\x82\xA7 c"});
    const auto objects = body_objects(r.first);
    ASSERT_EQ(objects.size(), 2u);
    // The star has moved into the reference, and the expected text above no longer has it. The
    // symbol has not: it stays in the text as the UTF-8 bytes of F0A7, and the custom mark of the
    // second reference is empty, so " c" was not taken for it either.
    EXPECT_EQ(std::get<doc::obj::NoteRef>(objects[0].v).custom, "*");
    EXPECT_EQ(std::get<doc::obj::NoteRef>(objects[1].v).custom, "");
    EXPECT_EQ(paragraph_texts(r.second), paragraph_texts(r.first));
}

// A turned frame's effect extent holds what its turn needs beside its wrap
// margins: below zero on the side where the turned frame is narrower than its
// box. Reading takes the turn out again, so a picture or a shape turned a
// quarter, a twelfth or half a turn comes back with its own margins, no more;
// a member turned inside a group has no frame and no margins.
TEST(ReadWriteRead, TurnedFramesKeepTheirOwnEffectMargins) {
    // A quarter turn is given in both directions, as both need the same room, and half a turn
    // needs none. The rows with margins show that what is left after taking out the turn is the
    // frame's own share.
    const struct Case {
        const char* name;
        float rot;     // degrees
        float margin;  // effect margin of each side, points
    } cases[] = {{"upright", 0, 0},           {"quarter turn", 90, 0},  {"quarter turn back", 270, 0},
                 {"quarter turn, margins", 90, 5}, {"a twelfth of a turn", 30, 0}, {"a twelfth, margins", 30, 2},
                 {"half a turn", 180, 0}};
    constexpr float w = 100, h = 50;  // points
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double r = c.rot * 3.14159265358979 / 180.0;
        // The room a turned frame needs does not depend on the direction, so the absolute values
        // are used; 270 degrees then gives the same extents as 90.
        const double s = std::abs(std::sin(r)), co = std::abs(std::cos(r));
        // A frame turned by r fills a box of co * w + s * h by s * w + co * h, and half of the
        // growth falls on each side. For 90 degrees and no margin, dx = (50 - 100) / 2 = -25 and
        // dy = (100 - 50) / 2 = 25; a margin of 5 makes them -20 and 30.
        const double dx = (co * w + s * h - w) / 2 + c.margin, dy = (s * w + co * h - h) / 2 + c.margin;
        // 12700 units to the point, rounded to a whole number, since the markup holds integers:
        // 100 points give 1270000.
        const auto emu = [](double pt) { return std::to_string(static_cast<long long>(std::llround(pt * 12700.0))); };
        const std::string effect = "<wp:effectExtent l=\"" + emu(dx) + "\" t=\"" + emu(dy) + "\" r=\"" + emu(dx) +
                                   "\" b=\"" + emu(dy) + "\"/>";
        // Rotation is written in 60000ths of a degree, so 90 becomes 5400000. The extent is the
        // size before the turn, 100 by 50 points.
        const std::string xfrm = "<a:xfrm rot=\"" + std::to_string(static_cast<long long>(c.rot * 60000)) +
                                 "\"><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1270000\" cy=\"635000\"/></a:xfrm>";
        // Shared by the shape and the picture, so both have the same effect extent and one
        // expected value serves for the two.
        const std::string anchor =
            "<wp:anchor distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" simplePos=\"0\" relativeHeight=\"5\" behindDoc=\"0\" "
            "locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/><wp:positionH "
            "relativeFrom=\"column\"><wp:posOffset>3556000</wp:posOffset></wp:positionH><wp:positionV "
            "relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset></wp:positionV><wp:extent cx=\"1270000\" "
            "cy=\"635000\"/>" + effect + "<wp:wrapSquare wrapText=\"bothSides\"/>";
        const std::string shape =
            anchor + "<wp:docPr id=\"1\" name=\"Box\"/><a:graphic><a:graphicData "
            "uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"><wps:wsp><wps:cNvSpPr/><wps:spPr>" +
            xfrm + "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></wps:spPr><wps:bodyPr/></wps:wsp></a:graphicData>"
            "</a:graphic></wp:anchor>";
        const std::string picture =
            anchor + "<wp:docPr id=\"2\" name=\"Picture\"/><a:graphic><a:graphicData "
            "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic><pic:nvPicPr><pic:cNvPr id=\"2\" "
            "name=\"Picture\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"rIdImage\"/></pic:blipFill>"
            "<pic:spPr>" + xfrm + "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData>"
            "</a:graphic></wp:anchor>";
        testing::MinimalDocx d;
        d.body = "<w:p><w:r><w:drawing>" + shape + "</w:drawing></w:r><w:r><w:drawing>" + picture +
                 "</w:drawing></w:r></w:p>";
        // Starts with the PNG signature but holds no real picture; the size used in the checks
        // comes from the markup.
        d.parts.emplace_back("word/media/image1.png", bytes("\x89PNG\r\n\x1A\nimage"));
        d.defaults = {{"png", "image/png"}};
        d.relationships = {{"rIdImage", std::string(kRel) + "image", "media/image1.png"}};
        const RoundTrip rt = round_trip(d);
        for (const auto* doc : {&rt.first, &rt.second}) {
            const auto objects = body_objects(*doc);
            ASSERT_EQ(objects.size(), 2u);
            const auto* box = std::get_if<doc::obj::Shape>(&objects[0].v);
            const auto* image = std::get_if<doc::obj::Image>(&objects[1].v);
            ASSERT_TRUE(box && image);
            for (const doc::Float* f : {&box->float_, &image->float_}) {
                EXPECT_EQ(f->rot, c.rot);
                // The margins went through whole units and back to floats, so they are compared
                // within a hundredth of a point and not exactly.
                for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(f->effect[i], c.margin, 0.01f) << "side " << i;
            }
        }
        // The turn must be added again on writing. The same text has to appear for the shape and
        // for the picture, so the rounding has to lead back to the very same units.
        EXPECT_EQ(count(rt.document_xml, effect), 2u) << rt.document_xml;
    }

    // Members of a group turned inside it stand in no frame: no margins.
    const std::string turned = R"(<a:xfrm rot="5400000"><a:off x="0" y="0"/><a:ext cx="1270000" cy="635000"/></a:xfrm>)"
                               R"(<a:prstGeom prst="rect"><a:avLst/></a:prstGeom>)";
    testing::MinimalDocx d;
    // The group's own frame is upright with no effect extent, and both members have a quarter turn
    // in their transform. Their child coordinates are those of the group, so nothing is scaled.
    d.body = "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"2540000\" cy=\"635000\"/><wp:effectExtent l=\"0\" "
             "t=\"0\" r=\"0\" b=\"0\"/><wp:docPr id=\"1\" name=\"Group\"/><a:graphic><a:graphicData "
             "uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\"><wpg:wgp><wpg:cNvGrpSpPr/>"
             "<wpg:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"2540000\" cy=\"635000\"/><a:chOff x=\"0\" "
             "y=\"0\"/><a:chExt cx=\"2540000\" cy=\"635000\"/></a:xfrm></wpg:grpSpPr><wps:wsp><wps:cNvPr id=\"2\" "
             "name=\"Box\"/><wps:cNvSpPr/><wps:spPr>" + turned + "</wps:spPr><wps:bodyPr/></wps:wsp><pic:pic><pic:nvPicPr>"
             "<pic:cNvPr id=\"3\" name=\"Picture\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip "
             "r:embed=\"rIdImage\"/></pic:blipFill><pic:spPr>" + turned + "</pic:spPr></pic:pic></wpg:wgp></a:graphicData>"
             "</a:graphic></wp:inline></w:drawing></w:r></w:p>";
    d.parts.emplace_back("word/media/image1.png", bytes("\x89PNG\r\n\x1A\nimage"));
    d.defaults = {{"png", "image/png"}};
    d.relationships = {{"rIdImage", std::string(kRel) + "image", "media/image1.png"}};
    const RoundTrip rt = round_trip(d);
    for (const auto* doc : {&rt.first, &rt.second}) {
        const auto objects = body_objects(*doc);
        ASSERT_EQ(objects.size(), 1u);
        // This group has members the model knows, so it reads as a Group with children, in markup
        // order: the shape, then the picture.
        const auto* g = std::get_if<doc::obj::Group>(&objects[0].v);
        ASSERT_TRUE(g);
        ASSERT_EQ(g->children.size(), 2u);
        const auto* box = std::get_if<doc::obj::Shape>(&g->children[0].obj->v);
        const auto* image = std::get_if<doc::obj::Image>(&g->children[1].obj->v);
        ASSERT_TRUE(box && image);
        for (const doc::Float* f : {&box->float_, &image->float_}) {
            EXPECT_EQ(f->rot, 90.0f);
            // Compared exactly: no calculation may touch these values. If the turn were taken out
            // here as it is for a frame, 0 would become 25 on the left and right and -25 at the
            // top and bottom.
            EXPECT_EQ(f->effect, (doc::Quad{0, 0, 0, 0}));
        }
    }
}

}  // namespace
}  // namespace tressel::docx

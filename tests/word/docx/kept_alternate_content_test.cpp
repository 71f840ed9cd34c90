// Alternate content whose branch to read holds nothing the model has a form
// of (a choice the reader does not take, ink, a drawing that stays markup):
// its fallback picture carries the whole alternate content as kept markup,
// with every part it names kept, and the writer puts it all back. What
// cannot be kept so is read from its fallback and reported.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docx/embedded_parts.h"
#include "docx/package.h"
#include "docx/read/reader.h"
#include "docx/write/docx_writer.h"
#include "support/minimal_docx.h"
#include "support/smartart_package.h"
#include "word/doc/document.h"
#include "word/doc/paragraph.h"

namespace tressel::docx {
namespace {

// Ends in a slash so that package() can append the last word of a type, such as "image" or
// "customXml". The two types below are complete and are used as they stand.
constexpr std::string_view kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr std::string_view kChartExRel = "http://schemas.microsoft.com/office/2014/relationships/chartEx";
constexpr std::string_view kChartStyleRel = "http://schemas.microsoft.com/office/2011/relationships/chartStyle";
constexpr std::string_view kChartExType = "application/vnd.ms-office.chartex+xml";
constexpr std::string_view kChartStyleType = "application/vnd.ms-office.chartstyle+xml";

// Holds the document and the report of one read together, so that a case checks objects and
// warnings that belong to the same run.
struct Read {
    doc::WordDocument doc;
    ReadReport report;
    // Compares whole texts, not substrings. A warning with an added reason or other wording does
    // not count, so the strings in the cases must match to the character.
    bool warned(std::string_view text) const {
        return std::find(report.warnings.begin(), report.warnings.end(), text) != report.warnings.end();
    }
};

// Uses EXPECT because the fatal ASSERT macros need a function that returns void. When the read
// fails, the failure is recorded and the caller gets a default-constructed document; the tests
// therefore assert the number of objects before they index into them.
Read read(const std::vector<uint8_t>& bytes) {
    Read r;
    auto d = read_docx_with_report(bytes, r.report);
    EXPECT_TRUE(d.has_value());
    if (d) r.doc = std::move(*d);
    return r;
}

// Copies the inline objects of the paragraphs that stand directly in the body, in document order.
// Other kinds of block are passed over, so an object inside one would not show up in the size
// checks.
std::vector<doc::InlineObject> body_objects(const doc::WordDocument& d) {
    std::vector<doc::InlineObject> out;
    for (const auto& b : d.body)
        if (const auto* p = std::get_if<doc::Paragraph>(&b->v)) out.insert(out.end(), p->objects.begin(), p->objects.end());
    return out;
}

// A part counts as kept when two records agree: the manifest under kEmbeddedPartsKey names it, and
// side_data has an entry under the part's own name. A missing or null manifest gives false instead
// of being dereferenced.
bool manifest_lists(const doc::WordDocument& d, std::string_view part) {
    const auto it = d.side_data.find(std::string(kEmbeddedPartsKey));
    if (it == d.side_data.end() || !it->second) return false;
    const auto manifest = parse_embedded_parts_manifest(std::string(it->second->begin(), it->second->end()));
    return manifest.contains(std::string(part)) && d.side_data.contains(std::string(part));
}

// A choice built here has the same extent as the fallback picture, so the size cannot tell which
// of them was read. The tests go by the object's type and its media name.
std::string inline_frame(std::string_view data_uri, std::string_view data, int id) {
    return R"(<w:drawing><wp:inline><wp:extent cx="914400" cy="457200"/><wp:docPr id=")" + std::to_string(id) +
           R"(" name="Object"/><wp:cNvGraphicFramePr/><a:graphic><a:graphicData uri=")" + std::string(data_uri) + "\">" +
           std::string(data) + "</a:graphicData></a:graphic></wp:inline></w:drawing>";
}

// The default id is declared by package() and leads to the fallback image. The frame takes id 2
// because the choices built with inline_frame pass 1, which keeps the two apart in one document.
std::string picture_frame(std::string_view embed = "rIdPic") {
    return inline_frame("http://schemas.openxmlformats.org/drawingml/2006/picture",
                        R"(<pic:pic><pic:nvPicPr><pic:cNvPr id="0" name="Fallback"/><pic:cNvPicPr/></pic:nvPicPr>)"
                        R"(<pic:blipFill><a:blip r:embed=")" +
                            std::string(embed) +
                            R"("/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x="0" y="0"/>)"
                            R"(<a:ext cx="914400" cy="457200"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr></pic:pic>)",
                        2);
}

// Puts the alternate content into a run, where it can become an inline object; the case between
// paragraphs writes its own markup instead. The parameter has a trailing underscore because
// requires is a keyword since C++20.
std::string alternate(std::string_view requires_, std::string_view choice, std::string_view fallback) {
    return "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"" + std::string(requires_) + "\">" + std::string(choice) +
           "</mc:Choice><mc:Fallback>" + std::string(fallback) + "</mc:Fallback></mc:AlternateContent></w:r></w:p>";
}

// package() declares rIdCx for the chart part. The "missing part" case uses the same element with
// rIdNone, which no relationship there declares.
const std::string kChartEx = R"(<cx:chart r:id="rIdCx"/>)";
const std::string kChartExUri = "http://schemas.microsoft.com/office/drawing/2014/chartex";

// A package with a 2016 chart part (with its style part), an ink part, a
// picture and an embedded workbook.
testing::MinimalDocx package(std::string body) {
    // Parts and relationships are the same whatever the body holds, so a case picks what is to be
    // kept purely by the ids in its markup.
    testing::MinimalDocx d;
    d.body = std::move(body);
    auto add = [&](std::string name, std::string text) { d.parts.emplace_back(std::move(name), testing::bytes_of(text)); };
    // Plain text stands in for image data, since the tests compare these bytes and do not decode
    // them.
    add("word/media/fallback.png", "PNG-FALLBACK");
    add("word/charts/chartEx1.xml",
        R"(<cx:chartSpace xmlns:cx="http://schemas.microsoft.com/office/drawing/2014/chartex"><cx:chart/></cx:chartSpace>)");
    add("word/charts/style1.xml", R"(<cs:chartStyle xmlns:cs="http://schemas.microsoft.com/office/drawing/2012/chartStyle"/>)");
    // The style part hangs on the chart part; the document's own relationships do not name it.
    // Expecting it among the kept parts checks that the relationships of a kept part are followed
    // as well.
    add("word/charts/_rels/chartEx1.xml.rels",
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type=")" + std::string(kChartStyleRel) + R"(" Target="style1.xml"/></Relationships>)");
    add("word/ink/ink1.xml", R"(<inkml:ink xmlns:inkml="http://www.w3.org/2003/InkML"/>)");
    d.defaults = {{"png", "image/png"}};
    d.overrides = {{"word/charts/chartEx1.xml", std::string(kChartExType)},
                   {"word/charts/style1.xml", std::string(kChartStyleType)},
                   {"word/ink/ink1.xml", "application/inkml+xml"}};
    // Targets are relative to the word folder: media/fallback.png is the part
    // word/media/fallback.png, the name the tests expect in the image.
    d.relationships = {{"rIdPic", std::string(kRel) + "image", "media/fallback.png"},
                       {"rIdCx", std::string(kChartExRel), "charts/chartEx1.xml"},
                       {"rIdInk", std::string(kRel) + "customXml", "ink/ink1.xml"}};
    return d;
}

// Sends each case through a read, a write and a second read. The checks after the write compare
// with what the first read produced, not with literals, so the first read has to be checked before
// them.
TEST(KeptAlternateContent, UnmodelledChoicesGoBackWholeOnTheirFallbackPicture) {
    // A group holding a graphic frame has no form in the model.
    const std::string group = inline_frame("http://schemas.microsoft.com/office/word/2010/wordprocessingGroup",
                                           R"(<wpg:wgp><wpg:cNvGrpSpPr/><wpg:grpSpPr/><wpg:graphicFrame/></wpg:wgp>)", 1);
    const struct Case {
        const char* name;
        std::string body;
        std::vector<std::string> parts;  // kept beside the picture
        std::string warning;
    } cases[] = {
        {"2016 chart", alternate("cx1", inline_frame(kChartExUri, kChartEx, 1), picture_frame()),
         {"word/charts/chartEx1.xml", "word/charts/style1.xml"},
         "docx: alternate content requiring \"cx1\" kept as markup"},
        {"choice of several prefixes", alternate("cx1 wps", inline_frame(kChartExUri, kChartEx, 1), picture_frame()),
         {"word/charts/chartEx1.xml", "word/charts/style1.xml"},
         "docx: alternate content requiring \"cx1 wps\" kept as markup"},
        {"ink", alternate("wpi", R"(<w:contentPart r:id="rIdInk"/>)", picture_frame()), {"word/ink/ink1.xml"},
         "docx: alternate content requiring \"wpi\" kept as markup"},
        {"group that stays markup", alternate("wpg", group, picture_frame()), {},
         "docx: alternate content requiring \"wpg\" kept as markup"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Read first = read(testing::build_minimal_docx(package(c.body)));
        const auto objects = body_objects(first.doc);
        ASSERT_EQ(objects.size(), 1u);
        const auto* img = std::get_if<doc::obj::Image>(&objects[0].v);
        ASSERT_TRUE(img);
        // The picture is what the document shows.
        EXPECT_EQ(img->media, "word/media/fallback.png");
        // The frame's extent in points, at 12700 EMU to the point: 914400 / 12700 = 72 and 457200
        // / 12700 = 36. Both are exact in a float, so plain equality is enough.
        EXPECT_EQ(img->w, 72.0f);
        EXPECT_EQ(img->h, 36.0f);
        ASSERT_TRUE(img->ole);
        const doc::Embedded& kept = **img->ole;
        // The closing bracket in the prefix demands a bare tag, without attributes such as added
        // namespace declarations. Finding the fallback too shows that the whole element is stored
        // and not just the choice.
        EXPECT_TRUE(kept.xml.starts_with("<mc:AlternateContent>")) << kept.xml;
        EXPECT_NE(kept.xml.find("<mc:Fallback>"), std::string::npos);
        for (const auto& part : c.parts) EXPECT_TRUE(manifest_lists(first.doc, part)) << part;
        // The picture lives in the document's media, where the comparison after the second read
        // looks it up, so it must not be stored a second time as a side part.
        EXPECT_FALSE(first.doc.side_data.contains("word/media/fallback.png"));
        EXPECT_TRUE(first.warned(c.warning));

        // Written and read again: the same markup, parts byte for byte, the
        // relationships and content types in place.
        auto written = write_docx(first.doc);
        ASSERT_TRUE(written);
        auto package_parts = open_package(*written);
        ASSERT_TRUE(package_parts);
        const Read second = read(*written);
        const auto again = body_objects(second.doc);
        ASSERT_EQ(again.size(), 1u);
        const auto* back = std::get_if<doc::obj::Image>(&again[0].v);
        ASSERT_TRUE(back && back->ole);
        EXPECT_TRUE((**back->ole).xml.starts_with("<mc:AlternateContent>"));
        // Compares the number of references alone; the loop over the parts below checks what they
        // lead to.
        EXPECT_EQ((**back->ole).refs.size(), kept.refs.size());
        // Each side is looked up by the media name of its own read, so the check does not depend
        // on the writer keeping the name. A name without an entry makes at() throw, which fails
        // the test.
        EXPECT_EQ(*second.doc.media.at(back->media), *first.doc.media.at(img->media));
        const auto types = find_part(*package_parts, "[Content_Types].xml");
        ASSERT_TRUE(types);
        const std::string types_text(types->begin(), types->end());
        for (const auto& part : c.parts) {
            EXPECT_TRUE(manifest_lists(second.doc, part)) << part;
            const auto bytes = find_part(*package_parts, part);
            ASSERT_TRUE(bytes) << part;
            EXPECT_EQ(*bytes, *first.doc.side_data.at(part)) << part;
            // Part names in the content types start with a slash, and the closing quote marks the
            // end of the name. For ink the text sought is /word/ink/ink1.xml followed by a quote,
            // so a longer name with the same start does not match.
            EXPECT_NE(types_text.find("/" + part + "\""), std::string::npos) << part;
        }
        // The document itself names just the first part of a case, since the chart's style is
        // reached through the chart. The group case has no parts, so parts[0] must not be touched
        // there.
        if (!c.parts.empty()) {
            const auto rels = read_relationships(*package_parts, "word/document.xml");
            EXPECT_TRUE(std::any_of(rels.begin(), rels.end(), [&](const Relationship& r) { return r.target == c.parts[0]; }));
        }
    }
}

// Covers an unknown namespace, an id without a relationship and a fallback that is not one
// picture. The object then comes from the fallback, and the warning gives the reason in brackets
// and ends in "not read" where the first test has "kept as markup".
TEST(KeptAlternateContent, WhatCannotBeKeptWholeIsReadFromItsFallbackAndReported) {
    const std::string vml_box =
        R"(<w:pict><v:rect style="width:72pt;height:36pt"><v:textbox><w:txbxContent><w:p><w:r><w:t>boxed</w:t></w:r>)"
        R"(</w:p></w:txbxContent></v:textbox></v:rect></w:pict>)";
    const struct Case {
        const char* name;
        std::string body;
        bool picture;  // else the fallback's text box
        // The first case expects "?" in place of the prefix, although the markup says x.
        std::string warning;
    } cases[] = {
        {"prefix of no known namespace",
         "<w:p><w:r><mc:AlternateContent xmlns:x=\"urn:example:x\"><mc:Choice Requires=\"x\">" +
             inline_frame("urn:example:x", "<x:thing/>", 1) + "</mc:Choice><mc:Fallback>" + picture_frame() +
             "</mc:Fallback></mc:AlternateContent></w:r></w:p>",
         true, "docx: alternate content requiring \"?\" (it names a namespace the reader does not know) not read"},
        {"missing part", alternate("cx1", inline_frame(kChartExUri, R"(<cx:chart r:id="rIdNone"/>)", 1), picture_frame()),
         true, "docx: alternate content requiring \"cx1\" (a relationship it names is missing) not read"},
        {"fallback not a picture", alternate("cx1", inline_frame(kChartExUri, kChartEx, 1), vml_box), false,
         "docx: alternate content requiring \"cx1\" (its fallback is not one picture) not read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Read r = read(testing::build_minimal_docx(package(c.body)));
        const auto objects = body_objects(r.doc);
        ASSERT_EQ(objects.size(), 1u);
        if (c.picture) {
            const auto* img = std::get_if<doc::obj::Image>(&objects[0].v);
            ASSERT_TRUE(img);
            EXPECT_EQ(img->media, "word/media/fallback.png");
            // The media name is the same as when the markup is kept. The empty ole is what shows
            // that the picture stands alone here.
            EXPECT_FALSE(img->ole);
        } else {
            const auto* box = std::get_if<doc::obj::Shape>(&objects[0].v);
            // The box refers to its text by key: story selects an entry of the document's parts,
            // whose first block is the paragraph with "boxed". Both pointers are checked first
            // because the next line dereferences story.
            ASSERT_TRUE(box && box->story);
            EXPECT_EQ(doc::paragraph_visible_text(std::get<doc::Paragraph>(r.doc.parts.at(*box->story).blocks.at(0)->v)),
                      "boxed");
        }
        EXPECT_TRUE(r.warned(c.warning));
    }
    // Between paragraphs the fallback's paragraphs are read and the choice reported.
    const Read r = read(testing::build_minimal_docx(package(
        R"(<mc:AlternateContent><mc:Choice Requires="cx1"><w:p><w:r><w:t>new</w:t></w:r></w:p></mc:Choice>)"
        R"(<mc:Fallback><w:p><w:r><w:t>old</w:t></w:r></w:p></mc:Fallback></mc:AlternateContent>)")));
    // The prefix is the one that is kept inside a run. Here both branches hold whole paragraphs,
    // so there is no inline picture to carry the markup, and "old" becomes the first block of the
    // body.
    EXPECT_EQ(doc::paragraph_visible_text(std::get<doc::Paragraph>(r.doc.body.at(0)->v)), "old");
    EXPECT_TRUE(r.warned("docx: alternate content requiring \"cx1\" between paragraphs not read"));
}

TEST(KeptAlternateContent, ChoicesTheModelHoldsAreReadAsBefore) {
    // A shape choice with a VML fallback is the shape, with nothing kept.
    const std::string shape = inline_frame(
        "http://schemas.microsoft.com/office/word/2010/wordprocessingShape",
        R"(<wps:wsp><wps:cNvSpPr/><wps:spPr><a:prstGeom prst="ellipse"><a:avLst/></a:prstGeom></wps:spPr><wps:bodyPr/></wps:wsp>)",
        1);
    const Read r = read(testing::build_minimal_docx(package(
        alternate("wps", shape, R"(<w:pict><v:oval style="width:72pt;height:36pt"/></w:pict>)"))));
    const auto objects = body_objects(r.doc);
    // One object shows that the choice and its fallback are not both read.
    ASSERT_EQ(objects.size(), 1u);
    const auto* s = std::get_if<doc::obj::Shape>(&objects[0].v);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->kind, doc::ShapeKind::Ellipse);
    // Other warnings are allowed. The phrase sought occurs in the warnings the other two tests
    // expect, so it catches both the kept and the unread outcome.
    for (const auto& w : r.report.warnings) EXPECT_EQ(w.find("alternate content"), std::string::npos) << w;
}

}  // namespace
}  // namespace tressel::docx

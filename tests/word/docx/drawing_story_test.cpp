// Drawings written back from what the reader kept: a picture's own shape
// properties and image element while the picture still looks as they read,
// VML and picture frames the reader kept whole, picture bullets with their
// images, and kept parts copied only under valid part names.
#include "docx/write/drawing_story.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docx/embedded_parts.h"
#include "docx/read/reader.h"
#include "docx/package.h"
#include "docx/write/docx_writer.h"
#include "support/minimal_docx.h"
#include "word/doc/paragraph.h"

namespace tressel::docx {
namespace {

using testing::build_minimal_docx;
using testing::MinimalDocx;

// The length comes from the view, and a view made from a bare literal ends at its first zero byte.
// That suits the picture literals here, which hold none; text with zero bytes has to arrive as a
// string built with an explicit length.
std::vector<uint8_t> bytes_of(std::string_view s) { return {s.begin(), s.end()}; }
std::shared_ptr<const std::vector<uint8_t>> shared_bytes(std::string_view s) {
    return std::make_shared<const std::vector<uint8_t>>(s.begin(), s.end());
}

// With with_image the package gains the three things an embedded picture needs together: the media
// part, a content type for its extension, and the relationship rIdImg that kKeptPicture embeds. A
// failed read is recorded and an empty document is returned, so the caller runs on and may report
// follow-up failures; the first one is the one to look at.
doc::WordDocument read_body(const std::string& body, bool with_image = false) {
    MinimalDocx m;
    m.body = body;
    if (with_image) {
        // Just the eight-byte PNG signature is real here and the rest is plain text, so these
        // tests can compare image bytes but cannot show that a picture decodes.
        m.parts.push_back({"word/media/p.png", bytes_of("\x89PNG\r\n\x1A\nbody")});
        m.defaults.push_back({"png", "image/png"});
        m.relationships.push_back(
            {"rIdImg", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image", "media/p.png"});
    }
    auto d = read_docx(build_minimal_docx(m));
    EXPECT_TRUE(d.has_value());
    return d ? std::move(*d) : doc::new_word_document();
}

// Builds the package parts in memory, without zipping them, and indexes them by name. A caller
// that passes no report gets a local one that is thrown away. The check is an EXPECT because the
// fatal ASSERT macros need a void function; after a failed build the map is empty and a later at()
// throws.
std::map<std::string, std::string> parts_of(const doc::WordDocument& d, WriteReport* report = nullptr) {
    WriteReport local;
    auto parts = build_docx_parts(d, DocxPackageKind::Document, report ? *report : local);
    EXPECT_TRUE(parts.has_value());
    // Two parts of the same name would collapse into the later one, so a duplicate part name does
    // not show through this map.
    std::map<std::string, std::string> out;
    if (parts)
        for (auto& p : *parts) out[p.name] = std::move(p.bytes);
    return out;
}

// Returns a reference into d, so edits made through it are what the next write sees, and d has to
// outlive it. The search covers top-level body blocks and skips paragraphs without objects. If
// none is found, the failure is recorded and the first block is used, which must then exist and be
// a paragraph.
doc::Paragraph& first_paragraph(doc::WordDocument& d) {
    for (auto& b : d.body)
        if (auto* p = std::get_if<doc::Paragraph>(&b->v); p && !p->objects.empty()) return *p;
    ADD_FAILURE() << "no paragraph with an object";
    return std::get<doc::Paragraph>(d.body.front()->v);
}

// The search moves on by one character after a match, so overlapping matches count too: "aa" is
// found twice in "aaa".
size_t count_of(std::string_view hay, std::string_view needle) {
    size_t n = 0;
    for (size_t at = hay.find(needle); at != std::string_view::npos; at = hay.find(needle, at + 1)) ++n;
    return n;
}

// Looks in both the reason and the story of an entry, so a match on a part or story name counts as
// much as one on the message. Callers pass a distinctive piece of the message to avoid that.
bool mentions(const WriteReport& r, std::string_view text) {
    for (const auto& e : r.entries)
        if (e.reason.find(text) != std::string::npos || e.story.find(text) != std::string::npos) return true;
    return false;
}

// A picture whose shape properties hold a fill and whose image element
// holds a brightness: more than the model holds, so both are kept.
constexpr std::string_view kKeptPicture =
    R"(<w:p><w:r><w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0"><wp:extent cx="914400" cy="914400"/>)"
    R"(<wp:docPr id="1" name="Picture 1"/><a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture">)"
    R"(<pic:pic><pic:nvPicPr><pic:cNvPr id="0" name="p.png"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill>)"
    R"(<a:blip r:embed="rIdImg"><a:alphaModFix amt="60000"/><a:lum bright="20000"/></a:blip><a:stretch><a:fillRect/></a:stretch>)"
    R"(</pic:blipFill><pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="914400" cy="914400"/></a:xfrm>)"
    R"(<a:prstGeom prst="rect"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val="FF0000"/></a:solidFill></pic:spPr>)"
    R"(</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>)";

// Each row changes one side of the picture's look. Stroke, reflection and geometry belong to the
// shape properties, transparency to the image element, so a row that outdates one kept piece must
// leave the other in use. The two flags say which piece survives.
TEST(DrawingStoryPicture, KeptPropertiesAndImageElementOnlyWhileTheyReadAsThePictureLooks) {
    struct Case {
        const char* name;
        void (*change)(doc::PictureAppearance&);
        // A plain function pointer, so the lambdas in the table cannot capture anything; each row
        // has to spell out its values itself.
        bool kept_properties;
        // False just for the transparency row. The kept amt of 60000 means 60 % opaque, that is 40
        // % transparent; a transparency of 10 gives (100 - 10) * 1000 = 90000, the kept element no
        // longer agrees, and a new one is written without the brightness.
        bool kept_blip;
        // Fragments that must all appear in the main part, whichever piece they come from.
        std::vector<std::string> written;
    } cases[] = {
        {"unchanged", [](doc::PictureAppearance&) {}, true, true, {"<a:alphaModFix amt=\"60000\""}},
        {"stroke given",
         [](doc::PictureAppearance& a) {
             // Blue keeps the new line apart from the kept red fill, which the test looks for by
             // its colour value. The width of 2 points becomes 2 * 12700 = 25400 in the written
             // a:ln.
             a.stroke = doc::Rgb{0x00, 0x00, 0xFF};
             a.stroke_width = 2;
         },
         false, true, {"<a:ln w=\"25400\"><a:solidFill><a:srgbClr val=\"0000FF\">"}},
        {"reflection given", [](doc::PictureAppearance& a) { a.reflection = doc::Reflection{50, 40, 0, 0}; }, false, true,
         {"<a:reflection "}},
        {"rounded", [](doc::PictureAppearance& a) { a.geometry = doc::ShapeKind::RoundedRectangle; }, false, true,
         {"prst=\"roundRect\""}},
        {"more transparent", [](doc::PictureAppearance& a) { a.transparency = 10; }, true, false,
         {"<a:blip r:embed=\"rId1\"><a:alphaModFix amt=\"90000\"/></a:blip>"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Read anew for each row, so one row's change cannot reach the next.
        doc::WordDocument d = read_body(std::string(kKeptPicture), true);
        auto& p = first_paragraph(d);
        auto* img = std::get_if<doc::obj::Image>(&p.objects.front().v);
        ASSERT_TRUE(img && img->appearance);
        // Both kept pieces have to be there before the change. Without them the rows that expect a
        // piece to be dropped would pass for the wrong reason.
        ASSERT_TRUE((**img->appearance).source && (**img->appearance).blip);
        // The copy still carries the kept source and blip, and no row clears them. The writer
        // therefore has to find out by itself that the kept markup no longer matches the other
        // fields.
        doc::PictureAppearance a = **img->appearance;
        c.change(a);
        img->appearance = doc::Shared<doc::PictureAppearance>(a);
        // Copied into a string because the map is a temporary: a reference from at() would dangle
        // after this statement.
        const std::string main = parts_of(d).at("word/document.xml");
        EXPECT_EQ(main.find("val=\"FF0000\"") != std::string::npos, c.kept_properties);
        EXPECT_EQ(main.find("<a:lum bright=\"20000\"") != std::string::npos, c.kept_blip);
        for (const auto& w : c.written) EXPECT_NE(main.find(w), std::string::npos) << w;
    }
}

// Here the change lies outside the appearance: in the picture's rotation and size, its media name,
// or its decorative flag. Each block reads its own document and checks that the kept markup gives
// way in just the piece the model contradicts.
TEST(DrawingStoryPicture, KeptMarkupFollowsTheModel) {
    // Kept shape properties keep their fill but take the model's transform.
    {
        doc::WordDocument d = read_body(std::string(kKeptPicture), true);
        auto* img = std::get_if<doc::obj::Image>(&first_paragraph(d).objects.front().v);
        ASSERT_TRUE(img);
        // Rotation is written in 60000ths of a degree, so 90 becomes 5400000. The width of 10
        // points set next becomes 127000, while the height was not touched and stays at 914400,
        // which is 72 points.
        img->float_.rot = 90;
        img->w = 10;
        const std::string main = parts_of(d).at("word/document.xml");
        EXPECT_NE(main.find("val=\"FF0000\""), std::string::npos);
        EXPECT_NE(main.find("<a:xfrm rot=\"5400000\"><a:off x=\"0\" y=\"0\"/><a:ext cx=\"127000\" cy=\"914400\"/></a:xfrm>"),
                  std::string::npos) << main;
        // The kept transform had no attributes, so finding its bare start tag would mean the old
        // one was written beside or instead of the new one.
        EXPECT_EQ(main.find("<a:xfrm>"), std::string::npos);
    }
    // A kept image element of another picture is not used.
    {
        doc::WordDocument d = read_body(std::string(kKeptPicture), true);
        const std::string other = "\x89PNG\r\n\x1A\nother";
        // The new image is stored under the same name the picture is given below; the two have to
        // agree for the picture to resolve to these bytes.
        d.media["media/other.png"] = shared_bytes(other);
        auto* img = std::get_if<doc::obj::Image>(&first_paragraph(d).objects.front().v);
        ASSERT_TRUE(img);
        img->media = "media/other.png";
        const std::string main = parts_of(d).at("word/document.xml");
        // The kept blip stays in the appearance, but it was read with the first image, so its
        // brightness must not pass to the second. Transparency is a field of the model and is
        // written from there.
        EXPECT_EQ(main.find("<a:lum bright=\"20000\""), std::string::npos) << main;
        EXPECT_NE(main.find("<a:alphaModFix amt=\"60000\"/>"), std::string::npos) << "the transparency still holds";
    }
    // A kept non-visual element (kept for an extension the model does not
    // hold) loses the decorative mark the picture no longer has, and the
    // extension list that leaves empty; its name and other extension stay.
    {
        // The variants are made by replacing exact pieces of kKeptPicture. If that constant is
        // reworded and a piece is no longer found, replace() throws for a position past the end,
        // so both have to change together.
        std::string xml(kKeptPicture);
        const std::string from = R"(<pic:cNvPr id="0" name="p.png"/>)";
        xml.replace(xml.find(from), from.size(),
                    R"(<pic:cNvPr id="0" name="kept name.png"><a:extLst><a:ext uri="{C183D7F6-B498-43B3-948B-1728B52AA6E4}">)"
                    R"(<adec:decorative xmlns:adec="http://schemas.microsoft.com/office/drawing/2017/decorative" val="1"/></a:ext></a:extLst>)"
                    R"(<a:extLst><a:ext uri="{FF2B5EF4-FFF2-40B4-BE49-F238E27FC236}"><a16:creationId )"
                    R"(xmlns:a16="http://schemas.microsoft.com/office/drawing/2014/main" id="{00000000-0000-0000-0000-000000000001}"/>)"
                    R"(</a:ext></a:extLst></pic:cNvPr>)");
        // The mark is put on the outer wp:docPr as well as on the inner pic:cNvPr, which is why
        // two are counted in the first write and none may be left in the second.
        const std::string docpr = R"(<wp:docPr id="1" name="Picture 1"/>)";
        xml.replace(xml.find(docpr), docpr.size(),
                    R"(<wp:docPr id="1" name="Picture 1"><a:extLst><a:ext uri="{C183D7F6-B498-43B3-948B-1728B52AA6E4}">)"
                    R"(<adec:decorative xmlns:adec="http://schemas.microsoft.com/office/drawing/2017/decorative" val="1"/></a:ext></a:extLst></wp:docPr>)");
        doc::WordDocument d = read_body(xml, true);
        auto* img = std::get_if<doc::obj::Image>(&first_paragraph(d).objects.front().v);
        ASSERT_TRUE(img && img->appearance);
        EXPECT_TRUE(img->float_.alt.decorative);
        const std::string kept = parts_of(d).at("word/document.xml");
        EXPECT_NE(kept.find("name=\"kept name.png\""), std::string::npos) << kept;
        EXPECT_EQ(count_of(kept, "<adec:decorative"), 2u) << kept;
        // The same document is written twice with just this flag changed between, so every
        // difference between the two outputs comes from it.
        img->float_.alt.decorative = false;
        const std::string plain = parts_of(d).at("word/document.xml");
        EXPECT_NE(plain.find("name=\"kept name.png\""), std::string::npos) << plain;
        // Searching for the bare word also catches a left-over namespace declaration or a
        // differently prefixed element, not just the adec tag.
        EXPECT_EQ(plain.find("decorative"), std::string::npos) << plain;
        // The fragment starts at the colon so that the test does not depend on the prefix the
        // writer chooses for this namespace.
        EXPECT_NE(plain.find(":creationId id=\"{00000000-0000-0000-0000-000000000001}\""), std::string::npos) << "the other extension stays\n" << plain;
        // An emptied list could be written in either of two spellings, so both are ruled out.
        EXPECT_EQ(plain.find("<a:extLst/>"), std::string::npos);
        EXPECT_EQ(plain.find("<a:extLst></a:extLst>"), std::string::npos);
    }
}

TEST(DrawingStoryKeptMarkup, VmlObjectsAndLinkedPicturesComeBack) {
    // WordArt the reader keeps whole: written back as it was, shape type first.
    const std::string wordart =
        R"(<w:p><w:r><w:pict><v:shapetype id="_x0000_t136" coordsize="21600,21600" o:spt="136" path="m@7,l@8,m@5,21600l@6,21600e">)"
        R"(<v:textpath on="t" fitshape="t"/></v:shapetype><v:shape id="_x0000_s1036" type="#_x0000_t136" )"
        R"(style="position:absolute;margin-left:28pt;margin-top:52pt;width:242.25pt;height:41.25pt;z-index:251668480">)"
        R"(<v:textpath style="font-family:&quot;Arial&quot;" string="Your Text Here"/></v:shape></w:pict></w:r></w:p>)";
    // A picture linked to a file outside the package: its frame comes back
    // without the link, reported.
    const std::string linked =
        R"(<w:p><w:r><w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0"><wp:extent cx="914400" cy="457200"/>)"
        R"(<wp:docPr id="7" name="Linked" descr="a linked picture"/><a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture">)"
        R"(<pic:pic><pic:nvPicPr><pic:cNvPr id="0" name="far.png"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill>)"
        R"(<a:blip r:link="rIdFar"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr>)"
        R"(<a:xfrm><a:off x="0" y="0"/><a:ext cx="914400" cy="457200"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom>)"
        R"(</pic:spPr></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>)";
    // Built by hand instead of through read_body, because the linked picture needs a relationship
    // of its own, rIdFar, and no media part.
    MinimalDocx m;
    m.body = wordart + linked;
    m.relationships.push_back(
        {"rIdFar", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image", "file:///tmp/far.png"});
    auto d = read_docx(build_minimal_docx(m));
    ASSERT_TRUE(d);
    WriteReport report;
    auto parts = parts_of(*d, &report);
    // A reference is fine here, since parts is a named map that lives to the end of the test.
    const std::string& main = parts.at("word/document.xml");
    EXPECT_NE(main.find("<w:r><w:pict><v:shapetype id=\"_x0000_t136\""), std::string::npos) << main;
    EXPECT_NE(main.find("string=\"Your Text Here\""), std::string::npos);
    EXPECT_NE(main.find("descr=\"a linked picture\""), std::string::npos) << main;
    // The attribute and the id are checked apart: an id that stayed behind under another attribute
    // would still name a relationship that is gone.
    EXPECT_EQ(main.find("r:link"), std::string::npos);
    EXPECT_EQ(main.find("rIdFar"), std::string::npos);
    EXPECT_TRUE(mentions(report, "outside the package"));
    // The frame's drawing id is one the writer gave: unique in the part.
    EXPECT_EQ(main.find("<wp:docPr id=\"7\""), std::string::npos);

    // Read again and written again: the same bytes.
    auto bytes = write_docx(*d);
    ASSERT_TRUE(bytes);
    auto again = read_docx(*bytes);
    ASSERT_TRUE(again);
    auto twice = write_docx(*again);
    ASSERT_TRUE(twice);
    // The comparison is with the first written package, not with the source, which already differs
    // in the drawing id and the dropped link. Equality shows that what the writer produces is read
    // and written without further drift.
    EXPECT_EQ(*twice, *bytes);
}

// The box's words are ordinary paragraphs inside a shape, yet with nothing changed the VML frame
// must come back around them. The wps:wsp check at the end rules out that the box was turned into
// a DrawingML shape instead.
TEST(DrawingStoryKeptMarkup, UnchangedVmlTextBoxGoesBackAsVml) {
    const std::string box =
        R"(<w:p><w:r><w:pict><v:shapetype id="_x0000_t202" coordsize="21600,21600" o:spt="202" path="m,l,21600r21600,l21600,xe">)"
        R"(<v:stroke joinstyle="miter"/><v:path gradientshapeok="t" o:connecttype="rect"/></v:shapetype>)"
        R"(<v:shape id="Text Box 2" o:spid="_x0000_s1026" type="#_x0000_t202" )"
        R"(style="position:absolute;margin-left:10pt;margin-top:20pt;width:100pt;height:50pt;z-index:251659264">)"
        R"(<v:textbox><w:txbxContent><w:p><w:r><w:t>Boxed words</w:t></w:r></w:p></w:txbxContent></v:textbox>)"
        R"(</v:shape></w:pict></w:r></w:p>)";
    const doc::WordDocument d = read_body(box);
    const std::string main = parts_of(d).at("word/document.xml");
    EXPECT_NE(main.find("<w:pict>"), std::string::npos) << main;
    EXPECT_NE(main.find("<v:textbox"), std::string::npos) << main;
    EXPECT_NE(main.find("<w:txbxContent><w:p>"), std::string::npos) << main;
    EXPECT_NE(main.find("Boxed words"), std::string::npos);
    EXPECT_EQ(main.find("<wps:wsp>"), std::string::npos) << main;
}

// Kept parts reach the package only under valid part names: a name with a
// backslash or a ".." segment is left out and reported, a valid part that
// relates to it is copied without that relationship.
TEST(DrawingStoryKeptParts, InvalidPartNamesAreNotCopied) {
    // One type serves both the list of roots and the relationship between parts, so the cases
    // differ in nothing but their names.
    constexpr std::string_view kCustomXml = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXml";
    struct Case {
        // Used as the key of the manifest entry, as the key of the stored bytes and in the roots
        // list. The three must be the same text, or the part would be missing for another reason
        // than its name.
        const char* root;
        // The first four rows spoil the name in one way each: a backslash, a ".." segment, a "."
        // segment and an empty one. The last row is the valid counterpart, and it alone gets a
        // relationship to the badly named part.
        bool root_written;
    } cases[] = {
        {"word\\..\\x.xml", false}, {"word/../x.xml", false}, {"word/./x.xml", false},
        {"word//x.xml", false},     {"customXml/item9.xml", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.root);
        doc::WordDocument d = doc::new_word_document();
        EmbeddedPartsManifest manifest;
        manifest[c.root].content_type = "application/xml";
        if (c.root_written)
            manifest[c.root].relationships.push_back({"rId1", std::string(kCustomXml), "word\\..\\evil.xml", false});
        manifest["word\\..\\evil.xml"].content_type = "application/xml";
        // The manifest is turned into bytes here, so its entries and relationships must be
        // complete by now; later changes to the object would not reach the document.
        d.side_data[std::string(kEmbeddedPartsKey)] = shared_bytes(write_embedded_parts_manifest(manifest));
        d.side_data[c.root] = shared_bytes("<root/>");
        d.side_data["word\\..\\evil.xml"] = shared_bytes("<evil/>");
        // One root per line, with tab-separated fields: a letter, the relationship type and the
        // part name.
        d.side_data["tressel:customXml.roots"] = shared_bytes("D\t" + std::string(kCustomXml) + "\t" + c.root + "\n");
        WriteReport report;
        const auto parts = parts_of(d, &report);
        // The whole package is searched, names and contents, so the bad part is also caught if it
        // was written under a repaired name.
        for (const auto& [name, bytes] : parts) {
            EXPECT_EQ(name.find('\\'), std::string::npos) << name;
            EXPECT_EQ(name.find(".."), std::string::npos) << name;
            EXPECT_EQ(bytes.find("<evil/>"), std::string::npos) << name;
        }
        EXPECT_EQ(parts.contains(c.root), c.root_written);
        if (c.root_written) {
            // The relationships part may be missing altogether, since the root's one relationship
            // is dropped; if it is there, it must not name the bad part.
            const auto rels = parts.find("customXml/_rels/item9.xml.rels");
            if (rels != parts.end()) EXPECT_EQ(rels->second.find("evil"), std::string::npos) << rels->second;
            EXPECT_TRUE(mentions(report, "is not a valid part name"));
        } else {
            // A badly named root may be turned away for its name or because it no longer counts as
            // a kept part, so either message will do, but silence will not.
            EXPECT_TRUE(mentions(report, "is not a valid part name") || mentions(report, "not among the kept parts"));
        }
    }
}


// A kept XML part is copied only when it is well formed (in UTF-8, with or
// without its byte order mark, or in UTF-16 after one); one that is not is
// left out and reported, and a part that relates to it is copied without
// that relationship. Parts that are not XML are copied as they are.
TEST(DrawingStoryKeptParts, IllFormedXmlPartsAreNotCopied) {
    constexpr std::string_view kCustomXml = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXml";
    // The length is given because the text holds zero bytes: two for the byte order mark plus four
    // characters of two bytes each make 10. Without it the string would end after the first "<".
    const std::string utf16 = std::string("\xFF\xFE<\0r\0/\0>\0", 10);
    struct Case {
        // The content type, not the extension, decides whether a part is checked. The same text
        // with an unquoted attribute value is refused as item9.dat under a "+xml" type and copied
        // as item9.bin under an octet-stream type.
        std::string name, type, bytes;
        bool written;
    } cases[] = {
        {"customXml/item9.xml", "application/xml", "<root/>", true},
        {"customXml/item9.xml", "application/xml", "\xEF\xBB\xBF<root/>", true},
        {"customXml/item9.xml", "application/xml", utf16, true},
        {"customXml/item9.xml", "application/xml", "<root", false},
        {"customXml/item9.xml", "application/xml", "<a><b></a>", false},
        {"customXml/item9.xml", "application/xml", "<a/><b/>", false},
        {"customXml/item9.dat", "application/vnd.test+xml", "<a x=1/>", false},
        {"customXml/item9.bin", "application/octet-stream", "<a x=1/>", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " " + c.bytes);
        doc::WordDocument d = doc::new_word_document();
        EmbeddedPartsManifest manifest;
        manifest[c.name].content_type = c.type;
        d.side_data[c.name] = shared_bytes(c.bytes);
        // A sound root relating to the case's part.
        manifest["customXml/item8.xml"].content_type = "application/xml";
        // The case's part is not in the first roots list, so it can get into the package just
        // through this relationship. That lets one document test both the copy and the link to it.
        manifest["customXml/item8.xml"].relationships.push_back({"rId1", std::string(kCustomXml), c.name, false});
        d.side_data["customXml/item8.xml"] = shared_bytes("<sound/>");
        d.side_data["tressel:customXml.roots"] =
            shared_bytes("D\t" + std::string(kCustomXml) + "\tcustomXml/item8.xml\n");
        d.side_data[std::string(kEmbeddedPartsKey)] = shared_bytes(write_embedded_parts_manifest(manifest));
        WriteReport report;
        const auto parts = parts_of(d, &report);
        // The sound root must survive whatever its related part looks like; without it the
        // relationship checks below would say nothing.
        ASSERT_TRUE(parts.contains("customXml/item8.xml"));
        EXPECT_EQ(parts.contains(c.name), c.written);
        // Compared for equality, so a well-formed part that is reported by mistake fails as much
        // as an ill-formed one that goes unreported.
        EXPECT_EQ(mentions(report, "is not well-formed XML"), !c.written);
        const auto rels = parts.find("customXml/_rels/item8.xml.rels");
        // Cuts off the ten characters of "customXml/", leaving "item9.xml" for instance, so that
        // the check holds for a relative target as well as for a full one.
        const bool related = rels != parts.end() && rels->second.find(c.name.substr(10)) != std::string::npos;
        EXPECT_EQ(related, c.written);
        // The root itself, ill formed, is not written either.
        d.side_data["tressel:customXml.roots"] = shared_bytes("D\t" + std::string(kCustomXml) + "\t" + c.name + "\n");
        // A new report, because entries from the first write would otherwise satisfy the check for
        // the second.
        WriteReport alone;
        EXPECT_EQ(parts_of(d, &alone).contains(c.name), c.written);
        EXPECT_EQ(mentions(alone, "is not well-formed XML"), !c.written);
    }
}

// A one-level bullet list whose level shows picture bullet 3, an image of
// the numbering part.
std::optional<doc::WordDocument> picture_bullet_document() {
    // The bullet is reached through a chain that must hold link by link: the paragraph names num
    // 1, which uses abstractNum 0, whose level 0 names picture bullet 3, whose v:imagedata names
    // rIdB, which leads to media/dot.png.
    MinimalDocx m;
    m.body = R"(<w:p><w:pPr><w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/></w:numPr></w:pPr><w:r><w:t>item</w:t></w:r></w:p>)";
    const std::string numbering =
        testing::minimal_root("w:numbering") +
        R"(<w:numPicBullet w:numPicBulletId="3"><w:pict><v:shape id="_x0000_i1025" type="#_x0000_t75" style="width:9pt;height:9pt" o:bullet="t">)"
        R"(<v:imagedata r:id="rIdB" o:title="dot"/></v:shape></w:pict></w:numPicBullet>)"
        R"(<w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="bullet"/><w:lvlText w:val="&#xF0B7;"/>)"
        R"(<w:lvlPicBulletId w:val="3"/><w:lvlJc w:val="left"/></w:lvl></w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num></w:numbering>)";
    m.parts.push_back({"word/numbering.xml", bytes_of(numbering)});
    // Relationship ids are local to the part that owns them, so rIdB has to stand in the numbering
    // part's own relationships, with a target relative to word/.
    m.parts.push_back({"word/_rels/numbering.xml.rels",
                       bytes_of(R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                                R"(<Relationship Id="rIdB" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="media/dot.png"/></Relationships>)")});
    m.parts.push_back({"word/media/dot.png", bytes_of("\x89PNG\r\n\x1A\ndot")});
    m.defaults.push_back({"png", "image/png"});
    m.overrides.push_back({"word/numbering.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml"});
    m.relationships.push_back({"rIdNum", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering", "numbering.xml"});
    auto d = read_docx(build_minimal_docx(m));
    // Not fatal here, since the function returns a value; an empty optional lets each caller stop
    // with its own ASSERT.
    EXPECT_TRUE(d);
    return d ? std::optional<doc::WordDocument>(std::move(*d)) : std::nullopt;
}

TEST(DrawingStoryPictureBullets, KeptWithTheirImageAndWrittenUnderTheirId) {
    auto d = picture_bullet_document();
    ASSERT_TRUE(d);
    ASSERT_EQ(d->numbering.pic_bullets.size(), 1u);
    EXPECT_TRUE(d->numbering.pic_bullets.contains(3));

    const auto parts = parts_of(*d);
    const std::string& written = parts.at("word/numbering.xml");
    EXPECT_NE(written.find("w:numPicBulletId=\"3\""), std::string::npos) << written;
    EXPECT_NE(written.find("<w:lvlPicBulletId w:val=\"3\"/>"), std::string::npos);
    // The numbering schema wants picture bullets ahead of the abstract definitions, even though
    // the levels refer back to them.
    EXPECT_LT(written.find("<w:numPicBullet"), written.find("<w:abstractNum"));
    // The image reference names a relationship of the numbering part that
    // reaches the image, stored once.
    const size_t at = written.find("<v:imagedata r:id=\"");
    ASSERT_NE(at, std::string::npos) << written;
    // 19 is the length of the searched text up to and including the opening quote; the id runs
    // from there to the next quote.
    const std::string id = written.substr(at + 19, written.find('"', at + 19) - at - 19);
    const std::string& rels = parts.at("word/_rels/numbering.xml.rels");
    // The id is looked up as written, not as rIdB, because the writer may give the relationship
    // another id.
    const size_t rel = rels.find("Id=\"" + id + "\"");
    ASSERT_NE(rel, std::string::npos) << rels;
    // The search starts at the Id found above, so it relies on Target following Id within the same
    // element.
    const size_t target = rels.find("Target=\"", rel);
    const std::string name = "word/" + rels.substr(target + 8, rels.find('"', target + 8) - target - 8);
    ASSERT_TRUE(parts.contains(name)) << name;
    EXPECT_EQ(parts.at(name), "\x89PNG\r\n\x1A\ndot");

    auto bytes = write_docx(*d);
    ASSERT_TRUE(bytes);
    auto again = read_docx(*bytes);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->numbering.pic_bullets.contains(3));
    auto twice = write_docx(*again);
    ASSERT_TRUE(twice);
    EXPECT_EQ(*twice, *bytes);
}

// Each row breaks the link between level and bullet at another place, or moves it into an
// override. A reference may be written just when its bullet is, and a dropped one must be reported
// while the list keeps its text bullet.
TEST(DrawingStoryPictureBullets, ALevelNeverNamesABulletThePackageDoesNotHold) {
    struct Case {
        const char* name;
        void (*change)(doc::WordDocument&);
        // The bullet depends on the model entry and its image bytes, not on use: it is still
        // written when the level names id 9, but not once its image is erased.
        bool bullet_written;
        // Concerns references to bullet 3 alone. In the last row the abstract level still names 3,
        // so this stays true although the override's reference to 4 is dropped.
        bool reference_written;
    } cases[] = {
        {"unchanged", [](doc::WordDocument&) {}, true, true},
        {"the level names another id",
         [](doc::WordDocument& d) { d.numbering.abstract_nums[0].levels[0].pic_bullet_id = 9; }, true, false},
        {"the bullet is gone from the model", [](doc::WordDocument& d) { d.numbering.pic_bullets.clear(); }, false, false},
        {"the bullet's image is gone", [](doc::WordDocument& d) { d.side_data.erase("word/media/dot.png"); }, false, false},
        {"an override names the bullet",
         [](doc::WordDocument& d) {
             // Copied before the reset on the next line, so the override carries the reference to
             // bullet 3 and the abstract level no longer does.
             doc::ListLevel l = d.numbering.abstract_nums[0].levels[0];
             d.numbering.abstract_nums[0].levels[0].pic_bullet_id.reset();
             d.numbering.nums[0].level_overrides.push_back({0, l});
         },
         true, true},
        {"an override names a missing one",
         [](doc::WordDocument& d) {
             doc::ListLevel l = d.numbering.abstract_nums[0].levels[0];
             l.pic_bullet_id = 4;
             d.numbering.nums[0].level_overrides.push_back({0, l});
         },
         true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = picture_bullet_document();
        ASSERT_TRUE(d);
        c.change(*d);
        WriteReport report;
        const auto parts = parts_of(*d, &report);
        const std::string& written = parts.at("word/numbering.xml");
        EXPECT_EQ(written.find("<w:numPicBullet ") != std::string::npos, c.bullet_written);
        EXPECT_EQ(written.find("<w:lvlPicBulletId w:val=\"3\"/>") != std::string::npos, c.reference_written) << written;
        // Every reference names a bullet of the part, and the level keeps its text bullet.
        for (size_t at = written.find("<w:lvlPicBulletId w:val=\""); at != std::string::npos;
             at = written.find("<w:lvlPicBulletId w:val=\"", at + 1)) {
            // 25 is the length of the searched text with its opening quote, so this points at the
            // first character of the id.
            const size_t from = at + 25;
            const std::string id = written.substr(from, written.find('"', from) - from);
            EXPECT_NE(written.find("w:numPicBulletId=\"" + id + "\""), std::string::npos) << id;
        }
        // These three bytes are U+F0B7 in UTF-8, the character the source gives as a character
        // reference.
        EXPECT_NE(written.find("<w:lvlText w:val=\"\xEF\x82\xB7\"/>"), std::string::npos);
        // Derived from the row names, so renaming one of these two rows means changing it here
        // too. The views compare the text; comparing the char pointers themselves would not.
        const bool dropped = std::string_view(c.name) != "unchanged" && std::string_view(c.name) != "an override names the bullet";
        EXPECT_EQ(mentions(report, "names a picture bullet the package does not hold"), dropped);
    }
}

}  // namespace
}  // namespace tressel::docx

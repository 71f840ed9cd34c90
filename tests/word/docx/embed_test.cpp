// Kept drawing markup written back: the kept parts it needs copied under
// free names (a second object gets copies of its own while the copy budget
// lasts), relationship ids renumbered, the markup budget, and the markup
// fitted to the object's frame.
#include "docx/write/embed.h"

#include <limits>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docx/xml_write.h"
#include "word/doc/document.h"

namespace tressel::docx {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr std::string_view kOleType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/oleObject";
constexpr std::string_view kImageType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
using IdMapForTest = std::map<std::string, std::string, std::less<>>;

// A document keeping an OLE object's binary (which relates to an image and
// to a part that is not kept) and the image.
struct Kept {
    doc::WordDocument doc = doc::new_word_document();
    DocxWriteContext ctx;
    WriteReport report;
    Kept() {
        const auto bytes = [](std::string_view s) { return std::make_shared<const std::vector<uint8_t>>(s.begin(), s.end()); };
        doc.side_data["word/embeddings/oleObject1.bin"] = bytes("OLE-BYTES");
        doc.side_data["word/media/image1.emf"] = bytes("EMF");
        ctx.kept_manifest["word/embeddings/oleObject1.bin"] = {
            "application/vnd.openxmlformats-officedocument.oleObject",
            {{"rIdX", std::string(kImageType), "word/media/image1.emf", false},
             {"rIdGone", std::string(kImageType), "word/media/gone.png", false},
             {"rIdWeb", "http://example.com/rel", "http://example.com/", true}}};
        ctx.kept_manifest["word/media/image1.emf"] = {"", {}};
        // An XML part that is not well formed.
        doc.side_data["word/media/broken.xml"] = bytes("<a><b></a>");
        ctx.kept_manifest["word/media/broken.xml"] = {"application/xml", {}};
        ctx.document = &doc;
        ctx.report = &report;
    }
    bool reported(std::string_view text) const {
        for (const auto& e : report.entries)
            if (e.reason.find(text) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> pending() const {
        std::vector<std::string> out;
        for (const auto& p : ctx.pending_parts) out.push_back(p.name);
        return out;
    }
};

doc::Embedded ole_object(std::string_view markup_id = "rId7") {
    return {R"(<w:object><v:shape id="o" style="width:10pt;height:10pt"><v:imagedata r:id="rId8"/></v:shape>)"
            R"(<o:OLEObject ProgID="Package" r:id=")" + std::string(markup_id) + R"("/></w:object>)",
            {{"rId7", std::string(kOleType), "word/embeddings/oleObject1.bin", false},
             {"rId8", std::string(kImageType), "word/media/image1.emf", false}}};
}

std::string text_of(const XmlElement& e) {
    std::string out;
    write_xml_element(e, out);
    return out;
}

TEST(EmbeddedObjects, PartsCopiedOnceThenPerObjectWhileTheCopyBudgetLasts) {
    Kept k;
    RelationshipSet rels;
    const auto first = write_embedded_object(k.ctx, ole_object(), rels, nullptr, "embedded object");
    ASSERT_TRUE(first);
    EXPECT_EQ(k.pending(), (std::vector<std::string>{"word/embeddings/oleObject1.bin", "word/media/image1.emf"}));
    // The binary's own relationships: the image kept under its id, the
    // part that is not kept dropped, the external one as it was.
    const RelationshipSet& own = k.ctx.pending_parts[0].rels;
    ASSERT_EQ(own.entries().size(), 2u);
    EXPECT_EQ(own.entries()[0].id, "rIdX");
    EXPECT_EQ(own.entries()[0].target, "../media/image1.emf");
    EXPECT_TRUE(own.entries()[1].external);
    EXPECT_EQ(k.ctx.pending_parts[1].content_type, "application/octet-stream");
    // The markup's ids are the story part's now.
    EXPECT_EQ(text_of(*first).find("rId7"), std::string::npos);
    EXPECT_NE(text_of(*first).find("r:id=\"rId1\""), std::string::npos) << text_of(*first);
    EXPECT_NE(text_of(*first).find("r:id=\"rId2\""), std::string::npos);

    // A second object of the same parts gets copies of its own, paid from
    // the copy budget: 4096 per part it reaches plus their bytes
    const uint64_t budget = k.ctx.embedded_copy_budget;
    ASSERT_TRUE(write_embedded_object(k.ctx, ole_object(), rels, nullptr, "embedded object"));
    // (the part not kept counts its 4096 too).
    EXPECT_EQ(budget - k.ctx.embedded_copy_budget, 3 * 4096 + 9 + 3);
    EXPECT_EQ(k.pending().size(), 4u);
    EXPECT_EQ(k.pending()[2], "word/embeddings/oleObject1_2.bin");
    EXPECT_EQ(k.pending()[3], "word/media/image1_2.emf");
    EXPECT_EQ(k.ctx.pending_parts[2].rels.entries()[0].target, "../media/image1_2.emf");

    // Past the budget the third shares the first object's copies and
    // relationships.
    k.ctx.embedded_copy_budget = 100;
    const auto third = write_embedded_object(k.ctx, ole_object(), rels, nullptr, "embedded object");
    ASSERT_TRUE(third);
    EXPECT_EQ(k.pending().size(), 4u);
    EXPECT_EQ(k.ctx.embedded_copy_budget, 100u);
    EXPECT_EQ(text_of(*third), text_of(*first));
    EXPECT_EQ(rels.entries().size(), 4u);
}

TEST(EmbeddedObjects, ObjectsLeftOut) {
    struct Case {
        const char* name;
        doc::Embedded object;
        uint64_t markup_budget;  // 0: the default
        bool written;
        const char* reported;
        size_t parts;
    };
    const doc::Embedded ole = ole_object();
    doc::Embedded missing = ole_object();
    missing.refs.pop_back();
    doc::Embedded absent_target = ole_object();
    absent_target.refs[1].target = "word/media/absent.png";
    doc::Embedded unreferenced{"<w:object/>", ole.refs};
    // Nothing of the object is copied when one of its parts can't be.
    doc::Embedded ill_formed = ole_object();
    ill_formed.refs[1].target = "word/media/broken.xml";
    const Case cases[] = {
        {"exactly the budget", ole, ole.xml.size(), true, nullptr, 2},
        {"one byte over the budget", ole, ole.xml.size() - 1, false, "too much embedded-object markup", 0},
        {"a referenced id without its relationship", missing, 0, false, "parts are missing", 0},
        {"a referenced part that is not kept", absent_target, 0, false, "parts are missing", 0},
        {"a referenced part that is not well-formed XML", ill_formed, 0, false, "parts are missing", 0},
        {"markup that does not parse", {"<w:object/><w:object/>", ole.refs}, 0, false, nullptr, 0},
        {"no id referenced: the parts still come", unreferenced, 0, true, nullptr, 2},
        {"an external target", {R"(<w:object r:id="rIdE"/>)", {{"rIdE", "x", "https://example.com/a", true}}}, 0, true, nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Kept k;
        if (c.markup_budget) k.ctx.embedded_markup_budget = c.markup_budget;
        const uint64_t before = k.ctx.embedded_markup_budget;
        RelationshipSet rels;
        const auto e = write_embedded_object(k.ctx, c.object, rels, nullptr, "embedded object");
        EXPECT_EQ(e.has_value(), c.written);
        EXPECT_EQ(k.pending().size(), c.parts);
        if (c.reported) EXPECT_TRUE(k.reported(c.reported));
        else EXPECT_TRUE(k.report.entries.empty());
        // Spent unless over the budget, also when the object is left out.
        EXPECT_EQ(before - k.ctx.embedded_markup_budget, c.markup_budget && !c.written && c.reported ? 0 : c.object.xml.size());
        if (std::string_view(c.name) == "exactly the budget") {
            EXPECT_EQ(k.ctx.embedded_markup_budget, 0u);
            EXPECT_FALSE(write_embedded_object(k.ctx, ole, rels, nullptr, "embedded object"));
        }
    }
}

TEST(EmbeddedObjects, PartNames) {
    DocxWriteContext ctx;
    const struct {
        const char* wanted;
        const char* given;
    } steps[] = {
        {"word/embeddings/oleObject1.bin", "word/embeddings/oleObject1.bin"},
        {"Word/Embeddings/OLEOBJECT1.BIN", "Word/Embeddings/OLEOBJECT1_2.BIN"},
        {"word/embeddings/oleObject1.bin", "word/embeddings/oleObject1_3.bin"},
        {"word/header1.xml", "word/embeddings/part.xml"},
        {"docProps/custom.xml", "word/embeddings/part_2.xml"},
        {"word/_rels/document.xml.rels", "word/embeddings/part_3.xml"},
        {"_rels/x", "word/embeddings/part_4.xml"},
        {"word/footer12.xml", "word/embeddings/part_5.xml"},
        {"docProps/thumbnail.jpeg", "docProps/thumbnail.jpeg"},
        {"word/media/.hidden", "word/media/.hidden"},
        {"word/media/.hidden", "word/media/.hidden_2"},
        {"word/v1.2/noext", "word/v1.2/noext"},
        {"word/v1.2/noext", "word/v1.2/noext_2"},
    };
    for (const auto& s : steps) EXPECT_EQ(allocate_part_name(ctx, s.wanted), s.given) << s.wanted;
    // Names differing in case only are one name: the copy numbers pass over
    // the ones taken in another case.
    EXPECT_EQ(allocate_part_name(ctx, "word/embeddings/oleObject1.bin"), "word/embeddings/oleObject1_4.bin");
    EXPECT_EQ(allocate_part_name(ctx, "WORD/EMBEDDINGS/OLEOBJECT1.BIN"), "WORD/EMBEDDINGS/OLEOBJECT1_5.BIN")
        << "_3 and _4 are taken in lower case";
}

TEST(EmbeddedObjects, RelationshipIdsRenumbered) {
    XmlElement e = *parse_kept_markup(
        R"(<w:object r:id="a" o:relid="b"><v:shape><v:imagedata r:embed="a" r:pict="c" o:title="a"/>)"
        R"(<o:OLEObject r:dm="b" relid="a"/></v:shape></w:object>)");
    remap_relationship_ids(e, {{"a", "rId1"}, {"b", "rId2"}});
    EXPECT_EQ(text_of(e), R"(<w:object r:id="rId1" o:relid="rId2"><v:shape><v:imagedata r:embed="rId1" r:pict="c" o:title="a"/>)"
                          R"(<o:OLEObject r:dm="rId2" relid="a"/></v:shape></w:object>)");
    const struct {
        std::string in, out;
    } texts[] = {
        {R"(<dsp:dataModelExt relId="rId6" minVer="x"/>)", R"(<dsp:dataModelExt relId="rId1" minVer="x"/>)"},
        {R"(relId="other" relId="rId6")", R"(relId="other" relId="rId1")"},
        {R"(RelId="rId6" relid="rId6")", R"(RelId="rId6" relid="rId6")"},
        {R"(relId="rId6)", R"(relId="rId1)"},
        {"relId=\"\xFF\"", "relId=\"\xFF\""},
    };
    for (const auto& t : texts) EXPECT_EQ(remap_rel_ids_in_text(t.in, {{"rId6", "rId1"}, {"\xFF", "bad"}}), t.out) << t.in;
}

// A kept diagram: its data part names the drawing part by an id of the
// story part, in the form `relid` gives it ("$" stands for that id).
struct KeptDiagram {
    static constexpr std::string_view kDataType = "application/vnd.openxmlformats-officedocument.drawingml.diagramData+xml";
    static constexpr std::string_view kDrawingType = "application/vnd.ms-office.drawingml.diagramDrawing+xml";
    static constexpr std::string_view kDataRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/diagramData";
    static constexpr std::string_view kDrawingRel = "http://schemas.microsoft.com/office/2007/relationships/diagramDrawing";
    Kept k;
    explicit KeptDiagram(std::string_view relid = R"(relId="$")", std::string_view id = "rId6") {
        std::string attr(relid);
        attr.replace(attr.find('$'), 1, id);
        const auto bytes = [](std::string s) { return std::make_shared<const std::vector<uint8_t>>(s.begin(), s.end()); };
        k.doc.side_data["word/diagrams/data1.xml"] = bytes(
            R"(<dgm:dataModel xmlns:dgm="http://schemas.openxmlformats.org/drawingml/2006/diagram"><dgm:extLst>)"
            R"(<a:ext xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" uri="x"><dsp:dataModelExt )"
            R"(xmlns:dsp="http://schemas.microsoft.com/office/drawing/2008/diagram" )" + attr +
            R"( minVer="http://schemas.openxmlformats.org/drawingml/2006/diagram"/></a:ext></dgm:extLst></dgm:dataModel>)");
        k.doc.side_data["word/diagrams/drawing1.xml"] = bytes("<dsp:drawing/>");
        k.ctx.kept_manifest["word/diagrams/data1.xml"] = {std::string(kDataType), {}};
        k.ctx.kept_manifest["word/diagrams/drawing1.xml"] = {std::string(kDrawingType), {}};
    }
    static doc::Embedded object() {
        return {R"(<a:graphic><a:graphicData><dgm:relIds r:dm="rId5"/></a:graphicData></a:graphic>)",
                {{"rId5", std::string(kDataRel), "word/diagrams/data1.xml", false},
                 {"rId6", std::string(kDrawingRel), "word/diagrams/drawing1.xml", false}}};
    }
    // The relId values of the written data part with this name.
    std::vector<std::string> written_ids(std::string_view name = "word/diagrams/data1.xml") const {
        std::vector<std::string> out;
        for (const auto& p : k.ctx.pending_parts)
            if (p.name == name)
                if (const auto found = rel_id_attributes(p.bytes))
                    for (const auto& a : *found) out.push_back(a.value);
        return out;
    }
    static std::string target_of(const RelationshipSet& rels, std::string_view id) {
        for (const auto& e : rels.entries())
            if (e.id == id) return e.target;
        return {};
    }
};

TEST(EmbeddedObjects, DiagramDataNamesItsDrawingByTheNewId) {
    // The story part already holds relationships, so the ids change.
    const struct {
        const char* relid;
        std::string_view id;
        const char* written;  // the drawing's id in the story part, or "" for none
    } cases[] = {
        {R"(relId="$")", "rId6", "rId3"},
        {R"(relId='$')", "rId6", "rId3"},
        {"relId = \"$\"", "rId6", "rId3"},
        {"relId=\n\t'$'", "rId6", "rId3"},
        {R"(relId="&#114;Id6$")", "", "rId3"},
        // An id the object does not carry names nothing rather than whatever
        // the story part has under it.
        {R"(relId="$")", "rId1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.relid);
        KeptDiagram d(c.relid, c.id);
        RelationshipSet rels;
        rels.add("http://example.com/other", "styles.xml");
        const auto e = write_embedded_object(d.k.ctx, KeptDiagram::object(), rels, nullptr, "graphic frame");
        ASSERT_TRUE(e);
        EXPECT_EQ(text_of(*e).find("rId5"), std::string::npos) << text_of(*e);
        ASSERT_EQ(d.written_ids(), std::vector<std::string>{c.written});
        if (*c.written) EXPECT_EQ(KeptDiagram::target_of(rels, c.written), "diagrams/drawing1.xml");
        // Every other byte of the part as it was.
        const std::string written = d.k.ctx.pending_parts[0].bytes;
        EXPECT_NE(written.find("minVer=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\"/></a:ext>"),
                  std::string::npos);
    }
}

TEST(EmbeddedObjects, SharedDiagramDataHoldsInEveryPartThatRefersToIt) {
    // Past the copy budget a second part (a header) shares the copies the
    // body made: the id the data part names is given the drawing there too.
    KeptDiagram d;
    RelationshipSet body;
    body.add("http://example.com/other", "styles.xml");
    ASSERT_TRUE(write_embedded_object(d.k.ctx, KeptDiagram::object(), body, nullptr, "graphic frame"));
    ASSERT_EQ(d.written_ids(), std::vector<std::string>{"rId3"});
    d.k.ctx.embedded_copy_budget = 0;
    RelationshipSet header;
    const auto e = write_embedded_object(d.k.ctx, KeptDiagram::object(), header, nullptr, "graphic frame");
    ASSERT_TRUE(e);
    EXPECT_EQ(d.k.pending().size(), 2u);
    EXPECT_EQ(KeptDiagram::target_of(header, "rId3"), "diagrams/drawing1.xml");
    EXPECT_EQ(KeptDiagram::target_of(header, "rId2"), "diagrams/drawing1.xml");

    // Where that id names another part the object is left out.
    RelationshipSet footer;
    footer.add("http://example.com/a", "a.xml");
    footer.add("http://example.com/b", "b.xml");
    footer.add("http://example.com/c", "c.xml");
    EXPECT_FALSE(write_embedded_object(d.k.ctx, KeptDiagram::object(), footer, nullptr, "graphic frame"));
    EXPECT_TRUE(d.k.reported("diagram data is shared"));
}

TEST(EmbeddedObjects, RelIdAttributesAsXmlReadsThem) {
    const IdMapForTest ids = {{"rId6", "rId1"}, {"a\"b", "x"}};
    const struct {
        std::string in, out;
    } texts[] = {
        {R"(<e relId="rId6" minVer="x"/>)", R"(<e relId="rId1" minVer="x"/>)"},
        {R"(<e relId='rId6'/>)", R"(<e relId='rId1'/>)"},
        {"<e relId =\r\n'rId6'/>", "<e relId =\r\n'rId1'/>"},
        {R"(<e relId="&#x72;Id6"/>)", R"(<e relId="rId1"/>)"},
        {R"(<e relId='a"b'/>)", R"(<e relId='x'/>)"},
        {"\xEF\xBB\xBF<?xml version=\"1.0\"?><e relId=\"rId6\"/>", "\xEF\xBB\xBF<?xml version=\"1.0\"?><e relId=\"rId1\"/>"},
        // Other names, prefixed names and text are no relId attributes.
        {R"(<e RelId="rId6" x:relId="rId6" xmlns:x="u">relId="rId6"</e>)", R"(<e RelId="rId6" x:relId="rId6" xmlns:x="u">relId="rId6"</e>)"},
        {R"(<e relId="other"/>)", R"(<e relId="other"/>)"},
        // Not well formed: the plain scan.
        {R"(<e relId="rId6">)", R"(<e relId="rId1">)"},
    };
    for (const auto& t : texts) EXPECT_EQ(remap_rel_id_attributes(t.in, ids, false), t.out) << t.in;
    EXPECT_EQ(remap_rel_id_attributes(R"(<e relId="other"><f relId=""/></e>)", ids, true), R"(<e relId=""><f relId=""/></e>)");
    EXPECT_FALSE(rel_id_attributes("<e relId='x'>"));
}

TEST(EmbeddedObjects, FrameFitting) {
    DocxWriteContext ctx;
    ctx.last_drawing_id = 11;
    doc::Float f;
    f.rot = 90;
    XmlElement e = *parse_kept_markup(
        R"(<wp:inline><wp:extent cx="1" cy="2"/><wp:docPr name="Ink" id="3"/><a:graphic><a:graphicData>)"
        R"(<a:xfrm rot="60000" flipV="1"><a:off x="5" y="6"/><a:ext cx="1" cy="2"/></a:xfrm></a:graphicData></a:graphic></wp:inline>)");
    apply_frame_to_kept_markup(ctx, e, 100, 50, f, "seen");
    EXPECT_EQ(text_of(e),
              R"(<wp:inline><wp:extent cx="1270000" cy="635000"/><wp:effectExtent l="-317500" t="317500" r="-317500" b="317500"/>)"
              R"(<wp:docPr name="Ink" id="12" descr="seen"/><a:graphic><a:graphicData>)"
              R"(<a:xfrm rot="5400000"><a:off x="5" y="6"/><a:ext cx="1270000" cy="635000"/></a:xfrm></a:graphicData></a:graphic></wp:inline>)");
    // Unrotated, no effect extent is added; an empty description clears a
    // kept one and adds none; a docPr without an id still takes one.
    XmlElement plain = *parse_kept_markup(R"(<wp:anchor><wp:extent cx="1" cy="1"/><wp:docPr descr="old"/></wp:anchor>)");
    apply_frame_to_kept_markup(ctx, plain, 20000, kNaN, doc::Float{}, "");
    EXPECT_EQ(text_of(plain), R"(<wp:anchor><wp:extent cx="182880000" cy="0"/><wp:docPr descr=""/></wp:anchor>)");
    EXPECT_EQ(ctx.last_drawing_id, 13u);

    // The two forms of one object in alternate content carry one id.
    XmlElement alternate = *parse_kept_markup(
        R"(<w:r><mc:AlternateContent><mc:Choice Requires="cx1"><w:drawing><wp:inline><wp:docPr id="1"/></wp:inline></w:drawing>)"
        R"(</mc:Choice><mc:Fallback><w:drawing><wp:inline><wp:docPr id="2"/></wp:inline></w:drawing></mc:Fallback>)"
        R"(</mc:AlternateContent><w:drawing><wp:inline><wp:docPr id="3"/></wp:inline></w:drawing></w:r>)");
    apply_frame_to_kept_markup(ctx, alternate, 1, 1, doc::Float{}, "");
    const std::string ids = text_of(alternate);
    EXPECT_NE(ids.find("<wp:docPr id=\"14\"/></wp:inline></w:drawing></mc:Choice>"), std::string::npos) << ids;
    EXPECT_NE(ids.find("<wp:docPr id=\"14\"/></wp:inline></w:drawing></mc:Fallback>"), std::string::npos) << ids;
    EXPECT_NE(ids.find("</mc:AlternateContent><w:drawing><wp:inline><wp:docPr id=\"15\"/>"), std::string::npos) << ids;
    EXPECT_EQ(ctx.last_drawing_id, 15u);

    const struct {
        const char* name;
        std::string style;
        float w, h, x, y, rot;
        bool flip_h, flip_v;
        std::string out;
    } styles[] = {
        {"absolute", "position:absolute;left:10pt;width:5pt;color:red", 72, 36, 12.5f, 0, 0, false, false,
         "position:absolute;color:red;margin-left:12.5pt;margin-top:0pt;width:72pt;height:36pt"},
        {"in line", " left:10pt ; ;top:3pt;WIDTH:5pt;flip:x", 10.126f, -4, 99, 99, 0, false, false,
         "left:10pt;top:3pt;width:10.13pt;height:0pt"},
        {"rotated and flipped", "Position: Absolute;margin-top:1pt;rotation:45", 1, 2, 20000, -3.333f, -90, true, true,
         "Position: Absolute;margin-left:14400pt;margin-top:-3.33pt;width:1pt;height:2pt;rotation:270;flip:x y"},
        {"flipped vertically", "", 1, 1, 0, 0, kNaN, false, true, "width:1pt;height:1pt;flip:y"},
    };
    for (const auto& s : styles) {
        doc::Float p;
        p.x = s.x;
        p.y = s.y;
        p.rot = s.rot;
        p.flip_h = s.flip_h;
        p.flip_v = s.flip_v;
        EXPECT_EQ(rewrite_vml_style(s.style, s.w, s.h, p), s.out) << s.name;
    }
}

}  // namespace
}  // namespace tressel::docx

// The graphic frame of a 3D model: the exact element written, and reading a
// model back only from what this system writes (or a preview by the
// authoring program after a header check).
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/model3d_fixtures.h"

#include "docx/model3d/glb.h"
#include "docx/model3d/graphic_frame.h"
#include "docx/model3d/preview.h"
#include "docx/xml.h"

namespace tressel::docx {
namespace {


// Writes the drawing element of a 3D model, places it with its model and picture parts in a small
// package in memory, and reads the model back. The element written here always uses the ids rId7
// and rId8, and the fixture's relationships carry the same two, so element and package fit
// together. Tests of refusal start from that valid package and change one thing, which ties the
// empty result to that change. Reads through one fixture draw on the same budget.
std::string frame_text(float w, float h, float rot = 0, bool fh = false, bool fv = false) {
    auto t = write_model3d_graphic(w, h, rot, fh, fv, "rId7", "rId8");
    EXPECT_TRUE(t) << (t ? "" : fmt_docx_error(t.error()));
    return t ? *t : "";
}

TEST(Model3dFrame, WrittenElement) {
    // Sizes are given in points and written in units of 12,700 to the point: 100 becomes 1270000
    // and 50 becomes 635000.
    EXPECT_EQ(frame_text(100, 50),
              R"(<a:graphic xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
              R"( xmlns:am3d="http://schemas.microsoft.com/office/drawing/2017/model3d")"
              R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
              R"(<a:graphicData uri="http://schemas.microsoft.com/office/drawing/2017/model3d">)"
              R"(<am3d:model3d r:embed="rId7"><am3d:spPr><a:xfrm><a:off x="0" y="0"/>)"
              R"(<a:ext cx="1270000" cy="635000"/></a:xfrm></am3d:spPr>)"
              R"(<am3d:camera><am3d:pos x="0" y="0" z="360000000"/><am3d:up dx="0" dy="36000000" dz="0"/>)"
              R"(<am3d:lookAt x="0" y="0" z="0"/><am3d:orthographic><am3d:sz n="7620000" d="3175000"/>)"
              R"(</am3d:orthographic></am3d:camera><am3d:trans><am3d:meterPerModelUnit n="1" d="1"/></am3d:trans>)"
              R"(<am3d:raster rName="MIRN WORD" rVer="1"><am3d:blip r:embed="rId8"/></am3d:raster>)"
              R"(<am3d:winViewport/><am3d:ambientLight><am3d:clr><a:srgbClr val="FFFFFF"/></am3d:clr>)"
              R"(<am3d:illuminance n="35" d="100"/></am3d:ambientLight><am3d:dirLight angularRad="0">)"
              R"(<am3d:clr><a:srgbClr val="FFFFFF"/></am3d:clr><am3d:illuminance n="65" d="100"/>)"
              R"(<am3d:pos x="350000" y="550000" z="760000"/><am3d:lookAt x="0" y="0" z="0"/></am3d:dirLight>)"
              R"(</am3d:model3d></a:graphicData></a:graphic>)");
    // Angles are written in 60,000ths of a degree, so 90 becomes 5400000 and 270 becomes 16200000.
    EXPECT_NE(frame_text(10, 10, 90).find(R"(<a:xfrm rot="5400000">)"), std::string::npos);
    EXPECT_NE(frame_text(10, 10, 270, true, true).find(R"(<a:xfrm rot="16200000" flipH="1" flipV="1">)"),
              std::string::npos);
    // A rotation of zero leaves the rot attribute out, just as a flip that is off is not written.
    EXPECT_NE(frame_text(10, 10, 0, true).find(R"(<a:xfrm flipH="1">)"), std::string::npos);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Height and rotation are both bad here, and the expected message names the size, which fixes
    // the order of the two checks.
    auto both = write_model3d_graphic(10, nan, nan, false, false, "a", "b");
    ASSERT_FALSE(both);
    EXPECT_EQ(fmt_docx_error(both.error()), "limit exceeded: 3D frame must be finite and within 4000 points");
    auto rot = write_model3d_graphic(10, 10, nan, false, false, "a", "b");
    ASSERT_FALSE(rot);
    EXPECT_EQ(fmt_docx_error(rot.error()), "limit exceeded: 3D frame rotation must be finite");
}

// A package holding one 3D model drawing as this system writes it.
struct Fixture {
    PartMap parts;
    ContentTypes types;
    std::vector<Relationship> rels;
    std::string graphic;
    float w = 120, h = 90, rot = 0;
    // Each read lowers this counter, and it is not refilled between reads of the same fixture.
    uint64_t budget = kModel3dReadBudget;

    explicit Fixture(const Model3dSpec& spec) {
        auto glb = build_model3d_glb(spec);
        // Drawing the picture spends a budget of its own, so the fixture's read budget is still
        // whole when a test starts.
        uint64_t b = kModel3dPreviewBudget;
        // The picture is drawn at the frame's own size and in a shading the reader recognises; a
        // picture that belongs to another model makes the read fail.
        auto png = render_model3d_preview(spec, w, h, b, PreviewShading::Standard);
        EXPECT_TRUE(glb && png);
        put("word/media/model3d1.glb", *glb);
        put("word/media/image1.png", *png);
        types.defaults["glb"] = std::string(kModel3dContentType);
        types.defaults["png"] = "image/png";
        rels = {{"rId7", std::string(kModel3dRelationshipType), "word/media/model3d1.glb", false},
                {"rId8", std::string(rel_type::kImage), "word/media/image1.png", false}};
        graphic = frame_text(w, h, rot);
    }
    // Tests call this again with a name already in use to swap that part's bytes.
    void put(const std::string& name, const std::vector<uint8_t>& bytes) {
        parts.insert(name, std::make_shared<const std::vector<uint8_t>>(bytes));
    }
    // The text has to parse as XML first, so that an empty result comes from the model reader's
    // refusal and not from a slip in the test's own markup.
    std::optional<Model3dReadResult> read(const std::string& text) {
        auto e = read_xml_limited(text);
        EXPECT_TRUE(e) << text;
        if (!e) return std::nullopt;
        return read_model3d(*e, parts, rels, types, w, h, rot, false, false, budget);
    }
    std::optional<Model3dReadResult> read() { return read(graphic); }
};

// Replaces the first match only. A pattern that is not found fails the test, since an unchanged
// text would leave a refusal test checking nothing.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// A PNG header of the given size, enough for the header check.
std::vector<uint8_t> png_header(uint32_t w, uint32_t h) {
    // The eight signature bytes come first, then the IHDR chunk's length of 13 and its name.
    std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // PNG stores numbers with the high byte first, so 4096 is written as 00 00 10 00.
    for (uint32_t v : {w, h})
        for (int i = 3; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    // Eight bits per channel, colour with alpha, and the standard compression, filter and
    // interlace values. No checksum or pixels follow, so this passes only where the picture itself
    // is not decoded.
    b.insert(b.end(), {8, 6, 0, 0, 0});
    return b;
}

TEST(Model3dFrame, OurModelReadsBack) {
    Fixture f(testing::model3d_tetrahedron());
    auto r = f.read();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->spec, testing::model3d_tetrahedron());
    EXPECT_FALSE(r->office_preview);
    EXPECT_LT(f.budget, kModel3dReadBudget);
    // White space between the elements and another attribute order change nothing.
    std::string spaced;
    // A line break and two spaces go before each tag except the first, closing tags included.
    for (char c : f.graphic) {
        if (c == '<' && !spaced.empty()) spaced += "\n  ";
        spaced += c;
    }
    EXPECT_TRUE(f.read(spaced));
    EXPECT_TRUE(f.read(replaced(f.graphic, R"(<a:off x="0" y="0"/>)", R"(<a:off y="0" x="0"/>)")));

    // A preview in the plain shading is recognised too.
    Fixture plain(testing::model3d_tetrahedron());
    uint64_t b = kModel3dPreviewBudget;
    plain.put("word/media/image1.png", *render_model3d_preview(testing::model3d_tetrahedron(), plain.w, plain.h, b, PreviewShading::Plain));
    EXPECT_TRUE(plain.read());
}

TEST(Model3dFrame, AuthoringProgramPreview) {
    Fixture f(testing::model3d_tetrahedron());
    // Only the raster's name and version change; the rest of the element stays as this system
    // writes it.
    const std::string office = replaced(replaced(f.graphic, "rName=\"MIRN WORD\"", "rName=\"Office3DRenderer\""),
                                        "rVer=\"1\"", "rVer=\"16.0.8326\"");
    // The picture is a bare header with no pixels, so acceptance rests on its stated size: 4096 by
    // 4096 passes, while 5000 by 5000 and a width of 0 are refused.
    f.put("word/media/image1.png", png_header(4096, 4096));
    auto r = f.read(office);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->office_preview);
    EXPECT_EQ(r->spec, testing::model3d_tetrahedron());
    f.put("word/media/image1.png", png_header(5000, 5000));
    EXPECT_FALSE(f.read(office));
    f.put("word/media/image1.png", png_header(0, 10));
    EXPECT_FALSE(f.read(office));
    // Our own raster name needs our own picture.
    f.put("word/media/image1.png", png_header(100, 100));
    EXPECT_FALSE(f.read());
}

TEST(Model3dFrame, AnythingElseReadsAsNothing) {
    {
        Fixture f(testing::model3d_tetrahedron());
        // The fixture is 120 points wide, which is 1524000 in the file. A single unit more no
        // longer matches the frame and is refused.
        EXPECT_FALSE(f.read(replaced(f.graphic, "cx=\"1524000\"", "cx=\"1524001\"")));
        // An added attribute, a repeated element and text inside an empty element are each enough
        // for a refusal.
        EXPECT_FALSE(f.read(replaced(f.graphic, "<am3d:winViewport/>", "<am3d:winViewport x=\"1\"/>")));
        EXPECT_FALSE(f.read(replaced(f.graphic, "<am3d:winViewport/>", "<am3d:winViewport/><am3d:winViewport/>")));
        EXPECT_FALSE(f.read(replaced(f.graphic, "<am3d:winViewport/>", "<am3d:winViewport>x</am3d:winViewport>")));
    }
    {
        Fixture f(testing::model3d_tetrahedron());
        // The copy is identical to the first entry, yet an id that occurs twice is refused even
        // when both entries agree.
        f.rels.push_back(f.rels[0]);
        EXPECT_FALSE(f.read());
    }
    {
        Fixture f(testing::model3d_tetrahedron());
        f.rels[0].external = true;
        EXPECT_FALSE(f.read());
    }
    {
        Fixture f(testing::model3d_tetrahedron());
        // The id still leads to the right picture, but its relationship now has the model's type,
        // and the type must fit the use.
        f.rels[1].rel_type = std::string(kModel3dRelationshipType);
        EXPECT_FALSE(f.read());
    }
    {
        Fixture f(testing::model3d_tetrahedron());
        f.types.defaults["glb"] = "application/octet-stream";
        EXPECT_FALSE(f.read());
    }
    {
        Fixture f(testing::model3d_tetrahedron());
        // A model part with relationships of its own is refused, even when that relationships part
        // is empty.
        f.put("word/media/_rels/model3d1.glb.rels", {});
        EXPECT_FALSE(f.read());
    }
    {
        Fixture f(testing::model3d_tetrahedron());
        f.put("word/media/_rels/image1.png.rels", {});
        EXPECT_FALSE(f.read());
    }
    {
        Fixture f(testing::model3d_tetrahedron());
        // One bit of the last byte is flipped below. The length and the JSON stay as they were, so
        // the damage lies in the mesh data alone.
        auto glb = build_model3d_glb(testing::model3d_tetrahedron());
        (*glb)[glb->size() - 1] ^= 1;
        f.put("word/media/model3d1.glb", *glb);
        EXPECT_FALSE(f.read());
    }
    {
        // Another model's preview.
        Fixture f(testing::model3d_tetrahedron());
        Model3dSpec other = testing::model3d_tetrahedron();
        other.color = {1, 2, 3};
        uint64_t b = kModel3dPreviewBudget;
        f.put("word/media/image1.png", *render_model3d_preview(other, f.w, f.h, b, PreviewShading::Standard));
        EXPECT_FALSE(f.read());
    }
    {
        Fixture f(testing::model3d_tetrahedron());
        // One short of 65,536. The refused read leaves 0 and not the unspent rest, so a later read
        // on the same counter has nothing to draw on.
        f.budget = 65'535;
        EXPECT_FALSE(f.read());
        EXPECT_EQ(f.budget, 0u);
    }
    {
        // Enough to start, not enough for the preview rendering.
        Fixture f(testing::model3d_tetrahedron());
        f.budget = 100'000;
        EXPECT_FALSE(f.read());
    }
    {
        Fixture f(testing::model3d_tetrahedron());
        // The relationships and content types remain, but the parts they point to are gone.
        f.parts = PartMap{};
        EXPECT_FALSE(f.read());
    }
}

TEST(Model3dFrame, ImageRelationshipTarget) {
    const std::string image(rel_type::kImage);
    // Only rId1 is usable: rId2 is external, rId3 occurs twice with different targets, and rId4
    // does not exist. For rId3 neither target is picked.
    std::vector<Relationship> rels = {{"rId1", image, "word/media/a.png", false},
                                      {"rId2", image, "http://x/a.png", true},
                                      {"rId3", image, "word/media/b.png", false},
                                      {"rId3", image, "word/media/c.png", false}};
    EXPECT_EQ(image_relationship_target(rels, "rId1"), std::optional<std::string>("word/media/a.png"));
    EXPECT_FALSE(image_relationship_target(rels, "rId2"));
    EXPECT_FALSE(image_relationship_target(rels, "rId3"));
    EXPECT_FALSE(image_relationship_target(rels, "rId4"));
}

TEST(Model3dFrame, XmlEquality) {
    const auto tree = [](std::string_view t) { return *read_xml_limited(t); };
    const auto a = tree(R"(<a:graphic xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><a:x p="1" q="2"> t <a:y/></a:x></a:graphic>)");
    // Differs from the first tree in attribute order, a comment and trailing blanks, none of which
    // count as a difference.
    const auto b = tree(R"(<a:graphic xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><a:x q="2" p="1"> t <!-- --><a:y/>  </a:x></a:graphic>)");
    const auto c = tree(R"(<a:graphic xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><a:x q="2" p="1">t<a:y/></a:x></a:graphic>)");
    EXPECT_TRUE(model3d_xml_equal(a, b, 0, false));
    EXPECT_FALSE(model3d_xml_equal(a, c, 0, false));  // non-blank texts are compared untrimmed
    // The same tree is compared with itself, so only the third argument can cause the refusal: 33
    // is too high, while 0 is accepted above.
    EXPECT_FALSE(model3d_xml_equal(a, a, 33, false));
}

}  // namespace
}  // namespace tressel::docx

// 3D models in a read document: a model drawing as this system writes it
// (bare, or in alternate content with a picture fallback) reads into a 3D
// model graphic with its model record and the frame's placement; a model
// whose parts or frame say anything else gives the fallback picture, or
// stays markup without one.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docx/model3d/glb.h"
#include "docx/model3d/graphic_frame.h"
#include "docx/model3d/preview.h"
#include "docx/read/reader.h"
#include "docx/write/package_parts.h"
#include "support/minimal_docx.h"

namespace tressel::docx {
namespace {

Model3dSpec tetrahedron() {
    Model3dSpec s;
    s.mesh.vertices = {{0, 0, 0}, {0.9f, 0, 0}, {0, 0.9f, 0}, {0, 0, 0.9f}};
    s.mesh.triangles = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    s.rotation = {20, 30, 10};
    s.color = {200, 60, 30};
    return s;
}

constexpr float kW = 200, kH = 150;

struct ModelDoc {
    testing::MinimalDocx docx;
    std::string graphic;  // the written `a:graphic`
};

// A document with the model's parts and relationships; the body is left to the case.
ModelDoc model_document(float rotation, bool flip_h, bool change_preview = false) {
    ModelDoc d;
    const Model3dSpec spec = tetrahedron();
    auto glb = build_model3d_glb(spec);
    uint64_t budget = kModel3dPreviewBudget;
    auto png = render_model3d_preview(spec, kW, kH, budget, PreviewShading::Standard);
    EXPECT_TRUE(glb && png);
    if (!glb || !png) return d;
    if (change_preview) png->back() ^= 1;
    d.docx.defaults = {{"glb", std::string(kModel3dContentType)}, {"png", "image/png"}};
    d.docx.parts.emplace_back("word/media/model.glb", *glb);
    d.docx.parts.emplace_back("word/media/preview.png", *png);
    d.docx.parts.emplace_back("word/media/fallback.png", *png);
    d.docx.relationships.push_back({"rIdModel", std::string(kModel3dRelationshipType), "media/model.glb"});
    d.docx.relationships.push_back({"rIdPreview", std::string(rel_type::kImage), "media/preview.png"});
    d.docx.relationships.push_back({"rIdFallback", std::string(rel_type::kImage), "media/fallback.png"});
    auto graphic = write_model3d_graphic(kW, kH, rotation, flip_h, false, "rIdModel", "rIdPreview");
    EXPECT_TRUE(graphic);
    if (graphic) d.graphic = *graphic;
    return d;
}

std::string frame(const std::string& graphic) {
    return R"(<w:drawing><wp:inline><wp:extent cx="2540000" cy="1905000"/><wp:docPr id="1" name="3D Model 1" )"
           R"(descr="a tetrahedron"/><wp:cNvGraphicFramePr/>)" +
           graphic + "</wp:inline></w:drawing>";
}

std::string fallback_graphic() {
    return R"(<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:pic>)"
           R"(<pic:nvPicPr><pic:cNvPr id="0" name="preview"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill>)"
           R"(<a:blip r:embed="rIdFallback"/></pic:blipFill><pic:spPr/></pic:pic></a:graphicData></a:graphic>)";
}

std::string alternate(const std::string& graphic, std::string_view requires_ = "am3d") {
    return "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"" + std::string(requires_) + "\">" + frame(graphic) +
           "</mc:Choice><mc:Fallback>" + frame(fallback_graphic()) + "</mc:Fallback></mc:AlternateContent></w:r></w:p>";
}

struct Read {
    doc::WordDocument doc;
    ReadReport report;
};

Read read(const testing::MinimalDocx& docx) {
    Read r;
    const auto bytes = testing::build_minimal_docx(docx);
    auto d = read_docx_with_report(bytes, r.report);
    EXPECT_TRUE(d.has_value());
    if (d) r.doc = std::move(*d);
    return r;
}

const doc::Paragraph& first_paragraph(const doc::WordDocument& d) { return std::get<doc::Paragraph>(d.body.at(0)->v); }

TEST(Model3dReading, OwnModelsReadIntoTheirDescription) {
    for (const bool wrapped : {false, true}) {
        ModelDoc m = model_document(30, true);
        m.docx.body = wrapped ? alternate(m.graphic) : "<w:p><w:r>" + frame(m.graphic) + "</w:r></w:p>";
        const Read r = read(m.docx);
        const doc::Paragraph& p = first_paragraph(r.doc);
        ASSERT_EQ(p.objects.size(), 1u) << wrapped;
        const auto* g = std::get_if<doc::obj::Graphic>(&p.objects[0].v);
        ASSERT_TRUE(g) << wrapped;
        EXPECT_EQ(g->graphic->kind, doc::GraphicKind::Model3d);
        ASSERT_TRUE(g->graphic->model3d);
        EXPECT_EQ(*g->graphic->model3d, tetrahedron());
        EXPECT_FALSE(g->graphic->source);
        EXPECT_EQ(g->w, kW);
        EXPECT_EQ(g->h, kH);
        EXPECT_EQ(g->alt, "a tetrahedron");
        EXPECT_EQ(g->float_.rot, 30.0f);
        EXPECT_TRUE(g->float_.flip_h);
        EXPECT_FALSE(g->float_.flip_v);
        // Nothing of the model is kept beside the model record.
        EXPECT_FALSE(r.doc.side_data.contains("word/media/model.glb"));
    }
}

TEST(Model3dReading, OtherModelsGiveTheirFallbackOrStayMarkup) {
    // A preview that is not the one drawn from the model, a changed frame,
    // a choice that does not name the 3D prefix: the fallback picture.
    std::vector<std::pair<const char*, ModelDoc>> cases;
    cases.emplace_back("changed preview", model_document(0, false, true));
    {
        ModelDoc m = model_document(0, false);
        const size_t at = m.graphic.find("cx=\"");
        m.graphic.insert(at + 4, "1");
        cases.emplace_back("changed extent", std::move(m));
    }
    for (auto& [what, m] : cases) {
        m.docx.body = alternate(m.graphic);
        const Read r = read(m.docx);
        const doc::Paragraph& p = first_paragraph(r.doc);
        ASSERT_EQ(p.objects.size(), 1u) << what;
        const auto* img = std::get_if<doc::obj::Image>(&p.objects[0].v);
        ASSERT_TRUE(img) << what;
        EXPECT_EQ(img->media, "word/media/fallback.png") << what;
    }
    {
        ModelDoc m = model_document(0, false);
        m.docx.body = alternate(m.graphic, "a3d");
        const Read r = read(m.docx);
        const doc::Paragraph& p = first_paragraph(r.doc);
        ASSERT_EQ(p.objects.size(), 1u);
        EXPECT_TRUE(std::holds_alternative<doc::obj::Image>(p.objects[0].v));
    }
    // Without a fallback, another program's model stays markup, reported.
    ModelDoc m = model_document(0, false, true);
    m.docx.body = "<w:p><w:r>" + frame(m.graphic) + "</w:r></w:p>";
    const Read r = read(m.docx);
    const doc::Paragraph& p = first_paragraph(r.doc);
    ASSERT_EQ(p.objects.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<doc::obj::Opaque>(p.objects[0].v));
    EXPECT_NE(std::find(r.report.warnings.begin(), r.report.warnings.end(), "docx: 3D model kept as markup"),
              r.report.warnings.end());
}

}  // namespace
}  // namespace tressel::docx

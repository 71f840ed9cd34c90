// A document holding three 3D models as this system writes them (a
// tetrahedron, a sphere of 4,096 vertices, a mesh of 8,192 triangles), each a
// model part, a preview and a graphic frame with a picture fallback: the
// package passes unzip -t, every model reads back from the package to its
// specification, and the office suite converts the document to a sound PDF
// showing the three pictures.
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docx/model3d/glb.h"
#include "docx/model3d/graphic_frame.h"
#include "docx/model3d/preview.h"
#include "docx/package.h"
#include "support/docx_corpus.h"
#include "support/minimal_docx.h"

namespace tressel::docx {
namespace {

namespace fs = std::filesystem;
using testing::run_command;

Model3dSpec tetrahedron() {
    Model3dSpec s;
    s.mesh.vertices = {{0, 0, 0}, {0.9f, 0, 0}, {0, 0.9f, 0}, {0, 0, 0.9f}};
    s.mesh.triangles = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    s.rotation = {20, 30, 10};
    s.color = {200, 60, 30};
    return s;
}

// 64 rings of 64 points; quads between rings, a fan over each end ring.
Model3dSpec sphere(size_t extra_triangles) {
    Model3dSpec s;
    constexpr uint32_t kRings = 64, kPoints = 64;
    for (uint32_t r = 0; r < kRings; ++r) {
        const double theta = std::numbers::pi * (r + 0.5) / kRings;
        for (uint32_t p = 0; p < kPoints; ++p) {
            const double phi = 2 * std::numbers::pi * p / kPoints;
            s.mesh.vertices.push_back({static_cast<float>(0.99 * std::sin(theta) * std::cos(phi)),
                                       static_cast<float>(0.99 * std::cos(theta)),
                                       static_cast<float>(0.99 * std::sin(theta) * std::sin(phi))});
        }
    }
    const auto at = [](uint32_t r, uint32_t p) { return r * kPoints + p % kPoints; };
    for (uint32_t r = 0; r + 1 < kRings; ++r)
        for (uint32_t p = 0; p < kPoints; ++p) {
            s.mesh.triangles.push_back({at(r, p), at(r + 1, p), at(r + 1, p + 1)});
            s.mesh.triangles.push_back({at(r, p), at(r + 1, p + 1), at(r, p + 1)});
        }
    for (uint32_t p = 1; p + 1 < kPoints && extra_triangles > 0; ++p, --extra_triangles) {
        s.mesh.triangles.push_back({at(0, 0), at(0, p + 1), at(0, p)});
        if (--extra_triangles == 0) break;
        s.mesh.triangles.push_back({at(kRings - 1, 0), at(kRings - 1, p), at(kRings - 1, p + 1)});
    }
    while (extra_triangles-- > 0) s.mesh.triangles.push_back(s.mesh.triangles.front());
    s.rotation = {-30, 45, 0};
    s.color = {40, 120, 220};
    return s;
}

std::string drawing_run(size_t n, float w, float h, const std::string& graphic) {
    const std::string cx = std::to_string(static_cast<int64_t>(std::lround(w * 12700.0)));
    const std::string cy = std::to_string(static_cast<int64_t>(std::lround(h * 12700.0)));
    const std::string id = std::to_string(n + 1);
    const std::string inline_start = R"(<w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0"><wp:extent cx=")" + cx +
                                     R"(" cy=")" + cy + R"("/><wp:docPr id=")" + id + R"(" name="3D Model )" + id +
                                     R"("/><wp:cNvGraphicFramePr/>)";
    const std::string fallback =
        R"(<a:graphic xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main">)"
        R"(<a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture">)"
        R"(<pic:pic xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture">)"
        R"(<pic:nvPicPr><pic:cNvPr id="0" name="preview"/><pic:cNvPicPr/></pic:nvPicPr>)"
        R"(<pic:blipFill><a:blip r:embed="rIdPreview)" +
        id + R"("/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x="0" y="0"/>)"
             R"(<a:ext cx=")" +
        cx + R"(" cy=")" + cy + R"("/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr></pic:pic>)"
                                R"(</a:graphicData></a:graphic>)";
    return R"(<w:p><w:r><mc:AlternateContent><mc:Choice Requires="am3d">)" + inline_start + graphic +
           R"(</wp:inline></w:drawing></mc:Choice><mc:Fallback>)" + inline_start + fallback +
           R"(</wp:inline></w:drawing></mc:Fallback></mc:AlternateContent></w:r></w:p>)";
}

// The `a:graphic` elements inside the choices, in document order.
void collect_graphics(const XmlElement& e, std::vector<const XmlElement*>& out, bool in_choice = false) {
    for (const XmlNode& n : e.children) {
        const XmlElement* c = n.element();
        if (c == nullptr) continue;
        if (in_choice && c->name == "a:graphic") out.push_back(c);
        collect_graphics(*c, out, in_choice || c->name == "mc:Choice");
    }
}

TEST(Model3dOffice, ThreeModelsReadBackAndConvert) {
    const std::vector<Model3dSpec> specs = {tetrahedron(), sphere(0), sphere(8'192 - 63 * 64 * 2)};
    ASSERT_EQ(specs[1].mesh.vertices.size(), 4'096u);
    ASSERT_EQ(specs[2].mesh.triangles.size(), 8'192u);
    const float w = 200, h = 150;

    testing::MinimalDocx doc;
    doc.defaults = {{"glb", std::string(kModel3dContentType)}, {"png", "image/png"}};
    for (size_t i = 0; i < specs.size(); ++i) {
        auto glb = build_model3d_glb(specs[i]);
        uint64_t budget = kModel3dPreviewBudget;
        auto png = render_model3d_preview(specs[i], w, h, budget, PreviewShading::Standard);
        ASSERT_TRUE(glb && png) << i;
        const std::string n = std::to_string(i + 1);
        doc.parts.emplace_back("word/media/model3d" + n + ".glb", *glb);
        doc.parts.emplace_back("word/media/image" + n + ".png", *png);
        doc.relationships.push_back({"rIdModel" + n, std::string(kModel3dRelationshipType), "media/model3d" + n + ".glb"});
        doc.relationships.push_back({"rIdPreview" + n, std::string(rel_type::kImage), "media/image" + n + ".png"});
        auto graphic = write_model3d_graphic(w, h, 0, false, false, "rIdModel" + n, "rIdPreview" + n);
        ASSERT_TRUE(graphic);
        doc.body += drawing_run(i, w, h, *graphic);
    }
    const auto bytes = testing::build_minimal_docx(doc);
    ASSERT_FALSE(bytes.empty());

    // Read back from the package as a reader would.
    auto parts = open_package(bytes);
    ASSERT_TRUE(parts);
    const auto types = read_content_types(*parts);
    const auto rels = read_relationships(*parts, "word/document.xml");
    auto main = read_part_xml(*parts, "word/document.xml");
    ASSERT_TRUE(main && *main);
    std::vector<const XmlElement*> graphics;
    collect_graphics(**main, graphics);
    ASSERT_EQ(graphics.size(), specs.size());
    uint64_t budget = kModel3dReadBudget;
    for (size_t i = 0; i < specs.size(); ++i) {
        auto r = read_model3d(*graphics[i], *parts, rels, types, w, h, 0, false, false, budget);
        ASSERT_TRUE(r) << i;
        EXPECT_EQ(r->spec, specs[i]) << i;
        EXPECT_FALSE(r->office_preview);
    }

    const fs::path dir = fs::temp_directory_path() / ("tressel-lo-model3d-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path docx = dir / "models.docx";
    std::ofstream(docx, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::string log;
    EXPECT_EQ(run_command("unzip -tq '" + docx.string() + "' 2>&1", &log), 0) << log;
    if (run_command("command -v soffice >/dev/null 2>&1") != 0) GTEST_SKIP() << "no soffice";
    const std::string profile = "file://" + (dir / "profile").string();
    const int rc = run_command("timeout 300 soffice --headless --norestore -env:UserInstallation=" + profile +
                                   " --convert-to pdf --outdir '" + dir.string() + "' '" + docx.string() + "' 2>&1",
                               &log);
    EXPECT_EQ(rc, 0) << log;
    const fs::path pdf = dir / "models.pdf";
    ASSERT_TRUE(fs::exists(pdf)) << log;
    EXPECT_EQ(run_command("qpdf --check '" + pdf.string() + "' 2>&1", &log), 0) << log;
    std::string images;
    ASSERT_EQ(run_command("pdfimages -list '" + pdf.string() + "' 2>&1", &images), 0) << images;
    // Two heading lines, then a line per picture and per soft mask (the previews are transparent).
    std::istringstream lines(images);
    std::string line;
    size_t pictures = 0;
    for (size_t n = 0; std::getline(lines, line); ++n) {
        std::istringstream fields(line);
        std::string page, num, type;
        fields >> page >> num >> type;
        if (n >= 2 && type == "image") ++pictures;
    }
    EXPECT_EQ(pictures, specs.size()) << images;
    if (!std::getenv("TRESSEL_KEEP_OFFICE_OUTPUT")) fs::remove_all(dir);
}

}  // namespace
}  // namespace tressel::docx

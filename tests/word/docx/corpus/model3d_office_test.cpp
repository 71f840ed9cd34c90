// A document holding three 3D models as this system writes them (a
// tetrahedron, a sphere of 4,096 vertices, a mesh of 8,192 triangles), each a
// model part, a preview and a graphic frame with a picture fallback: the
// package passes unzip -t, every model reads back from the package to its
// description, and the office suite converts the document to a sound PDF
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
#include "support/model3d_fixtures.h"
#include "support/office_pdf.h"
#include "support/temp_dir.h"

namespace tressel::docx {
namespace {

namespace fs = std::filesystem;
using testing::run_command;



// Builds the paragraph for model `n`, counted from zero: `graphic` as the choice and a plain
// picture as the fallback. `graphic` is inserted as it stands, so it must already be well-formed
// XML. The w, wp, mc and r prefixes are not declared here; the document's root has to declare
// them, and am3d too, since `Requires` names it.
std::string drawing_run(size_t n, float w, float h, const std::string& graphic) {
    // Sizes arrive in points and extents are whole EMU, 12,700 to the point: 200 pt by 150 pt
    // becomes 2540000 by 1905000.
    const std::string cx = std::to_string(static_cast<int64_t>(std::lround(w * 12700.0)));
    const std::string cy = std::to_string(static_cast<int64_t>(std::lround(h * 12700.0)));
    const std::string id = std::to_string(n + 1);
    // Both branches start with this piece, so model and picture get the same extent and the same
    // docPr id. It leaves `w:drawing` and `wp:inline` open; the return statement closes them once
    // per branch.
    const std::string inline_start = R"(<w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0"><wp:extent cx=")" + cx +
                                     R"(" cy=")" + cy + R"("/><wp:docPr id=")" + id + R"(" name="3D Model )" + id +
                                     R"("/><wp:cNvGraphicFramePr/>)";
    // The embed id must match the relationship the test adds for the same model: `n` = 0 gives
    // rIdPreview1.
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
    // A consumer that does not understand the am3d namespace skips the choice and shows the
    // fallback picture.
    return R"(<w:p><w:r><mc:AlternateContent><mc:Choice Requires="am3d">)" + inline_start + graphic +
           R"(</wp:inline></w:drawing></mc:Choice><mc:Fallback>)" + inline_start + fallback +
           R"(</wp:inline></w:drawing></mc:Fallback></mc:AlternateContent></w:r></w:p>)";
}

// The `a:graphic` elements inside the choices, in document order.
void collect_graphics(const XmlElement& e, std::vector<const XmlElement*>& out, bool in_choice = false) {
    for (const XmlNode& n : e.children) {
        const XmlElement* c = n.element();
        if (c == nullptr) continue;
        // Each drawing holds two `a:graphic` elements, one per branch; the flag passes over the
        // fallback's. The pointers lead into the parsed tree, which must outlive `out`.
        if (in_choice && c->name == "a:graphic") out.push_back(c);
        // The flag goes down by value, so it covers everything below a choice but not the fallback
        // beside it.
        collect_graphics(*c, out, in_choice || c->name == "mc:Choice");
    }
}

TEST(Model3dOffice, ThreeModelsReadBackAndConvert) {
    const std::vector<Model3dSpec> specs = {testing::model3d_tetrahedron(), testing::model3d_sphere(8'064),
                                            testing::model3d_sphere(8'192)};
    // These two checks pin the sizes the fixtures are chosen for, so a change in how the sphere is
    // divided shows here.
    ASSERT_EQ(specs[1].mesh.vertices.size(), 4'096u);
    ASSERT_EQ(specs[2].mesh.triangles.size(), 8'192u);
    const float w = 200, h = 150;

    testing::MinimalDocx doc;
    doc.defaults = {{"glb", std::string(kModel3dContentType)}, {"png", "image/png"}};
    for (size_t i = 0; i < specs.size(); ++i) {
        auto glb = build_model3d_glb(specs[i]);
        // Declared inside the loop, so each preview starts from the full budget; the read budget
        // further down is declared once for all three models.
        uint64_t budget = kModel3dPreviewBudget;
        auto png = render_model3d_preview(specs[i], w, h, budget, PreviewShading::Standard);
        ASSERT_TRUE(glb && png) << i;
        const std::string n = std::to_string(i + 1);
        // Part names are full paths in the package, while the relationship targets below are
        // relative to word/document.xml: media/model3d1.glb resolves to word/media/model3d1.glb.
        doc.parts.emplace_back("word/media/model3d" + n + ".glb", *glb);
        doc.parts.emplace_back("word/media/image" + n + ".png", *png);
        doc.relationships.push_back({"rIdModel" + n, std::string(kModel3dRelationshipType), "media/model3d" + n + ".glb"});
        doc.relationships.push_back({"rIdPreview" + n, std::string(rel_type::kImage), "media/image" + n + ".png"});
        // The size and the 0, false, false given here are passed again to `read_model3d` below;
        // keep the two calls in step.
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
    // Both levels are checked because `**main` below dereferences both.
    ASSERT_TRUE(main && *main);
    std::vector<const XmlElement*> graphics;
    collect_graphics(**main, graphics);
    // Three are expected although the document holds six `a:graphic` elements. The equal count
    // also makes `graphics[i]` valid in the loop below.
    ASSERT_EQ(graphics.size(), specs.size());
    uint64_t budget = kModel3dReadBudget;
    for (size_t i = 0; i < specs.size(); ++i) {
        auto r = read_model3d(*graphics[i], *parts, rels, types, w, h, 0, false, false, budget);
        ASSERT_TRUE(r) << i;
        EXPECT_EQ(r->spec, specs[i]) << i;
        EXPECT_FALSE(r->office_preview);
    }

    const fs::path unzip_dir = ::drel::testing::temp_root() / ("tressel-model3d-zip-" + std::to_string(::getpid()));
    fs::create_directories(unzip_dir);
    const fs::path docx = unzip_dir / "models.docx";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before unzip opens it.
    std::ofstream(docx, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::string log;
    EXPECT_EQ(run_command("unzip -tq '" + docx.string() + "' 2>&1", &log), 0) << log;
    fs::remove_all(unzip_dir);
    // The skip stands this late so that the read-back and archive checks also run where the office
    // suite is absent; the directory is already removed by then.
    if (!testing::have_office()) GTEST_SKIP() << "no soffice";
    const testing::OfficePdf office = testing::convert_docx_to_pdf(bytes, "models");
    EXPECT_EQ(office.status, 0) << office.log;
    const fs::path& pdf = office.pdf;
    ASSERT_TRUE(fs::exists(pdf)) << office.log;
    EXPECT_EQ(testing::qpdf_check(pdf, &log), 0) << log;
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
        // The third column tells pictures ("image") from soft masks ("smask"): three previews with
        // a mask each give six lines, of which three count.
        if (n >= 2 && type == "image") ++pictures;
    }
    EXPECT_EQ(pictures, specs.size()) << images;
    office.remove();
}

}  // namespace
}  // namespace tressel::docx

// 3D model parts of the largest mesh the limits allow (4,096 vertices, 8,192
// triangles; one core, CPU time): the model part built, its 512 x 512
// preview drawn and encoded, and the drawing read back (model part checked
// by rebuilding it, preview recognised by drawing it again).
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "bench_support.h"
#include "docx/model3d/glb.h"
#include "docx/model3d/graphic_frame.h"
#include "docx/model3d/preview.h"
#include "docx/xml.h"
#include "word/docx/support/model3d_fixtures.h"

using namespace tressel::docx;

int main() {
    const Model3dSpec spec = testing::model3d_sphere(kModel3dMaxTriangles);
    // The same width and height go into the preview, the drawing markup and the read. They have to
    // agree, because the reader recognises the preview by drawing it again.
    const float w = 300, h = 300;
    const int rounds = 20;

    double t0 = drel::bench::thread_cpu_seconds();
    std::vector<uint8_t> glb;
    for (int i = 0; i < rounds; ++i) glb = *build_model3d_glb(spec);
    // This is the mean over the rounds in milliseconds, not the best round: 0.2 s for 20 rounds
    // gives 10 ms.
    const double glb_ms = (drel::bench::thread_cpu_seconds() - t0) * 1000 / rounds;

    t0 = drel::bench::thread_cpu_seconds();
    std::vector<uint8_t> png;
    for (int i = 0; i < rounds; ++i) {
        // The budget is set anew in every round, so no round starts with an allowance that an
        // earlier one has used up.
        uint64_t budget = kModel3dPreviewBudget;
        png = *render_model3d_preview(spec, w, h, budget, PreviewShading::Standard);
    }
    const double preview_ms = (drel::bench::thread_cpu_seconds() - t0) * 1000 / rounds;

    PartMap parts;
    // The part names must equal the targets in rels below, and the file extensions must match the
    // keys in the content type defaults, which are written without a dot.
    parts.insert("word/media/model3d1.glb", std::make_shared<const std::vector<uint8_t>>(glb));
    parts.insert("word/media/image1.png", std::make_shared<const std::vector<uint8_t>>(png));
    ContentTypes types;
    types.defaults["glb"] = std::string(kModel3dContentType);
    types.defaults["png"] = "image/png";
    const std::vector<Relationship> rels = {
        {"rId7", std::string(kModel3dRelationshipType), "word/media/model3d1.glb", false},
        {"rId8", std::string(rel_type::kImage), "word/media/image1.png", false}};
    // rId7 leads to the model part and rId8 to its preview picture, the same ids as in rels.
    const auto graphic = read_xml_limited(*write_model3d_graphic(w, h, 0, false, false, "rId7", "rId8"));
    t0 = drel::bench::thread_cpu_seconds();
    bool ok = true;
    for (int i = 0; i < rounds; ++i) {
        uint64_t budget = kModel3dReadBudget;
        // After a failed read the remaining rounds skip the call. The mean time then means little,
        // and the printed line says FAILED.
        ok = ok && read_model3d(*graphic, parts, rels, types, w, h, 0, false, false, budget).has_value();
    }
    const double read_ms = (drel::bench::thread_cpu_seconds() - t0) * 1000 / rounds;

    std::printf("model3d: %zu vertices, %zu triangles; model part %zu bytes built in %.2f ms (target 10); "
                "512 x 512 preview %zu bytes in %.2f ms (target 100); read back %s in %.2f ms (target 300)\n",
                spec.mesh.vertices.size(), spec.mesh.triangles.size(), glb.size(), glb_ms, png.size(), preview_ms,
                ok ? "equal" : "FAILED", read_ms);
    return ok ? 0 : 1;
}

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

using namespace tressel::docx;

namespace {

Model3dSpec largest_mesh() {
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
    while (s.mesh.triangles.size() < kModel3dMaxTriangles) s.mesh.triangles.push_back(s.mesh.triangles.front());
    s.rotation = {-30, 45, 0};
    s.color = {40, 120, 220};
    return s;
}

}  // namespace

int main() {
    const Model3dSpec spec = largest_mesh();
    const float w = 300, h = 300;
    const int rounds = 20;

    double t0 = drel::bench::thread_cpu_seconds();
    std::vector<uint8_t> glb;
    for (int i = 0; i < rounds; ++i) glb = *build_model3d_glb(spec);
    const double glb_ms = (drel::bench::thread_cpu_seconds() - t0) * 1000 / rounds;

    t0 = drel::bench::thread_cpu_seconds();
    std::vector<uint8_t> png;
    for (int i = 0; i < rounds; ++i) {
        uint64_t budget = kModel3dPreviewBudget;
        png = *render_model3d_preview(spec, w, h, budget, PreviewShading::Standard);
    }
    const double preview_ms = (drel::bench::thread_cpu_seconds() - t0) * 1000 / rounds;

    PartMap parts;
    parts.insert("word/media/model3d1.glb", std::make_shared<const std::vector<uint8_t>>(glb));
    parts.insert("word/media/image1.png", std::make_shared<const std::vector<uint8_t>>(png));
    ContentTypes types;
    types.defaults["glb"] = std::string(kModel3dContentType);
    types.defaults["png"] = "image/png";
    const std::vector<Relationship> rels = {
        {"rId7", std::string(kModel3dRelationshipType), "word/media/model3d1.glb", false},
        {"rId8", std::string(rel_type::kImage), "word/media/image1.png", false}};
    const auto graphic = read_xml_limited(*write_model3d_graphic(w, h, 0, false, false, "rId7", "rId8"));
    t0 = drel::bench::thread_cpu_seconds();
    bool ok = true;
    for (int i = 0; i < rounds; ++i) {
        uint64_t budget = kModel3dReadBudget;
        ok = ok && read_model3d(*graphic, parts, rels, types, w, h, 0, false, false, budget).has_value();
    }
    const double read_ms = (drel::bench::thread_cpu_seconds() - t0) * 1000 / rounds;

    std::printf("model3d: %zu vertices, %zu triangles; model part %zu bytes built in %.2f ms (target 10); "
                "512 x 512 preview %zu bytes in %.2f ms (target 100); read back %s in %.2f ms (target 300)\n",
                spec.mesh.vertices.size(), spec.mesh.triangles.size(), glb.size(), glb_ms, png.size(), preview_ms,
                ok ? "equal" : "FAILED", read_ms);
    return ok ? 0 : 1;
}

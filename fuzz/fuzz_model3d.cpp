// 3D model readers on arbitrary bytes. The first byte chooses:
//   0: the bytes as a model part; a model description read from it rebuilds
//      exactly those bytes;
//   1: the bytes as JSON text of a model description: a valid one builds a model
//      part that reads back to it, and draws a small preview;
//   2: the bytes as the `a:graphic` element of a 3D model drawing in a fixed
//      package holding one model part and its preview, read with a budget
//      of 1,000,000 units that is never overdrawn.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "docx/model3d/glb.h"
#include "docx/model3d/graphic_frame.h"
#include "docx/model3d/preview.h"
#include "docx/xml.h"

using namespace tressel::docx;

static void check(bool ok) {
    if (!ok) std::abort();
}

namespace {

struct Package {
    PartMap parts;
    ContentTypes types;
    std::vector<Relationship> rels;
};

const Package& fixed_package() {
    static const Package pkg = [] {
        Package p;
        Model3dSpec s;
        s.mesh.vertices = {{0, 0, 0}, {0.9f, 0, 0}, {0, 0.9f, 0}, {0, 0, 0.9f}};
        s.mesh.triangles = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
        s.rotation = {20, 30, 10};
        s.color = {200, 60, 30};
        uint64_t budget = kModel3dPreviewBudget;
        auto glb = build_model3d_glb(s);
        auto png = render_model3d_preview(s, 40, 30, budget, PreviewShading::Standard);
        check(glb && png);
        p.parts.insert("word/media/model3d1.glb", std::make_shared<const std::vector<uint8_t>>(*glb));
        p.parts.insert("word/media/image1.png", std::make_shared<const std::vector<uint8_t>>(*png));
        p.types.defaults["glb"] = std::string(kModel3dContentType);
        p.types.defaults["png"] = "image/png";
        p.rels = {{"rId7", std::string(kModel3dRelationshipType), "word/media/model3d1.glb", false},
                  {"rId8", std::string(rel_type::kImage), "word/media/image1.png", false}};
        return p;
    }();
    return pkg;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t mode = data[0] % 3;
    const std::span<const uint8_t> rest(data + 1, size - 1);
    const std::string_view text(reinterpret_cast<const char*>(rest.data()), rest.size());
    if (mode == 0) {
        if (auto spec = model3d_spec_from_glb(rest)) {
            auto again = build_model3d_glb(*spec);
            check(again && *again == std::vector<uint8_t>(rest.begin(), rest.end()));
        }
    } else if (mode == 1) {
        auto value = parse_model3d_json(text);
        if (!value) return 0;
        auto spec = model3d_spec_from_json(*value);
        if (!spec || validate_model3d_spec(*spec)) return 0;
        auto glb = build_model3d_glb(*spec);
        if (!glb) return 0;
        auto back = model3d_spec_from_glb(*glb);
        check(back && *back == *spec);
        uint64_t budget = 1'000'000;
        auto png = render_model3d_preview(*spec, 30, 20, budget, PreviewShading::Standard);
        check(png.has_value() || budget == 0 || png.error().text.starts_with("3D "));
    } else {
        auto root = read_xml_limited(text);
        if (!root) return 0;
        const Package& pkg = fixed_package();
        uint64_t budget = 1'000'000;
        auto r = read_model3d(*root, pkg.parts, pkg.rels, pkg.types, 40, 30, 0, false, false, budget);
        check(budget <= 1'000'000);
        if (r) check(r->spec.mesh.vertices.size() == 4);
    }
    return 0;
}

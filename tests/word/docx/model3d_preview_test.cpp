// The 3D model preview picture: its size, budgets, shading and raster, and
// that the PNG holds exactly the raster (decoded independently).
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/model3d_fixtures.h"

#include "doc/json.h"
#include "docx/model3d/preview.h"
#include "support/temp_dir.h"

namespace tressel::docx {
namespace {

namespace fs = std::filesystem;

// A right triangle in the z = 0 plane with unit legs along x and y. In the order 0, 1, 2 its
// normal is +z; `reversed` swaps the last two indices, which keeps the shape and flips the normal.
Model3dSpec facing_triangle(doc::Rgb color, bool reversed = false) {
    Model3dSpec s;
    s.mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    s.mesh.triangles = {reversed ? std::array<uint32_t, 3>{0, 2, 1} : std::array<uint32_t, 3>{0, 1, 2}};
    s.color = color;
    return s;
}


// The size check does not stop the test, so the empty case still needs a colour to return instead
// of indexing an empty vector.
std::array<uint8_t, 3> color_of(const Model3dSpec& s, PreviewShading shading) {
    auto t = project_model3d_triangles(s, 512, 512, shading);
    EXPECT_EQ(t.size(), 1u);
    return t.empty() ? std::array<uint8_t, 3>{} : t[0].color;
}

// The longer side gets 512 pixels and the other follows in proportion: 400 by 100 gives 512 * 100
// / 400 = 128. For 4000 by 1 the share is 0.128 pixels, which is raised to 1.
TEST(Model3dPreview, PictureSizeFollowsTheFrame) {
    struct Case {
        float w, h;
        uint32_t pw, ph;
    };
    const Case cases[] = {{100, 100, 512, 512}, {400, 100, 512, 128}, {4000, 1, 512, 1}, {50, 200, 128, 512}};
    for (const Case& c : cases) {
        // Set anew for each case, because the call lowers the counter it is given.
        uint64_t budget = kModel3dPreviewBudget;
        auto img = render_model3d_raster(testing::model3d_tetrahedron(), c.w, c.h, budget, PreviewShading::Standard);
        ASSERT_TRUE(img) << c.w << " " << fmt_docx_error(img.error());
        EXPECT_EQ(img->width, c.pw) << c.w;
        EXPECT_EQ(img->height, c.ph) << c.w;
    }
}

TEST(Model3dPreview, BudgetIsChargedAndEmptied) {
    // The picture's own pixels are charged first.
    uint64_t budget = 262'143;
    // A 100 by 100 frame makes a 512 by 512 picture of 262,144 pixels, so this budget is one
    // short.
    auto r = render_model3d_preview(testing::model3d_tetrahedron(), 100, 100, budget, PreviewShading::Standard);
    ASSERT_FALSE(r);
    EXPECT_EQ(fmt_docx_error(r.error()), "limit exceeded: 3D preview exceeds its raster work budget");
    // A refused charge leaves zero and not the remainder, so later work on the same counter is
    // refused too.
    EXPECT_EQ(budget, 0u);
    // Exactly enough for the picture passes that charge: an all-collinear
    // mesh then fails for its faces, not for the budget.
    Model3dSpec collinear;
    // Three distinct vertices on the x axis, all inside the unit sphere: the mesh is valid by its
    // indices and fails only because its face has no area.
    collinear.mesh.vertices = {{0, 0, 0}, {0.5f, 0, 0}, {1, 0, 0}};
    collinear.mesh.triangles = {{0, 1, 2}};
    budget = 262'144;
    r = render_model3d_preview(collinear, 100, 100, budget, PreviewShading::Standard);
    ASSERT_FALSE(r);
    EXPECT_EQ(fmt_docx_error(r.error()), "limit exceeded: 3D mesh has no visible nondegenerate faces");
    EXPECT_EQ(budget, 0u);
    // Too little for the triangles' boxes: emptied as well.
    budget = 262'144 + 10;
    // Ten units are left once the picture is paid for, fewer than the boxes of the tetrahedron's
    // faces need.
    r = render_model3d_preview(testing::model3d_tetrahedron(), 100, 100, budget, PreviewShading::Standard);
    ASSERT_FALSE(r);
    EXPECT_EQ(budget, 0u);
    // Enough: what is left is the budget less the picture and the boxes.
    budget = kModel3dPreviewBudget;
    ASSERT_TRUE(render_model3d_preview(testing::model3d_tetrahedron(), 100, 100, budget, PreviewShading::Standard));
    EXPECT_LT(budget, kModel3dPreviewBudget - 262'144);
    // Four faces, each with a box no larger than the picture, cost at most four pictures more;
    // with the picture itself that makes five.
    EXPECT_GT(budget, kModel3dPreviewBudget - 262'144 * 5);

    uint64_t counter = 10;
    // A charge equal to the counter is granted and leaves zero; the refused one below also ends at
    // zero, so only the return value tells them apart.
    EXPECT_TRUE(charge_raster_budget(counter, 10));
    EXPECT_EQ(counter, 0u);
    counter = 9;
    EXPECT_FALSE(charge_raster_budget(counter, 10));
    EXPECT_EQ(counter, 0u);
}

TEST(Model3dPreview, ShadingOfAFaceTowardsTheViewer) {
    using C = std::array<uint8_t, 3>;
    // Black does not stay black, so this shading adds light and does not merely scale the colour.
    // The parentheses around `C{...}` keep the macro from splitting its argument at the commas.
    EXPECT_EQ(color_of(facing_triangle({0, 0, 0}), PreviewShading::Standard), (C{48, 47, 46}));
    EXPECT_EQ(color_of(facing_triangle({255, 255, 255}), PreviewShading::Standard), (C{244, 243, 242}));
    // The normal is turned to the viewer before lighting: winding does not matter.
    EXPECT_EQ(color_of(facing_triangle({255, 255, 255}, true), PreviewShading::Standard), (C{244, 243, 242}));
    EXPECT_EQ(color_of(facing_triangle({90, 140, 20}), PreviewShading::Standard),
              color_of(facing_triangle({90, 140, 20}, true), PreviewShading::Standard));
    // The plain shading is not turned: the back of a face is darker.
    EXPECT_EQ(color_of(facing_triangle({255, 255, 255}), PreviewShading::Plain), (C{180, 180, 180}));
    // Only the index order differs from the check before, so the drop from 180 to 89 comes from
    // the direction of the normal alone.
    EXPECT_EQ(color_of(facing_triangle({255, 255, 255}, true), PreviewShading::Plain), (C{89, 89, 89}));
}

TEST(Model3dPreview, ProjectionAndDepthOrder) {
    // A side of 0 or of 4,001 pixels is refused, and the empty list is the only sign of it.
    EXPECT_TRUE(project_model3d_triangles(testing::model3d_tetrahedron(), 0, 10, PreviewShading::Standard).empty());
    EXPECT_TRUE(project_model3d_triangles(testing::model3d_tetrahedron(), 4001, 10, PreviewShading::Standard).empty());
    auto t = project_model3d_triangles(testing::model3d_tetrahedron(), 512, 512, PreviewShading::Standard);
    ASSERT_EQ(t.size(), 4u);
    // Comparing neighbours is enough to show the whole list is sorted; equal depths are allowed.
    for (size_t i = 1; i < t.size(); ++i) EXPECT_LE(t[i - 1].mean_depth, t[i].mean_depth);
    // The unit sphere fills a circle of diameter 512 / 1.2 in the middle.
    auto one = project_model3d_triangles(facing_triangle({}), 512, 512, PreviewShading::Plain);
    ASSERT_EQ(one.size(), 1u);
    // The origin lands in the middle, and one unit is 512 / 2.4 = 213.33 pixels. So (1, 0, 0) has
    // x = 469.33, and (0, 1, 0) has y = 42.67, because rows count downwards while the mesh's y
    // points up.
    EXPECT_FLOAT_EQ(one[0].points[0][0], 256);
    EXPECT_FLOAT_EQ(one[0].points[1][0], 256 + 512 / 2.4f);
    EXPECT_FLOAT_EQ(one[0].points[2][1], 256 - 512 / 2.4f);
}

TEST(Model3dPreview, RasterCoversTheFaceOnly) {
    uint64_t budget = kModel3dPreviewBudget;
    auto img = render_model3d_raster(facing_triangle({255, 255, 255}), 100, 100, budget, PreviewShading::Standard);
    ASSERT_TRUE(img);
    size_t covered = 0;
    for (size_t i = 0; i < img->pixels.size(); i += 4) {
        const uint8_t* p = img->pixels.data() + i;
        // Pixels are four bytes, RGBA. A pixel is either fully opaque or zero in all four bytes,
        // so partly covered edges are not blended.
        if (p[3] == 255) {
            ++covered;
            EXPECT_EQ(p[0], 244);
        } else {
            ASSERT_EQ(p[0] | p[1] | p[2] | p[3], 0) << i / 4;
        }
    }
    // A right triangle with legs of 512 / 2.4 pixels.
    const double area = 0.5 * (512 / 2.4) * (512 / 2.4);
    // The area is about 22,756 pixels; the two percent, some 455, allow for pixels cut by the
    // edges.
    EXPECT_NEAR(static_cast<double>(covered), area, area * 0.02);
    // Pixel (256.5, 255.5) is inside, (255, 255) outside.
    EXPECT_EQ(img->pixels[(255 * 512 + 257) * 4 + 3], 255);
    // The index is (row * width + column) * 4, plus 3 for alpha. Column 254 lies left of the
    // upright leg at x = 256.
    EXPECT_EQ(img->pixels[(255 * 512 + 254) * 4 + 3], 0);
}

TEST(Model3dPreview, SameDescriptionSameBytes) {
    // One budget for each call, so that the amounts left can be compared as well as the bytes.
    uint64_t a = kModel3dPreviewBudget, b = kModel3dPreviewBudget;
    auto first = render_model3d_preview(testing::model3d_tetrahedron(), 300, 200, a, PreviewShading::Standard);
    auto second = render_model3d_preview(testing::model3d_tetrahedron(), 300, 200, b, PreviewShading::Standard);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, *second);
    EXPECT_EQ(a, b);
    uint64_t c = kModel3dPreviewBudget;
    auto plain = render_model3d_preview(testing::model3d_tetrahedron(), 300, 200, c, PreviewShading::Plain);
    ASSERT_TRUE(plain);
    // Without this, a renderer that ignored the shading argument would still pass.
    EXPECT_NE(*plain, *first);
}

// The preview's bytes are pinned: a reader recognises previews by them, so a
// change of the drawing or the encoder must be seen here.
TEST(Model3dPreview, PinnedBytes) {
    uint64_t budget = kModel3dPreviewBudget;
    auto png = render_model3d_preview(testing::model3d_tetrahedron(), 120, 90, budget, PreviewShading::Standard);
    ASSERT_TRUE(png);
    const std::string digest =
        doc::sha256_hex(std::string_view(reinterpret_cast<const char*>(png->data()), png->size()));
    // With a new digest, previews already stored in documents no longer match the drawing, and
    // their models then read as the fallback picture.
    EXPECT_EQ(digest, "0227b0202d1590a9d5a97f3c98918d22a5534d6be76141eb2eaa97bfb5d61ea2") << png->size() << " bytes";
}

TEST(Model3dPreview, PngHoldsTheRaster) {
    if (std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3-pil";
    // Both calls below draw on this one counter, hence twice the usual amount.
    uint64_t budget = kModel3dPreviewBudget * 2;
    auto raster = render_model3d_raster(testing::model3d_tetrahedron(), 200, 150, budget, PreviewShading::Standard);
    auto png = render_model3d_preview(testing::model3d_tetrahedron(), 200, 150, budget, PreviewShading::Standard);
    ASSERT_TRUE(raster && png);
    // The process id keeps test processes running at the same time from sharing a file.
    const fs::path file = ::drel::testing::temp_root() / ("model3d-preview-" + std::to_string(::getpid()) + ".png");
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before Python opens it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    const std::string cmd = "/usr/bin/python3 -c \"import sys,hashlib; from PIL import Image; im=Image.open(sys.argv[1]); "
                            "print(im.mode, im.size[0], im.size[1], hashlib.sha256(im.tobytes()).hexdigest())\" '" +
                            file.string() + "'";
    std::string out;
    // If the command cannot start, `out` stays empty and the comparison below fails.
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    fs::remove(file);
    const std::string raw(reinterpret_cast<const char*>(raster->pixels.data()), raster->pixels.size());
    // A 200 by 150 frame gives "RGBA 512 384" and the digest of the pixels; the newline is the one
    // Python's print adds and `fgets` keeps.
    EXPECT_EQ(out, "RGBA " + std::to_string(raster->width) + " " + std::to_string(raster->height) + " " +
                       doc::sha256_hex(raw) + "\n");
}

}  // namespace
}  // namespace tressel::docx

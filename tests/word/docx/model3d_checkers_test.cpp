// Model parts checked by tools that know nothing of our writer: the pinned
// glTF validator (no error or warning) and assimp (the vertex count and the
// bounds as written), over the goldens and random meshes.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docx/model3d/glb.h"
#include "support/model3d_fixtures.h"
#include "support/temp_dir.h"

namespace tressel::docx {
namespace {

namespace fs = std::filesystem;

// Writes a set of models as binary glTF files and has outside programs read them back. The fixture
// creates the files anew before each test and deletes them afterwards. Each sample carries a
// vertex count and bounds taken from the bytes of the file, not from the mesh it was built from,
// so a tool's figures are compared with what was really written. Every tool runs through the
// shell, and a test whose tool is absent is skipped.
std::string command_output(const std::string& cmd, int* status = nullptr) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    // pclose gives the wait status, not the plain exit code. The callers compare it only with 0,
    // which means a normal exit with code 0.
    const int rc = pclose(p);
    if (status) *status = rc;
    return out;
}

fs::path validator_script() { return fs::path(DREL_SOURCE_DIR) / "tests" / "tools" / "gltf" / "check_glb.js"; }

bool validator_installed() {
    return fs::exists(fs::path(DREL_SOURCE_DIR) / "tests" / "tools" / "gltf" / "node_modules" / "gltf-validator") &&
           std::system("command -v node >/dev/null 2>&1") == 0;
}


struct Written {
    fs::path file;
    size_t vertices = 0;  // three per kept face
    std::array<float, 3> min{}, max{};
};

// The goldens and 100 random meshes as files in a fresh folder.
std::vector<Written> write_samples(const fs::path& dir) {
    std::vector<Model3dSpec> specs;
    Model3dSpec tri;
    tri.mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    tri.mesh.triangles = {{0, 1, 2}};
    tri.color = {10, 10, 10};
    specs.push_back(tri);
    Model3dSpec tet;
    tet.mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    tet.mesh.triangles = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    tet.color = {255, 255, 255};
    specs.push_back(tet);
    // The fixed seed gives the same random meshes on each run, so a failure can be repeated.
    std::mt19937 rng(44);
    while (specs.size() < 102) specs.push_back(testing::model3d_random(rng, 202, 400));

    std::vector<Written> out;
    for (size_t i = 0; i < specs.size(); ++i) {
        auto glb = build_model3d_glb(specs[i]);
        // A mesh the builder refuses is left out, so file numbers can have gaps. SetUp asks for at
        // least 100 files, which allows two refusals among the 102 specs.
        if (!glb) continue;
        Written w;
        w.file = dir / ("model" + std::to_string(i) + ".glb");
        std::ofstream(w.file, std::ios::binary)
            .write(reinterpret_cast<const char*>(glb->data()), static_cast<std::streamsize>(glb->size()));
        // The GLB header takes 12 bytes and is followed by the JSON chunk's length. The JSON text
        // starts at 20, and the binary chunk has 8 header bytes of its own, so a JSON of 1000
        // bytes puts the binary data at 1028.
        uint32_t json_len = 0;
        std::memcpy(&json_len, glb->data() + 12, 4);
        const size_t bin = 28 + json_len;
        // Each vertex takes 24 bytes, 12 of them its position, so 72 bytes of binary data mean 3
        // vertices. All positions stand together at the front, which is why the loop below steps
        // by 12 and not by 24.
        w.vertices = (glb->size() - bin) / 24;
        w.min = {1e30f, 1e30f, 1e30f};
        w.max = {-1e30f, -1e30f, -1e30f};
        for (size_t v = 0; v < w.vertices; ++v)
            for (size_t c = 0; c < 3; ++c) {
                float f = 0;
                std::memcpy(&f, glb->data() + bin + v * 12 + c * 4, 4);
                w.min[c] = std::min(w.min[c], f);
                w.max[c] = std::max(w.max[c], f);
            }
        out.push_back(w);
    }
    return out;
}

struct Samples : ::testing::Test {
    fs::path dir = ::drel::testing::temp_root() / ("tressel-glb-" + std::to_string(::getpid()));
    std::vector<Written> files;
    void SetUp() override {
        // A folder left by an earlier process with the same id would mix old models with the new
        // ones.
        fs::remove_all(dir);
        fs::create_directories(dir);
        files = write_samples(dir);
        ASSERT_GE(files.size(), 100u);
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(Samples, GltfValidatorFindsNothing) {
    if (!validator_installed()) GTEST_SKIP() << "the pinned glTF validator is not installed (scripts/setup)";
    std::string cmd = "node '" + validator_script().string() + "'";
    for (const Written& w : files) cmd += " '" + w.file.string() + "'";
    int status = 0;
    // Error output is joined to the normal output so that it shows up in the failure messages.
    const std::string out = command_output(cmd + " 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    std::istringstream lines(out);
    std::string name, codes;
    int errors = -1, warnings = -1, infos = -1;
    size_t seen = 0;
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        codes.clear();
        fields >> name >> errors >> warnings >> infos >> codes;
        EXPECT_EQ(errors, 0) << line;
        EXPECT_EQ(warnings, 0) << line;
        ++seen;
    }
    // One line per file is expected, so a file passed over or a stray line of output changes the
    // count and fails here.
    EXPECT_EQ(seen, files.size()) << out;
}

TEST_F(Samples, AssimpReadsTheVerticesAndBounds) {
    if (std::system("command -v assimp >/dev/null 2>&1") != 0) GTEST_SKIP() << "no assimp (assimp-utils)";
    for (const Written& w : files) {
        int status = 0;
        // The -r switch imports without post-processing. Otherwise equal vertices could be merged
        // and the count would no longer be three per face.
        const std::string out = command_output("assimp info '" + w.file.string() + "' -r 2>&1", &status);
        ASSERT_EQ(status, 0) << out;
        // "Vertices:", "Faces:" and the bounds of the raw scene summary.
        const auto number_after = [&out](std::string_view label) -> std::string {
            const size_t at = out.find(label);
            // A missing label gives empty text, which equals no number, so the comparison fails
            // and does not pass unnoticed.
            if (at == std::string::npos) return "";
            size_t b = out.find_first_not_of(" \t", at + label.size());
            size_t e = out.find_first_of("\r\n", b);
            return out.substr(b, e - b);
        };
        EXPECT_EQ(number_after("Vertices:"), std::to_string(w.vertices)) << w.file << "\n" << out;
        EXPECT_EQ(number_after("Faces:"), std::to_string(w.vertices / 3)) << w.file;
        char expect_min[128], expect_max[128];
        // The bounds are compared as text with six decimals: a corner at 1, 1, 0 is looked up as
        // (1.000000 1.000000 0.000000).
        std::snprintf(expect_min, sizeof expect_min, "(%f %f %f)", w.min[0], w.min[1], w.min[2]);
        std::snprintf(expect_max, sizeof expect_max, "(%f %f %f)", w.max[0], w.max[1], w.max[2]);
        EXPECT_NE(out.find(expect_min), std::string::npos) << expect_min << "\n" << out;
        EXPECT_NE(out.find(expect_max), std::string::npos) << expect_max << "\n" << out;
    }
}

}  // namespace
}  // namespace tressel::docx

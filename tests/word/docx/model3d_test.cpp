// 3D model descriptions: validation, the JSON form, rotation, frame
// sizes, and the binary glTF model part with its exact read-back.
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "doc/json.h"
#include "docx/model3d/glb.h"
#include "docx/model3d/model3d_spec.h"
#include "support/model3d_fixtures.h"

namespace tressel::docx {
namespace {

using Vertices = std::vector<std::array<float, 3>>;
using Triangles = std::vector<std::array<uint32_t, 3>>;

// Nothing is checked here, so the tests can also build descriptions that validation must refuse.
Model3dSpec make_spec(Vertices v, Triangles t, std::array<float, 3> rotation = {}, doc::Rgb color = {}) {
    Model3dSpec s;
    s.mesh.vertices = std::move(v);
    s.mesh.triangles = std::move(t);
    s.rotation = rotation;
    s.color = color;
    return s;
}

// Colour 10 lies on the straight part of the sRGB curve, which gives the golden test a factor that
// is a plain division.
Model3dSpec triangle_spec() { return make_spec({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, {}, {10, 10, 10}); }

// The faces are wound so that their normals point outwards: {0, 2, 1} faces -z and {1, 2, 3} faces
// away from the origin.
Model3dSpec tetrahedron_spec() {
    return make_spec({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}}, {},
                     {255, 255, 255});
}

// All vertices sit at the origin, so the face has no area; validation looks at counts, ranges and
// indices and still accepts it. `n` must be at least 3 for the indices to exist.
Model3dSpec many_vertices(size_t n) {
    Vertices v(n, {0, 0, 0});
    return make_spec(v, {{0, 1, 2}});
}

// The validator returns a message when it refuses and nothing when it accepts; the empty string
// stands for acceptance, so one column of a case table covers both.
std::string validation(const Model3dSpec& s) {
    auto r = validate_model3d_spec(s);
    return r ? std::string(*r) : "";
}

// The messages are compared word for word, here and, behind a "limit exceeded: " prefix, in the
// errors of the GLB builder.
constexpr const char* kLimit = "3D mesh exceeds the vertex or triangle limit";
constexpr const char* kRotation = "3D rotation must be between -360 and 360 degrees";
constexpr const char* kVertex = "3D vertices must be finite and inside the unit sphere";
// Also the message for an index used twice in one triangle, even when each index exists.
constexpr const char* kTriangle = "3D triangle references an invalid vertex";

// Counts come first, then rotation, vertices and triangles. A description with two faults must
// give the message of the earlier check, which the "before" cases show.
TEST(Model3dSpec, ValidationChecksInOrder) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Vertices three = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    struct Case {
        const char* name;
        Model3dSpec spec;
        const char* expected;
    };
    Model3dSpec too_many = many_vertices(5'000);
    // A second fault on purpose: with 5,000 vertices the limit message must win over the rotation
    // message.
    too_many.rotation = {400, 0, 0};
    Triangles many_triangles(8'193, {0, 1, 2});
    // The sphere is tested by squared length, with a little slack: 1.00005 passes, while (0.6,
    // 0.6, 0.6) gives 1.08 and fails although each coordinate is below 1. 360.00003 is the next
    // float after 360. NaN compares false with both bounds, so a check that only looked for values
    // outside the range would let it through.
    const Case cases[] = {
        {"smallest", make_spec(three, {{0, 1, 2}}), ""},
        {"two vertices", make_spec({{0, 0, 0}, {1, 0, 0}}, {{0, 1, 0}}), kLimit},
        {"no triangles", make_spec(three, {}), kLimit},
        {"4,096 vertices", many_vertices(4'096), ""},
        {"4,097 vertices", many_vertices(4'097), kLimit},
        {"8,192 triangles", make_spec(three, Triangles(8'192, {0, 1, 2})), ""},
        {"8,193 triangles", make_spec(three, many_triangles), kLimit},
        {"limit before rotation", too_many, kLimit},
        {"rotation -360 and 360", make_spec(three, {{0, 1, 2}}, {-360, 360, 0}), ""},
        {"rotation 360.00003", make_spec(three, {{0, 1, 2}}, {0, 360.00003f, 0}), kRotation},
        {"rotation infinite", make_spec(three, {{0, 1, 2}}, {0, 0, inf}), kRotation},
        {"rotation NaN", make_spec(three, {{0, 1, 2}}, {nan, 0, 0}), kRotation},
        {"rotation before vertices", make_spec({{2, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, {500, 0, 0}), kRotation},
        {"vertex (0.6, 0.6, 0.6)", make_spec({{0.6f, 0.6f, 0.6f}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}), kVertex},
        {"squared length 1.00005", make_spec({{std::sqrt(1.00005f), 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}), ""},
        {"vertex NaN", make_spec({{nan, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}), kVertex},
        {"vertex before triangle", make_spec({{1, 1, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}}), kVertex},
        {"triangle [0, 0, 1]", make_spec(three, {{0, 0, 1}}), kTriangle},
        {"triangle [0, 1, 1]", make_spec(three, {{0, 1, 1}}), kTriangle},
        {"triangle [1, 0, 1]", make_spec(three, {{1, 0, 1}}), kTriangle},
        {"triangle [0, 1, 3]", make_spec(three, {{0, 1, 3}}), kTriangle},
    };
    for (const Case& c : cases) EXPECT_EQ(validation(c.spec), c.expected) << c.name;
}

TEST(Model3dSpec, JsonFormReadsBack) {
    const Model3dSpec s = make_spec({{0.5f, -0.25f, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, {0, 90, -45}, {1, 2, 3});
    const std::string text = doc::to_json_text(model3d_spec_to_json(s));
    // Keys come out in alphabetical order and whole floats keep their ".0". The fractions used are
    // exact in binary, so their texts are short.
    EXPECT_EQ(text,
              R"({"color":[1,2,3],"mesh":{"triangles":[[0,1,2]],"vertices":[[0.5,-0.25,0.0],[1.0,0.0,0.0],[0.0,1.0,0.0]]},)"
              R"("rotation":[0.0,90.0,-45.0]})");
    auto parsed = parse_model3d_json(text);
    ASSERT_TRUE(parsed);
    // A refused conversion holds no value and compares unequal to `s`, so this checks success and
    // content at once.
    EXPECT_EQ(model3d_spec_from_json(*parsed), s);
}

TEST(Model3dSpec, JsonValuesAcceptedAndRefused) {
    const std::string mesh = R"("mesh":{"vertices":[[0,0,0],[1,0,0],[0,1,0]],"triangles":[[0,1,2]]})";
    struct Case {
        std::string text;
        bool accepted;
    };
    // Unknown keys are ignored, and a plain array is taken as the fields in the order mesh,
    // rotation, colour. Colours and indices must be written as integers, so 1.0 and 2.0 are
    // refused, as are wrong lengths and missing fields.
    const Case cases[] = {
        {"{" + mesh + R"(,"rotation":[0,90,0],"color":[1,2,3]})", true},
        {"{" + mesh + R"(,"rotation":[0,90,0],"color":[1,2,3],"extra":{"x":[1]}})", true},
        {R"([[[[0,0,0],[1,0,0],[0,1,0]],[[0,1,2]]],[0,0,0],[0,0,0]])", true},
        {"{" + mesh + R"(,"rotation":[0,0,0],"color":[256,0,0]})", false},
        {"{" + mesh + R"(,"rotation":[0,0,0],"color":[1.0,0,0]})", false},
        {"{" + mesh + R"(,"rotation":[0,0,0],"color":[-1,0,0]})", false},
        {"{" + mesh + R"(,"rotation":[0,0],"color":[0,0,0]})", false},
        {"{" + mesh + R"(,"rotation":[0,0,0,0],"color":[0,0,0]})", false},
        {"{" + mesh + R"(,"color":[0,0,0]})", false},
        {R"({"mesh":{"vertices":[[0,0,0],[1,0,0],[0,1,0]],"triangles":[[0,1,-2]]},"rotation":[0,0,0],"color":[0,0,0]})",
         false},
        {R"({"mesh":{"vertices":[[0,0,0],[1,0,0],[0,1,0]],"triangles":[[0,1,2.0]]},"rotation":[0,0,0],"color":[0,0,0]})",
         false},
        {R"({"mesh":{"vertices":[[0,0,0],[1,0,0],[0,1,"0"]],"triangles":[[0,1,2]]},"rotation":[0,0,0],"color":[0,0,0]})",
         false},
        {R"({"mesh":[[[0,0,0],[1,0,0],[0,1,0]]],"rotation":[0,0,0],"color":[0,0,0]})", false},
        {"[1,2]", false},
        {"7", false},
    };
    for (const Case& c : cases) {
        auto parsed = parse_model3d_json(c.text);
        // Even the refused texts are sound JSON: the refusal has to come from the conversion, not
        // from the parser.
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(model3d_spec_from_json(*parsed).has_value(), c.accepted) << c.text;
    }
    // Integers read as floats; a triangle index up to 4,294,967,295.
    auto spec = model3d_spec_from_json(*parse_model3d_json(
        R"({"mesh":{"vertices":[[0,0,0],[1,0,0],[0,1,0]],"triangles":[[0,1,4294967295]]},"rotation":[0,90,0],"color":[0,0,0]})"));
    // The index is far past the three vertices, yet the conversion takes it; comparing indices
    // with the vertex count is left to validation.
    ASSERT_TRUE(spec);
    EXPECT_EQ(spec->rotation, (std::array<float, 3>{0.0f, 90.0f, 0.0f}));
    EXPECT_EQ(spec->mesh.triangles[0][2], 4'294'967'295u);
    // A magnitude past the float range becomes infinite, for validation to refuse.
    spec = model3d_spec_from_json(*parse_model3d_json(
        R"({"mesh":{"vertices":[[0,0,0],[1,0,0],[0,1,0]],"triangles":[[0,1,2]]},"rotation":[1e300,0,0],"color":[0,0,0]})"));
    ASSERT_TRUE(spec);
    EXPECT_TRUE(std::isinf(spec->rotation[0]));
    EXPECT_EQ(validation(*spec), kRotation);
}

TEST(Model3dSpec, JsonTextCaps) {
    // nested(3) gives "[[[]]]". Sixteen levels are the most that parse.
    const auto nested = [](size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_TRUE(parse_model3d_json(nested(16)));
    EXPECT_FALSE(parse_model3d_json(nested(17)));
    // The depth has to be checked on the way down: a parser that first recursed to the bottom
    // could run out of stack here.
    EXPECT_FALSE(parse_model3d_json(nested(200'000)));
    const auto array_of = [](size_t n) {
        std::string s = "[";
        for (size_t i = 0; i < n; ++i) s += i ? ",0" : "0";
        return s + "]";
    };
    // The cap on one array equals the triangle limit, so the largest valid mesh still parses.
    EXPECT_TRUE(parse_model3d_json(array_of(8'192)));
    EXPECT_FALSE(parse_model3d_json(array_of(8'193)));
    // 65,536 values in all pass (the outer array, 8 arrays, 65,527 numbers), one more does not.
    const auto values = [&](size_t numbers) {
        std::string s = "[";
        size_t left = numbers;
        // The numbers are spread over eight arrays so that none passes the cap of 8,192. For
        // 65,527 numbers, seven arrays are full and the last holds 8,183.
        for (int i = 0; i < 8; ++i) {
            const size_t n = std::min<size_t>(left, 8'192);
            left -= n;
            if (i) s += ',';
            s += array_of(n);
        }
        return s + "]";
    };
    EXPECT_TRUE(parse_model3d_json(values(65'527)));
    // The last array holds 8,184 numbers, still within its own cap, so only the total of 65,537
    // values can cause the refusal.
    EXPECT_FALSE(parse_model3d_json(values(65'528)));
    EXPECT_TRUE(parse_model3d_json(" {\"a\":1} \t\r\n"));
    EXPECT_FALSE(parse_model3d_json("{\"a\":1} x"));
    EXPECT_FALSE(parse_model3d_json("{\"a\":1}{}"));
    // The byte 0xFF never occurs in UTF-8.
    EXPECT_FALSE(parse_model3d_json("\"\xff\""));
}

TEST(Model3dSpec, RotationAndFrame) {
    // A turn of 90 degrees about x takes (0, 1, 0) to (0, cos 90, sin 90) = (0, 0, 1). The checks
    // allow 1e-6 because the computed cosine is not exactly zero.
    Model3dSpec s = make_spec({{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 1, 2}}, {90, 0, 0});
    auto r = rotate_model3d_vertices(s);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_NEAR(r[0][0], 0, 1e-6);
    EXPECT_NEAR(r[0][1], 0, 1e-6);
    EXPECT_NEAR(r[0][2], 1, 1e-6);
    s.rotation = {400, 0, 0};
    // A rotation outside the limits gives an empty list, so a caller must not count on one result
    // for each vertex.
    EXPECT_TRUE(rotate_model3d_vertices(s).empty());

    // The smallest float above 4,000, so the limit is tested at its very edge.
    const float above_4000 = std::nextafter(4000.0f, 5000.0f);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float w, h;
        int64_t cx;  // 0: refused
        const char* error;
    };
    // One point is 12,700 EMU, so 4,000 points give 50,800,000. 0.00003 points are 0.381 EMU,
    // which rounds to 0 and is too small; 0.00004 are 0.508 and round to 1.
    const Case cases[] = {
        {4000, 10, 50'800'000, ""},
        {above_4000, 10, 0, "limit exceeded: 3D frame must be finite and within 4000 points"},
        {0, 10, 0, "limit exceeded: 3D frame must be finite and within 4000 points"},
        {-1, 10, 0, "limit exceeded: 3D frame must be finite and within 4000 points"},
        {inf, 10, 0, "limit exceeded: 3D frame must be finite and within 4000 points"},
        {nan, 10, 0, "limit exceeded: 3D frame must be finite and within 4000 points"},
        {10, nan, 0, "limit exceeded: 3D frame must be finite and within 4000 points"},
        {0.00003f, 10, 0, "limit exceeded: 3D frame is too small"},
        {0.00004f, 10, 1, ""},
        {100, 50, 1'270'000, ""},
    };
    for (const Case& c : cases) {
        auto f = check_model3d_frame(c.w, c.h);
        // Zero can mark refusal because an accepted frame is at least 1 EMU wide.
        if (c.cx == 0) {
            ASSERT_FALSE(f) << c.w;
            EXPECT_EQ(fmt_docx_error(f.error()), c.error) << c.w;
        } else {
            ASSERT_TRUE(f) << c.w;
            EXPECT_EQ(f->first, c.cx) << c.w;
        }
    }
    // The magnitude is capped at 14,400 points while the sign is kept, so -20,000 points become
    // -182,880,000 EMU.
    EXPECT_EQ(points_to_positive_emu(-20'000).first, -14'400 * 12'700);
    // NaN cannot be converted; the false beside the 0 tells it from a real zero.
    EXPECT_EQ(points_to_positive_emu(nan), (std::pair<int64_t, bool>{0, false}));
}

// The GLB's JSON text and binary chunk.
struct GlbParts {
    // Includes the spaces that pad the chunk, since the chunk's length counts them.
    std::string json;
    std::vector<uint8_t> bin;
};

// Copied with memcpy because the offset need not be aligned. The bytes are taken in the machine's
// own order, which must be little-endian to match GLB; four bytes must exist at `at`.
uint32_t u32_at(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// The text length stands at offset 12, after the 12-byte header, and the text starts at 20.
// Another 8-byte chunk header follows the text, so the binary data starts at 28 + j. Nothing is
// checked, so the input must be a complete GLB with these two chunks.
GlbParts split_glb(const std::vector<uint8_t>& glb) {
    const uint32_t j = u32_at(glb, 12);
    GlbParts p;
    p.json.assign(reinterpret_cast<const char*>(glb.data() + 20), j);
    p.bin.assign(glb.begin() + 28 + j, glb.end());
    return p;
}

// A GLB around another JSON text and the same binary chunk, every length mended.
std::vector<uint8_t> rewrap(const std::vector<uint8_t>& glb, std::string json) {
    const GlbParts p = split_glb(glb);
    while (json.size() % 4) json.push_back(' ');
    std::vector<uint8_t> out;
    // Writes the lowest byte first on any machine, as GLB requires.
    const auto put = [&out](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put(0x46546C67);
    put(2);
    // 28 is the 12-byte header plus two chunk headers of 8 bytes; for the single triangle, 28 +
    // 916 + 72 = 1,016. The JSON must already be padded at this point, or this length and the next
    // would be too small.
    put(static_cast<uint32_t>(28 + json.size() + p.bin.size()));
    put(static_cast<uint32_t>(json.size()));
    put(0x4E4F534A);
    out.insert(out.end(), json.begin(), json.end());
    put(static_cast<uint32_t>(p.bin.size()));
    put(0x004E4942);
    out.insert(out.end(), p.bin.begin(), p.bin.end());
    return out;
}

// The data holds all corner positions first and then all normals, three floats each.
std::vector<float> floats(const std::vector<uint8_t>& bin) {
    std::vector<float> f(bin.size() / 4);
    std::memcpy(f.data(), bin.data(), f.size() * 4);
    return f;
}

TEST(Model3dGlb, TriangleGolden) {
    auto glb = build_model3d_glb(triangle_spec());
    ASSERT_TRUE(glb) << fmt_docx_error(glb.error());
    EXPECT_EQ(glb->size(), 1'016u);
    const GlbParts p = split_glb(*glb);
    EXPECT_EQ(p.json.size(), 916u);
    // 916 is a multiple of four, so the text ends in its brace with no padding.
    EXPECT_EQ(p.json.back(), '}');
    EXPECT_EQ(p.bin.size(), 72u);
    const auto f = floats(p.bin);
    // Three positions, then the normal (0, 0, 1) once for each corner: 18 floats, 72 bytes.
    const std::vector<float> expected = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    EXPECT_EQ(f, expected);
    EXPECT_NE(p.json.find(R"("max":[1.0,1.0,0.0],"min":[0.0,0.0,0.0])"), std::string::npos) << p.json;
    // 10 / 255 / 12.92 = 0.00303527: the factor is linear light, not the sRGB value. The fourth
    // number is the opacity.
    EXPECT_NE(p.json.find(R"("baseColorFactor":[0.003035269835488375,0.003035269835488375,0.003035269835488375,1.0])"),
              std::string::npos)
        << p.json;
    EXPECT_EQ(p.json.substr(0, 14), R"({"accessors":[)");
    EXPECT_NE(p.json.find(R"("asset":{"generator":"MIRN WORD mesh 1","version":"2.0"})"), std::string::npos);
    // The description itself is stored in the file. It could not be rebuilt from the geometry,
    // where shared vertices are repeated and collinear faces are left out.
    EXPECT_NE(p.json.find(R"("extras":{"mirnModel3d":{"spec":{"color":[10,10,10],"mesh":{"triangles":[[0,1,2]],)"),
              std::string::npos);
    EXPECT_NE(p.json.find(R"("scene":0,"scenes":[{"nodes":[0]}]})"), std::string::npos);
}

TEST(Model3dGlb, TetrahedronGolden) {
    auto glb = build_model3d_glb(tetrahedron_spec());
    ASSERT_TRUE(glb);
    EXPECT_EQ(glb->size(), 1'228u);
    const GlbParts p = split_glb(*glb);
    EXPECT_EQ(p.json.size(), 912u);
    // Corners are not shared between faces, since each face has its own normal: 4 faces * 3
    // corners * 24 bytes = 288.
    EXPECT_EQ(p.bin.size(), 288u);
    EXPECT_NE(p.json.find(R"("baseColorFactor":[1.0,1.0,1.0,1.0])"), std::string::npos);
    EXPECT_NE(p.json.find(R"("count":12)"), std::string::npos);
}

TEST(Model3dGlb, NumberTexts) {
    struct Case {
        double v;
        const char* text;
    };
    // Plain decimals reach down to 0.00001 and up past 1.5e15; 1e-6 and 1e16 take an exponent. A
    // float is written with the digits of its double value, so 0.1f shows its rounding error.
    // Minus zero keeps its sign, and infinity becomes null, since JSON has no such number.
    const Case cases[] = {
        {0.5, "0.5"},
        {1, "1.0"},
        {100, "100.0"},
        {0.00001, "0.00001"},
        {0.000001, "1e-6"},
        {2.5e-7, "2.5e-7"},
        {1e16, "1e+16"},
        {1.5e15, "1500000000000000.0"},
        {static_cast<double>(0.1f), "0.10000000149011612"},
        {-0.0, "-0.0"},
        {0.0, "0.0"},
        {-3.25e20, "-3.25e+20"},
        {std::numeric_limits<double>::infinity(), "null"},
    };
    for (const Case& c : cases) {
        std::string out;
        doc::append_json_f64(out, c.v, doc::JsonExponentSign::Plus);
        EXPECT_EQ(out, c.text) << c.v;
    }
    // The word model's own text keeps its bare exponent.
    std::string out;
    doc::append_json_f64(out, 1e16);
    EXPECT_EQ(out, "1e16");
}

TEST(Model3dGlb, FacesNormalsAndFailures) {
    // Reversing a face reverses its normal.
    auto glb = build_model3d_glb(make_spec({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 2, 1}}));
    ASSERT_TRUE(glb);
    const auto f = floats(split_glb(*glb).bin);
    // Floats 0 to 8 are the positions, so 9 to 11 are the first normal and 11 is its z.
    EXPECT_EQ(f[11], -1.0f);
    // Collinear faces are dropped; none left fails.
    const Vertices line = {{0, 0, 0}, {0.5f, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // Vertices 0, 1 and 2 lie on the x axis; only a face that uses vertex 3 has an area.
    auto bad = build_model3d_glb(make_spec(line, {{0, 1, 2}}));
    ASSERT_FALSE(bad);
    EXPECT_EQ(fmt_docx_error(bad.error()), "limit exceeded: 3D mesh has no nondegenerate faces");
    // The first face is dropped without an error and {0, 2, 3} remains.
    auto one = build_model3d_glb(make_spec(line, {{0, 1, 2}, {0, 2, 3}}));
    ASSERT_TRUE(one);
    EXPECT_EQ(split_glb(*one).bin.size(), 72u);  // N = 3
    auto invalid = build_model3d_glb(make_spec(line, {{0, 1, 7}}));
    ASSERT_FALSE(invalid);
    // The builder validates first and passes on the validator's message, so a bad index is not
    // reported as a missing face.
    EXPECT_EQ(fmt_docx_error(invalid.error()), std::string("limit exceeded: ") + kTriangle);
    // Colours 1 to 10 lie on the linear segment; 0 and 255 are exact.
    auto dark = build_model3d_glb(make_spec({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, {}, {0, 1, 255}));
    ASSERT_TRUE(dark);
    std::string one_linear;
    // The sRGB curve is straight up to 0.04045: 10 / 255 = 0.0392 is below it, 11 / 255 = 0.0431
    // above. The expected number goes through the same formatter, so the texts can be compared
    // exactly.
    doc::append_json_f64(one_linear, (1 / 255.0) / 12.92, doc::JsonExponentSign::Plus);
    EXPECT_NE(split_glb(*dark).json.find("\"baseColorFactor\":[0.0," + one_linear + ",1.0,1.0]"), std::string::npos);
}

// About one description in fifty gets the largest vertex count and, drawn separately, about one in
// fifty the largest triangle count. That reaches the limits while most rounds stay small.
Model3dSpec random_spec(std::mt19937& rng) {
    const size_t vertices = rng() % 50 == 0 ? kModel3dMaxVertices : 64;
    const size_t triangles = rng() % 50 == 0 ? kModel3dMaxTriangles : 128;
    return testing::model3d_random(rng, vertices, triangles);
}

TEST(Model3dGlb, RandomSpecsReadBack) {
    std::mt19937 rng(20261219);
    size_t built = 0;
    for (int i = 0; i < 2'000; ++i) {
        const Model3dSpec s = random_spec(rng);
        // With validity settled here, a failed build below is not the fault of a malformed
        // description.
        ASSERT_FALSE(validate_model3d_spec(s)) << i;
        auto glb = build_model3d_glb(s);
        if (!glb) continue;
        ++built;
        auto back = model3d_spec_from_glb(*glb);
        ASSERT_TRUE(back) << i;
        // Equality is exact, so every float must survive being written as decimal text and read
        // again.
        EXPECT_EQ(*back, s) << i;
    }
    // Descriptions that cannot be built are skipped; this bound keeps the skips from emptying the
    // test.
    EXPECT_GT(built, 1'990u);
}

TEST(Model3dGlb, AnythingElseReadsAsNothing) {
    const auto glb = *build_model3d_glb(tetrahedron_spec());
    // The unchanged file must be accepted first, or the refusals below would prove nothing.
    ASSERT_TRUE(model3d_spec_from_glb(glb));
    // Any one byte changed, anywhere.
    for (size_t at = 0; at < glb.size(); at += 7) {
        auto changed = glb;
        // Flipping the lowest bit always gives a different byte. The step of 7 is odd, so the
        // changes fall on all four positions within a 32-bit word.
        changed[at] ^= 0x01;
        EXPECT_FALSE(model3d_spec_from_glb(changed)) << at;
    }
    auto longer = glb;
    longer.push_back(0);
    EXPECT_FALSE(model3d_spec_from_glb(longer));
    // Nineteen bytes end just before the JSON text would start at 20, so the reader must check the
    // size before it reads the chunk.
    EXPECT_FALSE(model3d_spec_from_glb(std::vector<uint8_t>(glb.begin(), glb.begin() + 19)));

    const std::string json = split_glb(glb).json;
    // The padding is taken off so that the replacements work on the bare text; `rewrap` pads it
    // again.
    std::string trimmed = json;
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
    // The same text rewrapped is accepted (the rewrap itself is sound).
    EXPECT_TRUE(model3d_spec_from_glb(rewrap(glb, trimmed)));
    // Changes the first match only and mends the lengths, so a refusal is due to the text and not
    // to a wrong size. The check that `from` was found catches a pattern that no longer fits the
    // written JSON.
    const auto replaced = [&](std::string_view from, std::string_view to) {
        std::string t = trimmed;
        const size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) t.replace(at, from.size(), to);
        return rewrap(glb, t);
    };
    EXPECT_FALSE(model3d_spec_from_glb(replaced("\"accessors\":[", "\"accessors\": [")));
    EXPECT_FALSE(model3d_spec_from_glb(replaced("MIRN WORD mesh 1", "MIRN WORD mesh 2")));
    // 1 and 1.0 are the same number, but the written text differs, and that is enough for a
    // refusal.
    EXPECT_FALSE(model3d_spec_from_glb(replaced("\"version\":1}", "\"version\":1.0}")));
    EXPECT_FALSE(model3d_spec_from_glb(replaced("\"extras\":{\"mirnModel3d\"", "\"extrax\":{\"mirnModel3d\"")));
    // Re-indented as a general writer would.
    auto parsed = parse_model3d_json(trimmed);
    ASSERT_TRUE(parsed);
    // The values are the same and only the layout differs: equal content is not enough, the text
    // has to be the one this writer produces.
    EXPECT_FALSE(model3d_spec_from_glb(rewrap(glb, parsed->dump(2))));
}

TEST(Model3dGlb, PaddingSpacesAreAccepted) {
    // A text one past a multiple of four gets three spaces.
    std::mt19937 rng(7);
    // The length of the text depends on the random numbers, so the loop searches until one needs
    // three spaces, as 917 characters padded to 920 would.
    bool seen = false;
    for (int i = 0; i < 200 && !seen; ++i) {
        const Model3dSpec s = random_spec(rng);
        auto glb = build_model3d_glb(s);
        if (!glb) continue;
        const std::string json = split_glb(*glb).json;
        if (json.size() < 3 || json.substr(json.size() - 3) != "   ") continue;
        seen = true;
        // The brace right before the three spaces shows that the padding is exactly three long.
        EXPECT_EQ(json[json.size() - 4], '}');
        EXPECT_TRUE(model3d_spec_from_glb(*glb));
    }
    // Fails when no such text turned up in 200 rounds, so the test cannot pass without having
    // checked one.
    EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace tressel::docx

/*
 * Builds a binary glTF file from a model description and recovers the description from such a
 * file. Writing turns the mesh into unshared triangle corners with face normals, describes them in
 * a JSON chunk that also carries the description, and appends the raw floats. Reading takes the
 * description out of that JSON, builds the file again and accepts it only if the bytes are
 * identical. The writer's output must therefore stay deterministic, and any change to it makes
 * files written before the change read back as none.
 */
#include "docx/model3d/glb.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace tressel::docx {

namespace {

// Magic and chunk types are numbers whose little-endian bytes spell the names: 0x46546C67 is
// written as 67 6C 54 46, "glTF".
constexpr uint32_t kMagic = 0x46546C67;      // "glTF"
constexpr uint32_t kJsonChunk = 0x4E4F534A;  // "JSON"
constexpr uint32_t kBinChunk = 0x004E4942;   // "BIN\0"
constexpr uint64_t kComponentFloat = 5126;
constexpr uint64_t kArrayBuffer = 34962;

// Writes the low byte first whatever the byte order of the host, as GLB requires.
void put_u32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Copies the bit pattern instead of converting the value, so the float reaches the file exactly.
void put_f32(std::vector<uint8_t>& out, float f) {
    uint32_t bits = 0;
    std::memcpy(&bits, &f, 4);
    put_u32(out, bits);
}

// Reads four bytes without a bounds check; the caller must have made sure that `at + 4` lies
// within the span. The casts keep the shift by 24 out of a signed int's sign bit.
uint32_t get_u32(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// An sRGB channel byte in linear light.
double srgb_to_linear(uint8_t c) {
    const double v = c / 255.0;
    // Bytes up to 10 take the straight segment (10/255 is about 0.039) and 11 upwards the power
    // curve; 0 gives 0 and 255 gives 1.
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

doc::Json vec3(const std::array<float, 3>& v) {
    return doc::Json::array({doc::json_f32(v[0]), doc::json_f32(v[1]), doc::json_f32(v[2])});
}

using Vec = std::array<float, 3>;

Vec sub(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

Vec cross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

}  // namespace

std::expected<std::vector<uint8_t>, DocxError> build_model3d_glb(const Model3dSpec& spec) {
    // Validation has to come first, because the loop below uses the triangles' vertex numbers as
    // indexes directly.
    if (auto bad = validate_model3d_spec(spec)) return std::unexpected(DocxError::limit_exceeded(std::string(*bad)));
    const auto rotated = rotate_model3d_vertices(spec);

    std::vector<Vec> positions;
    std::vector<Vec> normals;
    positions.reserve(spec.mesh.triangles.size() * 3);
    normals.reserve(spec.mesh.triangles.size() * 3);
    // Starting from infinities lets the first corner set both bounds.
    constexpr float inf = std::numeric_limits<float>::infinity();
    Vec lo{inf, inf, inf};
    Vec hi{-inf, -inf, -inf};
    for (const auto& t : spec.mesh.triangles) {
        const Vec& a = rotated[t[0]];
        const Vec& b = rotated[t[1]];
        const Vec& c = rotated[t[2]];
        // The corner order sets the direction: (0,0,0), (1,0,0), (0,1,0) gives the normal (0,0,1).
        // Its length is twice the triangle's area.
        const Vec n = cross(sub(b, a), sub(c, a));
        const float len = std::sqrt((n[0] * n[0] + n[1] * n[1]) + n[2] * n[2]);
        // Drops faces too thin to have a usable normal, before the division by `len`. Written as a
        // negated test so that a NaN length is dropped as well.
        if (!(len >= 1e-8f)) continue;
        const Vec unit{n[0] / len, n[1] / len, n[2] / len};
        // Corners are repeated for each face instead of being shared, since every corner must
        // carry its own face's normal for flat shading. The bounds cover only the faces kept.
        for (const Vec* p : {&a, &b, &c}) {
            positions.push_back(*p);
            for (size_t i = 0; i < 3; ++i) {
                lo[i] = std::min(lo[i], (*p)[i]);
                hi[i] = std::max(hi[i], (*p)[i]);
            }
            normals.push_back(unit);
        }
    }
    // Without this the accessor would get infinite bounds and a count of zero.
    if (positions.empty()) return std::unexpected(DocxError::limit_exceeded("3D mesh has no nondegenerate faces"));

    const uint64_t count = positions.size();
    // Three 4-byte floats make 12 bytes per corner. One triangle has a count of 3, so 36 bytes of
    // positions and 36 of normals.
    const uint64_t half = 12 * count;
    using doc::Json;
    using doc::json_f64;
    using doc::json_u64;
    // glTF requires `min` and `max` for positions, which is why the normals' accessor goes without
    // them.
    Json accessor0 = Json::object({{"bufferView", json_u64(0)},
                                   {"componentType", json_u64(kComponentFloat)},
                                   {"count", json_u64(count)},
                                   {"max", vec3(hi)},
                                   {"min", vec3(lo)},
                                   {"type", "VEC3"}});
    Json accessor1 = Json::object({{"bufferView", json_u64(1)},
                                   {"componentType", json_u64(kComponentFloat)},
                                   {"count", json_u64(count)},
                                   {"type", "VEC3"}});
    Json view0 = Json::object({{"buffer", json_u64(0)},
                               {"byteLength", json_u64(half)},
                               {"byteOffset", json_u64(0)},
                               {"target", json_u64(kArrayBuffer)}});
    Json view1 = Json::object({{"buffer", json_u64(0)},
                               {"byteLength", json_u64(half)},
                               {"byteOffset", json_u64(half)},
                               {"target", json_u64(kArrayBuffer)}});
    // The base colour factor is linear in glTF, so the sRGB bytes are converted; alpha stays 1.
    Json color = Json::array({json_f64(srgb_to_linear(spec.color.r)), json_f64(srgb_to_linear(spec.color.g)),
                              json_f64(srgb_to_linear(spec.color.b)), json_f64(1.0)});
    Json material = Json::object(
        {{"doubleSided", true},
         {"pbrMetallicRoughness", Json::object({{"baseColorFactor", std::move(color)},
                                                {"metallicFactor", json_f64(0.0)},
                                                {"roughnessFactor", json_f64(1.0)}})}});
    // Mode 4 is a plain triangle list. With no index accessor, each three corners in a row form
    // one face.
    Json primitive = Json::object({{"attributes", Json::object({{"NORMAL", json_u64(1)}, {"POSITION", json_u64(0)}})},
                                   {"material", json_u64(0)},
                                   {"mode", json_u64(4)}});
    Json document = Json::object();
    document["accessors"] = Json::array({std::move(accessor0), std::move(accessor1)});
    document["asset"] = Json::object({{"generator", std::string(kModel3dGenerator)}, {"version", "2.0"}});
    document["bufferViews"] = Json::array({std::move(view0), std::move(view1)});
    document["buffers"] = Json::array({Json::object({{"byteLength", json_u64(2 * half)}})});
    // This copy of the description is what `model3d_spec_from_glb` reads back; the mesh floats are
    // never turned back into a description.
    document["extras"] =
        Json::object({{"mirnModel3d", Json::object({{"spec", model3d_spec_to_json(spec)}, {"version", json_u64(1)}})}});
    document["materials"] = Json::array({std::move(material)});
    document["meshes"] = Json::array({Json::object({{"primitives", Json::array({std::move(primitive)})}})});
    document["nodes"] = Json::array({Json::object({{"mesh", json_u64(0)}})});
    document["scene"] = json_u64(0);
    document["scenes"] = Json::array({Json::object({{"nodes", Json::array({json_u64(0)})}})});

    // A GLB chunk must be a multiple of four bytes long, and JSON is padded with spaces: 301 bytes
    // become 304.
    std::string text;
    doc::write_json(text, document, doc::JsonExponentSign::Plus);
    while (text.size() % 4 != 0) text.push_back(' ');

    // At most 8,192 faces of 72 bytes and a JSON text of a few hundred
    // kilobytes: the sum cannot overflow.
    const uint64_t total = 28 + static_cast<uint64_t>(text.size()) + 2 * half;
    // The 28 bytes are the 12-byte file header and two 8-byte chunk headers. One face with 304
    // bytes of JSON gives 28 + 304 + 72 = 404. Passing this limit also means that the lengths
    // below fit 32 bits.
    if (total > kModel3dGlbMaxBytes)
        return std::unexpected(DocxError::limit_exceeded("3D model exceeds its GLB byte budget"));

    std::vector<uint8_t> out;
    out.reserve(total);
    put_u32(out, kMagic);
    put_u32(out, 2);
    put_u32(out, static_cast<uint32_t>(total));
    put_u32(out, static_cast<uint32_t>(text.size()));
    put_u32(out, kJsonChunk);
    out.insert(out.end(), text.begin(), text.end());
    put_u32(out, static_cast<uint32_t>(2 * half));
    put_u32(out, kBinChunk);
    // Positions must precede normals, because the second buffer view starts at `half`. The data is
    // 24 bytes per corner, so this chunk needs no padding.
    for (const Vec& p : positions)
        for (float f : p) put_f32(out, f);
    for (const Vec& n : normals)
        for (float f : n) put_f32(out, f);
    return out;
}

std::optional<Model3dSpec> model3d_spec_from_glb(std::span<const uint8_t> bytes) {
    // Twenty bytes hold the file header and the first chunk header, which covers the fixed offsets
    // read below.
    if (bytes.size() > kModel3dGlbMaxBytes || bytes.size() < 20) return std::nullopt;
    if (get_u32(bytes, 0) != kMagic || get_u32(bytes, 4) != 2 || get_u32(bytes, 8) != bytes.size())
        return std::nullopt;
    const uint64_t json_len = get_u32(bytes, 12);
    // The length is held in 64 bits, so adding 20 cannot wrap around before the comparison.
    if (json_len % 4 != 0 || get_u32(bytes, 16) != kJsonChunk || 20 + json_len > bytes.size()) return std::nullopt;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data() + 20), json_len);
    auto value = parse_model3d_json(text);
    if (!value || !value->is_object()) return std::nullopt;
    auto asset = value->find("asset");
    if (asset == value->end() || !asset->is_object()) return std::nullopt;
    auto generator = asset->find("generator");
    if (generator == asset->end() || !generator->is_string() || generator->get<std::string>() != kModel3dGenerator)
        return std::nullopt;
    auto extras = value->find("extras");
    if (extras == value->end() || !extras->is_object()) return std::nullopt;
    auto ours = extras->find("mirnModel3d");
    if (ours == extras->end() || !ours->is_object()) return std::nullopt;
    auto version = ours->find("version");
    if (version == ours->end() || !version->is_number_integer() || version->get<int64_t>() != 1) return std::nullopt;
    auto spec_value = ours->find("spec");
    if (spec_value == ours->end()) return std::nullopt;
    auto spec = model3d_spec_from_json(*spec_value);
    if (!spec) return std::nullopt;
    // The checks above only find a candidate. This comparison also covers the floats, the padding
    // and the order of the JSON, so one altered byte gives none.
    auto rebuilt = build_model3d_glb(*spec);
    if (!rebuilt || rebuilt->size() != bytes.size() || !std::equal(rebuilt->begin(), rebuilt->end(), bytes.begin()))
        return std::nullopt;
    return spec;
}

}  // namespace tressel::docx

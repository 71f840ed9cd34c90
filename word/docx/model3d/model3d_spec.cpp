/*
 * Reads a 3D model description from JSON, checks it, turns its vertices and converts its frame
 * size. Text goes through parse_model3d_json, which builds a capped value tree, and then
 * model3d_spec_from_json, which checks only shape and number types. Ranges and indices are left to
 * validate_model3d_spec, so a description that was merely read may still be unusable;
 * rotate_model3d_vertices runs that check itself and gives nothing on failure. The readers report
 * failure as an empty result, while the frame check returns an error.
 */
#include "docx/model3d/model3d_spec.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "doc/serialize.h"

namespace tressel::docx {

namespace {

// validate_model3d_spec hands out views of these literals, so its result stays valid after the
// description is gone.
constexpr std::string_view kLimitText = "3D mesh exceeds the vertex or triangle limit";
constexpr std::string_view kRotationText = "3D rotation must be between -360 and 360 degrees";
constexpr std::string_view kVertexText = "3D vertices must be finite and inside the unit sphere";
constexpr std::string_view kTriangleText = "3D triangle references an invalid vertex";

// A double as the nearest float; magnitudes past the float range become
// infinite (validation then refuses them) without an out-of-range cast.
float nearest_float(double d) {
    // Halfway between the largest float and the next power of two: from
    // here on, rounding to nearest gives infinity.
    constexpr double kOverflow = 0x1.ffffffp127;
    if (std::isnan(d)) return std::numeric_limits<float>::quiet_NaN();
    if (d >= kOverflow) return std::numeric_limits<float>::infinity();
    if (d <= -kOverflow) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(d);
}

// A JSON number as a float coordinate or angle; none for anything else.
std::optional<float> json_float(const doc::Json& v) {
    switch (v.type()) {
        // Every 64-bit integer lies within the float range, so these casts can only round:
        // 16777217 becomes 16777216.
        case doc::Json::value_t::number_unsigned:
            return static_cast<float>(v.get<uint64_t>());
        case doc::Json::value_t::number_integer:
            return static_cast<float>(v.get<int64_t>());
        case doc::Json::value_t::number_float:
            return nearest_float(v.get<double>());
        // Null lands here too, so a description whose non-finite floats were written as null
        // cannot be read back.
        default:
            return std::nullopt;
    }
}

// A non-negative JSON integer not above `max`.
std::optional<uint64_t> json_uint(const doc::Json& v, uint64_t max) {
    if (v.type() != doc::Json::value_t::number_unsigned) {
        // A tree built in code can hold a non-negative number in the signed type, so both integer
        // types are accepted. The sign is tested before the cast, since -1 would become 2^64 - 1.
        // A float such as 1.0 is refused even though it is whole.
        if (v.type() == doc::Json::value_t::number_integer && v.get<int64_t>() >= 0 &&
            static_cast<uint64_t>(v.get<int64_t>()) <= max)
            return static_cast<uint64_t>(v.get<int64_t>());
        return std::nullopt;
    }
    const uint64_t u = v.get<uint64_t>();
    if (u > max) return std::nullopt;
    return u;
}

// The three elements of a triple, or none unless it is an array of three.
const doc::Json::array_t* triple(const doc::Json& v) {
    const auto* a = v.get_ptr<const doc::Json::array_t*>();
    if (a == nullptr || a->size() != 3) return nullptr;
    return a;
}

// One bad element refuses the whole triple. An infinity produced by json_float still passes here
// and is caught only by validation.
std::optional<std::array<float, 3>> float_triple(const doc::Json& v) {
    const auto* a = triple(v);
    if (a == nullptr) return std::nullopt;
    std::array<float, 3> out{};
    for (size_t i = 0; i < 3; ++i) {
        auto f = json_float((*a)[i]);
        if (!f) return std::nullopt;
        out[i] = *f;
    }
    return out;
}

// The members of an object form, or of an array form of exactly
// names.size() elements, in the order of `names`; none otherwise.
template <size_t N>
std::optional<std::array<const doc::Json*, N>> members(const doc::Json& v, const std::array<std::string_view, N>& names) {
    std::array<const doc::Json*, N> out{};
    // Extra keys in an object are ignored, while an array must match in length. The pointers
    // returned point into `v`, so they are good only while it lives unchanged.
    if (const auto* o = v.get_ptr<const doc::Json::object_t*>()) {
        for (size_t i = 0; i < N; ++i) {
            auto it = o->find(std::string(names[i]));
            if (it == o->end()) return std::nullopt;
            out[i] = &it->second;
        }
        return out;
    }
    if (const auto* a = v.get_ptr<const doc::Json::array_t*>()) {
        if (a->size() != N) return std::nullopt;
        for (size_t i = 0; i < N; ++i) out[i] = &(*a)[i];
        return out;
    }
    return std::nullopt;
}

// Indices are not compared with the vertex count here, and neither list is held to the mesh
// limits; validate_model3d_spec does both.
std::optional<Mesh3d> mesh_from_json(const doc::Json& v) {
    auto m = members<2>(v, {"vertices", "triangles"});
    if (!m) return std::nullopt;
    const auto* verts = (*m)[0]->get_ptr<const doc::Json::array_t*>();
    const auto* tris = (*m)[1]->get_ptr<const doc::Json::array_t*>();
    if (verts == nullptr || tris == nullptr) return std::nullopt;
    Mesh3d mesh;
    mesh.vertices.reserve(verts->size());
    for (const auto& e : *verts) {
        auto p = float_triple(e);
        if (!p) return std::nullopt;
        mesh.vertices.push_back(*p);
    }
    mesh.triangles.reserve(tris->size());
    for (const auto& e : *tris) {
        const auto* a = triple(e);
        if (a == nullptr) return std::nullopt;
        std::array<uint32_t, 3> t{};
        for (size_t i = 0; i < 3; ++i) {
            // The bound is the largest 32-bit value, which keeps the narrowing cast below
            // lossless.
            auto u = json_uint((*a)[i], 4'294'967'295ull);
            if (!u) return std::nullopt;
            t[i] = static_cast<uint32_t>(*u);
        }
        mesh.triangles.push_back(t);
    }
    return mesh;
}

// Builds the value tree of a JSON text while holding it to the caps: a
// deep or huge text stops the parse where it crosses one, before the tree
// grows any further.
class CappedBuilder {
public:
    using Json = doc::Json;

    // Each callback returns whether parsing may go on; a false from any of them makes sax_parse
    // fail as a whole.
    bool null() { return add(Json(nullptr)); }
    bool boolean(bool v) { return add(Json(v)); }
    bool number_integer(Json::number_integer_t v) { return add(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return add(Json(v)); }
    bool number_float(Json::number_float_t v, const Json::string_t&) { return add(Json(v)); }
    bool string(Json::string_t& v) { return add(Json(std::move(v))); }
    bool binary(Json::binary_t&) { return false; }
    bool start_object(std::size_t) { return open(Json::object()); }
    // Held only until the member's value arrives. A nested object may overwrite it, because its
    // own slot was already made when it was opened.
    bool key(Json::string_t& k) {
        key_ = std::move(k);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    Json take() { return std::move(root_); }

private:
    // `value` points into the tree under construction. It stays valid because only the innermost
    // open container grows, and none of that container's children is open at the time.
    struct Open {
        Json* value;
        size_t elements = 0;
    };

    // Places a value where the parse stands; the new place when it is a container.
    Json* place(Json&& v) {
        // Containers count as values and keys do not, so [1,2] counts as three. The count comes
        // before the insertion, so the value that crosses the cap is never stored.
        if (++values_ > kModel3dJsonMaxValues) return nullptr;
        if (stack_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        Open& top = stack_.back();
        if (top.value->is_array()) {
            if (++top.elements > kModel3dJsonMaxArray) return nullptr;
            top.value->push_back(std::move(v));
            return &top.value->back();
        }
        // A repeated key finds its old slot and the last value wins, though each occurrence counts
        // towards the total. Objects have no size cap of their own.
        Json& slot = (*top.value)[key_];
        slot = std::move(v);
        return &slot;
    }
    bool add(Json&& v) { return place(std::move(v)) != nullptr; }
    bool open(Json&& v) {
        // Tested before placing, so a container nested one level past the cap never enters the
        // tree.
        if (stack_.size() >= kModel3dJsonMaxDepth) return false;
        Json* p = place(std::move(v));
        if (p == nullptr) return false;
        stack_.push_back(Open{p});
        return true;
    }
    bool close() {
        stack_.pop_back();
        return true;
    }

    Json root_;
    std::vector<Open> stack_;
    Json::string_t key_;
    size_t values_ = 0;
};

}  // namespace

std::optional<doc::Json> parse_model3d_json(std::string_view text) {
    CappedBuilder builder;
    // The last argument makes the parser demand the end of the input after the value. On failure
    // the partial tree is dropped with the builder.
    if (!doc::Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json, true))
        return std::nullopt;
    return builder.take();
}

// A returned value means failure, so callers treat a filled optional as the bad case.
std::optional<std::string_view> validate_model3d_spec(const Model3dSpec& spec) {
    const size_t nv = spec.mesh.vertices.size();
    const size_t nt = spec.mesh.triangles.size();
    if (nv < kModel3dMinVertices || nv > kModel3dMaxVertices || nt < kModel3dMinTriangles ||
        nt > kModel3dMaxTriangles)
        return kLimitText;
    // The finite test is needed because NaN compares false with 360 and would pass. Exactly 360
    // and -360 are accepted.
    for (float r : spec.rotation)
        if (!std::isfinite(r) || std::fabs(r) > 360.0f) return kRotationText;
    // Compared with the squared length, so it admits a radius of about 1.00005 and leaves room for
    // float rounding on vertices meant to lie on the sphere.
    const float limit = 1.0001f;
    for (const auto& v : spec.mesh.vertices) {
        if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2])) return kVertexText;
        const float len2 = (v[0] * v[0] + v[1] * v[1]) + v[2] * v[2];
        if (len2 > limit) return kVertexText;
    }
    for (const auto& t : spec.mesh.triangles) {
        // Three distinct indices may still name points on one line; such faces pass here and are
        // dropped during projection.
        if (t[0] == t[2] || t[0] == t[1] || t[1] == t[2]) return kTriangleText;
        if (t[0] >= nv || t[1] >= nv || t[2] >= nv) return kTriangleText;
    }
    return std::nullopt;
}

doc::Json model3d_spec_to_json(const Model3dSpec& spec) { return doc::serialize_model3d_spec(spec); }

std::optional<Model3dSpec> model3d_spec_from_json(const doc::Json& value) {
    // In the array form the order is mesh, rotation, colour, which is not the key order of the
    // written object.
    auto m = members<3>(value, {"mesh", "rotation", "color"});
    if (!m) return std::nullopt;
    auto mesh = mesh_from_json(*(*m)[0]);
    if (!mesh) return std::nullopt;
    auto rotation = float_triple(*(*m)[1]);
    if (!rotation) return std::nullopt;
    const auto* c = triple(*(*m)[2]);
    if (c == nullptr) return std::nullopt;
    std::array<uint8_t, 3> rgb{};
    for (size_t i = 0; i < 3; ++i) {
        auto u = json_uint((*c)[i], 255);
        if (!u) return std::nullopt;
        rgb[i] = static_cast<uint8_t>(*u);
    }
    Model3dSpec spec;
    spec.mesh = std::move(*mesh);
    spec.rotation = *rotation;
    spec.color = doc::Rgb{rgb[0], rgb[1], rgb[2]};
    return spec;
}

std::vector<std::array<float, 3>> rotate_model3d_vertices(const Model3dSpec& spec) {
    // Output keeps the count and order of the mesh vertices, so triangle indices apply to it
    // unchanged.
    if (validate_model3d_spec(spec)) return {};
    const float deg = 0.017453292f;
    const float a = spec.rotation[0] * deg;
    const float b = spec.rotation[1] * deg;
    const float c = spec.rotation[2] * deg;
    const float ca = std::cos(a), sa = std::sin(a);
    const float cb = std::cos(b), sb = std::sin(b);
    const float cc = std::cos(c), sc = std::sin(c);
    std::vector<std::array<float, 3>> out;
    out.reserve(spec.mesh.vertices.size());
    for (const auto& v : spec.mesh.vertices) {
        const float x = v[0], y = v[1], z = v[2];
        // Each turn uses the previous one's result, so the order matters. With rotation (90, 90,
        // 0), vertex (0, 1, 0) goes to about (0, 0, 1) and then to (1, 0, 0). The Z turn leaves
        // depth alone, hence z2 in the output.
        const float y1 = y * ca - z * sa;
        const float z1 = y * sa + z * ca;
        const float x2 = x * cb + z1 * sb;
        const float z2 = z1 * cb - x * sb;
        const float x3 = x2 * cc - y1 * sc;
        const float y3 = x2 * sc + y1 * cc;
        out.push_back({x3, y3, z2});
    }
    return out;
}

std::pair<int64_t, bool> points_to_positive_emu(float length_pt) {
    // NaN would pass through the clamp and make the integer cast undefined, so it is replaced
    // first.
    double pt = std::isfinite(length_pt) ? static_cast<double>(length_pt) : 0.0;
    pt = std::clamp(pt, -14'400.0, 14'400.0);
    // Within ±14,400 pt the product fits a 64-bit integer without saturating.
    const auto emu = static_cast<int64_t>(std::round(pt * 12'700.0));
    // A positive length can still round to zero: 0.00003 pt gives 0.381 and so 0, while 0.00004 pt
    // gives 0.508 and so 1.
    return {emu, emu >= 1};
}

std::expected<std::pair<int64_t, int64_t>, DocxError> check_model3d_frame(float width_pt, float height_pt) {
    const auto side_ok = [](float v) { return std::isfinite(v) && v > 0.0f && v <= kModel3dMaxFramePt; };
    if (!side_ok(width_pt) || !side_ok(height_pt))
        return std::unexpected(DocxError::limit_exceeded("3D frame must be finite and within 4000 points"));
    // Both sides are already within 4000 points, so the clamp inside the conversion has no effect
    // here. What can still fail is a tiny side that rounds to 0 EMU.
    const auto [cx, okx] = points_to_positive_emu(width_pt);
    const auto [cy, oky] = points_to_positive_emu(height_pt);
    if (!okx || !oky) return std::unexpected(DocxError::limit_exceeded("3D frame is too small"));
    return std::pair{cx, cy};
}

}  // namespace tressel::docx

/*
 * Turns word lengths into HWP counts and builds the shape component that carries an object's size,
 * rotation and flips. The scalar converters check finiteness and range before rounding, because
 * casting an out-of-range double to an integer is undefined. new_shape_component takes its size
 * and centre through them, then calls build_render_matrices, which reads the finished fields.
 * Errors pass up unchanged as code strings.
 */
#include "worker/word_to_hwp/lengths.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace mirn::word_to_hwp {

namespace {

std::unexpected<std::string> invalid_dimension() { return std::unexpected(std::string("INVALID_DIMENSION")); }

bool signed_length_fits(float pt) { return std::isfinite(pt) && std::fabs(pt) <= kLengthLimitPt; }

double hundredths(float pt) { return round_half_away(static_cast<double>(pt) * 100.0); }

// Shifting the bit pattern out from its lowest byte gives little-endian output whatever the host's
// byte order.
void append_f64(model::Bytes& out, double v) {
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

}  // namespace

double round_half_away(double v) { return std::round(v); }

std::expected<uint32_t, std::string> pt_to_hwpunit(float pt) {
    if (!std::isfinite(pt) || pt < 0.0f || pt > kLengthLimitPt) return invalid_dimension();
    const double v = hundredths(pt);
    // The limit check already keeps the count at or below 2,147,480,000, so the clamp changes no
    // value; −0.0 passes the check and casts to 0.
    return static_cast<uint32_t>(std::clamp(v, 0.0, 4294967295.0));
}

std::expected<int32_t, std::string> pt_to_signed_hwpunit(float pt) {
    if (!signed_length_fits(pt)) return invalid_dimension();
    return static_cast<int32_t>(std::clamp(hundredths(pt), -2147483648.0, 2147483647.0));
}

std::expected<int16_t, std::string> pt_to_hwpunit_i16(float pt) {
    if (!signed_length_fits(pt)) return invalid_dimension();
    const double v = hundredths(pt);
    // The range is tested after rounding: 327.67 pt gives 32,767 and fits, 327.68 pt gives 32,768
    // and fails.
    if (v < -32768.0 || v > 32767.0) return std::unexpected(std::string("DIMENSION_RANGE"));
    return static_cast<int16_t>(v);
}

std::expected<std::array<int16_t, 4>, std::string> margins_to_hwpunit_i16(const doc::Quad& margins) {
    std::array<int16_t, 4> word{};  // top, left, bottom, right
    for (size_t i = 0; i < 4; ++i) {
        const auto v = pt_to_hwpunit_i16(margins[i]);
        if (!v) return std::unexpected(v.error());
        word[i] = *v;
    }
    // Margins of 10, 20, 30 and 40 pt (top, left, bottom, right) come out as 2000, 4000, 1000,
    // 3000.
    return std::array<int16_t, 4>{word[1], word[3], word[0], word[2]};
}

void build_render_matrices(model::ShapeComponent& c) {
    const double tx = c.offset_x;
    const double ty = c.offset_y;
    // A zero original size gives scale 1, avoiding a division by zero.
    const double sx = c.org_width == 0 ? 1.0 : static_cast<double>(c.cur_width) / static_cast<double>(c.org_width);
    const double sy =
        c.org_height == 0 ? 1.0 : static_cast<double>(c.cur_height) / static_cast<double>(c.org_height);
    const double theta = static_cast<double>(c.rotation) * 3.141592653589793 / 180.0;
    const double s = std::sin(theta);
    const double co = std::cos(theta);
    const double cx = c.rotation_center_x;
    const double cy = c.rotation_center_y;

    model::Bytes bytes;
    bytes.reserve(146);
    bytes.push_back(1);
    bytes.push_back(0);
    const double neg_s = -s;  // sign flipped, so a zero sine gives −0.0
    // These offsets keep the centre fixed under rotation. With centre (500, 200) and 90°, they are
    // 700 and −300, and (500, 200) maps to (−200 + 700, 500 − 300), itself again.
    const double rot_e = (cx - co * cx) + s * cy;
    const double rot_f = (cy - s * cx) - co * cy;
    for (const double v : {1.0, 0.0, tx, 0.0, 1.0, ty, sx, 0.0, 0.0, 0.0, sy, 0.0, co, neg_s, rot_e, s, co, rot_f})
        append_f64(bytes, v);
    c.raw_matrix = std::move(bytes);

    const model::Matrix translation{1, 0, tx, 0, 1, ty};
    const model::Matrix scale{sx, 0, 0, 0, sy, 0};
    const model::Matrix rotation{co, neg_s, rot_e, s, co, rot_f};
    c.matrix = model::compose_shape_matrix(translation, {{scale, rotation}});
}

std::expected<model::ShapeComponent, std::string> new_shape_component(float width_pt, float height_pt,
                                                                     const doc::Float& placement) {
    const auto w = pt_to_hwpunit(width_pt);
    if (!w) return std::unexpected(w.error());
    const auto h = pt_to_hwpunit(height_pt);
    if (!h) return std::unexpected(h.error());
    int16_t rotation = 0;
    if (std::isfinite(placement.rot)) {
        // fmod keeps the sign, so −450° becomes −90°; 359.7° rounds to 360, not 0. A rotation that
        // is not finite stays 0.
        const float r = std::round(std::fmod(placement.rot, 360.0f));
        rotation = static_cast<int16_t>(std::clamp(r, -32768.0f, 32767.0f));
    }
    // The centre is rounded from half the points, not half the count: 0.25 pt is 25 units wide
    // with its centre at 13.
    const auto cx = pt_to_signed_hwpunit(width_pt * 0.5f);
    if (!cx) return std::unexpected(cx.error());
    const auto cy = pt_to_signed_hwpunit(height_pt * 0.5f);
    if (!cy) return std::unexpected(cy.error());

    model::ShapeComponent c;
    c.local_version = 1;
    c.org_width = c.cur_width = *w;
    c.org_height = c.cur_height = *h;
    c.rotation = rotation;
    c.rotation_center_x = *cx;
    c.rotation_center_y = *cy;
    c.horz_flip = placement.flip_h;
    c.vert_flip = placement.flip_v;
    c.flags = (placement.flip_h ? 1u : 0u) | (placement.flip_v ? 2u : 0u);
    // This comes last because the matrices are computed from the fields above. A later change to
    // offset, size or rotation needs another call to keep them in step.
    build_render_matrices(c);
    return c;
}

}  // namespace mirn::word_to_hwp

/*
 * Draws a mesh description as a PNG whose longer side is 512 pixels. render_model3d_preview
 * encodes what render_model3d_raster fills, and that takes its shaded, depth-sorted triangles from
 * project_model3d_triangles. The caller's budget counter is reduced before each piece of pixel
 * work, so one counter can span several pictures, and units spent are not given back on failure.
 * Drawing order and the depth test work together: where depths tie, the triangle drawn later
 * shows.
 */
#include "docx/model3d/preview.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "platform/image.h"

namespace tressel::docx {

namespace {

// Serves both the emptied counter and the per-picture cap, so the text alone does not tell them
// apart.
constexpr std::string_view kBudgetText = "3D preview exceeds its raster work budget";

using Vec = std::array<float, 3>;

// The sRGB decoding curve, needed because light adds up correctly only in linear values: byte 128
// becomes about 0.216. encode_channel is the way back.
double srgb_to_linear(uint8_t c) {
    const double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

uint8_t encode_channel(double y) {
    const double e = y <= 0.0031308 ? 12.92 * y : 1.055 * std::pow(y, 1.0 / 2.4) - 0.055;
    // Rounded and clamped before the cast, since converting an out-of-range double to a byte is
    // undefined.
    return static_cast<uint8_t>(std::clamp(std::round(255.0 * e), 0.0, 255.0));
}

// The lit colour of a face with unit normal `n` (towards the viewer).
std::array<uint8_t, 3> standard_color(const std::array<double, 3>& n, doc::Rgb base) {
    const double X = n[0], Y = n[1], Z = n[2];
    const double lx = 0.349545885, ly = 0.549286391, lz = 0.759013922;
    // A face turned away from the light gets no direct part instead of a negative one; the ambient
    // terms below still light it.
    const double n_dot_l = std::max(X * lx + Y * ly + Z * lz, 0.0);
    const double n_dot_v = std::max(Z, 0.001);
    const double pi = std::numbers::pi;
    const double specular = 0.04000089230532768 * n_dot_l / (pi * (n_dot_l + 1) * (n_dot_v + 1));
    // Ambient light as a quadratic in the normal, floored at zero so that it cannot darken. For a
    // face straight at the viewer, (0, 0, 1), it is 1.337 - 0.303 + 0.057, about 1.091.
    const double irradiance =
        std::max(0.0, 1.337032928 + 0.222253091 * X + 0.322759657 * Y - 0.303000741 * Z - 0.001529049 * Y * Z +
                          0.028199373 * X * Y + 0.028722404 * (3 * Z * Z - 1) - 0.075797348 * X * Z +
                          0.05067188 * (X * X - Y * Y));
    const double glossy =
        0.04 * std::max(0.0, 3.051943836 + 0.230500333 * X + 0.275784784 * Y - 3.051436088 * Z + 0.451770448 * Y * Z +
                                 0.615093122 * X * Y + 0.382974999 * (3 * Z * Z - 1) + 0.42946871 * X * Z +
                                 0.068480453 * (X * X - Y * Y));
    const std::array<uint8_t, 3> bytes{base.r, base.g, base.b};
    const std::array<double, 3> tint{1.0485288605019307, 1.0, 0.9664695779446809};
    std::array<uint8_t, 3> out{};
    for (size_t i = 0; i < 3; ++i) {
        const double c = srgb_to_linear(bytes[i]);
        const double d = c * 0.9599991076946723;
        // Only the diffuse and irradiance parts are scaled by the base colour; specular and glossy
        // are added as they are, so even a black surface shows some light. The tint applies to the
        // ambient part alone.
        double x = 0.5392857171509639 * (d * n_dot_l / pi + specular) + 0.35 * tint[i] * (c * irradiance + glossy);
        x = std::max(x, 0.0);
        // Compresses brightness into the displayable range. With x at least 0 the denominator is
        // at least 0.14, and for large x the ratio nears 2.51 / 2.43, slightly above 1, so the
        // clamp below is needed.
        double y = x * (2.51 * x + 0.30009405403228934) / (x * (2.43 * x + 0.2603199063044396) + 0.14);
        y = std::clamp(y, 0.0, 1.0);
        out[i] = encode_channel(y);
    }
    return out;
}

std::array<uint8_t, 3> plain_color(const Vec& n, doc::Rgb base) {
    // The normal is used as wound, so a face pointing away from this light falls to the 35% floor:
    // a channel of 200 becomes 70. A face straight at the viewer gets 0.55 * 0.65 + 0.35 = 0.7075,
    // turning 100 into 71.
    float i = std::max(0.0f, 0.76f * n[0] + 0.35f * n[1] + 0.55f * n[2]);
    i = i * 0.65f + 0.35f;
    const auto channel = [i](uint8_t c) {
        return static_cast<uint8_t>(std::clamp(std::round(i * static_cast<float>(c)), 0.0f, 255.0f));
    };
    return {channel(base.r), channel(base.g), channel(base.b)};
}

// A key whose signed order is the total order of floats.
int32_t total_order_key(float f) {
    // Among negative floats a larger magnitude has larger bits, so flipping all but the sign bit
    // reverses their order. -0.0 maps to -1 and +0.0 to 0. NaN gets a fixed place as well, which
    // keeps the sort's comparison consistent.
    const auto bits = std::bit_cast<int32_t>(f);
    return bits < 0 ? bits ^ 0x7FFFFFFF : bits;
}

}  // namespace

std::expected<void, DocxError> charge_raster_budget(uint64_t& budget, uint64_t n) {
    // Compared before subtracting, as the unsigned counter would wrap. Once emptied, it makes
    // every later non-zero charge fail too.
    if (budget < n) {
        budget = 0;
        return std::unexpected(DocxError::limit_exceeded(std::string(kBudgetText)));
    }
    budget -= n;
    return {};
}

std::vector<ProjectedTriangle> project_model3d_triangles(const Model3dSpec& spec, float width_px, float height_px,
                                                         PreviewShading shading) {
    // NaN fails the first comparison and infinity the second, so neither needs a test of its own.
    const auto side_ok = [](float v) { return v > 0.0f && v <= kModel3dMaxFramePt; };
    if (!side_ok(width_px) || !side_ok(height_px)) return {};
    const auto rotated = rotate_model3d_vertices(spec);
    if (rotated.empty()) return {};
    // The unit sphere is 2 across and the shorter side stands for 2.4, which leaves a margin at
    // any rotation. At 512 by 512 the scale is about 213.3, so the sphere spans 426.7 pixels with
    // about 42.7 free on each side.
    const float s = std::min(width_px, height_px) / 2.4f;
    const float cx = width_px / 2.0f, cy = height_px / 2.0f;

    std::vector<ProjectedTriangle> out;
    out.reserve(spec.mesh.triangles.size());
    for (const auto& t : spec.mesh.triangles) {
        if (t[0] >= rotated.size() || t[1] >= rotated.size() || t[2] >= rotated.size()) continue;
        const Vec& a = rotated[t[0]];
        const Vec& b = rotated[t[1]];
        const Vec& c = rotated[t[2]];
        const Vec ab{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const Vec ac{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        // The cross product follows the winding: corners running counter-clockwise as the viewer
        // sees them give a positive Z.
        const Vec n{ab[1] * ac[2] - ab[2] * ac[1], ab[2] * ac[0] - ab[0] * ac[2], ab[0] * ac[1] - ab[1] * ac[0]};
        const float len = std::sqrt((n[0] * n[0] + n[1] * n[1]) + n[2] * n[2]);
        // Drops faces with almost no area before the division by their length. Written as a
        // negated comparison so that NaN is dropped too.
        if (!(len >= 1e-8f)) continue;
        const Vec unit{n[0] / len, n[1] / len, n[2] / len};

        ProjectedTriangle p;
        if (shading == PreviewShading::Plain) {
            p.color = plain_color(unit, spec.color);
        } else {
            std::array<double, 3> nd{unit[0], unit[1], unit[2]};
            const double len2 = std::sqrt((nd[0] * nd[0] + nd[1] * nd[1]) + nd[2] * nd[2]);
            if (!std::isfinite(len2) || len2 < 1e-8) {
                p.color = {spec.color.r, spec.color.g, spec.color.b};
            } else {
                for (double& v : nd) v /= len2;
                // Turned towards the viewer, so standard shading does not depend on the winding,
                // unlike the plain one.
                if (nd[2] < 0)
                    for (double& v : nd) v = -v;
                p.color = standard_color(nd, spec.color);
            }
        }
        const Vec* corners[3] = {&a, &b, &c};
        for (size_t i = 0; i < 3; ++i) {
            // Picture rows grow downwards, so Y is subtracted: at 512 by 512 a vertex at (0, 1)
            // lands at about (256, 42.7). Depth stays in mesh units.
            p.points[i] = {cx + (*corners[i])[0] * s, cy - (*corners[i])[1] * s};
            p.depths[i] = (*corners[i])[2];
        }
        p.mean_depth = ((p.depths[0] + p.depths[1]) + p.depths[2]) / 3.0f;
        out.push_back(p);
    }
    // Stable, so faces of equal mean depth keep their mesh order. That order decides which one
    // shows where pixel depths tie, and a fixed order keeps the picture repeatable.
    std::stable_sort(out.begin(), out.end(), [](const ProjectedTriangle& x, const ProjectedTriangle& y) {
        return total_order_key(x.mean_depth) < total_order_key(y.mean_depth);
    });
    return out;
}

std::expected<drel::platform::RgbaImage, DocxError> render_model3d_raster(const Model3dSpec& spec, float width_pt,
                                                                          float height_pt, uint64_t& budget,
                                                                          PreviewShading shading) {
    // Checked here for the specific text, since the projection reports an invalid description only
    // as an empty list. Nothing has been charged yet at this point.
    if (auto bad = validate_model3d_spec(spec)) return std::unexpected(DocxError::limit_exceeded(std::string(*bad)));
    auto frame = check_model3d_frame(width_pt, height_pt);
    if (!frame) return std::unexpected(frame.error());
    const double m = static_cast<double>(std::max(frame->first, frame->second));
    // Scales the longer side to 512: a frame of 400 by 100 points becomes 512 by 128 pixels. The
    // frame check guarantees at least 1 EMU, so there is no division by zero, and the lower clamp
    // keeps a very thin frame one pixel wide.
    const double k = kModel3dPreviewSide / m;
    const auto side = [k](int64_t emu) {
        return static_cast<uint32_t>(std::clamp(std::round(static_cast<double>(emu) * k), 1.0,
                                                static_cast<double>(kModel3dPreviewSide)));
    };
    const uint32_t w = side(frame->first);
    const uint32_t h = side(frame->second);
    // Charged before the pixel and depth buffers are allocated; a square picture costs 262,144
    // units.
    if (auto charged = charge_raster_budget(budget, static_cast<uint64_t>(w) * h); !charged)
        return std::unexpected(charged.error());

    const auto triangles =
        project_model3d_triangles(spec, static_cast<float>(w), static_cast<float>(h), shading);
    if (triangles.empty())
        return std::unexpected(DocxError::limit_exceeded("3D mesh has no visible nondegenerate faces"));

    drel::platform::RgbaImage image;
    image.width = w;
    image.height = h;
    image.pixels.assign(static_cast<size_t>(w) * h * 4, 0);
    image.has_alpha = true;
    // Larger depth is nearer, so starting at minus infinity lets the first triangle to cover a
    // pixel write it.
    std::vector<float> depth(static_cast<size_t>(w) * h, -std::numeric_limits<float>::infinity());
    uint64_t examined = 0;
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    for (const ProjectedTriangle& t : triangles) {
        const float x0 = t.points[0][0], y0 = t.points[0][1];
        const float x1 = t.points[1][0], y1 = t.points[1][1];
        const float x2 = t.points[2][0], y2 = t.points[2][1];
        // Twice the signed area in pixels. Near zero the face is seen edge-on and cannot be
        // divided by; otherwise dividing by it cancels the sign, so either winding fills.
        const float d = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
        if (!(std::fabs(d) >= 1e-8f)) continue;
        // Clamped while still a float, which keeps the integer cast in range and the box inside
        // the picture. The upper bounds are exclusive.
        const auto bound = [](float v, float hi) { return static_cast<int64_t>(std::clamp(v, 0.0f, hi)); };
        const int64_t bx0 = bound(std::floor(std::min({x0, x1, x2})), fw);
        const int64_t bx1 = bound(std::ceil(std::max({x0, x1, x2})), fw);
        const int64_t by0 = bound(std::floor(std::min({y0, y1, y2})), fh);
        const int64_t by1 = bound(std::ceil(std::max({y0, y1, y2})), fh);
        const uint64_t area = static_cast<uint64_t>(std::max<int64_t>(bx1 - bx0, 0)) *
                              static_cast<uint64_t>(std::max<int64_t>(by1 - by0, 0));
        // The cap equals 128 boxes of a full 512 by 512 picture and holds even when the caller's
        // counter has more left. `examined` never passes the cap and one box is at most a picture,
        // so the sum cannot overflow.
        if (examined + area > kModel3dMaxBoxPixels)
            return std::unexpected(DocxError::limit_exceeded(std::string(kBudgetText)));
        examined += area;
        if (auto charged = charge_raster_budget(budget, area); !charged) return std::unexpected(charged.error());
        for (int64_t py = by0; py < by1; ++py) {
            const float v = static_cast<float>(py) + 0.5f;
            for (int64_t px = bx0; px < bx1; ++px) {
                const float u = static_cast<float>(px) + 0.5f;
                // Weights of the three corners at the pixel's centre, each measured from the
                // opposite edge. For corners (0,0), (4,0), (0,4) and centre (0.5, 0.5), d is 16
                // and the weights are 0.75, 0.125 and 0.125.
                const float w0 = ((v - y1) * (x2 - x1) - (u - x1) * (y2 - y1)) / d;
                const float w1 = ((v - y2) * (x0 - x2) - (u - x2) * (y0 - y2)) / d;
                const float w2 = ((v - y0) * (x1 - x0) - (u - x0) * (y1 - y0)) / d;
                // The small tolerance keeps rounding from leaving gaps along edges that two
                // triangles share; a pixel there may be covered by both.
                if (w0 < -0.00001f || w1 < -0.00001f || w2 < -0.00001f) continue;
                const float z = w0 * t.depths[0] + w1 * t.depths[1] + w2 * t.depths[2];
                const size_t at = static_cast<size_t>(py) * w + static_cast<size_t>(px);
                // Only a strictly farther point is skipped, so an equal depth overwrites what was
                // drawn earlier.
                if (z < depth[at]) continue;
                depth[at] = z;
                uint8_t* px_bytes = image.pixels.data() + at * 4;
                px_bytes[0] = t.color[0];
                px_bytes[1] = t.color[1];
                px_bytes[2] = t.color[2];
                px_bytes[3] = 255;
            }
        }
    }
    return image;
}

std::expected<std::vector<uint8_t>, DocxError> render_model3d_preview(const Model3dSpec& spec, float width_pt,
                                                                       float height_pt, uint64_t& budget,
                                                                       PreviewShading shading) {
    auto image = render_model3d_raster(spec, width_pt, height_pt, budget, shading);
    if (!image) return std::unexpected(image.error());
    auto png = drel::platform::encode_png(*image, drel::platform::PngColor::Rgba);
    // An encoder failure is reported as the same kind of error as an exceeded limit, and the
    // raster's charges stay spent.
    if (!png) return std::unexpected(DocxError::limit_exceeded("3D preview PNG: the encoder failed"));
    return std::move(*png);
}

}  // namespace tressel::docx
